// Server messages of progression: skill training, experience and gold from kills, and the
// equipment totals that the server computes.
#include "client/scenes/game/game_progression_handlers.hpp"

#include "client/scenes/world/entities/backpack_changes.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "common/content_records.hpp"

#include <algorithm>
#include <array>
#include <fmt/printf.h>

namespace vandor {

namespace rec = engine::rec;
using engine::Record;

namespace {

// Experience a single report may add: more than any kill gives, and few enough levels that the
// player's level-up loop stays short.
constexpr int64_t MAX_XP_PER_REPORT = 1'000'000'000;
// Resistances are a handful of elements; a record with more is cut.
constexpr size_t MAX_RESISTS = 32;

int clamp_to_int(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

void ProgressionHandlers::register_into(MessageTable& table) {
    table.on("skill_update", *this, &ProgressionHandlers::_on_skill_update);
    table.on("xp_gained", *this, &ProgressionHandlers::_on_xp_gained);
    table.on("equip_stats_update", *this, &ProgressionHandlers::_on_equip_stats_update);
}

void ProgressionHandlers::_on_skill_update(const Record& msg) {
    Player* p = _ctx.player();
    if (!p) return;
    struct Skill {
        const char* key;
        int64_t& counter;
        const char* line;
    };
    const std::array<Skill, 4> skills { {
        { "weapon_skill", p->weapon_skill, "[color=gold]Seu combate subiu! Agora é nível %d.[/color]" },
        { "shielding_skill", p->shielding_skill, "[color=gold]Seu escudo subiu! Agora é nível %d.[/color]" },
        { "magic_skill", p->magic_skill, "[color=gold]Sua magia subiu! Agora é nível %d.[/color]" },
        { "distance_skill", p->distance_skill, "[color=gold]Sua distância subiu! Agora é nível %d.[/color]" },
    } };
    std::array<int, 4> before {};
    for (size_t i = 0; i < skills.size(); ++i) {
        before[i] = Player::skill_level(skills[i].counter);
        skills[i].counter = rec::i(msg, skills[i].key, skills[i].counter);
    }
    events().player_skills_changed.emit(clamp_to_int(p->weapon_skill), clamp_to_int(p->shielding_skill),
                                        clamp_to_int(p->magic_skill), clamp_to_int(p->distance_skill));
    for (size_t i = 0; i < skills.size(); ++i)
        if (const int now = Player::skill_level(skills[i].counter); now > before[i])
            battle_log(fmt::sprintf(skills[i].line, now));
}

void ProgressionHandlers::_on_xp_gained(const Record& msg) {
    Player* p = _ctx.player();
    if (!p) return;
    const int64_t amount = std::min(rec::i(msg, "amount", 0), MAX_XP_PER_REPORT);
    const int64_t gold = rec::i(msg, "gold", 0);
    if (amount > 0) p->gain_xp(amount);
    if (gold <= 0) return;
    // Gold only grows here; a sum past the 64-bit range stays at its top.
    const int64_t total = p->player_gold > INT64_MAX - gold ? INT64_MAX : p->player_gold + gold;
    set_player_gold(*p, total);
    battle_log(fmt::sprintf("+%d XP  +%dg", amount, gold));
}

void ProgressionHandlers::_on_equip_stats_update(const Record& msg) {
    Record stats = Record::object();
    for (const char* key : { "armor", "block", "block_base", "weapon_dmg", "damage_bonus", "crit_bonus",
                             "hp_bonus", "mp_bonus", "hp_regen", "mp_regen" })
        stats[key] = read_int(msg, key, 0);
    Record resists = Record::object();
    for (const auto& [element, value] : rec::obj(msg, "resists").items()) {
        if (resists.size() >= MAX_RESISTS) break;
        resists[element] = clamp_to_int(rec::as_i(value, 0));
    }
    stats["resists"] = std::move(resists);
    events().equip_stats = std::move(stats);
    events().equip_stats_changed.emit();
}

} // namespace vandor
