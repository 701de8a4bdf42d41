#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/settings/SettingsLibrary.h"
#include "tests/support/TestMain.h"

TAVRO_TEST_ENGINE_LIBRARIES(SettingsStartUp(), GfxDeviceStartUp(), TextureStartUp())
