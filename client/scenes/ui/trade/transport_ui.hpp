#pragma once
// TransportUI: the transporter's window of travel destinations (the region table, sorted by
// display_order), a child of the interface layer named "TransportUI" and a member of the group
// "transport_ui" while it exists. Each row's button follows two gates, the level first, then the
// gold; a press sends npc_teleport and waits at most 5000 ms of the program's clock, which keeps
// running while the game is paused. The game controller hands it the server's answers.

#include "engine/core/record.hpp"
#include "engine/ui/window.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace engine {
class Button;
class Label;
class VBoxContainer;
} // namespace engine

namespace vandor {

class Player;

class TransportUI : public engine::Window {
    friend struct TransportProbe;

public:
    static constexpr float ROW_H = 56;
    static constexpr float PANEL_W = 460;
    static constexpr float PANEL_H = 540;
    static constexpr int64_t PENDING_TIMEOUT_MS = 5000;

    TransportUI();

    void setup(const engine::Record& npc_cfg);

    void apply_teleport_ok(const std::string& region_id, int cost);
    void apply_teleport_denied(const std::string& region_id, const std::string& reason);

    // The Portuguese text of a refusal code; a code outside the table is shown as it came
    // (escaped for the battle log's markup).
    static std::string _reason_pt(const std::string& reason);

    // --- the rows and the journeys waiting for an answer ---
    // The first destination waiting for an answer; empty when none.
    std::string pending_region() const { return _pending.empty() ? std::string() : _pending.begin()->first; }
    engine::Button* row_button(const std::string& region_id) const;
    // The destinations' ids in the order of the rows.
    std::vector<std::string> row_order() const { return _order; }
    std::string gold_text() const;
    std::string level_text() const;

protected:
    void enter_tree() override;
    void exit_tree() override;
    void process(double delta) override;

private:
    // A row's press: asks the server for the journey.
    void _on_travel(const std::string& region_id);

    void _build_ui();
    void _populate_rows();
    void _make_row(const engine::Record& region);
    void _refresh_button_state(const std::string& region_id);
    void _on_gold_or_level();
    const engine::Record* region(const std::string& id) const;
    int player_level() const;
    int64_t player_gold() const;
    // The millisecond clock of the time-outs: the tree's real time.
    int64_t now_ms() const;

    engine::Record _npc_cfg = engine::Record::object();
    Player* _player { nullptr };
    engine::VBoxContainer* _list_vbox { nullptr };
    engine::Label* _gold_lbl { nullptr };
    engine::Label* _level_lbl { nullptr };
    std::map<std::string, engine::Button*> _row_btns;
    std::vector<std::string> _order;
    std::map<std::string, int64_t> _pending;
    bool _subscribed { false };
};

} // namespace vandor
