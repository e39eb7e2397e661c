#pragma once
// The game server addresses the client knows, in one place.

#ifndef VANDOR_PRODUCTION_URL
#define VANDOR_PRODUCTION_URL "wss://game.vandor.invalid/ws"
#endif

namespace vandor::server_address {

// The production game server; its host is a build setting (VANDOR_PRODUCTION_URL).
inline constexpr const char* PRODUCTION = VANDOR_PRODUCTION_URL;
// The development server on this machine.
inline constexpr const char* LOCALHOST = "ws://localhost:8080/ws";
// Where character selection's silent re-login connects when no address was handed over.
inline constexpr const char* FALLBACK = LOCALHOST;

} // namespace vandor::server_address
