/*
 * Brings up an OpenGL ES context with a 64 by 64 off-screen drawable and builds a graphics device
 * on it. The context, its API and the device are kept in globals, and the shell callbacks read the
 * first two at the time they are called. Creation keeps a fixed order: EAGL start, context, shell
 * callbacks, device, back buffer. Destruction takes the device down before the context it draws
 * with.
 */
#include "Classes/HeadlessDisplay.h"

#include <cstdlib>

#include "platform/eagl/EAGLContext.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDeviceHooks.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/gles/GLESShell.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"

namespace
{
// The drawable is small: nothing reads the frames back yet.
constexpr int32_t kDrawableSize = 64;

EAGLContext* g_Context = nullptr;
int g_Api = 0;
GfxDevice* g_Device = nullptr;

void ReportFromEAGL(const char* message)
{
    ErrorString(message);
}

void InstallShell()
{
    GLESShellInterface shell;
    shell.TavroInitGLESContext = [](int) { return EAGLSetCurrentContext(g_Context); };
    shell.TavroMakeMainContextCurrent = [] { return EAGLSetCurrentContext(g_Context); };
    shell.TavroClearCurrentContext = [] { EAGLSetCurrentContext(nullptr); };
    shell.TavroGetCurrentContextEAGL = [] { return static_cast<void*>(EAGLGetCurrentContext()); };
    shell.TavroGLESFrameQuery = [](bool* recreate)
    {
        *recreate = false;
        return true;
    };
    shell.TavroGetGLProcAddress = &EAGLGetProcAddress;
    shell.TavroSelectedRenderingAPI = [] { return g_Api; };
    SetGLESShellInterface(shell);
    // Starts from the hooks already in place, so that replacing the API query leaves the other
    // hooks as they were.
    GfxDeviceHooks hooks = GetGfxDeviceHooks();
    hooks.selectedRenderingApi = [] { return g_Api; };
    SetGfxDeviceHooks(hooks);
}

// The pbuffer is framebuffer 0 of the context: it becomes the back buffer.
void AttachBackBuffer(GfxDeviceGLES& device)
{
    RenderSurfaceGLES color = {};
    RenderSurfaceGLES depth = {};
    color.samples = depth.samples = 1;
    color.depth = depth.depth = 1;
    color.dim = depth.dim = kTexDim2D;
    color.colorSurface = true;
    color.backBuffer = depth.backBuffer = true;
    color.width = depth.width = kDrawableSize;
    color.height = depth.height = kDrawableSize;
    depth.format = 30;
    device.Framebuffers().SetDefaultSurfaces(&color, &depth, 0);
    device.Framebuffers().BindPendingSetup(device.Framebuffers().GetDefaultSetup());
}
} // namespace

GfxDevice* CreateHeadlessDisplayDevice(const int* renderingApis, int count)
{
    // The software rasterizer: the same pixels on every machine.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    EAGLSetReportFunction(&ReportFromEAGL);
    if (!EAGLStart())
        return nullptr;
    // Stops at the first context that is both created and made current. With the APIs {3, 2}, a
    // context for 3 that cannot be made current is destroyed and the pointer cleared, which lets
    // the loop go on to 2; g_Api then becomes 2.
    for (int i = 0; i < count && g_Context == nullptr; ++i)
    {
        EAGLContextDesc desc;
        desc.api = renderingApis[i];
        desc.drawableWidth = desc.drawableHeight = kDrawableSize;
        g_Context = EAGLContextCreate(desc, nullptr);
        if (g_Context != nullptr && EAGLSetCurrentContext(g_Context))
            g_Api = renderingApis[i];
        else if (g_Context != nullptr)
        {
            EAGLContextDestroy(g_Context);
            g_Context = nullptr;
        }
    }
    if (g_Context == nullptr)
        return nullptr;
    // The device is created after this, so the callbacks are in place when it first asks for a
    // context or a GL function.
    InstallShell();
    g_Device = CreateGfxDevice(0);
    if (g_Device == nullptr)
        return nullptr;
    AttachBackBuffer(*static_cast<GfxDeviceGLES*>(g_Device));
    return g_Device;
}

void DestroyHeadlessDisplayDevice()
{
    if (g_Device != nullptr)
    {
        // The device is unregistered and deleted while its context and shell callbacks still
        // exist. The report function goes last, so messages from the context's destruction can
        // still be logged.
        SetCurrentGfxDevice(nullptr);
        TavroDelete(g_Device, kMemGfxDevice);
        g_Device = nullptr;
    }
    ResetGfxDeviceSetup();
    SetGLESShellInterface(GLESShellInterface());
    EAGLContextDestroy(g_Context);
    g_Context = nullptr;
    EAGLSetReportFunction(nullptr);
}
