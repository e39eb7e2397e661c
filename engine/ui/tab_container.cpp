/*
 * Keeps a tab bar in step with the child controls and shows the page whose index is current in the
 * bar. The bar owns the selection; sync copies page count and titles into it and page visibility
 * out of it. It runs when children change, when a title is set, when the bar reports a new tab,
 * and before each layout.
 */
#include "engine/ui/tab_container.hpp"

#include "engine/ui/tab_bar.hpp"

namespace engine {

TabContainer::TabContainer() {
    _bar = add<TabBar>();
    _bar->_type = "TabContainer";
    // Visibility is updated before the signal is passed on, so listeners already see the new page
    // shown.
    _bar->tab_changed.connect(*this, [this](int i) {
        sync();
        tab_changed.emit(i);
    });
}

std::vector<Control*> TabContainer::pages() const {
    std::vector<Control*> out;
    // Child order gives the page index, which is also the tab index in the bar. The bar itself and
    // top-level controls are not pages.
    for (auto& ch : children())
        if (auto* c = dynamic_cast<Control*>(ch.get()); c && c != _bar && !c->top_level()) out.push_back(c);
    return out;
}

int TabContainer::tab_count() const { return int(pages().size()); }
int TabContainer::current_tab() const { return _bar->current_tab(); }
void TabContainer::set_current_tab(int index) { _bar->set_current_tab(index); }

Control* TabContainer::page(int index) const {
    auto p = pages();
    return index >= 0 && index < int(p.size()) ? p[size_t(index)] : nullptr;
}

Control* TabContainer::current_page() const { return page(current_tab()); }

void TabContainer::set_tab_title(int index, std::string title) {
    Control* p = page(index);
    if (!p) return;
    // Titles are stored per page, not per index, so a title follows its page when the children are
    // reordered.
    for (auto& [ref, t] : _titles)
        if (ref.get() == p) {
            t = std::move(title);
            sync();
            return;
        }
    _titles.emplace_back(NodeRef<Control>(p), std::move(title));
    sync();
}

void TabContainer::set_tab_disabled(int index, bool on) { _bar->set_tab_disabled(index, on); }

void TabContainer::children_changed() {
    sync();
    Container::children_changed();
}

void TabContainer::sync() {
    // Changing tabs or visibility below can lead back here, so nested calls return at once. The
    // bar is still null while the constructor is adding it.
    if (_syncing || !_bar) return;
    _syncing = true;
    auto p = pages();
    std::erase_if(_titles, [](auto& e) { return !e.first; });
    // Only the count is matched here, at the end of the bar; the loop below rewrites titles by
    // index, so it does not matter which page went away.
    while (_bar->tab_count() > int(p.size()))
        _bar->remove_tab(_bar->tab_count() - 1);
    while (_bar->tab_count() < int(p.size()))
        _bar->add_tab("");
    for (size_t i = 0; i < p.size(); ++i) {
        std::string title = p[i]->name();
        for (auto& [ref, t] : _titles)
            if (ref.get() == p[i]) title = t;
        if (_bar->tab_title(int(i)) != title) _bar->set_tab_title(int(i), title);
        const bool show = int(i) == _bar->current_tab();
        if (p[i]->visible() != show) p[i]->set_visible(show);
    }
    _syncing = false;
}

Vec2 TabContainer::get_minimum_size() const {
    Vec2 m;
    // Hidden pages count too, so switching tabs does not change the minimum. Pages of 100x40 and
    // 60x80 need 100x80 before the panel margins and bar height are added.
    for (Control* c : pages()) {
        Vec2 cm = c->combined_minimum_size();
        m.x = std::max(m.x, cm.x);
        m.y = std::max(m.y, cm.y);
    }
    if (auto* sb = theme_stylebox("panel")) m += sb->minimum_size();
    Vec2 bar = _bar->combined_minimum_size();
    return { std::max(m.x, bar.x), m.y + bar.y };
}

void TabContainer::arrange() {
    sync(); // names may have changed since the pages were added
    const float bh = _bar->combined_minimum_size().y;
    fit_child_in_rect(_bar, { 0, 0, size().x, bh });
    Rect2 area { 0, bh, size().x, std::max(0.0f, size().y - bh) };
    if (auto* sb = theme_stylebox("panel")) area = sb->content_rect(area);
    for (Control* c : pages())
        fit_child_in_rect(c, area);
}

void TabContainer::draw_control(Canvas& canvas) {
    const float bh = _bar->combined_minimum_size().y;
    if (auto* sb = theme_stylebox("panel"))
        sb->draw(canvas, { 0, bh, size().x, std::max(0.0f, size().y - bh) });
}

} // namespace engine
