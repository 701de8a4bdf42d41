#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/TestMain.h"

// The cube-map utilities and whole camera renders on real GL: the device,
// textures, shaders and the rendering libraries start as the player starts
// them.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), GfxDeviceStartUp(), GfxDeviceGLESStartUp(),
                            TextureStartUp(), MeshStartUp(), ShadersStartUp(), GIStartUp())
TAVRO_TEST_ENGINE_STARTS_JOB_QUEUE()
