#pragma once
// The chat bubble over a figure (the local player, another player): the trimmed text, cut to
// 197 characters and "..." past 200, wrapped at 50, as plain text in a colour; a new bubble
// replaces the one shown; it fades out after 4.5 s over 0.5 s.

#include "engine/core/math.hpp"

#include <string>
#include <string_view>

namespace engine {
class Node;
class Node2D;
} // namespace engine

namespace vandor {

// The text as the bubble shows it; empty when nothing is to be shown.
std::string chat_bubble_text(std::string_view text);
// The bubble shown (named "ChatBubble"), nullptr when the text shows nothing.
engine::Node* show_chat_bubble_over(engine::Node2D& figure, const std::string& text, engine::Color colour);

} // namespace vandor
