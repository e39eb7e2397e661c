/*
 * Picks the sheet row for a facing and makes sprites that rest on it. make_sheet_sprite sets the
 * column and row counts before it calls set_sheet_row, which reads them back from the sprite.
 */
#include "client/scenes/world/entities/sheet_sprite.hpp"

#include "engine/render/texture.hpp"

namespace vandor {

int sheet_row_for(const DirRows& rows, std::string_view facing) {
    if (facing == "up" || facing == "north" || facing == "nw" || facing == "ne") return rows.up;
    if (facing == "left" || facing == "west") return rows.left;
    if (facing == "right" || facing == "east") return rows.right;
    return rows.down;
}

std::unique_ptr<engine::Sprite2D> make_sheet_sprite(const std::string& path, int hframes, int vframes,
                                                    int row) {
    auto sprite = std::make_unique<engine::Sprite2D>("Sprite");
    if (!path.empty()) sprite->set_texture(engine::load_texture(path));
    sprite->set_hframes(hframes);
    sprite->set_vframes(vframes);
    set_sheet_row(*sprite, row);
    return sprite;
}

void set_sheet_row(engine::Sprite2D& sprite, int row) {
    // 9 columns rest on column 4. A row past the end shows the last one; the sprite needs at least
    // one row, or the clamp's bounds would cross.
    sprite.set_frame_coords({ sprite.hframes() / 2, std::clamp(row, 0, sprite.vframes() - 1) });
}

} // namespace vandor
