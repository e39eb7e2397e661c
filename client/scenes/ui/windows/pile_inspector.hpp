#pragma once
// PileInspector: the small floating panel that lists what lies on one ground tile as the server
// reports it, and picks one item or all of them up through the local player. The interface layer
// builds one for the whole game, puts it in the node group "pile_inspector" and keeps it hidden;
// a ground item opens it for its tile (right click or long press). It waits at most 5 s for the
// server's answer; each row's pick stays pending for 8 s on its own and its button recovers by
// itself. It closes on "X", Escape (taken before the rest of the screen), the time-out, the last
// row gone, the player walking more than 25 tiles away or a change of floor.

#include "client/scenes/world/entities/pile_requests.hpp"
#include "engine/core/record.hpp"
#include "engine/ui/panel_container.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace engine {
class Button;
class Label;
class ScrollContainer;
class VBoxContainer;
} // namespace engine

namespace vandor {

class PileInspector : public engine::PanelContainer, public PileRequests {
    friend struct PileInspectorProbe;

public:
    static constexpr float PANEL_W = 240;
    static constexpr float ROW_H = 28;
    static constexpr float ICON_SIZE = 18;
    static constexpr float LIST_MAX_H = 180;
    static constexpr double QUERY_TIMEOUT_SEC = 5.0;
    static constexpr double PICK_TIMEOUT_SEC = 8.0;
    static constexpr int MAX_INSPECT_DIST = 25;
    static constexpr float ASSUMED_HEIGHT = 80;
    static constexpr int NO_TILE = -9999;
    static constexpr engine::Color WARN_COLOR { 1.0f, 0.45f, 0.45f };

    PileInspector();

    // Shows the panel near the press with "Carregando...", sends pile_query and waits for the
    // answer; a new request starts over for the new tile (picks still pending keep running).
    void request_pile(int x, int y, int floor_, engine::Vec2 screen_pos) override;
    // The server's answer; ignored unless it is for the tile and floor asked about.
    void apply_pile_items(int x, int y, int floor_, const engine::Record& items);
    // The controller's notices: an item of that name left the inspected tile, or was granted to
    // the player. Each removes the first row of that name; the last row gone closes the panel.
    // The player's own pickup brings both notices, the removal first: a grant that answers a
    // pick whose item has already left the list removes no second row.
    void notify_ground_item_remove(int x, int y, const std::string& item_name);
    void notify_pickup_granted(const std::string& item_name);
    void close();

    std::string title() const;
    bool is_waiting() const { return _waiting_response; }
    engine::Vec2i tile() const { return { _current_x, _current_y }; }
    int floor_asked() const { return _current_floor; }
    size_t row_count() const { return _rows.size(); }
    size_t pending_pick_count() const { return _pending_picks.size(); }
    struct Row {
        engine::Record item;
        engine::Label* name { nullptr };
        engine::Label* weight { nullptr };
        engine::Button* button { nullptr };
    };
    const std::vector<Row>& rows() const { return _rows; }
    engine::Label* empty_label() const { return _empty; }
    engine::Button* take_all_button() const { return _take_all; }

protected:
    void enter_tree() override;
    void exit_tree() override;
    void process(double delta) override;
    void input(engine::InputEvent& event) override;

private:
    // The buttons, as a press reaches them.
    void _on_pick(size_t row);
    void _on_pick_all();

    void clear_rows();
    void add_row(const engine::Record& item);
    // True when the row had a pick pending (it goes with the row).
    bool remove_first_row_named(const std::string& name);
    // After a row went: the title, the panel closed when empty, "Pegar tudo" back when idle.
    void rows_changed();
    void reset_take_all();

    engine::Label* _title { nullptr };
    engine::ScrollContainer* _scroll { nullptr };
    engine::VBoxContainer* _list { nullptr };
    engine::Label* _empty { nullptr };
    engine::Button* _take_all { nullptr };
    int _current_x { NO_TILE };
    int _current_y { NO_TILE };
    int _current_floor { NO_TILE };
    bool _waiting_response { false };
    double _query_timer { 0 };
    std::vector<Row> _rows;
    // One pending pick per row asked for: its button (gone when the row went) and its time left.
    struct PendingPick {
        std::string name;
        engine::NodeRef<engine::Button> btn;
        double time_left { 0 };
    };
    std::vector<PendingPick> _pending_picks;
    // By name, in order: rows taken by a removal while a pick of that name was pending, whose
    // grant is still to come; each true when the row taken was not the picked one, so the grant
    // still has a pick to answer.
    std::map<std::string, std::deque<bool>> _removed_ahead;
};

} // namespace vandor
