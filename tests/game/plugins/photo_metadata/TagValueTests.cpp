// Typed tag values: the class the factory picks for an entry, and the
// directory record each value builds back.
#include <gtest/gtest.h>

#include "game/plugins/photo_metadata/EnumTagValue.h"
#include "game/plugins/photo_metadata/TagValueFactory.h"
#include "game/plugins/photo_metadata/TagValues.h"
#include "platform/pravik/Cast.h"
#include "tests/game/plugins/photo_metadata/PhotoTestSupport.h"

namespace TagValueTests
{
// An enumeration of a width no record takes.
enum class WideCode : int32_t
{
    One = 1
};
PRAVIK_ENUM(WideCode);
PRAVIK_DEFINE_ENUM(WideCode, {.name = "WideCode", .enumBase = &pravik::ClassOf<int32_t>});

namespace
{
using namespace game;
using photo_test::Bytes;
using photo_test::Managed;
using photo_test::Native;
using photo_test::Raises;

// `type` is the TIFF field type, such as 2 for text, 3 for 16-bit values and 5 for rationals.
// `count` is in units of that type, not in bytes: two 16-bit values have a count of 2 and four
// bytes of data.
struct Expected
{
    uint16_t tag, type;
    uint32_t count;
    Bytes data;
};

void ExpectRecord(TagValue* value, const Expected& e, const char* what)
{
    IfdEntryRecord r = value->get_EntryRecord();
    EXPECT_EQ(r.tagNumber, e.tag) << what;
    EXPECT_EQ(r.type, e.type) << what;
    EXPECT_EQ(r.count, e.count) << what;
    EXPECT_EQ(Native(r.data), e.data) << what;
}

// An id is the group times 100000 plus the tag number, so 236867 is tag 36867 of group 2. The cast
// also allows ids for which the enumeration has no name.
TagId Id(int32_t id)
{
    return static_cast<TagId>(id);
}

TEST(TagValues, EachValueBuildsItsDirectoryRecord)
{
    auto* date = pravik::New<DateTimeTagValue>(Id(236867), System::DateTime::New(2024, 5, 6, 7, 8, 9));
    // Nineteen characters and the closing zero give the count of 20 expected below.
    Bytes dateText = {'2', '0', '2', '4', ':', '0', '5', ':', '0', '6',
                      ' ', '0', '7', ':', '0', '8', ':', '0', '9', 0};
    struct Row
    {
        const char* what;
        // Built directly from a typed value, without the factory, so a failing row points at the
        // value's class and not at the choice of class.
        TagValue* value;
        // Numbers are expected low byte first: 0x1234 gives 34 12. Rationals are reduced, so 2/250
        // is stored as 1/125 and -2/6 as -1/3. Plain text counts its closing zero, while a user
        // comment has an eight-byte code in front and no zero behind, which makes 10 bytes for
        // "hi". ExifVersion keeps its digits as characters, with a space filling up "010", but
        // GPSVersionID stores them as the numbers 2, 2, 0, 0.
        Expected expected;
    } rows[] = {
        {"text",
         pravik::New<TextTagValue>(Id(100271), System::String::New("ABC")),
         {271, 2, 4, {0x41, 0x42, 0x43, 0}}},
        {"UTF-8 text counts bytes",
         pravik::New<TextTagValue>(Id(100271), System::String::New("\xc3\xa9")),
         {271, 2, 3, {0xC3, 0xA9, 0}}},
        {"date", date, {36867, 2, 20, dateText}},
        {"ExifVersion",
         pravik::New<VersionTagValue>(Id(236864), System::String::New("0220")),
         {36864, 7, 4, {'0', '2', '2', '0'}}},
        {"GPSVersionID",
         pravik::New<VersionTagValue>(Id(300000), System::String::New("2200")),
         {0, 7, 4, {2, 2, 0, 0}}},
        {"short version",
         pravik::New<VersionTagValue>(Id(240960), System::String::New("010")),
         {40960, 7, 4, {'0', '1', '0', ' '}}},
        {"orientation",
         pravik::New<EnumTagValue<ExifOrientation>>(Id(100274), ExifOrientation::Rotate90),
         {274, 3, 1, {6, 0}}},
        {"thumbnail compression",
         pravik::New<EnumTagValue<ExifCompression>>(Id(500259), ExifCompression::Jpeg),
         {259, 3, 1, {6, 0}}},
        {"16-bit code above 255",
         pravik::New<EnumTagValue<ExifLightSource>>(Id(237384), static_cast<ExifLightSource>(0x1234)),
         {37384, 3, 1, {0x34, 0x12}}},
        {"latitude reference",
         pravik::New<EnumTagValue<GpsLatitudeRef>>(Id(300001), GpsLatitudeRef::South),
         {1, 2, 2, {83, 0}}},
        {"destination latitude reference",
         pravik::New<EnumTagValue<GpsLatitudeRef>>(Id(300019), GpsLatitudeRef::North),
         {19, 2, 2, {'N', 0}}},
        {"altitude reference",
         pravik::New<EnumTagValue<GpsAltitudeRef>>(Id(300005), GpsAltitudeRef::BelowSeaLevel),
         {5, 1, 1, {1}}},
        {"file source",
         pravik::New<EnumTagValue<ExifFileSource>>(Id(241728), ExifFileSource::DigitalStillCamera, true),
         {41728, 7, 1, {3}}},
        {"rational",
         pravik::New<URationalTagValue>(Id(233434), 2u, 250u),
         {33434, 5, 1, {1, 0, 0, 0, 125, 0, 0, 0}}},
        {"signed rational",
         pravik::New<SRationalTagValue>(Id(237380), -2, 6),
         {37380, 10, 1, {0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}}},
        {"shorts",
         pravik::New<UShortArrayTagValue>(Id(100258), pravik::Array<uint16_t>::New({8, 0x102})),
         {258, 3, 2, {8, 0, 2, 1}}},
        {"comment",
         pravik::New<EncodedTextTagValue>(Id(237510), System::String::New("hi"),
                                          System::Text::Encoding::get_UTF8()),
         {37510, 7, 10, {'A', 'S', 'C', 'I', 'I', 0, 0, 0, 'h', 'i'}}},
        {"comment without encoding",
         pravik::New<EncodedTextTagValue>(Id(237510), System::String::New("hi"), nullptr),
         {37510, 7, 10, {0, 0, 0, 0, 0, 0, 0, 0, 'h', 'i'}}},
    };
    for (const Row& row : rows)
        ExpectRecord(row.value, row.expected, row.what);
    // GPSVersionID turns its characters into numeric bytes, and a dot has no such number. The text
    // has the usual four characters, so it is the dot and not the length that gets refused.
    EXPECT_TRUE(Raises<System::FormatException>(
        [] { pravik::New<VersionTagValue>(Id(300000), System::String::New("2.20"))->get_EntryRecord(); }));
}

TEST(TagValues, TheFactoryPicksTheTagsOwnClassThenTheType)
{
    Endianness orders[] = {Endianness::Little, Endianness::Big};
    for (Endianness order : orders)
    {
        // FileSource's byte is the first of the field in either order.
        TagValue* source = TagValueFactory::Create(41728, 7, 1, Managed({3, 0, 0, 0}), order, TagGroup::Exif);
        auto* e = pravik::As<EnumTagValue<ExifFileSource>>(source);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(static_cast<int>(e->Get()), 3);
        // The flag goes with field type 7: it is set for an entry read with that type, and a value
        // built with it writes type 7 back.
        EXPECT_TRUE(e->get_Flag());
    }
    // In big-endian order the first two bytes, 0 and 6, make 6; read the other way round they
    // would make 1536. The last two bytes merely fill the four-byte field.
    TagValue* orientation =
        TagValueFactory::Create(274, 3, 1, Managed({0, 6, 0, 0}), Endianness::Big, TagGroup::Image);
    EXPECT_EQ(orientation->get_TagId(), TagId::Orientation);
    EXPECT_EQ(pravik::Unbox<uint16_t>(orientation->get_Value()), 6) << "the game reads it as a 16-bit value";

    // Tag 258 gets no class of its own here, so type 3 with a count of 2 leads to the array class.
    // The bytes 1, 0, 2, 0 are the values 1 and 2 in little-endian order.
    auto* shorts = pravik::As<UShortArrayTagValue>(
        TagValueFactory::Create(258, 3, 2, Managed({1, 0, 2, 0}), Endianness::Little, TagGroup::Image));
    ASSERT_NE(shorts, nullptr);
    EXPECT_EQ(shorts->ToString()->ToUtf8(), "[1 2]");
    auto* bytes = pravik::As<ByteArrayTagValue>(
        TagValueFactory::Create(700, 1, 2, Managed({7, 8, 9, 9}), Endianness::Little, TagGroup::Image));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(Native(bytes->Get()), Bytes({7, 8})) << "the field's padding is not part of the value";

    // One tag number stands for three shapes, and the entry's count alone tells them apart: two
    // numbers for a point, three for a circle and four for a rectangle.
    struct Area
    {
        uint32_t count;
        pravik::ClassInfo* klass;
    } areas[] = {{2, pravik::ClassOf<SubjectPointTagValue>()},
                 {3, pravik::ClassOf<SubjectCircleTagValue>()},
                 {4, pravik::ClassOf<SubjectRectangleTagValue>()}};
    for (const Area& a : areas)
    {
        // The same eight bytes are passed for all three counts, so the class picked cannot depend
        // on the data. With a count of 2 just the first four bytes belong to the value.
        TagValue* v = TagValueFactory::Create(37396, 3, a.count, Managed({1, 0, 2, 0, 3, 0, 4, 0}),
                                              Endianness::Little, TagGroup::Exif);
        EXPECT_EQ(v->GetClass(), a.klass) << a.count;
    }
    // The entry itself is well formed, one 32-bit float holding 1.0. It is the field type, 11,
    // that the factory does not take for this tag.
    EXPECT_TRUE(Raises<System::ArgumentException>(
        [] {
            TagValueFactory::Create(33434, 11, 1, Managed({0, 0, 0x80, 0x3F}), Endianness::Little,
                                    TagGroup::Exif);
        }));
    // Spaces with the colons in their usual places are how Exif writes an unknown date. The
    // factory raises an exception for it instead of returning a default date, so whoever reads
    // entries has to handle that.
    Bytes blank(20, ' ');
    blank[4] = blank[7] = blank[13] = blank[16] = ':';
    blank[19] = 0;
    EXPECT_TRUE(Raises<System::FormatException>(
        [&] { TagValueFactory::Create(306, 2, 20, Managed(blank), Endianness::Little, TagGroup::Image); }));
    auto* gpsDate = pravik::As<DateTimeTagValue>(
        TagValueFactory::Create(29, 2, 11, Managed({'2', '0', '2', '4', ':', '0', '5', ':', '0', '6', 0}),
                                Endianness::Big, TagGroup::Gps));
    ASSERT_NE(gpsDate, nullptr);
    // Ten characters and the closing zero. Writing the full form with a time would give 20 and
    // change the entry.
    EXPECT_EQ(gpsDate->get_EntryRecord().count, 11u) << "a date-only value writes back as it was read";
}

TEST(TagValues, UserCommentsSelectTheirEncodingByTheirCode)
{
    using System::Text::Encoding;
    Encoding* jis = Encoding::GetEncoding(System::String::New("shift_jis"));
    System::String* japanese = System::String::New("\xe5\x86\x99\xe7\x9c\x9f"); // "photo"
    // A null encoding stands for a comment whose code names none, and it has to come back as null.
    struct Case
    {
        Encoding* encoding;
        System::String* text;
    } cases[] = {{Encoding::get_UTF8(), System::String::New("plain")},
                 {Encoding::get_Unicode(), System::String::New("wide \xc3\xa9")},
                 {jis, japanese},
                 {nullptr, System::String::New("unnamed")}};
    for (const Case& c : cases)
    {
        auto* written = pravik::New<EncodedTextTagValue>(Id(237510), c.text, c.encoding);
        IfdEntryRecord r = written->get_EntryRecord();
        Bytes data = Native(r.data);
        // Two bytes are needed for a whole terminator in UTF-16; in the other encodings they are
        // two zeros in a row. None of them may show up in the text read back.
        data.insert(data.end(), {0, 0}); // a terminator after the text
        auto* read = pravik::As<EncodedTextTagValue>(TagValueFactory::Create(
            37510, 7, static_cast<uint32_t>(data.size()), Managed(data), Endianness::Little, TagGroup::Exif));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->get_TagId(), Id(237510));
        EXPECT_EQ(read->Get()->ToUtf8(), c.text->ToUtf8());
        // The pointers are compared, so reading has to yield the same encoding object that was
        // used for writing, not just an equivalent one.
        EXPECT_EQ(read->get_Encoding(), c.encoding);
        // Compared with the record as it was before the zeros were added: the terminator is
        // dropped on reading and not written again.
        EXPECT_EQ(Native(read->get_EntryRecord().data), Native(r.data)) << "the code maps back to itself";
    }
}

TEST(EnumTagValue, TheUntypedSetterTakesOnlyCodesOfItsOwnWidth)
{
    auto* flash = pravik::New<EnumTagValue<ExifFlash>>(Id(237385), ExifFlash::Fired);
    EXPECT_FALSE(flash->get_Flag());
    flash->set_Value(pravik::Box(uint16_t{9}));
    EXPECT_EQ(flash->Get(), ExifFlash::OnFired);
    flash->set_Value(pravik::Box(ExifLightSource::Shade)) /* another enum of the same width */;
    EXPECT_EQ(static_cast<int>(flash->Get()), 11);
    // One byte is too narrow for this 16-bit enumeration. The next case has the right width but is
    // signed, and it is refused as well, so the boxed value must match in sign too.
    EXPECT_TRUE(Raises<System::InvalidCastException>([&] { flash->set_Value(pravik::Box(uint8_t{1})); }));
    EXPECT_TRUE(Raises<System::InvalidCastException>([&] { flash->set_Value(pravik::Box(int16_t{1})); }));
    // Null raises a different exception from a value of the wrong type, and callers that catch one
    // will not catch the other.
    EXPECT_TRUE(Raises<System::NullReferenceException>([&] { flash->set_Value(nullptr); }));
    EXPECT_EQ(static_cast<int>(flash->Get()), 11) << "a refused value keeps the old one";
    // 11 came in through the other enumeration. The setter checks the type of the value but not
    // whether this enumeration has a member for it.
    EXPECT_EQ(flash->ToString()->ToUtf8(), "11") << "a code no member names prints as its number";
    EXPECT_EQ(pravik::New<EnumTagValue<ExifOrientation>>(Id(100274), ExifOrientation::Rotate90)
                  ->ToString()
                  ->ToUtf8(),
              "Rotate90");

    auto* a = pravik::New<EnumTagValue<ExifOrientation>>(Id(100274), ExifOrientation::Rotate90);
    IfdEntryRecord first = a->get_EntryRecord(), second = a->get_EntryRecord();
    // Two calls return separate arrays with equal contents, so changing the data of one record
    // cannot alter another.
    EXPECT_NE(first.data, second.data);
    EXPECT_EQ(Native(first.data), Native(second.data));
    // Creating the value succeeds even with a four-byte enumeration. The unsuitable width comes to
    // light when the record is built.
    auto* wide = pravik::New<EnumTagValue<WideCode>>(Id(100700), WideCode::One);
    EXPECT_TRUE(Raises<UnknownEnumTypeError>([&] { wide->get_EntryRecord(); }));
}

TEST(TagIds, IdsSplitIntoGroupAndNumberAndHaveNames)
{
    EXPECT_EQ(TagIds::Number(Id(237385)), 37385);
    EXPECT_EQ(TagIds::GroupOf(Id(237385)), TagGroup::Exif);
    EXPECT_EQ(TagIds::Name(Id(100274))->ToUtf8(), "Orientation");
    // The number 274 is shared with the main image's Orientation, yet the name differs because the
    // group is part of the id.
    EXPECT_EQ(TagIds::QualifiedName(Id(500274))->ToUtf8(), "Thumbnail.ThumbnailOrientation (274)");
    // Group 7 has no name, so nothing stands before the dot. The number is still split off as
    // 700001 - 700000 = 1.
    EXPECT_EQ(TagIds::QualifiedName(Id(700001))->ToUtf8(), ".Unknown (1)");
    auto* raw = pravik::New<RawTagValue>(Id(240000), pravik::Array<uint8_t>::New(0u));
    EXPECT_EQ(raw->ToString()->ToUtf8(), "[]");
    EXPECT_EQ(pravik::New<RawTagValue>(Id(240000), Managed({1, 2, 3}))->ToString()->ToUtf8(), "[1 2 3]");
    // A name that has been set takes the place of the one derived from the id.
    raw->set_Name(System::String::New("mine"));
    EXPECT_EQ(raw->get_Name()->ToUtf8(), "mine");
    // A raw value holds a byte array, and the untyped setter refuses a string instead of
    // converting it.
    EXPECT_TRUE(Raises<System::InvalidCastException>([&] { raw->set_Value(System::String::New("x")); }));
}

} // namespace
} // namespace TagValueTests
