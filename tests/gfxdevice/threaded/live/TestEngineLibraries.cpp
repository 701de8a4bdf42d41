/*
 * Lists the graphics library start-ups, base then GLES, for this test binary.
 */
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "tests/support/TestMain.h"

TAVRO_TEST_ENGINE_LIBRARIES(GfxDeviceStartUp(), GfxDeviceGLESStartUp())
