#pragma once
// TargetMarker: two counter-rotating rings over a trap a player spell acts
// on; it goes when the trap is gone or the spell's factor on it is back to
// exactly 1.
#include "managed/engine/core/PravikBehaviour.h"

namespace TavroEngine
{
class Transform;
}

namespace game
{

class Trap;

class TargetMarker final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TargetMarker, TavroEngine::PravikBehaviour)
public:
    static constexpr float kRingDegreesPerSecond = 200.0f;

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }
    void Attach(Trap* trap);
    void Update();

    TavroEngine::Transform* innerRing;
    TavroEngine::Transform* outerRing;
    Trap* target;
};

} // namespace game
