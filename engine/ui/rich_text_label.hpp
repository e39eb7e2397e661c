#pragma once
// RichTextLabel: text with BBCode markup, wrapped at words, scrollable, and a log when lines are
// appended with a line limit. Tags: [b] [i] [u] [color=#rrggbb|name] [font_size=n] [center]
// [right] [url] [url=value] and [lb] [rb] for literal brackets. A click on a link emits
// meta_clicked with its value. Text from outside goes through escape() first so that it cannot
// open or close a tag.

#include "engine/core/signal.hpp"
#include "engine/ui/control.hpp"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class RichTextLabel : public Control {
public:
    RichTextLabel();
    ~RichTextLabel() override;

    // '[' becomes [lb] and ']' becomes [rb].
    static std::string escape(std::string_view text);

    // Replaces everything with the parsed markup.
    void set_text(std::string_view bbcode);
    // Continues the last line; '\n' starts new ones.
    void append_text(std::string_view bbcode);
    // A new line of markup at the end.
    void add_line(std::string_view bbcode);
    // Plain text (no markup) at the end of the last line.
    void add_text(std::string_view plain);
    void newline();
    void clear();

    // Lines kept (the oldest go first); 0: no limit.
    int max_lines() const { return _max_lines; }
    void set_max_lines(int n);
    bool scroll_following() const { return _follow; }
    void set_scroll_following(bool on) { _follow = on; }
    bool scroll_active() const { return _scroll_active; }
    void set_scroll_active(bool on) { _scroll_active = on; }
    // The minimum height is the whole content's.
    bool fit_content() const { return _fit; }
    void set_fit_content(bool on) {
        _fit = on;
        update_minimum_size();
    }
    void scroll_to_end();
    void scroll_to_line(int line);
    float scroll_offset() const { return _scroll; }
    float content_height() const;
    float max_scroll() const;
    // A scroll already sent to the end (content added while following) needs no layout to tell.
    bool is_at_end() const { return _scroll >= 1e29f || _scroll >= max_scroll() - 1; }

    int line_count() const;
    // Lines as drawn (after wrapping).
    int visual_line_count() const;
    // The text without markup, lines joined with '\n'.
    std::string get_parsed_text() const;
    // The link under a local point ("" when none).
    std::string meta_at(Vec2 local) const;
    // Where a link's text is drawn, for tests and tooltips (empty when absent).
    Rect2 meta_rect(std::string_view value) const;

    Signal<std::string> meta_clicked;
    Signal<std::string> meta_hover_started;

    Vec2 get_minimum_size() const override;
    CursorShape cursor_shape_at(Vec2 local) const override;

    struct Span;
    struct Para;

protected:
    std::string_view theme_type() const override { return "RichTextLabel"; }
    void draw_control(Canvas& canvas) override;
    void gui_input(InputEvent& event) override;
    void size_changed() override;
    void theme_changed() override { invalidate_layout(); }

private:
    struct State;
    void parse_into(std::string_view bbcode, bool markup);
    void trim();
    void layout_para(Para& p) const;
    float text_width() const;
    Rect2 text_area() const;
    void invalidate_layout();
    void content_added(bool was_at_end);

    struct Store;
    std::unique_ptr<Store> _store;
    std::unique_ptr<State> _state; // open tags carried across appends
    int _max_lines { 0 };
    bool _follow { false };
    bool _scroll_active { true };
    bool _fit { false };
    float _scroll { 0 };
    mutable float _height_cache { -1 };
    std::string _hover_meta;
};

} // namespace engine
