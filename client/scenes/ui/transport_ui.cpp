/*
 * Applies the server's answer to a travel request. Both answers clear the pending region, but an
 * acceptance also frees the window, while a refusal leaves it open and puts a translated reason in
 * the battle log.
 */
#include "client/scenes/ui/transport_ui.hpp"

#include "client/services/events.hpp"
#include "client/services/services.hpp"
#include "engine/ui/rich_text_label.hpp"

#include <fmt/printf.h>

namespace vandor {

TransportUI::TransportUI()
    : Window("Transporte") {
    set_name("TransportUI");
}

void TransportUI::enter_tree() {
    Window::enter_tree();
    add_to_group("transport_ui");
}

void TransportUI::setup(const engine::Record& npc_cfg) {
    // A configuration that is not an object, null included, becomes an empty object, so setup
    // leaves _npc_cfg readable by key.
    _npc_cfg = npc_cfg.is_object() ? npc_cfg : engine::Record::object();
}

std::string TransportUI::_reason_pt(const std::string& reason) {
    if (reason == "dead") return "voce esta morto";
    if (reason == "combat_block") return "voce esta em combate";
    if (reason == "no_npc_in_range") return "afaste-se do NPC e tente de novo";
    if (reason == "unknown_region") return "regiao desconhecida";
    if (reason == "level_too_low") return "nivel insuficiente";
    if (reason == "insufficient_gold") return "ouro insuficiente";
    if (reason == "invalid_destination") return "destino invalido";
    if (reason == "no_passable_tile") return "destino bloqueado";
    if (reason == "no_save_state") return "erro de sessao";
    return engine::RichTextLabel::escape(reason);
}

void TransportUI::apply_teleport_ok(const std::string& /*region_id*/, int /*cost*/) {
    _pending_region.clear();
    queue_free();
}

// The region argument is ignored: the pending region is dropped whichever region the answer names.
void TransportUI::apply_teleport_denied(const std::string& /*region_id*/, const std::string& reason) {
    _pending_region.clear();
    events().battle_log_message.emit(
        fmt::sprintf("[color=#ff8866]Teleporte recusado: %s[/color]", _reason_pt(reason)));
}

} // namespace vandor
