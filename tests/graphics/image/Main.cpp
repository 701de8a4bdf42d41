#include <gtest/gtest.h>
#include <pthread.h>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/threads/MainThread.h"

// The image code allocates from the calling thread's temporary allocator, so
// the memory services start as they do in the player.
int main(int argc, char** argv)
{
    SetMainThreadID(pthread_self());
    GetMemoryManager().ThreadInitialize(0);
    ExecuteStaticInitializations();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    ExecuteStaticCleanup();
    GetMemoryManager().FrameMaintenance(true);
    return result;
}
