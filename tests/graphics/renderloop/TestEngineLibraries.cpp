#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/mesh/MeshLibrary.h"
#include "runtime/graphics/renderers/RenderersLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/TestMain.h"

// The render loops draw materials and shaders: the shader library starts too.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), SceneStartUp(), GfxDeviceStartUp(), TextureStartUp(),
                            MeshStartUp(), ShadersStartUp(), RenderersStartUp())
TAVRO_TEST_ENGINE_STARTS_JOB_QUEUE()
