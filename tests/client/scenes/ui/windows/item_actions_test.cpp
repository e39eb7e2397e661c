// The item rules every window shares: completion, the equip gates in their order, unequipping,
// the use cooldown, discarding, tooltips, the words of types and slots, the icon cache, the one
// money format and the one removal of units by name.
#include "client/scenes/ui/trade/trade_fixture.hpp"
#include "client/scenes/ui/windows/item_actions.hpp"
#include "client/scenes/world/entities/backpack_changes.hpp"
#include "support/player_probe.hpp"

#include <climits>

using vandor::PlayerProbe;

namespace trade_test {
namespace {

using vandor::ItemActions;

// Expected backpacks are compared as whole records in these tests, so an extra key or a changed
// order fails them just as a wrong quantity does.
class ItemRules : public TradeFixture {
protected:
    // Returned by reference, so assigning to bag() replaces the player's live backpack and later
    // reads see what the item actions did to it.
    Record& bag() { return player->backpack; }
    static Record pao(int qty) { return Record { { "name", "Pão" }, { "quantity", qty } }; }
};

// The table record is the base and the item's own keys go over it: the entry below has a damage of
// 99 and keeps it, while type and icon, which it lacks, are filled in.
TEST_F(ItemRules, CompletionLaysTheItemsOwnKeysOverTheTableRecord) {
    const Record own { { "name", "Espada Curta" }, { "damage", 99 }, { "quantity", 1 } };
    const Record full = ItemActions::item_full_data(own);
    EXPECT_EQ(full["damage"], 99) << "the item's own value wins";
    EXPECT_EQ(full["type"], "weapon") << "a key only the table has is added";
    EXPECT_EQ(full["icon"], "res://assets/items/espada_curta.png");
    // Three entries that cannot be completed: no name at all, an empty name, and a name the table
    // does not answer for. Each must come back equal to what went in, with no default keys added.
    for (const Record& unchanged : { Record { { "damage", 3 } }, Record { { "name", "" }, { "x", 1 } },
                                     Record { { "name", "Ninguém" }, { "type", "misc" } } })
        EXPECT_EQ(ItemActions::item_full_data(unchanged), unchanged);
}

// The gates run type, then level, then class, and the first that refuses gives the only line
// checked. A gate moved earlier or later changes which message the player reads.
TEST_F(ItemRules, EquipGatesRunInTheirOrder) {
    struct Case {
        const char* cls;
        int level;
        Record entry;
        std::string line;
        bool equipped;
    };
    // The knight with the bow shows the order. At level 3 both the level (5) and the class are
    // wrong, and the level line appears; at level 10 the same pair gets the class line. The last
    // entry has no name, so its line falls back to "item", and with no level or class demand it
    // passes at level 1.
    const Case cases[] = {
        { "knight", 10, item("Poção de Vida"), "Não pode equipar: Poção de Vida", false },
        { "knight", 3, item("Arco Curto"), "Nível 5 necessário para equipar Arco Curto.", false },
        { "knight", 10, item("Cajado de Aprendiz"), "Apenas Magos podem usar cajados.", false },
        { "sorcerer", 10, item("Espada Curta"), "Apenas Gladiadoras podem usar armas corpo-a-corpo.", false },
        { "knight", 10, item("Arco Curto"), "Apenas Arqueiros podem usar armas à distância.", false },
        { "paladin", 1, item("Espada Curta"), "Nível 2 necessário para equipar Espada Curta.", false },
        { "knight", 2, item("Espada Curta"), "Equipou: Espada Curta", true },
        { "sorcerer", 1, item("Cajado de Aprendiz"), "Equipou: Cajado de Aprendiz", true },
        { "knight", 1, Record { { "type", "ring" } }, "Equipou: item", true },
    };
    // The cases share one player, so the slots are emptied each time. Otherwise the sword equipped
    // by the knight would return to the backpack when the sorcerer equips the staff, and the
    // backpack would not be empty as that case expects.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        player->player_class = c.cls;
        player->player_level = c.level;
        player->equipment = Record::object();
        bag() = Record::array({ c.entry });
        lines.clear();
        ItemActions::equip(*player, 0);
        EXPECT_EQ(last_line(), c.line);
        // The backpack held one entry and the slot was free, so it ends empty exactly when the
        // item was equipped; a refusal must leave the entry where it was.
        EXPECT_EQ(bag().empty(), c.equipped);
    }
    // The loop's last success line is still recorded, so it is cleared before checking that a bad
    // index writes nothing.
    lines.clear();
    ItemActions::equip(*player, 5);
    EXPECT_TRUE(lines.empty()) << "an index past the end does nothing";
}

// The old bonus comes off first and is clamped, then the new one goes on. HP: 30 - 50 is -20,
// raised to 1, then + 20 gives 21. Adding before subtracting would give 30 + 20 - 50 = 0 and a
// different result.
TEST_F(ItemRules, AShieldSwapKeepsTheMaximaAboveTheirFloors) {
    // The start value -1 tells a signal that never came from one that carried 0, which is the mana
    // maximum expected here.
    int hp_signal = -1, mp_signal = -1, updates = 0;
    vandor::events().player_health_changed.connect(*sink, [&](int, int max) { hp_signal = max; });
    vandor::events().player_mana_changed.connect(*sink, [&](int, int max) { mp_signal = max; });
    vandor::events().inventory_updated.connect(*sink, [&] { ++updates; });
    player->player_max_hp = 30;
    player->player_max_mp = 5;
    player->player_hp = 30;
    const Record old { { "name", "Escudo de Madeira" }, { "hp_bonus", 50 }, { "mp_bonus", 10 } };
    player->equipment["shield"] = old;
    bag() = Record::array({ item("Escudo de Ferro"), item("Pedra") });
    ItemActions::equip(*player, 0);
    EXPECT_EQ(player->player_max_hp, 1 + 20) << "down by the old piece's own bonus to 1, then up by the new";
    // 5 - 10 is held at 0, a floor one lower than that of HP, and the new shield adds no mana.
    EXPECT_EQ(player->player_max_mp, 0);
    EXPECT_EQ(player->player_hp, 30) << "the current HP is left alone";
    // Taking the new shield out of index 0 moves "Pedra" to the front, and the old shield is then
    // appended. The comparison covers its whole record, so its bonuses must come back unchanged.
    EXPECT_EQ(bag(), Record::array({ item("Pedra"), old })) << "the old shield ends up last";
    EXPECT_EQ(player->equipment["shield"]["armor"], 6) << "the slot holds the completed record";
    EXPECT_EQ(hp_signal, 21);
    EXPECT_EQ(mp_signal, 0);
    // One swap removes an entry, fills a slot and returns a piece, yet listeners are told once.
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(last_line(), "Equipou: Escudo de Ferro");

    // Unequipping at full HP leaves the current HP above the new maximum.
    player->player_max_hp = player->player_hp = 200;
    // Put straight into the slot, so the maximum of 200 counts as already holding its bonus. The
    // record says 50 where the swap above added 20 for the same name; 150 rather than 180 shows
    // that the worn record's own value is taken off.
    player->equipment["shield"] = Record { { "name", "Escudo de Ferro" }, { "hp_bonus", 50 } };
    ItemActions::unequip(*player, "shield");
    EXPECT_EQ(player->player_max_hp, 150);
    EXPECT_EQ(player->player_hp, 200);
    EXPECT_TRUE(player->equipment["shield"].empty());
    EXPECT_EQ(bag().back()["name"], "Escudo de Ferro");
    EXPECT_EQ(last_line(), "Desequipou: Escudo de Ferro");
    // Without this the "Desequipou" line from the call above would still be there and hide the
    // result of the next two calls.
    lines.clear();
    ItemActions::unequip(*player, "shield");
    ItemActions::unequip(*player, "backpack");
    EXPECT_TRUE(lines.empty()) << "an empty slot does nothing";
}

// Four calls to use are made and one message goes out: the first has nothing to restore, the third
// falls in the cooldown and the fourth names an index past the end.
TEST_F(ItemRules, UseSendsOnceThenWaitsOutTheCooldown) {
    bag() =
        Record::array({ Record { { "name", "Frasco" }, { "type", "potion" } }, item("Poção de Vida", 3) });
    EXPECT_TRUE(ItemActions::is_usable(bag()[0])) << "usable by its type alone";
    ItemActions::use(*player, 0);
    EXPECT_TRUE(lines.empty()) << "nothing to restore: nothing happens";
    // A use that does nothing must not start the cooldown, or the real potion below would be
    // refused.
    EXPECT_EQ(PlayerProbe::potion_cooldown(*player), 0);

    ItemActions::use(*player, 1);
    EXPECT_DOUBLE_EQ(PlayerProbe::potion_cooldown(*player), 1.0);
    frame(24); // 0.4 s
    ItemActions::use(*player, 1);
    // 1.0 s less the 0.4 s that passed leaves 0.6 s, written with one decimal. The refused use
    // sends no message.
    EXPECT_EQ(last_line(), "Aguarde 0.6s para usar outra poção.");
    ItemActions::use(*player, 7);
    const auto uses = sent("player_use_item");
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0]["item_name"], "Poção de Vida");
    EXPECT_EQ(bag()[1]["quantity"], 3) << "the server's item_consumed changes the backpack";
}

// The entry leaves the local backpack at once, without waiting for a reply, so the index and the
// record for the message have to be taken before the removal.
TEST_F(ItemRules, DiscardSendsTheIndexTheEntryHadBeforeItsRemoval) {
    // The key "x" marks this as the entry's own record: it must reach the message as it stood in
    // the backpack, with no table keys mixed in.
    const Record middle { { "name", "Elmo de Ferro" }, { "quantity", 1 }, { "x", "own" } };
    bag() = Record::array({ item("Pedra"), middle, pao(4) });
    ItemActions::discard(*player, 1);
    EXPECT_EQ(bag(), Record::array({ item("Pedra"), pao(4) }));
    EXPECT_EQ(last_line(), "Descartou: Elmo de Ferro");
    // Two entries remain, so index 2, valid before the first discard, is now past the end and must
    // send nothing.
    ItemActions::discard(*player, 2);
    const auto drops = sent("drop_item");
    ASSERT_EQ(drops.size(), 1u);
    // Compared as text, which fixes the order of the keys as well as their values. The index is 1,
    // where the helmet stood, although "Pão" is there by now.
    EXPECT_EQ(engine::to_json(drops[0]), R"({"type":"drop_item","slot_index":1,"item_name":"Elmo de Ferro",)"
                                         R"("item":{"name":"Elmo de Ferro","quantity":1,"x":"own"}})");
}

TEST_F(ItemRules, TooltipsCompareWithTheWornPiece) {
    struct Case {
        Record item;
        Record worn;
        std::string text;
    };
    // In the shield case each difference is new minus worn: armour 6 - 3 = +3, HP 20 - 50 = -30.
    // Mana is listed although the new shield has 0, because the worn one's 10 would be lost. The
    // sword, with nothing worn, gets no differences and no closing line, and an empty record gives
    // "?".
    const Case cases[] = {
        { item("Espada Curta"), Record::object(),
          "Espada Curta\n(Arma)\nRequer nivel: 2\nDano: 10\nPeso: 3.5\nPreco de venda: 20g" },
        { item("Escudo de Ferro"), item("Escudo de Madeira"),
          "Escudo de Ferro\n(Escudo)\nArmadura: 6  (+3)\nHP: 20  (-30)\nMana: 0  (-10)\nPreco de venda: "
          "110g\n\n"
          "Comparando com Escudo de Madeira equipado" },
        { item("Amuleto da Sorte"), Record::object(), "Amuleto da Sorte\n(Amuleto)\nCritico: 5%" },
        { item("Poção de Vida", 4), Record::object(),
          "Poção de Vida\n(Poção)\nCura: 50\nPeso: 0.5\nPreco de venda: 5g\nQuantidade: 4" },
        { item("Pedra"), Record { { "name", "Pedra" } }, "Pedra\n(Miscelâneo)\nPeso: 1.0" },
        { Record::object(), Record::object(), "?" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(ItemActions::rich_tooltip(c.item, c.worn), c.text);
}

TEST_F(ItemRules, WordsOfTypesAndSlotsAndTheIconCache) {
    // "armor" and "chest" share one word as types, while the slot "chest" has its own, "Torso". A
    // type without a word, like "helmet", comes back as it is.
    for (const auto& [type, label] :
         std::vector<std::pair<std::string, std::string>> { { "weapon", "Arma" },
                                                            { "armor", "Armadura" },
                                                            { "chest", "Armadura" },
                                                            { "food", "Alimento" },
                                                            { "misc", "Miscelâneo" },
                                                            { "helmet", "helmet" } })
        EXPECT_EQ(ItemActions::type_label(type), label);
    EXPECT_EQ(ItemActions::slot_label("utility"), "Utilitários");
    EXPECT_EQ(ItemActions::slot_label("chest"), "Torso");
    EXPECT_EQ(ItemActions::slot_label("nada"), "nada");
    EXPECT_EQ(ItemActions::type_color("staff"), (engine::Color { 0.82f, 0.82f, 0.82f }));
    EXPECT_EQ(ItemActions::type_color("potion"), (engine::Color { 0.2f, 0.9f, 0.45f }));

    // The cache belongs to the class and not to one test, so earlier tests may have filled it; the
    // size is compared with this reading and not with 0.
    const size_t before = ItemActions::texture_cache_size();
    EXPECT_EQ(ItemActions::load_tex(""), nullptr);
    EXPECT_EQ(ItemActions::texture_cache_size(), before) << "the empty path is not cached";
    EXPECT_EQ(ItemActions::load_tex("res://assets/items/nao_existe.png"), nullptr);
    EXPECT_NE(ItemActions::load_tex("res://assets/items/pao.png"), nullptr);
    // Both calls must give the same texture, so a second load of a path does not make another one.
    EXPECT_EQ(ItemActions::load_tex("res://assets/items/pao.png"),
              ItemActions::load_tex("res://assets/items/pao.png"));
}

// The sign stays outside the grouping: counted as a character, it would turn -999 into "-.999".
// The smallest int64_t has no positive counterpart in its own type, so negating it to get at the
// digits would overflow; the last case covers that.
TEST(MoneyFormat, GroupsOfThreeFromTheRight) {
    struct Case {
        int64_t n;
        const char* text;
    };
    for (const Case& c :
         { Case { 0, "0" }, Case { 999, "999" }, Case { 1000, "1.000" }, Case { 9999, "9.999" },
           Case { 1000000, "1.000.000" }, Case { 9999000000, "9.999.000.000" }, Case { -1500, "-1.500" },
           Case { -999, "-999" }, Case { INT64_MIN, "-9.223.372.036.854.775.808" } })
        EXPECT_EQ(ItemActions::format_money(c.n), c.text) << c.n;
}

// Units come off whole stacks in walking order, and a stack that reaches zero leaves the backpack.
// Entries of other names are passed over and keep their place.
TEST_F(ItemRules, RemovalWalksFromEitherEnd) {
    using vandor::WalkFrom;
    struct Case {
        Record before;
        int64_t qty;
        WalkFrom from;
        Record after;
    };
    const Record sword = Record { { "name", "Espada Curta" } };
    // Five from the first end: the stack of 2 goes, then 3 of the 4, leaving 1 after the sword.
    // From the last end: the 4 go, then 1 of the 2, leaving 1 before it. Asking for 50 takes all
    // there is and leaves the sword; zero and negative amounts change nothing.
    const Case cases[] = {
        { Record::array({ pao(2), sword, pao(4) }), 5, WalkFrom::First, Record::array({ sword, pao(1) }) },
        { Record::array({ pao(2), sword, pao(4) }), 5, WalkFrom::Last, Record::array({ pao(1), sword }) },
        { Record::array({ pao(2), sword, pao(4) }), 50, WalkFrom::First, Record::array({ sword }) },
        { Record::array({ item("Pão"), item("Pão") }), 1, WalkFrom::First, Record::array({ item("Pão") }) },
        { Record::array({ pao(3) }), 0, WalkFrom::First, Record::array({ pao(3) }) },
        { Record::array({ pao(3) }), -4, WalkFrom::Last, Record::array({ pao(3) }) },
    };
    for (const Case& c : cases) {
        bag() = c.before;
        vandor::remove_from_backpack_by_name(*player, "Pão", c.qty, c.from);
        EXPECT_EQ(bag(), c.after) << engine::to_json(c.before) << " - " << c.qty;
    }
    bag() = Record::array({ pao(2), sword, pao(4) });
    // 2 + 4 over both stacks; the sword between them is not counted.
    EXPECT_EQ(vandor::backpack_count_of(*player, "Pão"), 6);
    EXPECT_EQ(vandor::backpack_count_of(*player, ""), 0);
}

// An index counts only if the entry there bears the sold name, since the backpack may have shifted
// between the press and the reply. The recorded index is tried first, then the reply's slot, then
// the first entry of that name.
TEST_F(ItemRules, AConfirmedSaleTakesTheEntryTheServerSold) {
    struct Case {
        int64_t recorded, slot;
        int64_t qty;
        bool removed_all;
        Record after;
    };
    const Record sword = Record { { "name", "Espada Curta" } };
    const Record start = Record::array({ pao(3), sword, pao(5) });
    // In the second case index 1 holds the sword, so slot 2 is used and 5 - 2 leaves 3. In the
    // third neither index fits and the first stack drops to 3 - 2 = 1. In the last, removed_all
    // takes the whole stack of 5 although the quantity is 1.
    const Case cases[] = {
        { 2, 0, 2, false, Record::array({ pao(3), sword, pao(3) }) },  // the entry the press recorded
        { 1, 2, 2, false, Record::array({ pao(3), sword, pao(3) }) },  // else the reply's slot
        { -1, 1, 2, false, Record::array({ pao(1), sword, pao(5) }) }, // else the first of the name
        { 0, -1, 3, false, Record::array({ sword, pao(5) }) },         // none left: the entry goes
        { 2, -1, 1, true, Record::array({ pao(3), sword }) },          // removed_all
    };
    for (const Case& c : cases) {
        bag() = start;
        EXPECT_TRUE(vandor::apply_confirmed_sale(*player, c.recorded, c.slot, "Pão", c.qty, c.removed_all));
        EXPECT_EQ(bag(), c.after) << c.recorded << " " << c.slot;
    }
    // With no entry of the name the call returns false and takes nothing, even though both indices
    // point at a real entry and removed_all is set.
    bag() = Record::array({ sword });
    EXPECT_FALSE(vandor::apply_confirmed_sale(*player, 0, 0, "Pão", 1, true));
    EXPECT_EQ(bag(), Record::array({ sword }));
}

} // namespace
} // namespace trade_test
