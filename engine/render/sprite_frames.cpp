/*
 * Stores animations in a map keyed by name and answers lookups by name and frame index. The
 * setters and add_frame create a missing animation through operator[], while the readers only
 * search, so asking about an unknown name yields 0, false or nullptr and adds nothing. Sheet
 * frames are cut into regions and go through add_frame like single ones.
 */
#include "engine/render/sprite_frames.hpp"

namespace engine {

// An existing animation keeps its frames, speed and loop flag, since try_emplace does nothing for
// a known name.
void SpriteFrames::add_animation(const std::string& name) { _anims.try_emplace(name); }

bool SpriteFrames::has_animation(std::string_view name) const { return _anims.find(name) != _anims.end(); }

void SpriteFrames::remove_animation(std::string_view name) {
    if (auto it = _anims.find(name); it != _anims.end()) _anims.erase(it);
}

std::vector<std::string> SpriteFrames::animation_names() const {
    std::vector<std::string> out;
    for (auto& [n, a] : _anims)
        out.push_back(n);
    return out;
}

void SpriteFrames::set_animation_speed(const std::string& name, float fps) {
    // NaN and infinities become 0; clamp alone would let NaN through.
    _anims[name].fps = std::isfinite(fps) ? std::clamp(fps, 0.0f, 1000.0f) : 0.0f;
}

float SpriteFrames::animation_speed(std::string_view name) const {
    auto* a = animation(name);
    return a ? a->fps : 0.0f;
}

void SpriteFrames::set_animation_loop(const std::string& name, bool loop) { _anims[name].loop = loop; }

bool SpriteFrames::animation_loop(std::string_view name) const {
    auto* a = animation(name);
    return a && a->loop;
}

void SpriteFrames::add_frame(const std::string& name, TextureRef texture, std::optional<Rect2> region,
                             float duration) {
    float d = std::isfinite(duration) && duration > 0 ? std::min(duration, 1000.0f) : 1.0f;
    _anims[name].frames.push_back({ std::move(texture), region, d });
}

void SpriteFrames::add_sheet_frames(const std::string& name, const TextureRef& sheet, int hframes,
                                    int vframes, const std::vector<int>& indices) {
    hframes = std::clamp(hframes, 1, 4096);
    vframes = std::clamp(vframes, 1, 4096);
    Vec2 size = sheet ? sheet->size() : Vec2 {};
    Vec2 cell { size.x / float(hframes), size.y / float(vframes) };
    add_animation(name);
    for (int i : indices) {
        // Indices past the sheet give its last cell. On a 128x64 sheet of 4x2 cells, index 5 is
        // column 1, row 1, so its region starts at (32, 32).
        i = std::clamp(i, 0, hframes * vframes - 1);
        add_frame(name, sheet, Rect2({ cell.x * float(i % hframes), cell.y * float(i / hframes) }, cell));
    }
}

int SpriteFrames::frame_count(std::string_view name) const {
    auto* a = animation(name);
    return a ? int(a->frames.size()) : 0;
}

const SpriteFrame* SpriteFrames::frame(std::string_view name, int index) const {
    auto* a = animation(name);
    if (!a || index < 0 || size_t(index) >= a->frames.size()) return nullptr;
    // Points into the frames vector: adding frames to this animation or removing it ends the
    // pointer's validity.
    return &a->frames[size_t(index)];
}

const SpriteFrames::Animation* SpriteFrames::animation(std::string_view name) const {
    auto it = _anims.find(name);
    return it == _anims.end() ? nullptr : &it->second;
}

} // namespace engine
