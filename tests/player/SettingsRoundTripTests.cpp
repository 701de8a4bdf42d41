#include <gtest/gtest.h>

#include "runtime/settings/InputManager.h"
#include "tests/player/ManagersTestSupport.h"
#include "tests/support/ReportCapture.h"

// Each settings record, written and read back through every read variant the
// stored data can select (native order, the other byte order, and the
// tolerant reader for a stored layout that differs), gives back the bytes it
// was written from.
namespace
{
template <class T> void FillSample(T& record);
template <> void FillSample(BuildSettings& record)
{
    FillSampleBuildSettings(record);
}
template <> void FillSample(PlayerSettings& record)
{
    FillSamplePlayerSettings(record);
}
template <> void FillSample(QualitySettings& record)
{
    FillSampleQualitySettings(record);
}
template <> void FillSample(ResourceManager& record)
{
    FillSampleResourceManager(record);
}

template <> void FillSample(InputManager& record)
{
    InputAxis axis("Steer");
    axis.descriptiveName = "Steer right";
    axis.descriptiveNegativeName = "Steer left";
    axis.positiveButton = KeyNameToCode("joystick 4 button 7");
    axis.altNegativeButton = KeyNameToCode("[+]");
    axis.type = InputAxis::kJoystickAxis;
    axis.axis = 27;
    axis.joyNum = 11;
    axis.gravity = 2.5f;
    axis.invert = true;
    record.GetAxes().push_back(axis);
}

template <class T> class SettingsRecord : public ::testing::Test
{
};
using SettingsRecords =
    ::testing::Types<BuildSettings, PlayerSettings, QualitySettings, ResourceManager, InputManager>;
TYPED_TEST_SUITE(SettingsRecord, SettingsRecords);

TYPED_TEST(SettingsRecord, EveryReadVariantRestoresTheRecordByteForByte)
{
    using Record = TypeParam;
    FixtureReferences references;
    Record stored(kMemBaseObject, kCreateObjectFromNonMainThread);
    FillSample(stored);
    const char* className = Record::GetClassStringStatic();

    SerializedFileWriter::Settings bigEndian;
    bigEndian.bigEndian = true;
    SerializedFileWriter swapped(bigEndian);
    swapped.AddValue(1, Record::kClassID, className, stored);
    SerializedFileWriter changed{SerializedFileWriter::Settings()};
    PrefixedRecord<Record> prefixed{stored};
    changed.AddValue(1, Record::kClassID, className, prefixed);

    struct Variant
    {
        const char* what;
        std::vector<uint8_t> file;
        bool tolerant;
    };
    const Variant variants[] = {
        {"native", SingleObjectFile(stored, Record::kClassID, className), false},
        {"byte-swapped", WrittenFile(swapped), false},
        {"tolerant", WrittenFile(changed), true},
    };
    for (const Variant& variant : variants)
    {
        Record read(kMemBaseObject, kCreateObjectFromNonMainThread);
        bool tolerant = false;
        ASSERT_TRUE(ReadObjectFromFileBytes(variant.file, read, 1, &tolerant)) << variant.what;
        EXPECT_EQ(tolerant, variant.tolerant) << variant.what;
        EXPECT_EQ(WrittenBytes(read), WrittenBytes(stored)) << variant.what;
    }
}

// A record cut short anywhere is reported as corrupt data under its own
// layout (the loader then drops it). Under a changed layout the tolerant
// reader takes fields past the end as absent, so the record reads with those
// fields at their reset values; it must still read, repair and write.
TYPED_TEST(SettingsRecord, EveryTruncationOfTheRecordIsCorruptOrReadsAsPartial)
{
    using Record = TypeParam;
    FixtureReferences references;
    Record stored(kMemBaseObject, kCreateObjectFromNonMainThread);
    FillSample(stored);
    PrefixedRecord<Record> prefixed{stored};
    const char* className = Record::GetClassStringStatic();

    struct Layout
    {
        const char* what;
        bool mustReportCorrupt;
        TypeTree tree{kMemTypeTree};
        dynamic_array<uint8_t> bytes{kMemSerialization};
    };
    Layout layouts[2] = {{"own layout", true}, {"changed layout", false}};
    BuildRecord(stored, className, layouts[0].tree, layouts[0].bytes);
    BuildRecord(prefixed, className, layouts[1].tree, layouts[1].bytes);

    ReportCapture log;
    for (const Layout& layout : layouts)
    {
        for (uint64_t size = 0; size < layout.bytes.size(); ++size)
        {
            dynamic_array<uint8_t> cut(kMemSerialization);
            cut.assign(layout.bytes.begin(), layout.bytes.begin() + size);
            SerializedFileWriter writer{SerializedFileWriter::Settings()};
            writer.AddObject(1, Record::kClassID, layout.tree, cut);
            Record read(kMemBaseObject, kCreateObjectFromNonMainThread);
            bool clean = ReadObjectFromFileBytes(WrittenFile(writer), read);
            if (layout.mustReportCorrupt)
            {
                EXPECT_FALSE(clean) << layout.what << " " << size;
            }
            read.CheckConsistency();
            EXPECT_FALSE(WrittenBytes(read).empty());
        }
    }
}
} // namespace
