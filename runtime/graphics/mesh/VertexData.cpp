/*
 * Lays out, allocates, converts and edits the interleaved vertex block of a mesh, and computes
 * normals and tightly packed layouts for it. ComputeLayout decides where each channel goes and how
 * large the block is, without touching the data. AllocateData then creates a zeroed block of that
 * size, so a layout has to come first. Reshape, CopyChannelsFrom and ExtractVertexChannel all move
 * data through ConvertVertexChannels, which copies or converts one channel at a time between two
 * layouts. A record owns its block, and a read rebuilds the layout from stored channel entries
 * before bytes are accepted.
 */
#include "runtime/graphics/mesh/VertexData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/image/ImageBlitter.h"

// 0x83 is bits 0, 1 and 7 and 0x7C is bits 2 to 6. The two masks share no bit and together give
// 0xFF, so each channel lands in exactly one stream.
const VertexStreamsLayout kSkinnedSplitStreamLayout = {{0x83, 0x7C, 0, 0}};
const VertexStreamsLayout kSingleStreamLayout = {{0xFF, 0, 0, 0}};

namespace
{
// Both AllocateData and the realloc in Reshape add these bytes on top of m_DataSize and zero them;
// m_DataSize itself does not count them.
constexpr uint32_t kSpareBytes = 16;
constexpr MemAlignment kBlockAlignment = MemAlignment(32);

// Bytes that one vertex spends on the channel: three 4-byte floats give 12, and a dimension of 0
// gives 0.
uint32_t ChannelSize(const ChannelInfo& channel)
{
    return uint32_t(GetChannelFormatSize(ChannelFormat(channel.format))) * channel.dimension;
}

// Rounds up to the next multiple of 16: 120 becomes 128, while 128 stays as it is.
uint32_t AlignTo16(uint64_t value)
{
    return uint32_t((value + 15) & ~uint64_t(15));
}

// One component of a channel as a float (for conversions).
float ReadComponent(const uint8_t* source, uint8_t format)
{
    switch (format)
    {
    case kChannelFormatFloat:
    {
        // The source is a byte pointer into interleaved data and need not be aligned for a float,
        // hence memcpy instead of a cast.
        float value;
        std::memcpy(&value, source, 4);
        return value;
    }
    case kChannelFormatFloat16:
    {
        uint16_t half;
        std::memcpy(&half, source, 2);
        return Blitter::HalfToFloat(half);
    }
    case kChannelFormatColor:
        return float(*source) / 255.0f;
    case kChannelFormatByte:
        // 127 maps to 1.0 and -127 to -1.0, so the one remaining value, -128, reads slightly below
        // -1.
        return float(int8_t(*source)) * (1.0f / 127.0f);
    // IsConvertible admits no other source format, so conversions through ConvertVertexChannels do
    // not get here.
    default:
        return 0.0f;
    }
}

// Clamps to 0..1 and rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128.
uint8_t FloatToUnorm8(float value)
{
    // Written as a negated comparison so that NaN also ends up as 0.
    if (!(value > 0.0f))
        return 0;
    if (value > 1.0f)
        return 255;
    return uint8_t(value * 255.0f + 0.5f);
}

// Clamps to -1..1 and rounds to a step in -127..127; -128 is never produced.
int8_t FloatToSnorm8(float value)
{
    // The negated comparison also catches NaN, which becomes -1 and is stored as -127.
    if (!(value >= -1.0f))
        value = -1.0f;
    if (value > 1.0f)
        return 127;
    // The cast below truncates toward zero, which would round negative values the wrong way.
    // Taking off almost one more makes it behave like a floor: -0.3 gives -38.1, then -37.6, then
    // about -38.6, which truncates to -38.
    float x = value * 127.0f + 0.5f;
    if (x < 0.0f)
        x -= 0.99999994f;
    return int8_t(int(x));
}

// Equal formats are not handled here because the caller tests for them first. One side has to be
// float, and float to 16-bit float is refused, so halves can be read but not produced.
bool IsConvertible(uint8_t from, uint8_t to)
{
    if (to == kChannelFormatFloat)
        return from == kChannelFormatFloat16 || from == kChannelFormatColor || from == kChannelFormatByte;
    if (from == kChannelFormatFloat)
        return to == kChannelFormatColor || to == kChannelFormatByte;
    return false;
}

// Any format other than these three writes nothing; IsConvertible lets only these three through as
// a destination.
void WriteComponent(uint8_t* destination, uint8_t format, float value)
{
    if (format == kChannelFormatFloat)
        std::memcpy(destination, &value, 4);
    else if (format == kChannelFormatColor)
        *destination = FloatToUnorm8(value);
    else if (format == kChannelFormatByte)
        *destination = uint8_t(FloatToSnorm8(value));
}

// Walks both strided channels in step, one vertex at a time. Equal formats are copied as raw
// bytes, and different formats go through a float per component. The caller has already checked
// that the pair is convertible, and the two blocks must not overlap.
void ConvertOneChannel(uint32_t vertexCount, int channel, const uint8_t* source, uint32_t sourceStride,
                       const ChannelInfo& from, uint8_t* destination, uint32_t destinationStride,
                       const ChannelInfo& to)
{
    // Only components that both sides have carry data; extra source components are dropped and
    // extra destination ones get a fill value.
    uint32_t common = from.dimension < to.dimension ? from.dimension : to.dimension;
    if (from.format == to.format)
    {
        uint32_t componentSize = uint32_t(GetChannelFormatSize(ChannelFormat(from.format)));
        uint32_t copyBytes = componentSize * common;
        uint32_t destinationBytes = componentSize * to.dimension;
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            // Going from two floats to three, for example, copies 8 bytes and zeroes the remaining
            // 4.
            std::memcpy(destination, source, copyBytes);
            if (destinationBytes > copyBytes)
                std::memset(destination + copyBytes, 0, destinationBytes - copyBytes);
            source += sourceStride;
            destination += destinationStride;
        }
        return;
    }
    uint32_t fromSize = uint32_t(GetChannelFormatSize(ChannelFormat(from.format)));
    uint32_t toSize = uint32_t(GetChannelFormatSize(ChannelFormat(to.format)));
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        for (uint32_t c = 0; c < to.dimension; ++c)
        {
            float value;
            // A component the source lacks becomes 0, except the fourth one of a position, which
            // becomes 1.
            if (c < common)
                value = ReadComponent(source + c * fromSize, from.format);
            else
                value = c == 3 && channel == kVertexChannelPosition ? 1.0f : 0.0f;
            WriteComponent(destination + c * toSize, to.format, value);
        }
        source += sourceStride;
        destination += destinationStride;
    }
}
} // namespace

// The member initializers leave m_Data null, so the release at the start of the assignment has
// nothing to free.
VertexData::VertexData(const VertexData& other)
{
    *this = other;
}

VertexData& VertexData::operator=(const VertexData& other)
{
    // Without this test the release below would free the very block that is to be copied.
    if (this == &other)
        return *this;
    ReleaseData();
    std::memcpy(m_Channels, other.m_Channels, sizeof(m_Channels));
    for (int i = 0; i < kMaxVertexStreams; ++i)
        m_Streams[i] = other.m_Streams[i];
    m_VertexSize = other.m_VertexSize;
    m_CurrentChannels = other.m_CurrentChannels;
    m_VertexCount = other.m_VertexCount;
    m_DataSize = other.m_DataSize;
    m_ReadFailed = other.m_ReadFailed;
    // m_DataSize has to be set by now, since AllocateData takes the block size from it. When the
    // other record has a layout but no block, this one ends up the same way.
    if (other.m_Data != nullptr)
    {
        AllocateData();
        std::memcpy(m_Data, other.m_Data, m_DataSize);
    }
    return *this;
}

// Places channels in index order within each stream and streams one after another. Three vertices
// with float3 position, float3 normal and float4 tangent in stream 0, and 4-byte colour and float2
// texture coordinates in stream 1, give strides 40 and 12. Stream 0 takes 120 bytes, stream 1
// starts at 128, and m_DataSize is 128 + 36 = 164. Existing data no longer matches the layout
// afterwards, so callers replace the block or move its contents.
void VertexData::ComputeLayout(uint32_t vertexCount, ChannelMask addChannels, ChannelMask removeChannels,
                               const VertexStreamsLayout& streams, const ChannelFormatAndDimension* formats)
{
    // Adding wins over removing: a channel in both masks stays and takes the new format.
    ChannelMask channels = ((m_CurrentChannels & ~removeChannels) | addChannels) & kChannelMaskAll;
    // Rebuilt below from the channels actually placed, so a channel that no stream mask names is
    // dropped.
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint64_t running = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        // Stream masks should not share a channel, because each channel has a single entry and a
        // later stream would overwrite its stream and offset.
        ChannelMask mask = streams.channelMasks[s] & channels;
        if (mask == 0)
            continue;
        uint32_t stride = 0;
        for (int c = 0; c < kVertexChannelCount; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            ChannelInfo& channel = m_Channels[c];
            // Kept channels still hold their format and dimension in m_Channels, which is why that
            // array is not cleared up front.
            if ((addChannels & (1u << c)) != 0)
            {
                channel.format = formats[c].format;
                channel.dimension = formats[c].dimension;
            }
            // A channel without components takes no space and is treated as absent.
            if (channel.dimension == 0)
            {
                channel = ChannelInfo();
                continue;
            }
            channel.stream = uint8_t(s);
            channel.offset = uint8_t(stride);
            stride += ChannelSize(channel);
            stream.channelMask |= 1u << c;
        }
        if (stream.channelMask == 0)
            continue;
        m_CurrentChannels |= stream.channelMask;
        // Aligned only for streams that hold channels, so an empty stream adds no padding.
        running = AlignTo16(running);
        stream.offset = uint32_t(running);
        stream.stride = uint8_t(stride);
        running += uint64_t(stride) * vertexCount;
        m_VertexSize += stride;
    }
    // Absent channels must have a dimension of 0, because GetChannelDataPtr judges presence by
    // that alone. Cleared entries also let Reshape compare whole channel arrays.
    for (int c = 0; c < kVertexChannelCount; ++c)
        if ((m_CurrentChannels & (1u << c)) == 0)
            m_Channels[c] = ChannelInfo();
    // The end of the last stream, neither rounded up nor including the spare bytes.
    m_DataSize = uint32_t(running);
}

// Moves the old layout and block into a local record, computes the new layout, then either resizes
// the block in place or allocates a new one and converts the shared channels into it.
void VertexData::Reshape(uint32_t vertexCount, ChannelMask addChannels, ChannelMask removeChannels,
                         const VertexStreamsLayout& streams, const ChannelFormatAndDimension* formats)
{
    // This record owns the old block from here on, so its destructor frees it on every return path
    // unless the realloc takes it over.
    VertexData old;
    std::memcpy(old.m_Channels, m_Channels, sizeof(m_Channels));
    for (int i = 0; i < kMaxVertexStreams; ++i)
        old.m_Streams[i] = m_Streams[i];
    old.m_CurrentChannels = m_CurrentChannels;
    old.m_VertexCount = m_VertexCount;
    old.m_DataSize = m_DataSize;
    old.m_Data = m_Data;
    // Cleared so that AllocateData does not free the block that the old record now owns.
    m_Data = nullptr;

    ComputeLayout(vertexCount, addChannels, removeChannels, streams, formats);
    if (vertexCount == 0)
        return; // old frees the block
    // The block can be resized in place only if every channel entry, stream offset and stride is
    // unchanged. With two or more streams a new vertex count usually moves the later offsets,
    // while a single stream always starts at 0.
    bool sameLayout = std::memcmp(old.m_Channels, m_Channels, sizeof(m_Channels)) == 0;
    for (int i = 0; i < kMaxVertexStreams && sameLayout; ++i)
        sameLayout = old.m_Streams[i].channelMask == m_Streams[i].channelMask &&
                     old.m_Streams[i].offset == m_Streams[i].offset &&
                     old.m_Streams[i].stride == m_Streams[i].stride;
    if (old.m_Data != nullptr && sameLayout)
    {
        m_Data = static_cast<uint8_t*>(LabelledRealloc(kMemVertexData, old.m_Data,
                                                       uint64_t(m_DataSize) + kSpareBytes, kBlockAlignment, 0,
                                                       "", __LINE__));
        // The realloc has consumed this pointer; leaving it would make the destructor free it a
        // second time.
        old.m_Data = nullptr;
        // The bytes past the old size were spare ones or are newly allocated. Growing from 36 to
        // 60 bytes zeroes 24 + 16 = 40 bytes starting at 36.
        if (m_DataSize > old.m_DataSize)
            std::memset(m_Data + old.m_DataSize, 0, m_DataSize - old.m_DataSize + kSpareBytes);
        else
            std::memset(m_Data + m_DataSize, 0, kSpareBytes);
        return;
    }
    // The new block starts out zeroed, so added channels and added vertices read as 0 without
    // further work.
    AllocateData();
    if (old.m_Data != nullptr)
    {
        // The smaller count keeps the conversion inside both blocks.
        uint32_t count = old.m_VertexCount < vertexCount ? old.m_VertexCount : vertexCount;
        ConvertVertexChannels(count, old.m_CurrentChannels & m_CurrentChannels, old.m_Streams, old.m_Channels,
                              old.m_Data, m_Streams, m_Channels, m_Data);
    }
}

// The source must be a different record, since this one's block and layout are discarded before
// the source is read.
void VertexData::CopyWithChannels(const VertexData& source, ChannelMask channelMask)
{
    ReleaseData();
    *this = VertexData();
    ChannelFormatAndDimension formats[kVertexChannelCount];
    source.GetChannelFormats(formats);
    // This record has no channels after the reset, so all of them are passed as added and take
    // their formats from the source.
    ComputeLayout(source.m_VertexCount, channelMask & source.m_CurrentChannels, 0, source.GetStreamsLayout(),
                  formats);
    if (source.m_Data == nullptr)
        return;
    AllocateData();
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        CopyChannelsFrom(m_VertexCount, m_CurrentChannels, source);
}

// Channels missing from either record are skipped and keep their bytes here. vertexCount is not
// clamped, so the caller must keep it within both records.
void VertexData::CopyChannelsFrom(uint32_t vertexCount, ChannelMask channelMask, const VertexData& source)
{
    if (m_Data == nullptr || source.m_Data == nullptr)
        return;
    ConvertVertexChannels(vertexCount, channelMask & m_CurrentChannels & source.m_CurrentChannels,
                          source.m_Streams, source.m_Channels, source.m_Data, m_Streams, m_Channels, m_Data);
}

// Works from the current layout and ignores channels the record lacks; a range running past the
// end is cut short.
void VertexData::FillChannelsWithDefaults(uint32_t firstVertex, uint32_t count, ChannelMask channelMask)
{
    if (m_Data == nullptr || firstVertex >= m_VertexCount)
        return;
    // firstVertex is below the vertex count here, so the subtraction cannot wrap, whereas
    // firstVertex + count could. With 10 vertices, a start of 8 and a count of 5 become 2.
    if (count > m_VertexCount - firstVertex)
        count = m_VertexCount - firstVertex;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0 || !HasChannel(c))
            continue;
        // In the colour format a byte of 0xFF reads back as 1.0.
        uint8_t value = c == kVertexChannelColor ? 0xFF : 0;
        uint32_t size = ChannelSize(m_Channels[c]);
        uint32_t stride = GetChannelStride(c);
        uint8_t* pointer = GetChannelDataPtr(c, firstVertex);
        for (uint32_t v = 0; v < count; ++v, pointer += stride)
            std::memset(pointer, value, size);
    }
}

// Swaps the bytes in place, so calling it twice restores the data. The layout fields are not
// touched.
void VertexData::SwapDataBytes()
{
    if (m_Data == nullptr)
        return;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = m_Streams[s];
        if (stream.stride == 0)
            continue;
        uint8_t* vertex = m_Data + stream.offset;
        for (uint32_t v = 0; v < m_VertexCount; ++v, vertex += stream.stride)
        {
            // The stream's own mask is used because channel offsets are relative to a vertex of
            // the stream they belong to.
            for (int c = 0; c < kVertexChannelCount; ++c)
            {
                if ((stream.channelMask & (1u << c)) == 0)
                    continue;
                const ChannelInfo& channel = m_Channels[c];
                uint8_t* component = vertex + channel.offset;
                if (channel.format == kChannelFormatFloat)
                {
                    for (int i = 0; i < channel.dimension; ++i, component += 4)
                    {
                        uint32_t word;
                        std::memcpy(&word, component, 4);
                        word = __builtin_bswap32(word);
                        std::memcpy(component, &word, 4);
                    }
                }
                else if (channel.format == kChannelFormatFloat16)
                {
                    for (int i = 0; i < channel.dimension; ++i, component += 2)
                    {
                        uint16_t half;
                        std::memcpy(&half, component, 2);
                        half = __builtin_bswap16(half);
                        std::memcpy(component, &half, 2);
                    }
                }
            }
        }
    }
}

// Exchanges the raw bytes of the two records, so the blocks change owner without being copied or
// allocated.
void VertexData::Swap(VertexData& other)
{
    VertexData temporary;
    std::memcpy(static_cast<void*>(&temporary), static_cast<const void*>(this), sizeof(VertexData));
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(VertexData));
    std::memcpy(static_cast<void*>(&other), static_cast<const void*>(&temporary), sizeof(VertexData));
    // The temporary still holds a pointer now owned by the other record, and its destructor would
    // free that block.
    temporary.m_Data = nullptr;
}

// Frees the block only; layout, vertex count and m_DataSize stay, so AllocateData can be called
// again for the same layout.
void VertexData::ReleaseData()
{
    if (m_Data != nullptr)
        TAVRO_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
}

// A layout of 0 bytes still yields a block made of the spare bytes alone, so m_Data is not null
// afterwards.
void VertexData::AllocateData()
{
    ReleaseData();
    uint64_t bytes = uint64_t(m_DataSize) + kSpareBytes;
    m_Data = static_cast<uint8_t*>(TAVRO_MALLOC_ALIGNED(kMemVertexData, bytes, kBlockAlignment));
    std::memset(m_Data, 0, bytes);
}

// An absent channel is reported with a dimension of 0, which ComputeLayout drops if it is asked to
// add it.
void VertexData::GetChannelFormats(ChannelFormatAndDimension formats[kVertexChannelCount]) const
{
    for (int c = 0; c < kVertexChannelCount; ++c)
        formats[c] = ChannelFormatAndDimension{m_Channels[c].format, m_Channels[c].dimension};
}

// The result can be passed back to ComputeLayout to keep each channel in its present stream.
VertexStreamsLayout VertexData::GetStreamsLayout() const
{
    VertexStreamsLayout layout = {};
    for (int s = 0; s < kMaxVertexStreams; ++s)
        layout.channelMasks[s] = m_Streams[s].channelMask;
    return layout;
}

// Transfer sets m_CurrentChannels and m_VertexCount from the stored values before calling this.
// The number of entries selects how they map to the current channels: none, six or the full table.
// The layout is then recomputed instead of taken over, and Transfer accepts the block only if its
// size equals the resulting m_DataSize.
void VertexData::SetupFromReadChannels(ChannelInfo* channels, uint32_t channelCount)
{
    m_ReadFailed = false;
    std::fill(std::begin(m_Channels), std::end(m_Channels), ChannelInfo());
    if (channelCount == 0)
    {
        // Written before channel records existed: bit 5 (the tangent) moves up two places.
        ChannelMask old = m_CurrentChannels;
        // A stored mask of 0x23, bits 0, 1 and 5, becomes 0x03 | 0x80 = 0x83.
        m_CurrentChannels = ((old & 0x1F) | ((old & ~ChannelMask(0x1F)) << 2)) & kChannelMaskAll;
    }
    else if (channelCount == 6)
    {
        // The first five entries keep their index and the sixth is the tangent, so the two
        // channels between them stay absent.
        for (int i = 0; i < 5; ++i)
            m_Channels[i] = channels[i];
        m_Channels[kVertexChannelTangent] = channels[5];
        if (m_Channels[kVertexChannelColor].format == kChannelFormatColor &&
            m_Channels[kVertexChannelColor].dimension != 0)
            m_Channels[kVertexChannelColor].dimension = 4;
    }
    else if (channelCount == kVertexChannelCount)
    {
        std::memcpy(m_Channels, channels, sizeof(m_Channels));
    }
    else
    {
        ErrorString("Unknown shader channel count");
        // With no entries and an empty mask, the code below produces a layout without channels.
        m_CurrentChannels = 0;
    }

    // Stored layouts are outside data: streams 0..3, formats 0..4 and up to four
    // components, or the record could not be laid out.
    ChannelMask present = 0;
    VertexStreamsLayout streams = {};
    ChannelFormatAndDimension formats[kVertexChannelCount];
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        formats[c] = ChannelFormatAndDimension{channel.format, channel.dimension};
        if (channel.dimension == 0)
            continue;
        // The stream number is checked before it is used as an index into the stream masks.
        if (channel.stream >= kMaxVertexStreams || channel.format > kChannelFormatInt32 ||
            channel.dimension > 4)
            m_ReadFailed = true;
        else
        {
            present |= 1u << c;
            streams.channelMasks[channel.stream] |= 1u << c;
        }
    }
    if (m_ReadFailed)
    {
        std::fill(std::begin(m_Channels), std::end(m_Channels), ChannelInfo());
        m_CurrentChannels = 0;
        m_VertexCount = 0;
        // Removing every channel with a count of 0 resets all streams and sizes as well, so
        // nothing of the rejected layout remains.
        ComputeLayout(0, 0, kChannelMaskAll, kSingleStreamLayout, kDefaultChannelFormats);
        return;
    }
    if (present != 0)
    {
        // The entries decide which channels exist; the stored mask is discarded when at least one
        // entry has components.
        m_CurrentChannels = 0;
        ComputeLayout(m_VertexCount, present, ~present, streams, formats);
    }
    else
    {
        // Without usable entries only the mask is known, so its channels go into one stream with
        // the default formats.
        ChannelMask mask = m_CurrentChannels;
        m_CurrentChannels = 0;
        ComputeLayout(m_VertexCount, mask, ~mask, kSingleStreamLayout, kDefaultChannelFormats);
    }
    // A layout the stored channels would lay out differently, or one too large
    // for the block's 32-bit size, cannot be the stored block's layout.
    uint64_t size = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_Streams[s].stride != 0)
            size = AlignTo16(size) + uint64_t(m_Streams[s].stride) * m_VertexCount;
    if (size > 0xFFFFFFF0u)
        m_ReadFailed = true;
    // Compares the stored offsets with the recomputed ones. A normal stored at offset 16 behind a
    // 12-byte position would be recomputed as 12, so the read fails. Only the full table maps
    // index for index onto m_Channels, hence the test on the count.
    for (int c = 0; c < kVertexChannelCount && channelCount == kVertexChannelCount; ++c)
        if ((present & (1u << c)) != 0 && m_Channels[c].offset != channels[c].offset)
            m_ReadFailed = true;
    if (m_ReadFailed)
    {
        std::fill(std::begin(m_Channels), std::end(m_Channels), ChannelInfo());
        m_CurrentChannels = 0;
        m_VertexCount = 0;
        ComputeLayout(0, 0, kChannelMaskAll, kSingleStreamLayout, kDefaultChannelFormats);
    }
}

// Goes channel by channel, so the two layouts may differ in streams, offsets, strides and formats.
// The vertex count must fit both blocks, which must not overlap.
void ConvertVertexChannels(uint32_t vertexCount, ChannelMask channelMask, const StreamInfo* sourceStreams,
                           const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                           const StreamInfo* destinationStreams, const ChannelInfo* destinationChannels,
                           uint8_t* destinationData)
{
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& from = sourceChannels[c];
        const ChannelInfo& to = destinationChannels[c];
        if (from.dimension == 0 || to.dimension == 0)
            continue;
        // Reported once per channel, not per vertex, and the remaining channels are still
        // processed.
        if (from.format != to.format && !IsConvertible(from.format, to.format))
        {
            ReportMessage("Unsupported conversion of vertex formats", 0, "", __LINE__, kLogModeError, 0);
            continue;
        }
        const StreamInfo& fromStream = sourceStreams[from.stream];
        const StreamInfo& toStream = destinationStreams[to.stream];
        // A channel's first value lies at its stream's start plus its offset within a vertex; the
        // stream's stride then leads to the next vertex.
        ConvertOneChannel(vertexCount, c, sourceData + fromStream.offset + from.offset, fromStream.stride,
                          from, destinationData + toStream.offset + to.offset, toStream.stride, to);
    }
}

// Packs channels in index order without padding: float3, float3 and float2 get offsets 0, 12 and
// 24 and a stride of 32. Entries in offsets for channels outside the mask are left alone.
uint32_t CalculateVertexStrideAndOffsets(ChannelMask channelMask, const ChannelFormatAndDimension* formats,
                                         uint8_t* offsets)
{
    uint32_t stride = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        if (offsets != nullptr)
            offsets[c] = uint8_t(stride);
        stride += uint32_t(GetChannelFormatSize(ChannelFormat(formats[c].format))) * formats[c].dimension;
    }
    return stride;
}

uint32_t BuildVertexChannelLayoutFromMasks(ChannelMask maskA, const ChannelFormatAndDimension* formatsA,
                                           ChannelMask maskB, const ChannelFormatAndDimension* formatsB,
                                           ChannelInfo* channels)
{
    uint32_t stride = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        // A channel in both masks appears once and takes its format from A.
        bool inA = (maskA & (1u << c)) != 0;
        if (!inA && (maskB & (1u << c)) == 0)
            continue;
        const ChannelFormatAndDimension& format = inA ? formatsA[c] : formatsB[c];
        channels[c] = ChannelInfo{0, uint8_t(stride), format.format, format.dimension};
        stride += uint32_t(GetChannelFormatSize(ChannelFormat(format.format))) * format.dimension;
    }
    return stride;
}

uint32_t BuildVertexChannelLayoutFromMask(ChannelMask channelMask, const ChannelFormatAndDimension* formats,
                                          ChannelInfo* channels)
{
    // The second mask is empty, so its formats argument is never read.
    return BuildVertexChannelLayoutFromMasks(channelMask, formats, 0, formats, channels);
}

// Positions and normals must not share memory, since the normals are cleared before any position
// is read.
void CalculateVertexNormals(StrideIterator<const Vector3f> positions, const uint32_t* indices,
                            uint32_t vertexCount, uint32_t triangleCount, StrideIterator<Vector3f> normals)
{
    for (uint32_t v = 0; v < vertexCount; ++v)
        normals[v] = Vector3f(0.0f, 0.0f, 0.0f);
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        uint32_t a = indices[t * 3], b = indices[t * 3 + 1], c = indices[t * 3 + 2];
        // A triangle with an index outside the vertex range is skipped whole and adds nothing to
        // its valid corners.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        // The cross product's length is twice the triangle's area, so larger triangles weigh more.
        // Corners (0,0,0), (2,0,0) and (0,2,0) add (0,0,4), which scales to (0,0,1) if nothing
        // else touches the vertex.
        Vector3f normal = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += normal;
        normals[b] += normal;
        normals[c] += normal;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        float length = Magnitude(normals[v]);
        // Vertices used by no triangle, or only by ones without area, have length 0 and would
        // otherwise cause a division by zero.
        if (length > 0.0f)
            normals[v] = normals[v] * (1.0f / length);
    }
}

void ExtractVertexChannel(const VertexData& vertexData, int channel, uint8_t format, uint8_t dimension,
                          void* destination)
{
    uint32_t count = vertexData.GetVertexCount();
    uint32_t stride = uint32_t(GetChannelFormatSize(ChannelFormat(format))) * dimension;
    // An empty mesh's caller may pass no buffer at all.
    if (count == 0)
        return;
    // Cleared first, so the result is also all zeros when the conversion below is unsupported and
    // writes nothing.
    std::memset(destination, 0, size_t(count) * stride);
    if (!vertexData.HasChannel(channel) || vertexData.GetDataPtr() == nullptr)
        return;
    // Describes the caller's array as a layout with one stream holding this channel at offset 0,
    // which lets the general conversion write into it.
    ChannelInfo channels[kVertexChannelCount] = {};
    channels[channel] = ChannelInfo{0, 0, format, dimension};
    StreamInfo streams[kMaxVertexStreams] = {};
    streams[0].channelMask = 1u << channel;
    streams[0].stride = uint8_t(stride);
    ConvertVertexChannels(count, 1u << channel, vertexData.GetStreams(), vertexData.GetChannels(),
                          vertexData.GetDataPtr(), streams, channels, static_cast<uint8_t*>(destination));
}
