/*
 * Hands engine start-up two callbacks for particles: one registers four classes in the class
 * table, the other creates the particles module object.
 */
#include "runtime/particles/ParticlesLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/particles/LegacyParticles.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "runtime/particles/ParticleSystemRenderer.h"

void RegisterParticleClasses()
{
    RegisterClassImplementations<ParticleAnimator, ParticleEmitter, ParticleSystem, ParticleSystemRenderer>();
}

namespace
{
void ParticleClassesInitialized()
{
    CreateParticlesModuleObject();
}
} // namespace

EngineLibraryStartUp ParticlesStartUp()
{
    // This only passes the two functions' addresses; neither runs during this call.
    return EngineLibraryStartUp{EngineLibrary::kParticles, &RegisterParticleClasses,
                                &ParticleClassesInitialized};
}
