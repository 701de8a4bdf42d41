#pragma once
// DungeonDecorator: the board's pooled visual effects, as the traps call
// them: the dust of a new building and the mark of a disabled trap. Both do
// nothing while the scene has no decorator; the effect families come with
// the effects hub.
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class Trap;

class DungeonDecorator : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(DungeonDecorator, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // 10 to 14 dust particles around the point.
    virtual void SpawnBuildDust(float x, float y);
    // The disabled-trap effect, attached to the trap.
    virtual void ShowDisabledEffect(Trap* trap);

    static DungeonDecorator* Instance;
};

} // namespace game
