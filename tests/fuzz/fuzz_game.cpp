#include "fuzz_game.hpp"

#include "client/scenes/game/game.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/named_values.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/services.hpp"
#include "common/chunk_codec.hpp"
#include "engine/core/record.hpp"
#include "engine/core/scene_tree.hpp"
#include "tests/support/game_probe.hpp"
#include "tests/support/world_windows.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using engine::Record;

namespace fuzz {

namespace {

constexpr int ENTRY_X = 40, ENTRY_Y = 40;
// Game time per frame of the harness: long, so that what an input starts (effects lasting
// seconds, walls, glides) has ended a few inputs later instead of piling up.
constexpr double FRAME_SECONDS = 0.25;

// The repository's tables and the pictures the world draws, copied once into the content folder
// (the content root may not reach outside itself).
void copy_content(const fs::path& content) {
    const fs::path src = VANDOR_SOURCE_DIR;
    const auto opts = fs::copy_options::overwrite_existing | fs::copy_options::recursive;
    std::error_code ec;
    fs::create_directories(content / "data" / "maps", ec);
    fs::create_directories(content / "assets", ec);
    for (const char* table : { "monsters.json", "classes.json", "items.json", "npcs.json", "spells.json" })
        fs::copy(src / "data" / table, content / "data" / table, opts, ec);
    fs::copy(src / "data/maps/region_tiers.json", content / "data/maps/region_tiers.json", opts, ec);
    for (const char* sub : { "Tiles", "monsters", "classes" }) {
        fs::create_directories(content / "assets" / sub, ec);
        fs::copy(src / "assets" / sub, content / "assets" / sub, opts, ec);
    }
    for (const char* f : { "dead-body-arqueiro.png", "dead-body-gladiador.png", "dead-body-mago.png" })
        fs::copy(src / "assets" / f, content / "assets" / f, opts, ec);
}

class GameHarness {
public:
    explicit GameHarness(const fs::path& content) {
        copy_content(content);
        vandor::game_data().load();
        testkit::fill_world_windows();
        _tree = std::make_unique<engine::SceneTree>();
        enter();
    }
    ~GameHarness() { _tree.reset(); }

    // Every input meets a fresh controller in a fresh world and leaves nothing behind: a crash
    // reproduces from its input alone, and what an input allocates and keeps is a leak.
    void run(std::string_view text) {
        enter();
        size_t begin = 0;
        int lines = 0;
        while (begin <= text.size() && game()) {
            size_t end = text.find('\n', begin);
            if (end == std::string_view::npos) end = text.size();
            feed(text.substr(begin, end - begin));
            // A frame now and then, as frames arrive between the game's own frames.
            if (++lines % 8 == 0) frame();
            begin = end + 1;
        }
        frame();
        frame();
        leave();
    }

private:
    vandor::Game* game() const { return dynamic_cast<vandor::Game*>(_tree->current_scene()); }

    void frame() { _tree->step(FRAME_SECONDS); }

    void send(const Record& msg) { vandor::net().handle_frame(engine::to_json(msg)); }

    void enter() {
        _tree->set_time_scale(1);
        vandor::NamedValues(*_tree).set(
            vandor::named::net_world_enter,
            Record { { "your_id", 7 },
                     { "name", "Eu" },
                     { "class", "knight" },
                     { "world_x", ENTRY_X },
                     { "world_y", ENTRY_Y },
                     { "floor", 0 },
                     { "gold", 100 },
                     { "backpack",
                       Record::array({ Record { { "name", "Poção de Vida" }, { "quantity", 3 } } }) } });
        _tree->set_current_scene(vandor::make_game_scene());
        for (int i = 0; i < 200; ++i) {
            vandor::Game* g = game();
            if (!g || (vandor::GameProbe::world_ready(*g) && !vandor::GameProbe::loading_shown(*g))) break;
            frame();
        }
        if (_types.empty() && game()) _types = game()->messages().types();
        populate();
    }

    void leave() {
        _tree->set_current_scene(std::make_unique<engine::Node>("Left"));
        _tree->step(0);
        // The shared state the messages wrote goes back to how a run starts.
        vandor::Events& ev = vandor::events();
        ev.party_state = Record::object();
        ev.gm_players = Record::array();
        ev.equip_stats = Record::object();
        ev.opened_chests = Record::object();
        ev.active_quests = Record::object();
        ev.pz_rects.clear();
        vandor::NamedValues values(*_tree);
        values.remove(vandor::named::net_char_list);
        values.remove(vandor::named::kick_message);
        values.remove(vandor::named::disconnected_from_game);
    }

    // The chunk under the entry, eight monsters and four other players around it.
    void populate() {
        vandor::ChunkData c;
        c.cx = c.cy = 1;
        c.ox = c.oy = 32;
        c.tiles_rle = { 0, 1024 };
        send(c.to_record());
        const char* types[] = { "rat", "wolf", "goblin", "skeleton", "harpia", "spider", "orc", "bat" };
        for (int i = 0; i < 8; ++i)
            send({ { "type", "monster_spawn" },
                   { "id", i + 1 },
                   { "mtype", types[i] },
                   { "x", ENTRY_X + i - 4 },
                   { "y", ENTRY_Y + 3 },
                   { "hp", 30 },
                   { "max_hp", 30 } });
        for (int i = 0; i < 4; ++i)
            send({ { "type", "player_spawn" },
                   { "id", 101 + i },
                   { "name", "P" + std::to_string(i) },
                   { "class", i % 2 ? "paladin" : "sorcerer" },
                   { "x", ENTRY_X + i },
                   { "y", ENTRY_Y - 2 } });
    }

    void feed(std::string_view line) {
        if (line.empty()) return;
        if (line[0] == '{' || _types.empty()) {
            vandor::net().handle_frame(line);
            return;
        }
        Record fields = engine::parse_record_bounded(line.substr(1), 16).value_or(Record::object());
        if (!fields.is_object()) fields = Record::object();
        fields["type"] = _types[uint8_t(line[0]) % _types.size()];
        send(fields);
    }

    std::unique_ptr<engine::SceneTree> _tree;
    std::vector<std::string> _types;
};

} // namespace

void game_frames(const fs::path& content, std::string_view text) {
    static GameHarness harness(content);
    harness.run(text);
}

} // namespace fuzz
