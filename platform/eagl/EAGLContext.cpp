/*
 * Creates OpenGL and OpenGL ES contexts on a surfaceless EGL display and tracks which one is
 * current on each thread. Creation opens the process-wide display on first use, picks a
 * configuration, makes the EGL context and may add a small off-screen pbuffer. Switching goes
 * through one helper that releases the old context when the API changes, and the thread's record
 * is then updated. Failures come back as null or false, usually with a text sent to the report
 * function.
 */
#include "platform/eagl/EAGLContext.h"

#include <dlfcn.h>

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <new>

// drawable stays EGL_NO_SURFACE, and both sizes stay 0, for a context created without a positive
// width and height. Such a context is made current with no surface.
struct EAGLContext
{
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface drawable = EGL_NO_SURFACE;
    EGLConfig config = nullptr;
    int32_t api = 0;
    int32_t width = 0;
    int32_t height = 0;
};

namespace
{
// Caps each side of the pbuffer separately, so the aspect ratio is not kept: a request for 1920 by
// 32 gives 64 by 32.
constexpr int32_t kMaxDrawableSize = 64;

// While this is null, messages go to stderr. The text handed over lives in a stack buffer, so a
// function that keeps it must copy it.
EAGLReportFunction g_Report = nullptr;
std::once_flag g_StartOnce;
EGLDisplay g_Display = EGL_NO_DISPLAY;
// EGL's current context belongs to a thread, so this record does too. MakeCurrent relies on it to
// know what to release.
thread_local EAGLContext* t_Current = nullptr;

void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Report(const char* format, ...)
{
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    // Longer messages are cut to 511 characters plus the terminator.
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    if (g_Report != nullptr)
        g_Report(text);
    else
        std::fprintf(stderr, "EAGL: %s\n", text);
}

// Runs at most once per process, through EAGLStart. A failure is therefore final: g_Display keeps
// EGL_NO_DISPLAY and later starts return false without another attempt.
void OpenDisplay()
{
    // The surfaceless platform needs no window system at all.
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY)
    {
        Report("no surfaceless EGL display (error 0x%x)", unsigned(eglGetError()));
        return;
    }
    EGLint major = 0, minor = 0;
    if (eglInitialize(display, &major, &minor) != EGL_TRUE)
    {
        Report("eglInitialize failed (error 0x%x)", unsigned(eglGetError()));
        return;
    }
    // Stored only after eglInitialize succeeds, so any other value than EGL_NO_DISPLAY means an
    // initialized display.
    g_Display = display;
}

EGLenum ClientApiOf(int32_t api)
{
    return api == kEAGLRenderingAPIOpenGLCore ? EGL_OPENGL_API : EGL_OPENGL_ES_API;
}

EGLint RenderableBitOf(int32_t api)
{
    switch (api)
    {
    case kEAGLRenderingAPIOpenGLES2:
        return EGL_OPENGL_ES2_BIT;
    case kEAGLRenderingAPIOpenGLES3:
        return EGL_OPENGL_ES3_BIT;
    default:
        return EGL_OPENGL_BIT;
    }
}

// EGL sorts deeper colour first, so an exact match is picked by hand.
EGLConfig ChooseConfig(const EAGLContextDesc& desc)
{
    const EGLint red = desc.colorRGB565 ? 5 : 8, green = desc.colorRGB565 ? 6 : 8,
                 blue = desc.colorRGB565 ? 5 : 8, alpha = desc.colorRGB565 ? 0 : 8;
    // EGL treats the colour, depth and stencil sizes as minimums, so asking for 16 depth bits can
    // also return configurations with 24.
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 RenderableBitOf(desc.api),
                                 EGL_RED_SIZE,
                                 red,
                                 EGL_GREEN_SIZE,
                                 green,
                                 EGL_BLUE_SIZE,
                                 blue,
                                 EGL_ALPHA_SIZE,
                                 alpha,
                                 EGL_DEPTH_SIZE,
                                 desc.depthBits,
                                 EGL_STENCIL_SIZE,
                                 desc.stencilBits,
                                 EGL_NONE};
    EGLConfig configs[256];
    EGLint count = 0;
    if (eglChooseConfig(g_Display, attributes, configs, 256, &count) != EGL_TRUE)
        return nullptr;
    for (EGLint i = 0; i < count; ++i)
    {
        EGLint r = 0, g = 0, b = 0, a = 0, d = 0, s = 0;
        eglGetConfigAttrib(g_Display, configs[i], EGL_RED_SIZE, &r);
        eglGetConfigAttrib(g_Display, configs[i], EGL_GREEN_SIZE, &g);
        eglGetConfigAttrib(g_Display, configs[i], EGL_BLUE_SIZE, &b);
        eglGetConfigAttrib(g_Display, configs[i], EGL_ALPHA_SIZE, &a);
        eglGetConfigAttrib(g_Display, configs[i], EGL_DEPTH_SIZE, &d);
        eglGetConfigAttrib(g_Display, configs[i], EGL_STENCIL_SIZE, &s);
        // For RGB565 the wanted sizes are 5, 6, 5 and 0, so an RGBA8 entry earlier in the list
        // fails on red, 8 against 5, and is passed over. Depth and stencil must match exactly too:
        // a request for 0 bits rejects a configuration that has some.
        if (r == red && g == green && b == blue && a == alpha && d == desc.depthBits && s == desc.stencilBits)
            return configs[i];
    }
    return nullptr;
}

EGLContext CreateEGLContext(const EAGLContextDesc& desc, EGLConfig config, EGLContext share)
{
    // eglCreateContext makes a context for the API bound to the calling thread. The binding is
    // left changed afterwards, which is why MakeCurrent binds again before each of its own calls.
    eglBindAPI(ClientApiOf(desc.api));
    if (desc.api != kEAGLRenderingAPIOpenGLCore)
    {
        // For OpenGL ES the api value itself is passed as the major version, so those constants
        // must keep that numeric meaning.
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, desc.api, EGL_NONE};
        return eglCreateContext(g_Display, config, share, attributes);
    }
    // Without a version asked for, the newest core profile the driver gives.
    struct Version
    {
        EGLint major, minor;
    };
    const Version newestFirst[] = {{4, 6}, {4, 5}, {4, 4}, {4, 3}, {4, 2}, {4, 1}, {4, 0}, {3, 3}, {3, 2}};
    for (const Version& version : newestFirst)
    {
        // A major version of 0 accepts the whole list and ignores the minor. Asking for 4.1 skips
        // every other entry, and a version not listed, such as 3.1, ends in EGL_NO_CONTEXT without
        // a create call.
        if (desc.coreMajorVersion != 0 &&
            (version.major != desc.coreMajorVersion || version.minor != desc.coreMinorVersion))
            continue;
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     version.major,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     version.minor,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
        EGLContext context = eglCreateContext(g_Display, config, share, attributes);
        if (context != EGL_NO_CONTEXT)
            return context;
    }
    return EGL_NO_CONTEXT;
}

// One context per client API can be current on a thread in EGL; the stand-in
// keeps exactly one, so the previous one is released first.
bool MakeCurrent(EAGLContext* previous, EAGLContext* next)
{
    if (previous != nullptr && previous != next && (next == nullptr || previous->api != next->api))
    {
        // Releasing acts on the bound API, so the previous context's API has to be bound first.
        // When both contexts have the same api value this step is skipped, since the
        // eglMakeCurrent below replaces the old one directly.
        eglBindAPI(ClientApiOf(previous->api));
        eglMakeCurrent(g_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    if (next == nullptr)
        return true;
    eglBindAPI(ClientApiOf(next->api));
    if (eglMakeCurrent(g_Display, next->drawable, next->drawable, next->context) != EGL_TRUE)
    {
        Report("eglMakeCurrent failed (error 0x%x)", unsigned(eglGetError()));
        return false;
    }
    return true;
}
} // namespace

void EAGLSetReportFunction(EAGLReportFunction function)
{
    g_Report = function;
}

bool EAGLStart()
{
    std::call_once(g_StartOnce, OpenDisplay);
    return g_Display != EGL_NO_DISPLAY;
}

EAGLContext* EAGLContextCreate(const EAGLContextDesc& desc, EAGLContext* shareWith)
{
    if (!EAGLStart())
        return nullptr;
    // Checked before a configuration is chosen, because RenderableBitOf and ClientApiOf do not
    // reject unknown values.
    if (desc.api != kEAGLRenderingAPIOpenGLES2 && desc.api != kEAGLRenderingAPIOpenGLES3 &&
        desc.api != kEAGLRenderingAPIOpenGLCore)
    {
        Report("unknown rendering API %d", int(desc.api));
        return nullptr;
    }
    if (shareWith != nullptr && shareWith->api != desc.api)
    {
        Report("a context shares objects only with contexts of its own API");
        return nullptr;
    }
    EGLConfig config = ChooseConfig(desc);
    if (config == nullptr)
    {
        Report("no EGL configuration for %s with depth %d and stencil %d",
               desc.colorRGB565 ? "RGB565" : "RGBA8", int(desc.depthBits), int(desc.stencilBits));
        return nullptr;
    }
    EGLContext context =
        CreateEGLContext(desc, config, shareWith != nullptr ? shareWith->context : EGL_NO_CONTEXT);
    if (context == EGL_NO_CONTEXT)
    {
        Report("eglCreateContext failed for API %d (error 0x%x)", int(desc.api), unsigned(eglGetError()));
        return nullptr;
    }
    // The non-throwing form lets the EGL context be destroyed here if memory runs out.
    EAGLContext* result = new (std::nothrow) EAGLContext;
    if (result == nullptr)
    {
        eglDestroyContext(g_Display, context);
        return nullptr;
    }
    result->context = context;
    result->config = config;
    result->api = desc.api;
    if (desc.drawableWidth > 0 && desc.drawableHeight > 0)
    {
        result->width = desc.drawableWidth < kMaxDrawableSize ? desc.drawableWidth : kMaxDrawableSize;
        result->height = desc.drawableHeight < kMaxDrawableSize ? desc.drawableHeight : kMaxDrawableSize;
        const EGLint attributes[] = {EGL_WIDTH, result->width, EGL_HEIGHT, result->height, EGL_NONE};
        result->drawable = eglCreatePbufferSurface(g_Display, config, attributes);
        if (result->drawable == EGL_NO_SURFACE)
        {
            // The error is read before the cleanup, since a further EGL call would overwrite it.
            Report("eglCreatePbufferSurface failed (error 0x%x)", unsigned(eglGetError()));
            eglDestroyContext(g_Display, context);
            delete result;
            return nullptr;
        }
    }
    return result;
}

void EAGLContextDestroy(EAGLContext* context)
{
    if (context == nullptr)
        return;
    // EGL puts off destroying a context while it is current, so it is released first. Clearing
    // t_Current keeps this thread from holding a pointer to the deleted object.
    if (t_Current == context)
    {
        MakeCurrent(context, nullptr);
        t_Current = nullptr;
    }
    if (context->drawable != EGL_NO_SURFACE)
        eglDestroySurface(g_Display, context->drawable);
    eglDestroyContext(g_Display, context->context);
    delete context;
}

// Passing null releases the thread's current context and counts as success.
bool EAGLSetCurrentContext(EAGLContext* context)
{
    if (!EAGLStart())
        return false;
    if (!MakeCurrent(t_Current, context))
        return false;
    t_Current = context;
    return true;
}

EAGLContext* EAGLGetCurrentContext()
{
    return t_Current;
}

int32_t EAGLContextGetAPI(const EAGLContext* context)
{
    return context != nullptr ? context->api : 0;
}

void EAGLContextGetDrawableSize(const EAGLContext* context, int32_t* width, int32_t* height)
{
    if (width != nullptr)
        *width = context != nullptr ? context->width : 0;
    if (height != nullptr)
        *height = context != nullptr ? context->height : 0;
}

// The version can only be queried from a current context, so this one is made current for the
// query and the previous one is put back. Both results are 0 if the context is null or cannot be
// made current.
void EAGLContextGetVersion(const EAGLContext* context, int32_t* major, int32_t* minor)
{
    int32_t versionMajor = 0, versionMinor = 0;
    EAGLContext* previous = t_Current;
    if (context != nullptr && EAGLSetCurrentContext(const_cast<EAGLContext*>(context)))
    {
        using GetString = const GLubyte* (*)(GLenum);
        GetString getString = reinterpret_cast<GetString>(EAGLGetProcAddress("glGetString"));
        const char* version =
            getString != nullptr ? reinterpret_cast<const char*>(getString(GL_VERSION)) : nullptr;
        // "OpenGL ES 3.2 Mesa ..." or "4.5 (Core Profile) Mesa ...".
        while (version != nullptr && *version != '\0' && (*version < '0' || *version > '9'))
            ++version;
        // The scan stops after the second number, so "OpenGL ES 3.2 Mesa" gives 3 and 2. A string
        // without digits leaves both at 0.
        if (version != nullptr)
            std::sscanf(version, "%d.%d", &versionMajor, &versionMinor);
        // If nothing was current before, previous is null and this call leaves the thread without
        // a context again.
        EAGLSetCurrentContext(previous);
    }
    if (major != nullptr)
        *major = versionMajor;
    if (minor != nullptr)
        *minor = versionMinor;
}

void* EAGLGetProcAddress(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Symbols already loaded into the process win, and EGL is asked only for the rest, such as
    // extension functions. A non-null address from EGL does not prove that the current context
    // supports the function.
    void* address = dlsym(RTLD_DEFAULT, name);
    if (address == nullptr)
        address = reinterpret_cast<void*>(eglGetProcAddress(name));
    return address;
}
