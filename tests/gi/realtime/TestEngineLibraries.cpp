/*
 * Hands the test program's main the start-up calls of the engine libraries used by these tests,
 * from persistence, scene and scripting through graphics to GI.
 */
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/TestMain.h"

TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(), GfxDeviceStartUp(),
                            TextureStartUp(), MeshStartUp(), ShadersStartUp(), GIStartUp())
