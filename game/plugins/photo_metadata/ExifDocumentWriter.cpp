// The writing side of ExifDocument: the EXIF payload rebuilt from the
// property table, and the photo saved with it.
#include <algorithm>
#include <cstring>
#include <vector>

#include "game/plugins/photo_metadata/ExifDocument.h"
#include "game/plugins/photo_metadata/MetadataErrors.h"
#include "game/plugins/photo_metadata/TagValues.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/collections/SortedDictionary.h"

namespace game
{

namespace
{
using ExifDocumentWriterBytes = pravik::Array<uint8_t>;
using TagDirectory = System::Collections::Generic::SortedDictionary<TagId, TagValue*>;

// These keys put a directory prefix before the tag number: 134665 is tag 34665 among the image
// entries and 240965 is tag 40965 among the Exif entries, the same numbers that the record loop
// further down tests for in those groups.
constexpr TagId kExifPointer = static_cast<TagId>(134665);
constexpr TagId kGpsPointer = static_cast<TagId>(134853);
constexpr TagId kInteropPointer = static_cast<TagId>(240965);
constexpr TagId kMakerNote = static_cast<TagId>(237500);

// The payload under construction, numbers in the document's byte order.
class Output
{
public:
    explicit Output(Endianness order) : m_Swap(EndianConverter::Differ(Endianness::Native, order)) {}

    int64_t Size() const { return static_cast<int64_t>(m_Bytes.size()); }
    void Append(const uint8_t* data, size_t count) { m_Bytes.insert(m_Bytes.end(), data, data + count); }
    void AppendFill(uint8_t value, size_t count) { m_Bytes.insert(m_Bytes.end(), count, value); }
    // New bytes are zero, and the directory layout relies on it: the unused tail of a short inline
    // value and a next-directory link that is never patched both stay 0.
    void Grow(int64_t size) { m_Bytes.resize(static_cast<size_t>(size), 0); }
    void Put16(int64_t at, uint16_t v) { Put(at, &v, 2); }
    void Put32(int64_t at, uint32_t v) { Put(at, &v, 4); }
    void Append16(uint16_t v)
    {
        Grow(Size() + 2);
        Put16(Size() - 2, v);
    }
    void Append32(uint32_t v)
    {
        Grow(Size() + 4);
        Put32(Size() - 4, v);
    }
    uint8_t* At(int64_t at) { return m_Bytes.data() + at; }
    bool Swaps() const { return m_Swap; }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    // Overwrites bytes that already exist, so the caller must have grown the buffer past at +
    // size. The scratch copy holds 4 bytes, which is the largest size that can be passed.
    void Put(int64_t at, const void* v, size_t size)
    {
        uint8_t raw[4];
        std::memcpy(raw, v, size);
        if (m_Swap)
            std::reverse(raw, raw + size);
        std::memcpy(m_Bytes.data() + at, raw, size);
    }

    bool m_Swap;
    std::vector<uint8_t> m_Bytes;
};

// The record's data in the file's order: each element of a multi-byte type
// reversed, BYTE, ASCII and UNDEFINED data as they are.
void ToFileOrder(uint8_t* data, size_t size, uint16_t type)
{
    // Types 5 and 10 are fractions of two 4-byte halves, and each half is reversed by itself so
    // that the numerator stays in front. 1/2 held as 01 00 00 00 02 00 00 00 becomes 00 00 00 01
    // 00 00 00 02.
    size_t unit = type == 3 ? 2 : (type == 4 || type == 9 || type == 5 || type == 10) ? 4 : 1;
    if (unit == 1)
        return;
    for (size_t i = 0; i + unit <= size; i += unit)
        std::reverse(data + i, data + i + unit);
}

// One per record, under the record's index. With inArea false the value sits in the directory
// entry itself and offset means nothing.
struct Placed
{
    uint32_t offset = 0; // of the data in the value area, relative to the header
    bool inArea = false;
};
} // namespace

void ExifDocument::Save(System::String* path, bool keepMakerNote)
{
    // The segment has to be rebuilt before the JPEG is saved, since saving does not itself look at
    // the property table here.
    BuildExifSegment(keepMakerNote);
    jpeg->Save(path);
}

void ExifDocument::BuildExifSegment(bool keepMakerNote)
{
    // Position 0 stands for "no such field" when the offsets are patched at the end, so positions
    // from an earlier build must be cleared first. A real field can never be at 0, because the
    // identifier and the TIFF header come before it.
    exifPointerPosition = gpsPointerPosition = interopPointerPosition = 0;
    nextDirectoryPosition = thumbnailOffsetPosition = thumbnailLengthPosition = 0;
    thumbnailOffset = thumbnailLength = 0;

    static constexpr TagGroup kOrder[] = {TagGroup::Image, TagGroup::Exif, TagGroup::Gps, TagGroup::Interop,
                                          TagGroup::Thumbnail};
    // Each directory by ascending tag: TIFF readers expect their entries so.
    TagDirectory* maps[5];
    for (TagDirectory*& m : maps)
        m = pravik::New<TagDirectory>();
    for (auto pair : *properties)
    {
        TagValue* value = pair.value;
        if (value == nullptr)
            continue;
        // A value whose group is not in kOrder lands in no map and is not written. Should two
        // values share a group and tag, the later one replaces the earlier.
        for (int g = 0; g < 5; ++g)
            if (value->get_Group() == kOrder[g])
                maps[g]->set_Item(value->get_TagId(), value);
    }
    TagDirectory* image = maps[0];
    TagDirectory* exif = maps[1];
    // Adds a missing pointer entry with value 0 when the target directory has entries. The 0 only
    // reserves the field; the real offset is known once all directories are laid out.
    auto pointTo = [](TagDirectory* holder, TagId pointer, TagDirectory* target)
    {
        if (target->get_Count() > 0 && !holder->ContainsKey(pointer))
            holder->Add(pointer, pravik::New<UIntTagValue>(pointer, 0u));
    };
    pointTo(image, kExifPointer, exif);
    pointTo(image, kGpsPointer, maps[2]);
    pointTo(exif, kInteropPointer, maps[3]);
    // A pointer can come in with the property table although its directory has no entries, and it
    // would then lead to nothing.
    if (exif->get_Count() == 0)
        image->Remove(kExifPointer);
    if (maps[2]->get_Count() == 0)
        image->Remove(kGpsPointer);
    if (maps[3]->get_Count() == 0)
        exif->Remove(kInteropPointer);
    // Thrown before any output is built, so exifSegment still has its former payload.
    if (image->get_Count() == 0)
        pravik::Throw(pravik::NewException<EmptyImageDirectoryError>());

    Output out(byteOrder);
    out.Append(kIdentifier, 6);
    // Offsets in the payload count from here, not from the start of the buffer, so the 6
    // identifier bytes are subtracted wherever a buffer position becomes an offset.
    const int64_t header = out.Size();
    const uint8_t mark = byteOrder == Endianness::Little ? 0x49 : 0x4D;
    out.AppendFill(mark, 2);
    out.Append16(42);
    // The first directory starts right after this header: 2 bytes of order mark, 2 for the 42 and
    // 4 for this offset make 8.
    out.Append32(8);

    int64_t starts[5] = {};
    for (int g = 0; g < 5; ++g)
    {
        starts[g] = out.Size();
        TagDirectory* m = maps[g];
        TagGroup group = kOrder[g];
        int32_t n = m->get_Count();
        // The records, held where the collector sees them.
        auto* records = pravik::Array<IfdEntryRecord>::New(static_cast<uint32_t>(n));
        TagValue* makerNote = nullptr;
        int32_t makerIndex = -1;
        int32_t i = 0;
        for (auto pair : *m)
        {
            records->Data()[i] = pair.value->get_EntryRecord();
            if (pair.key == kMakerNote)
            {
                makerNote = pair.value;
                makerIndex = i;
            }
            ++i;
        }
        const int64_t start = out.Size();
        // A directory is a 2-byte count, 12 bytes per entry and a 4-byte link to the next one.
        // With 3 entries at buffer position 14 it ends at 14 + 2 + 36 + 4 = 56, so its value area
        // begins at offset 50.
        out.Grow(start + 2 + 12 * int64_t{n} + 4);
        out.Put16(start, static_cast<uint16_t>(n));
        int64_t areaOffset = out.Size() - header; // D

        // The value area in queue order: everything but the maker note, then
        // the maker note; a value that would run over the maker note's old
        // offset waits until the maker note is placed there.
        std::vector<int32_t> queue;
        for (int32_t k = 0; k < n; ++k)
            if (k != makerIndex)
                queue.push_back(k);
        if (makerIndex >= 0)
            queue.push_back(makerIndex);
        std::vector<Placed> placed(static_cast<size_t>(n));
        bool makerWritten = false;
        // The queue can grow while it is walked, so its size is read afresh on each pass. At the
        // top of each pass areaOffset equals out.Size() - header.
        for (size_t q = 0; q < queue.size(); ++q)
        {
            int32_t k = queue[q];
            IfdEntryRecord& record = records->Data()[k];
            uint32_t length = record.data ? record.data->Length() : 0;
            bool isMaker = k == makerIndex;
            if (!makerWritten && group == TagGroup::Exif && makerNoteOffset != 0 && makerNote != nullptr &&
                !isMaker && length > 4 && areaOffset + length > makerNoteOffset)
            {
                // A value is put back at most once, because the maker note is ahead of it in the
                // queue and sets makerWritten. With the old offset at 500 and areaOffset at 480, a
                // 30-byte value would end at 510 and so waits; the maker note then gets 20 bytes
                // of padding.
                queue.push_back(k);
                continue;
            }
            int64_t padding = 0;
            if (isMaker)
            {
                // A maker note keeps its old offset when the values before it
                // leave room; one that no longer fits follows them directly.
                if (keepMakerNote && makerNoteOffset > areaOffset)
                    padding = makerNoteOffset - areaOffset;
                makerWritten = true;
            }
            // Up to 4 bytes fit in the entry's own field and take no room in the value area.
            if (length <= 4)
                continue;
            out.AppendFill(0xFF, static_cast<size_t>(padding));
            placed[static_cast<size_t>(k)] = {static_cast<uint32_t>(areaOffset + padding), true};
            int64_t at = out.Size();
            out.Append(record.data->Data(), length);
            // Only the copy in the buffer is reordered; the record's own data is left as it was.
            if (out.Swaps())
                ToFileOrder(out.At(at), length, record.type);
            areaOffset += padding + length;
        }

        // Entries are filled in after the value area, as their offsets depend on the order the
        // queue ended up with.
        for (int32_t k = 0; k < n; ++k)
        {
            IfdEntryRecord& record = records->Data()[k];
            int64_t e = start + 2 + 12 * int64_t{k};
            out.Put16(e, record.tagNumber);
            out.Put16(e + 2, record.type);
            out.Put32(e + 4, record.count);
            int64_t field = e + 8;
            uint16_t tag = record.tagNumber;
            if (group == TagGroup::Image && tag == 34665)
                exifPointerPosition = field;
            else if (group == TagGroup::Image && tag == 34853)
                gpsPointerPosition = field;
            else if (group == TagGroup::Exif && tag == 40965)
                interopPointerPosition = field;
            else if (group == TagGroup::Thumbnail && tag == 513)
                thumbnailOffsetPosition = field;
            else if (group == TagGroup::Thumbnail && tag == 514)
                thumbnailLengthPosition = field;
            const Placed& p = placed[static_cast<size_t>(k)];
            if (p.inArea)
            {
                out.Put32(field, p.offset);
            }
            else if (record.data && record.data->Length() > 0)
            {
                // Short values are left-aligned in the 4-byte field, so a 2-byte number takes the
                // first two bytes in either byte order.
                std::memcpy(out.At(field), record.data->Data(), record.data->Length());
                if (out.Swaps())
                    ToFileOrder(out.At(field), record.data->Length(), record.type);
            }
        }
        if (group == TagGroup::Image)
            nextDirectoryPosition = start + 2 + 12 * int64_t{n};
        if (group == TagGroup::Thumbnail && thumbnail != nullptr)
        {
            // The thumbnail image follows its directory's value area. Without one, offset and
            // length keep the 0 set at the top.
            ExifDocumentWriterBytes* bytes = thumbnail->ToBytes();
            thumbnailOffset = static_cast<uint32_t>(out.Size() - header);
            thumbnailLength = bytes->Length();
            out.Append(bytes->Data(), bytes->Length());
        }
    }

    auto patch = [&](int64_t position, int64_t value)
    {
        if (position != 0)
            out.Put32(position, static_cast<uint32_t>(value));
    };
    // Patching must wait for the loop to finish, since a pointer is written before the directory
    // it leads to has a start.
    patch(exifPointerPosition, starts[1] - header);
    patch(gpsPointerPosition, starts[2] - header);
    patch(interopPointerPosition, starts[3] - header);
    patch(nextDirectoryPosition, starts[4] - header);
    patch(thumbnailOffsetPosition, thumbnailOffset);
    patch(thumbnailLengthPosition, thumbnailLength);

    // A photo that had no EXIF segment gets one here, so that there is something to hold the
    // payload.
    if (exifSegment == nullptr)
        AddEmptyExifSegment();
    const std::vector<uint8_t>& bytes = out.Bytes();
    ExifDocumentWriterBytes* payload = ExifDocumentWriterBytes::New(static_cast<uint32_t>(bytes.size()));
    std::memcpy(payload->Data(), bytes.data(), bytes.size());
    exifSegment->payload = payload;
}

} // namespace game
