#pragma once

// Constants shared by the math value types. Values are written as the float
// literals the engine uses, so results do not depend on a double detour.
inline constexpr float kPI = 3.14159265358979323846f;
inline constexpr float kTwoPI = 6.2831855f;
inline constexpr float kDeg2Rad = kPI / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPI;
