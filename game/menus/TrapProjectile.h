#pragma once
// TrapProjectile: the projectile component of the trap projectile prefabs,
// as a launching trap sets it up: its damage, marker, acceleration and start
// speed, and the launch. Flight and hits belong to the projectile kinds.
#include <cstdint>

#include "managed/engine/core/Component.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector2.h"

namespace game
{

class TrapProjectile : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(TrapProjectile, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // The collider of the trap's mount (its own hits ignore it), the trap
    // kind it reports as its source, where it starts and where it flies.
    virtual void Launch(TavroEngine::Component* mount, int32_t source, TavroEngine::Vector2 start,
                        TavroEngine::Vector2 flight);

    float damage;
    int32_t marker; // 3 or 0
    float acceleration;
    float startSpeed;
    TavroEngine::Component* mountCollider;
    int32_t sourceKind;
    TavroEngine::Vector2 heading;
    int32_t targetSide; // the side a unit's projectile hits
};

} // namespace game
