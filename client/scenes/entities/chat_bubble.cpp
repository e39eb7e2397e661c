/*
 * Turns a chat message into short lines and shows them above a figure for five seconds. The text
 * is trimmed, cleaned, shortened and wrapped first, and if nothing is left the call ends before an
 * earlier bubble is touched. Otherwise the new label replaces the earlier one, and its own tween
 * holds, fades and frees it.
 */
#include "client/scenes/entities/chat_bubble.hpp"

#include "client/scenes/entities/nameplate.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/ui/utf8.hpp"

#include <memory>

namespace vandor {

namespace {

constexpr size_t MAX_CHARS = 200;
// 197 characters and three dots make exactly 200. A text of 200 stays whole; one of 201 is cut.
constexpr size_t CUT_CHARS = 197;
constexpr size_t WRAP_CHARS = 50;

// Matches ASCII blanks only, so a byte inside a longer UTF-8 character is never taken for one.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

} // namespace

std::string chat_bubble_text(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && is_blank(text[b]))
        ++b;
    while (e > b && is_blank(text[e - 1]))
        --e;
    std::string t = engine::utf8::sanitize(text.substr(b, e - b), false);
    if (t.empty()) return {};
    if (engine::utf8::length(t) > MAX_CHARS) t = std::string(engine::utf8::first(t, CUT_CHARS)) + "...";
    // A short text keeps its inner blanks; only longer ones are repacked with single spaces.
    if (engine::utf8::length(t) <= WRAP_CHARS) return t;
    // Words between blanks, packed into lines of at most 50; a longer word is cut into pieces.
    std::string out, line;
    size_t line_len = 0;
    auto flush = [&] {
        if (line.empty()) return;
        if (!out.empty()) out += '\n';
        out += line;
        line.clear();
        line_len = 0;
    };
    size_t p = 0;
    while (p < t.size()) {
        while (p < t.size() && is_blank(t[p]))
            ++p;
        size_t q = p;
        while (q < t.size() && !is_blank(t[q]))
            ++q;
        std::string_view word(t.data() + p, q - p);
        p = q;
        while (!word.empty()) {
            size_t n = engine::utf8::length(word);
            std::string_view piece = n > WRAP_CHARS ? engine::utf8::first(word, WRAP_CHARS) : word;
            size_t plen = std::min(n, WRAP_CHARS);
            // The 1 is the joining space: after 44 characters a word of 5 still fits, while one of
            // 6 starts a new line. Lengths count characters, not bytes.
            if (line_len > 0 && line_len + 1 + plen > WRAP_CHARS) flush();
            if (line_len > 0) {
                line += ' ';
                ++line_len;
            }
            line += piece;
            line_len += plen;
            word.remove_prefix(piece.size());
        }
    }
    flush();
    return out;
}

engine::Node* show_chat_bubble_over(engine::Node2D& figure, const std::string& text, engine::Color colour) {
    const std::string shown = chat_bubble_text(text);
    if (shown.empty()) return nullptr;
    if (engine::Node* old = figure.find_child("ChatBubble")) old->queue_free();
    const float zoom = label_zoom(figure);
    auto label = std::make_unique<engine::Label2D>("ChatBubble");
    label->set_text(shown);
    label->set_font_size(int(5.0f * zoom));
    label->set_color(colour);
    label->set_outline_size(std::max(int(zoom * 1.5f), 3));
    label->set_outline_color({ 0, 0, 0, 1 });
    label->set_v_align(engine::VAlign::Bottom);
    // Font size and scale cancel out: at zoom 3 a font of 15 is shown at a third, so it keeps the
    // size of 5 but is drawn in finer detail.
    label->set_scale({ 1.0f / zoom, 1.0f / zoom });
    label->set_position({ 0, -30.0f });
    label->set_z_index(100);
    auto* l = static_cast<engine::Label2D*>(figure.add_child(std::move(label)));
    // Outside the tree no tween is started, so the label stays until someone else removes it.
    if (!l->is_inside_tree()) return l;
    auto& tw = l->create_tween();
    tw.tween_interval(4.5);
    tw.tween_method<float>([l](const float& a) { l->set_modulate({ 1, 1, 1, a }); }, 1.0f, 0.0f, 0.5);
    tw.tween_callback([l] { l->queue_free(); });
    return l;
}

} // namespace vandor
