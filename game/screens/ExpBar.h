#pragma once
// ExpBar: the animated experience bar: a marker that moves with the
// progress (0 to 1) over four endlessly scrolling layers, and texts holding
// the experience within the level and the level's total. It rises into
// place when it starts and fills toward a new target at half the bar a
// second.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine
{
class Transform;
}

namespace game
{

class px2dTextMesh;

class ExpBar final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(ExpBar, TavroEngine::PravikBehaviour)
public:
    static constexpr float kMarkerLeft = -1.79f; // at progress 0
    static constexpr float kMarkerSpan = 1.19f;  // from progress 0 to 1
    static constexpr float kMarkerY = 0.08f;
    static constexpr float kMarkerZ = -0.01f;
    static constexpr float kRise = 0.2f;
    static constexpr float kRiseSeconds = 1.0f;
    static constexpr float kSecondsPerBar = 2.0f;
    static constexpr const char* kCountPattern = "{0} / {1}";
    static constexpr const char* kRiseRoutine = "RiseIn";
    static constexpr const char* kFillRoutine = "Fill";

    void Ctor();

    void Start();
    void Update();

    void SetTarget(float value);
    void SetProgress(float value);
    void SetTotal(int32_t value) { total = value; }
    void SetCount(int32_t value);
    void SetTextsVisible(bool visible);
    // Whether a fill started by SetTarget still runs.
    bool IsFilling() { return fillsRunning > 0; }

    pravik::Routine RiseIn();
    pravik::Routine Fill();

    TavroEngine::Transform* body;
    TavroEngine::Transform* marker;
    TavroEngine::Transform* layer1;
    TavroEngine::Transform* layer2;
    TavroEngine::Transform* layer3;
    TavroEngine::Transform* layer4;
    pravik::Array<px2dTextMesh*>* texts;
    float layerSpeed1; // units a second
    float layerSpeed2;
    float layerSpeed3;
    float layerSpeed4;
    float progress;
    float target;
    float wrapWidth; // a layer jumps back by half of it
    int32_t total;
    int32_t fillsRunning; // a second fill runs beside the first
};

} // namespace game
