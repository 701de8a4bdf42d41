#include "runtime/bindings/physics/PhysicsBindings.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/TestMain.h"

// The meshes give the mesh colliders their collision meshes, the skinned
// renderers the cloths their vertices.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), GfxDeviceStartUp(), TextureStartUp(),
                            MeshStartUp(), ShadersStartUp(), RenderersStartUp(), PhysicsStartUp(),
                            PhysicsBindingsStartUp())
