#pragma once

#include <span>

#include "runtime/foundation/startup/EngineStartUp.h"

// The rows of the libraries a test program starts the engine with, in the one
// start-up order (TAVRO_ENGINE_LIBRARIES), and the program's own steps where
// it needs them. The one test main (TestMain.cpp) calls it; each test program
// that links that main defines it once, usually with
// TAVRO_TEST_ENGINE_LIBRARIES.
std::span<const EngineLibraryStartUp> TestEngineLibraries();

#define TAVRO_TEST_ENGINE_LIBRARIES(...)                                                                     \
    std::span<const EngineLibraryStartUp> TestEngineLibraries()                                              \
    {                                                                                                        \
        static const EngineLibraryStartUp libraries[] = {{nullptr, nullptr} __VA_OPT__(, ) __VA_ARGS__};     \
        return libraries;                                                                                    \
    }

// Whether the engine starts with the job queue's workers: false unless the
// test program says otherwise once, with TAVRO_TEST_ENGINE_STARTS_JOB_QUEUE.
bool TestEngineStartsJobQueue();

#define TAVRO_TEST_ENGINE_STARTS_JOB_QUEUE()                                                                 \
    bool TestEngineStartsJobQueue()                                                                          \
    {                                                                                                        \
        return true;                                                                                         \
    }
