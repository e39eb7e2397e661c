// libFuzzer target for the client's readers of outside text. The first byte picks the reader:
//   0  a server frame through NetworkManager's frame handling, to a listener that keeps it
//   1  a settings file through the settings loader, written back and read again
//   2  a content table through every typed record reader
//   3  a content table file through GameData's loader and its lookups
//   4  a map or floor file through every grid reader
//   5  a chunk_load message through the chunk reader and decoder
//   6  lines of server frames into a game controller in a small world (fuzz_game.cpp)

#include "client/services/game_data.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/settings_data.hpp"
#include "common/chunk_codec.hpp"
#include "common/floor_files.hpp"
#include "common/map_files.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"
#include "fuzz_game.hpp"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace vandor;
namespace rec = engine::rec;

namespace {

struct World {
    engine::Lifetime owner;
    NetworkManager net;
    size_t delivered = 0;
    std::filesystem::path content;
    std::filesystem::path user;

    World() {
        engine::log::set_sink([](engine::log::Level, std::string_view) {});
        net.message_received.connect(owner, [this](const Record& msg) {
            Record kept = msg; // listeners copy and print what they get
            delivered += engine::to_json(kept).size() > 0;
            (void)rec::i(msg, "x");
            (void)rec::s(msg, "type");
            (void)rec::list(msg, "tiles").size();
        });
        const auto base =
            std::filesystem::temp_directory_path() / ("vandor_fuzz_" + std::to_string(::getpid()));
        content = base / "content";
        user = base / "user";
        std::filesystem::create_directories(content / "data/maps");
        std::filesystem::create_directories(user);
        engine::files::init({ content.string(), user.string() });
    }
    ~World() {
        engine::files::shutdown();
        std::error_code ec;
        std::filesystem::remove_all(content.parent_path(), ec);
    }
};

World& world() {
    static World w;
    return w;
}

void table_readers(const Record& root) {
    if (!root.is_object()) return;
    for (const auto& [key, entry] : root.items()) {
        (void)ClassConfig::read(key, entry);
        (void)SpellConfig::read(key, entry);
        (void)MonsterConfig::read(key, entry);
        (void)NpcConfig::read(key, entry);
        (void)MapConfig::read(key, entry);
        (void)QuestConfig::read(entry);
        (void)MapObject::read(entry);
        (void)WorldConnection::read(entry);
        (void)RegionTier::read(entry);
        (void)ItemConfig::read(entry);
    }
    (void)WorldData::read(root);
    (void)RegionTier::read_sorted(rec::list(root, "regions"));
}

void game_data_loader(uint8_t which, std::string_view text) {
    static const char* FILES[] = { "data/monsters.json",        "data/spells.json",
                                   "data/classes.json",         "data/npcs.json",
                                   "data/maps/maps.json",       "data/items.json",
                                   "data/maps/world_data.json", "data/maps/region_tiers.json" };
    World& w = world();
    const char* file = FILES[which % 8];
    {
        std::ofstream out(w.content / file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), std::streamsize(text.size()));
    }
    GameData data;
    data.load();
    (void)data.icon_path("Espada");
    (void)data.slot_icon("weapon");
    (void)data.item_by_name("Espada");
    (void)data.regions();
    (void)data.world();
    for (const auto& [key, _] : data.monsters.items())
        (void)data.monster_config(key);
    for (const auto& [key, _] : data.spells.items())
        (void)data.spell_config(key);
    for (const auto& [key, _] : data.classes.items())
        (void)data.class_config(key);
    for (const auto& [key, _] : data.npcs.items())
        (void)data.npc_config(key);
    for (const auto& [key, _] : data.maps_config.items())
        (void)data.map_config(key);
    std::filesystem::remove(w.content / file);
}

// Every grid a reader gives is whole: w * h ids, within the side limit.
void check_grid(const TileGrid& g) {
    if (g.empty() != g.ids.empty()) std::abort();
    if (!g.empty() &&
        (g.w > MAX_GRID_SIDE || g.h > MAX_GRID_SIDE || g.ids.size() != size_t(g.w) * size_t(g.h)))
        std::abort();
}

void grid_readers(std::string_view text) {
    check_grid(parse_text_map(text));
    if (auto g = parse_json_map(text)) check_grid(*g);
    check_grid(parse_deco_json(text));
    check_grid(parse_floor_mini(text));
    check_grid(parse_floor_text(text));
}

void chunk_reader(std::string_view text) {
    auto msg = engine::parse_record_bounded(text, 16);
    if (!msg) return;
    ChunkData c = ChunkData::read(*msg);
    if (c.tiles_rle.size() > MAX_RLE_ELEMENTS || c.deco_rle.size() > MAX_RLE_ELEMENTS) std::abort();
    (void)c.is_valid();
    DecodedChunk d = decode_chunk(c);
    // What was decoded codes and decodes back to the same cells.
    if (decode_rle(encode_rle(d.tiles)) != d.tiles || decode_rle(encode_rle(d.deco)) != d.deco) std::abort();
    for (int t : d.tiles)
        if (t < 0 || t >= TILE_COUNT) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    World& w = world();
    const uint8_t mode = data[0] % 7;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (mode) {
    case 0:
        w.net.handle_frame(text);
        break;
    case 1: {
        SettingsData s = SettingsData::defaults();
        s.overlay(text);
        SettingsData again = SettingsData::defaults();
        // What was written must read back as the same records.
        again.overlay(s.to_text());
        if (again.to_text() != s.to_text()) std::abort();
        break;
    }
    case 2:
        if (auto r = engine::parse_record(text)) table_readers(*r);
        break;
    case 3:
        if (!text.empty()) game_data_loader(uint8_t(text[0]), text.substr(1));
        break;
    case 4:
        grid_readers(text);
        break;
    case 5:
        chunk_reader(text);
        break;
    case 6:
        fuzz::game_frames(w.content, text);
        break;
    }
    return 0;
}
