#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "runtime/gi/GILibrary.h"
#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/TestMain.h"

// Cameras on real GL: the device, meshes, renderers and cameras start as the
// player starts them; culling jobs run on the job queue.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), GfxDeviceStartUp(), GfxDeviceGLESStartUp(),
                            TextureStartUp(), MeshStartUp(), ShadersStartUp(), RenderersStartUp(),
                            CameraStartUp(), GIStartUp())
TAVRO_TEST_ENGINE_STARTS_JOB_QUEUE()
