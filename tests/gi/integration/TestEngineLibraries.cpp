#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/TestMain.h"

// The cube-map utilities on real GL: the device, textures and shaders start
// as the player starts them.
TAVRO_TEST_ENGINE_LIBRARIES(PersistenceStartUp(), GfxDeviceStartUp(), GfxDeviceGLESStartUp(),
                            TextureStartUp(), ShadersStartUp())
