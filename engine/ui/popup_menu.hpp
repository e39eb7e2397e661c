#pragma once
// PopupMenu: a list of items with ids, separators, disabled and checkable items. A click (or
// Enter on the highlighted item) emits id_pressed and closes the menu.

#include "engine/ui/popup.hpp"

#include <string>
#include <vector>

namespace engine {

class PopupMenu : public Popup {
public:
    PopupMenu();

    // An id of -1 takes the item's index.
    void add_item(std::string text, int id = -1);
    void add_check_item(std::string text, int id = -1);
    void add_separator(std::string label = {});
    void clear();
    int item_count() const { return int(_items.size()); }
    int item_id(int index) const;
    int item_index(int id) const;
    const std::string& item_text(int index) const;
    void set_item_text(int index, std::string t);
    bool is_item_disabled(int index) const;
    void set_item_disabled(int index, bool on);
    bool is_item_checked(int index) const;
    void set_item_checked(int index, bool on);
    bool is_separator(int index) const;
    bool hide_on_item_selection() const { return _hide_on_select; }
    void set_hide_on_item_selection(bool on) { _hide_on_select = on; }
    int hovered_item() const { return _hover; }
    Rect2 item_rect(int index) const;
    int item_at(Vec2 local) const;
    // As a click on the item does.
    void activate_item(int index);

    Signal<int> id_pressed;
    Signal<int> index_pressed;

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "PopupMenu"; }
    void gui_input(InputEvent& event) override;
    void draw_control(Canvas& canvas) override;
    void hover_changed(bool on) override {
        if (!on) _hover = -1;
    }

private:
    struct Item {
        std::string text;
        int id { 0 };
        bool separator { false };
        bool disabled { false };
        bool checkable { false };
        bool checked { false };
    };
    float item_height(int index) const;
    bool any_checkable() const;
    bool selectable(int index) const;

    std::vector<Item> _items;
    int _hover { -1 };
    bool _hide_on_select { true };
    bool _pressed_inside { false };
};

} // namespace engine
