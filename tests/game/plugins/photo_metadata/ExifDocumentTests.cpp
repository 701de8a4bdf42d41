// Reading a photo's EXIF directories into the property table and writing
// them back: the tables survive the round trip in either byte order, and an
// independent reader (libexif) reads what the writer saves.
#include <gtest/gtest.h>

#include <libexif/exif-data.h>

#include <cstdio>
#include <map>
#include <string>

#include "game/plugins/photo_metadata/EnumTagValue.h"
#include "game/plugins/photo_metadata/ExifDocument.h"
#include "game/plugins/photo_metadata/MetadataErrors.h"
#include "game/plugins/photo_metadata/TagValues.h"
#include "platform/pravik/io/File.h"
#include "tests/game/plugins/photo_metadata/PhotoTestSupport.h"

namespace ExifDocumentTests
{
namespace
{
using namespace game;
using photo_fixtures::Entries;
using photo_fixtures::ExifLayout;
using photo_test::Bytes;
using photo_test::Native;
using photo_test::Raises;
using photo_test::StreamOver;

// A small JPEG without a JFIF segment, to be embedded in the EXIF block. The tests compare it byte
// for byte with what is extracted, so repeated calls have to give the same picture; the size and
// seed are fixed for that.
Bytes Thumbnail()
{
    photo_fixtures::JpegOptions o;
    o.width = 8;
    o.height = 8;
    o.seed = 7;
    o.jfif = false;
    return photo_fixtures::EncodeJpeg(o);
}

// Wraps the layout's EXIF block in a complete JPEG. With jfif set, an APP0 segment is written as
// well, so the reader has to find the EXIF block among other segments.
Bytes Photo(const ExifLayout& layout, bool jfif = true)
{
    Bytes payload = photo_fixtures::BuildExifPayload(layout);
    photo_fixtures::JpegOptions o;
    o.width = 32;
    o.height = 24;
    o.jfif = jfif;
    // The options hold only the address of the payload, so the local must stay alive until
    // EncodeJpeg has returned.
    o.app1 = &payload;
    return photo_fixtures::EncodeJpeg(o);
}

ExifDocument* ReadOf(const Bytes& photo)
{
    return ExifDocument::Read(StreamOver(photo));
}

// Each value by its id: class, record type, count and data bytes.
std::map<int32_t, std::string> Table(ExifDocument* d)
{
    // The ordered map makes the comparison independent of the order in which the property table
    // lists its values, which may differ between a document as read and one that was edited or
    // saved.
    std::map<int32_t, std::string> table;
    for (auto pair : *d->properties)
    {
        // The record's data must not depend on the byte order of the file it came from. Only then
        // can the tables of a little-endian and a big-endian photo be compared as equal strings.
        IfdEntryRecord r = pair.value->get_EntryRecord();
        std::string row = std::string(pair.value->GetClass()->decl.name) + " " + std::to_string(r.type) +
                          " " + std::to_string(r.count) + ":";
        for (uint8_t b : Native(r.data))
            row += " " + std::to_string(b);
        table[static_cast<int32_t>(pair.key)] = row;
    }
    return table;
}

// The segment has to be rebuilt before the JPEG is written out, since ToBytes emits the segments
// as they stand and a changed property table reaches them only through BuildExifSegment.
Bytes Saved(ExifDocument* d)
{
    d->BuildExifSegment(true);
    return Native(d->jpeg->ToBytes());
}

// Holds libexif's own parse of a saved photo, so that a mistake shared by the reader and the
// writer under test can't hide in a round trip. The object owns the parsed data and releases it on
// destruction.
struct LibExif
{
    explicit LibExif(const Bytes& photo)
        : data(exif_data_new_from_data(photo.data(), static_cast<unsigned>(photo.size())))
    {
    }
    ~LibExif() { exif_data_unref(data); }
    // Gives -1 for a tag that isn't there, which no 16-bit value can equal. libexif keeps an
    // entry's bytes in the order of the file, so the file's order has to be passed along to decode
    // them.
    int Short(ExifIfd ifd, ExifTag tag) const
    {
        ExifEntry* e = exif_content_get_entry(data->ifd[ifd], tag);
        return e ? exif_get_short(e->data, exif_data_get_byte_order(data)) : -1;
    }
    std::string Text(ExifIfd ifd, ExifTag tag) const
    {
        ExifEntry* e = exif_content_get_entry(data->ifd[ifd], tag);
        // The stored size counts the terminating NUL, which is dropped here. The test for zero
        // keeps an empty entry from wrapping the unsigned size around to a huge length.
        return e ? std::string(reinterpret_cast<const char*>(e->data), e->size > 0 ? e->size - 1 : 0) : "";
    }
    ExifData* data;
};

// Checks the same photo in three steps: the reader's view of the fixture, a save that is read
// again, and libexif's view of the saved bytes. The layout fills all the directories, so the
// thumbnail, the GPS values and the interoperability index must each survive the save.
TEST(ExifDocument, ABigEndianPhotoGivesItsOrientationAndThumbnailAndSavesThemBack)
{
    Bytes thumb = Thumbnail();
    ExifLayout layout = photo_fixtures::FullLayout(true, thumb);
    Bytes photo = Photo(layout);
    ExifDocument* d = ReadOf(photo);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->byteOrder, Endianness::Big);
    TagValue* orientation = d->get_Item(TagId::Orientation);
    EXPECT_EQ(pravik::Unbox<uint16_t>(orientation->get_Value()), 6);
    ASSERT_NE(d->thumbnail, nullptr);
    EXPECT_EQ(Native(d->thumbnail->ToBytes()), thumb);
    EXPECT_GT(d->makerNoteOffset, 0u);
    // Looking up a tag the photo lacks raises instead of giving null, so callers have to ask
    // ContainsKey first when a tag is optional.
    EXPECT_TRUE(Raises<System::Collections::Generic::KeyNotFoundException>(
        [&] { d->get_Item(TagId::GPSDestDistance); }));

    Bytes saved = Saved(d);
    ExifDocument* again = ReadOf(saved);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Table(again), Table(d));
    ASSERT_NE(again->thumbnail, nullptr);
    EXPECT_EQ(Native(again->thumbnail->ToBytes()), thumb);

    LibExif independent(saved);
    ASSERT_NE(independent.data, nullptr);
    EXPECT_EQ(exif_data_get_byte_order(independent.data), EXIF_BYTE_ORDER_MOTOROLA);
    EXPECT_EQ(independent.Short(EXIF_IFD_0, EXIF_TAG_ORIENTATION), 6);
    EXPECT_EQ(independent.Text(EXIF_IFD_0, EXIF_TAG_MODEL), "Fixture Camera 3");
    EXPECT_EQ(independent.Short(EXIF_IFD_EXIF, EXIF_TAG_ISO_SPEED_RATINGS), 200);
    // libexif defines its GPS tags as plain macros and not as members of ExifTag, hence the cast.
    EXPECT_EQ(independent.Text(EXIF_IFD_GPS, static_cast<ExifTag>(EXIF_TAG_GPS_MAP_DATUM)), "WGS-84");
    EXPECT_EQ(independent.Text(EXIF_IFD_INTEROPERABILITY, EXIF_TAG_INTEROPERABILITY_INDEX), "R98");
    EXPECT_EQ(Bytes(independent.data->data, independent.data->data + independent.data->size), thumb);
}

TEST(ExifDocument, LittleAndBigEndianFilesWithTheSameTagsGiveEqualTables)
{
    Bytes thumb = Thumbnail();
    ExifDocument* little = ReadOf(Photo(photo_fixtures::FullLayout(false, thumb)));
    ExifDocument* big = ReadOf(Photo(photo_fixtures::FullLayout(true, thumb)));
    ASSERT_NE(little, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(little->byteOrder, Endianness::Little);
    EXPECT_GT(little->properties->get_Count(), 70);
    EXPECT_EQ(Table(little), Table(big));
    // An id is the directory's base plus the tag number: 300002 is tag 2 of the GPS directory
    // (base 300000), and 237510 below is tag 37510 of the EXIF directory (base 200000). The base
    // keeps equal tag numbers in different directories apart.
    auto* latitude = pravik::As<GpsCoordinateTagValue>(little->get_Item(static_cast<TagId>(300002)));
    ASSERT_NE(latitude, nullptr);
    // 51 degrees, 30 minutes and 12.34 seconds make 51 + 0.5 + 0.003428 = 51.503428. The tolerance
    // of 1e-4 is far wider than the rounding of a float of that size.
    EXPECT_NEAR(latitude->ToFloat(), 51.0f + 30.0f / 60 + 12.34f / 3600, 1e-4);
    auto* comment = pravik::As<EncodedTextTagValue>(little->get_Item(static_cast<TagId>(237510)));
    ASSERT_NE(comment, nullptr);
    EXPECT_EQ(comment->Get()->ToUtf8(), "a comment of the fixture");
}

// Covers photos with and without a JFIF segment, because the place of the new EXIF segment depends
// on it. The document must be usable straight away: empty table, big-endian order and a segment
// waiting to be filled.
TEST(ExifDocument, APhotoWithoutExifGetsAnEmptySegmentAfterItsLastApp0)
{
    for (bool jfif : {true, false})
    {
        photo_fixtures::JpegOptions o;
        o.jfif = jfif;
        Bytes photo = photo_fixtures::EncodeJpeg(o);
        ExifDocument* d = ReadOf(photo);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->properties->get_Count(), 0);
        EXPECT_EQ(d->byteOrder, Endianness::Big);
        int32_t at = d->jpeg->segments->IndexOf(d->exifSegment);
        // With an APP0 at index 1 the new segment goes to 2, right behind it. Without one it goes
        // to 1, as index 0 belongs to the marker that opens the file.
        EXPECT_EQ(at, jfif ? 2 : 1);
        EXPECT_EQ(d->exifSegment->marker, JpegMarker::App1);
        // An empty table has no directory to write, so the build raises. It must do so before it
        // touches the payload, or the document would be left with half a block.
        EXPECT_TRUE(Raises<EmptyImageDirectoryError>([&] { d->BuildExifSegment(true); }));
        EXPECT_EQ(d->exifSegment->payload->Length(), 0u) << "a failed build leaves the payload";
        // Given an orientation, it saves a whole EXIF block.
        d->set_Item(TagId::Orientation, pravik::New<EnumTagValue<ExifOrientation>>(
                                            TagId::Orientation, ExifOrientation::Rotate180));
        LibExif independent(Saved(d));
        // Rotate180 is stored as 3, the number the EXIF standard gives to that orientation.
        EXPECT_EQ(independent.Short(EXIF_IFD_0, EXIF_TAG_ORIENTATION), 3);
    }
}

// The two overloads treat the same junk differently. A caller with a stream must test for null,
// while a caller with a path gets a document with an empty table and can't tell from the pointer
// that the file was no JPEG.
TEST(ExifDocument, ReadingNonJpegDataGivesNullFromAStreamAndADocumentFromAFile)
{
    Bytes junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'h', 'o', 't', 'o'};
    EXPECT_EQ(ReadOf(junk), nullptr);
    std::string path = photo_test::TempPath("junk.jpg");
    photo_fixtures::WriteFile(path, junk);
    ExifDocument* d = ExifDocument::Read(System::String::New(path));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->properties->get_Count(), 0);
    std::remove(path.c_str());
}

// A directory entry has a value field of four bytes, which holds either the value or its offset.
// The pairs sit on both sides of that limit: "abc" with its NUL takes 4 bytes and "abcd" takes 5,
// just as the raw values have 4 and 5.
TEST(ExifDocument, ValuesOfUpToFourBytesComeFromTheEntryAndLongerOnesFromTheirOffset)
{
    Entries m(false);
    ExifLayout layout;
    layout.ifd0 = {m.Ascii(271, "abc"), m.Ascii(272, "abcd"), m.Raw(700, 1, 4, {1, 2, 3, 4}),
                   m.Raw(701, 1, 5, {1, 2, 3, 4, 5}), m.Short(274, 8)};
    ExifDocument* d = ReadOf(Photo(layout));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->get_Item(TagId::Make)->ToString()->ToUtf8(), "abc");
    EXPECT_EQ(d->get_Item(TagId::Model)->ToString()->ToUtf8(), "abcd");
    EXPECT_EQ(d->get_Item(static_cast<TagId>(100700))->ToString()->ToUtf8(), "[1 2 3 4]");
    EXPECT_EQ(d->get_Item(static_cast<TagId>(100701))->ToString()->ToUtf8(), "[1 2 3 4 5]");
    EXPECT_EQ(d->thumbnail, nullptr);
}

// Tags 273 and 279 give the position and length of uncompressed strips, not of an embedded JPEG.
// The thumbnail stays null, but the entries remain in the table under the base of the thumbnail
// directory, as 500273 shows.
TEST(ExifDocument, AThumbnailStoredAsStripsIsNotExtracted)
{
    Entries m(true);
    ExifLayout layout;
    layout.bigEndian = true;
    layout.ifd0 = {m.Short(274, 1)};
    layout.ifd1 = {m.Long(273, 8), m.Long(279, 20)};
    ExifDocument* d = ReadOf(Photo(layout));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->thumbnail, nullptr);
    EXPECT_TRUE(d->properties->ContainsKey(static_cast<TagId>(500273)));
}

// The payload with the u32 at TIFF offset `at` replaced.
Bytes Patched(Bytes payload, size_t at, uint32_t value, bool big)
{
    // The 6 skips the "Exif" identifier and its two zero bytes, since TIFF offsets count from the
    // header behind it. The value 26 becomes 1A 00 00 00 in little-endian order and 00 00 00 1A in
    // big-endian order.
    for (int i = 0; i < 4; ++i)
        payload[6 + at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (big ? 8 * (3 - i) : 8 * i));
    return payload;
}

// A damaged or hostile chain of directories may form a circle. The reader has to stop at a
// directory it has already visited and still keep what it read until then.
TEST(ExifDocument, ADirectoryChainThatComesBackEnds)
{
    Entries m(false);
    ExifLayout layout;
    layout.ifd0 = {m.Short(274, 6)};
    layout.ifd1 = {m.Short(259, 6)};
    Bytes payload = photo_fixtures::BuildExifPayload(layout);
    // IFD0 at 8 holds one entry: its next field at 8 + 2 + 12 points to IFD1
    // at 26, whose next field (26 + 2 + 12) is pointed back at IFD0 or at itself.
    for (uint32_t back : {8u, 26u})
    {
        // 26 + 14 = 40 is the next field of IFD1. Writing 8 there makes a circle over both
        // directories, writing 26 makes IFD1 its own successor.
        Bytes looped = Patched(payload, 26 + 14, back, false);
        photo_fixtures::JpegOptions o;
        o.app1 = &looped;
        ExifDocument* d = ReadOf(photo_fixtures::EncodeJpeg(o));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(pravik::Unbox<uint16_t>(d->get_Item(TagId::Orientation)->get_Value()), 6);
        EXPECT_TRUE(d->properties->ContainsKey(TagId::ThumbnailCompression));
        // One value from each directory. A second visit must not add or replace anything.
        EXPECT_EQ(d->properties->get_Count(), 2);
    }
}

// An entry that can't be turned into a value must cost only itself. Those behind it, such as the
// maker's name at the end, still have to be read.
TEST(ExifDocument, EntriesNoValueClassTakesAreLeftOutAndTheRestIsKept)
{
    Entries m(true);
    ExifLayout layout;
    layout.bigEndian = true;
    // Nineteen spaces and a NUL fill the 20 bytes of an EXIF date, so the size is right and only
    // the content can't be parsed.
    Bytes blank(20, ' ');
    blank[19] = 0;
    layout.ifd0 = {m.Short(274, 6), m.Short(274, 3) /* a repeat: the first wins */,
                   m.Raw(282, 11, 1, {0x3F, 0x80, 0, 0}) /* FLOAT */,
                   m.Raw(306, 2, 20, blank) /* blank date */, m.Ascii(271, "kept")};
    ExifDocument* d = ReadOf(Photo(layout));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(pravik::Unbox<uint16_t>(d->get_Item(TagId::Orientation)->get_Value()), 6);
    EXPECT_EQ(d->get_Item(TagId::Make)->ToString()->ToUtf8(), "kept");
    EXPECT_FALSE(d->properties->ContainsKey(TagId::XResolution));
    EXPECT_FALSE(d->properties->ContainsKey(TagId::DateTime));
    // Five entries went in; the repeat, the FLOAT and the blank date drop out, which leaves the
    // orientation and the make.
    EXPECT_EQ(d->properties->get_Count(), 2);
}

// Whether a pointer tag is written depends on the values present at the time of the save, not on
// the pointer the photo had when it was read. The first half empties a directory, the second
// starts one.
TEST(ExifDocument, PointersFollowTheirDirectories)
{
    Bytes thumb = Thumbnail();
    ExifDocument* d = ReadOf(Photo(photo_fixtures::FullLayout(false, thumb)));
    ASSERT_NE(d, nullptr);
    // The ids are gathered first and removed in a second loop, so the table isn't changed while it
    // is being enumerated.
    std::vector<TagId> gps;
    for (auto pair : *d->properties)
        if (pair.value->get_Group() == TagGroup::Gps)
            gps.push_back(pair.key);
    for (TagId id : gps)
        d->properties->Remove(id);
    Bytes saved = Saved(d);
    ExifDocument* again = ReadOf(saved);
    EXPECT_FALSE(again->properties->ContainsKey(TagId::GPSIFDPointer)) << "no GPS values, no GPS pointer";
    EXPECT_TRUE(again->properties->ContainsKey(TagId::ExifIFDPointer));
    LibExif independent(saved);
    EXPECT_EQ(independent.data->ifd[EXIF_IFD_GPS]->count, 0u);

    // One EXIF value added to a photo without an EXIF directory brings the pointer.
    Entries m(false);
    ExifLayout bare;
    bare.ifd0 = {m.Short(274, 1)};
    ExifDocument* plain = ReadOf(Photo(bare));
    plain->set_Item(TagId::ExposureProgram, pravik::New<EnumTagValue<ExifExposureProgram>>(
                                                TagId::ExposureProgram, ExifExposureProgram::Manual));
    ExifDocument* grown = ReadOf(Saved(plain));
    EXPECT_TRUE(grown->properties->ContainsKey(TagId::ExifIFDPointer));
    // Manual is stored as 1 and comes back as a plain 16-bit value.
    EXPECT_EQ(pravik::Unbox<uint16_t>(grown->get_Item(TagId::ExposureProgram)->get_Value()), 1);
}

// The tag numbers of the directory at TIFF offset `at`, in file order.
std::vector<uint16_t> TagsAt(const Bytes& payload, uint32_t at, bool big)
{
    // Assembles two bytes in the order asked for, without using the converter the library itself
    // relies on: 01 12 is 0x0112 in big-endian order and 0x1201 in little-endian order.
    auto u16 = [&](size_t p)
    {
        return static_cast<uint16_t>(big ? (payload[p] << 8) | payload[p + 1]
                                         : payload[p] | (payload[p + 1] << 8));
    };
    std::vector<uint16_t> tags;
    // A directory starts with a 16-bit count, followed by entries of 12 bytes that each begin with
    // their tag. For offset 8 the count is at payload index 14, and the tags are at 16, 28, 40 and
    // so on.
    size_t base = 6 + at;
    for (uint16_t i = 0; i < u16(base); ++i)
        tags.push_back(u16(base + 2 + 12 * i));
    return tags;
}

// Looks at the raw payload instead of reading it back, because a reader that accepts any order of
// entries would not notice a directory that breaks the ascending order TIFF asks for.
TEST(ExifDocument, TheWriterLaysOutEntriesInTagOrderInTheDocumentsByteOrder)
{
    Entries m(true);
    ExifLayout layout;
    layout.bigEndian = true;
    // The entries are deliberately out of order, and 0x01020304 and 0x0102 have distinct bytes so
    // that a wrong swap shows.
    layout.ifd0 = {m.Short(296, 2), m.Shorts(258, {8, 0x0102}), m.Short(274, 6), m.Long(256, 0x01020304)};
    ExifDocument* d = ReadOf(Photo(layout));
    ASSERT_NE(d, nullptr);
    d->BuildExifSegment(true);
    Bytes payload = Native(d->exifSegment->payload);
    // Keeps the iterator range of the next check within the payload.
    ASSERT_GE(payload.size(), 14u);
    EXPECT_EQ(Bytes(payload.begin(), payload.begin() + 14),
              Bytes({'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8}));
    EXPECT_EQ(TagsAt(payload, 8, true), std::vector<uint16_t>({256, 258, 274, 296}));
    // 256 LONG, then 258 SHORT x2 inline, each element big-endian.
    EXPECT_EQ(Bytes(payload.begin() + 6 + 10 + 8, payload.begin() + 6 + 10 + 12), Bytes({1, 2, 3, 4}));
    // The second entry is at TIFF offset 8 + 2 + 12 = 22 and its value field 8 bytes further on.
    // Swapping the field as one 32-bit unit instead of two 16-bit elements would give 1, 2, 0, 8.
    EXPECT_EQ(Bytes(payload.begin() + 6 + 22 + 8, payload.begin() + 6 + 22 + 12), Bytes({0, 8, 1, 2}));
    // IFD0's next field points to an IFD1 that is there, empty, without a thumbnail.
    size_t next = 6 + 8 + 2 + 12 * 4;
    // The next field follows the four entries, at payload index 6 + 8 + 2 + 48 = 64, and is put
    // together from its bytes in big-endian order.
    uint32_t ifd1 =
        (payload[next] << 24) | (payload[next + 1] << 16) | (payload[next + 2] << 8) | payload[next + 3];
    EXPECT_NE(ifd1, 0u);
    EXPECT_EQ(TagsAt(payload, ifd1, true).size(), 0u);
}

// Maker notes often contain offsets counted from the TIFF header, which break when the block
// moves. The writer therefore tries to leave the note where it was, and moves it only when the
// directories and values in front need the space.
TEST(ExifDocument, AMakerNoteKeepsItsOffsetWhenThereIsRoomAndFollowsTheValuesWhenNot)
{
    for (uint32_t gap : {64u, 0u})
    {
        Entries m(false);
        ExifLayout layout;
        layout.ifd0 = {m.Short(274, 6)};
        layout.exif = {m.Ascii(42016, "0123456789abcdef0123456789abcdef"), m.Rational(33434, 1, 60)};
        // The bytes run from 0xA0 to 0xC7 and never reach 0xFF, so they can't be mistaken for the
        // filler in front of the note.
        for (int i = 0; i < 40; ++i)
            layout.makerNote.push_back(static_cast<uint8_t>(0xA0 + i));
        layout.makerNoteGap = gap;
        ExifDocument* d = ReadOf(Photo(layout));
        ASSERT_NE(d, nullptr);
        // The offset as read from the original photo, taken before any edit or save, is the mark
        // both cases are measured against.
        uint32_t oldOffset = d->makerNoteOffset;
        if (gap == 0)
        {
            // The directory grew: the value area now starts past the maker
            // note's old offset, so it cannot stay there.
            for (int i = 0; i < 10; ++i)
                d->set_Item(
                    static_cast<TagId>(230000 + i),
                    pravik::New<UShortTagValue>(static_cast<TagId>(230000 + i), static_cast<uint16_t>(i)));
        }
        Bytes saved = Saved(d);
        ExifDocument* again = ReadOf(saved);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Native(pravik::As<RawTagValue>(again->get_Item(TagId::MakerNote))->Get()),
                  layout.makerNote);
        // Taken from the document read back, so the checks below look at the bytes that were
        // really saved.
        Bytes payload = Native(again->exifSegment->payload);
        if (gap != 0)
        {
            EXPECT_EQ(again->makerNoteOffset, oldOffset) << "kept at its old offset";
            EXPECT_EQ(payload[6 + oldOffset - 1], 0xFF) << "the gap before it is filled with 0xFF";
        }
        else
        {
            EXPECT_GT(again->makerNoteOffset, oldOffset);
            EXPECT_NE(payload[6 + again->makerNoteOffset - 1], 0xFF) << "no padding where none fits";
        }
        // The text is too long for its entry and lives in the value area, so it shows that the
        // values around the note survive whether the note stays or moves.
        EXPECT_EQ(again->get_Item(TagId::ImageUniqueID)->ToString()->ToUtf8(),
                  "0123456789abcdef0123456789abcdef");
        LibExif independent(saved);
        EXPECT_NE(exif_content_get_entry(independent.data->ifd[EXIF_IFD_EXIF], EXIF_TAG_MAKER_NOTE), nullptr);
    }
}

TEST(ExifDocument, ValuesThatWouldRunOverTheMakerNoteAreWrittenAfterIt)
{
    Entries m(false);
    ExifLayout layout;
    layout.ifd0 = {m.Short(274, 6)};
    layout.exif = {m.Rational(33434, 1, 60)};
    layout.makerNote = Bytes(24, 0x5A);
    // Twelve bytes is the size of one directory entry, the amount by which the directory grows
    // when the new value is added.
    layout.makerNoteGap = 12;
    ExifDocument* d = ReadOf(Photo(layout));
    ASSERT_NE(d, nullptr);
    uint32_t noteAt = d->makerNoteOffset;
    // A value of 40 bytes no longer fits before the maker note.
    d->set_Item(TagId::ImageUniqueID,
                pravik::New<TextTagValue>(TagId::ImageUniqueID, System::String::New(std::string(39, 'u'))));
    ExifDocument* again = ReadOf(Saved(d));
    ASSERT_NE(again, nullptr);
    // The note keeps its place although the text doesn't fit in front of it, so the writer has to
    // split the value area around the note.
    EXPECT_EQ(again->makerNoteOffset, noteAt);
    EXPECT_EQ(again->get_Item(TagId::ImageUniqueID)->ToString()->ToUtf8(), std::string(39, 'u'));
    EXPECT_EQ(Table(again), Table(d));
}

// Saves over the file the document was read from, then makes a save fail. Both the picture and the
// metadata must come through, and a failure must leave the file as it was.
TEST(ExifDocument, SavingToAPathReplacesThePhotoWhole)
{
    Bytes thumb = Thumbnail();
    std::string path = photo_test::TempPath("photo.jpg");
    Bytes photo = Photo(photo_fixtures::FullLayout(false, thumb));
    photo_fixtures::WriteFile(path, photo);
    ExifDocument* d = ExifDocument::Read(System::String::New(path));
    d->set_Item(TagId::Orientation,
                pravik::New<EnumTagValue<ExifOrientation>>(TagId::Orientation, ExifOrientation::Rotate270));
    d->Save(System::String::New(path));
    d->Save(System::String::New(path)); // the picture is kept once the file it was read from is gone
    ExifDocument* again = ExifDocument::Read(System::String::New(path));
    // Rotate270 is stored as 8.
    EXPECT_EQ(pravik::Unbox<uint16_t>(again->get_Item(TagId::Orientation)->get_Value()), 8);
    EXPECT_EQ(Table(again), Table(d));

    // A value whose record cannot be built fails the save before the file is touched.
    Bytes before = photo_fixtures::ReadFile(path);
    // The table accepts the malformed version text; the error appears only when the entry's record
    // is built during the save.
    d->set_Item(TagId::GPSVersionID,
                pravik::New<VersionTagValue>(TagId::GPSVersionID, System::String::New("2.2.")));
    EXPECT_TRUE(Raises<System::FormatException>([&] { d->Save(System::String::New(path)); }));
    EXPECT_EQ(photo_fixtures::ReadFile(path), before);
    // A valid version replaces the bad one, so the same document can be built again after the
    // failure. This build changes the document in memory only, and the file keeps its earlier
    // bytes.
    d->set_Item(TagId::GPSVersionID,
                pravik::New<VersionTagValue>(TagId::GPSVersionID, System::String::New("2200")));
    d->BuildExifSegment(true);
    ExifDocument* fromMemory = ReadOf(Native(d->jpeg->ToBytes()));
    ExifDocument* fromFile = ExifDocument::Read(System::String::New(path));
    // Reading the file and writing it out without rebuilding the segment reproduces it byte for
    // byte.
    EXPECT_EQ(Native(fromFile->jpeg->ToBytes()), before) << "the picture's bytes are the same";
    EXPECT_EQ(Table(fromMemory), Table(d));
    std::remove(path.c_str());
}

TEST(ExifDocument, APhotoWhosePictureIsCutStillGivesItsMetadata)
{
    Bytes photo = Photo(photo_fixtures::FullLayout(true, Thumbnail()));
    // The EXIF segment lies in front of the picture data, so dropping the last 30 bytes damages
    // only the picture and its end marker.
    Bytes cut(photo.begin(), photo.end() - 30);
    ExifDocument* d = ReadOf(cut);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(Table(d), Table(ReadOf(photo)));
    EXPECT_NE(d->thumbnail, nullptr);
    // Reading tolerates the cut, but a save has to copy the picture and raises instead of
    // producing a truncated file.
    EXPECT_TRUE(Raises<System::IO::IOException>([&] { Saved(d); })) << "a save needs the whole picture";
}

} // namespace
} // namespace ExifDocumentTests
