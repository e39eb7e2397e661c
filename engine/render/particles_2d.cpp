/*
 * Simulates a fixed pool of particle slots and draws the living ones. advance() cuts the frame
 * time into short slices; each slice first ages and moves the living particles, then spawns those
 * whose birth time has come, in slot order. _alive must match the number of slots flagged alive,
 * since both drawing and the end of a one-shot run depend on it.
 */
#include "engine/render/particles_2d.hpp"

#include "engine/render/canvas.hpp"

namespace engine {

void Particles2D::set_amount(int n) {
    _amount = std::clamp(n, 1, MAX_AMOUNT);
    // The pool is emptied here and filled with dead slots at the new size by the next advance().
    _particles.clear();
    _alive = 0;
    _next_index = 0;
}

void Particles2D::set_emitting(bool on) {
    // Turning on an emitter that is already on changes nothing. Particles still living from an
    // earlier run are kept, while restart() kills them.
    if (on && !_emitting) {
        _cycle_time = 0;
        _next_index = 0;
        _cycle_done = false;
    }
    _emitting = on;
}

void Particles2D::restart() {
    for (auto& p : _particles)
        p.alive = false;
    _alive = 0;
    _cycle_time = 0;
    _next_index = 0;
    _cycle_done = false;
    _emitting = true;
}

void Particles2D::set_color_ramp(ColorRamp ramp) {
    // Non-finite offsets go first, because a NaN would break the ordering the sort relies on. The
    // sort is stable, so two stops at one offset keep their given order and make a hard colour
    // step.
    std::erase_if(ramp, [](auto& p) { return !std::isfinite(p.first); });
    std::stable_sort(ramp.begin(), ramp.end(), [](auto& a, auto& b) { return a.first < b.first; });
    _ramp = ramp.empty() ? nullptr : std::make_shared<const ColorRamp>(std::move(ramp));
}

Color Particles2D::ramp_at(float t) const {
    if (!_ramp || _ramp->empty()) return Color::white();
    const ColorRamp& r = *_ramp;
    if (t <= r.front().first) return r.front().second;
    for (size_t i = 1; i < r.size(); ++i)
        if (t <= r[i].first) {
            float span = r[i].first - r[i - 1].first;
            // For stops at 0 and 0.5, t = 0.25 gives k = 0.5, an even mix of both colours.
            float k = span > 0 ? (t - r[i - 1].first) / span : 1.0f;
            return r[i - 1].second.lerp(r[i].second, k);
        }
    return r.back().second;
}

// A xorshift generator: a state of 0 would stay 0 forever, which is why set_seed() turns 0 into 1.
// The top 24 bits fit a float exactly, so the result is at least 0 and below 1.
float Particles2D::rand01() {
    _rng ^= _rng << 13;
    _rng ^= _rng >> 17;
    _rng ^= _rng << 5;
    return float(_rng >> 8) / float(1u << 24);
}

void Particles2D::spawn(Particle& p) {
    // A slot may be reused while its particle still lives; counting only dead slots keeps _alive
    // right.
    if (!p.alive) ++_alive;
    p.alive = true;
    p.age = 0;
    Vec2 local;
    if (_shape == EmissionShape::Circle && _radius > 0) {
        // The square root spreads births evenly over the disc's area; without it they would crowd
        // the centre. A draw of 0.25 lands at half the radius, which encloses a quarter of the
        // area.
        float a = rand01() * TAU, r = _radius * std::sqrt(rand01());
        local = Vec2::from_angle(a) * r;
    }
    const float spread = _spread * PI / 180.0f;
    const float angle = _direction.angle() + (rand01() * 2 - 1) * spread;
    Vec2 vel = Vec2::from_angle(angle) * (_vel_min + (_vel_max - _vel_min) * rand01());
    p.size = _scale_min + (_scale_max - _scale_min) * rand01();
    p.tang = _tang_min + (_tang_max - _tang_min) * rand01();
    if (_local) {
        p.pos = local;
        p.vel = vel;
        p.origin = {};
    } else {
        // World-space particles take the emitter's transform once, at birth, so moving it later
        // does not drag them along.
        const Transform2D g = global_transform();
        p.pos = g.xform(local);
        p.vel = g.basis_xform(vel);
        p.origin = g.origin;
    }
}

void Particles2D::step_particles(float dt) {
    const float life = float(_lifetime);
    for (auto& p : _particles) {
        if (!p.alive) continue;
        p.age += dt;
        if (p.age >= life) {
            p.alive = false;
            --_alive;
            continue;
        }
        Vec2 acc = _gravity;
        if (p.tang != 0) {
            Vec2 r = p.pos - p.origin;
            // The offset from the birth origin turned by a quarter, so the acceleration acts
            // across the radius.
            Vec2 t { -r.y, r.x };
            acc += t.normalized() * p.tang;
        }
        p.vel += acc * dt;
        if (_damping > 0) {
            float speed = p.vel.length();
            // Damping takes speed off without turning the particle: at speed 10, damping 4 and dt
            // 0.5 leave 8. The floor at 0 keeps a strong damping from reversing it.
            if (speed > 0) p.vel = p.vel * (std::max(speed - _damping * dt, 0.0f) / speed);
        }
        p.pos += p.vel * dt;
    }
}

void Particles2D::advance(double delta) {
    // Written as a negation so that NaN is turned away as well as zero and negative times.
    if (!(delta > 0)) return;
    if (_particles.size() != size_t(_amount)) _particles.resize(size_t(_amount));
    // Long pauses are simulated in slices, so that births keep their spacing.
    delta = std::min(delta, _lifetime * 2 + 1);
    const double max_slice = 1.0 / 30.0;
    while (delta > 0) {
        const double dt = std::min(delta, max_slice);
        delta -= dt;
        // Taken before the step, so the slice in which the last particle dies still counts as
        // active and later idle slices do not.
        const bool was_active = _alive > 0 || (_emitting && !_cycle_done);
        // Stepping before spawning lets expired particles free their slots for the new cycle, and
        // newborns are not moved until the next slice.
        step_particles(float(dt));
        if (_emitting && !_cycle_done) {
            const double window = _lifetime * (1.0 - double(_explosiveness));
            _cycle_time += dt;
            while (_next_index < _amount) {
                // With a lifetime of 1, 8 particles and explosiveness 0, births fall at 0, 0.125
                // and so on up to 0.875; with explosiveness 1 the window is 0 and all are born at
                // once.
                double birth = window * double(_next_index) / double(_amount);
                if (birth > _cycle_time) break;
                Particle& p = _particles[size_t(_next_index)];
                spawn(p);
                // Born a little before this step's end: advance it by the remainder.
                p.age = float(std::max(0.0, _cycle_time - birth));
                ++_next_index;
            }
            if (_cycle_time >= _lifetime) {
                if (_one_shot) {
                    _cycle_done = true;
                    _emitting = false;
                } else {
                    // Subtracting rather than zeroing carries the overshoot into the next cycle,
                    // so the rhythm does not drift with the slice length.
                    _cycle_time -= _lifetime;
                    _next_index = 0;
                }
            }
        }
        // Also reached when a one-shot emitter is switched off early, once its remaining particles
        // have died. The rest of delta is then dropped.
        if (was_active && _alive == 0 && (_cycle_done || !_emitting) && _one_shot) {
            finished.emit();
            return;
        }
    }
}

void Particles2D::draw(Canvas& canvas) {
    if (_alive == 0) return;
    // World-space positions already include the emitter's transform, so its inverse is pushed to
    // cancel the node's own; the pop at the end must keep the same condition.
    if (!_local) canvas.push_transform(global_transform().affine_inverse());
    const float inv_life = 1.0f / float(_lifetime);
    const bool ramp = _ramp && !_ramp->empty();
    const Texture* tex = _texture.get();
    for (const auto& p : _particles) {
        if (!p.alive) continue;
        Color c = ramp ? _color * ramp_at(p.age * inv_life) : _color;
        if (tex) {
            Vec2 s = tex->size() * p.size;
            canvas.draw_texture_region(tex, { p.pos - s * 0.5f, s }, { {}, tex->size() }, c);
        } else {
            float h = p.size * 0.5f;
            canvas.draw_rect({ p.pos - Vec2 { h, h }, { p.size, p.size } }, c);
        }
    }
    if (!_local) canvas.pop_transform();
}

} // namespace engine
