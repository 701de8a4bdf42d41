// The OpenGL ES device's state cache and buffer writes against their peers.
//
// On the recorded driver, 10,000 draws' worth of unchanged state set again
// through the call layer: the GL calls that reach the driver with the cache
// against without it ("calls_saved"), and the time against a flat loop that
// makes the same GL calls directly ("x_peer"). On llvmpipe, writes through a
// mapped dynamic buffer against glBufferSubData of the same bytes, and an
// ARGB32 texture upload against glTexImage2D of bytes converted beforehand.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/graphics/PeerRatio.h"
#include "bench/support/BenchMain.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/DrawBufferGLES.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "tests/support/gfx/GLRecorder.h"
#include "tests/support/gfx/HeadlessGLES.h"

namespace
{
constexpr int kDraws = 10000;

// The state a draw sets: blend and depth on, back culling, a program, the
// vertex and index buffers, a texture and two attribute pointers.
void SetDrawState(CallLayerGLES& layer, const DepthStencilStateGLES& stencil)
{
    layer.Enable(kCapBlend);
    layer.Enable(kCapDepthTest);
    layer.SetCullMode(2);
    layer.SetStencilState(&stencil, 0);
    layer.UseProgram(5, false);
    layer.BindElementArrayBuffer(4);
    layer.BindTextureToUnit(0, 7, kTexDim2D);
    layer.EnableVertexAttribute(0, 3, 0, 3, kChannelFormatFloat, 24, 0);
    layer.EnableVertexAttribute(1, 3, 1, 4, kChannelFormatColor, 24, 12);
}

// The same state as GL calls made straight through the entry points.
void FlatGLCalls(const EntryPointsGLES& gl)
{
    gl.glEnable(GL_BLEND);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glCullFace(GL_BACK);
    gl.glEnable(GL_CULL_FACE);
    gl.glUseProgram(5);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 4);
    gl.glActiveTexture(GL_TEXTURE0);
    gl.glBindTexture(GL_TEXTURE_2D, 7);
    gl.glEnableVertexAttribArray(0);
    gl.glBindBuffer(GL_ARRAY_BUFFER, 3);
    gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    gl.glEnableVertexAttribArray(1);
    gl.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, 24, reinterpret_cast<const void*>(12));
}

void UnchangedStateWithCacheAgainstFlatCalls(benchmark::State& state)
{
    GLRecorder recorder(GLRecorder::ES3Driver());
    recorder.SetRecording(false);
    GetGraphicsCapabilities() = GraphicsCapabilities();
    CallLayerGLES cached;
    int level = 2;
    cached.Init(GetGraphicsCapabilities(), level);
    cached.ResetState(0, 0);
    // A layer whose cache never became valid calls GL every time.
    CallLayerGLES uncached;
    uncached.Init(GetGraphicsCapabilities(), level);
    StencilStateDesc stencilDesc;
    DepthStencilStateGLES stencil = MakeDepthStencilStateGLES(stencilDesc);

    recorder.Clear();
    for (int draw = 0; draw < kDraws; ++draw)
        SetDrawState(cached, stencil);
    size_t withCache = recorder.TotalCount();
    recorder.Clear();
    for (int draw = 0; draw < kDraws; ++draw)
        SetDrawState(uncached, stencil);
    size_t withoutCache = recorder.TotalCount();

    const EntryPointsGLES& gl = cached.GL();
    RunAgainstPeer(
        state,
        [&]
        {
            for (int draw = 0; draw < kDraws; ++draw)
                SetDrawState(cached, stencil);
        },
        [&]
        {
            for (int draw = 0; draw < kDraws; ++draw)
                FlatGLCalls(gl);
        });
    state.counters["calls_with_cache"] = double(withCache);
    state.counters["calls_without_cache"] = double(withoutCache);
    state.counters["calls_saved"] = withoutCache > 0 ? 1.0 - double(withCache) / double(withoutCache) : 0.0;
}
BENCHMARK(UnchangedStateWithCacheAgainstFlatCalls)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The ES 3 device on the harness's context; null (the benchmark skipped with
// the reason) when EGL cannot start.
GfxDeviceGLES* StartLiveDevice(benchmark::State& state, HeadlessGLES& harness)
{
    if (!harness.Started())
    {
        state.SkipWithError(("EGL cannot start: " + harness.Error()).c_str());
        return nullptr;
    }
    GetGraphicsCapabilities() = GraphicsCapabilities();
    CreateTextureIDMap();
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(GfxDeviceGLES::Create(kGfxRendererOpenGLES3x));
    harness.AttachBackBuffer(*device);
    return device;
}

void MappedDynamicWritesAgainstBufferSubData(benchmark::State& state)
{
    const size_t bytes = size_t(state.range(0));
    HeadlessGLES harness;
    GfxDeviceGLES* device = StartLiveDevice(state, harness);
    if (device == nullptr)
        return;
    std::vector<uint8_t> source(bytes);
    for (size_t i = 0; i < bytes; ++i)
        source[i] = uint8_t(i * 13);
    VertexBuffer* dynamicBuffer = device->CreateVertexBuffer();
    device->UpdateBuffer(dynamicBuffer, 1, 0, bytes, nullptr);
    CallLayerGLES& layer = device->GetCallLayer();
    uint32_t peerBuffer = layer.CreateBuffer(kBufferTargetArray, bytes, nullptr, GL_DYNAMIC_DRAW);

    RunAgainstPeer(
        state,
        [&]
        {
            void* mapped = device->BeginBufferWrite(dynamicBuffer, 0, bytes);
            std::memcpy(mapped, source.data(), bytes);
            device->EndBufferWrite(dynamicBuffer, bytes);
            layer.Submit(1);
        },
        [&]
        {
            layer.BufferSubData(peerBuffer, kBufferTargetArray, 0, bytes, source.data());
            layer.Submit(1);
        });
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
    layer.DeleteBuffer(peerBuffer);
    device->DeleteBuffer(dynamicBuffer);
    TavroDelete(device, kMemGfxDevice);
    ResetGfxDeviceSetup();
}
BENCHMARK(MappedDynamicWritesAgainstBufferSubData)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// A 1024 x 1024 ARGB32 texture uploaded through the device (converted to
// RGBA32 on the way) against glTexImage2D of bytes converted beforehand.
void ARGB32UploadAgainstTexImageOfConvertedBytes(benchmark::State& state)
{
    constexpr int kSize = 1024;
    HeadlessGLES harness;
    GfxDeviceGLES* device = StartLiveDevice(state, harness);
    if (device == nullptr)
        return;
    const size_t bytes = size_t(kSize) * kSize * 4;
    std::vector<uint8_t> argb(bytes), rgba(bytes);
    for (size_t i = 0; i < bytes; ++i)
        argb[i] = uint8_t(i * 29 + (i >> 10));
    for (size_t i = 0; i < bytes; i += 4)
    {
        rgba[i] = argb[i + 1];
        rgba[i + 1] = argb[i + 2];
        rgba[i + 2] = argb[i + 3];
        rgba[i + 3] = argb[i];
    }
    const TextureID texture = device->CreateTextureID();
    CallLayerGLES& layer = device->GetCallLayer();
    uint32_t peer = layer.GenTexture();
    RunAgainstPeer(
        state,
        [&]
        {
            device->UploadTexture2D(texture, kTexDim2D, argb.data(), int(bytes), kSize, kSize,
                                    kTexFormatARGB32, 1, 0, 0, ColorSpace(0));
            layer.Submit(1);
        },
        [&]
        {
            // Through the device's unit cache, so that both sides bind what they upload.
            device->BindTextureUnit(0, peer, kTexDim2D, 4);
            layer.GL().glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                                    rgba.data());
            layer.Submit(1);
        });
    state.SetBytesProcessed(state.iterations() * int64_t(bytes));
    layer.DeleteTexture(peer);
    device->DeleteTexture(texture);
    TavroDelete(device, kMemGfxDevice);
    ResetGfxDeviceSetup();
}
BENCHMARK(ARGB32UploadAgainstTexImageOfConvertedBytes)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace

namespace
{
const BenchRatio kRatios[] = {
    PeerRatio("10,000 draws of unchanged state, cached, vs flat GL calls",
              "UnchangedStateWithCacheAgainstFlatCalls/manual_time", 0, BenchGoal::kAtLeastFaster),
    PeerRatio("mapped dynamic writes of 64 KiB vs glBufferSubData",
              "MappedDynamicWritesAgainstBufferSubData/65536/manual_time", 0),
    PeerRatio("mapped dynamic writes of 1 MiB vs glBufferSubData",
              "MappedDynamicWritesAgainstBufferSubData/1048576/manual_time", 0),
    PeerRatio("1024x1024 ARGB32 upload vs glTexImage2D of converted bytes",
              "ARGB32UploadAgainstTexImageOfConvertedBytes/manual_time", 0),
};
} // namespace

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp, GfxDeviceStartUp(),
                                 GfxDeviceGLESStartUp())
