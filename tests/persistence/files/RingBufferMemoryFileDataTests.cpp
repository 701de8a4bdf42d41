#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "runtime/persistence/files/MemoryFile.h"
#include "runtime/persistence/files/RingBufferMemoryFileData.h"

namespace
{
RingBufferMemoryFileData* MakeRing(uint64_t blockSize)
{
    return TavroNew<RingBufferMemoryFileData>(kMemFile, kMemFile, blockSize);
}

std::string ReadRing(RingBufferMemoryFileData& ring, uint64_t offset, uint64_t size)
{
    std::string bytes(size, '\0');
    bytes.resize(ring.Read(offset, size, bytes.data()));
    return bytes;
}
} // namespace

TEST(RingBufferMemoryFileData, WindowReadsAndDiscards)
{
    RingBufferMemoryFileData* ring = MakeRing(4);
    EXPECT_EQ(ring->Write(0, 10, "0123456789"), 10u);
    EXPECT_EQ(ring->Size(), 10u);
    EXPECT_EQ(ReadRing(*ring, 2, 6), "234567");
    EXPECT_EQ(ReadRing(*ring, 8, 10), "89");
    EXPECT_EQ(ReadRing(*ring, 3, 0), "");
    void* data = nullptr;
    EXPECT_FALSE(ring->LockData(data));
    EXPECT_EQ(data, nullptr);

    // A block ending exactly at the position stays.
    ring->Discard(8);
    EXPECT_EQ(ReadRing(*ring, 3, 2), "");
    EXPECT_EQ(ReadRing(*ring, 4, 4), "4567");
    ring->Discard(9);
    EXPECT_EQ(ReadRing(*ring, 4, 4), "");
    EXPECT_EQ(ReadRing(*ring, 8, 4), "89");
    EXPECT_EQ(ring->Size(), 10u);

    // Recycled blocks carry new bytes; writing before the window does nothing.
    EXPECT_EQ(ring->Write(10, 6, "abcdef"), 6u);
    EXPECT_EQ(ReadRing(*ring, 8, 8), "89abcdef");
    EXPECT_EQ(ring->Write(2, 2, "zz"), 0u);
    ring->SetSize(0);
    EXPECT_EQ(ring->Size(), 16u);
    ring->Release();
}

TEST(RingBufferMemoryFileData, ABlockingProducerWaitsForTheConsumer)
{
    RingBufferMemoryFileData* ring = MakeRing(4);
    ring->SetBlocking(true);
    std::atomic<uint64_t> written{0};
    std::thread producer(
        [&]
        {
            const char bytes[4] = {'p', 'q', 'r', 's'};
            for (int i = 0; i < 12; ++i)
                written += ring->Write(uint64_t(i) * 4, 4, bytes);
        });
    // Eight blocks may be buffered before the producer waits.
    while (written.load() < 32)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_LE(written.load(), 36u);
    // Each discard lets it go on; disabling blocking releases it for good.
    ring->Discard(9);
    ring->SetBlocking(false);
    producer.join();
    EXPECT_EQ(written.load(), 48u);
    EXPECT_EQ(ring->Size(), 48u);
    ring->Release();
}

TEST(RingBufferMemoryFileData, NonBlockingProducerNeverWaits)
{
    RingBufferMemoryFileData* ring = MakeRing(4);
    std::string bytes(100, 'x');
    EXPECT_EQ(ring->Write(0, bytes.size(), bytes.data()), 100u);
    ring->Release();
}

TEST(RingBufferMemoryFileData, ReadThroughAMemoryFile)
{
    RingBufferMemoryFileData* ring = MakeRing(8);
    ring->Write(0, 20, "abcdefghijklmnopqrst");
    MemoryFile file(kMemFile, ring, 0);
    ring->Release(); // the file holds its own reference
    char buffer[8] = {};
    uint64_t count = 0;
    ASSERT_TRUE(file.ReadAt(6, 8, buffer, count));
    EXPECT_EQ(count, 8u);
    EXPECT_EQ(std::string(buffer, 8), "ghijklmn");
    EXPECT_EQ(file.Size(), 20u);
}
