/*
 * Writes serialized files with SerializedFileWriter, opens them with SerializedFile and checks
 * header handling, the object table, lookups, script references and object reads. The usual path
 * is AddValue or AddObject, Write, Open, then ReadObject through a ValueReadTarget, with
 * ReportCapture holding the messages. Some tests edit the written bytes before opening to bring
 * about a given failure. ArrivingCache stands in for the block cache where a test has to count
 * locks or hold data back. The fixture registers the converters that reads across layouts need and
 * clears them after each test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serialize/FormerFieldNames.h"
#include "runtime/persistence/serialize/TransferUtility.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/persistence/serializedfile/SerializedObjectTarget.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"
#include "tools/serializedfile/SerializedFileWriter.h"

namespace SerializedFileReaderTests
{
namespace
{
// The sample record's older layout: no indices, the layer under its former
// name and stored as a short.
struct OldSampleRecord
{
    std::string m_Name;
    bool m_Enabled = true;
    int16_t m_OldLayer = 0;
    float x = 0;
    // The same type name as the current record, so the two differ in their fields alone and the
    // rename registered for SampleRecord applies.
    static const char* GetTypeString() { return "SampleRecord"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_Enabled);
        transfer.Align();
        transfer.Transfer(m_OldLayer, "m_OldLayer");
        // Comes back in m_Position[0] of the current record.
        TRANSFER(x);
    }
};

// Keeps its script reference inside the object's own data, where opening an old file has to find
// it. variableFirst isn't stored; it picks the layout, so it must be set before the value goes to
// the writer.
struct ScriptBehaviour
{
    int32_t m_Before = 0;
    std::string m_Variable;
    int32_t m_ScriptFile = 0;
    int32_t m_ScriptID = 0;
    bool variableFirst = false;
    static const char* GetTypeString() { return "PravikBehaviour"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // A string ahead of m_Script makes the reference's position depend on the data, so it has
        // no fixed offset.
        if (variableFirst)
            TRANSFER(m_Variable);
        TRANSFER(m_Before);
        // Stored as a 32-bit file index and a 32-bit local identifier, as old files keep it.
        transfer.Transfer(m_ScriptFile, "m_Script");
        transfer.Transfer(m_ScriptID, "m_ScriptID");
    }
};

struct FileCloser
{
    void operator()(SerializedFile* file) const
    {
        if (file != nullptr)
            file->Release();
    }
};
using FilePtr = std::unique_ptr<SerializedFile, FileCloser>;

FilePtr Open(const dynamic_array<uint8_t>& bytes, int32_t& result, uint32_t options = 0)
{
    return FilePtr(OpenSerializedFileFromMemory(bytes.data(), bytes.size(), options, result));
}

// Identifiers count from 1 while records are made from 0, so object id holds MakeSampleRecord(id -
// 1), and the tests work out what to expect from that. A count of 0 gives a file with an empty
// table.
dynamic_array<uint8_t> SampleFile(const SerializedFileWriter::Settings& settings, int count)
{
    SerializedFileWriter writer(settings);
    for (int i = 0; i < count; ++i)
    {
        SampleRecord record = MakeSampleRecord(i);
        writer.AddValue(i + 1, kSampleRecordClassID, "SampleRecord", record);
    }
    dynamic_array<uint8_t> bytes(kMemSerialization);
    EXPECT_TRUE(writer.Write(bytes));
    return bytes;
}

// Header words are stored with the most significant byte first, so 16 becomes the bytes 00 00 00
// 10. The offsets used below are 0 for the metadata size, 4 for the file size, 8 for the version
// and 12 for the data offset.
void PutBigEndian(dynamic_array<uint8_t>& bytes, uint64_t at, uint32_t value)
{
    value = __builtin_bswap32(value);
    std::memcpy(bytes.data() + at, &value, 4);
}

bool SameRecord(const SampleRecord& a, const SampleRecord& b)
{
    // Comparing the sizes first keeps the loop below within b.
    if (a.m_Indices.size() != b.m_Indices.size())
        return false;
    for (uint64_t i = 0; i < a.m_Indices.size(); ++i)
        if (a.m_Indices[i] != b.m_Indices[i])
            return false;
    // The position is compared byte for byte, so even a change in the sign of a zero counts as a
    // difference.
    return a.m_Name == b.m_Name && a.m_Enabled == b.m_Enabled && a.m_Layer == b.m_Layer &&
           std::memcmp(a.m_Position, b.m_Position, sizeof(a.m_Position)) == 0;
}

// A block cache over a file's bytes that hands out blocks only up to the
// bytes that have arrived so far (a stream still coming in), counting the
// locks held; the count left when the cache is destroyed goes to heldAtEnd.
class ArrivingCache : public CacheReaderBase
{
public:
    // Keeps references to the bytes and to heldAtEnd, so both have to outlive the cache. All bytes
    // count as arrived until a test lowers the limit.
    ArrivingCache(const dynamic_array<uint8_t>& bytes, uint64_t blockSize, int& heldAtEnd)
        : m_Bytes(bytes), m_BlockSize(blockSize), m_HeldAtEnd(heldAtEnd), arrived(bytes.size())
    {
    }
    // Writes the count out on destruction, since the cache itself is gone by the time a test
    // checks the final number.
    ~ArrivingCache() override { m_HeldAtEnd = held; }

    // Copies from the full bytes and takes no notice of arrived, so data is held back just for
    // readers that lock blocks.
    void DirectRead(void* destination, uint64_t position, uint64_t size) override
    {
        std::memcpy(destination, m_Bytes.data() + position, size);
    }
    void LockCacheBlock(int32_t block, uint8_t*& start, uint8_t*& end) override
    {
        // Counts the lock even if no bytes are handed out, so the count gets back to 0 only when
        // such a lock is released as well.
        ++held;
        uint64_t offset = uint64_t(block) * m_BlockSize;
        if (offset >= arrived)
        {
            start = end = nullptr;
            return;
        }
        // The interface hands out writable pointers, but these bytes are the test's own and const,
        // so nothing may write through them.
        start = const_cast<uint8_t*>(m_Bytes.data()) + offset;
        // Cuts the last block short. With blocks of 1,024 and 1,500 bytes arrived, block 1 ends
        // after 476 bytes, and block 2 would start at 2,048 and so gets null pointers.
        end = start + std::min(m_BlockSize, arrived - offset);
    }
    void UnlockCacheBlock(int32_t) override { --held; }
    uint64_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "arriving"; }
    // Gives the full length even while bytes are still missing, so a reader learns of the gap from
    // the blocks and not from here.
    uint64_t GetStreamLength() const override { return m_Bytes.size(); }

    int held = 0;

private:
    const dynamic_array<uint8_t>& m_Bytes;
    uint64_t m_BlockSize;
    int& m_HeldAtEnd;

public:
    uint64_t arrived;
};

class SerializedFileReader : public ::testing::Test
{
protected:
    void SetUp() override { RegisterAllowedTypeConversions(); }
    void TearDown() override { ClearConverters(); }
};
} // namespace

TEST_F(SerializedFileReader, EveryVersionAndByteOrderRoundTrips)
{
    // 14 versions, both byte orders, with and without trees: 56 files of six objects each.
    for (int32_t version = 2; version <= 15; ++version)
        for (bool bigEndian : {false, true})
            for (bool typeTrees : {true, false})
            {
                SCOPED_TRACE(testing::Message() << "version " << version << (bigEndian ? " big" : " little")
                                                << (typeTrees ? " with trees" : " without trees"));
                SerializedFileWriter::Settings settings;
                settings.version = version;
                settings.bigEndian = bigEndian;
                settings.typeTrees = typeTrees;
                // Files without trees from before the version string are read only with the check skipped.
                uint32_t options =
                    version < 7 && !typeTrees ? uint32_t(kSerializedFileOptionBuiltinResources) : 0u;
                dynamic_array<uint8_t> bytes = SampleFile(settings, 6);
                // Set to 99 so that the 0 checked below must have been written by the open.
                int32_t result = 99;
                FilePtr file = Open(bytes, result, options);
                ASSERT_EQ(result, 0);
                EXPECT_EQ(file->GetFormatVersion(), version);
                EXPECT_EQ(file->IsSwapped(), bigEndian);
                EXPECT_EQ(file->HasTypeTrees(), typeTrees);
                EXPECT_EQ(file->GetObjects().size(), 6u);
                EXPECT_EQ(file->GetHighestLocalIdentifier(), 6);
                for (int64_t id = 1; id <= 6; ++id)
                {
                    ASSERT_TRUE(file->HasObject(id));
                    EXPECT_EQ(file->GetClassID(id), kSampleRecordClassID);
                    SampleRecord record;
                    ValueReadTarget<SampleRecord> target(record, kSampleRecordClassID, "SampleRecord");
                    // Starts true although false is expected in all but the version 3 files with
                    // trees, so ReadObject has to set it.
                    bool tolerant = true;
                    TypeTree* stored = nullptr;
                    ReportCapture log;
                    EXPECT_TRUE(file->ReadObject(id, true, 1, &stored, &tolerant, target));
                    EXPECT_EQ(log.Count(), 0u) << (log.Count() ? log.Reports()[0].message : "");
                    // Version 3 trees keep no meta flags, so they never equal the current layout.
                    EXPECT_EQ(tolerant, version == 3 && typeTrees);
                    EXPECT_EQ(stored != nullptr, typeTrees);
                    EXPECT_TRUE(SameRecord(record, MakeSampleRecord(id - 1)));
                }
                EXPECT_FALSE(file->HasObject(7));
            }
}

TEST_F(SerializedFileReader, ChangedLayoutsAreReadTolerantly)
{
    for (bool bigEndian : {false, true})
    {
        SerializedFileWriter::Settings settings;
        settings.bigEndian = bigEndian;
        SerializedFileWriter writer(settings);
        OldSampleRecord old;
        old.m_Name = "old one";
        old.m_Enabled = false;
        old.m_OldLayer = -3;
        old.x = 2.5f;
        writer.AddValue(10, kSampleRecordClassID, "SampleRecord", old);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(writer.Write(bytes));

        // Has to be in place before ReadObject, which wants m_Layer while the stored tree has
        // m_OldLayer.
        RegisterRenamedField("SampleRecord", "m_OldLayer", "m_Layer");
        int32_t result = 0;
        FilePtr file = Open(bytes, result);
        ASSERT_EQ(result, 0);
        SampleRecord record;
        // A leftover in a field that the stored layout lacks, so nothing in the file could
        // overwrite it.
        record.m_Indices.push_back(77);
        ValueReadTarget<SampleRecord> target(record, kSampleRecordClassID, "SampleRecord");
        bool tolerant = false;
        EXPECT_TRUE(file->ReadObject(10, true, 1, nullptr, &tolerant, target));
        EXPECT_TRUE(tolerant);
        EXPECT_EQ(record.m_Name, "old one");
        EXPECT_FALSE(record.m_Enabled);
        EXPECT_EQ(record.m_Layer, -3) << "SInt16 extends into int under its former name";
        EXPECT_EQ(record.m_Position[0], 2.5f);
        EXPECT_TRUE(record.m_Indices.empty()) << "the object is reset before a tolerant read";
    }
}

TEST_F(SerializedFileReader, HeaderChecks)
{
    SerializedFileWriter::Settings settings;
    dynamic_array<uint8_t> good = SampleFile(settings, 2);
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing. Each one damages
        // its own copy of the good file.
        void (*corrupt)(dynamic_array<uint8_t>&);
        // 1 stands for a version newer than the reader supports, -1 for the other refusals in this
        // table.
        int32_t expected;
    };
    const Case cases[] = {
        {"19 bytes", [](dynamic_array<uint8_t>& b) { b.resize_uninitialized(19); }, -1},
        {"metadata size all ones", [](dynamic_array<uint8_t>& b) { PutBigEndian(b, 0, 0xFFFFFFFFu); }, -1},
        {"version 1", [](dynamic_array<uint8_t>& b) { PutBigEndian(b, 8, 1); }, -1},
        {"version 16", [](dynamic_array<uint8_t>& b) { PutBigEndian(b, 8, 16); }, 1},
        {"data offset past the file size",
         [](dynamic_array<uint8_t>& b) { PutBigEndian(b, 12, uint32_t(b.size() + 1)); }, -1},
        {"file size past the stream",
         [](dynamic_array<uint8_t>& b) { PutBigEndian(b, 4, uint32_t(b.size() + 1)); }, -1},
        {"file size 0", [](dynamic_array<uint8_t>& b) { PutBigEndian(b, 4, 0); }, -1},
        {"endianness 2", [](dynamic_array<uint8_t>& b) { b[16] = 2; }, -1},
        {"metadata past the file", [](dynamic_array<uint8_t>& b) { PutBigEndian(b, 0, uint32_t(b.size())); },
         -1},
    };
    for (const Case& c : cases)
    {
        ReportCapture log;
        dynamic_array<uint8_t> bytes = good;
        c.corrupt(bytes);
        // Starts at 0, the value for success, so a refusal that did not set it would show.
        int32_t result = 0;
        FilePtr file = Open(bytes, result);
        EXPECT_EQ(result, c.expected) << c.what;
        EXPECT_EQ(file, nullptr) << c.what;
    }
    ReportCapture log;
    // The two failure codes have different messages: 1 names the version as the cause, -1 says
    // that the cause is unknown.
    ReportSerializedFileOpenFailure(1, "level0");
    ReportSerializedFileOpenFailure(-1, "level1");
    EXPECT_TRUE(log.Contains("Failed to load 'level0' because its serialized file version is higher than "
                             "what this version of Tavro supports."));
    EXPECT_TRUE(log.Contains("Unknown error occurred while loading 'level1'."));
}

TEST_F(SerializedFileReader, OldFilesKeepTheirMetadataAtTheEnd)
{
    SerializedFileWriter::Settings settings;
    settings.version = 8;
    dynamic_array<uint8_t> bytes = SampleFile(settings, 3);
    // The header says where the block starts; its first byte is the endianness.
    uint32_t metadataSize;
    // The first header word holds the metadata size, most significant byte first. Counting that
    // many bytes back from the end of the file gives the start of the block, where the endianness
    // byte is expected to be 0.
    std::memcpy(&metadataSize, bytes.data(), 4);
    metadataSize = __builtin_bswap32(metadataSize);
    EXPECT_EQ(bytes[bytes.size() - metadataSize], 0);
    int32_t result = 0;
    FilePtr file = Open(bytes, result);
    ASSERT_EQ(result, 0);
    EXPECT_EQ(file->GetObjects()[0].byteStart, 20u) << "object data starts right after the header";

    // A metadata size of 0 or larger than the file is refused.
    for (uint32_t size : {0u, uint32_t(bytes.size() + 1)})
    {
        // Counted back from the end of the file, a size of 0 would put the block at the very end
        // with no byte in it, and one above the file's length would put it before the first byte.
        dynamic_array<uint8_t> broken = bytes;
        PutBigEndian(broken, 0, size);
        EXPECT_EQ(Open(broken, result), nullptr);
        EXPECT_EQ(result, -1);
    }
}

TEST_F(SerializedFileReader, AnObjectPastTheDataLimitFailsTheWholeFile)
{
    // Version 15 has its metadata ahead of the object data and version 8 behind it, so the limit
    // is checked in both arrangements.
    for (int32_t version : {15, 8})
    {
        SerializedFileWriter::Settings settings;
        settings.version = version;
        SerializedFileWriter writer(settings);
        SampleRecord record = MakeSampleRecord(1);
        writer.AddValue(1, kSampleRecordClassID, "SampleRecord", record);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(writer.Write(bytes));
        // Grow the one object's byte size in the table (found by the type ID after it).
        int32_t result = 0;
        FilePtr file = Open(bytes, result);
        ASSERT_EQ(result, 0);
        uint32_t size = file->GetObjects()[0].byteSize;
        // The file is let go before the buffer it was opened on is edited.
        file.reset();
        uint64_t at = 0;
        // memcpy reads a word at any byte offset, where a cast pointer could be misaligned.
        auto wordAt = [&](uint64_t i)
        {
            uint32_t word;
            std::memcpy(&word, bytes.data() + i, 4);
            return word;
        };
        // Tries every byte offset for the size followed by the type ID. The last match is kept,
        // and 0 means that none was found, which the check below turns into a failure.
        for (uint64_t i = 0; i + 8 <= bytes.size(); ++i)
            if (wordAt(i) == size && wordAt(i + 4) == uint32_t(kSampleRecordClassID))
                at = i;
        ASSERT_NE(at, 0u);
        // With a single object in the file, 4,096 extra bytes reach beyond the end of the object
        // data, and that one entry is enough to refuse the whole file.
        uint32_t huge = size + 4096;
        std::memcpy(bytes.data() + at, &huge, 4);
        ReportCapture log;
        EXPECT_EQ(Open(bytes, result), nullptr) << version;
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(log.Contains("an object's data lies beyond the object data")) << version;
    }
}

TEST_F(SerializedFileReader, EngineVersionAndPlatformChecks)
{
    struct Case
    {
        const char* stored;
        uint32_t options;
        int objects;
        bool opens;
    };
    // A stored version other than the running one refuses the file, unless the string ends in a
    // line with 2, the builtin option is given, or the file has no objects. Ending in a line with
    // 3 does not help.
    const Case cases[] = {
        {GetTavroVersionString(), 0, 1, true},
        {"anything at all\n2", 0, 1, true},
        {"9.9.9", 0, 1, false},
        {"9.9.9\n3", 0, 1, false},
        {"9.9.9", kSerializedFileOptionBuiltinResources, 1, true},
        {"9.9.9", 0, 0, true},
    };
    for (const Case& c : cases)
    {
        SerializedFileWriter::Settings settings;
        // Without trees the file doesn't describe its own layout, so the version string has to
        // vouch for it.
        settings.typeTrees = false;
        settings.engineVersion = c.stored;
        dynamic_array<uint8_t> bytes = SampleFile(settings, c.objects);
        ReportCapture log;
        int32_t result = 0;
        FilePtr file = Open(bytes, result, c.options);
        // Both sides are bool, so any nonzero result counts as refused. The message checked below
        // gives the reason.
        EXPECT_EQ(result == 0, c.opens) << c.stored;
        if (!c.opens)
        {
            std::string expected =
                std::string("Invalid serialized file version. File: \"none\". Expected version: ") +
                GetTavroVersionString() + ". Actual version: " + c.stored + ".";
            EXPECT_TRUE(log.Contains(expected)) << c.stored;
        }
    }
    SerializedFileWriter::Settings settings;
    settings.targetPlatform = 13;
    dynamic_array<uint8_t> bytes = SampleFile(settings, 1);
    ReportCapture log;
    int32_t result = 0;
    EXPECT_EQ(Open(bytes, result), nullptr);
    EXPECT_TRUE(log.Contains("File's Build target is: 13"));
}

TEST_F(SerializedFileReader, ScriptReferencesOfOldFilesAreExtracted)
{
    for (bool variableFirst : {false, true})
    {
        SerializedFileWriter::Settings settings;
        settings.version = 10;
        SerializedFileWriter writer(settings);
        ScriptBehaviour behaviour;
        behaviour.variableFirst = variableFirst;
        // File index 1 means the first external, which is the default resources file added below.
        // The same pair of 1 and 12000 has to turn up in the script type table.
        behaviour.m_ScriptFile = 1;
        behaviour.m_ScriptID = 12000;
        writer.AddValue(5, 114, "PravikBehaviour", behaviour);
        FileIdentifier defaults;
        defaults.pathName = "library/tavro default resources";
        writer.AddExternal(defaults);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(writer.Write(bytes));
        ReportCapture log;
        int32_t result = 0;
        FilePtr file = Open(bytes, result);
        if (variableFirst)
        {
            // With no fixed place for the reference, opening fails outright, before any object is
            // read, so there is no file to look at further.
            EXPECT_EQ(result, -1);
            EXPECT_TRUE(log.Contains("Script extraction failure"));
            continue;
        }
        ASSERT_EQ(result, 0);
        ASSERT_EQ(file->GetScriptTypes().size(), 1u);
        EXPECT_EQ(file->GetScriptTypes()[0].localFileIndex, 1);
        EXPECT_EQ(file->GetScriptTypes()[0].localIdentifier, 12000);
        // A behaviour whose script is the built-in one becomes class 218.
        EXPECT_EQ(file->GetClassID(5), 218);
    }
}

TEST_F(SerializedFileReader, RenumberedClassIDs)
{
    // Some class IDs are stored under one number and read as another, such as 241 as 240. The last
    // case, 1, has no mapping and comes through unchanged.
    const struct
    {
        int32_t stored;
        int32_t read;
    } cases[] = {{241, 240}, {243, 273}, {245, 272}, {1012, 1011}, {1, 1}};
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    int64_t id = 1;
    for (const auto& c : cases)
    {
        SampleRecord record = MakeSampleRecord(id);
        writer.AddValue(id++, c.stored, "SampleRecord", record);
    }
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(writer.Write(bytes));
    int32_t result = 0;
    FilePtr file = Open(bytes, result);
    ASSERT_EQ(result, 0);
    // Starts over at 1 so that both loops give a case the same identifier.
    id = 1;
    for (const auto& c : cases)
        EXPECT_EQ(file->GetClassID(id++), c.read) << c.stored;
}

TEST_F(SerializedFileReader, SizeMismatchIsReportedAndTheObjectKept)
{
    // Stored with trees equal to the current layout but one byte more data than the layout reads.
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    SampleRecord record = MakeSampleRecord(2);
    TypeTree tree;
    ValueReadTarget<SampleRecord> probe(record, kSampleRecordClassID, "SampleRecord");
    // The tree is made from the current layout, so stored and wanted fields agree and what differs
    // is just the length of the data.
    probe.GenerateTypeTree(tree, 0);
    dynamic_array<uint8_t> data(kMemSerialization);
    ASSERT_TRUE(WriteValueToBytes(record, data, 1));
    // Four zero bytes lie past the record, so the layout stops at data.size() - 4 and the report
    // gives both numbers. The surplus is reported but is no failure: ReadObject returns true and
    // the record is as written.
    for (int i = 0; i < 4; ++i)
        data.push_back(0);
    writer.AddObject(3, kSampleRecordClassID, tree, data);
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(writer.Write(bytes));
    int32_t result = 0;
    FilePtr file = Open(bytes, result);
    ASSERT_EQ(result, 0);
    SampleRecord back;
    ValueReadTarget<SampleRecord> target(back, kSampleRecordClassID, "SampleRecord");
    ReportCapture log;
    EXPECT_TRUE(file->ReadObject(3, true, 1, nullptr, nullptr, target));
    std::string expected = "Mismatched serialization in the builtin class 'SampleRecord'. (Read " +
                           std::to_string(data.size() - 4) + " bytes but expected " +
                           std::to_string(data.size()) + " bytes)";
    EXPECT_TRUE(log.Contains(expected));
    EXPECT_TRUE(SameRecord(back, record));
}

TEST_F(SerializedFileReader, ReadsThatStopShortOfOrRunPastTheObjectsBytesAreReported)
{
    // Objects whose stored data the layout reads exactly, leaves bytes of, or
    // runs past, between neighbours read cleanly: only the object itself is
    // reported and fails, and its neighbours read as stored.
    SampleRecord record = MakeSampleRecord(7);
    dynamic_array<uint8_t> exact(kMemSerialization);
    ASSERT_TRUE(WriteValueToBytes(record, exact, 1));
    TypeTree tree;
    ValueReadTarget<SampleRecord> probe(record, kSampleRecordClassID, "SampleRecord");
    probe.GenerateTypeTree(tree, 0);
    const struct
    {
        int64_t extra; // bytes stored beyond (or, negative, short of) the layout's
        // Whether ReadObject is to return true. Bytes left over are reported but don't fail the
        // read, while a shortage does.
        bool clean;
        const char* message;
    } cases[] = {
        {0, true, nullptr},
        {4, true, "Mismatched serialization"},
        {-4, false, "corrupted"},
        {-int64_t(exact.size()) + 4, false, "corrupted"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.extra);
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        dynamic_array<uint8_t> data(kMemSerialization);
        data.assign(exact.begin(), exact.end());
        // A negative extra cuts the data instead. The last case keeps just 4 bytes, as the size
        // plus 4 minus the size is 4, so the read runs out near the start of the record.
        if (c.extra >= 0)
            data.resize_initialized(data.size() + uint64_t(c.extra), 0);
        else
            data.resize_uninitialized(data.size() - uint64_t(-c.extra));
        // Intact neighbours on both sides show that the middle object's wrong length doesn't shift
        // where the others are read.
        writer.AddObject(1, kSampleRecordClassID, tree, exact);
        writer.AddObject(2, kSampleRecordClassID, tree, data);
        writer.AddObject(3, kSampleRecordClassID, tree, exact);
        dynamic_array<uint8_t> bytes(kMemSerialization);
        ASSERT_TRUE(writer.Write(bytes));
        int32_t result = 0;
        FilePtr file = Open(bytes, result);
        ASSERT_EQ(result, 0);
        for (int64_t id = 1; id <= 3; ++id)
        {
            SampleRecord back;
            ValueReadTarget<SampleRecord> target(back, kSampleRecordClassID, "SampleRecord");
            ReportCapture log;
            EXPECT_EQ(file->ReadObject(id, true, 1, nullptr, nullptr, target), id != 2 || c.clean) << id;
            if (id == 2 && c.message != nullptr)
            {
                EXPECT_TRUE(log.Contains(c.message)) << id;
            }
            else
            {
                EXPECT_EQ(log.Count(), 0u) << id;
            }
            // After a read that ran out of bytes the contents of back aren't compared, as the
            // object counts as failed.
            if (id != 2 || c.extra >= 0)
            {
                EXPECT_TRUE(SameRecord(back, record)) << id;
            }
        }
    }
}

TEST_F(SerializedFileReader, OpensFilesOnDiskThroughTheFileSystem)
{
    TemporaryFolder folder;
    ASSERT_TRUE(DirectoryExistsAtPath(folder.Path().c_str()));
    std::string path = folder / "sharedassets0.assets";
    SerializedFileWriter::Settings settings;
    SerializedFileWriter writer(settings);
    // Enough objects that the data spans many 7,168-byte blocks.
    for (int i = 0; i < 600; ++i)
    {
        SampleRecord record = MakeSampleRecord(i);
        writer.AddValue(i + 1, kSampleRecordClassID, "SampleRecord", record);
    }
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    SerializedFile* file = TavroNew<SerializedFile>(kMemSerialization);
    ASSERT_EQ(file->Open(path.c_str(), nullptr, kSerializedFileCacheBlockSize, 0, 0), 0);
    EXPECT_EQ(file->GetPathName(), path);
    // Steps of 37 take objects 1, 38, 75 and so on up to 593, which makes 17 reads spread over the
    // whole file.
    for (int64_t id = 1; id <= 600; id += 37)
    {
        SampleRecord record;
        ValueReadTarget<SampleRecord> target(record, kSampleRecordClassID, "SampleRecord");
        EXPECT_TRUE(file->ReadObject(id, true, 1, nullptr, nullptr, target));
        EXPECT_TRUE(SameRecord(record, MakeSampleRecord(id - 1))) << id;
    }
    // Closed before the folder is deleted, so that no open handle gets in the way of the removal.
    file->Release();
    EXPECT_TRUE(DeletePathRecursive(folder.Path().c_str()));
}

// Lookups find the same entries whatever their order: in table order (each
// one right after the last), backwards, scattered, and for identifiers the
// table does not have.
TEST_F(SerializedFileReader, LookupsInAnyOrderFindTheirEntries)
{
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    const int count = 40;
    for (int i = 0; i < count; ++i)
    {
        SampleRecord record = MakeSampleRecord(i);
        // Identifiers 1, 4, 7 up to 118 leave gaps of two, and the class alternates with i, so an
        // entry taken from a direct neighbour would also show in its class.
        writer.AddValue(int64_t(i) * 3 + 1, kSampleRecordClassID + i % 2, "SampleRecord", record);
    }
    dynamic_array<uint8_t> bytes(kMemSerialization);
    ASSERT_TRUE(writer.Write(bytes));
    int32_t result = -1;
    FilePtr file = Open(bytes, result);
    ASSERT_EQ(result, 0);
    std::vector<int64_t> order;
    for (int i = 0; i < count; ++i)
        order.push_back(int64_t(i) * 3 + 1);
    for (int i = count - 1; i >= 0; --i)
        order.push_back(int64_t(i) * 3 + 1);
    // 17 and 40 share no factor, so i * 17 % 40 hits each index once: 0, 17, 34, 11 and so on.
    for (int i = 0; i < count; ++i)
        order.push_back(int64_t((i * 17) % count) * 3 + 1);
    for (int64_t id : order)
    {
        const SerializedObjectInfo* entry = file->GetObjectEntry(id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry->localIdentifier, id);
        // Gets i back from the identifier: 55 gives 18, which is even, so the class is
        // kSampleRecordClassID itself.
        EXPECT_EQ(file->GetClassID(id), kSampleRecordClassID + int32_t((id - 1) / 3) % 2);
    }
    // A miss leaves the next lookup in table order still right.
    for (int64_t absent : {int64_t(0), int64_t(2), int64_t(3), int64_t(count) * 3 + 1, int64_t(-5)})
    {
        // The misses cover 0 and -5 below the first identifier, 2 and 3 in a gap, and 121 beyond
        // the last one, 118. Identifier 4 is then looked up twice, first after the miss and then
        // right after its own hit.
        EXPECT_EQ(file->GetObjectEntry(absent), nullptr) << absent;
        ASSERT_NE(file->GetObjectEntry(4), nullptr);
        EXPECT_EQ(file->GetObjectEntry(4)->localIdentifier, 4);
    }
}

TEST_F(SerializedFileReader, ObjectsReadInOrderShareBlocksAndLeaveNoneLocked)
{
    const int count = 200;
    dynamic_array<uint8_t> bytes = SampleFile(SerializedFileWriter::Settings(), count);
    // Starts at -1 so that the final check for 0 also shows that the cache was destroyed and wrote
    // its count.
    int heldAtEnd = -1;
    {
        // The test doesn't delete the cache: OpenCache hands it to the file, which destroys it in
        // turn. The raw pointer serves to look at held while the file is open.
        ArrivingCache* cache = TavroNew<ArrivingCache>(kMemFile, bytes, 1024, heldAtEnd);
        FilePtr file(TavroNew<SerializedFile>(kMemSerialization));
        ASSERT_EQ(file->OpenCache(cache, nullptr, 0), 0);
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 0; i < count; ++i)
            {
                // Forwards in the first pass and backwards in the second, so the block kept from
                // the previous read is met from both directions.
                int index = pass == 0 ? i : count - 1 - i;
                SampleRecord back;
                ValueReadTarget<SampleRecord> target(back, kSampleRecordClassID, "SampleRecord");
                ASSERT_TRUE(file->ReadObject(index + 1, true, 1, nullptr, nullptr, target));
                EXPECT_TRUE(SameRecord(back, MakeSampleRecord(index))) << index;
                // At most the block the file keeps for the next object.
                EXPECT_LE(cache->held, 1);
            }
    }
    // Checked after the scope above has ended, since the count is written when the file and its
    // cache are destroyed.
    EXPECT_EQ(heldAtEnd, 0);
}

TEST_F(SerializedFileReader, BytesThatArriveAfterABlockWasKeptAreRead)
{
    dynamic_array<uint8_t> bytes = SampleFile(SerializedFileWriter::Settings(), 3);
    int heldAtEnd = -1;
    ArrivingCache* cache = TavroNew<ArrivingCache>(kMemFile, bytes, 1 << 16, heldAtEnd);
    FilePtr file(TavroNew<SerializedFile>(kMemSerialization));
    // Opened while all bytes are there, so the metadata and the object table are read in full
    // before the limit drops.
    ASSERT_EQ(file->OpenCache(cache, nullptr, 0), 0);
    const SerializedObjectInfo* second = file->GetObjectEntry(2);
    ASSERT_NE(second, nullptr);
    // The first object has arrived, the second only half.
    cache->arrived = second->byteStart + second->byteSize / 2;
    for (int i = 0; i < 2; ++i)
    {
        SampleRecord back;
        ValueReadTarget<SampleRecord> target(back, kSampleRecordClassID, "SampleRecord");
        ASSERT_TRUE(file->ReadObject(i + 1, true, 1, nullptr, nullptr, target));
        EXPECT_TRUE(SameRecord(back, MakeSampleRecord(i))) << i;
        // The rest arrives once the first object has been read. A block kept from that read still
        // ends at the old limit, in the middle of object 2, so the file can't go by the kept end
        // and has to ask for the block again.
        cache->arrived = bytes.size();
    }
}

// Tables of no entry and of one, followed by an external whose record is
// longer than an entry, in the layouts decoded straight from the bytes and in
// those read field by field.
TEST_F(SerializedFileReader, TableEntriesKeepEveryFieldInEitherByteOrder)
{
    // Entries of the current layouts in this machine's byte order are decoded
    // as one block each, the others field by field: both must give every
    // field the writer stored, the stripped mark included.
    const int64_t kFirstIdentifier = 0x5A17000000000001;
    const int kCount = 5;
    const int kStripped = 2;
    for (int32_t version : {14, 15})
    {
        // Indexed by bigEndian, 0 for little-endian and 1 for big-endian, and compared once both
        // have been filled.
        dynamic_array<SerializedObjectInfo> tables[2] = {
            dynamic_array<SerializedObjectInfo>(kMemSerialization),
            dynamic_array<SerializedObjectInfo>(kMemSerialization)};
        for (bool bigEndian : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "version " << version << (bigEndian ? " big" : " little"));
            SerializedFileWriter::Settings settings;
            settings.version = version;
            settings.bigEndian = bigEndian;
            SerializedFileWriter writer(settings);
            for (int i = 0; i < kCount; ++i)
            {
                SampleRecord record = MakeSampleRecord(i);
                // The identifier, the class and the script index differ from object to object, and
                // the script index runs from -1 to 3, so a shifted or unsigned read shows up.
                writer.AddValue(kFirstIdentifier + i, 3000 + i, "SampleRecord", record, int16_t(i - 1));
            }
            dynamic_array<uint8_t> bytes(kMemSerialization);
            ASSERT_TRUE(writer.Write(bytes));
            if (version >= 15)
            {
                // The stripped mark is the entry's 25th byte; the identifier, stored first, finds the entry.
                int64_t identifier = kFirstIdentifier + kStripped;
                // The search works on raw bytes, so the pattern has to be in the file's own byte
                // order.
                if (bigEndian)
                    identifier = int64_t(__builtin_bswap64(uint64_t(identifier)));
                // memmem returns the first match, so the identifier must not turn up earlier in
                // the file, which a small number such as 3 easily could.
                const uint8_t* at = static_cast<const uint8_t*>(
                    memmem(bytes.data(), bytes.size(), &identifier, sizeof(identifier)));
                ASSERT_NE(at, nullptr);
                bytes[uint64_t(at - bytes.data()) + 24] = 1;
            }
            int32_t result = 99;
            FilePtr file = Open(bytes, result, 0);
            ASSERT_EQ(result, 0);
            const dynamic_array<SerializedObjectInfo>& objects = file->GetObjects();
            ASSERT_EQ(objects.size(), uint64_t(kCount));
            for (int i = 0; i < kCount; ++i)
            {
                const SerializedObjectInfo& info = objects[uint64_t(i)];
                EXPECT_EQ(info.localIdentifier, kFirstIdentifier + i);
                EXPECT_EQ(info.classID, 3000 + i);
                EXPECT_EQ(info.typeID, uint32_t(3000 + i));
                EXPECT_EQ(info.scriptTypeIndex, i - 1);
                EXPECT_EQ(info.stripped, version >= 15 && i == kStripped ? 1 : 0) << i;
                EXPECT_GT(info.byteSize, 0u);
                if (i != 0)
                {
                    // Padding may lie between two objects but they may not overlap, so a start can
                    // equal the end of the object before it or lie above it.
                    const SerializedObjectInfo& before = objects[uint64_t(i - 1)];
                    EXPECT_GE(info.byteStart, before.byteStart + before.byteSize);
                }
                tables[bigEndian].push_back(info);
            }
            // Each object still reads whole from where its entry says.
            for (int i = 0; i < kCount; ++i)
            {
                SampleRecord record;
                ValueReadTarget<SampleRecord> target(record, 3000 + i, "SampleRecord");
                EXPECT_TRUE(file->ReadObject(kFirstIdentifier + i, true, 1, nullptr, nullptr, target));
                EXPECT_TRUE(SameRecord(record, MakeSampleRecord(i))) << i;
            }
        }
        // Byte order changes how numbers are written and not how many bytes they take, so both
        // files must place their objects alike.
        for (int i = 0; i < kCount; ++i)
        {
            EXPECT_EQ(tables[0][uint64_t(i)].byteStart, tables[1][uint64_t(i)].byteStart) << version;
            EXPECT_EQ(tables[0][uint64_t(i)].byteSize, tables[1][uint64_t(i)].byteSize) << version;
        }
    }
}

TEST_F(SerializedFileReader, EmptyAndSingleEntryTablesOpen)
{
    // At 47 characters the path is longer than a table entry, which takes 25 bytes in version 15.
    // A reader that took one entry too many would run into this record, so getting the path back
    // whole shows that the table ended where it should.
    const char* const externalPath = "library/a shared file whose path is long.assets";
    for (int32_t version : {9, 14, 15})
        for (bool bigEndian : {false, true})
            for (int count : {0, 1})
            {
                SCOPED_TRACE(testing::Message() << "version " << version << (bigEndian ? " big" : " little")
                                                << ", " << count << " objects");
                SerializedFileWriter::Settings settings;
                settings.version = version;
                settings.bigEndian = bigEndian;
                SerializedFileWriter writer(settings);
                SampleRecord record = MakeSampleRecord(0);
                if (count == 1)
                    writer.AddValue(1, kSampleRecordClassID, "SampleRecord", record);
                FileIdentifier external;
                external.pathName = externalPath;
                writer.AddExternal(external);
                dynamic_array<uint8_t> bytes(kMemSerialization);
                ASSERT_TRUE(writer.Write(bytes));
                int32_t result = 99;
                FilePtr file = Open(bytes, result, 0);
                ASSERT_EQ(result, 0);
                EXPECT_EQ(file->GetObjects().size(), uint64_t(count));
                EXPECT_EQ(file->HasObject(1), count == 1);
                ASSERT_EQ(file->GetExternals().size(), 1u);
                EXPECT_STREQ(file->GetExternals()[0].pathName.c_str(), externalPath);
            }
}
} // namespace SerializedFileReaderTests
