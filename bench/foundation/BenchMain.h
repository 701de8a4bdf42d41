#pragma once

#include <benchmark/benchmark.h>
#include <pthread.h>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/threads/MainThread.h"

// Benchmarks run with the foundation up, as the player runs.
#define TAVRO_BENCHMARK_MAIN(setUp, tearDown)                                                                \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        SetMainThreadID(pthread_self());                                                                     \
        GetMemoryManager().ThreadInitialize(0);                                                              \
        ExecuteStaticInitializations();                                                                      \
        setUp();                                                                                             \
        benchmark::Initialize(&argc, argv);                                                                  \
        benchmark::RunSpecifiedBenchmarks();                                                                 \
        benchmark::Shutdown();                                                                               \
        tearDown();                                                                                          \
        ExecuteStaticCleanup();                                                                              \
        GetMemoryManager().ThreadCleanup();                                                                  \
        return 0;                                                                                            \
    }
