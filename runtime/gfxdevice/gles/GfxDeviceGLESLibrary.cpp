/*
 * Gives start-up a record carrying RegisterGfxDeviceGLES, with the field before it null.
 */
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"

#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"

EngineLibraryStartUp GfxDeviceGLESStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kGfxDeviceGLES, nullptr, &RegisterGfxDeviceGLES};
}
