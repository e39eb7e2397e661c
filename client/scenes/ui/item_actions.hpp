#pragma once
// ItemActions: the item rules that the interface's windows share, as static operations with no
// state but a texture cache for icons. This first form holds what the side panel uses: the
// completion of an item from the item table, unequipping a worn piece, the display words and
// colours of item types and equipment slots, the icon cache and the item's detail panel. Equip,
// use, discard and the tooltips come with the items' own work on this same class.

#include "engine/core/math.hpp"
#include "engine/core/record.hpp"
#include "engine/render/texture.hpp"

#include <memory>
#include <string>
#include <string_view>

namespace engine {
class PanelContainer;
}

namespace vandor {

class Player;

class ItemActions {
public:
    ItemActions() = delete;

    // A copy of the first item-table record with the item's name, the item's own keys laid over
    // it; the item itself when it has no name or the table has none by that name.
    static engine::Record item_full_data(const engine::Record& item);
    // Takes the piece off a slot into the end of the backpack; an empty or missing slot does
    // nothing. The maxima lose the piece's own bonuses; the current values stay.
    static void unequip(Player& player, const std::string& slot_key);
    // The item's detail panel; the caller adds it, places it and frees it.
    static std::unique_ptr<engine::PanelContainer> build_detail_panel(const engine::Record& item);

    static engine::Color type_color(std::string_view type);
    static std::string type_label(std::string_view type);
    static std::string slot_label(std::string_view slot_key);
    // An icon by content path, loaded at most once for the whole run (a miss is remembered too);
    // none for the empty path.
    static engine::TextureRef load_tex(const std::string& path);
    static size_t texture_cache_size();
};

} // namespace vandor
