/*
 * Plays one stream on a mixer channel reserved from the audio server. The first play() attaches
 * the player as a client and fetches the channel; until then volume and bus changes are only
 * stored. Each play() then sends the gain, has the stream decode itself if needed and restarts the
 * channel.
 */
#include "engine/audio/audio_stream_player.hpp"

#include <SDL_mixer.h>
#include <cmath>

namespace engine {

AudioStreamPlayer::~AudioStreamPlayer() {
    if (!_server) return;
    _server->release_channel(_channel);
    _server->remove_client(this);
}

void AudioStreamPlayer::attach() {
    AudioServer& server = audio_server();
    // Attaching again to the same server keeps the channel already reserved.
    if (_server == &server) return;
    _server = &server;
    _server->add_client(this);
    _channel = _server->reserve_channel();
    apply_volume();
}

void AudioStreamPlayer::server_gone() {
    _server = nullptr;
    _channel = -1;
    _silent_playing = false;
}

void AudioStreamPlayer::set_stream(AudioStreamRef stream) {
    // Stop comes before the swap, because dropping the old stream may free the chunk the channel
    // is playing.
    if (stream != _stream) stop();
    _stream = std::move(stream);
}

void AudioStreamPlayer::set_bus(std::string bus) {
    _bus = std::move(bus);
    if (_server) apply_volume();
}

void AudioStreamPlayer::set_volume_db(float db) {
    if (std::isnan(db)) return;
    _volume_db = db;
    if (_server) apply_volume();
}

float AudioStreamPlayer::gain() const {
    const float bus = _server ? _server->bus_gain(_bus) : audio_server().bus_gain(_bus);
    // The cap keeps boosts from passing full volume: +6 dB on a bus at 1.0 gives about 1.995, cut
    // to 1.0.
    return std::min(1.0f, db_to_linear(_volume_db) * bus);
}

int AudioStreamPlayer::mixer_volume() const { return _server ? _server->channel_volume(_channel) : 0; }

void AudioStreamPlayer::apply_volume() {
    if (_server) _server->send_channel_volume(_channel, gain());
}

void AudioStreamPlayer::play() {
    attach();
    if (!_stream) return;
    apply_volume();
    if (!_server->device_open()) {
        // With no device there is no channel to ask, so this flag answers playing().
        _silent_playing = true;
        return;
    }
    Mix_Chunk* chunk = _stream->chunk();
    if (!chunk) return;
    Mix_HaltChannel(_channel);
    // The last argument counts repeats: -1 loops without end, 0 plays once.
    Mix_PlayChannel(_channel, chunk, _stream->loop() ? -1 : 0);
}

void AudioStreamPlayer::stop() {
    _silent_playing = false;
    if (_server && _server->device_open() && _channel >= 0) Mix_HaltChannel(_channel);
}

bool AudioStreamPlayer::playing() const {
    if (!_server || _channel < 0 || !_stream) return false;
    if (!_server->device_open()) return _silent_playing;
    return Mix_Playing(_channel) != 0;
}

} // namespace engine
