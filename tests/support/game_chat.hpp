#pragma once
// For end-to-end tests of the chat: a line typed into the game's chat input and sent as the
// player would, and whether a tab's history holds a text.

#include "client/scenes/game/game.hpp"
#include "client/scenes/ui/chat/chat_tabs.hpp"
#include "client/scenes/ui/hud/game_ui.hpp"
#include "engine/ui/line_edit.hpp"
#include "support/hud_probes.hpp"
#include "support/running_app.hpp"
#include "support/world_probe.hpp"

#include <string>

namespace testkit {

inline vandor::GameUI* game_ui(RunningApp& run) {
    return vandor::WorldProbe(run.scene<vandor::Game>()->world()).game_ui();
}

// Opens the chat, types the line and submits it, a frame on either side.
inline void say_in_chat(RunningApp& run, const std::string& text) {
    vandor::GameUI* ui = game_ui(run);
    vandor::GameUIProbe::open_chat(*ui);
    run.app->frame(1.0 / 60.0);
    ui->chat_input()->set_text(text);
    vandor::GameUIProbe::on_chat_submitted(*ui, ui->chat_input()->text());
    run.app->frame(1.0 / 60.0);
}

inline bool tab_holds(const vandor::ChatTabs& tabs, const std::string& key, const std::string& part) {
    for (const std::string& l : tabs.history(key))
        if (l.find(part) != std::string::npos) return true;
    return false;
}

} // namespace testkit
