#include <gtest/gtest.h>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/threads/MainThread.h"
#include "tests/foundation/support/StartUp.h"

void* g_BlockFromBeforeSetUp = nullptr;

// Brings the foundation up the way start-up does (main thread recorded, its
// memory services initialized) before any test runs, and takes it down after.
int main(int argc, char** argv)
{
    SetMainThreadID(pthread_self());
    g_BlockFromBeforeSetUp = LabelledAlloc(64, 16, kMemDefault, 0, "", __LINE__);
    GetMemoryManager().ThreadInitialize(0);
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    GetMemoryManager().FrameMaintenance(true);
    GetMemoryManager().ThreadCleanup();
    return result;
}
