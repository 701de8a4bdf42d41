#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/TestMain.h"

// The live procedural-material tests start the engine with the GL device, as
// the player does.
TAVRO_TEST_ENGINE_LIBRARIES(SettingsStartUp(), GfxDeviceStartUp(), GfxDeviceGLESStartUp(), TextureStartUp(),
                            ShadersStartUp())
