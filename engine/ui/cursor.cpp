/*
 * Maps pointer shapes to SDL system cursors and applies one only when the requested shape differs
 * from the remembered one. The request is stored before SDL is consulted, so shape() reports the
 * last one asked for whether or not a cursor was set.
 */
#include "engine/ui/cursor.hpp"

#include <SDL2/SDL.h>
#include <array>

namespace engine::cursor {

namespace {
CursorShape g_shape { CursorShape::Arrow };

SDL_SystemCursor to_sdl(CursorShape s) {
    switch (s) {
    case CursorShape::IBeam:
        return SDL_SYSTEM_CURSOR_IBEAM;
    case CursorShape::PointingHand:
        return SDL_SYSTEM_CURSOR_HAND;
    case CursorShape::Move:
        return SDL_SYSTEM_CURSOR_SIZEALL;
    case CursorShape::ResizeH:
        return SDL_SYSTEM_CURSOR_SIZEWE;
    case CursorShape::ResizeV:
        return SDL_SYSTEM_CURSOR_SIZENS;
    case CursorShape::ResizeDiag:
        return SDL_SYSTEM_CURSOR_SIZENWSE;
    case CursorShape::Forbidden:
        return SDL_SYSTEM_CURSOR_NO;
    case CursorShape::Wait:
        return SDL_SYSTEM_CURSOR_WAIT;
    case CursorShape::Arrow:
        break;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}
} // namespace

void set_shape(CursorShape s) {
    if (s == g_shape) return;
    g_shape = s;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    // System cursors are made once and kept for the program's life, as SDL expects.
    static std::array<SDL_Cursor*, SDL_NUM_SYSTEM_CURSORS> cache {};
    SDL_SystemCursor id = to_sdl(s);
    // The SDL id doubles as the array index. A failed creation leaves the slot null, so the
    // current cursor stays and a later change to this shape tries again.
    if (!cache[id]) cache[id] = SDL_CreateSystemCursor(id);
    if (cache[id]) SDL_SetCursor(cache[id]);
}

CursorShape shape() { return g_shape; }

} // namespace engine::cursor
