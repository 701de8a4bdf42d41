/*
 * Checks buffered stream reading and writing over block caches by comparing the bytes that come
 * out with a known pattern. Readers and writers are started on a cache, moved or driven through
 * it, then ended, and the final position or array is compared. Reader tests that care how the
 * bytes were fetched use a cache that counts its locks and direct reads, while the rest run on the
 * memory caches. Reads outside a range are judged both by the zeros they give and by the reports
 * captured while they run, so a capture has to exist before the read it observes.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "runtime/persistence/streams/BlockMemoryCacheWriter.h"
#include "runtime/persistence/streams/BufferedStreamReader.h"
#include "runtime/persistence/streams/BufferedStreamWriter.h"
#include "runtime/persistence/streams/MemoryCacheReader.h"
#include "runtime/persistence/streams/MemoryCacheWriter.h"
#include "runtime/persistence/streams/MemoryCacherReadBlocks.h"
#include "tests/support/ReportCapture.h"

namespace
{
// Part of the report text that the tests count. One bad read can yield more than one such report,
// so the exact count shows which limits were passed.
const char kOutOfBounds[] = "[Position out of bounds!]";

// A block cache over one array with any block size, counting what it is asked for.
class CountingCache : public CacheReaderBase
{
public:
    CountingCache(const dynamic_array<uint8_t>& bytes, uint64_t blockSize)
        : m_Bytes(bytes), m_BlockSize(blockSize)
    {
    }

    // The range must lie inside the array. Counting bytes as well as calls shows how much of a
    // read bypassed the blocks.
    void DirectRead(void* destination, uint64_t position, uint64_t size) override
    {
        ++directReads;
        directBytes += size;
        std::memcpy(destination, m_Bytes.data() + position, size);
    }
    void LockCacheBlock(int32_t block, uint8_t*& start, uint8_t*& end) override
    {
        ++locks;
        uint64_t offset = uint64_t(block) * m_BlockSize;
        // A block starting at or past the end gives null for both pointers, so a block index never
        // yields an address outside the array.
        if (offset >= m_Bytes.size())
        {
            start = end = nullptr;
            return;
        }
        start = const_cast<uint8_t*>(m_Bytes.data()) + offset;
        // The last block may be short: with 1000 bytes and blocks of 256, block 3 starts at 768
        // and ends after 232 bytes.
        end = start + std::min(m_BlockSize, m_Bytes.size() - offset);
    }
    void UnlockCacheBlock(int32_t) override { ++unlocks; }
    // Must be the same size LockCacheBlock uses, since it is what the cache tells its users about
    // where blocks begin.
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "counting"; }
    uint64_t GetStreamLength() const override { return m_Bytes.size(); }

    int directReads = 0;
    uint64_t directBytes = 0;
    int locks = 0;
    int unlocks = 0;

private:
    // Held by reference, and locked blocks point straight into it, so the array must outlive the
    // cache and keep its size while in use.
    const dynamic_array<uint8_t>& m_Bytes;
    uint64_t m_BlockSize;
};

// A block of the cache locked the way a caller holds one for its readers; the
// lock is not counted.
HeldCacheBlock Hold(CountingCache& cache, int32_t block, uint64_t blockSize)
{
    HeldCacheBlock held;
    held.index = block;
    held.blockSize = blockSize;
    cache.LockCacheBlock(block, held.start, held.end);
    // Clears the whole count, not just this one lock, so call this before the reads whose locks
    // are to be checked.
    cache.locks = 0;
    return held;
}

// The i / 251 term keeps blocks from looking alike. With i * 7 alone the pattern would repeat
// every 256 bytes; with it byte 0 is 0 and byte 256 is 1, so data taken from the wrong block shows
// up.
dynamic_array<uint8_t> Ramp(uint64_t size)
{
    dynamic_array<uint8_t> bytes(kMemSerialization);
    bytes.resize_uninitialized(size);
    for (uint64_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}
} // namespace

TEST(BufferedStreamReader, ReadsAcrossABlockBoundary)
{
    const uint64_t kBlock = 7168;
    dynamic_array<uint8_t> bytes = Ramp(3 * kBlock);
    CountingCache cache(bytes, kBlock);
    BufferedStreamReader reader;
    reader.InitRead(cache, 0, bytes.size());
    // Three bytes come from the first block and seven from the second. Ten bytes is far less than
    // a block, so no direct read is expected.
    reader.SetPosition(kBlock - 3);
    uint8_t out[10];
    reader.Read(out, 10);
    EXPECT_EQ(0, std::memcmp(out, bytes.data() + kBlock - 3, 10));
    EXPECT_EQ(reader.GetPosition(), kBlock + 7);
    EXPECT_EQ(cache.directReads, 0);
    EXPECT_FALSE(reader.IsOutOfBounds());
}

TEST(BufferedStreamReader, ReadsOfAnyShortLengthCopyExactlyTheirBytes)
{
    // Every length up to a little past the inline copies, at every start near a block end.
    const uint64_t kBlock = 32;
    dynamic_array<uint8_t> bytes = Ramp(3 * kBlock);
    CountingCache cache(bytes, kBlock);
    for (uint64_t start = kBlock - 20; start < kBlock + 4; ++start)
        for (uint64_t length = 0; length <= 20; ++length)
        {
            BufferedStreamReader reader;
            reader.InitRead(cache, 0, bytes.size());
            reader.SetPosition(start);
            // Holds the longest read of 20 bytes plus a guard byte on each side. A copy that
            // rounds its length up would overwrite the guard at out[1 + length].
            uint8_t out[24];
            std::memset(out, 0xEE, sizeof(out));
            reader.ReadVariable(out + 1, length);
            EXPECT_EQ(0, std::memcmp(out + 1, bytes.data() + start, length)) << start << " " << length;
            EXPECT_EQ(out[0], 0xEE);
            EXPECT_EQ(out[1 + length], 0xEE) << start << " " << length;
            EXPECT_EQ(reader.GetPosition(), start + length);
            // Borrowed bytes are the stream's own, and only while they lie in the block.
            const uint8_t* borrowed = reader.Borrow(length);
            // Null is accepted even where the bytes would fit; the test only demands correct bytes
            // when a pointer is returned.
            if (borrowed != nullptr)
            {
                EXPECT_EQ(0, std::memcmp(borrowed, bytes.data() + start + length, length));
            }
            // With start 20 and length 10 the reader stands at 30, and ten more bytes would reach
            // 40, past the block end at 32, so nothing can be borrowed.
            if ((start + length) % kBlock + length > kBlock)
            {
                EXPECT_EQ(borrowed, nullptr) << start << " " << length;
            }
        }
}

TEST(BufferedStreamReader, LargeReadsGoStraightToTheCache)
{
    const uint64_t kBlock = 256;
    dynamic_array<uint8_t> bytes = Ramp(8 * kBlock);
    CountingCache cache(bytes, kBlock);
    BufferedStreamReader reader;
    reader.InitRead(cache, 0, bytes.size());
    reader.SetPosition(kBlock);
    std::vector<uint8_t> out(3 * kBlock + 5);
    reader.Read(out.data(), out.size());
    EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + kBlock, out.size()));
    EXPECT_EQ(cache.directReads, 1);
    // The read asks for 773 bytes from a block start. Three whole blocks, 768 bytes, go directly
    // into the destination, and the last 5 come through a locked block.
    EXPECT_EQ(cache.directBytes, 3 * kBlock);
    // Reading continues correctly from where the large read stopped.
    uint8_t next[4];
    reader.Read(next, 4);
    EXPECT_EQ(0, std::memcmp(next, bytes.data() + 4 * kBlock + 5, 4));
}

TEST(BufferedStreamReader, ReadPastTheEndReportsAndYieldsZeros)
{
    ReportCapture log;
    dynamic_array<uint8_t> bytes = Ramp(1000);
    MemoryCacheReader cache(bytes);
    BufferedStreamReader reader;
    reader.InitRead(cache, 0, bytes.size());
    reader.SetPosition(bytes.size() - 2);
    uint8_t out[4] = {9, 9, 9, 9};
    reader.Read(out, 4);
    // Bytes 998 and 999 exist and are not zero, yet they are not delivered: a read that crosses
    // the end gives zeros for its whole length.
    EXPECT_EQ(out[0] | out[1] | out[2] | out[3], 0);
    EXPECT_TRUE(reader.IsOutOfBounds());
    // Both the stream length and the range end were passed.
    EXPECT_EQ(log.CountContaining(kOutOfBounds), 2);
    EXPECT_TRUE(log.Contains("The file 'MemoryStream' is corrupted! Remove it and launch tavro again!\n"));
    EXPECT_EQ(log.Reports()[0].mode, 0x8011u);

    // Later reads that leave the block stay silent and give zeros.
    log.Clear();
    uint8_t more[300];
    std::memset(more, 5, sizeof(more));
    reader.Read(more, sizeof(more));
    // The sum is kept in an int and the bytes are unsigned, so it is zero only if all 300 are
    // zero.
    EXPECT_EQ(std::accumulate(more, more + sizeof(more), 0), 0);
    EXPECT_EQ(log.Count(), 0u);
}

TEST(BufferedStreamReader, RangeEndingInsideTheFirstBlockClipsIt)
{
    ReportCapture log;
    dynamic_array<uint8_t> bytes = Ramp(1000);
    MemoryCacheReader cache(bytes);
    BufferedStreamReader reader;
    // The last argument is a length, not an end: the range covers bytes 10 to 29.
    reader.InitRead(cache, 10, 20);
    uint8_t out[20];
    reader.Read(out, 20);
    EXPECT_EQ(0, std::memcmp(out, bytes.data() + 10, 20));
    EXPECT_FALSE(reader.IsOutOfBounds());
    uint8_t beyond = 7;
    reader.Read(&beyond, 1);
    EXPECT_EQ(beyond, 0);
    EXPECT_TRUE(reader.IsOutOfBounds());
    // Byte 30 is outside the range but well inside the 1000-byte stream, so there is one report
    // here, not the two given when both limits are passed.
    EXPECT_EQ(log.CountContaining(kOutOfBounds), 1);
}

TEST(BufferedStreamReader, PositionedReadsAndSkips)
{
    dynamic_array<uint8_t> bytes = Ramp(2000);
    MemoryCacheReader cache(bytes);
    BufferedStreamReader reader;
    reader.InitRead(cache, 0, bytes.size());
    // Inside the block, behind it, straddling a boundary, far ahead.
    for (uint64_t position : {4ull, 600ull, 254ull, 1990ull, 3ull})
    {
        uint32_t value = 0;
        reader.ReadUInt32At(value, position);
        uint32_t expected;
        std::memcpy(&expected, bytes.data() + position, 4);
        EXPECT_EQ(value, expected) << position;
        EXPECT_EQ(reader.GetPosition(), position + 4);
    }
    reader.SetPosition(100);
    reader.Skip(500);
    uint8_t b = 0;
    reader.ReadUInt8(b);
    EXPECT_EQ(b, bytes[600]);
    // The single-byte read ends at 601, which rounds up to 604. EndRead then returns that
    // position.
    reader.Align4();
    EXPECT_EQ(reader.GetPosition(), 604u);
    EXPECT_EQ(reader.EndRead(), 604u);
    // Zero means the jumps back and forth above gave back each block they locked.
    EXPECT_EQ(cache.GetLockCount(), 0);
}

TEST(BufferedStreamWriter, WritesAcrossBlocksIntoAMemoryArray)
{
    dynamic_array<uint8_t> out(kMemSerialization);
    MemoryCacheWriter cache(out);
    BufferedStreamWriter writer;
    writer.InitWrite(cache);
    dynamic_array<uint8_t> source = Ramp(300);
    // Exactly up to the first block end, then on into the next block.
    writer.Write(source.data(), 256);
    EXPECT_EQ(writer.GetPosition(), 256u);
    writer.Write(source.data() + 256, 44);
    EXPECT_TRUE(writer.EndWrite());
    // Stops the test on a wrong size, because the comparison below reads 300 bytes. Ending the
    // write also trims the capacity to what was written.
    ASSERT_EQ(out.size(), 300u);
    EXPECT_EQ(out.capacity(), 300u);
    EXPECT_EQ(0, std::memcmp(out.data(), source.data(), 300));
    EXPECT_EQ(cache.GetLockCount(), 0);
}

TEST(BufferedStreamWriter, LongWritesAndAlignment)
{
    dynamic_array<uint8_t> out(kMemSerialization);
    MemoryCacheWriter cache(out);
    BufferedStreamWriter writer;
    writer.InitWrite(cache);
    writer.WriteUInt8(1);
    writer.Align4();
    EXPECT_EQ(writer.GetPosition(), 4u);
    dynamic_array<uint8_t> source = Ramp(1000);
    writer.Write(source.data(), 1000);
    writer.WriteUInt8(2);
    writer.Align4();
    EXPECT_TRUE(writer.EndWrite());
    // One byte padded to 4, then 1000 bytes to 1004, then one more byte padded from 1005 to 1008.
    ASSERT_EQ(out.size(), 1008u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1] | out[2] | out[3], 0);
    EXPECT_EQ(0, std::memcmp(out.data() + 4, source.data(), 1000));
    EXPECT_EQ(out[1004], 2);
}

TEST(BlockMemoryCache, WriterKeepsBlocksAndReaderReadsThem)
{
    BlockMemoryCacheWriter cache(kMemSerialization);
    BufferedStreamWriter writer;
    writer.InitWrite(cache);
    dynamic_array<uint8_t> source = Ramp(512);
    writer.Write(source.data(), 512);
    EXPECT_TRUE(writer.EndWrite());
    // Two blocks of 256 would hold the 512 bytes; ending exactly on a block boundary still leaves
    // a third block. The stream length counts only written bytes.
    EXPECT_EQ(cache.GetBlockCount(), 3u);
    EXPECT_EQ(cache.GetStreamLength(), 512u);

    // The reader is given a length of 300, shorter than the stored data, so block 1 is cut to 300
    // - 256 = 44 bytes. It points at the writer's own block rather than a copy, so the writer's
    // cache must stay alive.
    MemoryCacherReadBlocks blocks(cache.GetBlocks(), 300, 256);
    uint8_t* start;
    uint8_t* end;
    blocks.LockCacheBlock(1, start, end);
    EXPECT_EQ(start, cache.GetBlocks()[1]);
    EXPECT_EQ(end - start, 44);

    MemoryCacherReadBlocks all(cache.GetBlocks(), 512, 256);
    BufferedStreamReader reader;
    reader.InitRead(all, 0, 512);
    std::vector<uint8_t> back(512);
    reader.SetPosition(10);
    reader.Read(back.data(), 502);
    EXPECT_EQ(0, std::memcmp(back.data(), source.data() + 10, 502));
}

TEST(CacheBases, AddressOfMemoryIsRefusedWhereUnsupported)
{
    ReportCapture log;
    BlockMemoryCacheWriter cache(kMemSerialization);
    // The refusal is a null result together with a report, so a caller has to be ready for null.
    EXPECT_EQ(cache.GetAddressOfMemory(), nullptr);
    EXPECT_TRUE(log.Contains("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}

TEST(BufferedStreamReader, EndingAReaderThatNeverStartedIsHarmless)
{
    BufferedStreamReader reader;
    // Without InitRead there is no cache or locked block to release, and the position is still 0.
    EXPECT_EQ(reader.EndRead(), 0u);
}

TEST(BufferedStreamReader, ABlockTheCallerHoldsIsNeitherLockedNorUnlocked)
{
    const uint64_t kBlock = 256;
    dynamic_array<uint8_t> bytes = Ramp(4 * kBlock);
    CountingCache cache(bytes, kBlock);
    // Block 1 covers bytes 256 to 511. The same hold serves all the cases, so no reader may
    // release it.
    HeldCacheBlock held = Hold(cache, 1, kBlock);
    struct Case
    {
        uint64_t from;
        uint64_t size;
        int expectedLocks; // the locks the reader takes itself
    } cases[] = {
        {kBlock + 10, 40, 0},    // wholly inside the held block
        {2 * kBlock - 8, 20, 1}, // runs on into the next block
        {3 * kBlock + 4, 8, 1},  // the held block is not where the range starts
        {kBlock - 4, 8, 2},      // starts just before it: its own locks on both blocks
        {kBlock, kBlock, 0},     // exactly the held block
    };
    for (const Case& c : cases)
    {
        cache.locks = cache.unlocks = 0;
        BufferedStreamReader reader;
        reader.InitReadInLockedBlock(cache, c.from, c.size, held);
        std::vector<uint8_t> out(c.size);
        reader.Read(out.data(), c.size);
        EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + c.from, c.size)) << c.from;
        EXPECT_EQ(reader.EndRead(), c.from + c.size);
        EXPECT_FALSE(reader.IsOutOfBounds()) << c.from;
        EXPECT_EQ(cache.locks, c.expectedLocks) << c.from;
        // Unlocks must match the reader's own locks: one more would release the caller's block,
        // one fewer would leave a block locked.
        EXPECT_EQ(cache.unlocks, c.expectedLocks) << c.from;
    }
}

TEST(BufferedStreamReader, AReaderStartedInAHeldBlockReadsItsRangeAndNoFurther)
{
    const uint64_t kBlock = 256;
    dynamic_array<uint8_t> bytes = Ramp(3 * kBlock);
    CountingCache cache(bytes, kBlock);
    HeldCacheBlock held = Hold(cache, 1, kBlock);
    struct Case
    {
        uint64_t from;
        uint64_t size;
    } cases[] = {
        {kBlock, kBlock},      // the whole block
        {kBlock + 10, 40},     // inside it
        {2 * kBlock - 12, 12}, // up to its end
        {kBlock + 100, 0},     // an empty range
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.size);
        // This constructor is used only for ranges that lie wholly in the held block, unlike
        // InitReadInLockedBlock, which also takes ranges outside it.
        ASSERT_TRUE(held.Holds(c.from, c.size));
        // Created afresh for each case, so the report counts start at zero.
        ReportCapture log;
        cache.locks = cache.unlocks = 0;
        BufferedStreamReader reader(cache, c.from, c.size, held);
        EXPECT_EQ(reader.GetPosition(), c.from);
        EXPECT_EQ(reader.GetRemainingBytes(), c.size);
        // The extra byte receives the read past the range. Its 0xEE start value proves that the
        // zero was written.
        std::vector<uint8_t> out(c.size + 1, 0xEE);
        reader.Read(out.data(), c.size);
        EXPECT_EQ(0, std::memcmp(out.data(), bytes.data() + c.from, c.size));
        EXPECT_FALSE(reader.IsOutOfBounds());
        EXPECT_EQ(log.Count(), 0u);
        // One byte more lies outside the range: zero, and reported once.
        reader.Read(out.data() + c.size, 1);
        EXPECT_EQ(out[c.size], 0);
        EXPECT_TRUE(reader.IsOutOfBounds());
        EXPECT_EQ(log.CountContaining(kOutOfBounds), 1);
        reader.EndRead();
        // Even the read past the range takes no lock, including the case where the range ends
        // exactly at the block end.
        EXPECT_EQ(cache.locks, 0);
        EXPECT_EQ(cache.unlocks, 0);
    }
}

TEST(BufferedStreamReader, AHeldBlockIsStillClippedToTheRange)
{
    ReportCapture log;
    const uint64_t kBlock = 256;
    dynamic_array<uint8_t> bytes = Ramp(2 * kBlock);
    CountingCache cache(bytes, kBlock);
    HeldCacheBlock held = Hold(cache, 0, kBlock);
    BufferedStreamReader reader;
    // The range covers bytes 16 to 23 while the held block runs on to 255. Byte 24 is therefore in
    // reach and not zero, but must still read as zero.
    reader.InitReadInLockedBlock(cache, 16, 8, held);
    uint64_t value = 0;
    reader.Read(&value, 8);
    EXPECT_EQ(0, std::memcmp(&value, bytes.data() + 16, 8));
    uint8_t beyond = 7;
    reader.Read(&beyond, 1);
    EXPECT_EQ(beyond, 0);
    EXPECT_TRUE(reader.IsOutOfBounds());
    EXPECT_EQ(log.CountContaining(kOutOfBounds), 1);
    reader.EndRead();
    EXPECT_EQ(cache.unlocks, 0);
}
