// The hotkey bar over a real local player: sizes by scale and a rescale mid-countdown, what a slot
// shows, cooldowns by slot position (global against own, item use, potion refusal, swaps), the
// slot menu and both choosers (a long backpack scrolls inside the screen), and drag and drop with
// its checks on the payload.
#include "client/scenes/ui/chat/chat_tabs.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/hud/hotkey_bar.hpp"
#include "client/scenes/world/entities/player_fixture.hpp"
#include "client/services/game_data.hpp"
#include "client/services/game_settings.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/popup_menu.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/window.hpp"
#include "support/hud_probes.hpp"
#include "support/player_probe.hpp"
#include "support/tree_query.hpp"
#include "support/world_probe.hpp"

using vandor::PlayerProbe;

using namespace player_test;
using vandor::HotkeyBar;
using vandor::HotkeyBarProbe;

namespace {

// The tests refer to these four by their place in the backpack that SetUp builds: 0 and 1 are
// potions, 2 is the food, 3 the weapon. The weapon stands for an item the choosers and drops
// refuse.
const Record POTION { { "name", "Poção de Vida" }, { "type", "potion" }, { "quantity", 3 } };
const Record MANA { { "name", "Poção de Mana Pequena" }, { "type", "potion" }, { "quantity", 2 } };
const Record APPLE { { "name", "Maçã" }, { "type", "food" }, { "quantity", 4 } };
const Record SWORD { { "name", "Espada" }, { "type", "weapon" } };

Record spell_slot(const std::string& key) { return Record { { "type", "spell" }, { "spell_key", key } }; }
Record item_slot(const Record& item) { return Record { { "type", "item" }, { "item", item } }; }

// Brings up the world fixture with a knight on a small open map and a known backpack, then drives
// the bar that the game's own interface created. Tests write slots through the probe and read back
// labels, borders, battle log lines and spell casts.
class HotkeyBarTest : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        engine::viewport().set_size({ 800, 600 });
        map(open_rows(8, 8), { 3, 3 });
        player->player_class = "knight";
        player->backpack = Record::array({ POTION, MANA, APPLE, SWORD });
        bar = vandor::WorldProbe(world).game_ui()->hotkey_bar();
        bar->show(); // the world fixture hides it
        frame();
        // The listeners are connected after the first frame, so messages from building the world
        // do not reach the lists the tests compare.
        log.clear();
        events().battle_log_message.connect(*sink, [this](const std::string& l) { log.push_back(l); });
        events().spell_cast_by_name.connect(*sink, [this](const std::string& k) { casts.push_back(k); });
    }
    static vandor::Events& events() { return vandor::events(); }
    void set(int idx, const Record& slot) { HotkeyBarProbe::set_slot(*bar, idx, slot); }
    // Gives an empty string for a missing label, a hidden one and one without text alike, so a
    // test expecting "" accepts any of the three.
    std::string text(int idx, const std::string& label) {
        engine::Label* l = bar->slot_label(idx, label);
        return l && l->visible() ? l->text() : "";
    }
    // A panel whose style is not a flat box gives a default colour, so a wrong style fails the
    // comparison and does not crash on a null pointer.
    engine::Color border(int idx) {
        auto* style =
            dynamic_cast<const engine::StyleBoxFlat*>(bar->slot_panel(idx)->theme_stylebox("panel"));
        return style ? style->border_color : engine::Color {};
    }

    static std::vector<engine::Button*> all_buttons(engine::Node* from) {
        return testkit::all<engine::Button>(from);
    }

    // Not owned: the bar belongs to the game's interface and is looked up again in each SetUp.
    HotkeyBar* bar { nullptr };
    std::unique_ptr<engine::Lifetime> sink = std::make_unique<engine::Lifetime>();
    std::vector<std::string> log, casts;
};

TEST_F(HotkeyBarTest, SizesByScaleAndARescaleKeepsTheCountdown) {
    struct Case {
        double scale;
        int bar, w, h;
    };
    // Slot sizes are 56 by 52 times the scale, rounded to the nearest whole number, and the bar is
    // 8 wider than a slot. At 0.8, 44.8 becomes 45 and 41.6 becomes 42, with a bar of 53; at 1.6,
    // 89.6 becomes 90 and 83.2 becomes 83, with a bar of 98.
    for (const Case& c : { Case { 1.0, 64, 56, 52 }, Case { 0.8, 53, 45, 42 }, Case { 1.6, 98, 90, 83 } }) {
        EXPECT_EQ(HotkeyBar::panel_width_for_scale(c.scale), c.bar);
        EXPECT_EQ(HotkeyBar::slot_width_for_scale(c.scale), c.w);
        EXPECT_EQ(HotkeyBar::slot_height_for_scale(c.scale), c.h);
    }
    // Not a number falls back to the width at scale 1.0. Comparisons with it are false, so a plain
    // range check could let it through.
    EXPECT_EQ(HotkeyBar::panel_width_for_scale(std::nan("")), 64);
    // A screen tall enough for the largest bar: none of it is refitted.
    engine::viewport().set_size({ 800, 1100 });
    // The list fills slots from the first, so F1 gets 2.0 seconds. Thirty frames are half a
    // second: 1.5 is left when the scale changes and 1.0 is shown after thirty more.
    bar->restore_cooldowns({ 2.0 });
    step_frames(30);
    // The text is read before the next frame runs, so the rebuilt slot must already carry its
    // remaining time. The sizes are read after a frame, once the layout has been done.
    vandor::settings().set_hotbar_scale(1.6);
    EXPECT_EQ(bar->cooldown_text(0), "1.5") << "shown at once, without a gap";
    frame();
    EXPECT_FLOAT_EQ(bar->size().x, 98);
    EXPECT_EQ(bar->slot_panel(0)->size(), (engine::Vec2 { 90, 83 }));
    EXPECT_EQ(bar->slot_label(0, "CDLabel")->theme_font_size("font_size"), 21);
    step_frames(30);
    EXPECT_EQ(bar->cooldown_text(0), "1.0");
    // The same panel address before and after shows that the slots were not rebuilt; 1.6004
    // differs from the current 1.6 by 0.0004.
    engine::Panel* before = bar->slot_panel(0);
    HotkeyBarProbe::on_scale_changed(*bar, 1.6004);
    EXPECT_EQ(bar->slot_panel(0), before) << "a change under 0.001 rebuilds nothing";
}

// The column is centred on the screen's height; where the screen is too short for it (a large
// interface scale leaves 720 px as 480), it is drawn smaller, so F1 and F12 stay in view, and the
// chat keeps to its right edge.
TEST_F(HotkeyBarTest, TheColumnFitsTheScreenAtEveryInterfaceScale) {
    struct Case {
        float ui_scale;
        double hotbar_scale;
        bool refitted;
    };
    // The screen's height in interface units is 720 divided by the interface scale: 900 at 0.8,
    // about 554 at 1.3 and 480 at 1.5. Twelve slots alone need 624 at hotbar scale 1.0, 996 at 1.6
    // and 504 at 0.8. So 1.0 fits in 900 but not in 554, and even 0.8 is too tall for 480.
    const Case cases[] = {
        { 1.0f, 1.0, false }, { 0.8f, 1.0, false }, { 0.8f, 1.6, true },  { 1.3f, 1.0, true },
        { 1.5f, 0.8, true },  { 1.5f, 1.6, true },  { 1.0f, 0.8, false },
    };
    for (const Case& c : cases) {
        engine::viewport().set_content_scale(c.ui_scale);
        engine::viewport().set_pixel_size({ 1280, 720 });
        vandor::settings().set_hotbar_scale(c.hotbar_scale);
        frame();
        const float screen = engine::viewport().size().y;
        const std::string at =
            "ui " + std::to_string(c.ui_scale) + ", hotbar " + std::to_string(c.hotbar_scale);
        // scale() stays at the player's setting even when the column is refitted; shown_scale() is
        // the one that shrinks.
        EXPECT_EQ(bar->scale(), c.hotbar_scale) << at;
        if (c.refitted) {
            EXPECT_LT(bar->shown_scale(), c.hotbar_scale) << at;
        } else {
            EXPECT_EQ(bar->shown_scale(), c.hotbar_scale) << at;
        }
        const engine::Rect2 f1 = bar->slot_panel(0)->global_rect(), f12 = bar->slot_panel(11)->global_rect();
        EXPECT_GE(bar->global_rect().position.y, 0) << at;
        EXPECT_LE(bar->global_rect().end().y, screen) << at;
        EXPECT_GE(f1.position.y, 0) << at;
        EXPECT_LE(f12.end().y, screen) << at;
        EXPECT_EQ(bar->slot_label(11, "KeyLabel")->text(), "F12");
        // Not smaller than it must be: one hundredth more would not fit.
        if (c.refitted) {
            EXPECT_GT(HotkeyBar::column_height_for_scale(bar->shown_scale() + 0.01), screen) << at;
        }
        // The chat starts 4 units right of the width the bar really has, so it follows a refitted
        // bar and not the chosen scale.
        EXPECT_FLOAT_EQ(vandor::WorldProbe(world).game_ui()->chat_tabs()->offset(engine::Side::Left),
                        bar->size().x + 4)
            << at;
    }
}

TEST_F(HotkeyBarTest, SlotsShowTheirContents) {
    // The saved list starts damaged on purpose: too short, and with a number where the first
    // record belongs. Filling a slot must leave twelve entries, with an empty record in place of
    // the number.
    player->hotbar = Record::array({ Record(7), spell_slot("golpe_giratorio") });
    set(2, spell_slot("no_such_spell"));
    EXPECT_EQ(player->hotbar.size(), 12u) << "completed to twelve records";
    EXPECT_TRUE(player->hotbar[0].is_object());
    set(3, item_slot(POTION));
    set(4, item_slot(Record { { "name", "Elixir Perdido" }, { "type", "potion" } }));
    set(5, item_slot(SWORD));
    EXPECT_EQ(text(1, "SpellLabel"), "Golpe Giratório");
    EXPECT_EQ(text(1, "ManaLabel"), "10 mp");
    // The border shows the kind of content: one colour each for a spell, a potion, another item
    // such as the sword, and an empty slot.
    EXPECT_EQ(border(1), (engine::Color { 0.5f, 0.28f, 0.95f }));
    // A key the spell data does not know is shown as it is, without a mana cost, and the slot is
    // not emptied.
    EXPECT_EQ(text(2, "SpellLabel"), "no_such_spell");
    EXPECT_EQ(text(2, "ManaLabel"), "");
    EXPECT_EQ(text(3, "QtyLabel"), "x3");
    EXPECT_TRUE(bar->slot_panel(3)->find_child_as<engine::Control>("Icon")->visible());
    EXPECT_EQ(border(3), (engine::Color { 0.2f, 0.65f, 0.3f }));
    // A potion that is not in the backpack keeps its slot and shows x0 in red.
    EXPECT_EQ(text(4, "QtyLabel"), "x0");
    EXPECT_EQ(bar->slot_label(4, "QtyLabel")->theme_color("font_color"),
              (engine::Color { 1.0f, 0.3f, 0.3f }));
    EXPECT_EQ(border(5), (engine::Color { 0.5f, 0.5f, 0.2f }));
    EXPECT_EQ(text(0, "KeyLabel"), "F1");
    EXPECT_EQ(text(11, "KeyLabel"), "F12");
    EXPECT_EQ(border(0), (engine::Color { 0.35f, 0.35f, 0.45f }));
}

TEST_F(HotkeyBarTest, GlobalAgainstOwnCooldown) {
    // The two changes give one spell a cooldown shorter than the global 1.0 and leave another with
    // none, so the checks can tell which rule set each timer.
    vandor::game_data().spells["grito_provocador"]["cooldown"] = 0.5;
    vandor::game_data().spells["cura_vital"].erase("cooldown");
    set(0, spell_slot("golpe_giratorio"));
    set(1, spell_slot("grito_provocador"));
    set(2, spell_slot("grito_provocador"));
    set(3, spell_slot("cura_vital"));
    set(4, item_slot(POTION));
    bar->restore_cooldowns({ 2.5 });
    // A cast of grito_provocador: the global 1.0 first, then its own 0.5 on both of its slots.
    events().spell_global_cooldown_started.emit(1.0);
    // The global cooldown raises the spell slots to 1.0 but leaves the 2.5 alone. The spell's own
    // cooldown then sets its slots outright, even downwards, from 1.0 to 0.5.
    events().spell_cast_success.emit("grito_provocador");
    EXPECT_EQ(bar->cooldown_text(0), "2.5") << "a longer timer stays";
    EXPECT_EQ(bar->cooldown_text(1), "0.5");
    EXPECT_EQ(bar->cooldown_text(2), "0.5");
    EXPECT_EQ(bar->cooldown_text(3), "1.0") << "no cooldown of its own: only the global one";
    EXPECT_EQ(bar->cooldown_text(4), "") << "item slots are untouched";
    EXPECT_EQ(bar->cooldown_text(5), "");
    // Thirty-six frames are 0.6 seconds: the 0.5 timers have run out, while the 1.0 one still has
    // 0.4 left.
    step_frames(36);
    EXPECT_FALSE(bar->overlay_shown(1));
    EXPECT_TRUE(bar->overlay_shown(3));
    // While a slot is dark its key and its click do nothing and log nothing.
    hold(SDLK_F4);
    release(SDLK_F4);
    HotkeyBarProbe::activate_slot(*bar, 3);
    EXPECT_TRUE(casts.empty());
    EXPECT_TRUE(log.empty());
    // Together with the earlier 36 frames this makes 1.1 seconds, just past the global cooldown.
    step_frames(30);
    // Holding Shift does not stop F4 from using its slot.
    hold(SDLK_F4, KMOD_SHIFT);
    release(SDLK_F4);
    EXPECT_EQ(casts, std::vector<std::string> { "cura_vital" });
}

TEST_F(HotkeyBarTest, PotionUseSendsAndRefusesWhilePotionsCoolDown) {
    connect();
    set(2, item_slot(POTION));
    set(3, item_slot(MANA));
    set(4, item_slot(Record { { "name", "Elixir Perdido" }, { "type", "potion" } }));
    set(5, item_slot(APPLE));
    HotkeyBarProbe::activate_slot(*bar, 2);
    flush_sent();
    ASSERT_EQ(sent("player_use_item").size(), 1u);
    // The request names the item and carries neither slot nor backpack position.
    EXPECT_EQ(sent("player_use_item")[0],
              (Record { { "type", "player_use_item" }, { "item_name", "Poção de Vida" } }));
    EXPECT_EQ(bar->cooldown_text(2), "1.0");
    EXPECT_FALSE(bar->overlay_shown(3)) << "another potion slot is not dark";
    // The wait between potions is kept on the player, not on the slot, so the mana potion is
    // refused although its own slot is not dark.
    HotkeyBarProbe::activate_slot(*bar, 3);
    // The potion wait is still running here, yet the message is about the missing item: having the
    // item is checked before the wait.
    HotkeyBarProbe::activate_slot(*bar, 4);
    HotkeyBarProbe::activate_slot(*bar, 5);
    EXPECT_EQ(log, (std::vector<std::string> {
                       "Aguarde 1.0s para usar outra poção.", "Sem Elixir Perdido na mochila.",
                       "[color=#aaaaaa]Sistema de domesticação está temporariamente desativado.[/color]" }));
    EXPECT_FALSE(bar->overlay_shown(4));
    // Dead or stunned, the bar uses nothing.
    PlayerProbe::potion_cooldown(*player) = 0;
    // The potion wait was cleared first, and the stun is cleared before the death flag is set, so
    // each state has to block the use by itself.
    PlayerProbe::stun_timer(*player) = 2;
    HotkeyBarProbe::activate_slot(*bar, 3);
    PlayerProbe::stun_timer(*player) = 0;
    player->is_dead = true;
    HotkeyBarProbe::activate_slot(*bar, 3);
    player->is_dead = false;
    flush_sent();
    EXPECT_EQ(sent("player_use_item").size(), 1u);
    EXPECT_FALSE(bar->overlay_shown(3));
}

TEST_F(HotkeyBarTest, SwappingMovesContentsAndLeavesTimers) {
    set(1, spell_slot("golpe_giratorio"));
    set(4, item_slot(POTION));
    // Only the second slot gets a running timer. Since timers belong to positions, the spell
    // dragged out of it becomes ready in its new slot, and the potion dragged in finds a dark one.
    bar->restore_cooldowns({ 0, 3.4 });
    int updates = 0;
    events().inventory_updated.connect(*sink, [&] { ++updates; });
    const std::any drag = HotkeyBarProbe::get_drag_data_slot(*bar, 1);
    ASSERT_TRUE(HotkeyBarProbe::can_drop_data_slot(*bar, 4, drag));
    HotkeyBarProbe::drop_data_slot(*bar, 4, drag);
    EXPECT_EQ(rec::s(player->hotbar[1], "type"), "item");
    EXPECT_EQ(rec::s(player->hotbar[4], "spell_key"), "golpe_giratorio");
    EXPECT_EQ(bar->cooldown_text(1), "3.4") << "the timer stays with slot 2";
    EXPECT_FALSE(bar->overlay_shown(4));
    // A swap changes two slots but announces the change once.
    EXPECT_EQ(updates, 1);
    HotkeyBarProbe::activate_slot(*bar, 4);
    EXPECT_EQ(casts, std::vector<std::string> { "golpe_giratorio" }) << "usable at once in slot 5";
}

TEST_F(HotkeyBarTest, DropsAreCheckedBeforeTheyAreTaken) {
    set(0, spell_slot("golpe_giratorio"));
    // The target is the empty slot 3, so index 3 would be a drop onto itself. Indexes must be
    // numbers from 0 to 11; 1e12 does not even fit an int. Backpack items are judged by the item:
    // food passes, a weapon does not, and a potion passes by name alone, without index or type.
    const std::vector<std::pair<std::any, bool>> cases {
        { std::any {}, false },
        { std::any(std::string("hotkey_slot")), false },
        { Record { { "type", "hotkey_slot" } }, false },
        { Record { { "type", "hotkey_slot" }, { "idx", 3 } }, false },
        { Record { { "type", "hotkey_slot" }, { "idx", 12 } }, false },
        { Record { { "type", "hotkey_slot" }, { "idx", -1 } }, false },
        { Record { { "type", "hotkey_slot" }, { "idx", 1e12 } }, false },
        { Record { { "type", "hotkey_slot" }, { "idx", "0" } }, false },
        { Record { { "type", "hotkey_slot" }, { "idx", 0 } }, true },
        { Record { { "type", "bag_item" }, { "idx", 2 }, { "item", APPLE } }, true },
        { Record { { "type", "bag_item" }, { "idx", 3 }, { "item", SWORD } }, false },
        { Record { { "type", "bag_item" }, { "item", Record { { "name", "Poção de Vida" } } } }, true },
        { Record { { "type", "something" }, { "idx", 0 } }, false },
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(HotkeyBarProbe::can_drop_data_slot(*bar, 3, cases[i].first), cases[i].second)
            << "case " << i;
    // A refused payload changes nothing even when dropped.
    HotkeyBarProbe::drop_data_slot(*bar, 3, Record { { "type", "hotkey_slot" }, { "idx", 99 } });
    // Dropping a slot onto itself must keep its content.
    HotkeyBarProbe::drop_data_slot(*bar, 0, HotkeyBarProbe::get_drag_data_slot(*bar, 0));
    EXPECT_EQ(rec::s(player->hotbar[0], "spell_key"), "golpe_giratorio");
    EXPECT_TRUE(player->hotbar[3].empty());
    EXPECT_FALSE(HotkeyBarProbe::get_drag_data_slot(*bar, 5).has_value()) << "an empty slot carries nothing";
    HotkeyBarProbe::drop_data_slot(*bar, 3,
                                   Record { { "type", "bag_item" }, { "idx", 2 }, { "item", APPLE } });
    EXPECT_EQ(player->hotbar[3], item_slot(APPLE));
}

TEST_F(HotkeyBarTest, MenuAndSpellChooser) {
    HotkeyBarProbe::show_context_menu(*bar, 0);
    auto* menu = bar->slot_menu();
    ASSERT_NE(menu, nullptr);
    // An empty slot offers the two assign entries; clearing appears once there is something to
    // clear.
    EXPECT_EQ(menu->item_count(), 2);
    menu->id_pressed.emit(1);
    frame();
    auto* chooser = bar->find_child_as<engine::Window>("SlotChooser");
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->title(), "Atribuir ao Slot F1");
    const size_t n = vandor::game_data().class_config("knight").spells.size();
    // The window is 70 plus 46 per spell plus its title bar, but no taller than the 600 screen.
    // Three spells would give 208 plus the title.
    EXPECT_EQ(chooser->size(), (engine::Vec2 { 340, std::min(600.0f, 70.0f + 46.0f * float(n) +
                                                                         chooser->title_rect().size.y) }));
    engine::Button* first = nullptr;
    for (auto* b : all_buttons(chooser))
        if (b->text() == "Golpe Giratório   (10 mp  cd 3.0s)") first = b;
    ASSERT_NE(first, nullptr);
    first->pressed.emit();
    frame();
    EXPECT_EQ(player->hotbar[0], spell_slot("golpe_giratorio"));
    HotkeyBarProbe::show_context_menu(*bar, 0);
    // The menu is fetched again after the second opening, as the earlier pointer may not be the
    // menu now shown.
    menu = bar->slot_menu();
    ASSERT_EQ(menu->item_count(), 4) << "a separator and Limpar Slot";
    menu->id_pressed.emit(3);
    EXPECT_TRUE(player->hotbar[0].empty());
    // This class has no spells to offer, so asking for the chooser ends in a log line.
    player->player_class = "bardo";
    HotkeyBarProbe::prompt_assign_spell(*bar, 0);
    EXPECT_EQ(log.back(), "Nenhuma magia disponível para sua classe.");
}

TEST_F(HotkeyBarTest, ItemChooserListsUsableItemsAndScrollsALongBackpack) {
    HotkeyBarProbe::prompt_assign_item(*bar, 1);
    auto* chooser = bar->find_child_as<engine::Window>("SlotChooser");
    ASSERT_NE(chooser, nullptr);
    std::vector<std::string> rows;
    for (auto* b : all_buttons(chooser))
        rows.push_back(b->text());
    // Rows keep the backpack's order and the sword is left out. The cancel button comes last,
    // which the index used further down relies on.
    EXPECT_EQ(rows, (std::vector<std::string> { "Poção de Vida x3 +180HP", "Poção de Mana Pequena x2 +50MP",
                                                "Maçã x4 [Domesticar]", "Cancelar" }));
    // The frame after queue_free lets the old window go, so the next lookup by the same name finds
    // the new one.
    chooser->queue_free();
    frame();
    // Forty potions: taller than the screen, so the window stops at it and the list scrolls.
    player->backpack = Record::array();
    // The names are all equal, so the quantities 1 to 40 are what tells one row from another.
    for (int i = 0; i < 40; ++i)
        player->backpack.push_back(
            Record { { "name", "Poção de Vida" }, { "type", "potion" }, { "quantity", i + 1 } });
    HotkeyBarProbe::prompt_assign_item(*bar, 1);
    frame();
    chooser = bar->find_child_as<engine::Window>("SlotChooser");
    ASSERT_NE(chooser, nullptr);
    EXPECT_LE(chooser->size().y, 600.0f);
    auto* list = chooser->find_child_as<engine::ScrollContainer>("ChooserList", true);
    ASSERT_NE(list, nullptr);
    // Index 39 is the fortieth potion; the cancel button follows it.
    engine::Button* last = all_buttons(chooser)[39];
    EXPECT_EQ(last->text(), "Poção de Vida x40 +180HP");
    list->ensure_control_visible(last);
    frame();
    EXPECT_GE(last->global_rect().position.y, list->global_rect().position.y);
    EXPECT_LE(last->global_rect().end().y, list->global_rect().end().y + 0.5f)
        << "the last entry can be reached";
    last->pressed.emit();
    // The stored quantity of 40 shows that the pressed row assigned its own stack and not the
    // first one with that name.
    EXPECT_EQ(rec::i(rec::obj(player->hotbar[1], "item"), "quantity", 0), 40);
    player->backpack = Record::array({ SWORD });
    HotkeyBarProbe::prompt_assign_item(*bar, 2);
    EXPECT_EQ(log.back(), "Nenhum item usável na mochila.");
}

} // namespace
