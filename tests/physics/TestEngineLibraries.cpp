#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/SceneModule.h"
#include "tests/support/TestMain.h"

// The meshes give the mesh colliders their collision meshes.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), GfxDeviceStartUp(), MeshStartUp(),
                            PhysicsStartUp())
