#pragma once
// TavroEngine.Random: the engine's shared pseudo-random numbers (one state
// for every caller, main thread only).
#include "managed/engine/math/Vector2.h"

namespace TavroEngine
{

class Random final : public pravik::Object
{
    PRAVIK_OBJECT(Random, pravik::Object)
public:
    // Any value between the bounds, both included, in either order.
    static float Range(float min, float max);
    // [min, max) for min < max, (max, min] for min > max, min when equal.
    static int32_t Range(int32_t min, int32_t max);
    static int32_t RandomRangeInt(int32_t min, int32_t max);
    // A point of the unit disc.
    static Vector2 get_pointInUnitCircle();
    static void GetRandomUnitCircle(Vector2& output);
};

} // namespace TavroEngine
