/*
 * Checks GameSettings in the three places where a setting shows: its in-memory sections (keys,
 * video, audio, ui), settings.json in the user folder, and the window and audio server it is
 * applied to. The fixture holds an Events and a GameSettings built on it. Calling start() reads
 * the file and applies it, so a test that needs a particular file writes it first. After that a
 * setter clamps, applies and saves in one call, while a direct edit of a section reaches the file
 * at the next save.
 */
#include "client/services/events.hpp"
#include "client/services/game_settings.hpp"
#include "engine/audio/audio_server.hpp"
#include "engine/core/lifetime.hpp"
#include "engine/platform/window.hpp"
#include "services_fixture.hpp"

#include <SDL2/SDL_keycode.h>
#include <cmath>
#include <gtest/gtest.h>

namespace vandor {
namespace {

using engine::Record;
namespace rec = engine::rec;

class GameSettingsTest : public ServicesFixture {
protected:
    std::filesystem::path file() const { return user() / "settings.json"; }
    // A file that is absent or does not parse gives a null record, so callers that need real
    // content check is_object() or a value in it.
    Record file_record() const {
        auto text = read(file());
        if (!text) return Record();
        return engine::parse_record(*text).value_or(Record());
    }
    // Volumes are kept as percentages but the bus reports decibels: p percent should read 20 *
    // log10(p / 100), so 50 gives about -6.02 dB.
    float bus_db(const char* name) {
        auto& s = engine::audio_server();
        return s.bus_volume_db(s.bus_index(name));
    }
    bool bus_mute(const char* name) {
        auto& s = engine::audio_server();
        return s.is_bus_mute(s.bus_index(name));
    }

    // Declared before settings, which takes it in its constructor; members are destroyed in
    // reverse order, so it also outlives settings.
    Events events;
    GameSettings settings { events };
};

TEST_F(GameSettingsTest, FirstStartRunsOnDefaultsAndWritesNothingUntilAChange) {
    settings.start();
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_EQ(settings.key("attack"), SDLK_SPACE);
    EXPECT_EQ(settings.key("chat"), SDLK_RETURN);
    EXPECT_EQ(settings.key("settings"), SDLK_u);
    // An action without a binding reads as key code 0.
    EXPECT_EQ(settings.key("no_such_action"), 0);
    EXPECT_EQ(settings.keys.size(), 12u);
    EXPECT_EQ(engine::window::present_mode(), engine::window::PresentMode::Mailbox);
    EXPECT_FALSE(engine::window::fullscreen());
    EXPECT_FLOAT_EQ(engine::window::content_scale(), 1.0f);
    // The defaults are 80 percent for Master, about -1.94 dB, 100 percent for SFX, which is 0 dB,
    // and 70 percent for Music, about -3.10 dB.
    EXPECT_NEAR(bus_db("Master"), 20 * std::log10(0.8), 1e-4);
    EXPECT_NEAR(bus_db("SFX"), 0.0, 1e-4);
    EXPECT_NEAR(bus_db("Music"), 20 * std::log10(0.7), 1e-4);

    // A single setter writes all four sections, not just the one it changed.
    settings.set_chat_font_size(14);
    Record saved = file_record();
    ASSERT_TRUE(saved.is_object());
    for (const char* section : { "keys", "video", "audio", "ui" })
        EXPECT_TRUE(rec::obj(saved, section).size() > 0) << section;
    EXPECT_EQ(rec::i(rec::obj(saved, "ui"), "chat_font_size"), 14);
    EXPECT_EQ(read(file())->find('\n'), std::string::npos); // one line
}

TEST_F(GameSettingsTest, FilesAndTheirMigration) {
    // A file that binds interact but has none of the window keys, such as attrs or spells, is
    // migrated: interact returns to its default, the other codes stay, and the file is rewritten
    // in sections. In the first case attack keeps 100 while interact goes from 200 to SDLK_e. A
    // file without interact, or with a window key, is read as it stands and left untouched on
    // disk.
    struct Case {
        const char* name;
        std::string text;
        bool rewritten;
        std::vector<std::pair<const char*, int>> keys;
    } cases[] = {
        { "old flat file from before the window keys",
          R"({"attack":100,"interact":200})",
          true,
          { { "attack", 100 },
            { "interact", SDLK_e },
            { "attrs", SDLK_i },
            { "char_swap", SDLK_t },
            { "spells", SDLK_k },
            { "settings", SDLK_u },
            { "bag", SDLK_b } } },
        { "old flat file without interact",
          R"({"attack":5})",
          false,
          { { "attack", 5 }, { "interact", SDLK_e } } },
        { "old flat file that has a window key",
          R"({"interact":7,"spells":8})",
          false,
          { { "interact", 7 }, { "spells", 8 } } },
        { "sections with interact and attrs",
          R"({"keys":{"interact":1,"attrs":2},"ui":{}})",
          false,
          { { "interact", 1 }, { "attrs", 2 }, { "attack", SDLK_SPACE } } },
        { "sections whose keys predate the window keys",
          R"({"keys":{"interact":1},"video":{}})",
          true,
          { { "interact", SDLK_e }, { "attrs", SDLK_i } } },
        { "sections without keys",
          R"({"video":{"fullscreen":true}})",
          false,
          { { "interact", SDLK_e }, { "attack", SDLK_SPACE } } },
        { "fractions and junk as key codes",
          R"({"keys":{"attack":66.9,"pickup":"q","bag":null,"attrs":1}})",
          false,
          { { "attack", 66 }, { "pickup", 0 }, { "bag", 0 } } },
        { "broken text", R"({"keys":)", false, { { "attack", SDLK_SPACE } } },
        { "not an object", R"([1,2,3])", false, { { "attack", SDLK_SPACE } } },
        { "nested too deep",
          (std::string(R"({"keys":{"interact":1},"ui":{"x":)") + std::string(5000, '[') +
           std::string(5000, ']') + "}}"),
          false,
          { { "interact", SDLK_e } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(file());
        const std::string text = c.text;
        put(file(), text);
        // Each case gets its own settings object, so no key read in one case can carry over to the
        // next.
        Events ev;
        GameSettings s { ev };
        s.start();
        for (auto [action, code] : c.keys)
            EXPECT_EQ(s.key(action), code) << action;
        if (c.rewritten) {
            Record saved = file_record();
            EXPECT_TRUE(rec::has(saved, "keys") && rec::has(saved, "video") && rec::has(saved, "audio") &&
                        rec::has(saved, "ui"));
            // The fallback of -1 makes an absent key differ from every expected code.
            for (auto [action, code] : c.keys)
                EXPECT_EQ(rec::i(rec::obj(saved, "keys"), action, -1), code) << action;
        } else {
            // Compared byte for byte: loading must not save when nothing was migrated, even if the
            // text was unusable.
            EXPECT_EQ(read(file()), text);
        }
    }
}

TEST_F(GameSettingsTest, LoadedValuesApplyUnclampedAndUnknownKeysSurvive) {
    // The scales here, 3.0 and 9, lie above what the setters would allow; start() takes them as
    // they are.
    put(file(),
        R"({"keys":{"attrs":1,"dance":77},"video":{"fullscreen":true,"vsync_mode":0,"mine":"x"},)"
        R"("audio":{"master_volume":55.9,"sfx_volume":1,"music_volume":0},"ui":{"ui_scale":3.0,"hotbar_scale":9}})");
    // A value set by hand beforehand, so that the check below can tell muting from a volume
    // change. Zero percent has no finite decibel value, so it mutes the bus instead.
    engine::audio_server().set_bus_volume_db(engine::audio_server().bus_index("Music"), -7.0f);
    settings.start();
    EXPECT_TRUE(engine::window::fullscreen());
    EXPECT_EQ(engine::window::present_mode(), engine::window::PresentMode::Off);
    EXPECT_FLOAT_EQ(engine::window::content_scale(), 3.0f);
    EXPECT_EQ(rec::f(settings.ui, "hotbar_scale"), 9.0);
    // The fraction is cut off, not rounded: 55.9 becomes 55, and the bus follows that whole
    // number.
    EXPECT_EQ(rec::i(settings.audio, "master_volume"), 55);
    EXPECT_NEAR(bus_db("Master"), 20 * std::log10(0.55), 1e-4);
    EXPECT_NEAR(bus_db("SFX"), -40.0, 1e-4);
    EXPECT_TRUE(bus_mute("Music"));
    EXPECT_NEAR(bus_db("Music"), -7.0, 1e-4); // a muted bus keeps its volume

    // Changing one video value saves every section, which would lose the unknown keys "dance" and
    // "mine" if loading had dropped them.
    settings.set_disable_monster_fx(true);
    Record saved = file_record();
    EXPECT_EQ(rec::i(rec::obj(saved, "keys"), "dance"), 77);
    EXPECT_EQ(rec::s(rec::obj(saved, "video"), "mine"), "x");
    EXPECT_TRUE(rec::b(rec::obj(saved, "video"), "disable_monster_fx"));
    EXPECT_EQ(rec::f(rec::obj(saved, "ui"), "ui_scale"), 3.0);
}

TEST_F(GameSettingsTest, SettersClampApplyAndSave) {
    settings.start();
    engine::Lifetime owner;
    std::vector<double> hotbar, touch;
    events.hotbar_scale_changed.connect(owner, [&](double v) {
        // Saved before the signal: a listener that reads the file sees the new value.
        EXPECT_EQ(rec::f(rec::obj(file_record(), "ui"), "hotbar_scale"), v);
        hotbar.push_back(v);
    });
    events.touch_ui_scale_changed.connect(owner, [&](double v) { touch.push_back(v); });

    // Volumes are held to 0 to 100: 150 becomes 100, which is 0 dB, and -5 becomes 0, which mutes.
    // Raising the volume again must lift the mute.
    settings.set_volume("master_volume", 150);
    EXPECT_EQ(rec::i(settings.audio, "master_volume"), 100);
    EXPECT_NEAR(bus_db("Master"), 0.0, 1e-4);
    settings.set_volume("sfx_volume", -5);
    EXPECT_EQ(rec::i(settings.audio, "sfx_volume"), 0);
    EXPECT_TRUE(bus_mute("SFX"));
    settings.set_volume("sfx_volume", 50);
    EXPECT_FALSE(bus_mute("SFX"));
    EXPECT_NEAR(bus_db("SFX"), 20 * std::log10(0.5), 1e-4);

    // The interface scale is held to 0.8 to 1.5, and the window gets the clamped value.
    settings.set_ui_scale(2.0);
    EXPECT_EQ(rec::f(settings.ui, "ui_scale"), 1.5);
    EXPECT_FLOAT_EQ(engine::window::content_scale(), 1.5f);
    settings.set_ui_scale(0.1);
    EXPECT_EQ(rec::f(settings.ui, "ui_scale"), 0.8);
    // NaN compares false with both limits, so an ordinary clamp would let it through; the stored
    // scale must still read 0.8.
    settings.set_ui_scale(std::nan(""));
    EXPECT_EQ(rec::f(settings.ui, "ui_scale"), 0.8);

    // Each call raises one signal carrying the clamped value: 0.5 becomes 0.8, 2.0 becomes 1.6,
    // and 1.2 is within the range.
    settings.set_hotbar_scale(0.5);
    settings.set_hotbar_scale(2.0);
    settings.set_hotbar_scale(1.2);
    EXPECT_EQ(hotbar, (std::vector<double> { 0.8, 1.6, 1.2 }));
    settings.set_touch_ui_scale(5.0);
    settings.set_touch_ui_scale(0.1);
    EXPECT_EQ(touch, (std::vector<double> { 2.0, 0.8 }));

    settings.set_chat_font_size(30);
    EXPECT_EQ(rec::i(settings.ui, "chat_font_size"), 18);
    settings.set_chat_font_size(2);
    EXPECT_EQ(rec::i(settings.ui, "chat_font_size"), 10);

    // Modes run from 0 to 3, so 7 is stored as 3 and -1 as 0, which the window shows as Off.
    settings.set_vsync_mode(7);
    EXPECT_EQ(rec::i(settings.video, "vsync_mode"), 3);
    settings.set_vsync_mode(-1);
    EXPECT_EQ(engine::window::present_mode(), engine::window::PresentMode::Off);
    settings.set_fullscreen(true);
    EXPECT_TRUE(engine::window::fullscreen());

    // The file is read once at the end and must hold the last value of each setting.
    Record saved = file_record();
    EXPECT_EQ(rec::i(rec::obj(saved, "audio"), "master_volume"), 100);
    EXPECT_EQ(rec::i(rec::obj(saved, "audio"), "sfx_volume"), 50);
    EXPECT_EQ(rec::f(rec::obj(saved, "ui"), "touch_ui_scale"), 0.8);
    EXPECT_EQ(rec::i(rec::obj(saved, "video"), "vsync_mode"), 0);
    EXPECT_TRUE(rec::b(rec::obj(saved, "video"), "fullscreen"));
}

TEST_F(GameSettingsTest, DirectKeyEditsReachTheFileOnSave) {
    settings.start();
    // The section is a plain record, so this assignment changes memory only; save() is what writes
    // it.
    settings.keys["attack"] = SDLK_a;
    settings.save();
    Events ev;
    GameSettings again { ev };
    again.start();
    EXPECT_EQ(again.key("attack"), SDLK_a);
    for (const auto& [action, code] : GameSettings::default_keys())
        again.keys[action] = code;
    EXPECT_EQ(again.key("attack"), SDLK_SPACE);
}

TEST_F(GameSettingsTest, OversizedFileIsNotRead) {
    // The padding alone is as long as the limit, so the whole text exceeds it. The JSON is well
    // formed, which leaves size as the only reason for attack to keep its default instead of 1.
    std::string text =
        R"({"keys":{"attack":1,"pad":")" + std::string(GameSettings::MAX_FILE_BYTES, 'x') + "\"}}";
    put(file(), text);
    settings.start();
    EXPECT_EQ(settings.key("attack"), SDLK_SPACE);
}

} // namespace
} // namespace vandor
