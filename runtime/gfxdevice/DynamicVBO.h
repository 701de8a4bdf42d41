#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gfxdevice/VertexChannels.h"

class VertexDeclaration;

// A chunk of per-frame scratch geometry as the caller holds it (24 bytes).
struct DynamicVBOChunkHandle
{
    static constexpr int32_t kOffMainThreadFrame = int32_t(0x80000000u);

    void* vertices = nullptr; // null when no vertices were asked for
    uint16_t* indices = nullptr;
    int32_t id = -1;   // -1: no chunk
    int32_t frame = 0; // issuing frame & 0x7fffffff, or kOffMainThreadFrame
};
static_assert(sizeof(DynamicVBOChunkHandle) == 24, "the chunk handle is 24 bytes");

// What an implementation keeps of a chunk (48 bytes).
struct DynamicVBOChunk
{
    uint8_t hasIndices = 0;
    uint32_t stride = 0;
    uint32_t vertexCount = 0; // requested, then actual
    uint32_t indexCount = 0;  // requested, then actual
    int32_t primitiveType = -1;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    uint32_t vertexByteOffset = 0;
    uint32_t indexByteOffset = 0;
};
static_assert(sizeof(DynamicVBOChunk) == 48, "the chunk record is 48 bytes");

// A part of a chunk to draw (20 bytes); firstIndexByte is relative to the chunk.
struct DynamicVBOSubRange
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
};
static_assert(sizeof(DynamicVBOSubRange) == 20, "a sub-range is five words");

// Per-frame scratch memory for geometry built on the CPU every frame: ask for a
// chunk (GetChunk), write into its pointers, release it with what was written
// (ReleaseChunk), draw it (DrawChunk) any number of times within the frame.
// Chunks become invalid at the end of the frame. Each device owns one.
//
// Main-thread chunk ids come from an atomic per-frame counter, so jobs of the
// main-thread frame may ask for ids concurrently; an implementation's memory
// itself is obtained on the thread that drives the device.
class DynamicVBO
{
public:
    DynamicVBO();
    virtual ~DynamicVBO();
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // A new handle unless the given one is still valid; false (pointers null)
    // when memory could not be obtained.
    virtual bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType type,
                          DynamicVBOChunkHandle& handle);
    // Records the counts written and turns quads into triangles where the
    // device has no quads.
    virtual void ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t actualVertices, uint32_t actualIndices);
    // Without sub-ranges the whole chunk is drawn.
    virtual void DrawChunk(const DynamicVBOChunkHandle& handle, const VertexChannelsInfo& channels,
                           ChannelMask channelMask, VertexDeclaration* declaration,
                           const DynamicVBOSubRange* subRanges, int subRangeCount);
    // End of a frame (the frame number that just ended).
    virtual void FrameBoundary(uint32_t frame);
    virtual DynamicVBOChunk* GetChunkRecord(const DynamicVBOChunkHandle& handle, bool create);

    bool IsHandleValid(const DynamicVBOChunkHandle& handle) const;
    bool LastChunkSucceeded() const { return m_LastChunkSucceeded; }
    bool LivesOffMainThread() const { return m_OffMainThread; }

protected:
    virtual void* AcquireVertexMemory(size_t bytes, const DynamicVBOChunkHandle& handle) = 0;
    virtual void* AcquireIndexMemory(size_t bytes, const DynamicVBOChunkHandle& handle) = 0;
    virtual void DrawChunkImpl(const DynamicVBOChunkHandle& handle, const VertexChannelsInfo& channels,
                               ChannelMask channelMask, VertexDeclaration* declaration,
                               const DrawRange* ranges, int rangeCount) = 0;
    virtual void ReleaseChunkImpl(const DynamicVBOChunkHandle& handle, uint32_t vertices,
                                  uint32_t indices) = 0;

    void IssueNewHandle(DynamicVBOChunkHandle& handle);

private:
    // Quads on a device without quads: the caller's indices go here and become
    // triangles at release.
    dynamic_array<uint16_t> m_QuadIndexScratch;
    bool m_QuadsPending = false;
    bool m_QuadsHadIndices = false;
    bool m_LastChunkSucceeded = false;
    bool m_OffMainThread;
};

// The frame of main-thread chunks. Resets the per-frame chunk counter and
// returns the frame that ends, then moves on to the next one; the player loop
// passes the result to the device's DynamicVBOFrameEnd.
uint32_t AdvanceDynamicVBOFrame();
uint32_t GetDynamicVBOFrame();
// For tests that must reach frames the process would take years to reach.
void SetDynamicVBOFrameForTests(uint32_t frame);
// Resets the chunk counter of buffers that live off the main thread.
void ResetOffMainThreadChunkCounter();
