#pragma once
// The numbers of fighting that client and server must agree on: skill levels, experience per
// level, the damage of a character's attacks, the scaling of spells by the magic level, and the
// amounts of the healing and shielding spells. The client computes them for what it sends; the
// server computes the same to bound what it accepts. Pure functions of plain numbers.

#include <cstdint>

namespace vandor::combat {

constexpr double MELEE_SCALE_PER_LEVEL = 0.01;
constexpr double RANGED_SCALE_PER_LEVEL = 0.01;
constexpr double MAGIC_SCALE_PER_LEVEL = 0.05;

// The trained level of a skill counter: 0 for 0 or less, else the whole part of sqrt(c / 50).
int64_t skill_level(int64_t counter);
// Experience from one level to the next: level x 500 (500 for a level of 0 or less).
int64_t xp_to_next_level(int64_t level);
// A character's base damage: the class's base plus its gain per level above 1.
int64_t player_damage(int64_t base_damage, int64_t damage_per_level, int64_t level);

// The attacks before a critical hit (which doubles them). weapon: the weapon's damage; bonus: the
// equipment's damage_bonus; level: the weapon (melee) or distance (ranged) skill level; boost:
// the fraction of a damage_boost buff, 0 without one.
int64_t melee_damage(int64_t player_damage, int64_t weapon, int64_t bonus, int64_t level, double boost);
int64_t ranged_damage(int64_t player_damage, int64_t weapon, int64_t bonus, int64_t level);
int64_t magic_damage(int64_t player_damage, int64_t weapon, int64_t bonus);

// A spell's direct or ground damage raised by the magic level: whole part of base x (1 + 0.05 L).
int64_t magic_scaled(double base, int64_t magic_level);
// A heal: whole part of max_hp x (base + level x scale).
int64_t heal_amount(int64_t max_hp, double base, double scale, int64_t level);
// The absorbing shield: level x base_per_level + shielding level x bonus_per_skill_level.
double shield_points(int64_t level, int64_t shielding_level, int64_t base_per_level, int64_t bonus_per_skill);
// The part of a hit that the mana shield takes: base + magic level x scale, at most max.
double mana_shield_fraction(double base, double scale, double max, int64_t magic_level);
// The berserker's melee boost: base + weapon level x scale, uncapped.
double berserker_boost(double base, double scale, int64_t weapon_level);
// The shield each ally gets from a group shield: max_hp x base_percent x (1 + shielding level x scale).
double group_shield(int64_t max_hp, double base_percent, double scale, int64_t shielding_level);

} // namespace vandor::combat
