// The controller's construction, the local-player lookup, the loading overlay's names on it and
// the one way in for server messages.
#include "client/scenes/game/game.hpp"

#include "client/scenes/game/game_handlers.hpp"
#include "client/scenes/world/entities/player.hpp"
#include "client/services/game_clock.hpp"

namespace vandor {

using engine::Record;

int64_t Game::now_ms() const { return clock_ms(*this); }

Game::Game()
    : Node("Game") {
    // The one camera of the game screen; each load hangs it under the new local player.
    _camera = std::make_unique<GameCamera>(*this);
    _handlers = std::make_unique<GameHandlers>(*this);
    _saver = std::make_unique<GameSaver>(_handlers->context, _char_switch_pending);
    _arrivals = std::make_unique<ZoneArrivals>(_handlers->context);
    _chunks = std::make_unique<ChunkStreamer>(_handlers->context);
    _exits = std::make_unique<GameExits>(*this, *_saver);
    _web = std::make_unique<WebPageHooks>(*this, *_saver);
    _death = std::make_unique<PlayerDeath>(*this, _handlers->context, *_saver);
}

Game::~Game() = default;

std::unique_ptr<engine::Node> make_game_scene() { return std::make_unique<Game>(); }

// ---------------------------------------------------------------- lookups

Player* Game::_get_player() const {
    World* w = _world.get();
    return w ? w->get_node_as<Player>("Entities/Player") : nullptr;
}

// ---------------------------------------------------------------- the loading overlay

void Game::_show_loading(const std::string& initial_text) { _loading.show(initial_text); }

void Game::_update_loading_progress(double percent) { _loading.update_progress(percent); }

void Game::_hide_loading() { _loading.hide(); }

// ---------------------------------------------------------------- messages

void Game::_on_net_message(const Record& msg) { _messages.dispatch(msg); }

void Game::_register_handlers() { _handlers->register_into(_messages); }

} // namespace vandor
