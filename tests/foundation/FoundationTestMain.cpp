#include <gtest/gtest.h>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/threads/MainThread.h"
#include "tests/foundation/support/StartUp.h"

void* g_BlockFromBeforeSetUp = nullptr;

#if defined(__SANITIZE_ADDRESS__)
// Some tests ask for impossible sizes on purpose and expect a failure value.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

// Brings the foundation up the way start-up does (main thread recorded, its
// memory services initialized, static initializations run) before any test
// runs, and runs the static cleanups after.
int main(int argc, char** argv)
{
    SetMainThreadID(pthread_self());
    g_BlockFromBeforeSetUp = LabelledAlloc(kMemDefault, 64, kDefaultMemAlignment, 0, "", __LINE__);
    GetMemoryManager().ThreadInitialize(0);
    ExecuteStaticInitializations();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    ExecuteStaticCleanup();
    GetMemoryManager().FrameMaintenance(true);
    // The manager stays up for the static destructors that still free memory
    // (a shut-down manager would no longer give their blocks back).
    return result;
}
