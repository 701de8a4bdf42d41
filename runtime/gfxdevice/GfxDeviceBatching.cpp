/*
 * Gathers meshes between a begin and an end call into m_DynamicBatch, which carries the chunk, the
 * write pointers and the running counts from one call to the next. BeginDynamicBatch asks for a
 * chunk of the maximum size, DynamicBatchMesh appends indices and vertices behind those already
 * there, and EndDynamicBatch gives the chunk back with the counts really used and draws it. The
 * open flag ties them together: without a successful begin the other two do nothing. A mesh that
 * does not fit is skipped without a report, so callers have to size the batch beforehand.
 */
#include <cstring>

#include "runtime/gfxdevice/BatchVertexTransform.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/GfxDevice.h"

// Dynamic batching: small meshes that share a material are transformed on the
// CPU into one dynamic-vertex-buffer chunk and drawn with one call.

namespace
{
// The batch's vertex layout: the mesh's channels of the batch's mask plus the
// channels the fill flags add (at their default formats), packed in channel
// order into one stream of the batch's stride, as TransformBatchVertices
// writes them.
VertexChannelsLayout MakeBatchLayout(const VertexStreamSource& source, ChannelMask mask, int stride,
                                     uint32_t flags)
{
    ChannelMask filled = 0;
    filled |= (flags & kBatchFillNormal) != 0 ? kChannelMaskNormal : 0;
    filled |= (flags & kBatchFillColor) != 0 ? kChannelMaskColor : 0;
    filled |= (flags & kBatchFillTexCoord0) != 0 ? kChannelMaskTexCoord0 : 0;
    filled |= (flags & kBatchFillTangent) != 0 ? kChannelMaskTangent : 0;
    VertexChannelsLayout layout = {};
    int offset = 0;
    for (int channel = 0; channel < kVertexChannelCount; ++channel)
    {
        ChannelInfo info = source.channels[channel];
        // A fill applies only where the mesh does not supply the channel itself under the mask;
        // otherwise the mesh's own format wins.
        if ((filled & (1u << channel)) != 0 && !((mask & (1u << channel)) != 0 && info.IsValid()))
        {
            const ChannelFormatAndDimension& fill = kDefaultChannelFormats[channel];
            info = ChannelInfo{0, 0, fill.format, fill.dimension};
            if (channel == kVertexChannelTangent)
                info.dimension = 4;
        }
        else if ((mask & (1u << channel)) == 0 || !info.IsValid())
            continue;
        int size = info.dimension * GetChannelFormatSize(ChannelFormat(info.format));
        // A channel that would overrun the stride ends the layout, dropping it and the later ones.
        // With 4-byte components, a first channel of dimension 3 takes bytes 0 to 11 and the next
        // one starts at 12.
        if (offset + size > stride)
            break;
        layout.channels[channel] = ChannelInfo{0, uint8_t(offset), info.format, info.dimension};
        offset += size;
    }
    return layout;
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
    // On failure open stays false from the reset above, so no later call touches the null write
    // pointers.
    if (!GetDynamicVBO().GetChunk(uint32_t(stride), uint32_t(maxVertices), uint32_t(batch.maxIndices),
                                  chunkType, batch.chunk))
        return;
    batch.vertexWrite = static_cast<uint8_t*>(batch.chunk.vertices);
    batch.indexWrite = batch.chunk.indices;
    batch.open = true;
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const VertexStreamSource& vertices,
                                 int firstVertex, int vertexCount, const uint16_t* indices, int indexCount,
                                 uint32_t flags)
{
    DynamicBatchState& batch = m_DynamicBatch;
    // The negative tests come first, so the unsigned sum of two non-negative ints cannot wrap.
    if (!batch.open || vertexCount <= 0 || firstVertex < 0 ||
        uint32_t(firstVertex) + uint32_t(vertexCount) > vertices.vertexCount)
        return;
    const bool strip = batch.type == kPrimitiveTriangleStrip;
    int batchIndices = batch.type == kPrimitiveQuads ? indexCount / 4 * 6 : indexCount;
    // Room for joining strips: two more indices after an earlier mesh and one more for an odd
    // count, so 5 indices behind another mesh need room for 8.
    if (strip)
        batchIndices += (batch.indexCount > 0 ? 2 : 0) + (indexCount & 1);
    // Checked before anything is written, so a mesh goes in whole or not at all.
    if (batch.vertexCount + vertexCount > batch.maxVertices ||
        batch.indexCount + batchIndices > batch.maxIndices ||
        GetBatchVertexSize(vertices, batch.channelMask, flags) != batch.stride)
        return;
    if (!batch.hasLayout)
    {
        batch.layout = MakeBatchLayout(vertices, batch.channelMask, batch.stride, flags);
        batch.hasLayout = true;
    }

    // Indices go first because batch.vertexCount must still be this mesh's starting vertex in the
    // chunk; it grows only after the vertices are written.
    if (indices != nullptr && batch.indexWrite != nullptr && indexCount > 0)
    {
        uint16_t* out = batch.indexWrite + batch.indexCount;
        if (batch.type == kPrimitiveQuads)
        {
            // Each quad (a, b, c, d) becomes the triangles (a, b, c) and (a, c, d).
            uint16_t corners[6];
            // An incomplete last quad is dropped, matching the division above: 10 indices give 2
            // quads and 12 written indices.
            for (int q = 0; q + 3 < indexCount; q += 4)
            {
                const uint16_t* quad = indices + q;
                corners[0] = quad[0], corners[1] = quad[1], corners[2] = quad[2];
                corners[3] = quad[0], corners[4] = quad[2], corners[5] = quad[3];
                out += CopyBatchIndices(out, corners, 6, firstVertex, batch.vertexCount, false);
            }
            batch.indexCount += batchIndices;
        }
        else
        {
            batch.indexCount += CopyBatchIndices(out, indices, indexCount, firstVertex, batch.vertexCount,
                                                 strip && batch.indexCount > 0);
        }
        // Counted in the batch's own primitive type for the statistics: one quad adds 4 here but 6
        // to indexCount.
        batch.sourceIndexCount += indexCount;
    }

    uint8_t* out = batch.vertexWrite + size_t(batch.vertexCount) * size_t(batch.stride);
    TransformBatchVertices(out, matrix, vertices, firstVertex, vertexCount, batch.channelMask, flags);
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
    // The vertices already carry their meshes' matrices, so the draw needs an identity world
    // matrix.
    SetWorldMatrixAndType(Matrix4x4f::identity, transformType);
    // A non-zero vertex count implies that a mesh was accepted and the layout was filled in.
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
