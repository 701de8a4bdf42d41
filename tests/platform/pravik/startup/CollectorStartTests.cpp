// The collector as the runtime starts it, once per process: its marking
// threads are as many as the processors the process may use, not as many as
// the machine has.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/pravik/Gc.h"
#include "tests/support/ScopedCores.h"

namespace CollectorStartTests
{

int ThreadCount()
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return -1;
    int count = 0;
    while (dirent* entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(tasks);
    return count;
}

TEST(CollectorStart, MarkersAreAsManyAsTheProcessorsTheProcessMayUse)
{
    if (std::getenv("GC_MARKERS") != nullptr || std::getenv("GC_NPROCS") != nullptr)
        GTEST_SKIP() << "the environment sets the collector's markers";
    ScopedCores cores(2);
    ASSERT_TRUE(cores.Applied());
    const int before = ThreadCount();
    ASSERT_GT(before, 0);
    pravik::gc::EnsureInit();
    pravik::gc::Collect();
    // The collecting thread marks too: one helper fewer than the markers.
    EXPECT_EQ(ThreadCount() - before, cores.Cores() - 1);
}

} // namespace CollectorStartTests
