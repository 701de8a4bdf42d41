#include "runtime/particles/ParticlesLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/SceneModule.h"
#include "tests/support/TestMain.h"

TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), PhysicsStartUp(), ParticlesStartUp())
