// Damaged archives: every truncation and a few thousand seeded bit flips of
// small archives must fail cleanly (no crash, no read outside the input, no
// unbounded allocation), and what a truncated archive does deliver is right.
#include <random>

#include "runtime/persistence/archive/ArchiveFileSystem.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "tests/persistence/archive/ArchiveTestSupport.h"

namespace ArchiveCorruptionTests
{
namespace
{
struct Fixture
{
    std::string name;
    Bytes bytes;
    std::vector<TestNode> nodes;
};

std::vector<TestNode> SmallNodes()
{
    return {{"level0", PatternBytes(700, 1), 4},
            {"a/b.resource", NoiseBytes(300, 2), 0},
            {"sharedassets0.assets", PatternBytes(500, 3), 4}};
}

std::vector<Fixture> MakeFixtures(const TemporaryFolder& folder)
{
    std::vector<TestNode> nodes = SmallNodes();
    std::vector<Fixture> fixtures;
    struct Written
    {
        const char* name;
        WriterLayout layout;
    };
    const Written written[] = {
        {"lz4 chunks, info at end", {false, false, false, 2, 256}},
        {"lz4 chunks, info at start", {true, false, false, 2, 512}},
        {"web signature, stored chunks", {false, true, false, 0, 400}},
        {"stored stream", {true, false, true, 0, 0}},
    };
    for (const Written& w : written)
    {
        std::string path = folder / "fixture";
        EXPECT_TRUE(WriteTestArchive(path, nodes, w.layout));
        fixtures.push_back({w.name, ReadWholeFile(path), nodes});
    }
    Bytes all;
    std::vector<RawNode> rawNodes;
    for (const TestNode& node : nodes)
    {
        rawNodes.push_back({node.path, all.size(), node.data.size(), node.flags});
        all.insert(all.end(), node.data.begin(), node.data.end());
    }
    fixtures.push_back({"lzma streamed block",
                        CurrentFormArchive({{0x41, LzmaBlock(all), uint32_t(all.size())}}, rawNodes), nodes});
    fixtures.push_back({"lzma whole block",
                        CurrentFormArchive({{0x01, LzmaBlock(all), uint32_t(all.size())}}, rawNodes), nodes});
    fixtures.push_back({"legacy web", LegacyStreamedArchive("TavroWeb", 3, nodes), nodes});
    fixtures.push_back({"legacy raw", LegacyStreamedArchive("TavroRaw", 5, nodes), nodes});
    Bytes first(all.begin(), all.begin() + 700);
    Bytes rest(all.begin() + 700, all.end());
    fixtures.push_back(
        {"tables form",
         TablesFormArchive({{2, Lz4Block(first), 700}, {0, rest, uint32_t(rest.size())}}, rawNodes), nodes});
    return fixtures;
}

// Opens the bytes and reads every node and the whole data space in pieces.
// Returns whether it opened; reports a node read in full with wrong bytes.
bool Exercise(const Bytes& bytes, const std::vector<TestNode>* expected, int& wrongNodes,
              int* rightNodes = nullptr)
{
    MemoryArchive archive(bytes);
    ReaderHandle reader;
    if (reader->ReadHeader(archive.Entry(), 0) != 0)
        return false;
    uint64_t dataSize = reader->GetDataSpaceSize();
    Bytes piece(4096);
    // The whole data space first: for a legacy web archive this is what
    // gathers the directory.
    for (uint64_t position = 0; position < dataSize;)
    {
        uint64_t count = 0;
        if (!reader->Read(position, piece.size(), piece.data(), count) || count == 0)
            break;
        position += count;
    }
    if (reader->IsDirectoryReady())
    {
        for (const ArchiveNode& node : reader->GetDirectory())
        {
            Bytes read;
            uint64_t end = node.m_Offset + node.m_Size;
            bool whole = true;
            for (uint64_t position = node.m_Offset; position < end;)
            {
                uint64_t want = std::min<uint64_t>(piece.size(), end - position);
                uint64_t count = 0;
                if (!reader->Read(position, want, piece.data(), count) || count == 0)
                {
                    whole = false;
                    break;
                }
                if (expected != nullptr)
                    read.insert(read.end(), piece.begin(), piece.begin() + count);
                position += count;
            }
            if (expected == nullptr || !whole)
                continue;
            for (const TestNode& original : *expected)
                if (original.path == node.m_Path.c_str())
                {
                    if (original.data != read)
                        ++wrongNodes;
                    else if (rightNodes != nullptr)
                        ++*rightNodes;
                }
        }
    }
    reader->Close();
    return true;
}

TEST(ArchiveCorruptionTest, EveryTruncationFailsCleanlyOrDeliversTheRightBytes)
{
    TemporaryFolder folder;
    ReportCapture log;
    for (const Fixture& fixture : MakeFixtures(folder))
    {
        SCOPED_TRACE(fixture.name);
        int wrongNodes = 0;
        int rightNodes = 0;
        ASSERT_TRUE(Exercise(fixture.bytes, &fixture.nodes, wrongNodes, &rightNodes));
        EXPECT_EQ(rightNodes, int(fixture.nodes.size())) << "the intact fixture reads back";
        for (size_t cut = 0; cut < fixture.bytes.size(); ++cut)
            Exercise(Bytes(fixture.bytes.begin(), fixture.bytes.begin() + cut), &fixture.nodes, wrongNodes);
        EXPECT_EQ(wrongNodes, 0);
    }
}

TEST(ArchiveCorruptionTest, SeededBitFlipsNeverCrash)
{
    TemporaryFolder folder;
    ReportCapture log;
    std::mt19937 random(20240613);
    int opened = 0;
    for (const Fixture& fixture : MakeFixtures(folder))
    {
        SCOPED_TRACE(fixture.name);
        for (int trial = 0; trial < 400; ++trial)
        {
            Bytes damaged = fixture.bytes;
            int flips = 1 + int(random() % 3);
            for (int f = 0; f < flips; ++f)
            {
                size_t at = random() % damaged.size();
                damaged[at] ^= uint8_t(1u << (random() % 8));
            }
            int wrongNodes = 0;
            opened += Exercise(damaged, nullptr, wrongNodes) ? 1 : 0;
        }
    }
    // Flips in node data leave archives that still open.
    EXPECT_GT(opened, 0);
}
} // namespace

TEST(ArchiveCorruptionTest, NodeRangesNearTheTopOfTheAddressSpaceAreRefused)
{
    // Offsets and sizes whose sum wraps past 2^64: the reader refuses the
    // directory rather than let a range check wrap around.
    Bytes data = PatternBytes(64, 3);
    const struct
    {
        uint64_t offset;
        uint64_t size;
    } ranges[] = {
        {UINT64_MAX - 5, 10},
        {5, UINT64_MAX},
        {UINT64_MAX, 1},
        {UINT64_MAX / 2 + 1, UINT64_MAX / 2 + 1},
    };
    for (const auto& range : ranges)
    {
        SCOPED_TRACE(std::to_string(range.offset) + "+" + std::to_string(range.size));
        ReportCapture log;
        Bytes bytes = CurrentFormArchive({{0, data, uint32_t(data.size())}},
                                         {{"fine", 0, 16, 0}, {"wraps", range.offset, range.size, 0}});
        MemoryArchive archive(bytes);
        ReaderHandle reader;
        EXPECT_NE(reader->ReadHeader(archive.Entry(), 0), 0);
        reader->Close();
    }
}

TEST(ArchiveCorruptionTest, DuplicateAndEscapingNodeNamesExposeOnlyWhatTheArchiveOwns)
{
    TemporaryFolder folder;
    Bytes data = PatternBytes(60, 4);
    Bytes first(data.begin(), data.begin() + 10);
    std::vector<RawNode> nodes = {
        {"twice", 0, 10, 0},        {"twice", 10, 10, 0}, {"../outside", 20, 10, 0}, {"/rooted", 30, 10, 0},
        {"dir/../../up", 40, 5, 0}, {"dir/..", 45, 5, 0}, {"dir/..dots", 50, 10, 0},
    };
    ASSERT_TRUE(
        WriteWholeFile(folder / "a.tavro", CurrentFormArchive({{0, data, uint32_t(data.size())}}, nodes)));
    ReportCapture log;
    ArchiveFileSystem fileSystem(folder.Path().c_str());
    ASSERT_TRUE(fileSystem.MountArchive((folder / "a.tavro").c_str(), nullptr));
    const struct
    {
        const char* path;
        uint64_t size; // 0: not exposed
    } lookups[] = {
        {"twice", 10},       {"../outside", 0}, {"rooted", 0}, {"/rooted", 0},
        {"dir/../../up", 0}, {"up", 0},         {"dir/..", 0}, {"dir/..dots", 10},
    };
    for (const auto& lookup : lookups)
    {
        FileSystemEntry entry(lookup.path);
        fileSystem.InitEntry(entry);
        EXPECT_EQ(fileSystem.Exists(entry), lookup.size != 0) << lookup.path;
        EXPECT_EQ(fileSystem.Size(entry), lookup.size) << lookup.path;
    }
    // Of the two nodes named alike, the first one's bytes are served.
    FileSystemEntry twice("twice");
    fileSystem.InitEntry(twice);
    ASSERT_TRUE(fileSystem.Open(twice, kFileOpenRead, 0));
    Bytes read(10);
    uint64_t count = 0;
    ASSERT_TRUE(fileSystem.Read(twice, read.size(), read.data(), count));
    EXPECT_EQ(count, 10u);
    EXPECT_EQ(read, first);
    fileSystem.Close(twice);
    EXPECT_EQ(log.CountContaining("The archive names a node outside itself; it is left out"), 4);
}
} // namespace ArchiveCorruptionTests
