#pragma once
// GameSettings: the player's key bindings and video, audio and interface settings for the
// whole run. start() reads user://settings.json over the defaults and applies the window mode,
// the presentation mode, the three bus volumes and the interface scale. Every setter clamps
// what it sets, applies it and saves at once; nothing is saved at exit, and a first start
// writes no file until something changes. Saving goes through a temporary file and a rename,
// so a crash mid-write leaves the previous file whole.

#include "client/services/settings_data.hpp"

#include <string>
#include <string_view>

namespace vandor {

class Events;

class GameSettings : public SettingsData {
public:
    static constexpr const char* PATH = "user://settings.json";
    // Larger files are not read: the defaults stay.
    static constexpr size_t MAX_FILE_BYTES = 1 << 20;

    // The scale setters raise their signals on this bus.
    explicit GameSettings(Events& events);

    // Defaults, then the file, then video, audio and interface scale applied in that order.
    void start();
    // Overlays the file onto the current records (migrating and saving an old one).
    void load();
    void save();

    // The key code bound to an action; 0 when it has none.
    int key(std::string_view action) const;

    void set_fullscreen(bool on);
    void set_vsync_mode(int mode);
    void set_disable_monster_fx(bool on);
    // bus names the audio key: "master_volume", "sfx_volume" or "music_volume".
    void set_volume(const std::string& bus, int percent);
    void set_ui_scale(double value);
    void set_chat_font_size(int value);
    void set_hotbar_scale(double value);
    void set_touch_ui_scale(double value);

    void apply_video() const;
    void apply_audio() const;
    void apply_ui_scale() const;

private:
    Events& _events;
};

} // namespace vandor
