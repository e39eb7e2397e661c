/*
 * Draws item, inventory-slot and interface icons in code, from lines, rectangles and ellipses on a
 * small square grid. Small painters each put one shape on a shared canvas; keyword tables turn the
 * words of a name, in English or Portuguese, into a material, a gem colour or a liquid colour.
 * draw_item picks a painter by item type first, then by loot words, and hands what is left to
 * draw_misc, which ends in a generic bundle. The three public functions start from a blank canvas:
 * item and interface icons go through finish, while slot icons are flattened to a grey silhouette
 * and enlarged directly.
 */
#include "tools/artgen/icons.hpp"

#include "tools/artgen/palette.hpp"
#include "tools/artgen/rng.hpp"
#include "tools/artgen/words.hpp"

#include <cmath>
#include <initializer_list>

namespace artgen {

namespace {
using namespace pal;
constexpr float PI = 3.14159265f;

// Builds a Words from the whole string on every call, so the long else-if chains below split the
// same name again at each test. That cost is accepted for a drawing tool; keep it out of per-pixel
// loops.
bool any(const std::string& s, std::initializer_list<const char*> ws) { return Words(s).any(ws); }

// Three tones of one material. Painters use c for the body, and mostly l for lit edges and d for
// shaded ones.
struct Material {
    // Filled by position throughout, as in { GOLD_D, GOLD, GOLD_L }, so reordering these members
    // would silently recolour the icons.
    Rgba d, c, l;
};

// The first matching row wins, so row order is the priority when a name holds several material
// words. For example "golden fire sword" stops at the gold row and never reaches the red one. A
// name with no match gets the iron tones.
Material material_for(const std::string& w) {
    if (any(w, { "gold", "ouro", "dourad", "golden", "royal", "real" })) return { GOLD_D, GOLD, GOLD_L };
    if (any(w, { "silver", "prata", "mithril", "steel", "aco", "aço" })) return { IRON, IRON_L, WHITE };
    if (any(w, { "fire", "fogo", "flame", "chama", "inferno", "lava", "magma", "ruby", "rubi", "blood",
                 "sangue" }))
        return { RED_D, RED, LAVA_XL };
    if (any(w, { "ice", "gelo", "frost", "glacial", "crystal", "cristal", "sapphire", "safira" }))
        return { BLUE, CYAN, CYAN_L };
    if (any(w, { "dark", "sombr", "shadow", "necro", "void", "obsid", "demon", "demôn", "demon" }))
        return { PURPLE_D, PURPLE, PURPLE_L };
    if (any(w, { "nature", "natureza", "emerald", "esmeralda", "poison", "veneno", "elven", "elfic" }))
        return { GREEN_D, GREEN, GREEN_L };
    if (any(w, { "wood", "madeira", "oak", "carvalho", "leather", "couro", "hide", "pele" }))
        return { WOOD_D, WOOD, WOOD_L };
    if (any(w, { "bronze", "copper", "cobre" })) return { rgb(0x6c3c14), rgb(0xa8642c), rgb(0xdc9c5c) };
    if (any(w, { "bone", "osso" })) return { BONE_D, BONE, BONE_L };
    if (any(w, { "dragon", "dragão", "dragao" })) return { RED_D, rgb(0x3c8c3c), GOLD_L };
    if (any(w, { "holy", "sagrad", "divin", "light", "luz", "celest" })) return { GOLD, BONE_L, WHITE };
    // Callers compare m.c with IRON to recognise this fallback and choose a more fitting default,
    // such as wood for boots. Changing the middle tone here changes those choices too.
    return { IRON_D, IRON, IRON_L };
}

// A fresh canvas for one icon. The painters use literal coordinates from 0 to 15 and mirror with
// 15 - x, so they count on ICON_ART being 16.
Image art() { return Image(ICON_ART, ICON_ART); }

// The order matters: the rim light works on the bare shape before the ink outline exists, so the
// ink keeps its colour, and scaling comes last so that the outline is one art pixel wide and grows
// with the rest.
Image finish(Image s) {
    s.rim_light(1.12f, 0.82f);
    s.outline(INK);
    return s.scaled(ICON_SCALE);
}

// The blade is a diagonal three pixels thick, light on top and dark below. With len 10 the light
// pixels run from (13, 2) to (4, 11), which ends the blade against the gold guard.
void sword(Image& s, Material m, bool big = true) {
    int len = big ? 10 : 7;
    for (int i = 0; i < len; ++i) {
        s.set(13 - i, 2 + i, m.l);
        s.set(14 - i, 2 + i, m.c);
        s.set(13 - i, 3 + i, m.d);
    }
    s.set(14, 1, m.l);
    // The guard comes after the blade and crosses it at (4, 12), covering the blade's last dark
    // pixel so the two parts join cleanly.
    s.line(2, 10, 6, 14, GOLD);
    s.line(3, 12, 1, 14, WOOD_D);
    s.set(1, 15, GOLD_L);
}
void axe(Image& s, Material m) {
    s.line(4, 14, 11, 3, WOOD);
    s.line(5, 14, 12, 3, WOOD_D);
    s.ellipse(11, 5, 4, 3.5f, m.c);
    s.ellipse(12, 4.5f, 2, 2, m.l);
    s.line(8, 2, 14, 8, m.d);
}
// The head is drawn over the top of the handle, then its first and last rows are recoloured: row 2
// light and row 6 dark on a block that spans rows 2 to 6.
void hammer(Image& s, Material m) {
    s.line(4, 14, 10, 6, WOOD);
    s.rect(7, 2, 8, 5, m.c);
    s.rect(7, 2, 8, 1, m.l);
    s.rect(7, 6, 8, 1, m.d);
}
void dagger(Image& s, Material m) {
    s.line(12, 3, 7, 8, m.l);
    s.line(13, 3, 8, 8, m.c);
    s.line(5, 8, 8, 11, GOLD);
    s.line(6, 10, 3, 13, WOOD_D);
}
// The limb is wood for every material; only the small patch at (7, 8) takes the material's light
// tone.
void bow(Image& s, Material m) {
    for (int i = 0; i < 12; ++i) {
        float t = i / 11.0f;
        // Walks from the lower left to the upper right while the sine pushes both coordinates
        // outward. The push is zero at the ends, where the string ties on, and 2.5 halfway: t =
        // 0.5 gives (10, 10) instead of (8, 8).
        int x = int(3 + t * 10 + std::sin(t * PI) * 2.5f), y = int(13 - t * 10 + std::sin(t * PI) * 2.5f);
        s.set(x, y, m.c.a ? WOOD_L : WOOD_L);
        s.set(x + 1, y, WOOD);
    }
    s.line(3, 13, 13, 3, BONE_L);
    s.rect(7, 8, 2, 2, m.l);
}
// The shaft is plain wood and only c and l are read, for the orb and its highlight. Callers
// therefore pass a mixed Material with the gem colour in the c position.
void staff(Image& s, Material m) {
    s.line(2, 14, 11, 5, WOOD);
    s.line(3, 14, 12, 5, WOOD_D);
    s.circle(12.5f, 3.5f, 2.8f, m.c);
    s.circle(11.8f, 2.8f, 1.2f, m.l);
    s.set(14, 1, WHITE);
}
void wand(Image& s, Material m) {
    s.line(3, 13, 11, 5, WOOD_L);
    s.line(4, 13, 12, 5, WOOD_D);
    s.circle(12.5f, 3.5f, 1.8f, m.l);
    s.set(10, 1, WHITE);
    s.set(14, 6, WHITE);
}
// The face colour is separate from the metal, so a wooden or blue shield can still have a border
// and cross in its material's tones.
void shield(Image& s, Material m, Rgba face) {
    for (int y = 2; y < 15; ++y) {
        // Half the width of the row: 6 down to row 9, then one less per row until it is 1 at row
        // 14, which makes the point. The loop below must use the same formula, or the border
        // leaves the edge.
        int half = y < 9 ? 6 : 6 - (y - 9);
        s.rect(8 - half, y, half * 2, 1, face);
    }
    for (int y = 2; y < 15; ++y) {
        int half = y < 9 ? 6 : 6 - (y - 9);
        // A row covers 8 - half to 7 + half inclusive, so these two pixels are its ends. On row
        // 14, where half is 1, they are x 7 and x 8 and fill the whole row.
        s.set(8 - half, y, m.c);
        s.set(7 + half, y, m.d);
    }
    s.rect(2, 2, 12, 1, m.l);
    s.rect(7, 4, 2, 8, m.l);
    s.rect(4, 7, 8, 2, m.l);
}
void helmet(Image& s, Material m) {
    s.ellipse(8, 8, 6, 6, m.c);
    s.rect(2, 8, 12, 6, m.c);
    // The black slit spans the face, and the strip drawn next in the body colour splits it into
    // two eyes. Swapping the two lines would hide the strip's upper part.
    s.rect(4, 9, 8, 2, BLACK);
    s.rect(7, 9, 2, 5, m.c);
    s.ellipse(6, 5, 2, 1.5f, m.l);
    s.rect(2, 13, 12, 1, m.d);
}
void hat(Image& s, Rgba c) {
    s.rect(1, 12, 14, 2, c);
    // Stacks rows upward from y 11, each narrower and shifted right to stay centred. Integer
    // division makes the steps: i = 0 is 6 wide at x 5, i = 3 is 4 wide at x 6, i = 8 is 1 wide at
    // x 7, and i = 9 comes out at width 0.
    for (int i = 0; i < 10; ++i)
        s.rect(5 + i / 3, 11 - i, 6 - (i * 2) / 3, 1, c);
    s.rect(4, 11, 8, 1, GOLD);
    s.set(11, 1, c);
}
// The sleeves are drawn after the body and overlap its outer column, so their dark tone separates
// arms from chest. The black neck opening follows, and the light centre strip starts below it at
// row 4.
void chest_armour(Image& s, Material m) {
    s.rect(3, 3, 10, 11, m.c);
    s.rect(1, 3, 3, 5, m.d);
    s.rect(12, 3, 3, 5, m.d);
    s.rect(6, 2, 4, 2, BLACK);
    s.rect(4, 5, 8, 1, m.l);
    s.rect(7, 4, 2, 10, m.l);
    s.rect(3, 13, 10, 1, m.d);
}
void legs(Image& s, Material m) {
    s.rect(3, 2, 10, 3, m.c);
    s.rect(3, 5, 4, 10, m.c);
    s.rect(9, 5, 4, 10, m.c);
    s.rect(3, 2, 10, 1, m.l);
    s.rect(4, 6, 1, 8, m.l);
    s.rect(10, 6, 1, 8, m.l);
}
// The second boot uses the dark tone for its whole body, which keeps the pair readable as two
// boots. The light cuffs come last because they recolour the top row of each.
void boots(Image& s, Material m) {
    s.rect(2, 3, 4, 9, m.c);
    s.rect(2, 11, 6, 3, m.c);
    s.rect(9, 3, 4, 9, m.d);
    s.rect(9, 11, 6, 3, m.d);
    s.rect(2, 3, 4, 1, m.l);
    s.rect(9, 3, 4, 1, m.l);
}
// The band has to be hollowed before the gem is set, because the gem sits across the top of the
// band and must cover it.
void ring(Image& s, Material m, Rgba gem) {
    s.circle(8, 9.5f, 5, m.c);
    s.circle(8, 9.5f, 3, CLEAR);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Measures from the pixel's centre, hence the 0.5. Pixel (8, 9) is at distance 0.5
            // from (8, 9.5) and is cleared; the limit of 9 is the hole's radius of 3 squared,
            // which avoids a square root.
            float dx = x + 0.5f - 8, dy = y + 0.5f - 9.5f;
            if (dx * dx + dy * dy < 9) s.set(x, y, CLEAR);
        }
    s.set(5, 6, m.l);
    s.circle(8, 4, 2.2f, gem);
    s.set(7, 3, WHITE);
}
void amulet(Image& s, Material m, Rgba gem) {
    for (int i = 0; i < 9; ++i) {
        // Nine points from angle 0 to PI trace the upper half of an ellipse, from (14, 7) over the
        // neck to (2, 7). The two lines below start at those end points and carry the chain down
        // to the pendant.
        float a = PI * i / 8;
        s.set(int(8 + std::cos(a) * 6), int(7 - std::sin(a) * 5), m.c);
    }
    s.line(2, 7, 6, 10, m.c);
    s.line(14, 7, 10, 10, m.c);
    s.circle(8, 11.5f, 3, m.c);
    s.circle(8, 11.5f, 2, gem);
    s.set(7, 11, WHITE);
}
// The glass is translucent, with alpha 200, and is laid down first; the liquid and its brighter
// surface line go over it, so the rim of glass stays visible around them.
void potion(Image& s, Rgba liquid) {
    s.rect(6, 1, 4, 2, WOOD);
    s.rect(6, 3, 4, 3, rgb(0xc8e0f0, 200));
    s.circle(8, 10, 5, rgb(0xc8e0f0, 200));
    s.ellipse(8, 11, 4, 3.5f, liquid);
    s.rect(5, 8, 6, 1, shade(liquid, 1.3f));
    s.set(6, 7, WHITE);
    s.set(5, 9, WHITE);
}
// Picks one picture by the first matching word and falls back to an apple, so it draws something
// for every name. The category icon passes "apple", which has no test of its own and reaches that
// fallback.
void food(Image& s, const std::string& w) {
    if (any(w, { "bread", "pão", "pao" })) {
        s.ellipse(8, 9, 7, 4.5f, rgb(0xc8843c));
        s.ellipse(8, 8, 5.5f, 3, rgb(0xe0a85c));
        for (int x = 4; x < 13; x += 3)
            s.line(x, 7, x + 1, 10, rgb(0x9c5c24));
    } else if (any(w, { "meat", "carne", "ham", "presunto" })) {
        s.ellipse(9, 7, 5, 4.5f, rgb(0xb4443c));
        s.ellipse(8, 6, 3, 2.5f, rgb(0xe06c5c));
        s.rect(3, 10, 4, 2, BONE_L);
        s.circle(2.5f, 12.5f, 1.5f, BONE_L);
    } else if (any(w, { "fish", "peixe" })) {
        s.ellipse(7, 8, 5.5f, 3, rgb(0x6c9cc8));
        s.ellipse(7, 9, 4, 1.5f, rgb(0xc8dcec));
        // The tail fin is narrowest at the body's middle row and flares both ways: 1 pixel at y 8
        // and 4 pixels at y 5 and y 11.
        for (int y = 5; y < 12; ++y)
            s.rect(12, y, 1 + std::abs(y - 8), 1, rgb(0x4c7cac));
        s.set(4, 7, BLACK);
    } else if (any(w, { "cheese", "queijo" })) {
        // The start moves left by one per row as the width grows by one, so the right edge stays
        // at x 14. Row 5 covers 9 to 14 and row 12 covers 2 to 14, giving a wedge.
        for (int y = 5; y < 13; ++y)
            s.rect(2 + (12 - y), y, 12 - (12 - y) + 1, 1, YELLOW);
        s.circle(9, 10, 1, GOLD);
        s.circle(12, 8, 0.8f, GOLD);
    } else if (any(w, { "mushroom", "cogumelo" })) {
        s.rect(7, 8, 3, 6, BONE_L);
        s.ellipse(8.5f, 7, 6, 4, RED);
        s.set(6, 5, WHITE);
        s.set(10, 6, WHITE);
    } else if (any(w, { "magic", "magico", "mágico", "alimento" })) {
        // A glowing charmed fruit.
        s.circle(8, 9, 5.5f, PURPLE_L);
        s.circle(6.5f, 7.5f, 2, PINK);
        s.line(8, 3, 9, 1, WOOD_D);
        s.ellipse(11, 2.5f, 2.2f, 1, GREEN_L);
        s.set(3, 4, YELLOW);
        s.set(13, 12, YELLOW);
        s.set(12, 5, WHITE);
    } else { // apple
        s.circle(8, 9, 5.5f, RED);
        s.circle(6.5f, 7.5f, 2, RED_L);
        s.line(8, 3, 9, 1, WOOD_D);
        s.ellipse(11, 2.5f, 2.2f, 1, GREEN);
    }
}
void coin(Image& s) {
    s.circle(8, 9, 5.5f, GOLD);
    s.circle(8, 9, 4, GOLD_L);
    s.rect(7, 6, 2, 6, GOLD);
    s.circle(5, 4, 3.5f, GOLD_D);
    s.circle(5, 4, 2.2f, GOLD);
}
void gem(Image& s, Rgba c) {
    for (int y = 3; y < 14; ++y) {
        // The half width grows from 2 at row 3 to 5 at row 6, jumps to the full 6 at row 7 and
        // then shrinks to 0 at row 13. The rows above 7 form the brighter crown facets.
        int half = y < 7 ? 2 + (y - 3) : 6 - (y - 7);
        s.rect(8 - half, y, half * 2, 1, y < 7 ? shade(c, 1.2f) : c);
    }
    s.set(6, 5, WHITE);
    s.line(8, 4, 8, 12, shade(c, 0.8f));
}
void scroll(Image& s, Rgba seal) {
    s.rect(3, 3, 10, 10, BONE_L);
    s.rect(2, 2, 12, 2, BONE);
    s.rect(2, 12, 12, 2, BONE);
    for (int y = 5; y < 11; y += 2)
        s.rect(4, y, 7, 1, BONE_D);
    s.circle(11, 11, 2, seal);
}
void book(Image& s, Rgba c) {
    s.rect(3, 2, 10, 12, c);
    s.rect(4, 3, 8, 10, shade(c, 1.2f));
    s.rect(12, 3, 2, 11, BONE_L);
    s.rect(6, 6, 4, 3, GOLD);
}
void bag(Image& s) {
    s.ellipse(8, 10, 6, 5, WOOD);
    s.ellipse(7, 9, 3, 2.5f, WOOD_L);
    s.rect(5, 3, 6, 3, WOOD);
    s.rect(4, 5, 8, 1, WOOD_D);
    s.rect(6, 2, 4, 1, WOOD_D);
    s.rect(7, 8, 2, 2, GOLD);
}
void key(Image& s, Material m) {
    s.circle(4.5f, 4.5f, 3, m.c);
    s.circle(4.5f, 4.5f, 1.3f, CLEAR);
    s.set(4, 4, CLEAR);
    s.line(6, 6, 13, 13, m.c);
    s.line(11, 13, 13, 11, m.c);
    s.line(9, 12, 10, 11, m.c);
}
void arrow(Image& s) {
    s.line(2, 14, 12, 4, WOOD_L);
    s.rect(11, 2, 3, 3, IRON_L);
    s.set(14, 1, IRON_L);
    s.line(2, 12, 4, 14, WHITE);
    s.line(1, 13, 3, 15, WHITE);
}
void bone(Image& s) {
    s.line(4, 12, 12, 4, BONE);
    s.line(4, 11, 11, 4, BONE_L);
    // Each end has two overlapping knobs, drawn after the shaft so that they cover its tips.
    s.circle(3, 12, 1.6f, BONE), s.circle(4, 13.5f, 1.6f, BONE);
    s.circle(12, 2.5f, 1.6f, BONE), s.circle(13.5f, 4, 1.6f, BONE);
}
void hide(Image& s, Rgba c) {
    s.ellipse(8, 8, 6, 5, c);
    s.rect(1, 4, 3, 3, c);
    s.rect(12, 4, 3, 3, c);
    s.rect(1, 10, 3, 3, c);
    s.rect(12, 10, 3, 3, c);
    s.ellipse(7, 7, 3, 2, shade(c, 1.2f));
}
void ore(Image& s, Rgba c) {
    s.ellipse(8, 9, 6, 5, STONE);
    s.ellipse(7, 8, 3, 2, STONE_L);
    s.rect(5, 8, 2, 2, c);
    s.rect(9, 6, 2, 2, c);
    s.rect(10, 11, 2, 1, c);
}
void herb(Image& s, Rgba c) {
    s.line(8, 14, 8, 6, GREEN_D);
    s.ellipse(5, 8, 3, 1.6f, c);
    s.ellipse(11, 6, 3, 1.6f, c);
    s.ellipse(6, 4, 2, 1.4f, c);
    s.ellipse(9, 11, 2.5f, 1.3f, c);
}
void feather(Image& s) {
    s.line(3, 13, 12, 3, BONE_D);
    for (int i = 0; i < 8; ++i) {
        // Both strokes move along the quill with i: the white barbs reach up from it and the
        // bone-coloured ones run to the right, shifting one pixel up and right each step.
        s.line(4 + i, 11 - i, 3 + i, 8 - i, WHITE);
        s.line(5 + i, 12 - i, 8 + i, 12 - i, BONE_L);
    }
}
void fang(Image& s) {
    // Integer division narrows the tooth unevenly, which gives it a curve: row 2 starts at x 5 and
    // is 7 wide, row 13 starts at x 8 and is 1 wide.
    for (int y = 2; y < 14; ++y)
        s.rect(8 - (14 - y) / 4, y, 1 + (14 - y) / 2, 1, BONE_L);
    s.line(6, 3, 9, 13, BONE_D);
}
void rune(Image& s, Rgba c) {
    s.ellipse(8, 8, 6, 6.5f, STONE);
    s.ellipse(7, 7, 3.5f, 3.5f, STONE_L);
    s.line(6, 4, 10, 12, c);
    s.line(10, 4, 6, 12, c);
    s.line(5, 8, 11, 8, c);
}
void heart(Image& s, Rgba c, Rgba l) {
    s.circle(5, 6, 3.6f, c);
    s.circle(11, 6, 3.6f, c);
    // Below the two lobes each row loses a pixel on both sides: 14 wide at row 6 and 2 wide at row
    // 12. Rows 13 and 14 compute widths of 0 and -2, so the tip depends on rect drawing nothing
    // for those.
    for (int y = 6; y < 15; ++y)
        s.rect(1 + (y - 6), y, 14 - 2 * (y - 6), 1, c);
    s.circle(4.5f, 5, 1.5f, l);
}
void star(Image& s, Rgba c, Rgba l) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            float dx = x + 0.5f - 8, dy = y + 0.5f - 8.5f;
            float a = std::atan2(dy, dx), r = std::sqrt(dx * dx + dy * dy);
            // The edge distance as a function of angle. The absolute cosine of 2.5 times the angle
            // repeats every 72 degrees, giving five points, and a full turn holds exactly five
            // repeats, so no seam shows where atan2 jumps. The distance runs from 3.2 between
            // points to 7 at a tip; cubing makes the points slimmer, and 0.31 turns the star.
            float lim = 3.2f + 3.8f * std::pow(std::fabs(std::cos(a * 2.5f + PI / 2 * 0.0f + 0.31f)), 3.0f);
            if (r < lim) s.set(x, y, r < lim * 0.5f ? l : c);
        }
}
void gear(Image& s) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            float dx = x + 0.5f - 8, dy = y + 0.5f - 8;
            float a = std::atan2(dy, dx), r = std::sqrt(dx * dx + dy * dy);
            // The cosine of eight times the angle peaks eight times per turn, one tooth each. A
            // threshold of 0.2 instead of 0 makes the teeth slightly narrower than the gaps
            // between them.
            float outer = std::cos(a * 8) > 0.2f ? 7.2f : 5.6f;
            // Pixels nearer than 2.2 to the centre stay empty and form the axle hole; those
            // between 2.2 and 4.5 become a lighter hub.
            if (r < outer && r > 2.2f) s.set(x, y, r < 4.5f ? IRON_L : IRON);
        }
}
// The sign chooses the mark on the lens: positive draws a plus, negative a minus, and zero leaves
// the lens empty for plain search. Both marks share the horizontal bar, and the plus adds the
// vertical one.
void magnifier(Image& s, int sign) {
    s.circle(6.5f, 6.5f, 5, IRON_L);
    s.circle(6.5f, 6.5f, 3.6f, rgb(0x9cd0f0));
    s.set(5, 4, WHITE);
    s.line(10, 10, 14, 14, WOOD_D);
    s.line(10, 11, 13, 14, WOOD_D);
    if (sign != 0) {
        s.rect(4, 6, 5, 1, INK);
        if (sign > 0) s.rect(6, 4, 1, 5, INK);
    }
}
// The shape is drawn once, pointing up, and turned for the other directions. It is then blitted
// onto s instead of replacing it, because the follow button calls this on a canvas that already
// holds a sword.
void arrow_shape(Image& s, int dir, Rgba c) {
    // dir 0 up, 1 right, 2 down, 3 left: a chevron-headed arrow.
    Image a = art();
    for (int y = 2; y < 9; ++y)
        a.rect(8 - (y - 2) - 1, y, 2 * (y - 2) + 2, 1, c);
    a.rect(6, 9, 4, 5, c);
    a.rect(7, 3, 1, 10, shade(c, 1.25f));
    Image r = art();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Works backwards, asking for each target pixel which source pixel lands there, so the
            // turned arrow has no holes. For dir 1 the target (13, 7) reads source (7, 2), the tip
            // of the upward arrow, which puts the tip on the right.
            int sx = x, sy = y;
            if (dir == 1) sx = y, sy = 15 - x;
            if (dir == 2) sx = 15 - x, sy = 15 - y;
            if (dir == 3) sx = 15 - y, sy = x;
            r.set(x, y, a.at(sx, sy));
        }
    s.blit(r, 0, 0);
}

// The first match wins, as in material_for, and cyan is the default. Besides jewels this colours
// staff orbs and the marks on runes, which is why spell and element words are listed.
Rgba gem_colour(const std::string& w) {
    if (any(w, { "ruby", "rubi", "fire", "fogo", "life", "vida", "health", "saude", "saúde" })) return RED_L;
    if (any(w, { "sapphire", "safira", "mana", "ice", "gelo" })) return BLUE_L;
    if (any(w, { "emerald", "esmeralda", "nature", "poison" })) return GREEN_L;
    if (any(w, { "amethyst", "ametista", "dark", "shadow" })) return PURPLE_L;
    if (any(w, { "diamond", "diamante", "crystal", "cristal" })) return CYAN_L;
    if (any(w, { "trovao", "trovão", "thunder", "raio", "lightning", "falcao", "falcão" })) return YELLOW;
    if (any(w, { "arcano", "arcane", "lich", "draconico", "dracônico" })) return PURPLE_L;
    return CYAN;
}

// Mana words are tested before health words, so a name holding both gets the blue liquid. A name
// with no known effect is purple.
Rgba potion_colour(const std::string& w) {
    if (any(w, { "mana", "magia" })) return BLUE;
    if (any(w, { "health", "vida", "cura", "heal", "hp", "saude", "saúde" })) return RED;
    if (any(w, { "stamina", "energia", "energy" })) return GOLD;
    if (any(w, { "poison", "veneno", "antidot" })) return GREEN;
    if (any(w, { "strength", "força", "forca", "speed", "velocidade" })) return ORANGE;
    return PURPLE;
}

void crossbow(Image& s, Material m) {
    s.line(3, 13, 12, 4, WOOD);
    s.line(4, 13, 13, 4, WOOD_D);
    s.line(6, 4, 13, 11, m.c);
    s.line(6, 5, 12, 11, m.l);
    s.line(6, 4, 13, 11, m.c);
    // The string runs from both tips of the bow to (9, 8), a point on the stock, so the weapon
    // looks drawn. It goes last to lie over the wood and metal.
    s.line(6, 4, 9, 8, BONE_L);
    s.line(13, 11, 9, 8, BONE_L);
}
void sling(Image& s) {
    s.line(8, 14, 8, 8, WOOD);
    s.line(8, 8, 4, 3, WOOD);
    s.line(8, 8, 12, 3, WOOD);
    s.line(4, 3, 12, 3, WOOD_L);
    s.circle(8, 4.5f, 1.5f, STONE_L);
}
void tail(Image& s, Rgba c) {
    for (int i = 0; i < 20; ++i) {
        // A spiral inward: the angle grows by 0.35 radians per step, a little over one turn across
        // the 20 steps, while the radius falls from 6 to 1.25. The comparison counts as 1 once i
        // passes 12, so the last steps are one pixel thick instead of two.
        float a = i * 0.35f, r = 6.0f - i * 0.25f;
        s.rect(int(8 + std::cos(a) * r), int(8 + std::sin(a) * r), 2 - (i > 12), 2 - (i > 12), c);
    }
}
void wing(Image& s, Rgba d, Rgba c) {
    s.line(2, 3, 14, 3, d);
    for (int i = 0; i < 4; ++i)
        s.line(2 + i * 4, 3, 3 + i * 3, 13 - i, d);
    for (int y = 4; y < 13; ++y)
        for (int x = 2; x < 14; ++x)
            if (y < 13 - (x - 2) * 0.6f - ((x % 4 == 1) ? 2 : 0)) s.set(x, y, c);
    s.line(2, 3, 14, 3, d);
}
void scale_plate(Image& s, Rgba d, Rgba c, Rgba l) {
    for (int y = 2; y < 15; ++y) {
        int half = y < 8 ? 2 + (y - 2) : 8 - (y - 8) / 1;
        // Caps the width where the widening top and narrowing bottom formulas meet; rows 7, 8 and
        // 9 would otherwise give 7, 8 and 7. The result is a flat-sided middle from row 6 to row
        // 10.
        half = std::min(half, 6);
        s.rect(8 - half, y, half * 2, 1, y < 7 ? l : c);
    }
    s.line(8, 3, 8, 13, d);
    s.line(5, 6, 8, 9, d);
    s.line(11, 6, 8, 9, d);
}
void shard(Image& s, Rgba c) {
    s.line(5, 14, 9, 2, c), s.line(6, 14, 10, 2, c), s.line(7, 14, 11, 3, shade(c, 0.8f));
    s.line(8, 14, 12, 5, shade(c, 0.8f));
    s.line(5, 14, 3, 9, c), s.line(3, 9, 6, 6, c);
    s.set(9, 4, WHITE);
}
void goo(Image& s, Rgba c) {
    s.ellipse(8, 10, 6, 4, c);
    s.ellipse(8, 7, 3.5f, 3.5f, c);
    s.ellipse(6.5f, 6, 1.5f, 1.2f, WHITE);
    s.rect(4, 13, 2, 2, c), s.rect(11, 13, 1, 2, c);
}
void tentacle(Image& s, Rgba c) {
    for (int i = 0; i < 14; ++i) {
        // Climbs one row per step from the bottom, drifting right by 0.8 while the sine sways it
        // by up to 2 pixels either way.
        float x = 3 + i * 0.8f + std::sin(i * 0.6f) * 2, y = 14 - i;
        // Tapers by integer division: 4 wide for the first four rows, then 3, then 2, and 1 for
        // the last two. The pink dot on every third row sits on the right edge, so it follows this
        // width.
        int wdt = 4 - i / 4;
        s.rect(int(x), int(y), wdt, 1, c);
        if (i % 3 == 0) s.set(int(x) + wdt - 1, int(y), PINK);
    }
}
void ear(Image& s, Rgba c) {
    for (int y = 3; y < 14; ++y)
        s.rect(4 + (13 - y) / 3, y, 4 + (y - 3) / 2, 1, c);
    s.line(6, 12, 11, 5, shade(c, 0.75f));
}
void cloth(Image& s, Rgba c) {
    // A hanging triangle: the start moves right every second row while the width falls by one each
    // row, from 12 wide at row 3 to 2 wide at row 13.
    for (int y = 3; y < 14; ++y)
        s.rect(2 + (y - 3) / 2, y, 12 - (y - 3), 1, c);
    for (int x = 3; x < 13; x += 3)
        s.set(x, 4, WHITE);
    s.rect(1, 2, 14, 2, shade(c, 0.8f));
}
void pearl(Image& s) {
    s.ellipse(8, 10, 6, 3, rgb(0x8c7c6c));
    s.ellipse(8, 9, 4.5f, 2, rgb(0xb8a890));
    s.circle(8, 7.5f, 3, WHITE);
    s.circle(7, 6.5f, 1, BONE_L);
}

// Draws an item: its table type chooses the family, its words the kind and colour.
void draw_item(Image& s, const std::string& type, const std::string& w);

// Goes by words alone, for items whose type did not settle the picture. The order of the tests is
// the rule to preserve: object words such as ring or sword come before the coin and gem tests,
// whose lists include bare material words. A "ruby ring" is thus a ring with a red gem, not a
// loose gem, and "leather boots" are boots, not a hide.
void draw_misc(Image& s, const std::string& w) {
    // The hat and boots branches treat a middle tone of IRON as no material named, and use blue
    // and wood instead.
    Material m = material_for(w);
    if (any(w, { "potion", "poção", "pocao", "elixir", "frasco", "flask" }))
        potion(s, potion_colour(w));
    else if (any(w, { "alimento", "food",     "comida",   "apple", "maçã",  "maca",  "bread",
                      "pão",      "pao",      "meat",     "carne", "fish",  "peixe", "cheese",
                      "queijo",   "mushroom", "cogumelo", "ham",   "fruit", "fruta", "berry" }))
        food(s, w);
    else if (any(w, { "shield", "escudo" }))
        shield(s, m,
               any(w, { "wood", "madeira" }) ? WOOD : (any(w, { "gold", "ouro", "holy" }) ? GOLD : BLUE_D));
    else if (any(w, { "helmet", "elmo", "capacete", "helm" }))
        helmet(s, m);
    else if (any(w, { "hat", "chapeu", "chapéu", "hood", "capuz", "cap", "tiara", "crown", "coroa", "head" }))
        hat(s, any(w, { "crown", "coroa" }) ? GOLD : (m.c == IRON ? BLUE : m.c));
    else if (any(w, { "legs", "calça", "calca", "perneira", "pants", "greaves" }))
        legs(s, m);
    else if (any(w, { "boots", "botas", "bota", "sandal", "sapato", "shoe" }))
        boots(s, any(w, { "leather", "couro" }) || m.c == IRON ? Material { WOOD_D, WOOD, WOOD_L } : m);
    else if (any(w, { "armor", "armour", "armadura", "peitoral", "chest", "torso", "robe", "manto", "tunic",
                      "tunica", "túnica", "mail", "malha", "vest" }))
        chest_armour(s, any(w, { "robe", "manto" }) ? Material { BLUE_D, BLUE, BLUE_L } : m);
    else if (any(w, { "ring", "anel" }))
        ring(s,
             any(w, { "silver", "prata" }) ? Material { IRON, IRON_L, WHITE }
                                           : Material { GOLD_D, GOLD, GOLD_L },
             gem_colour(w));
    else if (any(w,
                 { "amulet", "amuleto", "colar", "necklace", "pendant", "pingente", "talisma", "talismã" }))
        amulet(s, Material { GOLD_D, GOLD, GOLD_L }, gem_colour(w));
    else if (any(w, { "bow", "arco", "crossbow", "besta" }))
        bow(s, m);
    else if (any(w, { "arrow", "flecha", "bolt", "virote" }))
        arrow(s);
    else if (any(w, { "staff", "cajado", "cetro", "scepter" }))
        staff(s, Material { m.d, gem_colour(w), WHITE });
    else if (any(w, { "wand", "varinha", "varita", "rod" }))
        wand(s, Material { m.d, gem_colour(w), WHITE });
    else if (any(w, { "axe", "machado" }))
        axe(s, m);
    else if (any(w, { "hammer", "martelo", "mace", "maça", "club", "clava", "porrete" }))
        hammer(s, m);
    else if (any(w, { "dagger", "adaga", "punhal", "knife", "faca" }))
        dagger(s, m);
    else if (any(w, { "sword", "espada", "blade", "lâmina", "lamina", "sabre", "katana", "weapon", "arma" }))
        sword(s, m);
    else if (any(w, { "coin", "moeda", "gold", "ouro" }) && !any(w, { "ring", "anel" }))
        coin(s);
    else if (any(w, { "gem", "joia", "jóia", "ruby", "rubi", "sapphire", "safira", "emerald", "esmeralda",
                      "diamond", "diamante", "crystal", "cristal", "pearl", "perola", "pérola" }))
        gem(s, gem_colour(w));
    else if (any(w, { "scroll", "pergaminho", "map", "mapa", "letter", "carta" }))
        scroll(s, RED);
    else if (any(w, { "book", "livro", "tome", "grimoire", "grimorio" }))
        book(s, any(w, { "dark", "necro" }) ? PURPLE_D : RED_D);
    else if (any(w, { "bag", "backpack", "mochila", "bolsa", "sack", "saco" }))
        bag(s);
    else if (any(w, { "key", "chave" }))
        key(s, Material { GOLD_D, GOLD, GOLD_L });
    else if (any(w, { "bone", "osso", "skull", "cranio", "crânio" }))
        bone(s);
    else if (any(w, { "hide", "pele", "couro", "leather", "fur", "pelo", "wool", "wool" }))
        hide(s, WOOD);
    else if (any(w, { "ore", "minerio", "minério", "ingot", "lingote", "iron", "ferro" }))
        ore(s, any(w, { "gold", "ouro" }) ? GOLD_L : IRON_L);
    else if (any(w, { "herb", "erva", "leaf", "folha", "flower", "flor", "plant", "planta" }))
        herb(s, GREEN_L);
    else if (any(w, { "feather", "pena", "pluma" }))
        feather(s);
    else if (any(w, { "fang", "presa", "tooth", "dente", "claw", "garra", "horn", "chifre", "ferrao",
                      "ferrão", "stinger" }))
        fang(s);
    else if (any(w, { "rune", "runa", "stone", "pedra" }))
        rune(s, gem_colour(w));
    else if (any(w, { "heart", "coracao", "coração" }))
        heart(s, RED, RED_L);
    else if (any(w, { "web", "teia", "silk", "seda" })) {
        // Eight spokes of length 7 at 45 degree steps, then rings of radius 2, 4 and 6. Each ring
        // is plotted as 32 points, close enough together to read as threads at this size.
        for (int a = 0; a < 8; ++a)
            s.line(8, 8, int(8 + std::cos(a * PI / 4) * 7), int(8 + std::sin(a * PI / 4) * 7), WHITE);
        for (int r = 2; r < 8; r += 2)
            for (int a = 0; a < 32; ++a)
                s.set(int(8 + std::cos(a * PI / 16) * r), int(8 + std::sin(a * PI / 16) * r), BONE_L);
    } else { // a wrapped bundle: something, certainly an item
        // The ribbon is drawn after the box and its lid so that it runs over both.
        s.rect(3, 5, 10, 9, WOOD_L);
        s.rect(3, 5, 10, 2, WOOD);
        s.rect(7, 5, 2, 9, RED);
        s.rect(5, 3, 6, 2, RED);
    }
}

// The type is compared exactly, in lower case, and decides the family; words then refine it, for
// example a shield named as a book is drawn as one. A type without a branch, including an empty
// one, goes on to the loot words and finally to draw_misc, which never calls back, so the chain
// ends.
void draw_item(Image& s, const std::string& type, const std::string& w) {
    Material m = material_for(w);
    if (type == "potion")
        potion(s, potion_colour(w));
    else if (type == "food")
        food(s, w);
    else if (type == "shield" && any(w, { "tomo", "tome", "livro", "book", "grimorio", "grimoire" }))
        book(s, PURPLE_D);
    else if (type == "shield")
        shield(s, m,
               any(w, { "wood", "madeira" }) ? WOOD
                                             : (any(w, { "gold", "ouro", "holy", "real" }) ? GOLD : BLUE_D));
    else if (type == "head" && any(w, { "capuz", "hood" }))
        hat(s, WOOD);
    else if (type == "head" && any(w, { "hat", "chapeu", "chapéu", "tiara", "crown", "coroa" }))
        hat(s, any(w, { "crown", "coroa" }) ? GOLD : BLUE);
    else if (type == "head")
        helmet(s, m);
    else if (type == "chest" || type == "armor") {
        // The robe test outranks the leather test: a chest item named "manto de couro" becomes a
        // brown cloth robe, and its leather word is not looked at. Only armour without a robe word
        // uses leather or the general material.
        bool cloth_robe = any(w, { "robe", "manto", "tunica", "túnica", "pano" });
        chest_armour(s, cloth_robe
                            ? (any(w, { "arcano", "arquimago" }) ? Material { PURPLE_D, PURPLE, PURPLE_L }
                                                                 : Material { WOOD_D, rgb(0x8c7c5c), BONE })
                            : (any(w, { "couro", "leather" }) ? Material { WOOD_D, WOOD, WOOD_L } : m));
    } else if (type == "legs")
        legs(s, any(w, { "couro", "leather" }) ? Material { WOOD_D, WOOD, WOOD_L } : m);
    else if (type == "boots")
        boots(s, any(w, { "couro", "leather", "viajante" }) || m.c == IRON ? Material { WOOD_D, WOOD, WOOD_L }
                                                                           : m);
    else if (type == "ring")
        ring(s,
             any(w, { "cobre", "copper" }) ? Material { rgb(0x6c3c14), rgb(0xa8642c), rgb(0xdc9c5c) }
                                           : Material { GOLD_D, GOLD, GOLD_L },
             gem_colour(w));
    else if (type == "amulet")
        amulet(s,
               any(w, { "osso", "bone" }) ? Material { BONE_D, BONE, BONE_L }
                                          : Material { GOLD_D, GOLD, GOLD_L },
               gem_colour(w));
    else if (type == "staff" && any(w, { "wand", "varinha" }))
        wand(s, Material { m.d, gem_colour(w), WHITE });
    else if (type == "staff")
        staff(s, Material { m.d, gem_colour(w), WHITE });
    else if (type == "weapon") {
        // Crossbow words are tested before bow words, so a name matching both gets the crossbow. A
        // weapon with no known word ends as a sword.
        if (any(w, { "besta", "crossbow" }))
            crossbow(s, m);
        else if (any(w, { "funda", "sling" }))
            sling(s);
        else if (any(w, { "bow", "arco" }))
            bow(s, m);
        else if (any(w, { "axe", "machado" }))
            axe(s, m);
        else if (any(w, { "hammer", "martelo", "mace", "maca", "maça", "club", "clava", "porrete" }))
            hammer(s, any(w, { "porrete", "club" }) ? Material { WOOD_D, WOOD, WOOD_L } : m);
        else if (any(w, { "dagger", "adaga", "punhal", "knife", "faca" }))
            dagger(s, any(w, { "enferrujad", "rusty" })
                          ? Material { rgb(0x5c3c2c), rgb(0x8c5c3c), rgb(0xac8c6c) }
                          : m);
        else
            sword(s, m);
    } else if (any(w, { "cauda", "tail", "rabo" }))
        tail(s, PINK);
    else if (any(w, { "asa", "wing" }))
        wing(s, rgb(0x2c2030), rgb(0x6c5468));
    else if (any(w, { "escama", "scale" })) {
        // Scales choose their own tones instead of using m: material_for gives dragon words a
        // green middle tone, whereas dragon scales here are red. Naga scales are green and others
        // reddish brown.
        Material sm = any(w, { "dragao", "dragon" })
                          ? Material { RED_D, RED, RED_L }
                          : (any(w, { "naga" }) ? Material { GREEN_D, GREEN, GREEN_L }
                                                : Material { rgb(0x6c2c1c), rgb(0xb44c2c), rgb(0xdc7c4c) });
        scale_plate(s, sm.d, sm.c, sm.l);
    } else if (any(w, { "fragmento", "shard" }))
        shard(s, any(w, { "filacterio", "filactério" }) ? PURPLE_L : STONE_L);
    else if (any(w, { "ectoplasma", "ectoplasm", "goo", "slime" }))
        goo(s, rgb(0x9cecb4, 220));
    else if (any(w, { "tentaculo", "tentáculo", "tentacle" }))
        tentacle(s, rgb(0x8c2c54));
    else if (any(w, { "orelha", "ear" }))
        ear(s, rgb(0x8cac3c));
    else if (any(w, { "lenco", "lenço", "bandana", "pano", "cloth" }))
        cloth(s, RED);
    else if (any(w, { "pagina", "página", "page" }))
        scroll(s, PURPLE);
    else if (any(w, { "perola", "pérola", "pearl" }))
        pearl(s);
    else if (any(w, { "carne", "meat" }))
        food(s, "meat");
    else if (any(w, { "pelo", "fur" }))
        hide(s, any(w, { "yeti" }) ? SNOW : rgb(0x5c6c5c));
    else if (any(w, { "coracao", "coração", "heart" }))
        heart(s, RED_D, RED);
    else
        draw_misc(s, w);
}

// Mirrors a finished sword instead of drawing a second one, so the pair is symmetrical; the
// mirrored copy is blitted last and lies on top at the crossing.
void crossed(Image& s, Material a, Material b) {
    Image one = art();
    sword(one, a);
    Image two = one.flipped_x();
    (void)b;
    s.blit(one, 0, 0);
    s.blit(two, 0, 0);
}
} // namespace

// Matches the complete file name, extension included. An unknown name returns false and leaves out
// untouched, because out is assigned only after a branch has drawn something. Each branch draws
// unscaled art on s and leaves the outline and scaling to the shared finish call at the end.
bool make_ui_icon(const std::string& f, Image& out) {
    Image s = art();
    Material iron { IRON_D, IRON, IRON_L };
    if (f == "icon_arrow_up.png")
        arrow_shape(s, 0, BONE_L);
    else if (f == "icon_arrow_right.png")
        arrow_shape(s, 1, BONE_L);
    else if (f == "icon_arrow_down.png")
        arrow_shape(s, 2, BONE_L);
    else if (f == "icon_arrow_left.png")
        arrow_shape(s, 3, BONE_L);
    else if (f == "icon_damage_sword.png")
        sword(s, iron);
    else if (f == "icon_hp_heart.png")
        heart(s, RED, RED_L);
    else if (f == "icon_mana_star.png")
        star(s, BLUE_L, CYAN_L);
    else if (f == "icon_minimap_center.png") {
        s.circle(8, 8, 6, rgb(0x000000, 0));
        // Forty points, one every 9 degrees, plot a thin circle of radius 5.5. The four bars then
        // cross it from the edges, leaving the middle free for the red dot.
        for (int a = 0; a < 40; ++a)
            s.set(int(8 + std::cos(a * PI / 20) * 5.5f), int(8 + std::sin(a * PI / 20) * 5.5f), BONE_L);
        s.rect(7, 0, 2, 5, BONE_L), s.rect(7, 11, 2, 5, BONE_L), s.rect(0, 7, 5, 2, BONE_L),
            s.rect(11, 7, 5, 2, BONE_L);
        s.rect(7, 7, 2, 2, RED_L);
    } else if (f == "icon_play.png") {
        for (int x = 3; x < 14; ++x) {
            // Multiplying before dividing keeps the integer slope even. Column 3 gives 66 / 11 =
            // 6, so 12 pixels tall; column 12 gives 12 / 11 = 1, so 2 pixels; column 13 gives 0.
            int half = (14 - x) * 6 / 11;
            s.rect(x, 8 - half, 1, half * 2, x < 6 ? GREEN_L : GREEN);
        }
    } else if (f == "icon_settings_gear.png")
        gear(s);
    else if (f == "icon_close_x.png") {
        for (int i = 0; i < 12; ++i) {
            // Two diagonals of 2 by 2 squares, which overlap from step to step and so leave no
            // gaps. They go from (2, 2) to (13, 13) and from (12, 2) to (1, 13).
            s.rect(2 + i, 2 + i, 2, 2, RED_L);
            s.rect(12 - i, 2 + i, 2, 2, RED_L);
        }
    } else if (f == "icon_zoom_in.png")
        magnifier(s, 1);
    else if (f == "icon_zoom_out.png")
        magnifier(s, -1);
    else if (f == "icon_search.png")
        magnifier(s, 0);
    else if (f == "icon_trade_scale.png") {
        s.rect(7, 2, 2, 12, GOLD);
        s.rect(3, 13, 10, 2, GOLD_D);
        s.rect(1, 3, 14, 1, GOLD_L);
        // Each pan hangs on two strings from one point on the beam. The pans are drawn after the
        // strings and cover their lower ends.
        s.line(2, 4, 0, 9, GOLD_D), s.line(2, 4, 4, 9, GOLD_D);
        s.line(13, 4, 11, 9, GOLD_D), s.line(13, 4, 15, 9, GOLD_D);
        s.ellipse(2, 9.5f, 2.6f, 1.3f, GOLD), s.ellipse(13, 9.5f, 2.6f, 1.3f, GOLD);
    } else if (f == "icon_market_scroll.png")
        scroll(s, GOLD);
    else if (f == "icon_my_offers_list.png") {
        s.rect(2, 1, 12, 14, BONE_L);
        for (int y = 4; y < 14; y += 3) {
            s.rect(4, y, 2, 2, GOLD);
            s.rect(7, y, 5, 1, BONE_D);
        }
    } else if (f == "icon_bag.png")
        bag(s);
    else if (f == "icon_buy_in.png" || f == "icon_sell_out.png") {
        // The coin is common to both icons and must come first, since the arrow is drawn across
        // its upper part.
        coin(s);
        bool in = f == "icon_buy_in.png";
        Rgba c = in ? GREEN_L : RED_L;
        // An arrow into the coin for buying, out of it for selling.
        if (in) {
            // The shaft fills rows 1 to 6 and the head narrows from 6 pixels at row 5 to 4 at row
            // 6, so the arrow points down. The selling arrow is the reverse, narrowing upward from
            // row 2 to row 1.
            s.rect(10, 1, 2, 6, c);
            s.rect(8, 5, 6, 1, c), s.rect(9, 6, 4, 1, c);
        } else {
            s.rect(10, 2, 2, 6, c);
            s.rect(8, 2, 6, 1, c), s.rect(9, 1, 4, 1, c);
        }
    } else if (f == "icon_cat_all.png") {
        const Rgba cs[] = { RED, GOLD, BLUE, GREEN };
        for (int i = 0; i < 4; ++i)
            s.rect(2 + (i % 2) * 7, 2 + (i / 2) * 7, 5, 5, cs[i]);
    } else if (f == "icon_cat_weapons.png")
        sword(s, iron);
    else if (f == "icon_cat_shields.png")
        shield(s, iron, BLUE_D);
    else if (f == "icon_cat_helmet.png")
        helmet(s, iron);
    else if (f == "icon_cat_head.png")
        hat(s, BLUE);
    else if (f == "icon_cat_chest.png")
        chest_armour(s, iron);
    else if (f == "icon_cat_legs.png")
        legs(s, iron);
    else if (f == "icon_cat_boots.png")
        boots(s, Material { WOOD_D, WOOD, WOOD_L });
    else if (f == "icon_cat_rings.png")
        ring(s, Material { GOLD_D, GOLD, GOLD_L }, RED_L);
    else if (f == "icon_cat_amulets.png")
        amulet(s, Material { GOLD_D, GOLD, GOLD_L }, BLUE_L);
    else if (f == "icon_cat_staffs.png")
        staff(s, Material { WOOD_D, CYAN, WHITE });
    else if (f == "icon_cat_bows.png")
        bow(s, iron);
    else if (f == "icon_cat_potions.png")
        potion(s, RED);
    else if (f == "icon_cat_food.png")
        food(s, "apple");
    else if (f == "icon_cat_misc.png")
        gem(s, CYAN);
    else if (f == "icon_skill_combat.png")
        crossed(s, iron, iron);
    else if (f == "icon_skill_shield.png")
        shield(s, iron, RED_D);
    else if (f == "icon_skill_magic.png") {
        wand(s, Material { WOOD_D, PURPLE_L, WHITE });
        s.set(3, 3, YELLOW), s.set(13, 11, YELLOW), s.set(6, 1, CYAN_L);
    } else if (f == "icon_skill_distance.png") {
        bow(s, iron);
        s.line(4, 12, 13, 3, IRON_L);
    } else if (f == "btn_attack_parado.png") {
        shield(s, iron, BLUE_D);
    } else if (f == "btn_attack_seguir.png") {
        sword(s, iron);
        arrow_shape(s, 1, GREEN_L);
    } else if (f == "btn_attack_esquiva.png") {
        // Builds a double-headed arrow from two single ones: s holds the one pointing left and r
        // the one pointing right.
        arrow_shape(s, 3, GOLD_L);
        Image r = art();
        arrow_shape(r, 1, GOLD_L);
        Image half(16, 16);
        // Takes columns 0 to 7 from the left arrow and 8 to 15 from the right one. This cuts away
        // both shafts' far ends, which simple overlaying would leave behind the other arrow's
        // head. The result goes back into s because finish reads s.
        half.blit_part(s, 0, 0, 8, 16, 0, 0);
        half.blit_part(r, 8, 0, 8, 16, 8, 0);
        s = half;
    } else {
        return false;
    }
    out = finish(s);
    return true;
}

// Has no failure result, unlike make_ui_icon: an unknown type with unknown words still yields the
// wrapped bundle.
Image make_item_icon(const std::string& type, const std::string& words) {
    Image s = art();
    draw_item(s, type, words);
    return finish(s);
}

// Translates a slot name into words that the item painters know, then draws it as an ordinary
// item. Names without a translation are used as their own words.
Image make_slot_icon(const std::string& slot) {
    Image s = art();
    std::string w = slot;
    if (slot == "weapon")
        w = "sword";
    else if (slot == "utility")
        w = "bag";
    else if (slot == "backpack")
        w = "backpack";
    else if (slot == "head")
        w = "helmet";
    else if (slot == "chest")
        w = "armor";
    // Only weapon, head and shield keep a type. The others pass an empty one and are found by
    // word: the chest slot becomes "armor", passes through draw_item's loot tests and gets the
    // breastplate in draw_misc.
    draw_item(s, slot == "weapon" ? "weapon" : (slot == "head" ? "head" : (slot == "shield" ? "shield" : "")),
              w);
    // Empty-slot pictures are flat grey silhouettes.
    Image flat = art();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (s.at(x, y).a > 0) flat.set(x, y, rgb(0x8c8c96, 150));
    return flat.scaled(ICON_SCALE);
}

} // namespace artgen
