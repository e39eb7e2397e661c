#pragma once
// The character sheets of the content (monsters, classes): columns of walk frames, one row per
// facing. One sprite child of a figure shows the frame it stands on.

#include "common/content_records.hpp"
#include "engine/render/sprite_2d.hpp"

#include <string>
#include <string_view>

namespace vandor {

// The sheet row a facing is drawn from: "up"/"north"/"nw"/"ne" up, "left"/"west" left,
// "right"/"east" right, anything else down.
int sheet_row_for(const DirRows& rows, std::string_view facing);

// A sprite of the sheet at `path` (nothing drawn when it does not load), showing the resting
// frame of the row: columns / 2, as the walk cycle rests between steps.
std::unique_ptr<engine::Sprite2D> make_sheet_sprite(const std::string& path, int hframes, int vframes,
                                                    int row);
// Shows the resting frame of another row.
void set_sheet_row(engine::Sprite2D& sprite, int row);

} // namespace vandor
