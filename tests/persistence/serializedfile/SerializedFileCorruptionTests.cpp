#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/persistence/serializedfile/SerializedObjectTarget.h"
#include "tests/support/ReportCapture.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace SerializedFileCorruptionTests
{
namespace
{
struct Fixture
{
    const char* what;
    SerializedFileWriter::Settings settings;
};

std::vector<Fixture> Fixtures()
{
    std::vector<Fixture> fixtures;
    auto add = [&](const char* what, int32_t version, bool bigEndian, bool trees)
    {
        Fixture f{what, SerializedFileWriter::Settings()};
        f.settings.version = version;
        f.settings.bigEndian = bigEndian;
        f.settings.typeTrees = trees;
        fixtures.push_back(f);
    };
    add("current", 15, false, true);
    add("current big-endian", 15, true, true);
    add("recursive trees", 11, false, true);
    add("metadata at the end", 8, true, true);
    add("no trees", 15, false, false);
    return fixtures;
}

dynamic_array<uint8_t> Write(const SerializedFileWriter::Settings& settings)
{
    SerializedFileWriter writer(settings);
    for (int i = 0; i < 4; ++i)
    {
        SampleRecord record = MakeSampleRecord(i + 3);
        writer.AddValue(i + 1, kSampleRecordClassID, "SampleRecord", record);
    }
    FileIdentifier external;
    external.pathName = "sharedassets1.assets";
    writer.AddExternal(external);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    EXPECT_TRUE(writer.Write(bytes));
    return bytes;
}

// Opens the bytes and, when they open, reads every object both into the
// stored layout and into a changed one. Returns whether the file opened.
bool Exercise(const uint8_t* bytes, uint64_t size)
{
    int32_t result = 0;
    SerializedFile* file = OpenSerializedFileFromMemory(bytes, size, 0, result);
    if (file == nullptr)
    {
        EXPECT_TRUE(result == -1 || result == 1);
        return false;
    }
    ReadEveryObjectAsSampleRecords(*file);
    file->Release();
    return true;
}

// Opens bytes whose header claims exactly their (cut) length and reads every
// object back: a read that succeeds must give the record as written, never
// what the missing bytes left behind.
void ExpectEveryReadObjectIntact(const uint8_t* bytes, uint64_t size, uint64_t cutAt)
{
    int32_t result = 0;
    SerializedFile* file = OpenSerializedFileFromMemory(bytes, size, 0, result);
    if (file == nullptr)
        return;
    for (const SerializedObjectInfo& info : file->GetObjects())
    {
        SampleRecord record;
        ValueReadTarget<SampleRecord> target(record, int32_t(info.typeID), "SampleRecord");
        if (!file->ReadObject(info.localIdentifier, true, 1, nullptr, nullptr, target))
            continue;
        SampleRecord written = MakeSampleRecord(info.localIdentifier + 2);
        EXPECT_EQ(record.m_Name, written.m_Name) << "cut at " << cutAt;
        EXPECT_EQ(record.m_Layer, written.m_Layer) << "cut at " << cutAt;
        EXPECT_EQ(std::vector<uint16_t>(record.m_Indices.begin(), record.m_Indices.end()),
                  std::vector<uint16_t>(written.m_Indices.begin(), written.m_Indices.end()))
            << "cut at " << cutAt;
    }
    file->Release();
}

class SerializedFileCorruption : public ::testing::Test
{
protected:
    void SetUp() override { RegisterAllowedTypeConversions(); }
    void TearDown() override { ClearConverters(); }
    ReportCapture m_Log; // corrupted files report a great deal
};
} // namespace

TEST_F(SerializedFileCorruption, EveryTruncationFailsCleanly)
{
    for (const Fixture& fixture : Fixtures())
    {
        dynamic_array<uint8_t> bytes = Write(fixture.settings);
        ASSERT_TRUE(Exercise(bytes.data(), bytes.size())) << fixture.what;
        for (uint64_t size = 0; size < bytes.size(); ++size)
        {
            // As cut, and with the header claiming the cut length so the reader goes past it.
            EXPECT_FALSE(Exercise(bytes.data(), size)) << fixture.what << " cut at " << size;
            if (size < 20)
                continue;
            dynamic_array<uint8_t> cut(kMemSerialization);
            cut.assign(bytes.data(), bytes.data() + size);
            uint32_t fileSize = __builtin_bswap32(uint32_t(size));
            std::memcpy(cut.data() + 4, &fileSize, 4);
            ExpectEveryReadObjectIntact(cut.data(), cut.size(), size);
        }
    }
}

TEST_F(SerializedFileCorruption, SeededBitFlipsNeverCrash)
{
    std::mt19937 random(20261215);
    int opened = 0;
    for (const Fixture& fixture : Fixtures())
    {
        dynamic_array<uint8_t> bytes = Write(fixture.settings);
        for (int round = 0; round < 800; ++round)
        {
            dynamic_array<uint8_t> flipped = bytes;
            int flips = 1 + int(random() % 3);
            for (int i = 0; i < flips; ++i)
            {
                uint64_t bit = random() % (flipped.size() * 8);
                flipped[bit / 8] ^= uint8_t(1u << (bit % 8));
            }
            opened += Exercise(flipped.data(), flipped.size()) ? 1 : 0;
        }
    }
    // Most single flips land in object data or names and still open.
    EXPECT_GT(opened, 0);
}

namespace
{
void PutBigEndian(dynamic_array<uint8_t>& bytes, size_t at, uint32_t value)
{
    uint32_t stored = __builtin_bswap32(value);
    std::memcpy(bytes.data() + at, &stored, 4);
}

uint32_t GetBigEndian(const dynamic_array<uint8_t>& bytes, size_t at)
{
    uint32_t stored = 0;
    std::memcpy(&stored, bytes.data() + at, 4);
    return __builtin_bswap32(stored);
}

// The offset of the stored start of an object's table entry in a
// little-endian file: its 8-byte identifier, then start and size.
size_t FindObjectEntryStart(const dynamic_array<uint8_t>& bytes, int64_t localIdentifier,
                            uint32_t storedStart, uint32_t byteSize)
{
    uint8_t pattern[16];
    std::memcpy(pattern, &localIdentifier, 8);
    std::memcpy(pattern + 8, &storedStart, 4);
    std::memcpy(pattern + 12, &byteSize, 4);
    for (size_t at = 0; at + sizeof(pattern) <= bytes.size(); ++at)
        if (std::memcmp(bytes.data() + at, pattern, sizeof(pattern)) == 0)
            return at + 8;
    return 0;
}
} // namespace

// Header sizes and offsets near the top of their 32 bits, in both header
// layouts: every sum the reader forms must be refused, not wrap into the file.
TEST_F(SerializedFileCorruption, HeaderSizesNearTheTopOfTheirRangeAreRefused)
{
    struct Case
    {
        size_t at;
        uint32_t value;
    } cases[] = {
        {0, 0xFFFFFFFEu}, {0, 0xFFFFFFF0u}, {0, 0x80000000u},  {4, 0xFFFFFFFFu},
        {4, 0xFFFFFFFEu}, {4, 0x80000000u}, {12, 0xFFFFFFFFu}, {12, 0x80000000u},
    };
    for (const Fixture& fixture : Fixtures())
    {
        dynamic_array<uint8_t> bytes = Write(fixture.settings);
        for (const Case& c : cases)
        {
            if (c.at == 12 && fixture.settings.version < 9)
                continue; // no data offset in the old header
            SCOPED_TRACE(std::string(fixture.what) + ": word at " + std::to_string(c.at) + " = " +
                         std::to_string(c.value));
            dynamic_array<uint8_t> damaged = bytes;
            PutBigEndian(damaged, c.at, c.value);
            EXPECT_FALSE(Exercise(damaged.data(), damaged.size()));
        }
    }
}

// An object table entry whose start, size or start plus the data offset runs
// past 32 bits is refused with the table's own message.
TEST_F(SerializedFileCorruption, ObjectRangesNearTheTopOfTheirRangeAreRefused)
{
    Fixture current = Fixtures()[0];
    dynamic_array<uint8_t> bytes = Write(current.settings);
    const uint32_t dataOffset = GetBigEndian(bytes, 12);
    int32_t result = 0;
    SerializedFile* file = OpenSerializedFileFromMemory(bytes.data(), bytes.size(), 0, result);
    ASSERT_NE(file, nullptr);
    const SerializedObjectInfo first = file->GetObjects()[0];
    file->Release();
    const size_t entry =
        FindObjectEntryStart(bytes, first.localIdentifier, first.byteStart - dataOffset, first.byteSize);
    ASSERT_NE(entry, 0u);

    struct Range
    {
        uint32_t start;
        uint32_t size;
    } ranges[] = {
        {0xFFFFFFF0u, 0x20u},
        {0u, 0xFFFFFFFFu},
        {0xFFFFFFFFu, 1u},
        {0x80000000u, 0x80000000u},
        {0xFFFFFFFFu - dataOffset + 1, 0u}, // only the data offset carries it past 32 bits
    };
    for (const Range& range : ranges)
    {
        SCOPED_TRACE(std::to_string(range.start) + "+" + std::to_string(range.size));
        dynamic_array<uint8_t> damaged = bytes;
        std::memcpy(damaged.data() + entry, &range.start, 4);
        std::memcpy(damaged.data() + entry + 4, &range.size, 4);
        ReportCapture log;
        EXPECT_FALSE(Exercise(damaged.data(), damaged.size()));
        EXPECT_TRUE(log.ConsoleContains("an object's data lies beyond the object data"));
    }
}

// The metadata, not the file, cut at every length up to just past its object
// table (the data still where it was): the table then ends inside an entry,
// between entries or before its first, in the layouts whose entries are
// decoded straight from the bytes. Each cut is refused and reported.
TEST_F(SerializedFileCorruption, MetadataCutInsideTheObjectTableIsRefused)
{
    const struct
    {
        int32_t version;
        bool trees;
        uint64_t entryBytes; // after the identifier's alignment
    } layouts[] = {{15, true, 25}, {15, false, 25}, {14, true, 24}};
    for (const auto& layout : layouts)
    {
        SerializedFileWriter::Settings settings;
        settings.version = layout.version;
        settings.typeTrees = layout.trees;
        dynamic_array<uint8_t> bytes = Write(settings);
        int32_t result = 0;
        SerializedFile* file = OpenSerializedFileFromMemory(bytes.data(), bytes.size(), 0, result);
        ASSERT_NE(file, nullptr);
        const SerializedObjectInfo last = file->GetObjects().back();
        file->Release();
        const uint32_t dataOffset = GetBigEndian(bytes, 12);
        const size_t lastEntry =
            FindObjectEntryStart(bytes, last.localIdentifier, last.byteStart - dataOffset, last.byteSize);
        ASSERT_NE(lastEntry, 0u);
        // The metadata starts after the header; the script type count follows the table.
        const uint64_t tableEnd = lastEntry - 8 + layout.entryBytes - kSerializedFileHeaderSize;
        for (uint32_t size = 0; size < tableEnd + 4; ++size)
        {
            SCOPED_TRACE("version " + std::to_string(layout.version) + ": metadata of " +
                         std::to_string(size));
            dynamic_array<uint8_t> damaged = bytes;
            PutBigEndian(damaged, 0, size);
            ReportCapture log;
            EXPECT_FALSE(Exercise(damaged.data(), damaged.size()));
            EXPECT_NE(log.Count(), 0u);
        }
    }
}
} // namespace SerializedFileCorruptionTests
