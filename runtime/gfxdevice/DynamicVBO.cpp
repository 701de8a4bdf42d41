/*
 * Hands out per-frame chunks of vertex and index memory and draws them, leaving the memory and the
 * device call to a subclass. GetChunk issues a handle, resets the subclass's record and acquires
 * memory; ReleaseChunk stores the counts really written and closes the memory; DrawChunk turns the
 * record into draw ranges. Quads on a device without them wait as scratch indices between the
 * first two calls and become triangles in the second. The frame number and the chunk counters are
 * shared by the whole process.
 */
#include "runtime/gfxdevice/DynamicVBO.h"

#include <atomic>

#include "runtime/foundation/threads/MainThread.h"
#include "runtime/gfxdevice/GraphicsCaps.h"

namespace
{
std::atomic<uint32_t> g_Frame{0};
std::atomic<int32_t> g_FrameChunkCounter{0};
int32_t g_OffMainThreadChunkCounter = 0;

constexpr int kStackRangeCount = 70;
} // namespace

uint32_t AdvanceDynamicVBOFrame()
{
    g_FrameChunkCounter.store(0, std::memory_order_relaxed);
    // fetch_add gives the value before the increment: with the counter at 41 the caller gets 41,
    // the frame that ended, and new main-thread handles carry 42.
    return g_Frame.fetch_add(1, std::memory_order_relaxed);
}

uint32_t GetDynamicVBOFrame()
{
    return g_Frame.load(std::memory_order_relaxed);
}

void SetDynamicVBOFrameForTests(uint32_t frame)
{
    g_Frame.store(frame, std::memory_order_relaxed);
}

void ResetOffMainThreadChunkCounter()
{
    g_OffMainThreadChunkCounter = 0;
}

// The constructing thread decides which kind of buffer this is, and the answer is not looked at
// again.
DynamicVBO::DynamicVBO() : m_QuadIndexScratch(kMemTempAlloc), m_OffMainThread(!CurrentThreadIsMainThread()) {}

DynamicVBO::~DynamicVBO()
{
    m_QuadIndexScratch.clear_dealloc();
}

bool DynamicVBO::IsHandleValid(const DynamicVBOChunkHandle& handle) const
{
    if (handle.id == -1)
        return false;
    // Off the main thread an issued handle stays valid whatever its frame, because its chunks are
    // not tied to the main-thread frame number.
    if (m_OffMainThread)
        return true;
    // Both sides masked: the counter keeps growing past 2^31 frames.
    int32_t current = int32_t(GetDynamicVBOFrame() & 0x7fffffffu);
    // A negative frame is kOffMainThreadFrame; masked main-thread frames cannot be negative. At
    // counter 0x80000005 a handle issued this frame holds 5 and matches, while one from the frame
    // before holds 4 and does not.
    return handle.frame < 0 || handle.frame == current;
}

void DynamicVBO::IssueNewHandle(DynamicVBOChunkHandle& handle)
{
    if (m_OffMainThread)
    {
        handle.id = g_OffMainThreadChunkCounter++;
        handle.frame = DynamicVBOChunkHandle::kOffMainThreadFrame;
    }
    else
    {
        handle.id = g_FrameChunkCounter.fetch_add(1, std::memory_order_relaxed);
        handle.frame = int32_t(GetDynamicVBOFrame() & 0x7fffffffu);
    }
    handle.vertices = nullptr;
    handle.indices = nullptr;
}

DynamicVBOChunk* DynamicVBO::GetChunkRecord(const DynamicVBOChunkHandle&, bool)
{
    return nullptr;
}

bool DynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, GfxPrimitiveType type,
                          DynamicVBOChunkHandle& handle)
{
    // A handle that is still valid keeps its id, so asking again with it in the same frame
    // overwrites the record of the earlier chunk.
    if (!IsHandleValid(handle))
        IssueNewHandle(handle);
    handle.vertices = nullptr;
    handle.indices = nullptr;

    bool convertQuads = type == kPrimitiveQuads && !GetGraphicsCapabilities().hasNativeQuads;
    DynamicVBOChunk* record = GetChunkRecord(handle, true);
    if (record != nullptr)
    {
        *record = DynamicVBOChunk();
        record->stride = stride;
        record->vertexCount = vertexCount;
        record->indexCount = indexCount;
        record->hasIndices = indexCount != 0;
        record->primitiveType = type;
    }
    // One pair of flags serves the whole buffer, so a quad chunk that needs conversion must be
    // released before the next GetChunk, which overwrites them.
    m_QuadsPending = convertQuads;
    m_QuadsHadIndices = convertQuads && indexCount != 0;

    bool ok = true;
    size_t vertexBytes = size_t(stride) * vertexCount;
    if (vertexBytes != 0)
    {
        handle.vertices = AcquireVertexMemory(vertexBytes, handle);
        ok = handle.vertices != nullptr;
    }
    if (ok && indexCount != 0)
    {
        if (convertQuads)
        {
            // The device gets triangle indices at release; the caller writes
            // its quad indices into scratch memory meanwhile.
            m_QuadIndexScratch.resize_uninitialized(indexCount);
            handle.indices = m_QuadIndexScratch.data();
        }
        else
        {
            handle.indices = static_cast<uint16_t*>(AcquireIndexMemory(size_t(indexCount) * 2, handle));
        }
        ok = handle.indices != nullptr;
    }
    if (!ok)
    {
        // Releasing with zero counts lets the subclass close a vertex write that was opened before
        // the index memory failed.
        ReleaseChunkImpl(handle, 0, 0);
        handle.vertices = nullptr;
        handle.indices = nullptr;
        m_QuadsPending = false;
        m_QuadIndexScratch.clear_dealloc();
    }
    m_LastChunkSucceeded = ok;
    return ok;
}

void DynamicVBO::ReleaseChunk(DynamicVBOChunkHandle& handle, uint32_t actualVertices, uint32_t actualIndices)
{
    DynamicVBOChunk* record = GetChunkRecord(handle, false);
    if (record != nullptr)
    {
        record->vertexCount = actualVertices;
        record->indexCount = actualIndices;
    }
    if (m_QuadsPending)
    {
        m_QuadsPending = false;
        // Without caller indices the vertices are taken in order, four to a quad. The integer
        // division drops an incomplete quad: 10 vertices give 2 quads and 12 triangle indices.
        uint32_t quadIndices = m_QuadsHadIndices ? actualIndices : actualVertices;
        uint32_t quads = quadIndices / 4;
        uint32_t triangleIndices = quads * 6;
        uint16_t* out = nullptr;
        if (triangleIndices != 0)
            out = static_cast<uint16_t*>(AcquireIndexMemory(size_t(triangleIndices) * 2, handle));
        if (out != nullptr)
        {
            const uint16_t* in = m_QuadsHadIndices ? m_QuadIndexScratch.data() : nullptr;
            for (uint32_t q = 0; q < quads; ++q)
            {
                uint16_t a, b, c, d;
                if (in != nullptr)
                {
                    a = in[q * 4], b = in[q * 4 + 1], c = in[q * 4 + 2], d = in[q * 4 + 3];
                }
                else
                {
                    a = uint16_t(q * 4), b = uint16_t(q * 4 + 1), c = uint16_t(q * 4 + 2),
                    d = uint16_t(q * 4 + 3);
                }
                uint16_t* tri = out + q * 6;
                // Both triangles share the diagonal a-c and keep the quad's winding: the second
                // unindexed quad, 4 5 6 7, becomes 4 5 6 and 4 6 7.
                tri[0] = a, tri[1] = b, tri[2] = c;
                tri[3] = a, tri[4] = c, tri[5] = d;
            }
        }
        else
        {
            // With no index memory the count drops to zero while hasIndices is set below, so
            // DrawChunk skips the chunk instead of drawing its vertices unindexed.
            triangleIndices = 0;
        }
        handle.indices = out;
        actualIndices = triangleIndices;
        if (record != nullptr)
        {
            record->indexCount = triangleIndices;
            record->hasIndices = 1;
            record->primitiveType = kPrimitiveTriangles;
        }
        m_QuadIndexScratch.clear_dealloc();
    }
    ReleaseChunkImpl(handle, actualVertices, actualIndices);
}

void DynamicVBO::DrawChunk(const DynamicVBOChunkHandle& handle, const VertexChannelsInfo& channels,
                           ChannelMask channelMask, VertexDeclaration* declaration,
                           const DynamicVBOSubRange* subRanges, int subRangeCount)
{
    const DynamicVBOChunk* record = GetChunkRecord(handle, false);
    if (record == nullptr || record->vertexCount == 0 || (record->hasIndices && record->indexCount == 0))
        return;
    GfxPrimitiveType type = GfxPrimitiveType(record->primitiveType);

    int rangeCount = subRanges != nullptr && subRangeCount > 0 ? subRangeCount : 1;
    // Raw storage: only the ranges in use are constructed.
    alignas(DrawRange) unsigned char stackStorage[kStackRangeCount * sizeof(DrawRange)];
    DrawRange* stackRanges = reinterpret_cast<DrawRange*>(stackStorage);
    DrawRange* ranges = stackRanges;
    // Up to 70 ranges stay on the stack; 71 or more take a temporary block. Either way the ranges
    // are gone once DrawChunk returns, so DrawChunkImpl must not keep the pointer.
    if (rangeCount > kStackRangeCount)
        ranges = static_cast<DrawRange*>(TAVRO_MALLOC(kMemTempAlloc, sizeof(DrawRange) * size_t(rangeCount)));

    if (subRanges != nullptr && subRangeCount > 0)
    {
        // Ranges are copied as given. After a quad conversion the topology is triangles, so their
        // offsets and counts must refer to the converted indices, six to a quad.
        for (int i = 0; i < subRangeCount; ++i)
        {
            DrawRange& range = *new (&ranges[i]) DrawRange();
            range.topology = type;
            range.firstVertex = subRanges[i].firstVertex;
            range.vertexCount = subRanges[i].vertexCount;
            range.firstIndexByte = subRanges[i].firstIndexByte;
            range.indexCount = subRanges[i].indexCount;
            range.baseVertex = subRanges[i].baseVertex;
        }
    }
    else
    {
        new (&ranges[0]) DrawRange();
        ranges[0].topology = type;
        ranges[0].vertexCount = record->vertexCount;
        ranges[0].indexCount = record->hasIndices ? record->indexCount : 0;
    }
    DrawChunkImpl(handle, channels, channelMask, declaration, ranges, rangeCount);
    if (ranges != stackRanges)
        TAVRO_FREE(kMemTempAlloc, ranges);
}

void DynamicVBO::FrameBoundary(uint32_t)
{
    ResetOffMainThreadChunkCounter();
}
