/*
 * Swaps a downloaded content pack in at start, mounts it and keeps its version in a small state
 * file. The pack and its recorded version change together: promotion moves the pending version to
 * active, and a failed mount clears it. Version queries read that file first and fall back to the
 * baseline shipped with the content. The update checker is added separately, when the node enters
 * the tree.
 */
#include "client/services/bootstrap.hpp"

#include "client/scenes/bootstrap/update_checker.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/config_file.hpp"
#include "engine/platform/files.hpp"
#include "engine/platform/os.hpp"

#include <filesystem>
#include <fmt/printf.h>
#include <system_error>

#ifndef VANDOR_CDN_BASE
#define VANDOR_CDN_BASE "https://updates.vandor.invalid/android"
#endif

namespace vandor {
namespace {

// One value for the whole process; set_cdn_base affects the addresses built after it.
std::string g_cdn_base = VANDOR_CDN_BASE;

std::string cfg_text(const engine::ConfigFile& cfg, const char* key) {
    return engine::rec::as_s(cfg.get_value("pck", key, ""));
}

} // namespace

Bootstrap::Bootstrap()
    : engine::Node("Bootstrap") {}

bool Bootstrap::is_android() { return engine::os::is_android(); }

std::string Bootstrap::cdn_base() { return g_cdn_base; }
void Bootstrap::set_cdn_base(std::string base) { g_cdn_base = std::move(base); }

void Bootstrap::start_step() {
    if (!is_android()) return;
    auto active = engine::files::os_path(ACTIVE_PCK);
    auto pending = engine::files::os_path(PENDING_PCK);
    if (!active || !pending) return; // no user folder: the built-in content is used

    // With an error_code these filesystem calls report failure through it instead of throwing, and
    // exists answers false on an error.
    std::error_code ec;
    // The pending file only ever appears once its download was verified (it is downloaded
    // under another name and renamed), so whatever is found here is complete.
    if (std::filesystem::exists(*pending, ec)) {
        std::filesystem::remove(*active, ec);
        std::filesystem::rename(*pending, *active, ec);
        promote_version();
        engine::log::print("[Bootstrap] PCK pending promovido para active");
    }
    if (std::filesystem::exists(*active, ec)) {
        if (engine::files::mount_pack(*active)) {
            engine::log::print(
                fmt::sprintf("[Bootstrap] PCK de conteúdo montado: %s (v%s)", ACTIVE_PCK, active_version()));
        } else {
            engine::log::warn(fmt::sprintf(
                "[Bootstrap] falha ao montar %s — descartando, usando baseline do APK", ACTIVE_PCK));
            // Dropping the file keeps the next start from trying the same pack again, and clearing
            // its version makes active_version answer with the baseline.
            std::filesystem::remove(*active, ec);
            clear_active_version();
        }
    }
}

void Bootstrap::promote_version() {
    engine::ConfigFile cfg;
    cfg.load(STATE_CFG);
    std::string pending = cfg_text(cfg, "pending_version");
    // Without a recorded pending version the active one is kept rather than overwritten with empty
    // text.
    if (!pending.empty()) cfg.set_value("pck", "active_version", pending);
    // Emptied so that a later promotion cannot take this version a second time.
    cfg.set_value("pck", "pending_version", "");
    cfg.save(STATE_CFG);
}

void Bootstrap::clear_active_version() {
    engine::ConfigFile cfg;
    cfg.load(STATE_CFG);
    cfg.set_value("pck", "active_version", "");
    cfg.save(STATE_CFG);
}

// Reads the files anew on each call, so a promotion shows at once. The result is empty when
// neither source gives a version.
std::string Bootstrap::active_version() {
    engine::ConfigFile cfg;
    if (cfg.load(STATE_CFG)) {
        std::string v = cfg_text(cfg, "active_version");
        if (!v.empty()) return v;
    }
    auto text = engine::files::read_text(BASELINE_FILE);
    if (!text) return {};
    auto doc = engine::parse_record(*text);
    if (!doc || !doc->is_object()) return {};
    const auto& v = (*doc)["pck_version"];
    // The version is text; a number written without quotes still names a version.
    if (v.is_string()) return v.get<std::string>();
    // A baseline holding the number 7 gives the text "7"; any type other than text or number gives
    // an empty version.
    if (v.is_number()) return v.dump();
    return {};
}

void Bootstrap::enter_tree() {
    // Entering the tree again while the checker lives must not add a second one.
    if (!is_android() || _checker) return;
    auto checker = std::make_unique<UpdateChecker>();
    checker->set_name("UpdateChecker");
    _checker.reset(static_cast<UpdateChecker*>(add_child(std::move(checker))));
}

UpdateChecker* Bootstrap::get_checker() const { return _checker.get(); }

} // namespace vandor
