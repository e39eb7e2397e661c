// The loading overlay (game_loading_overlay.hpp).
#include "client/scenes/game/game_loading_overlay.hpp"

#include "engine/core/tween.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/center_container.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace {

constexpr engine::Color LOADING_BG { 0.04f, 0.05f, 0.07f, 1.0f };
constexpr engine::Color LOADING_BAR_BG { 0.13f, 0.15f, 0.20f, 1.0f };
constexpr engine::Color LOADING_BAR_FILL { 0.26f, 0.52f, 0.95f, 1.0f };
constexpr engine::Color LOADING_TEXT { 0.90f, 0.90f, 0.86f, 1.0f };

} // namespace

void LoadingOverlay::show(const std::string& initial_text) {
    if (engine::Label* label = _loading_label.get()) {
        label->set_text(initial_text);
        return;
    }
    if (_loading_overlay) return;
    auto* layer = _host.add<engine::CanvasLayer>("LoadingOverlay");
    layer->set_layer(LOADING_LAYER);
    auto* bg = layer->add<engine::ColorRect>(LOADING_BG);
    bg->set_name("Background");
    bg->set_full_rect();
    auto* center = layer->add<engine::CenterContainer>();
    center->set_full_rect();
    center->set_mouse_filter(engine::MouseFilter::Ignore);
    auto* column = center->add<engine::VBoxContainer>();
    column->set_separation(8);
    column->set_custom_minimum_size({ LOADING_WIDTH, 0 });

    auto* label = column->add<engine::Label>(initial_text);
    label->set_name("LoadingLabel");
    label->set_horizontal_alignment(engine::HAlign::Center);
    label->add_theme_color_override("font_color", LOADING_TEXT);
    auto* bar = column->add<engine::ColorRect>(LOADING_BAR_BG);
    bar->set_name("LoadingBar");
    bar->set_custom_minimum_size({ LOADING_WIDTH, LOADING_BAR_HEIGHT });
    auto* fill = bar->add<engine::ColorRect>(LOADING_BAR_FILL);
    fill->set_name("LoadingBarFill");
    fill->set_rect({ { 0, 0 }, { 0, LOADING_BAR_HEIGHT } });
    auto* percent = column->add<engine::Label>("0%");
    percent->set_name("LoadingPercent");
    percent->set_horizontal_alignment(engine::HAlign::Center);
    percent->add_theme_color_override("font_color", LOADING_TEXT);

    _loading_overlay.reset(layer);
    _loading_label.reset(label);
    _loading_bar_fill.reset(fill);
    _loading_percent_label.reset(percent);
}

void LoadingOverlay::update_progress(double percent) {
    engine::ColorRect* fill = _loading_bar_fill.get();
    auto* bar = fill ? dynamic_cast<engine::Control*>(fill->parent()) : nullptr;
    if (!fill || !bar) return;
    if (!std::isfinite(percent)) percent = 0;
    percent = std::clamp(percent, 0.0, 1.0);
    // The bar is laid out by its column; before its first layout it has its minimum width.
    const float bar_width = std::max(bar->size().x, bar->custom_minimum_size().x);
    const float target = bar_width * float(percent);
    const uint64_t glide = ++_loading_tween;
    engine::NodeRef<engine::ColorRect> ref(fill);
    _host.create_tween()
        .set_ignore_time_scale()
        .tween_property<float>([ref] { return ref ? ref->size().x : 0.0f; },
                               [this, ref, glide](const float& w) {
                                   if (glide != _loading_tween) return; // a newer glide took over
                                   if (engine::ColorRect* f = ref.get())
                                       f->set_size({ w, LOADING_BAR_HEIGHT });
                               },
                               target, LOADING_BAR_GLIDE)
        .set_trans(engine::Trans::Sine)
        .set_ease(engine::Ease::Out);
    if (engine::Label* l = _loading_percent_label.get())
        l->set_text(fmt::sprintf("%d%%", int(percent * 100.0)));
}

void LoadingOverlay::hide() {
    ++_loading_tween;
    engine::CanvasLayer* layer = _loading_overlay.get();
    _loading_overlay.reset();
    _loading_label.reset();
    _loading_bar_fill.reset();
    _loading_percent_label.reset();
    if (layer) std::unique_ptr<engine::Node> gone = _host.remove_child(layer);
}

void LoadingOverlay::set_text(const std::string& text) {
    if (engine::Label* l = _loading_label.get()) l->set_text(text);
}

} // namespace vandor
