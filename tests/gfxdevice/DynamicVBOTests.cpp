/*
 * Follows chunks of per-frame vertex and index memory through their life: GetChunk reserves and
 * maps room, the caller writes, ReleaseChunk states how much was written, and DrawChunk draws it.
 * Handles are tied to a frame counter that lives outside the device, so the tests move to the next
 * frame by advancing that counter and passing it to DynamicVBOFrameEnd. Further tests look at the
 * buffers behind the chunks under usage modes 1 and 2, and at quads drawn as triangles.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/GenericDynamicVBO.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
constexpr uint32_t kMiB = 1024 * 1024;

// The cast is unchecked, so it holds only for a device whose dynamic VBO really is a
// GenericDynamicVBO. The device keeps ownership.
GenericDynamicVBO& GenericVBO(RecordingGfxDevice& device)
{
    return static_cast<GenericDynamicVBO&>(device.GetDynamicVBO());
}
} // namespace

TEST(DynamicVBO, HandlesLastOneFrameOnTheMainThread)
{
    RecordingGfxDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle handle;
    EXPECT_FALSE(vbo.IsHandleValid(handle));
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, handle));
    EXPECT_TRUE(vbo.IsHandleValid(handle));
    int32_t id = handle.id;
    vbo.ReleaseChunk(handle, 4, 0);
    // Still valid: asking again keeps the id.
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, handle));
    EXPECT_EQ(handle.id, id);
    vbo.ReleaseChunk(handle, 4, 0);

    // Advances the shared counter first and hands its low 16 bits to the device. From here on the
    // handle's frame no longer matches.
    device.DynamicVBOFrameEnd(uint16_t(AdvanceDynamicVBOFrame()));
    EXPECT_FALSE(vbo.IsHandleValid(handle));
    DynamicVBOChunkHandle other;
    // Ids restart at 0 in the new frame. `other` asks first and takes 0; the outdated handle does
    // not get its old id back but the next free one, 1.
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, other));
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveTriangles, handle));
    EXPECT_EQ(other.id, 0);
    EXPECT_EQ(handle.id, 1);
    vbo.ReleaseChunk(other, 0, 0);
    vbo.ReleaseChunk(handle, 0, 0);
}

TEST(DynamicVBO, HandlesStayValidPastTwoToTheThirtyOneFrames)
{
    RecordingGfxDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    // The counter is shared by all tests in the process, so its value is kept here and put back at
    // the end.
    uint32_t saved = GetDynamicVBOFrame();
    SetDynamicVBOFrameForTests(0x80000005u);
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.GetChunk(16, 2, 0, kPrimitiveLines, handle));
    // The handle keeps the counter without its top bit, so 0x80000005 is stored as 5. Validity has
    // to compare the counter in the same reduced form, or no handle would be valid from this frame
    // on.
    EXPECT_EQ(handle.frame, 5);
    EXPECT_TRUE(vbo.IsHandleValid(handle));
    vbo.ReleaseChunk(handle, 2, 0);
    SetDynamicVBOFrameForTests(0x80000006u);
    EXPECT_FALSE(vbo.IsHandleValid(handle));
    SetDynamicVBOFrameForTests(saved);
}

TEST(DynamicVBO, ChunkWithoutVerticesStillSucceedsWithIndices)
{
    RecordingGfxDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunkHandle handle;
    // A stride of 0 asks for no vertex memory, even with a vertex count of 10. Null vertices are
    // therefore no sign of failure; the return value is.
    ASSERT_TRUE(vbo.GetChunk(0, 10, 6, kPrimitiveTriangles, handle));
    EXPECT_EQ(handle.vertices, nullptr);
    EXPECT_NE(handle.indices, nullptr);
    vbo.ReleaseChunk(handle, 0, 6);
    // Buffers are made on demand: the unused vertex side has none, while the index side has one.
    EXPECT_EQ(GenericVBO(device).GetVertexBufferCount(), 0);
    EXPECT_EQ(GenericVBO(device).GetIndexBufferCount(), 1);
}

TEST(DynamicVBO, FailedMapsGiveNullPointersAndFalse)
{
    RecordingGfxDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    device.SetFailBufferMaps(true);
    DynamicVBOChunkHandle handle;
    EXPECT_FALSE(vbo.GetChunk(24, 10, 6, kPrimitiveTriangles, handle));
    EXPECT_EQ(handle.vertices, nullptr);
    EXPECT_EQ(handle.indices, nullptr);
    EXPECT_FALSE(vbo.LastChunkSucceeded());
}

TEST(DynamicVBO, QuadsBecomeTrianglesWithoutNativeQuads)
{
    // Declared before the device, so the changed setting is in place when the device is built and
    // is destroyed after it.
    ScopedGraphicsCaps caps;
    caps->hasNativeQuads = false;
    RecordingGfxDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    VertexChannelBindings channels;

    // Eight quad indices of two quads become twelve triangle indices.
    DynamicVBOChunkHandle handle;
    // The chunk is requested and filled with quad indices; the triangles appear in the draw, where
    // a quad a, b, c, d becomes a, b, c and a, c, d.
    ASSERT_TRUE(vbo.GetChunk(12, 8, 8, kPrimitiveQuads, handle));
    const uint16_t quads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    std::memcpy(handle.indices, quads, sizeof(quads));
    vbo.ReleaseChunk(handle, 8, 8);
    vbo.DrawChunk(handle, channels, 1, nullptr, nullptr, 0);
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordingGfxDevice::Draw& indexed = device.Draws()[0];
    ASSERT_NE(indexed.indexBuffer, nullptr);
    EXPECT_EQ(indexed.ranges[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(indexed.RangeIndices(0), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));

    // Four vertices without indices take the implicit quad order.
    DynamicVBOChunkHandle plain;
    ASSERT_TRUE(vbo.GetChunk(12, 4, 0, kPrimitiveQuads, plain));
    vbo.ReleaseChunk(plain, 4, 0);
    vbo.DrawChunk(plain, channels, 1, nullptr, nullptr, 0);
    ASSERT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.Draws()[1].RangeIndices(0), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));

    // Fewer than four make nothing to draw.
    DynamicVBOChunkHandle few;
    // 3 / 4 is 0 whole quads. The chunk itself is still handed out and released as usual; just the
    // draw is dropped.
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveQuads, few));
    vbo.ReleaseChunk(few, 3, 0);
    vbo.DrawChunk(few, channels, 1, nullptr, nullptr, 0);
    EXPECT_EQ(device.Draws().size(), 2u);
}

TEST(DynamicVBO, DrawsTheWholeChunkOrItsSubRanges)
{
    RecordingGfxDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    VertexChannelBindings channels;
    DynamicVBOChunkHandle handle;
    ASSERT_TRUE(vbo.GetChunk(8, 6, 0, kPrimitiveLines, handle));
    vbo.ReleaseChunk(handle, 6, 0);
    vbo.DrawChunk(handle, channels, 1, nullptr, nullptr, 0);
    // The second sub-range starts at vertex 2 and has 4 vertices. Sub-ranges carry no topology, so
    // both take the chunk's lines.
    DynamicVBOSubRange subRanges[2] = {{0, 2, 0, 0, 0}, {2, 4, 0, 0, 0}};
    vbo.DrawChunk(handle, channels, 1, nullptr, subRanges, 2);
    ASSERT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.Draws()[0].ranges.size(), 1u);
    EXPECT_EQ(device.Draws()[0].ranges[0].vertexCount, 6u);
    ASSERT_EQ(device.Draws()[1].ranges.size(), 2u);
    EXPECT_EQ(device.Draws()[1].ranges[1].firstVertex, 2u);
    EXPECT_EQ(device.Draws()[1].ranges[1].vertexCount, 4u);
    EXPECT_EQ(device.Draws()[1].ranges[1].topology, kPrimitiveLines);

    // Nothing written: nothing drawn.
    DynamicVBOChunkHandle empty;
    ASSERT_TRUE(vbo.GetChunk(8, 6, 3, kPrimitiveTriangles, empty));
    // The chunk was requested with indices, so 0 written indices mean nothing to draw even though
    // 6 vertices were written.
    vbo.ReleaseChunk(empty, 6, 0);
    vbo.DrawChunk(empty, channels, 1, nullptr, nullptr, 0);
    EXPECT_EQ(device.Draws().size(), 2u);
}

TEST(DynamicVBO, UsageOneGivesEveryChunkAnExactBuffer)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x, 1);
    GenericDynamicVBO& vbo = GenericVBO(device);
    DynamicVBOChunkHandle a, b;
    ASSERT_TRUE(vbo.GetChunk(24, 10, 0, kPrimitiveTriangles, a));
    // Requested while the first chunk is still open, so it needs a buffer of its own. The sizes
    // are stride times count: 24 * 10 = 240 and 24 * 20 = 480 bytes.
    ASSERT_TRUE(vbo.GetChunk(24, 20, 0, kPrimitiveTriangles, b));
    vbo.ReleaseChunk(a, 10, 0);
    vbo.ReleaseChunk(b, 20, 0);
    ASSERT_EQ(vbo.GetVertexBufferCount(), 2);
    EXPECT_EQ(vbo.GetVertexBuffer(0)->GetSize(), 240);
    EXPECT_EQ(vbo.GetVertexBuffer(1)->GetSize(), 480);
    EXPECT_EQ(vbo.GetVertexBuffer(0)->GetUsageMode(), 1);

    // The next frame starts again at the first buffer, resized to the request.
    device.DynamicVBOFrameEnd(uint16_t(AdvanceDynamicVBOFrame()));
    DynamicVBOChunkHandle c;
    ASSERT_TRUE(vbo.GetChunk(24, 5, 0, kPrimitiveTriangles, c));
    vbo.ReleaseChunk(c, 5, 0);
    EXPECT_EQ(vbo.GetVertexBufferCount(), 2);
    // 24 * 5 = 120 bytes: the old 240-byte buffer is not kept at its size, and the count stays at
    // 2 because no third one is made.
    EXPECT_EQ(vbo.GetVertexBuffer(0)->GetSize(), 120);
}

TEST(DynamicVBO, UsageTwoSubAllocatesFromGrowingBuffers)
{
    RecordingGfxDevice device(kGfxRendererMetal, 2, 4 * kMiB, 64 * 1024);
    GenericDynamicVBO& vbo = GenericVBO(device);
    VertexChannelBindings channels;

    DynamicVBOChunkHandle small;
    // Takes 4 * 25 = 100 bytes, yet the buffer gets the full 4 MiB passed to the device, leaving
    // room for later chunks.
    ASSERT_TRUE(vbo.GetChunk(4, 25, 0, kPrimitiveTriangles, small));
    vbo.ReleaseChunk(small, 25, 0);
    ASSERT_EQ(vbo.GetVertexBufferCount(), 1);
    EXPECT_EQ(vbo.GetVertexBuffer(0)->GetSize(), int(4 * kMiB));

    // A chunk that would end exactly at the end of the buffer takes the next one.
    DynamicVBOChunkHandle exact;
    // Starts at byte 100 and needs 4 MiB - 100 bytes, which would end exactly on the buffer's last
    // byte. The fit test is strict, so a chunk has to end before that point.
    ASSERT_TRUE(vbo.GetChunk(4, (4 * kMiB - 100) / 4, 0, kPrimitiveTriangles, exact));
    vbo.ReleaseChunk(exact, 1, 0);
    ASSERT_EQ(vbo.GetVertexBufferCount(), 2);

    DynamicVBOChunkHandle large;
    // 5 MiB do not fit the standard 4 MiB, so the new buffer is made larger, 8 MiB instead of the
    // bare 5.
    ASSERT_TRUE(vbo.GetChunk(4, 5 * kMiB / 4, 0, kPrimitiveTriangles, large));
    vbo.ReleaseChunk(large, 1, 0);
    ASSERT_EQ(vbo.GetVertexBufferCount(), 3);
    EXPECT_EQ(vbo.GetVertexBuffer(2)->GetSize(), int(8 * kMiB));

    // Chunks in one buffer are drawn from their own vertices on.
    DynamicVBOChunkHandle second;
    // Goes into the 8 MiB buffer behind the large chunk. That chunk released just 1 vertex, but
    // its whole reserved 5 MiB stay taken.
    ASSERT_TRUE(vbo.GetChunk(12, 2, 0, kPrimitiveTriangles, second));
    vbo.ReleaseChunk(second, 2, 0);
    vbo.DrawChunk(small, channels, 1, nullptr, nullptr, 0);
    vbo.DrawChunk(second, channels, 1, nullptr, nullptr, 0);
    ASSERT_EQ(device.Draws().size(), 2u);
    EXPECT_EQ(device.Draws()[0].ranges[0].baseVertex, 0u);
    EXPECT_EQ(device.Draws()[1].streams[0].buffer, vbo.GetVertexBuffer(2));
    // The base vertex counts in strides, so the start is rounded up to a multiple of 12: 5 MiB is
    // 5242880 bytes, which gives vertex 436907 at byte 5242884.
    EXPECT_EQ(device.Draws()[1].ranges[0].baseVertex, (5 * kMiB + 11) / 12);

    // After the frame boundary the first buffer is used again from offset 0.
    device.DynamicVBOFrameEnd(uint16_t(AdvanceDynamicVBOFrame()));
    device.ClearDraws();
    DynamicVBOChunkHandle next;
    ASSERT_TRUE(vbo.GetChunk(4, 3, 0, kPrimitiveTriangles, next));
    vbo.ReleaseChunk(next, 3, 0);
    vbo.DrawChunk(next, channels, 1, nullptr, nullptr, 0);
    EXPECT_EQ(device.Draws()[0].streams[0].buffer, vbo.GetVertexBuffer(0));
    EXPECT_EQ(device.Draws()[0].ranges[0].baseVertex, 0u);
    // The frame change reuses the buffers and frees none of them.
    EXPECT_EQ(vbo.GetVertexBufferCount(), 3);
}

TEST(DynamicVBO, OpenChunksDoNotOverlapWhenSubAllocated)
{
    // A job's chunk stays open while later chunks are placed: both keep their bytes.
    RecordingGfxDevice device(kGfxRendererMetal, 2, 4096, 1024);
    DynamicVBO& vbo = device.GetDynamicVBO();
    VertexChannelBindings channels;
    DynamicVBOChunkHandle open, later;
    ASSERT_TRUE(vbo.GetChunk(4, 4, 0, kPrimitivePoints, open));
    ASSERT_TRUE(vbo.GetChunk(4, 4, 0, kPrimitivePoints, later));
    const uint32_t a[4] = {1, 2, 3, 4};
    const uint32_t b[4] = {5, 6, 7, 8};
    std::memcpy(open.vertices, a, sizeof(a));
    std::memcpy(later.vertices, b, sizeof(b));
    // Released in the opposite order to the requests, so placement must not rely on the last
    // opened chunk being closed first.
    vbo.ReleaseChunk(later, 4, 0);
    vbo.ReleaseChunk(open, 4, 0);
    vbo.DrawChunk(open, channels, 1, nullptr, nullptr, 0);
    vbo.DrawChunk(later, channels, 1, nullptr, nullptr, 0);
    ASSERT_EQ(device.Draws().size(), 2u);
    // Reads back what each draw would fetch. Had both chunks been given the same bytes, the later
    // copy would have overwritten 1 to 4 with 5 to 8.
    std::vector<uint8_t> first = device.Draws()[0].RangeVertexBytes(0);
    std::vector<uint8_t> second = device.Draws()[1].RangeVertexBytes(0);
    ASSERT_EQ(first.size(), sizeof(a));
    EXPECT_EQ(std::memcmp(first.data(), a, sizeof(a)), 0);
    EXPECT_EQ(std::memcmp(second.data(), b, sizeof(b)), 0);
}
