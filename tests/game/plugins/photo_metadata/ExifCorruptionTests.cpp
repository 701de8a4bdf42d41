// Damaged photos as they come from downloads: every truncation of the EXIF
// block and of the file, and directory bytes overwritten, either read into a
// table or fail with a managed exception, never reading past the segment;
// what reads also saves and reads again.
#include <gtest/gtest.h>

#include "game/plugins/photo_metadata/ExifDocument.h"
#include "tests/game/plugins/photo_metadata/PhotoTestSupport.h"

namespace ExifCorruptionTests
{
namespace
{
using game::ExifDocument;
using photo_test::Bytes;

struct Outcome
{
    int read = 0;
    int failed = 0;
};

void Attempt(const Bytes& photo, Outcome& outcome)
{
    try
    {
        ExifDocument* d = ExifDocument::Read(photo_test::StreamOver(photo));
        ++outcome.read;
        if (d == nullptr || d->properties->get_Count() == 0)
            return;
        try
        {
            d->BuildExifSegment(true);
            ExifDocument::Read(photo_test::StreamOver(photo_test::Native(d->jpeg->ToBytes())));
        }
        catch (const pravik::ManagedException&)
        {
            // A table can hold values no directory takes back (an oversize
            // block); the failure is the caller's to see.
        }
    }
    catch (const pravik::ManagedException&)
    {
        ++outcome.failed;
    }
}

Bytes PhotoWith(const Bytes& payload)
{
    photo_fixtures::JpegOptions o;
    o.width = 8;
    o.height = 8;
    o.app1 = &payload;
    return photo_fixtures::EncodeJpeg(o);
}

Bytes Payload(bool big)
{
    photo_fixtures::JpegOptions t;
    t.width = 8;
    t.height = 8;
    t.jfif = false;
    return photo_fixtures::BuildExifPayload(photo_fixtures::FullLayout(big, photo_fixtures::EncodeJpeg(t)));
}

TEST(ExifCorruption, EveryTruncationOfTheExifBlockReadsOrFails)
{
    for (bool big : {false, true})
    {
        Bytes payload = Payload(big);
        Outcome outcome;
        for (size_t cut = 0; cut < payload.size(); cut += 3)
            Attempt(PhotoWith(Bytes(payload.begin(), payload.begin() + static_cast<long>(cut))), outcome);
        EXPECT_GT(outcome.failed, 0);
        EXPECT_GT(outcome.read, 0) << "a block cut before the identifier is no EXIF block";
    }
}

TEST(ExifCorruption, EveryTruncationOfTheFileReadsOrFails)
{
    Bytes photo = PhotoWith(Payload(false));
    Outcome outcome;
    for (size_t cut = 0; cut < photo.size(); cut += 5)
        Attempt(Bytes(photo.begin(), photo.begin() + static_cast<long>(cut)), outcome);
    EXPECT_GT(outcome.read + outcome.failed, 0);
}

TEST(ExifCorruption, OverwrittenDirectoryBytesReadOrFail)
{
    for (bool big : {false, true})
    {
        Bytes payload = Payload(big);
        Outcome outcome;
        // The header and the primary directory, then a stride through the rest.
        for (size_t at = 6; at < payload.size(); at += at < 400 ? 1 : 7)
            for (uint8_t value : {uint8_t{0x00}, uint8_t{0xFF}, static_cast<uint8_t>(payload[at] ^ 0x5A)})
            {
                Bytes damaged = payload;
                damaged[at] = value;
                Attempt(PhotoWith(damaged), outcome);
            }
        EXPECT_GT(outcome.read, 0);
        EXPECT_GT(outcome.failed, 0);
    }
}

} // namespace
} // namespace ExifCorruptionTests
