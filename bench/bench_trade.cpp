// The item and trade windows on their hot paths, over the game's own item table:
//   BM_InventoryRedrawByType   one redraw of the inventory with 100 backpack entries in the
//                              "Por tipo" view, cells reused (target: under 1 ms)
//   BM_MarketSearchShow1000    1,000 listings arriving in the search tab and laid out (under 10 ms)
//   BM_MarketCategorySwitch    a category switch over those 1,000 listings, laid out (under 10 ms)
// Run: build/bench/bench_trade
#include "client/scenes/ui/trade/market_ui.hpp"
#include "client/scenes/ui/windows/inventory_ui.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/events.hpp"
#include "client/services/game_data.hpp"
#include "client/services/services.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/canvas_layer.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/gui_root.hpp"
#include "engine/ui/virtual_list.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

using namespace vandor;
using engine::Record;
namespace rec = engine::rec;

namespace {

// Does its work once per process, however many screens are built. Each benchmark creates its
// Screen before calling catalogue(), so the file roots are set before the item table is read; keep
// that order.
void start_content() {
    static bool started = false;
    if (started) return;
    started = true;
    const std::string user =
        (std::filesystem::temp_directory_path() / ("vandor_bench_trade_" + std::to_string(getpid())))
            .string();
    std::filesystem::create_directories(user);
    // The exit handler is a plain function pointer and cannot capture, so the path has to be
    // static. Being constructed before the handler is registered, it is also destroyed after the
    // handler has run.
    static const std::string kept = user;
    std::atexit([] {
        // With an error code the removal reports failure without throwing; an exception leaving an
        // exit handler would terminate the process.
        std::error_code ec;
        std::filesystem::remove_all(kept, ec);
    });
    engine::files::init({ VANDOR_SOURCE_DIR, user });
    // An empty sink drops log lines, keeping them out of the benchmark's output.
    engine::log::set_sink([](engine::log::Level, std::string_view) {});
}

// The real item table's named items, in file order.
std::vector<Record> catalogue() {
    std::vector<Record> out;
    for (const auto& [id, r] : game_data().items.items())
        if (r.is_object() && !rec::s(r, "name").empty() && rec::s(r, "type") != "ui") out.push_back(r);
    return out;
}

// The pointers refer to nodes held by the tree, so they are valid only while this Screen lives.
struct Screen {
    engine::SceneTree tree;
    Player* player { nullptr };
    engine::CanvasLayer* layer { nullptr };
    Screen() {
        start_content();
        engine::viewport().set_size({ 1280, 720 });
        // The scene must be set first, because the player and the layer are added through
        // current_scene().
        tree.set_current_scene(std::make_unique<engine::Node>("Game"));
        player = tree.current_scene()->add<Player>();
        layer = tree.current_scene()->add<engine::CanvasLayer>("GameUI");
        layer->set_layer(10);
    }
};

void BM_InventoryRedrawByType(benchmark::State& state) {
    Screen s;
    const std::vector<Record> items = catalogue();
    // The index wraps, so a table with fewer than 100 named items repeats them; it needs at least
    // one.
    for (int i = 0; i < 100; ++i) {
        Record r { { "name", rec::s(items[size_t(i) % items.size()], "name") },
                   { "type", rec::s(items[size_t(i) % items.size()], "type") } };
        // Every fourth entry carries a quantity (3, 7, 11, up to 99) and the other 75 have no such
        // key.
        if (i % 4 == 0) r["quantity"] = 3 + i;
        s.player->backpack.push_back(r);
    }
    auto* w = static_cast<InventoryUI*>(s.layer->add_child(std::make_unique<InventoryUI>()));
    w->popup_centered();
    w->set_sort_mode(InventoryUI::SortMode::TYPE);
    // This step is taken untimed, so the loop starts from a window that is already open and
    // sorted.
    s.tree.step(1.0 / 60.0);
    for (auto _ : state) {
        w->redraw_now();
        // Layout is run explicitly so that its cost is counted together with the redraw.
        engine::GuiRoot::of(s.tree).update_layout();
    }
    state.counters["cells"] = double(w->bag_cells().size());
    state.counters["items_in_table"] = double(items.size());
}
BENCHMARK(BM_InventoryRedrawByType)->Unit(benchmark::kMillisecond);

Record thousand_listings() {
    // The listings reuse real item names, wrapping round the table. For i = 25 the side is sell,
    // the quantity 6, the unit price 35 and the total 210; 334 of the 1,000 are buys.
    const std::vector<Record> items = catalogue();
    Record list = Record::array();
    for (int i = 0; i < 1000; ++i)
        list.push_back(Record { { "id", i },
                                { "side", i % 3 ? "sell" : "buy" },
                                { "item_name", rec::s(items[size_t(i) % items.size()], "name") },
                                { "quantity", 1 + i % 20 },
                                { "price_per_unit", 10 + i },
                                { "total_price", (1 + i % 20) * (10 + i) } });
    return Record { { "type", "market_search_result" },
                    { "listings", list },
                    { "price_stats", Record::object() } };
}

// The listing rows that exist as nodes (only those near the list's view are built).
double built_rows(const MarketUI& m) {
    // There may be no row list, in which case the count is 0. Otherwise it is the end of the built
    // range minus its start: 40 to 65 gives 25.
    const engine::VirtualList* rows = m.search_rows();
    return rows ? double(rows->end_built() - rows->first_built()) : 0.0;
}

void BM_MarketSearchShow1000(benchmark::State& state) {
    Screen s;
    auto* m = static_cast<MarketUI*>(s.layer->add_child(std::make_unique<MarketUI>()));
    s.tree.step(1.0 / 60.0);
    // The message is built once outside the loop, so from the second pass on the same listings
    // replace themselves.
    const Record msg = thousand_listings();
    for (auto _ : state) {
        m->handle_server_message(msg);
        engine::GuiRoot::of(s.tree).update_layout();
    }
    state.counters["rows_built"] = built_rows(*m);
}
BENCHMARK(BM_MarketSearchShow1000)->Unit(benchmark::kMillisecond);

void BM_MarketCategorySwitch(benchmark::State& state) {
    Screen s;
    auto* m = static_cast<MarketUI*>(s.layer->add_child(std::make_unique<MarketUI>()));
    s.tree.step(1.0 / 60.0);
    // The listings arrive before timing starts, so the loop measures the switch alone.
    m->handle_server_message(thousand_listings());
    const char* cats[] = { "weapon", "all" };
    int k = 0;
    for (auto _ : state) {
        // Alternating makes each pass after the first a real change of category, and the reported
        // time is the mean of both directions.
        m->set_search_category(cats[k++ % 2]);
        engine::GuiRoot::of(s.tree).update_layout();
    }
    // Read after the last switch, so it depends on the number of passes: an odd count ends on
    // weapon, an even one on all.
    state.counters["rows_built"] = built_rows(*m);
}
BENCHMARK(BM_MarketCategorySwitch)->Unit(benchmark::kMillisecond);

} // namespace
