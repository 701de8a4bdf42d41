#include "game/plugins/photo_metadata/JpegImage.h"

#include <algorithm>
#include <cstring>
#include <string>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "game/plugins/photo_metadata/EndianConverter.h"
#include "game/plugins/photo_metadata/MetadataErrors.h"
#include "managed/engine/core/Debug.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/UnclearedArray.h"
#include "platform/pravik/io/File.h"

namespace game
{

namespace
{
using System::IO::Stream;
using JpegImageBytes = pravik::Array<uint8_t>;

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
    PRAVIK_FIELD(JpegImage, restPending, pravik::kFieldPrivate),
    PRAVIK_FIELD(JpegImage, restBytes, pravik::kFieldPrivate),
    PRAVIK_FIELD(JpegImage, restPath, pravik::kFieldPrivate),
    PRAVIK_FIELD(JpegImage, restStart, pravik::kFieldPrivate),
    PRAVIK_FIELD(JpegImage, restEnd, pravik::kFieldPrivate),
};

// The largest array the runtime makes.
constexpr int64_t kMaxArray = 0x7FFFFFC7;

JpegImageBytes* CopyOf(const uint8_t* data, size_t count)
{
    JpegImageBytes* bytes = pravik::NewUnclearedArray<uint8_t>(static_cast<uint32_t>(count));
    if (count != 0)
        std::memcpy(bytes->Data(), data, count);
    return bytes;
}

// The unread rest of a stream, in place for a memory stream, else read into
// one array. `complete` is false when the stream ended before its length.
struct StreamBytes
{
    JpegImageBytes* held = nullptr; // keeps the bytes alive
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

// Segments from data[p] on, appended to the image's, to the end of the data
// (true when `complete`) or the first fault (false). `keep`, when given,
// holds `data` and lets scan segments stay ranges of it instead of copies.
bool ParseSegments(JpegImage* image, const uint8_t* data, int64_t p, int64_t size, bool complete,
                   JpegImageBytes* keep)
{
    for (;;)
    {
        if (p == size)
            return complete;
        if (size - p < 2)
            return false;
        uint8_t code = data[p + 1];
        if (data[p] != 0xFF || code == 0x00 || code == 0xFF)
            return false;
        p += 2;
        JpegImageBytes* payload = nullptr;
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
            if (keep != nullptr)
                image->segments->Add(JpegSegment::OverScan(marker, payload, keep,
                                                           static_cast<int32_t>(p + (data - keep->Data())),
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

bool ReadSegments(JpegImage* image, Stream* stream)
{
    image->segments = pravik::New<JpegImage::Segments>();
    image->restPending = false;
    StreamBytes in;
    if (!Load(stream, in))
        return false;
    if (in.size < 2 || in.data[0] != 0xFF || in.data[1] != 0xD8)
        return false;
    return ParseSegments(image, in.data, 0, in.size, in.complete, in.owned ? in.held : nullptr);
}

// The start of a stream, for the segments before the scan: a memory
// stream's bytes in place, a file's through a small window, each payload read
// straight into its own array.
class Head
{
public:
    explicit Head(Stream* stream) : m_Stream(stream)
    {
        if (auto* memory = pravik::As<System::IO::MemoryStream>(stream))
        {
            m_Memory = memory->GetBuffer();
            m_Start = memory->get_Position();
            m_Total = m_Memory == nullptr ? 0 : std::max<int64_t>(0, memory->get_Length() - m_Start);
            if (m_Total > 0)
                m_Data = m_Memory->Data() + m_Start;
            m_WindowLength = m_Total;
        }
        else
        {
            m_Start = stream->get_Position();
            m_Total = std::max<int64_t>(0, stream->get_Length() - m_Start);
            m_Window = pravik::NewUnclearedArray<uint8_t>(kWindow);
            m_Data = m_Window->Data();
        }
    }

    // Bytes [p, p + n) (n at most 4), or null when the data ends first.
    // `p` is past every byte asked for before.
    const uint8_t* Peek(int64_t p, int32_t n)
    {
        if (p >= m_WindowStart && p + n <= m_WindowStart + m_WindowLength)
            return m_Data + (p - m_WindowStart);
        if (m_Memory != nullptr || m_Window == nullptr || p + n > m_Total)
            return nullptr;
        Refill(p);
        return p + n <= m_WindowStart + m_WindowLength ? m_Data + (p - m_WindowStart) : nullptr;
    }

    // Bytes [p, p + count) as an array of their own, or null when the data
    // ends first. `p` is past every byte asked for before.
    JpegImageBytes* Take(int64_t p, int64_t count)
    {
        if (p + count > m_Total)
            return nullptr;
        int64_t inWindow = std::clamp<int64_t>(m_WindowStart + m_WindowLength - p, 0, count);
        JpegImageBytes* bytes = pravik::NewUnclearedArray<uint8_t>(static_cast<uint32_t>(count));
        if (inWindow > 0)
            std::memcpy(bytes->Data(), m_Data + (p - m_WindowStart), static_cast<size_t>(inWindow));
        if (inWindow == count)
            return bytes;
        // The rest comes from the file, which the window then starts after.
        int64_t got = inWindow;
        while (got < count)
        {
            int32_t n = m_Stream->Read(bytes, static_cast<int32_t>(got), static_cast<int32_t>(count - got));
            if (n <= 0)
                return nullptr;
            got += n;
        }
        m_WindowStart = p + count;
        m_WindowLength = 0;
        return bytes;
    }

    // Every byte from p on, read now (a stream that cannot be read again).
    JpegImageBytes* TakeRest(int64_t p) { return Take(p, m_Total - p); }

    int64_t Total() const { return m_Total; }
    int64_t Start() const { return m_Start; }
    JpegImageBytes* Memory() const { return m_Memory; }

private:
    // The window moves on to start at p, keeping the bytes from p to its end
    // and reading on from there.
    void Refill(int64_t p)
    {
        int64_t end = m_WindowStart + m_WindowLength;
        int64_t kept = p >= m_WindowStart && p < end ? end - p : 0;
        if (kept > 0)
            std::memmove(m_Window->Data(), m_Data + (p - m_WindowStart), static_cast<size_t>(kept));
        m_WindowStart = p;
        m_WindowLength = kept;
        int64_t want = std::min<int64_t>(kWindow, m_Total - p);
        while (m_WindowLength < want)
        {
            int32_t n = m_Stream->Read(m_Window, static_cast<int32_t>(m_WindowLength),
                                       static_cast<int32_t>(want - m_WindowLength));
            if (n <= 0)
                break;
            m_WindowLength += n;
        }
    }

    static constexpr uint32_t kWindow = 4096;
    Stream* m_Stream;
    JpegImageBytes* m_Memory = nullptr;
    JpegImageBytes* m_Window = nullptr;
    const uint8_t* m_Data = nullptr;
    int64_t m_Start = 0;
    int64_t m_Total = 0;
    int64_t m_WindowStart = 0;
    int64_t m_WindowLength = 0;
};

// The segments before the first scan segment; the rest is left to ReadRest.
bool ReadHead(JpegImage* image, Stream* stream)
{
    image->segments = pravik::New<JpegImage::Segments>();
    image->restPending = false;
    Head in(stream);
    const uint8_t* soi = in.Peek(0, 2);
    if (soi == nullptr || soi[0] != 0xFF || soi[1] != 0xD8)
        return false;
    int64_t p = 0;
    for (;;)
    {
        if (p == in.Total())
            return true;
        const uint8_t* data = in.Peek(p, 2);
        if (data == nullptr)
            return false;
        uint8_t code = data[1];
        if (data[0] != 0xFF || code == 0x00 || code == 0xFF)
            return false;
        if (code == 0xDA || (code >= 0xD0 && code <= 0xD7) || code == 0xD9)
        {
            image->restPending = true;
            image->restStart = in.Start() + p;
            image->restEnd = in.Start() + in.Total();
            if (JpegImageBytes* memory = in.Memory())
            {
                image->restBytes = memory;
                image->restPath = nullptr;
                return true;
            }
            image->restBytes = nullptr;
            auto* file = pravik::As<System::IO::FileStream>(stream);
            image->restPath = file ? file->get_Name() : nullptr;
            if (image->restPath != nullptr)
            {
                image->restWriteTicks = System::IO::File::GetLastWriteTimeUtc(image->restPath).get_Ticks();
                return true;
            }
            // A stream that cannot be read again is read whole now.
            image->restPending = false;
            JpegImageBytes* all = in.TakeRest(p);
            return all != nullptr && ParseSegments(image, all->Data(), 0, all->Length(), true, all);
        }
        p += 2;
        JpegImageBytes* payload = nullptr;
        if (!JpegSegment::IsStandalone(code))
        {
            const uint8_t* field = in.Peek(p, 2);
            if (field == nullptr)
                return false;
            int32_t length = (field[0] << 8) | field[1];
            p += 2;
            if (length < 2)
                pravik::ThrowOverflow("Arithmetic operation resulted in an overflow.");
            payload = in.Take(p, length - 2);
            if (payload == nullptr)
                return false;
            p += length - 2;
        }
        image->segments->Add(pravik::New<JpegSegment>(static_cast<JpegMarker>(code), payload, nullptr));
    }
}

void RestFailed(const char* why)
{
    std::string message = std::string("The photo's data after its metadata could not be read: ") + why;
    TavroEngine::Debug::LogError(System::String::New(message));
    pravik::Throw(pravik::NewException<System::IO::IOException>(message.c_str()));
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
    JpegImageBytes* head = JpegImageBytes::New(hasLength ? 4u : 2u);
    head->Data()[0] = 0xFF;
    head->Data()[1] = code;
    if (hasLength)
    {
        JpegImageBytes* field = EndianConverter::GetBytes(
            static_cast<char16_t>(length + 2), Endianness::Native, EndianConverter::BigSource()->source);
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
    payload = JpegImageBytes::New(0u);
    scanData = JpegImageBytes::New(0u);
}

void JpegSegment::Ctor(JpegMarker value)
{
    Ctor();
    marker = value;
}

void JpegSegment::Ctor(JpegMarker value, JpegImageBytes* payloadBytes, JpegImageBytes* scanBytes)
{
    marker = value;
    payload = payloadBytes ? payloadBytes : JpegImageBytes::New(0u);
    scanData = scanBytes ? scanBytes : JpegImageBytes::New(0u);
}

JpegSegment* JpegSegment::OverScan(JpegMarker value, JpegImageBytes* payloadBytes, JpegImageBytes* source,
                                   int32_t start, int32_t length)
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
    restPending = false;
    restBytes = nullptr;
    restPath = nullptr;
    restStart = 0;
    restEnd = 0;
    restWriteTicks = 0;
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

bool JpegImage::ReadUpToScan(System::IO::Stream* stream)
{
    pravik::NotNull(stream);
    bool result = false;
    pravik::TryFinally([&] { result = ReadHead(this, stream); }, [&] { stream->Dispose(); });
    return result;
}

void JpegImage::ReadRest()
{
    if (!restPending)
        return;
    JpegImageBytes* bytes = restBytes;
    int64_t start = restStart;
    int64_t end = restEnd;
    if (bytes == nullptr)
    {
        // The file is read again, and only while it is still the size it was
        // and has not been written since.
        auto* file = pravik::New<System::IO::FileStream>(restPath, System::IO::FileMode::Open);
        pravik::TryFinally(
            [&]
            {
                if (file->get_Length() != restEnd ||
                    System::IO::File::GetLastWriteTimeUtc(restPath).get_Ticks() != restWriteTicks)
                    RestFailed("the file changed since it was read");
                file->set_Position(restStart);
                bytes = StreamHelpers::ReadExactly(file, static_cast<int32_t>(restEnd - restStart));
            },
            [&] { file->Close(); });
        if (bytes == nullptr)
            RestFailed("the file ended early");
        start = 0;
        end = bytes->Length();
    }
    // Parsed apart first, so that a fault leaves the segments as they were.
    JpegImage* rest = pravik::New<JpegImage>();
    if (!ParseSegments(rest, bytes->Data() + start, 0, end - start, true, bytes))
        RestFailed("it is no well-formed segment sequence");
    for (JpegSegment* segment : *rest->segments)
        segments->Add(segment);
    if (rest->trailingData != nullptr)
        trailingData = rest->trailingData;
    restPending = false;
    restBytes = nullptr;
    restPath = nullptr;
}

void JpegImage::Save(System::IO::Stream* stream)
{
    pravik::NotNull(stream);
    ReadRest();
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
    JpegImageBytes* bytes = ToBytes();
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
        return JpegImageBytes::New(0u);
    JpegImageBytes* bytes = JpegImageBytes::New(static_cast<uint32_t>(count));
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
