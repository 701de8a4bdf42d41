// The kit's render of a 512 x 512 noise-times-tint output, through push and
// start, against one flat loop that computes the same value noise, tint and
// byte rounding per pixel into a buffer of its own.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "bench/support/TimedBeside.h"
#include "platform/proctex/ProcTex.h"
#include "platform/proctex/ProcTexRender.h"
#include "tools/proctexpack/ProcTexPackageWriter.h"

namespace
{
constexpr uint32_t kSide = 512, kCells = 16, kSalt = 3;
constexpr int32_t kSeed = 21;
constexpr float kTint[4] = {0.9f, 0.6f, 0.3f, 1.0f};

std::vector<uint8_t> g_KitPixels(size_t(kSide) * kSide * 4);
std::vector<uint8_t> g_FlatPixels(size_t(kSide) * kSide * 4);

void* Allocate(size_t, size_t, void*)
{
    return g_KitPixels.data();
}

void Deliver(proctex_handle*, unsigned, const proctex_output_result* result, void*)
{
    benchmark::DoNotOptimize(result->buffer);
}

struct Kit
{
    proctex_linker_context* linkerContext = nullptr;
    proctex_linker_handle* linker = nullptr;
    proctex_context* engine = nullptr;
    proctex_handle* handle = nullptr;
    unsigned output = 0;
    std::vector<uint8_t> linked;

    Kit()
    {
        ProcTexPackageWriter writer;
        ProcTexPackageWriter::Prototype& prototype = writer.AddPrototype("Stone");
        prototype.IntegerInput("$outputsize", 1, PROCTEX_INPUT_INTEGER2, 9, 9)
            .IntegerInput("$randomseed", 2, PROCTEX_INPUT_INTEGER1, kSeed)
            .FloatInput("tint", 3, PROCTEX_INPUT_FLOAT4, {kTint[0], kTint[1], kTint[2], kTint[3]});
        prototype.AddOutput(10).Noise(kCells, kSalt).Tint(3);
        std::vector<uint8_t> package = writer.Write();
        proctex_linker_context_init(&linkerContext, PROCTEX_LINKER_VERSION, PROCTEX_LINKER_PLATFORM);
        proctex_linker_handle_init(&linker, linkerContext);
        proctex_linker_handle_push_assembly_memory(linker, package.data(), package.size());
        proctex_shuffle_desc desc{};
        for (int k = 0; k < 4; ++k)
            desc.channels[k] = {10, k, 0.0f, 1.0f};
        proctex_linker_handle_shuffle_output(linker, &output, PROCTEX_FORMAT_RGBA, 1, 2, &desc);
        proctex_linker_handle_select_outputs(linker, PROCTEX_SELECT_ONE, 10);
        const void* data = nullptr;
        size_t size = 0;
        proctex_linker_handle_link(linker, &data, &size);
        linked.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        proctex_callbacks callbacks{&Allocate, &Deliver, nullptr};
        proctex_context_init(&engine, &callbacks);
        proctex_handle_init(&handle, engine, linked.data(), linked.size(), nullptr);
    }
    ~Kit()
    {
        proctex_handle_release(handle);
        proctex_context_release(engine);
        proctex_linker_handle_release(linker);
        proctex_linker_context_release(linkerContext);
    }
    void Render()
    {
        proctex_handle_push_outputs(handle, PROCTEX_OUTPUTS_PUSH, &output, 1, 0);
        proctex_handle_start(handle, 0);
    }
};

inline float Smooth(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

void FlatNoiseTimesTint()
{
    uint32_t seed = proctex::NoiseSeed(kSeed, kSalt);
    uint8_t* out = g_FlatPixels.data();
    for (uint32_t y = 0; y < kSide; ++y)
    {
        float fy = (float(y) + 0.5f) * float(kCells) / float(kSide);
        uint32_t cy = uint32_t(fy);
        uint32_t y0 = cy % kCells, y1 = (cy + 1) % kCells;
        float sy = Smooth(fy - float(cy));
        for (uint32_t x = 0; x < kSide; ++x)
        {
            float fx = (float(x) + 0.5f) * float(kCells) / float(kSide);
            uint32_t cx = uint32_t(fx);
            uint32_t x0 = cx % kCells, x1 = (cx + 1) % kCells;
            float sx = Smooth(fx - float(cx));
            float v00 = proctex::LatticeValue(x0, y0, seed), v10 = proctex::LatticeValue(x1, y0, seed);
            float v01 = proctex::LatticeValue(x0, y1, seed), v11 = proctex::LatticeValue(x1, y1, seed);
            float low = v00 + (v10 - v00) * sx;
            float high = v01 + (v11 - v01) * sx;
            float v = low + (high - low) * sy;
            uint8_t* pixel = out + (size_t(y) * kSide + x) * 4;
            pixel[0] = proctex::ToByte(v * kTint[0]);
            pixel[1] = proctex::ToByte(v * kTint[1]);
            pixel[2] = proctex::ToByte(v * kTint[2]);
            pixel[3] = proctex::ToByte(1.0f * kTint[3]);
        }
    }
    benchmark::DoNotOptimize(out);
}

void BM_NoiseTimesTintBesideFlatLoop(benchmark::State& state)
{
    Kit kit;
    kit.Render();
    FlatNoiseTimesTint();
    if (g_KitPixels != g_FlatPixels)
    {
        state.SkipWithError("the kit and the flat loop disagree");
        return;
    }
    RunBeside(
        state, 1, 1, "flat_ns", [&] { kit.Render(); }, [] { FlatNoiseTimesTint(); });
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

const BenchRatio kRatios[] = {
    {"The kit's 512 x 512 noise times tint vs a flat loop of the same arithmetic",
     "BM_NoiseTimesTintBesideFlatLoop/manual_time", "flat_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};
} // namespace

BENCHMARK(BM_NoiseTimesTintBesideFlatLoop)->UseManualTime();

// The kit is a platform layer and needs no engine.
int main(int argc, char** argv)
{
    return RunBenchmarksWithRatios(argc, argv, kRatios);
}
