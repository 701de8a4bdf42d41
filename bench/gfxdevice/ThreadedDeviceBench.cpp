// Frames of 1,000 draws on Mesa through headless EGL, drawn through the device
// client with its render thread against the same frames drawn on the OpenGL ES
// device directly, in one run ("x_direct": threaded time over direct time;
// "direct_ns", the direct frame's nanoseconds; goals: at most 1.1x on one
// core, under 1.0x on two). Each frame is drawn as the
// player draws it: BeginFrame, the draws, EndFrame, PresentFrame, frames back to
// back, the client opening a frame only once the previous one is presented.
// A block's time runs up to a FinishRendering at its end, so that all the work
// of every frame of the block, the driver's included, is inside the time on
// both paths; both make exactly the same calls. The argument is the number of
// cores the process may use: with one, the render thread only adds its
// hand-over; with two, it overlaps the driver's work with the next commands.
//
// Each core count is measured in a process of its own, started on those
// cores, as the player's process starts on its device's processors: Mesa
// counts the processors it may use once a process, when the driver first
// starts, and makes as many rasterizer threads. Measured in the process that
// had already drawn on one core, the two-core frames ran with the rasterizing
// made for one (no rasterizer threads at all). Both paths share that process's
// driver and processors.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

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

constexpr int kBlocks = 4;
constexpr int kFramesPerBlock = 10;
constexpr const char* kMeasureFlag = "--measure-frames-on-cores";

struct FrameSeconds
{
    double direct = 0;
    double threaded = 0;
};

// The measurement itself, in the process started on the cores measured.
// Direct and threaded blocks take turns, so that a change in the machine's
// load during the run falls on both sides alike. Empty message on success.
std::string MeasureFrames(FrameSeconds& seconds)
{
    for (int block = 0; block < kBlocks; ++block)
    {
        {
            LiveDevice live(FrameOptions(), true);
            if (live.device == nullptr)
                return "EGL cannot start: " + live.harness.Error();
            seconds.direct += TimeFrames(*live.device, kFramesPerBlock);
        }
        {
            LiveClient live(FrameOptions(), kGfxClientThreaded);
            if (live.client == nullptr)
                return "the client cannot be made";
            seconds.threaded += TimeFrames(*live.client, kFramesPerBlock);
        }
    }
    return std::string();
}

// The process measuring for the benchmark: it checks that it was started on
// the cores asked for and writes its seconds, or why it has none, to `fd`.
int MeasureInThisProcess(std::span<const EngineLibraryStartUp> libraries, int cores, int fd)
{
    std::string message;
    FrameSeconds seconds;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || CPU_COUNT(&allowed) != cores)
        message = "the measuring process does not run on the cores asked for";
    else
    {
        EngineStartUpOptions options;
        options.libraries = libraries;
        if (!StartEngine(options))
            message = "the engine did not start";
        else
        {
            message = MeasureFrames(seconds);
            ShutdownEngine();
        }
    }
    char line[512];
    const int length = message.empty() ? std::snprintf(line, sizeof(line), "ok %.9f %.9f\n", seconds.direct,
                                                       seconds.threaded)
                                       : std::snprintf(line, sizeof(line), "error %s\n", message.c_str());
    const bool written = length > 0 && write(fd, line, size_t(length)) == ssize_t(length);
    close(fd);
    return written && message.empty() ? 0 : 1;
}

// Starts this program again on the calling thread's processors, where the
// child inherits them before anything of the driver exists, and reads back
// its seconds. Empty message on success.
std::string MeasureInChild(int cores, FrameSeconds& seconds)
{
    char executable[4096];
    const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
    if (length <= 0)
        return "this program cannot be found to start again";
    executable[length] = 0;
    int ends[2];
    if (pipe(ends) != 0)
        return "no pipe to the measuring process";
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    std::string coresText = std::to_string(cores);
    std::string fdText = std::to_string(ends[1]);
    char* arguments[] = {executable, const_cast<char*>(kMeasureFlag), coresText.data(), fdText.data(),
                         nullptr};
    // The driver's start-up report is the same in every process; only the
    // measurement's own errors matter here.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, executable, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    std::string reply;
    char buffer[512];
    for (ssize_t got; spawned == 0 && (got = read(ends[0], buffer, sizeof(buffer))) != 0;)
    {
        if (got > 0)
            reply.append(buffer, size_t(got));
        else if (errno != EINTR)
            break;
    }
    close(ends[0]);
    if (spawned != 0)
        return "the measuring process cannot be started";
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (reply.rfind("error ", 0) == 0)
        return reply.substr(6, reply.find('\n') - 6);
    if (std::sscanf(reply.c_str(), "ok %lf %lf", &seconds.direct, &seconds.threaded) != 2 ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the measuring process ended without its seconds";
    return std::string();
}

void ThousandDrawFrameThreadedAgainstDirect(benchmark::State& state)
{
    ScopedCores cores(int(state.range(0)));
    if (cores.Cores() < state.range(0) || !cores.Applied())
    {
        state.SkipWithError("fewer cores than asked for");
        return;
    }
    FrameSeconds total;
    for (auto _ : state)
    {
        FrameSeconds seconds;
        const std::string error = MeasureInChild(int(state.range(0)), seconds);
        if (!error.empty())
        {
            state.SkipWithError(error.c_str());
            return;
        }
        total.direct += seconds.direct;
        total.threaded += seconds.threaded;
        state.SetIterationTime(seconds.threaded / (kBlocks * kFramesPerBlock));
    }
    state.counters["x_direct"] = total.direct > 0 ? total.threaded / total.direct : 0;
    state.counters["direct_ns"] =
        total.direct * 1e9 / (double(state.iterations()) * kBlocks * kFramesPerBlock);
}
BENCHMARK(ThousandDrawFrameThreadedAgainstDirect)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A frame's time on the threaded path (the run's own) against the direct
// path's measured in the same process.
const BenchRatio kRatios[] = {
    {"1,000-draw frame on one core, threaded vs direct",
     "ThousandDrawFrameThreadedAgainstDirect/1/iterations:1/manual_time", "direct_ns", 1.1,
     BenchGoal::kAtMost, BenchTime::kReal, true},
    {"1,000-draw frame on two cores, threaded vs direct",
     "ThousandDrawFrameThreadedAgainstDirect/2/iterations:1/manual_time", "direct_ns", 1.0,
     BenchGoal::kAtMost, BenchTime::kReal, true},
};
} // namespace

int main(int argc, char** argv)
{
    static const EngineLibraryStartUp libraries[] = {
        {nullptr, nullptr}, GfxDeviceStartUp(), GfxDeviceGLESStartUp()};
    if (argc == 4 && std::strcmp(argv[1], kMeasureFlag) == 0)
        return MeasureInThisProcess(libraries, std::atoi(argv[2]), std::atoi(argv[3]));
    return RunEngineBenchmarks(argc, argv, libraries, NoBenchmarkSetUp, NoBenchmarkSetUp, kRatios,
                               std::size(kRatios));
}
