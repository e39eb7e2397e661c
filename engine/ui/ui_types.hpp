#pragma once
// Small enums and flags shared by the controls.

#include "engine/render/align.hpp"

#include <cstdint>

namespace engine {

enum class Side : uint8_t { Left = 0, Top = 1, Right = 2, Bottom = 3 };
enum class Corner : uint8_t { TopLeft = 0, TopRight = 1, BottomRight = 2, BottomLeft = 3 };

enum class LayoutPreset : uint8_t {
    TopLeft,
    TopRight,
    BottomLeft,
    BottomRight,
    CenterLeft,
    CenterTop,
    CenterRight,
    CenterBottom,
    Center,
    LeftWide,
    TopWide,
    RightWide,
    BottomWide,
    VCenterWide,
    HCenterWide,
    FullRect,
};

enum class GrowDirection : uint8_t { Begin, End, Both };

// Stop: the control takes pointer events. Pass: it sees them and lets them go on to the
// controls below and the world. Ignore: it is invisible to the pointer.
enum class MouseFilter : uint8_t { Stop, Pass, Ignore };

// Click: focus by pointer only. All: by pointer and by Tab.
enum class FocusMode : uint8_t { None, Click, All };

enum class CursorShape : uint8_t {
    Arrow,
    IBeam,
    PointingHand,
    Move,
    ResizeH,
    ResizeV,
    ResizeDiag,
    Forbidden,
    Wait
};

namespace SizeFlags {
constexpr int SHRINK_BEGIN = 0;
constexpr int FILL = 1;
constexpr int EXPAND = 2;
constexpr int EXPAND_FILL = 3;
constexpr int SHRINK_CENTER = 4;
constexpr int SHRINK_END = 8;
} // namespace SizeFlags

} // namespace engine
