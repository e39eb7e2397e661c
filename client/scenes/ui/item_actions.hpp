#pragma once
// ItemActions: the item rules every window shares. Completing an item from the item table, the
// tests whether it can be equipped or used, equipping and unequipping on the local player, the
// requests to use and to discard a backpack entry, tooltip text with its comparison against the
// worn piece, the words and colours of item types and slots, the icon cache and the detail panel.
// Also the one money format of the trade windows. Static operations only; the icon cache is the
// only state and lives for the whole run.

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

    static constexpr double POTION_COOLDOWN = 1.0;

    // The item laid over the first item-table record of its name: the item's own keys win, keys
    // only the table has are added. Without a name, or with no record of that name, the item itself.
    static engine::Record item_full_data(const engine::Record& item);
    // TYPE_TO_SLOT: the equipment slot of an item type; empty when the type has none.
    static std::string slot_of_type(const std::string& type);
    // The item's own type has a slot.
    static bool is_equippable(const engine::Record& item);
    // Own type "potion", own usable flag, own heal or mana above 0, or the completed record's.
    static bool is_usable(const engine::Record& item);

    static void equip(Player& player, int64_t idx);
    static void unequip(Player& player, const std::string& slot_key);
    static void use(Player& player, int64_t idx);
    static void discard(Player& player, int64_t idx);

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

    // Totals of prices and quantities from outside: they saturate instead of wrapping.
    static int64_t saturating_mul(int64_t a, int64_t b);
    static int64_t saturating_add(int64_t a, int64_t b);

    // Whether the backpack still holds at `idx` the very entry a menu, a drop or a row was made
    // for: a choice made on a stale index must not act on whatever moved into its place.
    static bool entry_still_at(const Player& player, int64_t idx, const engine::Record& entry);
};

} // namespace vandor
