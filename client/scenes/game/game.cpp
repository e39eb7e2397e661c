// The controller's state and the services its parts share: the local-player lookup, the loading
// overlay, dead bodies, the ground-item messages held back during a load, the placing of zone
// lists and held-back chunks, and the hooks into the hosting web page.
#include "client/scenes/game/game.hpp"

#include "client/scenes/game/game_handlers.hpp"
#include "client/scenes/world/entities/dead_body.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/services/game_clock.hpp"
#include "client/services/named_values.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/core/timer.hpp"
#include "engine/core/tween.hpp"
#include "engine/platform/os.hpp"
#include "engine/render/camera_2d.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/sprite_2d.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/center_container.hpp"
#include "engine/ui/color_rect.hpp"
#include "engine/ui/label.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

int64_t Game::now_ms() const { return clock_ms(*this); }

std::string Game::floor_music(int floor_) {
    switch (floor_) {
    case -2:
    case -1:
        return "Echoes_of_the_Deep";
    case 0:
    case 1:
        return "Where_the_River_Bends";
    default:
        return "";
    }
}

Game::Game()
    : Node("Game") {
    // The one camera of the game screen; each load hangs it under the new local player.
    auto cam = std::make_unique<engine::Camera2D>("Camera");
    cam->set_zoom({ CAMERA_ZOOM, CAMERA_ZOOM });
    _camera.reset(static_cast<engine::Camera2D*>(add_child(std::move(cam))));
    _handlers = std::make_unique<GameHandlers>(*this);
    _saver = std::make_unique<GameSaver>(_handlers->context, _char_switch_pending);
}

Game::~Game() = default;

std::unique_ptr<engine::Node> make_game_scene() { return std::make_unique<Game>(); }

// ---------------------------------------------------------------- lookups

Player* Game::_get_player() const {
    World* w = _world.get();
    return w ? w->get_node_as<Player>("Entities/Player") : nullptr;
}

int Game::_own_id() const {
    if (!tree()) return -1;
    return NamedValues(*tree()).own_character_id();
}

int Game::_current_floor() const {
    World* w = _world.get();
    return w ? w->_current_world_floor() : 0;
}

bool Game::_is_for_other_floor(const Record& msg) const {
    if (!_world || !rec::has(msg, "floor")) return false;
    return read_int(msg, "floor", 0) != _current_floor();
}

bool Game::_is_drawn_floor(int chunk_floor) const {
    const int f = _current_floor();
    return chunk_floor == f || chunk_floor == f - 1;
}

// ---------------------------------------------------------------- the loading overlay

void Game::_show_loading(const std::string& initial_text) { _loading.show(initial_text); }

void Game::_update_loading_progress(double percent) { _loading.update_progress(percent); }

void Game::_hide_loading() { _loading.hide(); }

// ---------------------------------------------------------------- dead bodies

std::string Game::_class_dead_body_path(const std::string& cls) { return dead_body_path(cls); }

void Game::_spawn_dead_body_at(const std::string& cls, int tile_x, int tile_y) {
    World* w = _world.get();
    if (!w || !w->entities()) return;
    const engine::Vec2 at { float(tile_x) * 16.0f + 8.0f, float(tile_y) * 16.0f + 8.0f };
    for (engine::Node* n : tree()->nodes_in_group("dead_bodies")) {
        auto* body = dynamic_cast<engine::Sprite2D*>(n);
        if (!body || !w->is_ancestor_of(body)) continue;
        const engine::Vec2 p = body->position();
        if (std::lround(p.x) == std::lround(at.x) && std::lround(p.y) == std::lround(at.y)) return;
    }
    std::unique_ptr<engine::Sprite2D> body = make_dead_body(cls);
    if (!body) return;
    body->set_position(at);
    body->add_to_group("dead_bodies");
    w->entities()->add_child(std::move(body));
}

void Game::_spawn_player_dead_body(engine::Node* player) {
    World* w = _world.get();
    if (!w || !w->entities() || !player) return;
    std::string cls;
    if (auto* p = dynamic_cast<Player*>(player))
        cls = p->player_class;
    else if (auto* r = dynamic_cast<RemotePlayer*>(player))
        cls = r->char_class;
    auto* at = dynamic_cast<engine::Node2D*>(player);
    if (!at) return;
    std::unique_ptr<engine::Sprite2D> body = make_dead_body(cls);
    if (!body) return;
    body->set_position(at->global_position());
    w->entities()->add_child(std::move(body));
}

// ---------------------------------------------------------------- what a load held back

void Game::_flush_pending_ground_items() {
    World* w = _world.get();
    if (!w) {
        _pending_ground_item_removes.clear();
        _pending_ground_item_spawns.clear();
        return;
    }
    std::vector<Record> removes = std::move(_pending_ground_item_removes);
    std::vector<Record> spawns = std::move(_pending_ground_item_spawns);
    _pending_ground_item_removes.clear();
    _pending_ground_item_spawns.clear();
    for (const Record& m : removes)
        w->remove_ground_item_at(read_int(m, "x", 0), read_int(m, "y", 0), rec::s(m, "item_name"));
    for (const Record& m : spawns)
        w->spawn_server_ground_item(read_int(m, "x", 0), read_int(m, "y", 0), rec::obj(m, "item"),
                                    rec::i(m, "db_id", 0));
}

void Game::_apply_pending_chunks() {
    // Without a ready world they wait for the load under way.
    World* w = _world.get();
    if (!w || !_world_ready) return;
    std::vector<ChunkData> chunks = std::move(_pending_chunks);
    _pending_chunks.clear();
    for (const ChunkData& c : chunks)
        if (_is_drawn_floor(c.floor)) w->_apply_chunk_sync(c);
}

// ---------------------------------------------------------------- placing zone lists

void Game::_place_walls_and_effects(const Record& data) {
    World* w = _world.get();
    if (!w) return;
    // Each entry makes nodes of its own (a wall's mark and timer, a ground effect's particles):
    // the server's lists are cut before they are placed.
    const Record& walls = rec::list(data, "walls");
    for (size_t i = 0; i < std::min(walls.size(), MAX_ZONE_WALLS); ++i)
        w->place_spell_wall(
            Record::array({ Record::array({ read_int(walls[i], "x", 0), read_int(walls[i], "y", 0) }) }),
            rec::f(walls[i], "duration", 1.0));
    const Record& effects = rec::list(data, "ground_effects");
    for (size_t i = 0; i < std::min(effects.size(), MAX_ZONE_GROUND_EFFECTS); ++i) {
        const Record& e = effects[i];
        w->spawn_ground_dot_visual(read_int(e, "x", 0), read_int(e, "y", 0), read_int(e, "radius", 4),
                                   rec::s(e, "element", "fire"), rec::f(e, "duration", 1.0));
    }
}

void Game::_place_zone_record(const Record& data) {
    World* w = _world.get();
    if (!w) return;
    for (const Record& p : rec::list(data, "players"))
        w->spawn_remote_player(p);
    for (const Record& b : rec::list(data, "dead_bodies"))
        _spawn_dead_body_at(rec::s(b, "class"), read_int(b, "x", 0), read_int(b, "y", 0));
    w->spawn_server_monsters(rec::list(data, "monsters"));
    for (const Record& d : rec::list(data, "doors"))
        w->apply_door_state(read_int(d, "x", 0), read_int(d, "y", 0), rec::b(d, "open"));
    for (const Record& g : rec::list(data, "ground_items"))
        w->spawn_server_ground_item(read_int(g, "x", 0), read_int(g, "y", 0), rec::obj(g, "item"),
                                    rec::i(g, "db_id", 0));
    _place_walls_and_effects(data);
}

void Game::_clear_pending_zone_lists() {
    _pending_zone_players = Record::array();
    _pending_dead_bodies = Record::array();
    _pending_zone_monsters = Record::array();
    _pending_zone_doors = Record::array();
    _pending_zone_ground_items = Record::array();
    _pending_player_spawns.clear();
}

void Game::_place_pending_zone_lists(PendingZonePlacement how) {
    World* w = _world.get();
    if (!w) return;
    const Record players = std::exchange(_pending_zone_players, Record::array());
    const Record bodies = std::exchange(_pending_dead_bodies, Record::array());
    const Record monsters = std::exchange(_pending_zone_monsters, Record::array());
    const Record doors = std::exchange(_pending_zone_doors, Record::array());
    const Record items = std::exchange(_pending_zone_ground_items, Record::array());
    for (const Record& p : players)
        w->spawn_remote_player(p);
    for (const Record& b : bodies)
        _spawn_dead_body_at(rec::s(b, "class"), read_int(b, "x", 0), read_int(b, "y", 0));
    if (how.clear_monsters_when_none || !monsters.empty()) {
        w->clear_server_monsters();
        w->spawn_server_monsters(monsters);
    }
    for (const Record& d : doors)
        w->apply_door_state(read_int(d, "x", 0), read_int(d, "y", 0), rec::b(d, "open"));
    if (how.clear_ground_items_when_none || !items.empty()) {
        w->clear_server_ground_items();
        for (const Record& g : items)
            w->spawn_server_ground_item(read_int(g, "x", 0), read_int(g, "y", 0), rec::obj(g, "item"),
                                        rec::i(g, "db_id", 0));
    }
    if (how.with_player_spawns) {
        std::vector<Record> spawns = std::move(_pending_player_spawns);
        _pending_player_spawns.clear();
        for (const Record& s : spawns)
            w->spawn_remote_player(s);
    }
}

// ---------------------------------------------------------------- the hosting web page

void Game::_setup_web_close_handler() {
    engine::WebBridge& page = engine::web_bridge();
    if (!page.available() || !page.has_window()) return;
    engine::NodeRef<Game> self(this);
    // The page holds the callback weakly: it serves this controller only while it lives.
    _web_close_cb = engine::make_web_callback([self](const std::vector<Record>& args) {
        if (Game* g = self.get(); g && g->is_inside_tree()) g->_on_web_close(args);
    });
    page.add_event_listener("beforeunload", _web_close_cb);
}

void Game::_on_web_close(const std::vector<Record>&) {
    if (!is_inside_tree()) return;
    _auto_save();
    // The page may unload right after this handler: the save must leave now, not next frame.
    net().flush();
    engine::WebBridge& page = engine::web_bridge();
    if (page.has_function("FS.syncfs"))
        page.call("FS.syncfs",
                  { Record(false), engine::make_web_callback([](const std::vector<Record>&) {}) });
}

engine::Task Game::_delayed_recorder_init() {
    co_await engine::seconds(RECORDER_INIT_DELAY);
    engine::WebBridge& page = engine::web_bridge();
    if (!engine::os::is_web() || !page.available()) co_return;
    bool result = false;
    if (page.has_function("gdRecorderInit")) {
        std::optional<Record> r = page.call("gdRecorderInit", {});
        if (r) {
            if (r->is_boolean())
                result = r->get<bool>();
            else if (r->is_number())
                result = r->get<double>() != 0;
            else if (r->is_string())
                result = !r->get<std::string>().empty();
            else
                result = !r->is_null();
        }
    }
    engine::log::print(std::string("[recorder] delayed init result: ") + (result ? "true" : "false"));
}

// ---------------------------------------------------------------- messages

void Game::_on_net_message(const Record& msg) { _messages.dispatch(msg); }

void Game::_register_handlers() { _handlers->register_into(_messages); }

} // namespace vandor
