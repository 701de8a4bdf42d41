/*
 * Loads a photo's JPEG segments, finds the EXIF segment and fills the property table from the TIFF
 * directories in its payload. Both Read forms load the segments first and then call
 * ParseExifSegment, which settles the byte order and runs a DirectoryWalk. The walk keeps a queue
 * of directory offsets; an entry can add a typed value, queue another directory or note where the
 * thumbnail lies. A value the factory refuses is logged and skipped, while a range error outside
 * the factory call ends the whole read. Stored offsets count from the TIFF header, six bytes into
 * the payload, hence the recurring + 6.
 */
#include "game/plugins/photo_metadata/ExifDocument.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "game/plugins/photo_metadata/TagValueFactory.h"
#include "managed/engine/core/Debug.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/io/File.h"

namespace game
{

namespace
{
using Bytes = pravik::Array<uint8_t>;

pravik::FieldInfo kDocumentFields[] = {
    PRAVIK_FIELD(ExifDocument, jpeg, pravik::kFieldPrivate),
    PRAVIK_FIELD(ExifDocument, exifSegment, pravik::kFieldPrivate),
    PRAVIK_FIELD(ExifDocument, makerNoteOffset, pravik::kFieldPrivate),
    PRAVIK_FIELD(ExifDocument, exifPointerPosition, pravik::kFieldPrivate),
    PRAVIK_FIELD(ExifDocument, gpsPointerPosition, pravik::kFieldPrivate),
    PRAVIK_FIELD(ExifDocument, interopPointerPosition, pravik::kFieldPrivate),
    PRAVIK_FIELD(ExifDocument, nextDirectoryPosition, pravik::kFieldPrivate),
    PRAVIK_FIELD(ExifDocument, thumbnailOffsetPosition, pravik::kFieldPrivate),
    PRAVIK_FIELD(ExifDocument, thumbnailLengthPosition, pravik::kFieldPrivate),
    PRAVIK_FIELD(ExifDocument, thumbnailOffset, pravik::kFieldPrivate),
    PRAVIK_FIELD(ExifDocument, thumbnailLength, pravik::kFieldPrivate),
    PRAVIK_FIELD(ExifDocument, properties, pravik::kFieldPrivate),
    PRAVIK_FIELD(ExifDocument, byteOrder, pravik::kFieldPrivate),
    PRAVIK_FIELD(ExifDocument, thumbnail, pravik::kFieldPrivate),
};

// Bytes per element of each TIFF type; 0 for the types no value class reads.
uint64_t UnitSize(uint16_t type)
{
    switch (type)
    {
    case 1:
    case 2:
    case 7:
        return 1;
    case 3:
        return 2;
    case 4:
    case 9:
        return 4;
    case 5:
    case 10:
        return 8;
    // With size 0 ReadEntry passes on the four field bytes as they are, which leaves the verdict
    // on such a type to the factory.
    default:
        return 0;
    }
}

Bytes* Slice(Bytes* bytes, int64_t start, int64_t size)
{
    EndianConverter::CheckRange(bytes->Length(), start, size);
    Bytes* copy = Bytes::New(static_cast<uint32_t>(size));
    if (size != 0)
        std::memcpy(copy->Data(), bytes->Data() + start, static_cast<size_t>(size));
    return copy;
}

void ExifDocumentSkipped(TagId id, const std::string& why)
{
    TavroEngine::Debug::LogWarning(System::String::New(
        "The photo's EXIF entry " + TagIds::QualifiedName(id)->ToUtf8() + " was left out: " + why));
}

// The walk over the TIFF directories of one EXIF payload.
class DirectoryWalk
{
public:
    // The byte order is copied here, so the document's byteOrder must be set before the walk is
    // built.
    DirectoryWalk(ExifDocument* document, Bytes* payload)
        : m_Document(document), m_Payload(payload), m_Order(document->byteOrder),
          // Directories that do not overlap hold at most one entry per 12
          // bytes; past that the directories reread each other.
          m_Budget(static_cast<int64_t>(payload->Length()) / 12 + 1)
    {
    }

    void Run()
    {
        // The first directory's offset follows the 6-byte identifier and the 4 bytes of byte-order
        // mark and TIFF number.
        Add(U32(10), TagGroup::Image);
        while (!m_Pending.empty())
        {
            // The map is sorted, so the lowest waiting offset is read next, whatever order the
            // directories were found in. Offset and group are copied out because erase invalidates
            // the iterator.
            auto next = m_Pending.begin();
            uint32_t offset = next->first;
            TagGroup group = next->second;
            m_Pending.erase(next);
            // Marked before reading, so a directory that points to itself is not queued again.
            m_Seen.insert(offset);
            if (!ReadDirectory(offset, group))
            {
                TavroEngine::Debug::LogWarning(System::String::New(
                    "The photo's EXIF directories read each other over and over; the rest "
                    "of them was left out."));
                return;
            }
            ExtractThumbnail();
        }
    }

private:
    uint16_t U16(int64_t at) { return EndianConverter::ToUInt16(m_Payload, at, m_Order, Endianness::Native); }
    uint32_t U32(int64_t at) { return EndianConverter::ToUInt32(m_Payload, at, m_Order, Endianness::Native); }

    // A directory already read or waiting is not read again: a chain that
    // comes back ends.
    void Add(uint32_t offset, TagGroup group)
    {
        if (m_Seen.count(offset) == 0 && m_Pending.count(offset) == 0)
            m_Pending.emplace(offset, group);
    }

    bool ReadDirectory(uint32_t offset, TagGroup group)
    {
        // The entry count takes 2 bytes, each entry 12, and the link to the next directory follows
        // the last one. With offset 8 and 3 entries, v is 14, the entries start at 16, 28 and 40,
        // and the link is at 52. The 64-bit sums keep a large offset from wrapping round to a
        // valid position.
        int64_t v = int64_t{offset} + 6;
        uint16_t n = U16(v);
        for (uint32_t i = 0; i < n; ++i)
        {
            // The budget is shared by all directories of the walk. A payload of 1200 bytes allows
            // 101 entries; the next one stops the walk, and what was read before stays in the
            // table.
            if (m_Budget-- <= 0)
                return false;
            ReadEntry(v + 2 + 12 * int64_t{i}, group);
        }
        uint32_t next = U32(v + 2 + 12 * int64_t{n});
        // A link of 0 ends the chain; a linked directory is read as Thumbnail whatever group this
        // one has.
        if (next != 0)
            Add(next, TagGroup::Thumbnail);
        return true;
    }

    void ReadEntry(int64_t e, TagGroup group)
    {
        uint16_t tag = U16(e);
        uint16_t type = U16(e + 2);
        uint32_t count = U32(e + 4);
        Bytes* field = Slice(m_Payload, e + 8, 4);
        uint32_t fieldValue = U32(e + 8);
        TagId id = TagIds::Make(group, tag);
        // Tested before the entry has any effect, so a repeated tag can neither queue a second
        // directory nor move the thumbnail.
        if (m_Document->properties->ContainsKey(id))
        {
            ExifDocumentSkipped(id, "the tag came again");
            return;
        }
        // These entries hold the offset of a sub-directory. They still go through the factory
        // below and get their own place in the table.
        if (group == TagGroup::Image && tag == 34665)
            Add(fieldValue, TagGroup::Exif);
        else if (group == TagGroup::Image && tag == 34853)
            Add(fieldValue, TagGroup::Gps);
        else if (group == TagGroup::Exif && tag == 40965)
            Add(fieldValue, TagGroup::Interop);
        if (group == TagGroup::Exif && tag == 37500)
            m_Document->makerNoteOffset = fieldValue;

        // Up to 4 bytes sit in the field itself; a longer value lies elsewhere and the field holds
        // its offset. Two elements of type 3 take 4 bytes and stay inline, one of type 5 takes 8
        // and does not. The 64-bit product cannot overflow for a 32-bit count.
        uint64_t size = UnitSize(type) * count;
        Bytes* value =
            size > 4 ? Slice(m_Payload, int64_t{fieldValue} + 6, static_cast<int64_t>(size)) : field;

        // Comes before the factory call, so the thumbnail's place is known even if the typed value
        // is refused.
        if (group == TagGroup::Thumbnail)
            NoteThumbnail(tag, type, count, value);

        TagValue* typed = nullptr;
        try
        {
            typed = TagValueFactory::Create(tag, type, count, value, m_Order, group);
        }
        catch (const pravik::ManagedException& failure)
        {
            System::String* message = failure.Get() ? failure.Get()->get_Message() : nullptr;
            ExifDocumentSkipped(id, System::String::ToUtf8(message));
            return;
        }
        m_Document->properties->Add(id, typed);
    }

    // The value holds at least 4 bytes, inline or not, so reading its first element stays in
    // range. A count that runs past the value raises CheckRange's error.
    void NoteThumbnail(uint16_t tag, uint16_t type, uint32_t count, Bytes* value)
    {
        bool shorts = type == 3;
        auto element = [&](uint32_t i) -> uint32_t
        { return shorts ? U16Of(value, 2 * int64_t{i}) : U32Of(value, 4 * int64_t{i}); };
        switch (tag)
        {
        // Tags 513 and 273 both set the offset, and the later one read decides through
        // m_StripsSeen whether the data is taken as a JPEG.
        case 513:
            m_ThumbOffset = U32Of(value, 0);
            m_StripsSeen = false;
            break;
        case 514:
            m_ThumbLength = U32Of(value, 0);
            break;
        case 273:
            m_ThumbOffset = element(0);
            m_StripsSeen = true;
            break;
        case 279:
        {
            // The thumbnail's length is the sum over its strips: counts of 100, 100 and 40 give
            // 240.
            uint32_t sum = 0;
            for (uint32_t i = 0; i < count; ++i)
                sum += element(i);
            m_ThumbLength = sum;
            break;
        }
        default:
            break;
        }
    }

    uint16_t U16Of(Bytes* b, int64_t at)
    {
        return EndianConverter::ToUInt16(b, at, m_Order, Endianness::Native);
    }
    uint32_t U32Of(Bytes* b, int64_t at)
    {
        return EndianConverter::ToUInt32(b, at, m_Order, Endianness::Native);
    }

    // Called after each directory and does nothing until both offset and length are noted. The
    // slice is a copy, so the thumbnail does not share memory with the payload.
    void ExtractThumbnail()
    {
        if (m_ThumbLength == 0 || m_ThumbOffset < 0 || m_StripsSeen || m_Document->thumbnail != nullptr)
            return;
        Bytes* bytes = Slice(m_Payload, m_ThumbOffset + 6, m_ThumbLength);
        auto* stream = pravik::New<System::IO::MemoryStream>(bytes, false);
        JpegImage* image = pravik::New<JpegImage>();
        image->Read(stream);
        m_Document->thumbnail = image;
    }

    ExifDocument* m_Document;
    Bytes* m_Payload;
    Endianness m_Order;
    int64_t m_Budget;
    std::map<uint32_t, TagGroup> m_Pending;
    std::set<uint32_t> m_Seen;
    // Wider than the file's 32-bit offsets, so -1 can mean that none was noted.
    int64_t m_ThumbOffset = -1;
    uint32_t m_ThumbLength = 0;
    // Starts true, so no thumbnail is extracted unless tag 513 turns up.
    bool m_StripsSeen = true;
};
} // namespace

PRAVIK_DEFINE_CLASS(ExifDocument, {.image = kGameImage, .name = "ExifDocument", .fields = kDocumentFields});

void ExifDocument::Ctor()
{
    jpeg = pravik::New<JpegImage>();
    properties = pravik::New<Properties>();
    byteOrder = Endianness::Big;
}

ExifDocument* ExifDocument::Read(System::String* path)
{
    auto* document = pravik::New<ExifDocument>();
    document->jpeg->ReadUpToScan(pravik::New<System::IO::FileStream>(path, System::IO::FileMode::Open));
    document->ParseExifSegment();
    return document;
}

ExifDocument* ExifDocument::Read(System::IO::Stream* stream)
{
    auto* document = pravik::New<ExifDocument>();
    // On failure the half-filled document is dropped and no EXIF parsing is tried.
    if (!document->jpeg->ReadUpToScan(stream))
        return nullptr;
    document->ParseExifSegment();
    return document;
}

bool ExifDocument::IsExifSegment(JpegSegment* segment)
{
    // An APP1 too short for the identifier is some other APP1 (an empty one
    // is what a photo without metadata saves as).
    Bytes* payload = pravik::NotNull(segment)->payload;
    return segment->marker == JpegMarker::App1 && payload != nullptr && payload->Length() >= 6 &&
           std::memcmp(payload->Data(), kIdentifier, 6) == 0;
}

bool ExifDocument::IsApp0Segment(JpegSegment* segment)
{
    return pravik::NotNull(segment)->marker == JpegMarker::App0;
}

// The new segment has no payload, so IsExifSegment does not match it until it gets one.
void ExifDocument::AddEmptyExifSegment()
{
    JpegImage::Segments* segments = jpeg->segments;
    exifSegment = pravik::New<JpegSegment>(JpegMarker::App1, nullptr, nullptr);
    int32_t at = -1;
    for (int32_t i = 0; i < segments->get_Count(); ++i)
        if (IsApp0Segment(segments->get_Item(i)))
            at = i;
    // With an APP0 at index 1 the segment goes to index 2. Without one it goes to index 1, or to 0
    // when the list is empty, as Insert takes no index past the end.
    segments->Insert(at >= 0 ? at + 1 : std::min(1, segments->get_Count()), exifSegment);
}

void ExifDocument::ParseExifSegment()
{
    JpegImage::Segments* segments = jpeg->segments;
    exifSegment = nullptr;
    for (JpegSegment* segment : *segments)
        if (IsExifSegment(segment))
        {
            exifSegment = segment;
            break;
        }
    if (exifSegment == nullptr)
    {
        byteOrder = Endianness::Big;
        AddEmptyExifSegment();
        return;
    }
    makerNoteOffset = 0;
    Bytes* payload = exifSegment->payload;
    // IsExifSegment accepts a payload of just the 6 identifier bytes, which has no byte-order mark
    // to read.
    if (payload->Length() <= 6)
        pravik::ThrowIndexOutOfRange();
    // Only the first byte of the mark is looked at: 0x49, the letter I, means little-endian and
    // any other value big-endian.
    byteOrder = payload->Data()[6] == 0x49 ? Endianness::Little : Endianness::Big;
    DirectoryWalk(this, payload).Run();
}

} // namespace game
