// Casting: the refusals of cast_spell in their order, and each of the twenty effects sending
// spell_cast first and then its own messages in their order (the loopback server records them):
// game messages, a self-heal's player_hp_update before a heal's or buff's own message, then the
// zone_effect; a targeted spell on a player sends its pvp_attack last.
#include "client/scenes/world/entities/remote_player.hpp"
#include "client/services/events.hpp"
#include "client/services/game_clock.hpp"
#include "player_fixture.hpp"
#include "support/player_probe.hpp"

using namespace vandor;
using namespace player_test;

namespace {

class PlayerSpells : public PlayerFixture {
protected:
    void SetUp() override {
        PlayerFixture::SetUp();
        vandor::set_wall_clock(*tree, 1'000'000.0);
        tree->set_meta("net_world_enter",
                       Record { { "your_id", 7 }, { "class", "paladin" }, { "level", 1 } });
        map(open_rows(24, 14), { 6, 6 });
        ASSERT_NE(player, nullptr);
        events().battle_log_message.connect([this](const std::string& line) { log.push_back(line); });
        connect();
    }
    // The last battle-log line after the cast ("" when it wrote none).
    std::string refusal(const std::string& key) {
        log.clear();
        PlayerProbe::cast_spell(*player, key);
        return log.empty() ? std::string() : log.back();
    }
    // What an auto-attack draws for the others: its arrow or bolt, or the impact on the target.
    static bool is_auto_attack_visual(const Record& m) {
        const std::string proj = rec::s(m, "proj");
        return proj == "arrow" || proj == "magic_bolt" || rec::s(m, "fx") == "attack_impact";
    }
    // "type" or "zone_effect:kind" of everything the cast sent from the n-th message on (markers left out).
    std::vector<std::string> sent_since(size_t n) const {
        std::vector<std::string> out;
        const std::vector<Record> all = sent();
        for (size_t i = n; i < all.size(); ++i) {
            const std::string t = rec::s(all[i], "type");
            if (t == "zz_marker" || t == "client_ready" || t == "player_move") continue;
            // The auto-attack of the target that the attack mode starts is no part of the cast; it
            // comes whenever a frame finds its cooldown over, so with its visuals it is left out.
            if ((t == "monster_attack" || t == "pvp_attack") && rec::s(all[i], "source") != "spell") continue;
            if (t == "zone_effect" && is_auto_attack_visual(all[i])) continue;
            out.push_back(t == "zone_effect" ? t + ":" + rec::s(all[i], "kind") : t);
        }
        return out;
    }
    std::vector<std::string> log;
};

using Types = std::vector<std::string>;

} // namespace

TEST_F(PlayerSpells, EveryRefusalInItsOrderLeavesManaCooldownsAndServerUntouched) {
    player->player_mp = 0;
    EXPECT_EQ(refusal("nao_existe"), "");
    EXPECT_EQ(refusal("golpe_giratorio"), "Sua classe não conhece 'golpe_giratorio'.");
    EXPECT_EQ(refusal("cura_aliada"), "Você precisa ser nível 20 para usar Cura Aliada.")
        << "before the missing ally and mana";
    EXPECT_EQ(refusal("flecha_sagrada"), "Selecione um alvo para lançar Flecha Sagrada.")
        << "before the mana";
    Enemy* far_rat = add_monster({ 16, 6 });
    PlayerProbe::set_target(*player, far_rat);
    EXPECT_EQ(refusal("flecha_sagrada"), "Alvo fora de alcance (máx 7 tiles).");
    Enemy* rat = add_monster({ 8, 6 });
    PlayerProbe::set_target(*player, rat);
    EXPECT_EQ(refusal("flecha_sagrada"), "Mana insuficiente.");
    flush_sent();
    EXPECT_TRUE(sent("spell_cast").empty());
    EXPECT_DOUBLE_EQ(PlayerProbe::global_spell_cd(*player), 0.0);

    player->player_mp = 10; // the cost exactly
    EXPECT_EQ(refusal("flecha_sagrada"), "");
    EXPECT_EQ(player->player_mp, 0);
    player->player_mp = 100;
    EXPECT_EQ(refusal("flecha_sagrada"), "Aguarde 1.0s para lançar outra magia.");
    PlayerProbe::global_spell_cd(*player) = 0;
    EXPECT_EQ(refusal("flecha_sagrada"), "Magia em recarga.");
    vandor::set_wall_clock(*tree, vandor::wall_clock(tree->root()) + 2.5); // its cooldown has passed
    events().pz_rects = { PzRect { 0, 0, 24, 14 } };
    EXPECT_EQ(refusal("flecha_sagrada"), "") << "offensive spells are silent in a protection zone";
    EXPECT_EQ(player->player_mp, 100);
    events().pz_rects.clear();
    // The ally spells: at level 20, without and then with a player far away.
    player->player_level = 20;
    EXPECT_EQ(refusal("cura_aliada"), "Selecione um aliado para curar com Cura Aliada.");
    world->spawn_remote_player(
        Record { { "id", 9 }, { "name", "Bia" }, { "class", "knight" }, { "x", 20 }, { "y", 6 } });
    PlayerProbe::set_pvp_target(*player, world->get_remote_player(9));
    EXPECT_EQ(refusal("cura_aliada"), "Aliado fora de alcance (máx 7 tiles).");
    flush_sent();
    EXPECT_EQ(sent("spell_cast").size(), 1u);
    EXPECT_EQ(player->player_mp, 100);
}

TEST_F(PlayerSpells, EachEffectSendsSpellCastFirstThenItsMessagesInOrder) {
    player->player_class = "sem_classe"; // a class without a list may cast any spell of the table
    player->player_level = 60;
    Enemy* rat = add_monster({ 7, 6 });
    rat->server_id = 31;
    world->spawn_remote_player(
        Record { { "id", 9 }, { "name", "Bia" }, { "class", "knight" }, { "x", 6 }, { "y", 7 } });
    RemotePlayer* bia = world->get_remote_player(9);
    ASSERT_NE(bia, nullptr);
    frame();
    struct Case {
        const char* spell;
        bool target_player;
        Types sent;
    };
    const Case cases[] = {
        { "golpe_giratorio", false, { "spell_cast", "monster_attack", "pvp_attack", "zone_effect:slash" } },
        { "bola_de_fogo", false, { "spell_cast", "monster_attack", "zone_effect:proj" } },
        { "bola_de_fogo", true, { "spell_cast", "zone_effect:proj", "pvp_attack" } },
        { "flecha_sagrada", false, { "spell_cast", "monster_attack", "zone_effect:proj" } },
        { "flecha_sagrada", true, { "spell_cast", "pvp_purge", "zone_effect:proj" } },
        { "marca_do_cacador", false, { "spell_cast", "monster_attack", "zone_effect:proj" } },
        { "terremoto_brutal",
          false,
          { "spell_cast", "monster_attack", "pvp_attack", "zone_effect:earthquake" } },
        { "cataclismo_eletrico",
          false,
          { "spell_cast", "monster_attack", "pvp_attack", "ground_dot", "zone_effect:lightning_rain" } },
        { "inferno_ardente", false, { "spell_cast", "ground_dot", "zone_effect:spell" } },
        { "grito_provocador", false, { "spell_cast", "player_taunt", "zone_effect:taunt" } },
        { "parede_eletrica", false, { "spell_cast", "place_wall", "zone_effect:electric_wall" } },
        { "cura_vital", false, { "spell_cast", "player_hp_update", "zone_effect:vital_heal" } },
        { "cura_do_companheiro", false, { "spell_cast" } },
        { "alimento_magico", false, { "spell_cast", "zone_effect:conjure_burst" } },
        { "passos_ligeiros", false, { "spell_cast", "zone_effect:spell" } },
        { "cura_aliada", true, { "spell_cast", "player_heal_ally", "zone_effect:proj" } },
        { "escudo_de_ferro", false, { "spell_cast", "cast_buff", "zone_effect:spell" } },
        { "escudo_de_mana", false, { "spell_cast", "cast_buff", "zone_effect:spell" } },
        { "furia_guerreira", false, { "spell_cast", "cast_buff", "zone_effect:spell" } },
        { "pele_de_aco",
          false,
          { "spell_cast", "player_hp_update", "cast_buff", "zone_effect:vital_heal_armor" } },
        { "egide_protetora", false, { "spell_cast", "cast_buff", "zone_effect:aegis" } },
        { "catedral_de_luz",
          false,
          { "spell_cast", "player_hp_update", "aoe_heal_shield", "zone_effect:cathedral" } },
    };
    std::set<std::string> effects;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spell);
        effects.insert(game_data().spell_configs().find(c.spell)->effect);
        flush_sent();
        const size_t before = sent().size();
        player->player_mp = player->player_max_mp = 1000;
        player->player_hp = 10;
        PlayerProbe::global_spell_cd(*player) = 0;
        vandor::set_wall_clock(*tree, vandor::wall_clock(tree->root()) + 100);
        PlayerProbe::set_target(*player, c.target_player ? nullptr : rat);
        PlayerProbe::set_pvp_target(*player, c.target_player ? bia : nullptr);
        if (!c.target_player) PlayerProbe::set_pvp_target(*player, nullptr);
        PlayerProbe::cast_spell(*player, c.spell);
        flush_sent();
        EXPECT_EQ(sent_since(before), c.sent);
    }
    EXPECT_EQ(effects.size(), 20u) << "every effect is covered";
}
