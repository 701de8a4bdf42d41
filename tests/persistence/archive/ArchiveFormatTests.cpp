#include <string>
#include <vector>

#include "runtime/persistence/archive/ArchiveBlocksInfo.h"
#include "runtime/persistence/archive/ArchiveDirectory.h"
#include "runtime/persistence/archive/ArchiveRecordIO.h"
#include "runtime/persistence/archive/ArchiveStorageHeader.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/IFileAdapter.h"
#include "tests/persistence/archive/ArchiveTestSupport.h"

namespace
{
// Writes through an accessor over a growable memory file and returns the bytes.
template <class WriteFunction> Bytes WriteToMemory(WriteFunction write)
{
    MemoryFile* file = TavroNew<MemoryFile>(kMemFile, kMemFile, nullptr, kFileOpenReadWrite);
    FileSystemEntry entry;
    CreateFileEntryFromFile(entry, kMemFile, file, true);
    FileAccessor accessor;
    EXPECT_TRUE(accessor.Open(entry, kFileOpenReadWrite));
    EXPECT_TRUE(write(accessor));
    Bytes bytes(file->Size());
    uint64_t got = 0;
    file->ReadAt(0, bytes.size(), bytes.data(), got);
    return bytes;
}

uint32_t BigU32(const Bytes& bytes, size_t at)
{
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
           bytes[at + 3];
}

TEST(ArchiveStorageHeaderTest, DefaultHeaderLayoutIsBigEndianAtFixedOffsets)
{
    ArchiveStorageHeader header;
    header.InitDefault();
    header.m_EngineRevision = "1.2.3f4"; // r = 7
    header.m_TotalSize = 0x0102030405060708ull;
    header.m_CompressedBlocksInfoSize = 0x11;
    header.m_UncompressedBlocksInfoSize = 0x22;
    header.m_Flags = 0x43;
    Bytes bytes = WriteToMemory([&](FileAccessor& accessor) { return header.Write(accessor); });
    const size_t r = 7;
    ASSERT_EQ(bytes.size(), 39 + r);
    EXPECT_EQ(header.Size(), 39 + r);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data())), "TavroFS");
    EXPECT_EQ(BigU32(bytes, 8), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 12)), "5.x.x");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 18)), "1.2.3f4");
    EXPECT_EQ(BigU32(bytes, 19 + r), 0x01020304u);
    EXPECT_EQ(BigU32(bytes, 23 + r), 0x05060708u);
    EXPECT_EQ(BigU32(bytes, 27 + r), 0x11u);
    EXPECT_EQ(BigU32(bytes, 31 + r), 0x22u);
    EXPECT_EQ(BigU32(bytes, 35 + r), 0x43u);
}

TEST(ArchiveStorageHeaderTest, PositionsFollowTheFlagsAndTheForm)
{
    struct PositionCase
    {
        const char* signature;
        uint32_t flags;
        uint64_t total;
        uint32_t compressed;
        uint64_t size;
        uint64_t blocksInfo;
        uint64_t data;
        uint64_t blocksInfoEnd;
    };
    // Strings "5.x.x" (5) and "r" (1): current-form header 7 + 5 + 1 + 27.
    const PositionCase cases[] = {
        {"TavroFS", 0x40, 1000, 100, 40, 40, 140, 140},
        {"TavroFS", 0xC0, 1000, 100, 40, 900, 40, 1000},
        {"TavroFS", 0xC0, 0, 100, 40, kArchiveInvalidPosition, 40, 0},
        {"TavroFS", 0x140, 1000, 100, 42, 42, 142, 142}, // web layout: 5 + 1 + 36
        {"TavroWeb", 0, 0, 77, 41, 9, 77, 77},
        {"TavroRaw", 0, 0, 60, 41, 9, 60, 60},
        {"TavroArchive", 0x40, 0, 300, 45, 45, 300, 345},
    };
    for (const PositionCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.signature) + " flags " + std::to_string(c.flags));
        ArchiveStorageHeader header;
        header.InitDefault();
        header.m_Signature = c.signature;
        header.m_EngineRevision = "r";
        header.m_Flags = c.flags;
        header.m_TotalSize = c.total;
        header.m_CompressedBlocksInfoSize = c.compressed;
        header.m_UncompressedBlocksInfoSize = c.compressed;
        EXPECT_EQ(header.Size(), c.size);
        EXPECT_EQ(header.BlocksInfoPosition(), c.blocksInfo);
        EXPECT_EQ(header.DataPosition(), c.data);
        EXPECT_EQ(header.BlocksInfoEnd(), c.blocksInfoEnd);
    }
}

TEST(ArchiveStorageHeaderTest, SignaturesAreClassifiedAndMapped)
{
    struct SignatureCase
    {
        Bytes bytes;
        int result;
        const char* signature;
        uint32_t flags;
    };
    const SignatureCase cases[] = {
        {ByteBuilder().Str("TavroFS").U32(6).Get(), 0, "TavroFS", 0xFF},
        {ByteBuilder().Str("TavroWeb").U32(6).Get(), 0, "TavroFS", 0x180},
        {ByteBuilder().Str("TavroWeb").U32(3).Get(), 0, "TavroWeb", 0x80},
        {ByteBuilder().Str("TavroRaw").U32(3).Get(), 0, "TavroRaw", 0xC0},
        {ByteBuilder().Str("TavroArchive").U64(0).Get(), 0, "TavroArchive", 0xC0},
        {ByteBuilder().Str("TavroFSX").U32(6).Get(), -1, nullptr, 0},
        {ByteBuilder().Raw({'T', 'a', 'v', 'r', 'o'}).Get(), -1, nullptr, 0}, // cut off
    };
    for (const SignatureCase& c : cases)
    {
        MemoryArchive archive(c.bytes);
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(archive.Entry(), kFileOpenRead));
        ArchiveRecordReader reader(accessor);
        ArchiveStorageHeader header;
        header.InitDefault();
        header.m_Flags = 0xFF;
        ASSERT_EQ(header.ReadSignature(reader), c.result);
        if (c.result != 0)
            continue;
        EXPECT_EQ(std::string(header.m_Signature.c_str()), c.signature);
        EXPECT_EQ(header.m_Flags, c.flags);
        // The reader is left just after the signature.
        EXPECT_EQ(accessor.Tell(), std::strlen(reinterpret_cast<const char*>(c.bytes.data())) + 1);
    }
}

TEST(ArchiveStorageHeaderTest, CurrentHeaderRejectsNewerVersionsAndInvertedSizes)
{
    struct HeaderCase
    {
        uint32_t version;
        uint32_t compressed;
        uint32_t uncompressed;
        int result;
    };
    const HeaderCase cases[] = {{6, 10, 20, 0}, {3, 20, 20, 0}, {7, 10, 20, -1}, {6, 21, 20, -1}};
    for (const HeaderCase& c : cases)
    {
        Bytes bytes = ByteBuilder()
                          .Str("TavroFS")
                          .U32(c.version)
                          .Str("5.x.x")
                          .Str("r")
                          .U64(100)
                          .U32(c.compressed)
                          .U32(c.uncompressed)
                          .U32(0x40)
                          .Get();
        for (size_t cut = 0; cut <= bytes.size(); ++cut)
        {
            MemoryArchive archive(Bytes(bytes.begin(), bytes.begin() + cut));
            FileAccessor accessor;
            ASSERT_TRUE(accessor.Open(archive.Entry(), kFileOpenRead));
            ArchiveRecordReader reader(accessor);
            ArchiveStorageHeader header;
            header.InitDefault();
            int signature = header.ReadSignature(reader);
            if (cut < 8)
            {
                EXPECT_EQ(signature, -1);
                continue;
            }
            int expected = cut == bytes.size() ? c.result : 1;
            EXPECT_EQ(header.Read(reader), expected) << "version " << c.version << " cut " << cut;
        }
    }
}

// A record read from memory gives what the same bytes give read through a
// file, field by field, at every cut: the values, the failures, the position
// and what is left, strings without their terminator kept as read.
TEST(ArchiveRecordReaderTest, ReadsFromMemoryAsThroughAFileAtEveryCut)
{
    const Bytes bytes = ByteBuilder()
                            .U16(0x1234)
                            .U32(0xDEADBEEF)
                            .U64(0x0102030405060708ull)
                            .Str("node")
                            .Str("")
                            .U32(7)
                            .Raw({'a', 'b', 'c'})
                            .Get();
    auto trace = [](ArchiveRecordReader& reader)
    {
        std::vector<std::string> steps;
        auto note = [&](const char* what, bool ok, uint64_t value)
        {
            steps.push_back(std::string(what) + (ok ? " ok " : " failed ") + std::to_string(value) + " at " +
                            std::to_string(reader.Position()) + " left " +
                            std::to_string(reader.Remaining()));
        };
        uint16_t u16 = 0;
        uint32_t u32 = 0;
        uint64_t u64 = 0;
        EngineString text;
        uint8_t tail[4] = {};
        bool ok = reader.ReadU16(u16);
        note("u16", ok, u16);
        ok = reader.ReadU32(u32);
        note("u32", ok, u32);
        ok = reader.ReadU64(u64);
        note("u64", ok, u64);
        for (int i = 0; i < 2; ++i)
        {
            ok = reader.ReadCString(text);
            note(("string " + std::string(text.c_str())).c_str(), ok, text.size());
        }
        u32 = 0;
        ok = reader.ReadU32(u32);
        note("u32", ok, u32);
        ok = reader.ReadBytes(tail, 4);
        note("bytes", ok, tail[0]);
        ok = reader.ReadBytes(tail, 2);
        note("bytes", ok, uint64_t(tail[0]) << 8 | tail[1]);
        ok = reader.Seek(2);
        note("seek", ok, 0);
        u32 = 0;
        ok = reader.ReadU32(u32);
        note("u32", ok, u32);
        ok = reader.Seek(1000);
        note("seek", ok, 0);
        ok = reader.ReadU16(u16);
        note("u16", ok, u16);
        return steps;
    };
    for (size_t cut = 0; cut <= bytes.size(); ++cut)
    {
        SCOPED_TRACE(cut);
        const Bytes piece(bytes.begin(), bytes.begin() + long(cut));
        MemoryArchive archive(piece);
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(archive.Entry(), kFileOpenRead));
        ArchiveRecordReader fromFile(accessor);
        ArchiveRecordReader fromMemory(piece.data(), piece.size());
        const std::vector<std::string> expected = trace(fromFile);
        EXPECT_EQ(trace(fromMemory), expected);
        if (cut == bytes.size())
        {
            EXPECT_EQ(expected[0], "u16 ok 4660 at 2 left 25");
            EXPECT_EQ(expected[3], "string node ok 4 at 19 left 8");
            EXPECT_EQ(expected[5], "u32 ok 7 at 24 left 3");
        }
    }
}

TEST(ArchiveRecordSizeTest, BlocksInfoAndDirectorySizesAddUp)
{
    ArchiveBlocksInfo blocks;
    blocks.m_Blocks.resize_initialized(3);
    ArchiveDirectory directory;
    directory.m_Nodes.resize(2);
    directory.m_Nodes[0].m_Path = "abcde";
    directory.m_Nodes[1].m_Path = "abcdefg";
    EXPECT_EQ(blocks.GetSerializedSize() + directory.GetSerializedSize(), 108u);
    Bytes written = WriteToMemory([&](FileAccessor& accessor)
                                  { return blocks.Write(accessor) && directory.Write(accessor); });
    EXPECT_EQ(written.size(), 108u);
}

TEST(ArchiveDirectoryTest, LegacyNodeFlagsFollowTheExtension)
{
    struct FlagCase
    {
        const char* path;
        uint32_t flags;
    };
    const FlagCase cases[] = {
        {"level0", 4},         {"sharedassets0.assets", 4}, {"CAB/level1", 4},
        {"x.sharedAssets", 4}, {"a.resource", 0},           {"a.Assets", 0},
        {"dir.x/file", 4},     {"a.assets/b.txt", 0},
    };
    for (const FlagCase& c : cases)
        EXPECT_EQ(LegacyNodeFlags(c.path), c.flags) << c.path;
}

TEST(ArchiveRecordIOTest, RecognisesArchiveSignatures)
{
    struct SignatureCase
    {
        Bytes bytes;
        bool archive;
    };
    const SignatureCase cases[] = {
        {ByteBuilder().Str("TavroFS").Get(), true},        {ByteBuilder().Str("TavroWeb").Get(), true},
        {ByteBuilder().Str("TavroRaw").Get(), true},       {ByteBuilder().Str("TavroArchive").Get(), true},
        {ByteBuilder().Str("TavroArchiveX").Get(), false}, {ByteBuilder().Str("<html>").Get(), false},
        {Bytes{'T', 'a', 'v', 'r', 'o', 'F', 'S'}, true},  {Bytes{}, false},
    };
    for (const SignatureCase& c : cases)
    {
        MemoryArchive archive(c.bytes);
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(archive.Entry(), kFileOpenRead));
        EXPECT_EQ(IsArchiveFileSignature(accessor), c.archive);
    }
}
} // namespace
