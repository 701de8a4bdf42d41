#include "tests/support/FoundationTestMain.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/threads/MainThread.h"

int RunTestsWithFoundation(int argc, char** argv, void (*beforeSetUp)())
{
    SetMainThreadID(pthread_self());
    if (beforeSetUp != nullptr)
        beforeSetUp();
    GetMemoryManager().ThreadInitialize(0);
    ExecuteStaticInitializations();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    ExecuteStaticCleanup();
    // The manager stays up for the static destructors that still free memory
    // (a shut-down manager would no longer give their blocks back).
    GetMemoryManager().FrameMaintenance(true);
    return result;
}
