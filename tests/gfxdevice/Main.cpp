#include <gtest/gtest.h>
#include <pthread.h>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "tests/gfxdevice/GfxTestMain.h"

TextureID g_FirstTextureID = 0;
ComputeBufferID g_FirstComputeBufferID = 0;

// Brings the foundation up as start-up does, with the job queue the geometry
// jobs run on, and takes the first identifiers of the process before any test
// can.
int main(int argc, char** argv)
{
    SetMainThreadID(pthread_self());
    GetMemoryManager().ThreadInitialize(0);
    ExecuteStaticInitializations();
    g_FirstTextureID = NextTextureID();
    g_FirstComputeBufferID = NextComputeBufferID();
    BuildBuiltinParamLookup();
    CreateJobQueue();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    DestroyJobQueue();
    DestroyBuiltinParamLookup();
    ExecuteStaticCleanup();
    GetMemoryManager().FrameMaintenance(true);
    return result;
}
