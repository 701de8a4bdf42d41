#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/sprites/SpritesLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/TestMain.h"

// Batched sprite geometry runs on the job queue.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(), GfxDeviceStartUp(),
                            TextureStartUp(), MeshStartUp(), ShadersStartUp(), RenderersStartUp(),
                            SpritesStartUp())
TAVRO_TEST_ENGINE_STARTS_JOB_QUEUE()
