/*
 * Implements the chunk memory with device buffers that are kept across frames. The acquire methods
 * place a chunk through PlaceChunk, note its buffer and offset in the chunk record and open a
 * buffer write; ReleaseChunkImpl closes it, and DrawChunkImpl turns the offsets into a base vertex
 * and index byte offsets. With usage 2 chunks are packed behind one another; with another usage
 * each chunk moves on to the next buffer. FrameBoundary drops the ended frame's records and resets
 * both rings.
 */
#include "runtime/gfxdevice/GenericDynamicVBO.h"

#include <bit>

#include "runtime/gfxdevice/GfxDevice.h"

namespace
{
// The chunk records of every generic buffer of the process: one array per frame
// parity for main-thread chunks, so that frame N's chunks can still be drawn
// while frame N+1 asks for new ones, and one for buffers off the main thread.
dynamic_array<DynamicVBOChunk>& ChunkRecords(int which)
{
    static dynamic_array<DynamicVBOChunk> records[3] = {dynamic_array<DynamicVBOChunk>(kMemRenderer),
                                                        dynamic_array<DynamicVBOChunk>(kMemRenderer),
                                                        dynamic_array<DynamicVBOChunk>(kMemRenderer)};
    return records[which];
}
} // namespace

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int bufferUsage, uint32_t minVertexBufferBytes,
                                     uint32_t minIndexBufferBytes)
    : m_Device(device), m_BufferUsage(bufferUsage), m_MinVertexBufferBytes(minVertexBufferBytes),
      m_MinIndexBufferBytes(minIndexBufferBytes), m_VertexBuffers(kMemGfxDevice),
      m_IndexBuffers(kMemGfxDevice)
{
    m_VertexBuffers.reserve(8);
    m_IndexBuffers.reserve(8);
}

GenericDynamicVBO::~GenericDynamicVBO()
{
    for (VertexBuffer* buffer : m_VertexBuffers)
        m_Device.DeleteBuffer(buffer);
    for (IndexBuffer* buffer : m_IndexBuffers)
        m_Device.DeleteBuffer(buffer);
    for (int i = 0; i < 3; ++i)
        ChunkRecords(i).clear_dealloc();
}

DynamicVBOChunk* GenericDynamicVBO::GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create)
{
    if (handle.id < 0)
        return nullptr;
    // The off-thread marker has its low bit clear and would land in array 0, so it is tested
    // before the parity. A handle of frame 7 uses array 1.
    dynamic_array<DynamicVBOChunk>& records =
        ChunkRecords(handle.frame == DynamicVBOChunkHandle::kOffMainThreadFrame ? 2 : (handle.frame & 1));
    uint64_t index = uint64_t(handle.id);
    if (index >= records.size())
    {
        if (!create)
            return nullptr;
        // Ids may arrive out of order; the gap is filled with empty records. Growing can move the
        // records, so a pointer from here must not be held while another chunk's record is
        // created.
        records.resize_initialized(index + 1, DynamicVBOChunk(), true);
    }
    return &records[index];
}

template <class Buffer>
Buffer* GenericDynamicVBO::PlaceChunk(dynamic_array<Buffer*>& buffers, BufferRing& ring, size_t bytes,
                                      uint32_t alignment, uint32_t minimumBytes, uint32_t& chunkOffset)
{
    if (m_BufferUsage != 2)
    {
        ++ring.current;
        ring.offset = 0;
    }
    else if (ring.current < 0)
    {
        ring.current = 0;
        ring.offset = 0;
    }
    else
    {
        // Rounds up by division because a stride need not be a power of two: offset 40 with stride
        // 12 becomes 48, the start of vertex 4.
        if (alignment != 0)
            ring.offset = (ring.offset + alignment - 1) / alignment * alignment;
        // A chunk that would reach the end of the buffer takes the next one.
        if (uint64_t(ring.offset) + bytes >= uint64_t(buffers[ring.current]->GetSize()))
        {
            // An exact fit moves on too: 512 bytes at offset 512 of a 1024-byte buffer go to the
            // next one.
            ++ring.current;
            ring.offset = 0;
        }
    }
    while (buffers.size() <= uint64_t(ring.current))
    {
        Buffer* created;
        if constexpr (std::is_same_v<Buffer, VertexBuffer>)
            created = m_Device.CreateVertexBuffer();
        else
            created = m_Device.CreateIndexBuffer();
        buffers.push_back(created);
    }
    Buffer* buffer = buffers[ring.current];
    uint64_t wanted = bytes > minimumBytes ? bytes : minimumBytes;
    if (m_BufferUsage != 2)
    {
        if (uint64_t(buffer->GetSize()) != wanted)
            m_Device.UpdateBuffer(buffer, m_BufferUsage, 0, size_t(wanted), nullptr);
    }
    else if (uint64_t(buffer->GetSize()) < uint64_t(ring.offset) + bytes)
    {
        // Reached only with ring.offset at zero, since a chunk placed behind others has passed the
        // fit test above; resizing therefore costs no earlier chunk of the frame its data. 5000
        // bytes with a minimum of 4096 give a buffer of 8192.
        m_Device.UpdateBuffer(buffer, m_BufferUsage, 0, size_t(std::bit_ceil(wanted)), nullptr);
    }
    chunkOffset = ring.offset;
    // The space is taken now: a chunk written by a job may stay open while
    // later chunks are placed behind it.
    ring.offset += uint32_t(bytes);
    return buffer;
}

void* GenericDynamicVBO::AcquireVertexMemory(size_t bytes, const DynamicVBOChunkHandle& handle)
{
    DynamicVBOChunk* record = GetChunkRecord(handle, true);
    // GetChunk stored the stride in the record beforehand; as the alignment it makes the chunk
    // start on a whole vertex. PlaceChunk writes the offset straight into the record.
    VertexBuffer* buffer = PlaceChunk(m_VertexBuffers, m_VertexRing, bytes, record->stride,
                                      m_MinVertexBufferBytes, record->vertexByteOffset);
    record->vertexBuffer = buffer;
    return m_Device.BeginBufferWrite(buffer, record->vertexByteOffset, bytes);
}

void* GenericDynamicVBO::AcquireIndexMemory(size_t bytes, const DynamicVBOChunkHandle& handle)
{
    DynamicVBOChunk* record = GetChunkRecord(handle, true);
    // Also reached from ReleaseChunk, when converted quads get their triangle indices. The
    // alignment of 2 is the size of one index.
    IndexBuffer* buffer =
        PlaceChunk(m_IndexBuffers, m_IndexRing, bytes, 2, m_MinIndexBufferBytes, record->indexByteOffset);
    record->indexBuffer = buffer;
    return m_Device.BeginBufferWrite(buffer, record->indexByteOffset, bytes);
}

void GenericDynamicVBO::ReleaseChunkImpl(const DynamicVBOChunkHandle& handle, uint32_t vertices,
                                         uint32_t indices)
{
    DynamicVBOChunk* record = GetChunkRecord(handle, false);
    if (record == nullptr)
        return;
    if (record->vertexBuffer != nullptr)
        m_Device.EndBufferWrite(record->vertexBuffer, size_t(record->stride) * vertices);
    if (record->indexBuffer != nullptr)
        m_Device.EndBufferWrite(record->indexBuffer, size_t(indices) * 2);
}

void GenericDynamicVBO::DrawChunkImpl(const DynamicVBOChunkHandle& handle, const VertexChannelsInfo&,
                                      ChannelMask channelMask, VertexDeclaration* declaration,
                                      const DrawRange* ranges, int rangeCount)
{
    DynamicVBOChunk* record = GetChunkRecord(handle, false);
    if (record == nullptr || record->vertexBuffer == nullptr || record->stride == 0)
        return;
    // The stream carries no byte offset, so the chunk's place is given in vertices: offset 48 with
    // stride 12 is vertex 4. PlaceChunk leaves offsets at multiples of the stride, so the rounding
    // changes nothing.
    uint32_t baseVertex = (record->vertexByteOffset + record->stride - 1) / record->stride;
    DrawRange stackRanges[70];
    DrawRange* shifted = stackRanges;
    if (rangeCount > 70)
        shifted =
            static_cast<DrawRange*>(TAVRO_MALLOC(kMemTempAlloc, sizeof(DrawRange) * size_t(rangeCount)));
    for (int i = 0; i < rangeCount; ++i)
    {
        shifted[i] = ranges[i];
        shifted[i].baseVertex += baseVertex;
        if (record->hasIndices)
            shifted[i].firstIndexByte += record->indexByteOffset;
        // One past the last vertex of the range: base 4, first 2 and 6 vertices give 12.
        // FrameBoundary does not reset the maximum.
        uint32_t last = shifted[i].baseVertex + shifted[i].firstVertex + shifted[i].vertexCount;
        if (last > m_HighestVertexDrawn)
            m_HighestVertexDrawn = last;
    }
    VertexStream stream{record->vertexBuffer, record->stride};
    m_Device.DrawBuffers(record->hasIndices ? record->indexBuffer : nullptr, &stream, 1, shifted, rangeCount,
                         declaration, channelMask);
    if (shifted != stackRanges)
        TAVRO_FREE(kMemTempAlloc, shifted);
}

void GenericDynamicVBO::FrameBoundary(uint32_t frame)
{
    DynamicVBO::FrameBoundary(frame);
    // The end of frame 6 empties array 0 and leaves array 1 to frame 7.
    ChunkRecords(frame & 1).clear();
    // Goes with the base call above, which restarts the off-thread ids at zero; old records would
    // otherwise stay reachable under the new ids.
    ChunkRecords(2).clear();
    m_VertexRing = BufferRing();
    m_IndexRing = BufferRing();
}
