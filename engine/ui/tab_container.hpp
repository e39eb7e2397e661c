#pragma once
// TabContainer: its child controls are pages; a tab bar on top shows one at a time. A page's tab
// title is its node name unless set otherwise.

#include "engine/core/signal.hpp"
#include "engine/ui/container.hpp"

#include <string>
#include <vector>

namespace engine {

class TabBar;

class TabContainer : public Container {
public:
    TabContainer();

    TabBar* tab_bar() const { return _bar; }
    int tab_count() const;
    int current_tab() const;
    void set_current_tab(int index);
    Control* current_page() const;
    Control* page(int index) const;
    void set_tab_title(int index, std::string title);
    void set_tab_disabled(int index, bool on);

    Signal<int> tab_changed;

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "TabContainer"; }
    void arrange() override;
    void draw_control(Canvas& canvas) override;
    void children_changed() override;

private:
    std::vector<Control*> pages() const;
    void sync();

    TabBar* _bar { nullptr };
    std::vector<std::pair<NodeRef<Control>, std::string>> _titles;
    bool _syncing { false };
};

} // namespace engine
