/*
 * Gives the backpack window its title, node name and minimum size.
 */
#include "client/scenes/ui/inventory_ui.hpp"

namespace vandor {

InventoryUI::InventoryUI()
    : Window("Mochila") {
    set_name(NODE_NAME);
    set_min_size({ 320, 360 });
}

} // namespace vandor
