// The interface layer: its named nodes and their layout by the hotbar and touch scales, the key
// checks in their order with the Escape stack, the ping's colours, the mute button; then the
// window openers (replace and toggle) and the quest dialog.
#include "client/scenes/ui/trade/bank_ui.hpp"
#include "client/scenes/ui/trade/market_ui.hpp"
#include "client/scenes/ui/trade/shop_ui.hpp"
#include "client/scenes/ui/trade/transport_ui.hpp"
#include "client/scenes/ui/windows/char_select_overlay.hpp"
#include "client/scenes/ui/windows/inventory_ui.hpp"
#include "client/scenes/ui/windows/settings_window.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/rich_text_label.hpp"
#include "engine/ui/window.hpp"
#include "game_ui_fixture.hpp"
#include "support/hud_probes.hpp"
#include "support/trade_probes.hpp"
#include "support/tree_query.hpp"

#include <algorithm>
#include <functional>
#include <map>

using namespace game_ui_test;
using vandor::events;
using vandor::settings;

namespace {

// --- the interface layer ---

class InterfaceLayer : public GameUIScene {
protected:
    // Looks a node up by its path below the layer, as a control. HasItsNamedNodes checks the
    // result for null; the other tests use it directly, so a renamed node breaks them there.
    engine::Control* node(const std::string& path) const { return ui->get_node_as<engine::Control>(path); }
    int emitted_map_toggles = 0;
    int emitted_logouts = 0;
    // Called by the tests that need the counters. The connections belong to the fixture's sink,
    // which is reset in TearDown while the counters still exist.
    void count_signals() {
        events().toggle_world_map.connect(*sink, [this] { ++emitted_map_toggles; });
        events().logout_requested.connect(*sink, [this] { ++emitted_logouts; });
    }
};

TEST_F(InterfaceLayer, HasItsNamedNodes) {
    // Each path is checked without stopping, so one run reports all the nodes that are absent.
    for (const char* path :
         { "StatsOverlay", "StatsOverlay/FpsLabel", "StatsOverlay/LatencyLabel", "BattleLog", "TopButtonBar",
           "TopButtonBar/BookButton", "TopButtonBar/GearButton", "TopButtonBar/CharButton",
           "TopButtonBar/BagButton", "TopButtonBar/AttrsButton", "DeathScreen", "MapNameLabel", "ChatTabs",
           "KillFeed", "LeftHotkeyBar" })
        EXPECT_NE(node(path), nullptr) << path;
    // The chat bar moved into the chat tabs as their last row.
    ASSERT_NE(input(), nullptr);
    EXPECT_EQ(input()->name(), "Input");
    EXPECT_EQ(input()->parent()->name(), "ChatBar");
    // The prompt label exists but stays hidden; the channel is named by the field's placeholder
    // instead.
    EXPECT_FALSE(ui->find_child("ChatBar", true)->find_child_as<engine::Control>("Prompt")->visible());
    EXPECT_EQ(tree->nodes_in_group("pile_inspector").size(), 1u);
    EXPECT_FALSE(node("DeathScreen")->visible());
}

TEST_F(InterfaceLayer, ChatAreaStartsRightOfTheHotkeyBar) {
    // Tall enough for the largest bar; a shorter screen refits it (the hotkey bar's own tests).
    engine::viewport().set_size({ 800, 1100 });
    // Each pair is a hotbar scale and the left offset expected at that scale. The three nodes
    // share one edge, so they must move together when the bar grows.
    const std::vector<std::pair<double, float>> cases { { 0.8, 57 }, { 1.0, 68 }, { 1.6, 102 } };
    for (const auto& [scale, left] : cases) {
        // The scale changes on a live layer. One frame must be enough to lay it out again, without
        // building a new one.
        settings().set_hotbar_scale(scale);
        frame();
        for (const char* name : { "BattleLog", "ChatTabs", "StatsOverlay" })
            EXPECT_FLOAT_EQ(node(name)->offset(engine::Side::Left), left) << name << " at " << scale;
        const engine::Control* stats = node("StatsOverlay");
        // The overlay keeps at least 132 px of width at each scale, so moving its left edge must
        // not squeeze it against a fixed right edge.
        EXPECT_GE(stats->offset(engine::Side::Right) - stats->offset(engine::Side::Left), 132.0f);
    }
}

// Checks the sizes at the normal scale, at the upper limit and beyond both limits. Scale 5.0 gives
// the same result as 2.0, and 0.1 stops at 29 px, which is 80 % of 36 rounded.
TEST_F(InterfaceLayer, TopBarScalesItsButtons) {
    struct Case {
        double scale;
        float button, mute, width;
    };
    // The width is five square buttons, the mute button and five gaps of 4 px. At 1.0 that is 5 *
    // 36 + 60 + 20 = 260, at 2.0 it is 360 + 120 + 20 = 500, and at the lower limit 145 + 48 + 20
    // = 213.
    for (const Case& c :
         { Case { 1.0, 36, 60, 260 }, Case { 2.0, 72, 120, 6 * 4 + 72 * 5 + 120 - 4 },
           Case { 5.0, 72, 120, 6 * 4 + 72 * 5 + 120 - 4 }, Case { 0.1, 29, 48, 20 + 29 * 5 + 48 } }) {
        vandor::GameUIProbe::apply_top_button_scale(*ui, c.scale);
        frame();
        const engine::Control* bar = node("TopButtonBar");
        // The right edge stays put at each scale, so a larger bar grows to the left.
        EXPECT_FLOAT_EQ(bar->offset(engine::Side::Right), -184) << c.scale;
        EXPECT_FLOAT_EQ(bar->offset(engine::Side::Right) - bar->offset(engine::Side::Left), c.width)
            << c.scale;
        EXPECT_FLOAT_EQ(bar->offset(engine::Side::Top), 2);
        EXPECT_FLOAT_EQ(bar->offset(engine::Side::Bottom), 2 + c.button);
        EXPECT_EQ(ui->mute_button()->size(), (engine::Vec2 { c.mute, c.button })) << c.scale;
        EXPECT_EQ(node("TopButtonBar/BookButton")->size(), (engine::Vec2 { c.button, c.button })) << c.scale;
    }
    // The bar lays its children out in order, so being the first child is what puts the mute
    // button at the left end.
    EXPECT_EQ(ui->find_child("TopButtonBar")->children().front().get(), ui->mute_button()) << "the leftmost";
}

TEST_F(InterfaceLayer, TooltipsNameTheBoundKeys) {
    EXPECT_EQ(node("TopButtonBar/BookButton")->tooltip_text(), "Magias da Classe (K)");
    EXPECT_EQ(node("TopButtonBar/GearButton")->tooltip_text(), "Configurações (U)");
    EXPECT_EQ(node("TopButtonBar/CharButton")->tooltip_text(), "Trocar Personagem (T)");
    EXPECT_EQ(node("TopButtonBar/AttrsButton")->tooltip_text(), "Atributos (I)");
    // The key map is written directly, which tells nobody. The signal after it is what makes the
    // layer build its tooltips again.
    settings().keys["spells"] = SDLK_j;
    events().keybinds_changed.emit();
    EXPECT_EQ(node("TopButtonBar/BookButton")->tooltip_text(), "Magias da Classe (J)");
}

// Drives the latency with a clock of its own and hand-made pongs. The fixture's server answers
// nothing, so no real pong can disturb the values.
TEST_F(InterfaceLayer, PingColoursByLatency) {
    auto* ping = ui->get_node_as<engine::Label>("StatsOverlay/LatencyLabel");
    EXPECT_EQ(ping->text(), "Ping: -- ms");
    EXPECT_EQ(ping->theme_color("font_color"), (engine::Color { 0.9f, 0.9f, 0.9f }));
    uint64_t now = 0;
    // The clock reads a local variable by reference, so it has to be taken out again before this
    // test returns.
    vandor::net().set_clock([&] { return now; });
    connect();
    frame();
    EXPECT_EQ(ping->text(), "Ping: 0 ms") << "before the first answer";
    const engine::Color green { 0.4f, 1.0f, 0.4f }, yellow { 1.0f, 0.85f, 0.2f }, red { 1.0f, 0.35f, 0.35f };
    // The values sit on both sides of each limit: green up to 79, yellow from 80 to 149, red from
    // 150.
    for (const auto& [ms, colour] : std::vector<std::pair<int, engine::Color>> {
             { 0, green }, { 79, green }, { 80, yellow }, { 149, yellow }, { 150, red }, { 900, red } }) {
        now = uint64_t(ms); // no ping went out yet: the pong is measured from 0
        // The frame is handed straight to the network service and does not travel through the
        // server, so the latency is exactly the clock's value.
        vandor::net().handle_frame(R"({"type":"pong"})");
        frame();
        EXPECT_EQ(ping->text(), "Ping: " + std::to_string(ms) + " ms");
        EXPECT_EQ(ping->theme_color("font_color"), colour) << ms;
    }
    // Without this the network service, which outlives the test, would go on calling a lambda
    // whose variable is gone.
    vandor::net().set_clock(nullptr);
}

TEST_F(InterfaceLayer, KeysInTheirOrder) {
    count_signals();
    // M toggles the map whatever the modifiers; Ctrl+L logs out; Enter opens the chat.
    key(SDLK_m, KMOD_SHIFT);
    EXPECT_EQ(emitted_map_toggles, 1);
    key(SDLK_l, KMOD_CTRL);
    EXPECT_EQ(emitted_logouts, 1);
    key(SDLK_KP_ENTER);
    EXPECT_FALSE(ui->chat_open()) << "the keypad's Enter is not the chat key";
    key(SDLK_RETURN);
    ASSERT_TRUE(ui->chat_open());
    // M typed in the chat is text; Ctrl+L still logs out.
    push(InputEvent::text_input("m"));
    key(SDLK_m);
    EXPECT_EQ(input()->text(), "m");
    EXPECT_EQ(emitted_map_toggles, 1);
    // Logging out is checked ahead of the chat's hold on the keys, so it is the one shortcut here
    // that works while typing.
    key(SDLK_l, KMOD_CTRL);
    EXPECT_EQ(emitted_logouts, 2);
    // The bound keys do nothing while the chat is open.
    key(SDLK_i);
    EXPECT_EQ(ui->live_child("AttrsWindow"), nullptr);
    key(SDLK_ESCAPE);
    frame();
    EXPECT_FALSE(ui->chat_open());
    EXPECT_EQ(sink_node->keys, std::vector<int32_t> { SDLK_KP_ENTER })
        << "the rest was the layer's or the chat's";
    // Bound keys, with Shift but not with Ctrl or Alt; repeats are ignored.
    key(SDLK_i, KMOD_CTRL);
    EXPECT_EQ(ui->live_child("AttrsWindow"), nullptr);
    key(SDLK_i, KMOD_SHIFT);
    EXPECT_NE(ui->live_child("AttrsWindow"), nullptr);
    // If the repeat counted as a press, it would toggle the window just opened and close it, so
    // holding the key down would make it flicker.
    key_repeat(SDLK_i);
    EXPECT_NE(ui->live_child("AttrsWindow"), nullptr);
    // An unbound key goes on to the player.
    key(SDLK_z);
    EXPECT_EQ(sink_node->keys, (std::vector<int32_t> { SDLK_KP_ENTER, SDLK_i, SDLK_i, SDLK_z }))
        << "I with Ctrl, the repeat of I, then Z";
}

TEST_F(InterfaceLayer, AKeyBoundTwiceActsForTheFirstAction) {
    // Both actions now answer to I. The layer must stop at the first match, otherwise one press
    // would open two windows.
    settings().keys["spells"] = SDLK_i; // attrs is I too
    key(SDLK_i);
    EXPECT_NE(ui->live_child("AttrsWindow"), nullptr);
    EXPECT_EQ(ui->live_child("SpellBookWindow"), nullptr);
    // The second press must reach the same action. If an open attributes window made the search go
    // on, the spell book would appear here.
    key(SDLK_i);
    frame();
    EXPECT_EQ(ui->live_child("AttrsWindow"), nullptr) << "toggled off";
    EXPECT_EQ(ui->live_child("SpellBookWindow"), nullptr);
}

// Covers a window that vanished without the layer's help, and then the plain order of three.
TEST_F(InterfaceLayer, EscapeClosesTheNewestLiveOverlay) {
    // Inventory, then settings closed by its own key through its closing node: gone, not closed twice.
    events().bag_toggled.emit(true);
    vandor::GameUIProbe::open_settings(*ui);
    frame();
    ASSERT_EQ(ui->open_overlays().size(), 2u);
    auto* settings_window = ui->live_child("SettingsWindow");
    engine::Control* focusable = dynamic_cast<engine::Control*>(settings_window);
    // The window needs the focus so that its own closing node gets the U. Without focus in it, the
    // layer's toggle could handle the key and the test would show nothing about the closer.
    focusable->set_focus_mode(engine::FocusMode::All);
    focusable->grab_focus();
    key(SDLK_u);
    frame();
    EXPECT_EQ(ui->live_child("SettingsWindow"), nullptr) << "its KeyCloser freed it";
    // The freed window no longer counts as open, so the next Escape goes to the inventory and is
    // not spent on something already gone.
    EXPECT_EQ(ui->open_overlays().size(), 1u);
    key(SDLK_ESCAPE);
    frame();
    EXPECT_EQ(ui->live_child("InventoryUI"), nullptr);
    // Three overlays close newest first.
    key(SDLK_t);
    key(SDLK_i);
    key(SDLK_k);
    std::vector<std::string> order;
    for (int i = 0; i < 3; ++i) {
        // The newest overlay is at the back. Its name is read before the Escape, because the
        // window may be freed in the frame that follows.
        const auto open = ui->open_overlays();
        order.push_back(open.back()->name());
        key(SDLK_ESCAPE);
        frame();
    }
    EXPECT_EQ(order, (std::vector<std::string> { "SpellBookWindow", "AttrsWindow", "CharSelectOverlay" }));
    EXPECT_TRUE(sink_node->keys.empty());
    // Nothing left: Escape reaches the player.
    key(SDLK_ESCAPE);
    EXPECT_EQ(sink_node->keys, std::vector<int32_t> { SDLK_ESCAPE });
}

TEST_F(InterfaceLayer, EscapeClosesTheWorldMapThenTheNewestWindowWhicheverKindItIs) {
    // With the keyboard nobody's, no window takes Escape ahead of the layer's order.
    connect();
    const Record shop_npc { { "name", "Loja" },
                            { "shop", Record::array({ Record { { "name", "Poção de Vida" } } }) } };
    // The keys are the node names, used both to pick an opener and to look the window up
    // afterwards. A name in the orders below without an entry here makes the lookup throw.
    const std::map<std::string, std::function<void()>> opens {
        { "SettingsWindow", [&] { vandor::GameUIProbe::open_settings(*ui); } },
        { "ShopUI", [&] { events().shop_opened.emit(shop_npc, "merchant"); } },
        { "MarketUI", [] { events().market_opened.emit(Record::object()); } },
        { "TransportUI", [] { events().transport_opened.emit(Record::object()); } },
        { "InventoryUI", [] { events().bag_toggled.emit(true); } },
        { "AttrsWindow", [&] { vandor::GameUIProbe::open_attrs(*ui); } },
    };
    // The orders mix the trade windows with the layer's own, and the first two are the same pair
    // reversed. An order fixed by the kind of window would fail at least one of them.
    const std::vector<std::vector<std::string>> orders {
        { "SettingsWindow", "AttrsWindow" },
        { "AttrsWindow", "SettingsWindow" },
        { "SettingsWindow", "ShopUI", "InventoryUI" },
        { "TransportUI", "SettingsWindow", "MarketUI" },
        { "MarketUI", "TransportUI", "ShopUI", "AttrsWindow" },
    };
    for (const auto& order : orders) {
        std::string shown;
        for (const std::string& n : order)
            shown += n + " ";
        SCOPED_TRACE(shown);
        for (const std::string& name : order) {
            opens.at(name)();
            frame();
        }
        engine::GuiRoot::of(*tree).set_focus(nullptr);
        key(SDLK_m);
        ASSERT_NE(ui->world_map(), nullptr);
        key(SDLK_ESCAPE);
        frame();
        EXPECT_EQ(ui->world_map(), nullptr) << "the world map first";
        // The Escape that closed the map must have stopped there, so each window is still alive
        // before the counting starts.
        for (const std::string& name : order)
            EXPECT_NE(ui->live_child(name), nullptr) << name << " closed with the world map";
        std::vector<std::string> closed;
        // As many presses as windows, and after each one the names that have just vanished are
        // noted. If one press closed two, they would be added in opening order and the comparison
        // with the reversed list would fail. Transport, settings, market has to give market,
        // settings, transport.
        for (size_t i = 0; i < order.size(); ++i) {
            key(SDLK_ESCAPE);
            frame();
            for (const std::string& name : order)
                if (!ui->live_child(name) && std::find(closed.begin(), closed.end(), name) == closed.end())
                    closed.push_back(name);
        }
        EXPECT_EQ(closed, std::vector<std::string>(order.rbegin(), order.rend()));
        // The sink's list is not cleared between the orders, so a single Escape or M that slipped
        // through fails this order and the later ones.
        EXPECT_TRUE(sink_node->keys.empty()) << "every Escape was the layer's";
    }
}

TEST_F(InterfaceLayer, EscapeClosesTheNewestShopsDetailPanelBeforeTheShop) {
    connect();
    // Settings is opened first so that an older window lies under the shop. Each Escape below can
    // then be seen to take one step and leave settings for last.
    vandor::GameUIProbe::open_settings(*ui);
    events().shop_opened.emit(
        Record { { "name", "Loja" }, { "shop", Record::array({ Record { { "name", "Poção de Vida" } } }) } },
        "merchant");
    frame();
    auto* shop = dynamic_cast<vandor::ShopUI*>(ui->live_child("ShopUI"));
    ASSERT_NE(shop, nullptr);
    // Stops here if the shop lists nothing, because the next line indexes its first row.
    ASSERT_FALSE(shop->buy_rows().empty());
    const engine::Vec2 row = centre(shop->buy_rows()[0].panel);
    // Press and release are both sent at the row's centre, making a complete right click, which
    // opens the detail panel.
    push(InputEvent::mouse_button(row, engine::MouseButton::Right, true));
    push(InputEvent::mouse_button(row, engine::MouseButton::Right, false));
    ASSERT_NE(shop->detail_popup(), nullptr);
    engine::GuiRoot::of(*tree).set_focus(nullptr);
    key(SDLK_ESCAPE);
    frame();
    // Stops the test if the shop has gone, since the pointer kept from before the Escape is used
    // in the next check.
    ASSERT_NE(ui->live_child("ShopUI"), nullptr);
    EXPECT_EQ(shop->detail_popup(), nullptr);
    EXPECT_NE(ui->live_child("SettingsWindow"), nullptr);
    key(SDLK_ESCAPE);
    frame();
    EXPECT_EQ(ui->live_child("ShopUI"), nullptr);
    EXPECT_NE(ui->live_child("SettingsWindow"), nullptr);
    key(SDLK_ESCAPE);
    frame();
    EXPECT_EQ(ui->live_child("SettingsWindow"), nullptr);
}

TEST_F(InterfaceLayer, OverlaysFreedByTheirOwnButtonsAreDroppedAsGone) {
    key(SDLK_i);
    key(SDLK_t); // the newest, over the attributes window
    ASSERT_NE(ui->char_select_overlay(), nullptr);
    // This button closes the overlay from inside, so the layer only finds out later that the
    // newest entry on its stack is gone.
    click(button("Cancelar"));
    frame();
    EXPECT_EQ(ui->char_select_overlay(), nullptr);
    // One press must close the attributes window. If the dead entry still used up an Escape, the
    // window would survive it.
    key(SDLK_ESCAPE);
    frame();
    EXPECT_EQ(ui->live_child("AttrsWindow"), nullptr) << "the live attributes window closes";
    key(SDLK_ESCAPE);
    EXPECT_EQ(sink_node->keys, std::vector<int32_t> { SDLK_ESCAPE }) << "the gone overlay is not counted";
}

// Follows the level through three lives of the layer. The volume itself is in the settings, while
// the level to return to is kept by the layer and goes with it.
TEST_F(InterfaceLayer, MuteRemembersTheLevelForThisLayerOnly) {
    settings().set_volume("master_volume", 55);
    // Makes a layer that starts with the saved level of 55, so the button begins in its unmuted
    // look.
    rebuild();
    auto* mute = ui->mute_button();
    EXPECT_EQ(mute->text(), "Som ON");
    EXPECT_EQ(mute->tooltip_text(), "Silenciar áudio");
    click(mute);
    EXPECT_EQ(rec::i(settings().audio, "master_volume", -1), 0);
    EXPECT_EQ(mute->text(), "Som OFF");
    EXPECT_EQ(mute->tooltip_text(), "Ativar áudio");
    click(mute);
    EXPECT_EQ(rec::i(settings().audio, "master_volume", -1), 55);
    // Mute, change map (a new layer), un-mute: 80, not the level before muting.
    click(mute);
    // The new layer finds a volume of 0 and no remembered level, so the next press falls back to
    // 80 and the 55 is lost.
    rebuild();
    EXPECT_EQ(ui->mute_button()->text(), "Som OFF") << "the muted state is the saved volume";
    click(ui->mute_button());
    EXPECT_EQ(rec::i(settings().audio, "master_volume", -1), 80);
    // A new run reads the muted state from the settings file.
    click(ui->mute_button());
    // Loads the settings again from the file, so the button can only come up muted if the press
    // saved the zero there.
    settings().load();
    rebuild();
    EXPECT_EQ(ui->mute_button()->text(), "Som OFF");
}

TEST_F(InterfaceLayer, VolumeZeroFromTheSettingsKeepsTheButtonUntilPressed) {
    settings().set_volume("master_volume", 0);
    frame();
    EXPECT_EQ(ui->mute_button()->text(), "Som ON") << "the look follows only its own presses";
    // The press goes by the volume and not by the text. Although the button reads "Som ON", the
    // level is 0, so it raises the volume to the fallback of 80 and the text stays the same.
    click(ui->mute_button());
    EXPECT_EQ(rec::i(settings().audio, "master_volume", -1), 80);
    EXPECT_EQ(ui->mute_button()->text(), "Som ON");
}

TEST_F(InterfaceLayer, MapNameFadesOverThreeSeconds) {
    events().map_name_changed.emit("Superfície");
    auto* label = ui->get_node_as<engine::Label>("MapNameLabel");
    EXPECT_EQ(label->text(), "Superfície");
    EXPECT_FLOAT_EQ(label->modulate().a, 1.0f);
    // 90 frames are 1.5 seconds, half of the fade. The tolerance of 0.03 is worth about five
    // frames.
    frame(90);
    EXPECT_NEAR(label->modulate().a, 0.5f, 0.03f);
    // The total is now 185 frames, just over the 180 of the full fade, so the alpha must have
    // settled at exactly zero.
    frame(95);
    EXPECT_FLOAT_EQ(label->modulate().a, 0.0f);
}

// --- window openers and the quest dialog ---

class WindowOpeners : public GameUIScene {
protected:
    // Counts instead of finding, because a lookup by name would return one window and hide a
    // duplicate. Nodes queued for deletion are left out, so a window on its way out does not count
    // as open.
    size_t children_named(const std::string& name) const {
        return testkit::children<engine::Node>(
                   ui,
                   [&](const engine::Node* c) { return c->name() == name && !c->is_queued_for_deletion(); })
            .size();
    }
    // Makes a quest with a title, text and rewards but no quest_type, so a card's reading of an
    // untyped quest can be tested. The title is "T" and the id, which lets the labels be matched
    // to their quests.
    static Record quest(const std::string& id, Record extra = Record::object()) {
        Record q { { "id", id },
                   { "title", "T" + id },
                   { "description", "d" },
                   { "reward_gold", 30 },
                   { "reward_xp", 40 } };
        // Extra fields are copied last, so they can also replace one of the defaults.
        for (auto& [k, v] : extra.items())
            q[k] = v;
        return q;
    }
};

TEST_F(WindowOpeners, ReplaceKeepsOneWindowUnderItsName) {
    connect();
    // Three rounds without a frame between them, so each window is replaced twice before anything
    // queued for deletion is cleaned up.
    for (int i = 0; i < 3; ++i) {
        events().shop_opened.emit(Record { { "name", "Loja " + std::to_string(i) } }, "merchant");
        events().market_opened.emit(Record::object());
        events().transport_opened.emit(Record::object());
        events().bank_opened.emit(Record::object());
        // Found by name at once, in the same frame: the old one has already left.
        EXPECT_NE(ui->find_child_as<vandor::MarketUI>("MarketUI"), nullptr);
    }
    frame();
    for (const char* name : { "ShopUI", "MarketUI", "TransportUI", "BankUI" })
        EXPECT_EQ(children_named(name), 1u) << name;
    // The surviving shop must be the one opened last. Keeping the first and ignoring the later
    // offers would also leave a single window.
    EXPECT_EQ(rec::s(vandor::ShopProbe::npc_cfg(*ui->find_child_as<vandor::ShopUI>("ShopUI")), "name"),
              "Loja 2");
    // The shop, market and transport windows are on the Escape stack once each; the bank, which
    // Escape does not close, is not.
    std::vector<std::string> stacked;
    for (engine::Node* n : ui->open_overlays())
        stacked.push_back(n->name());
    EXPECT_EQ(stacked, (std::vector<std::string> { "ShopUI", "MarketUI", "TransportUI" }));
    flush_sent();
    // Each opening asks the server for the market again, also when it replaces an open window.
    EXPECT_EQ(sent("market_open").size(), 3u);
    EXPECT_EQ(sent("market_open")[0], (Record { { "type", "market_open" } }));
}

TEST_F(WindowOpeners, ToggleOpensAndClosesAndTheCloseButtonLeavesTheStack) {
    struct Case {
        const char* name;
        std::function<void(vandor::GameUI&)> open;
    };
    const std::vector<Case> cases {
        { "InventoryUI", [](vandor::GameUI&) { events().bag_toggled.emit(true); } },
        { "SettingsWindow", [](vandor::GameUI& u) { vandor::GameUIProbe::open_settings(u); } },
        { "AttrsWindow", [](vandor::GameUI& u) { vandor::GameUIProbe::open_attrs(u); } },
        { "SpellBookWindow", [](vandor::GameUI& u) { vandor::GameUIProbe::open_spell_book(u); } },
        { "CharSelectOverlay", [](vandor::GameUI& u) { vandor::GameUIProbe::open_char_select(u); } },
    };
    // Each case opens, toggles off, opens again and closes by another way, and must end with an
    // empty stack for the next one to start clean.
    for (const Case& c : cases) {
        c.open(*ui);
        frame();
        ASSERT_EQ(children_named(c.name), 1u) << c.name;
        EXPECT_EQ(ui->open_overlays().back()->name(), c.name);
        c.open(*ui);
        frame();
        EXPECT_EQ(children_named(c.name), 0u) << c.name << " toggled off";
        EXPECT_TRUE(ui->open_overlays().empty()) << c.name;
        c.open(*ui);
        frame();
        // Real windows are closed through their close request, the path their button takes. One
        // that is not a window is closed by toggling it a second time.
        if (auto* w = dynamic_cast<engine::Window*>(ui->live_child(c.name))) {
            w->request_close();
            frame();
            EXPECT_EQ(children_named(c.name), 0u) << c.name << " closed by its button";
            EXPECT_TRUE(ui->open_overlays().empty()) << c.name << " left the stack";
        } else {
            c.open(*ui);
            frame();
        }
    }
    // The top bar's bag button toggles like the bag key.
    click(ui->get_node_as<engine::Button>("TopButtonBar/BagButton"));
    EXPECT_EQ(children_named("InventoryUI"), 1u);
    click(ui->get_node_as<engine::Button>("TopButtonBar/BagButton"));
    frame();
    EXPECT_EQ(children_named("InventoryUI"), 0u);
}

TEST_F(WindowOpeners, QuestCardsByTypeAndState) {
    // Progress is stored by quest id. A kill quest counts under "kills" and a gathering quest
    // under "progress", so the dialog has to choose the field by type.
    events().active_quests =
        Record { { "q2", Record { { "kills", 3 } } }, { "q4", Record { { "progress", 2 } } } };
    // The second quest has no type and is treated as a kill quest. The fifth has only an id and
    // shows the defaults: the title "Missão", a need of 1 and an empty target name, hence the
    // space at the end of "Matar: 1 ". The last entry is not an object and gets no card.
    const Record quests = Record::array(
        { quest("q1", { { "quest_type", "kill" }, { "kills_needed", 10 }, { "target_name", "Rato" } }),
          quest("q2", { { "kills_needed", 5 }, { "target_name", "Lobo" } }),
          quest("q3", { { "quest_type", "explore" } }),
          quest("q4", { { "quest_type", "gather" }, { "gather_needed", 4 }, { "target_name", "Erva" } }),
          Record { { "id", "q5" } }, Record("not a quest") });
    events().quest_offered.emit(quests, "Ana");
    frame();
    auto* dlg = ui->find_child_as<engine::Window>("QuestDialog");
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->title(), "Missões — Ana");
    EXPECT_EQ(dlg->size(), (engine::Vec2 { 420, 500 }));
    std::vector<std::string> titles, reqs;
    for (auto* l : all<engine::Label>(dlg)) {
        if (l->name() == "QuestTitle") titles.push_back(l->text());
        if (l->name() == "Requirement") reqs.push_back(l->text());
    }
    EXPECT_EQ(titles, (std::vector<std::string> { "Tq1", "[ATIVA] Tq2", "Tq3", "[ATIVA] Tq4", "Missão" }));
    EXPECT_EQ(reqs, (std::vector<std::string> { "Matar: 10 Rato", "Matar: 5 Lobo", "Explore: destino",
                                                "Reúna: 4 Erva", "Matar: 1 " }));
    EXPECT_NE(label("Progresso: 3 / 5  Lobo", dlg), nullptr);
    EXPECT_NE(label("Progresso: 2 / 4  Erva", dlg), nullptr);
    EXPECT_EQ(all<engine::ProgressBar>(dlg).size(), 2u);
    // Quests 1, 3 and 5 can be accepted, while 2 and 4 are active and can only be abandoned. The
    // dialog has no other button in its tree.
    EXPECT_EQ(all<engine::Button>(dlg).size(), 5u) << "three Aceitar, two Abandonar Quest";

    std::vector<Record> accepted;
    std::vector<std::string> cancelled;
    events().quest_accepted.connect(*sink, [&](const Record& q) { accepted.push_back(q); });
    events().quest_cancelled.connect(*sink, [&](const std::string& id) { cancelled.push_back(id); });
    // The buttons come in card order, so the first one belongs to q1.
    click(all<engine::Button>(dlg)[0]);
    frame();
    ASSERT_EQ(accepted.size(), 1u);
    EXPECT_EQ(rec::s(accepted[0], "id"), "q1");
    EXPECT_EQ(ui->live_child("QuestDialog"), nullptr) << "accepting closes the dialog";

    // Accepting closed the dialog, so it is offered again to reach the other kind of button.
    events().quest_offered.emit(quests, "Ana");
    frame();
    engine::Button* abandon = nullptr;
    // Takes the first match only. The cards keep the order of the offer, so this is q2's button
    // and not q4's.
    for (auto* b : all<engine::Button>(ui->live_child("QuestDialog")))
        if (!abandon && b->text() == "Abandonar Quest") abandon = b;
    ASSERT_NE(abandon, nullptr);
    click(abandon);
    frame();
    EXPECT_EQ(cancelled, std::vector<std::string> { "q2" });
    EXPECT_EQ(ui->live_child("QuestDialog"), nullptr);
}

TEST_F(WindowOpeners, AnEmptyQuestListClosesTheDialog) {
    events().quest_offered.emit(Record::array({ quest("q1") }), "Ana");
    // The second offer comes before any frame has run, so the old dialog must give way at once;
    // the title shows that the newer offer won.
    events().quest_offered.emit(Record::array({ quest("q2") }), "Bia");
    frame();
    EXPECT_EQ(children_named("QuestDialog"), 1u);
    EXPECT_EQ(ui->find_child_as<engine::Window>("QuestDialog")->title(), "Missões — Bia");
    // An offer without quests opens nothing, but it must still remove the dialog left by the offer
    // before it.
    events().quest_offered.emit(Record::array(), "Bia");
    frame();
    EXPECT_EQ(children_named("QuestDialog"), 0u);
    EXPECT_TRUE(ui->open_overlays().empty());
}

} // namespace
