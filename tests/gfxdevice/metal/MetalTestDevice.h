#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/metal/MetalDevice.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetal.h"
#include "runtime/gfxdevice/metal/MetalShell.h"

// The Metal device made as the shell makes it, over the stand-in's device and
// a command queue, with a back buffer of its own (colour BGRA8 and a depth
// texture) that each frame binds. Gone, with every stand-in object, at the
// end.
struct MetalTestDevice
{
    static constexpr int kBackWidth = 160;
    static constexpr int kBackHeight = 200;

    static MetalDevice*& Device()
    {
        static MetalDevice* device = nullptr;
        return device;
    }
    static MetalCommandQueue*& Queue()
    {
        static MetalCommandQueue* queue = nullptr;
        return queue;
    }

    MetalTestDevice()
    {
        MetalSetSystemAvailability(true, true);
        MetalBundleLoad("/System/Library/Frameworks/Metal.framework");
        Device() = MetalCreateSystemDefaultDevice();
        Queue() = MetalDeviceNewCommandQueue(Device());
        MetalShellInterface shell;
        shell.TavroGetMetalDevice = [] { return Device(); };
        shell.TavroGetMetalCommandQueue = [] { return Queue(); };
        shell.TavroMainScreenSize = [](uint32_t* w, uint32_t* h)
        {
            *w = kBackWidth;
            *h = kBackHeight;
            return true;
        };
        SetMetalShellInterface(shell);
        GetGraphicsCapabilities() = GraphicsCapabilities();
        CreateTextureIDMap();
        device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        SetCurrentGfxDevice(device);
        MetalTextureDescriptor d;
        d.width = kBackWidth;
        d.height = kBackHeight;
        colorTexture = MetalDeviceNewTexture(Device(), d);
        d.pixelFormat = kMTLPixelFormatDepth32Float;
        depthTexture = MetalDeviceNewTexture(Device(), d);
        color = InitSurfaceFromTextureMetal(nullptr, true, kTexDim2D, 0, colorTexture, 0, kBackWidth,
                                            kBackHeight, 1, true);
        depth = InitSurfaceFromTextureMetal(nullptr, false, kTexDim2D, 0, depthTexture, 0, kBackWidth,
                                            kBackHeight, 1, true);
    }

    ~MetalTestDevice()
    {
        // The device makes no call the stand-in refuses.
        int refused = 0;
        for (const std::string& line : MetalGetCallLog())
            refused += line.find("refused") != std::string::npos ? 1 : 0;
        EXPECT_EQ(refused, expectedRefusals);
        MetalRelease(EndFrameMetal());
        for (RenderSurface* surface : {color, depth})
        {
            device->DestroyRenderSurfacePlatform(surface);
            device->DeallocRenderSurface(surface);
        }
        SetCurrentGfxDevice(nullptr);
        TavroDelete(device, kMemGfxDevice);
        ResetGfxDeviceSetup();
        MetalRelease(colorTexture);
        MetalRelease(depthTexture);
        MetalRelease(Queue());
        MetalRelease(Device());
        Queue() = nullptr;
        Device() = nullptr;
        SetMetalShellInterface(MetalShellInterface());
        MetalBundleUnload();
        MetalSetSystemAvailability(false, false);
        MetalClearCallLog();
    }

    // A frame as the shell starts it.
    void StartFrame()
    {
        StartFrameMetal(color, depth);
        device->BeginFrame();
    }
    // Ends the frame and commits its command buffer.
    void EndFrame()
    {
        device->EndFrame();
        device->PresentFrame();
        MetalCommandBuffer* buffer = EndFrameMetal();
        MetalCommandBufferCommit(buffer);
        MetalRelease(buffer);
    }

    GfxDeviceMetal* device = nullptr;
    int expectedRefusals = 0;
    MetalTexture* colorTexture = nullptr;
    MetalTexture* depthTexture = nullptr;
    RenderSurface* color = nullptr;
    RenderSurface* depth = nullptr;
};
