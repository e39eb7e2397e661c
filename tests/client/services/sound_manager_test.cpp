/*
 * Drives a sound manager of its own, apart from the global one, against real files in the test's
 * content folder. Effects go through a ring of players and are remembered by name, found or
 * missing; music has a single player whose fades advance only through update, so the tests step
 * them by exact amounts. The lookup counter shows which file endings were tried and when a
 * remembered answer was used instead.
 */
#include "client/services/sound_manager.hpp"
#include "engine/audio/audio_stream_player.hpp"
#include "engine/audio/music_player.hpp"
#include "engine/core/log.hpp"
#include "services_fixture.hpp"

#include <gtest/gtest.h>

namespace vandor {
namespace {

class SoundManagerTest : public ServicesFixture {
protected:
    void SetUp() override {
        // The file system and the mixer have to be ready before the manager is made.
        ServicesFixture::SetUp();
        sound = std::make_unique<SoundManager>();
    }
    void TearDown() override {
        // The manager goes first, while the mixer its players belong to is still in its running
        // state.
        sound.reset();
        ServicesFixture::TearDown();
    }
    // The mixer plays in real time: an effect lasts far longer than any stall of a loaded
    // machine, so "still playing" depends on no timing.
    void put_sfx(const std::string& file) const {
        // 30 seconds of sound; the low rate of 8000 keeps it to 480,000 bytes of samples.
        put(content() / "assets/audio/sfx" / file, wav(30 * 8000, 8000));
    }
    void put_music(const std::string& file) const {
        const std::string bytes = ogg();
        // A failed ASSERT leaves only this helper: the test is marked as failed, but its body runs
        // on.
        ASSERT_FALSE(bytes.empty());
        put(content() / "assets/audio/music" / file, bytes);
    }
    std::string music_path() const {
        const auto& s = sound->music_player().stream();
        return s ? s->path() : std::string();
    }

    std::unique_ptr<SoundManager> sound;
};

TEST_F(SoundManagerTest, PlayersAreRoutedToTheirBuses) {
    for (int i = 0; i < SoundManager::POOL_SIZE; ++i)
        EXPECT_EQ(sound->sfx_player(i).bus(), "SFX");
    EXPECT_EQ(sound->music_player().bus(), "Music");
    EXPECT_TRUE(sound->music_player().loop());
}

TEST_F(SoundManagerTest, MissingEffectIsLookedUpOnceAndStaysSilent) {
    engine::log::Capture capture;
    sound->play_sfx("nope");
    const int lookups = sound->file_lookups();
    EXPECT_EQ(lookups, 3); // .ogg, .wav, .mp3
    sound->play_sfx("nope", -6.0);
    // The miss is remembered, so the second call tries no file.
    EXPECT_EQ(sound->file_lookups(), lookups);
    EXPECT_TRUE(sound->is_missing("nope"));
    // A missing effect doesn't use up a player's turn.
    EXPECT_EQ(sound->next_sfx_index(), 0);
    for (int i = 0; i < SoundManager::POOL_SIZE; ++i)
        EXPECT_FALSE(sound->sfx_player(i).playing());
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(SoundManagerTest, EffectEndingsAreTriedInOrderAndTheSoundIsHeld) {
    put_sfx("hit.wav");
    put_sfx("hit.mp3");
    put_sfx("spell.ogg");
    put_sfx("spell.wav");
    sound->play_sfx("hit");
    // No hit.ogg exists, so .ogg and .wav are tried; the .mp3 is never reached.
    EXPECT_EQ(sound->file_lookups(), 2);
    ASSERT_TRUE(sound->sfx_player(0).stream());
    EXPECT_EQ(sound->sfx_player(0).stream()->path(), "res://assets/audio/sfx/hit.wav");
    sound->play_sfx("spell");
    EXPECT_EQ(sound->sfx_player(1).stream()->path(), "res://assets/audio/sfx/spell.ogg");
    // spell.ogg is found at the first try: 2 + 1 = 3.
    EXPECT_EQ(sound->file_lookups(), 3);
    sound->play_sfx("hit");
    EXPECT_EQ(sound->file_lookups(), 3);
    // Both players share one stream object, so a repeated effect isn't loaded again.
    EXPECT_EQ(sound->sfx_player(2).stream(), sound->sfx_player(0).stream());
    EXPECT_TRUE(sound->is_cached("hit"));
}

TEST_F(SoundManagerTest, NinthEffectReusesTheFirstPlayer) {
    put_sfx("a.wav");
    put_sfx("b.wav");
    // Eight plays fill players 0 to 7 and bring the index round to 0.
    for (int i = 0; i < 8; ++i)
        sound->play_sfx("a", -3.0);
    EXPECT_EQ(sound->next_sfx_index(), 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(sound->sfx_player(i).playing()) << i;
    // Player 0 is still busy; its sound is cut and replaced, and the volume of player 1 stays as
    // it was.
    sound->play_sfx("b", -12.0);
    EXPECT_EQ(sound->next_sfx_index(), 1);
    EXPECT_EQ(sound->sfx_player(0).stream()->path(), "res://assets/audio/sfx/b.wav");
    EXPECT_FLOAT_EQ(sound->sfx_player(0).volume_db(), -12.0f);
    EXPECT_FLOAT_EQ(sound->sfx_player(1).volume_db(), -3.0f);
}

TEST_F(SoundManagerTest, NamesThatWalkOutOfTheFolderAreMissing) {
    // The file does exist one folder above the effects, so the effect's silence comes from its
    // name and not from an absent file.
    put(content() / "assets/audio/secret.wav", wav());
    sound->play_sfx("../secret");
    sound->play_music("../secret");
    EXPECT_FALSE(sound->sfx_player(0).playing());
    EXPECT_FALSE(sound->music_player().playing());
}

TEST_F(SoundManagerTest, MusicLoopsAndTheSameTrackGoesOnUnbroken) {
    put_music("Where_the_River_Bends.ogg");
    put_music("Where_the_River_Bends.mp3");
    sound->play_music("Where_the_River_Bends", 2.0);
    EXPECT_EQ(music_path(), "res://assets/audio/music/Where_the_River_Bends.ogg");
    EXPECT_TRUE(sound->music_player().playing());
    EXPECT_TRUE(sound->music_player().stream()->loop());
    // A fade in starts at -40 dB and climbs to 0 dB; over 2 seconds that is 20 dB per second.
    EXPECT_FLOAT_EQ(sound->music_player().volume_db(), -40.0f);
    sound->update(1.0);
    EXPECT_NEAR(sound->music_player().volume_db(), -20.0f, 1e-3); // linear in dB
    auto stream = sound->music_player().stream();

    // Asking for the track that already plays leaves its fade alone, new duration included. The
    // first fade has 1 second left, so the next update ends it at 0 dB; a fresh 1.5 second fade
    // from -40 dB would only have reached about -13.3 dB.
    sound->play_music("Where_the_River_Bends", 1.5); // the game enters floor 0
    EXPECT_EQ(sound->music_player().stream(), stream);
    EXPECT_NEAR(sound->music_player().volume_db(), -20.0f, 1e-3);
    sound->update(1.0);
    EXPECT_NEAR(sound->music_player().volume_db(), 0.0f, 1e-3);
    EXPECT_FALSE(sound->music_player().fading());
}

TEST_F(SoundManagerTest, ChangingTrackCutsAndFadesTheNewOneIn) {
    put_music("surface.ogg");
    put_music("underground.ogg");
    sound->play_music("surface");
    EXPECT_FLOAT_EQ(sound->music_player().volume_db(), 0.0f);
    sound->play_music("underground", 1.5);
    // The old track is gone at once: there is one music player, so the two never overlap.
    EXPECT_EQ(music_path(), "res://assets/audio/music/underground.ogg");
    EXPECT_FLOAT_EQ(sound->music_player().volume_db(), -40.0f);
    sound->update(0.75);
    EXPECT_NEAR(sound->music_player().volume_db(), -20.0f, 1e-3);
    sound->update(0.75);
    EXPECT_NEAR(sound->music_player().volume_db(), 0.0f, 1e-3);

    sound->play_music("no_such_track", 1.0); // the music that plays goes on
    EXPECT_EQ(music_path(), "res://assets/audio/music/underground.ogg");
    EXPECT_TRUE(sound->music_player().playing());
    const int lookups = sound->file_lookups();
    sound->play_music("no_such_track");
    // One try each for .ogg and .mp3; unlike effects, a missing track isn't remembered.
    EXPECT_EQ(sound->file_lookups(), lookups + 2); // music is looked up on every call
}

TEST_F(SoundManagerTest, MusicFallsBackToMp3) {
    // The bytes cannot be decoded, so only the choice of file is checked here, not playback.
    put(content() / "assets/audio/music/only.mp3", "not decodable here");
    sound->play_music("only");
    EXPECT_EQ(music_path(), "res://assets/audio/music/only.mp3");
    EXPECT_EQ(sound->file_lookups(), 2);
}

TEST_F(SoundManagerTest, StopMusic) {
    sound->stop_music(1.0); // nothing plays: nothing happens
    EXPECT_FALSE(sound->music_player().playing());
    EXPECT_FALSE(sound->music_player().fading());

    put_music("theme.ogg");
    sound->play_music("theme");
    sound->stop_music(2.0);
    // Halfway from 0 dB down to -40 dB; the player stops only when the fade has run its full 2
    // seconds.
    sound->update(1.0);
    EXPECT_TRUE(sound->music_player().playing());
    EXPECT_NEAR(sound->music_player().volume_db(), -20.0f, 1e-3);
    sound->update(1.0);
    EXPECT_FALSE(sound->music_player().playing());

    // The fade out left the volume low, so the new start has to set it back to 0 dB.
    sound->play_music("theme"); // a start without fade plays at full level again
    EXPECT_TRUE(sound->music_player().playing());
    EXPECT_FLOAT_EQ(sound->music_player().volume_db(), 0.0f);
    sound->stop_music();
    EXPECT_FALSE(sound->music_player().playing());
}

TEST_F(SoundManagerTest, NewTrackDuringAFadeOutIsNotStoppedByIt) {
    put_music("a.ogg");
    put_music("b.ogg");
    sound->play_music("a");
    sound->stop_music(1.0);
    sound->update(0.5);
    sound->play_music("b");
    // Longer than the 0.5 seconds the old fade had left, so a stop still pending from it would
    // show here.
    sound->update(1.0);
    EXPECT_TRUE(sound->music_player().playing());
    EXPECT_EQ(music_path(), "res://assets/audio/music/b.ogg");
    EXPECT_FLOAT_EQ(sound->music_player().volume_db(), 0.0f);
}

} // namespace
} // namespace vandor
