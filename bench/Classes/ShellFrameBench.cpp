// The shell's frame step on the headless 320 x 480 display (context scope,
// frame start, the player loop over the sample's first scene, which draws
// nothing, the present through the display surface, frame end) against the
// bare minimum a frame needs of the same device and surface: a clear and a
// present. Both wait for the device to finish, so that the software
// rasterizer's deferred work counts.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/DisplayManager.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/BenchTemporaryPath.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitDeviceVersion.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "tools/databuilder/SampleDataBuilder.h"

namespace
{
TavroAppController* g_Controller = nullptr;

void ShellFrameStep(benchmark::State& state)
{
    for (auto _ : state)
    {
        TavroRunFrame();
        TavroFinishRendering();
    }
}

void BareClearAndPresent(benchmark::State& state)
{
    TavroDisplaySurfaceBase* surface = g_Controller->MainDisplay()->Surface();
    const float color[4] = {0.1f, 0.2f, 0.3f, 1.0f};
    for (auto _ : state)
    {
        ContextScope scope(surface);
        TavroStartFrame(surface->engineColorBuffer, surface->engineDepthBuffer);
        GetGfxDevice().Clear(kGfxClearAll, color, 1.0f, 0);
        DisplayManager::Instance()->Present();
        TavroFinishRendering();
    }
}

const BenchRatio kRatios[] = {
    {"shell frame step over the empty sample scene vs a bare clear and present", "ShellFrameStep/real_time",
     "BareClearAndPresent/real_time", 0},
};
} // namespace

BENCHMARK(ShellFrameStep)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BareClearAndPresent)->Unit(benchmark::kMicrosecond)->UseRealTime();

namespace
{
// The sample's folder, removed with everything in it however the run ends.
struct SampleFolder
{
    std::string path;
    ~SampleFolder()
    {
        if (path.empty())
            return;
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

int RunBenchmarks(int argc, char** argv, const std::string& folder)
{
    std::string error;
    if (!BuildSampleData(folder + "/Data", error))
    {
        std::fprintf(stderr, "The sample data could not be built: %s\n", error.c_str());
        return 1;
    }
    UIKitComputeSystemVersionFlags();
    char* engineArguments[] = {argv[0], nullptr};
    TavroParseCommandLine(1, engineArguments);
    UIKitSetBundlePath(folder.c_str());
    TavroAppController controller;
    g_Controller = &controller;
    UIKitSetApplicationDelegate(&controller);
    controller.DidFinishLaunching(UIKitLaunchOptions());
    UIKitApplicationBecomeActive();
    UIKitRunLoop::Main().RunOnce(UIKitNow());
    int code = 1;
    if (TavroAppController::EngineReady())
        code = RunBenchmarksWithRatios(argc, argv, kRatios);
    // The application ends as a process's does: the run loop's timers and the
    // rendering selection go with the controller, before anything else runs.
    controller.WillTerminate();
    UIKitRunLoop::Main().Reset();
    TavroResetRenderingSelection();
    g_Controller = nullptr;
    return code;
}
} // namespace

int main(int argc, char** argv)
{
    std::string pattern = BenchTemporaryPath("tavro-shell-bench-XXXXXX");
    SampleFolder folder;
    if (mkdtemp(pattern.data()) == nullptr)
        return 1;
    folder.path = pattern;
    return RunBenchmarks(argc, argv, folder.path);
}
