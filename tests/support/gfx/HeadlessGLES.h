#pragma once

#include <cstdint>
#include <string>

struct EAGLContext;
class GfxDeviceGLES;

// Real OpenGL ES (or desktop core) on Mesa's software rasterizer, headless
// through EGL's surfaceless platform, as the shell the OpenGL ES device expects:
// while a harness lives it is the device's GLES shell (context operations and
// GL lookup). Tests assert Started() so that a machine where EGL cannot start
// fails them instead of skipping them.
class HeadlessGLES
{
public:
    struct Options
    {
        int api = 3;                      // 2, 3 or 17 (desktop core)
        int coreMajor = 0, coreMinor = 0; // desktop core: the version asked for (0: newest)
        bool rgb565 = false;
        int width = 64, height = 64; // the pbuffer that is framebuffer 0; 0 x 0 for none
        // The rendering API the shell reports to the device (0: the context's
        // own, 2 or 3); 4 and 5 run an ES 3 context at the ES 3.1 and ES 3.2
        // levels, the ones with compute shaders.
        int selectedApi = 0;
    };

    HeadlessGLES();
    explicit HeadlessGLES(const Options& options);
    ~HeadlessGLES();
    HeadlessGLES(const HeadlessGLES&) = delete;
    HeadlessGLES& operator=(const HeadlessGLES&) = delete;

    bool Started() const { return m_Context != nullptr; }
    const std::string& Error() const { return m_Error; }
    EAGLContext* Context() const { return m_Context; }
    const Options& GetOptions() const { return m_Options; }

    // A second context sharing the first one's objects (the caller destroys it
    // with DestroyContext).
    EAGLContext* CreateSharedContext();
    static void DestroyContext(EAGLContext* context);

    // Registers the drawable with the device as its back buffer (framebuffer
    // 0); a harness without a drawable gives the device a framebuffer object
    // of the given size instead.
    void AttachBackBuffer(GfxDeviceGLES& device, int width = 0, int height = 0);

private:
    Options m_Options;
    EAGLContext* m_Context = nullptr;
    std::string m_Error;
    uint32_t m_Framebuffer = 0;
    uint32_t m_Renderbuffers[2] = {};
};
