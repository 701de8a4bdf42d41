#include "game/plugins/photo_metadata/JpegImage.h"

#include <algorithm>
#include <cstring>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "game/plugins/photo_metadata/EndianConverter.h"
#include "game/plugins/photo_metadata/MetadataErrors.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/IO/File.h"
#include "platform/pravik/UnclearedArray.h"

namespace game
{

namespace
{
using System::IO::Stream;
using Bytes = pravik::Array<uint8_t>;

const pravik::EnumValue kMarkerNames[] = {
    {"Restart0", 0xD0},
    {"Restart1", 0xD1},
    {"Restart2", 0xD2},
    {"Restart3", 0xD3},
    {"Restart4", 0xD4},
    {"Restart5", 0xD5},
    {"Restart6", 0xD6},
    {"Restart7", 0xD7},
    {"StartOfImage", 0xD8},
    {"EndOfImage", 0xD9},
    {"StartOfScan", 0xDA},
    {"QuantizationTables", 0xDB},
    {"RestartInterval", 0xDD},
    {"App0", 0xE0},
    {"App1", 0xE1},
    {"App2", 0xE2},
    {"App13", 0xED},
    {"App14", 0xEE},
    {"Comment", 0xFE},
    {"BaselineFrame", 0xC0},
    {"ExtendedFrame", 0xC1},
    {"ProgressiveFrame", 0xC2},
    {"HuffmanTables", 0xC4},
};
pravik::FieldInfo kSegmentFields[] = {
    PRAVIK_FIELD(JpegSegment, marker, pravik::kFieldPrivate),
    PRAVIK_FIELD(JpegSegment, payload, pravik::kFieldPrivate),
    PRAVIK_FIELD(JpegSegment, scanData, pravik::kFieldPrivate),
    PRAVIK_FIELD(JpegSegment, scanSource, pravik::kFieldPrivate),
    PRAVIK_FIELD(JpegSegment, scanStart, pravik::kFieldPrivate),
    PRAVIK_FIELD(JpegSegment, scanLength, pravik::kFieldPrivate),
};
pravik::FieldInfo kImageFields[] = {
    PRAVIK_FIELD(JpegImage, segments, pravik::kFieldPrivate),
    PRAVIK_FIELD(JpegImage, trailingData, pravik::kFieldPrivate),
};

// The largest array the runtime makes.
constexpr int64_t kMaxArray = 0x7FFFFFC7;

Bytes* CopyOf(const uint8_t* data, size_t count)
{
    Bytes* bytes = pravik::NewUnclearedArray<uint8_t>(static_cast<uint32_t>(count));
    if (count != 0)
        std::memcpy(bytes->Data(), data, count);
    return bytes;
}

// The unread rest of a stream, in place for a memory stream, else read into
// one array. `complete` is false when the stream ended before its length.
struct StreamBytes
{
    Bytes* held = nullptr; // keeps the bytes alive
    const uint8_t* data = nullptr;
    int64_t size = 0;
    bool complete = true;
    bool owned = false; // read into an array of its own, which segments may keep
};

bool Load(Stream* stream, StreamBytes& out)
{
    if (auto* memory = pravik::As<System::IO::MemoryStream>(stream))
    {
        out.held = memory->GetBuffer();
        int64_t position = memory->get_Position();
        int64_t length = memory->get_Length();
        if (out.held == nullptr || position >= length)
            return true;
        out.data = out.held->Data() + position;
        out.size = length - position;
        return true;
    }
    int64_t remaining = stream->get_Length() - stream->get_Position();
    if (remaining <= 0)
        return true;
    if (remaining > kMaxArray)
        return false;
    out.held = pravik::NewUnclearedArray<uint8_t>(static_cast<uint32_t>(remaining));
    int64_t got = 0;
    while (got < remaining)
    {
        int32_t chunk = static_cast<int32_t>(std::min<int64_t>(remaining - got, 1 << 20));
        int32_t n = stream->Read(out.held, static_cast<int32_t>(got), chunk);
        if (n <= 0)
            break;
        got += n;
    }
    if (got < remaining) // what the stream never gave is no stale memory
        std::memset(out.held->Data() + got, 0, static_cast<size_t>(remaining - got));
    out.data = out.held->Data();
    out.size = got;
    out.complete = got == remaining;
    out.owned = true;
    return true;
}

// The first i >= from with data[i] == 0xFF and data[i + 1] != 0x00 (or the
// last byte, when it is an 0xFF), else -1: where a marker or fill bytes may
// start. Stuffed 0xFF 0x00 pairs, about one in 256 bytes of entropy-coded
// data, are passed over without stopping.
int64_t NextCandidatePlain(const uint8_t* data, int64_t from, int64_t size)
{
    int64_t i = from;
    while (i < size)
    {
        const void* hit = std::memchr(data + i, 0xFF, static_cast<size_t>(size - i));
        if (hit == nullptr)
            return -1;
        i = static_cast<const uint8_t*>(hit) - data;
        if (i + 1 == size || data[i + 1] != 0x00)
            return i;
        i += 2;
    }
    return -1;
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) int64_t NextCandidateWide(const uint8_t* data, int64_t from, int64_t size)
{
    int64_t i = from;
    const __m256i ff = _mm256_set1_epi8(static_cast<char>(0xFF));
    const __m256i zero = _mm256_setzero_si256();
    while (i + 65 <= size)
    {
        __m256i a0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 1));
        __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 32));
        __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i + 33));
        __m256i c0 = _mm256_andnot_si256(_mm256_cmpeq_epi8(b0, zero), _mm256_cmpeq_epi8(a0, ff));
        __m256i c1 = _mm256_andnot_si256(_mm256_cmpeq_epi8(b1, zero), _mm256_cmpeq_epi8(a1, ff));
        __m256i any = _mm256_or_si256(c0, c1);
        if (!_mm256_testz_si256(any, any))
        {
            uint64_t mask = static_cast<uint32_t>(_mm256_movemask_epi8(c0)) |
                            (static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(c1))) << 32);
            return i + __builtin_ctzll(mask);
        }
        i += 64;
    }
    return NextCandidatePlain(data, i, size);
}

bool WideScan()
{
    static const bool wide = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
}
#endif

int64_t NextCandidate(const uint8_t* data, int64_t from, int64_t size)
{
#if defined(__x86_64__)
    if (WideScan())
        return NextCandidateWide(data, from, size);
#endif
    return NextCandidatePlain(data, from, size);
}

// The end of the entropy-coded data starting at `from`: the position of the
// 0xFF (the last of a run of fill bytes) before the next marker, or -1 when
// the data ends first.
int64_t ScanEnd(const uint8_t* data, int64_t from, int64_t size)
{
    int64_t i = from;
    for (;;)
    {
        int64_t j = NextCandidate(data, i, size);
        if (j < 0)
            return -1;
        int64_t k = j + 1;
        while (k < size && data[k] == 0xFF)
            ++k;
        if (k == size)
            return -1;
        if (data[k] != 0x00)
            return k - 1;
        i = k + 1;
    }
}

bool ReadSegments(JpegImage* image, Stream* stream)
{
    image->segments = pravik::New<JpegImage::Segments>();
    StreamBytes in;
    if (!Load(stream, in))
        return false;
    const uint8_t* data = in.data;
    int64_t size = in.size;
    if (size < 2 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    int64_t p = 0;
    for (;;)
    {
        if (p == size)
            return in.complete;
        if (size - p < 2)
            return false;
        uint8_t code = data[p + 1];
        if (data[p] != 0xFF || code == 0x00 || code == 0xFF)
            return false;
        p += 2;
        Bytes* payload = nullptr;
        if (!JpegSegment::IsStandalone(code))
        {
            if (size - p < 2)
                return false;
            int32_t length = (data[p] << 8) | data[p + 1];
            p += 2;
            if (length < 2)
                pravik::ThrowOverflow("Arithmetic operation resulted in an overflow.");
            if (size - p < length - 2)
                return false;
            payload = CopyOf(data + p, static_cast<size_t>(length - 2));
            p += length - 2;
        }
        auto marker = static_cast<JpegMarker>(code);
        if (code == 0xDA || (code >= 0xD0 && code <= 0xD7))
        {
            int64_t end = ScanEnd(data, p, size);
            if (end < 0)
                return false;
            if (in.owned)
                image->segments->Add(JpegSegment::OverScan(marker, payload, in.held, static_cast<int32_t>(p),
                                                           static_cast<int32_t>(end - p)));
            else
                image->segments->Add(pravik::New<JpegSegment>(
                    marker, payload, CopyOf(data + p, static_cast<size_t>(end - p))));
            p = end;
        }
        else
        {
            image->segments->Add(pravik::New<JpegSegment>(marker, payload, nullptr));
        }
        if (code == 0xD9)
        {
            image->trailingData = CopyOf(data + p, static_cast<size_t>(size - p));
            p = size;
        }
    }
}

void WriteHeader(Stream* stream, JpegSegment* segment)
{
    auto code = static_cast<uint8_t>(segment->marker);
    int32_t length = segment->payload ? segment->payload->get_Length() : 0;
    if (length > JpegImage::kMaxPayload)
        pravik::Throw(pravik::NewException<SegmentTooLargeError>());
    // Every marker that has a length field keeps it, an empty payload too
    // (a segment with its length left out would shift the rest of the file).
    bool hasLength = !JpegSegment::IsStandalone(code) || length > 0;
    Bytes* head = Bytes::New(hasLength ? 4u : 2u);
    head->Data()[0] = 0xFF;
    head->Data()[1] = code;
    if (hasLength)
    {
        Bytes* field = EndianConverter::GetBytes(static_cast<char16_t>(length + 2), Endianness::Native,
                                                 EndianConverter::BigSource()->source);
        head->Data()[2] = field->Data()[0];
        head->Data()[3] = field->Data()[1];
    }
    StreamHelpers::WriteAll(stream, head);
}
} // namespace

PRAVIK_DEFINE_ENUM(JpegMarker, {.image = kGameImage,
                                .name = "JpegMarker",
                                .enumBase = &pravik::ClassOf<uint8_t>,
                                .enumValues = kMarkerNames});
PRAVIK_DEFINE_CLASS(JpegSegment, {.image = kGameImage, .name = "JpegSegment", .fields = kSegmentFields});
PRAVIK_DEFINE_CLASS(JpegImage, {.image = kGameImage, .name = "JpegImage", .fields = kImageFields});
PRAVIK_DEFINE_CLASS(StreamHelpers,
                    {.image = kGameImage,
                     .name = "StreamHelpers",
                     .flags = pravik::kTypePublic | pravik::kTypeSealed | pravik::kTypeAbstract});

// --- JpegSegment ---

void JpegSegment::Ctor()
{
    payload = Bytes::New(0u);
    scanData = Bytes::New(0u);
}

void JpegSegment::Ctor(JpegMarker value)
{
    Ctor();
    marker = value;
}

void JpegSegment::Ctor(JpegMarker value, Bytes* payloadBytes, Bytes* scanBytes)
{
    marker = value;
    payload = payloadBytes ? payloadBytes : Bytes::New(0u);
    scanData = scanBytes ? scanBytes : Bytes::New(0u);
}

JpegSegment* JpegSegment::OverScan(JpegMarker value, Bytes* payloadBytes, Bytes* source, int32_t start,
                                   int32_t length)
{
    JpegSegment* segment = pravik::New<JpegSegment>(value, payloadBytes, nullptr);
    segment->scanData = nullptr;
    segment->scanSource = source;
    segment->scanStart = start;
    segment->scanLength = length;
    return segment;
}

JpegSegment::Bytes* JpegSegment::get_ScanData()
{
    if (scanSource != nullptr)
    {
        scanData = CopyOf(scanSource->Data() + scanStart, static_cast<size_t>(scanLength));
        scanSource = nullptr;
    }
    return scanData;
}

int32_t JpegSegment::ScanLength() const
{
    if (scanSource != nullptr)
        return scanLength;
    return scanData ? scanData->get_Length() : 0;
}

void JpegSegment::WriteScanData(System::IO::Stream* stream)
{
    if (scanSource != nullptr)
        pravik::NotNull(stream)->Write(scanSource, scanStart, scanLength);
    else if (scanData != nullptr && scanData->Length() > 0)
        StreamHelpers::WriteAll(stream, scanData);
}

System::String* JpegSegment::ToString()
{
    return System::String::Format("{0}: {1} payload bytes, {2} scan bytes", pravik::Box(marker),
                                  pravik::Box(payload ? payload->get_Length() : 0),
                                  pravik::Box(ScanLength()));
}

// --- JpegImage ---

void JpegImage::Ctor()
{
    segments = pravik::New<Segments>();
    trailingData = nullptr;
}

void JpegImage::Ctor(System::IO::Stream* stream)
{
    Ctor();
    Read(stream);
}

void JpegImage::Ctor(System::String* path)
{
    Ctor();
    Read(pravik::New<System::IO::FileStream>(path, System::IO::FileMode::Open));
}

bool JpegImage::Read(System::IO::Stream* stream)
{
    pravik::NotNull(stream);
    bool result = false;
    pravik::TryFinally([&] { result = ReadSegments(this, stream); }, [&] { stream->Dispose(); });
    return result;
}

void JpegImage::Save(System::IO::Stream* stream)
{
    pravik::NotNull(stream);
    for (JpegSegment* segment : *segments)
    {
        pravik::NotNull(segment);
        WriteHeader(stream, segment);
        if (segment->payload && segment->payload->Length() > 0)
            StreamHelpers::WriteAll(stream, segment->payload);
        if (segment->ScanLength() > 0)
            segment->WriteScanData(stream);
    }
    if (trailingData && trailingData->Length() > 0)
        StreamHelpers::WriteAll(stream, trailingData);
}

JpegImage::Bytes* JpegImage::ToBytes()
{
    auto* memory = pravik::New<System::IO::MemoryStream>();
    Save(memory);
    return memory->ToArray();
}

void JpegImage::Save(System::String* path)
{
    pravik::NotNull(path);
    // Everything that can fail before the disk is touched happens here.
    Bytes* bytes = ToBytes();
    System::String* temporary = System::String::Concat(path, System::String::New(".saving"));
    auto* file = pravik::New<System::IO::FileStream>(temporary, System::IO::FileMode::Create);
    bool written = false;
    pravik::TryFinally(
        [&]
        {
            pravik::TryFinally(
                [&]
                {
                    StreamHelpers::WriteAll(file, bytes);
                    file->FlushToDisk();
                },
                [&] { file->Close(); });
            System::IO::File::Replace(temporary, path);
            written = true;
        },
        [&]
        {
            if (!written)
                System::IO::File::Delete(temporary);
        });
}

// --- StreamHelpers ---

pravik::Array<uint8_t>* StreamHelpers::ReadExactly(System::IO::Stream* stream, int32_t count)
{
    if (count <= 0)
        return Bytes::New(0u);
    Bytes* bytes = Bytes::New(static_cast<uint32_t>(count));
    int32_t got = 0;
    while (got < count)
    {
        int32_t n = pravik::NotNull(stream)->Read(bytes, got, count - got);
        if (n <= 0)
            return nullptr;
        got += n;
    }
    return bytes;
}

void StreamHelpers::WriteAll(System::IO::Stream* stream, pravik::Array<uint8_t>* bytes)
{
    pravik::NotNull(stream)->Write(pravik::NotNull(bytes), 0, bytes->get_Length());
}

} // namespace game
