#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/threads/CommandStreamBuffer.h"
#include "runtime/gfxdevice/DynamicVBO.h"

class GfxDevice;
class GfxDeviceClient;

// The threaded client's scratch geometry: while the client forwards, chunks
// are filled in staging memory here and their bytes travel through the stream
// once, at release, to a chunk of the real device's own buffer, which the
// worker draws; otherwise every call goes to the real device's buffer.
class ThreadedDynamicVBO final : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);
    ~ThreadedDynamicVBO() override = default;

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType type,
                  DynamicVBOChunkHandle& handle) override;
    void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t actualVertices,
                      uint32_t actualIndices) override;
    void DrawChunk(const DynamicVBOChunkHandle& handle, const VertexChannelsInfo& channels,
                   ChannelMask channelMask, VertexDeclaration* declaration,
                   const DynamicVBOSubRange* subRanges, int subRangeCount) override;

    // The handle of a chunk that geometry jobs on the render thread fill: a
    // handle of its own, marked as holding vertices and indices when the jobs
    // make any (the caller only tests the marks; the bytes are the worker's),
    // and drawn with those counts.
    void IssueGeometryJobChunk(DynamicVBOChunkHandle& handle, uint32_t vertexCount, uint32_t indexCount);

    // The worker's side of the two chunk commands, after their ids (the worker
    // frees their space after them).
    static void ExecuteReleaseChunk(GfxDevice& device, CommandStreamBuffer& stream);
    static void ExecuteDrawChunk(GfxDevice& device, CommandStreamBuffer& stream);

protected:
    void* AcquireVertexMemory(size_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void* AcquireIndexMemory(size_t, const DynamicVBOChunkHandle&) override { return nullptr; }
    void DrawChunkImpl(const DynamicVBOChunkHandle&, const VertexChannelsInfo&, ChannelMask,
                       VertexDeclaration*, const DrawRange*, int) override
    {
    }
    void ReleaseChunkImpl(const DynamicVBOChunkHandle&, uint32_t, uint32_t) override {}

private:
    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_Vertices;
    dynamic_array<uint16_t> m_Indices;
    uint32_t m_ActualVertices = 0;
    uint32_t m_ActualIndices = 0;
    uint32_t m_Stride = 0;
    uint32_t m_PrimitiveType = 0;
    bool m_ChunkObtained = false;
};
