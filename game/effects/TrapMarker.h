#pragma once
// TrapMarker: a ring of flickering sparks around a trap while the trap's
// status timer runs; it goes when the trap is gone or the timer is out.
// Each spark flashes a few frames at an angle kept apart from the others
// where it can be, rests, and flashes again.
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"

namespace game
{

class Trap;
class px2dBaseSprite;

class TrapMarker final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TrapMarker, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kSparkFramePrefix = "trap_spark_";
    static constexpr const char* kSparkRoutine = "RunSpark";
    static constexpr int32_t kAngleTries = 15;
    static constexpr float kFrameSeconds = 0.06f;

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    void Attach(Trap* target);
    void Start();
    void Update();
    float PickAngle();
    pravik::Routine RunSpark(int32_t index);

    pravik::Array<px2dBaseSprite*>* sparks;
    pravik::Array<float>* sparkAngles; // radians, one per spark
    Trap* trap;
};

} // namespace game
