#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/system/CommandLine.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "tests/support/gfx/GLRecorder.h"

// The engine's command line for the span of a test ("no-extensions",
// "force-clamped" ...); the program's own comes back afterwards.
class ScopedCommandLine
{
public:
    explicit ScopedCommandLine(std::vector<std::string> switches) : m_Switches(std::move(switches))
    {
        m_Arguments.push_back("gles_tests");
        for (const std::string& option : m_Switches)
            m_Arguments.push_back(option.c_str());
        SetupCommandLine(int(m_Arguments.size()), m_Arguments.data());
    }
    ~ScopedCommandLine()
    {
        const char* program[] = {"gles_tests"};
        SetupCommandLine(1, program);
    }

private:
    std::vector<std::string> m_Switches;
    std::vector<const char*> m_Arguments;
};

// A call layer initialised over a recorded driver, with a fresh capability
// record.
struct RecordedLayer
{
    explicit RecordedLayer(const GLRecorder::Driver& driver, int requestedLevel) : recorder(driver)
    {
        GetGraphicsCapabilities() = GraphicsCapabilities();
        level = requestedLevel;
        layer.Init(GetGraphicsCapabilities(), level);
    }

    GLRecorder recorder;
    CallLayerGLES layer;
    int level = 0;
    const GraphicsCapabilities& Caps() const { return GetGraphicsCapabilities(); }
};

// The OpenGL ES device over a recorded driver, made as device creation makes
// it, and gone (with the device setup's maps) at the end.
struct RecordedDevice
{
    explicit RecordedDevice(const GLRecorder::Driver& driver = GLRecorder::ES3Driver(),
                            GfxDeviceRenderer renderer = kGfxRendererOpenGLES3x)
        : recorder(driver)
    {
        GetGraphicsCapabilities() = GraphicsCapabilities();
        CreateTextureIDMap();
        device = static_cast<GfxDeviceGLES*>(GfxDeviceGLES::Create(renderer));
        recorder.Clear();
    }
    ~RecordedDevice()
    {
        TavroDelete(device, kMemGfxDevice);
        ResetGfxDeviceSetup();
    }

    GLRecorder recorder;
    GfxDeviceGLES* device = nullptr;
};

// A render texture of the device: a colour surface over a new texture and a
// 24-bit depth surface, bound together by setup; both destroyed at the end
// unless a test destroys them first.
struct RenderTarget
{
    RenderTarget(GfxDevice& owner, int width, int height) : device(owner)
    {
        color = device.CreateRenderColorSurface(device.CreateTextureID(), width, height, 1, 1, kTexDim2D,
                                                kRTFormatColor, 0);
        depth = device.CreateRenderDepthSurface(0, width, height, 1, kTexDim2D, kDepthFormat24, 0);
        setup.color[0] = color;
        setup.depth = depth;
        setup.colorCount = 1;
    }
    ~RenderTarget()
    {
        device.DestroyRenderSurface(color);
        device.DestroyRenderSurface(depth);
    }

    GfxDevice& device;
    RenderSurface* color = nullptr;
    RenderSurface* depth = nullptr;
    RenderTargetSetup setup;
};
