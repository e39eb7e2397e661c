#pragma once
// GameExits: the ways out of the game screen. A logout saves, waits for the save's answer and
// deselects the character, and the server's char_list (or, failing it, a deadline) takes the
// player to character selection; a lost connection or a kick goes there at once and says why;
// the window's close saves, waits for the answer and quits. Each way out runs once.

#include "engine/core/task.hpp"

namespace engine {
class Node;
} // namespace engine

namespace vandor {

class GameSaver;

class GameExits {
public:
    // A logout whose char_list has not come by then leaves as after a lost connection.
    static constexpr double LOGOUT_CHAR_LIST_TIMEOUT = 5.0;

    // `host`: the controller's node, whose tasks the flows are; `saver`: its saving.
    GameExits(engine::Node& host, GameSaver& saver)
        : _host(host)
        , _saver(saver) {}
    GameExits(const GameExits&) = delete;
    GameExits& operator=(const GameExits&) = delete;

    // Character selection, once.
    void _leave_to_class_select();
    void _on_server_disconnected();
    // Ends the connection and goes to character selection, which tells of the lost connection.
    void _go_to_class_select_disconnected();
    void _on_logout_requested();
    void _on_close_requested();
    // The controller is ending the connection itself: its close is no loss.
    void disconnect_on_purpose() { _intentional_disconnect = true; }
    // Play is over: character selection is on its way.
    bool leaving() const { return _leaving; }

private:
    engine::Task _logout_flow();
    engine::Task _logout_deadline();
    engine::Task _close_flow();

    engine::Node& _host;
    GameSaver& _saver;
    bool _intentional_disconnect { false };
    bool _logging_out { false };
    bool _closing { false };
    bool _leaving { false };
};

} // namespace vandor
