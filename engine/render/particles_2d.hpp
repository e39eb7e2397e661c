#pragma once
// Particles2D: particles simulated on the CPU and drawn in one batch (squares, or a texture).
//
// One cycle lasts `lifetime` and emits `amount` particles, born spread evenly over
// (1 - explosiveness) of it: 0 is a steady stream, 1 a single burst. A one-shot emitter runs one
// cycle and emits `finished` once its last particle has died. In world space (the default) the
// particles keep moving in the world after birth and do not follow the emitter.

#include "engine/render/canvas_item.hpp"
#include "engine/render/texture.hpp"

#include <memory>
#include <utility>
#include <vector>

namespace engine {

enum class EmissionShape : uint8_t { Point, Circle };

// A colour gradient over a particle's life: (offset 0..1, colour) stops in rising order.
using ColorRamp = std::vector<std::pair<float, Color>>;

class Particles2D : public CanvasItem {
public:
    static constexpr int MAX_AMOUNT = 100000;

    using CanvasItem::CanvasItem;

    bool emitting() const { return _emitting; }
    // Turning emission on starts a new cycle (a finished one-shot emitter starts again).
    void set_emitting(bool on);
    void restart();

    int amount() const { return _amount; }
    void set_amount(int n);
    double lifetime() const { return _lifetime; }
    void set_lifetime(double s) { _lifetime = std::isfinite(s) ? std::clamp(s, 0.01, 3600.0) : 1.0; }
    bool one_shot() const { return _one_shot; }
    void set_one_shot(bool on) { _one_shot = on; }
    float explosiveness() const { return _explosiveness; }
    void set_explosiveness(float e) { _explosiveness = std::isfinite(e) ? std::clamp(e, 0.0f, 1.0f) : 0.0f; }

    Vec2 direction() const { return _direction; }
    void set_direction(Vec2 d) { _direction = d.normalized() == Vec2 {} ? Vec2 { 1, 0 } : d.normalized(); }
    // Half-angle around the direction, in degrees (180: every direction).
    float spread() const { return _spread; }
    void set_spread(float deg) { _spread = std::isfinite(deg) ? std::clamp(deg, 0.0f, 180.0f) : 0.0f; }
    Vec2 gravity() const { return _gravity; }
    void set_gravity(Vec2 g) { _gravity = g; }
    void set_initial_velocity(float min, float max) { _vel_min = min, _vel_max = std::max(min, max); }
    float initial_velocity_min() const { return _vel_min; }
    float initial_velocity_max() const { return _vel_max; }
    // Side of a square particle in pixels (or the scale of the texture).
    void set_scale_amount(float min, float max) {
        _scale_min = std::max(min, 0.0f), _scale_max = std::max({ min, max, 0.0f });
    }
    float scale_amount_min() const { return _scale_min; }
    float scale_amount_max() const { return _scale_max; }
    void set_tangential_accel(float min, float max) { _tang_min = min, _tang_max = std::max(min, max); }
    void set_damping(float d) { _damping = std::isfinite(d) ? std::max(d, 0.0f) : 0.0f; }

    Color color() const { return _color; }
    void set_color(Color c) { _color = c; }
    // (offset 0..1 over the particle's life, colour); multiplied by color(). Empty: color() alone.
    void set_color_ramp(ColorRamp ramp);
    // A ramp shared with other emitters (kept, not copied); its stops must be in rising order.
    void set_color_ramp(std::shared_ptr<const ColorRamp> ramp) { _ramp = std::move(ramp); }
    const std::shared_ptr<const ColorRamp>& color_ramp() const { return _ramp; }
    Color ramp_at(float t) const;

    EmissionShape emission_shape() const { return _shape; }
    void set_emission_shape(EmissionShape s) { _shape = s; }
    float emission_radius() const { return _radius; }
    void set_emission_radius(float r) { _radius = std::isfinite(r) ? std::max(r, 0.0f) : 0.0f; }

    bool local_coords() const { return _local; }
    void set_local_coords(bool on) { _local = on; }
    const TextureRef& texture() const { return _texture; }
    void set_texture(TextureRef t) { _texture = std::move(t); }
    void set_seed(uint32_t seed) { _rng = seed ? seed : 1; }

    // Living particles.
    int active_count() const { return _alive; }
    // Simulates; called from process() (public for tools and benchmarks).
    void advance(double delta);

    void draw(Canvas& canvas) override;

    Signal<> finished;

protected:
    void process(double delta) override { advance(delta); }

private:
    struct Particle {
        Vec2 pos;
        Vec2 vel;
        Vec2 origin; // the emitter's position at birth, for tangential acceleration
        float age { 0 };
        float size { 1 };
        float tang { 0 };
        bool alive { false };
    };
    float rand01();
    void spawn(Particle& p);
    void step_particles(float dt);

    bool _emitting { true };
    int _amount { 8 };
    double _lifetime { 1 };
    bool _one_shot { false };
    float _explosiveness { 0 };
    Vec2 _direction { 1, 0 };
    float _spread { 45 };
    Vec2 _gravity { 0, 98 };
    float _vel_min { 0 };
    float _vel_max { 0 };
    float _scale_min { 1 };
    float _scale_max { 1 };
    float _tang_min { 0 };
    float _tang_max { 0 };
    float _damping { 0 };
    Color _color { Color::white() };
    std::shared_ptr<const ColorRamp> _ramp;
    EmissionShape _shape { EmissionShape::Point };
    float _radius { 0 };
    bool _local { false };
    TextureRef _texture;

    std::vector<Particle> _particles;
    double _cycle_time { 0 };
    int _next_index { 0 }; // next particle of this cycle to be born
    bool _cycle_done { false };
    int _alive { 0 };
    uint32_t _rng { 0x12345678u };
};

} // namespace engine
