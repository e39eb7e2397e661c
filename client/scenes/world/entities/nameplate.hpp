#pragma once
// The name and health bar over a figure (a monster, another player, and with a mana bar below the
// health bar the local player). Like every label drawn in
// the world it is laid out in screen pixels, at a font size times the camera's zoom, and scaled
// back by 1 / zoom, so it stays sharp at the zoom read when it is built (4.5 without a camera); a
// later zoom change does not rebuild it. Its lower edge rests 10 px above the figure's centre.
//
//   Nameplate            scale 1 / zoom, drawing order 5 above the figure
//     NameLabel          the name, centred over the bar
//     HpBarBg            20 x 1.5 px in the world, dark red
//       HpBarFill        the share of health left, from the left
//     MpBarBg            (with mana) the same size below it, dark blue
//       MpBarFill        the share of mana left

#include "engine/render/node_2d.hpp"

#include <algorithm>
#include <string>

namespace engine {
class Label2D;
class ColorRect2D;
} // namespace engine

namespace vandor {

// The horizontal zoom of the tree's camera, 4.5 when there is none: the scale world labels are
// laid out for.
float label_zoom(const engine::Node& node);

// Green above half, amber above a quarter, red below.
engine::Color health_color(float fraction);

class Nameplate : public engine::Node2D {
public:
    static constexpr engine::Color GREEN { 0.0f, 0.75f, 0.0f };
    static constexpr engine::Color BAR_BACK { 0.15f, 0.0f, 0.0f, 0.85f };
    static constexpr engine::Color MANA_BACK { 0.0f, 0.0f, 0.2f, 0.85f };
    static constexpr engine::Color MANA { 0.0f, 0.3f, 0.9f };

    // outline: the name's black outline in screen pixels (0 for none).
    Nameplate(const std::string& name, float zoom, int outline, bool with_mana = false);
    // The outline that keeps a name readable over any ground: max(int(zoom x 1.2), 4).
    static int outline_for(float zoom) { return std::max(int(zoom * 1.2f), 4); }

    // Fill width = fraction (clamped to 0..1) of the bar.
    void set_fill(float fraction, engine::Color color);
    void set_fill_color(engine::Color color);
    void set_name_color(engine::Color color);
    // Mana fill width = fraction (clamped to 0..1) of its bar; nothing without a mana bar.
    void set_mana_fill(float fraction);

    engine::Label2D* name_label() const { return _name; }
    engine::ColorRect2D* bar() const { return _bar; }
    engine::ColorRect2D* fill() const { return _fill; }
    engine::ColorRect2D* mana_bar() const { return _mana_bar; }
    engine::ColorRect2D* mana_fill() const { return _mana_fill; }
    float fill_fraction() const;

private:
    engine::Label2D* _name { nullptr };
    engine::ColorRect2D* _bar { nullptr };
    engine::ColorRect2D* _fill { nullptr };
    engine::ColorRect2D* _mana_bar { nullptr };
    engine::ColorRect2D* _mana_fill { nullptr };
};

} // namespace vandor
