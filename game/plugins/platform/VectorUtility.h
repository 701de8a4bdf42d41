#pragma once
// Rotation of a 2-D vector, counter-clockwise for a positive angle in
// degrees; the texture rotation steps through the source with it.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/math/Vector2.h"

namespace game
{

class VectorUtility final : public pravik::Object
{
    PRAVIK_OBJECT(VectorUtility, pravik::Object)
public:
    static constexpr float kDegreesToRadians = 0.017453292f;

    static TavroEngine::Vector2 Rotate(TavroEngine::Vector2 v, float angleDegrees);
};

} // namespace game
