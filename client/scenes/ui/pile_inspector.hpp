#pragma once
// PileInspector: the small panel that lists the items lying on one ground tile. The interface
// layer makes one for its whole life (node "PileInspector", group "pile_inspector"); it stays
// hidden until a pile is requested. The game controller hands it the server's pile answer and
// the pickup and removal notices. This first form keeps the inspected tile, the listed items and
// the pending picks and shows the title; the rows with their buttons, the time-outs and the
// placement on screen come with the inspector's own work on this same class.

#include "engine/core/record.hpp"
#include "engine/ui/panel_container.hpp"

#include <set>
#include <string>

namespace engine {
class Label;
}

namespace vandor {

class PileInspector : public engine::PanelContainer {
public:
    static constexpr int NO_TILE = -9999;

    PileInspector();

    // Starts inspecting a tile: shown with "Carregando..." and the pile asked of the server.
    void request_pile(int x, int y, int floor_);
    void apply_pile_items(int x, int y, int floor_, const engine::Record& items);
    void notify_ground_item_remove(int x, int y, const std::string& item_name);
    void notify_pickup_granted(const std::string& item_name);
    void close();

    // What a "Pegar" press records.
    void note_pending_pick(const std::string& item_name) { _pending_picks.insert(item_name); }
    bool has_pending_pick(const std::string& item_name) const { return _pending_picks.contains(item_name); }

    const std::string& title() const;
    // The listed items, in the order received.
    const engine::Record& rows() const { return _rows; }

    int _current_x { NO_TILE };
    int _current_y { NO_TILE };
    int _current_floor { NO_TILE };
    bool _waiting_response { false };

private:
    void set_title(const std::string& text);

    engine::Label* _title { nullptr };
    engine::Record _rows = engine::Record::array();
    std::set<std::string> _pending_picks;
};

} // namespace vandor
