// The zone_effect records of every kind the client sends, each with its fields.
#include "client/net/combat_messages.hpp"

#include <gtest/gtest.h>

namespace {

namespace msg = vandor::msg;
using engine::Vec2i;

// Calls the zone_effect builders one case at a time, turns each returned record into text with
// engine::to_json and compares it with a literal. Because the whole text is compared, the test
// fixes key names, key order and number form together: an extra key, a missing key or a radius
// written as 7 instead of 7.0 fails its case. The cases share two points and are otherwise
// independent, so a new one can go anywhere in the list.
TEST(ZoneEffectMessages, EachKindCarriesItsFields) {
    struct Case {
        // The records are made while the case list is built, before the first comparison, so a
        // builder that throws ends the test with no case compared.
        engine::Record built;
        const char* json;
    };
    // The four coordinates all differ and one is negative, so swapped axes or swapped ends show up
    // in the text. The proj case, for example, must give from 10,7 and to 12,-3.
    const Vec2i at { 10, 7 }, to { 12, -3 };
    for (
        const Case& c : {
            // Doubles keep their decimal point even when whole (0.0 stays "0.0"), while
            // coordinates and counts are written as integers. An electric_wall without tiles still
            // carries the key with an empty list, and vital_heal_armor called without a target
            // writes target_id 0 instead of leaving the key out.
            Case {
                msg::zone_effect_proj("magic_bolt", at, to),
                R"({"type":"zone_effect","kind":"proj","proj":"magic_bolt","from_x":10,"from_y":7,"to_x":12,"to_y":-3})" },
            Case {
                msg::zone_effect_spell("magic", "attack_impact", to, 0.0),
                R"({"type":"zone_effect","kind":"spell","element":"magic","fx":"attack_impact","x":12,"y":-3,"radius":0.0})" },
            Case { msg::zone_effect_volley(at, 7.5, 8),
                   R"({"type":"zone_effect","kind":"volley","x":10,"y":7,"radius":7.5,"count":8})" },
            Case { msg::zone_effect_lightrain(at, 5.0, 9),
                   R"({"type":"zone_effect","kind":"lightrain","x":10,"y":7,"radius":5.0,"count":9})" },
            Case { msg::zone_effect_slash(at, 1.5, "holy"),
                   R"({"type":"zone_effect","kind":"slash","x":10,"y":7,"radius":1.5,"element":"holy"})" },
            Case { msg::zone_effect_blessed_strike(at, 2.5),
                   R"({"type":"zone_effect","kind":"blessed_strike","x":10,"y":7,"radius":2.5})" },
            Case { msg::zone_effect_chain_lightning(at, 3.0),
                   R"({"type":"zone_effect","kind":"chain_lightning","x":10,"y":7,"radius":3.0})" },
            Case {
                msg::zone_effect_fire_vortex(at, 5.0, 7),
                R"({"type":"zone_effect","kind":"fire_vortex","x":10,"y":7,"radius":5.0,"pillar_count":7})" },
            Case {
                msg::zone_effect_arcane_missile(at, to, 7.0),
                R"({"type":"zone_effect","kind":"arcane_missile","from_x":10,"from_y":7,"to_x":12,"to_y":-3,"radius":7.0})" },
            Case {
                msg::zone_effect_earthquake(at, 4.0, 2.0),
                R"({"type":"zone_effect","kind":"earthquake","x":10,"y":7,"radius":4.0,"stun_duration":2.0})" },
            Case {
                msg::zone_effect_lightning_rain(at, 7.0, 11, 4.0),
                R"({"type":"zone_effect","kind":"lightning_rain","x":10,"y":7,"radius":7.0,"count":11,"duration":4.0})" },
            Case { msg::zone_effect_taunt(at, 4.0, 5.0),
                   R"({"type":"zone_effect","kind":"taunt","x":10,"y":7,"radius":4.0,"duration":5.0})" },
            Case {
                msg::zone_effect_electric_wall({ at, to }, 6.0),
                R"({"type":"zone_effect","kind":"electric_wall","tiles":[[10,7],[12,-3]],"duration":6.0})" },
            Case { msg::zone_effect_electric_wall({}, 6.0),
                   R"({"type":"zone_effect","kind":"electric_wall","tiles":[],"duration":6.0})" },
            Case { msg::zone_effect_vital_heal(at),
                   R"({"type":"zone_effect","kind":"vital_heal","x":10,"y":7})" },
            Case { msg::zone_effect_energy_heal(at),
                   R"({"type":"zone_effect","kind":"energy_heal","x":10,"y":7})" },
            Case { msg::zone_effect_divine_heal(at, "grand"),
                   R"({"type":"zone_effect","kind":"divine_heal","x":10,"y":7,"tier":"grand"})" },
            Case { msg::zone_effect_conjure_burst(at),
                   R"({"type":"zone_effect","kind":"conjure_burst","x":10,"y":7})" },
            Case {
                msg::zone_effect_vital_heal_armor(at, 6.0),
                R"({"type":"zone_effect","kind":"vital_heal_armor","x":10,"y":7,"duration":6.0,"target_id":0})" },
            Case { msg::zone_effect_aegis(at, 5.0),
                   R"({"type":"zone_effect","kind":"aegis","x":10,"y":7,"radius":5.0})" },
            Case { msg::zone_effect_cathedral(at, 6.0),
                   R"({"type":"zone_effect","kind":"cathedral","x":10,"y":7,"radius":6.0})" },
        })
        EXPECT_EQ(engine::to_json(c.built), c.json);
}

} // namespace
