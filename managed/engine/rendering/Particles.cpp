#include "managed/engine/rendering/Particles.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/core/GameObject.h"

namespace TavroEngine
{

namespace
{
Binding<float(ParticleSystem*)> s_GetStartDelay("TavroEngine.ParticleSystem::get_startDelay()");
Binding<bool(ParticleSystem*)>
    s_IsAlive("TavroEngine.ParticleSystem::Internal_IsAlive(TavroEngine.ParticleSystem)");
Binding<void(ParticleSystem*)>
    s_Clear("TavroEngine.ParticleSystem::Internal_Clear(TavroEngine.ParticleSystem)");
Binding<void(ParticleEmitter*, bool)> s_SetEmit("TavroEngine.ParticleEmitter::set_emit(System.Boolean)");
Binding<int32_t(ParticleEmitter*)> s_GetParticleCount("TavroEngine.ParticleEmitter::get_particleCount()");
Binding<void(ParticleAnimator*, bool)>
    s_SetAutodestruct("TavroEngine.ParticleAnimator::set_autodestruct(System.Boolean)");

using IsAliveWith = bool (ParticleSystem::*)(bool);
using ClearWith = void (ParticleSystem::*)(bool);

pravik::MethodInfo kParticleSystemMethods[] = {
    PRAVIK_METHOD(ParticleSystem, get_startDelay, kAccessorMethod),
    PRAVIK_METHOD_AS("IsAlive", static_cast<IsAliveWith>(&ParticleSystem::IsAlive), kPublicMethod),
    PRAVIK_METHOD_AS("Clear", static_cast<ClearWith>(&ParticleSystem::Clear), kPublicMethod),
    PRAVIK_METHOD(ParticleSystem, Internal_IsAlive, kPrivateStatic),
    PRAVIK_METHOD(ParticleSystem, Internal_Clear, kPrivateStatic),
};
pravik::MethodInfo kParticleEmitterMethods[] = {
    PRAVIK_METHOD(ParticleEmitter, set_emit, kAccessorMethod),
    PRAVIK_METHOD(ParticleEmitter, get_particleCount, kAccessorMethod),
};
pravik::MethodInfo kParticleAnimatorMethods[] = {
    PRAVIK_METHOD(ParticleAnimator, set_autodestruct, kAccessorMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(ParticleSystem, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "ParticleSystem",
                                     .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                     .methods = kParticleSystemMethods});
PRAVIK_DEFINE_CLASS(ParticleEmitter, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "ParticleEmitter",
                                      .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                      .methods = kParticleEmitterMethods});
PRAVIK_DEFINE_CLASS(ParticleAnimator, {.image = kEngineImage,
                                       .nameSpace = "TavroEngine",
                                       .name = "ParticleAnimator",
                                       .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                       .methods = kParticleAnimatorMethods});

float ParticleSystem::get_startDelay()
{
    return s_GetStartDelay(this);
}

bool ParticleSystem::IsAlive(bool withChildren)
{
    if (!withChildren)
        return Internal_IsAlive(this);
    pravik::Array<ParticleSystem*>* systems = GetComponentsInChildren<ParticleSystem>(true);
    for (uint32_t i = 0; i < systems->Length(); ++i)
        if (Internal_IsAlive(systems->Data()[i]))
            return true;
    return false;
}

void ParticleSystem::Clear(bool withChildren)
{
    if (!withChildren)
    {
        Internal_Clear(this);
        return;
    }
    pravik::Array<ParticleSystem*>* systems = GetComponentsInChildren<ParticleSystem>(true);
    for (uint32_t i = 0; i < systems->Length(); ++i)
        Internal_Clear(systems->Data()[i]);
}

bool ParticleSystem::Internal_IsAlive(ParticleSystem* system)
{
    return s_IsAlive(system);
}

void ParticleSystem::Internal_Clear(ParticleSystem* system)
{
    s_Clear(system);
}

void ParticleEmitter::set_emit(bool value)
{
    s_SetEmit(this, value);
}

int32_t ParticleEmitter::get_particleCount()
{
    return s_GetParticleCount(this);
}

void ParticleAnimator::set_autodestruct(bool value)
{
    s_SetAutodestruct(this, value);
}

} // namespace TavroEngine
