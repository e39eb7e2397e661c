/*
 * Keeps the player's settings in records and passes them on to the window and the audio server. A
 * setter stores a bounded value, applies it where there is something to apply here, and writes the
 * whole set to disk; the hotbar and touch scales are announced through events instead. start()
 * rebuilds everything from defaults and file, using the same apply methods as the setters.
 */
#include "client/services/game_settings.hpp"

#include "client/services/events.hpp"
#include "engine/audio/audio_server.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/window.hpp"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vandor {

using namespace engine;

GameSettings::GameSettings(Events& events)
    : SettingsData(SettingsData::defaults())
    , _events(events) {}

void GameSettings::start() {
    // Assigns only the base part, so the records go back to their defaults while _events is
    // untouched; load() then overlays the file on them.
    static_cast<SettingsData&>(*this) = SettingsData::defaults();
    load();
    apply_video();
    apply_audio();
    apply_ui_scale();
}

// A missing or oversized file leaves the current records alone. The file is written back only when
// overlay() returns true.
void GameSettings::load() {
    std::optional<std::string> text = files::read_text(PATH);
    if (!text || text->size() > MAX_FILE_BYTES) return;
    if (overlay(*text)) save();
}

void GameSettings::save() {
    // A file that cannot be written loses the change silently; it stays in force for the run.
    files::write_text(PATH, to_text());
}

int GameSettings::key(std::string_view action) const { return rec::whole(rec::i(keys, action, 0)); }

void GameSettings::set_fullscreen(bool on) {
    video["fullscreen"] = on;
    apply_video();
    save();
}

// Out-of-range modes move to the nearest end, so 7 is stored as 3. apply_video() sets the
// fullscreen state again along with the mode.
void GameSettings::set_vsync_mode(int mode) {
    video["vsync_mode"] = std::clamp(mode, 0, 3);
    apply_video();
    save();
}

// Nothing is applied or announced here; the new value is just there for whoever reads the record
// next.
void GameSettings::set_disable_monster_fx(bool on) {
    video["disable_monster_fx"] = on;
    save();
}

void GameSettings::set_volume(const std::string& bus, int percent) {
    audio[bus] = std::clamp(percent, 0, 100);
    apply_audio();
    save();
}

namespace {

// NaN would slip through std::clamp; it takes the lower bound.
double clamp_real(double v, double lo, double hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); }

} // namespace

void GameSettings::set_ui_scale(double value) {
    ui["ui_scale"] = clamp_real(value, 0.8, 1.5);
    apply_ui_scale();
    save();
}

void GameSettings::set_chat_font_size(int value) {
    ui["chat_font_size"] = std::clamp(value, 10, 18);
    save();
}

void GameSettings::set_hotbar_scale(double value) {
    const double scale = clamp_real(value, 0.8, 1.6);
    ui["hotbar_scale"] = scale;
    // Stored and saved before the signal, so a listener that reads the settings already finds the
    // new scale. The signal carries the clamped value: 5.0 arrives as 1.6.
    save();
    _events.hotbar_scale_changed.emit(scale);
}

void GameSettings::set_touch_ui_scale(double value) {
    const double scale = clamp_real(value, 0.8, 2.0);
    ui["touch_ui_scale"] = scale;
    save();
    _events.touch_ui_scale_changed.emit(scale);
}

void GameSettings::apply_video() const {
    window::set_fullscreen(rec::b(video, "fullscreen", false));
    window::set_present_mode(window::present_mode_from_int(rec::whole(rec::i(video, "vsync_mode", 3))));
}

void GameSettings::apply_audio() const {
    struct Bus {
        const char* name;
        const char* key;
        int def;
    };
    static constexpr Bus buses[] = { { AudioServer::MASTER, "master_volume", 80 },
                                     { AudioServer::SFX, "sfx_volume", 100 },
                                     { AudioServer::MUSIC, "music_volume", 70 } };
    AudioServer& server = audio_server();
    for (const Bus& b : buses) {
        const int bus = server.bus_index(b.name);
        // A bus that the server does not have is skipped, and the others still get their volume.
        if (bus < 0) continue;
        const int64_t percent = rec::i(audio, b.key, b.def);
        // Zero has no finite decibel value, so silence is done by muting.
        if (percent <= 0) {
            server.set_bus_mute(bus, true); // the volume stays where it was
            continue;
        }
        server.set_bus_mute(bus, false);
        // Percent is a linear gain turned into decibels: 100 gives 0 dB, 80 about -1.9 dB and 50
        // about -6 dB.
        server.set_bus_volume_db(bus, float(20.0 * std::log10(double(percent) / 100.0)));
    }
}

void GameSettings::apply_ui_scale() const { window::set_content_scale(float(rec::f(ui, "ui_scale", 1.0))); }

} // namespace vandor
