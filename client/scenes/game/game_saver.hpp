#pragma once
// GameSaver: the character's saving. The server keeps the character; the client sends it its
// current state as one char_save on a timer, a second after a burst of inventory changes, on
// level-up and before the character leaves, and waits for save_ack only where play ends.
//
// It also keeps the account requests the server still owes an answer, oldest first: the server
// answers them in the order they went out, a save with save_ack or an error, a switch's
// char_select with world_enter, an error or skull_locked.

#include "engine/core/record.hpp"
#include "engine/core/signal.hpp"
#include "engine/core/task.hpp"

#include <cstddef>
#include <deque>
#include <string>

namespace engine {
class Node;
class Timer;
} // namespace engine

namespace vandor {

class GameContext;

class GameSaver {
    friend struct GameProbe;

public:
    using Record = engine::Record;

    static constexpr double AUTO_SAVE_INTERVAL = 30.0;
    static constexpr double INV_SAVE_DELAY = 1.0;
    static constexpr double SAVE_ACK_TIMEOUT = 1.5; // real seconds, at logout and window close

    // A request the server owes an answer.
    enum class Awaited { Save, Switch };
    // The requests kept at most: a server that never answers must not make the list grow for
    // good (the oldest are the likeliest to have been lost).
    static constexpr size_t MAX_AWAITED = 256;

    // `char_switch_pending`: a switch's char_select is out, when no save may leave.
    GameSaver(GameContext& ctx, const bool& char_switch_pending)
        : _ctx(ctx)
        , _char_switch_pending(char_switch_pending) {}
    GameSaver(const GameSaver&) = delete;
    GameSaver& operator=(const GameSaver&) = delete;

    // The inventory save timer and the timed save, children of `host`.
    void make_timers(engine::Node& host);
    // Stops a pending inventory save (the character is leaving or dying).
    void stop_inventory_timer();

    // Sends the local player's state; false when no save could leave.
    bool _save_to_server();
    // The timed save: a save when a world exists.
    void _auto_save();
    void _on_inventory_updated();
    void _on_player_level_up(int lvl);
    // Waits for save_ack on the real clock; `acked` tells whether it came in time.
    engine::Task _wait_save_ack(double timeout_sec, bool& acked);

    void await(Awaited kind);
    // Saves sent that the server has not answered yet.
    int saves_unacked() const;
    // An answer of one kind answers the oldest request of its kind; the requests before that
    // one got none and never will. Whether such a request was awaited.
    bool take_answer(Awaited kind);
    // save_ack came.
    void on_save_ack();
    // An error came: it answers the oldest request still owed one. A refused save is logged and
    // counts as answered; true when it answered a switch.
    bool take_error(const std::string& text);
    // The connection is gone: nothing in flight gets an answer any more.
    void forget_awaited() { _awaited.clear(); }

    static Record _build_inventory_rows(const Record& s);
    static Record _build_chest_entries();

private:
    GameContext& _ctx;
    const bool& _char_switch_pending;
    engine::Timer* _inv_save_timer { nullptr };
    engine::Timer* _auto_save_timer { nullptr };
    // Oldest first. Where play ends, the wait lasts until the last save is answered (a level-up
    // or inventory save may still be on its way when the closing save goes out).
    std::deque<Awaited> _awaited;
    engine::Signal<> _save_answered; // a save_ack, or an error answering a save
};

} // namespace vandor
