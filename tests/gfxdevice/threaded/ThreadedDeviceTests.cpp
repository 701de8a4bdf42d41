// The threaded device on the recording device. The stream tests run a worker
// without its thread: the test reads the units the client wrote and then
// plays them itself on the same thread. The render-thread tests start the
// worker's thread and look at the recording device only after a synchronous
// command, which orders the two threads.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/threaded/GfxDeviceClient.h"
#include "runtime/gfxdevice/threaded/GfxDeviceWorker.h"
#include "runtime/gfxdevice/threaded/ThreadedDisplayList.h"
#include "runtime/gfxdevice/threaded/ThreadedStream.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
GfxDevice* MakeRecordingDevice(GfxDeviceRenderer renderer)
{
    return TavroNew<RecordingGfxDevice>(kMemGfxDevice, renderer);
}

class ThreadedDeviceTest : public testing::Test
{
protected:
    void SetUp() override { RegisterGfxDeviceCreator(kGfxRendererOpenGLES3x, &MakeRecordingDevice); }
    void TearDown() override
    {
        Destroy();
        UnregisterGfxDeviceCreator(kGfxRendererOpenGLES3x);
        SetGfxThreadingMode(0);
    }

    GfxDeviceClient& Make(uint32_t flags)
    {
        GfxDevice* device = CreateClientGfxDevice(kGfxRendererOpenGLES3x, flags);
        m_Client = dynamic_cast<GfxDeviceClient*>(device);
        EXPECT_NE(m_Client, nullptr);
        m_Current = std::make_unique<ScopedCurrentGfxDevice>(m_Client);
        return *m_Client;
    }
    void Destroy()
    {
        m_Current.reset();
        TavroDelete(m_Client, kMemGfxDevice);
        m_Client = nullptr;
        SetRealGfxDevice(nullptr);
    }
    RecordingGfxDevice& Real() { return *static_cast<RecordingGfxDevice*>(m_Client->GetRealDevice()); }
    CommandStreamBuffer& Ring() { return m_Client->GetRingStream(); }
    // Plays everything written so far, on this thread.
    void Drain()
    {
        Ring().PublishWritePosition();
        while (Ring().GetReadPosition() != Ring().GetWritePosition())
            m_Client->GetWorker()->RunCommand(Ring());
    }
    uint32_t WordAt(uint32_t position) const
    {
        uint32_t word;
        std::memcpy(&word, static_cast<const uint8_t*>(m_Client->GetRingStream().GetBuffer()) + position, 4);
        return word;
    }
    std::vector<std::string> CallsAfter(const std::string& first)
    {
        std::vector<std::string> names = Real().CallNames();
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == first)
                return std::vector<std::string>(names.begin() + long(i), names.end());
        return {};
    }

    GfxDeviceClient* m_Client = nullptr;
    std::unique_ptr<ScopedCurrentGfxDevice> m_Current;
};

using ThreadedDeviceStream = ThreadedDeviceTest;
using ThreadedDeviceWorkerThread = ThreadedDeviceTest;
constexpr uint32_t kOneThread = kGfxClientThreaded | kGfxClientNoThread;

TEST_F(ThreadedDeviceStream, CommonRenderStatesComeFromTheTablesWithoutACommand)
{
    GfxDeviceClient& client = Make(kOneThread);
    Drain();
    const uint32_t before = Ring().GetWritePosition();

    DepthStateDesc depth;
    depth.depthWrite = 1;
    depth.depthFunc = 4;
    EXPECT_EQ(client.CreateDepthState(depth), &client.GetPrecreatedDepthState(13));
    BlendStateDesc blend;
    blend.unused = 7; // not part of the table test
    EXPECT_EQ(client.CreateBlendState(blend), &client.GetPrecreatedBlendState(15));
    RasterStateDesc raster;
    raster.cullMode = 1;
    EXPECT_EQ(client.CreateRasterState(raster), &client.GetPrecreatedRasterState(1));
    EXPECT_EQ(Ring().GetWritePosition(), before);
    EXPECT_NE(client.GetPrecreatedDepthState(13).device, nullptr) << "made on the real device at attachment";

    // Anything else goes through the maps, with one creation per description.
    BlendStateDesc additive;
    additive.dstColorFactor = 1;
    const DeviceBlendState* first = client.CreateBlendState(additive);
    EXPECT_EQ(WordAt(before), uint32_t(kGfxCmd_CreateBlendState));
    const uint32_t afterFirst = Ring().GetWritePosition();
    EXPECT_EQ(client.CreateBlendState(additive), first);
    EXPECT_EQ(Ring().GetWritePosition(), afterFirst);
    additive.unused = 1;
    EXPECT_NE(client.CreateBlendState(additive), first) << "the map compares all 12 bytes";
    RasterStateDesc negativeZero;
    negativeZero.slopeScaledDepthBias = -0.0f;
    client.CreateRasterState(negativeZero);
    EXPECT_EQ(client.GetRasterMapCount(), 1u) << "-0.0 is not a zero word";
    EXPECT_EQ(client.GetBlendMapCount(), 2u);

    Drain();
    EXPECT_NE(static_cast<const ClientBlendState*>(first)->device, nullptr) << "the worker made it";
}

TEST_F(ThreadedDeviceStream, ABufferLargerThanHalfTheRingTravelsInMarkedPieces)
{
    GfxDeviceClient& client = Make(kOneThread);
    VertexBuffer* buffer = client.CreateVertexBuffer();
    Drain();
    const size_t size = 5 * 1024 * 1024;
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + (i >> 12));
    const uint32_t start = Ring().GetWritePosition();
    client.UpdateBuffer(buffer, 1, 0, size, bytes.data());

    EXPECT_EQ(WordAt(start), uint32_t(kGfxCmd_UpdateBuffer));
    // id, 4 bytes skipped to the aligned 32-byte unit, then the length.
    uint32_t position = (start + 4 + 7) / 8 * 8 + 32;
    EXPECT_EQ(WordAt(position), uint32_t(size));
    position += 4;
    int pieces = 0;
    bool intact = true;
    for (size_t offset = 0; offset < size; offset += 4096, ++pieces)
    {
        intact = intact && std::memcmp(static_cast<const uint8_t*>(Ring().GetBuffer()) + position,
                                       bytes.data() + offset, 4096) == 0;
        position += 4096;
        intact = intact && WordAt(position) == CommandStreamBuffer::kStreamMarker;
        position += 4;
    }
    EXPECT_EQ(pieces, 1280);
    EXPECT_TRUE(intact);
    EXPECT_EQ(Ring().GetWritePosition(), position);

    Drain();
    EXPECT_EQ(RecordingGfxDevice::Memory(RealBuffer(buffer)).bytes, bytes);
    client.DeleteBuffer(buffer);
    Drain();
}

TEST_F(ThreadedDeviceStream, AnUnassignedIdIsReportedWithTheCommandBeforeIt)
{
    GfxDeviceClient& client = Make(kOneThread);
    client.DisableScissor();
    Drain();
    ASSERT_EQ(GfxDeviceWorker::GetLastCommand(), int(kGfxCmd_DisableScissor));
    ReportCapture reports;
    gfxstream::Write<uint32_t>(Ring(), 10002);
    Drain();
    EXPECT_TRUE(reports.Contains("Gfx command not handled: 10002 (Last command: 10025)"));
    EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), 10002);
}

TEST_F(ThreadedDeviceStream, FencesCountUpAndAFenceNotYetInsertedIsRefused)
{
    GfxDeviceClient& client = Make(kOneThread);
    EXPECT_EQ(client.InsertCPUFence(), 1);
    EXPECT_EQ(client.InsertCPUFence(), 2);
    EXPECT_EQ(client.GetNextCPUFence(), 3);
    ReportCapture reports;
    client.WaitOnCPUFence(3);
    EXPECT_EQ(reports.CountContaining("CPU fence is invalid or very old!"), 1);
    Drain();
    EXPECT_EQ(client.GetWorker()->GetPassedFences(), 2);
}

TEST_F(ThreadedDeviceStream, InvertingTheProjectionTwiceWritesOneCommand)
{
    GfxDeviceClient& client = Make(kOneThread);
    Drain();
    const uint32_t start = Ring().GetWritePosition();
    client.SetInvertProjection(true);
    client.SetInvertProjection(true);
    EXPECT_EQ(Ring().GetWritePosition(), start + 8);
    EXPECT_EQ(WordAt(start), uint32_t(kGfxCmd_SetInvertProjection));
}

TEST_F(ThreadedDeviceStream, GettersAnswerFromTheMirrors)
{
    GfxDeviceClient& client = Make(kOneThread);
    EXPECT_FALSE(client.IsScissorEnabled()) << "never set";
    client.SetScissorRect(RectInt{1, 2, 3, 4});
    EXPECT_TRUE(client.IsScissorEnabled());
    client.DisableScissor();
    EXPECT_FALSE(client.IsScissorEnabled());

    Matrix4x4f view = Matrix4x4f::identity;
    view[12] = 5.0f;
    Matrix4x4f world = Matrix4x4f::identity;
    world[13] = 2.0f;
    client.SetWorldMatrix(world);
    client.SetViewMatrix(view);
    EXPECT_EQ(client.GetWorldViewMatrix(), view) << "the view resets the world";
    client.SetWorldMatrix(world);
    EXPECT_EQ(client.GetWorldViewMatrix(), view * world);
    EXPECT_EQ(client.GetActiveRenderTargetCount(), 1);
    client.CopyBuiltinParamsFrom(client);
    EXPECT_EQ(client.GetActiveRenderTargetCount(), 0);
    Drain();
    EXPECT_EQ(Real().GetWorldMatrix(), world);
}

TEST_F(ThreadedDeviceStream, ARecordingWithAnUploadRunsOnceAndYieldsNoList)
{
    GfxDeviceClient& client = Make(0);
    ASSERT_FALSE(client.IsForwarding());
    ASSERT_TRUE(client.BeginRecording());
    EXPECT_TRUE(client.IsForwarding()) << "a recording forwards even without a render thread";
    const uint8_t texels[16] = {};
    client.UploadTexture2D(11, kTexDim2D, texels, 16, 2, 2, kTexFormatRGBA32, 1, 0, 0, ColorSpace::kLinear);
    EXPECT_EQ(Real().CountCalls("UploadTexture2D"), 0) << "nothing reaches the device while recording";
    ThreadedDisplayList* list = reinterpret_cast<ThreadedDisplayList*>(1);
    EXPECT_FALSE(client.EndRecording(&list, nullptr));
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(Real().CountCalls("UploadTexture2D"), 1);
    EXPECT_FALSE(client.IsForwarding());
}

TEST_F(ThreadedDeviceStream, ADisplayListReplaysEveryTimeItIsCalled)
{
    GfxDeviceClient& client = Make(0);
    ASSERT_TRUE(client.BeginRecording());
    client.SetViewport(RectInt{0, 0, 8, 8});
    const float color[4] = {1, 0, 0, 1};
    client.Clear(kGfxClearColor, color, 1.0f, 0);
    ThreadedDisplayList* list = nullptr;
    ASSERT_TRUE(client.EndRecording(&list, nullptr));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Real().CountCalls("Clear"), 1) << "ending the recording runs it once";
    list->Call(nullptr);
    list->Call(nullptr);
    EXPECT_EQ(Real().CountCalls("Clear"), 3);
    EXPECT_EQ(Real().GetViewport().width, 8);
    ThreadSharedObject::Release(list, kMemGfxDevice);
}

TEST_F(ThreadedDeviceStream, MismatchedTargetSizesAreReportedAndStillBound)
{
    GfxDeviceClient& client = Make(kOneThread);
    RenderSurface* color = client.CreateRenderColorSurface(0, 512, 512, 1, 1, kTexDim2D, kRTFormatColor, 0);
    RenderSurface* depth = client.CreateRenderDepthSurface(0, 512, 256, 1, kTexDim2D, kDepthFormat24, 0);
    ReportCapture reports;
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    client.SetRenderTargets(setup);
    EXPECT_EQ(
        reports.CountContaining("Dimensions of color surface does not match dimensions of depth surface"), 1);
    EXPECT_EQ(client.GetActiveRenderColorSurface(0), color);
    EXPECT_EQ(client.GetActiveRenderDepthSurface(), depth);
    Drain();
    EXPECT_EQ(Real().GetRenderTargetSetup().color[0], AsClientSurface(color)->device);
    EXPECT_EQ(Real().GetRenderTargetSetup().depth, AsClientSurface(depth)->device);
    client.DestroyRenderSurface(color);
    client.DestroyRenderSurface(depth);
    Drain();
}

// ---- across the render thread

TEST_F(ThreadedDeviceWorkerThread, CommandsReachTheRealDeviceInOrder)
{
    GfxDeviceClient& client = Make(kGfxClientThreaded);
    ASSERT_TRUE(client.GetWorker()->HasThread());
    client.SetViewport(RectInt{0, 0, 64, 32});
    const float color[4] = {0, 0, 1, 1};
    client.Clear(kGfxClearColor, color, 1.0f, 0);
    VertexBuffer* vertices = client.CreateVertexBuffer();
    const float triangle[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    client.UpdateBuffer(vertices, 0, 0, sizeof(triangle), triangle);
    VertexChannelsLayout layout = {};
    VertexDeclaration* declaration = client.GetVertexDeclaration(layout);
    EXPECT_EQ(client.GetVertexDeclaration(layout), declaration);
    VertexStream stream{vertices, 12};
    DrawRange range;
    range.vertexCount = 3;
    client.DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, 1);
    client.FinishRendering();

    std::vector<std::string> calls = CallsAfter("SetViewport");
    std::vector<std::string> expected = {"SetViewport",  "Clear",       "CreateVertexBuffer",
                                         "UpdateBuffer", "DrawBuffers", "FinishRendering"};
    std::vector<std::string> seen;
    for (const std::string& call : calls)
        for (const std::string& name : expected)
            if (call == name)
                seen.push_back(call);
    EXPECT_EQ(seen, expected);
    ASSERT_EQ(Real().Draws().size(), 1u);
    EXPECT_NE(RealDeclaration(declaration), nullptr);
    EXPECT_EQ(Real().Draws()[0].declaration, RealDeclaration(declaration));
    std::vector<uint8_t> drawn = Real().Draws()[0].RangeVertexBytes(0);
    ASSERT_EQ(drawn.size(), sizeof(triangle));
    EXPECT_EQ(std::memcmp(drawn.data(), triangle, sizeof(triangle)), 0);
    client.DeleteBuffer(vertices);
}

TEST_F(ThreadedDeviceWorkerThread, TheClientRunsAtMostOnePresentedFrameAhead)
{
    GfxDeviceClient& client = Make(kGfxClientThreaded);
    for (int frame = 0; frame < 3; ++frame)
    {
        client.BeginFrame();
        client.EndFrame();
        client.PresentFrame();
    }
    client.PresentFrame(); // a second present before the next frame: asks for no signal
    client.BeginFrame();
    client.EndFrame();
    client.FinishRendering();
    EXPECT_EQ(Real().GetPresentCount(), 4);
    EXPECT_EQ(client.GetWorker()->GetLastPresentedFrame(), 4);
}

TEST_F(ThreadedDeviceWorkerThread, WaitingOnAFenceReturnsOnceTheWorkerPassedIt)
{
    GfxDeviceClient& client = Make(kGfxClientThreaded);
    client.SetViewport(RectInt{0, 0, 4, 4});
    int fence = client.InsertCPUFence();
    client.WaitOnCPUFence(fence);
    EXPECT_GE(client.GetWorker()->GetPassedFences(), fence);
    client.WaitOnCPUFence(fence);
}

TEST_F(ThreadedDeviceWorkerThread, OwnershipHandsTheDeviceToTheCallerAndBack)
{
    GfxDeviceClient& client = Make(kGfxClientThreaded);
    client.AcquireThreadOwnership();
    client.AcquireThreadOwnership();
    EXPECT_FALSE(client.IsForwarding());
    client.SetViewport(RectInt{0, 0, 9, 9});
    EXPECT_EQ(Real().GetViewport().width, 9) << "called directly while the caller owns the device";
    client.ReleaseThreadOwnership();
    EXPECT_FALSE(client.IsForwarding());
    client.ReleaseThreadOwnership();
    EXPECT_TRUE(client.IsForwarding());
    client.SetViewport(RectInt{0, 0, 3, 3});
    client.FinishRendering();
    EXPECT_EQ(Real().GetViewport().width, 3);
}

TEST_F(ThreadedDeviceWorkerThread, WithoutARealDeviceNoClientIsMade)
{
    UnregisterGfxDeviceCreator(kGfxRendererOpenGLES3x);
    EXPECT_EQ(CreateClientGfxDevice(kGfxRendererOpenGLES3x, kGfxClientThreaded), nullptr);
    EXPECT_EQ(GetGfxThreadingMode(), 0);
}
} // namespace
