#include <cstring>

#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/GfxDevice.h"

// Dynamic batching: small meshes that share a material are transformed on the
// CPU into one dynamic-vertex-buffer chunk and drawn with one call.

namespace
{
// The batch's vertex layout: the mesh's channels of the batch's mask, packed in
// channel order into one stream of the batch's stride.
VertexChannelsLayout MakeBatchLayout(const VertexStreamSource& source, ChannelMask mask, int stride)
{
    VertexChannelsLayout layout = {};
    int offset = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        const ChannelInfo& info = source.channels[channel];
        if ((mask & (1u << channel)) == 0 || !info.IsValid())
            continue;
        int size = info.dimension * GetChannelFormatSize(ChannelFormat(info.format));
        if (offset + size > stride)
            break;
        layout.channels[channel] = ChannelInfo{0, uint8_t(offset), info.format, info.dimension};
        offset += size;
    }
    return layout;
}

void TransformChannel(uint8_t* vertex, const ChannelInfo& info, const Matrix4x4f& matrix, bool point)
{
    if (!info.IsValid() || info.format != kChannelFormatFloat || info.dimension < 3)
        return;
    Vector3f value;
    std::memcpy(&value, vertex + info.offset, sizeof(value));
    value = point ? matrix.MultiplyPoint3(value) : matrix.MultiplyVector3(value);
    std::memcpy(vertex + info.offset, &value, sizeof(value));
}
} // namespace

void GfxDevice::BeginDynamicBatch(const VertexChannelsInfo& channels, int stride, ChannelMask channelMask,
                                  void* userData, int maxVertices, int maxIndices, GfxPrimitiveType type)
{
    DynamicBatchState& batch = m_DynamicBatch;
    batch = DynamicBatchState();
    batch.startTicks = GetGfxStatsTicks();
    batch.channels = channels;
    batch.channelMask = channelMask;
    batch.userData = userData;
    batch.stride = stride;
    batch.maxVertices = maxVertices;
    batch.type = type;
    // Quads are batched as the two triangles each becomes.
    batch.maxIndices = type == kPrimitiveQuads ? maxIndices / 4 * 6 : maxIndices;
    GfxPrimitiveType chunkType = type == kPrimitiveQuads ? kPrimitiveTriangles : type;
    if (!GetDynamicVBO().GetChunk(uint32_t(stride), uint32_t(maxVertices), uint32_t(batch.maxIndices),
                                  chunkType, batch.chunk))
        return;
    batch.vertexWrite = static_cast<uint8_t*>(batch.chunk.vertices);
    batch.indexWrite = batch.chunk.indices;
    batch.open = true;
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexStreamSource& vertices,
                                 int firstVertex, int vertexCount, const uint16_t* indices, int indexCount,
                                 uint32_t)
{
    DynamicBatchState& batch = m_DynamicBatch;
    if (!batch.open || vertexCount <= 0 || firstVertex < 0 ||
        uint32_t(firstVertex) + uint32_t(vertexCount) > vertices.vertexCount)
        return;
    int batchIndices = batch.type == kPrimitiveQuads ? indexCount / 4 * 6 : indexCount;
    if (batch.vertexCount + vertexCount > batch.maxVertices ||
        batch.indexCount + batchIndices > batch.maxIndices)
        return;
    if (!batch.hasLayout)
    {
        batch.layout = MakeBatchLayout(vertices, batch.channelMask, batch.stride);
        batch.hasLayout = true;
    }

    uint16_t base = uint16_t(batch.vertexCount);
    if (indices != nullptr && batch.indexWrite != nullptr)
    {
        uint16_t* out = batch.indexWrite + batch.indexCount;
        if (batch.type == kPrimitiveQuads)
        {
            for (int q = 0; q + 3 < indexCount; q += 4)
            {
                uint16_t a = uint16_t(indices[q] - firstVertex + base);
                uint16_t b = uint16_t(indices[q + 1] - firstVertex + base);
                uint16_t c = uint16_t(indices[q + 2] - firstVertex + base);
                uint16_t d = uint16_t(indices[q + 3] - firstVertex + base);
                *out++ = a, *out++ = b, *out++ = c;
                *out++ = a, *out++ = c, *out++ = d;
            }
        }
        else
        {
            for (int i = 0; i < indexCount; ++i)
                out[i] = uint16_t(indices[i] - firstVertex + base);
        }
        batch.indexCount += batchIndices;
        batch.sourceIndexCount += indexCount;
    }

    uint8_t* out = batch.vertexWrite + size_t(batch.vertexCount) * size_t(batch.stride);
    for (int v = 0; v < vertexCount; ++v)
    {
        uint8_t* vertex = out + size_t(v) * size_t(batch.stride);
        for (int channel = 0; channel < kVertexChannelCount; ++channel)
        {
            const ChannelInfo& to = batch.layout.channels[channel];
            const ChannelInfo& from = vertices.channels[channel];
            if (!to.IsValid() || !from.IsValid() || from.stream >= kMaxVertexStreams)
                continue;
            const StreamInfo& stream = vertices.streams[from.stream];
            const uint8_t* source =
                vertices.data + stream.offset + from.offset + size_t(firstVertex + v) * stream.stride;
            std::memcpy(vertex + to.offset, source,
                        size_t(to.dimension) * GetChannelFormatSize(ChannelFormat(to.format)));
        }
        TransformChannel(vertex, batch.layout.channels[kVertexChannelPosition], matrix, true);
        TransformChannel(vertex, batch.layout.channels[kVertexChannelNormal], matrix, false);
        TransformChannel(vertex, batch.layout.channels[kVertexChannelTangent], matrix, false);
    }
    batch.vertexCount += vertexCount;
    ++batch.meshCount;
}

void GfxDevice::EndDynamicBatch(uint32_t transformType)
{
    DynamicBatchState& batch = m_DynamicBatch;
    if (!batch.open)
        return;
    batch.open = false;
    DynamicVBO& vbo = GetDynamicVBO();
    vbo.ReleaseChunk(batch.chunk, uint32_t(batch.vertexCount), uint32_t(batch.indexCount));
    SetWorldMatrixAndType(Matrix4x4f::identity, transformType);
    if (batch.vertexCount != 0)
    {
        VertexDeclaration* declaration = GetVertexDeclaration(batch.layout);
        vbo.DrawChunk(batch.chunk, batch.channels, batch.channelMask, declaration, nullptr, 0);
        bool indexed = batch.maxIndices != 0;
        int primitives =
            GetPrimitiveCount(batch.type, indexed ? batch.sourceIndexCount : batch.vertexCount, true);
        AddDrawCallStats(primitives, batch.vertexCount, batch.meshCount);
    }
    m_Stats.AddDynamicBatchingTicks(GetGfxStatsTicks() - batch.startTicks);
}
