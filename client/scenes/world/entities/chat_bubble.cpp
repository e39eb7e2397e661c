/*
 * Turns a chat line into a label over a figure. The text is trimmed, sanitized, cut and then
 * wrapped, in that order, so the limits count the characters that will be shown. The label becomes
 * a child of the figure, and a tween of its own waits, fades it and frees it.
 */
#include "client/scenes/world/entities/chat_bubble.hpp"

#include "client/scenes/world/entities/nameplate.hpp"
#include "engine/core/tween.hpp"
#include "engine/core/utf8.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/node_2d.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace vandor {

namespace {

// Only ASCII blanks match, and no byte of a multi-byte UTF-8 character equals one, so trimming
// never splits a character.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

} // namespace

std::string wrap_chat_text(std::string_view text, int width) {
    // A width below 1 would keep the splitting loop for long words from ever shortening them.
    const size_t w = size_t(std::max(width, 1));
    if (engine::utf8::length(text) <= w) return std::string(text);
    std::vector<std::string> lines;
    std::string line;
    size_t line_len = 0;
    // Clearing after the move puts the string back into a known empty state for the next line.
    auto close = [&] {
        lines.push_back(std::move(line));
        line.clear();
        line_len = 0;
    };
    size_t p = 0;
    // At the last word q is the text's size, so p ends one past it and the loop stops.
    while (p <= text.size()) {
        size_t q = text.find(' ', p);
        if (q == std::string_view::npos) q = text.size();
        std::string_view word = text.substr(p, q - p);
        p = q + 1;
        if (word.empty()) continue;
        size_t len = engine::utf8::length(word);
        if (len > w) {
            if (line_len > 0) close();
            // At width 5, "ab abcdefghijkl" gives "ab", "abcde" and "fghij"; the remaining "kl"
            // then opens a line that later words may join.
            while (len > w) {
                const std::string_view piece = engine::utf8::first(word, w);
                lines.emplace_back(piece);
                word.remove_prefix(piece.size());
                len -= w;
            }
        }
        if (line_len == 0) {
            line = std::string(word);
            line_len = len;
        } else if (line_len + 1 + len <= w) {
            // The extra 1 is the joining space: at width 10, a line of 6 takes a word of 3 but not
            // one of 4.
            line += ' ';
            line += word;
            line_len += 1 + len;
        } else {
            close();
            line = std::string(word);
            line_len = len;
        }
    }
    if (line_len > 0) close();
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out += '\n';
        out += lines[i];
    }
    return out;
}

std::string chat_bubble_text(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && is_blank(text[b]))
        ++b;
    while (e > b && is_blank(text[e - 1]))
        --e;
    // Plain text only: no control characters from another player reach the label.
    std::string t = engine::utf8::sanitize(text.substr(b, e - b), false);
    // Tested after sanitizing, which can leave nothing of a text made of control characters.
    if (t.empty()) return {};
    // 197 characters and three dots make exactly the 200 allowed.
    if (engine::utf8::length(t) > CHAT_BUBBLE_MAX_CHARS)
        t = std::string(engine::utf8::first(t, CHAT_BUBBLE_CUT_CHARS)) + "...";
    return wrap_chat_text(t, CHAT_BUBBLE_WRAP);
}

engine::Node* show_chat_bubble_over(engine::Node2D& figure, const std::string& text, engine::Color colour) {
    const std::string shown = chat_bubble_text(text);
    if (shown.empty()) return nullptr;
    if (engine::Node* old = figure.find_child("ChatBubble")) {
        // Renamed at once, so the new bubble takes the name while the old one waits to be freed.
        old->set_name("ChatBubbleGone");
        old->queue_free();
    }
    const float zoom = label_zoom(figure);
    auto label = std::make_unique<engine::Label2D>("ChatBubble");
    label->set_text(shown);
    // Font and outline grow with the zoom that the scale below divides out: zoom 3 gives size 15
    // and outline 4. The outline never falls below 3.
    label->set_font_size(int(5.0f * zoom));
    label->set_color(colour);
    label->set_outline_size(std::max(int(zoom * 1.5f), 3));
    label->set_outline_color({ 0, 0, 0, 1 });
    // Centred lines, the block centred over the figure with its bottom 30 px above its centre
    // (above the nameplate), laid out in screen pixels and scaled back by the zoom.
    label->set_h_align(engine::HAlign::Center);
    label->set_v_align(engine::VAlign::Bottom);
    label->set_scale({ 1.0f / zoom, 1.0f / zoom });
    label->set_position({ 0, -30.0f });
    label->set_z_index(100);
    auto* l = static_cast<engine::Label2D*>(figure.add_child(std::move(label)));
    // Outside the tree the bubble is returned without a tween, so nothing here fades or frees it.
    if (!l->is_inside_tree()) return l;
    auto& tw = l->create_tween();
    tw.tween_interval(CHAT_BUBBLE_SECONDS);
    tw.tween_method<float>(
        [l](const float& a) {
            l->set_modulate({ 1, 1, 1, a });
        },
        1.0f, 0.0f, CHAT_BUBBLE_FADE);
    tw.tween_callback([l] { l->queue_free(); });
    return l;
}

} // namespace vandor
