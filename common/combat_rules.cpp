/*
 * Computes skill levels, damage, heals and shields without keeping state between calls. Results
 * scaled by a fractional factor and returned as whole numbers go through cut, so they lose their
 * fraction in one way; plain sums stay in integers, and the shield and fraction functions return
 * their doubles uncut.
 */
#include "common/combat_rules.hpp"

#include <algorithm>
#include <cmath>

namespace vandor::combat {
namespace {

// Whole part of a product computed in double precision: 100 x 1.13 gives 112, as the client's.
int64_t cut(double v) {
    // NaN and infinity become 0. The clamp must come before the cast, since converting a double
    // outside the int64 range is undefined.
    if (!std::isfinite(v)) return 0;
    return static_cast<int64_t>(std::clamp(v, -9.0e15, 9.0e15));
}

} // namespace

int64_t skill_level(int64_t counter) {
    // Returning early also keeps a negative counter out of the square root. A counter of 4999
    // gives 9 and 5000 gives 10.
    if (counter <= 0) return 0;
    return static_cast<int64_t>(std::sqrt(static_cast<double>(counter) / 50.0));
}

int64_t xp_to_next_level(int64_t level) { return level <= 0 ? 500 : level * 500; }

int64_t player_damage(int64_t base_damage, int64_t damage_per_level, int64_t level) {
    // A level below 1 counts as 1, so the gain cannot turn negative through the level.
    return base_damage + (std::max<int64_t>(1, level) - 1) * damage_per_level;
}

int64_t melee_damage(int64_t player_damage, int64_t weapon, int64_t bonus, int64_t level, double boost) {
    // The skill level counts twice, as flat damage here and as a percentage below.
    const int64_t raw = player_damage + weapon + bonus + level;
    int64_t base = cut(static_cast<double>(raw) * (1.0 + static_cast<double>(level) * MELEE_SCALE_PER_LEVEL));
    // The boost applies to the already cut value: raw 50 at level 5 gives 52, and a boost of 0.3
    // makes 67, where a single cut would give 68.
    if (boost != 0.0) base = cut(static_cast<double>(base) * (1.0 + boost));
    return base;
}

int64_t ranged_damage(int64_t player_damage, int64_t weapon, int64_t bonus, int64_t level) {
    const int64_t raw = player_damage + weapon + bonus + level;
    return cut(static_cast<double>(raw) * (1.0 + static_cast<double>(level) * RANGED_SCALE_PER_LEVEL));
}

int64_t magic_damage(int64_t player_damage, int64_t weapon, int64_t bonus) {
    return player_damage + weapon + bonus;
}

int64_t magic_scaled(double base, int64_t magic_level) {
    return cut(base * (1.0 + MAGIC_SCALE_PER_LEVEL * static_cast<double>(magic_level)));
}

int64_t heal_amount(int64_t max_hp, double base, double scale, int64_t level) {
    return cut(static_cast<double>(max_hp) * (base + static_cast<double>(level) * scale));
}

double shield_points(int64_t level, int64_t shielding_level, int64_t base_per_level,
                     int64_t bonus_per_skill) {
    return static_cast<double>(level * base_per_level + shielding_level * bonus_per_skill);
}

double mana_shield_fraction(double base, double scale, double max, int64_t magic_level) {
    return std::min(base + static_cast<double>(magic_level) * scale, max);
}

double berserker_boost(double base, double scale, int64_t weapon_level) {
    return base + static_cast<double>(weapon_level) * scale;
}

double group_shield(int64_t max_hp, double base_percent, double scale, int64_t shielding_level) {
    return static_cast<double>(max_hp) * base_percent * (1.0 + static_cast<double>(shielding_level) * scale);
}

} // namespace vandor::combat
