#pragma once
// FloatingText: a pooled word or number shown over the board (gold gained,
// a price): it rises 0.12 in 0.2 s, fades out over 0.5 s and returns itself
// to the effects pool. It runs on unscaled time, so it plays while the game
// is paused.
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class Transform;
}

namespace game
{

class px2dTextMesh;

class FloatingText final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(FloatingText, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kPoolName = "Effects";
    static constexpr const char* kAnimateRoutine = "Animate";
    static constexpr float kRise = 0.12f, kRiseSeconds = 0.2f, kFadeSeconds = 0.5f;

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    void Show(System::String* text, float x, float y, float r, float g, float b, float a);
    pravik::Routine Animate();

    TavroEngine::Transform* cachedTransform; // from the prefab; the object's own when empty
    px2dTextMesh* label;
};

} // namespace game
