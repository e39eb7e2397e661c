/*
 * Turns sound names into streams and plays them, effects on a rotating pool of players and music
 * on a single looping one. Both resolve a name by trying the endings in order, but effects
 * remember hits and misses while music looks on disk at each call. The players are bound to their
 * buses once, in the constructor, and update() moves the music fades.
 */
#include "client/services/sound_manager.hpp"

#include "engine/audio/audio_server.hpp"
#include "engine/audio/audio_stream_player.hpp"
#include "engine/audio/music_player.hpp"
#include "engine/platform/files.hpp"

namespace vandor {

using namespace engine;

namespace {

// A name is a file name without its ending; anything that could walk to another folder is
// no name at all.
bool plain_name(std::string_view name) {
    // The ".." test applies anywhere in the name, so "a..b" is refused too. An embedded NUL would
    // end the path early in a C file call.
    return !name.empty() && name.size() <= 200 && name.find_first_of("/\\") == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

} // namespace

SoundManager::SoundManager() {
    for (auto& p : _sfx_pool) {
        p = std::make_unique<AudioStreamPlayer>();
        p->set_bus(AudioServer::SFX);
    }
    _music_player = std::make_unique<MusicPlayer>();
    _music_player->set_bus(AudioServer::MUSIC);
    _music_player->set_loop(true);
}

// Defined here because the header only forward-declares the player types, and unique_ptr needs
// them complete to delete them.
SoundManager::~SoundManager() = default;

const AudioStreamPlayer& SoundManager::sfx_player(int index) const {
    // An index out of range gives player 0, so the reference is valid for every input.
    return *_sfx_pool[size_t(index < 0 || index >= POOL_SIZE ? 0 : index)];
}

std::string SoundManager::find_file(std::string_view dir, const std::string& name, const char* const* exts,
                                    size_t count) {
    if (!plain_name(name)) return {};
    for (size_t i = 0; i < count; ++i) {
        std::string path = std::string(dir) + name + exts[i];
        ++_lookups;
        if (files::exists(path)) return path;
    }
    return {};
}

AudioStreamRef SoundManager::find_sfx(const std::string& name) {
    if (auto it = _sfx_cache.find(name); it != _sfx_cache.end()) return it->second;
    if (_sfx_missing.contains(name)) return nullptr;
    std::string path = find_file(SFX_DIR, name, SFX_EXTS.data(), SFX_EXTS.size());
    AudioStreamRef stream = path.empty() ? nullptr : AudioStream::load(path);
    if (!stream) {
        // A file that exists but does not load is also noted as missing, so it is not read again.
        // A file added later under that name stays unnoticed by this manager.
        _sfx_missing.insert(name);
        return nullptr;
    }
    _sfx_cache.emplace(name, stream);
    return stream;
}

void SoundManager::play_sfx(const std::string& sfx_name, double volume_db) {
    AudioStreamRef stream = find_sfx(sfx_name);
    if (!stream) return;
    AudioStreamPlayer& player = *_sfx_pool[size_t(_sfx_idx)];
    // After player 7 comes player 0, so a ninth effect takes over the first one's player. A name
    // without a stream has returned above and does not move the ring.
    _sfx_idx = (_sfx_idx + 1) % POOL_SIZE;
    player.set_stream(stream);
    player.set_volume_db(float(volume_db));
    player.play(); // cuts off whatever this player still sounded
}

void SoundManager::play_music(const std::string& music_name, double fade_secs) {
    std::string path = find_file(MUSIC_DIR, music_name, MUSIC_EXTS.data(), MUSIC_EXTS.size());
    if (path.empty()) return; // the music that plays goes on
    // Decided before loading: the same track goes on unbroken and costs no read.
    const AudioStreamRef& current = _music_player->stream();
    if (_music_player->playing() && current && current->path() == path) return;
    AudioStreamRef stream = AudioStream::load(path);
    // A file that does not load leaves the current track playing, as a missing one does.
    if (!stream) return;
    stream->set_loop(true);
    _music_player->set_stream(stream); // cuts off the track that played
    if (fade_secs > 0) {
        // Lowered before play(), or the track's start would sound at the previous volume.
        _music_player->set_volume_db(SILENT_DB);
        _music_player->play();
        _music_player->fade_to(0.0f, fade_secs);
    } else {
        _music_player->set_volume_db(0.0f); // also ends a fade-out still running
        _music_player->play();
    }
}

void SoundManager::stop_music(double fade_secs) {
    if (!_music_player->playing()) return;
    if (fade_secs > 0) {
        // The callback is handed to the same player it points at, and stops it once the fade is
        // done.
        MusicPlayer* player = _music_player.get();
        _music_player->fade_to(SILENT_DB, fade_secs, [player] { player->stop(); });
    } else {
        _music_player->stop();
    }
}

void SoundManager::update(double real_delta) {
    // A zero or negative step is dropped, so time does not run backwards for a fade.
    if (real_delta > 0) _music_player->advance(real_delta);
}

} // namespace vandor
