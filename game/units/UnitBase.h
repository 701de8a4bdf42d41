#pragma once
// UnitBase: what every damageable board object answers, whether it walks
// (Unit) or stands as a part of a structure that takes the hits for it: the
// damage operation, the death test, the hit points and the height. The base
// has no state and takes no harm; its subclasses decide what a hit does.
#include <cstdint>

#include "game/board/GameBehaviour.h"

namespace game
{

class UnitBase : public GameBehaviour
{
    PRAVIK_OBJECT(UnitBase, GameBehaviour)
public:
    void Ctor() { GameBehaviour::Ctor(); }

    // Damage types: 0 physical, 1 magic, 2 and 3 plain, 4 physical that also
    // bursts a corpse. Hit kinds: 0 direct, 1 periodic, others silent. Source
    // ids: -1 none, 0-999 traps, unit kind + 2000 units. True when the object
    // is dead afterwards.
    virtual bool TakeDamage(int32_t damageType, int32_t hitKind, int32_t sourceId, float amount);
    virtual bool get_IsDead() { return false; }
    virtual float get_HP() { return 0.0f; }
    virtual void set_HP(float) {}
    virtual float get_Height() { return 0.0f; }
    virtual void set_Height(float) {}
};

} // namespace game
