#pragma once
// A photo's EXIF metadata: the JPEG's segment list, the EXIF segment in it,
// and a property table from TagId to typed value read from the TIFF
// directories of that segment, with the embedded JPEG thumbnail. Saving
// rebuilds the EXIF segment from the table and writes the photo back.
#include <cstdint>

#include "game/plugins/photo_metadata/JpegImage.h"
#include "game/plugins/photo_metadata/TagValue.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

class ExifDocument final : public pravik::Object
{
    PRAVIK_OBJECT(ExifDocument, pravik::Object)
public:
    using Properties = System::Collections::Generic::Dictionary<TagId, TagValue*>;

    void Ctor();

    // A document from the file whatever its segment read gave (a file that
    // is no JPEG yields a document over the segments read). The file is read
    // up to its scan data, and again from there when the photo is saved.
    static ExifDocument* Read(System::String* path);
    // Null when the stream holds no JPEG. Only the segments before the scan
    // data are read; the rest is parsed when a save or the segment list
    // needs it (JpegImage::ReadRest). The stream is closed in every case.
    //
    // Damaged directories fail with the runtime's range errors, never a read
    // past the segment; a directory chain that comes back to a directory
    // already read ends there; an entry no value class takes (an unknown
    // type, a blank date) or a repeat of a tag already read is logged and
    // left out, the first of a repeat kept.
    static ExifDocument* Read(System::IO::Stream* stream);
    void ParseExifSegment();

    // Rebuilds the EXIF segment (BuildExifSegment) and saves the photo over
    // the path; a failure leaves the file as it was.
    void Save(System::String* path) { Save(path, true); }
    void Save(System::String* path, bool keepMakerNote);
    // Replaces the EXIF segment's payload: identifier, TIFF header, the five
    // directories (entries in ascending tag order, each followed by its
    // values) and the thumbnail. EmptyImageDirectoryError, with the payload
    // unchanged, when the primary directory would be empty.
    void BuildExifSegment(bool keepMakerNote);

    Properties* get_Properties() const { return properties; }
    void set_Properties(Properties* value) { properties = value; }
    Endianness get_ByteOrder() const { return byteOrder; }
    void set_ByteOrder(Endianness value) { byteOrder = value; }
    JpegImage* get_Thumbnail() const { return thumbnail; }
    void set_Thumbnail(JpegImage* value) { thumbnail = value; }
    JpegImage* get_Jpeg() const { return jpeg; }
    JpegSegment* get_ExifSegment() const { return exifSegment; }
    uint32_t get_MakerNoteOffset() const { return makerNoteOffset; }
    // KeyNotFoundException for an id the table lacks.
    TagValue* get_Item(TagId id) { return properties->get_Item(id); }
    void set_Item(TagId id, TagValue* value) { properties->set_Item(id, value); }

    // A new empty APP1 as the EXIF segment, after the last APP0 (or right
    // after the start of image).
    void AddEmptyExifSegment();

    static bool IsExifSegment(JpegSegment* segment);
    static bool IsApp0Segment(JpegSegment* segment);

    static constexpr uint8_t kIdentifier[6] = {0x45, 0x78, 0x69, 0x66, 0x00, 0x00};

    JpegImage* jpeg;
    JpegSegment* exifSegment;
    uint32_t makerNoteOffset;
    // Stream positions of the value fields the writer patches (0: not
    // written), and the thumbnail's place.
    int64_t exifPointerPosition;
    int64_t gpsPointerPosition;
    int64_t interopPointerPosition;
    int64_t nextDirectoryPosition;
    int64_t thumbnailOffsetPosition;
    int64_t thumbnailLengthPosition;
    uint32_t thumbnailOffset;
    uint32_t thumbnailLength;
    Properties* properties;
    Endianness byteOrder;
    JpegImage* thumbnail;
};

} // namespace game
