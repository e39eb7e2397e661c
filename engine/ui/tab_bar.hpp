#pragma once
// TabBar: a row of tabs, one of them current; a click (or Left/Right while focused) changes it.

#include "engine/core/signal.hpp"
#include "engine/ui/control.hpp"

#include <string>
#include <vector>

namespace engine {

class TabBar : public Control {
public:
    TabBar();

    int tab_count() const { return int(_tabs.size()); }
    void add_tab(std::string title);
    void remove_tab(int index);
    void clear_tabs();
    const std::string& tab_title(int index) const;
    void set_tab_title(int index, std::string title);
    bool is_tab_disabled(int index) const;
    void set_tab_disabled(int index, bool on);
    int current_tab() const { return _current; }
    // Emits tab_changed when it changes; out-of-range indexes are ignored.
    void set_current_tab(int index);
    Rect2 tab_rect(int index) const;
    int tab_at(Vec2 local) const;

    Signal<int> tab_changed;
    Signal<int> tab_clicked;

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return _type; }
    void gui_input(InputEvent& event) override;
    void draw_control(Canvas& canvas) override;
    void hover_changed(bool on) override {
        if (!on) _hover = -1;
    }

private:
    friend class TabContainer;
    struct Tab {
        std::string title;
        bool disabled { false };
    };
    float tab_width(int index) const;

    std::vector<Tab> _tabs;
    int _current { -1 };
    int _hover { -1 };
    std::string_view _type { "TabBar" };
};

} // namespace engine
