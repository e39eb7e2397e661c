/*
 * Keeps a list of items and mirrors it into a child popup menu, which is rebuilt whenever items
 * are added, cleared or disabled. A press opens the menu; its index_pressed comes back here,
 * changes the selection and emits item_selected. Selection made from code goes through select()
 * and stays silent.
 */
#include "engine/ui/option_button.hpp"

#include "engine/render/canvas.hpp"
#include "engine/ui/popup_menu.hpp"

namespace engine {

OptionButton::OptionButton() {
    set_alignment(HAlign::Left);
    _popup = add<PopupMenu>();
    _popup->index_pressed.connect(*this, [this](int menu_index) {
        // Menu indexes and item indexes are the same: the menu is a copy of the items.
        if (menu_index < 0 || menu_index >= item_count() || menu_index == _selected) return;
        select(menu_index);
        item_selected.emit(menu_index);
    });
}

OptionButton::~OptionButton() = default;

void OptionButton::add_item(std::string text, int id) {
    // The size is read before the push, so a negative id becomes the new item's index. Separators
    // count too: after one item and one separator, the next default id is 2.
    _items.push_back({ std::move(text), id < 0 ? int(_items.size()) : id, false, false });
    // With nothing selected yet, the new item becomes the selection, without a signal.
    if (_selected < 0) select(int(_items.size()) - 1);
    rebuild_menu();
    update_minimum_size();
}

void OptionButton::add_separator(std::string label) {
    _items.push_back({ std::move(label), -1, true, false });
    rebuild_menu();
}

void OptionButton::clear() {
    _items.clear();
    _selected = -1;
    set_text("");
    rebuild_menu();
}

const std::string& OptionButton::item_text(int i) const {
    // A static string, so the reference returned for a bad index stays valid.
    static const std::string none;
    return i >= 0 && i < item_count() ? _items[size_t(i)].text : none;
}

int OptionButton::item_id(int i) const { return i >= 0 && i < item_count() ? _items[size_t(i)].id : -1; }

int OptionButton::item_index(int id) const {
    for (int i = 0; i < item_count(); ++i)
        if (!_items[size_t(i)].separator && _items[size_t(i)].id == id) return i;
    return -1;
}

void OptionButton::set_item_disabled(int i, bool on) {
    if (i < 0 || i >= item_count()) return;
    _items[size_t(i)].disabled = on;
    rebuild_menu();
}

void OptionButton::select(int index) {
    // -1 is accepted and clears the selection and the text; separators and indexes out of range
    // leave both unchanged.
    if (index < -1 || index >= item_count() || (index >= 0 && _items[size_t(index)].separator)) return;
    _selected = index;
    set_text(index >= 0 ? _items[size_t(index)].text : std::string {});
}

void OptionButton::rebuild_menu() {
    _popup->clear();
    for (auto& it : _items) {
        if (it.separator)
            _popup->add_separator(it.text);
        else {
            // Every item, separators included, is added in order, because the index_pressed
            // handler uses menu indexes directly on _items.
            _popup->add_item(it.text, it.id);
            _popup->set_item_disabled(_popup->item_count() - 1, it.disabled);
        }
    }
}

void OptionButton::show_popup() {
    if (_items.empty()) return;
    _popup->popup_below(global_rect());
}

Vec2 OptionButton::get_minimum_size() const {
    // Wide enough for the longest item, so choosing one does not move the layout.
    const Font& font = theme_font();
    float w = text().empty() ? 0 : font.measure(text()).x;
    for (auto& it : _items)
        w = std::max(w, font.measure(it.text).x);
    Vec2 m { w, font.line_height() };
    if (const StyleBox* sb = theme_stylebox("normal")) m += sb->minimum_size();
    return { std::ceil(m.x), std::ceil(m.y) };
}

void OptionButton::draw_control(Canvas& canvas) {
    Button::draw_control(canvas);
    const float m = float(theme_constant("arrow_margin"));
    // The arrow's right corner ends arrow_margin from the edge: width 120 and margin 4 give cx 111
    // and corners at 106 and 116.
    const float cx = size().x - m - 5, cy = std::floor(size().y * 0.5f);
    Vec2 tri[3] = { { cx - 5, cy - 2 }, { cx + 5, cy - 2 }, { cx, cy + 4 } };
    canvas.draw_colored_polygon(tri,
                                disabled() ? theme_color("font_disabled_color") : theme_color("arrow_color"));
}

} // namespace engine
