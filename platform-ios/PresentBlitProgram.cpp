/*
 * Holds one blit program and remembers the OpenGL device it belongs to. Getting the program looks
 * up the current device, drops state left from another one and then builds. Destroying it frees
 * the objects on the remembered device and forgets both.
 */
#include "platform-ios/PresentBlitProgram.h"

#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/gles/BlitProgramGLES.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"

namespace
{
BlitProgramGLES g_PresentProgram;
// The device the program was built on; its objects die with it.
GfxDeviceGLES* g_ProgramDevice = nullptr;

GfxDeviceGLES* CurrentDeviceGLES()
{
    GfxDevice* device = GetRealGfxDevice();
    if (device == nullptr)
        return nullptr;
    // The downcast is valid only for the OpenGL renderers, so any other renderer gives null.
    switch (device->GetRenderer())
    {
    case kGfxRendererOpenGLES20:
    case kGfxRendererOpenGLES3x:
    case kGfxRendererOpenGLCore:
        return static_cast<GfxDeviceGLES*>(device);
    default:
        return nullptr;
    }
}
} // namespace

BlitProgramGLES* TavroGetPresentBlitProgram()
{
    GfxDeviceGLES* device = CurrentDeviceGLES();
    if (device == nullptr)
        return nullptr;
    if (g_ProgramDevice != device)
    {
        // Reset without Destroy: the old objects went with their device, and their names mean
        // nothing on the new one.
        g_PresentProgram = BlitProgramGLES();
        g_ProgramDevice = device;
    }
    g_PresentProgram.Build(*device, false, false);
    return &g_PresentProgram;
}

void TavroDestroyPresentBlitProgram()
{
    if (g_ProgramDevice != nullptr && g_PresentProgram.IsBuilt())
        g_PresentProgram.Destroy(*g_ProgramDevice);
    g_PresentProgram = BlitProgramGLES();
    // If the pointer stayed, a new device allocated at the same address would pass for the old
    // one.
    g_ProgramDevice = nullptr;
}
