/*
 * Steps through the frames of a named animation and draws the current one. advance() turns elapsed
 * time into progress measured in frames and spends it frame by frame, emitting signals as it goes.
 * play(), stop() and the setters change the same playback state, and handlers may call them in the
 * middle of advance(). get_rect() and draw() read the result and cope with a missing frame or
 * texture.
 */
#include "engine/render/animated_sprite_2d.hpp"

#include "engine/render/canvas.hpp"

namespace engine {

void AnimatedSprite2D::set_sprite_frames(std::shared_ptr<SpriteFrames> f) {
    _frames = std::move(f);
    _frame = 0;
    _progress = 0;
    // The current name is kept if the new set has it; otherwise the first listed animation takes
    // over, without emitting animation_changed.
    if (_frames && !_frames->has_animation(_animation)) {
        auto names = _frames->animation_names();
        if (!names.empty()) _animation = names.front();
    }
}

void AnimatedSprite2D::set_animation(const std::string& name) {
    if (name == _animation) return;
    _animation = name;
    _frame = 0;
    _progress = 0;
    animation_changed.emit();
}

void AnimatedSprite2D::play(const std::string& name, float custom_speed) {
    if (!name.empty()) {
        // Returns before the speed or the playing state is touched, so an unknown name does not
        // disturb what is running.
        if (_frames && !_frames->has_animation(name)) return;
        set_animation(name);
    }
    _custom_speed = std::isfinite(custom_speed) ? custom_speed : 1.0f;
    // Replaying a finished one-shot animation starts it over.
    if (_frames && !_frames->animation_loop(_animation)) {
        // With 4 frames, forward play that ended on 3 restarts at 0, and backward play that ended
        // on 0 restarts at 3.
        int n = _frames->frame_count(_animation);
        bool at_end = _custom_speed >= 0 ? _frame >= n - 1 : _frame <= 0;
        if (!_playing && at_end && n > 0) {
            _frame = _custom_speed >= 0 ? 0 : n - 1;
            _progress = 0;
        }
    }
    _playing = true;
}

void AnimatedSprite2D::play_backwards(const std::string& name) { play(name, -1.0f); }

void AnimatedSprite2D::stop() {
    _playing = false;
    _frame = 0;
    _progress = 0;
}

void AnimatedSprite2D::set_frame(int f) {
    int n = _frames ? _frames->frame_count(_animation) : 0;
    f = n > 0 ? std::clamp(f, 0, n - 1) : 0;
    _progress = 0;
    if (f == _frame) return;
    _frame = f;
    frame_changed.emit();
}

void AnimatedSprite2D::advance(double delta) {
    if (!_playing || !_frames || !(delta > 0)) return;
    const auto* anim = _frames->animation(_animation);
    if (!anim || anim->frames.empty() || anim->fps <= 0) return;
    const int n = int(anim->frames.size());
    // The sign gives the direction. At 10 fps, scale 1 and custom speed -1, a delta of 0.25 adds
    // 2.5: two frames back at duration 1, with 0.5 left over.
    const double speed = double(anim->fps) * double(_speed_scale) * double(_custom_speed);
    if (speed == 0) return;
    _progress += delta * std::abs(speed);
    // Bounded: a huge delta skips whole loops instead of spinning.
    for (int guard = 0; guard < 10000; ++guard) {
        _frame = std::clamp(_frame, 0, n - 1);
        double dur = anim->frames[size_t(_frame)].duration;
        if (_progress < dur) break;
        _progress -= dur;
        int next = _frame + (speed > 0 ? 1 : -1);
        if (next >= n || next < 0) {
            if (anim->loop) {
                next = speed > 0 ? 0 : n - 1;
                _frame = next;
                frame_changed.emit();
                animation_looped.emit();
            } else {
                // State is settled before the signal, so a handler may call play() again;
                // returning at once leaves its choice alone.
                _progress = 0;
                _playing = false;
                animation_finished.emit();
                return;
            }
        } else {
            _frame = next;
            frame_changed.emit();
        }
        if (!_playing) return; // a handler stopped it
    }
}

Rect2 AnimatedSprite2D::get_rect() const {
    const SpriteFrame* f = _frames ? _frames->frame(_animation, _frame) : nullptr;
    if (!f || !f->texture) return { _offset, {} };
    Vec2 size = f->region ? f->region->size : f->texture->size();
    Vec2 pos = _offset;
    // A 64x32 frame starts at the offset minus (32, 16).
    if (_centered) pos -= size * 0.5f;
    return { pos, size };
}

void AnimatedSprite2D::draw(Canvas& canvas) {
    const SpriteFrame* f = _frames ? _frames->frame(_animation, _frame) : nullptr;
    if (!f || !f->texture) return;
    Rect2 src = f->region ? *f->region : Rect2({}, f->texture->size());
    canvas.draw_texture_region(f->texture.get(), get_rect(), src, Color::white(), _flip_h, _flip_v);
}

} // namespace engine
