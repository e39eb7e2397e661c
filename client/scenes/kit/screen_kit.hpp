#pragma once
// Pieces the screens and the game's windows share: the backdrop, the panel and card looks, the
// label and button shortcuts, and the trimming of typed names.

#include "engine/core/math.hpp"
#include "engine/ui/style_box.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class Button;
class CenterContainer;
class ConfirmationDialog;
class Control;
class Label;
class Node;
} // namespace engine

namespace vandor::screen_kit {

constexpr engine::Color TEXT { 0.93f, 0.92f, 0.88f, 1 };
constexpr engine::Color TEXT_DIM { 0.62f, 0.64f, 0.70f, 1 };
constexpr engine::Color GOLD { 0.95f, 0.78f, 0.36f, 1 };
constexpr engine::Color ERROR_RED { 0.95f, 0.38f, 0.36f, 1 };
constexpr int ICON_SIZE = 20; // icons on buttons, in pixels
constexpr engine::Color VEIL { 0.02f, 0.03f, 0.06f, 0.62f };

// Blanks and control characters (code points up to 32) removed at both ends.
std::string trim_blanks(std::string_view text);

// Capitals of ASCII and Latin-1 letters ("Por Nível" -> "POR NÍVEL"); other text unchanged.
std::string upper(std::string_view text);

// The menu background picture (scaled to cover the screen) under a dark veil, as the screen's
// first children. A missing picture leaves the veil over black.
void add_backdrop(engine::Control& screen);

// A holder filling the screen for its panel: the panel stands in the middle, and where the screen
// is smaller than the panel (a large interface scale leaves a 720 px window 480 high) the holder
// scrolls instead of cutting the panel's ends off. The panel goes into the returned container,
// which carries `name`.
engine::CenterContainer* add_centred_holder(engine::Control& screen, const std::string& name);

// Rounded translucent panel with a thin border.
std::shared_ptr<engine::StyleBoxFlat> panel_style(engine::Color bg, engine::Color border, float radius = 10,
                                                  float border_width = 1, float margin = 16);

// A label of `size` px (the theme's size when 0 or less) in `color` (the theme's colour when
// none), centred in its width when asked.
engine::Label* add_label(engine::Node& parent, const std::string& text, int size = 14,
                         std::optional<engine::Color> color = TEXT, bool centred = false);
// A button with text, an optional icon (missing pictures are skipped) and a minimum height.
engine::Button* add_button(engine::Node& parent, const std::string& text, const std::string& icon_path = "",
                           float min_height = 34);

// What the retry dialog says when the server cannot be reached.
inline constexpr const char* UNAVAILABLE_TEXT =
    "O servidor está indisponível no momento.\nDeseja tentar novamente?";

// A red, centred, word-wrapped message line of this width, hidden while it is empty.
engine::Label* add_message_line(engine::Node& parent, const std::string& name, float width);

// The "Servidor indisponível" dialog both screens offer after a lost connection, made once
// and shown again with each new text; on_retry runs on "Tentar novamente".
void show_retry_dialog(engine::Node& screen, engine::ConfirmationDialog*& dialog, const std::string& text,
                       std::function<void()> on_retry);

} // namespace vandor::screen_kit
