/*
 * Exercises a block cache over one file, once with the async read manager running and once without
 * it. The fixture writes a file of three full 7168-byte blocks and a 100-byte tail, and keeps the
 * same bytes in memory to compare against. The tests lock and unlock blocks directly, stream
 * through readers that share the cache, and issue direct reads, while the block read count shows
 * what was served from data already held.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "runtime/persistence/files/AsyncReadManager.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/streams/BufferedStreamReader.h"
#include "runtime/persistence/streams/FileCacherRead.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
class FileCacherReadTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        if (GetParam())
            CreateAsyncReadManager();
        ASSERT_TRUE(DirectoryExistsAtPath(m_Folder.Path().c_str()));
        m_Path = m_Folder / "data.bin";
        m_Bytes.resize(3 * 7168 + 100);
        // 7168 is a multiple of 256, so i * 13 alone would repeat in every block; adding i / 7168
        // shifts block k by k. Block 0 starts with 0 and block 1 with 1, so a block served from
        // the wrong place fails the comparison.
        for (size_t i = 0; i < m_Bytes.size(); ++i)
            m_Bytes[i] = uint8_t(i * 13 + i / 7168);
        ASSERT_TRUE(WriteBytesToFile(m_Bytes.data(), m_Bytes.size(), m_Path.c_str()));
    }
    void TearDown() override
    {
        // Locals of the test body, caches included, are destroyed before TearDown runs, so no
        // cache outlives the read manager.
        if (GetParam())
            DestroyAsyncReadManager();
    }

    TemporaryFolder m_Folder;
    std::string m_Path;
    std::vector<uint8_t> m_Bytes;
};
} // namespace

TEST_P(FileCacherReadTest, ReadsAheadIntoTheOtherSlot)
{
    FileCacherRead cache(m_Path.c_str(), 7168);
    EXPECT_EQ(cache.GetStreamLength(), m_Bytes.size());
    uint8_t* start = nullptr;
    uint8_t* end = nullptr;
    cache.LockCacheBlock(1, start, end);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(end - start, 7168);
    EXPECT_EQ(0, memcmp(start, m_Bytes.data() + 7168, 7168));
    EXPECT_EQ(cache.GetBlockReadCount(), 2) << "block 1 and the read-ahead of block 2";
    cache.UnlockCacheBlock(1);
    cache.LockCacheBlock(2, start, end);
    EXPECT_EQ(0, memcmp(start, m_Bytes.data() + 2 * 7168, 7168));
    EXPECT_EQ(cache.GetBlockReadCount(), 3) << "block 2 was there; block 3 is read ahead";
    cache.UnlockCacheBlock(2);
    // Block 3 starts at 21504 in a file of 21604 bytes, so the end pointer marks the 100 valid
    // bytes, not a full block.
    cache.LockCacheBlock(3, start, end);
    EXPECT_EQ(end - start, 100);
    cache.UnlockCacheBlock(3);
    // Block 9 lies past the last block, 3: the lock yields a null start, and is still paired with
    // an unlock.
    cache.LockCacheBlock(9, start, end);
    EXPECT_EQ(start, nullptr);
    cache.UnlockCacheBlock(9);
}

TEST_P(FileCacherReadTest, StreamsReadTheWholeFile)
{
    FileCacherRead cache(m_Path.c_str(), 7168);
    BufferedStreamReader reader;
    reader.InitRead(cache, 0, m_Bytes.size());
    std::vector<uint8_t> out(m_Bytes.size());
    reader.Read(out.data(), 10);
    reader.Read(out.data() + 10, out.size() - 10);
    EXPECT_EQ(out, m_Bytes);
    // Moves back after reaching the end. From 7165, ten bytes are three from block 0 and seven
    // from block 1.
    reader.SetPosition(7168 - 3);
    uint8_t straddle[10];
    reader.Read(straddle, 10);
    EXPECT_EQ(0, memcmp(straddle, m_Bytes.data() + 7168 - 3, 10));
    EXPECT_FALSE(reader.IsOutOfBounds());
    reader.EndRead();
}

TEST_P(FileCacherReadTest, DirectReadPastTheEndIsReported)
{
    ReportCapture log;
    FileCacherRead cache(m_Path.c_str(), 7168);
    std::vector<uint8_t> out(200, 0xEE);
    // Starts at 21504 with 100 bytes left and asks for 200, so the condition 100 < 200 is
    // reported.
    cache.DirectRead(out.data(), m_Bytes.size() - 100, 200);
    EXPECT_TRUE(log.Contains("m_FileSize - position < size"));
}

// A direct read large enough to be shared between this thread and the read
// manager's gives the file's bytes wherever each half was copied; one that
// runs past the end leaves zeros, not stale bytes, in the half it spoils.
TEST_P(FileCacherReadTest, LargeDirectReadsGiveTheFileBytesInBothHalves)
{
    std::vector<uint8_t> large(3 * 1024 * 1024 + 777);
    for (size_t i = 0; i < large.size(); ++i)
        large[i] = uint8_t(i * 29 + i / 4093);
    std::string path = m_Folder / "large.bin";
    ASSERT_TRUE(WriteBytesToFile(large.data(), large.size(), path.c_str()));
    FileCacherRead cache(path.c_str(), 7168);
    std::vector<uint8_t> out(large.size() - 5, 0xEE);
    cache.DirectRead(out.data(), 5, out.size());
    EXPECT_TRUE(std::equal(out.begin(), out.end(), large.begin() + 5));

    ReportCapture log;
    std::fill(out.begin(), out.end(), 0xEE);
    // From 1024 the file has 3145481 bytes left and 3146500 are wanted: the last 1019 lie past the
    // end, well inside the second half. The refill with 0xEE lets untouched bytes show up as
    // stale.
    cache.DirectRead(out.data(), 1024, out.size());
    EXPECT_TRUE(log.Contains("m_FileSize - position < size"));
    // Each half holds either the file's bytes or zeros.
    const size_t inFile = large.size() - 1024;
    EXPECT_TRUE(std::all_of(out.begin() + inFile, out.end(), [](uint8_t b) { return b == 0; }));
    for (size_t i = 0; i < inFile; ++i)
        if (out[i] != large[1024 + i] && out[i] != 0)
        {
            ADD_FAILURE() << "stale byte at " << i;
            break;
        }
    // With the read manager the first 1573250 bytes lie wholly inside the file and must survive
    // the failure of the other half; without it the loop above accepts zeros there too.
    if (GetParam())
    {
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + out.size() / 2, large.begin() + 1024))
            << "the half read in full is kept";
    }
}

// Reads of several blocks at once: each request fills a piece, the next piece
// is read ahead, and every block of a piece is served from it. A file of 3
// blocks and 100 bytes in pieces of 2 blocks takes two reads; in pieces of 8
// (more than the file) one.
TEST_P(FileCacherReadTest, PiecesOfSeveralBlocksAreReadAtOnce)
{
    struct Case
    {
        uint32_t blocksPerRead;
        int32_t readsAfterBlock0;
        int32_t readsAtTheEnd;
    };
    const Case cases[] = {{2, 2, 2}, {3, 2, 2}, {8, 1, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.blocksPerRead);
        FileCacherRead cache(m_Path.c_str(), 7168, c.blocksPerRead);
        uint8_t* start = nullptr;
        uint8_t* end = nullptr;
        cache.LockCacheBlock(0, start, end);
        EXPECT_EQ(cache.GetBlockReadCount(), c.readsAfterBlock0) << "the piece and the one after it";
        cache.UnlockCacheBlock(0);
        for (int32_t block = 0; block < 4; ++block)
        {
            cache.LockCacheBlock(block, start, end);
            ASSERT_NE(start, nullptr) << block;
            size_t size = block == 3 ? 100 : 7168;
            EXPECT_EQ(size_t(end - start), size) << block;
            EXPECT_EQ(0, memcmp(start, m_Bytes.data() + size_t(block) * 7168, size)) << block;
            cache.UnlockCacheBlock(block);
        }
        // Equal to the count after block 0 in each case, because that first lock already brought
        // in the whole file.
        EXPECT_EQ(cache.GetBlockReadCount(), c.readsAtTheEnd);
        // Block 6 is past the end, yet with 8 blocks per read it falls in the same piece as block
        // 0; the lock must still give null.
        cache.LockCacheBlock(6, start, end);
        EXPECT_EQ(start, nullptr);
        cache.UnlockCacheBlock(6);

        // Two readers may hold blocks of one piece at once.
        BufferedStreamReader first;
        BufferedStreamReader second;
        first.InitRead(cache, 0, m_Bytes.size());
        second.InitRead(cache, 7168 + 5, m_Bytes.size() - 7168 - 5);
        std::vector<uint8_t> a(m_Bytes.size());
        std::vector<uint8_t> b(m_Bytes.size() - 7168 - 5);
        first.Read(a.data(), a.size());
        second.Read(b.data(), b.size());
        EXPECT_TRUE(std::equal(a.begin(), a.end(), m_Bytes.begin()));
        EXPECT_TRUE(std::equal(b.begin(), b.end(), m_Bytes.begin() + 7168 + 5));
        first.EndRead();
        second.EndRead();
    }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutReadManager, FileCacherReadTest, ::testing::Bool());
