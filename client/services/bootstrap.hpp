#pragma once
// Bootstrap: the content-pack start step. On Android it promotes the pack that an earlier run
// downloaded and verified, mounts the active pack over the built-in content, and owns the update
// check (a child named "UpdateChecker") for the whole run. Elsewhere it does nothing at all.

#include "engine/core/node.hpp"

#include <string>

namespace vandor {

class UpdateChecker;

class Bootstrap : public engine::Node {
public:
    static constexpr const char* ACTIVE_PCK = "user://vandor.zip";
    static constexpr const char* PENDING_PCK = "user://vandor_pending.zip";
    static constexpr const char* STATE_CFG = "user://update_state.cfg";
    static constexpr const char* BASELINE_FILE = "res://data/_pck_baseline.json";

    Bootstrap();

    static bool is_android();
    // Runs the promotion and the mount; call before anything reads content.
    static void start_step();
    // The version of the content in use: the recorded active version, else the baseline's.
    static std::string active_version();

    // The update service's base address; a build setting, replaceable by tests.
    static std::string cdn_base();
    static void set_cdn_base(std::string base);
    static std::string cdn_version_url() { return cdn_base() + "/version.json"; }

    UpdateChecker* get_checker() const;

protected:
    void enter_tree() override;

private:
    static void promote_version();
    static void clear_active_version();

    engine::NodeRef<UpdateChecker> _checker;
};

} // namespace vandor
