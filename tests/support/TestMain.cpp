#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/foundation/startup/EngineStartUp.h"
#include "tests/support/TestMain.h"

// Programs that run code on the job queue replace this (a weak default, so
// that the others need not say anything).
__attribute__((weak)) bool TestEngineStartsJobQueue()
{
    return false;
}

// The main of every engine test program: the engine starts as the player
// starts it, the tests run, the engine shuts down.
int main(int argc, char** argv)
{
    EngineStartUpOptions options;
    options.libraries = TestEngineLibraries();
    options.startJobQueue = TestEngineStartsJobQueue();
    if (!StartEngine(options))
    {
        std::fputs("The engine did not start; no test runs.\n", stderr);
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    ShutdownEngine();
    return result;
}
