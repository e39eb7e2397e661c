#pragma once
// The spell visuals under test: a streamed world floor with the local player on tile (40, 40),
// the shared random generator seeded, frames of 1/60 s, and helpers that find effect nodes by
// name anywhere under the world's Entities (markers ride on characters), count what Entities
// holds, and look for a NaN in anything drawn.

#include "client/scenes/effects/spell_effect.hpp"
#include "client/scenes/world/entities/enemy.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/scenes/world/world.hpp"
#include "client/scenes/world/world_fixture.hpp"
#include "engine/core/random.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/line_2d.hpp"
#include "engine/render/particles_2d.hpp"
#include "engine/render/polygon_2d.hpp"
#include "engine/render/renderer.hpp"
#include "support/tree_query.hpp"

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace effects_test {

using namespace world_test;
using engine::CanvasItem;
using engine::Node;
using engine::Node2D;
using engine::Vec2;
using vandor::World;

class EffectsFixture : public WorldFixture {
protected:
    static constexpr double DT = 1.0 / 60.0;
    static constexpr Vec2i HOME { 40, 40 };

    void SetUp() override {
        WorldFixture::SetUp();
        engine::rng().seed(2604);
        tree->set_meta("net_world_enter",
                       Record { { "your_id", 7 }, { "class", "knight" }, { "name", "Ana" } });
        build_chunked(0, HOME);
        // The player builds its nameplate and skull icon over its first frames: let it settle, so
        // that what Entities holds before an effect is what it holds once the effect has gone.
        for (int i = 0; i < 3; ++i)
            frame(DT);
    }

    vandor::Player* me() const { return world->player(); }
    Node2D* entities() const { return world->entities(); }
    static Vec2 centre(Vec2i t) { return vandor::cell_center(t); }
    Vec2 home() const { return centre(HOME); }

    vandor::RemotePlayer* add_remote(int id, Vec2i tile) {
        world->spawn_remote_player(Record {
            { "id", id }, { "name", "Bia" }, { "class", "knight" }, { "x", tile.x }, { "y", tile.y } });
        return world->get_remote_player(id);
    }
    vandor::Enemy* add_monster(int id, Vec2i tile, const std::string& type = "rat") {
        world->spawn_server_monster(
            Record { { "id", id }, { "mtype", type }, { "x", tile.x }, { "y", tile.y } });
        return world->get_server_monster(id);
    }
    engine::Camera2D* add_camera(Vec2 offset = { 29, 0 }) {
        auto* cam = world->add<engine::Camera2D>("Camera");
        cam->set_offset(offset);
        cam->make_current();
        return cam;
    }

    // Steps frames covering `seconds` (rounded to whole frames).
    void run(double seconds) {
        const int n = int(std::lround(seconds / DT));
        for (int i = 0; i < n; ++i)
            frame(DT);
    }

    // Every node of that name under Entities, at any depth.
    std::vector<CanvasItem*> named(const std::string& name) const {
        return testkit::all<CanvasItem>(
            entities(), [&](CanvasItem* c) { return c->name() == name && !c->is_queued_for_deletion(); });
    }
    CanvasItem* first(const std::string& name) const {
        return testkit::first<CanvasItem>(
            entities(), [&](CanvasItem* c) { return c->name() == name && !c->is_queued_for_deletion(); });
    }
    size_t count(const std::string& name) const { return named(name).size(); }
    // The nodes of that name now, and how many of those there are later that were not among them.
    std::set<const Node*> snapshot(const std::string& name) const {
        std::set<const Node*> out;
        for (CanvasItem* c : named(name))
            out.insert(c);
        return out;
    }
    size_t count_new(const std::string& name, const std::set<const Node*>& old) const {
        size_t n = 0;
        for (CanvasItem* c : named(name))
            n += !old.contains(c);
        return n;
    }
    static size_t subtree_size(const Node* n) { return testkit::count<Node>(n); }
    // Nodes freed at the end of a frame: a frame after the last step they are gone for good.
    size_t held() {
        frame(DT);
        return subtree_size(entities());
    }

    // A NaN or an infinity in anything drawn under the node: positions, scales, points, colours.
    static bool finite_subtree(const Node* n) {
        if (const auto* c = engine::as_canvas_item(const_cast<Node*>(n))) {
            auto ok = [](Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); };
            if (!ok(c->position()) || !ok(c->scale()) || !std::isfinite(c->rotation())) return false;
            if (!std::isfinite(c->modulate().a)) return false;
            if (auto* p = dynamic_cast<const engine::Polygon2D*>(c))
                for (Vec2 v : p->polygon())
                    if (!ok(v)) return false;
            if (auto* l = dynamic_cast<const engine::Line2D*>(c)) {
                if (!std::isfinite(l->width())) return false;
                for (Vec2 v : l->points())
                    if (!ok(v)) return false;
            }
        }
        for (const auto& ch : n->children())
            if (!finite_subtree(ch.get())) return false;
        return true;
    }
};

} // namespace effects_test
