#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "runtime/foundation/startup/EngineStartUp.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace ProcessHeapTests
{
#if defined(__GLIBC__)
// The bytes every heap of the process holds from the system.
size_t HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.arena + info.hblkhd;
}

// What the software driver does in a frame: a block of some 64 KiB per draw,
// all freed at the frame's end. The heap's size at its peak and after.
void DriverFrame(size_t& peak, size_t& after)
{
    std::vector<void*> blocks;
    for (int draw = 0; draw < 1000; ++draw)
    {
        void* block = std::malloc(65552);
        std::memset(block, 1, 65552);
        blocks.push_back(block);
    }
    peak = HeapBytes();
    for (void* block : blocks)
        std::free(block);
    after = HeapBytes();
}
#endif
} // namespace ProcessHeapTests

// Freed memory stays with the heap it came from, on the main thread and on
// another, so that the next frame takes it again without faulting it in.
TEST(ProcessHeap, AFrameOfDriverBlocksStaysWithTheHeapOfItsThread)
{
#if defined(__GLIBC__)
    ConfigureProcessHeap();
    for (const bool otherThread : {false, true})
    {
        size_t peak = 0, after = 0;
        if (otherThread)
            std::thread([&] { ProcessHeapTests::DriverFrame(peak, after); }).join();
        else
            ProcessHeapTests::DriverFrame(peak, after);
        EXPECT_GE(after + (size_t(1) << 20), peak) << (otherThread ? "another thread" : "the main thread");
    }
#else
    GTEST_SKIP() << "the C library's heap is not glibc's";
#endif
}
