#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <span>

#include "bench/support/BenchRatio.h"
#include "runtime/foundation/startup/EngineStartUp.h"

// Starts the engine with the libraries as the player starts it, runs the
// benchmarks between setUp and tearDown, prints the ratios after the table and
// shuts the engine down. Returns the exit code.
inline int RunEngineBenchmarks(int argc, char** argv, std::span<const EngineLibraryStartUp> libraries,
                               void (*setUp)(), void (*tearDown)(), const BenchRatio* ratios, size_t count)
{
    EngineStartUpOptions options;
    options.libraries = libraries;
    if (!StartEngine(options))
    {
        std::fputs("The engine did not start.\n", stderr);
        return 1;
    }
    setUp();
    int code = RunBenchmarksWithRatios(argc, argv, ratios, count);
    tearDown();
    ShutdownEngine();
    return code;
}

// Benchmarks run with the engine started as the player starts it, through the
// one start-up function, and print their ratios (an array of BenchRatio) after
// the table. setUp and tearDown run around the benchmarks; the further
// arguments are the rows of the libraries to start, in the one start-up order
// (PersistenceStartUp(), SceneStartUp(), ...).
#define TAVRO_BENCHMARK_MAIN_WITH_RATIOS(ratios, setUp, tearDown, ...)                                       \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        static const EngineLibraryStartUp libraries[] = {{nullptr, nullptr} __VA_OPT__(, ) __VA_ARGS__};     \
        return RunEngineBenchmarks(argc, argv, libraries, setUp, tearDown, ratios, std::size(ratios));       \
    }

// The same for a program that prints no ratios of its own (its counters may
// carry them).
#define TAVRO_BENCHMARK_MAIN(setUp, tearDown, ...)                                                           \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        static const EngineLibraryStartUp libraries[] = {{nullptr, nullptr} __VA_OPT__(, ) __VA_ARGS__};     \
        return RunEngineBenchmarks(argc, argv, libraries, setUp, tearDown, nullptr, 0);                      \
    }

// For benchmarks with nothing to set up.
inline void NoBenchmarkSetUp() {}
