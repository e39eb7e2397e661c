/*
 * Extends Button with a list of items, one selected index and a popup menu. The button's text
 * follows the selection, and pressed_action opens the menu in place of the button's own action.
 * Items are addressed by index, while ids are the caller's values and may repeat.
 */
#pragma once
// OptionButton: a button that shows the selected one of its items and opens a menu of them.

#include "engine/ui/button.hpp"

#include <string>
#include <vector>

namespace engine {

class PopupMenu;

class OptionButton : public Button {
public:
    OptionButton();
    ~OptionButton() override;

    void add_item(std::string text, int id = -1);
    void add_separator(std::string label = {});
    void clear();
    int item_count() const { return int(_items.size()); }
    const std::string& item_text(int index) const;
    int item_id(int index) const;
    // Gives the first match, skipping separators, or -1.
    int item_index(int id) const;
    void set_item_disabled(int index, bool on);
    int selected() const { return _selected; }
    int selected_id() const { return item_id(_selected); }
    // Selects without emitting item_selected.
    void select(int index);
    PopupMenu* popup() const { return _popup; }
    void show_popup();

    Signal<int> item_selected;

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "OptionButton"; }
    void pressed_action() override { show_popup(); }
    void draw_control(Canvas& canvas) override;

private:
    struct Item {
        std::string text;
        int id;
        bool separator;
        bool disabled;
    };
    void rebuild_menu();

    std::vector<Item> _items;
    // -1 while nothing is selected; otherwise the index of an entry that is not a separator.
    int _selected { -1 };
    // Created in the constructor as a child node and used without null checks afterwards.
    PopupMenu* _popup { nullptr };
};

} // namespace engine
