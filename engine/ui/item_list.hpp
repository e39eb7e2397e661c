/*
 * Holds the rows, their selection flags and the scroll offset of a list control, with rows
 * addressed by position throughout. Setters mostly just store a value, and those that can alter
 * the minimum size report it. The signals come from input events, so code that calls select() must
 * act on the result itself.
 */
#pragma once
// ItemList: a scrolling list of items (text and icon), one or several selected; a double click or
// Enter activates an item.

#include "engine/core/signal.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/control.hpp"

#include <any>
#include <string>
#include <vector>

namespace engine {

class ItemList : public Control {
public:
    enum class SelectMode : uint8_t { Single, Multi };

    ItemList();

    int add_item(std::string text, TextureRef icon = nullptr, bool selectable = true);
    void remove_item(int index);
    void clear();
    int item_count() const { return int(_items.size()); }
    const std::string& item_text(int index) const;
    void set_item_text(int index, std::string t);
    void set_item_icon(int index, TextureRef icon);
    void set_item_disabled(int index, bool on);
    bool is_item_disabled(int index) const;
    void set_item_metadata(int index, std::any data);
    const std::any& item_metadata(int index) const;
    void set_item_custom_fg_color(int index, Color c);
    void set_item_tooltip(int index, std::string t);

    SelectMode select_mode() const { return _mode; }
    // Rows already selected stay so after a change to Single, until the next select() clears them.
    void set_select_mode(SelectMode m) { _mode = m; }
    void select(int index, bool single = true);
    void deselect(int index);
    void deselect_all();
    bool is_selected(int index) const;
    std::vector<int> selected_items() const;
    Vec2 fixed_icon_size() const { return _icon_size; }
    // The height sets the row height and a width above 0 makes icons draw at this size, so set
    // both; zero falls back to the textures' own sizes.
    void set_fixed_icon_size(Vec2 s) { _icon_size = s; }
    // Grows to show every item instead of scrolling.
    bool auto_height() const { return _auto_height; }
    void set_auto_height(bool on) {
        _auto_height = on;
        update_minimum_size();
    }

    Rect2 item_rect(int index) const;
    int item_at(Vec2 local) const;
    void ensure_current_is_visible();
    float scroll() const { return _scroll; }

    Signal<int> item_selected;
    Signal<int> item_activated;
    // Carries the row and its new state when Ctrl and a press toggle it in Multi mode.
    Signal<int, bool> multi_selected;
    Signal<int, MouseButton> item_clicked;

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "ItemList"; }
    void gui_input(InputEvent& event) override;
    void draw_control(Canvas& canvas) override;
    void hover_changed(bool on) override {
        // No motion arrives once the pointer has left, so the last row would otherwise stay lit.
        if (!on) _hover = -1;
    }

private:
    struct Item {
        std::string text;
        TextureRef icon;
        // False blocks select() itself, while `disabled` blocks only input and dims the row.
        bool selectable { true };
        bool disabled { false };
        bool selected { false };
        bool has_color { false };
        Color color;
        std::string tooltip;
        std::any meta;
    };
    float row_height() const;
    Rect2 list_area() const;
    float content_height() const;
    void clamp_scroll();

    std::vector<Item> _items;
    SelectMode _mode { SelectMode::Single };
    Vec2 _icon_size;
    bool _auto_height { false };
    int _hover { -1 };
    // The row the arrow keys start from; it need not be selected.
    int _current { -1 };
    float _scroll { 0 };
};

} // namespace engine
