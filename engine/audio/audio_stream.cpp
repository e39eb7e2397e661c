#include "engine/audio/audio_stream.hpp"

#include "engine/audio/audio_server.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>

namespace engine {
namespace {

// A sound is decoded whole into memory as an effect; beyond this it is not a sound file of ours.
constexpr size_t MAX_SOUND_BYTES = 256u << 20;

std::string lower_ending(const std::string& name) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return "";
    std::string e = name.substr(dot);
    std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return e;
}

} // namespace

std::shared_ptr<AudioStream> AudioStream::load(std::string_view path) {
    auto bytes = files::read_bytes(path);
    if (!bytes) return nullptr;
    if (bytes->size() > MAX_SOUND_BYTES) {
        log::warn("Sound file too large: " + std::string(path));
        return nullptr;
    }
    return from_bytes(std::move(*bytes), std::string(path));
}

std::shared_ptr<AudioStream> AudioStream::from_bytes(std::vector<uint8_t> bytes, std::string name) {
    return std::make_shared<AudioStream>(std::move(bytes), std::move(name));
}

AudioStream::AudioStream(std::vector<uint8_t> bytes, std::string name)
    : _path(std::move(name))
    , _bytes(std::move(bytes)) {}

AudioStream::~AudioStream() { free_decoded(); }

void AudioStream::free_decoded() {
    if (_chunk) Mix_FreeChunk(_chunk);
    if (_music) Mix_FreeMusic(_music);
    _chunk = nullptr;
    _music = nullptr;
}

Mix_Chunk* AudioStream::chunk() {
    AudioServer& server = audio_server();
    if (!server.device_open() || _bytes.empty()) return nullptr;
    if (_chunk && _chunk_gen == server.generation()) return _chunk;
    if (_chunk) {
        // Decoded for an earlier device, whose format may differ.
        Mix_FreeChunk(_chunk);
        _chunk = nullptr;
    }
    if (_chunk_failed) return nullptr;
    // The chunk keeps a decoded copy, so the reader is closed here whatever the decoder made of
    // it (SDL_mixer 2.6 does not close it itself on every failed path).
    SDL_RWops* rw = SDL_RWFromConstMem(_bytes.data(), int(_bytes.size()));
    _chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!_chunk) {
        _chunk_failed = true;
        log::warn("Cannot decode sound " + _path + ": " + Mix_GetError());
        return nullptr;
    }
    _chunk_gen = server.generation();
    return _chunk;
}

_Mix_Music* AudioStream::music() {
    AudioServer& server = audio_server();
    if (!server.device_open() || _bytes.empty()) return nullptr;
    if (_music && _music_gen == server.generation()) return _music;
    if (_music) {
        Mix_FreeMusic(_music);
        _music = nullptr;
    }
    if (_music_failed) return nullptr;
    const std::string ending = lower_ending(_path);
    const Mix_MusicType type = ending == ".ogg"   ? MUS_OGG
                               : ending == ".mp3" ? MUS_MP3
                               : ending == ".wav" ? MUS_WAV
                                                  : MUS_NONE;
    // The music reads the held bytes while it plays; they live as long as this stream.
    SDL_RWops* rw = SDL_RWFromConstMem(_bytes.data(), int(_bytes.size()));
    _music = rw ? (type == MUS_NONE ? Mix_LoadMUS_RW(rw, 1) : Mix_LoadMUSType_RW(rw, type, 1)) : nullptr;
    if (!_music) {
        _music_failed = true;
        log::warn("Cannot decode music " + _path + ": " + Mix_GetError());
        return nullptr;
    }
    _music_gen = server.generation();
    return _music;
}

} // namespace engine
