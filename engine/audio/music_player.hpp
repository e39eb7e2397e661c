#pragma once
// Plays music on the mixer's one music stream (streamed from memory, looping by default). Its own
// volume in dB is what fades move: fade_to() changes it linearly in dB over time as advance() is
// called each frame; a caller's tween may drive set_volume_db() instead.
// Only one music player sounds at a time; starting one silences the other.

#include "engine/audio/audio_server.hpp"
#include "engine/audio/audio_stream.hpp"

#include <functional>
#include <string>

namespace engine {

class MusicPlayer final : private AudioServer::Client {
public:
    MusicPlayer() = default;
    ~MusicPlayer() override;
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    // A new stream stops the one that played.
    void set_stream(AudioStreamRef stream);
    const AudioStreamRef& stream() const { return _stream; }
    void set_bus(std::string bus);
    const std::string& bus() const { return _bus; }
    void set_loop(bool on) { _loop = on; }
    bool loop() const { return _loop; }

    // Sets the volume at once and ends a running fade.
    void set_volume_db(float db);
    float volume_db() const { return _volume_db; }

    void play();
    void stop(); // also ends a running fade, without its completion
    // While its music sounds. When the server is silent: from play() until stop().
    bool playing() const;

    // Moves the volume from where it stands to target_db over seconds, then calls done.
    void fade_to(float target_db, double seconds, std::function<void()> done = {});
    bool fading() const { return _fade_left > 0.0; }
    void advance(double delta);

    float gain() const;
    int mixer_volume() const; // the volume last sent to the mixer while this player owned it

private:
    void apply_volume() override;
    void server_gone() override;
    void attach();
    bool owns_music() const;
    void apply_volume_only();

    AudioServer* _server { nullptr };
    AudioStreamRef _stream;
    std::string _bus { AudioServer::MUSIC };
    bool _loop { true };
    float _volume_db { 0.0f };
    bool _silent_playing { false };
    float _fade_from { 0.0f };
    float _fade_to { 0.0f };
    double _fade_total { 0.0 };
    double _fade_left { 0.0 };
    std::function<void()> _fade_done;
};

} // namespace engine
