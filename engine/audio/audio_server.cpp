/*
 * Keeps bus volumes, hands out mixer channels and passes final volumes to SDL_mixer. A bus change
 * calls apply_volume on every registered client; clients can read bus_gain and send back a linear
 * volume, which is scaled, recorded and, with a device open, passed on. One shared server is
 * created on first use and lives until it is reset.
 */
#include "engine/audio/audio_server.hpp"

#include "engine/core/log.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <memory>

namespace engine {
namespace {

constexpr float MIN_DB = -80.0f;
constexpr float MAX_DB = 24.0f;

unsigned g_generation = 0;
bool g_failure_logged = false;
std::unique_ptr<AudioServer> g_server;

// Scales a linear gain to the mixer's whole steps: 0.5 becomes 64, while 2.0 is held at 128, so
// gain above full volume is lost here.
int to_mix(float linear) {
    if (!std::isfinite(linear) || linear <= 0.0f) return 0;
    return std::clamp(int(std::lround(linear * AudioServer::MIX_MAX)), 0, AudioServer::MIX_MAX);
}

} // namespace

float db_to_linear(float db) {
    if (std::isnan(db)) return 1.0f;
    // The bottom of the range is true silence rather than the 0.0001 the formula gives at -80 dB.
    if (db <= MIN_DB) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

float linear_to_db(float linear) {
    // Written as a negated test so that NaN, like zero and negative gains, returns the minimum and
    // never reaches log10.
    if (!(linear > 0.0f)) return MIN_DB;
    return std::max(MIN_DB, 20.0f * std::log10(linear));
}

AudioServer::AudioServer()
    : _generation(++g_generation) {
    // Master has to come first: bus_gain reads index 0 as the gain applied to every other bus.
    _buses = { { MASTER, 0.0f, false }, { SFX, 0.0f, false }, { MUSIC, 0.0f, false } };
    std::string failure;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure = SDL_GetError();
    } else {
        _sdl_audio = true;
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
        if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) == 0) {
            _open = true;
            // Starts with no mixer channels; reserve_channel grows the count as players ask.
            Mix_AllocateChannels(0);
            Mix_VolumeMusic(_music_volume);
        } else {
            failure = Mix_GetError();
        }
    }
    // The flag outlives the server, so servers opened after a reset do not repeat the warning.
    if (!_open && !g_failure_logged) {
        g_failure_logged = true;
        log::warn("Audio: no output device (" + failure + "); running silent");
    }
}

AudioServer::~AudioServer() {
    // Copy: a client may unregister while it is told.
    const auto clients = _clients;
    // Clients are told while the device is still open, before channels and music are halted.
    for (Client* c : clients)
        c->server_gone();
    _clients.clear();
    if (_open) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        Mix_CloseAudio();
    }
    if (_sdl_audio) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

int AudioServer::bus_index(std::string_view name) const {
    for (size_t i = 0; i < _buses.size(); ++i)
        if (_buses[i].name == name) return int(i);
    return -1;
}

std::string AudioServer::bus_name(int bus) const {
    return bus >= 0 && bus < bus_count() ? _buses[size_t(bus)].name : std::string();
}

void AudioServer::set_bus_volume_db(int bus, float db) {
    if (bus < 0 || bus >= bus_count() || std::isnan(db)) return;
    _buses[size_t(bus)].volume_db = std::clamp(db, MIN_DB, MAX_DB);
    reapply();
}

float AudioServer::bus_volume_db(int bus) const {
    return bus >= 0 && bus < bus_count() ? _buses[size_t(bus)].volume_db : 0.0f;
}

void AudioServer::set_bus_mute(int bus, bool mute) {
    if (bus < 0 || bus >= bus_count()) return;
    _buses[size_t(bus)].mute = mute;
    reapply();
}

bool AudioServer::is_bus_mute(int bus) const {
    return bus >= 0 && bus < bus_count() && _buses[size_t(bus)].mute;
}

float AudioServer::bus_gain(std::string_view name) const {
    auto gain_of = [](const Bus& b) { return b.mute ? 0.0f : db_to_linear(b.volume_db); };
    const float master = gain_of(_buses[0]);
    const int idx = bus_index(name);
    // Covers Master itself (0) and unknown names (-1), so Master's gain is not applied twice. With
    // Master and SFX both at -6 dB, SFX gets about 0.5 * 0.5 = 0.25.
    if (idx <= 0) return master;
    return master * gain_of(_buses[size_t(idx)]);
}

int AudioServer::channel_volume(int channel) const {
    if (channel < 0 || channel >= int(_channel_volumes.size())) return 0;
    return _channel_volumes[size_t(channel)];
}

void AudioServer::add_client(Client* c) {
    if (std::find(_clients.begin(), _clients.end(), c) == _clients.end()) _clients.push_back(c);
}

void AudioServer::remove_client(Client* c) {
    std::erase(_clients, c);
    // Drops the music ownership too, so no pointer to a departed client remains.
    if (_music_owner == c) _music_owner = nullptr;
}

// Takes the lowest free slot before adding one. Slots are never removed, so indices held by other
// players stay valid; a reused slot keeps its last recorded volume until a new one is sent.
int AudioServer::reserve_channel() {
    for (size_t i = 0; i < _channels.size(); ++i) {
        if (!_channels[i]) {
            _channels[i] = true;
            return int(i);
        }
    }
    _channels.push_back(true);
    _channel_volumes.push_back(MIX_MAX);
    if (_open) Mix_AllocateChannels(int(_channels.size()));
    return int(_channels.size()) - 1;
}

void AudioServer::release_channel(int channel) {
    if (channel < 0 || channel >= int(_channels.size())) return;
    if (_open) Mix_HaltChannel(channel);
    _channels[size_t(channel)] = false;
}

void AudioServer::send_channel_volume(int channel, float linear) {
    if (channel < 0 || channel >= int(_channel_volumes.size())) return;
    const int v = to_mix(linear);
    _channel_volumes[size_t(channel)] = v;
    if (_open) Mix_Volume(channel, v);
}

void AudioServer::send_music_volume(float linear) {
    _music_volume = to_mix(linear);
    if (_open) Mix_VolumeMusic(_music_volume);
}

void AudioServer::reapply() {
    // Iterates over a copy so that a client may register or unregister inside apply_volume without
    // invalidating the loop.
    const auto clients = _clients;
    for (Client* c : clients)
        c->apply_volume();
}

AudioServer& audio_server() {
    if (!g_server) g_server = std::make_unique<AudioServer>();
    return *g_server;
}

void reset_audio_server() { g_server.reset(); }

} // namespace engine
