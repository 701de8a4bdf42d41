// Frames of 1,000 draws on Mesa through headless EGL, drawn through the device
// client with its render thread against the same frames drawn on the OpenGL ES
// device directly, in one run ("x_direct": threaded time over direct time;
// "direct_ms", the direct frame's milliseconds). Each frame is drawn as the
// player draws it: BeginFrame, the draws, EndFrame, PresentFrame, frames back to
// back, the client opening a frame only once the previous one is presented.
// A block's time runs up to a FinishRendering at its end, so that all the work
// of every frame of the block, the driver's included, is inside the time on
// both paths; both make exactly the same calls. The argument is the number of
// cores the process may use: with one, the render thread only adds its
// hand-over; with two, it overlaps the driver's work with the next commands.
#include <benchmark/benchmark.h>
#include <sched.h>

#include <chrono>

#include "bench/support/BenchMain.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLESLibrary.h"
#include "tests/support/ScopedCores.h"
#include "tests/support/gfx/LiveClient.h"
#include "tests/support/gfx/LiveDevice.h"
#include "tests/support/gfx/ManyDrawFrame.h"

namespace
{
constexpr int kDraws = 1000;
constexpr int kWarmFrames = 3;

HeadlessGLES::Options FrameOptions()
{
    HeadlessGLES::Options options;
    options.api = 3;
    options.width = ManyDrawFrame::kSize;
    options.height = ManyDrawFrame::kSize;
    return options;
}

// The seconds of a block of `count` frames after a few untimed ones, up to
// the end of the driver's work on them.
double TimeFrames(GfxDevice& device, int count)
{
    using Clock = std::chrono::steady_clock;
    ManyDrawFrame frame(device);
    for (int warm = 0; warm < kWarmFrames; ++warm)
        frame.DrawFrame(kDraws);
    device.FinishRendering();
    const Clock::time_point start = Clock::now();
    for (int run = 0; run < count; ++run)
        frame.DrawFrame(kDraws);
    device.FinishRendering();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void ThousandDrawFrameThreadedAgainstDirect(benchmark::State& state)
{
    ScopedCores cores(int(state.range(0)));
    if (cores.Cores() < state.range(0))
    {
        state.SkipWithError("fewer cores than asked for");
        return;
    }
    // Direct and threaded blocks take turns, so that a change in the
    // machine's load during the run falls on both sides alike.
    constexpr int kBlocks = 4;
    constexpr int kFramesPerBlock = 10;
    double directSeconds = 0, threadedSeconds = 0;
    for (auto _ : state)
    {
        double iterationSeconds = 0;
        for (int block = 0; block < kBlocks; ++block)
        {
            {
                LiveDevice live(FrameOptions(), true);
                if (live.device == nullptr)
                {
                    state.SkipWithError(("EGL cannot start: " + live.harness.Error()).c_str());
                    return;
                }
                directSeconds += TimeFrames(*live.device, kFramesPerBlock);
            }
            {
                LiveClient live(FrameOptions(), kGfxClientThreaded);
                if (live.client == nullptr)
                {
                    state.SkipWithError("the client cannot be made");
                    return;
                }
                const double seconds = TimeFrames(*live.client, kFramesPerBlock);
                threadedSeconds += seconds;
                iterationSeconds += seconds;
            }
        }
        state.SetIterationTime(iterationSeconds / (kBlocks * kFramesPerBlock));
    }
    state.counters["x_direct"] = directSeconds > 0 ? threadedSeconds / directSeconds : 0;
    state.counters["direct_ms"] =
        directSeconds * 1000.0 / (double(state.iterations()) * kBlocks * kFramesPerBlock);
}
BENCHMARK(ThousandDrawFrameThreadedAgainstDirect)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
} // namespace

TAVRO_BENCHMARK_MAIN(NoBenchmarkSetUp, NoBenchmarkSetUp, GfxDeviceStartUp(), GfxDeviceGLESStartUp())
