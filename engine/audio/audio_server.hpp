#pragma once
// The mixer: buses with volume in decibels and mute, over SDL_mixer. Effect players own a mixer
// channel each; the music player drives SDL_mixer's one music stream.
//
// A bus's volume applies to everything routed to it; "Master" applies to everything. When no
// audio device can be opened the server logs once and runs silent: every volume is still worked
// out and recorded, so tests can read what would have reached the mixer.

#include <string>
#include <string_view>
#include <vector>

namespace engine {

float db_to_linear(float db);
float linear_to_db(float linear);

class AudioServer {
public:
    static constexpr const char* MASTER = "Master";
    static constexpr const char* SFX = "SFX";
    static constexpr const char* MUSIC = "Music";
    static constexpr int MIX_MAX = 128; // SDL_mixer's full volume

    AudioServer();
    ~AudioServer();
    AudioServer(const AudioServer&) = delete;
    AudioServer& operator=(const AudioServer&) = delete;

    bool device_open() const { return _open; }
    // Bumped by every new server, so decoded sounds know to decode again for it.
    unsigned generation() const { return _generation; }

    int bus_count() const { return int(_buses.size()); }
    int bus_index(std::string_view name) const; // -1 when there is no such bus
    std::string bus_name(int bus) const;
    void set_bus_volume_db(int bus, float db); // NaN is ignored; limited to -80..+24 dB
    float bus_volume_db(int bus) const;
    void set_bus_mute(int bus, bool mute);
    bool is_bus_mute(int bus) const;
    // Linear gain of a bus with its mute and Master's applied. An unknown bus name means Master.
    float bus_gain(std::string_view bus) const;

    // The volumes last sent to the mixer, 0..MIX_MAX (recorded also when silent).
    int channel_volume(int channel) const;
    int music_volume() const { return _music_volume; }
    int channel_count() const { return int(_channels.size()); }

    // --- for the players ---
    class Client {
    public:
        virtual ~Client() = default;
        virtual void apply_volume() = 0;
        virtual void server_gone() = 0;
    };
    void add_client(Client* c);
    void remove_client(Client* c);
    int reserve_channel();
    void release_channel(int channel);
    void send_channel_volume(int channel, float linear);
    void send_music_volume(float linear);
    Client* music_owner() const { return _music_owner; }
    void set_music_owner(Client* c) { _music_owner = c; }

private:
    struct Bus {
        std::string name;
        float volume_db { 0.0f };
        bool mute { false };
    };
    void reapply();

    std::vector<Bus> _buses;
    std::vector<bool> _channels; // reserved or not
    std::vector<int> _channel_volumes;
    std::vector<Client*> _clients;
    Client* _music_owner { nullptr };
    int _music_volume { MIX_MAX };
    bool _open { false };
    bool _sdl_audio { false };
    unsigned _generation { 0 };
};

// The server in use, opened on first use.
AudioServer& audio_server();
// Closes the server (players fall silent and forget their channels); the next use opens a new
// one. Tests use it for a fresh state; the application calls it before SDL_Quit.
void reset_audio_server();

} // namespace engine
