// What the families of server-message handlers share: the battle log and the lookup of the
// windows and panels that take a reply.
#include "client/scenes/game/game.hpp"
#include "client/scenes/ui/bank_ui.hpp"
#include "client/scenes/ui/pile_inspector.hpp"
#include "client/scenes/ui/shop_ui.hpp"
#include "client/scenes/ui/transport_ui.hpp"
#include "client/services/battle_log.hpp"
#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/core/scene_tree.hpp"

namespace vandor {

template <class T> T* Game::_service_window(std::string_view group) const {
    if (!tree()) return nullptr;
    for (engine::Node* n : tree()->nodes_in_group(group))
        if (auto* t = dynamic_cast<T*>(n); t && !t->is_queued_for_deletion()) return t;
    return nullptr;
}

template ShopUI* Game::_service_window<ShopUI>(std::string_view) const;
template BankUI* Game::_service_window<BankUI>(std::string_view) const;
template TransportUI* Game::_service_window<TransportUI>(std::string_view) const;
template PileInspector* Game::_service_window<PileInspector>(std::string_view) const;

} // namespace vandor
