/*
 * Exercises the engine's audio layer by asking SDL_mixer directly whether volumes, channels and
 * music match what the engine's own objects report. Sounds are mostly synthesised in memory by
 * make_wav, and the fixture rebuilds the shared audio server around each of its tests under SDL's
 * dummy driver, so no sound card is needed. Where a test depends on sound being mixed it waits for
 * the mixer's callbacks, while fades are advanced by hand with chosen time steps. One test stands
 * outside the fixture because it needs the device to fail to open.
 */
#include "engine/audio/audio_server.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/audio/audio_stream_player.hpp"
#include "engine/audio/music_player.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/files.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <unistd.h>

using namespace engine;

namespace {

// A mono 16-bit PCM WAV of a tone.
std::vector<uint8_t> make_wav(double seconds, int rate = 22050) {
    // A fraction of a sample is cut off: 0.05 s at 22050 Hz is 1102.5, so 1102 samples and 2204
    // bytes of data are written.
    const uint32_t samples = uint32_t(seconds * rate);
    const uint32_t data_bytes = samples * 2;
    std::vector<uint8_t> out;
    // WAV numbers are little-endian; shifting the bytes out one by one gives that order on a host
    // of either kind.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data chunk's header make 36, and the samples follow.
    u32(36 + data_bytes);
    tag("WAVE");
    tag("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(uint32_t(rate));
    // Bytes per second: one channel of two bytes, so 22050 Hz gives 44100. The next two fields are
    // the bytes per frame and the bits per sample, and all three must agree with the samples
    // written below.
    u32(uint32_t(rate) * 2);
    u16(2);
    u16(16);
    tag("data");
    u32(data_bytes);
    for (uint32_t i = 0; i < samples; ++i)
        u16(uint16_t(int16_t(8000 * std::sin(i * 2 * M_PI * 440.0 / rate))));
    return out;
}

// What the mixer reports from its own thread: the channels that finished and the bytes it has
// mixed. Tests wait for these events rather than for time to pass, so a slow machine only makes
// them slower, never wrong. The guard ends a wait that never comes (a broken mixer) as a failure.
class MixerEvents {
public:
    static constexpr std::chrono::seconds GUARD { 20 };

    // One instance at a time, because the mixer has a single hook of each kind and both lead to
    // s_current. The pointer is set before the hooks so that the first callback already finds it.
    // Create it before playing, or an early finish goes unrecorded.
    MixerEvents() {
        s_current = this;
        Mix_ChannelFinished(&on_channel_finished);
        Mix_SetPostMix(&on_post_mix, nullptr);
    }
    // The hooks come off before the pointer is cleared and the members are destroyed, so the
    // mixer's thread is not left calling into an object that is gone.
    ~MixerEvents() {
        Mix_ChannelFinished(nullptr);
        Mix_SetPostMix(nullptr, nullptr);
        s_current = nullptr;
    }
    MixerEvents(const MixerEvents&) = delete;
    MixerEvents& operator=(const MixerEvents&) = delete;

    // Finished channels stay in the set, so a sound that ended before this call counts too. For
    // the same reason a second sound on the same channel would be reported as finished at once.
    // False means the guard ran out.
    bool wait_channel_finished(int channel) {
        std::unique_lock lock(_m);
        return _cv.wait_for(lock, GUARD, [&] { return _finished.count(channel) > 0; });
    }
    // Until the mixer has produced this much sound since the events were set up.
    bool wait_mixed(double seconds) {
        // The length is worked out in the format the device really opened with: at 44100 Hz,
        // 16-bit stereo, 0.3 s is 52920 bytes. With no open device the query returns 0 and the
        // wait fails immediately.
        int freq = 0, channels = 0;
        Uint16 format = 0;
        if (!Mix_QuerySpec(&freq, &format, &channels)) return false;
        const double bytes = seconds * freq * channels * (SDL_AUDIO_BITSIZE(format) / 8);
        std::unique_lock lock(_m);
        return _cv.wait_for(lock, GUARD, [&] { return double(_mixed_bytes) >= bytes; });
    }

private:
    // SDL_mixer does not allow its own functions to be called from this callback, so it just
    // records the channel under the lock and wakes the waiter.
    static void on_channel_finished(int channel) {
        if (MixerEvents* e = s_current) {
            std::lock_guard lock(e->_m);
            e->_finished.insert(channel);
            e->_cv.notify_all();
        }
    }
    static void on_post_mix(void*, Uint8*, int len) {
        if (MixerEvents* e = s_current) {
            std::lock_guard lock(e->_m);
            e->_mixed_bytes += uint64_t(len > 0 ? len : 0);
            e->_cv.notify_all();
        }
    }

    // Static because the channel callback is a plain function that receives a channel number and
    // no user data.
    static inline MixerEvents* s_current = nullptr;
    std::mutex _m;
    std::condition_variable _cv;
    std::set<int> _finished;
    uint64_t _mixed_bytes { 0 };
};

// The expected mixer volume, worked out apart from the engine's own conversion: decibels to a
// linear factor, capped at 1, on SDL_mixer's scale of 0 to 128. -6 dB gives 0.501 * 128, rounded
// to 64; -10 dB gives 40.
int mix_for(float db) { return int(std::lround(std::min(1.0f, std::pow(10.0f, db / 20.0f)) * 128)); }

// Gives each test a fresh server with an open device and a looping tone. The tone is looped so
// that a test about volumes or channels cannot see it end by itself.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The last argument leaves a driver already set in the environment alone. This has to come
        // before the reset, as the new server picks up its driver when it opens the device.
        setenv("SDL_AUDIODRIVER", "dummy", 0); // as under ctest, when run by hand
        reset_audio_server();
        ASSERT_TRUE(audio_server().device_open()) << "SDL_AUDIODRIVER=dummy expected";
        tone = AudioStream::from_bytes(make_wav(0.5), "tone.wav");
        tone->set_loop(true); // keeps sounding however slow the machine is
    }
    void TearDown() override { reset_audio_server(); }

    int bus(const char* name) { return audio_server().bus_index(name); }

    AudioStreamRef tone;
};

} // namespace

// -80 dB is the floor and counts as full silence, not as the 0.0001 the formula would give; in
// return a linear 0 maps to -80 rather than to minus infinity.
TEST(AudioDb, Conversions) {
    EXPECT_FLOAT_EQ(db_to_linear(0.0f), 1.0f);
    EXPECT_NEAR(db_to_linear(-6.0206f), 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(db_to_linear(-80.0f), 0.0f);
    EXPECT_FLOAT_EQ(db_to_linear(-INFINITY), 0.0f);
    EXPECT_NEAR(linear_to_db(0.1f), -20.0f, 1e-4);
    EXPECT_FLOAT_EQ(linear_to_db(0.0f), -80.0f);
}

TEST_F(AudioTest, HasTheThreeBuses) {
    AudioServer& a = audio_server();
    EXPECT_EQ(a.bus_count(), 3);
    EXPECT_EQ(bus("Master"), 0);
    EXPECT_EQ(a.bus_name(bus("SFX")), "SFX");
    EXPECT_EQ(a.bus_name(bus("Music")), "Music");
    EXPECT_EQ(bus("Voice"), -1);
    // Work on a bus that does not exist is ignored.
    a.set_bus_volume_db(-1, -10.0f);
    a.set_bus_mute(7, true);
    EXPECT_FALSE(a.is_bus_mute(7));
}

// Steps through a table of changes while an effect and a track are sounding. Levels add up in
// decibels: SFX at -6 under Master at -3 is -9, which the mixer holds as 45. State carries over
// from row to row, so the order of the rows matters.
TEST_F(AudioTest, BusVolumeAndMuteReachTheMixer) {
    AudioServer& a = audio_server();
    AudioStreamPlayer sfx;
    sfx.set_bus("SFX");
    sfx.set_stream(tone);
    sfx.play();
    ASSERT_GE(sfx.channel(), 0);
    MusicPlayer music;
    music.set_stream(tone);
    music.play();

    struct Step {
        const char* what;
        const char* bus;
        float db;
        int mute;               // -1 leave
        float sfx_db, music_db; // expected effective dB (NAN = silent)
    };
    const Step steps[] = {
        { "start", "SFX", 0.0f, -1, 0.0f, 0.0f },
        { "sfx -6", "SFX", -6.0f, -1, -6.0f, 0.0f },
        { "music -12", "Music", -12.0f, -1, -6.0f, -12.0f },
        { "master -3 applies to all", "Master", -3.0f, -1, -9.0f, -15.0f },
        { "mute sfx", "SFX", -6.0f, 1, NAN, -15.0f },
        { "unmute sfx", "SFX", -6.0f, 0, -9.0f, -15.0f },
        { "mute master silences all", "Master", -3.0f, 1, NAN, NAN },
        { "unmute master", "Master", 0.0f, 0, -6.0f, -12.0f },
        { "nan ignored", "SFX", NAN, -1, -6.0f, -12.0f },
    };
    for (const auto& s : steps) {
        // The volume is set in each step, even where the mute is the point, so those rows repeat
        // the current level. A NaN must leave the level as it was.
        a.set_bus_volume_db(bus(s.bus), s.db);
        if (s.mute >= 0) a.set_bus_mute(bus(s.bus), s.mute == 1);
        const int want_sfx = std::isnan(s.sfx_db) ? 0 : mix_for(s.sfx_db);
        const int want_music = std::isnan(s.music_db) ? 0 : mix_for(s.music_db);
        // Passing -1 asks the mixer for its volume without changing it.
        EXPECT_EQ(Mix_Volume(sfx.channel(), -1), want_sfx) << s.what;
        EXPECT_EQ(sfx.mixer_volume(), want_sfx) << s.what;
        EXPECT_EQ(Mix_VolumeMusic(-1), want_music) << s.what;
        EXPECT_EQ(music.mixer_volume(), want_music) << s.what;
    }
    EXPECT_FLOAT_EQ(a.bus_volume_db(bus("SFX")), -6.0f);
    EXPECT_FALSE(a.is_bus_mute(bus("SFX")));
}

// The player's -4 dB and the bus's -6 dB add up to -10. The later changes are made while the tone
// sounds and must reach the mixer without a new play.
TEST_F(AudioTest, PlayerVolumeAddsToItsBus) {
    audio_server().set_bus_volume_db(bus("SFX"), -6.0f);
    AudioStreamPlayer p;
    p.set_bus("SFX");
    p.set_volume_db(-4.0f);
    p.set_stream(tone);
    p.play();
    EXPECT_EQ(Mix_Volume(p.channel(), -1), mix_for(-10.0f));
    // An unknown bus plays on Master alone; boosts above full level are capped.
    p.set_bus("Nowhere");
    p.set_volume_db(+12.0f);
    EXPECT_EQ(Mix_Volume(p.channel(), -1), 128);
}

// Two players of the same stream must not share a channel, or stopping one would silence the
// other. The channel number is saved so that the mixer can still be asked about it after the stop.
TEST_F(AudioTest, EffectPlayersOwnAChannelEachAndReplayCutsOff) {
    AudioStreamPlayer a, b;
    a.set_stream(tone);
    b.set_stream(tone);
    EXPECT_FALSE(a.playing());
    a.play();
    b.play();
    EXPECT_NE(a.channel(), b.channel());
    EXPECT_TRUE(a.playing());
    EXPECT_TRUE(b.playing());
    const int channel = a.channel();
    a.play(); // restarts on the same channel
    EXPECT_EQ(a.channel(), channel);
    EXPECT_TRUE(a.playing());
    a.stop();
    EXPECT_FALSE(a.playing());
    EXPECT_TRUE(b.playing());
    EXPECT_EQ(Mix_Playing(channel), 0);
}

TEST_F(AudioTest, OneShotEffectEnds) {
    // Set up before play so that the end of the 50 ms sound cannot be missed.
    MixerEvents mixer;
    AudioStreamPlayer p;
    p.set_stream(AudioStream::from_bytes(make_wav(0.05), "blip.wav"));
    p.play();
    ASSERT_GE(p.channel(), 0);
    ASSERT_TRUE(mixer.wait_channel_finished(p.channel()));
    EXPECT_FALSE(p.playing());
}

// No loop is set on these streams: looping is the music player's own default. SDL_mixer has one
// music channel, so starting the second track must also make the first report that it has stopped.
TEST_F(AudioTest, MusicLoopsAndOnlyOnePlays) {
    MusicPlayer first, second;
    first.set_stream(AudioStream::from_bytes(make_wav(0.05), "first.wav"));
    second.set_stream(AudioStream::from_bytes(make_wav(0.05), "second.wav"));
    EXPECT_TRUE(first.loop());
    MixerEvents mixer;
    first.play();
    EXPECT_TRUE(first.playing());
    // A 50 ms track that loops is still playing once the mixer has made six times its length.
    ASSERT_TRUE(mixer.wait_mixed(0.3));
    EXPECT_TRUE(first.playing());
    second.play();
    EXPECT_FALSE(first.playing());
    EXPECT_TRUE(second.playing());
    second.stop();
    EXPECT_FALSE(second.playing());
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

TEST_F(AudioTest, FadesMoveTheMusicVolumeLinearlyInDb) {
    MusicPlayer m;
    m.set_stream(tone);
    m.set_volume_db(-40.0f);
    m.play();
    EXPECT_EQ(Mix_VolumeMusic(-1), mix_for(-40.0f));
    int done = 0;
    // From -40 to 0 in 2 s is 20 dB a second: -30 after 0.5 s and -10 after 1.5 s. The step of 5 s
    // overshoots, stops at the target and runs the completion once; further steps must not run it
    // again.
    m.fade_to(0.0f, 2.0, [&] { ++done; });
    EXPECT_TRUE(m.fading());
    m.advance(0.5);
    EXPECT_FLOAT_EQ(m.volume_db(), -30.0f);
    EXPECT_EQ(Mix_VolumeMusic(-1), mix_for(-30.0f));
    m.advance(1.0);
    EXPECT_FLOAT_EQ(m.volume_db(), -10.0f);
    m.advance(5.0);
    EXPECT_FLOAT_EQ(m.volume_db(), 0.0f);
    EXPECT_EQ(Mix_VolumeMusic(-1), 128);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(m.fading());
    m.advance(1.0);
    EXPECT_EQ(done, 1);

    // A fade out whose completion stops the music.
    m.fade_to(-40.0f, 1.0, [&] { m.stop(); });
    // From 0 towards -40 in 1 s, a quarter of the way is -10. The completion calls stop from
    // inside advance, so advance has to cope with the player changing under it.
    m.advance(0.25);
    EXPECT_FLOAT_EQ(m.volume_db(), -10.0f);
    EXPECT_TRUE(m.playing());
    m.advance(0.75);
    EXPECT_FALSE(m.playing());

    // Setting the volume by hand ends a fade without its completion.
    m.play();
    m.fade_to(0.0f, 1.0, [&] { ++done; });
    m.set_volume_db(-5.0f);
    m.advance(2.0);
    EXPECT_FLOAT_EQ(m.volume_db(), -5.0f);
    EXPECT_EQ(done, 1);
}

TEST_F(AudioTest, StreamsLoadFromContentAndBadFilesAreSilent) {
    // The process id keeps test processes running side by side out of each other's files.
    const auto root = std::filesystem::temp_directory_path() / ("vandor_audio_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "content/assets/audio/sfx");
    std::filesystem::create_directories(root / "user");
    const auto wav = make_wav(0.1);
    // The stream is a temporary, so the file is flushed and closed at the end of the statement,
    // before it is loaded.
    std::ofstream(root / "content/assets/audio/sfx/hit.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
    std::ofstream(root / "content/assets/audio/sfx/broken.ogg", std::ios::binary) << "not a sound";
    ASSERT_TRUE(files::init({ (root / "content").string(), (root / "user").string() }));

    auto hit = AudioStream::load("res://assets/audio/sfx/hit.wav");
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->size_bytes(), wav.size());
    EXPECT_NE(hit->chunk(), nullptr);
    EXPECT_NE(hit->music(), nullptr);
    // A missing file gives no stream at all, whereas an undecodable one, below, gives a stream
    // that fails when it is played.
    EXPECT_EQ(AudioStream::load("res://assets/audio/sfx/missing.ogg"), nullptr);

    log::Capture cap;
    auto broken = AudioStream::load("res://assets/audio/sfx/broken.ogg");
    ASSERT_NE(broken, nullptr);
    AudioStreamPlayer p;
    p.set_stream(broken);
    p.play();
    p.play();
    EXPECT_FALSE(p.playing());
    EXPECT_EQ(cap.count("Cannot decode sound"), 1); // logged once per stream
    MusicPlayer m;
    m.set_stream(broken);
    m.play();
    EXPECT_FALSE(m.playing());

    // The file layer lets go of the folders before they are deleted.
    files::shutdown();
    std::filesystem::remove_all(root);
}

// The player outlives the server it was playing on. After the reset it must report silence, and
// the next play has to work with the new server without the stream being set again.
TEST_F(AudioTest, ResetSilencesPlayersAndANewServerServesThem) {
    AudioStreamPlayer p;
    p.set_stream(tone);
    p.play();
    EXPECT_TRUE(p.playing());
    reset_audio_server();
    EXPECT_FALSE(p.playing());
    p.play(); // decodes again for the new device
    EXPECT_TRUE(p.playing());
}

// Without a device the players and buses still keep their state, so code using them needs no
// special case. The fixture is not used because its setup demands an open device.
TEST(AudioNoDevice, RunsSilentAndKeepsState) {
    reset_audio_server();
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied because the text getenv points to may change once setenv is called; before itself is
    // used later just to tell whether the variable was set.
    const std::string saved = before ? before : "";
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    {
        log::Capture cap;
        AudioServer& a = audio_server();
        EXPECT_FALSE(a.device_open());
        reset_audio_server();
        EXPECT_FALSE(audio_server().device_open());
        // Two servers fail to open here, yet the message may appear once at most; none at all also
        // passes.
        EXPECT_LE(cap.count("running silent"), 1); // never repeated
    }
    AudioServer& a = audio_server();
    a.set_bus_volume_db(a.bus_index("SFX"), -6.0f);
    AudioStreamPlayer p;
    p.set_bus("SFX");
    p.set_stream(AudioStream::from_bytes(make_wav(0.05), "t.wav"));
    p.play();
    EXPECT_TRUE(p.playing());
    // Bus levels and mutes are still worked out with nothing to send them to: -6 dB is 64, and a
    // muted Master brings it to 0.
    EXPECT_EQ(p.mixer_volume(), mix_for(-6.0f));
    a.set_bus_mute(a.bus_index("Master"), true);
    EXPECT_EQ(p.mixer_volume(), 0);
    p.stop();
    EXPECT_FALSE(p.playing());

    MusicPlayer m;
    m.set_stream(AudioStream::from_bytes(make_wav(0.05), "m.wav"));
    m.play();
    EXPECT_TRUE(m.playing());
    EXPECT_EQ(m.mixer_volume(), 0); // Master muted
    a.set_bus_mute(a.bus_index("Master"), false);
    EXPECT_EQ(m.mixer_volume(), 128);

    // The silent server is dropped before the driver is restored, so a later test opens its device
    // under the old setting.
    reset_audio_server();
    if (before)
        setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_AUDIODRIVER");
}

TEST_F(AudioTest, MixerDecodesTheThreeFormats) {
    for (const char* d : { "OGG", "WAVE", "MP3" })
        EXPECT_TRUE(Mix_HasChunkDecoder(d)) << d;
    int music_decoders = 0;
    for (int i = 0; i < Mix_GetNumMusicDecoders(); ++i) {
        const std::string name = Mix_GetMusicDecoder(i);
        // The MP3 music decoder goes by different names depending on how SDL_mixer was built, so
        // both are accepted.
        if (name == "OGG" || name == "WAVE" || name == "MP3" || name == "MPG123") ++music_decoders;
    }
    EXPECT_GE(music_decoders, 3);
}
