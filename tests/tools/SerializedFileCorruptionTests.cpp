/*
 * Damages small serialized files by cutting them short or flipping bits, and checks that opening
 * and reading them ends in a clean refusal or a normal read. Fixtures lists the format variants,
 * Write turns each into the bytes of a valid file, and Exercise is the callback that the
 * corruption helpers run on the damaged copies. Exercise returns whether a copy opened, which lets
 * the tests tell refusals from reads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "tests/support/CorruptedFiles.h"
#include "tests/support/ReportCapture.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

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
        // Objects get ids 1 to 4 and records made from 3 to 6, so id and content differ.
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
        // A refused file must report one of these two codes; a null file with any other result,
        // such as 0, fails the test.
        EXPECT_TRUE(result == -1 || result == 1);
        return false;
    }
    ReadEveryObjectAsSampleRecords(*file);
    // Released only after the reads, which go through the open file.
    file->Release();
    return true;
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
        // The whole file has to open first, or refused truncations would prove nothing about the
        // cut.
        ASSERT_TRUE(Exercise(bytes.data(), bytes.size())) << fixture.what;
        OpenEveryTruncation(bytes, &Exercise, fixture.what);
    }
}

TEST_F(SerializedFileCorruption, SeededBitFlipsNeverCrash)
{
    // A fixed seed gives the same number sequence on each run, so a failure can be repeated.
    std::mt19937 random(20261215);
    int opened = 0;
    for (const Fixture& fixture : Fixtures())
    {
        // Summed over all fixtures, so the check below asks for one opened copy in total, not one
        // per fixture.
        opened += OpenBitFlippedCopies(Write(fixture.settings), &Exercise, random, 800);
    }
    // Most single flips land in object data or names and still open.
    EXPECT_GT(opened, 0);
}
