#pragma once
// Plays sounds on one mixer channel of its own. Playing again cuts off what still sounds.

#include "engine/audio/audio_server.hpp"
#include "engine/audio/audio_stream.hpp"

#include <string>

namespace engine {

class AudioStreamPlayer final : private AudioServer::Client {
public:
    AudioStreamPlayer() = default;
    ~AudioStreamPlayer() override;
    AudioStreamPlayer(const AudioStreamPlayer&) = delete;
    AudioStreamPlayer& operator=(const AudioStreamPlayer&) = delete;

    void set_stream(AudioStreamRef stream);
    const AudioStreamRef& stream() const { return _stream; }
    // The bus the player is routed to; an unknown name plays on Master.
    void set_bus(std::string bus);
    const std::string& bus() const { return _bus; }
    void set_volume_db(float db);
    float volume_db() const { return _volume_db; }

    // Starts the stream from its beginning.
    void play();
    void stop();
    // While the mixer plays it. When the server is silent: from play() until stop().
    bool playing() const;

    // The player's channel (-1 before the first play) and the volume it sent there, 0..128.
    int channel() const { return _channel; }
    int mixer_volume() const;
    float gain() const; // the linear gain worked out for the channel

private:
    void apply_volume() override;
    void server_gone() override;
    void attach();

    AudioServer* _server { nullptr };
    AudioStreamRef _stream;
    std::string _bus { AudioServer::MASTER };
    float _volume_db { 0.0f };
    int _channel { -1 };
    bool _silent_playing { false };
};

} // namespace engine
