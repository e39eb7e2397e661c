#pragma once
// SpriteFrames: named animations for AnimatedSprite2D, each a list of frames (a texture or a
// region of one), a speed in frames per second and whether it loops.

#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SpriteFrame {
    TextureRef texture;
    std::optional<Rect2> region; // nullopt: the whole texture
    float duration { 1 };        // relative to the others (1 = one frame at the animation's speed)
};

class SpriteFrames {
public:
    struct Animation {
        std::vector<SpriteFrame> frames;
        float fps { 5 };
        bool loop { true };
    };

    void add_animation(const std::string& name);
    bool has_animation(std::string_view name) const;
    void remove_animation(std::string_view name);
    std::vector<std::string> animation_names() const;

    void set_animation_speed(const std::string& name, float fps);
    float animation_speed(std::string_view name) const;
    void set_animation_loop(const std::string& name, bool loop);
    bool animation_loop(std::string_view name) const;

    void add_frame(const std::string& name, TextureRef texture, std::optional<Rect2> region = std::nullopt,
                   float duration = 1);
    // Frames of a sheet of hframes x vframes, taken in the given order (indices left to right, top to
    // bottom).
    void add_sheet_frames(const std::string& name, const TextureRef& sheet, int hframes, int vframes,
                          const std::vector<int>& indices);
    int frame_count(std::string_view name) const;
    const SpriteFrame* frame(std::string_view name, int index) const;
    const Animation* animation(std::string_view name) const;

private:
    std::map<std::string, Animation, std::less<>> _anims;
};

} // namespace engine
