#include "runtime/bindings/physics/Physics2DBindings.h"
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
#include "tests/physics/physics2d/Physics2DTestSupport.h"
#include "tests/support/TestMain.h"

// The message recorder's handlers join the tables before the scene's start-up
// compiles them; the sprite libraries give the colliders renderers to fit.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), Physics2DMessageRecorderStartUp(), SceneStartUp(),
                            ScriptingStartUp(), GfxDeviceStartUp(), TextureStartUp(), MeshStartUp(),
                            ShadersStartUp(), RenderersStartUp(), SpritesStartUp(), Physics2DStartUp(),
                            Physics2DBindingsStartUp())
TAVRO_TEST_ENGINE_STARTS_JOB_QUEUE()
