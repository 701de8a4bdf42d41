#pragma once
// The screen the game's scenes are laid out for: landscape 480 x 270 points,
// a point 0.01 units. The HUD, the screen-edge anchors, the scene transition
// and the map's pan and zoom fit themselves from it to the real screen; the
// data builder lays the windows out in it and scripts/run opens the player at
// it (reading the two numbers here).
#include <cstdint>

namespace game
{

inline constexpr int32_t kDesignScreenWidth = 480;
inline constexpr int32_t kDesignScreenHeight = 270;
// The same in world units, at 100 points to the unit (4.8 x 2.7).
inline constexpr float kDesignViewWidth = float(kDesignScreenWidth) / 100.0f;
inline constexpr float kDesignViewHeight = float(kDesignScreenHeight) / 100.0f;

} // namespace game
