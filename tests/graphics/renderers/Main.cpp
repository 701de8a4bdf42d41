#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"

// The engine starts as the player starts it, with the job queue the trail jobs
// run on.
int main(int argc, char** argv)
{
    const EngineLibraryStartUp libraries[] = {GfxDeviceStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    options.startJobQueue = true;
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
