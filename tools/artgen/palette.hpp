/*
 * Defines the named colours as compile-time constants, each written as a hex value passed through
 * rgb(). Related shades form ramps in which D and XD are darker than the plain name and L and XL
 * are lighter, and the drawing code hands neighbouring steps to its painters as dark, base and
 * light. The constants hold no state, so retuning one changes every picture that names it.
 */
#pragma once
// The one palette every picture draws from, so tiles, sprites and icons sit together.
#include "tools/artgen/image.hpp"

namespace artgen::pal {

// make_tile tells the outline of the snowy tree from its leaves by comparing pixels with this
// exact value, so no leaf or trunk colour used there may equal it.
constexpr Rgba INK = rgb(0x1a1420);        // outlines
constexpr Rgba SHADOW = rgb(0x000000, 80); // drop shadows

constexpr Rgba STONE_D = rgb(0x4a4a58), STONE = rgb(0x6e6e7c), STONE_L = rgb(0x9494a0),
               STONE_XL = rgb(0xbcbcc4);
// These two steps carry on below STONE_D, so painters can be given SLATE_D, SLATE, STONE_D and
// STONE as one run from dark to light.
constexpr Rgba SLATE_D = rgb(0x2a2a36), SLATE = rgb(0x3c3c4a);
constexpr Rgba DIRT_D = rgb(0x5a3e2a), DIRT = rgb(0x7c5634), DIRT_L = rgb(0x9c7248);
constexpr Rgba SAND_D = rgb(0xb89860), SAND = rgb(0xd8bc80), SAND_L = rgb(0xeed8a4);
constexpr Rgba GRASS_XD = rgb(0x24502c), GRASS_D = rgb(0x346c34), GRASS = rgb(0x4c8c3c),
               GRASS_L = rgb(0x6cac4c), GRASS_XL = rgb(0x9ccc64);
constexpr Rgba DRYGRASS_D = rgb(0x7c7434), DRYGRASS = rgb(0xa09848), DRYGRASS_L = rgb(0xc0b460);
constexpr Rgba MOSS_D = rgb(0x3c5a2c), MOSS = rgb(0x5a7c3a);
constexpr Rgba WOOD_XD = rgb(0x3c2414), WOOD_D = rgb(0x5c3a20), WOOD = rgb(0x845430), WOOD_L = rgb(0xa8743e);
constexpr Rgba BRICK_D = rgb(0x6c2c24), BRICK = rgb(0x9c4434), BRICK_L = rgb(0xbc6448);
constexpr Rgba WATER_XD = rgb(0x142c5c), WATER_D = rgb(0x1c4480), WATER = rgb(0x2c64a8),
               WATER_L = rgb(0x4c8cc8), WATER_XL = rgb(0x8cc4e8);
constexpr Rgba SWAMP_D = rgb(0x2c3c2c), SWAMP = rgb(0x40583c);
constexpr Rgba LAVA_D = rgb(0x7c1c0c), LAVA = rgb(0xc8400c), LAVA_L = rgb(0xf0881c), LAVA_XL = rgb(0xfcd448);
constexpr Rgba ICE_D = rgb(0x8cb4d0), ICE = rgb(0xb4d8ec), ICE_L = rgb(0xe4f4fc);
constexpr Rgba SNOW_D = rgb(0xc4ccdc), SNOW = rgb(0xe4e8f0), SNOW_L = rgb(0xfcfcfc);
constexpr Rgba GOLD_D = rgb(0x9c6c14), GOLD = rgb(0xd8a424), GOLD_L = rgb(0xfcdc5c);
constexpr Rgba IRON_D = rgb(0x3c4450), IRON = rgb(0x6c7888), IRON_L = rgb(0xa4b0bc);
constexpr Rgba RED_D = rgb(0x7c1420), RED = rgb(0xc42c30), RED_L = rgb(0xec5c4c);
constexpr Rgba BLUE_D = rgb(0x24307c), BLUE = rgb(0x3c54c0), BLUE_L = rgb(0x6c8cec);
constexpr Rgba PURPLE_D = rgb(0x48205c), PURPLE = rgb(0x74389c), PURPLE_L = rgb(0xa460cc);
constexpr Rgba GREEN_D = rgb(0x1c5c2c), GREEN = rgb(0x2c9c44), GREEN_L = rgb(0x5cd064);
constexpr Rgba CYAN = rgb(0x40c8d8), CYAN_L = rgb(0x9cf0f4);
constexpr Rgba PINK = rgb(0xe87ca8), ORANGE = rgb(0xe07c24), YELLOW = rgb(0xf4e04c);
constexpr Rgba SKIN_D = rgb(0xb47454), SKIN = rgb(0xe0a47c), SKIN_L = rgb(0xf4c8a0);
constexpr Rgba BONE_D = rgb(0xa49c84), BONE = rgb(0xd8d0b4), BONE_L = rgb(0xf4f0dc);
constexpr Rgba CLOTH_D = rgb(0x2c2c3c), WHITE = rgb(0xf8f8f0), BLACK = rgb(0x101014);

} // namespace artgen::pal
