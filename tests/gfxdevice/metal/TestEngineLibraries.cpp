/*
 * Hands the test main both device libraries' start-up calls.
 */
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetalLibrary.h"
#include "tests/support/TestMain.h"

TAVRO_TEST_ENGINE_LIBRARIES(GfxDeviceStartUp(), GfxDeviceMetalStartUp())
