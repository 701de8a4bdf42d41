#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/VertexChannels.h"

// The vertex storage of a mesh: up to eight channels laid out in up to four
// interleaved streams inside one block. Each stream starts on a 16-byte
// boundary and the block carries 16 zero bytes past its end, so that vector
// loads may read past the last vertex.

// Which channels go to which stream when a block is laid out.
struct VertexStreamsLayout
{
    ChannelMask channelMasks[kMaxVertexStreams];
};
// Position, normal and tangent in stream 0 (what skinning and blend shapes
// rewrite); colour and texture coordinates in stream 1.
extern const VertexStreamsLayout kSkinnedSplitStreamLayout;
extern const VertexStreamsLayout kSingleStreamLayout;

// A pointer into one channel and the bytes from one vertex to the next; a null
// pointer when the channel is absent.
template <class T> struct StrideIterator
{
    T* pointer = nullptr;
    size_t stride = 0;

    T& operator*() const { return *pointer; }
    T* operator->() const { return pointer; }
    T& operator[](size_t index) const
    {
        using Byte = std::conditional_t<std::is_const_v<T>, const uint8_t, uint8_t>;
        return *reinterpret_cast<T*>(reinterpret_cast<Byte*>(pointer) + index * stride);
    }
    StrideIterator& operator++()
    {
        pointer = &(*this)[1];
        return *this;
    }
    bool operator==(const StrideIterator& other) const { return pointer == other.pointer; }
    bool operator!=(const StrideIterator& other) const { return pointer != other.pointer; }
    bool IsNull() const { return pointer == nullptr; }
};

class VertexData
{
public:
    VertexData() = default;
    // A copy owns a block of its own.
    VertexData(const VertexData& other);
    VertexData& operator=(const VertexData& other);
    ~VertexData() { ReleaseData(); }

    // The layout for vertexCount vertices with the channels
    // (current & ~removeChannels) | addChannels in the given streams; channels
    // in addChannels take their format from formats, the others keep theirs.
    // The block is left alone.
    void ComputeLayout(uint32_t vertexCount, ChannelMask addChannels, ChannelMask removeChannels,
                       const VertexStreamsLayout& streams, const ChannelFormatAndDimension* formats);
    // The new layout with the data of the channels both layouts hold kept for
    // the vertices both counts hold (converted where the format changed); new
    // space is zero. A count of 0 frees the block.
    void Reshape(uint32_t vertexCount, ChannelMask addChannels, ChannelMask removeChannels,
                 const VertexStreamsLayout& streams, const ChannelFormatAndDimension* formats);
    // This record as a copy of source restricted to channelMask.
    void CopyWithChannels(const VertexData& source, ChannelMask channelMask);
    // Copies or converts channelMask from source into this record's layout.
    void CopyChannelsFrom(uint32_t vertexCount, ChannelMask channelMask, const VertexData& source);
    // Colour bytes become 0xFF, the bytes of every other channel 0.
    void FillChannelsWithDefaults(uint32_t firstVertex, uint32_t count, ChannelMask channelMask);
    // The byte order of every 32- and 16-bit float component.
    void SwapDataBytes();
    void Swap(VertexData& other);
    void ReleaseData();
    // Allocates a zeroed block for the current layout (the old one is freed).
    void AllocateData();

    void GetChannelFormats(ChannelFormatAndDimension formats[kVertexChannelCount]) const;
    VertexStreamsLayout GetStreamsLayout() const;

    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    ChannelMask GetChannelMask() const { return m_CurrentChannels; }
    bool HasChannel(int channel) const
    {
        return (m_CurrentChannels & (1u << channel)) != 0 && m_Channels[channel].dimension != 0;
    }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint64_t GetVertexSize() const { return m_VertexSize; }
    uint8_t* GetDataPtr() { return m_Data; }
    const uint8_t* GetDataPtr() const { return m_Data; }
    // The bytes of one channel's first vertex, or null.
    // In line: every in-place edit of a channel asks for it.
    uint8_t* GetChannelDataPtr(int channel, uint32_t firstVertex = 0) const
    {
        if (channel < 0 || channel >= kVertexChannelCount || m_Data == nullptr ||
            m_Channels[channel].dimension == 0)
            return nullptr;
        const ChannelInfo& info = m_Channels[channel];
        const StreamInfo& stream = m_Streams[info.stream];
        return m_Data + stream.offset + info.offset + size_t(firstVertex) * stream.stride;
    }
    uint32_t GetChannelStride(int channel) const { return m_Streams[m_Channels[channel].stream].stride; }

    template <class T> StrideIterator<T> MakeStrideIterator(int channel, uint32_t firstVertex = 0) const
    {
        uint8_t* pointer = channel != kVertexChannelNone ? GetChannelDataPtr(channel, firstVertex) : nullptr;
        if (pointer == nullptr)
            return StrideIterator<T>{nullptr, 1};
        return StrideIterator<T>{reinterpret_cast<T*>(pointer), m_Streams[m_Channels[channel].stream].stride};
    }

    // Whether the last read found a channel table, a layout or a block size
    // that the record cannot hold; such a read leaves no channels and no block.
    bool ReadFailed() const { return m_ReadFailed; }

    static const char* GetTypeString() { return "VertexData"; }
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    // The checks and the layout a read rebuilds from the stored channels.
    void SetupFromReadChannels(ChannelInfo* channels, uint32_t channelCount);

    ChannelInfo m_Channels[kVertexChannelCount] = {};
    StreamInfo m_Streams[kMaxVertexStreams] = {};
    uint64_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    ChannelMask m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
    bool m_ReadFailed = false;
};

// Copies or converts every channel of channelMask for vertexCount vertices
// between two layouts. Unsupported format pairs are reported ("Unsupported
// conversion of vertex formats") and leave that destination channel unwritten.
void ConvertVertexChannels(uint32_t vertexCount, ChannelMask channelMask, const StreamInfo* sourceStreams,
                           const ChannelInfo* sourceChannels, const uint8_t* sourceData,
                           const StreamInfo* destinationStreams, const ChannelInfo* destinationChannels,
                           uint8_t* destinationData);

// One channel converted into a caller's tightly packed array of
// GetVertexCount() elements of (format, dimension); zeros when it is absent.
void ExtractVertexChannel(const VertexData& vertexData, int channel, uint8_t format, uint8_t dimension,
                          void* destination);

// Stride of one tightly packed stream of the channels of channelMask;
// offsets[i] (when given) receives the offset of each present channel.
uint32_t CalculateVertexStrideAndOffsets(ChannelMask channelMask, const ChannelFormatAndDimension* formats,
                                         uint8_t* offsets);
// Writes {stream 0, running offset, format, dimension} for each channel of the
// mask, leaving the other entries as they were; returns the stride.
uint32_t BuildVertexChannelLayoutFromMask(ChannelMask channelMask, const ChannelFormatAndDimension* formats,
                                          ChannelInfo* channels);
uint32_t BuildVertexChannelLayoutFromMasks(ChannelMask maskA, const ChannelFormatAndDimension* formatsA,
                                           ChannelMask maskB, const ChannelFormatAndDimension* formatsB,
                                           ChannelInfo* channels);

// Smooth normals: each triangle adds its unnormalized face normal to its three
// vertices, then every normal is scaled to unit length (a zero one stays zero).
// Positions and normals are strided float triples; indices are u32 triples.
struct Vector3f;
void CalculateVertexNormals(StrideIterator<const Vector3f> positions, const uint32_t* indices,
                            uint32_t vertexCount, uint32_t triangleCount, StrideIterator<Vector3f> normals);

template <class TransferFunction> void VertexData::Transfer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        (void)transfer;
    }
    else if constexpr (TransferFunction::IsReading())
    {
        ChannelMask currentChannels = 0;
        uint32_t vertexCount = 0;
        dynamic_array<ChannelInfo> channels(kMemTempAlloc);
        transfer.Transfer(currentChannels, "m_CurrentChannels", 1);
        transfer.Transfer(vertexCount, "m_VertexCount", 1);
        transfer.Transfer(channels, "m_Channels", 1);
        ReleaseData();
        m_CurrentChannels = currentChannels;
        m_VertexCount = vertexCount;
        SetupFromReadChannels(channels.data(), uint32_t(channels.size()));
        uint32_t byteCount = 0;
        transfer.TransferTypeless(&byteCount, "m_DataSize", 1);
        if (byteCount != 0 && !m_ReadFailed && byteCount == m_DataSize)
        {
            AllocateData();
            transfer.TransferTypelessData(byteCount, m_Data);
        }
        else
        {
            // A block that does not fit the layout is skipped, never read into it.
            if (byteCount != 0)
                m_ReadFailed = true;
            transfer.TransferTypelessData(byteCount, nullptr);
        }
    }
    else
    {
        dynamic_array<ChannelInfo> channels(kMemTempAlloc);
        channels.assign(m_Channels, m_Channels + kVertexChannelCount);
        transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", 1);
        transfer.Transfer(m_VertexCount, "m_VertexCount", 1);
        transfer.Transfer(channels, "m_Channels", 1);
        uint32_t byteCount = m_Data != nullptr ? m_DataSize : 0;
        transfer.TransferTypeless(&byteCount, "m_DataSize", 1);
        transfer.TransferTypelessData(byteCount, m_Data);
    }
}
