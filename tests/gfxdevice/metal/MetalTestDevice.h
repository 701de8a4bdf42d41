/*
 * Drives the Metal graphics device through whole frames and simple draws in a test. The
 * constructor of the first struct puts a Metal device, a queue and a shell in place, makes the
 * graphics device over them and wraps two textures as back buffer surfaces; its destructor checks
 * the call log and undoes it all. The second struct borrows that device for programs, vertices and
 * a declaration, so its SetShaders and Draw belong between StartFrame and EndFrame. Device, queue
 * and shell are statics, so one fixture can live at a time.
 */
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

    // Returned by reference, so the constructor can fill the one shared pointer and the destructor
    // can clear it, while the shell reads the same pointer at each call.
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

    // The stand-in's device and queue, a back buffer of the test's size, and
    // the system version a test sets.
    class TestShell final : public IMetalShell
    {
    public:
        MetalDevice* GetMetalDevice() override { return Device(); }
        MetalCommandQueue* GetMetalCommandQueue() override { return Queue(); }
        bool MainScreenSize(uint32_t* w, uint32_t* h) override
        {
            *w = kBackWidth;
            *h = kBackHeight;
            return true;
        }
        bool OSOlderThan81() override { return olderSystem; }
        bool olderSystem = false;
    };
    static TestShell& Shell()
    {
        static TestShell shell;
        return shell;
    }

    MetalTestDevice()
    {
        // The order counts from here: availability and bundle come before the system device, and
        // the shell, which hands out device and queue, is set before CreateGfxDeviceMetal. The
        // capabilities are reset too, so no test inherits what an earlier one left in that global.
        MetalSetSystemAvailability(true, true);
        MetalBundleLoad("/System/Library/Frameworks/Metal.framework");
        Device() = MetalCreateSystemDefaultDevice();
        Queue() = MetalDeviceNewCommandQueue(Device());
        Shell().olderSystem = false;
        SetMetalShell(&Shell());
        GetGraphicsCapabilities() = GraphicsCapabilities();
        CreateTextureIDMap();
        device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
        SetCurrentGfxDevice(device);
        MetalTextureDescriptor d;
        d.width = kBackWidth;
        d.height = kBackHeight;
        colorTexture = MetalDeviceNewTexture(Device(), d);
        // The descriptor is reused, so the depth texture differs from the colour texture in its
        // pixel format alone.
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
        // Counted before the teardown below adds calls of its own. A line counts once however
        // often it holds the word, and EXPECT_EQ lets the teardown go on after a mismatch.
        for (const std::string& line : MetalGetCallLog())
            refused += line.find("refused") != std::string::npos ? 1 : 0;
        EXPECT_EQ(refused, expectedRefusals);
        MetalRelease(EndFrameMetal());
        // The surfaces go through the device, so they must go before it is deleted. The textures
        // they wrap are released separately further down.
        for (RenderSurface* surface : {color, depth})
        {
            device->DestroyRenderSurfacePlatform(surface);
            device->DeallocRenderSurface(surface);
        }
        // Cleared first, so the current device never points at a deleted one.
        SetCurrentGfxDevice(nullptr);
        TavroDelete(device, kMemGfxDevice);
        ResetGfxDeviceSetup();
        MetalRelease(colorTexture);
        MetalRelease(depthTexture);
        MetalRelease(Queue());
        MetalRelease(Device());
        Queue() = nullptr;
        Device() = nullptr;
        SetMetalShell(nullptr);
        MetalBundleUnload();
        MetalSetSystemAvailability(false, false);
        // Last, so that the releases above are not counted by the next fixture.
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
        // The device finishes its own work first; only then does EndFrameMetal hand over the
        // command buffer, which this method commits and then releases.
        device->EndFrame();
        device->PresentFrame();
        MetalCommandBuffer* buffer = EndFrameMetal();
        MetalCommandBufferCommit(buffer);
        MetalRelease(buffer);
    }

    GfxDeviceMetal* device = nullptr;
    // Compared for equality: a test that provokes two refusals sets 2, and one or three would fail
    // it.
    int expectedRefusals = 0;
    MetalTexture* colorTexture = nullptr;
    MetalTexture* depthTexture = nullptr;
    RenderSurface* color = nullptr;
    RenderSurface* depth = nullptr;
};

#include <cstring>
#include <vector>

#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/metal/GpuProgramMetal.h"

// Programs of both stages with a 256-byte constant buffer each, a vertex
// buffer of four float3 positions and the declaration of that layout.
struct MetalTestDraw
{
    static constexpr const char* kVertexSource =
        "#include <metal_stdlib>\nusing namespace metal;\n"
        "vertex float4 xlatMtlMain(uint id [[vertex_id]]) { return float4(0); }\n";
    static constexpr const char* kFragmentSource = "#include <metal_stdlib>\nusing namespace metal;\n"
                                                   "fragment half4 xlatMtlMain() { return half4(1); }\n";

    explicit MetalTestDraw(GfxDeviceMetal& d) : device(d)
    {
        GpuProgramCreateOutput output;
        // The source goes in as bytes with its strlen, so the closing zero is not part of the
        // length.
        vertex = static_cast<GpuProgramMetal*>(GpuProgramMetal::Create(
            kGpuProgramTypeMetalVertex, reinterpret_cast<const uint8_t*>(kVertexSource),
            std::strlen(kVertexSource), output));
        fragment = static_cast<GpuProgramMetal*>(GpuProgramMetal::Create(
            kGpuProgramTypeMetalFragment, reinterpret_cast<const uint8_t*>(kFragmentSource),
            std::strlen(kFragmentSource), output));
        for (GpuProgramParameters* p : {&vertexParameters, &fragmentParameters})
            p->AddConstantBuffer("TestConstants", 256, 0);
        const float positions[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
        vertices = device.CreateVertexBuffer();
        device.UpdateBuffer(vertices, 0, 0, sizeof(positions), positions);
        VertexChannelsLayout layout;
        // Channel 0 reads three floats from offset 0 of stream 0, which fits the 12-byte stride
        // used in Draw and the default mask of 1, whose only set bit is bit 0.
        layout.channels[0] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        declaration = device.GetVertexDeclaration(layout);
        for (uint8_t* values : {vertexValues, fragmentValues})
            EmptyValues(values);
    }
    ~MetalTestDraw()
    {
        device.DeleteBuffer(vertices);
        device.DestroyGpuProgram(vertex);
        device.DestroyGpuProgram(fragment);
    }

    // A prepared value stream with no values and no textures.
    static void EmptyValues(uint8_t* out)
    {
        // Four words fill the first 16 bytes of the 256; the rest keep the zeros of the member
        // initialisers.
        const uint32_t words[4] = {kValueBufferTerminator, kValueBufferTerminator, 0, kValueBufferTerminator};
        std::memcpy(out, words, sizeof(words));
    }

    void SetShaders()
    {
        // Indexed by shader stage: slot 0 stays null, and the vertex and fragment entries must
        // stand in the same places in all three arrays.
        GpuProgram* programs[kShaderStageCount] = {nullptr, vertex, fragment};
        const GpuProgramParameters* parameters[kShaderStageCount] = {nullptr, &vertexParameters,
                                                                     &fragmentParameters};
        const uint8_t* values[kShaderStageCount] = {nullptr, vertexValues, fragmentValues};
        device.SetShaders(programs, parameters, values);
    }

    // Draws the quad's vertices as ranges of the topology.
    void Draw(std::vector<DrawRange> ranges, ChannelMask mask = 1)
    {
        VertexStream stream{vertices, 12};
        device.DrawBuffers(nullptr, &stream, 1, ranges.data(), int(ranges.size()), declaration, mask);
    }

    // A reference only: the fixture that owns the device must outlive this object, whose
    // destructor still calls it.
    GfxDeviceMetal& device;
    GpuProgramMetal* vertex = nullptr;
    GpuProgramMetal* fragment = nullptr;
    GpuProgramParameters vertexParameters;
    GpuProgramParameters fragmentParameters;
    uint8_t vertexValues[256] = {};
    uint8_t fragmentValues[256] = {};
    VertexBuffer* vertices = nullptr;
    VertexDeclaration* declaration = nullptr;
};
