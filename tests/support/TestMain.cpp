#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/foundation/startup/EngineStartUp.h"
#include "tests/support/TestMain.h"

// The main of every engine test program: the engine starts as the player
// starts it, the tests run, the engine shuts down.
int main(int argc, char** argv)
{
    EngineStartUpOptions options;
    options.libraries = TestEngineLibraries();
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
