#include "client/scenes/entities/chat_bubble.hpp"

#include "client/scenes/entities/overhead_display.hpp"
#include "engine/core/tween.hpp"
#include "engine/render/node_2d.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/utf8.hpp"

#include <algorithm>
#include <memory>
#include <vector>

namespace vandor {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t nl = text.find('\n', start);
        lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

} // namespace

std::string wrap_chat_text(std::string_view text, int width) {
    const size_t w = size_t(std::max(width, 1));
    if (engine::utf8::length(text) <= w) return std::string(text);
    std::vector<std::string> lines;
    std::string line;
    size_t line_len = 0;
    auto close = [&] {
        lines.push_back(std::move(line));
        line.clear();
        line_len = 0;
    };
    size_t p = 0;
    while (p <= text.size()) {
        size_t q = text.find(' ', p);
        if (q == std::string_view::npos) q = text.size();
        std::string_view word = text.substr(p, q - p);
        p = q + 1;
        if (word.empty()) continue;
        size_t len = engine::utf8::length(word);
        if (len > w) {
            if (line_len > 0) close();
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
    if (t.empty()) return {};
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
    const float z = overhead_zoom(figure);
    const float s = 1.0f / z;
    const std::vector<std::string> lines = split_lines(shown);
    size_t longest = 0;
    for (const std::string& l : lines)
        longest = std::max(longest, engine::utf8::length(l));

    auto box = std::make_unique<engine::VBoxContainer>();
    box->set_name("ChatBubble");
    box->set_separation(0);
    box->set_mouse_filter(engine::MouseFilter::Ignore);
    box->set_z_index(100);
    auto* label = box->add<engine::Label>(shown);
    const int f = int(5.0f * z);
    label->add_theme_font_size_override("font_size", f);
    label->add_theme_color_override("font_color", colour);
    label->add_theme_color_override("font_outline_color", { 0, 0, 0, 1 });
    label->add_theme_constant_override("outline_size", std::max(int(1.5f * z), 3));
    label->set_horizontal_alignment(engine::HAlign::Center);
    label->set_mouse_filter(engine::MouseFilter::Ignore);
    // Placed from an estimate of the text's size, centred with its bottom 30 px above the figure.
    const float w = float(longest) * float(f) * 0.55f;
    const float h = float(f) * 1.5f * float(lines.size());
    auto* b = static_cast<engine::VBoxContainer*>(figure.add_child(std::move(box)));
    b->set_scale({ s, s });
    b->set_position({ -w * 0.5f * s, -30.0f - h * s });
    if (!b->is_inside_tree()) return b;
    auto& tw = b->create_tween();
    tw.tween_interval(CHAT_BUBBLE_SECONDS);
    tw.tween_method<float>([b](const float& a) { b->set_modulate({ 1, 1, 1, a }); }, 1.0f, 0.0f,
                           CHAT_BUBBLE_FADE);
    tw.tween_callback([b] { b->queue_free(); });
    return b;
}

} // namespace vandor
