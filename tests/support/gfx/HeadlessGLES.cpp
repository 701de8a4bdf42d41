/*
 * Starts EGL, creates a context from the options and makes it current, then installs a shell whose
 * context calls lead back to it. The shell and the report callback reach the harness through two
 * file-level pointers, so one harness at a time serves the shell. AttachBackBuffer comes later,
 * once a device exists on the started context, and gives that device its default colour and depth
 * surfaces.
 */
#include "tests/support/gfx/HeadlessGLES.h"

#include <cstdlib>
#include <cstring>

#include "platform/eagl/EAGLContext.h"
#include "runtime/gfxdevice/gles/GLESShell.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"

namespace
{
HeadlessGLES* g_Harness = nullptr;
std::string* g_Report = nullptr;

// Joins messages with "; ", so reports "a" and "b" leave "a; b" in the harness's error text.
void CollectReport(const char* message)
{
    if (g_Report != nullptr)
    {
        if (!g_Report->empty())
            *g_Report += "; ";
        *g_Report += message;
    }
}
} // namespace

HeadlessGLES::HeadlessGLES() : HeadlessGLES(Options()) {}

HeadlessGLES::HeadlessGLES(const Options& options) : m_Options(options)
{
    // The software rasterizer: the same pixels on every machine.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // The report target is in place before EAGLStart, so messages from start-up reach m_Error and
    // the prefixes below are put in front of them.
    g_Report = &m_Error;
    EAGLSetReportFunction(&CollectReport);
    EAGLContextDesc desc;
    desc.api = options.api;
    desc.coreMajorVersion = options.coreMajor;
    desc.coreMinorVersion = options.coreMinor;
    desc.colorRGB565 = options.rgb565;
    desc.drawableWidth = options.width;
    desc.drawableHeight = options.height;
    if (!EAGLStart())
        m_Error = "EGL cannot start: " + m_Error;
    else if ((m_Context = EAGLContextCreate(desc, nullptr)) == nullptr || !EAGLSetCurrentContext(m_Context))
        m_Error = "no EGL context: " + m_Error;
    // Without a context no shell is installed, and g_Harness never names this object, so its
    // destructor leaves the shell alone.
    if (!Started())
        return;
    g_Harness = this;

    // The device's shell is the harness's own context.
    class HarnessShell final : public IGLESShell
    {
    public:
        bool InitGLESContext(int) override { return EAGLSetCurrentContext(g_Harness->m_Context); }
        bool MakeMainContextCurrent() override { return EAGLSetCurrentContext(g_Harness->m_Context); }
        void ClearCurrentContext() override { EAGLSetCurrentContext(nullptr); }
        void* GetCurrentContext() override { return static_cast<void*>(EAGLGetCurrentContext()); }
        bool QueryFrame(bool* recreate) override
        {
            *recreate = false;
            return true;
        }
        void* GetGLProcAddress(const char* name) override { return EAGLGetProcAddress(name); }
        int SelectedRenderingAPI() override
        {
            // With selectedApi 0, api 2 reports 2 while api 3 and 17 both report 3; a selectedApi
            // of 5 is reported as it is.
            const Options& options = g_Harness->m_Options;
            return options.selectedApi != 0 ? options.selectedApi : options.api == 2 ? 2 : 3;
        }
    };
    // Static, because the pointer handed to SetGLESShell must outlive this constructor. It has no
    // state, so later harnesses reuse it through g_Harness.
    static HarnessShell shell;
    SetGLESShell(&shell);
}

HeadlessGLES::~HeadlessGLES()
{
    if (g_Harness == this)
    {
        SetGLESShell(nullptr);
        g_Harness = nullptr;
    }
    // The report target is dropped only after the context is destroyed, so messages from the
    // destruction are still collected.
    EAGLContextDestroy(m_Context);
    g_Report = nullptr;
    EAGLSetReportFunction(nullptr);
}

EAGLContext* HeadlessGLES::CreateSharedContext()
{
    EAGLContextDesc desc;
    desc.api = m_Options.api;
    desc.coreMajorVersion = m_Options.coreMajor;
    desc.coreMinorVersion = m_Options.coreMinor;
    desc.colorRGB565 = m_Options.rgb565;
    desc.drawableWidth = m_Options.width;
    desc.drawableHeight = m_Options.height;
    return EAGLContextCreate(desc, m_Context);
}

void HeadlessGLES::DestroyContext(EAGLContext* context)
{
    EAGLContextDestroy(context);
}

void HeadlessGLES::AttachBackBuffer(GfxDeviceGLES& device, int width, int height)
{
    RenderSurfaceGLES color = {};
    RenderSurfaceGLES depth = {};
    color.samples = depth.samples = 1;
    color.depth = depth.depth = 1;
    color.dim = depth.dim = kTexDim2D;
    color.colorSurface = true;
    color.backBuffer = depth.backBuffer = true;
    int32_t drawableWidth = 0, drawableHeight = 0;
    // A requested size wins over the drawable's: width 0 on a 64-pixel drawable gives 64, width 32
    // gives 32.
    EAGLContextGetDrawableSize(m_Context, &drawableWidth, &drawableHeight);
    color.width = depth.width = width > 0 ? width : drawableWidth;
    color.height = depth.height = height > 0 ? height : drawableHeight;
    depth.format = 30;
    uint32_t framebuffer = 0;
    if (drawableWidth == 0)
    {
        // No drawable: the back buffer is a framebuffer object of our own.
        CallLayerGLES& layer = device.GetCallLayer();
        color.renderbuffer = layer.CreateRenderbuffer(1, 3, color.width, color.height);
        depth.renderbuffer = layer.CreateRenderbuffer(1, 30, depth.width, depth.height);
        color.format = 3;
        framebuffer = layer.CreateFramebuffer();
        // The earlier binding is put back after the attachments are made, so the layer's
        // framebuffer state is as it was.
        uint32_t previous = layer.GetFramebufferBinding(0);
        layer.BindFramebuffer(0, framebuffer);
        const EntryPointsGLES& gl = layer.GL();
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                     color.renderbuffer);
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                     depth.renderbuffer);
        layer.BindFramebuffer(0, previous);
        m_Framebuffer = framebuffer;
        m_Renderbuffers[0] = color.renderbuffer;
        m_Renderbuffers[1] = depth.renderbuffer;
    }
    // With a drawable, framebuffer is still 0 here, which names the context's own framebuffer.
    device.Framebuffers().SetDefaultSurfaces(&color, &depth, framebuffer);
    device.Framebuffers().BindPendingSetup(device.Framebuffers().GetDefaultSetup());
}
