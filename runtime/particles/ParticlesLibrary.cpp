#include "runtime/particles/ParticlesLibrary.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/particles/ParticleSystem.h"
#include "runtime/particles/ParticleSystemManager.h"

void RegisterParticleClasses()
{
    RegisterClassImplementations<ParticleSystem>();
}

EngineLibraryStartUp ParticlesStartUp()
{
    return EngineLibraryStartUp{&RegisterParticleClasses, &CreateParticlesModuleObject};
}
