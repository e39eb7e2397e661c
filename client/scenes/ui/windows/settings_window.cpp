/*
 * Builds the tabs in code once the window is ready and ties their controls to the shared settings
 * object through signals. Small helpers make the rows; the tab builders read a starting value,
 * show it and connect a handler that passes changes on. Key buttons work in two steps: a press
 * stores the action name in _remapping, then input() takes the next key, stores and saves it and
 * emits keybinds_changed. An empty _remapping means that no capture is running, so whatever ends a
 * capture must clear it.
 */
#include "client/scenes/ui/windows/settings_window.hpp"

#include "client/services/events.hpp"
#include "client/services/game_settings.hpp"
#include "client/services/services.hpp"
#include "engine/core/record.hpp"
#include "engine/core/utf8.hpp"
#include "engine/input/input_event.hpp"
#include "engine/input/keys.hpp"
#include "engine/ui/box_container.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/check_box.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/margin_container.hpp"
#include "engine/ui/option_button.hpp"
#include "engine/ui/scroll_container.hpp"
#include "engine/ui/separator.hpp"
#include "engine/ui/slider.hpp"
#include "engine/ui/tab_container.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fmt/printf.h>
#include <functional>
#include <memory>

namespace vandor {

using namespace engine;

namespace {

constexpr const char* CAPTURE_TEXT = "Pressione uma tecla...";
constexpr Color FIXED_KEYS_COLOR { 0.6f, 0.6f, 0.6f };
constexpr Color HINT_COLOR { 0.65f, 0.65f, 0.75f };
constexpr int HINT_FONT_SIZE = 11;
constexpr float KEY_BUTTON_WIDTH = 110;
constexpr float VALUE_WIDTH = 50;
constexpr int SCROLL_BAR_GAP = 12;

// Display text only: these rows get a grey label instead of a button, and their keys are not read
// from the settings.
struct FixedKeys {
    const char* label;
    const char* keys;
};
constexpr FixedKeys FIXED_KEYS[] = {
    { "Mover", "W A S D / Setas" },
    { "Salvar", "Ctrl + S" },
    { "Hotbar 1-9", "Teclas 1-9 / 0" },
};

std::string key_text(int code) {
    // An action without a key, or with a code from the settings file that names no real key
    // (its "name" would be broken text), shows a dash.
    std::string n = keys::name(code);
    // Sanitizing serves only as a test here: a name it would change is replaced whole by the dash,
    // not shown in a repaired form.
    return n.empty() || utf8::sanitize(n, false) != n ? std::string("-") : n;
}

// Rounding to a whole percent hides binary fractions: 1.15 * 100 comes out just below 115 and
// still shows as "115%".
std::string percent_text(double scale) { return fmt::sprintf("%.0f%%", scale * 100.0); }

// A page of the tab container; its node name is its tab title.
template <class T> T* add_page(TabContainer& tabs, const char* title) {
    auto page = std::make_unique<T>();
    page->set_name(title);
    // The tab container owns the page from here on; the caller gets a borrowed pointer. The cast
    // holds because the node was made as a T just above.
    return static_cast<T*>(tabs.add_child(std::move(page)));
}

// A label filling the row with its control at the right.
HBoxContainer* add_row(Control& parent, const std::string& text) {
    auto* row = parent.add<HBoxContainer>();
    auto* label = row->add<Label>(text);
    label->set_h_size_flags(SizeFlags::EXPAND_FILL);
    label->set_vertical_alignment(VAlign::Center);
    return row;
}

// The minimum width and right alignment keep the text in place as it changes length, for instance
// from "95%" to "100%".
Label* add_value_label(Control& row, const std::string& text) {
    auto* value = row.add<Label>(text);
    value->set_custom_minimum_size({ VALUE_WIDTH, 0 });
    value->set_horizontal_alignment(HAlign::Right);
    return value;
}

void add_hint(Control& parent, const std::string& text) {
    auto* hint = parent.add<Label>(text);
    hint->set_autowrap(true);
    hint->set_horizontal_alignment(HAlign::Center);
    hint->add_theme_font_size_override("font_size", HINT_FONT_SIZE);
    hint->add_theme_color_override("font_color", HINT_COLOR);
}

// The rows belong in `list`, which is handed back through the reference parameter; the return
// value is the scroll container around it.
ScrollContainer* add_vertical_list(Control& parent, int separation, VBoxContainer*& list) {
    auto* scroll = parent.add<ScrollContainer>();
    scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
    scroll->set_v_size_flags(SizeFlags::EXPAND_FILL);
    // Room between the rows and the scroll bar.
    auto* margin = scroll->add<MarginContainer>();
    margin->set_margins(0, 0, SCROLL_BAR_GAP, 0);
    margin->set_h_size_flags(SizeFlags::EXPAND_FILL);
    list = margin->add<VBoxContainer>();
    list->set_separation(separation);
    return scroll;
}

// A label with the value at its right and a slider below it. The value text follows the slider
// and every step goes to `apply`.
HSlider* add_slider_row(Control& parent, const std::string& text, double min, double max, double step,
                        double value, std::function<std::string(double)> format,
                        std::function<void(double)> apply, const Lifetime& owner) {
    // The label and the slider share this block, so they go together. The handler below relies on
    // that, as it holds the label by plain pointer.
    auto* block = parent.add<VBoxContainer>();
    block->set_separation(4);
    auto* row = add_row(*block, text);
    Label* value_label = add_value_label(*row, format(value));
    auto* slider = block->add<HSlider>();
    slider->set_min(min);
    slider->set_max(max);
    slider->set_step(step);
    // Set without a signal and before the handler is connected, so that opening the window does
    // not apply and save a value the player never touched.
    slider->set_value_no_signal(value);
    slider->value_changed.connect(
        owner, [value_label, format = std::move(format), apply = std::move(apply)](double v) {
            value_label->set_text(format(v));
            apply(v);
        });
    return slider;
}

} // namespace

SettingsWindow::SettingsWindow()
    : Window("Configuracoes") {
    set_name("SettingsWindow");
    set_resizable(false);
    set_min_size({ WIDTH, HEIGHT });
    set_size({ WIDTH, HEIGHT });
    // Clicking the window gives it the keyboard, so its Escape and its closer keys reach it.
    set_focus_mode(FocusMode::Click);
    // The close button frees the window; nothing else is kept of it.
    set_hide_on_close(false);
    close_requested.connect(*this, [this] { queue_free(); });
}

// The size is set again after the tabs are filled and before centring, which needs the final size.
// The focus comes last, so the keyboard goes to the window with its content in place.
void SettingsWindow::ready() {
    Window::ready();
    if (!_built) build();
    set_size({ WIDTH, HEIGHT });
    move_to_center();
    grab_focus();
}

void SettingsWindow::build() {
    // Set before the work starts; ready() checks it, so a second call does not add a second set of
    // tabs.
    _built = true;
    auto* margin = add<MarginContainer>();
    margin->set_name("Margin");
    margin->set_margin_all(10);
    auto* tabs = margin->add<TabContainer>();
    tabs->set_name("Tabs");
    build_keys_tab(*tabs);
    build_video_tab(*tabs);
    build_audio_tab(*tabs);
    build_interface_tab(*tabs);
    tabs->set_current_tab(0);
}

void SettingsWindow::build_keys_tab(TabContainer& tabs) {
    auto* page = add_page<VBoxContainer>(tabs, "Atalhos");
    page->set_separation(6);
    VBoxContainer* list = nullptr;
    add_vertical_list(*page, 4, list);

    for (const FixedKeys& f : FIXED_KEYS) {
        auto* row = add_row(*list, f.label);
        auto* keys_label = row->add<Label>(f.keys);
        keys_label->add_theme_color_override("font_color", FIXED_KEYS_COLOR);
    }
    list->add<HSeparator>();

    // refresh_key_button() and restore_default_keys() walk this list, so it must hold just the
    // buttons made by the loop below.
    _key_buttons.clear();
    for (const auto& [action, label] : ACTION_LABELS) {
        auto* row = add_row(*list, label);
        auto* button = row->add<Button>(key_text(settings().key(action)));
        button->set_name(std::string("Key_") + action);
        button->set_custom_minimum_size({ KEY_BUTTON_WIDTH, 0 });
        // The handler and _key_buttons hold the button by reference object and check it before
        // use, so a button that is gone is skipped.
        NodeRef<Button> ref(button);
        std::string name = action;
        button->pressed.connect(*this, [this, name, ref] {
            if (Button* b = ref.get()) start_capture(name, b);
        });
        _key_buttons.emplace_back(action, ref);
    }

    page->add<HSeparator>();
    auto* restore = page->add<Button>("Restaurar padroes de teclas");
    restore->set_name("RestoreKeys");
    restore->pressed.connect(*this, [this] { restore_default_keys(); });
}

void SettingsWindow::build_video_tab(TabContainer& tabs) {
    auto* page = add_page<VBoxContainer>(tabs, "Video");
    page->set_separation(10);
    GameSettings& s = settings();

    auto* fullscreen = add_row(*page, "Tela cheia")->add<CheckBox>();
    fullscreen->set_name("Fullscreen");
    fullscreen->set_pressed_no_signal(rec::b(s.video, "fullscreen", false));
    fullscreen->toggled.connect(*this, [](bool on) { settings().set_fullscreen(on); });

    auto* vsync = add_row(*page, "VSync")->add<OptionButton>();
    vsync->set_name("VSync");
    for (int mode = 0; mode < int(VSYNC_LABELS.size()); ++mode)
        vsync->add_item(VSYNC_LABELS[size_t(mode)], mode);
    // A stored mode outside the label table is pulled to its nearest end: 7 becomes 3 and -2
    // becomes 0. Without a stored mode, 3 is used.
    const int mode = rec::clamp_int(rec::i(s.video, "vsync_mode", 3), 0, int(VSYNC_LABELS.size()) - 1);
    vsync->select(vsync->item_index(mode));
    NodeRef<OptionButton> vsync_ref(vsync);
    // The signal gives a row index while the setting wants a mode number, so the index is turned
    // back into the id given to add_item(). The two stay independent if the rows are ever
    // reordered.
    vsync->item_selected.connect(*this, [vsync_ref](int index) {
        if (OptionButton* o = vsync_ref.get()) settings().set_vsync_mode(o->item_id(index));
    });
    add_hint(*page, "VSync Mailbox entrega frames alinhados com o monitor\nsem travar o FPS. Mude se houver "
                    "tearing ou stutter.");

    auto* monster_fx = add_row(*page, "Desativar efeitos dos ataques dos monstros")->add<CheckBox>();
    monster_fx->set_name("DisableMonsterFx");
    monster_fx->set_pressed_no_signal(rec::b(s.video, "disable_monster_fx", false));
    monster_fx->toggled.connect(*this, [](bool on) { settings().set_disable_monster_fx(on); });
    add_hint(
        *page,
        "Esconde projeteis, ondas e impactos dos monstros\npara economizar FPS em devices mais antigos.");
}

void SettingsWindow::build_audio_tab(TabContainer& tabs) {
    auto* page = add_page<VBoxContainer>(tabs, "Audio");
    page->set_separation(10);
    // One slider per entry: its row label, its key in the audio settings and the percentage shown
    // when that key is not stored.
    struct Volume {
        const char* label;
        const char* key;
        int def;
    };
    static constexpr Volume VOLUMES[] = {
        { "Master", "master_volume", 80 },
        { "Efeitos", "sfx_volume", 100 },
        { "Musica", "music_volume", 70 },
    };
    GameSettings& s = settings();
    for (const Volume& v : VOLUMES) {
        const int percent = rec::whole(rec::i(s.audio, v.key, v.def));
        std::string key = v.key;
        // The slider works in doubles and the setting in whole percents, so both handlers round to
        // the nearest integer; a plain cast would turn 79.9999 into 79.
        auto* slider = add_slider_row(
            *page, v.label, 0, 100, 1, percent,
            [](double x) { return fmt::sprintf("%d%%", int(std::lround(x))); },
            [key](double x) { settings().set_volume(key, int(std::lround(x))); }, *this);
        slider->set_name(std::string("Volume_") + v.key);
    }
    add_hint(
        *page,
        "SFX e Musica serao adicionados em proxima atualizacao.\nO Master ja funciona para o audio existente "
        "(spells, UI futura).");
}

void SettingsWindow::build_interface_tab(TabContainer& tabs) {
    auto* page = add_page<VBoxContainer>(tabs, "Interface");
    VBoxContainer* list = nullptr;
    add_vertical_list(*page, 10, list);
    GameSettings& s = settings();

    // The name goes to the slider that add_slider_row() returns, not to the block around it. With
    // a step of 0.05 from 0.8 to 1.5 this slider has 15 positions.
    add_slider_row(
        *list, "Escala da UI", 0.8, 1.5, 0.05, rec::f(s.ui, "ui_scale", 1.0), percent_text,
        [](double v) { settings().set_ui_scale(v); }, *this)
        ->set_name("UiScale");
    // The stored size is bounded before it becomes the slider's double; the range offered to the
    // player is 10 to 18 in whole pixels.
    add_slider_row(
        *list, "Tamanho da fonte do chat", 10, 18, 1,
        double(rec::clamp_int(rec::i(s.ui, "chat_font_size", 12), -1000, 1000)),
        [](double v) { return fmt::sprintf("%d px", int(std::lround(v))); },
        [](double v) { settings().set_chat_font_size(int(std::lround(v))); }, *this)
        ->set_name("ChatFontSize");
    add_slider_row(
        *list, "Tamanho da hotbar (F1-F12)", 0.8, 1.6, 0.05, rec::f(s.ui, "hotbar_scale", 1.0), percent_text,
        [](double v) { settings().set_hotbar_scale(v); }, *this)
        ->set_name("HotbarScale");
    add_slider_row(
        *list, "Tamanho dos controles touch", 0.8, 2.0, 0.05, rec::f(s.ui, "touch_ui_scale", 1.0),
        percent_text, [](double v) { settings().set_touch_ui_scale(v); }, *this)
        ->set_name("TouchUiScale");
    add_hint(*list, "A escala muda toda a UI. Reabra o chat apos mudar o\ntamanho da fonte para "
                    "aplicar.\n\nA hotbar empurra o "
                    "chat para a direita automaticamente.\n\nControles touch: aumenta junto o joystick "
                    "mobile,\no botao de "
                    "ataque, os botoes do topo (mochila,\natributos, etc) e os botoes de modo de ataque.");
}

// Only opens the capture; the key itself arrives in input(). A click on the "Mochila" button sets
// _remapping to "bag", and the next accepted key is then written to keys["bag"].
void SettingsWindow::start_capture(const std::string& action, Button* button) {
    // One capture at a time: a click on another action's button while one waits does nothing.
    if (!_remapping.empty()) return;
    _remapping = action;
    _remap_btn = button;
    button->set_text(CAPTURE_TEXT);
}

// Serves both outcomes, because the button text is read back from the settings: after a binding it
// shows the new key, after a cancel the old one. A new key must therefore be stored before this is
// called.
void SettingsWindow::end_capture() {
    const std::string action = std::move(_remapping);
    // A moved-from string has no guaranteed content, so it is cleared explicitly; a leftover name
    // would look like a running capture and block the next one.
    _remapping.clear();
    _remap_btn.reset();
    if (!action.empty()) refresh_key_button(action);
}

void SettingsWindow::refresh_key_button(const std::string& action) {
    for (auto& [name, ref] : _key_buttons)
        if (name == action)
            if (Button* b = ref.get()) b->set_text(key_text(settings().key(action)));
}

// Overwrites the actions that have a default and leaves other entries in the key map alone. A
// running capture is dropped without end_capture(), since the loop over all buttons also replaces
// the prompt text.
void SettingsWindow::restore_default_keys() {
    GameSettings& s = settings();
    for (const auto& [action, code] : SettingsData::default_keys())
        s.keys[action] = code;
    s.save();
    _remapping.clear();
    _remap_btn.reset();
    for (auto& [name, ref] : _key_buttons)
        if (Button* b = ref.get()) b->set_text(key_text(s.key(name)));
    events().keybinds_changed.emit();
}

void SettingsWindow::input(InputEvent& e) {
    // A capture takes the next key press wherever the keyboard focus is, before any control or
    // closer sees it: the key being bound is never also acted on. Releases, repeats of a key
    // held from before and all other input leave it waiting.
    if (_remapping.empty() || !is_visible_in_tree() || e.type != InputEvent::Type::Key || !e.pressed ||
        e.echo)
        return;
    // A press the platform cannot name (code 0) would unbind the action; keep waiting.
    if (e.keycode == 0) return;
    // Marked as handled for Escape too, so that the press that cancels a capture does not go on to
    // close the window.
    e.handled = true;
    if (e.keycode != keys::ESCAPE) {
        GameSettings& s = settings();
        // The key is stored and saved before the event goes out, so listeners that read the
        // settings find the new binding. end_capture() comes after the store because it empties
        // _remapping, which is the index used here.
        s.keys[_remapping] = int(e.keycode);
        s.save();
        end_capture();
        events().keybinds_changed.emit();
        return;
    }
    // Escape leaves the binding as it was, so there is nothing to save or announce. It also means
    // that Escape cannot be bound from this window.
    end_capture();
}

} // namespace vandor
