#pragma once
// AnimatedSprite2D: plays the named animations of a SpriteFrames. A looping animation runs until
// stopped; one that does not loop stops on its last frame and emits animation_finished.

#include "engine/render/canvas_item.hpp"
#include "engine/render/sprite_frames.hpp"

#include <memory>
#include <string>

namespace engine {

class AnimatedSprite2D : public CanvasItem {
public:
    using CanvasItem::CanvasItem;

    const std::shared_ptr<SpriteFrames>& sprite_frames() const { return _frames; }
    void set_sprite_frames(std::shared_ptr<SpriteFrames> f);

    // An empty name plays the current animation. Unknown names are ignored.
    void play(const std::string& name = {}, float custom_speed = 1.0f);
    void play_backwards(const std::string& name = {});
    void pause() { _playing = false; }
    // Stops and goes back to the first frame.
    void stop();
    bool is_playing() const { return _playing; }

    const std::string& animation() const { return _animation; }
    // Switches without starting; the frame goes back to 0.
    void set_animation(const std::string& name);
    int frame() const { return _frame; }
    void set_frame(int f);
    float speed_scale() const { return _speed_scale; }
    void set_speed_scale(float s) { _speed_scale = std::isfinite(s) ? s : 1.0f; }

    bool centered() const { return _centered; }
    void set_centered(bool on) { _centered = on; }
    Vec2 offset() const { return _offset; }
    void set_offset(Vec2 o) { _offset = o; }
    bool flip_h() const { return _flip_h; }
    void set_flip_h(bool on) { _flip_h = on; }
    bool flip_v() const { return _flip_v; }
    void set_flip_v(bool on) { _flip_v = on; }

    Rect2 get_rect() const;
    void draw(Canvas& canvas) override;
    std::optional<Rect2> local_bounds() const override { return get_rect(); }

    Signal<> animation_finished;
    Signal<> animation_looped;
    Signal<> frame_changed;
    Signal<> animation_changed;

    // Advances the animation; called from process() (public for tools that drive it by hand).
    void advance(double delta);

protected:
    void process(double delta) override { advance(delta); }

private:
    std::shared_ptr<SpriteFrames> _frames;
    std::string _animation { "default" };
    int _frame { 0 };
    double _progress { 0 }; // within the current frame, in frames
    bool _playing { false };
    float _custom_speed { 1 };
    float _speed_scale { 1 };
    bool _centered { true };
    Vec2 _offset;
    bool _flip_h { false };
    bool _flip_v { false };
};

} // namespace engine
