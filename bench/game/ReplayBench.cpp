// The victory replay as the headless player plays it (stage 1 from an empty
// save: title, map, tutorial, battle, result; 5000 frames at 480 x 270,
// seed 7, the stepped clock), its whole processor time, against the same
// replay with the game's behaviours' Update bodies disabled (every Update
// of the game's image renamed before the engine reads the classes, so the
// engine finds none to call). Each run is a process of its own, forked
// from this one before anything starts: the application launches once per
// process. The ratio against its goal prints after the table.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/InputSupport.h"
#include "bench/support/BenchRatio.h"
#include "bench/support/BenchTemporaryPath.h"
#include "game/plugins/GameMetadata.h"
#include "platform-ios/ShellClock.h"
#include "platform-ios/TavroEngine.h"
#include "platform/pravik/Metadata.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "platform/uikit/UIKitScreen.h"
#include "runtime/foundation/utility/GlobalRandom.h"
#include "runtime/settings/TimeManager.h"

namespace
{
constexpr uint64_t kFrames = 5000;
constexpr uint32_t kSeed = 7;
constexpr const char* kDisabledName = "Update (disabled by the replay benchmark)";

std::string g_Bundle; // holds Data, written once by the builder program

double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void DisableGameUpdates(pravik::ClassInfo* klass, void*)
{
    if (klass->decl.image == nullptr || std::strcmp(klass->decl.image, game::kGameImage) != 0)
        return;
    for (pravik::MethodInfo& method : klass->decl.methods)
        if (method.name != nullptr && std::strcmp(method.name, "Update") == 0 && method.paramCount == 0)
            method.name = kDisabledName;
}

// In a forked child: plays the replay from a fresh home and answers its
// processor seconds, or -1 when it could not run.
double PlayReplay(bool updatesDisabled)
{
    std::string folder = BenchTemporaryPath("tavro-replay-bench-XXXXXX");
    if (mkdtemp(folder.data()) == nullptr)
        return -1.0;
    const char* home = folder.c_str();
    for (const char* sub : {"/data", "/config", "/cache"})
        std::filesystem::create_directories(std::string(home) + sub);
    setenv("HOME", home, 1);
    setenv("XDG_DATA_HOME", (std::string(home) + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (std::string(home) + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (std::string(home) + "/cache").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);

    UIKitInputScript script;
    std::string error;
    if (!LoadInputScript(std::string(TAVRO_GAME_REPLAY_DIR) + "/victory.txt", script, error))
        return -1.0;
    if (updatesDisabled)
        pravik::ForEachClass(&DisableGameUpdates, nullptr);

    static char program[] = "replay_bench";
    static char batch[] = "-batchmode";
    static char* argv[] = {program, batch, nullptr};
    TavroShellInit();
    TavroParseCommandLine(2, argv);
    TavroSetBuildFeatures();
    UIKitSetBundlePath(g_Bundle.c_str());
    UIKitSetMainScreen(480, 270, UIKitMainScreen()->scale);
    SeedRandomState(GetGlobalRandomState(), kSeed);
    UIKitSteppedClock stepped(1000.0);
    SetTimeManagerClock(&RunLoopClockTime());

    InputScriptDriver input(std::move(script));
    TavroAppController controller;
    controller.SetFrameStartObserver([&](uint64_t frame) { input.DeliverFrame(frame); });
    UIKitRunLoop::Main().SetPassObserver(
        [&]
        {
            if (controller.FramesRun() >= kFrames)
                UIKitApplicationTerminate();
        });
    UIKitApplicationMain(2, argv, &controller);
    const double seconds = controller.FramesRun() >= kFrames ? ProcessorSeconds() : -1.0;
    std::filesystem::remove_all(home);
    return seconds;
}

double RunInChild(bool updatesDisabled)
{
    int answer[2];
    if (pipe(answer) != 0)
        return -1.0;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
    {
        close(answer[0]);
        // The player's console lines would fill the table.
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        const double seconds = PlayReplay(updatesDisabled);
        const bool written = write(answer[1], &seconds, sizeof seconds) == sizeof seconds;
        _exit(written && seconds >= 0.0 ? 0 : 1);
    }
    close(answer[1]);
    double seconds = -1.0;
    if (child < 0 || read(answer[0], &seconds, sizeof seconds) != sizeof seconds)
        seconds = -1.0;
    close(answer[0]);
    int status = 0;
    if (child > 0)
        waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

void VictoryReplayBesideDisabledUpdates(benchmark::State& state)
{
    for (auto _ : state)
    {
        const double played = RunInChild(false);
        const double bare = RunInChild(true);
        if (played < 0.0 || bare < 0.0)
        {
            state.SkipWithError("a replay did not run to its end");
            return;
        }
        state.SetIterationTime(played);
        state.counters["disabled_ns"] = bare * 1e9;
    }
}
BENCHMARK(VictoryReplayBesideDisabledUpdates)->UseManualTime()->Iterations(1)->Repetitions(3);

const BenchRatio kRatios[] = {
    {"The victory replay's processor time vs the same replay with the game's Update bodies disabled",
     "VictoryReplayBesideDisabledUpdates/iterations:1/repeats:3/manual_time", "disabled_ns", 0.0,
     BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

int main(int argc, char** argv)
{
    // The sample data, written by the builder program as the build writes it.
    std::string bundle = BenchTemporaryPath("tavro-replay-data-XXXXXX");
    if (mkdtemp(bundle.data()) == nullptr)
        return 1;
    g_Bundle = bundle;
    const std::string build = std::string(TAVRO_DATA_BUILDER_PATH) + " " + g_Bundle + "/Data > /dev/null";
    if (std::system(build.c_str()) != 0)
    {
        std::fputs("The data builder did not write the sample.\n", stderr);
        return 1;
    }
    const int code = RunBenchmarksWithRatios(argc, argv, kRatios);
    std::filesystem::remove_all(g_Bundle);
    return code;
}
