/*
 * Turns the words that describe a monster into animation frames and sheets. beast_for reads the
 * words and fills a Beast with a body plan, colours and flags; monster_frame hands that to the
 * routine for the body, or to person_frame for humanoids, and monster_sheet tiles the results. The
 * draw routines paint bare shapes facing left, front or back on a transparent image. Mirroring for
 * the right, edge light, outline and ground shadow are added afterwards by monster_frame, in that
 * order. Feet and undersides are laid out around row 25, where the shadow lies.
 */
#include "tools/artgen/monsters.hpp"

#include "tools/artgen/palette.hpp"
#include "tools/artgen/rng.hpp"
#include "tools/artgen/words.hpp"

#include <cmath>
#include <initializer_list>

namespace artgen {

namespace {
using namespace pal;
constexpr float PI = 3.14159265f;

// Selects the routine in monster_frame's switch. RAT shares draw_quad with QUAD, and HUMANOID
// leaves before the switch is reached. A new value needs a branch in beast_for and a case in that
// switch.
enum class Body {
    QUAD,
    APE,
    SPIDER,
    SCORPION,
    BLOB,
    HUMANOID,
    DRAGON,
    BIRD,
    BAT,
    TENTACLE,
    SERPENT,
    GHOST,
    GOLEM,
    RAT
};

bool any(const std::string& s, std::initializer_list<const char*> ws) { return Words(s).any(ws); }

// Filled once by beast_for and then only read by the drawing code. Which fields matter depends on
// body: a humanoid takes its colours from look, the other bodies from d, c and l.
struct Beast {
    Body body { Body::BLOB };
    // d, c and l are the dark, main and light shades. accent has a different use per body: tail
    // and ears of a rat, belly of a dragon, eyes of a plain serpent.
    Rgba d, c, l, accent, eye { RED_L };
    // Scales the figure of a humanoid. For the other bodies it changes nothing but the width of
    // the ground shadow.
    float size { 1.0f };
    // On a BIRD this flag means a harpy, and draw_bird then swaps the bird's body for a woman's.
    // On quadrupeds and humanoids it adds real horns.
    bool horns { false };
    bool torso { false }; // a naga: a woman's body on the serpent's tail
    bool ears { false };  // pointed ears (goblins, orcs)
    Rgba face { 0 };      // a bare face on a furry brute (yetis)
    // Set for HUMANOID alone; the other bodies leave it at its defaults.
    Look look;
};

// Works in two stages. The long if chain picks the body, and its first matching group wins, so
// words with both "ghost" and "dragon" give a DRAGON. The separate tests at the end then adjust
// colours and size of whatever was picked.
Beast beast_for(const std::string& w) {
    Beast b;
    // Seeded from the words alone, so an unknown creature gets the same colour in every frame and
    // on every run.
    Rng r(hash_text(w));
    // Starting colours. The branches for non-humanoid bodies replace all three shades, so these
    // survive only on humanoids, which do not draw with them.
    b.d = GREEN_D;
    b.c = GREEN;
    b.l = GREEN_L;
    b.accent = YELLOW;
    auto colours = [&](Rgba d, Rgba c, Rgba l) {
        b.d = d;
        b.c = c;
        b.l = l;
    };
    if (any(w, { "rat", "rato", "mouse", "ratazana" })) {
        b.body = Body::RAT;
        colours(rgb(0x4c4448), rgb(0x7c7070), rgb(0xa49894));
        b.accent = PINK;
    } else if (any(w, { "spider", "aranha", "scorpion", "escorpi", "crab", "carangue", "beetle", "besouro",
                        "ant", "formiga", "tick" })) {
        b.body = Body::SPIDER;
        colours(rgb(0x201820), rgb(0x3c3040), rgb(0x5c4c5c));
        // The comma joins both assignments into one statement, so the if governs the body and the
        // colours together. The same form is used throughout this function; splitting it needs
        // braces.
        if (any(w, { "scorpion", "escorpi", "escorpião", "escorpiao" }))
            b.body = Body::SCORPION, colours(rgb(0x6c3c14), rgb(0x9c5c24), rgb(0xc88c3c));
        // A crab keeps the SPIDER body and changes colour only.
        if (any(w, { "crab", "carangue" })) colours(RED_D, RED, RED_L);
        b.eye = RED_L;
    } else if (any(w, { "slime", "gosma", "geleia", "blob", "ooze", "jelly", "limo" })) {
        b.body = Body::BLOB;
        colours(GREEN_D, GREEN, GREEN_L);
        b.eye = BLACK;
    } else if (any(w, { "dragon", "dragao", "dragão", "drake", "wyvern", "hydra", "hidra", "wyrm" })) {
        b.body = Body::DRAGON;
        colours(RED_D, RED, RED_L);
        b.accent = GOLD_L;
        b.eye = YELLOW;
        b.horns = true;
        // The lords of dragons are black and gold.
        if (any(w, { "lord", "senhor", "elder", "ancient", "anciao", "ancião", "rei", "king" }))
            colours(rgb(0x1c1424), rgb(0x3c2c48), rgb(0x6c5080)), b.accent = GOLD, b.eye = LAVA_XL;
    } else if (any(w, { "harpy", "harpia", "bat", "morcego", "bird", "passaro", "eagle", "aguia", "crow",
                        "corvo", "raven", "phoenix", "fenix", "griffin", "grifo", "owl", "coruja" })) {
        b.body = Body::BIRD;
        colours(rgb(0x5c4434), rgb(0x8c6c4c), rgb(0xb8946c));
        // Bats match the bird group first and switch body here, so the bat words must stay in both
        // lists.
        if (any(w, { "bat", "morcego" }))
            b.body = Body::BAT, colours(rgb(0x2c2030), rgb(0x483848), rgb(0x6c5468)), b.eye = RED_L;
        if (any(w, { "crow", "corvo", "raven" })) colours(BLACK, SLATE_D, SLATE);
        if (any(w, { "phoenix", "fenix" })) colours(LAVA, LAVA_L, LAVA_XL);
        b.horns = any(w, { "harpy", "harpia" }); // harpies get a human face
    } else if (any(w, { "kraken", "octopus", "polvo", "squid", "lula", "tentac" })) {
        b.body = Body::TENTACLE;
        colours(PURPLE_D, PURPLE, PURPLE_L);
        if (any(w, { "kraken" })) colours(rgb(0x5c1c3c), rgb(0x8c2c54), rgb(0xbc5478));
        b.eye = YELLOW;
    } else if (any(w, { "snake", "cobra", "serpent", "serpente", "worm", "verme", "naga", "eel", "enguia",
                        "viper", "vibora", "larva" })) {
        b.body = Body::SERPENT;
        colours(rgb(0x3c5c1c), rgb(0x5c8c2c), rgb(0x8cbc4c));
        if (any(w, { "worm", "verme", "larva" })) colours(rgb(0x8c5c5c), rgb(0xbc8080), rgb(0xe0a8a0));
        // torso sends draw_serpent down its separate path for the naga.
        if (any(w, { "naga" })) b.torso = true, colours(rgb(0x1c5c4c), rgb(0x2c8c6c), rgb(0x5cbc8c));
        b.accent = YELLOW;
    } else if (any(w, { "ghost", "fantasma", "wraith", "espectro", "spirit", "espirito", "espírito",
                        "specter", "banshee", "phantom", "alma", "soul" })) {
        b.body = Body::GHOST;
        // Translucent shades. Where two parts of alpha 200 overlap, blending raises the result to
        // 243, so the overlaps look denser. Both lie above the 96 that Image::outline asks for, so
        // a ghost still gets its outline.
        colours(rgb(0x8ca0b4, 200), rgb(0xc4d4e4, 200), rgb(0xf0f8ff, 220));
        b.eye = BLACK;
    } else if (any(w, { "yeti", "sasquatch", "gorilla", "ape", "macaco" })) {
        // A bulky ape in fur, with a bare face.
        b.body = Body::APE;
        colours(SNOW_D, SNOW, SNOW_L);
        b.face = rgb(0x7c8cac);
        b.eye = BLACK;
        if (any(w, { "gorilla", "ape", "macaco" })) colours(SLATE_D, SLATE, STONE_D), b.face = rgb(0x5c4c4c);
    } else if (any(w, { "golem", "elemental", "treant", "ent", "gargoyle", "gargula", "colossus", "titan",
                        "rock", "pedra", "construct" })) {
        b.body = Body::GOLEM;
        colours(STONE_D, STONE, STONE_L);
        b.eye = CYAN_L;
        if (any(w, { "treant", "ent" })) colours(WOOD_D, WOOD, WOOD_L), b.eye = GREEN_L;
    } else if (any(w, { "wolf",   "lobo",    "dog",     "cao",    "cão",    "fox",     "raposa",  "hyena",
                        "hiena",  "boar",    "javali",  "bear",   "urso",   "lion",    "leao",    "tiger",
                        "tigre",  "deer",    "cervo",   "cat",    "gato",   "panther", "pantera", "hound",
                        "warg",   "pig",     "porco",   "cow",    "vaca",   "goat",    "bode",    "sheep",
                        "ovelha", "chicken", "galinha", "rabbit", "coelho", "lizard",  "lagarto", "croc" })) {
        b.body = Body::QUAD;
        // Grey is the coat of animals not named below, such as wolves and dogs. The tests that
        // follow run in order and each replaces the coat, so the last match decides.
        colours(rgb(0x4c4c54), rgb(0x7c7c84), rgb(0xacacb4));
        if (any(w, { "fox", "raposa", "tiger", "tigre" })) colours(rgb(0x8c3c14), ORANGE, rgb(0xf4a45c));
        if (any(w, { "bear", "urso", "boar", "javali", "deer", "cervo", "hyena", "hiena" }))
            colours(WOOD_XD, WOOD_D, WOOD);
        if (any(w, { "lion", "leao", "cat", "gato" })) colours(GOLD_D, GOLD, GOLD_L);
        if (any(w, { "pig", "porco" })) colours(rgb(0xb4646c), PINK, rgb(0xf4b4c4));
        if (any(w, { "lizard", "lagarto", "croc" })) colours(GREEN_D, GREEN, GREEN_L);
        if (any(w, { "chicken", "galinha", "sheep", "ovelha", "rabbit", "coelho" }))
            colours(BONE_D, BONE, WHITE);
        // Large animals get 1.25 and the rest 1.0. The next statement lowers the small ones to
        // 0.75 and otherwise keeps this value, so the two must stay in this order.
        b.size = any(w, { "bear", "urso", "boar", "javali", "lion", "leao", "tiger", "tigre", "warg" })
                     ? 1.25f
                     : 1.0f;
        b.size = any(w, { "rabbit", "coelho", "chicken", "galinha", "cat", "gato" }) ? 0.75f : b.size;
        b.horns = any(w, { "boar", "javali", "deer", "cervo", "goat", "bode", "cow", "vaca" });
        b.eye = any(w, { "wolf", "lobo", "warg", "hound" }) ? YELLOW : BLACK;
    } else {
        b.body = Body::HUMANOID;
        // look_for gives the starting figure and the branches below override parts of it. Fields a
        // branch does not mention keep what look_for chose.
        b.look = look_for(w);
        Look& L = b.look;
        // The first match wins here as well, so a name with words from two groups takes only the
        // earlier group's changes.
        if (any(w, { "orc", "orque" })) {
            L.skin = rgb(0x5c8c3c), L.bald = true, L.armour = true, L.top = rgb(0x5c4430), L.metal = IRON_D;
            L.weapon = Look::Weapon::AXE;
            b.ears = true;
        } else if (any(w, { "goblin", "duende", "imp", "kobold" })) {
            L.skin = rgb(0x8cac3c), L.bald = true, L.top = rgb(0x6c4c2c), L.weapon = Look::Weapon::DAGGER;
            b.ears = true;
        } else if (any(w, { "minotaur", "minotauro" })) {
            // The bull's head is requested through Look. b.horns stays false, so monster_frame
            // adds no horn overlay of its own.
            L.skin = WOOD_D, L.bald = true, L.bull = true, L.top = WOOD_D, L.legs = rgb(0x4c3c2c);
            L.armour = false, L.weapon = Look::Weapon::AXE, L.boots = WOOD_XD;
            b.size = 1.2f;
        } else if (any(w, { "bigfoot" })) {
            // White fur all over, a grey-blue face and hands.
            L.skin = rgb(0x8c9cb8), L.bald = false, L.top = SNOW, L.legs = SNOW_D, L.boots = ICE_D,
            L.hair = SNOW_L;
            L.weapon = Look::Weapon::NONE, L.beard = true, L.long_hair = true;
            b.size = 1.2f;
        } else if (any(w, { "troll", "ogre", "ogro", "giant", "gigante", "cyclop", "ciclope" })) {
            L.skin = rgb(0x6c8c7c), L.bald = true, L.top = rgb(0x4c3c2c), L.weapon = Look::Weapon::HAMMER;
            b.size = 1.2f;
        } else if (any(w, { "draconato", "dracon", "lizardman", "kobold", "reptil" })) {
            // Wings and tail are passed on as colours in Look, while the horns are drawn over the
            // finished figure by monster_frame.
            L.skin = rgb(0xb44c2c), L.bald = true, L.armour = true, L.top = rgb(0x3c3c48),
            L.metal = rgb(0x8c6c3c);
            L.legs = rgb(0x7c3424), L.boots = rgb(0x5c2418), L.weapon = Look::Weapon::SWORD,
            L.tail = rgb(0xb44c2c);
            L.wings = rgb(0x8c3424);
            b.horns = true;
        } else if (any(w, { "demon", "demonio", "demônio", "devil", "diabo" })) {
            L.skin = RED, L.bald = true, L.top = RED_D, L.legs = RED_D, L.boots = BLACK,
            L.wings = rgb(0x4c1c24);
            L.tail = RED_D, L.weapon = Look::Weapon::AXE;
            b.horns = true;
            b.size = 1.15f;
        } else if (any(w, { "lich" })) {
            L.bones = true, L.skin = BONE_L, L.robe = true, L.top = rgb(0x2c2440), L.trim = GREEN_L,
            L.crown = true;
            L.weapon = Look::Weapon::STAFF, L.orb = GREEN_L, L.bald = true, L.hood = true;
        } else if (any(w, { "necromancer", "necromante", "cultist", "cultista" })) {
            L.robe = true, L.hood = true, L.hat = false, L.top = rgb(0x2c2434), L.trim = PURPLE_L;
            L.weapon = Look::Weapon::STAFF, L.orb = GREEN_L, L.skin = rgb(0xc8c0b4), L.beard = false;
        } else if (any(w, { "zombie", "zumbi", "ghoul", "carnical", "undead", "morto" })) {
            // Only skin, hair and clothes change; weapon and the other fields stay as look_for set
            // them.
            L.skin = rgb(0x8ca47c), L.hair = rgb(0x3c3c2c), L.top = rgb(0x5c5c6c), L.legs = rgb(0x3c3c4c);
        } else if (any(w, { "mummy", "mumia", "múmia" })) {
            L.skin = BONE, L.top = BONE, L.legs = BONE, L.boots = BONE_D, L.bald = true;
        } else if (any(w, { "bandit", "bandido", "thief", "ladrao", "ladrão", "pirate", "pirata", "assassin",
                            "rogue" })) {
            L.hood = true, L.top = rgb(0x3c3434), L.weapon = Look::Weapon::DAGGER;
            L.beard = true, L.hair = RED_D; // a red cloth over mouth and nose
        } else if (!any(w, { "skeleton", "esqueleto", "knight", "cavaleiro", "mage", "mago", "cultist",
                             "necro", "priest", "guard", "soldier", "archer", "arqueiro", "warrior",
                             "guerreiro", "witch", "bruxa" })) {
            // An unknown creature name: a horned brute of its own colour.
            const Rgba skins[] = { rgb(0x8c5cac), rgb(0x5c8cac), rgb(0xac8c5c), rgb(0x6cac8c) };
            // Indexes 0 to 3 cover the four skins, so the range must follow the array's length.
            // The clothes are the skin at 60 percent: 0x8c5cac, or (140, 92, 172), gives (84, 55,
            // 103).
            L.skin = skins[r.range(0, 3)], L.bald = true, L.top = shade(L.skin, 0.6f), b.horns = true;
            L.weapon = Look::Weapon::AXE;
        }
    }
    // Elements recolour the body.
    if (any(w, { "fire", "fogo", "flame", "chama", "lava", "magma", "inferno", "ember", "brasa" }) &&
        b.body != Body::HUMANOID)
        colours(LAVA_D, LAVA, LAVA_XL), b.eye = YELLOW;
    // The element tests are independent, so the later one wins: words with both "fire" and "ice"
    // end up in ice colours. Humanoids are excluded because their drawing takes its colours from
    // look.
    if (any(w, { "ice", "gelo", "frost", "snow", "neve", "glacial", "frozen", "congelad" }) &&
        b.body != Body::HUMANOID)
        colours(ICE_D, ICE, ICE_L), b.eye = BLUE_D;
    if (any(w, { "poison", "veneno", "venenos", "toxic", "toxico", "tóxico", "swamp", "pantano" }) &&
        b.body != Body::HUMANOID)
        colours(rgb(0x3c6c1c), rgb(0x6cac2c), rgb(0xb4e45c));
    // Comes after fire, ice and poison and so overrides them, eye colour included.
    if (any(w, { "shadow", "sombra", "dark", "escur", "void", "abyss", "abismo" }) &&
        b.body != Body::HUMANOID)
        colours(rgb(0x1c1424), rgb(0x3c2c4c), rgb(0x6c4c8c)), b.eye = PURPLE_L;
    // Leaves the eye as it was, so an earlier element's eye colour can remain under the sand
    // shades.
    if (any(w, { "sand", "areia", "desert", "desert" }) && b.body != Body::HUMANOID)
        colours(SAND_D, SAND, SAND_L);
    // max keeps a size that is already larger and raises smaller ones: a bear at 1.25 becomes 1.3.
    if (any(w, { "giant", "gigante", "elder", "anciao", "ancião", "king", "rei", "queen", "rainha", "boss",
                 "lord", "senhor" }))
        b.size = std::max(b.size, 1.3f);
    // Runs after the test above, so a young giant ends at 0.8. min leaves a rabbit at 0.75 instead
    // of enlarging it.
    if (any(w, { "baby", "filhote", "small", "pequen", "young", "jovem" })) b.size = std::min(b.size, 0.8f);
    return b;
}

// Draws a body facing left (side) or front/back, then the caller outlines it.
void draw_quad(Image& s, const Beast& b, Facing f, float t, bool rat) {
    // Beasts fill their frame; the table's sprite_scale sets how big they stand in the world.
    float k = rat ? 1.0f : 1.05f;
    // The leg rectangles stop before this row, so the lowest foot pixel is on row 24, just above
    // the centre of the shadow.
    int legs_y = 25;
    // Whole pixels from -2 to 2. With four frames, t is 0, a quarter, a half and three quarters of
    // a turn, giving 0, 2, 0, -2.
    int swing = int(std::lround(std::sin(t) * 2));
    if (f == Facing::LEFT) {
        // The height follows from k so that the feet stay put: by is 18 for a rat and 17.65 for
        // other beasts.
        float bx = rat ? 16.0f : 17.0f, by = 25 - 7 * k;
        // Tail.
        if (rat) {
            // The two tail segments share the point at bx + 12 * k, and both must use the same
            // swing there or the tail comes apart.
            s.line(int(bx + 6 * k), int(by + 2), int(bx + 12 * k), int(by - 1 + swing), b.accent);
            s.line(int(bx + 12 * k), int(by - 1 + swing), int(bx + 14 * k), int(by + 2), b.accent);
        } else {
            s.line(int(bx + 7 * k), int(by - 1), int(bx + 10 * k), int(by - 4 + swing / 2), b.c);
        }
        // Legs: back pair and front pair swing opposite.
        for (int leg = 0; leg < 2; ++leg) {
            // leg 1 is the front pair. For a beast with bx 17 and k 1.05 the legs rest at columns
            // 11 and 22; at swing 2 they move to 13 and 20, closing under the belly, and at -2
            // they spread.
            int lx = int(bx + (leg ? -5 : 5) * k) + (leg ? swing : -swing);
            s.rect(lx - 1, int(by + 3 * k), 2, legs_y - int(by + 3 * k), leg ? b.c : b.d);
        }
        // Painted after the tail and the legs so that it hides where they join the body.
        s.ellipse(bx, by, 8 * k, 4.5f * k, b.c);
        s.ellipse(bx + 1, by + 2 * k, 6 * k, 2 * k, b.l);
        // Head.
        float hx = bx - 8 * k, hy = by - 3 * k;
        s.ellipse(hx, hy, 4 * k, 3.5f * k, b.c);
        s.ellipse(hx - 3.5f * k, hy + 1.2f * k, 2.2f * k, 1.6f * k, b.l); // snout
        s.set(int(hx - 5.5f * k), int(hy + 0.5f * k), BLACK);
        s.ellipse(hx + 1.5f * k, hy - 3.5f * k, 1.2f * k, 1.8f * k, rat ? b.accent : b.d); // ear
        s.set(int(hx - 1), int(hy - 1), b.eye);
        if (b.horns) s.line(int(hx), int(hy - 3 * k), int(hx - 2 * k), int(hy - 6 * k), BONE_L);
    } else {
        // Seen end-on a beast is narrow: draw it larger so it holds its frame as the side view does.
        k *= 1.3f;
        bool front = f == Facing::DOWN;
        // The body below has a vertical radius of 6 * k, so its lower edge lands on 25 whatever k
        // is.
        float by = 25 - 6 * k;
        for (int leg = 0; leg < 2; ++leg) {
            // Walking towards or away from the viewer shows as one foot lifted by a row. At swing
            // 2 the right leg is a pixel shorter, at -2 the left one, and at 0 both stand.
            int up = (leg ? swing : -swing) > 0 ? 1 : 0;
            s.rect(int(16 + (leg ? 3 : -5) * k), int(by + 2 * k), 2, 25 - int(by + 2 * k) - up, b.d);
        }
        s.ellipse(16, by, 5.5f * k, 6 * k, b.c);
        // Head, muzzle and ears are painted over the body in this order, so later parts cover
        // earlier ones.
        if (front) {
            float hy = by - 4 * k;
            s.ellipse(16, hy, 4.5f * k, 4 * k, b.c);
            s.ellipse(16, hy + 2 * k, 2.5f * k, 1.8f * k, b.l);
            s.set(16, int(hy + 1.5f * k), BLACK);
            s.set(int(16 - 2 * k), int(hy - 1), b.eye);
            s.set(int(16 + 2 * k) - 1, int(hy - 1), b.eye);
            s.ellipse(16 - 3.5f * k, hy - 4 * k, 1.3f * k, 1.8f * k, rat ? b.accent : b.d);
            s.ellipse(16 + 3.5f * k, hy - 4 * k, 1.3f * k, 1.8f * k, rat ? b.accent : b.d);
            if (b.horns) {
                s.line(int(16 - 3 * k), int(hy - 3 * k), int(16 - 5 * k), int(hy - 7 * k), BONE_L);
                s.line(int(16 + 3 * k), int(hy - 3 * k), int(16 + 5 * k), int(hy - 7 * k), BONE_L);
            }
        } else {
            // Seen from behind: back of the head with both ears, the spine and the tail.
            float hy = by - 5 * k;
            // From behind, the ears go in before the head, which hides their lower part. In the
            // front view they are painted after it and stay whole.
            s.ellipse(16 - 3.2f * k, hy - 3 * k, 1.4f * k, 2 * k, rat ? b.accent : b.d);
            s.ellipse(16 + 3.2f * k, hy - 3 * k, 1.4f * k, 2 * k, rat ? b.accent : b.d);
            s.ellipse(16, hy, 4 * k, 3.3f * k, b.c);
            s.ellipse(16, hy - 1, 2.5f * k, 1.5f * k, b.l);
            s.line(16, int(by - 3 * k), 16, int(by + 3 * k), b.d);
            if (rat) {
                s.line(16, int(by + 5 * k), 16 + swing, 28, b.accent);
            } else {
                // Two lines one column apart make the tail two pixels thick; the light pixel marks
                // its tip. A rat has a single thin line instead.
                s.line(16, int(by + 3 * k), 17 + swing, int(by + 8 * k), b.c);
                s.line(17, int(by + 3 * k), 18 + swing, int(by + 8 * k), b.c);
                s.set(18 + swing, int(by + 8 * k), b.l);
            }
        }
    }
}

// Four pairs of two-part legs go in first, and the body is painted over their roots. The legs are
// the same for every facing; only body and head change.
void draw_spider(Image& s, const Beast& b, Facing f, float t) {
    float k = 1.2f;
    int sw = int(std::lround(std::sin(t) * 1.5f));
    float cx = 16, cy = 21 - 2 * k;
    for (int i = 0; i < 4; ++i) {
        // Neighbouring legs move in opposite directions, and the right side uses -o where the left
        // uses +o, so the two legs of a pair are also out of step.
        int o = (i % 2 ? sw : -sw);
        // With cy at 18.6 the four pairs leave the body at rows 16, 18, 19 and 21, the fractions
        // being cut off.
        int y0 = int(cy - 2 + i * 1.5f);
        s.line(int(cx - 3), y0, int(cx - 8 * k), y0 - 3 + o, b.d);
        // Starts at the knee where the previous line ended; change both together or the leg
        // breaks.
        s.line(int(cx - 8 * k), y0 - 3 + o, int(cx - 10 * k), y0 + 3 + o, b.d);
        s.line(int(cx + 3), y0, int(cx + 8 * k), y0 - 3 - o, b.d);
        s.line(int(cx + 8 * k), y0 - 3 - o, int(cx + 10 * k), y0 + 3 - o, b.d);
    }
    // Seen from behind, the large shape is centred and no eyes are drawn.
    if (f == Facing::UP) {
        s.ellipse(cx, cy - 1, 6 * k, 5 * k, b.c);
        s.ellipse(cx, cy - 2, 3 * k, 2.5f * k, b.l);
        s.ellipse(cx, cy + 4 * k, 3 * k, 2.5f * k, b.d);
    } else {
        s.ellipse(cx, cy - 3 * k, 5.5f * k, 4.5f * k, b.c); // abdomen behind
        s.ellipse(cx - 1, cy - 4 * k, 2.5f * k, 2 * k, b.l);
        // The head is painted over the abdomen. In the side view it moves 5 * k, or 6 pixels, to
        // the left; from the front it sits lower, towards the viewer.
        float hx = f == Facing::LEFT ? cx - 5 * k : cx, hy = f == Facing::LEFT ? cy + 1 : cy + 2 * k;
        s.ellipse(hx, hy, 3.2f * k, 2.6f * k, b.d);
        s.set(int(hx - 1), int(hy - 1), b.eye);
        // In the side view the second eye goes ahead of the first; from the front it goes to the
        // other side of the centre.
        s.set(int(hx + (f == Facing::LEFT ? -2 : 1)), int(hy - 1), b.eye);
        s.set(int(hx), int(hy), b.eye);
    }
}

// Uses fixed pixel positions without a scale factor. The side view is complete in itself and
// returns early; front and back share the code after it, with claws and tail changing ends.
void draw_scorpion(Image& s, const Beast& b, Facing f, float t) {
    int sw = int(std::lround(std::sin(t) * 1.5f));
    if (f == Facing::LEFT) {
        // Legs under a long body, claws reaching forward, the tail arching over the back.
        for (int i = 0; i < 3; ++i) {
            // Three leg groups at columns 13, 17 and 21. In each, the two lines swing apart or
            // together because one adds o and the other subtracts it.
            int x = 13 + i * 4, o = (i % 2 ? sw : -sw);
            s.line(x, 21, x - 2 + o, 25, b.d);
            s.line(x + 1, 21, x + 2 - o, 25, b.d);
        }
        s.ellipse(17, 20, 7, 3, b.c);
        s.ellipse(16, 19, 4, 1.5f, b.l);
        // Only the wrist end of the arm moves, by one row at most (sw / 2); the claw itself stays
        // in place.
        s.line(10, 20, 6, 18 + sw / 2, b.c);
        s.ellipse(4.5f, 17.5f, 2.5f, 1.8f, b.c);
        s.set(2, 17, b.d), s.set(2, 19, b.d);
        // Disc centres from the root of the tail to its end, rising behind the body and bending
        // forward. The stinger is then hung from the last one, so moving that point means moving
        // the stinger as well.
        const int tail[][2] = { { 24, 19 }, { 27, 16 }, { 28, 12 }, { 27, 9 }, { 24, 7 } };
        for (auto& p : tail)
            s.ellipse(float(p[0]), float(p[1]), 1.8f, 1.8f, b.c);
        s.line(22, 7, 21, 9, BLACK);
        s.set(21, 10, RED_L);
        s.set(11, 19, b.eye);
        return;
    }
    bool front = f == Facing::DOWN;
    for (int side = -1; side <= 1; side += 2)
        for (int i = 0; i < 3; ++i) {
            // Multiplying by side gives the left and right legs of one row opposite swings; the
            // row index alternates the direction again.
            int y = 16 + i * 3, o = (i % 2 ? sw : -sw) * side;
            s.line(16 + side * 4, y, 16 + side * 10, y + 2 + o, b.d);
        }
    s.ellipse(16, 18, 5, 6, b.c);
    s.ellipse(15, 16, 2.5f, 3, b.l);
    // Claws at the front, the tail at the back; seen from behind the tail rises towards us.
    int cy = front ? 25 : 12;
    for (int side = -1; side <= 1; side += 2) {
        s.line(16 + side * 3, front ? 22 : 14, 16 + side * 7, cy, b.c);
        s.ellipse(16 + side * 7.5f, float(cy), 2.2f, 1.8f, b.c);
    }
    int ty = front ? 10 : 24;
    // From the front the discs climb through rows 12, 10, 8 and 6; from behind they descend from
    // 22 in steps of 1.5. Each is 5 percent darker than the one before.
    for (int i = 0; i < 4; ++i)
        s.ellipse(16, float(front ? 12 - i * 2 : 22 + i * 1.5f), 1.8f, 1.5f, shade(b.c, 1.0f - i * 0.05f));
    s.set(16, front ? 4 : ty + 4, RED_L);
    if (front) s.set(15, 21, b.eye), s.set(17, 21, b.eye);
}

void draw_blob(Image& s, const Beast& b, Facing f, float t) {
    float k = 1.3f;
    float squash = std::sin(t) * 1.2f;
    // Width and height change in opposite directions, so the blob seems to keep its volume. At
    // rest the radii are 9.1 and 7.8; at full squash they are 10.66 and 6.24.
    float rx = (7 + squash) * k, ry = (6 - squash) * k;
    // Derived from ry so that the underside stays at 25 while the blob stretches; a fixed centre
    // would make it lift off or sink.
    float cy = 25 - ry;
    s.ellipse(16, cy, rx, ry, b.c);
    // A dark band low down and a light spot at the upper left follow the light direction used by
    // rim_light.
    s.ellipse(16, cy + ry * 0.55f, rx * 0.9f, ry * 0.4f, b.d);
    s.ellipse(13, cy - ry * 0.45f, rx * 0.3f, ry * 0.25f, b.l);
    s.set(12, int(cy - ry * 0.5f), WHITE);
    // The back view has no face, so UP falls through both tests.
    if (f == Facing::DOWN) {
        s.rect(13, int(cy - 1), 2, 2, b.eye);
        s.rect(18, int(cy - 1), 2, 2, b.eye);
        s.rect(14, int(cy + 2), 4, 1, shade(b.d, 0.7f));
    } else if (f == Facing::LEFT) {
        s.rect(11, int(cy - 1), 2, 2, b.eye);
    }
}

void draw_dragon(Image& s, const Beast& b, Facing f, float t) {
    // Uses 2t, so the wings go through two beats in the time the legs, driven by sw, take for one
    // swing.
    float flap = std::sin(t * 2) * 2.5f;
    int sw = int(std::lround(std::sin(t) * 1.5f));
    if (f == Facing::LEFT) {
        // Wing behind, tail, body, neck and head.
        for (int i = 0; i < 7; ++i)
            s.line(18, 15, 26 - i, int(3 + flap + i * 1.5f), b.d);
        // The bright front edge goes over the fan of dark lines that makes up the wing; painted
        // earlier it would be partly covered.
        s.line(18, 15, 27, int(2 + flap), b.l);
        s.line(22, 20, 30, 16 + sw, b.c);
        // The coloured tip begins where the tail ends, and both carry sw so that they stay joined.
        s.line(30, 16 + sw, 31, 13 + sw, b.accent);
        // The two legs move by +sw and -sw, so they close and part in turn.
        s.rect(12 + sw, 20, 3, 5, b.d);
        s.rect(20 - sw, 20, 3, 5, b.d);
        s.ellipse(17, 18, 7, 4.5f, b.c);
        s.ellipse(17, 20, 5, 2, b.accent);
        // Three neighbouring lines make a thick neck from the shoulders to the head, which is
        // painted next and covers their upper ends.
        s.line(11, 16, 7, 10, b.c);
        s.line(12, 16, 8, 10, b.c);
        s.line(10, 16, 6, 11, b.c);
        s.ellipse(5, 9, 3.5f, 2.6f, b.c);
        s.ellipse(2.5f, 10, 2.2f, 1.4f, b.l);
        s.set(5, 8, b.eye);
        s.line(6, 7, 9, 4, BONE_L);
        s.set(1, 10, BLACK);
    } else {
        bool front = f == Facing::DOWN;
        // Wings on both sides.
        for (int side = -1; side <= 1; side += 2) {
            // Six lines from the shoulder fill the wing. Each tip lies one column further in and
            // 1.6 rows lower than the last; on the right they run from column 30 to 25.
            for (int i = 0; i < 6; ++i)
                s.line(16 + side * 4, 14, 16 + side * (14 - i), int(4 + flap + i * 1.6f), b.d);
            s.line(16 + side * 4, 14, 16 + side * 15, int(3 + flap), b.l);
        }
        // The comparison counts as 0 or 1, so the leg is raised by one row while sw is positive;
        // the other leg rises while it is negative.
        s.rect(11, 20 - (sw > 0), 3, 5, b.d);
        s.rect(18, 20 - (sw < 0), 3, 5, b.d);
        s.ellipse(16, 18, 6, 5.5f, b.c);
        if (front) {
            s.ellipse(16, 19, 3.5f, 4, b.accent);
            s.ellipse(16, 9, 4, 3.5f, b.c);
            s.ellipse(16, 11.5f, 2.5f, 1.5f, b.l);
            s.set(14, 8, b.eye);
            s.set(18, 8, b.eye);
            s.line(13, 6, 11, 2, BONE_L);
            s.line(19, 6, 21, 2, BONE_L);
            s.set(15, 12, BLACK);
            s.set(17, 12, BLACK);
        } else {
            s.line(16, 22, 16 + sw, 28, b.c);
            s.ellipse(16, 10, 3.5f, 3, b.d);
            s.line(14, 8, 12, 4, BONE_L);
            s.line(18, 8, 20, 4, BONE_L);
            // Marks the spine at rows 13, 16 and 19.
            for (int y = 13; y < 22; y += 3)
                s.set(16, y, b.accent);
        }
    }
}

// Draws plain birds and harpies. The wings are common to both and go in first, so that either body
// covers their roots.
void draw_bird(Image& s, const Beast& b, Facing f, float t) {
    float flap = std::sin(t * 2) * 4;
    float hover = std::sin(t) * 1.0f;
    // Nearly every part is placed relative to cy, so the whole creature rises and sinks together
    // by up to one pixel.
    float cy = 15 + hover;
    bool harpy = b.horns;
    for (int side = -1; side <= 1; side += 2) {
        // The side view shows one wing, on the trailing side.
        if (f == Facing::LEFT && side < 0) continue;
        // Five lines make the wing, alternating main and dark shade to look like feathers. On the
        // right their tips run from column 29 to 25, each 1.2 rows lower than the last.
        for (int i = 0; i < 5; ++i)
            s.line(16 + side * 2, int(cy), 16 + side * (13 - i), int(cy - 4 + flap + i * 1.2f),
                   i % 2 ? b.d : b.c);
        s.line(16 + side * 2, int(cy - 1), 16 + side * 13, int(cy - 5 + flap), b.l);
    }
    if (harpy) {
        // A woman's head and body with feathered wings and talons.
        s.ellipse(16, cy + 2, 3.5f, 5, b.c);
        s.rect(14, int(cy + 7), 1, 3, GOLD_D);
        s.rect(17, int(cy + 7), 1, 3, GOLD_D);
        s.ellipse(16, cy - 5, 3, 3, SKIN);
        // Hair is one block over the brow and a strip down each side; the face between them stays
        // free.
        s.rect(13, int(cy - 9), 7, 3, rgb(0x8c2c1c));
        s.rect(13, int(cy - 7), 1, 6, rgb(0x8c2c1c));
        s.rect(19, int(cy - 7), 1, 6, rgb(0x8c2c1c));
        if (f == Facing::DOWN) {
            s.set(15, int(cy - 5), INK);
            s.set(17, int(cy - 5), INK);
        } else if (f == Facing::LEFT) {
            s.set(14, int(cy - 5), INK);
        } else {
            // From behind the hair covers the whole face, so no eyes are painted in this case.
            s.rect(14, int(cy - 8), 5, 6, rgb(0x8c2c1c));
        }
    } else {
        s.ellipse(16, cy + 1, 4, 4.5f, b.c);
        s.ellipse(16, cy + 2, 2.5f, 3, b.l);
        // The side view pushes the head three columns forward, and the beak is set three more
        // columns ahead of it.
        float hx = f == Facing::LEFT ? 13.0f : 16.0f;
        s.ellipse(hx, cy - 4, 3, 2.8f, b.c);
        if (f != Facing::UP) {
            s.set(int(hx - 1), int(cy - 5), b.eye);
            if (f == Facing::DOWN) s.set(int(hx + 1), int(cy - 5), b.eye);
            s.set(int(hx - (f == Facing::LEFT ? 3 : 0)), int(cy - 3), GOLD);
        }
        s.rect(14, int(cy + 5), 1, 3, GOLD_D);
        s.rect(17, int(cy + 5), 1, 3, GOLD_D);
    }
}

// Builds each wing column by column from a computed top and bottom row, unlike the bird's fan of
// lines. Body and head follow and hide the wing roots.
void draw_bat(Image& s, const Beast& b, Facing f, float t) {
    float flap = std::sin(t * 2);
    float cy = 13 + std::sin(t) * 1.5f;
    // Between -4 and 4 rows; positive values raise the wing tips.
    int up = int(std::lround(flap * 4));
    // Membrane wings on finger bones, scalloped at the trailing edge.
    for (int side = -1; side <= 1; side += 2) {
        if (f == Facing::LEFT && side < 0) continue;
        int wx = 16 + side * 2;
        for (int i = 0; i <= 12; ++i) {
            int x = wx + side * i;
            // up * i / 12 grows outward from the body, so the wing tilts about its root. The last
            // term arches the upper edge: with cy at 13 and up at 0, column 4 starts at row 9,
            // column 6 at row 8 and column 8 at row 10.
            int top = int(cy) - 2 - up * i / 12 - (i > 6 ? (12 - i) / 3 : i / 2);
            // Every fourth column is cut three rows shorter, which makes the scallops. With cy at
            // 13 and up at 0, column 6 reaches row 15 but column 4 only row 12. The same i % 4
            // test colours these columns as bones.
            int bottom = int(cy) + 3 - up * i / 12 - (i % 4 == 0 ? 3 : 0) - i / 4;
            for (int y = top; y <= bottom; ++y)
                s.set(x, y, (i % 4 == 0) ? b.l : b.d);
        }
    }
    s.ellipse(16, cy + 1, 3.2f, 4, b.c);
    s.ellipse(16, cy - 3.5f, 2.8f, 2.5f, b.c);
    s.rect(14, int(cy) - 7, 1, 3, b.c); // ears
    s.rect(18, int(cy) - 7, 1, 3, b.c);
    if (f == Facing::DOWN) {
        s.set(15, int(cy) - 4, b.eye);
        s.set(17, int(cy) - 4, b.eye);
        s.set(15, int(cy) - 2, WHITE);
        s.set(17, int(cy) - 2, WHITE);
    } else if (f == Facing::LEFT) {
        s.set(14, int(cy) - 4, b.eye);
    }
    s.rect(15, int(cy) + 5, 1, 2, b.d);
    s.rect(17, int(cy) + 5, 1, 2, b.d);
}

void draw_tentacle(Image& s, const Beast& b, Facing f, float t) {
    float k = 1.0f;
    for (int i = 0; i < 6; ++i) {
        // Roots fall on columns 10, 12, 14, 17, 19 and 22, since the fraction is dropped when they
        // are drawn.
        float base = 10 + i * 2.4f;
        // Each arm lags its neighbour by 1.3 radians, so the wave runs along the row of arms
        // instead of moving them all at once.
        float wave = std::sin(t + i * 1.3f) * 2;
        // (i - 2.5) * 1.2 spreads the tips by -3 to +3 columns, outward from the middle.
        int x0 = int(base), x1 = int(base + (i - 2.5f) * 1.2f + wave);
        s.line(x0, 18, x1, 26, i % 2 ? b.c : b.d);
        s.line(x0 + 1, 18, x1 + 1, 26, i % 2 ? b.c : b.d);
        s.set(x1, 26, b.l);
    }
    // The arms start at row 18 and this ellipse reaches down to 20, so it must come after them to
    // cover their roots.
    s.ellipse(16, 12, 7 * k, 8 * k, b.c);
    s.ellipse(14, 8, 3 * k, 3 * k, b.l);
    if (f != Facing::UP) {
        int ex = f == Facing::LEFT ? 11 : 13;
        s.rect(ex, 14, 2, 2, b.eye);
        if (f == Facing::DOWN) s.rect(18, 14, 2, 2, b.eye);
        s.set(ex, 15, BLACK);
    } else {
        // With no face from behind, four dark spots in a zigzag on rows 9 and 10 mark the back.
        for (int i = 0; i < 4; ++i)
            s.set(13 + i * 2, 9 + i % 2, b.d);
    }
}

// Holds three drawings: the naga, which returns early, the side view of a plain snake stretched
// along the ground, and a coiled snake for front and back.
void draw_serpent(Image& s, const Beast& b, Facing f, float t) {
    if (b.torso) {
        // Coiled tail below, a woman's body rising from it.
        for (int i = 0; i < 3; ++i) {
            float x = 16 + std::sin(t + i) * 1.5f;
            // Three rings at rows 24, 21.8 and 19.6 with radii 8.5, 6.9 and 5.3 form a tapering
            // coil. The offset of one radian per ring makes them sway one after the other.
            s.ellipse(x, 24 - i * 2.2f, 8.5f - i * 1.6f, 2.2f, i % 2 ? b.c : b.d);
        }
        // The tail tip trails to the right when she faces left; otherwise it lies on the left,
        // away from the trident.
        int tip = f == Facing::LEFT ? 1 : -1;
        s.line(16 + tip * 8, 24, 16 + tip * 12, 21 + int(std::sin(t) * 2), b.c);
        Rgba skin = rgb(0x8cc4a4), hair = rgb(0x1c3c3c);
        int bob = int(std::lround(std::sin(t) * 0.8f));
        // The upper body, hair and trident are all placed from top, so they bob together by one
        // row while the coil stays on the ground.
        int top = 5 + bob;
        bool side = f == Facing::LEFT;
        s.rect(side ? 14 : 13, top + 7, side ? 5 : 6, 9, skin);
        s.rect(side ? 14 : 13, top + 9, side ? 5 : 6, 2, GOLD);
        s.rect(side ? 15 : 11, top + 8, 2, 6, skin);
        // The side view shows a single arm, so the second is painted for front and back only.
        if (!side) s.rect(19, top + 8, 2, 6, skin);
        // From behind the head is simply filled with the hair colour, and no eyes follow.
        s.rect(12, top, 7, 7, f == Facing::UP ? hair : skin);
        s.rect(11, top - 1, 9, 2, hair);
        s.rect(11, top, 1, 9, hair);
        s.rect(19, top, 1, 9, hair);
        if (f == Facing::DOWN)
            s.set(14, top + 3, INK), s.set(17, top + 3, INK);
        else if (side)
            s.set(13, top + 3, INK), s.rect(16, top, 3, 8, hair);
        // A trident.
        int tx = side ? 12 : 21;
        s.rect(tx, top - 2, 1, 18, GOLD_D);
        s.rect(tx - 1, top - 3, 3, 1, GOLD);
        s.set(tx - 1, top - 4, GOLD), s.set(tx + 1, top - 4, GOLD), s.set(tx, top - 5, GOLD_L);
        return;
    }
    if (f == Facing::LEFT) {
        for (int x = 24; x >= 9; --x) {
            // The sine depends on the column as well as on t, so the wave travels along the body.
            // One full bend takes about 10.5 columns.
            float y = 22 + std::sin(x * 0.6f + t) * 2;
            // Three rows thick, with a dark band at every column divisible by 3. The light pixel
            // after it replaces the lowest row as the belly.
            s.rect(x, int(y) - 1, 1, 3, x % 3 ? b.c : b.d);
            s.set(x, int(y) + 1, b.l);
        }
        s.ellipse(8, 17, 3, 2.4f, b.c);
        // The neck bridges the raised head and the body, which begins at column 9.
        s.rect(8, 18, 2, 4, b.c);
        s.set(7, 16, b.accent);
        s.line(4, 18, 3, 19, RED_L);
    } else {
        // Rings stack upward from row 24 to 16.5 while the radius shrinks from 5 to 2.9; the head
        // is then painted above the top one.
        for (int i = 0; i < 4; ++i) {
            float y = 24 - i * 2.5f;
            float x = 16 + std::sin(t + i) * 2.5f;
            s.ellipse(x, y, 5 - i * 0.7f, 1.8f, i % 2 ? b.c : b.d);
        }
        s.ellipse(16, 13, 3.5f, 3, b.c);
        s.ellipse(16, 14, 2, 1.2f, b.l);
        if (f == Facing::DOWN) {
            s.set(14, 12, b.accent);
            s.set(18, 12, b.accent);
            s.line(16, 16, 16, 18, RED_L);
        }
    }
}

void draw_ghost(Image& s, const Beast& b, Facing f, float t) {
    float hover = std::sin(t) * 1.5f;
    float cy = 14 + hover;
    s.ellipse(16, cy, 6, 6, b.c);
    s.rect(10, int(cy), 12, 7, b.c);
    for (int i = 0; i < 4; ++i) {
        int x = 10 + i * 3;
        // Each strip hangs 2 to 4 rows down. Four strips of 3 columns match the 12 columns of the
        // body above, and the offset by i makes the hem ripple.
        int len = 2 + int(std::lround(std::sin(t + i) + 1));
        s.rect(x, int(cy) + 7, 3, len, i % 2 ? b.d : b.c);
    }
    s.ellipse(14, cy - 3, 2.5f, 2, b.l);
    if (f == Facing::DOWN) {
        s.rect(13, int(cy - 1), 2, 3, b.eye);
        s.rect(18, int(cy - 1), 2, 3, b.eye);
        // The open mouth shows from the front only.
        s.ellipse(16.5f, cy + 4, 1.5f, 1.2f, b.eye);
    } else if (f == Facing::LEFT) {
        s.rect(11, int(cy - 1), 2, 3, b.eye);
    }
}

// Paints legs, trunk, arms and head, then roughens the fur. That last pass looks for pixels
// exactly equal to b.c, so it has to stay ahead of rim_light, which changes the edge colours.
void draw_ape(Image& s, const Beast& b, Facing f, float t) {
    int sw = int(std::lround(std::sin(t) * 1.5f));
    // The body rises one row while the legs are apart and settles when sw is 0.
    int bob = std::abs(sw) > 0 ? -1 : 0;
    bool side = f == Facing::LEFT;
    // Short bowed legs, a barrel chest, long arms hanging to the knees.
    if (side) {
        s.rect(14 + sw, 19, 3, 6, b.d), s.rect(17 - sw, 19, 3, 6, b.c);
        s.ellipse(16.5f, 15.0f + bob, 6.5f, 6.5f, b.c);
        s.rect(12 - sw, 13 + bob, 3, 10, b.d);
        // The hand uses the same sw and bob as the arm above it, which keeps them attached.
        s.ellipse(13.5f - sw, 23.0f + bob, 2, 1.5f, b.face);
        s.ellipse(13.5f, 7.5f + bob, 4, 3.5f, b.c);
        s.rect(10, 7 + bob, 4, 4, b.face);
        s.set(11, 8 + bob, b.eye);
    } else {
        s.rect(11, 19 - (sw > 0), 4, 6, b.d), s.rect(17, 19 - (sw < 0), 4, 6, b.d);
        s.ellipse(16, 15.0f + bob, 8, 7, b.c);
        // The arms move in opposite directions: with sw at 2 the left one hangs two rows lower and
        // the right one two rows higher.
        s.rect(5, 12 + sw + bob, 4, 11, b.d), s.rect(23, 12 - sw + bob, 4, 11, b.d);
        s.ellipse(7, 23.0f + sw + bob, 2.2f, 1.6f, b.face),
            s.ellipse(25, 23.0f - sw + bob, 2.2f, 1.6f, b.face);
        s.ellipse(16, 7.5f + bob, 4.5f, 4, b.c);
        if (f == Facing::DOWN) {
            s.rect(13, 7 + bob, 6, 4, b.face);
            s.set(14, 8 + bob, b.eye), s.set(17, 8 + bob, b.eye);
            s.rect(15, 10 + bob, 2, 1, shade(b.face, 0.7f));
            s.ellipse(16, 16.5f + bob, 3, 3, shade(b.c, 1.05f));
        }
    }
    // Shaggy fur: darker tufts dithered over the body.
    for (int y = 4; y < 26; ++y)
        for (int x = 3; x < 29; ++x)
            if (s.at(x, y) == b.c && bayer4(x, y) < 0.25f && cell_hash(x, y, 9) < 0.6f) s.set(x, y, b.d);
}

// Built from rectangles for a blocky look. Torso and head stay still; only the legs and arms move.
void draw_golem(Image& s, const Beast& b, Facing f, float t) {
    int sw = int(std::lround(std::sin(t) * 1.5f));
    float k = 1.0f;
    s.rect(11, 19 - (sw > 0), 4, 6, b.d);
    s.rect(17, 19 - (sw < 0), 4, 6, b.d);
    s.rect(9, 9, 14, 11, b.c);
    s.rect(10, 10, 5, 4, b.l);
    s.rect(5, 10 + sw, 4, 10, b.d);
    s.rect(23, 10 - sw, 4, 10, b.d);
    // The fist starts on the arm's last row and moves by the same sw, so no gap opens between
    // them.
    s.rect(5, 19 + sw, 4, 3, b.c);
    s.rect(23, 19 - sw, 4, 3, b.c);
    s.rect(12, int(4 / k), 8, 6, b.c);
    if (f == Facing::DOWN) {
        s.rect(13, 6, 2, 1, b.eye);
        s.rect(17, 6, 2, 1, b.eye);
        // A patch on the chest in the eye colour, visible from the front only.
        s.rect(15, 13, 2, 3, b.eye);
    } else if (f == Facing::LEFT) {
        s.rect(12, 6, 2, 1, b.eye);
    }
    for (int i = 0; i < 3; ++i)
        s.set(11 + i * 4, 16 - i, shade(b.d, 0.7f));
}
} // namespace

// Draws one step of the walk cycle. Humanoids come from person_frame and get horns, ears and
// scaling here; the other bodies are painted, mirrored if needed, lit, outlined and set on a
// shadow.
Image monster_frame(const std::string& words, Facing facing, int phase, int frames) {
    Beast b = beast_for(words);
    if (b.body == Body::HUMANOID) {
        Image f = person_frame(b.look, facing, phase, frames);
        if (b.horns) {
            bool flip = facing == Facing::RIGHT;
            // The horns get an image of their own so that outline surrounds just them; run on the
            // whole figure it would add a second border.
            Image h(FIGURE_FRAME, FIGURE_FRAME);
            h.rect(12, 3, 1, 2, BONE_L), h.rect(11, 2, 1, 2, BONE_L);
            h.rect(19, 3, 1, 2, BONE_L), h.rect(20, 2, 1, 2, BONE_L);
            if (flip) h = h.flipped_x();
            h.outline(INK);
            // Horns go over the finished figure, unlike the ears below, which go under it.
            f.blit(h, 0, 0);
        }
        if (b.ears) {
            bool flip = facing == Facing::RIGHT;
            Image h(FIGURE_FRAME, FIGURE_FRAME);
            Rgba skin = b.look.skin;
            if (facing == Facing::LEFT || facing == Facing::RIGHT) {
                // A side view shows one ear, on the back of the head. It is drawn for LEFT and
                // mirrored for RIGHT.
                h.rect(19, 8, 2, 2, skin), h.set(21, 7, skin);
            } else {
                h.rect(11, 8, 2, 2, skin), h.set(10, 7, skin);
                h.rect(20, 8, 2, 2, skin), h.set(22, 7, skin);
            }
            if (flip) h = h.flipped_x();
            h.outline(INK);
            Image under = h;
            under.blit(f, 0, 0); // ears sit behind the head
            f = under;
        }
        {
            // People fill more of a monster's frame; the table's sprite_scale sets their size.
            float fill = std::min(1.25f, 1.15f * b.size);
            int nw = int(FIGURE_FRAME * fill);
            Image big = f.resized(nw, nw);
            Image out(FIGURE_FRAME, FIGURE_FRAME);
            // Centres the figure sideways and keeps row 25 in place. At 1.25 that row would move
            // to 31.25, so the picture is shifted by -6; at 0.92 it is shifted by 2. What falls
            // outside the frame is clipped.
            out.blit(big, (FIGURE_FRAME - nw) / 2, int(std::lround(25 - 25 * fill)));
            return out;
        }
        return f;
    }
    bool flip = facing == Facing::RIGHT;
    // The routines have no case for RIGHT, so they are asked for LEFT and the result is mirrored
    // below.
    Facing draw = flip ? Facing::LEFT : facing;
    // One full turn is spread over the frames. Phase equal to frames would repeat phase 0, so the
    // cycle closes without a doubled frame. A single frame uses the rest pose at t = 0.
    float t = frames > 1 ? 2 * PI * phase / frames : 0.0f;
    Image s(FIGURE_FRAME, FIGURE_FRAME);
    switch (b.body) {
    case Body::QUAD:
        draw_quad(s, b, draw, t, false);
        break;
    case Body::RAT:
        draw_quad(s, b, draw, t, true);
        break;
    case Body::SPIDER:
        draw_spider(s, b, draw, t);
        break;
    case Body::SCORPION:
        draw_scorpion(s, b, draw, t);
        break;
    case Body::BLOB:
        draw_blob(s, b, draw, t);
        break;
    case Body::DRAGON:
        draw_dragon(s, b, draw, t);
        break;
    case Body::BIRD:
        draw_bird(s, b, draw, t);
        break;
    case Body::BAT:
        draw_bat(s, b, draw, t);
        break;
    case Body::TENTACLE:
        draw_tentacle(s, b, draw, t);
        break;
    case Body::SERPENT:
        draw_serpent(s, b, draw, t);
        break;
    case Body::GHOST:
        draw_ghost(s, b, draw, t);
        break;
    case Body::GOLEM:
        draw_golem(s, b, draw, t);
        break;
    case Body::APE:
        draw_ape(s, b, draw, t);
        break;
    // Already returned above; the case completes the list of enum values.
    case Body::HUMANOID:
        break;
    }
    // Mirroring must come before the edge light: done later, it would put the light of
    // right-facing monsters at the top right.
    if (flip) s = s.flipped_x();
    // Goes before outline, because it looks for pixels next to empty ones. Once the outline
    // stands, those would be the outline itself.
    s.rim_light(1.15f, 0.8f);
    s.outline(INK);
    // The shadow goes on a fresh image and the creature over it, so the shadow is neither lit nor
    // outlined.
    Image f(FIGURE_FRAME, FIGURE_FRAME);
    float shadow_w = b.body == Body::DRAGON ? 9.0f : (b.body == Body::GOLEM ? 8.0f : 6.0f);
    // The half-width is 9 for a dragon, 8 for a golem and 6 otherwise, times the size up to 1.3. A
    // bear at 1.25 gets 7.5.
    f.ellipse(16, 25.5f, shadow_w * std::min(b.size, 1.3f), 1.6f, SHADOW);
    f.blit(s, 0, 0);
    return f;
}

// Each row is one facing and each column one phase of a cycle of hframes steps. row_facing must
// hold at least vframes entries, as it is read without a length check.
Image monster_sheet(const std::string& words, int hframes, int vframes, const Facing* row_facing) {
    Image sheet(hframes * FIGURE_FRAME, vframes * FIGURE_FRAME);
    for (int row = 0; row < vframes; ++row)
        for (int col = 0; col < hframes; ++col)
            sheet.blit(monster_frame(words, row_facing[row], col, hframes), col * FIGURE_FRAME,
                       row * FIGURE_FRAME);
    return sheet;
}

} // namespace artgen
