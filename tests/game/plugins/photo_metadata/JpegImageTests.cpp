// The JPEG segment container: splitting into segments without decoding,
// scan data up to the next marker, and writing back byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "game/plugins/photo_metadata/JpegImage.h"
#include "game/plugins/photo_metadata/MetadataErrors.h"
#include "platform/pravik/io/File.h"
#include "tests/game/plugins/photo_metadata/PhotoTestSupport.h"

namespace JpegImageTests
{
namespace
{
using game::JpegImage;
using game::JpegMarker;
using game::JpegSegment;
using photo_test::Bytes;
using photo_test::Managed;
using photo_test::Native;
using photo_test::Raises;
using photo_test::StreamOver;

// A failed read still leaves an image with the segments parsed before the failure, so the image
// comes back either way and success is reported through `ok`. When Read raises, `ok` keeps its
// earlier value.
JpegImage* ReadOf(const Bytes& bytes, bool* ok)
{
    JpegImage* image = pravik::New<JpegImage>();
    *ok = image->Read(StreamOver(bytes));
    return image;
}

TEST(JpegImage, DataThatDoesNotStartWithTheStartOfImageIsNoJpeg)
{
    // In turn: nothing at all, half a marker, a marker other than the start of image, a wrong
    // first byte, a start of image followed by bytes that are no marker, and one followed by a
    // lone 0xFF whose marker code is cut off.
    const Bytes cases[] = {
        {}, {0xFF}, {0xFF, 0xD9}, {0x00, 0xD8}, {0xFF, 0xD8, 0x00, 0x01}, {0xFF, 0xD8, 0xFF}};
    for (const Bytes& c : cases)
    {
        // Starts as true so that a read which reports nothing cannot pass for a refusal.
        bool ok = true;
        ReadOf(c, &ok);
        EXPECT_FALSE(ok) << c.size() << " bytes";
    }
}

TEST(JpegImage, ScanDataRunsToTheNextMarkerWithFillAndStuffedBytes)
{
    // SOI, SOS with a 1-byte payload, scan bytes with a stuffed FF 00 and two
    // fill bytes before a restart marker, its scan data, EOI, trailing bytes.
    Bytes file = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x03, 0x07, 0x11, 0xFF, 0x00, 0x22,
                  0xFF, 0xFF, 0xFF, 0xD0, 0x33, 0x44, 0xFF, 0xD9, 0xAB, 0xCD};
    bool ok = false;
    JpegImage* image = ReadOf(file, &ok);
    ASSERT_TRUE(ok);
    // The four are start of image, start of scan, restart 0 and end of image. A restart marker
    // opens a segment of its own and ends the scan data of the one before it.
    ASSERT_EQ(image->segments->get_Count(), 4);
    JpegSegment* soi = image->segments->get_Item(0);
    EXPECT_EQ(soi->marker, JpegMarker::StartOfImage);
    EXPECT_EQ(soi->payload->Length(), 0u);
    JpegSegment* sos = image->segments->get_Item(1);
    // The length field 00 03 counts its own two bytes, which leaves one byte of payload.
    EXPECT_EQ(Native(sos->payload), Bytes({0x07}));
    // Three 0xFF bytes stand before 0xD0. The last one belongs to the marker, while the two before
    // it are fill and have to stay in the scan data, or the file could not be written back
    // unchanged.
    EXPECT_EQ(Native(sos->get_ScanData()), Bytes({0x11, 0xFF, 0x00, 0x22, 0xFF, 0xFF}))
        << "stuffed and fill bytes stay with the scan data";
    JpegSegment* restart = image->segments->get_Item(2);
    EXPECT_EQ(restart->marker, JpegMarker::Restart0);
    EXPECT_EQ(Native(restart->get_ScanData()), Bytes({0x33, 0x44}));
    EXPECT_EQ(Native(image->trailingData), Bytes({0xAB, 0xCD}));
    EXPECT_EQ(Native(image->ToBytes()), file) << "written back byte for byte";
}

TEST(JpegImage, TheScanEndIsFoundAtEveryOffsetFromMemoryAndFromAFile)
{
    // Scan data of each length up to 200 bytes, with stuffed pairs split across
    // every 32-byte block edge and fill bytes before the end marker, so that
    // every position of the marker within a block of the search is met.
    std::string path = photo_test::TempPath("scan.jpg");
    for (size_t length = 0; length <= 200; ++length)
    {
        Bytes scan(length, 0x5A);
        // The pairs lie at offsets 31 and 32, 63 and 64, and so on. The bound `i + 1 < length`
        // keeps a pair whole: at length 32 the 0xFF at offset 31 would have no 0x00 after it, so
        // no pair is placed.
        for (size_t i = 31; i + 1 < length; i += 32)
        {
            scan[i] = 0xFF;
            scan[i + 1] = 0x00;
        }
        // Length 0 is not matched here, so `length - 1` cannot wrap around. At lengths 97 and 193
        // this overwrites the 0x00 of the last stuffed pair, which gives two fill bytes before the
        // marker.
        if (length % 3 == 1)
            scan[length - 1] = 0xFF; // a fill byte right before the marker
        // Seven bytes of head, the scan data and a two-byte end marker. Filling with 0xFF already
        // supplies the first byte of that marker, so just 0xD9 is set below.
        Bytes file(length + 9, 0xFF);
        // Start of image, then a start of scan whose length of 3 leaves the single payload byte
        // 0x01. The scan data therefore begins at offset 7.
        const uint8_t head[] = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x03, 0x01};
        std::copy(std::begin(head), std::end(head), file.begin());
        std::copy(scan.begin(), scan.end(), file.begin() + 7);
        file.back() = 0xD9;
        photo_fixtures::WriteFile(path, file);
        for (bool fromFile : {false, true})
        {
            JpegImage* image = pravik::New<JpegImage>();
            bool ok = fromFile ? image->Read(pravik::New<System::IO::FileStream>(System::String::New(path),
                                                                                 System::IO::FileMode::Open))
                               : image->Read(StreamOver(file));
            ASSERT_TRUE(ok) << length << (fromFile ? " from a file" : " from memory");
            ASSERT_EQ(image->segments->get_Count(), 3) << length;
            EXPECT_EQ(Native(image->segments->get_Item(1)->get_ScanData()), scan)
                << length << (fromFile ? " from a file" : " from memory");
            EXPECT_EQ(image->segments->get_Item(2)->marker, JpegMarker::EndOfImage);
            EXPECT_EQ(Native(image->ToBytes()), file) << length;
        }
    }
    std::remove(path.c_str());
}

TEST(JpegImage, EndsWellAtASegmentBoundaryAndBadlyInsideOne)
{
    // The comment's length of 4 covers the length field itself and the two letters, so the data
    // ends exactly where the segment does.
    Bytes whole = {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x04, 'h', 'i'};
    bool ok = false;
    JpegImage* image = ReadOf(whole, &ok);
    EXPECT_TRUE(ok) << "no end-of-image marker, but a whole last segment";
    EXPECT_EQ(image->segments->get_Count(), 2);
    // Cuts from 3 to 7 bytes end inside the marker, the length field or the payload. A cut at 2 is
    // left out because it falls on a segment boundary.
    for (size_t cut = 3; cut < whole.size(); ++cut)
    {
        Bytes part(whole.begin(), whole.begin() + static_cast<long>(cut));
        image = ReadOf(part, &ok);
        EXPECT_FALSE(ok) << cut;
        EXPECT_EQ(image->segments->get_Count(), 1) << "the segments read before stay";
    }
    // The length of 2 means an empty payload. The scan data then ends in two 0xFF bytes with no
    // marker code after them, so its end is never found and the read fails, unlike a file that
    // merely lacks the end-of-image marker.
    Bytes scanWithoutEnd = {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02, 0x01, 0x02, 0xFF, 0xFF};
    ReadOf(scanWithoutEnd, &ok);
    EXPECT_FALSE(ok);
    // A length of 1 is less than the two bytes of the length field itself, so the payload size
    // would be negative. This case raises an exception instead of returning false, and callers
    // have to expect both.
    Bytes shortLength = {0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x01};
    EXPECT_TRUE(Raises<System::OverflowException>([&] { ReadOf(shortLength, &ok); }));
}

TEST(JpegImage, AnEncodedPictureSavesToIdenticalBytes)
{
    for (int restart : {0, 1})
    {
        photo_fixtures::JpegOptions options;
        options.width = 48;
        options.height = 40;
        options.restartInterval = restart;
        Bytes file = photo_fixtures::EncodeJpeg(options);
        bool ok = false;
        JpegImage* image = ReadOf(file, &ok);
        ASSERT_TRUE(ok);
        // Counting the restart markers proves that the encoder really produced them. Without this
        // check both rounds could test the same kind of file unnoticed.
        int restarts = 0;
        for (JpegSegment* s : *image->segments)
            restarts += s->marker >= JpegMarker::Restart0 && s->marker <= JpegMarker::Restart7;
        EXPECT_EQ(restarts > 0, restart > 0);
        EXPECT_EQ(Native(image->ToBytes()), file) << "restart interval " << restart;
    }
}

TEST(JpegImage, AnEmptyPayloadKeepsItsLengthField)
{
    JpegImage* image = pravik::New<JpegImage>();
    image->segments->Add(pravik::New<JpegSegment>(JpegMarker::StartOfImage));
    image->segments->Add(pravik::New<JpegSegment>(JpegMarker::App1));
    image->segments->Add(pravik::New<JpegSegment>(JpegMarker::EndOfImage));
    Bytes written = Native(image->ToBytes());
    // The App1 segment without a payload still gets the length 00 02, which counts the field
    // alone. The start and end of image are bare markers and get no length at all.
    EXPECT_EQ(written, Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0x00, 0x02, 0xFF, 0xD9}));
    bool ok = false;
    JpegImage* back = ReadOf(written, &ok);
    ASSERT_TRUE(ok) << "the file stays a readable segment sequence";
    EXPECT_EQ(back->segments->get_Count(), 3);
}

TEST(JpegImage, APayloadOfMoreThan65532BytesIsRefused)
{
    // The largest accepted payload and the first refused one, so that a shifted limit fails on one
    // side or the other.
    for (uint32_t size : {65532u, 65533u})
    {
        JpegImage* image = pravik::New<JpegImage>();
        image->segments->Add(pravik::New<JpegSegment>(JpegMarker::StartOfImage));
        image->segments->Add(
            pravik::New<JpegSegment>(JpegMarker::App1, pravik::Array<uint8_t>::New(size), nullptr));
        auto* out = pravik::New<System::IO::MemoryStream>();
        if (size == 65532u)
        {
            image->Save(out);
            // Two bytes for the start of image, then four for the marker and length of App1, then
            // the payload: 65538 in all.
            EXPECT_EQ(out->get_Length(), 2 + 4 + 65532);
        }
        else
        {
            EXPECT_TRUE(Raises<game::SegmentTooLargeError>([&] { image->Save(out); }));
            // Saving to a stream does not undo what was already written, so after a failure the
            // caller is left with a partial stream. Saving to a path behaves differently and keeps
            // the old file.
            EXPECT_EQ(out->get_Length(), 2) << "the bytes before the oversize segment stay";
        }
    }
}

// Reads the segments before the scan from memory or from a file at `path`
// holding `bytes`.
JpegImage* HeadOf(const Bytes& bytes, bool fromFile, const std::string& path, bool* ok)
{
    JpegImage* image = pravik::New<JpegImage>();
    if (fromFile)
    {
        // The image goes back to this file for the rest of its data, so the path must not be
        // rewritten while an image read from it still has its rest to load.
        photo_fixtures::WriteFile(path, bytes);
        *ok = image->ReadUpToScan(
            pravik::New<System::IO::FileStream>(System::String::New(path), System::IO::FileMode::Open));
    }
    else
    {
        *ok = image->ReadUpToScan(StreamOver(bytes));
    }
    return image;
}

TEST(JpegImage, ReadingUpToTheScanLeavesTheRestUntilItIsAskedFor)
{
    std::string path = photo_test::TempPath("head.jpg");
    for (int restart : {0, 1})
        for (bool fromFile : {false, true})
        {
            photo_fixtures::JpegOptions options;
            options.width = 48;
            options.height = 40;
            options.restartInterval = restart;
            Bytes file = photo_fixtures::EncodeJpeg(options);
            // Bytes after the end-of-image marker, so that the late read is also checked for
            // trailing data.
            file.insert(file.end(), {'t', 'a', 'i', 'l'});
            bool ok = false;
            JpegImage* whole = ReadOf(file, &ok);
            ASSERT_TRUE(ok);
            JpegImage* head = HeadOf(file, fromFile, path, &ok);
            ASSERT_TRUE(ok) << restart << fromFile;
            // Has to be taken before `get_Segments`, which loads the rest and appends it to this
            // same list. The old count is then the index of the first segment added, the start of
            // scan.
            int32_t headCount = head->segments->get_Count();
            for (JpegSegment* s : *head->segments)
                EXPECT_NE(s->marker, JpegMarker::StartOfScan);
            EXPECT_EQ(head->get_Segments()->get_Count(), whole->segments->get_Count());
            EXPECT_EQ(head->segments->get_Item(headCount)->marker, JpegMarker::StartOfScan);
            EXPECT_EQ(Native(head->get_TrailingData()), Bytes({'t', 'a', 'i', 'l'}));
            EXPECT_EQ(Native(head->ToBytes()), file) << restart << fromFile;
            // Saved without the segment list asked for first.
            EXPECT_EQ(Native(HeadOf(file, fromFile, path, &ok)->ToBytes()), file) << restart << fromFile;
        }
    std::remove(path.c_str());
}

TEST(JpegImage, ADamagedRestFailsWhenItIsNeededAndLeavesTheSegments)
{
    std::string path = photo_test::TempPath("rest.jpg");
    Bytes file = photo_fixtures::EncodeJpeg({});
    Bytes cut(file.begin(), file.end() - 40); // the scan data never ends
    for (bool fromFile : {false, true})
    {
        bool ok = false;
        JpegImage* image = HeadOf(cut, fromFile, path, &ok);
        ASSERT_TRUE(ok) << "the segments before the scan are whole";
        int32_t count = image->segments->get_Count();
        // The second attempt shows that a failed load neither counts as done nor leaves half of
        // its segments in the list: it raises again and the count is unchanged.
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            EXPECT_TRUE(Raises<System::IO::IOException>([&] { image->ToBytes(); })) << fromFile;
            EXPECT_EQ(image->segments->get_Count(), count);
        }
    }

    // A file that changed since its head was read is not mixed into the photo.
    bool ok = false;
    JpegImage* image = HeadOf(file, true, path, &ok);
    ASSERT_TRUE(ok);
    Bytes longer = file;
    longer.push_back(0);
    photo_fixtures::WriteFile(path, longer);
    EXPECT_TRUE(Raises<System::IO::IOException>([&] { image->Save(System::String::New(path)); }));
    // The refusal must come before the target is touched, since the target is the very file that
    // changed.
    EXPECT_EQ(photo_fixtures::ReadFile(path), longer);

    // So is another picture of the very same length written over it.
    image = HeadOf(file, true, path, &ok);
    ASSERT_TRUE(ok);
    Bytes other = file;
    // Either value differs from the old byte and is not 0xFF, so no new marker appears and the
    // size stays the same. The size check that could catch the longer file cannot help here.
    other[other.size() - 3] = other[other.size() - 3] == 0x11 ? 0x22 : 0x11; // a scan byte
    photo_fixtures::WriteFile(path, other);
    // The first entry is the access time, which is left alone, and the second is the modification
    // time set below.
    struct timespec later[2] = {{0, UTIME_OMIT}, {0, 0}};
    ::clock_gettime(CLOCK_REALTIME, &later[1]);
    later[1].tv_sec += 10; // a later write, however coarse the file system's clock
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), later, 0), 0);
    EXPECT_TRUE(Raises<System::IO::IOException>([&] { image->Save(System::String::New(path)); }));
    EXPECT_EQ(photo_fixtures::ReadFile(path), other);
    std::remove(path.c_str());
}

TEST(JpegImage, AFilesFirstSegmentsReadTheSameWhereverTheyMeetItsReadWindow)
{
    // Comments whose headers and payloads straddle each 4 KB step of the
    // file's reads at every offset, ahead of an encoded picture.
    std::string path = photo_test::TempPath("window.jpg");
    Bytes picture = photo_fixtures::EncodeJpeg({});
    // The second comment starts at offset `first + 6`, after the start of image, a four-byte
    // header and the first payload. It thus moves from 4090 to 4102. With `first` at 4088 its
    // header covers 4094 to 4097 and is split by the 4096 edge.
    for (size_t first = 4084; first <= 4096; ++first)
    {
        Bytes file = {0xFF, 0xD8};
        // 6000 bytes are more than one 4 KB step, so that payload has to be gathered from several
        // reads. The one-byte comment follows right behind it.
        for (size_t length : {first, size_t{6000}, size_t{1}})
        {
            // The length is stored high byte first and includes its own two bytes: 6000 becomes
            // 6002, written as 17 72 in hexadecimal.
            file.insert(file.end(), {0xFF, 0xFE, static_cast<uint8_t>((length + 2) >> 8),
                                     static_cast<uint8_t>(length + 2)});
            // Neighbouring bytes differ and the pattern repeats only after 256 bytes, so a payload
            // read from a slightly wrong offset does not compare equal.
            for (size_t i = 0; i < length; ++i)
                file.push_back(static_cast<uint8_t>(i * 7 + length));
        }
        // The picture's own start of image is skipped because the file already begins with one.
        file.insert(file.end(), picture.begin() + 2, picture.end());
        bool ok = false;
        JpegImage* whole = ReadOf(file, &ok);
        ASSERT_TRUE(ok);
        JpegImage* head = HeadOf(file, true, path, &ok);
        ASSERT_TRUE(ok) << first;
        // The start of image and the three comments make four, so this also demands a segment from
        // the picture itself.
        ASSERT_GT(head->segments->get_Count(), 4);
        for (int32_t i = 0; i < head->segments->get_Count(); ++i)
        {
            EXPECT_EQ(head->segments->get_Item(i)->marker, whole->segments->get_Item(i)->marker) << first;
            EXPECT_EQ(Native(head->segments->get_Item(i)->payload),
                      Native(whole->segments->get_Item(i)->payload))
                << first << " segment " << i;
        }
        EXPECT_EQ(Native(head->ToBytes()), file) << first;
        // Cut inside the second comment, the first segments are no whole sequence.
        Bytes cut(file.begin(), file.begin() + static_cast<long>(first + 3000));
        HeadOf(cut, true, path, &ok);
        EXPECT_FALSE(ok) << first;
    }
    std::remove(path.c_str());
}

TEST(JpegImage, SavingToAPathThatFailsLeavesTheOldFile)
{
    std::string path = photo_test::TempPath("kept.jpg");
    Bytes old = photo_fixtures::EncodeJpeg({});
    photo_fixtures::WriteFile(path, old);
    JpegImage* image = pravik::New<JpegImage>(System::String::New(path));
    // Placed after the start of image, so the save meets the oversize segment when it has already
    // written something. That is the case in which the old file could be lost.
    image->segments->Insert(
        1, pravik::New<JpegSegment>(JpegMarker::App2, pravik::Array<uint8_t>::New(70000u), nullptr));
    EXPECT_TRUE(Raises<game::SegmentTooLargeError>([&] { image->Save(System::String::New(path)); }));
    EXPECT_EQ(photo_fixtures::ReadFile(path), old);
    // The same image is used again: a failed save must leave it fit to be corrected and saved.
    image->segments->RemoveAt(1);
    image->segments->Insert(1, pravik::New<JpegSegment>(JpegMarker::Comment, Managed({'o', 'k'}), nullptr));
    image->Save(System::String::New(path));
    Bytes saved = photo_fixtures::ReadFile(path);
    // The new comment adds two bytes of marker, two of length and the two letters.
    EXPECT_EQ(saved.size(), old.size() + 6);
    EXPECT_FALSE(System::IO::File::Exists(System::String::New(path + ".saving")));
    std::remove(path.c_str());
}

} // namespace
} // namespace JpegImageTests
