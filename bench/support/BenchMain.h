#pragma once

#include <pthread.h>

#include "bench/support/BenchRatio.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/threads/MainThread.h"

// Benchmarks run with the foundation up, as the player runs, and print their
// ratios (an array of BenchRatio) after the table.
#define TAVRO_BENCHMARK_MAIN(setUp, tearDown, ratios)                                                        \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        SetMainThreadID(pthread_self());                                                                     \
        GetMemoryManager().ThreadInitialize(0);                                                              \
        ExecuteStaticInitializations();                                                                      \
        setUp();                                                                                             \
        int code = RunBenchmarksWithRatios(argc, argv, ratios);                                              \
        tearDown();                                                                                          \
        ExecuteStaticCleanup();                                                                              \
        GetMemoryManager().ThreadCleanup();                                                                  \
        return code;                                                                                         \
    }
