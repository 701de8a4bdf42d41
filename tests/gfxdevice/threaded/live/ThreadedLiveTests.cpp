// The client in front of the OpenGL ES device on real GL (Mesa's software
// rasterizer through headless EGL): the worker thread owns the context, and a
// frame drawn through the client must read back exactly as the same frame
// drawn on the device directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/gfxdevice/ComputeTypes.h"
#include "tests/support/gfx/LiveClient.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/ManyDrawFrame.h"

namespace
{
HeadlessGLES::Options FrameOptions()
{
    HeadlessGLES::Options options;
    options.api = 3;
    options.width = ManyDrawFrame::kSize;
    options.height = ManyDrawFrame::kSize;
    return options;
}

std::vector<uint8_t> DirectFrame(int draws)
{
    LiveDevice live(FrameOptions(), true);
    if (live.device == nullptr)
        return {};
    ManyDrawFrame frame(*live.device);
    if (!frame.Ready())
        return {};
    frame.Render(draws);
    return frame.ReadBack();
}

std::vector<uint8_t> ClientFrame(uint32_t flags, int draws)
{
    LiveClient live(FrameOptions(), flags);
    if (live.client == nullptr)
        return {};
    ManyDrawFrame frame(*live.client);
    if (!frame.Ready())
        return {};
    frame.Render(draws);
    return frame.ReadBack();
}

// Frames drawn back to back as the player draws them, of the given draw
// counts, read back once the last is presented and the driver has taken it.
std::vector<uint8_t> PresentedFrames(GfxDevice& device, const std::vector<int>& draws)
{
    ManyDrawFrame frame(device);
    if (!frame.Ready())
        return {};
    for (int count : draws)
        frame.DrawFrame(count);
    device.FinishRendering();
    return frame.ReadBack();
}

int DifferingBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int differing = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        differing += a[i] != b[i] ? 1 : 0;
    return differing;
}
} // namespace

TEST(ThreadedLiveFrame, AThousandDrawsReadBackAsOnTheDeviceDirectly)
{
    {
        HeadlessGLES probe(FrameOptions());
        ASSERT_TRUE(probe.Started()) << probe.Error();
    }
    const std::vector<uint8_t> direct = DirectFrame(1000);
    ASSERT_EQ(direct.size(), size_t(ManyDrawFrame::kSize) * ManyDrawFrame::kSize * 4);
    // The draws reached the target: the last row's far end, past the last
    // draw, keeps the clear colour, and most of the frame does not.
    const size_t corner = direct.size() - 4;
    int cleared = 0;
    for (size_t i = 0; i < direct.size(); i += 4)
        cleared += std::memcmp(&direct[i], &direct[corner], 4) == 0 ? 1 : 0;
    EXPECT_LT(cleared, ManyDrawFrame::kSize * ManyDrawFrame::kSize / 2);

    const struct
    {
        const char* name;
        uint32_t flags;
    } clients[] = {
        {"on the render thread", kGfxClientThreaded},
        {"without a render thread", 0},
    };
    for (const auto& mode : clients)
    {
        SCOPED_TRACE(mode.name);
        const std::vector<uint8_t> through = ClientFrame(mode.flags, 1000);
        ASSERT_EQ(through.size(), direct.size());
        EXPECT_EQ(DifferingBytes(through, direct), 0);
    }
}

TEST(ThreadedLiveFrame, PresentedFramesReadBackAsOnTheDeviceDirectly)
{
    // The last frame draws fewer than the one before it, so that a frame
    // whose clear or draws the render thread skipped, or one not yet drawn
    // when the client reads back, shows in the pixels.
    const std::vector<int> draws = {1000, 1000, 1000, 600};
    std::vector<uint8_t> direct;
    {
        LiveDevice live(FrameOptions(), true);
        ASSERT_LIVE(live);
        direct = PresentedFrames(*live.device, draws);
    }
    ASSERT_EQ(direct.size(), size_t(ManyDrawFrame::kSize) * ManyDrawFrame::kSize * 4);
    EXPECT_GT(DifferingBytes(direct, DirectFrame(1000)), 0);
    EXPECT_EQ(DifferingBytes(direct, DirectFrame(600)), 0);

    LiveClient live(FrameOptions(), kGfxClientThreaded);
    ASSERT_NE(live.client, nullptr);
    const std::vector<uint8_t> through = PresentedFrames(*live.client, draws);
    ASSERT_EQ(through.size(), direct.size());
    EXPECT_EQ(DifferingBytes(through, direct), 0);
}

namespace
{
// A kernel whose constant is its one constant buffer: result = source * 2 + add.
const char kConstantScaleKernel[] = "#version 310 es\n"
                                    "layout(local_size_x = 4) in;\n"
                                    "layout(std430, binding = 0) buffer Source { uint source[]; };\n"
                                    "layout(std430, binding = 1) buffer Result { uint result[]; };\n"
                                    "layout(std140, binding = 0) uniform Params { uint add; };\n"
                                    "void main() {\n"
                                    "    uint i = gl_GlobalInvocationID.x;\n"
                                    "    result[i] = source[i] * 2u + add;\n"
                                    "}\n";

HeadlessGLES::Options ComputeOptions()
{
    HeadlessGLES::Options options;
    options.api = 3;
    options.selectedApi = 5; // the ES 3.2 level, with compute
    return options;
}

// One compute pass as a frame's compute work runs it: the program made and
// its resources resolved, buffers and the constant buffer filled, one
// dispatch, the result read back, everything let go again.
std::vector<uint32_t> ComputePass(GfxDevice& device)
{
    const std::string text = kConstantScaleKernel;
    ComputeProgramHandle* program =
        device.CreateComputeProgram(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    ComputeKernel kernel;
    ComputeConstantBufferList constantBuffers;
    ComputeResourceList resources;
    device.ResolveComputeProgramResources(program, kernel, constantBuffers, resources, false);
    if (kernel.buffers.size() != 2 || constantBuffers.buffers.size() != 1 ||
        kernel.constantBufferBindings.size() != 1)
        return {};

    const uint32_t values[8] = {0, 1, 2, 3, 10, 20, 30, 40};
    ComputeBufferID source = device.CreateComputeBufferID();
    ComputeBufferID result = device.CreateComputeBufferID();
    device.CreateComputeBuffer(source, 8, 4, 0);
    device.CreateComputeBuffer(result, 8, 4, 0);
    device.SetComputeBufferData(source, values, sizeof(values));

    int size = constantBuffers.buffers[0].size;
    int offset = 0;
    int bindPoint = kernel.constantBufferBindings[0];
    std::vector<uint8_t> constants(size_t(size), 0);
    const uint32_t add = 7;
    std::memcpy(constants.data(), &add, sizeof(add));
    ConstantBufferHandle constantBuffer;
    device.CreateComputeConstantBuffers(1, &size, &constantBuffer);
    device.UpdateComputeConstantBufferData(1, &constantBuffer, 1, constants.size(), constants.data(), &size,
                                           &offset, &bindPoint);

    const ComputeKernelBuffer& first = kernel.buffers[0];
    const ComputeKernelBuffer& second = kernel.buffers[1];
    const bool sourceFirst = first.binding == 0;
    const ComputeKernelBuffer& input = sourceFirst ? first : second;
    const ComputeKernelBuffer& output = sourceFirst ? second : first;
    const ComputeBufferBinding inputBinding{int32_t(source), uint32_t(input.binding), input.counterBinding,
                                            input.counterOffset};
    const ComputeBufferBinding outputBinding{int32_t(result), uint32_t(output.binding), output.counterBinding,
                                             output.counterOffset};
    ComputeResourceBindings bindings;
    bindings.buffers = &inputBinding;
    bindings.bufferCount = 1;
    bindings.outputs = &outputBinding;
    bindings.outputCount = 1;
    device.UpdateComputeResources(bindings);
    device.DispatchComputeProgram(program, 2, 1, 1);
    std::vector<uint32_t> read(8, 0xDEADBEEF);
    device.GetComputeBufferData(result, read.data(), read.size() * 4);

    device.DestroyComputeConstantBuffers(1, &constantBuffer);
    device.DestroyComputeBuffer(source);
    device.DestroyComputeBuffer(result);
    device.DestroyComputeProgram(program);
    device.FinishRendering();
    return read;
}
} // namespace

// The compute work of a frame gives through the render thread what it gives
// on the device directly: the commands reach the worker, and the one that
// reads back waits for it.
TEST(ThreadedLiveFrame, AComputeDispatchReadsBackAsOnTheDeviceDirectly)
{
    std::vector<uint32_t> direct;
    {
        LiveDevice live(ComputeOptions(), true);
        ASSERT_LIVE(live);
        ASSERT_TRUE(GetGraphicsCapabilities().hasComputeShaders);
        direct = ComputePass(*live.device);
    }
    EXPECT_EQ(direct, (std::vector<uint32_t>{7, 9, 11, 13, 27, 47, 67, 87}));

    for (uint32_t flags : {uint32_t(kGfxClientThreaded), 0u})
    {
        SCOPED_TRACE(flags);
        LiveClient live(ComputeOptions(), flags);
        ASSERT_NE(live.client, nullptr);
        EXPECT_EQ(ComputePass(*live.client), direct);
    }
}
