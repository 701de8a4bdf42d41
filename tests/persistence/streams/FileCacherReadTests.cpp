#include <gtest/gtest.h>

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
        for (size_t i = 0; i < m_Bytes.size(); ++i)
            m_Bytes[i] = uint8_t(i * 13 + i / 7168);
        ASSERT_TRUE(WriteBytesToFile(m_Bytes.data(), m_Bytes.size(), m_Path.c_str()));
    }
    void TearDown() override
    {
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
    cache.LockCacheBlock(3, start, end);
    EXPECT_EQ(end - start, 100);
    cache.UnlockCacheBlock(3);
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
    cache.DirectRead(out.data(), m_Bytes.size() - 100, 200);
    EXPECT_TRUE(log.Contains("m_FileSize - position < size"));
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutReadManager, FileCacherReadTest, ::testing::Bool());
