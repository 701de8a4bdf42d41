#include "runtime/bindings/physics/Physics2DBindings.h"
#include "runtime/bindings/physics/PhysicsBindings.h"
#include "runtime/bindings/rendering/RenderingBindings.h"
#include "runtime/bindings/scene/SceneBindings.h"
#include "runtime/bindings/scripting/ScriptingBindings.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/physics/Physics2DModule.h"
#include "runtime/physics/PhysicsModule.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/ManagedRuntimeStartUp.h"
#include "tests/support/TestMain.h"

// The toolkit drawing over a real OpenGL ES device: the libraries below the
// player with the GLES device and the physics the sprites' colliders reach,
// then the managed runtime with every internal call of the bridge.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(),
                            ScriptingBindingsStartUp(), SceneBindingsStartUp(), GfxDeviceStartUp(),
                            GfxDeviceGLESStartUp(), TextureStartUp(), MeshStartUp(), ShadersStartUp(),
                            GIStartUp(), RenderingBindingsStartUp(), Physics2DStartUp(),
                            Physics2DBindingsStartUp(), PhysicsStartUp(), PhysicsBindingsStartUp(),
                            ManagedRuntimeStartUp())
