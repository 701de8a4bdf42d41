#include <gtest/gtest.h>

#include <cstdio>

#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/gfxdevice/GfxDeviceLibrary.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "tests/gfxdevice/GfxTestMain.h"

TextureID g_FirstTextureID = 0;
ComputeBufferID g_FirstComputeBufferID = 0;

// The engine starts as the player starts it, with the job queue the geometry
// jobs run on; the first identifiers of the process are taken before any test
// can take one.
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
    g_FirstTextureID = NextTextureID();
    g_FirstComputeBufferID = NextComputeBufferID();
    testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    ShutdownEngine();
    return result;
}
