#pragma once
// LoadingOverlay: the screen layer drawn over the game while a world loads: a dark background,
// a text line, a bar that glides to the load's progress and the percentage under it. It hangs
// the layer under the node it is given (the game controller) and keeps nothing while hidden.

#include "engine/core/node.hpp"

#include <cstdint>
#include <string>

namespace engine {
class CanvasLayer;
class ColorRect;
class Label;
} // namespace engine

namespace vandor {

class LoadingOverlay {
    friend struct GameProbe;

public:
    static constexpr int LOADING_LAYER = 128;
    static constexpr float LOADING_WIDTH = 320.0f;
    static constexpr float LOADING_BAR_HEIGHT = 18.0f;
    static constexpr double LOADING_BAR_GLIDE = 0.15;

    explicit LoadingOverlay(engine::Node& host)
        : _host(host) {}
    LoadingOverlay(const LoadingOverlay&) = delete;
    LoadingOverlay& operator=(const LoadingOverlay&) = delete;

    // Shows the overlay; when it is already shown, only sets its text line.
    void show(const std::string& initial_text);
    // Glides the bar to `percent` (0..1, clamped; NaN counts as 0) and sets the percentage.
    void update_progress(double percent);
    void hide();
    // Sets the text line of a shown overlay; a hidden one stays hidden.
    void set_text(const std::string& text);
    bool shown() const { return _loading_overlay.valid(); }

private:
    engine::Node& _host;
    // All empty while the overlay is hidden.
    engine::NodeRef<engine::CanvasLayer> _loading_overlay;
    engine::NodeRef<engine::Label> _loading_label;
    engine::NodeRef<engine::ColorRect> _loading_bar_fill;
    engine::NodeRef<engine::Label> _loading_percent_label;
    uint64_t _loading_tween { 0 }; // the running fill glide; a new glide supersedes it
};

} // namespace vandor
