#include "runtime/bindings/particles/ParticleBindings.h"
#include "runtime/bindings/physics/PhysicsBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/particles/ParticlesLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/TestMain.h"

// The particles with their natives, then the managed runtime with every
// internal call of the bridge.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(),
                            ScriptingBindingsStartUp(), SceneBindingsStartUp(), PhysicsStartUp(),
                            PhysicsBindingsStartUp(), ParticlesStartUp(), ParticleBindingsStartUp(),
                            ManagedRuntimeStartUp())
