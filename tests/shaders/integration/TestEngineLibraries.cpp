/*
 * Lists the start-up calls for the device, GLES, texture and shader libraries that these tests run
 * on.
 */
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "runtime/graphics/texture/TextureLibrary.h"
#include "runtime/shaders/ShadersLibrary.h"
#include "tests/support/TestMain.h"

TAVRO_TEST_ENGINE_LIBRARIES(GfxDeviceStartUp(), GfxDeviceGLESStartUp(), TextureStartUp(), ShadersStartUp())
