#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>

#include "runtime/foundation/startup/EngineStartUp.h"

// Benchmarks run with the engine started as the player starts it, through the
// one start-up function. setUp and tearDown run around the benchmarks; the
// further arguments are the libraries above the foundation to start, lowest
// layer first (SceneStartUp(), ...).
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
        benchmark::Initialize(&argc, argv);                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        tearDown();                                                                                          \
        ShutdownEngine();                                                                                    \
        return 0;                                                                                            \
    }

// For benchmarks with nothing to set up.
inline void NoBenchmarkSetUp() {}
