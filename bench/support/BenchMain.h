#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>

#include "bench/support/BenchRatio.h"
#include "runtime/foundation/startup/EngineStartUp.h"

// Benchmarks run with the engine started as the player starts it, through the
// one start-up function, and print their ratios (an array of BenchRatio) after
// the table. setUp and tearDown run around the benchmarks; the further
// arguments are the libraries above the foundation to start, lowest layer
// first (SceneStartUp(), ...).
#define TAVRO_BENCHMARK_MAIN_WITH_RATIOS(ratios, setUp, tearDown, ...)                                       \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        static const EngineLibraryStartUp libraries[] = {{nullptr, nullptr} __VA_OPT__(, ) __VA_ARGS__};     \
        EngineStartUpOptions options;                                                                        \
        options.libraries = libraries;                                                                       \
        if (!StartEngine(options))                                                                           \
        {                                                                                                    \
            std::fputs("The engine did not start.\n", stderr);                                               \
            return 1;                                                                                        \
        }                                                                                                    \
        setUp();                                                                                             \
        int code = RunBenchmarksWithRatios(argc, argv, ratios, std::size(ratios));                           \
        tearDown();                                                                                          \
        ShutdownEngine();                                                                                    \
        return code;                                                                                         \
    }

// The same for a program that prints no ratios of its own (its counters may
// carry them).
#define TAVRO_BENCHMARK_MAIN(setUp, tearDown, ...)                                                           \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        static const EngineLibraryStartUp libraries[] = {{nullptr, nullptr} __VA_OPT__(, ) __VA_ARGS__};     \
        EngineStartUpOptions options;                                                                        \
        options.libraries = libraries;                                                                       \
        if (!StartEngine(options))                                                                           \
        {                                                                                                    \
            std::fputs("The engine did not start.\n", stderr);                                               \
            return 1;                                                                                        \
        }                                                                                                    \
        setUp();                                                                                             \
        int code = RunBenchmarksWithRatios(argc, argv, nullptr, 0);                                          \
        tearDown();                                                                                          \
        ShutdownEngine();                                                                                    \
        return code;                                                                                         \
    }

// For benchmarks with nothing to set up.
inline void NoBenchmarkSetUp() {}
