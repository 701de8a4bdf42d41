#include "runtime/bindings/physics/Physics2DBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/sprites/SpritesLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/TestMain.h"

// The libraries below the 2-D physics (the renderers for the colliders to
// fit), the physics with its natives, then the managed runtime with every
// internal call of the bridge.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(),
                            ScriptingBindingsStartUp(), SceneBindingsStartUp(), GfxDeviceStartUp(),
                            TextureStartUp(), MeshStartUp(), ShadersStartUp(), RenderersStartUp(),
                            SpritesStartUp(), Physics2DStartUp(), Physics2DBindingsStartUp(),
                            ManagedRuntimeStartUp())
