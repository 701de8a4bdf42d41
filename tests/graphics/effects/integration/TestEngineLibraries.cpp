#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "runtime/graphics/camera/CameraLibrary.h"
#include "runtime/graphics/effects/EffectsLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/TestMain.h"

// The overlays on real GL: the libraries up to the effects, started as the
// player starts them; culling and geometry jobs run on the job queue.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), GfxDeviceStartUp(), GfxDeviceGLESStartUp(),
                            TextureStartUp(), MeshStartUp(), ShadersStartUp(), RenderersStartUp(),
                            CameraStartUp(), EffectsStartUp())
TAVRO_TEST_ENGINE_STARTS_JOB_QUEUE()
