// GPU program values and GPU skinning against their peers.
//
// PrepareValues of 32 vectors, 8 matrices and 8 textures against a memcpy of
// the buffer it writes ("x_peer"). On the recorded driver, applying unchanged
// values to a GLSL program with its uniform cache against the GL calls a
// program without the cache makes ("calls_with_cache" / "calls_without_cache").
// On llvmpipe, GPU skinning of 10,000 vertices at 4 bones against the CPU
// kernel.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/graphics/PeerRatio.h"
#include "bench/support/BenchMain.h"
#include "runtime/foundation/math/SkinVertices.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "runtime/gfxdevice/gles/GlslGpuProgramGLES.h"
#include "tests/support/gfx/GLRecorder.h"
#include "tests/support/gfx/HeadlessGLES.h"
#include "tests/support/gfx/MapPropertySheet.h"

namespace
{
std::string Numbered(const char* prefix, int i)
{
    return prefix + std::to_string(i);
}

// The 32 vectors take indices 0 to 31 and the 8 matrices 32 to 39. Each name is declared in the
// parameters and set in the sheet under the same spelling, so a lookup by name finds a sheet entry
// for all of them. No constant buffer is added here, and the -1 arguments leave the values outside
// one.
void PrepareValuesAgainstMemcpy(benchmark::State& state)
{
    GpuProgramParameters parameters;
    MapPropertySheet sheet;
    for (int i = 0; i < 32; ++i)
    {
        std::string name = Numbered("_BenchVector", i);
        parameters.AddValueParameter(name.c_str(), i, kShaderParamFloat, 4, -1, nullptr);
        sheet.SetVector(name.c_str(), Vector4f(float(i), 1, 2, 3));
    }
    for (int i = 0; i < 8; ++i)
    {
        std::string name = Numbered("_BenchMatrix", i);
        parameters.AddMatrixParameter(name.c_str(), 32 + i, 4, 4, -1, nullptr);
        sheet.SetMatrix(name.c_str(), Matrix4x4f::identity);
        std::string texture = Numbered("_BenchTexture", i);
        parameters.AddTextureParameter(texture.c_str(), i, -1, kTexDim2D, nullptr);
        sheet.SetTexture(texture.c_str(), 20 + i, kTexDim2D);
    }
    BuiltinShaderParamValues builtins;
    dynamic_array<uint8_t> out(kMemDynamicArray);
    // An untimed run that fills `out` once, because the peer's buffer takes its size from the
    // result.
    parameters.PrepareValues(&sheet, nullptr, builtins, out, 0, nullptr, nullptr);
    std::vector<uint8_t> copy(out.size());
    RunAgainstPeer(
        state,
        [&]
        {
            // Each run starts from an empty array, as the untimed run did. The peer copies
            // out.size() bytes into a buffer sized once, so the stream must not grow from one
            // iteration to the next.
            out.resize_uninitialized(0);
            parameters.PrepareValues(&sheet, nullptr, builtins, out, 0, nullptr, nullptr);
            // Nothing reads the result afterwards; this keeps the compiler from dropping the
            // writes as dead.
            benchmark::DoNotOptimize(out.data());
        },
        [&]
        {
            std::memcpy(copy.data(), out.data(), out.size());
            benchmark::DoNotOptimize(copy.data());
        });
    state.counters["bytes"] = double(out.size());
}
// Manual timing makes the library append "/manual_time" to the reported name, which is the form
// kRatios refers to.
BENCHMARK(PrepareValuesAgainstMemcpy)->UseManualTime()->Unit(benchmark::kNanosecond);

// A recorded driver that reflects 32 vec4 uniforms "_ApplyN" at location N.
void ScriptUniforms(GLRecorder& recorder)
{
    // Arguments arrive as integers in GL order, so argument 1 is the queried property and argument
    // 2 the output pointer, cast back before the write. Link status answers 1 so that the link
    // counts as successful; a property other than these two reads as 0.
    recorder.SetHandler(
        "glGetProgramiv",
        [](const GLRecorder::Call& call) -> int64_t
        {
            GLint* out = reinterpret_cast<GLint*>(call.Int(2));
            *out = call.Int(1) == GL_ACTIVE_UNIFORMS ? 32 : call.Int(1) == GL_LINK_STATUS ? 1 : 0;
            return 0;
        });
    // Argument 1 is the uniform index and argument 6 the name buffer. The terminator is copied,
    // but the reported length leaves it out, as GL does: index 12 gives "_Apply12" with length 8.
    // An array size of 1 marks a plain vec4.
    recorder.SetHandler("glGetActiveUniform",
                        [](const GLRecorder::Call& call) -> int64_t
                        {
                            std::string name = Numbered("_Apply", int(call.Int(1)));
                            std::memcpy(reinterpret_cast<char*>(call.Int(6)), name.c_str(), name.size() + 1);
                            *reinterpret_cast<GLsizei*>(call.Int(3)) = GLsizei(name.size());
                            *reinterpret_cast<GLint*>(call.Int(4)) = 1;
                            *reinterpret_cast<GLenum*>(call.Int(5)) = GL_FLOAT_VEC4;
                            return 0;
                        });
    // Skips the six characters of "_Apply" and parses the rest, so "_Apply12" yields location 12,
    // the same number as its index.
    recorder.SetHandler("glGetUniformLocation",
                        [](const GLRecorder::Call& call) -> int64_t
                        { return std::atoi(reinterpret_cast<const char*>(call.Int(1)) + 6); });
}

void ApplyUnchangedValuesWithCacheAgainstWithout(benchmark::State& state)
{
    GLRecorder recorder(GLRecorder::ES3Driver());
    // The handlers go in before the device and the program exist, so that reflection queries get
    // the scripted answers.
    ScriptUniforms(recorder);
    GetGraphicsCapabilities() = GraphicsCapabilities();
    CreateTextureIDMap();
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(GfxDeviceGLES::Create(kGfxRendererOpenGLES3x));
    SetRealGfxDevice(device);
    // One text serves both stages, told apart by the VERTEX and FRAGMENT defines. The bodies can
    // stay empty because the uniforms come from the scripted driver, not from this source.
    const std::string text = "#ifdef VERTEX\nvoid main(){}\n#endif\n#ifdef FRAGMENT\nvoid main(){}\n#endif\n";
    GpuProgramCreateOutput output;
    GlslGpuProgramGLES* program = static_cast<GlslGpuProgramGLES*>(device->CreateGpuProgram(
        kGpuProgramTypeGLES3, reinterpret_cast<const uint8_t*>(text.data()), text.size(), output));
    MapPropertySheet sheet;
    for (int i = 0; i < 32; ++i)
        sheet.SetVector(Numbered("_Apply", i).c_str(), Vector4f(float(i), 0, 0, 1));
    dynamic_array<uint8_t> values(kMemDynamicArray);
    output.parameters->PrepareValues(&sheet, nullptr, device->GetBuiltinParamValues(), values, 0, nullptr,
                                     nullptr);
    const uint8_t* end = values.data() + values.size();
    // This first application loads the uniform cache. Without it the count below would include the
    // initial setting of the values.
    program->ApplyGLESValues(*output.parameters, values.data(), end);

    // From here on just the total number of calls is read, so the individual calls need not be
    // kept.
    recorder.SetRecording(false);
    recorder.Clear();
    program->ApplyGLESValues(*output.parameters, values.data(), end);
    size_t withCache = recorder.TotalCount();
    // Without the cache every value is set again.
    const EntryPointsGLES& gl = device->GetCallLayer().GL();
    const dynamic_array<ValueParameter>& parameters = output.parameters->GetValues();
    // Walks the prepared stream directly. An entry is 20 bytes, a 4-byte word and then four
    // floats, so the floats of parameter 3 start at 3 * 20 + 4 = 64. The fixed step holds because
    // all parameters here are vec4; another type would need its own size.
    auto uncached = [&]
    {
        const uint8_t* position = values.data();
        for (uint64_t i = 0; i < parameters.size(); ++i, position += 20)
            gl.glUniform4fv(parameters[i].location, 1, reinterpret_cast<const float*>(position + 4));
    };
    recorder.Clear();
    uncached();
    size_t withoutCache = recorder.TotalCount();
    // The peer goes around the program's cache but sends the very values the cache holds, so
    // alternating the two sides leaves the cache matching the driver and the subject's values stay
    // unchanged.
    RunAgainstPeer(
        state, [&] { program->ApplyGLESValues(*output.parameters, values.data(), end); }, uncached);
    state.counters["calls_with_cache"] = double(withCache);
    state.counters["calls_without_cache"] = double(withoutCache);
    // The program goes while its device still exists, and the device goes before the recorder, a
    // local that is destroyed at the end of the function.
    device->DestroyGpuProgram(program);
    TavroDelete(device, kMemGfxDevice);
    ResetGfxDeviceSetup();
}
BENCHMARK(ApplyUnchangedValuesWithCacheAgainstWithout)->UseManualTime()->Unit(benchmark::kNanosecond);

void GpuSkinningAgainstCpuKernel(benchmark::State& state)
{
    constexpr int kVertices = 10000;
    constexpr int kBones = 32;
    HeadlessGLES harness;
    // Returning here is clean-up free: no global state has been changed and no device created yet.
    // The harness is declared first so that its context outlives the device deleted at the end.
    if (!harness.Started())
    {
        state.SkipWithError(("EGL cannot start: " + harness.Error()).c_str());
        return;
    }
    GetGraphicsCapabilities() = GraphicsCapabilities();
    CreateTextureIDMap();
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(GfxDeviceGLES::Create(kGfxRendererOpenGLES3x));
    harness.AttachBackBuffer(*device);
    SetRealGfxDevice(device);

    std::vector<float> positions(size_t(kVertices) * 3);
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = std::sin(float(i));
    std::vector<BoneInfluence4> influences(kVertices);
    // The weights add up to 1, and the offsets 0, 1, 5 and 9 give four different bones per vertex.
    // The modulo keeps indices within the 32 bones: vertex 31 uses bones 31, 0, 4 and 8.
    for (int v = 0; v < kVertices; ++v)
        influences[v] = BoneInfluence4{{0.4f, 0.3f, 0.2f, 0.1f},
                                       {v % kBones, (v + 1) % kBones, (v + 5) % kBones, (v + 9) % kBones}};
    std::vector<Matrix4x4f> bones(kBones, Matrix4x4f::identity);
    // Element 12 is the x translation, so bone b shifts by b. Vertex 0 blends bones 0, 1, 5 and 9
    // and moves by 0.3 * 1 + 0.2 * 5 + 0.1 * 9 = 2.2.
    for (int b = 0; b < kBones; ++b)
        bones[b][12] = float(b);
    std::vector<float> cpuOut(positions.size());

    VertexBuffer* skin = device->CreateVertexBuffer();
    device->UpdateBuffer(skin, 0, 0, influences.size() * sizeof(BoneInfluence4), influences.data());
    VertexBuffer* destination = device->CreateVertexBuffer();
    // Null data: the call gives the size alone, 10,000 * 3 * 4 = 120,000 bytes, for the skinned
    // positions to be written into.
    device->UpdateBuffer(destination, 3, 0, positions.size() * 4, nullptr);
    // Describes the positions as one tightly packed stream, three floats to a 12-byte stride. It
    // points into `positions` without owning it, so that vector must stay alive and unresized
    // through the run.
    VertexStreamSource source;
    source.channels[kVertexChannelPosition] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    source.streams[0].stride = 12;
    source.data = reinterpret_cast<const uint8_t*>(positions.data());
    source.dataSize = uint32_t(positions.size() * 4);
    source.vertexCount = kVertices;
    GPUSkinPoseBuffer* pose = device->CreateGPUSkinPoseBuffer();
    CallLayerGLES& layer = device->GetCallLayer();
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(positions.data());
    // Four bones and positions alone, matching the bone count and channel mask given to SkinOnGPU
    // below; change one and the other must follow for the comparison to hold.
    SkinVerticesFunc kernel = GetSkinVerticesKernel(4, kSkinPosition);

    RunAgainstPeer(
        state,
        [&]
        {
            // The pose is updated in every iteration, so handing the bones to the device is part
            // of the measured cost. The CPU kernel reads the same matrices in place.
            device->UpdateSkinPoseBuffer(pose, bones.data(), kBones);
            device->SkinOnGPU(source, skin, pose, destination, kVertices, 4, 1u << kVertexChannelPosition,
                              true);
            layer.Submit(1);
        },
        [&]
        {
            // The input range is given in bytes: 30,000 floats * 4 put its end 120,000 bytes after
            // `begin`.
            kernel(bones.data(), begin, begin + positions.size() * 4, influences.data(),
                   reinterpret_cast<uint8_t*>(cpuOut.data()));
        });
    // Buffers are deleted through the device, so they must go before it does.
    device->DeleteGPUSkinPoseBuffer(pose);
    device->DeleteBuffer(skin);
    device->DeleteBuffer(destination);
    TavroDelete(device, kMemGfxDevice);
    ResetGfxDeviceSetup();
}
BENCHMARK(GpuSkinningAgainstCpuKernel)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
// The second string of an entry has to equal the registered function name plus its suffix;
// renaming a benchmark means changing it here too.
const BenchRatio kRatios[] = {
    PeerRatio("PrepareValues (32 vectors, 8 matrices, 8 textures) vs memcpy",
              "PrepareValuesAgainstMemcpy/manual_time", 0),
    PeerRatio("unchanged values applied with the uniform cache vs without",
              "ApplyUnchangedValuesWithCacheAgainstWithout/manual_time", 0, BenchGoal::kAtLeastFaster),
    PeerRatio("GPU skinning of 10,000 vertices vs the CPU kernel", "GpuSkinningAgainstCpuKernel/manual_time",
              0),
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp, GfxDeviceStartUp(),
                                 GfxDeviceGLESStartUp())
