#include "game/plugins/platform/VectorUtility.h"

#include <cmath>

namespace game
{

namespace
{
pravik::MethodInfo kVectorUtilityMethods[] = {
    PRAVIK_METHOD(VectorUtility, Rotate, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(VectorUtility,
                    {.image = kGameImage, .name = "VectorUtility", .methods = kVectorUtilityMethods});

TavroEngine::Vector2 VectorUtility::Rotate(TavroEngine::Vector2 v, float angleDegrees)
{
    // Single-precision angle and products, as the rotation's callers expect
    // its rounding; the trigonometry itself in double, narrowed once.
    float radians = angleDegrees * kDegreesToRadians;
    float cosine = static_cast<float>(std::cos(static_cast<double>(radians)));
    float sine = static_cast<float>(std::sin(static_cast<double>(radians)));
    return TavroEngine::Vector2{v.x * cosine - v.y * sine, v.y * cosine + v.x * sine};
}

} // namespace game
