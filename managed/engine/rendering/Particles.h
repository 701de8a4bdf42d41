#pragma once
// TavroEngine.ParticleSystem and the two legacy particle components,
// TavroEngine.ParticleEmitter and TavroEngine.ParticleAnimator. State lives
// in the engine's particle components; the natives act on one system, the
// managed side adds the walk over the child objects' systems for Clear and
// IsAlive.
#include "managed/engine/core/Component.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Delegate.h"

namespace TavroEngine
{

class ParticleSystem final : public Component
{
    PRAVIK_OBJECT(ParticleSystem, Component)
public:
    // Called once per system of a walk; true stops the walk.
    class ParticleSystemVisitor final : public pravik::DelegateOf<bool(ParticleSystem*)>
    {
        PRAVIK_OBJECT(ParticleSystemVisitor, pravik::DelegateOf<bool(ParticleSystem*)>)
    };

    float get_startDelay();
    void Emit(int32_t count);
    static void INTERNAL_CALL_Emit(ParticleSystem* self, int32_t count);

    // This system, and with withChildren every system reachable through an
    // unbroken chain of children that each carry one: a child without a
    // system is not descended into.
    void Clear(bool withChildren);
    void Clear() { Clear(true); }
    bool IsAlive(bool withChildren);
    bool IsAlive() { return IsAlive(true); }

    // The native clear; false, so that a walk never stops on it.
    static bool Internal_Clear(ParticleSystem* system);
    static bool Internal_IsAlive(ParticleSystem* system);

    // visitor(this), then, with recurse, OR the walk below this system.
    bool IterateParticleSystems(bool recurse, ParticleSystemVisitor* visitor);
    // Each child with a live system in order: the visitor, then the walk
    // below it; true as soon as either says so. The child enumerator is
    // disposed on every way out, a throw included.
    static bool IterateParticleSystemsRecursive(Transform* transform, ParticleSystemVisitor* visitor);

    // Made on the first Clear and IsAlive, reused after.
    static ParticleSystemVisitor* s_ClearDelegate;
    static ParticleSystemVisitor* s_IsAliveDelegate;
};

// The legacy emitter: only emission on/off and its particle count.
class ParticleEmitter final : public Component
{
    PRAVIK_OBJECT(ParticleEmitter, Component)
public:
    void set_emit(bool value);
    int32_t get_particleCount();
};

// The legacy animator: only its auto-destruct flag.
class ParticleAnimator final : public Component
{
    PRAVIK_OBJECT(ParticleAnimator, Component)
public:
    void set_autodestruct(bool value);
};

} // namespace TavroEngine
