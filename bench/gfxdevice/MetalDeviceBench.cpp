// The Metal device on the recording stand-in (its log off): a frame of 1,000
// draws, each binding a vertex and a fragment program whose values are
// written into the constant ring (the vertex stage's with the six built-in
// matrices, recomputed as the world matrix moves), against a memcpy of the
// same constant bytes ("x_peer").
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/graphics/PeerRatio.h"
#include "bench/support/BenchMain.h"
#include "platform/metal/MetalDevice.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetal.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetalLibrary.h"
#include "runtime/gfxdevice/metal/GpuProgramMetal.h"
#include "runtime/gfxdevice/metal/MetalShell.h"

namespace
{
constexpr int kDraws = 1000;
constexpr int kVectors = 8;
// Six 4 x 4 float matrices of 64 bytes make 384. With 8 vectors of 16 bytes the vertex stage takes
// 384 + 128 = 512 bytes and the fragment stage 128, so a draw accounts for 640.
constexpr int kMatrixBytes = 6 * 64;
constexpr int kVertexConstants = kMatrixBytes + kVectors * 16; // matrices first, then the vectors
constexpr int kFragmentConstants = kVectors * 16;

// Globals because the shell's getters take no arguments. The benchmark fills both before it
// registers the shell and releases them at its end.
MetalDevice* g_Device = nullptr;
MetalCommandQueue* g_Queue = nullptr;

// The stand-in's device and queue and a 64x64 back buffer.
class BenchShell final : public IMetalShell
{
public:
    MetalDevice* GetMetalDevice() override { return g_Device; }
    MetalCommandQueue* GetMetalCommandQueue() override { return g_Queue; }
    // The same size as the colour and depth textures that the benchmark creates.
    bool MainScreenSize(uint32_t* w, uint32_t* h) override
    {
        *w = 64;
        *h = 64;
        return true;
    }
};
// Static storage keeps the pointer handed to SetMetalShell valid until it is replaced by null.
BenchShell g_BenchShell;

// The position in this list sets the byte offset, 64 * i, in the constant buffer: "_Object2World",
// at index 2, starts at byte 128.
const char* const kBuiltinNames[6] = {
    "glstate_matrix_mvp", "glstate_matrix_modelview0",           "_Object2World",
    "_World2Object",      "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0"};

// Parameters of one stage: a constant buffer of kVectors float4 values after
// `first` bytes, with the built-in matrices at the start when `builtins`.
void AddStageParameters(GpuProgramParameters& parameters, int size, bool builtins)
{
    // The buffer comes first; the parameters added below name it by index 0.
    parameters.AddConstantBuffer("BenchConstants", size, 0);
    // Vectors start after the matrices if there are any: _BenchValue3 lies at 384 + 48 = 432 in
    // the vertex stage and at 48 in the fragment stage.
    const int first = builtins ? kMatrixBytes : 0;
    for (int i = 0; i < kVectors; ++i)
    {
        const std::string name = "_BenchValue" + std::to_string(i);
        parameters.AddValueParameter(name.c_str(), first + 16 * i, kShaderParamFloat, 4, 0, nullptr);
    }
    if (builtins)
        for (int i = 0; i < 6; ++i)
            parameters.AddMatrixParameter(kBuiltinNames[i], 64 * i, 4, 4, 0, nullptr);
    parameters.PrepareForUse();
    // Written after PrepareForUse, so the full size stands whatever that call leaves in the field.
    parameters.GetConstantBuffers()[0].size = size;
}

// A prepared value stream: no loose values, every constant-buffer value, no
// textures.
std::vector<uint8_t> StageValues(float base)
{
    // An entry is the parameter's index and four floats, 20 bytes, in the order AddStageParameters
    // adds the vectors. The stream comes to 4 + 8 * 20 + 4 + 4 + 4 = 176 bytes. The built-in
    // matrices have no entry, since the device supplies them itself.
    std::vector<uint8_t> out;
    auto append = [&](const void* bytes, size_t size)
    {
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        out.insert(out.end(), p, p + size);
    };
    auto word = [&](uint32_t w) { append(&w, 4); };
    word(kValueBufferTerminator);
    for (uint32_t i = 0; i < kVectors; ++i)
    {
        word(i);
        const float value[4] = {base + float(i), 1, 2, 3};
        append(value, sizeof(value));
    }
    word(kValueBufferTerminator);
    word(0);
    word(kValueBufferTerminator);
    return out;
}

void ThousandDrawsAgainstMemcpy(benchmark::State& state)
{
    MetalSetLogging(false);
    // The order matters: availability is set before the bundle is loaded, the queue is made from
    // the device, and the shell is registered once both globals are filled, ahead of the GfxDevice
    // that may ask for them.
    MetalSetSystemAvailability(true, true);
    MetalBundleLoad("/System/Library/Frameworks/Metal.framework");
    g_Device = MetalCreateSystemDefaultDevice();
    g_Queue = MetalDeviceNewCommandQueue(g_Device);
    SetMetalShell(&g_BenchShell);
    GetGraphicsCapabilities() = GraphicsCapabilities();
    CreateTextureIDMap();
    GfxDeviceMetal* device = static_cast<GfxDeviceMetal*>(CreateGfxDeviceMetal());
    SetCurrentGfxDevice(device);
    MetalTextureDescriptor d;
    d.width = 64;
    d.height = 64;
    MetalTexture* colorTexture = MetalDeviceNewTexture(g_Device, d);
    // The descriptor is reused, so the depth texture keeps the 64 x 64 size and differs in its
    // format alone.
    d.pixelFormat = kMTLPixelFormatDepth32Float;
    MetalTexture* depthTexture = MetalDeviceNewTexture(g_Device, d);
    RenderSurface* color =
        InitSurfaceFromTextureMetal(nullptr, true, kTexDim2D, 0, colorTexture, 0, 64, 64, 1, true);
    RenderSurface* depth =
        InitSurfaceFromTextureMetal(nullptr, false, kTexDim2D, 0, depthTexture, 0, 64, 64, 1, true);

    // Neither shader reads a constant. The writes into the ring come from the parameter tables and
    // value streams built by hand below.
    const char* vertexSource = "vertex float4 xlatMtlMain(uint id [[vertex_id]]) { return float4(0); }\n";
    const char* fragmentSource = "fragment half4 xlatMtlMain() { return half4(1); }\n";
    GpuProgramCreateOutput output;
    GpuProgram* vertex =
        device->CreateGpuProgram(kGpuProgramTypeMetalVertex, reinterpret_cast<const uint8_t*>(vertexSource),
                                 std::strlen(vertexSource), output);
    GpuProgram* fragment = device->CreateGpuProgram(kGpuProgramTypeMetalFragment,
                                                    reinterpret_cast<const uint8_t*>(fragmentSource),
                                                    std::strlen(fragmentSource), output);
    GpuProgramParameters vertexParameters, fragmentParameters;
    AddStageParameters(vertexParameters, kVertexConstants, true);
    AddStageParameters(fragmentParameters, kFragmentConstants, false);
    const std::vector<uint8_t> vertexValues = StageValues(0), fragmentValues = StageValues(100);
    // The three arrays are indexed by shader stage and must line up. Slot 0 is empty, and the
    // value pointers refer to vectors that have to outlive the timed loop.
    GpuProgram* programs[kShaderStageCount] = {nullptr, vertex, fragment};
    const GpuProgramParameters* parameters[kShaderStageCount] = {nullptr, &vertexParameters,
                                                                 &fragmentParameters};
    const uint8_t* values[kShaderStageCount] = {nullptr, vertexValues.data(), fragmentValues.data()};

    const float positions[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    VertexBuffer* vertices = device->CreateVertexBuffer();
    device->UpdateBuffer(vertices, 0, 0, sizeof(positions), positions);
    VertexChannelsLayout layout;
    layout.channels[0] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexDeclaration* declaration = device->GetVertexDeclaration(layout);
    VertexStream stream{vertices, 12};
    const DrawRange range{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1};

    // The constant bytes a draw writes, copied as flat blocks.
    std::vector<uint8_t> source(size_t(kVertexConstants + kFragmentConstants), 1);
    // A separate block per draw, 640 * 1,000 = 640,000 bytes, so that the peer does not keep
    // overwriting the same 640.
    std::vector<uint8_t> copy(source.size() * kDraws);
    Matrix4x4f world = Matrix4x4f::identity;
    RunAgainstPeer(
        state,
        [&]
        {
            StartFrameMetal(color, depth);
            device->BeginFrame();
            for (int i = 0; i < kDraws; ++i)
            {
                // A new translation for each draw makes the matrices that depend on the world
                // matrix change. The next frame starts again at 0, which still differs from the
                // 999 the last draw left.
                world[12] = float(i);
                device->SetWorldMatrix(world);
                device->SetShaders(programs, parameters, values);
                device->DrawBuffers(nullptr, &stream, 1, &range, 1, declaration, 1);
            }
            device->EndFrame();
            device->PresentFrame();
            // The command buffer comes back to the caller, who commits it and then releases it;
            // without the release each iteration would keep one more.
            MetalCommandBuffer* buffer = EndFrameMetal();
            MetalCommandBufferCommit(buffer);
            MetalRelease(buffer);
        },
        [&]
        {
            for (int i = 0; i < kDraws; ++i)
            {
                // Changes one byte so that successive copies are not of identical data; the value
                // wraps, so draw 256 writes 0 again.
                source[0] = uint8_t(i);
                std::memcpy(copy.data() + size_t(i) * source.size(), source.data(), source.size());
            }
            benchmark::DoNotOptimize(copy.data());
        });
    state.counters["constant_bytes_per_draw"] = double(source.size());

    device->DeleteBuffer(vertices);
    device->DestroyGpuProgram(vertex);
    device->DestroyGpuProgram(fragment);
    // Ends the frame state once more before the surfaces go, and releases the returned buffer
    // without committing it.
    MetalRelease(EndFrameMetal());
    for (RenderSurface* surface : {color, depth})
    {
        // The platform part goes first, since the second call gives up the surface object itself.
        // Both need the device, which is deleted later.
        device->DestroyRenderSurfacePlatform(surface);
        device->DeallocRenderSurface(surface);
    }
    // Cleared before the delete, so that the current-device pointer does not refer to a destroyed
    // object.
    SetCurrentGfxDevice(nullptr);
    TavroDelete(device, kMemGfxDevice);
    ResetGfxDeviceSetup();
    // Textures outlive the surfaces made from them, and the queue is released before the device
    // that created it.
    MetalRelease(colorTexture);
    MetalRelease(depthTexture);
    MetalRelease(g_Queue);
    MetalRelease(g_Device);
    // The remaining calls undo the global setup, with logging, the first thing switched off,
    // switched back on last.
    SetMetalShell(nullptr);
    MetalBundleUnload();
    MetalSetSystemAvailability(false, false);
    MetalSetLogging(true);
}
BENCHMARK(ThousandDrawsAgainstMemcpy)->UseManualTime()->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
const BenchRatio kRatios[] = {
    PeerRatio("Metal frame of 1,000 draws vs memcpy of their constants",
              "ThousandDrawsAgainstMemcpy/manual_time", 3.0),
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp, GfxDeviceStartUp(),
                                 GfxDeviceMetalStartUp())
