#pragma once
// TransportUI: the transporter's window of travel destinations, a child of the interface layer
// named "TransportUI" and a member of the group "transport_ui" while it exists. The game
// controller hands it the server's answers to a travel request. This first form keeps the
// pending request and applies the answers; the destination rows and the request come with the
// transport's own work on this same class.

#include "engine/core/record.hpp"
#include "engine/ui/window.hpp"

#include <string>

namespace vandor {

class TransportUI : public engine::Window {
public:
    TransportUI();

    void setup(const engine::Record& npc_cfg);

    void apply_teleport_ok(const std::string& region_id, int cost);
    void apply_teleport_denied(const std::string& region_id, const std::string& reason);

    // What a destination's press records before it sends its request.
    void note_pending(const std::string& region_id) { _pending_region = region_id; }
    const std::string& pending_region() const { return _pending_region; }

    // The Portuguese text of a refusal code; a code outside the table is shown as it came
    // (escaped for the battle log's markup).
    static std::string _reason_pt(const std::string& reason);

    engine::Record _npc_cfg = engine::Record::object();

protected:
    void enter_tree() override;

private:
    std::string _pending_region;
};

} // namespace vandor
