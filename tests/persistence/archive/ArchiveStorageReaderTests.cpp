/*
 * Checks that ArchiveStorageReader gives back exactly the bytes an archive was built from, for
 * archives held in memory and on disk. OpenArchive or ReadHeader comes first and gives 0 on
 * success; Read then takes positions in the decoded data space, which the blocks fill one after
 * another, and the directory maps node names to ranges of it. Reads share a block cache, staged
 * bytes and an open count, so many tests vary the order of reads, the number of threads and the
 * pairing of Open and Close. The last two tests also run the read manager, which must outlive the
 * readers.
 */
#include "runtime/persistence/archive/ArchiveStorageReader.h"

#include <thread>
#include <unistd.h>

#include "runtime/persistence/files/AsyncReadManager.h"
#include "tests/persistence/archive/ArchiveTestSupport.h"

namespace
{
// The read manager's thread runs while it lives, as in the player.
struct ReadManagerScope
{
    // Declared first in a test, so it is destroyed last, after the readers that may still have
    // reads on the manager's thread.
    ReadManagerScope() { CreateAsyncReadManager(); }
    ~ReadManagerScope() { DestroyAsyncReadManager(); }
};

// The data adds up to 36000 bytes, in a mix of patterns, noise and a node without any data.
std::vector<TestNode> SampleNodes()
{
    return {{"level0", PatternBytes(20000, 1), 4},
            {"sharedassets0.assets", PatternBytes(9000, 2), 4},
            {"noise.resource", NoiseBytes(7000, 3), 0},
            {"empty", {}, 0}};
}

TEST(ArchiveStorageReaderTest, ReadsBackEveryNodeTheWriterWrote)
{
    TemporaryFolder folder;
    struct LayoutCase
    {
        const char* name;
        WriterLayout layout;
    };
    // The 36000 bytes need at least 9 chunks of 4096 or 36 of 1000, while a single chunk of 65536
    // could hold them all. Nodes therefore share chunks in some layouts and span many in others.
    const LayoutCase cases[] = {
        {"lz4 chunks, info at end", {false, false, false, 2, 4096}},
        {"lz4 chunks, info at start", {true, false, false, 2, 1000}},
        {"stored chunks", {false, false, false, 0, 3000}},
        {"stored stream", {false, false, true, 0, 0}},
        {"web signature", {false, true, false, 2, 65536}},
    };
    std::vector<TestNode> nodes = SampleNodes();
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string path = folder / "round.tavro";
        ASSERT_TRUE(WriteTestArchive(path, nodes, c.layout));
        ReaderHandle reader;
        ASSERT_EQ(reader->OpenArchive(path.c_str(), 0), 0);
        EXPECT_TRUE(reader->IsDirectoryReady());
        // OpenArchive itself counts as one open, so a single Close has to bring the count back to
        // 0.
        EXPECT_EQ(reader->GetOpenCount(), 1);
        ASSERT_EQ(reader->GetDirectory().size(), nodes.size());
        for (const TestNode& node : nodes)
        {
            const ArchiveNode* found = FindNode(*reader, node.path);
            ASSERT_NE(found, nullptr) << node.path;
            Bytes read;
            ASSERT_TRUE(ReadNode(*reader, *found, read)) << node.path;
            EXPECT_EQ(read, node.data) << node.path;
        }
        reader->Close();
        EXPECT_EQ(reader->GetOpenCount(), 0);
    }
}

TEST(ArchiveStorageReaderTest, ArchiveMayBeginInsideALargerFile)
{
    TemporaryFolder folder;
    std::vector<TestNode> nodes = SampleNodes();
    std::string inner = folder / "inner";
    WriterLayout layout;
    ASSERT_TRUE(WriteTestArchive(inner, nodes, layout));
    // The archive starts at byte 777 of the outer file. The reader must add that offset to each
    // position it takes from the header, or it would read from the noise.
    Bytes prefix = NoiseBytes(777, 9);
    std::string outer = folder / "outer";
    ASSERT_TRUE(WriteWholeFile(outer, Concat({prefix, ReadWholeFile(inner)})));
    ReaderHandle reader;
    ASSERT_EQ(reader->OpenArchive(outer.c_str(), prefix.size()), 0);
    Bytes read;
    ASSERT_TRUE(ReadNode(*reader, *FindNode(*reader, "level0"), read));
    EXPECT_EQ(read, nodes[0].data);
}

TEST(ArchiveStorageReaderTest, ReadsSpanBlocksAndStopAtTheEndOfTheDataSpace)
{
    Bytes a = PatternBytes(1000, 1);
    Bytes b = PatternBytes(1000, 2);
    Bytes c = NoiseBytes(500, 3);
    Bytes all = Concat({a, b, c});
    // Three kinds of block share one data space: LZ4 at 0 to 999, LZ4HC at 1000 to 1999 and stored
    // bytes at 2000 to 2499.
    MemoryArchive archive(CurrentFormArchive({{2, Lz4Block(a), 1000}, {3, Lz4HCBlock(b), 1000}, {0, c, 500}},
                                             {{"all", 0, 2500, 0}}));
    ReaderHandle reader;
    ASSERT_EQ(reader->ReadHeader(archive.Entry(), 0), 0);

    struct ReadCase
    {
        uint64_t position;
        uint64_t size;
        bool result;
        uint64_t count;
    };
    // A read that starts inside is clipped and still succeeds: 100 bytes at 2490 give 2500 - 2490
    // = 10. One that starts at 2500 or beyond fails with a count of 0, so a caller can tell a
    // clipped read from one outside the data.
    const ReadCase cases[] = {
        {995, 10, true, 10},   // block 0 into block 1
        {1995, 10, true, 10},  // block 1 into the stored block 2
        {0, 2500, true, 2500}, // everything
        {2490, 100, true, 10}, // clipped at the end
        {1200, 0, true, 0},    // nothing inside is fine
        {2500, 1, false, 0},   // at the exact end
        {9999, 1, false, 0},
    };
    for (const ReadCase& r : cases)
    {
        // One byte more than asked for, so that the read of size 0 also has a real buffer to point
        // to.
        Bytes buffer(r.size + 1, 0xEE);
        // Starts at 99 so that a failing read is seen to set the count to 0 itself.
        uint64_t count = 99;
        EXPECT_EQ(reader->Read(r.position, r.size, buffer.data(), count), r.result) << r.position;
        EXPECT_EQ(count, r.count) << r.position;
        if (r.result && r.count > 0)
        {
            EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + r.count, all.begin() + r.position))
                << r.position;
        }
    }
}

TEST(ArchiveStorageReaderTest, StoredLookingCompressedBlockAndUnknownKinds)
{
    Bytes plain = PatternBytes(800, 4);
    Bytes other = PatternBytes(900, 5);
    // Kind 2 with equal sizes is read as stored bytes; kind 9 cannot be read
    // but leaves the other blocks readable.
    MemoryArchive archive(
        CurrentFormArchive({{2, plain, 800}, {9, Lz4Block(other), 900}, {2, Lz4Block(other), 900}},
                           {{"plain", 0, 800, 0}, {"bad", 800, 900, 0}, {"good", 1700, 900, 0}}));
    ReaderHandle reader;
    ASSERT_EQ(reader->ReadHeader(archive.Entry(), 0), 0);
    Bytes read;
    ASSERT_TRUE(ReadNode(*reader, *FindNode(*reader, "plain"), read));
    EXPECT_EQ(read, plain);
    uint64_t count = 0;
    Bytes buffer(900);
    // The unreadable block still takes up its 900 bytes of the data space, from 800 to 1699, so
    // "good" begins at 1700 and is found in the right place.
    EXPECT_FALSE(reader->Read(800, 900, buffer.data(), count));
    ASSERT_TRUE(ReadNode(*reader, *FindNode(*reader, "good"), read));
    EXPECT_EQ(read, other);
}

TEST(ArchiveStorageReaderTest, DamagedCompressedBlockFailsAndFreesItsEntry)
{
    Bytes data = PatternBytes(4000, 6);
    Bytes block = Lz4Block(data);
    Bytes damaged = block;
    damaged[damaged.size() / 2] ^= 0xFF;
    damaged[1] = 0xFF;
    // The second block is an undamaged copy of the same data, which shows that the failure stays
    // with the first.
    MemoryArchive archive(CurrentFormArchive({{2, damaged, 4000}, {2, block, 4000}}, {{"bad", 0, 4000, 0}}));
    ReaderHandle reader;
    ASSERT_EQ(reader->ReadHeader(archive.Entry(), 0), 0);
    Bytes buffer(4000);
    uint64_t count = 0;
    ReportCapture log;
    // Each attempt has to fail and report anew. A block that stayed in the cache after a failed
    // decode could be served on the second try as if it were right.
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_FALSE(reader->Read(0, 4000, buffer.data(), count));
    EXPECT_EQ(log.CountContaining("Block 0 of the archive file"), 3);
    ASSERT_TRUE(reader->Read(4000, 4000, buffer.data(), count));
    EXPECT_EQ(buffer, data);
    // The three failed reads must leave no entries behind; at most the good block may be held.
    EXPECT_LE(reader->GetCacheEntryCount(), 1u);
}

TEST(ArchiveStorageReaderTest, StreamedLzmaBlockDecodesInWindowsForwardAndBackward)
{
    Bytes data = PatternBytes(700000, 8);
    Bytes whole = PatternBytes(5000, 9);
    // Kind 0x41 is a streamed LZMA block, which may be decoded piece by piece; 0x01 is the same
    // compression decoded as a whole.
    MemoryArchive archive(CurrentFormArchive(
        {{0x41, LzmaBlock(data), uint32_t(data.size())}, {0x01, LzmaBlock(whole), uint32_t(whole.size())}},
        {{"stream", 0, data.size(), 0}, {"whole", data.size(), whole.size(), 0}}));
    ReaderHandle reader;
    ASSERT_EQ(reader->ReadHeader(archive.Entry(), 0), 0);
    EXPECT_TRUE(reader->HasCompressedStreamedBlocks());

    // Sequential pieces of odd sizes, then reads that go back and jump ahead.
    Bytes read(data.size());
    uint64_t done = 0;
    while (done < data.size())
    {
        uint64_t count = 0;
        // The last piece is clamped to what is left. If the reads come back full, 21 pieces of
        // 33333 make 699993 bytes and the 22nd asks for the remaining 7.
        ASSERT_TRUE(
            reader->Read(done, std::min<uint64_t>(33333, data.size() - done), read.data() + done, count));
        // A successful read of 0 bytes would keep this loop running forever.
        ASSERT_GT(count, 0u);
        done += count;
    }
    EXPECT_EQ(read, data);
    // The first position goes back from the end of the data, the second jumps ahead, the third
    // goes back again. An LZMA stream can only be decoded forward, so a step back cannot simply
    // carry on from the current decoder state.
    const uint64_t positions[] = {10, 600000, 131071, 400000, 0};
    for (uint64_t position : positions)
    {
        Bytes piece(1000);
        uint64_t count = 0;
        ASSERT_TRUE(reader->Read(position, piece.size(), piece.data(), count));
        ASSERT_EQ(count, piece.size());
        EXPECT_TRUE(std::equal(piece.begin(), piece.end(), data.begin() + position)) << position;
    }
    // This node starts at 700000, right behind the streamed block, so reading it also checks the
    // step from one kind of block to the other.
    Bytes wholeRead;
    ASSERT_TRUE(ReadNode(*reader, *FindNode(*reader, "whole"), wholeRead));
    EXPECT_EQ(wholeRead, whole);
}

TEST(ArchiveStorageReaderTest, LastCloseEmptiesTheCacheAndOpenReopens)
{
    Bytes data = PatternBytes(3000, 10);
    MemoryArchive archive(CurrentFormArchive({{2, Lz4Block(data), 3000}}, {{"n", 0, 3000, 0}}));
    ReaderHandle reader;
    ASSERT_EQ(reader->ReadHeader(archive.Entry(), 0), 0);
    // A read of part of the block goes through the cache (a whole-block read
    // would decode straight into its buffer).
    Bytes read(100);
    uint64_t count = 0;
    ASSERT_TRUE(reader->Read(10, read.size(), read.data(), count));
    EXPECT_EQ(count, read.size());
    EXPECT_EQ(reader->GetCacheEntryCount(), 1u);
    // The second open: the count is now 2, and the first Close below must leave the cache alone.
    ASSERT_TRUE(reader->Open());
    reader->Close();
    EXPECT_EQ(reader->GetCacheEntryCount(), 1u) << "still open once";
    reader->Close();
    EXPECT_EQ(reader->GetOpenCount(), 0);
    EXPECT_EQ(reader->GetCacheEntryCount(), 0u);
    reader->Close(); // an extra close changes nothing
    EXPECT_EQ(reader->GetOpenCount(), 0);
    // Opening again after the last Close needs no new ReadHeader; the directory is still there for
    // FindNode.
    ASSERT_TRUE(reader->Open());
    ASSERT_TRUE(ReadNode(*reader, *FindNode(*reader, "n"), read));
    EXPECT_EQ(read, data);
}

TEST(ArchiveStorageReaderTest, FailedOpenRollsTheOpenCountBack)
{
    TemporaryFolder folder;
    ReportCapture log;
    ReaderHandle missing;
    // The count must go back to 0 after the failure. If it stayed at 1, a later Open could take
    // the file for open already.
    EXPECT_EQ(missing->OpenArchive((folder / "absent").c_str(), 0), -1);
    EXPECT_EQ(missing->GetOpenCount(), 0);
    EXPECT_TRUE(log.Contains("Unable to open archive file: " + (folder / "absent")));

    std::string path = folder / "a.tavro";
    std::vector<TestNode> nodes = SampleNodes();
    ASSERT_TRUE(WriteTestArchive(path, nodes, WriterLayout()));
    Bytes file = ReadWholeFile(path);
    ReaderHandle reader;
    ASSERT_EQ(reader->OpenArchive(path.c_str(), 0), 0);
    // Closed before the file is removed, because on POSIX systems a file that is still open stays
    // readable after its name is gone.
    reader->Close();
    std::remove(path.c_str());
    EXPECT_FALSE(reader->Open());
    // Tried twice because a count left over from the first failure would make the second call look
    // like a nested open and succeed.
    EXPECT_FALSE(reader->Open());
    EXPECT_EQ(reader->GetOpenCount(), 0);
    // Once the file is back, one Open opens it and one Close closes it.
    ASSERT_TRUE(WriteWholeFile(path, file));
    ASSERT_TRUE(reader->Open());
    // Exactly 1 shows that neither of the two failed calls left anything in the count.
    EXPECT_EQ(reader->GetOpenCount(), 1);
    Bytes read;
    ASSERT_TRUE(ReadNode(*reader, *FindNode(*reader, "level0"), read));
    EXPECT_EQ(read, nodes[0].data);
    reader->Close();
    EXPECT_EQ(reader->GetOpenCount(), 0);
}

TEST(ArchiveStorageReaderTest, InvalidArchivesAreReportedAndClosed)
{
    ReportCapture log;
    struct InvalidCase
    {
        const char* name;
        Bytes bytes;
        int result;
    };
    // A result of -1 means the bytes can never become a readable archive, while 1 means the header
    // is only cut off and more bytes could complete it.
    const InvalidCase cases[] = {
        {"not an archive", ByteBuilder().Str("PK").Zeros(40).Get(), -1},
        {"newer version",
         ByteBuilder().Str("TavroFS").U32(7).Str("5.x.x").Str("t").U64(0).U32(0).U32(0).U32(0).Get(), -1},
        {"info at the end of an archive of unknown size",
         ByteBuilder()
             .Str("TavroFS")
             .U32(6)
             .Str("5.x.x")
             .Str("t")
             .U64(0)
             .U32(20)
             .U32(20)
             .U32(0xC0)
             .Zeros(20)
             .Get(),
         -1},
        {"cut header", ByteBuilder().Str("TavroFS").U32(6).Str("5.x").Get(), 1},
        {"tables form of another version", ByteBuilder().Str("TavroArchive").U64(21).U32(4).Zeros(40).Get(),
         -1},
    };
    for (const InvalidCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so that a message from the case before cannot satisfy the check
        // below.
        log.Clear();
        MemoryArchive archive(c.bytes);
        ReaderHandle reader;
        EXPECT_EQ(reader->ReadHeader(archive.Entry(), 0), c.result);
        EXPECT_EQ(reader->GetOpenCount(), 0);
        // A cut header is not reported as an error, since the caller may simply try again with
        // more bytes.
        EXPECT_EQ(log.Contains("Unable to read header from archive file:"), c.result == -1);
    }
}

TEST(ArchiveStorageReaderTest, LegacyRawArchiveHasItsDirectoryAtOnce)
{
    std::vector<TestNode> nodes = {{"level0", PatternBytes(3000, 1), 0},
                                   {"sharedassets0.assets", PatternBytes(2000, 2), 0},
                                   {"data.resource", PatternBytes(500, 3), 0}};
    for (uint32_t version = 1; version <= 5; ++version)
    {
        SCOPED_TRACE(version);
        MemoryArchive archive(LegacyStreamedArchive("TavroRaw", version, nodes));
        ReaderHandle reader;
        ASSERT_EQ(reader->ReadHeader(archive.Entry(), 0), 0);
        ASSERT_TRUE(reader->IsDirectoryReady());
        ASSERT_EQ(reader->GetDirectory().size(), 3u);
        // The nodes above were all given 0, yet the reader reports 4 for the first two and 0 for
        // the .resource node: it works the flags out itself.
        const uint32_t flags[] = {4, 4, 0};
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const ArchiveNode* node = FindNode(*reader, nodes[i].path);
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->m_Flags, flags[i]);
            Bytes read;
            ASSERT_TRUE(ReadNode(*reader, *node, read));
            EXPECT_EQ(read, nodes[i].data);
        }
        // 0x40 alone marks a streamed block without compression, which is why
        // HasCompressedStreamedBlocks stays false below.
        EXPECT_EQ(reader->GetBlocksInfo().m_Blocks[0].m_Flags, 0x40);
        EXPECT_FALSE(reader->HasCompressedStreamedBlocks());
    }
}

TEST(ArchiveStorageReaderTest, LegacyWebArchiveFindsItsDirectoryInTheDecodedData)
{
    std::vector<TestNode> nodes = {{"CAB-1", PatternBytes(150000, 4), 0},
                                   {"CAB-1.resS", PatternBytes(90000, 5), 0}};
    Bytes bytes = LegacyStreamedArchive("TavroWeb", 3, nodes);
    MemoryArchive archive(bytes);
    ReaderHandle reader;
    ASSERT_EQ(reader->ReadHeader(archive.Entry(), 0), 0);
    // The directory lies inside the LZMA data, so reading the header alone cannot supply it.
    EXPECT_FALSE(reader->IsDirectoryReady());
    EXPECT_TRUE(reader->HasCompressedStreamedBlocks());
    // Small reads from the start: the directory appears once its bytes have
    // all been read.
    Bytes stream = LegacyStream(nodes);
    Bytes read(stream.size());
    uint64_t done = 0;
    while (done < 20)
    {
        uint64_t count = 0;
        ASSERT_TRUE(reader->Read(done, 3, read.data() + done, count));
        done += count;
        // The node count takes 4 bytes, and the first entry 6 for "CAB-1" with its zero byte and 8
        // for two numbers, 18 in all. Reads of 3 bytes stop at 15 and then at 18, so the check
        // covers each stop up to 15, where not even one entry is complete.
        if (done < 4 + 6 + 8)
        {
            EXPECT_FALSE(reader->IsDirectoryReady());
        }
    }
    while (done < stream.size())
    {
        uint64_t count = 0;
        // The size is not clamped here: Read stops at the end of the data space, so the last piece
        // ends exactly where the buffer does.
        ASSERT_TRUE(reader->Read(done, 50000, read.data() + done, count));
        ASSERT_GT(count, 0u);
        done += count;
    }
    EXPECT_EQ(read, stream);
    ASSERT_TRUE(reader->IsDirectoryReady());
    ASSERT_EQ(reader->GetDirectory().size(), 2u);
    Bytes node;
    ASSERT_TRUE(ReadNode(*reader, *FindNode(*reader, "CAB-1.resS"), node));
    EXPECT_EQ(node, nodes[1].data);
    // The flag of 4 is worked out for a web archive as well, although the node was written with 0.
    EXPECT_EQ(FindNode(*reader, "CAB-1")->m_Flags, 4u);
}

TEST(ArchiveStorageReaderTest, LegacyWebDirectoryThatCannotBeOneIsReportedBroken)
{
    ReportCapture log;
    // A node count the decoded data could never hold.
    Bytes stream = ByteBuilder().U32(0x10000000).Raw(PatternBytes(5000, 1)).Get();
    Bytes stored = LzmaAloneStream(stream);
    ByteBuilder builder;
    builder.Str("TavroWeb").U32(3).Str("5.x.x").Str("t").U32(0);
    // Remembers where the header size goes; it is not known until the fields behind it are
    // written.
    size_t headerSizeAt = builder.Size();
    builder.U32(0).U32(1).U32(1).U32(uint32_t(stored.size())).U32(uint32_t(stream.size())).U32(0).U32(0);
    // Must come before the stored data is appended, or the size would include the data and the
    // reader would look for the block too far on.
    builder.PatchU32(headerSizeAt, uint32_t(builder.Size()));
    builder.Raw(stored);
    MemoryArchive archive(builder.Get());
    ReaderHandle reader;
    ASSERT_EQ(reader->ReadHeader(archive.Entry(), 0), 0);
    Bytes read(stream.size());
    uint64_t count = 0;
    // A directory that cannot be parsed does not fail the read itself. The bytes are delivered,
    // and the trouble shows in IsDirectoryBroken and the log.
    ASSERT_TRUE(reader->Read(0, read.size(), read.data(), count));
    EXPECT_FALSE(reader->IsDirectoryReady());
    EXPECT_TRUE(reader->IsDirectoryBroken());
    EXPECT_TRUE(log.Contains("is corrupted"));
}

TEST(ArchiveStorageReaderTest, LegacyHeaderEdgeCases)
{
    // No levels: one empty block.
    ByteBuilder empty;
    // The 37 is the exact length of this header: 9 for the signature with its zero byte, 4 for the
    // version, 6 and 2 for the two strings, and 4 for each of the four numbers that follow.
    empty.Str("TavroWeb").U32(1).Str("5.x.x").Str("t").U32(0).U32(37).U32(0).U32(0);
    MemoryArchive emptyArchive(empty.Get());
    ReaderHandle emptyReader;
    ASSERT_EQ(emptyReader->ReadHeader(emptyArchive.Entry(), 0), 0);
    ASSERT_EQ(emptyReader->GetBlocksInfo().m_Blocks.size(), 1u);
    EXPECT_EQ(emptyReader->GetBlocksInfo().m_Blocks[0].m_UncompressedSize, 0u);
    EXPECT_EQ(emptyReader->GetBlocksInfo().m_Blocks[0].m_CompressedSize, 0u);
    // With an empty block there is no decoded data in which a directory could be found, so it is
    // never ready.
    EXPECT_FALSE(emptyReader->IsDirectoryReady());

    // More leading levels than levels can never be read, however many bytes
    // follow.
    ByteBuilder leading;
    leading.Str("TavroWeb")
        .U32(3)
        .Str("5.x.x")
        .Str("t")
        .U32(0)
        .U32(60)
        .U32(2)
        .U32(1)
        .U32(0)
        .U32(0)
        .U32(0)
        .U32(0);
    leading.Zeros(100);
    MemoryArchive leadingArchive(leading.Get());
    ReaderHandle leadingReader;
    ReportCapture log;
    // Has to be -1 and not 1, which would ask the caller to wait for bytes that cannot help.
    EXPECT_EQ(leadingReader->ReadHeader(leadingArchive.Entry(), 0), -1);
}

TEST(ArchiveStorageReaderTest, TablesFormArchiveMapsItsBlocksAndNodes)
{
    Bytes a = PatternBytes(5000, 1);
    Bytes b = NoiseBytes(300, 2);
    // The blocks cover 0 to 4999 and 5000 to 5299, one node each, so a wrong size for the first
    // block would shift the second node.
    MemoryArchive archive(TablesFormArchive({{2, Lz4Block(a), 5000}, {0, b, 300}},
                                            {{"first", 0, 5000, 4}, {"second", 5000, 300, 0}}));
    ReaderHandle reader;
    ASSERT_EQ(reader->ReadHeader(archive.Entry(), 0), 0);
    EXPECT_TRUE(reader->IsDirectoryReady());
    EXPECT_EQ(reader->GetHeader().m_Flags, 0x40u);
    ASSERT_EQ(reader->GetBlocksInfo().m_Blocks.size(), 2u);
    Bytes read;
    ASSERT_TRUE(ReadNode(*reader, *FindNode(*reader, "first"), read));
    EXPECT_EQ(read, a);
    ASSERT_TRUE(ReadNode(*reader, *FindNode(*reader, "second"), read));
    EXPECT_EQ(read, b);

    // Nodes of size 0 need no block, so an archive without blocks is valid and keeps both
    // directory entries.
    MemoryArchive noBlocks(TablesFormArchive({}, {{"x", 0, 0, 0}, {"y", 0, 0, 1}}));
    ReaderHandle empty;
    ASSERT_EQ(empty->ReadHeader(noBlocks.Entry(), 0), 0);
    EXPECT_TRUE(empty->GetBlocksInfo().m_Blocks.empty());
    EXPECT_EQ(empty->GetDirectory().size(), 2u);
    uint64_t count = 0;
    uint8_t byte;
    // The data space is empty, so position 0 is already its end and the read fails as it does at
    // the end of any other archive.
    EXPECT_FALSE(empty->Read(0, 1, &byte, count));
}

TEST(ArchiveStorageReaderTest, ThreadsShareTheCacheWithinItsCap)
{
    // Many small LZ4 blocks read by several threads at once, each from its
    // own starting point: everything read is right and the cache stays
    // within its cap.
    std::vector<RawBlock> blocks;
    Bytes all;
    for (uint32_t i = 0; i < 40; ++i)
    {
        Bytes data = PatternBytes(2000, i);
        blocks.push_back({2, Lz4Block(data), 2000});
        all.insert(all.end(), data.begin(), data.end());
    }
    MemoryArchive archive(CurrentFormArchive(blocks, {{"all", 0, all.size(), 0}}));
    ReaderHandle reader;
    ASSERT_EQ(reader->ReadHeader(archive.Entry(), 0), 0);
    // The threads only count what goes wrong; the count is compared with 0 once all of them have
    // been joined.
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 24; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int round = 0; round < 20; ++round)
                {
                    // The remainder keeps the whole read inside the 80000 bytes: the highest start
                    // is 76999, and 3000 more ends at 79999. For t = 1 and round = 1 it is 112648
                    // % 77000 = 35648, in block 17, and the read goes on into blocks 18 and 19.
                    uint64_t position = uint64_t((t * 7919 + round * 104729) % (all.size() - 3000));
                    Bytes piece(3000);
                    uint64_t count = 0;
                    if (!reader->Read(position, piece.size(), piece.data(), count) || count != piece.size() ||
                        !std::equal(piece.begin(), piece.end(), all.begin() + position))
                        ++mismatches;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
    // The cap has to hold after 24 threads have competed for entries, not just for a single
    // reader.
    EXPECT_LE(reader->GetCacheEntryCount(), ArchiveStorageReader::kCacheCapacity);
}

// Whole blocks decode straight into the caller's buffer, their stored bytes
// staged ahead while blocks come in order. Whatever the order, and whether a
// block was cached by an earlier partial read or not, every read gives the
// block's bytes; several threads at once share the staging or read on their own.
TEST(ArchiveStorageReaderTest, WholeBlockReadsInAnyOrderGiveTheBlocksBytes)
{
    constexpr uint32_t kBlocks = 48;
    constexpr uint32_t kBlockSize = 3000;
    std::vector<RawBlock> blocks;
    Bytes all;
    for (uint32_t i = 0; i < kBlocks; ++i)
    {
        // Blocks 5, 16, 27 and 38 are stored noise and the rest LZ4, so runs of compressed blocks
        // are broken by blocks that need no decoding.
        Bytes data = i % 11 == 5 ? NoiseBytes(kBlockSize, i) : PatternBytes(kBlockSize, i);
        blocks.push_back({uint16_t(i % 11 == 5 ? 0 : 2), i % 11 == 5 ? data : Lz4Block(data), kBlockSize});
        all.insert(all.end(), data.begin(), data.end());
    }
    MemoryArchive archive(CurrentFormArchive(blocks, {{"all", 0, all.size(), 0}}));
    ReaderHandle reader;
    ASSERT_EQ(reader->ReadHeader(archive.Entry(), 0), 0);

    auto readBlock = [&](uint32_t block, uint64_t offset, uint64_t size)
    {
        // The extra byte is a guard: if it is no longer 0xEE after the read, the decoder wrote
        // past the end of the caller's buffer.
        Bytes piece(size + 1, 0xEE);
        uint64_t count = 0;
        uint64_t position = uint64_t(block) * kBlockSize + offset;
        bool ok = reader->Read(position, size, piece.data(), count);
        return ok && count == size && piece[size] == 0xEE &&
               std::equal(piece.begin(), piece.begin() + size, all.begin() + position);
    };
    std::vector<std::vector<uint32_t>> orders(3);
    for (uint32_t i = 0; i < kBlocks; ++i)
    {
        orders[0].push_back(i);
        orders[1].push_back(kBlocks - 1 - i);
        // 7 and 48 have no common factor, so this order visits each block once: 0, 7, 14 and so on
        // to 42, then 49 % 48 = 1.
        orders[2].push_back((i * 7) % kBlocks);
    }
    for (const std::vector<uint32_t>& order : orders)
        for (uint32_t block : order)
            ASSERT_TRUE(readBlock(block, 0, kBlockSize)) << block;
    // A partial read caches the block; a whole read of it then copies from the
    // cache entry, and the next blocks in order still come out right.
    for (uint32_t block = 0; block < kBlocks; block += 3)
    {
        // Only 50 bytes from the middle of the block, so this read cannot decode straight into the
        // caller's buffer and goes through the cache.
        ASSERT_TRUE(readBlock(block, 100, 50)) << block;
        ASSERT_TRUE(readBlock(block, 0, kBlockSize)) << block;
        ASSERT_TRUE(readBlock(block + 1 < kBlocks ? block + 1 : 0, 0, kBlockSize)) << block;
    }

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back(
            [&, t]
            {
                // Each thread goes through all 48 blocks in order but starts 5 further on than the
                // one before; thread 7 starts at 35 and wraps round to 0 after block 47.
                for (uint32_t i = 0; i < kBlocks; ++i)
                    if (!readBlock((i + uint32_t(t) * 5) % kBlocks, 0, kBlockSize))
                        ++mismatches;
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// A source whose blocks are not all there yet reads short and, once the file
// has grown, reads in full: the reader asks the file for its size again when a
// read reaches past what it saw before.
TEST(ArchiveStorageReaderTest, BlocksPastTheSourceSoFarReadOnceTheFileGrows)
{
    TemporaryFolder folder;
    std::string path = folder / "growing.tavro";
    std::vector<TestNode> nodes = {{"data", PatternBytes(40000, 4), 0}};
    WriterLayout layout;
    // Needed because only the first half of the file exists at first; with the blocks info at the
    // end, the archive could not be opened yet.
    layout.blocksInfoAtStart = true;
    layout.chunkSize = 4096;
    ASSERT_TRUE(WriteTestArchive(path, nodes, layout));
    Bytes whole = ReadWholeFile(path);
    ASSERT_TRUE(WriteWholeFile(path, Bytes(whole.begin(), whole.begin() + whole.size() / 2)));

    ReaderHandle reader;
    ASSERT_EQ(reader->OpenArchive(path.c_str(), 0), 0);
    const ArchiveNode* node = FindNode(*reader, "data");
    ASSERT_NE(node, nullptr);
    Bytes read(node->m_Size);
    uint64_t first = 0;
    // Missing source bytes are not an error: the read succeeds, and only the count tells how much
    // was there.
    ASSERT_TRUE(reader->Read(node->m_Offset, node->m_Size, read.data(), first));
    EXPECT_LT(first, node->m_Size);
    EXPECT_TRUE(std::equal(read.begin(), read.begin() + first, nodes[0].data.begin()));

    // Appending keeps the same file, so a reader that already has it open can see it grow.
    // Replacing the file would leave that reader with the old half.
    FILE* file = std::fopen(path.c_str(), "ab");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(whole.data() + whole.size() / 2, 1, whole.size() - whole.size() / 2, file),
              whole.size() - whole.size() / 2);
    // Closing writes out what stdio still holds in its buffer; before that, the tail might not be
    // in the file yet for the reader to find.
    std::fclose(file);
    uint64_t rest = 0;
    // Carries on where the short read stopped, so the final comparison also shows that nothing was
    // lost or repeated at the join.
    ASSERT_TRUE(reader->Read(node->m_Offset + first, node->m_Size - first, read.data() + first, rest));
    EXPECT_EQ(first + rest, node->m_Size);
    EXPECT_EQ(read, nodes[0].data);
}
// With the read manager running, blocks read in order have the stored bytes
// ahead read on its thread: every order of reads still gives the data, and an
// archive replaced at its path after it was closed is read anew, not through
// a file the manager kept open.
TEST(ArchiveStorageReaderTest, ReadAheadOnTheReadThreadGivesTheDataInAnyOrder)
{
    ReadManagerScope manager;
    TemporaryFolder folder;
    std::string path = folder / "ahead.tavro";
    constexpr uint32_t kChunk = 16384;
    auto makeData = [](uint32_t seed)
    {
        Bytes data;
        // 160 chunks of 16384 make 2621440 bytes. Every ninth chunk, starting with number 4, is
        // noise, so the chunks do not all shrink to a similar stored size.
        for (uint32_t i = 0; i < 160; ++i)
        {
            Bytes piece = i % 9 == 4 ? NoiseBytes(kChunk, seed + i) : PatternBytes(kChunk, seed + i);
            data.insert(data.end(), piece.begin(), piece.end());
        }
        return data;
    };
    WriterLayout layout;
    layout.chunkSize = kChunk;
    for (uint32_t round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        // The seeds run from 0 to 159 in the first round and from 1000 to 1159 in the second, so
        // the two files are built from different data and old bytes would show up.
        std::vector<TestNode> nodes = {{"data", makeData(round * 1000), 0}};
        // Removing the name first makes the next write create a new file. A handle kept from the
        // first round would still lead to the old one, which is what the second round would
        // expose. In the first round there is nothing to remove, and the result is ignored.
        unlink(path.c_str());
        ASSERT_TRUE(WriteTestArchive(path, nodes, layout));
        ReaderHandle reader;
        ASSERT_EQ(reader->OpenArchive(path.c_str(), 0), 0);
        const ArchiveNode* node = FindNode(*reader, "data");
        ASSERT_NE(node, nullptr);
        Bytes read;
        ASSERT_TRUE(ReadNode(*reader, *node, read));
        EXPECT_TRUE(read == nodes[0].data);

        uint64_t chunks = node->m_Size / kChunk;
        // Holds 400 reads: 160 backwards, 160 in jumps and 80 in order. 37 and 160 share no
        // factor, so the jumps touch each chunk once: 0, 37, 74, 111, 148, then 185 % 160 = 25.
        std::vector<uint64_t> order;
        for (uint64_t i = 0; i < chunks; ++i)
            order.push_back(chunks - 1 - i); // backwards
        for (uint64_t i = 0; i < chunks; ++i)
            order.push_back((i * 37) % chunks); // jumps
        for (uint64_t i = chunks / 2; i < chunks; ++i)
            order.push_back(i); // in order again from the middle
        Bytes piece(kChunk);
        for (uint64_t chunk : order)
        {
            uint64_t got = 0;
            ASSERT_TRUE(reader->Read(node->m_Offset + chunk * kChunk, kChunk, piece.data(), got)) << chunk;
            ASSERT_EQ(got, kChunk);
            ASSERT_TRUE(std::equal(piece.begin(), piece.end(), nodes[0].data.begin() + long(chunk * kChunk)))
                << chunk;
        }
        // The reader lets go of the file here, before the next round replaces it at the same path.
        reader->Close();
    }
}

// Read in order with the read manager running, a block whose stored bytes are
// damaged fails the read that reaches it, with an error, and the blocks after
// it read right again; a file cut short before it was opened reads right up
// to the cut and then short, never wrong.
TEST(ArchiveStorageReaderTest, DamagedOrCutArchivesReadAheadFailCleanly)
{
    ReadManagerScope manager;
    TemporaryFolder folder;
    constexpr uint32_t kChunk = 8192;
    constexpr uint64_t kChunks = 64;
    constexpr uint64_t kDamaged = 37;
    std::vector<TestNode> nodes = {{"data", PatternBytes(kChunk * kChunks, 9), 0}};
    WriterLayout layout;
    layout.blocksInfoAtStart = true;
    layout.chunkSize = kChunk;
    struct Case
    {
        const char* name;
        bool damage; // else cut in the middle of the damaged block
    };
    for (const Case& c : {Case{"damaged block", true}, Case{"cut file", false}})
    {
        SCOPED_TRACE(c.name);
        std::string path = folder / (std::string(c.name) + ".tavro");
        ASSERT_TRUE(WriteTestArchive(path, nodes, layout));
        uint64_t blockStart = 0;
        uint64_t blockSize = 0;
        {
            ReaderHandle probe;
            ASSERT_EQ(probe->OpenArchive(path.c_str(), 0), 0);
            const dynamic_array<ArchiveBlockInfo>& blocks = probe->GetBlocksInfo().m_Blocks;
            ASSERT_EQ(blocks.size(), kChunks);
            // The stored blocks lie back to back from the data position, so adding the compressed
            // sizes of blocks 0 to 36 gives the start of block 37.
            blockStart = probe->GetHeader().DataPosition();
            for (uint64_t i = 0; i < kDamaged; ++i)
                blockStart += blocks[i].m_CompressedSize;
            blockSize = blocks[kDamaged].m_CompressedSize;
            probe->Close();
        }
        Bytes file = ReadWholeFile(path);
        // Overwriting keeps the length of the block, so the blocks after it stay where the blocks
        // info says they are. The cut instead leaves half of block 37 and nothing of the later
        // ones.
        if (c.damage)
            std::fill(file.begin() + long(blockStart), file.begin() + long(blockStart + blockSize), 0xFF);
        else
            file.resize(blockStart + blockSize / 2);
        ASSERT_TRUE(WriteWholeFile(path, file));

        ReportCapture log;
        ReaderHandle reader;
        ASSERT_EQ(reader->OpenArchive(path.c_str(), 0), 0);
        Bytes piece(kChunk);
        for (uint64_t chunk = 0; chunk < kChunks; ++chunk)
        {
            uint64_t got = 0;
            bool read = reader->Read(chunk * kChunk, kChunk, piece.data(), got);
            // Kept apart from the result of Read, because a successful read may still be short;
            // only a full chunk with the right bytes counts.
            bool right = got == kChunk &&
                         std::equal(piece.begin(), piece.end(), nodes[0].data.begin() + long(chunk * kChunk));
            if (chunk < kDamaged)
            {
                ASSERT_TRUE(read && right) << chunk;
            }
            else if (c.damage && chunk == kDamaged)
            {
                // The failure has to appear at the read of this chunk, not at an earlier one whose
                // read-ahead had already fetched the damaged bytes.
                ASSERT_FALSE(read) << chunk;
            }
            else if (c.damage)
            {
                // One bad block must not spoil what was staged ahead for the blocks behind it.
                ASSERT_TRUE(read && right) << chunk;
            }
            else
            {
                // Covers block 37 too: half of its stored bytes are in the file, yet the read
                // gives no bytes at all instead of a part that might be wrong.
                ASSERT_TRUE(read && got == 0) << chunk;
            }
        }
        // Damage is reported once, however the bytes were fetched, and a cut file reports no
        // decoding error because nothing incomplete is passed off as a block.
        EXPECT_EQ(log.CountContaining("cannot be decoded"), c.damage ? 1 : 0);
        reader->Close();
    }
}
} // namespace
