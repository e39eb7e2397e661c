/*
 * Turns bbcode into styled, wrapped text and draws it with links and a scroll bar. Text passes
 * through three forms: parse_into cuts it into spans per paragraph, layout_para breaks those into
 * lines of runs for the current width, and one walker visits the runs in view for both drawing and
 * link lookup. Layout is lazy: changes mark cached sizes as stale and content_height rebuilds
 * them, so it must run before the walker. Tags left open by append_text stay on a stack for the
 * next call. The scroll offset may hold a huge number that stands for the end until it is clamped.
 */
#include "engine/ui/rich_text_label.hpp"

#include "engine/core/utf8.hpp"
#include "engine/input/input_event.hpp"
#include "engine/render/canvas.hpp"

#include <cstdlib>
#include <deque>

namespace engine {

// A stretch of text in one style. A font_size of 0 takes the theme's size. has_url is separate
// from url because a [url] without a value has an empty target until its closing tag fills it in.
struct RichTextLabel::Span {
    std::string text;
    Color color;
    bool has_color { false };
    bool bold { false };
    bool italic { false };
    bool underline { false };
    int font_size { 0 };
    std::string url;
    bool has_url { false };
};

namespace {

// A piece of one span placed on a line. x counts from the start of the line before alignment, and
// span is an index into the paragraph's spans, so a run is valid only for the spans it was laid
// out from.
struct Run {
    float x;
    float w;
    size_t span;
    std::string text;
};
// height and ascent are the largest among the fonts on the line; drawing uses the ascent to put
// mixed sizes on one baseline.
struct Line {
    std::vector<Run> runs;
    float width { 0 };
    float height { 0 };
    float ascent { 0 };
};

// A tag that would go deeper than this is not opened and appears as plain text.
constexpr size_t MAX_TAG_DEPTH = 32;
constexpr size_t MAX_TAG_LENGTH = 256;

// The ']' that ends the tag opened at i. A link's value may hold the escaped brackets [lb] and
// [rb] (a name from outside that is both the link's text and its target), which do not end it.
size_t tag_end(std::string_view s, size_t i) {
    size_t j = s.find(']', i + 1);
    if (s.substr(i + 1, 4) != "url=") return j;
    // The ']' at j may be the last byte of an escape, so the four bytes ending there are compared.
    // The value starts at i + 5, and j >= i + 8 keeps those four bytes inside it.
    while (j != std::string_view::npos && j >= i + 8 &&
           (s.substr(j - 3, 4) == "[lb]" || s.substr(j - 3, 4) == "[rb]"))
        j = s.find(']', j + 1);
    return j;
}

// A link's value with its escaped brackets turned back into brackets.
std::string unescape_brackets(std::string_view v) {
    std::string out;
    out.reserve(v.size());
    // A single pass that does not read its own output again: "[lb]rb]" becomes "[rb]" and stays
    // so.
    for (size_t k = 0; k < v.size();) {
        if (v.substr(k, 4) == "[lb]") {
            out += '[';
            k += 4;
        } else if (v.substr(k, 4) == "[rb]") {
            out += ']';
            k += 4;
        } else {
            out += v[k++];
        }
    }
    return out;
}

bool named_color(std::string_view n, Color& out) {
    struct N {
        const char* name;
        Color c;
    };
    static const N table[] = {
        { "red", { 1, 0.3f, 0.3f } },
        { "green", { 0.35f, 0.85f, 0.4f } },
        { "blue", { 0.4f, 0.55f, 1 } },
        { "yellow", { 1, 0.9f, 0.3f } },
        { "white", { 1, 1, 1 } },
        { "black", { 0, 0, 0 } },
        { "gray", { 0.6f, 0.6f, 0.6f } },
        { "grey", { 0.6f, 0.6f, 0.6f } },
        { "orange", { 1, 0.6f, 0.2f } },
        { "cyan", { 0.3f, 0.9f, 0.95f } },
        { "aqua", { 0.3f, 0.9f, 0.95f } },
        { "magenta", { 0.95f, 0.4f, 0.9f } },
        { "purple", { 0.7f, 0.45f, 0.95f } },
        { "pink", { 1, 0.6f, 0.75f } },
        { "lime", { 0.6f, 1, 0.3f } },
        { "gold", { 1, 0.82f, 0.3f } },
        { "silver", { 0.78f, 0.78f, 0.8f } },
    };
    for (auto& e : table)
        if (n == e.name) {
            out = e.c;
            return true;
        }
    return false;
}

bool parse_color(std::string_view v, Color& out) {
    if (named_color(v, out)) return true;
    std::string s(v);
    if (s.empty() || s.size() > 9) return false;
    // With one fallback, invalid text would look the same as text that names that very colour. A
    // valid colour gives the same result both times, so it cannot match two different fallbacks.
    static const Color A { 0.123f, 0.456f, 0.789f, 0.5f }, B { 0.987f, 0.654f, 0.321f, 0.25f };
    Color a = Color::from_html(s.c_str(), A);
    Color b = Color::from_html(s.c_str(), B);
    if (a == A && b == B) return false; // invalid text gave each fallback back
    out = a;
    return true;
}

} // namespace

// The mutable fields are a layout cache, filled in from const methods. A layout_width of -1 marks
// it stale; text_width is at least 1, so -1 cannot match a real width.
struct RichTextLabel::Para {
    std::vector<Span> spans;
    HAlign align { HAlign::Left };
    mutable float layout_width { -1 };
    mutable const Font* layout_font { nullptr };
    mutable std::vector<Line> lines;
    mutable float height { 0 };
};

// A deque lets trim drop the oldest paragraph without moving the others.
struct RichTextLabel::Store {
    std::deque<Para> paras;
};

// The tags still open, outermost first. They outlive a call to parse_into, so "[b]" in one
// append_text also makes the text of the next one bold.
struct RichTextLabel::State {
    struct Tag {
        std::string name;
        std::string value;
        // Where the tag's text begins, as a paragraph and a span within it; closing a [url]
        // without a value collects its target from there on.
        size_t para_from { 0 };
        size_t span_from { 0 };
        bool url_from_text { false };
    };
    std::vector<Tag> stack;
};

RichTextLabel::RichTextLabel()
    : _store(std::make_unique<Store>())
    , _state(std::make_unique<State>()) {
    set_mouse_filter(MouseFilter::Stop);
    set_clip_contents(false);
}

// Store and State are complete types only in this file, and unique_ptr needs them complete to
// delete them.
RichTextLabel::~RichTextLabel() = default;

// Makes text show as typed when parsed as markup: "[b]" becomes "[lb]b[rb]", which is drawn as
// "[b]" and opens no tag.
std::string RichTextLabel::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '[')
            out += "[lb]";
        else if (c == ']')
            out += "[rb]";
        else
            out += c;
    }
    return out;
}

// For changes that the width and font check in layout_para cannot notice, such as a new line
// separation.
void RichTextLabel::invalidate_layout() {
    for (auto& p : _store->paras)
        p.layout_width = -1;
    _height_cache = -1;
    update_minimum_size();
}

void RichTextLabel::clear() {
    _store->paras.clear();
    _state->stack.clear();
    _scroll = 0;
    _height_cache = -1;
    update_minimum_size();
}

void RichTextLabel::set_text(std::string_view bbcode) {
    clear();
    parse_into(bbcode, true);
    // False keeps the view at the top, where clear() put it, even when following is on.
    content_added(false);
}

void RichTextLabel::append_text(std::string_view bbcode) {
    // Asked before parsing: the new text makes the content taller, and a view at the old end would
    // no longer count as at the end.
    const bool end = is_at_end();
    parse_into(bbcode, true);
    content_added(end);
}

void RichTextLabel::add_line(std::string_view bbcode) {
    const bool end = is_at_end();
    // Each line starts with no tags open, so one line's markup cannot leak into the next.
    _state->stack.clear();
    // parse_into makes the first paragraph itself, so adding one to an empty label here would
    // leave a blank line at the top.
    if (!_store->paras.empty()) _store->paras.emplace_back();
    parse_into(bbcode, true);
    _state->stack.clear();
    content_added(end);
}

// Brackets are kept as plain characters, but line breaks still split paragraphs and tags left open
// by append_text still style the text.
void RichTextLabel::add_text(std::string_view plain) {
    const bool end = is_at_end();
    parse_into(plain, false);
    content_added(end);
}

void RichTextLabel::newline() {
    const bool end = is_at_end();
    _store->paras.emplace_back();
    content_added(end);
}

void RichTextLabel::set_max_lines(int n) {
    // Zero or less means no limit.
    _max_lines = std::max(0, n);
    trim();
    _height_cache = -1;
    update_minimum_size();
}

void RichTextLabel::trim() {
    if (_max_lines <= 0) return;
    while (int(_store->paras.size()) > _max_lines) {
        _store->paras.pop_front();
        // Paragraph indices shift down with each one dropped: a tag opened in paragraph 5 is in
        // paragraph 4 afterwards.
        for (auto& t : _state->stack)
            t.para_from = t.para_from > 0 ? t.para_from - 1 : 0;
    }
}

void RichTextLabel::content_added(bool was_at_end) {
    trim();
    _height_cache = -1;
    if (_fit) update_minimum_size();
    if (_follow && was_at_end) _scroll = 1e30f; // clamped to the end when laid out
}

// Plain text collects in buf and becomes a span at a tag, a line break or the end of the input. A
// span takes its style from the stack at that moment, so flush has to run before a tag is pushed
// or erased.
void RichTextLabel::parse_into(std::string_view s, bool markup) {
    if (_store->paras.empty()) _store->paras.emplace_back();
    auto& stack = _state->stack;
    std::string buf;

    auto style = [&]() {
        Span sp;
        // Goes from the outermost tag inwards, so for colour, size and link the innermost tag
        // wins.
        for (auto& t : stack) {
            if (t.name == "b")
                sp.bold = true;
            else if (t.name == "i")
                sp.italic = true;
            else if (t.name == "u")
                sp.underline = true;
            else if (t.name == "color") {
                sp.has_color = parse_color(t.value, sp.color);
            } else if (t.name == "font_size")
                sp.font_size = std::atoi(t.value.c_str());
            else if (t.name == "url") {
                sp.has_url = true;
                sp.url = t.value;
            }
        }
        return sp;
    };
    auto current_align = [&]() {
        HAlign a = HAlign::Left;
        for (auto& t : stack) {
            if (t.name == "center")
                a = HAlign::Center;
            else if (t.name == "right")
                a = HAlign::Right;
        }
        return a;
    };
    auto flush = [&]() {
        if (buf.empty()) return;
        Span sp = style();
        sp.text = utf8::sanitize(buf, false);
        buf.clear();
        Para& p = _store->paras.back();
        HAlign a = current_align();
        // Alignment belongs to the whole paragraph, and the last span that is not left aligned
        // decides it: "a[center]b[/center]" centres both letters.
        if (a != HAlign::Left) p.align = a;
        p.spans.push_back(std::move(sp));
        p.layout_width = -1;
    };
    auto open = [&](std::string name, std::string value) {
        if (stack.size() >= MAX_TAG_DEPTH) return false;
        State::Tag t;
        t.name = std::move(name);
        t.value = std::move(value);
        t.para_from = _store->paras.size() - 1;
        t.span_from = _store->paras.back().spans.size();
        if (t.name == "url" && t.value.empty()) t.url_from_text = true;
        flush();
        // Taken again because the flush may have added a span: in "ab[url]cd" the text "ab"
        // becomes span 0, so the link starts at span 1.
        t.para_from = _store->paras.size() - 1;
        t.span_from = _store->paras.back().spans.size();
        stack.push_back(std::move(t));
        return true;
    };
    // Finds the innermost open tag of that name. With none open it returns false, and the closing
    // tag is shown as text.
    auto close = [&](std::string_view name) {
        for (size_t k = stack.size(); k-- > 0;) {
            if (stack[k].name != name) continue;
            flush();
            if (stack[k].url_from_text) {
                // [url]text[/url]: the link's value is its own text.
                std::string value;
                const size_t pf = std::min(stack[k].para_from, _store->paras.size() - 1);
                for (size_t pi = pf; pi < _store->paras.size(); ++pi) {
                    auto& spans = _store->paras[pi].spans;
                    for (size_t si = (pi == pf ? stack[k].span_from : 0); si < spans.size(); ++si)
                        value += spans[si].text;
                }
                // A second pass, since each span needs the complete text: "[url]a[b]b[/b][/url]"
                // gives both spans the target "ab". A nested link with its own value is not empty
                // and keeps it.
                for (size_t pi = pf; pi < _store->paras.size(); ++pi) {
                    auto& spans = _store->paras[pi].spans;
                    for (size_t si = (pi == pf ? stack[k].span_from : 0); si < spans.size(); ++si)
                        if (spans[si].has_url && spans[si].url.empty()) spans[si].url = value;
                }
            }
            // Also closes whatever was opened inside: "[b][i]x[/b]" ends the italic too.
            stack.erase(stack.begin() + long(k), stack.end());
            return true;
        }
        return false;
    };
    // False means that this is no tag, and the main loop then shows its bracket as text.
    auto tag = [&](std::string_view t) -> bool {
        if (t == "lb") {
            buf += '[';
            return true;
        }
        if (t == "rb") {
            buf += ']';
            return true;
        }
        if (!t.empty() && t[0] == '/') {
            std::string_view n = t.substr(1);
            return close(n);
        }
        size_t eq = t.find('=');
        std::string name(t.substr(0, eq));
        std::string value = eq == std::string_view::npos ? std::string {} : std::string(t.substr(eq + 1));
        // Takes off one matching pair of quotes; the size check keeps a lone quote from counting
        // as both ends.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        if (name == "b" || name == "i" || name == "u" || name == "center" || name == "right") {
            if (!value.empty()) return false;
            return open(name, "");
        }
        if (name == "color") {
            Color c;
            if (!parse_color(value, c)) return false;
            return open(name, value);
        }
        if (name == "font_size") {
            char* end = nullptr;
            long v = std::strtol(value.c_str(), &end, 10);
            // Characters left after the number reject the tag, so "12px" is shown as text. A valid
            // number is clamped, 200 to 96, before it is stored.
            if (value.empty() || *end) return false;
            return open(name, std::to_string(std::clamp<long>(v, 6, 96)));
        }
        if (name == "url") return open(name, unescape_brackets(value));
        return false;
    };

    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (markup && c == '[') {
            size_t j = tag_end(s, i);
            if (j != std::string_view::npos && j - i - 1 <= MAX_TAG_LENGTH &&
                tag(s.substr(i + 1, j - i - 1))) {
                i = j + 1;
                continue;
            }
            // Only the bracket is used up, so a tag right behind it still works: "[[b]x" shows "["
            // and then a bold x.
            buf += '[';
            ++i;
            continue;
        }
        if (c == '\n') {
            // The text before the break belongs to the old paragraph. The stack is left alone, so
            // open tags carry on into the new one.
            flush();
            _store->paras.emplace_back();
            ++i;
            continue;
        }
        buf += c;
        ++i;
    }
    flush();
}

Rect2 RichTextLabel::text_area() const {
    Rect2 r { {}, size() };
    if (auto* sb = theme_stylebox("normal")) r = sb->content_rect(r);
    r.size.x = text_width();
    return r;
}

float RichTextLabel::text_width() const {
    Rect2 r { {}, size() };
    if (auto* sb = theme_stylebox("normal")) r = sb->content_rect(r);
    float w = r.size.x;
    // Room for the scroll bar is always kept, so the text does not rewrap as it appears.
    if (_scroll_active && !_fit) w -= float(theme_constant("scrollbar_width")) + 2;
    // At least 1, so that layout has a positive width even when the control has no size yet.
    return std::max(1.0f, w);
}

// Fills lines greedily, word by word. It returns at once when neither the width nor the base font
// has changed, so callers can ask for it freely.
void RichTextLabel::layout_para(Para& p) const {
    const Font& base = theme_font();
    const float width = text_width();
    if (p.layout_width == width && p.layout_font == &base) return;
    p.layout_width = width;
    p.layout_font = &base;
    p.lines.clear();
    const int base_size = theme_font_size();
    auto font_of = [&](const Span& sp) -> const Font& {
        FontStyle st = sp.bold ? FontStyle::Bold : sp.italic ? FontStyle::Italic : theme_font_style();
        return Font::get(sp.font_size > 0 ? sp.font_size : base_size, st);
    };
    Line line;
    float x = 0;
    auto finish = [&]() {
        // A line without runs takes the base font's height, so an empty paragraph still shows as a
        // blank row.
        if (line.height == 0) {
            line.height = base.line_height();
            line.ascent = base.ascent();
        }
        p.lines.push_back(std::move(line));
        line = Line {};
        x = 0;
    };
    auto place = [&](size_t si, const Font& f, std::string text, float w) {
        line.height = std::max(line.height, f.line_height());
        line.ascent = std::max(line.ascent, f.ascent());
        // Spaces join the word before them; a word starts a run of its own. A run of many words
        // is drawn at the font's fractional advances, which add up wider than the words measured
        // one by one, so the next run would land on its last letters.
        const bool spaces_only = text.find_first_not_of(' ') == std::string::npos;
        if (spaces_only && !line.runs.empty() && line.runs.back().span == si &&
            std::abs(line.runs.back().x + line.runs.back().w - x) < 0.01f) {
            line.runs.back().text += text;
            line.runs.back().w += w;
        } else {
            line.runs.push_back({ x, w, si, std::move(text) });
        }
        x += w;
        line.width = std::max(line.width, x);
    };
    // Words are split within each span, so a line may also break where the style changes in the
    // middle of a word.
    for (size_t si = 0; si < p.spans.size(); ++si) {
        const Span& sp = p.spans[si];
        const Font& f = font_of(sp);
        const std::string& t = sp.text;
        size_t i = 0;
        while (i < t.size()) {
            // A word and the spaces after it.
            size_t w_end = i;
            while (w_end < t.size() && t[w_end] != ' ')
                ++w_end;
            size_t s_end = w_end;
            while (s_end < t.size() && t[s_end] == ' ')
                ++s_end;
            std::string_view word(t.data() + i, w_end - i);
            std::string_view spaces(t.data() + w_end, s_end - w_end);
            float ww = f.measure(word).x;
            // Only the word is tested, so the spaces after it may hang past the edge. At x 60 a 50
            // wide word does not fit a width of 100 and wraps; at x 0 wrapping would only add a
            // blank line.
            if (x > 0 && x + ww > width) finish();
            if (ww > width) {
                // A word wider than the line breaks between characters.
                size_t a = 0;
                while (a < word.size()) {
                    // Each piece takes at least one character, even one wider than the line;
                    // otherwise the loop would not advance.
                    size_t b = utf8::next(word, a);
                    while (b < word.size()) {
                        size_t nb = utf8::next(word, b);
                        if (x + f.measure(word.substr(a, nb - a)).x > width) break;
                        b = nb;
                    }
                    std::string piece(word.substr(a, b - a));
                    float pw = f.measure(piece).x;
                    if (x > 0 && x + pw > width) finish();
                    place(si, f, std::move(piece), pw);
                    a = b;
                    // No break after the last piece, so the text that follows continues on its
                    // line.
                    if (a < word.size()) finish();
                }
            } else if (!word.empty()) {
                place(si, f, std::string(word), ww);
            }
            if (!spaces.empty()) place(si, f, std::string(spaces), f.measure(spaces).x);
            i = s_end;
        }
    }
    finish();
    p.height = 0;
    // The separation is added after the last line too, which matches the step that
    // for_each_visible_run takes from line to line.
    for (auto& l : p.lines)
        p.height += l.height + float(theme_constant("line_separation"));
}

// Besides the sum, this brings the lines of stale paragraphs up to date, which is why some callers
// ignore the result. A negative cache means the sum must be made again.
float RichTextLabel::content_height() const {
    if (_height_cache >= 0) return _height_cache;
    // The theme is looked up once, not per paragraph: a long log is summed after every line.
    const Font* base = &theme_font();
    const float width = text_width();
    float h = 0;
    for (auto& p : _store->paras) {
        if (p.layout_width != width || p.layout_font != base) layout_para(const_cast<Para&>(p));
        h += p.height;
    }
    _height_cache = h;
    return h;
}

float RichTextLabel::max_scroll() const {
    Rect2 r { {}, size() };
    if (auto* sb = theme_stylebox("normal")) r = sb->content_rect(r);
    return std::max(0.0f, content_height() - r.size.y);
}

// Larger than any real offset; clamping turns it into the end once the height is known, so no
// layout is needed here.
void RichTextLabel::scroll_to_end() { _scroll = 1e30f; }

// Counts paragraphs, not wrapped rows, and lays out just the ones above the target to add up their
// heights.
void RichTextLabel::scroll_to_line(int line) {
    float y = 0;
    for (int i = 0; i < line && i < int(_store->paras.size()); ++i) {
        layout_para(_store->paras[size_t(i)]);
        y += _store->paras[size_t(i)].height;
    }
    _scroll = std::clamp(y, 0.0f, max_scroll());
}

int RichTextLabel::line_count() const { return int(_store->paras.size()); }

int RichTextLabel::visual_line_count() const {
    int n = 0;
    for (auto& p : _store->paras) {
        layout_para(const_cast<Para&>(p));
        n += int(p.lines.size());
    }
    return n;
}

// Only paragraph breaks become line breaks; wrapping does not show in the result.
std::string RichTextLabel::get_parsed_text() const {
    std::string out;
    for (size_t i = 0; i < _store->paras.size(); ++i) {
        if (i) out += '\n';
        for (auto& sp : _store->paras[i].spans)
            out += sp.text;
    }
    return out;
}

void RichTextLabel::size_changed() {
    // Only the sum is dropped: paragraphs compare their own layout width and are laid out again if
    // it differs.
    _height_cache = -1;
    if (_fit) update_minimum_size();
}

Vec2 RichTextLabel::get_minimum_size() const {
    Vec2 m;
    if (auto* sb = theme_stylebox("normal")) m = sb->minimum_size();
    if (_fit)
        m.y += size().x > 0 ? content_height() : theme_font().line_height() * float(_store->paras.size());
    return m;
}

namespace {
// Calls fn with the left edge of each run and the top of its line. It skips paragraphs above the
// area by their cached height and stops at the first one below it, so the layout must be current.
template <class Fn>
void for_each_visible_run(const std::deque<RichTextLabel::Para>& paras, float scroll, Rect2 area,
                          float line_sep, Fn&& fn) {
    float y = area.position.y - scroll;
    for (auto& p : paras) {
        if (y > area.end().y) break;
        if (y + p.height < area.position.y) {
            y += p.height;
            continue;
        }
        for (auto& l : p.lines) {
            float off = 0;
            if (p.align == HAlign::Center)
                off = std::floor((area.size.x - l.width) * 0.5f);
            else if (p.align == HAlign::Right)
                off = area.size.x - l.width;
            if (y + l.height >= area.position.y && y <= area.end().y)
                for (auto& r : l.runs)
                    fn(p, l, r, area.position.x + off + r.x, y);
            y += l.height + line_sep;
        }
    }
}
} // namespace

std::string RichTextLabel::meta_at(Vec2 local) const {
    content_height();
    std::string found;
    Rect2 area = text_area();
    // The offset may still stand for the end, and a const method does not store the clamped value,
    // so it clamps a copy.
    for_each_visible_run(_store->paras, std::clamp(_scroll, 0.0f, max_scroll()), area,
                         float(theme_constant("line_separation")),
                         [&](const Para& p, const Line& l, const Run& r, float x, float y) {
                             const Span& sp = p.spans[r.span];
                             if (sp.has_url && Rect2 { x, y, r.w, l.height }.has_point(local)) found = sp.url;
                         });
    return found;
}

// The box around the link's runs in view. A link wrapped over two lines gives one box covering
// both, which may include other text; with no match the result is an empty rectangle.
Rect2 RichTextLabel::meta_rect(std::string_view value) const {
    content_height();
    Rect2 out;
    bool any = false;
    Rect2 area = text_area();
    for_each_visible_run(_store->paras, std::clamp(_scroll, 0.0f, max_scroll()), area,
                         float(theme_constant("line_separation")),
                         [&](const Para& p, const Line& l, const Run& r, float x, float y) {
                             const Span& sp = p.spans[r.span];
                             if (!sp.has_url || sp.url != value) return;
                             Rect2 rr { x, y, r.w, l.height };
                             out = any ? out.merge(rr) : rr;
                             any = true;
                         });
    return out;
}

CursorShape RichTextLabel::cursor_shape_at(Vec2 local) const {
    return meta_at(local).empty() ? Control::cursor_shape_at(local) : CursorShape::PointingHand;
}

void RichTextLabel::gui_input(InputEvent& e) {
    if (e.type == InputEvent::Type::MouseWheel && _scroll_active && !_fit) {
        // Clamped first, because a wheel step taken from 1e30 would be lost in float precision and
        // the view would stay at the end.
        float before = std::clamp(_scroll, 0.0f, max_scroll());
        _scroll = std::clamp(before - e.wheel.y * 3 * theme_font().line_height(), 0.0f, max_scroll());
        // At either limit nothing moves, and the event stays unhandled.
        if (_scroll != before) e.handled = true;
        return;
    }
    if (e.type == InputEvent::Type::MouseMotion) {
        std::string m = meta_at(e.position);
        if (m != _hover_meta) {
            // Leaving a link stores an empty string without a signal, so coming back to the same
            // link emits again.
            _hover_meta = m;
            if (!m.empty()) meta_hover_started.emit(m);
        }
        return;
    }
    if ((e.type == InputEvent::Type::MouseButton && e.button == MouseButton::Left) ||
        e.type == InputEvent::Type::Touch) {
        if (!e.pressed) return;
        std::string m = meta_at(e.position);
        // A press beside the links is left unhandled.
        if (m.empty()) return;
        e.handled = true;
        meta_clicked.emit(m);
    }
}

void RichTextLabel::draw_control(Canvas& canvas) {
    Rect2 r { {}, size() };
    if (auto* sb = theme_stylebox("normal")) sb->draw(canvas, r);
    // Must come before the clamp and the walk, as it lays out the text both rely on.
    const float ch = content_height();
    _scroll = std::clamp(_scroll, 0.0f, max_scroll());
    Rect2 area = text_area();
    const Color def = theme_color("default_color");
    const Color link = theme_color("link_color");
    const int base_size = theme_font_size();
    TextStyle ts;
    ts.outline_size = theme_constant("outline_size");
    ts.outline_color = theme_color("font_outline_color");
    ts.shadow_color = theme_color("font_shadow_color");
    Rect2 clip { area.position, { area.size.x, r.size.y - area.position.y * 2 } };
    canvas.push_clip_rect(clip);
    for_each_visible_run(
        _store->paras, _scroll, clip, float(theme_constant("line_separation")),
        [&](const Para& p, const Line& l, const Run& run, float x, float y) {
            const Span& sp = p.spans[run.span];
            FontStyle st = sp.bold ? FontStyle::Bold : sp.italic ? FontStyle::Italic : theme_font_style();
            const Font& f = Font::get(sp.font_size > 0 ? sp.font_size : base_size, st);
            // An explicit colour wins over the link colour, so a [color] tag shows inside a link
            // as well.
            const Color c = sp.has_color ? sp.color : sp.has_url ? link : def;
            // Puts all fonts on one baseline: with a line ascent of 20, a font with an ascent of
            // 12 is drawn 8 lower.
            const float ty = y + l.ascent - f.ascent();
            canvas.draw_string(f, { x, ty }, run.text, c, ts);
            if (sp.underline || sp.has_url) canvas.draw_rect({ x, ty + f.ascent() + 1, run.w, 1 }, c);
        });
    canvas.pop_clip_rect();
    if (_scroll_active && !_fit && ch > clip.size.y && clip.size.y > 0) {
        const float bw = float(theme_constant("scrollbar_width"));
        Rect2 track { r.size.x - bw - 1, clip.position.y, bw, clip.size.y };
        if (auto* s = theme_stylebox("scroll")) s->draw(canvas, track);
        // The grabber takes the visible share of the track: 100 of 400 gives 25 on a track of 100.
        // The minimum of 12 keeps it visible for long texts.
        float len = std::max(12.0f, track.size.y * clip.size.y / ch);
        float ms = max_scroll();
        // It travels the track less its own length, so at the largest offset its bottom meets the
        // track's bottom.
        float gy = ms > 0 ? (track.size.y - len) * _scroll / ms : 0;
        if (auto* g = theme_stylebox("grabber"))
            g->draw(canvas, { track.position.x, track.position.y + gy, bw, len });
    }
}

} // namespace engine
