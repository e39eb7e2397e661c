/*
 * Turns a text of words into a description of a person and paints that person pixel by pixel. The
 * first matching group of words fixes clothes, headgear and weapon, and a seed taken from the same
 * text varies skin, hair and plain clothes. One routine then paints a single frame for a given
 * direction and walking phase, from back to front, so the order of its blocks decides what covers
 * what. Walking sheets, portraits and corpses are all cut, scaled or turned from such frames, so a
 * change in the frame's layout also moves their crop windows.
 */
#include "tools/artgen/figures.hpp"

#include "tools/artgen/palette.hpp"
#include "tools/artgen/rng.hpp"
#include "tools/artgen/words.hpp"

#include <cmath>

namespace artgen {

namespace {
using namespace pal;
constexpr float PI = 3.14159265f;

bool has(const std::string& s, const char* w) { return Words(s).has(w); }

// hx, hy is the hand, and the weapon mostly rises from it toward smaller y. Only LEFT has side
// shapes of its own; UP and DOWN share the upright ones. RIGHT does not arrive here, because
// person_frame() draws it as LEFT and mirrors the result.
void weapon(Image& f, const Look& L, int hx, int hy, Facing facing) {
    using W = Look::Weapon;
    bool side = facing == Facing::LEFT;
    switch (L.weapon) {
    case W::SWORD:
    case W::DAGGER: {
        // Seen from the side the blade leans forward by half its length: a sword goes 9 up and 4
        // across, a dagger 4 up and 2 across.
        int len = L.weapon == W::SWORD ? 9 : 4;
        if (side) {
            f.line(hx - 1, hy, hx - 1 - len / 2, hy - len, IRON_L);
            f.rect(hx - 2, hy - 1, 3, 1, GOLD_D);
        } else {
            f.rect(hx, hy - len, 1, len, IRON_L);
            f.set(hx, hy - len - 1, WHITE);
            // The guard covers the lowest pixel of the blade, and the grip then sits right on the
            // hand.
            f.rect(hx - 1, hy - 1, 3, 1, GOLD_D);
            f.set(hx, hy, WOOD_D);
        }
        break;
    }
    case W::AXE:
    case W::HAMMER:
        f.rect(hx, hy - 8, 1, 10, WOOD);
        if (L.weapon == W::AXE) {
            f.rect(hx + 1, hy - 8, 2, 4, IRON_L);
            f.set(hx + 3, hy - 7, IRON_L);
            f.set(hx + 3, hy - 6, IRON_L);
        } else {
            f.rect(hx - 2, hy - 9, 5, 3, IRON);
        }
        break;
    case W::BOW:
        if (side) {
            // The bow bends forward, to the left, with its string straight up and down behind it.
            // In the other views it bends to the right.
            f.line(hx - 2, hy - 7, hx - 4, hy - 2, WOOD_L);
            f.line(hx - 4, hy - 2, hx - 4, hy + 2, WOOD_L);
            f.line(hx - 4, hy + 2, hx - 2, hy + 7, WOOD_L);
            f.line(hx - 2, hy - 7, hx - 2, hy + 7, BONE_L);
        } else {
            f.line(hx, hy - 7, hx + 2, hy - 3, WOOD_L);
            f.line(hx + 2, hy - 3, hx + 2, hy + 3, WOOD_L);
            f.line(hx + 2, hy + 3, hx, hy + 7, WOOD_L);
            f.line(hx, hy - 7, hx, hy + 7, BONE_L);
        }
        break;
    case W::STAFF:
        f.rect(hx, hy - 10, 1, 16, WOOD);
        // An orb colour with alpha 0 counts as not chosen and falls back to cyan.
        f.circle(hx + 0.5f, hy - 11.0f, 1.8f, L.orb.a ? L.orb : CYAN);
        f.set(hx, hy - 12, WHITE);
        break;
    case W::NONE:
        break;
    }
}
} // namespace

// The chain stops at the first branch with a matching word, so its order is part of the rules: a
// text with both "guard" and "captain" is dressed as a guard. A new branch takes names away from
// those below it.
Look look_for(const std::string& w) {
    Look L;
    // The same text gives the same person each time. The draws share one stream, so adding or
    // moving one changes the looks of existing names.
    Rng r(hash_text(w));
    const Rgba hairs[] = { rgb(0x3c2818), rgb(0x6c4424), rgb(0xc8a050),
                           rgb(0x202020), rgb(0x8c3c1c), rgb(0xa0a0a0) };
    const Rgba skins[] = { SKIN, SKIN_L, SKIN_D, rgb(0x8c5c3c) };
    L.skin = skins[r.range(0, 3)];
    L.hair = hairs[r.range(0, 5)];
    // Defaults for whatever a branch leaves alone. Skin and hair are drawn before the chain too,
    // so a branch can still replace them, as the white hair of "sage" does.
    L.top = rgb(0x6c5c44);
    L.legs = rgb(0x4c3c2c);
    L.boots = WOOD_XD;
    L.trim = GOLD;
    L.metal = IRON;
    if (has(w, "knight") || has(w, "gladiador") || has(w, "warrior") || has(w, "guerreiro") ||
        has(w, "cavaleiro") || has(w, "guard") || has(w, "guarda") || has(w, "soldier")) {
        L.armour = L.helmet = L.shield = true;
        L.weapon = Look::Weapon::SWORD;
        L.top = IRON;
        L.legs = IRON_D;
        L.boots = SLATE;
        // The branch covers more words than the cape does: a knight gets one, a guard does not.
        L.cape = has(w, "knight") || has(w, "gladiador") || has(w, "cavaleiro");
        L.cape_color = RED;
        L.long_hair = has(w, "gladiadora");
    } else if (has(w, "paladin") || has(w, "archer") || has(w, "arqueiro") || has(w, "ranger") ||
               has(w, "hunter") || has(w, "cacador")) {
        L.hood = true;
        L.weapon = Look::Weapon::BOW;
        L.top = rgb(0x3c6c34);
        L.legs = rgb(0x5c4830);
        L.boots = WOOD_D;
        L.cape = true;
        L.cape_color = rgb(0x6c5434);
        L.hat_color = rgb(0x3c6c34); // the hood, green over the brown cloak
        L.long_hair = has(w, "cacadora") || has(w, "caçadora");
    } else if (has(w, "sorcerer") || has(w, "mage") || has(w, "mago") || has(w, "wizard") ||
               has(w, "druid") || has(w, "priest") || has(w, "sacerdote") || has(w, "necromancer") ||
               has(w, "cultist") || has(w, "witch")) {
        L.robe = true;
        L.hat = has(w, "sorcerer") || has(w, "mage") || has(w, "mago") || has(w, "wizard") || has(w, "witch");
        // Hat and hood exclude each other here: mages and witches wear the pointed hat, while
        // druids, priests and cultists get the hood.
        L.hood = !L.hat;
        L.weapon = Look::Weapon::STAFF;
        L.top = has(w, "necro") || has(w, "cultist")
                    ? rgb(0x2c2434)
                    : (has(w, "priest") || has(w, "sacerdote") ? WHITE : BLUE);
        L.hat_color = L.top;
        L.trim = has(w, "druid") ? GREEN_L : GOLD;
        L.orb = has(w, "necro") ? GREEN_L : (has(w, "priest") ? YELLOW : CYAN);
        L.beard = has(w, "mago") || has(w, "wizard") || has(w, "sorcerer");
    } else if (has(w, "gm") || has(w, "admin")) {
        L.robe = L.crown = L.cape = true;
        L.top = rgb(0x202020);
        L.trim = GOLD_L;
        L.cape_color = PURPLE;
        L.weapon = Look::Weapon::STAFF;
        L.orb = GOLD_L;
    } else if (has(w, "smith") || has(w, "ferreiro") || has(w, "blacksmith")) {
        L.apron = L.beard = L.bald = true;
        L.top = rgb(0x8c5c3c);
        L.weapon = Look::Weapon::HAMMER;
    } else if (has(w, "bank") || has(w, "banqueiro") || has(w, "auction") || has(w, "leiloeiro")) {
        L.top = has(w, "auction") ? PURPLE : GREEN_D;
        L.trim = GOLD_L;
        L.hat = true;
        L.hat_color = rgb(0x202020);
    } else if (has(w, "transport") || has(w, "cartograf") || has(w, "captain") || has(w, "sailor")) {
        L.top = BLUE_D;
        L.trim = GOLD;
        L.hat = true;
        L.hat_color = BLUE_D;
        L.cape = true;
        L.cape_color = BLUE;
    } else if (has(w, "merchant") || has(w, "mercador") || has(w, "vendedor") || has(w, "shop") ||
               has(w, "trader") || has(w, "comerciante")) {
        L.apron = true;
        L.top = rgb(0xa0643c);
        L.hat = true;
        L.hat_color = rgb(0x8c6c3c);
    } else if (has(w, "healer") || has(w, "curandeir") || has(w, "alchem") || has(w, "alquim") ||
               has(w, "herb")) {
        L.robe = true;
        L.top = has(w, "alch") || has(w, "alquim") ? PURPLE : rgb(0xe8e0d0);
        L.hood = true;
        L.trim = RED;
    } else if (has(w, "sabio") || has(w, "sábio") || has(w, "sage") || has(w, "elder") || has(w, "velho") ||
               has(w, "hermit") || has(w, "eremita")) {
        L.robe = L.hood = L.beard = true;
        L.top = rgb(0x6c6c8c);
        L.hair = WHITE;
        L.trim = BONE;
        L.weapon = Look::Weapon::STAFF;
        L.orb = GOLD_L;
    } else if (has(w, "innkeeper") || has(w, "estalajadeir") || has(w, "taverneir") || has(w, "cook") ||
               has(w, "cozinheir")) {
        L.apron = L.long_hair = true;
        L.top = rgb(0x8c4c5c);
        L.hair = rgb(0x8c3c1c);
    } else if (has(w, "quest") || has(w, "capita") || has(w, "capitã") || has(w, "capitao") ||
               has(w, "capitão") || has(w, "commander") || has(w, "comandante")) {
        L.armour = L.cape = true;
        L.top = rgb(0x7c2c2c);
        L.metal = GOLD;
        L.cape_color = BLUE_D;
        L.hat = true;
        L.hat_color = rgb(0x2c2c3c);
        L.long_hair = has(w, "capita") || has(w, "capitã") || has(w, "marta");
        L.weapon = Look::Weapon::SWORD;
    } else if (has(w, "explorador") || has(w, "explorer") || has(w, "adventurer") || has(w, "aventureir") ||
               has(w, "viajante")) {
        L.hat = L.cape = true;
        L.hat_color = WOOD;
        L.top = rgb(0x5c6c3c);
        L.cape_color = WOOD_D;
        L.weapon = Look::Weapon::DAGGER;
    } else if (has(w, "king") || has(w, "rei") || has(w, "queen") || has(w, "mayor") || has(w, "prefeito")) {
        L.robe = L.crown = L.cape = true;
        L.top = RED_D;
        L.cape_color = RED;
        L.beard = true;
    } else if (has(w, "skeleton") || has(w, "esqueleto")) {
        // Clothes take bone colours because the same body shapes are painted for a skeleton; the
        // `bones` flag adds ribs and eye sockets later, and `bald` keeps the hair off.
        L.bones = true;
        L.skin = BONE;
        L.top = BONE;
        L.legs = BONE;
        L.boots = BONE_D;
        L.weapon = Look::Weapon::SWORD;
        L.bald = true;
    } else {
        // Without a known word the person is a plain villager, and one more draw picks the shirt
        // so that a crowd is not all alike.
        const Rgba tops[] = { rgb(0x8c4c3c), rgb(0x4c6c8c), rgb(0x6c8c4c), rgb(0x8c7c4c), rgb(0x7c4c7c) };
        L.top = tops[r.range(0, 4)];
    }
    return L;
}

// Builds the figure on its own layer `s` and lays it over the ground shadow in `f` at the end, so
// that mirroring, lighting and outline touch the figure but not the shadow. The blocks in between
// run from back to front and must keep that order.
Image person_frame(const Look& L, Facing facing, int phase, int frames) {
    Image f(FIGURE_FRAME, FIGURE_FRAME);
    // RIGHT is painted as LEFT and mirrored near the end, so no test in between needs to handle
    // it.
    bool flip = facing == Facing::RIGHT;
    if (flip) facing = Facing::LEFT;
    float a = frames > 1 ? 2 * PI * phase / frames : 0.0f;
    // With 4 frames, phases 0 to 3 give a swing of 0, 2, 0, -2 and a bob of 0, -1, 0, -1, where
    // negative is up. A single frame has angle 0 and stands still.
    int swing = int(std::lround(std::sin(a) * 2.0f));
    int bob = phase == 0 ? 0 : -int(std::lround(std::fabs(std::sin(a)) * 1.0f));
    // `feet` is the row just below the soles. Only `top` moves with the bob; the legs are measured
    // from `top` to `feet`, so they stretch and the soles stay on the ground.
    const int cx = 16, feet = 25;
    int top = 6 + bob;
    Rgba skin = L.skin, top_c = L.top, top_d = shade(L.top, 0.78f), legs = L.legs, boots = L.boots;
    Image s(FIGURE_FRAME, FIGURE_FRAME);

    // Wings and tail sit behind the body.
    if (L.wings.a) {
        // The wings beat in steps of three phases: in phases 1, 4 and so on they are one pixel
        // higher.
        int flap = phase % 3 == 1 ? -1 : 0;
        for (int side = -1; side <= 1; side += 2) {
            // From the side one wing is enough, on the right, which is behind a figure facing
            // left.
            if (facing == Facing::LEFT && side < 0) continue;
            int sx = facing == Facing::LEFT ? cx + 2 : cx + side * 3;
            for (int i = 0; i < 5; ++i)
                s.line(sx, top + 8, sx + side * (8 - i), top + 1 + flap + i * 2,
                       i % 2 ? shade(L.wings, 0.8f) : L.wings);
            s.line(sx, top + 8, sx + side * 9, top + flap, shade(L.wings, 1.2f));
        }
    }
    // From the front the body would hide the tail. It points away from the face, to the right when
    // the figure looks left.
    if (L.tail.a && facing != Facing::DOWN) {
        int dir = facing == Facing::LEFT ? 1 : -1;
        s.line(cx, top + 13, cx + dir * 6, top + 17 + swing / 2, L.tail);
        s.line(cx, top + 14, cx + dir * 6, top + 18 + swing / 2, L.tail);
        s.set(cx + dir * 7, top + 16 + swing / 2, L.tail);
    }
    // Cape hangs behind: draw it first when seen from the front or side.
    if (L.cape && facing != Facing::UP) {
        if (facing == Facing::DOWN)
            s.rect(cx - 5, top + 8, 10, 11, shade(L.cape_color, 0.7f));
        else
            s.rect(cx + 1, top + 8, 4, 11 + (swing > 0), shade(L.cape_color, 0.8f));
    }
    // Painted before the body, so that the body covers part of the bow; the hand block further
    // down skips this case so it is not drawn twice.
    if (facing == Facing::LEFT && (L.weapon == Look::Weapon::BOW)) weapon(s, L, cx - 1, top + 12, facing);

    // Legs.
    if (facing == Facing::LEFT) {
        // The legs move opposite ways: at swing 2 the back one is 2 pixels left of the middle
        // position and the front one 2 right. The far leg is darker and goes first, so the near
        // one covers it where they cross.
        int back = -swing, front = swing;
        s.rect(cx - 1 + back, top + 13, 2, feet - top - 13, shade(legs, 0.8f));
        s.rect(cx - 1 + back, feet - 2, 3, 2, shade(boots, 0.8f));
        s.rect(cx - 1 + front, top + 13, 2, feet - top - 13, legs);
        s.rect(cx - 2 + front, feet - 2, 3, 2, boots);
    } else {
        // Seen from the front or back a stride has no width, so one foot is lifted instead: at
        // swing 2 the left one rises 2 pixels, at -2 the right one.
        int l_up = swing > 0 ? swing : 0, r_up = swing < 0 ? -swing : 0;
        s.rect(cx - 3, top + 13, 2, feet - top - 13 - l_up, legs);
        s.rect(cx - 3, feet - 2 - l_up, 2, 2, boots);
        s.rect(cx + 1, top + 13, 2, feet - top - 13 - r_up, legs);
        s.rect(cx + 1, feet - 2 - r_up, 2, 2, boots);
    }

    // Torso (robe reaches the ankles).
    int tw = facing == Facing::LEFT ? 6 : 8;
    int tx = cx - tw / 2;
    // Standing, a robe runs from row 13 to 23 and gains a pixel on each side every 4 rows, 2 by
    // the hem. A tunic ends one row over the legs, so no gap opens between them.
    int bottom = L.robe ? feet - 1 : top + 14;
    for (int y = top + 7; y < bottom; ++y) {
        int grow = L.robe ? (y - (top + 7)) / 4 : 0;
        s.rect(tx - grow, y, tw + 2 * grow, 1, y > top + 12 && !L.robe ? top_d : top_c);
    }
    if (L.robe) {
        s.rect(tx - 3, bottom - 1, tw + 6, 1, L.trim);
        if (facing == Facing::DOWN) s.rect(cx, top + 8, 1, bottom - top - 8, L.trim);
    }
    if (L.armour) {
        s.rect(tx, top + 7, tw, 2, shade(L.metal, 1.25f));
        if (facing == Facing::DOWN) s.rect(tx + 1, top + 10, tw - 2, 1, shade(L.metal, 0.8f));
    }
    if (L.apron && facing != Facing::UP)
        s.rect(tx + 1, top + 10, tw - (facing == Facing::LEFT ? 3 : 2), 5, BONE);
    // Painted after robe, armour and apron, so it crosses them all.
    s.rect(tx, top + 12, tw, 1, L.bones ? BONE_D : WOOD_XD); // belt
    if (!L.bones && facing == Facing::DOWN) s.set(cx, top + 12, L.trim);
    if (L.bones) {
        for (int y = top + 8; y < top + 12; y += 2)
            s.rect(tx + 1, y, tw - 2, 1, BONE_D);
        s.rect(cx, top + 7, 1, 6, BONE_L);
    }

    // Arms swing against the legs.
    if (facing == Facing::LEFT) {
        // Minus `swing` sends the arm back while the front leg goes forward. Only the near arm is
        // drawn from the side; in the other views one arm drops by a pixel in turn.
        s.rect(cx - 1 - swing, top + 8, 2, 5, shade(top_c, 0.9f));
        s.rect(cx - 1 - swing, top + 13, 2, 1, skin);
    } else {
        s.rect(tx - 2, top + 8 + (swing > 0), 2, 5, top_d);
        s.rect(tx - 2, top + 13 + (swing > 0), 2, 1, skin);
        s.rect(tx + tw, top + 8 + (swing < 0), 2, 5, top_d);
        s.rect(tx + tw, top + 13 + (swing < 0), 2, 1, skin);
    }

    // Head.
    int hw = facing == Facing::LEFT ? 6 : 7;
    // The head starts at column 13 in each view: 16 - 3, for a width of 6 as well as of 7. With 7
    // columns its middle is column 16, which is where nose, plume and trim line up.
    int hx = cx - hw / 2 - (facing == Facing::LEFT ? 0 : 0);
    s.rect(hx, top, hw, 7, skin);
    s.rect(hx + 1, top - 1, hw - 2, 1, skin);
    // Long hair is drawn even under a helmet or hood, which then cover what they overlap; the cap
    // of hair further down is left out for those.
    if (L.long_hair) {
        if (facing == Facing::UP)
            s.rect(hx, top + 2, hw, 7, L.hair);
        else if (facing == Facing::LEFT)
            s.rect(hx + 3, top + 2, 3, 7, L.hair);
        else {
            s.rect(hx - 1, top + 3, 1, 6, L.hair);
            s.rect(hx + hw, top + 3, 1, 6, L.hair);
        }
    }
    if (!L.bald && !L.hood && !L.helmet) {
        s.rect(hx, top - 1, hw, 2, L.hair);
        if (facing == Facing::UP)
            s.rect(hx, top, hw, 6, L.hair);
        else if (facing == Facing::LEFT)
            s.rect(hx + 3, top, 3, 4, L.hair);
        else {
            s.set(hx, top + 2, L.hair);
            s.set(hx + hw - 1, top + 2, L.hair);
        }
    }
    // A skull replaces eyes, nose and beard altogether, since the normal faces are in the else
    // branches. Seen from behind there is no face at all.
    if (L.bones && facing != Facing::UP) {
        if (facing == Facing::DOWN) {
            s.rect(hx + 1, top + 2, 2, 2, BLACK);
            s.rect(hx + hw - 3, top + 2, 2, 2, BLACK);
            s.set(cx, top + 4, BONE_D);
            s.rect(hx + 1, top + 5, hw - 2, 1, BONE_D);
        } else {
            s.rect(hx, top + 2, 2, 2, BLACK);
            s.rect(hx, top + 5, 3, 1, BONE_D);
        }
    } else if (facing == Facing::DOWN) {
        s.set(hx + 2, top + 3, INK);
        s.set(hx + hw - 3, top + 3, INK);
        if (L.beard) s.rect(hx + 1, top + 5, hw - 2, 3, L.hair.a ? L.hair : WHITE);
    } else if (facing == Facing::LEFT) {
        s.set(hx + 1, top + 3, INK);
        s.set(hx - 1, top + 4, skin); // nose
        if (L.beard) s.rect(hx, top + 5, 3, 3, L.hair);
    }
    if (L.bull) {
        // Broad muzzle and horns over the plain head.
        Rgba horn = BONE_L;
        if (facing == Facing::DOWN) {
            s.rect(hx + 1, top + 4, hw - 2, 3, shade(skin, 1.25f));
            s.set(hx + 2, top + 5, INK);
            s.set(hx + hw - 3, top + 5, INK);
            s.rect(hx - 3, top, 3, 1, horn), s.rect(hx - 3, top - 2, 1, 2, horn);
            s.rect(hx + hw, top, 3, 1, horn), s.rect(hx + hw + 2, top - 2, 1, 2, horn);
        } else if (facing == Facing::LEFT) {
            s.rect(hx - 2, top + 3, 4, 3, shade(skin, 1.25f));
            s.set(hx - 2, top + 4, INK);
            s.rect(hx + 2, top - 1, 3, 1, horn), s.rect(hx + 1, top - 3, 1, 2, horn);
        } else {
            s.rect(hx - 3, top, 3, 1, horn), s.rect(hx - 3, top - 2, 1, 2, horn);
            s.rect(hx + hw, top, 3, 1, horn), s.rect(hx + hw + 2, top - 2, 1, 2, horn);
        }
    }
    // Headgear comes after face and hair because it has to cover them. The front view leaves the
    // face open with a narrow nose guard; the back view closes the whole head.
    if (L.helmet) {
        Rgba m = L.metal;
        s.rect(hx - 1, top - 2, hw + 2, 4, shade(m, 1.15f));
        s.rect(hx - 1, top + 2, 1, 4, m);
        s.rect(hx + hw, top + 2, 1, 4, m);
        if (facing == Facing::UP)
            s.rect(hx - 1, top, hw + 2, 6, m);
        else if (facing == Facing::LEFT)
            s.rect(hx + 2, top, hw - 1, 6, m);
        else
            s.rect(cx, top + 1, 1, 3, shade(m, 0.7f));
        // The plume sits one column further right in the side view. Even with the bob it begins at
        // row 1, which leaves row 0 for the outline.
        s.rect(cx - (facing == Facing::LEFT ? -1 : 0), top - 4, 1, 2, RED); // plume
    }
    if (L.hood) {
        // With a robe the hood is of the same cloth. Otherwise the hat colour is used if its alpha
        // is set, then the cape's colour, then the shirt's.
        Rgba h = L.robe ? L.top : (L.hat_color.a ? L.hat_color : (L.cape ? L.cape_color : L.top));
        s.rect(hx - 1, top - 2, hw + 2, 3, h);
        s.rect(hx - 1, top, 1, 7, h);
        s.rect(hx + hw, top, 1, 7, h);
        if (facing == Facing::UP)
            s.rect(hx - 1, top, hw + 2, 8, h);
        else if (facing == Facing::LEFT)
            s.rect(hx + 3, top, hw - 2, 8, h);
    }
    if (L.hat) {
        Rgba h = L.hat_color.a ? L.hat_color : L.top;
        if (L.robe) { // pointed wizard hat
            s.rect(hx - 2, top - 1, hw + 4, 2, h);
            // The cone narrows from 6 pixels to 1 over six rows, and its left edge moves in by one
            // every second row: 13, 13, 14, 14, 15, 15.
            for (int i = 0; i < 6; ++i)
                s.rect(cx - 3 + i / 2, top - 2 - i, 6 - i, 1, h);
            s.rect(hx - 1, top - 1, hw + 2, 1, L.trim);
        } else {
            s.rect(hx - 1, top - 1, hw + 2, 1, h);
            s.rect(hx, top - 4, hw, 3, h);
            s.rect(hx, top - 2, hw, 1, L.trim);
        }
    }
    if (L.crown) {
        s.rect(hx, top - 3, hw, 2, GOLD);
        for (int i = 0; i < hw; i += 2)
            s.set(hx + i, top - 4, GOLD_L);
    }

    // Hands carry things in front.
    int hand_x = facing == Facing::LEFT ? cx - 1 - swing : tx + tw + 1;
    int hand_y = top + 13 + (facing == Facing::DOWN && swing < 0 ? 1 : 0);
    if (!(facing == Facing::LEFT && L.weapon == Look::Weapon::BOW)) {
        if (facing == Facing::UP) {
            // Seen from behind the weapon is in front of the body, so it is painted on an empty
            // layer and the finished figure is laid over it.
            Image back(FIGURE_FRAME, FIGURE_FRAME);
            weapon(back, L, tx - 2, hand_y, facing);
            back.blit(s, 0, 0);
            s = back;
        } else {
            weapon(s, L, facing == Facing::LEFT ? hand_x : tx - 2, hand_y, facing);
        }
    }
    if (L.shield) {
        Rgba sh = BLUE, rim = L.metal;
        if (facing == Facing::DOWN) {
            s.rect(tx + tw, top + 8, 4, 6, sh);
            s.frame(tx + tw, top + 8, 4, 6, rim);
            s.set(tx + tw + 1, top + 10, GOLD_L);
            s.set(tx + tw + 2, top + 10, GOLD_L);
        } else if (facing == Facing::LEFT) {
            // From the side the shield is seen edge-on, as a strip of its rim.
            s.rect(cx + 1, top + 8, 2, 6, rim);
        } else {
            s.rect(tx - 3, top + 8, 4, 6, rim);
        }
    }
    // From behind, the cape lies over torso, arms and belt, so it is painted after them. Its hem
    // drops a pixel in odd phases. The braid and the quiver follow later and lie on top of it.
    if (L.cape && facing == Facing::UP) {
        s.rect(tx - 1, top + 7, tw + 2, 12 + (phase % 2), L.cape_color);
        s.rect(tx - 1, top + 7, tw + 2, 1, shade(L.cape_color, 1.2f));
    }
    if (L.long_hair && L.helmet) {
        // A braid falls from under the helmet.
        if (facing == Facing::UP)
            s.rect(cx - 1, top + 5, 2, 7, L.hair);
        else if (facing == Facing::LEFT)
            s.rect(hx + hw, top + 3, 2, 6, L.hair);
    }
    if (L.weapon == Look::Weapon::BOW && facing != Facing::DOWN) {
        // A quiver on the back, its fletchings over the shoulder.
        int qx = facing == Facing::UP ? cx + 1 : cx + 2;
        s.rect(qx, top + 6, 2, 8, WOOD_D);
        s.rect(qx, top + 8, 2, 1, GOLD_D);
        s.set(qx, top + 4, WHITE), s.set(qx + 1, top + 5, RED_L), s.set(qx + 1, top + 4, WHITE),
            s.set(qx, top + 5, RED_L);
    }

    // Mirroring comes before the lighting, so a figure facing right is lit by the same rule as one
    // facing left and not by its mirror image. The outline is last, so the rim light does not fall
    // on the ink.
    if (flip) s = s.flipped_x();
    s.rim_light(1.15f, 0.8f);
    s.outline(INK);
    f.ellipse(16, float(feet) + 0.5f, 5, 1.5f, SHADOW);
    f.blit(s, 0, 0);
    return f;
}

Image person_sheet(const Look& L, int hframes, int vframes, const Facing* row_facing) {
    // Class sheets are drawn at about two thirds (sprite_scale 0.65) with the feet on the frame's
    // bottom edge: the figure's upper 26 pixel square is enlarged to fill the frame, so on screen its
    // pixels come out close to the world's own.
    constexpr int CROP_X = 3, CROP_Y = 0, CROP = 26;
    // One direction per row and one walking phase per column, so `row_facing` needs at least
    // `vframes` entries and a full row is one cycle.
    Image sheet(hframes * FIGURE_FRAME, vframes * FIGURE_FRAME);
    for (int row = 0; row < vframes; ++row)
        for (int col = 0; col < hframes; ++col) {
            Image f = person_frame(L, row_facing[row], col, hframes);
            Image part(CROP, CROP);
            // Keeps columns 3 to 28 and rows 0 to 25. The soles end at row 24 and their outline at
            // 25, so the feet touch the lower edge and most of the ground shadow is cut away.
            part.blit_part(f, CROP_X, CROP_Y, CROP, CROP, 0, 0);
            sheet.blit(part.resized(FIGURE_FRAME, FIGURE_FRAME), col * FIGURE_FRAME, row * FIGURE_FRAME);
        }
    return sheet;
}

Image person_portrait(const Look& L, int scale) {
    // One phase of one frame is the standing pose, without swing or bob.
    Image f = person_frame(L, Facing::DOWN, 0, 1);
    // Crop to the figure: from the hat's tip to below the feet.
    Image crop(20, 28);
    // Starting at column 6 puts the figure's middle, column 16, at column 10 of 20. At scale 2 the
    // picture is 40 by 56.
    crop.blit_part(f, 6, 0, 20, 28, 0, 0);
    return crop.scaled(scale);
}

Image corpse(const Look& L) {
    Image f = person_frame(L, Facing::LEFT, 0, 1);
    // Lay it down: rotate the figure a quarter turn.
    Image out(32, 32);
    // The pixel at x, y moves to 31 - y, x, a clockwise turn: the head, near row 6, ends up around
    // column 25 on the right, and the feet around column 7.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            out.set(31 - y, x, f.at(x, y));
    Image body(32, 20);
    for (int y = 0; y < 32; ++y) // drop the shadow column the turn produced
        for (int x = 0; x < 32; ++x) {
            Rgba p = out.at(x, y);
            // Drops anything not fully opaque, so a translucent shadow does not end up standing
            // beside the body.
            if (p.a < 255) continue;
            // Moves the body up by 6, so columns 6 to 25 of the upright figure become the 20 rows
            // of the picture.
            body.set(x, y - 6, p);
        }
    Image pic(32, 20);
    // A fixed seed text gives each corpse the same drops of blood. Pool and drops are painted
    // first, so the body lies on top of them.
    Rng r(hash_text("blood"));
    pic.ellipse(17, 12, 9, 4, rgb(0x7c1420, 220));
    for (int i = 0; i < 6; ++i)
        pic.set(r.range(6, 26), r.range(6, 17), RED_D);
    pic.blit(body, 0, 0);
    return pic;
}

} // namespace artgen
