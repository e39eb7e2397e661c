#pragma once
// TextureButton: a button drawn from textures, one per state (the normal one stands in for any
// missing); without ignore_texture_size its minimum is the normal texture's size.

#include "engine/render/texture.hpp"
#include "engine/ui/base_button.hpp"
#include "engine/ui/texture_rect.hpp"

namespace engine {

class TextureButton : public BaseButton {
public:
    TextureButton() = default;

    TextureRef texture_normal;
    TextureRef texture_pressed;
    TextureRef texture_hover;
    TextureRef texture_disabled;
    TextureRef texture_focused;

    void set_texture_normal(TextureRef t) {
        texture_normal = std::move(t);
        update_minimum_size();
    }
    bool ignore_texture_size() const { return _ignore_size; }
    void set_ignore_texture_size(bool on) {
        _ignore_size = on;
        update_minimum_size();
    }
    StretchMode stretch_mode() const { return _stretch; }
    void set_stretch_mode(StretchMode m) { _stretch = m; }
    // The texture for the current state.
    const TextureRef& current_texture() const;

    Vec2 get_minimum_size() const override;

protected:
    std::string_view theme_type() const override { return "TextureButton"; }
    void draw_control(Canvas& canvas) override;

private:
    bool _ignore_size { false };
    StretchMode _stretch { StretchMode::KeepAspectCentered };
};

} // namespace engine
