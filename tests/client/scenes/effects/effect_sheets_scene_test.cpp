// Contact sheets of the spell visuals, for a person to judge: one picture per family, each effect
// in a cell of its own over the village's real tiles beside a character, captured at mid-life
// (each is started so that its mid-life falls on the frame taken) and labelled. Saved to
// build/artifacts/effects_*.png.
#include "client/scenes/effects/effect_builders.hpp"
#include "effects_fixture.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/label_2d.hpp"
#include "engine/render/viewport.hpp"
#include "support/player_probe.hpp"
#include "support/world_probe.hpp"

#include <algorithm>

using vandor::PlayerProbe;

using namespace effects_test;
using vandor::WorldProbe;

namespace {

// Draws spell and monster attack effects on real map tiles and saves them as pictures for a person
// to compare. Each test builds a list of cells and hands it to sheet(), which sets a character and
// a label in every cell, staggers the starts so that all effects reach their chosen age together,
// and draws a single frame. That frame is saved whole and then cut into one picture per cell. The
// start functions run inside the frame loop, through the world's replay calls or the local
// player's own, and may add monsters as targets. The only automatic checks are that a renderer
// exists and that the sheet does not look blank.
struct Cell {
    std::string label;
    double mid; // seconds from its start to the picture
    // Called once, with the centre of the caster's tile in pixels and the same tile in map
    // coordinates. It runs later than the list is built, so the helpers that make cells capture
    // their arguments by value.
    std::function<void(Vec2 origin, Vec2i tile)> start;
};

// Holds one world per test. Each test calls sheet() once; a second call in the same world would
// spawn remote players under the same ids, from 1000 up.
class Sheets : public WorldFixture {
protected:
    // Set in the constructor because the base SetUp() runs after it.
    Sheets() { real_content = true; }
    void SetUp() override {
        WorldFixture::SetUp();
        // A fixed seed, set before the world is built, so that whatever draws from this generator
        // starts from the same state on every run.
        engine::rng().seed(26);
        // The entry data is put on the tree before build_fixed() makes the world. The local id 1
        // stays clear of the casters' ids from 1000 and the monsters' ids from 5001.
        tree->set_meta("net_world_enter",
                       Record { { "your_id", 1 }, { "class", "knight" }, { "name", "Ana" } });
        build_fixed("mapa_vandor", { 2, 58 });
        frames(2);
    }
    void TearDown() override {
        // The renderer is a member, so without this it would live on until the fixture's
        // destructor, after the base has torn the world down.
        renderer.reset();
        WorldFixture::TearDown();
    }

    // The grid of cells of `cell` tiles from tile (x0, y0); every cell gets a caster standing on its
    // origin (a third of the way across, in the middle), and the effect starts so that its mid-life
    // is now when the picture is taken.
    void sheet(const std::string& name, std::vector<Cell> cells, int cols, int cell, Vec2i at, float zoom) {
        // Rounds up so that a part-filled last row still gets its space: 14 cells in 4 columns
        // give (14 + 3) / 4 = 4 rows.
        const int rows = int(cells.size() + size_t(cols) - 1) / cols;
        std::vector<Vec2i> origins;
        for (size_t i = 0; i < cells.size(); ++i) {
            // Whole-tile arithmetic. With 8-tile cells the caster stands 2 tiles across and 4
            // down, which leaves room on the right for a target 4 tiles away. Cell 5 of a 4-column
            // sheet at (8, 8) is column 1, row 1, so its origin is tile (18, 20).
            const Vec2i o { at.x + int(i % size_t(cols)) * cell + cell / 3,
                            at.y + int(i / size_t(cols)) * cell + cell / 2 };
            origins.push_back(o);
            // A remote player, not the local one, stands in each cell, so that caster_at() can
            // find it by position and markers can be hung on it. The class changes with the index,
            // so neighbours in a row look different.
            world->spawn_remote_player(Record { { "id", 1000 + int(i) },
                                                { "name", "" },
                                                { "class", i % 3 == 0   ? "knight"
                                                           : i % 3 == 1 ? "sorcerer"
                                                                        : "paladin" },
                                                { "x", o.x },
                                                { "y", o.y } });
            auto* label = world->entities()->add<engine::Label2D>("SheetLabel");
            label->set_text(cells[i].label);
            // The text is set zoom times larger and scaled down by the same factor, so the
            // camera's zoom brings it back to its set size without blurring: at zoom 3, a size of
            // 24 takes 8 world pixels and 24 on the picture. The outline is handled the same way.
            label->set_font_size(int(8 * zoom));
            label->set_scale({ 1 / zoom, 1 / zoom });
            label->set_color({ 1, 1, 1 });
            label->set_outline_color({ 0, 0, 0, 1 });
            label->set_outline_size(int(zoom));
            label->set_h_align(engine::HAlign::Left);
            label->set_v_align(engine::VAlign::Top);
            label->set_z_index(40);
            // The cell's top left corner in pixels, 16 to a tile, plus a small margin.
            label->set_position(Vec2 { float(at.x + int(i % size_t(cols)) * cell),
                                       float(at.y + int(i / size_t(cols)) * cell) } *
                                    16 +
                                Vec2 { 3, 2 });
        }
        frames(3); // the characters' pictures
        // The effect with the largest mid starts on the first pass, and the others wait for the
        // difference.
        double longest = 0;
        for (const Cell& c : cells)
            longest = std::max(longest, c.mid);
        std::vector<bool> started(cells.size(), false);
        // Half a step of slack keeps the pass at t = longest despite rounding in the sum. With
        // mids of 0.25 and 0.12, passes 0 to 15 run; the first effect starts on pass 0 and the
        // second on pass 8, the first with t at least 0.13. They end 16 and 8 frames old, about
        // 0.27 and 0.13 s, so an age can overshoot its mid by up to about a frame.
        for (double t = 0; t < longest + DT / 2; t += DT) {
            for (size_t i = 0; i < cells.size(); ++i)
                if (!started[i] && t + 1e-9 >= longest - cells[i].mid) {
                    // Marked so that later passes, which also meet the time condition, do not
                    // start it again.
                    started[i] = true;
                    cells[i].start(centre(origins[i]), origins[i]);
                }
            // Runs after the starts, so an effect already gets a frame in the pass that creates
            // it.
            frame(DT);
        }
        // The picture covers the grid exactly: 4 by 4 cells of 8 tiles at zoom 3 make 1536 by 1536
        // pixels. The cutting below depends on this.
        const Vec2 size = Vec2 { float(cols * cell), float(rows * cell) } * (16 * zoom);
        renderer = engine::Renderer::create_headless(int(size.x), int(size.y));
        ASSERT_NE(renderer, nullptr);
        engine::viewport().set_pixel_size(size);
        auto* cam = world->add<engine::Camera2D>("SheetCamera");
        cam->set_zoom({ zoom, zoom });
        // The middle of the grid: its corner in pixels plus half its size, hence 8 per tile and
        // not 16. For a 32 by 32 tile grid at (8, 8) that is 128 + 256 = 384 on both axes.
        cam->set_position(Vec2 { float(at.x), float(at.y) } * 16 +
                          Vec2 { float(cols * cell), float(rows * cell) } * 8);
        cam->make_current();
        // The interface layer would cover the cells on the left.
        if (auto* ui = dynamic_cast<engine::CanvasLayer*>(world->find_child("GameUI"))) ui->hide();
        // No frame is advanced after the loop, so the camera and renderer setup does not age the
        // effects.
        renderer->draw_frame(*tree);
        // An expectation, not an assertion, so the single cells are still written when the sheet
        // looks blank.
        EXPECT_GT(save_screenshot(*renderer, "effects_" + name + ".png", 4), 60u) << name << " looks blank";
        // Each cell on its own too, to look at closely.
        const engine::Image all = renderer->read_pixels();
        // A cell's edge in picture pixels: 8 tiles at zoom 3 give 384, 6 tiles at zoom 2 give 192.
        const int side = int(float(cell * 16) * zoom);
        fs::create_directories(std::string(VANDOR_ARTIFACTS_DIR) + "/effects_cells");
        for (size_t i = 0; i < cells.size(); ++i) {
            engine::Image one(side, side);
            const int x0 = int(i % size_t(cols)) * side, y0 = int(i / size_t(cols)) * side;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    one.set_pixel_rgba8(x, y, all.get_pixel_rgba8(x0 + x, y0 + y));
            // Files are numbered by place in the list, so a cell inserted in the middle renumbers
            // those after it.
            one.save_png(std::string(VANDOR_ARTIFACTS_DIR) + "/effects_cells/" + name + "_" +
                         std::to_string(i) + ".png");
        }
    }

    static constexpr double DT = 1.0 / 60.0;
    static Vec2 centre(Vec2i t) { return vandor::cell_center(t); }
    // Finds the character that sheet() placed on a cell's origin. The result is null if what is
    // found there is not a remote player, so pass the origin itself.
    vandor::RemotePlayer* caster_at(Vec2 p) const {
        return dynamic_cast<vandor::RemotePlayer*>(WorldProbe(world)._find_player_at(p));
    }
    vandor::Enemy* monster(Vec2i tile, const std::string& type = "rat") {
        // The id is raised first and then used for the lookup, so each call returns the monster it
        // has just asked for; the first id is 5001.
        world->spawn_server_monster(
            Record { { "id", ++_ids }, { "mtype", type }, { "x", tile.x }, { "y", tile.y } });
        return world->get_server_monster(_ids);
    }
    int _ids { 5000 };
    std::unique_ptr<engine::Renderer> renderer;
};

} // namespace

TEST_F(Sheets, ProjectilesAndImpacts) {
    World* w = world;
    const Vec2 e { 64, 0 };
    // Times a shot for the middle of its flight: half of 64 px at the given speed, so 0.08 s for
    // 400 px/s. The speed serves only this sum and is not passed to the shot, so it has to match
    // the effect's own. The target stands 4 tiles to the right, which is the same 64 px.
    auto shot = [&](const char* label, float speed, std::function<void(Vec2, Vec2)> fire) {
        return Cell { label, 0.5 * 64 / speed, [this, fire](Vec2 o, Vec2i t) {
                         monster(t + Vec2i { 4, 0 });
                         fire(o, o + Vec2 { 64, 0 });
                     } };
    };
    std::vector<Cell> cells = {
        shot("arrow", 400, [w](Vec2 a, Vec2 b) { WorldProbe(w)._fx_proj_arrow(a, b); }),
        { "magic bolt", 0.11, [w, e](Vec2 o, Vec2i) { WorldProbe(w)._fx_proj_magic_bolt(o, o + e); } },
        shot("fire bolt", 380, [w](Vec2 a, Vec2 b) { WorldProbe(w)._fx_proj_fire_bolt(a, b); }),
        shot("holy arrow (local)", 420,
             [this](Vec2 a, Vec2 b) {
                 // The local call takes only a target, so the player is first moved to the cell's
                 // origin. All the local cells share this one player: the shorter the mid, the
                 // later the start, so the holy arrow (about 0.076 s) takes the player after the
                 // nature blast (0.1 s).
                 world->player()->set_position(a);
                 PlayerProbe::spawn_holy_arrow(*world->player(), b);
             }),
        shot("purify ray", 520, [w](Vec2 a, Vec2 b) { WorldProbe(w)._fx_proj_purify_ray(a, b); }),
        shot("ice bolt", 380, [w](Vec2 a, Vec2 b) { WorldProbe(w)._fx_proj_ice_bolt(a, b); }),
        shot("ice bolt (local, trail)", 380,
             [this](Vec2 a, Vec2 b) {
                 world->player()->set_position(a);
                 PlayerProbe::spawn_ice_bolt(*world->player(), b);
             }),
        shot("death bolt (local)", 350,
             [this](Vec2 a, Vec2 b) {
                 world->player()->set_position(a);
                 PlayerProbe::spawn_death_bolt(*world->player(), b);
             }),
        shot("nature blast (local)", 320,
             [this](Vec2 a, Vec2 b) {
                 world->player()->set_position(a);
                 PlayerProbe::spawn_nature_blast(*world->player(), b);
             }),
        shot("arcane missile", 380, [w](Vec2 a, Vec2 b) { WorldProbe(w)._fx_arcane_missile(a, b, 112); }),
        { "ice shatter", 0.2, [w, e](Vec2 o, Vec2i) { WorldProbe(w)._fx_ice_shatter(o + e * 0.5f); } },
        { "death burst", 0.25, [w, e](Vec2 o, Vec2i) { WorldProbe(w)._fx_death_burst(o + e * 0.5f); } },
        { "purify burst", 0.12, [w, e](Vec2 o, Vec2i) { WorldProbe(w)._fx_purify_burst(o + e * 0.5f); } },
        { "arcane burst", 0.25,
          [w, e](Vec2 o, Vec2i) { WorldProbe(w)._fx_arcane_burst(o + e * 0.5f, 112); } },
    };
    sheet("projectiles", std::move(cells), 4, 8, { 8, 8 }, 3.0f);
}

TEST_F(Sheets, MonsterAttacks) {
    World* w = world;
    // The attack runs from the monster on the right to the caster on the left, opposite to the
    // player's shots. The explosion's time below is the flight plus a little: 64 / 300 + 0.1,
    // about 0.31 s, so the same fireball call is caught after it lands.
    auto attack = [&](const char* label, const char* type, const char* element, double mid, int away = 4) {
        return Cell { label, mid, [this, type, element, away](Vec2 o, Vec2i t) {
                         vandor::Enemy* m = monster(t + Vec2i { away, 0 }, type);
                         world->spawn_monster_attack_effect(m->position(), o, type, element);
                     } };
    };
    std::vector<Cell> cells = {
        attack("harpia: grey arrow", "harpia", "physical", 0.08),
        attack("skeleton: staff, physical", "skeleton", "physical", 0.1),
        attack("naga: staff, water", "naga", "water", 0.1),
        attack("staff, nature", "rat", "nature", 0.1),
        attack("staff, energy", "rat", "energy", 0.1),
        attack("staff, ice", "rat", "ice", 0.1),
        attack("dragon: fireball", "dragon", "fire", 0.1),
        attack("dragon: explosion", "dragon", "fire", 64.0 / 300 + 0.1),
        attack("kraken: tentacle", "kraken", "water", 0.15, 1),
        { "fire wave", 0.25,
          [w](Vec2, Vec2i t) { WorldProbe(w)._fx_fire_wave(t.x, t.y - 1, "right", 4, 3, "fire"); } },
        { "fire wave, ice", 0.25,
          [w](Vec2, Vec2i t) { WorldProbe(w)._fx_fire_wave(t.x, t.y - 1, "right", 4, 3, "ice"); } },
        { "fire wave, water", 0.25,
          [w](Vec2, Vec2i t) { WorldProbe(w)._fx_fire_wave(t.x, t.y - 1, "right", 4, 3, "water"); } },
    };
    sheet("monster_attacks", std::move(cells), 4, 8, { 8, 8 }, 3.0f);
}

// The two blessed strikes make the same call and differ only in mid, 0.12 against 0.32 s, so one
// is caught falling and the other after landing.
TEST_F(Sheets, AreaSpells) {
    World* w = world;
    std::vector<Cell> cells = {
        { "arrow volley", 0.06, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_arrow_volley(o, 48, 8); } },
        { "light rain", 0.45, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_light_rain(o, 48, 9); } },
        { "cathedral of light", 0.45, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_cathedral_of_light(o, 48); } },
        { "aegis", 0.3, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_aegis_burst(o, 48); } },
        { "slash", 0.2, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_slash_aoe(o, 48, "physical"); } },
        { "slash, holy", 0.2, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_slash_aoe(o, 48, "holy"); } },
        { "blessed strike (fall)", 0.12, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_blessed_strike(o, 32); } },
        { "blessed strike (landing)", 0.32, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_blessed_strike(o, 32); } },
        { "taunt", 0.2,
          [this](Vec2 o, Vec2i t) {
              // Placed before the cast, because a taunt marks the monsters that are inside its
              // radius at that moment; 2 tiles are 32 px, inside 48.
              monster(t + Vec2i { 2, 0 });
              WorldProbe(world)._fx_taunt_burst(o, 48, 5.0);
          } },
        { "earthquake", 0.35,
          [this](Vec2 o, Vec2i t) {
              // Also before the cast: 32 px across and 16 down is about 36 px, inside the 48 px
              // radius.
              monster(t + Vec2i { 2, 1 });
              WorldProbe(world)._fx_earthquake(o, 48, 2.0);
          } },
    };
    sheet("area_spells", std::move(cells), 4, 8, { 8, 8 }, 3.0f);
}

TEST_F(Sheets, HealsAndMarkers) {
    World* w = world;
    std::vector<Cell> cells = {
        { "vital heal", 0.3, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_vital_heal(o); } },
        { "energy heal", 0.3, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_energy_heal(o); } },
        { "divine heal", 0.2, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_divine_heal(o, "basic"); } },
        { "divine heal, grand", 0.2, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_divine_heal(o, "grand"); } },
        { "conjure burst", 0.25, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_conjure_burst(o); } },
        { "companion heal (local)", 0.4,
          [this](Vec2 o, Vec2i t) {
              // The origin is passed in, so the local player need not be moved here; the monster 3
              // tiles away is the one given to the call.
              PlayerProbe::spawn_nature_companion_heal(*world->player(), o, monster(t + Vec2i { 3, 0 }));
          } },
        { "armour ring", 1.0,
          [this](Vec2 o, Vec2i) { WorldProbe(world)._fx_armor_ring(caster_at(o), 5.0); } },
        { "stun marker", 0.5,
          [this](Vec2 o, Vec2i) { WorldProbe(world)._fx_stun_marker(caster_at(o), 2.0); } },
        { "taunt marker", 0.5,
          [this](Vec2, Vec2i t) {
              WorldProbe(world)._fx_taunt_marker(monster(t + Vec2i { 2, 0 }), 5.0);
          } },
        { "ally dome", 0.4, [this](Vec2 o, Vec2i) { WorldProbe(world)._fx_ally_dome(caster_at(o)); } },
        { "hex shield", 0.4, [this](Vec2 o, Vec2i) { WorldProbe(world)._fx_hex_shield(caster_at(o)); } },
    };
    sheet("heals_markers", std::move(cells), 4, 8, { 8, 8 }, 3.0f);
}

TEST_F(Sheets, Lightning) {
    World* w = world;
    std::vector<Cell> cells = {
        { "chain lightning", 0.1,
          [this](Vec2 o, Vec2i t) {
              // Both targets have to stand before the cast and within 48 px: they are about 36 and
              // 45 px from the centre. The caster on the centre gets no arc.
              monster(t + Vec2i { 2, -1 });
              monster(t + Vec2i { 2, 2 });
              WorldProbe(world)._fx_chain_lightning(o, 48);
          } },
        { "lightning arc", 0.06,
          [w](Vec2 o, Vec2i) {
              WorldProbe(w)._fx_lightning_arc(o, o + Vec2 { 64, -16 }, 2.4f, { 0.4f, 0.85f, 1.0f, 0.95f },
                                              { 1, 1, 1, 0.85f });
          } },
        { "electric burst", 0.12,
          [w](Vec2 o, Vec2i) {
              WorldProbe(w)._fx_electric_burst(o + Vec2 { 32, 0 });
          } },
        { "lightning rain", 0.6, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_lightning_rain(o, 48, 11, 4.0); } },
        { "lightning bolt", 0.06,
          [w](Vec2 o, Vec2i) {
              WorldProbe(w)._fx_strike_lightning_bolt(o + Vec2 { 32, 16 });
          } },
        { "electric field", 1.0, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_electric_field(o, 48, 4.0); } },
    };
    sheet("lightning", std::move(cells), 3, 8, { 8, 8 }, 3.0f);
}

TEST_F(Sheets, FireAndWall) {
    World* w = world;
    std::vector<Cell> cells = {
        { "fire vortex", 0.3, [w](Vec2 o, Vec2i) { WorldProbe(w)._fx_fire_vortex(o, 48, 7); } },
        { "fire pillar", 0.2,
          [w](Vec2 o, Vec2i) {
              WorldProbe(w)._fx_fire_pillar(o + Vec2 { 32, 0 });
          } },
        { "electric wall", 1.0,
          [w](Vec2, Vec2i t) {
              // Five [x, y] pairs in one column, 3 tiles right of the caster and from 2 above to 2
              // below. They touch one another, which matters because arcs run only between
              // neighbouring pillars.
              Record tiles = Record::array();
              for (int i = -2; i <= 2; ++i)
                  tiles.push_back(Record::array({ t.x + 3, t.y + i }));
              WorldProbe(w)._fx_electric_wall(tiles, 6.0);
          } },
    };
    sheet("fire_wall", std::move(cells), 3, 8, { 8, 8 }, 3.0f);
}

TEST_F(Sheets, TheBurstInEveryElement) {
    // Three types by nine elements, in 9 columns, so each row is a type and each column an
    // element. A new element needs the column count below changed with it, or the rows no longer
    // line up.
    std::vector<Cell> cells;
    for (const char* type : { "heal", "aoe_damage", "attack_impact" })
        for (const char* element :
             { "holy", "fire", "magic", "nature", "energy", "ice", "death", "physical", "water" }) {
            const double mid = std::string(type) == "heal"         ? 0.25
                               : std::string(type) == "aoe_damage" ? 0.2
                                                                   : 0.12;
            cells.push_back(
                { std::string(element) + " " + type, mid, [this, element, type](Vec2 o, Vec2i) {
                     // The burst is set 24 px, a tile and a half, to the right of the caster's
                     // centre, so that the two can be seen side by side.
                     vandor::WorldProbe(world)._on_spell_effect(o + Vec2 { 24, 0 }, element, type, 1.8);
                 } });
        }
    sheet("bursts", std::move(cells), 9, 6, { 10, 10 }, 2.0f);
}
