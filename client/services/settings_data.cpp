/*
 * Converts between the settings file's JSON text and the four settings records. overlay() writes
 * over whatever the records hold, so a caller starts from defaults() and a key the file lacks
 * keeps its earlier value. The table of default keys serves both defaults() and the migration of
 * old files.
 */
#include "client/services/settings_data.hpp"

#include <SDL2/SDL_keycode.h>
#include <climits>

namespace vandor {

using namespace engine;

namespace {

// Actions added after the flat file's time; a file holding `interact` but none of these
// predates them.
constexpr const char* WINDOW_KEYS[] = { "attrs", "char_swap", "spells", "settings" };

// Gives 0, the code for no key, when the action is not in the table.
int default_key(std::string_view action) {
    for (const auto& [name, code] : SettingsData::default_keys())
        if (name == action) return code;
    return 0;
}

} // namespace

const std::vector<std::pair<std::string, int>>& SettingsData::default_keys() {
    static const std::vector<std::pair<std::string, int>> keys {
        { "attack", SDLK_SPACE }, { "spell_1", SDLK_z },   { "spell_2", SDLK_x }, { "spell_3", SDLK_c },
        { "pickup", SDLK_f },     { "interact", SDLK_e },  { "bag", SDLK_b },     { "chat", SDLK_RETURN },
        { "attrs", SDLK_i },      { "char_swap", SDLK_t }, { "spells", SDLK_k },  { "settings", SDLK_u },
    };
    return keys;
}

SettingsData SettingsData::defaults() {
    SettingsData d;
    for (const auto& [name, code] : default_keys())
        d.keys[name] = code;
    d.video["fullscreen"] = false;
    d.video["vsync_mode"] = 3;
    d.video["disable_monster_fx"] = false;
    d.audio["master_volume"] = 80;
    d.audio["sfx_volume"] = 100;
    d.audio["music_volume"] = 70;
    d.ui["ui_scale"] = 1.0;
    d.ui["chat_font_size"] = 12;
    d.ui["hotbar_scale"] = 1.0;
    d.ui["touch_ui_scale"] = 1.0;
    return d;
}

bool SettingsData::overlay(std::string_view text) {
    // Unusable text gives false, the same answer as a good file that needs no rewriting, so the
    // caller cannot tell the two apart by the result.
    std::optional<Record> parsed = engine::parse_record_bounded(text, MAX_DEPTH);
    if (!parsed || !parsed->is_object()) return false;
    const Record& root = *parsed;

    // Our own fields may have been replaced by a caller with something else; start them over.
    for (Record* r : { &keys, &video, &audio, &ui })
        if (!r->is_object()) *r = Record::object();

    // One section name is enough: a file holding just "audio" is read as sections. With none of
    // the four, the root itself is the map of actions.
    const bool sectioned =
        rec::has(root, "keys") || rec::has(root, "video") || rec::has(root, "audio") || rec::has(root, "ui");
    const Record& saved = sectioned ? rec::obj(root, "keys") : root;
    // The fallback of 0 means no key.
    for (const auto& [action, code] : saved.items())
        keys[action] = rec::whole(rec::as_i(code, 0));
    if (sectioned) {
        // Video and ui values keep the type the file gave them, while audio values are turned into
        // whole numbers below.
        for (const auto& [k, v] : rec::obj(root, "video").items())
            video[k] = v;
        for (const auto& [k, v] : rec::obj(root, "ui").items())
            ui[k] = v;
        for (const auto& [k, v] : rec::obj(root, "audio").items())
            audio[k] = rec::whole(rec::as_i(v, 0));
    }

    // Looked up in the file's own record and not in `keys`, which may already hold these actions
    // from the defaults.
    bool has_window_key = false;
    for (const char* k : WINDOW_KEYS)
        has_window_key = has_window_key || rec::has(saved, k);
    // For example, {"attack": 120, "interact": 102} keeps its attack key, but interact goes back
    // to E and the four window actions get their defaults.
    if (!rec::has(saved, "interact") || has_window_key) return false;
    // Must follow the copy loop above, which has just stored the file's own interact code.
    for (const char* k : { "interact", "attrs", "char_swap", "spells", "settings" })
        keys[k] = default_key(k);
    return true;
}

// The section names are written even for empty records, so the text is read back as the sectioned
// form. After a migration it also holds the window keys, so the next read does not migrate again.
std::string SettingsData::to_text() const {
    Record root = Record::object();
    root["keys"] = keys;
    root["video"] = video;
    root["audio"] = audio;
    root["ui"] = ui;
    return to_json(root);
}

} // namespace vandor
