#include <gtest/gtest.h>
#include <pthread.h>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/threads/MainThread.h"

// The foundation up as start-up brings it, with the job queue the trail jobs
// run on.
int main(int argc, char** argv)
{
    SetMainThreadID(pthread_self());
    GetMemoryManager().ThreadInitialize(0);
    ExecuteStaticInitializations();
    CreateJobQueue();
    ::testing::InitGoogleTest(&argc, argv);
    int result = RUN_ALL_TESTS();
    DestroyJobQueue();
    ExecuteStaticCleanup();
    GetMemoryManager().FrameMaintenance(true);
    return result;
}
