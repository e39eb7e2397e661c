#pragma once
// People: the class and game-master walk sheets, NPC pictures and corpses.
#include "tools/artgen/image.hpp"

#include <string>

namespace artgen {

enum class Facing { UP, LEFT, DOWN, RIGHT };

// What a person wears and carries; chosen from a class or NPC name.
struct Look {
    Rgba skin { 0 }, hair { 0 }, top { 0 }, legs { 0 }, boots { 0 }, trim { 0 };
    enum class Weapon { NONE, SWORD, BOW, STAFF, AXE, HAMMER, DAGGER } weapon { Weapon::NONE };
    bool helmet { false }, hood { false }, robe { false }, armour { false }, shield { false }, cape { false };
    bool beard { false }, crown { false }, apron { false }, hat { false }, bald { false };
    Rgba metal { 0 }, orb { 0 }, cape_color { 0 }, hat_color { 0 };
    bool bones { false }; // a skeleton: bone-coloured limbs and a skull face
    bool bull { false };  // a bull's head with horns and a snout
    bool long_hair { false };
    Rgba wings { 0 }, tail { 0 }; // drawn when opaque
};

// Picks a look from the words of a name or path ("knight", "paladin", "sorcerer", "merchant"...).
Look look_for(const std::string& words);

constexpr int FIGURE_FRAME = 32;

// One frame of the walk cycle: `phase` 0 .. frames-1 (0 stands still).
Image person_frame(const Look& look, Facing facing, int phase, int frames);
// A class sheet of `hframes` by `vframes` frames, the figure filling each frame down to its bottom
// edge; row_facing gives the facing of each row.
Image person_sheet(const Look& look, int hframes, int vframes, const Facing* row_facing);
// A single front-facing picture, enlarged `scale` times.
Image person_portrait(const Look& look, int scale);
// The figure lying on the ground, with some blood.
Image corpse(const Look& look);

} // namespace artgen
