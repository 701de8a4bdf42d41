#pragma once
// A JPEG file as its list of marker segments plus whatever follows the
// end-of-image marker, edited without decoding the picture and written back
// byte for byte. The same classes hold an embedded thumbnail.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/collections/List.h"
#include "platform/pravik/io/MemoryStream.h"

namespace game
{

enum class JpegMarker : uint8_t
{
    Restart0 = 0xD0,
    Restart1 = 0xD1,
    Restart2 = 0xD2,
    Restart3 = 0xD3,
    Restart4 = 0xD4,
    Restart5 = 0xD5,
    Restart6 = 0xD6,
    Restart7 = 0xD7,
    StartOfImage = 0xD8,
    EndOfImage = 0xD9,
    StartOfScan = 0xDA,
    QuantizationTables = 0xDB,
    RestartInterval = 0xDD,
    App0 = 0xE0,
    App1 = 0xE1,
    App2 = 0xE2,
    App13 = 0xED,
    App14 = 0xEE,
    Comment = 0xFE,
    BaselineFrame = 0xC0,
    ExtendedFrame = 0xC1,
    ProgressiveFrame = 0xC2,
    HuffmanTables = 0xC4
};
PRAVIK_ENUM(JpegMarker);

class JpegSegment final : public pravik::Object
{
    PRAVIK_OBJECT(JpegSegment, pravik::Object)
public:
    using Bytes = pravik::Array<uint8_t>;

    void Ctor();
    void Ctor(JpegMarker value);
    void Ctor(JpegMarker value, Bytes* payloadBytes, Bytes* scanBytes);

    // Scan data that stays in the bytes a file was read into until it is
    // asked for (a photo's scan data is nearly all of it; saving writes it
    // from there).
    static JpegSegment* OverScan(JpegMarker value, Bytes* payloadBytes, Bytes* source, int32_t start,
                                 int32_t length);

    JpegMarker get_Marker() const { return marker; }
    void set_Marker(JpegMarker value) { marker = value; }
    Bytes* get_Payload() const { return payload; }
    void set_Payload(Bytes* value) { payload = value; }
    Bytes* get_ScanData();
    void set_ScanData(Bytes* value)
    {
        scanData = value;
        scanSource = nullptr;
    }
    int32_t ScanLength() const;
    void WriteScanData(System::IO::Stream* stream);
    System::String* ToString() override;

    // Markers written without a length field.
    static bool IsStandalone(uint8_t code)
    {
        return code == 0xD8 || code == 0xD9 || (code >= 0xD0 && code <= 0xD7);
    }

    JpegMarker marker;
    Bytes* payload;
    Bytes* scanData; // none while the scan data is still a range of scanSource
    Bytes* scanSource;
    int32_t scanStart;
    int32_t scanLength;
};

class JpegImage final : public pravik::Object
{
    PRAVIK_OBJECT(JpegImage, pravik::Object)
public:
    using Segments = System::Collections::Generic::List<JpegSegment*>;
    using Bytes = pravik::Array<uint8_t>;

    void Ctor();
    void Ctor(System::IO::Stream* stream);
    void Ctor(System::String* path);

    // True when the segments were read to the end of the stream, false when
    // the data is no well-formed segment sequence (the segments read before
    // stay). The stream is closed in every case.
    bool Read(System::IO::Stream* stream);
    // Reads the segments before the scan data only, the metadata's part of a
    // photo; the rest stays where it is (a range of a memory stream's bytes,
    // or of the file, reread when asked for) until the segments after it,
    // the trailing data or a save need it. False when those first segments
    // are no well-formed segment sequence. The stream is closed in every case.
    bool ReadUpToScan(System::IO::Stream* stream);
    // Stops at the first segment whose payload is over 65532 bytes
    // (SegmentTooLargeError); the bytes written before stay.
    void Save(System::IO::Stream* stream);
    // Writes the whole file to a temporary file beside it and renames it
    // over the path, so that a failure leaves the old file as it was.
    void Save(System::String* path);
    // The file's bytes, as Save writes them.
    Bytes* ToBytes();

    Segments* get_Segments()
    {
        ReadRest();
        return segments;
    }
    void set_Segments(Segments* value)
    {
        segments = value;
        restPending = false;
    }
    Bytes* get_TrailingData()
    {
        ReadRest();
        return trailingData;
    }
    void set_TrailingData(Bytes* value)
    {
        ReadRest();
        trailingData = value;
    }
    // Parses what ReadUpToScan left in its source onto the segments. An
    // IOException, logged, with the segments as they were, when that part is
    // damaged or the file is no longer the one read.
    void ReadRest();

    static constexpr int32_t kMaxPayload = 65532;

    Segments* segments;
    Bytes* trailingData;
    // What ReadUpToScan left unread: bytes [restStart, restEnd) of restBytes
    // for a memory stream, else of the file at restPath from restStart to its
    // end, restEnd being the file's length when it was read.
    bool restPending;
    Bytes* restBytes;
    System::String* restPath;
    int64_t restStart;
    int64_t restEnd;
    // The file's last write when its head was read: a file of the same
    // length written since is another picture, not the rest of this one.
    int64_t restWriteTicks;
};

class StreamHelpers final : public pravik::Object
{
    PRAVIK_OBJECT(StreamHelpers, pravik::Object)
public:
    // `count` bytes by repeated reads (empty for 0 or less), or null when a
    // read ends the stream first.
    static pravik::Array<uint8_t>* ReadExactly(System::IO::Stream* stream, int32_t count);
    static void WriteAll(System::IO::Stream* stream, pravik::Array<uint8_t>* bytes);
};

} // namespace game
