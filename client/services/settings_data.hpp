#pragma once
// The four settings records and the settings file's text: reading the four-section form and the
// older flat form of action -> key code, the migration of files from before the window keys,
// and writing. No file access and no side effects here, so every path can be tested directly.

#include "engine/core/record.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vandor {

using engine::Record;

struct SettingsData {
    // Actions and their default key codes (SDL key codes), in their order.
    static const std::vector<std::pair<std::string, int>>& default_keys();

    Record keys = Record::object();  // action -> key code; 0 means no key
    Record video = Record::object(); // fullscreen, vsync_mode, disable_monster_fx
    Record audio = Record::object(); // master_volume, sfx_volume, music_volume (percent)
    Record ui = Record::object();    // ui_scale, chat_font_size, hotbar_scale, touch_ui_scale

    // The records at their defaults.
    static SettingsData defaults();

    // Overlays what a settings file holds. Broken text or anything but a JSON object changes
    // nothing. Values are taken as they stand (no clamping); unknown keys are kept. Returns
    // true when the file is from before the window keys and must be written again at once.
    bool overlay(std::string_view text);

    // The file's text: one JSON object {keys, video, audio, ui} on one line.
    std::string to_text() const;

    // Deepest nesting accepted from the file (values are copied, and copies recurse).
    static constexpr int MAX_DEPTH = 64;
};

} // namespace vandor
