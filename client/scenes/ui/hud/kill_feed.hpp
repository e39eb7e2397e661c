#pragma once
// KillFeed: the short column at the top right that announces player-versus-player kills, one line
// "%s matou %s" each, the oldest on top. At most KILL_FEED_MAX lines show: a new one pushes the
// oldest out at once. Each line stays KILL_FEED_DURATION seconds, fades over KILL_FEED_FADE and
// is freed; its tween runs on game time, so lines stand still while the game's time is frozen.
// It lets the pointer through to the world.

#include "engine/ui/box_container.hpp"

#include <string>

namespace vandor {

class KillFeed : public engine::VBoxContainer {
public:
    static constexpr int KILL_FEED_MAX = 5;
    static constexpr double KILL_FEED_DURATION = 5.0;
    static constexpr double KILL_FEED_FADE = 0.5;

    KillFeed();

    void push(const std::string& killer, const std::string& victim);
    // The lines shown now, oldest first (those being freed left out).
    std::vector<std::string> lines() const;
};

} // namespace vandor
