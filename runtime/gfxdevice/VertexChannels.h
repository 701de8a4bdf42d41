#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/gfxdevice/GfxDeviceTypes.h"

// The vertex-channel vocabulary that meshes, the device and the shader code
// share: eight channels in up to four interleaved streams.

enum VertexChannel : int32_t
{
    kVertexChannelNone = -1,
    kVertexChannelPosition = 0,
    kVertexChannelNormal = 1,
    kVertexChannelColor = 2,
    kVertexChannelTexCoord0 = 3,
    kVertexChannelTexCoord1 = 4,
    kVertexChannelTexCoord2 = 5,
    kVertexChannelTexCoord3 = 6,
    kVertexChannelTangent = 7,
    kVertexChannelCount = 8,
};

// Channel bits.
constexpr ChannelMask kChannelMaskPosition = 1u << kVertexChannelPosition;
constexpr ChannelMask kChannelMaskNormal = 1u << kVertexChannelNormal;
constexpr ChannelMask kChannelMaskColor = 1u << kVertexChannelColor;
constexpr ChannelMask kChannelMaskTexCoord0 = 1u << kVertexChannelTexCoord0;
constexpr ChannelMask kChannelMaskTexCoord1 = 1u << kVertexChannelTexCoord1;
constexpr ChannelMask kChannelMaskTangent = 1u << kVertexChannelTangent;
constexpr ChannelMask kChannelMaskTexCoords = 0x78;
constexpr ChannelMask kChannelMaskAll = 0xFF;

// Component formats, with the bytes of one component in GetChannelFormatSize.
enum ChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2, // unsigned normalized byte
    kChannelFormatByte = 3,  // signed normalized byte
    kChannelFormatInt32 = 4, // a 4-byte component nothing converts
};

int GetChannelFormatSize(ChannelFormat format);

// The format and dimension one channel takes when a layout adds it.
struct ChannelFormatAndDimension
{
    uint8_t format = 0;
    uint8_t dimension = 0;
};

// "DefaultChannelFormats": floats of 3, 3, 2, 2, 2, 2, 4 components and a
// 4-byte colour, the formats a channel gets when it is added without one.
extern const ChannelFormatAndDimension kDefaultChannelFormats[8];

// Where one channel lives (4 bytes); dimension 0 means absent (all bytes 0).
struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;

    bool IsValid() const { return dimension != 0; }
    bool operator==(const ChannelInfo&) const = default;

    static const char* GetTypeString() { return "ChannelInfo"; }
    static constexpr uint64_t kMinimumStreamSize = 4;
    static constexpr bool kHasNoReferences = true;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(stream, "stream");
        transfer.Transfer(offset, "offset");
        transfer.Transfer(format, "format");
        transfer.Transfer(dimension, "dimension");
    }
};
static_assert(sizeof(ChannelInfo) == 4, "ChannelInfo is four bytes");

// The channel records of a vertex layout (32 bytes), the key of vertex
// declarations; two layouts are equal, and ordered, by their bytes.
struct VertexChannelsLayout
{
    ChannelInfo channels[kVertexChannelCount];

    bool operator==(const VertexChannelsLayout& other) const
    {
        return std::memcmp(channels, other.channels, sizeof(channels)) == 0;
    }
    bool operator<(const VertexChannelsLayout& other) const
    {
        return std::memcmp(channels, other.channels, sizeof(channels)) < 0;
    }
};
static_assert(sizeof(VertexChannelsLayout) == 32, "VertexChannelsLayout is eight channel records");

struct StreamInfo
{
    ChannelMask channelMask = 0;
    uint32_t offset = 0; // of the stream's first vertex in the data block
    uint8_t stride = 0;
};

constexpr int kMaxVertexStreams = 4;

// What the draw and skinning paths need of a mesh's vertex data: the layout and
// the block.
struct VertexStreamSource
{
    ChannelInfo channels[kVertexChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    uint32_t vertexCount = 0;
};

// Which mesh channel feeds which shader input slot (0..27): a slot table of
// source channels (-1 unbound), the mask of bound slots and the mask of source
// channels (36 bytes, the record the draw paths key their state on).
struct VertexChannelBindings
{
    static constexpr int kMaxTargetSlots = 28;

    VertexChannelBindings() { std::memset(sourceForTarget, 0xFF, sizeof(sourceForTarget)); }

    // A target of -1 records only the source channel.
    void Bind(int sourceChannel, int targetSlot);
    // The channel bound to a slot, or -1.
    int GetSourceChannel(int targetSlot) const;
    bool IsTargetBound(int targetSlot) const
    {
        return targetSlot >= 0 && targetSlot < kMaxTargetSlots && (targetMask & (1u << targetSlot)) != 0;
    }

    int8_t sourceForTarget[kMaxTargetSlots];
    uint32_t targetMask = 0;
    ChannelMask sourceMask = 0;
};
static_assert(sizeof(VertexChannelBindings) == 36, "VertexChannelBindings travels as 36 bytes");

// The channel record draws pass around is the bindings record.
using VertexChannelsInfo = VertexChannelBindings;

// Semantic name ("VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1" ...
// "TANGENT") of a channel, or null.
const char* GetVertexChannelSemanticName(int channel);
// The channel of a semantic name, compared without ASCII case; -1 when unknown.
int GetVertexChannelFromSemantic(const char* name);
