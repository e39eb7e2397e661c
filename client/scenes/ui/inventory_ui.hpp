#pragma once
// InventoryUI: the backpack window, "Mochila". The interface layer opens and closes it (the bag
// button and the bag key through bag_toggled) under the node name InventoryUI; its close button
// frees it. This first form is the window alone; the backpack grid, equipment and item actions
// come with the items' own work on this same class.

#include "engine/ui/window.hpp"

namespace vandor {

class InventoryUI : public engine::Window {
public:
    static constexpr const char* NODE_NAME = "InventoryUI";

    InventoryUI();
};

} // namespace vandor
