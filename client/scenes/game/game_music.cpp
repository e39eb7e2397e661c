// The music of the world's floors (game_music.hpp).
#include "client/scenes/game/game_music.hpp"

#include "client/services/services.hpp"
#include "client/services/sound_manager.hpp"

namespace vandor {

// Floors pair up on a track: -2 and -1 give the same name, as do 0 and 1.
std::string floor_music(int floor_) {
    switch (floor_) {
    case -2:
    case -1:
        return "Echoes_of_the_Deep";
    case 0:
    case 1:
        return "Where_the_River_Bends";
    default:
        return "";
    }
}

// Floor 2, for example, gets an empty name and returns before the sound manager is asked for
// anything.
void play_floor_music(int floor_) {
    const std::string track = floor_music(floor_);
    if (track.empty()) return;
    sound().play_music(track, MUSIC_FADE_IN);
}

} // namespace vandor
