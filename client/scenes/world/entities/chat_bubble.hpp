#pragma once
// The chat bubble over a figure (the local player, another player): the text trimmed, cut to its
// first 197 characters and "..." past 200, wrapped at 50, shown as plain text in a colour above
// the nameplate, laid out in screen pixels at the camera's zoom and scaled back by it. A new
// bubble replaces the one shown; a bubble stays 4.5 s and fades out over 0.5 s. The bubble is
// the label "ChatBubble" of the figure.

#include "engine/core/math.hpp"

#include <string>
#include <string_view>

namespace engine {
class Node;
class Node2D;
} // namespace engine

namespace vandor {

constexpr size_t CHAT_BUBBLE_MAX_CHARS = 200;
constexpr size_t CHAT_BUBBLE_CUT_CHARS = 197;
constexpr int CHAT_BUBBLE_WRAP = 50;
constexpr double CHAT_BUBBLE_SECONDS = 4.5;
constexpr double CHAT_BUBBLE_FADE = 0.5;

// Lines of at most `width` characters: a text that fits is kept as it is; a longer one is split
// at single spaces (empty pieces dropped) and its words packed into lines, a word longer than the
// width first closing the line under way and then giving up lines of `width` characters.
std::string wrap_chat_text(std::string_view text, int width);
// The text as the bubble shows it (trimmed, cut, wrapped); empty when nothing is to be shown.
std::string chat_bubble_text(std::string_view text);
// Shows the bubble (the node "ChatBubble") over the figure; nullptr when the text is empty, and
// then a bubble already shown stays.
engine::Node* show_chat_bubble_over(engine::Node2D& figure, const std::string& text, engine::Color colour);

} // namespace vandor
