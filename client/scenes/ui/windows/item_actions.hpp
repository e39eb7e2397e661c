#pragma once
// ItemActions: what every window shares about items. The rules (completing an item, equipping,
// using, discarding, the saturating totals) live in ItemRulebook beside the player and are reached
// here under the same names; this class adds the looks: tooltip text with its comparison against
// the worn piece, the words and colours of item types and slots, the icon cache and the detail
// panel, and the one money format of the trade windows. Static operations only; the icon cache is
// the only state and lives for the whole run.

#include "client/scenes/world/entities/item_rules.hpp"
#include "engine/core/math.hpp"
#include "engine/core/record.hpp"
#include "engine/render/texture.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace engine {
class Control;
class PanelContainer;
} // namespace engine

namespace vandor {

class Player;

class ItemActions {
public:
    ItemActions() = delete;

    static constexpr double POTION_COOLDOWN = ItemRulebook::POTION_COOLDOWN;

    // The item rules (ItemRulebook, beside the player) under the names the windows call.
    static engine::Record item_full_data(const engine::Record& item) {
        return ItemRulebook::item_full_data(item);
    }
    static std::string slot_of_type(const std::string& type) { return ItemRulebook::slot_of_type(type); }
    static bool is_equippable(const engine::Record& item) { return ItemRulebook::is_equippable(item); }
    static bool is_usable(const engine::Record& item) { return ItemRulebook::is_usable(item); }
    static void equip(Player& player, int64_t idx) { ItemRulebook::equip(player, idx); }
    static void unequip(Player& player, const std::string& slot_key) {
        ItemRulebook::unequip(player, slot_key);
    }
    static void use(Player& player, int64_t idx) { ItemRulebook::use(player, idx); }
    static void discard(Player& player, int64_t idx) { ItemRulebook::discard(player, idx); }
    static int64_t saturating_mul(int64_t a, int64_t b) { return ItemRulebook::saturating_mul(a, b); }
    static int64_t saturating_add(int64_t a, int64_t b) { return ItemRulebook::saturating_add(a, b); }
    static bool entry_still_at(const Player& player, int64_t idx, const engine::Record& entry) {
        return ItemRulebook::entry_still_at(player, idx, entry);
    }

    static std::string rich_tooltip(const engine::Record& item,
                                    const engine::Record& equipped_item = engine::Record::object());
    // A new panel for the caller to add, place and free.
    static std::unique_ptr<engine::PanelContainer> build_detail_panel(const engine::Record& item);
    // The detail panel added to `host` at `at` (host coordinates) and, once it has its size at
    // the end of the frame, moved as needed to lie inside the host.
    static engine::PanelContainer* open_detail_panel(engine::Control& host, const engine::Record& item,
                                                     engine::Vec2 at);

    static engine::Color type_color(std::string_view type);
    static std::string type_label(std::string_view type);
    static std::string slot_label(std::string_view slot_key);
    // The texture at a content path (res:// added when missing) through the run-long cache; a
    // missing file is cached as none; the empty path gives none and is not cached.
    static engine::TextureRef load_tex(const std::string& path);
    static size_t texture_cache_size();

    // Money: the digits in groups of three from the right joined by ".", "-" before a negative.
    static std::string format_money(int64_t amount);
};

} // namespace vandor
