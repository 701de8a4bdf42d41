#include "runtime/particles/ParticlesLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "runtime/particles/ParticleSystemRenderer.h"

void RegisterParticleClasses()
{
    RegisterClassImplementations<ParticleSystem, ParticleSystemRenderer>();
}

EngineLibraryStartUp ParticlesStartUp()
{
    return EngineLibraryStartUp{&RegisterParticleClasses, &CreateParticlesModuleObject};
}
