/*
 * Stages scratch geometry on the client and carries it through the command stream to the real
 * device's dynamic buffer. A chunk is obtained, filled by the caller, released and then drawn;
 * release sends the bytes, and draw sends the handle with its parameters. The two Execute
 * functions read these units back in the order they were written. The members hold a single
 * chunk's state, so one chunk must be released before the next is obtained.
 */
#include "runtime/gfxdevice/threaded/ThreadedDynamicVBO.h"

#include <cstring>

#include "runtime/foundation/memory/MemoryLabels.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/threaded/GfxDeviceClient.h"
#include "runtime/gfxdevice/threaded/ThreadedResources.h"
#include "runtime/gfxdevice/threaded/ThreadedStream.h"

using namespace gfxstream;

namespace
{
// Written and read as raw bytes: four 4-byte fields make 16, which leaves 24 of the 40 for the
// handle.
struct ReleaseChunkUnit
{
    uint32_t stride;
    uint32_t vertexCount;
    uint32_t indexCount;
    uint32_t primitiveType;
    DynamicVBOChunkHandle handle;
};
static_assert(sizeof(ReleaseChunkUnit) == 40, "a chunk release travels as 40 bytes");

struct DrawChunkUnit
{
    VertexChannelsInfo channels;
    uint32_t channelMask;
    VertexDeclaration* declaration;
    DynamicVBOChunkHandle handle;
    uint32_t subRangeCount;
    uint32_t reserved;
};
static_assert(sizeof(DrawChunkUnit) == 80, "a chunk draw travels as 80 bytes");
} // namespace

ThreadedDynamicVBO::ThreadedDynamicVBO(GfxDeviceClient& client)
    : m_Client(client), m_Vertices(kMemTempAlloc), m_Indices(kMemTempAlloc)
{
}

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount,
                                  GfxPrimitiveType type, DynamicVBOChunkHandle& handle)
{
    if (!m_Client.IsForwarding())
    {
        GfxDevice* real = m_Client.GetRealDevice();
        return real != nullptr &&
               real->GetDynamicVBO().GetChunk(stride, vertexCount, indexCount, type, handle);
    }
    // ReleaseChunk is not given the stride or the primitive type, so they are kept here for its
    // unit.
    m_Stride = stride;
    m_PrimitiveType = uint32_t(type);
    IssueNewHandle(handle);
    handle.vertices = nullptr;
    handle.indices = nullptr;
    bool result = true;
    if (vertexCount > 0)
    {
        m_Vertices.resize_uninitialized(uint64_t(stride) * vertexCount, true);
        handle.vertices = m_Vertices.data();
        result = handle.vertices != nullptr;
    }
    if (indexCount > 0)
    {
        m_Indices.resize_uninitialized(indexCount, true);
        handle.indices = m_Indices.data();
        result = result && handle.indices != nullptr;
    }
    m_ChunkObtained = result;
    return result;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t actualVertices,
                                      uint32_t actualIndices)
{
    if (!m_Client.IsForwarding())
    {
        if (GfxDevice* real = m_Client.GetRealDevice())
            real->GetDynamicVBO().ReleaseChunk(handle, actualVertices, actualIndices);
        return;
    }
    // DrawChunk tests the vertex count after the staging memory is gone.
    m_ActualVertices = actualVertices;
    m_ActualIndices = actualIndices;
    m_ChunkObtained = false;
    // Read before the arrays are cleared below; as each forwarded release clears them, a non-empty
    // index array means this chunk asked for indices. With 12 vertices and 0 indices written, a
    // chunk that asked for indices sends nothing, while one that did not sends its 12 vertices.
    const bool indicesAsked = !m_Indices.empty();
    if (actualVertices > 0 && !(actualIndices == 0 && indicesAsked))
    {
        CommandStreamBuffer& stream = m_Client.GetCurrentStream();
        WriteId(stream, kGfxCmd_DynamicVBOReleaseChunk);
        WriteAligned(stream,
                     ReleaseChunkUnit{m_Stride, actualVertices, actualIndices, m_PrimitiveType, handle});
        // Vertices go first, then 2 bytes per index: a stride of 32 with 4 vertices and 6 indices
        // sends 128 and 12 bytes. ExecuteReleaseChunk derives the same sizes from the unit.
        WriteChunked(stream, m_Vertices.data(), uint64_t(m_Stride) * actualVertices);
        if (actualIndices > 0)
            WriteChunked(stream, m_Indices.data(), uint64_t(actualIndices) * 2);
        stream.PublishWritePosition();
    }
    // Freed after every chunk; the next one allocates again.
    m_Vertices.clear_dealloc();
    m_Indices.clear_dealloc();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, const VertexChannelsInfo& channels,
                                   ChannelMask channelMask, VertexDeclaration* declaration,
                                   const DynamicVBOSubRange* subRanges, int subRangeCount)
{
    if (!m_Client.IsForwarding())
    {
        if (GfxDevice* real = m_Client.GetRealDevice())
            real->GetDynamicVBO().DrawChunk(handle, channels, channelMask, RealDeclaration(declaration),
                                            subRanges, subRangeCount);
        return;
    }
    m_Client.BeforeDrawCall();
    const bool hasRanges = subRanges != nullptr && subRangeCount > 0;
    // Without ranges, the count from the last release or geometry job chunk decides whether there
    // is anything to draw; with them, the first range's count does.
    const uint32_t checked = hasRanges ? subRanges[0].vertexCount : m_ActualVertices;
    if (checked == 0)
        return;
    CommandStreamBuffer& stream = m_Client.GetCurrentStream();
    DrawChunkUnit unit = {};
    unit.channels = channels;
    unit.channelMask = channelMask;
    unit.declaration = declaration;
    unit.handle = handle;
    // A count of 0 still reserves an empty unit below, matching the reader's empty Take.
    unit.subRangeCount = hasRanges ? uint32_t(subRangeCount) : 0;
    WriteId(stream, kGfxCmd_DynamicVBODrawChunk);
    WriteAligned(stream, unit);
    WriteInline(stream, subRanges, uint64_t(unit.subRangeCount) * sizeof(DynamicVBOSubRange));
    stream.PublishWritePosition();
}

void ThreadedDynamicVBO::IssueGeometryJobChunk(DynamicVBOChunkHandle& handle, uint32_t vertexCount,
                                               uint32_t indexCount)
{
    // Never written through: only told apart from null.
    static uint8_t s_Marker[16];
    IssueNewHandle(handle);
    handle.vertices = vertexCount != 0 ? s_Marker : nullptr;
    handle.indices = indexCount != 0 ? reinterpret_cast<uint16_t*>(s_Marker) : nullptr;
    // These counts let DrawChunk pass its zero test although no bytes were staged.
    m_ActualVertices = vertexCount;
    m_ActualIndices = indexCount;
}

void ThreadedDynamicVBO::ExecuteReleaseChunk(GfxDevice& device, CommandStreamBuffer& stream)
{
    ReleaseChunkUnit unit = ReadAligned<ReleaseChunkUnit>(stream);
    DynamicVBO& vbo = device.GetDynamicVBO();
    bool obtained =
        device.IsReadyToRender() && vbo.GetChunk(unit.stride, unit.vertexCount, unit.indexCount,
                                                 GfxPrimitiveType(unit.primitiveType), unit.handle);
    // Both reads run even when no chunk was obtained, because the data is in the stream regardless
    // and the next command begins after it.
    void* vertices = obtained ? unit.handle.vertices : nullptr;
    void* indices = obtained ? unit.handle.indices : nullptr;
    ReadChunked(stream, vertices, uint64_t(unit.stride) * unit.vertexCount);
    if (unit.indexCount > 0)
        ReadChunked(stream, indices, uint64_t(unit.indexCount) * 2);
    if (obtained)
        vbo.ReleaseChunk(unit.handle, unit.vertexCount, unit.indexCount);
}

void ThreadedDynamicVBO::ExecuteDrawChunk(GfxDevice& device, CommandStreamBuffer& stream)
{
    DrawChunkUnit unit = ReadAligned<DrawChunkUnit>(stream);
    // The ranges are used in place, so they last until the worker frees the command's space.
    // Taking them before the readiness test keeps the stream in step when the draw is skipped.
    const auto* ranges = static_cast<const DynamicVBOSubRange*>(
        Take(stream, uint64_t(unit.subRangeCount) * sizeof(DynamicVBOSubRange), false));
    // The wrapper travels, and its real declaration is looked up here, on the side that fills that
    // field.
    if (device.IsReadyToRender())
        device.GetDynamicVBO().DrawChunk(unit.handle, unit.channels, unit.channelMask,
                                         RealDeclaration(unit.declaration),
                                         unit.subRangeCount > 0 ? ranges : nullptr, int(unit.subRangeCount));
}
