#pragma once
// PileInspector: the small floating panel that lists what lies on one ground tile as the server
// reports it. The interface layer builds one for the whole game, puts it in the node group
// "pile_inspector" and keeps it hidden; a ground item opens it for its tile (right click or long
// press). This first form asks the server, waits at most 5 s for the answer, lists the items'
// names and drops a row when the game controller reports it picked up or gone from the tile;
// picking items from it comes with the inspector's own work on this class.

#include "engine/core/record.hpp"
#include "engine/ui/panel_container.hpp"

#include <set>
#include <string>

namespace engine {
class Label;
class VBoxContainer;
} // namespace engine

namespace vandor {

class PileInspector : public engine::PanelContainer {
public:
    static constexpr double QUERY_TIMEOUT = 5.0;
    static constexpr float WIDTH = 240;
    static constexpr float ASSUMED_HEIGHT = 80;
    static constexpr int NO_TILE = -9999;

    PileInspector();

    // Shows the panel near the press with "Carregando...", sends pile_query and waits for the
    // answer; a new request starts over for the new tile.
    void request_pile(int x, int y, int floor_, engine::Vec2 screen_pos);
    // The server's answer; ignored unless it is for the tile and floor asked about.
    void apply_pile_items(int x, int y, int floor_, const engine::Record& items);
    // The controller's notices: an item of that name left the inspected tile, or was granted to
    // the player. Each drops the first row of that name (and a pending pick of it); the last row
    // gone closes the panel. A removal counts only while shown and for the inspected tile.
    void notify_ground_item_remove(int x, int y, const std::string& item_name);
    void notify_pickup_granted(const std::string& item_name);
    void close();

    // What a "Pegar" press records.
    void note_pending_pick(const std::string& item_name) { _pending_picks.insert(item_name); }
    bool has_pending_pick(const std::string& item_name) const { return _pending_picks.contains(item_name); }

    std::string title() const;
    bool is_waiting() const { return _query_timer > 0; }
    engine::Vec2i tile() const { return { _x, _y }; }
    int floor_asked() const { return _floor; }
    size_t row_count() const;

protected:
    void process(double delta) override;
    void input(engine::InputEvent& event) override;

private:
    void clear_rows();

    engine::Label* _title { nullptr };
    engine::VBoxContainer* _rows { nullptr };
    int _x { NO_TILE };
    int _y { NO_TILE };
    int _floor { NO_TILE };
    double _query_timer { 0 };
    engine::Record _items = engine::Record::array(); // the listed items, one per row
    std::set<std::string> _pending_picks;
};

} // namespace vandor
