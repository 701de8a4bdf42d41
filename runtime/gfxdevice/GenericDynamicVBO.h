#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/DynamicVBO.h"

class GfxDevice;

// The dynamic vertex buffer on ordinary device buffers. Usage 1 gives every
// chunk a buffer of its own, sized exactly; usage 2 sub-allocates chunks from
// large buffers that grow to powers of two. The buffers rewind at every frame
// boundary and live until the object is destroyed.
class GenericDynamicVBO : public DynamicVBO
{
public:
    GenericDynamicVBO(GfxDevice& device, int bufferUsage, uint32_t minVertexBufferBytes,
                      uint32_t minIndexBufferBytes);
    ~GenericDynamicVBO() override;

    void FrameBoundary(uint32_t frame) override;
    DynamicVBOChunk* GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create) override;

    int GetVertexBufferCount() const { return int(m_VertexBuffers.size()); }
    int GetIndexBufferCount() const { return int(m_IndexBuffers.size()); }
    VertexBuffer* GetVertexBuffer(int index) const { return m_VertexBuffers[index]; }
    IndexBuffer* GetIndexBuffer(int index) const { return m_IndexBuffers[index]; }
    uint32_t GetHighestVertexDrawn() const { return m_HighestVertexDrawn; }

protected:
    void* AcquireVertexMemory(size_t bytes, const DynamicVBOChunkHandle& handle) override;
    void* AcquireIndexMemory(size_t bytes, const DynamicVBOChunkHandle& handle) override;
    void DrawChunkImpl(const DynamicVBOChunkHandle& handle, const VertexChannelsInfo& channels,
                       ChannelMask channelMask, VertexDeclaration* declaration, const DrawRange* ranges,
                       int rangeCount) override;
    void ReleaseChunkImpl(const DynamicVBOChunkHandle& handle, uint32_t vertices, uint32_t indices) override;

private:
    // One kind of buffer (vertex or index): the buffers made so far and where
    // the next chunk goes.
    struct BufferRing
    {
        int current = -1;
        uint32_t offset = 0;
    };
    template <class Buffer>
    Buffer* PlaceChunk(dynamic_array<Buffer*>& buffers, BufferRing& ring, size_t bytes, uint32_t alignment,
                       uint32_t minimumBytes, uint32_t& chunkOffset);

    GfxDevice& m_Device;
    int m_BufferUsage;
    uint32_t m_MinVertexBufferBytes;
    uint32_t m_MinIndexBufferBytes;
    dynamic_array<VertexBuffer*> m_VertexBuffers;
    dynamic_array<IndexBuffer*> m_IndexBuffers;
    BufferRing m_VertexRing;
    BufferRing m_IndexRing;
    uint32_t m_HighestVertexDrawn = 0;
};
