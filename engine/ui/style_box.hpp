#pragma once
// Style boxes: how a control's background is drawn, and how far its content sits from the edges.

#include "engine/core/math.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/ui_types.hpp"

#include <array>
#include <memory>

namespace engine {

class Canvas;

class StyleBox {
public:
    virtual ~StyleBox() = default;
    virtual void draw(Canvas& canvas, Rect2 rect) const = 0;
    // How far the drawing reaches beyond the rectangle (shadows and glows), for culling.
    virtual float overdraw() const { return 0; }

    float content_margin(Side s) const { return _content_margin[size_t(s)]; }
    void set_content_margin(Side s, float v) { _content_margin[size_t(s)] = v; }
    void set_content_margin_all(float v) { _content_margin.fill(v); }
    void set_content_margins(float l, float t, float r, float b) { _content_margin = { l, t, r, b }; }

    Vec2 minimum_size() const {
        return { _content_margin[0] + _content_margin[2], _content_margin[1] + _content_margin[3] };
    }
    Vec2 content_offset() const { return { _content_margin[0], _content_margin[1] }; }
    Rect2 content_rect(Rect2 r) const;

private:
    std::array<float, 4> _content_margin { 0, 0, 0, 0 };
};

using StyleBoxRef = std::shared_ptr<StyleBox>;

class StyleBoxEmpty final : public StyleBox {
public:
    void draw(Canvas&, Rect2) const override {}
};

class StyleBoxFlat final : public StyleBox {
public:
    void draw(Canvas& canvas, Rect2 rect) const override;
    float overdraw() const override;

    Color bg_color { 0.1f, 0.1f, 0.12f, 0.9f };
    bool draw_center { true };
    Color border_color { 0.4f, 0.4f, 0.45f, 1 };
    std::array<float, 4> border_width { 0, 0, 0, 0 };  // left, top, right, bottom
    std::array<float, 4> corner_radius { 0, 0, 0, 0 }; // top-left, top-right, bottom-right, bottom-left
    int corner_detail { 6 };
    Color shadow_color { 0, 0, 0, 0 };
    float shadow_size { 0 };
    Vec2 shadow_offset;
    // Grows the drawn box beyond the control's rectangle without moving the content.
    std::array<float, 4> expand_margin { 0, 0, 0, 0 };

    void set_border_width_all(float w) { border_width.fill(w); }
    void set_corner_radius_all(float r) { corner_radius.fill(r); }
    void set_expand_margin_all(float m) { expand_margin.fill(m); }

private:
    // The box is drawn as a nine-patch of a small texture rendered (anti-aliased, with its glow)
    // the first time these settings are drawn; the fields above may change at any time.
    struct Baked {
        uint64_t key { 0 };
        TextureRef texture;
        std::array<float, 4> patch {};  // nine-patch margins in the texture
        std::array<float, 4> extend {}; // how far the drawing reaches beyond the box
    };
    uint64_t settings_key() const;
    void bake() const;
    mutable Baked _baked;
};

// A texture cut in nine: corners keep their size, edges and centre stretch (or tile).
class StyleBoxTexture final : public StyleBox {
public:
    void draw(Canvas& canvas, Rect2 rect) const override;

    TextureRef texture;
    Rect2 region;                                       // empty: the whole texture
    std::array<float, 4> texture_margin { 0, 0, 0, 0 }; // left, top, right, bottom
    bool tile_h { false };
    bool tile_v { false };
    bool draw_center { true };
    Color modulate { Color::white() };
};

// Shared by StyleBoxTexture and NinePatchRect.
void draw_nine_patch(Canvas& canvas, const TextureRef& tex, Rect2 dest, Rect2 region,
                     const std::array<float, 4>& margin, bool tile_h, bool tile_v, bool draw_center,
                     Color modulate);

std::shared_ptr<StyleBoxFlat> make_flat_style(Color bg, float radius = 0, float border = 0,
                                              Color border_color = Color::transparent(), float margin = 4);

} // namespace engine
