/*
 * Compiles small GLSL kernels on a live device, dispatches them and compares what they wrote with
 * values worked out by hand. A LiveKernel holds the program and the resources resolved from it,
 * and turns a buffer's name in the shader into the binding the device wants. Bindings must be
 * passed to UpdateComputeResources before the dispatch that uses them. The tests loop over both
 * APIs with the same kernel bodies, and a fresh device is made for each pass.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDeviceTextures.h"
#include "runtime/graphics/image/Image.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/LiveDevice.h"

// Compute kernels on llvmpipe, at the ES 3.2 level and on desktop core: their
// resources resolved from the linked program, buffers and counters written by
// dispatches and read back, and a kernel's image output read back as pixels.

namespace
{
// ES 3.2 (an ES 3 context run at the compute level) and desktop core.
HeadlessGLES::Options ComputeOptions(int api)
{
    HeadlessGLES::Options options;
    options.api = api;
    if (api == 3)
        options.selectedApi = 5;
    return options;
}

std::string KernelText(int api, const char* body)
{
    // GLSL wants the #version line ahead of everything else, so it is put before a body that both
    // dialects accept.
    return std::string(api == 17 ? "#version 430\n" : "#version 310 es\n") + body;
}

// Ties a compute program to a scope: the constructor compiles and resolves it and the destructor
// gives it back to the device. The device is held by reference and must outlive the kernel, so the
// tests declare the LiveDevice first.
struct LiveKernel
{
    LiveKernel(GfxDeviceGLES& owner, const std::string& text) : device(owner)
    {
        program = device.CreateComputeProgram(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        // If compiling failed, nothing is resolved: the lists stay empty and lookups return null.
        // Tests therefore assert program before going on.
        if (program != nullptr)
            device.ResolveComputeProgramResources(program, kernel, constantBuffers, resources, false);
    }
    ~LiveKernel() { device.DestroyComputeProgram(program); }

    const ComputeKernelBuffer* Buffer(const char* name) const
    {
        // Resolved resources are keyed by property index, not by text, so the name is turned into
        // its index once and compared as a number. The returned pointer refers into kernel.buffers
        // and lasts only while that list is unchanged.
        const int32_t id = FastPropertyName(name).index;
        for (const ComputeKernelBuffer& buffer : kernel.buffers)
            if (buffer.name == id)
                return &buffer;
        return nullptr;
    }
    const ComputeUniform* Uniform(const char* name) const
    {
        const int32_t id = FastPropertyName(name).index;
        for (const ComputeUniform& uniform : resources.uniforms)
            if (uniform.name == id)
                return &uniform;
        return nullptr;
    }
    ComputeBufferBinding Bind(const char* buffer, ComputeBufferID id) const
    {
        // The name must be one the kernel resolved, because the result is used without a null
        // check. The tests assert Buffer(name) beforehand.
        const ComputeKernelBuffer* found = Buffer(buffer);
        // The counter fields are copied along with the binding: Items yields binding 0, counter
        // binding 0 and counter offset 4, while a buffer without a counter carries counter binding
        // -1.
        return ComputeBufferBinding{id, uint32_t(found->binding), found->counterBinding,
                                    found->counterOffset};
    }

    GfxDeviceGLES& device;
    ComputeProgramHandle* program = nullptr;
    ComputeKernel kernel;
    ComputeConstantBufferList constantBuffers;
    ComputeResourceList resources;
};

ComputeBufferID MakeBuffer(GfxDevice& device, size_t count, uint32_t flags = 0)
{
    // Elements are 4 bytes, the size of the uint arrays in the kernels, so a count of 8 makes a
    // 32-byte buffer.
    ComputeBufferID id = device.CreateComputeBufferID();
    device.CreateComputeBuffer(id, count, 4, flags);
    return id;
}

std::vector<uint32_t> ReadBuffer(GfxDevice& device, ComputeBufferID buffer, size_t count)
{
    // The fill pattern makes a readback that writes nothing fail the comparison, where zeros might
    // pass for a result.
    std::vector<uint32_t> values(count, 0xDEADBEEF);
    device.GetComputeBufferData(buffer, values.data(), count * 4);
    return values;
}

// A group covers four elements, so eight elements take two groups. The _Add uniform is there to
// show that loose uniforms are resolved and set as well.
const char kScaleKernel[] = "layout(local_size_x = 4) in;\n"
                            "layout(std430, binding = 0) buffer Source { uint source[]; };\n"
                            "layout(std430, binding = 1) buffer Result { uint result[]; };\n"
                            "uniform uint _Add;\n"
                            "void main() {\n"
                            "    uint i = gl_GlobalInvocationID.x;\n"
                            "    result[i] = source[i] * 2u + _Add;\n"
                            "}\n";

// The counter sits at byte offset 4 rather than 0, so a lost offset would show.
// atomicCounterIncrement returns the value before the increment, which gives each invocation a
// slot of its own, but in no fixed order.
const char kAppendKernel[] = "layout(local_size_x = 8) in;\n"
                             "layout(binding = 0, offset = 4) uniform atomic_uint Items_counter;\n"
                             "layout(std430, binding = 0) buffer Items { uint items[]; };\n"
                             "void main() {\n"
                             "    uint slot = atomicCounterIncrement(Items_counter);\n"
                             "    items[slot] = gl_GlobalInvocationID.x + 100u;\n"
                             "}\n";

// Dividing the position by 255 makes the 8-bit channels hold the coordinates themselves: pixel (3,
// 5) becomes 3, 5, 0.2 * 255 = 51 and 255.
const char kImageKernel[] =
    "layout(local_size_x = 4, local_size_y = 4) in;\n"
    "layout(rgba8, binding = 0) writeonly uniform highp image2D _Result;\n"
    "void main() {\n"
    "    ivec2 p = ivec2(gl_GlobalInvocationID.xy);\n"
    "    imageStore(_Result, p, vec4(float(p.x) / 255.0, float(p.y) / 255.0, 0.2, 1.0));\n"
    "}\n";

// ColorTexture below is a local class, and its methods cannot use the enclosing test's automatic
// variables, so the texture ID is passed through this global.
TextureID g_RenderTexture = 0;
} // namespace

TEST(ComputeLive, KernelResourcesResolveAndItsOutputBufferReadsBack)
{
    for (int api : {3, 17})
    {
        LiveDevice live(ComputeOptions(api));
        ASSERT_LIVE(live);
        GfxDeviceGLES& device = *live.device;
        ASSERT_TRUE(GetGraphicsCapabilities().hasComputeShaders) << api;
        LiveKernel scale(device, KernelText(api, kScaleKernel));
        ASSERT_NE(scale.program, nullptr) << api;
        ASSERT_NE(scale.Buffer("Source"), nullptr);
        ASSERT_NE(scale.Buffer("Result"), nullptr);
        EXPECT_EQ(scale.Buffer("Source")->binding, 0);
        EXPECT_EQ(scale.Buffer("Result")->binding, 1);
        EXPECT_EQ(scale.Buffer("Result")->counterBinding, -1);
        const ComputeUniform* add = scale.Uniform("_Add");
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->desc.baseType, kComputeUniformUInt);
        EXPECT_EQ(add->desc.rows, 1);

        ComputeBufferID source = MakeBuffer(device, 8);
        ComputeBufferID result = MakeBuffer(device, 8);
        const uint32_t values[8] = {0, 1, 2, 3, 10, 20, 30, 40};
        device.SetComputeBufferData(source, values, sizeof(values));
        const uint32_t seven = 7;
        device.SetComputeUniform(scale.program, add->desc, sizeof(seven), &seven);
        // ComputeResourceBindings keeps pointers, so the bindings are named locals that stay alive
        // through the update and the dispatch.
        const ComputeBufferBinding input = scale.Bind("Source", source);
        const ComputeBufferBinding output = scale.Bind("Result", result);
        ComputeResourceBindings bindings;
        bindings.buffers = &input;
        bindings.bufferCount = 1;
        bindings.outputs = &output;
        bindings.outputCount = 1;
        device.UpdateComputeResources(bindings);
        device.DispatchComputeProgram(scale.program, 2, 1, 1);
        // Each element is source * 2 + 7: the 3 becomes 13 and the 40 becomes 87.
        EXPECT_EQ(ReadBuffer(device, result, 8), (std::vector<uint32_t>{7, 9, 11, 13, 27, 47, 67, 87}))
            << api;

        // The result feeds the next dispatch: it waits for the first one's writes.
        const ComputeBufferBinding again = scale.Bind("Source", result);
        // The buffers swap roles, and _Add keeps its 7 without being set again. The last element
        // goes from 87 to 87 * 2 + 7 = 181.
        const ComputeBufferBinding back = scale.Bind("Result", source);
        bindings.buffers = &again;
        bindings.outputs = &back;
        device.UpdateComputeResources(bindings);
        device.DispatchComputeProgram(scale.program, 2, 1, 1);
        EXPECT_EQ(ReadBuffer(device, source, 8), (std::vector<uint32_t>{21, 25, 29, 33, 61, 101, 141, 181}))
            << api;
        device.DestroyComputeBuffer(source);
        device.DestroyComputeBuffer(result);
    }
}

TEST(ComputeLive, AppendCountersSurviveAnotherBufferTakingTheirSlot)
{
    for (int api : {3, 17})
    {
        LiveDevice live(ComputeOptions(api));
        ASSERT_LIVE(live);
        GfxDeviceGLES& device = *live.device;
        LiveKernel append(device, KernelText(api, kAppendKernel));
        ASSERT_NE(append.program, nullptr) << api;
        ASSERT_NE(append.Buffer("Items"), nullptr);
        EXPECT_EQ(append.Buffer("Items")->counterBinding, 0);
        EXPECT_EQ(append.Buffer("Items")->counterOffset, 4);

        ComputeBufferID first = MakeBuffer(device, 32, kComputeBufferAppend);
        ComputeBufferID second = MakeBuffer(device, 32, kComputeBufferAppend);
        ComputeBufferID counts = MakeBuffer(device, 2);
        auto dispatch = [&](ComputeBufferID items, int groups)
        {
            const ComputeBufferBinding output = append.Bind("Items", items);
            ComputeResourceBindings bindings;
            bindings.outputs = &output;
            bindings.outputCount = 1;
            device.UpdateComputeResources(bindings);
            device.DispatchComputeProgram(append.program, groups, 1, 1);
        };
        // Two groups of 8 append 16 items and the next dispatch 8 more, so the first buffer holds
        // 24. The second buffer then uses the same counter slot, and the first one's count must be
        // kept before that happens.
        dispatch(first, 2);
        dispatch(first, 1); // the count goes on in the slot it holds
        dispatch(second, 1);
        device.CopyComputeBufferCount(first, counts, 0);
        // The last argument is a byte offset: 4 puts the second count in element 1 of counts.
        device.CopyComputeBufferCount(second, counts, 4);
        EXPECT_EQ(ReadBuffer(device, counts, 2), (std::vector<uint32_t>{24, 8})) << api;

        // Every item the first buffer got is there once.
        std::vector<uint32_t> items = ReadBuffer(device, first, 24);
        // The 16-group-wide dispatch wrote 100 to 115 and the single group 100 to 107 again, so
        // the first eight values must appear twice and the others once. Counting them leaves the
        // order open, as invocations race for slots.
        std::vector<int> seen(16, 0);
        for (uint32_t item : items)
        {
            // The range is asserted before the value is used as an index into seen.
            ASSERT_GE(item, 100u);
            ASSERT_LT(item, 116u);
            ++seen[item - 100];
        }
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(seen[i], i < 8 ? 2 : 1) << i;
    }
}

TEST(ComputeLive, KernelWritesARenderTextureThroughAnImageAndItReadsBack)
{
    for (int api : {3, 17})
    {
        LiveDevice live(ComputeOptions(api));
        ASSERT_LIVE(live);
        GfxDeviceGLES& device = *live.device;
        LiveKernel image(device, KernelText(api, kImageKernel));
        ASSERT_NE(image.program, nullptr) << api;
        ASSERT_EQ(image.kernel.images.size(), 1u);
        EXPECT_EQ(image.kernel.images[0].unit, 0);

        RenderSurface* color = device.CreateRenderColorSurface(device.CreateTextureID(), 8, 8, 1, 1,
                                                               kTexDim2D, kRTFormatColor, 0);
        ASSERT_NE(color, nullptr);
        // The image flag is combined with unit 0, the binding declared in the kernel, to mark this
        // output as a texture instead of a buffer. The two -1 values say it has no counter.
        const ComputeBufferBinding output{color->textureID, kComputeImageBinding | 0, -1, -1};
        ComputeResourceBindings bindings;
        bindings.outputs = &output;
        bindings.outputCount = 1;

        // Without a render texture behind it the texture is refused.
        {
            ReportCapture log;
            device.UpdateComputeResources(bindings);
            EXPECT_EQ(log.CountContaining("Bad render texture format for random writes"), 1);
        }
        g_RenderTexture = color->textureID;
        struct ColorTexture : IGfxDeviceTextures
        {
            int RenderTextureFormatOfTexture(int32_t texture) override
            {
                // Only the texture under test is reported as a render texture; -1 stands for any
                // other, the case in which random writes are refused.
                return texture == g_RenderTexture ? int(kRTFormatColor) : -1;
            }
        };
        // The object is registered by pointer and the test does not take it back, so it needs
        // static lifetime.
        static ColorTexture s_ColorTexture;
        SetGfxDeviceTextures(&s_ColorTexture);
        device.UpdateComputeResources(bindings);
        // Two by two groups of 4 x 4 invocations cover the 8 x 8 texture exactly.
        device.DispatchComputeProgram(image.program, 2, 2, 1);

        // The readback takes its pixels from the current render target, so the texture the kernel
        // wrote is made the colour target first.
        RenderTargetSetup setup;
        setup.color[0] = color;
        setup.colorCount = 1;
        device.SetRenderTargets(setup);
        Image pixels(8, 8, kTexFormatRGBA32);
        ASSERT_TRUE(device.ReadbackImage(pixels, 0, 0, 8, 8, 0, 0));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
            {
                const uint8_t* p = pixels.GetRowPtr(y) + x * 4;
                ASSERT_EQ((std::vector<int>{p[0], p[1], p[2], p[3]}), (std::vector<int>{x, y, 51, 255}))
                    << "api " << api << " at " << x << "," << y;
            }
        // The back buffer becomes the target again before the surface is destroyed, so that no
        // active render texture is torn down.
        setup.color[0] = device.GetBackBufferColorSurface();
        setup.depth = device.GetBackBufferDepthSurface();
        device.SetRenderTargets(setup);
        device.DestroyRenderSurface(color);
    }
}
