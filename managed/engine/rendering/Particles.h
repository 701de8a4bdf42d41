#pragma once
// TavroEngine.ParticleSystem, and the legacy TavroEngine.ParticleEmitter and
// TavroEngine.ParticleAnimator: the members the pools use. State lives in
// the engine's particle components.
#include "managed/engine/core/Component.h"

namespace TavroEngine
{

class ParticleSystem final : public Component
{
    PRAVIK_OBJECT(ParticleSystem, Component)
public:
    float get_startDelay();
    // Whether the system still has particles or will emit some; with
    // children, any system on the game object or below it counts.
    bool IsAlive(bool withChildren);
    bool IsAlive() { return IsAlive(true); }
    // Removes every particle of the system (and of the systems below it).
    void Clear(bool withChildren);
    void Clear() { Clear(true); }

    static bool Internal_IsAlive(ParticleSystem* system);
    static void Internal_Clear(ParticleSystem* system);
};

class ParticleEmitter final : public Component
{
    PRAVIK_OBJECT(ParticleEmitter, Component)
public:
    void set_emit(bool value);
    int32_t get_particleCount();
};

class ParticleAnimator final : public Component
{
    PRAVIK_OBJECT(ParticleAnimator, Component)
public:
    void set_autodestruct(bool value);
};

} // namespace TavroEngine
