/*
 * Runs the shader tests between the runtime's static initializations and their cleanup, once the
 * main thread is recorded and the memory manager prepared for it.
 */
#include <gtest/gtest.h>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/threads/MainThread.h"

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
