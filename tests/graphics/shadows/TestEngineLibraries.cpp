/*
 * Names the engine libraries this test program starts, from persistence and scene to renderers and
 * camera, and requests the job queue as well.
 */
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "tests/support/TestMain.h"

TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), GfxDeviceStartUp(), MeshStartUp(),
                            RenderersStartUp(), CameraStartUp())
TAVRO_TEST_ENGINE_STARTS_JOB_QUEUE()
