// The ways out of the game screen (game_exits.hpp).
#include "client/scenes/game/game_exits.hpp"

#include "client/net/game_messages.hpp"
#include "client/scenes/game/game_saver.hpp"
#include "client/services/named_values.hpp"
#include "client/services/network_manager.hpp"
#include "client/services/screens.hpp"
#include "client/services/services.hpp"
#include "engine/core/log.hpp"
#include "engine/core/node.hpp"
#include "engine/core/scene_tree.hpp"

#include <fmt/printf.h>

namespace vandor {

void GameExits::_leave_to_class_select() {
    // Several flows can end here, and the first one wins. Without a tree the flag stays unset, so
    // a later call can still leave.
    if (_leaving || !_host.tree()) return;
    _leaving = true;
    change_screen(*_host.tree(), Screen::CharacterSelect);
}

void GameExits::_on_server_disconnected() {
    engine::log::print(fmt::sprintf("[disconnect] _on_server_disconnected: intentional=%s",
                                    _intentional_disconnect ? "true" : "false"));
    // A logout, a close and a kick set the flag before the connection ends, so the loss they cause
    // themselves does not start a second way out.
    if (_intentional_disconnect) return;
    _go_to_class_select_disconnected();
}

void GameExits::_go_to_class_select_disconnected() {
    _intentional_disconnect = true;
    // A death may have set the time scale to 0, and the next screen would then stand still.
    _host.tree()->set_time_scale(1);
    net().disconnect_from_server();
    net().flush();
    NamedValues(*_host.tree()).set(named::disconnected_from_game, true);
    _leave_to_class_select();
}

void GameExits::_on_logout_requested() {
    // A logout yields to a close already under way, while a close may still start during a logout.
    if (_logging_out || _closing || _leaving) return;
    _logging_out = true;
    _host.start_task(_logout_flow());
}

engine::Task GameExits::_logout_flow() {
    _intentional_disconnect = true;
    _host.tree()->set_time_scale(1);
    _saver.stop_inventory_timer();
    // There is an answer to wait for only if the save call returns true. The flow goes on whether
    // the answer came or the timeout ran out.
    if (_saver._save_to_server()) {
        bool acked = false;
        co_await _saver._wait_save_ack(GameSaver::SAVE_ACK_TIMEOUT, acked);
    }
    net().send(msg::char_deselect());
    // The server's char_list takes the player to character selection; without it the player is
    // not left standing in a game that has already let go of its character.
    _host.start_task(_logout_deadline());
}

engine::Task GameExits::_logout_deadline() {
    co_await engine::real_seconds(LOGOUT_CHAR_LIST_TIMEOUT);
    // If the screen change came within the 5 seconds, nothing is left to do.
    if (_leaving) co_return;
    engine::log::warn("[logout] char_list não chegou; voltando à seleção de personagem");
    _go_to_class_select_disconnected();
}

void GameExits::_on_close_requested() {
    if (_closing) return;
    _closing = true;
    _host.start_task(_close_flow());
}

engine::Task GameExits::_close_flow() {
    _intentional_disconnect = true;
    _saver.stop_inventory_timer();
    // The save and its answer need the connection, so they come before the disconnect.
    if (_saver._save_to_server()) {
        bool acked = false;
        co_await _saver._wait_save_ack(GameSaver::SAVE_ACK_TIMEOUT, acked);
    }
    net().disconnect_from_server();
    net().flush();
    _host.tree()->quit();
}

} // namespace vandor
