#pragma once
// The music of the streamed world's floors.

#include <string>

namespace vandor {

inline constexpr double MUSIC_FADE_IN = 1.5; // seconds

// The music track of a world floor; empty for a floor without one.
std::string floor_music(int floor_);
// Plays the floor's track, faded in; on a floor without one the music that plays goes on.
void play_floor_music(int floor_);

} // namespace vandor
