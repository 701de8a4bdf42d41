/*
 * Drives ArchiveStorageWriter through its call order: Initialize, one block begun, Write and
 * AddNode, then Finish, which returns a checksum. The outcome is checked through the writer's own
 * block list and directory, through captured log messages, and by reopening finished archives with
 * the reader. Inputs come from seeded generators, so sizes and checksums repeat from run to run.
 * Each test works in its own temporary folder.
 */
#include "runtime/persistence/archive/ArchiveStorageWriter.h"

#include "runtime/foundation/system/Checksums.h"
#include "tests/persistence/archive/ArchiveTestSupport.h"

namespace ArchiveStorageWriterTests
{
namespace
{
// Checksum over the plain bytes. Comparing it with the value from Finish shows that the writer's
// checksum covers uncompressed data in write order, whatever each chunk was stored as.
uint32_t Crc(const Bytes& bytes)
{
    return CRC32Finalize(CRC32Update(CRC32Init(), bytes.data(), bytes.size()));
}

TEST(ArchiveStorageWriterTest, ChunkedBlockSplitsAtTheChunkSizeAndStoresWhatDoesNotShrink)
{
    TemporaryFolder folder;
    Bytes data = PatternBytes(300000, 1);
    // The middle chunk cannot be compressed.
    Bytes noise = NoiseBytes(131072, 2);
    // The noise starts at 131072 and is 131072 long, exactly the second chunk. Shifted by even a
    // part of a chunk, it would leave compressible bytes in that chunk and noise in a neighbour.
    std::copy(noise.begin(), noise.end(), data.begin() + 131072);

    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Initialize((folder / "a.tavro").c_str(), false, false));
    ASSERT_TRUE(writer.BeginBlock(2, 1, 131072));
    // Uneven pieces: partial chunks are gathered, whole ones pass straight.
    const size_t pieces[] = {1000, 131072, 200, 131072, 36656};
    size_t at = 0;
    for (size_t piece : pieces)
    {
        ASSERT_TRUE(writer.Write(data.data() + at, piece));
        at += piece;
    }
    ASSERT_EQ(at, data.size());
    ASSERT_TRUE(writer.AddNode("all", 4, 0, data.size()));
    uint32_t crc = 0;
    ASSERT_TRUE(writer.Finish(crc));
    EXPECT_EQ(crc, Crc(data));

    const dynamic_array<ArchiveBlockInfo>& blocks = writer.GetBlocksInfo().m_Blocks;
    ASSERT_EQ(blocks.size(), 3u);
    // The last chunk is what remains: 300000 - 2 * 131072 = 37856.
    const uint32_t sizes[] = {131072, 131072, 37856};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(blocks[i].m_UncompressedSize, sizes[i]);
    EXPECT_EQ(blocks[0].Kind(), 2u);
    EXPECT_LT(blocks[0].m_CompressedSize, blocks[0].m_UncompressedSize);
    // Kind 0 means stored: a chunk that does not shrink drops the requested kind 2, and its two
    // sizes are equal.
    EXPECT_EQ(blocks[1].Kind(), 0u);
    EXPECT_EQ(blocks[1].m_CompressedSize, blocks[1].m_UncompressedSize);
    EXPECT_EQ(blocks[2].Kind(), 2u);
}

TEST(ArchiveStorageWriterTest, StreamedStoredBlockIsOneEntry)
{
    TemporaryFolder folder;
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Initialize((folder / "s.tavro").c_str(), false, false));
    // A streamed block takes no chunk size, so the ten writes of 1000 bytes end up in a single
    // entry of 10000.
    ASSERT_TRUE(writer.BeginStreamedBlock(0, 1));
    Bytes all;
    for (int i = 0; i < 10; ++i)
    {
        Bytes piece = PatternBytes(1000, i);
        ASSERT_TRUE(writer.Write(piece.data(), piece.size()));
        all.insert(all.end(), piece.begin(), piece.end());
    }
    uint32_t crc = 0;
    ASSERT_TRUE(writer.Finish(crc));
    EXPECT_EQ(crc, Crc(all));
    const dynamic_array<ArchiveBlockInfo>& blocks = writer.GetBlocksInfo().m_Blocks;
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].m_UncompressedSize, 10000u);
    EXPECT_EQ(blocks[0].m_CompressedSize, 10000u);
    // The low six bits hold the kind, here 0 for stored, and 0x40 marks the block as streamed.
    EXPECT_EQ(blocks[0].m_Flags, 0x40);
}

TEST(ArchiveStorageWriterTest, RefusesWhatItCannotEncode)
{
    TemporaryFolder folder;
    ReportCapture log;
    ArchiveStorageWriter streamedLz4;
    ASSERT_TRUE(streamedLz4.Initialize((folder / "a").c_str(), false, false));
    // Kind 2 is accepted by BeginBlock but not for a streamed block; kind 1 is refused even when
    // chunked.
    EXPECT_FALSE(streamedLz4.BeginStreamedBlock(2, 1));
    ArchiveStorageWriter lzma;
    ASSERT_TRUE(lzma.Initialize((folder / "b").c_str(), false, false));
    EXPECT_FALSE(lzma.BeginBlock(1, 1, 1000));

    ArchiveStorageWriter noBlock;
    ASSERT_TRUE(noBlock.Initialize((folder / "c").c_str(), false, false));
    EXPECT_FALSE(noBlock.Write("x", 1));
    EXPECT_TRUE(log.Contains("BeginBlock must be called before adding any data to the archive"));
    uint32_t crc = 0;
    // Finish fails as well when no block was begun, and its message carries the path given to
    // Initialize.
    EXPECT_FALSE(noBlock.Finish(crc));
    EXPECT_TRUE(log.Contains("Unable to process final block of to archive file: '" + (folder / "c") + "'"));

    ArchiveStorageWriter badPath;
    EXPECT_FALSE(badPath.Initialize((folder / "missing/dir/x").c_str(), false, false));
    EXPECT_TRUE(log.Contains("Unable to open archive file for writing:"));
}

TEST(ArchiveStorageWriterTest, NodesMayTouchButNotOverlap)
{
    TemporaryFolder folder;
    ReportCapture log;
    struct NodeCase
    {
        const char* path;
        uint64_t offset;
        uint64_t size;
        bool accepted;
    };
    // Rows build on the nodes accepted before them. Ranges are half-open: "b" covers 100 to 149,
    // so "d" at 149 collides while "e" at 150 only touches. The empty node fits inside "a", and
    // the second "a" is refused for its name although its range is free.
    const NodeCase cases[] = {
        {"a", 0, 100, true},   {"b", 100, 50, true}, {"c", 50, 100, false}, {"empty", 0, 0, true},
        {"a", 500, 10, false}, {"d", 149, 2, false}, {"e", 150, 10, true},
    };
    ArchiveStorageWriter writer;
    ASSERT_TRUE(writer.Initialize((folder / "n").c_str(), false, false));
    for (const NodeCase& c : cases)
        EXPECT_EQ(writer.AddNode(c.path, 0, c.offset, c.size), c.accepted) << c.path << " " << c.offset;
    // The accepted nodes are "a", "b", "empty" and "e"; a refused node leaves no entry.
    EXPECT_EQ(writer.GetDirectory().size(), 4u);
    EXPECT_TRUE(log.Contains("Node 'a' already exists in the archive"));
    EXPECT_TRUE(log.Contains("Node 'c' overlaps with existing node 'a' in the archive"));
}

TEST(ArchiveStorageWriterTest, LaysOutHeaderDataAndRecordAsTheFlagsSay)
{
    TemporaryFolder folder;
    // With the default chunk size of 4096, the 8000 bytes make chunks of 4096 and 3904, so reading
    // "one" (5000 bytes) back crosses a block boundary.
    std::vector<TestNode> nodes = {{"one", PatternBytes(5000, 1), 4}, {"two", PatternBytes(3000, 2), 0}};
    struct LayoutCase
    {
        bool atStart;
        bool web;
    };
    const LayoutCase cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.atStart) + std::to_string(c.web));
        std::string path = folder / "layout";
        WriterLayout layout;
        layout.blocksInfoAtStart = c.atStart;
        layout.webSignature = c.web;
        ASSERT_TRUE(WriteTestArchive(path, nodes, layout));
        Bytes file = ReadWholeFile(path);
        // ReadWholeFile returns no bytes for a file it cannot open, so a removed file shows up as
        // size zero.
        EXPECT_FALSE(ReadWholeFile(path + ".tmp").size() > 0) << "the temporary file is removed";

        ReaderHandle reader;
        ASSERT_EQ(reader->OpenArchive(path.c_str(), 0), 0);
        const ArchiveStorageHeader& header = reader->GetHeader();
        EXPECT_EQ(header.m_TotalSize, file.size());
        // The mask leaves out 0x80 (record at the end) and 0x100 (web header), which vary by case
        // and are checked next.
        EXPECT_EQ(header.m_Flags & 0x7F, 0x40u) << "directory flag, record stored";
        EXPECT_EQ((header.m_Flags & 0x80) != 0, !c.atStart);
        EXPECT_EQ((header.m_Flags & 0x100) != 0, c.web);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data())), c.web ? "TavroWeb" : "TavroFS");
        uint64_t stored = 0;
        for (const ArchiveBlockInfo& block : reader->GetBlocksInfo().m_Blocks)
            stored += block.m_CompressedSize;
        // Header, stored blocks and record add up to the whole file, so there is no gap between
        // them.
        EXPECT_EQ(header.Size() + stored + header.m_CompressedBlocksInfoSize, file.size());
        EXPECT_EQ(header.DataPosition(),
                  c.atStart ? header.Size() + header.m_CompressedBlocksInfoSize : header.Size());
        if (c.web)
        {
            EXPECT_EQ(file[header.Size() - 1], 0) << "one zero byte after the web header";
        }
        ASSERT_EQ(reader->GetDirectory().size(), 2u);
        for (const TestNode& node : nodes)
        {
            const ArchiveNode* found = FindNode(*reader, node.path);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->m_Flags, node.flags);
            Bytes read;
            ASSERT_TRUE(ReadNode(*reader, *found, read));
            EXPECT_EQ(read, node.data);
        }
        // The next pass writes to the same path, so the reader lets go of the file first.
        reader->Close();
    }
}
} // namespace
} // namespace ArchiveStorageWriterTests
