#pragma once
// SoundManager: sound effects on a ring of eight players routed to "SFX", and one looping music
// player routed to "Music". Volumes and mutes of the buses belong to the settings; this only
// plays. Effects are found once per name (found or not) and held for the run; music is looked
// up on every call and not held. update(real_delta) moves the music fades; the services' node
// calls it each frame with real time, so a fade does not hang while the game's time stands.

#include "engine/audio/audio_stream.hpp"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace engine {
class AudioStreamPlayer;
class MusicPlayer;
} // namespace engine

namespace vandor {

class SoundManager {
public:
    static constexpr const char* SFX_DIR = "res://assets/audio/sfx/";
    static constexpr const char* MUSIC_DIR = "res://assets/audio/music/";
    static constexpr int POOL_SIZE = 8;
    static constexpr std::array<const char*, 3> SFX_EXTS { ".ogg", ".wav", ".mp3" };
    static constexpr std::array<const char*, 2> MUSIC_EXTS { ".ogg", ".mp3" };
    static constexpr float SILENT_DB = -40.0f; // where fades start and end

    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    void play_sfx(const std::string& sfx_name, double volume_db = 0.0);
    // Loops the track, fading in from -40 dB over fade_secs when above 0. Nothing happens when
    // the same track already plays or no file exists for the name.
    void play_music(const std::string& music_name, double fade_secs = 0.0);
    void stop_music(double fade_secs = 0.0);

    void update(double real_delta);

    // For the tests and the settings window's preview.
    int next_sfx_index() const { return _sfx_idx; }
    const engine::AudioStreamPlayer& sfx_player(int index) const;
    const engine::MusicPlayer& music_player() const { return *_music_player; }
    bool is_cached(const std::string& name) const { return _sfx_cache.contains(name); }
    bool is_missing(const std::string& name) const { return _sfx_missing.contains(name); }
    // Files looked for so far (each ending tried counts once).
    int file_lookups() const { return _lookups; }

private:
    engine::AudioStreamRef find_sfx(const std::string& name);
    // The first path of dir + name + ending that exists; empty when none.
    std::string find_file(std::string_view dir, const std::string& name, const char* const* exts,
                          size_t count);

    std::array<std::unique_ptr<engine::AudioStreamPlayer>, POOL_SIZE> _sfx_pool;
    int _sfx_idx { 0 };
    std::unordered_map<std::string, engine::AudioStreamRef> _sfx_cache;
    std::unordered_set<std::string> _sfx_missing;
    std::unique_ptr<engine::MusicPlayer> _music_player;
    int _lookups { 0 };
};

} // namespace vandor
