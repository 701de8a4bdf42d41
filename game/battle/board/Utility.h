#pragma once
// Utility: the small vector turns the battle's effects and units share.
#include <cmath>

#include "managed/engine/math/Vector2.h"

namespace game
{

struct Utility
{
    // Counter-clockwise by the angle in degrees (single precision, as the
    // callers' tables expect).
    static TavroEngine::Vector2 RotateVector(TavroEngine::Vector2 v, float degrees)
    {
        return RotateVectorRadians(v, degrees * 0.017453292f);
    }
    static TavroEngine::Vector2 RotateVectorRadians(TavroEngine::Vector2 v, float radians)
    {
        const float c = std::cos(radians), s = std::sin(radians);
        return TavroEngine::Vector2(v.x * c - v.y * s, v.x * s + v.y * c);
    }
};

} // namespace game
