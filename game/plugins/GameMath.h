#pragma once
// The turns the game's motion and drawing code measures angles by, in single
// precision as its tables are written.

namespace game
{

inline constexpr float kPi = 3.14159265f;
inline constexpr float kHalfPi = kPi / 2.0f;
inline constexpr float kTwoPi = 2.0f * kPi;

} // namespace game
