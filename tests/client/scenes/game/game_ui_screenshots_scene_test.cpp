// Pictures of the in-game interface over the temple (build/artifacts/) for people to look at: the
// HUD with lines in several chat tabs, an unread whisper tab and a running cooldown, the kill
// feed, the quest dialog, the attributes window with every equipment section, the spell book, the
// level-up banner, the slot menu and both choosers. Each must at least not be blank.
#include "client/scenes/ui/chat/chat_tabs.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "client/scenes/ui/hud/hotkey_bar.hpp"
#include "client/services/game_settings.hpp"
#include "engine/render/viewport.hpp"
#include "engine/ui/panel.hpp"
#include "engine/ui/popup_menu.hpp"
#include "engine/ui/window.hpp"
#include "interface_screens_fixture.hpp"
#include "support/hud_probes.hpp"

namespace game_test {
namespace {

// These tests draw the interface by putting state straight on the player and the event bus,
// emitting the events a running game would, letting some frames pass and then saving a picture
// with `shoot`. Where no event opens a window, a probe does. All pictures of one test share the
// same `ui`, so whatever one step leaves open also shows in the next picture. State is therefore
// set before the window that shows it opens, and windows are closed between pictures.
TEST_F(InterfaceScreenshots, HudChatTabsCooldownsAndKillFeed) {
    ev().battle_log_message.emit("[color=#ff6666]Rato[/color] causou [b]12[/b] de dano em você.");
    ev().chat_channel_message.emit(
        "global",
        "[color=#ffcc00][Global][/color] [url=Ana][color=#ffffff]Ana[/color][/url]: alguém pra caçar?");
    ev().chat_channel_message.emit(
        "zone",
        "[color=#aaddff][Zona][/color] [url=Bia][color=#ffffff]Bia[/color][/url]: vendo poções no templo");
    // The first argument is the tab's key: a whisper uses "whisper:" plus the sender's name, and
    // the unread check below has to use the same string.
    ev().chat_channel_message.emit("whisper:Caio",
                                   "[color=#cc77ff][Whisper] De [url=Caio]Caio[/url][/color]: oi!");
    // Slot 0 carries the same spell key as the cast emitted below, which ties that cast to the
    // slot whose overlay is checked.
    player()->hotbar[0] = Record { { "type", "spell" }, { "spell_key", "golpe_giratorio" } };
    player()->hotbar[1] = Record { { "type", "item" },
                                   { "item", Record { { "name", "Poção de Vida" }, { "type", "potion" } } } };
    // The hotbar entry holds only a name and a type; the quantity, 5, is found only in this
    // backpack entry of the same name.
    player()->backpack =
        Record::array({ Record { { "name", "Poção de Vida" }, { "type", "potion" }, { "quantity", 5 } } });
    ev().inventory_updated.emit();
    // The cooldown has to outlast the frames drawn before the check: 20 here and 2 more after the
    // kill feed, 22 in all.
    ev().spell_global_cooldown_started.emit(1.0);
    ev().spell_cast_success.emit("golpe_giratorio");
    frames(20);
    ev().pvp_kill_feed.emit("Ana", "Bia");
    ev().pvp_kill_feed.emit("Caio", "Ana");
    ev().map_name_changed.emit("Superfície");
    frames(2);
    // Checked while the whisper tab has not been selected, since an unread count only means
    // something for a tab nobody has opened.
    EXPECT_GT(ui->chat_tabs()->unread("whisper:Caio"), 0);
    EXPECT_TRUE(ui->hotkey_bar()->overlay_shown(0));
    shoot("ui_hud_chat_cooldown_killfeed.png");
    ui->chat_tabs()->select_tab("global");
    vandor::GameUIProbe::open_chat(*ui);
    frames(2);
    shoot("ui_chat_open_global.png");
}

TEST_F(InterfaceScreenshots, QuestDialogAttributesSpellBookAndBanner) {
    // Only q2 is already active, so the three offers below differ in state: q2 stands at 3 of its
    // 5 kills, while q1 and q3 have no progress record.
    ev().active_quests = Record { { "q2", Record { { "kills", 3 } } } };
    // The offers are deliberately uneven: q2 has no quest_type, and q3 has neither description nor
    // reward_xp and counts with gather_needed instead of kills_needed. The dialog must cope with
    // the absent fields.
    ev().quest_offered.emit(Record::parse(R"([
        {"id":"q1","title":"Ratos no porão","description":"Os ratos tomaram o porão da taverna. Dê um jeito neles.",
         "quest_type":"kill","kills_needed":10,"target_name":"Rato","reward_gold":50,"reward_xp":120},
        {"id":"q2","title":"Lobos da floresta","description":"Cace os lobos que rondam a estrada.",
         "kills_needed":5,"target_name":"Lobo","reward_gold":80,"reward_xp":200},
        {"id":"q3","title":"Ervas raras","quest_type":"gather","gather_needed":4,"target_name":"Erva","reward_gold":30}
    ])"),
                            "Capitã");
    frames(2);
    shoot("ui_quest_dialog.png");
    close_windows();

    // Every bonus and all ten resistances are above zero, so no section lacks a value to show.
    ev().equip_stats = Record { { "armor", 14 },
                                { "block_base", 10 },
                                { "weapon_dmg", 7 },
                                { "damage_bonus", 2 },
                                { "crit_bonus", 5 },
                                { "hp_bonus", 40 },
                                { "mp_bonus", 20 },
                                { "hp_regen", 2 },
                                { "mp_regen", 1 },
                                { "resists", Record { { "fire", 10 },
                                                      { "ice", 5 },
                                                      { "holy", 3 },
                                                      { "death", 8 },
                                                      { "energy", 4 },
                                                      { "nature", 6 },
                                                      { "physical", 2 },
                                                      { "magic", 7 },
                                                      { "water", 5 },
                                                      { "poison_gas", 9 } } } };
    player()->weapon_skill = 450;
    player()->shielding_skill = 200;
    vandor::GameUIProbe::open_attrs(*ui);
    frames(2);
    shoot("ui_attributes.png");
    close_windows();

    vandor::GameUIProbe::open_spell_book(*ui);
    frames(2);
    shoot("ui_spell_book.png");
    close_windows();

    // The picture comes 20 frames after the event, so the banner must still be up by then.
    ev().player_level_up.emit(4);
    frames(20);
    shoot("ui_level_up_banner.png");
}

TEST_F(InterfaceScreenshots, SlotMenuAndChoosers) {
    player()->backpack = Record::array(
        { Record { { "name", "Poção de Vida" }, { "type", "potion" }, { "quantity", 5 } },
          Record { { "name", "Poção de Mana Pequena" }, { "type", "potion" }, { "quantity", 2 } },
          Record { { "name", "Maçã" }, { "type", "food" }, { "quantity", 4 } } });
    vandor::HotkeyBar* bar = ui->hotkey_bar();
    // The pointer goes to the centre of the same slot the menu is opened for, as it would be when
    // a player clicks there; the probe call itself passes only the slot index.
    engine::viewport().set_mouse_position(bar->slot_panel(2)->global_rect().center());
    vandor::HotkeyBarProbe::show_context_menu(*bar, 2);
    frames(2);
    shoot("ui_slot_menu.png");
    // `queue_free` only marks the menu for deletion, so one frame has to run before the chooser
    // opens, or the menu could still be in its picture.
    bar->slot_menu()->queue_free();
    frame();
    vandor::HotkeyBarProbe::prompt_assign_spell(*bar, 2);
    frames(2);
    shoot("ui_spell_chooser.png");
    close_windows();
    // This chooser is about items, so the backpack filled at the start of the test matters here:
    // two potions and a food, with different quantities.
    vandor::HotkeyBarProbe::prompt_assign_item(*bar, 2);
    frames(2);
    shoot("ui_item_chooser.png");
}

} // namespace
} // namespace game_test
