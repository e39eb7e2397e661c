// The settings window driven as a player drives it: tabs, key capture, restoring the default
// keys, and the video, audio and interface controls reaching GameSettings, the window state and
// the sound buses; also the window-closing nodes.
#include "client/scenes/ui/window_scene_fixture.hpp"
#include "client/scenes/ui/windows/esc_closable.hpp"
#include "client/scenes/ui/windows/key_closer.hpp"
#include "client/scenes/ui/windows/settings_window.hpp"
#include "engine/audio/audio_server.hpp"
#include "engine/core/record.hpp"
#include "engine/core/utf8.hpp"
#include "engine/input/keys.hpp"
#include "engine/platform/window.hpp"
#include "engine/render/renderer.hpp"
#include "engine/ui/check_box.hpp"
#include "engine/ui/line_edit.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/popup_menu.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/tab_bar.hpp"
#include "engine/ui/tab_container.hpp"
#include "engine/ui/window.hpp"

#include <SDL2/SDL_keycode.h>
#include <cmath>
#include <filesystem>
#include <fmt/printf.h>

namespace vandor {
namespace {

using settings_ui_test::WindowScene;

using engine::Button;
using engine::Label;
using engine::NodeRef;
using engine::Record;
namespace rec = engine::rec;

// Drives a settings window with clicks and key presses in the test scene, then compares what the
// controls show with GameSettings in memory and, for changes, with settings.json on disk. Controls
// are found by the text of their row, so a test depends on the wording and not on positions. A
// test sets up stored values first, calls open(), and shows another tab before it touches the
// controls there. Signals are counted through one owner kept in the fixture. A second fixture
// further down puts the closing nodes on plain windows, where focus and key bindings decide
// whether the window is freed.
class SettingsWindowScene : public WindowScene {
protected:
    // The frame after the popup lets the window settle before a test reads sizes or clicks. The
    // pointer is dangling once the window is closed, so tests that close it watch it through a
    // NodeRef.
    SettingsWindow* open() {
        auto* w = screen->add<SettingsWindow>();
        w->popup_centered();
        frame();
        return w;
    }
    // Takes the first tab container below the window; at(0) throws if there is none, which fails
    // the test instead of reading past the end.
    engine::TabContainer* tabs(SettingsWindow* w) { return all<engine::TabContainer>(w).at(0); }
    // Shows a tab by clicking its title in the tab bar.
    void show_tab(SettingsWindow* w, const std::string& title) {
        // The title is turned into an index by searching the bar, so the order of the tabs may
        // change without touching the callers.
        engine::TabBar* bar = tabs(w)->tab_bar();
        for (int i = 0; i < bar->tab_count(); ++i)
            if (bar->tab_title(i) == title) {
                click_at(at(bar, bar->tab_rect(i).center()));
                // A failed ASSERT or FAIL here leaves only this helper. The calling test records
                // the failure and runs on with whichever tab is showing.
                ASSERT_EQ(bar->current_tab(), i);
                return;
            }
        FAIL() << "no tab " << title;
    }
    // The control at the right of the row whose label reads `text`.
    template <class T> T* row_control(SettingsWindow* w, const std::string& text) {
        // An unknown label gives null, and so does a label with no T beside or above it inside the
        // window. Callers that use the result directly rely on the row being there.
        Label* l = label(text, w);
        if (!l) return nullptr;
        // Climbs from the label one parent at a time and stops at the first ancestor that holds a
        // T, so the nearest control wins. If the row itself had no T, the climb would reach the
        // container shared by several rows and return the first T in it, perhaps from another row.
        for (engine::Node* n = l->parent(); n && n != w; n = n->parent()) {
            auto found = all<T>(n);
            if (!found.empty()) return found.front();
        }
        return nullptr;
    }
    // The value text at the right of a slider row's label.
    Label* value_of(SettingsWindow* w, const std::string& text) {
        Label* l = label(text, w);
        if (!l || !l->parent()) return nullptr;
        auto labels = all<Label>(l->parent());
        // A slider row has exactly two labels, the name first and the value second. With any other
        // count the row is not what the caller expects, and null is returned instead of a wrong
        // label.
        return labels.size() == 2 ? labels[1] : nullptr;
    }
    // Jumps to an end by clicking the track at half its height. The high end uses width - 1
    // because x counts from 0: on a slider 200 wide the last point inside is 199.
    void slide_to_end(engine::HSlider* s, bool high) {
        click_at(at(s, { high ? s->size().x - 1 : 0.0f, s->size().y * 0.5f }));
    }
    // Reads the file anew at each call, so it shows what has really been written so far. A missing
    // or unparsable file gives an empty record; lookups in it then yield their fallback value,
    // which matters when the expected value equals that fallback.
    Record saved() {
        auto text = read(user() / "settings.json");
        return text ? engine::parse_record(*text).value_or(Record()) : Record();
    }
    float bus_db(const char* name) {
        auto& s = engine::audio_server();
        return s.bus_volume_db(s.bus_index(name));
    }
    bool bus_mute(const char* name) {
        auto& s = engine::audio_server();
        return s.is_bus_mute(s.bus_index(name));
    }
    // Counts only what is emitted after this call. Tests call it before open(), so a signal sent
    // merely by opening the window would be counted too.
    void count_keybinds() {
        events().keybinds_changed.connect(_counter, [this] { ++_keybinds; });
    }

    // Gives the signal connections an owner whose lifetime is that of the fixture.
    struct Owner : engine::Lifetime {};
    Owner _counter;
    int _keybinds { 0 };
};

TEST_F(SettingsWindowScene, OpensCentredWithFourTabsShowingTheCurrentValues) {
    GameSettings& s = settings();
    s.keys["attack"] = SDLK_q;
    s.keys["chat"] = SDLK_RETURN;
    s.video["fullscreen"] = true;
    s.video["vsync_mode"] = 1;
    s.audio["sfx_volume"] = 35;
    s.ui["chat_font_size"] = 15;
    s.ui["hotbar_scale"] = 1.25;

    // The values above are set before the window exists, so it has to read them when it opens
    // rather than show its defaults.
    SettingsWindow* w = open();
    EXPECT_EQ(w->title(), "Configuracoes");
    EXPECT_FALSE(w->resizable());
    EXPECT_EQ(w->size(), engine::Vec2(440, 440));
    // (800 - 440) / 2 = 180 across and (600 - 440) / 2 = 80 down.
    EXPECT_EQ(w->position(), engine::Vec2(180, 80)); // centred on 800x600

    engine::TabContainer* t = tabs(w);
    ASSERT_EQ(t->tab_count(), 4);
    const char* titles[] = { "Atalhos", "Video", "Audio", "Interface" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t->tab_bar()->tab_title(i), titles[i]);
    EXPECT_EQ(t->current_tab(), 0);

    // Atalhos: fixed keys for information, then every action with its key.
    EXPECT_NE(label("W A S D / Setas", w), nullptr);
    EXPECT_NE(label("Ctrl + S", w), nullptr);
    EXPECT_NE(label("Teclas 1-9 / 0", w), nullptr);
    EXPECT_EQ(row_control<Button>(w, "Atacar")->text(), "Q");
    EXPECT_EQ(row_control<Button>(w, "Chat")->text(), "Return");
    // This key was not set above, so the row shows the default binding.
    EXPECT_EQ(row_control<Button>(w, "Configuracoes")->text(), "U");
    // Goes through the window's own table, so an action added there is checked here without a new
    // line. The expected text comes from the stored key code, not from a second list of names.
    for (const auto& [action, text] : SettingsWindow::ACTION_LABELS) {
        Button* b = row_control<Button>(w, text);
        ASSERT_NE(b, nullptr) << text;
        EXPECT_GE(b->size().x, 110) << text;
        EXPECT_EQ(b->text(), engine::keys::name(s.key(action))) << text;
    }
    EXPECT_TRUE(button("Restaurar padroes de teclas", w)->is_visible_in_tree());

    show_tab(w, "Video");
    EXPECT_TRUE(row_control<engine::CheckBox>(w, "Tela cheia")->is_pressed());
    EXPECT_FALSE(
        row_control<engine::CheckBox>(w, "Desativar efeitos dos ataques dos monstros")->is_pressed());
    // The stored number is the index of the option: vsync_mode 1 selects the second label.
    EXPECT_EQ(row_control<engine::OptionButton>(w, "VSync")->text(), "Ligado");

    show_tab(w, "Audio");
    // Only the effects volume was changed above; 80 and 70 are the defaults of the other two.
    EXPECT_EQ(value_of(w, "Master")->text(), "80%");
    EXPECT_EQ(value_of(w, "Efeitos")->text(), "35%");
    EXPECT_EQ(value_of(w, "Musica")->text(), "70%");
    EXPECT_DOUBLE_EQ(row_control<engine::HSlider>(w, "Efeitos")->value(), 35);

    show_tab(w, "Interface");
    EXPECT_EQ(value_of(w, "Escala da UI")->text(), "100%");
    EXPECT_EQ(value_of(w, "Tamanho da fonte do chat")->text(), "15 px");
    // Scales are stored as factors and shown as percentages: 1.25 * 100 gives 125%. The font size
    // is shown as stored, in pixels.
    EXPECT_EQ(value_of(w, "Tamanho da hotbar (F1-F12)")->text(), "125%");
    EXPECT_EQ(value_of(w, "Tamanho dos controles touch")->text(), "100%");

    // Looking changes nothing: a first start writes no file until a setting changes.
    EXPECT_FALSE(std::filesystem::exists(user() / "settings.json"));
}

// The bindings cover zero, a negative code, codes without a usual key, a string and a number far
// beyond any integer key code. Each row must still show some readable text.
TEST_F(SettingsWindowScene, OddKeyCodesFromTheFileShowCleanNames) {
    put(user() / "settings.json",
        R"({"keys":{"attack":0,"spell_1":-5,"spell_2":1073741823,"spell_3":1,"pickup":"F","interact":1e300}})");
    // Drops the settings already in memory so that the next settings() call loads the file just
    // written. Writing after the reset could let the old values be loaded first.
    Services::reset_for_tests();
    // These two codes pass through loading unchanged, so it is up to the window to find a
    // presentable text for them.
    ASSERT_EQ(settings().key("spell_2"), 1073741823);
    ASSERT_EQ(settings().key("spell_3"), 1);
    SettingsWindow* w = open();
    for (const char* row : { "Atacar", "Feitico 1", "Feitico 2", "Feitico 3", "Pegar item", "Interagir" }) {
        Button* b = row_control<Button>(w, row);
        ASSERT_NE(b, nullptr) << row;
        EXPECT_FALSE(b->text().empty()) << row;
        // Sanitising leaves clean text as it is, so equality means that the name held nothing to
        // remove or replace.
        EXPECT_EQ(engine::utf8::sanitize(b->text(), false), b->text()) << row;
    }
    // A dash stands for a code that has no name to show.
    EXPECT_EQ(row_control<Button>(w, "Atacar")->text(), "-");
    EXPECT_EQ(row_control<Button>(w, "Feitico 2")->text(), "-");
}

TEST_F(SettingsWindowScene, ClickingAKeyAndPressingAnotherRebindsAndSaves) {
    count_keybinds();
    SettingsWindow* w = open();
    Button* attack = row_control<Button>(w, "Atacar");
    ASSERT_EQ(attack->text(), "Space");
    click(attack);
    EXPECT_EQ(attack->text(), "Pressione uma tecla...");
    EXPECT_EQ(w->remapping(), "attack");

    // Releases, mouse moves and clicks elsewhere leave the capture waiting.
    push(engine::InputEvent::key(SDLK_h, false));
    // The point lies inside the window but away from the key buttons. The capture ends on a key
    // press, not on a click beside it.
    click_at(at(w, { 20, 50 }));
    EXPECT_EQ(w->remapping(), "attack");

    auto press = key(SDLK_g);
    // The capture consumes the press, so the same key does not go on to trigger something else.
    EXPECT_TRUE(press.handled);
    EXPECT_EQ(attack->text(), "G");
    EXPECT_EQ(w->remapping(), "");
    EXPECT_EQ(settings().key("attack"), SDLK_g);
    // The binding is on disk while the window is still open; closing it is not what saves.
    EXPECT_EQ(rec::i(rec::obj(saved(), "keys"), "attack"), SDLK_g);
    EXPECT_EQ(_keybinds, 1);
}

// No key is refused for being in use, and a modifier can be bound by itself. The one window serves
// all cases, so bindings made in earlier rounds stay in force during later ones.
TEST_F(SettingsWindowScene, EveryKeyIsAcceptedAlsoModifiersAndKeysInUse) {
    struct Case {
        const char* row;
        const char* action;
        int32_t key;
        const char* shown;
        uint16_t mods { 0 };
    };
    const Case cases[] = {
        { "Feitico 1", "spell_1", SDLK_SPACE, "Space" }, // the key of attack: both keep it
        { "Pegar item", "pickup", SDLK_LSHIFT, "Left Shift" },
        { "Mochila", "bag", SDLK_w, "W" }, // a fixed movement key
        { "Magias", "spells", SDLK_F5, "F5" },
        { "Configuracoes", "settings", SDLK_TAB, "Tab" },            // Tab does not move the focus meanwhile
        { "Interagir", "interact", SDLK_k, "K", engine::Mod::CTRL }, // stored without its modifiers
    };
    SettingsWindow* w = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Button* b = row_control<Button>(w, c.row);
        click(b);
        // For the last case this is Ctrl+K, yet only the code of K is expected in the settings and
        // on the button.
        key(c.key, c.mods);
        EXPECT_EQ(b->text(), c.shown);
        EXPECT_EQ(settings().key(c.action), c.key);
        EXPECT_EQ(rec::i(rec::obj(saved(), "keys"), c.action), c.key);
    }
    // Giving Space to spell_1 in the first case did not take it from attack. Two actions may share
    // one key, and nothing is swapped or cleared.
    EXPECT_EQ(row_control<Button>(w, "Atacar")->text(), "Space");
    EXPECT_EQ(settings().key("attack"), SDLK_SPACE);
}

TEST_F(SettingsWindowScene, EscapeDuringCaptureCancelsAndASecondEscapeCloses) {
    count_keybinds();
    SettingsWindow* w = open();
    // The reference turns invalid when the window is freed, so it can be asked safely where the
    // raw pointer could not.
    NodeRef<SettingsWindow> ref(w);
    Button* interact = row_control<Button>(w, "Interagir");
    click(interact);
    ASSERT_EQ(interact->text(), "Pressione uma tecla...");

    EXPECT_TRUE(key(SDLK_ESCAPE).handled);
    ASSERT_TRUE(ref.valid()) << "Escape during a capture must not close the window";
    // Cancelling puts back the name of the key still stored; the prompt had replaced only the
    // button's text.
    EXPECT_EQ(interact->text(), "E");
    EXPECT_EQ(w->remapping(), "");
    EXPECT_EQ(settings().key("interact"), SDLK_e);
    // A cancelled capture is no change: no signal is sent and no file is written.
    EXPECT_EQ(_keybinds, 0);
    EXPECT_FALSE(std::filesystem::exists(user() / "settings.json"));

    EXPECT_TRUE(key(SDLK_ESCAPE).handled);
    EXPECT_FALSE(ref.valid());
}

TEST_F(SettingsWindowScene, AClickOnAnotherKeyDuringCaptureChangesNothing) {
    SettingsWindow* w = open();
    Button* first = row_control<Button>(w, "Feitico 2");
    Button* second = row_control<Button>(w, "Feitico 3");
    click(first);
    // The first capture keeps running and swallows this click, so the second button neither starts
    // its own capture nor takes over the first.
    click(second);
    EXPECT_EQ(first->text(), "Pressione uma tecla...");
    EXPECT_EQ(second->text(), "C");
    EXPECT_EQ(w->remapping(), "spell_2");
    key(SDLK_r);
    EXPECT_EQ(settings().key("spell_2"), SDLK_r);
    EXPECT_EQ(settings().key("spell_3"), SDLK_c);
    EXPECT_EQ(first->text(), "R");
    EXPECT_EQ(second->text(), "C");
}

TEST_F(SettingsWindowScene, EscapeOutsideACaptureFreesTheWindow) {
    // The three states of the keyboard focus that decide who gets Escape: the window clicked, the
    // window opened while a text field was being edited, and no control focused at all.
    enum class Keyboard { Clicked, OpenedOverATextField, Nowhere };
    auto* field = screen->add<engine::LineEdit>();
    field->set_rect({ { 10, 10 }, { 150, 30 } });
    // Each round ends with its window freed, so the next one starts with a single window again.
    for (Keyboard k : { Keyboard::Clicked, Keyboard::OpenedOverATextField, Keyboard::Nowhere }) {
        SCOPED_TRACE(int(k));
        if (k == Keyboard::OpenedOverATextField) {
            click(field);
            ASSERT_TRUE(field->has_focus());
        }
        SettingsWindow* w = open();
        NodeRef<SettingsWindow> ref(w);
        // Opening takes the keyboard away from the field behind.
        EXPECT_TRUE(w->has_focus());
        // Four pixels above the lower edge there is no control, so the click must leave the focus
        // with the window itself.
        if (k == Keyboard::Clicked)
            click_at(at(w, { w->size().x * 0.5f, w->size().y - 4 })); // its bottom margin
        if (k == Keyboard::Nowhere) engine::GuiRoot::of(*tree).set_focus(nullptr);
        EXPECT_EQ(w->has_focus(), k != Keyboard::Nowhere);
        auto e = key(SDLK_ESCAPE);
        if (k == Keyboard::Nowhere) {
            // Without the keyboard the window leaves Escape to the interface layer, which closes
            // the world map and newer windows first.
            EXPECT_FALSE(e.handled);
            ASSERT_TRUE(ref.valid());
            // Escape did not close it in this round, so it is removed by hand; the frame carries
            // out the queued deletion before the next round opens another.
            ref->queue_free();
            frame();
            continue;
        }
        EXPECT_TRUE(e.handled);
        EXPECT_FALSE(ref.valid());
    }
}

TEST_F(SettingsWindowScene, TheCloseButtonFreesTheWindowAndOthersStayOpen) {
    SettingsWindow* a = open();
    SettingsWindow* b = open(); // several may be open at once
    NodeRef<SettingsWindow> ra(a), rb(b);
    // Leaves a capture pending in the window about to be closed. If it outlived that window, the N
    // pressed below would become the key of the bag.
    click(row_control<Button>(b, "Mochila")); // closing during a capture binds nothing
    click_at(at(b, b->close_button_rect().center()));
    EXPECT_FALSE(rb.valid());
    EXPECT_TRUE(ra.valid());
    key(SDLK_n);
    // B is the default, so neither the closed window nor the one still open took the N.
    EXPECT_EQ(settings().key("bag"), SDLK_b);
    EXPECT_FALSE(std::filesystem::exists(user() / "settings.json"));
}

TEST_F(SettingsWindowScene, RestoringDefaultKeysTouchesOnlyTheKeysAndSavesOnce) {
    GameSettings& s = settings();
    s.keys["attack"] = SDLK_q;
    s.keys["chat"] = SDLK_y;
    s.keys["settings"] = SDLK_o;
    s.video["fullscreen"] = true;
    s.audio["master_volume"] = 20;
    s.ui["ui_scale"] = 1.3;
    // Copies taken before the restore, since s refers to the live settings and would otherwise be
    // compared with itself.
    const Record video = s.video, audio = s.audio, ui = s.ui;
    count_keybinds();

    SettingsWindow* w = open();
    NodeRef<SettingsWindow> ref(w);
    Button* chat = row_control<Button>(w, "Chat");
    EXPECT_EQ(chat->text(), "Y");
    click(row_control<Button>(w, "Atacar")); // a capture in progress ends too
    // Unlike a click on another key button, this click does get through during a capture, and it
    // ends the capture as well.
    click(button("Restaurar padroes de teclas", w));

    ASSERT_TRUE(ref.valid());
    EXPECT_EQ(w->remapping(), "");
    // Three bindings change but the signal comes once, so listeners refresh a single time for the
    // whole restore.
    EXPECT_EQ(_keybinds, 1);
    // Runs over all the defaults, so an action that was never changed must also still hold its own
    // key.
    for (const auto& [action, code] : SettingsData::default_keys())
        EXPECT_EQ(s.key(action), code) << action;
    EXPECT_EQ(chat->text(), "Return");
    EXPECT_EQ(row_control<Button>(w, "Atacar")->text(), "Space");
    EXPECT_EQ(row_control<Button>(w, "Configuracoes")->text(), "U");
    EXPECT_EQ(s.video, video);
    EXPECT_EQ(s.audio, audio);
    EXPECT_EQ(s.ui, ui);
    Record file = saved();
    EXPECT_EQ(rec::i(rec::obj(file, "keys"), "chat"), SDLK_RETURN);
    EXPECT_EQ(rec::i(rec::obj(file, "keys"), "settings"), SDLK_u);
    // The file is written with the other sections intact, not with the keys alone.
    EXPECT_EQ(rec::obj(file, "ui"), ui);

    // The capture really ended: a key press now binds nothing.
    key(SDLK_m);
    EXPECT_EQ(s.key("attack"), SDLK_SPACE);
}

TEST_F(SettingsWindowScene, VolumeSlidersReachTheSettingsAndTheBuses) {
    SettingsWindow* w = open();
    show_tab(w, "Audio");
    struct Case {
        const char* row;
        const char* key;
        const char* bus;
    };
    for (const Case& c :
         { Case { "Master", "master_volume", "Master" }, Case { "Efeitos", "sfx_volume", "SFX" },
           Case { "Musica", "music_volume", "Music" } }) {
        SCOPED_TRACE(c.row);
        auto* slider = row_control<engine::HSlider>(w, c.row);
        slide_to_end(slider, false);
        EXPECT_EQ(value_of(w, c.row)->text(), "0%");
        EXPECT_EQ(rec::i(settings().audio, c.key), 0);
        // Zero volume is a mute and not a level, because 20 * log10(0) has no finite value in
        // decibels.
        EXPECT_TRUE(bus_mute(c.bus));

        // Up again with the keyboard (the click gave the slider the focus): unmuted at the new volume.
        key(SDLK_END);
        EXPECT_EQ(value_of(w, c.row)->text(), "100%");
        EXPECT_FALSE(bus_mute(c.bus));
        // Full volume is a gain of 1, and 20 * log10(1) = 0 dB.
        EXPECT_NEAR(bus_db(c.bus), 0.0f, 1e-4);
        key(SDLK_LEFT);
        EXPECT_EQ(value_of(w, c.row)->text(), "99%");
        EXPECT_EQ(rec::i(settings().audio, c.key), 99);
        // One key step is one percent. 20 * log10(0.99) is about -0.087 dB, far more than the
        // tolerance, so a bus left at full volume would fail here.
        EXPECT_NEAR(bus_db(c.bus), 20 * std::log10(0.99), 1e-3);
        EXPECT_EQ(rec::i(rec::obj(saved(), "audio"), c.key), 99);
    }
}

TEST_F(SettingsWindowScene, VideoOptionsReachTheSettingsAndTheWindow) {
    SettingsWindow* w = open();
    show_tab(w, "Video");
    // The clicks below toggle, so the test needs to start from a windowed state.
    ASSERT_FALSE(engine::window::fullscreen());

    auto* full = row_control<engine::CheckBox>(w, "Tela cheia");
    click(full);
    EXPECT_TRUE(rec::b(settings().video, "fullscreen"));
    EXPECT_TRUE(engine::window::fullscreen());
    click(full);
    EXPECT_FALSE(engine::window::fullscreen());
    // The fallback is true here, so a missing entry fails the check; false has to be really
    // stored.
    EXPECT_FALSE(rec::b(rec::obj(saved(), "video"), "fullscreen", true));

    auto* vsync = row_control<engine::OptionButton>(w, "VSync");
    EXPECT_EQ(vsync->text(), "Mailbox (recomendado)");
    // Pairs the position in the menu with the expected present mode. Starting from index 3, the
    // order 0, 2, 1, 3 makes each pick a real change, and the last returns to the starting choice.
    const struct {
        int index;
        engine::window::PresentMode mode;
    } modes[] = { { 0, engine::window::PresentMode::Off },
                  { 2, engine::window::PresentMode::Adaptive },
                  { 1, engine::window::PresentMode::On },
                  { 3, engine::window::PresentMode::Mailbox } };
    for (auto m : modes) {
        click(vsync);
        // The menu is opened by the click before it, and its item rectangles are read only once it
        // is visible.
        engine::PopupMenu* menu = vsync->popup();
        ASSERT_TRUE(menu->is_visible_in_tree());
        click_at(at(menu, menu->item_rect(m.index).center()));
        EXPECT_EQ(vsync->text(), SettingsWindow::VSYNC_LABELS[size_t(m.index)]);
        EXPECT_EQ(rec::i(settings().video, "vsync_mode"), m.index);
        // The mode is asked from the window, which shows that the choice took effect at once and
        // was not merely stored.
        EXPECT_EQ(engine::window::present_mode(), m.mode);
    }

    auto* fx = row_control<engine::CheckBox>(w, "Desativar efeitos dos ataques dos monstros");
    click(fx);
    EXPECT_TRUE(rec::b(settings().video, "disable_monster_fx"));
    EXPECT_TRUE(rec::b(rec::obj(saved(), "video"), "disable_monster_fx"));
}

TEST_F(SettingsWindowScene, InterfaceSlidersShowTheirEndsAndApplyEachStep) {
    // Zero lies below the smallest scale expected here, so a signal that never arrives cannot pass
    // for a right value.
    double hotbar = 0, touch = 0;
    events().hotbar_scale_changed.connect(_counter, [&](double v) { hotbar = v; });
    events().touch_ui_scale_changed.connect(_counter, [&](double v) { touch = v; });
    SettingsWindow* w = open();
    show_tab(w, "Interface");

    auto* ui = row_control<engine::HSlider>(w, "Escala da UI");
    slide_to_end(ui, false);
    EXPECT_EQ(value_of(w, "Escala da UI")->text(), "80%");
    EXPECT_NEAR(rec::f(settings().ui, "ui_scale"), 0.8, 1e-9);
    // The interface scale acts on the window's content scale straight away, as well as on the
    // stored setting.
    EXPECT_NEAR(engine::window::content_scale(), 0.8f, 1e-6);
    // Each step while dragging is applied before the slider is let go.
    const engine::Vec2 from = at(ui, { 0, ui->size().y * 0.5f });
    push(engine::InputEvent::mouse_button(from, engine::MouseButton::Left, true));
    push(engine::InputEvent::mouse_motion(at(ui, { ui->size().x * 0.5f, ui->size().y * 0.5f }), {}, 1));
    EXPECT_TRUE(ui->is_dragging());
    const double mid = rec::f(settings().ui, "ui_scale");
    // The middle of the track is only bracketed, as the exact value depends on the slider's
    // geometry and steps. The checks below use the value actually stored.
    EXPECT_GT(mid, 1.0);
    EXPECT_LT(mid, 1.3);
    EXPECT_NEAR(engine::window::content_scale(), float(mid), 1e-6);
    // The label rounds to whole percent: a factor of 1.1 is shown as 110%.
    EXPECT_EQ(value_of(w, "Escala da UI")->text(), fmt::sprintf("%.0f%%", mid * 100));
    // Ends the drag, so the clicks on the next sliders start with the button up.
    push(engine::InputEvent::mouse_button(from, engine::MouseButton::Left, false));

    auto* font = row_control<engine::HSlider>(w, "Tamanho da fonte do chat");
    slide_to_end(font, true);
    EXPECT_EQ(value_of(w, "Tamanho da fonte do chat")->text(), "18 px");
    EXPECT_EQ(rec::i(settings().ui, "chat_font_size"), 18);

    slide_to_end(row_control<engine::HSlider>(w, "Tamanho da hotbar (F1-F12)"), false);
    EXPECT_EQ(value_of(w, "Tamanho da hotbar (F1-F12)")->text(), "80%");
    // Taken from the signal, which carries the factor 0.8 and not the percentage on the label.
    EXPECT_NEAR(hotbar, 0.8, 1e-9);

    slide_to_end(row_control<engine::HSlider>(w, "Tamanho dos controles touch"), true);
    EXPECT_EQ(value_of(w, "Tamanho dos controles touch")->text(), "200%");
    EXPECT_NEAR(touch, 2.0, 1e-9);
    EXPECT_NEAR(rec::f(rec::obj(saved(), "ui"), "touch_ui_scale"), 2.0, 1e-9);
}

TEST_F(SettingsWindowScene, ItsSettingsKeyCloserClosesItButDuringACaptureTheKeyIsBound) {
    SettingsWindow* w = open();
    NodeRef<SettingsWindow> ref(w);
    // The closer listens for the same key that the capture is about to receive, so the two compete
    // for one press.
    w->add<KeyCloser>()->action_name = "settings";
    Button* spells = row_control<Button>(w, "Magias");
    click(spells);
    // U is the default key of the settings action. The capture must get it before the closer does,
    // or the window would vanish and nothing would be bound.
    key(SDLK_u);
    ASSERT_TRUE(ref.valid());
    EXPECT_EQ(settings().key("spells"), SDLK_u);
    // With the capture over, the same key reaches the closer. That spells now shares U does not
    // matter, since the closer goes by its own action.
    key(SDLK_u);
    EXPECT_FALSE(ref.valid());
}

// --- the window-closing nodes ---

class ClosingNodes : public WindowScene {
protected:
    // Builds a plain window that can hold the keyboard focus and gives it that focus. The closer
    // tests need this, as a KeyCloser does nothing while its window lacks the focus.
    engine::Window* window_with_focus() {
        auto* w = screen->add<engine::Window>("Janela");
        w->set_focus_mode(engine::FocusMode::Click);
        w->popup_centered({ 200, 150 });
        w->grab_focus();
        frame();
        return w;
    }
};

TEST_F(ClosingNodes, EscClosableFreesItsWindowOnEscapeAndItsRepeats) {
    // The window is freed in each round, so the repeat is tried on a fresh one.
    for (bool repeat : { false, true }) {
        engine::Window* w = window_with_focus();
        w->add<EscClosable>();
        NodeRef<engine::Window> ref(w);
        // Any other key must pass by; Q stands for them here.
        key(SDLK_q);
        ASSERT_TRUE(ref.valid());
        // A held Escape counts like a first press, which is where this node differs from
        // KeyCloser.
        auto e = repeat ? key_repeat(SDLK_ESCAPE) : key(SDLK_ESCAPE);
        EXPECT_TRUE(e.handled);
        EXPECT_FALSE(ref.valid()) << (repeat ? "repeat" : "press");
    }
}

TEST_F(ClosingNodes, KeyCloserFollowsTheCurrentBindingAndIgnoresRepeats) {
    engine::Window* w = window_with_focus();
    auto* closer = w->add<KeyCloser>();
    closer->action_name = "attrs";
    NodeRef<engine::Window> ref(w);

    // The key is right but the event is a repeat. If repeats counted, holding the key that opened
    // a window would close it again.
    EXPECT_FALSE(key_repeat(SDLK_i).handled);
    EXPECT_TRUE(ref.valid());
    settings().keys["attrs"] = SDLK_j; // rebound while open
    // The former key no longer works, so the closer looks up the binding at each press instead of
    // keeping the one it started with.
    key(SDLK_i);
    EXPECT_TRUE(ref.valid());
    EXPECT_TRUE(key(SDLK_j).handled);
    EXPECT_FALSE(ref.valid());
}

TEST_F(ClosingNodes, KeyCloserDoesNothingWithoutAnActionOrWithoutFocus) {
    engine::Window* w = window_with_focus();
    // Without an action name the closer has no binding to follow, so neither key pressed below may
    // close the window.
    w->add<KeyCloser>(); // no action
    NodeRef<engine::Window> ref(w);
    settings().keys[""] = SDLK_i;
    key(SDLK_i);
    key(SDLK_0);
    EXPECT_TRUE(ref.valid());

    engine::Window* other = window_with_focus();
    other->add<KeyCloser>()->action_name = "spells";
    NodeRef<engine::Window> other_ref(other);
    // K is the key of spells, but with the focus gone the closer must leave it alone.
    engine::GuiRoot::of(*tree).set_focus(nullptr);
    key(SDLK_k);
    EXPECT_TRUE(other_ref.valid());
    other->grab_focus();
    // The same key now closes the window, which shows that the missing focus was what held it back
    // before.
    key(SDLK_k);
    EXPECT_FALSE(other_ref.valid());
    // The first window outlasts all of this: a closer frees the window it belongs to and no other.
    EXPECT_TRUE(ref.valid());
}

} // namespace
} // namespace vandor
