/*
 * Puts the particle components on top of engine bindings and adds the one piece of logic kept
 * here, a depth-first walk over child particle systems. Clear and IsAlive each pass a cached
 * visitor delegate to IterateParticleSystems, which visits the system itself and then, if asked,
 * hands its transform to the recursive walk. The visitor's bool steers everything: true ends the
 * walk and becomes the result, false lets it go on. The remaining methods forward straight to
 * their binding.
 */
#include "managed/engine/rendering/Particles.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/core/GameObject.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Interfaces.h"

namespace TavroEngine
{

// Both start out null, as static storage is zeroed, and that null is what Clear and IsAlive test
// to decide whether to build the delegate.
ParticleSystem::ParticleSystemVisitor* ParticleSystem::s_ClearDelegate;
ParticleSystem::ParticleSystemVisitor* ParticleSystem::s_IsAliveDelegate;

namespace
{
Binding<float(ParticleSystem*)> s_GetStartDelay("TavroEngine.ParticleSystem::get_startDelay()");
// The signature names the static INTERNAL_CALL_Emit, so the system is listed as an explicit
// parameter, unlike the instance accessors whose receiver is left out.
Binding<void(ParticleSystem*, int32_t)>
    s_Emit("TavroEngine.ParticleSystem::INTERNAL_CALL_Emit(TavroEngine.ParticleSystem,System.Int32)");
Binding<void(ParticleSystem*)>
    s_ParticlesClear("TavroEngine.ParticleSystem::Internal_Clear(TavroEngine.ParticleSystem)");
Binding<bool(ParticleSystem*)>
    s_IsAlive("TavroEngine.ParticleSystem::Internal_IsAlive(TavroEngine.ParticleSystem)");
Binding<void(ParticleEmitter*, bool)> s_SetEmit("TavroEngine.ParticleEmitter::set_emit(System.Boolean)");
Binding<int32_t(ParticleEmitter*)> s_GetParticleCount("TavroEngine.ParticleEmitter::get_particleCount()");
Binding<void(ParticleAnimator*, bool)>
    s_SetAutodestruct("TavroEngine.ParticleAnimator::set_autodestruct(System.Boolean)");

using IsAliveWith = bool (ParticleSystem::*)(bool);
using ClearWith = void (ParticleSystem::*)(bool);

pravik::FieldInfo kParticleSystemFields[] = {
    PRAVIK_STATIC_FIELD(ParticleSystem, s_ClearDelegate, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(ParticleSystem, s_IsAliveDelegate, pravik::kFieldPrivate),
};
// Clear and IsAlive are overloaded, so their address is ambiguous without the casts to ClearWith
// and IsAliveWith. Only the bool forms are listed; the parameterless ones are inline C++
// shorthands that pass true.
pravik::MethodInfo kParticleSystemMethods[] = {
    PRAVIK_METHOD(ParticleSystem, get_startDelay, kAccessorMethod),
    PRAVIK_METHOD(ParticleSystem, Emit, kPublicMethod),
    PRAVIK_METHOD(ParticleSystem, INTERNAL_CALL_Emit, kPrivateStatic),
    PRAVIK_METHOD_AS("Clear", static_cast<ClearWith>(&ParticleSystem::Clear), kPublicMethod),
    PRAVIK_METHOD_AS("IsAlive", static_cast<IsAliveWith>(&ParticleSystem::IsAlive), kPublicMethod),
    PRAVIK_METHOD(ParticleSystem, Internal_Clear, kPrivateStatic),
    PRAVIK_METHOD(ParticleSystem, Internal_IsAlive, kPrivateStatic),
    PRAVIK_METHOD(ParticleSystem, IterateParticleSystems, pravik::kMethodPrivate),
    PRAVIK_METHOD(ParticleSystem, IterateParticleSystemsRecursive, kPrivateStatic),
};
pravik::MethodInfo kVisitorMethods[] = {
    PRAVIK_DELEGATE_METHODS(kVirtualMethod, ParticleSystem::ParticleSystemVisitor),
};
pravik::MethodInfo kParticleEmitterMethods[] = {
    PRAVIK_METHOD(ParticleEmitter, set_emit, kAccessorMethod),
    PRAVIK_METHOD(ParticleEmitter, get_particleCount, kAccessorMethod),
};
pravik::MethodInfo kParticleAnimatorMethods[] = {
    PRAVIK_METHOD(ParticleAnimator, set_autodestruct, kAccessorMethod),
};

// Runs when the walk leaves, however it leaves: a disposable enumerator is
// disposed, and an exception goes on after it.
struct DisposeOnExit
{
    // Borrowed from the walk that created it; the guard disposes it but does not delete it.
    System::Collections::IEnumerator* enumerator;
    ~DisposeOnExit()
    {
        // Not every enumerator has to be disposable: As gives null for one that is not, and the
        // guard then does nothing.
        if (auto* disposable = pravik::As<System::IDisposable>(enumerator))
            disposable->Dispose();
    }
};
} // namespace

PRAVIK_DEFINE_CLASS(ParticleSystem, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "ParticleSystem",
                                     .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                     .fields = kParticleSystemFields,
                                     .methods = kParticleSystemMethods});
// A nested type: its namespace stays empty and declaringType ties it to ParticleSystem.
PRAVIK_DEFINE_CLASS(ParticleSystem::ParticleSystemVisitor,
                    {.image = kEngineImage,
                     .nameSpace = "",
                     .name = "ParticleSystemVisitor",
                     .declaringType = &pravik::ClassOf<ParticleSystem>,
                     .flags = pravik::kTypeNestedPrivate | pravik::kTypeSealed,
                     .methods = kVisitorMethods});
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

void ParticleSystem::Emit(int32_t count)
{
    INTERNAL_CALL_Emit(this, count);
}

void ParticleSystem::INTERNAL_CALL_Emit(ParticleSystem* self, int32_t count)
{
    s_Emit(self, count);
}

void ParticleSystem::Clear(bool withChildren)
{
    // Only the first call builds the delegate. It wraps a static method and holds no particular
    // system, so one instance serves all systems.
    if (s_ClearDelegate == nullptr)
        s_ClearDelegate = pravik::NewDelegate<ParticleSystemVisitor, &ParticleSystem::Internal_Clear>();
    // The bool result is dropped, since Internal_Clear returns false for every system.
    IterateParticleSystems(withChildren, s_ClearDelegate);
}

bool ParticleSystem::IsAlive(bool withChildren)
{
    if (s_IsAliveDelegate == nullptr)
        s_IsAliveDelegate = pravik::NewDelegate<ParticleSystemVisitor, &ParticleSystem::Internal_IsAlive>();
    // True as soon as one visited system is alive. If this system is dead and a child has no
    // system but a grandchild has a live one, the answer is still false, because the walk does not
    // go below that child.
    return IterateParticleSystems(withChildren, s_IsAliveDelegate);
}

bool ParticleSystem::Internal_Clear(ParticleSystem* system)
{
    s_ParticlesClear(system);
    // Returning true here would end the walk after the first system and leave the others
    // uncleared.
    return false;
}

bool ParticleSystem::Internal_IsAlive(ParticleSystem* system)
{
    return s_IsAlive(system);
}

bool ParticleSystem::IterateParticleSystems(bool recurse, ParticleSystemVisitor* visitor)
{
    // The visitor is checked once here; the recursive walk invokes it without a check of its own.
    bool result = pravik::NotNull(visitor)->Invoke(this);
    if (!recurse)
        return result;
    // The clear visitor is always false, so a clear always walks on.
    return result || IterateParticleSystemsRecursive(get_transform(), visitor);
}

// Visits parents before their children and siblings in enumerator order. Each level of the
// hierarchy adds one call with its own enumerator and its own guard.
bool ParticleSystem::IterateParticleSystemsRecursive(Transform* transform, ParticleSystemVisitor* visitor)
{
    System::Collections::IEnumerator* children = pravik::NotNull(transform)->GetEnumerator();
    // Set up before the first MoveNext, so that the early returns and exceptions inside the loop
    // also pass through the disposal.
    DisposeOnExit dispose{children};
    while (children->MoveNext())
    {
        auto* child = pravik::Cast<Transform>(children->get_Current());
        ParticleSystem* system = pravik::NotNull(child)->get_gameObject()->GetComponent<ParticleSystem>();
        // Compares through the engine's own equality operator instead of the raw pointer. Skipping
        // here also skips everything below the child, as the recursive call comes later in the
        // loop body.
        if (Object::op_Equality(system, nullptr))
            continue;
        // The child's own system goes first; a true here leaves both its descendants and the
        // remaining siblings unvisited.
        if (visitor->Invoke(system))
            return true;
        if (IterateParticleSystemsRecursive(child, visitor))
            return true;
    }
    // Reached when there are no children, or when no visitor call below this transform returned
    // true.
    return false;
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
