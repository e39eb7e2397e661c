#pragma once
// ProgressBar: the "background" style with the "fill" style over the part the value reaches,
// and optionally the percentage (or any text) over it.

#include "engine/ui/range.hpp"

#include <string>

namespace engine {

class ProgressBar : public Range {
public:
    enum class FillMode : uint8_t { BeginToEnd, EndToBegin, TopToBottom, BottomToTop };

    ProgressBar() {
        set_mouse_filter(MouseFilter::Pass);
        set_step(0.01); // bars show progress finer than whole units
    }

    bool show_percentage() const { return _show_percentage; }
    void set_show_percentage(bool on) {
        _show_percentage = on;
        update_minimum_size();
    }
    FillMode fill_mode() const { return _fill; }
    void set_fill_mode(FillMode m) { _fill = m; }
    // A text drawn in the middle instead of the percentage ("120 / 300").
    const std::string& text() const { return _text; }
    void set_text(std::string t) {
        _text = std::move(t);
        update_minimum_size();
    }
    std::string shown_text() const;

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "ProgressBar"; }
    void draw_control(Canvas& canvas) override;

private:
    bool _show_percentage { true };
    FillMode _fill { FillMode::BeginToEnd };
    std::string _text;
};

} // namespace engine
