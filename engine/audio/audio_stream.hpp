#pragma once
// A sound file held in memory (.ogg, .wav or .mp3). It is decoded when first played: fully, as
// an effect, or streamed from the held bytes, as music. The bytes live as long as the stream.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

class AudioStream {
public:
    // Reads a files:: path (res:// or user://); nullptr when the file is missing or too large.
    static std::shared_ptr<AudioStream> load(std::string_view path);
    // name gives the format by its ending when the bytes alone do not tell.
    static std::shared_ptr<AudioStream> from_bytes(std::vector<uint8_t> bytes, std::string name);

    explicit AudioStream(std::vector<uint8_t> bytes, std::string name);
    ~AudioStream();
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    const std::string& path() const { return _path; }
    size_t size_bytes() const { return _bytes.size(); }

    // Effects play once unless looped; music players loop by their own switch.
    bool loop() const { return _loop; }
    void set_loop(bool on) { _loop = on; }

    // The decoded sound for the audio server in use; nullptr when silent or undecodable (the
    // failure is logged once per stream).
    Mix_Chunk* chunk();
    _Mix_Music* music();

private:
    void free_decoded();

    std::string _path;
    std::vector<uint8_t> _bytes;
    bool _loop { false };
    Mix_Chunk* _chunk { nullptr };
    _Mix_Music* _music { nullptr };
    unsigned _chunk_gen { 0 };
    unsigned _music_gen { 0 };
    bool _chunk_failed { false };
    bool _music_failed { false };
};

using AudioStreamRef = std::shared_ptr<AudioStream>;

} // namespace engine
