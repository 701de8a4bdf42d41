// Natives of the managed particle classes.
#include "runtime/bindings/particles/ParticleBindings.h"

#include <iterator>

#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/particles/LegacyParticles.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
// Gives null in two cases that callers cannot tell apart: the managed object has no native behind
// it, or the native is of another class.
template <class T> T* NativeOf(ScriptingObjectPtr self)
{
    Object* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(self));
    return native != nullptr ? dynamic_object_cast<T>(native) : nullptr;
}

// A wrong class is refused like a destroyed object.
template <class T> T& Receiver(ScriptingObjectPtr self)
{
    T* native = NativeOf<T>(self);
    // The raise has to leave this function, since the next step dereferences the pointer.
    if (native == nullptr)
        ScriptingRaiseNullExceptionObject(self);
    return *native;
}

// Converted, then the frame's particle jobs waited for, then converted
// again: the wait may have run code that destroyed the system.
ParticleSystem& SyncedSystem(ScriptingObjectPtr self)
{
    // Called only for its check, with the result dropped: a bad receiver raises at once instead of
    // after a wait for the jobs.
    Receiver<ParticleSystem>(self);
    SyncParticleUpdates(true);
    // A reference taken before the wait could point at a destroyed system, so it is looked up
    // afresh and may raise here even though the first check passed.
    return Receiver<ParticleSystem>(self);
}

float ParticleSystem_get_startDelay(ScriptingObjectPtr self)
{
    // Even a plain read goes through the wait, so it cannot overlap with the frame's particle
    // jobs.
    return SyncedSystem(self).GetStartDelay();
}

void ParticleSystem_Internal_Clear(ScriptingObjectPtr system)
{
    SyncedSystem(system).Clear(true, false);
}

// The answer crosses as a 32-bit integer, not as a one-byte bool.
int32_t ParticleSystem_Internal_IsAlive(ScriptingObjectPtr system)
{
    return SyncedSystem(system).IsAlive();
}

void ParticleSystem_INTERNAL_CALL_Emit(ScriptingObjectPtr system, int count)
{
    SyncedSystem(system).Emit(count);
}

void ParticleEmitter_set_emit(ScriptingObjectPtr self, bool emit)
{
    // The legacy emitter and animator use Receiver directly and do not wait for the particle jobs.
    Receiver<ParticleEmitter>(self).SetEmit(emit);
}

int ParticleEmitter_get_particleCount(ScriptingObjectPtr self)
{
    return Receiver<ParticleEmitter>(self).GetParticleCount();
}

void ParticleAnimator_set_autodestruct(ScriptingObjectPtr self, bool autodestruct)
{
    Receiver<ParticleAnimator>(self).SetAutodestruct(autodestruct);
}

// The cast to a plain pointer drops the signature, so the compiler cannot notice a mismatch with
// the managed declaration. A change to a native's parameters or name must be made on both sides at
// once.
const ScriptingBindingEntry kParticleSystemBindings[] = {
    {"TavroEngine.ParticleSystem::get_startDelay",
     reinterpret_cast<const void*>(&ParticleSystem_get_startDelay)},
    {"TavroEngine.ParticleSystem::Internal_Clear",
     reinterpret_cast<const void*>(&ParticleSystem_Internal_Clear)},
    {"TavroEngine.ParticleSystem::Internal_IsAlive",
     reinterpret_cast<const void*>(&ParticleSystem_Internal_IsAlive)},
    {"TavroEngine.ParticleSystem::INTERNAL_CALL_Emit",
     reinterpret_cast<const void*>(&ParticleSystem_INTERNAL_CALL_Emit)},
};
const ScriptingBindingEntry kParticleEmitterBindings[] = {
    {"TavroEngine.ParticleEmitter::set_emit", reinterpret_cast<const void*>(&ParticleEmitter_set_emit)},
    {"TavroEngine.ParticleEmitter::get_particleCount",
     reinterpret_cast<const void*>(&ParticleEmitter_get_particleCount)},
};
const ScriptingBindingEntry kParticleAnimatorBindings[] = {
    {"TavroEngine.ParticleAnimator::set_autodestruct",
     reinterpret_cast<const void*>(&ParticleAnimator_set_autodestruct)},
};
} // namespace

ScriptingBindingTable GetParticleSystemBindings()
{
    return {kParticleSystemBindings, int(std::size(kParticleSystemBindings))};
}

ScriptingBindingTable GetParticleEmitterBindings()
{
    return {kParticleEmitterBindings, int(std::size(kParticleEmitterBindings))};
}

ScriptingBindingTable GetParticleAnimatorBindings()
{
    return {kParticleAnimatorBindings, int(std::size(kParticleAnimatorBindings))};
}

void AddParticleBindingTables()
{
    // Later calls stop here, so the tables are not handed over twice.
    static bool s_Added = false;
    if (s_Added)
        return;
    s_Added = true;
    // The legacy tables first, as the legacy module registers ahead of the system's.
    static const ScriptingBindingTableGetter kTables[] = {
        &GetParticleAnimatorBindings, &GetParticleEmitterBindings, &GetParticleSystemBindings};
    // The array handed over is static, so it stays valid after this function returns.
    AddScriptingBindingTables(kTables, int(std::size(kTables)));
}

EngineLibraryStartUp ParticleBindingsStartUp()
{
    // Names the function for the start-up order without running it.
    return EngineLibraryStartUp{EngineLibrary::kParticleBindings, nullptr, &AddParticleBindingTables};
}
