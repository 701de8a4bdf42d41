#pragma once

// Runs the benchmarks of a program as repeated measurements (at least five
// repetitions, medians reported) and, after the table, prints every declared
// ratio between two of them against its goal, so that one run gives the
// figures that decide whether the engine is fast enough.

#include <benchmark/benchmark.h>

#include <cstddef>

// Which per-iteration time of a run a ratio compares.
enum class BenchTime
{
    kReal, // wall time per iteration (for threaded runs: per operation of all threads)
    kCpu,  // processor time per iteration (for threaded runs: the cost of one thread's operation)
};

// How the goal of a ratio reads.
enum class BenchGoal
{
    kAtMost,       // measured / reference must be at most the goal
    kAtLeastFaster // reference / measured must be at least the goal
};

// One ratio between two runs, named as the table names them
// ("BM_OperatorNew/real_time/threads:8"), without the aggregate suffix.
//
// A ratio may instead take its reference from a counter of the measured run
// itself (nanoseconds per iteration): a benchmark that times its reference
// beside its own work, alternately in the same thread, compares the two under
// the same conditions even where the machine's speed changes from one moment
// or processor to the next. Then reference is the counter's name. A run that
// times both sides in its iterations (RunAgainstPeer, bench/graphics/PeerRatio.h)
// names its measured side's counter too.
struct BenchRatio
{
    const char* title;
    const char* measured;
    const char* reference;
    double goal; // 0: printed without a goal
    BenchGoal kind = BenchGoal::kAtMost;
    BenchTime time = BenchTime::kReal;
    bool referenceIsCounter = false;
    const char* measuredCounter = nullptr; // the measured run's counter for its side, when set
};

// Initialises the library from the command line (adding five repetitions and
// aggregate-only output unless the caller chose otherwise), runs the selected
// benchmarks and prints the ratios whose two runs both ran, each with its goal
// and verdict ("met" or "MISSED"), and as "not measured" those whose run
// ended in an error. Returns the exit code.
int RunBenchmarksWithRatios(int argc, char** argv, const BenchRatio* ratios, size_t count);

template <size_t N> int RunBenchmarksWithRatios(int argc, char** argv, const BenchRatio (&ratios)[N])
{
    return RunBenchmarksWithRatios(argc, argv, ratios, N);
}
