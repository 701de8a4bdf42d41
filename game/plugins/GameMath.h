#pragma once
// The turns the game's motion and drawing code measures angles by, in single
// precision as its tables are written.
#include <cmath>

namespace game
{

inline constexpr float kPi = 3.14159265f;
inline constexpr float kHalfPi = kPi / 2.0f;
inline constexpr float kTwoPi = 2.0f * kPi;

// std::sin, with the sine of a zero angle (that zero, of either sign) given
// without the call: an ease's step of no time asks for it.
inline float Sine(float angle)
{
    return angle == 0.0f ? angle : std::sin(angle);
}

} // namespace game
