#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/settings/SettingsLibrary.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/TestMain.h"

// The procedural-material tests start the engine with the settings, the device, the
// textures and the shader library, as the player does.
TAVRO_TEST_ENGINE_LIBRARIES(SettingsStartUp(), GfxDeviceStartUp(), TextureStartUp(), ShadersStartUp())
