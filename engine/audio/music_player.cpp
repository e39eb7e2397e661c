/*
 * Drives the mixer's single music stream, which the audio server lends to one owner at a time.
 * play() attaches to the server and takes ownership; volume, stop and playing state act on the
 * mixer only while this player is the owner. A fade is plain state that advance() steps, writing
 * _volume_db and sending the resulting gain.
 */
#include "engine/audio/music_player.hpp"

#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>

namespace engine {

MusicPlayer::~MusicPlayer() {
    if (!_server) return;
    // The music stream is shared, so a player that lost it must not halt another's music.
    if (owns_music() && _server->device_open()) Mix_HaltMusic();
    _server->remove_client(this);
}

void MusicPlayer::attach() {
    AudioServer& server = audio_server();
    if (_server == &server) return;
    _server = &server;
    _server->add_client(this);
}

void MusicPlayer::server_gone() {
    _server = nullptr;
    _silent_playing = false;
}

bool MusicPlayer::owns_music() const { return _server && _server->music_owner() == this; }

void MusicPlayer::set_stream(AudioStreamRef stream) {
    if (stream != _stream) stop();
    _stream = std::move(stream);
}

void MusicPlayer::set_bus(std::string bus) {
    _bus = std::move(bus);
    apply_volume();
}

void MusicPlayer::set_volume_db(float db) {
    if (std::isnan(db)) return;
    _fade_left = 0.0;
    // The completion of a fade cut short here is dropped without being called.
    _fade_done = nullptr;
    _volume_db = db;
    apply_volume();
}

float MusicPlayer::gain() const {
    const float bus = _server ? _server->bus_gain(_bus) : audio_server().bus_gain(_bus);
    return std::min(1.0f, db_to_linear(_volume_db) * bus);
}

int MusicPlayer::mixer_volume() const { return owns_music() ? _server->music_volume() : 0; }

void MusicPlayer::apply_volume() {
    // Without ownership the new volume is only stored; play() sends it on taking over.
    if (owns_music()) _server->send_music_volume(gain());
}

void MusicPlayer::play() {
    attach();
    if (!_stream) return;
    if (!_server->device_open()) {
        _server->set_music_owner(this);
        _silent_playing = true;
        apply_volume();
        return;
    }
    _Mix_Music* music = _stream->music();
    if (!music) return; // undecodable: whatever plays goes on
    Mix_HaltMusic();
    // Ownership must be set before apply_volume(), which sends nothing for a player that is not
    // the owner.
    _server->set_music_owner(this);
    apply_volume();
    // Here the count is of plays, not repeats as for channels: 1 plays once, -1 loops.
    Mix_PlayMusic(music, _loop ? -1 : 1);
}

void MusicPlayer::stop() {
    _fade_left = 0.0;
    _fade_done = nullptr;
    _silent_playing = false;
    if (owns_music()) {
        if (_server->device_open()) Mix_HaltMusic();
        _server->set_music_owner(nullptr);
    }
}

bool MusicPlayer::playing() const {
    if (!owns_music() || !_stream) return false;
    if (!_server->device_open()) return _silent_playing;
    return Mix_PlayingMusic() != 0;
}

void MusicPlayer::fade_to(float target_db, double seconds, std::function<void()> done) {
    if (std::isnan(target_db)) return;
    // The negated test also catches NaN; zero, negative and infinite times all jump straight to
    // the target.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) {
        set_volume_db(target_db);
        if (done) done();
        return;
    }
    _fade_from = _volume_db;
    _fade_to = target_db;
    _fade_total = seconds;
    _fade_left = seconds;
    // Replaces the completion of a fade still running, which is then never called.
    _fade_done = std::move(done);
}

void MusicPlayer::advance(double delta) {
    if (_fade_left <= 0.0 || !(delta > 0.0)) return;
    _fade_left = std::max(0.0, _fade_left - delta);
    // Fading 0 to -20 dB over 2 s, a first step of 0.5 s leaves 1.5, so t is 0.25 and the volume
    // -5 dB.
    const double t = 1.0 - _fade_left / _fade_total;
    _volume_db = float(_fade_from + (_fade_to - _fade_from) * t);
    apply_volume();
    if (_fade_left <= 0.0) {
        // Take it first: the completion may start another fade.
        auto done = std::move(_fade_done);
        _fade_done = nullptr;
        if (done) done();
    }
}

} // namespace engine
