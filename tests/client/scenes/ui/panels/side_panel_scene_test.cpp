// The side panel in a world: its sections collapsing on a press and moving on a drag, the vital
// bars, the equipment cells with their menu and detail popup, the capacity line and the backpack
// key, the buff and status-timer chips, the battle list and the attack modes.
#include "client/scenes/world/entities/player.hpp"
#include "client/services/game_clock.hpp"
#include "client/services/game_settings.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/keys.hpp"
#include "engine/render/texture.hpp"
#include "engine/ui/gui_root.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/popup_menu.hpp"
#include "engine/ui/progress_bar.hpp"
#include "engine/ui/texture_button.hpp"
#include "engine/ui/texture_rect.hpp"
#include "panels_fixture.hpp"
#include "support/hud_probes.hpp"
#include "support/player_probe.hpp"

using namespace vandor;
using namespace panels_test;

namespace {

// Scene tests that drive the side panel from both ends: game signals and records go in on one
// side, pointer events on the other, and the results are read through SidePanelProbe. The battle
// list and the countdowns change as time passes, so tests run frames before they read them, while
// capacity, highlights and attack modes are read right after their signal. Positions come from the
// last layout and must be taken again after sections move.
class SidePanels : public PanelsFixture {
protected:
    void SetUp() override {
        PanelsFixture::SetUp();
        grass();
        frame();
    }
    // The titles in the order the panel holds its sections, which is what a drag changes.
    std::vector<std::string> order() const {
        std::vector<std::string> out;
        for (PanelSection* s : side()->sections())
            out.push_back(s->title);
        return out;
    }
    // The middle of the whole section, header and content together, in global coordinates. The
    // reorder cases aim their release points by it.
    float middle(const std::string& title) const {
        const engine::Rect2 r = side()->section(title)->global_rect();
        return r.position.y + r.size.y * 0.5f;
    }
    // A left press on a section's header, the pointer's path, and the release at the last point.
    void drag_header(const std::string& title, std::vector<Vec2> path) {
        // The start is the header's centre as it stands now. An empty path releases there, which
        // makes a plain press.
        const Vec2 from = centre(side()->section(title)->header);
        push(InputEvent::mouse_motion(from));
        push(InputEvent::mouse_button(from, MouseButton::Left, true));
        Vec2 last = from;
        for (Vec2 p : path) {
            // Each motion carries its step from the point before and a nonzero button mask, as it
            // falls between the press and the release.
            push(InputEvent::mouse_motion(p, p - last, 1));
            last = p;
        }
        push(InputEvent::mouse_button(last, MouseButton::Left, false));
        // The whole gesture is pushed before this one frame, so press or drag is decided by the
        // path of the events and not by how long the button was down.
        frame();
    }
    // at() throws for an unknown slot key, so a misspelt key fails the test at once.
    engine::Panel* cell(const std::string& key) const {
        return SidePanelProbe::inv_equip_panels(*side()).at(key);
    }
    engine::Button* cell_button(const std::string& key) const {
        return cell(key)->find_child_as<engine::Button>("Button");
    }
    std::vector<std::string> chips() const {
        std::vector<std::string> out;
        for (const std::string& t : SidePanelProbe::buff_order(*side()))
            out.push_back(t);
        return out;
    }
    // The type must have a chip, or at() throws; "-" means that the chip is there without a time
    // label.
    std::string chip_time(const std::string& type) const {
        const auto& e = SidePanelProbe::buff_entries(*side()).at(type);
        return e.time_label ? e.time_label->text() : "-";
    }
    // Monsters and remote players are kept in two maps keyed by node, so both are searched. Null
    // means not listed, which the camera test relies on.
    engine::Control* battle_row(engine::Node* n) const {
        auto it = SidePanelProbe::battle_items(*side()).find(n);
        if (it == SidePanelProbe::battle_items(*side()).end()) {
            it = SidePanelProbe::battle_player_items(*side()).find(n);
            if (it == SidePanelProbe::battle_player_items(*side()).end()) return nullptr;
        }
        return it->second.row.get();
    }
    // Unlike battle_row(), this needs a node that has a row: the second lookup is used without a
    // check. A fill that is not flat gives the default colour.
    engine::Color bar_colour(engine::Node* n) {
        auto it = SidePanelProbe::battle_items(*side()).find(n);
        if (it == SidePanelProbe::battle_items(*side()).end())
            it = SidePanelProbe::battle_player_items(*side()).find(n);
        auto* fill = dynamic_cast<const engine::StyleBoxFlat*>(it->second.bar->theme_stylebox("fill"));
        return fill ? fill->bg_color : engine::Color {};
    }
};

} // namespace

TEST_F(SidePanels, AHeaderPressCollapsesAndADragOfMoreThanEightPixelsReorders) {
    EXPECT_EQ(order(), (std::vector<std::string> { "Mapa", "HP / Mana", "Inventário", "Batalha" }));
    PanelSection* hp = side()->section("HP / Mana");
    // Taken once for three gestures: the section keeps its place throughout, so its header stays
    // at this point.
    const Vec2 h = centre(hp->header);
    // Far sideways, never more than 8 px up or down: a press, which collapses.
    drag_header("HP / Mana", { h + Vec2 { 60, 8 }, h + Vec2 { -40, -8 } });
    EXPECT_TRUE(hp->collapsed);
    EXPECT_FALSE(hp->content->visible());
    drag_header("HP / Mana", {});
    EXPECT_FALSE(hp->collapsed);
    EXPECT_TRUE(hp->content->visible());
    // 8.5 px away and back: a drag, which moves (here to where it was) and collapses nothing.
    drag_header("HP / Mana", { h + Vec2 { 0, 8.5f }, h });
    // The press became a drag when it passed 8 px, and coming back to the start did not turn it
    // into a press again.
    EXPECT_FALSE(hp->collapsed);
    EXPECT_EQ(order(), (std::vector<std::string> { "Mapa", "HP / Mana", "Inventário", "Batalha" }));
    EXPECT_EQ(hp->modulate().a, 1.0f) << "a finished drag gives the section its opacity back";

    // release_y is a function because the middles are known only once the sections are back in
    // their first order; a number worked out here would belong to another layout.
    struct Case {
        const char* dragged;
        std::function<float()> release_y;
        std::vector<std::string> order;
    };
    const std::vector<std::string> start { "Mapa", "HP / Mana", "Inventário", "Batalha" };
    // The expected orders fit a place equal to the number of sections, the dragged one included,
    // whose middle lies above the release, capped at the last place. For Mapa, released between
    // Inventário and Batalha, that is three (itself, HP / Mana, Inventário), so it ends fourth,
    // below Batalha. For Batalha, released under Mapa's middle, it is one, so it ends second.
    const Case cases[] = {
        { "Mapa",
          [&] { return (middle("Inventário") + middle("Batalha")) * 0.5f; },
          { "HP / Mana", "Inventário", "Batalha", "Mapa" } },
        { "Batalha",
          [&] { return (middle("Mapa") + middle("HP / Mana")) * 0.5f; },
          { "Mapa", "Batalha", "HP / Mana", "Inventário" } },
        { "HP / Mana",
          [&] { return middle("Batalha") + 5; },
          { "Mapa", "Inventário", "Batalha", "HP / Mana" } },
        { "Inventário",
          [&] { return middle("Mapa") - 5; },
          { "Inventário", "Mapa", "HP / Mana", "Batalha" } },
        { "Inventário", [&] { return (middle("HP / Mana") + middle("Inventário")) * 0.5f; }, start },
    };
    for (const Case& c : cases) {
        // Back to the first order: each section dragged above the top, the last one first.
        for (const char* t : { "Batalha", "Inventário", "HP / Mana", "Mapa" })
            drag_header(t, { centre(side()->section(t)->header) + Vec2 { 0, -20 },
                             { centre(side()->section(t)->header).x, -10000 } });
        // The release points below are measured from this order, so the test stops if the reset
        // did not work.
        ASSERT_EQ(order(), start);
        const Vec2 from = centre(side()->section(c.dragged)->header);
        const float y = c.release_y();
        // The first step of 12 px towards the target passes the 8 px limit, so the gesture counts
        // as a drag before it jumps to the release point.
        drag_header(c.dragged, { from + Vec2 { 0, y > from.y ? 12.0f : -12.0f }, { from.x, y } });
        EXPECT_EQ(order(), c.order) << c.dragged << " to " << y;
    }
}

TEST_F(SidePanels, VitalBarsTakeWhatTheyAreGiven) {
    events().player_health_changed.emit(120, 100);
    EXPECT_EQ(SidePanelProbe::hp_label(*side())->text(), "HP: 120/100");
    // The label shows 120/100 as given, while the bar stops at full.
    EXPECT_DOUBLE_EQ(SidePanelProbe::hp_bar(*side())->ratio(), 1.0);
    events().player_mana_changed.emit(5, 80);
    EXPECT_EQ(SidePanelProbe::mp_label(*side())->text(), "MP: 5/80");
    struct Case {
        double current, max;
        bool shown;
        const char* text;
    };
    // Nothing left, no maximum or a value that is not a number hides the shield. Fractions are
    // cut, not rounded (37.9 reads 37), and huge values stop at 2000000000, which still fits a
    // 32-bit int.
    const Case cases[] = { { 0, 50, false, "" },
                           { 30, 0, false, "" },
                           { 37.9, 60.0, true, "Escudo: 37/60" },
                           { std::nan(""), 60, false, "" },
                           { 1e30, 1e30, true, "Escudo: 2000000000/2000000000" } };
    for (const Case& c : cases) {
        events().shield_value_changed.emit(c.current, c.max);
        EXPECT_EQ(SidePanelProbe::shield_label(*side())->visible(), c.shown) << c.current;
        EXPECT_EQ(SidePanelProbe::shield_bar(*side())->visible(), c.shown) << c.current;
        // A hidden label may hold old text, so the text is compared only where the shield shows.
        if (c.shown) {
            EXPECT_EQ(SidePanelProbe::shield_label(*side())->text(), c.text);
        }
    }
}

TEST_F(SidePanels, CapacityLineAndBackpackKey) {
    struct Case {
        int current, max;
        const char* text;
        engine::Color tint;
    };
    const engine::Color normal { 0.7f, 0.7f, 0.7f }, near { 1.0f, 0.85f, 0.4f }, full { 1.0f, 0.4f, 0.4f };
    // The warning tint starts at 85 of 100 exactly, and the red one at the maximum and beyond. A
    // maximum of 0 or less means no limit to show: the line gives the weight alone in the normal
    // tint.
    const Case cases[] = { { 85, 100, "Cap: 85 / 100", near },   { 84, 100, "Cap: 84 / 100", normal },
                           { 100, 100, "Cap: 100 / 100", full }, { 120, 100, "Cap: 120 / 100", full },
                           { 40, 0, "Cap: 40", normal },         { 40, -5, "Cap: 40", normal } };
    for (const Case& c : cases) {
        events().inventory_weight_changed.emit(c.current, c.max);
        EXPECT_EQ(SidePanelProbe::capacity_label(*side())->text(), c.text);
        EXPECT_EQ(SidePanelProbe::capacity_label(*side())->modulate(), c.tint) << c.text;
    }
    EXPECT_EQ(SidePanelProbe::bag_key_label(*side())->text(), "B");
    settings().keys["bag"] = SDLK_i;
    // The setting is written first and then announced; the cell's label and tooltip follow the
    // signal.
    events().keybinds_changed.emit();
    EXPECT_EQ(SidePanelProbe::bag_key_label(*side())->text(), "I");
    EXPECT_EQ(cell("backpack")->tooltip_text(), "Abrir Mochila [I]");
    settings().keys["bag"] = 0;
    events().keybinds_changed.emit();
    // Key 0 means no key is set, and the display goes back to B.
    EXPECT_EQ(SidePanelProbe::bag_key_label(*side())->text(), "B");
    EXPECT_EQ(cell("backpack")->tooltip_text(), "Abrir Mochila [B]");
    // The utility cell's tooltip names no key.
    EXPECT_EQ(cell("utility")->tooltip_text(), "Utilitários");
}

TEST_F(SidePanels, EquipmentCellsMenuAndDetails) {
    // Connected before anything happens, so that the unequip message at the end is recorded.
    listen_to_battle_log();
    Player* p = player();
    p->equipment["weapon"] = Record { { "name", "Espada Curta" }, { "type", "weapon" }, { "hp_bonus", 10 } };
    // The maximum is set as if the weapon's bonus of 10 were already in it, so that taking the
    // weapon off must give 120.
    p->player_max_hp = 130;
    // The equipment was written straight into the player, so the panel has to be told to redraw
    // its cells.
    events().inventory_updated.emit();
    // Reads the style anew at each call, since the same cell is compared before and after the
    // unequip. The cell's style must be a flat one.
    auto border = [&](const char* key) {
        return dynamic_cast<const engine::StyleBoxFlat*>(cell(key)->theme_stylebox("panel"))->border_color;
    };
    EXPECT_EQ(border("weapon"), (engine::Color { 0.7f, 0.6f, 0.2f }));
    EXPECT_EQ(border("head"), (engine::Color { 0.3f, 0.3f, 0.4f }));
    EXPECT_NE(cell("head")->find_child_as<engine::TextureRect>("Icon")->texture(), nullptr)
        << "the empty slot's picture";

    // The menus open on screen; a choice list of a window's option button (the bag that the
    // backpack cell opens has one) is that button's own and not counted.
    auto menus = [&] {
        std::vector<engine::PopupMenu*> open;
        for (engine::PopupMenu* m : all<engine::PopupMenu>())
            if (!dynamic_cast<engine::OptionButton*>(m->parent())) open.push_back(m);
        return open;
    };
    int bag = 0;
    // Opening adds 1 and closing adds 100, so a total of 1 proves exactly one opening and no
    // closing.
    events().bag_toggled.connect(*world, [&](bool open) { bag += open ? 1 : 100; });
    press(cell_button("backpack"));
    EXPECT_EQ(bag, 1);
    press(cell_button("backpack"), MouseButton::Right);
    press(cell_button("utility"));
    press(cell_button("head"));
    press(cell_button("head"), MouseButton::Right);
    // A right press on the backpack cell, the utility cell and both buttons on an empty slot
    // neither toggle the bag nor open a menu.
    EXPECT_EQ(bag, 1);
    EXPECT_TRUE(menus().empty()) << "an empty cell opens nothing";

    // A right press: the details at once, left of the cell (the panel stands at the right edge).
    press(cell_button("weapon"), MouseButton::Right);
    frame();
    ASSERT_TRUE(SidePanelProbe::detail_popup(*side()));
    engine::Control* detail = SidePanelProbe::detail_popup(*side()).get();
    EXPECT_NE(label("Espada Curta", detail), nullptr);
    EXPECT_NE(label("+10", detail), nullptr);
    // The popup's right end stands 4 px left of the cell, within half a pixel for rounding.
    EXPECT_NEAR(detail->global_rect().end().x, cell_button("weapon")->global_rect().position.x - 4, 0.5f);
    // A press on the popup is the popup's: it stays open and the tile below hears nothing (its
    // left end lies over the world, beside the panel).
    const Vec2 on_popup = at(detail, { 4, detail->size().y * 0.5f });
    // If this point lay over the side panel, the presses below would prove nothing about the world
    // beneath the popup.
    ASSERT_LT(on_popup.x, side()->global_rect().position.x);
    const Vec2i stood = p->grid_pos;
    for (MouseButton b : { MouseButton::Left, MouseButton::Right }) {
        press_at(on_popup, b);
        frame();
        ASSERT_TRUE(SidePanelProbe::detail_popup(*side())) << int(b);
        // Both the planned path and the tile are checked: a walk order might be taken without the
        // player having moved yet.
        EXPECT_TRUE(PlayerProbe::walk_path(*p).empty()) << int(b);
        EXPECT_EQ(p->grid_pos, stood) << int(b);
    }
    // A press that no control takes closes it and still reaches the world.
    push(InputEvent::mouse_button({ 100, 300 }, MouseButton::Left, true));
    push(InputEvent::mouse_button({ 100, 300 }, MouseButton::Left, false));
    frame();
    EXPECT_FALSE(SidePanelProbe::detail_popup(*side()));

    // A left press: the menu; closed without a choice, it is freed.
    press(cell_button("weapon"));
    ASSERT_TRUE(SidePanelProbe::slot_menu(*side()));
    // Escape closes the menu without choosing an item.
    push(InputEvent::key(engine::keys::ESCAPE, true));
    push(InputEvent::key(engine::keys::ESCAPE, false));
    frame();
    EXPECT_FALSE(SidePanelProbe::slot_menu(*side())) << "a menu closed without a choice goes";
    EXPECT_TRUE(menus().empty());

    press(cell_button("weapon"));
    ASSERT_TRUE(SidePanelProbe::slot_menu(*side()));
    // The item is activated on the menu itself, so the test does not depend on where the menu
    // stands. The reference is read again here because the earlier menu was freed.
    SidePanelProbe::slot_menu(*side())->activate_item(SidePanelProbe::slot_menu(*side())->item_index(0));
    frame();
    EXPECT_TRUE(p->equipment["weapon"].empty());
    ASSERT_EQ(p->backpack.size(), 1u);
    EXPECT_EQ(rec::s(p->backpack[0], "name"), "Espada Curta");
    // 130 less the weapon's hp_bonus of 10.
    EXPECT_EQ(p->player_max_hp, 120);
    EXPECT_EQ(border("weapon"), (engine::Color { 0.3f, 0.3f, 0.4f })) << "the unequip refreshed the cells";
    EXPECT_EQ(battle_log.back(), "Desequipou: Espada Curta");
    EXPECT_TRUE(menus().empty());
}

TEST_F(SidePanels, DetailsNearTheLeftEdgeOpenToTheRightAndStayOnScreen) {
    // The panel at the left edge and the details taller than the space under the cell.
    side()->set_anchor(engine::Side::Left, 0);
    // With both anchors at 0, the offsets alone set the place: from 0 to WIDTH, along the left
    // edge, which leaves no room for a popup on the cell's left.
    side()->set_anchor(engine::Side::Right, 0);
    side()->set_offset(engine::Side::Left, 0);
    side()->set_offset(engine::Side::Right, SidePanel::WIDTH);
    // A height of 300 together with the many fields of the boots makes the popup too tall to start
    // at the cell.
    engine::viewport().set_size({ 1280, 300 });
    player()->equipment["boots"] =
        Record { { "name", "Botas" }, { "type", "boots" }, { "armor", 2 },    { "weight", 1.5 },
                 { "sell_price", 3 }, { "buy_price", 9 },  { "level_req", 4 } };
    events().inventory_updated.emit();
    frame();
    // Called directly with the cell's button as its anchor, so no press or menu plays a part in
    // the placing.
    SidePanelProbe::show_item_details(*side(), player()->equipment["boots"], cell_button("boots"));
    frame();
    engine::Control* d = SidePanelProbe::detail_popup(*side()).get();
    ASSERT_NE(d, nullptr);
    const engine::Rect2 b = cell_button("boots")->global_rect();
    // The same 4 px gap as on the other side, now from the cell's right end.
    EXPECT_NEAR(d->global_rect().position.x, b.end().x + 4, 0.5f);
    EXPECT_LE(d->global_rect().end().y, 300.5f);
    EXPECT_LT(d->global_rect().position.y, b.position.y) << "pushed up to stay on screen";
}

TEST_F(SidePanels, BuffChipsCountDownAndStatusTimersShareTheRow) {
    // The panel must know its own id to tell LOCAL_ID from 99. Id 0 counts as the local character
    // too, as the next calls show.
    tree->set_meta("net_world_enter", Record { { "your_id", LOCAL_ID } });
    events().buff_applied.emit(99, "haste", 1, 10); // another character
    EXPECT_TRUE(chips().empty());
    EXPECT_FALSE(SidePanelProbe::buff_row(*side())->visible());
    events().buff_applied.emit(0, "haste", 1, 10);
    events().buff_applied.emit(LOCAL_ID, "haste", 1, 20.5);
    // The second haste renewed the first: one chip, with the longer time.
    EXPECT_EQ(chips(), (std::vector<std::string> { "haste" }));
    frame();
    // Seconds are cut, not rounded: one frame after 20.5 it reads 20, and 0.4 s reads 0 while the
    // chip still stands.
    EXPECT_EQ(chip_time("haste"), "20");
    events().buff_applied.emit(0, "mistério", 0, 3);
    // An unknown type still gets a chip, with a grey question mark.
    EXPECT_EQ(label("?", SidePanelProbe::buff_row(*side()))->theme_color("font_color"),
              (engine::Color { 0.5f, 0.5f, 0.5f }));
    events().buff_applied.emit(0, "shield", 0, 0.4);
    frame();
    EXPECT_EQ(chip_time("shield"), "0");
    // 24 frames on top of the one already run make about 0.417 s, just past the shield's 0.4.
    run(0.4);
    EXPECT_EQ(chips(), (std::vector<std::string> { "haste", "mistério" }))
        << "a chip goes when its time runs out";

    // Status timers are given as end times on the wall clock, so the clock is set to a known value
    // first.
    vandor::set_wall_clock(*tree, 1'000'000.0);
    events().status_timers_update.emit(1'000'000 + 3690, 1'000'000 + 59, 1'000'000 + 2 * 86400);
    frame();
    EXPECT_EQ(chips(),
              (std::vector<std::string> { "haste", "mistério", "pz_lock", "skull_white", "skull_red" }));
    // The largest units are shown and the rest is cut: 3690 s is 1h 1m 30s. With the clock a
    // little further on after the frame, 59 s reads 58s and two full days read 1d.
    EXPECT_EQ(chip_time("pz_lock"), "1h 1m");
    EXPECT_EQ(chip_time("skull_white"), "58s");
    EXPECT_EQ(chip_time("skull_red"), "1d");
    EXPECT_EQ(label("PZ", SidePanelProbe::buff_row(*side()))->theme_color("font_color"),
              (engine::Color { 1.0f, 0.55f, 0.15f }));
    // An end time of 0, a past one and the second the clock was set to each take their chip away;
    // the buffs keep the row visible.
    events().status_timers_update.emit(0, 999'999, 1'000'000);
    EXPECT_EQ(chips(), (std::vector<std::string> { "haste", "mistério" }));
    EXPECT_TRUE(SidePanelProbe::buff_row(*side())->visible());
    events().buff_expired_remote.emit(7777, "haste");
    events().buff_expired_remote.emit(LOCAL_ID, "haste");
    events().buff_expired_remote.emit(0, "mistério");
    // An expiry for a type without a chip changes nothing.
    events().buff_expired_remote.emit(0, "never");
    EXPECT_TRUE(chips().empty());
    EXPECT_FALSE(SidePanelProbe::buff_row(*side())->visible());
    EXPECT_FALSE(side()->is_processing()) << "no per-frame work with an empty row";

    // The row is bounded; bad durations count as none.
    for (int i = 0; i < 40; ++i)
        events().buff_applied.emit(0, "t" + std::to_string(i), 0, 100);
    EXPECT_EQ(chips().size(), SidePanel::MAX_BUFF_CHIPS);
    events().buff_applied.emit(0, "t0", 0, std::nan(""));
    frame();
    // The count drops by one, so t0 was still in the row: when it is full, later types are turned
    // away and the first ones stay. A duration that is not a number ends the chip it names.
    EXPECT_EQ(chips().size(), SidePanel::MAX_BUFF_CHIPS - 1);
}

TEST_F(SidePanels, BuffNoticesWaitForTheLocalPlayer) {
    // queue_free() takes effect with the frame, so the notice below finds no local player, and
    // even id 0 makes no chip.
    world->player()->queue_free();
    frame();
    events().buff_applied.emit(0, "haste", 1, 10);
    EXPECT_TRUE(chips().empty());
}

TEST_F(SidePanels, BattleListRowsHealthAndHighlight) {
    // The list is refreshed at intervals, not in each frame, so this test runs about half a second
    // after a change before it reads rows or bars.
    Enemy* a = spawn_monster(1, { 3, 3 }, 15, 30); // 50 %: amber
    Enemy* b = spawn_monster(2, { 5, 3 }, 30, 30);
    RemotePlayer* r = spawn_player(50, { 6, 6 }, "Beatriz", 10, 100);
    run(0.55);
    ASSERT_NE(battle_row(a), nullptr);
    ASSERT_NE(battle_row(b), nullptr);
    ASSERT_NE(battle_row(r), nullptr);
    // Rows in the order they came: monsters first within one refresh.
    const auto& rows = SidePanelProbe::battle_box(*side())->children();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].get(), battle_row(a));
    EXPECT_EQ(rows[2].get(), battle_row(r));
    EXPECT_EQ(bar_colour(a), (engine::Color { 0.75f, 0.55f, 0.0f }));
    EXPECT_EQ(bar_colour(b), (engine::Color { 0.0f, 0.75f, 0.0f }));
    EXPECT_EQ(bar_colour(r), (engine::Color { 0.2f, 0.45f, 0.85f })) << "a new player row is blue at first";
    // At 10 of 100 the row should be red, but it takes its health colour at the refresh after the
    // one that made it.
    run(0.5);
    EXPECT_EQ(bar_colour(r), (engine::Color { 0.75f, 0.1f, 0.1f }));
    struct Case {
        int hp, max;
        engine::Color monster, player;
    };
    // The limits belong to the lower range: 51 of 100 still has the full colour, 50 the middle one
    // and 25 the low one. The same limits hold for monsters and players, with different colours.
    const Case cases[] = {
        { 51, 100, { 0.0f, 0.75f, 0.0f }, { 0.2f, 0.45f, 0.85f } },
        { 50, 100, { 0.75f, 0.55f, 0.0f }, { 0.55f, 0.35f, 0.75f } },
        { 25, 100, { 0.75f, 0.0f, 0.0f }, { 0.75f, 0.1f, 0.1f } },
        { 5, 0, { 0.0f, 0.75f, 0.0f }, { 0.2f, 0.45f, 0.85f } }, // no maximum: full
    };
    for (const Case& c : cases) {
        // The fields are written without a signal, so the bars follow at the next refresh.
        a->current_hp = c.hp, a->max_hp = c.max;
        r->current_hp = c.hp, r->max_hp = c.max;
        run(0.5);
        EXPECT_EQ(bar_colour(a), c.monster) << c.hp << "/" << c.max;
        EXPECT_EQ(bar_colour(r), c.player) << c.hp << "/" << c.max;
    }
    // The last case left the player's max_hp at 0, yet the bar's own maximum reads 100.
    EXPECT_DOUBLE_EQ(SidePanelProbe::battle_player_items(*side()).at(r).bar->max_value(), 100.0);

    // Highlights follow the target signals at once, with no refresh in between, and the earlier
    // target goes back to white.
    events().player_target_changed.emit(a);
    EXPECT_EQ(battle_row(a)->modulate(), (engine::Color { 1.0f, 0.45f, 0.45f }));
    events().player_target_changed.emit(b);
    EXPECT_EQ(battle_row(a)->modulate(), engine::Color::white());
    EXPECT_EQ(battle_row(b)->modulate(), (engine::Color { 1.0f, 0.45f, 0.45f }));
    events().pvp_target_changed.emit(r);
    EXPECT_EQ(battle_row(r)->modulate(), (engine::Color { 1.0f, 0.55f, 0.55f }));

    // Names target; a node that has gone does nothing.
    std::vector<engine::Node*> targeted;
    events().enemy_targeted.connect(*world, [&](engine::Node* n) { targeted.push_back(n); });
    events().pvp_player_targeted.connect(*world, [&](engine::Node* n) { targeted.push_back(n); });
    engine::Button* a_name = battle_row(a)->find_child_as<engine::Button>("Name", true);
    press(a_name);
    press(battle_row(r)->find_child_as<engine::Button>("Name", true));
    EXPECT_EQ(targeted, (std::vector<engine::Node*> { a, r }));
    // Empties itself when the button is freed, which the plain pointer cannot show; the last check
    // needs it.
    engine::NodeRef<engine::Button> a_ref(a_name);
    world->remove_server_monster(1);
    // No frame has run since the monster was removed, so its row and button still stand and can be
    // pressed. The handler must notice that the monster is gone.
    a_name->pressed.emit();
    EXPECT_EQ(targeted.size(), 2u);

    // Gone, it loses its row at the next refresh, and its highlight with it.
    events().player_target_changed.emit(b);
    world->remove_server_monster(2);
    run(0.5);
    EXPECT_TRUE(SidePanelProbe::battle_items(*side()).empty());
    // The selection is dropped with the row, so no reference to a removed monster remains as the
    // target.
    EXPECT_FALSE(SidePanelProbe::selected_enemy(*side()));
    EXPECT_FALSE(a_ref) << "the row is freed";
}

TEST_F(SidePanels, TheBattleListNeverTargetsACompanionAndFollowsTheCamera) {
    Enemy* pet = spawn_monster(3, { 4, 4 });
    // Set before the first refresh, so the row is made for a companion from the start.
    pet->is_companion = true;
    Enemy* far = spawn_monster(4, { 13, 9 });
    std::vector<engine::Node*> targeted;
    events().enemy_targeted.connect(*world, [&](engine::Node* n) { targeted.push_back(n); });
    run(0.55);
    ASSERT_NE(battle_row(pet), nullptr) << "a companion is listed";
    press(battle_row(pet)->find_child_as<engine::Button>("Name", true));
    // The press on a companion's name is taken but announces no target.
    EXPECT_TRUE(targeted.empty());

    // With a camera on the player's corner at zoom 4.5, the far monster is off screen.
    auto* cam = world->add<engine::Camera2D>("Camera");
    // At zoom 4.5 the 1280 x 720 viewport shows about 284 x 160 world units, too little to hold
    // both monsters at once.
    cam->set_zoom({ 4.5f, 4.5f });
    cam->set_position(vandor::cell_center({ 4, 4 }));
    cam->make_current();
    run(0.5);
    EXPECT_NE(battle_row(pet), nullptr);
    EXPECT_EQ(battle_row(far), nullptr);
    cam->set_position(vandor::cell_center({ 13, 9 }));
    run(0.5);
    EXPECT_EQ(battle_row(pet), nullptr);
    // Moving the camera alone swaps the two rows: the list follows the view, not the distance to
    // the player.
    EXPECT_NE(battle_row(far), nullptr);
}

TEST_F(SidePanels, AttackModeButtons) {
    std::vector<int> modes;
    events().attack_mode_changed.connect(*world, [&](int m) { modes.push_back(m); });
    // Full opacity marks the chosen button. The whole list is returned, so two lit buttons or none
    // would show up as well.
    auto lit = [&] {
        std::vector<int> on;
        for (int i = 0; i < 3; ++i)
            if (SidePanelProbe::attack_mode_btns(*side())[size_t(i)]->modulate().a == 1.0f) on.push_back(i);
        return on;
    };
    EXPECT_EQ(lit(), (std::vector<int> { 1 }));
    // The mode is stored before it is announced, as the buttons may read either.
    events().attack_mode = 3;
    events().attack_mode_changed.emit(3);
    EXPECT_TRUE(lit().empty()) << "mode 3 has no button";
    press(SidePanelProbe::attack_mode_btns(*side())[2]);
    EXPECT_EQ(events().attack_mode, 2);
    EXPECT_EQ(lit(), (std::vector<int> { 2 }));
    // One entry for the signal above and one for the press: lighting the buttons does not announce
    // the mode again.
    EXPECT_EQ(modes, (std::vector<int> { 3, 2 }));
    EXPECT_EQ(SidePanelProbe::attack_mode_btns(*side())[0]->tooltip_text(), "Parado: não segue o inimigo");

    // The base size is 26 x 20 and the scale is held between 0.8 and 1.2, so 2.0 gives the size of
    // 1.2 and 0.5 that of 0.8. Sizes are rounded to whole pixels: 26 * 0.8 = 20.8 becomes 21, and
    // 26 * 1.2 = 31.2 becomes 31.
    const std::pair<double, Vec2> sizes[] = { { 0.8, { 21, 16 } },
                                              { 1.0, { 26, 20 } },
                                              { 1.2, { 31, 24 } },
                                              { 2.0, { 31, 24 } },
                                              { 0.5, { 21, 16 } } };
    for (auto [scale, size] : sizes) {
        events().touch_ui_scale_changed.emit(scale);
        EXPECT_EQ(SidePanelProbe::attack_mode_btns(*side())[0]->custom_minimum_size(), size) << scale;
    }
}
