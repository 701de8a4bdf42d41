/*
 * Drives the buffer pool and the draw buffers built on it against a recorded driver, checking both
 * the objects handed out and the GL calls sent. A pool buffer goes from Acquire through storage
 * and MarkUsed to Release; once used it counts as in flight until EndFrame finds the GPU done with
 * it, and only then can Acquire return it. The pool is reached through a static Get, so the tests
 * work on whatever it holds at that moment. The later tests go through the device, where one draw
 * buffer may change its pool buffer between updates.
 */
#include <gtest/gtest.h>

#include "runtime/gfxdevice/gles/DataBufferGLES.h"
#include "runtime/gfxdevice/gles/DrawBufferGLES.h"
#include "tests/gfxdevice/gles/RecordedDevice.h"

// The data-buffer pool: reuse by size, GPU progress by fences or frames, trim.

namespace
{
// Releases a buffer the GPU read in the current pool frame.
DataBufferGLES* UsedBuffer(DataBufferPoolGLES& pool, int size)
{
    // The buffer comes back still held, so each caller calls Release itself. MarkUsed is what
    // makes that Release put it in flight instead of straight on a free list.
    DataBufferGLES* buffer = pool.Acquire(size, 0, false);
    buffer->EnsureStorage(size);
    buffer->MarkUsed();
    return buffer;
}
} // namespace

TEST(DataBufferGLES, AcquireReusesAFreeBufferSmallerThanOneAndAHalfTimes)
{
    RecordedDevice recorded;
    DataBufferPoolGLES& pool = DataBufferPoolGLES::Get();
    // The two sizes straddle the limit for a 1000-byte request: 1.5 * 1000 = 1500, and the
    // comparison is strict.
    for (int size : {1499, 1500})
    {
        DataBufferGLES* free = pool.Acquire(size, 0, false);
        free->Release();
        DataBufferGLES* taken = pool.Acquire(1000, 0, false);
        if (size == 1499)
        {
            EXPECT_EQ(taken, free) << "1499 < 1500";
        }
        else
            EXPECT_NE(taken, free) << "1500 is not below 1.5 times 1000";
        taken->Release();
        // Without this the 1499-byte buffer of the first pass would still be free in the second
        // and could serve the 1000-byte request, so the 1500 case would prove nothing.
        pool.DestroyAll();
    }
    // Both requests are 1000 bytes, so only the usage kind, 4 against 0, can keep them apart.
    DataBufferGLES* index = pool.Acquire(1000, 4, false);
    index->Release();
    DataBufferGLES* vertex = pool.Acquire(1000, 0, false);
    EXPECT_NE(vertex, index) << "free lists are per usage kind";
    vertex->Release();
}

TEST(DataBufferGLES, ABufferUsedThisFrameWaitsForItsFence)
{
    RecordedDevice recorded;
    DataBufferPoolGLES& pool = DataBufferPoolGLES::Get();
    recorded.recorder.GetDriver().clientWaitResult = GL_TIMEOUT_EXPIRED;
    DataBufferGLES* buffer = UsedBuffer(pool, 256);
    buffer->Release();
    EXPECT_EQ(pool.GetInFlightCount(), 1u);
    // With fences, passing frames alone free nothing: the buffer stays in flight for as long as
    // the driver answers with a timeout.
    pool.EndFrame();
    pool.EndFrame();
    EXPECT_EQ(pool.GetInFlightCount(), 1u) << "its fence has not signalled";
    recorded.recorder.GetDriver().clientWaitResult = GL_ALREADY_SIGNALED;
    // The fence is asked again inside EndFrame, so the new driver answer shows only after this
    // call.
    pool.EndFrame();
    EXPECT_EQ(pool.GetInFlightCount(), 0u);
    EXPECT_EQ(pool.Acquire(256, 0, false), buffer);
    buffer->Release();

    DataBufferGLES* unused = pool.Acquire(64, 0, false);
    unused->Release();
    EXPECT_EQ(pool.Acquire(64, 0, false), unused) << "never drawn from: reusable at once";
    unused->Release();
}

TEST(DataBufferGLES, WithoutFencesABufferIsFreeFourFramesLater)
{
    GLRecorder::Driver driver = GLRecorder::ES2Driver();
    RecordedDevice recorded(driver, kGfxRendererOpenGLES20);
    ASSERT_FALSE(GetGraphicsCapabilities().gles.hasFenceSync);
    DataBufferPoolGLES& pool = DataBufferPoolGLES::Get();
    DataBufferGLES* buffer = UsedBuffer(pool, 128);
    buffer->Release();
    // Used in frame N, the buffer is still in flight at N + 1, N + 2 and N + 3; the fourth
    // EndFrame frees it.
    for (int frame = 0; frame < 3; ++frame)
    {
        pool.EndFrame();
        EXPECT_EQ(pool.GetInFlightCount(), 1u) << frame;
    }
    pool.EndFrame();
    EXPECT_EQ(pool.GetInFlightCount(), 0u);
}

TEST(DataBufferGLES, TrimDropsLargeIdleBuffersSoonerThanSmallOnes)
{
    GLRecorder::Driver driver = GLRecorder::ES2Driver();
    RecordedDevice recorded(driver, kGfxRendererOpenGLES20);
    DataBufferPoolGLES& pool = DataBufferPoolGLES::Get();
    // Pool frame 4 -> 10: a small buffer last used at frame 0 would score 10.
    while (pool.GetFrame() < 10)
        pool.EndFrame();
    DataBufferGLES* large = UsedBuffer(pool, 600000);
    large->Release();
    // Kind 1 gives the small buffer its own free list, so the two counts at the end tell which
    // buffer was trimmed.
    DataBufferGLES* small = pool.Acquire(6000, 1, false);
    small->Release();
    while (pool.GetFrame() < 20)
        pool.EndFrame();
    // Frame 20: 600,000 bytes idle since 10 scores 60 and goes; 6000 bytes
    // never used scores 20 + 1 and stays.
    EXPECT_EQ(pool.GetFreeCount(0), 0u);
    EXPECT_EQ(pool.GetFreeCount(1), 1u);
}

TEST(DataBufferGLES, WholeUploadIntoAFreshBufferSpecifiesStorageWithTheData)
{
    RecordedDevice recorded;
    DataBufferGLES* buffer = DataBufferPoolGLES::Get().Acquire(64, 0, false);
    const uint8_t bytes[64] = {};
    buffer->Upload(0, 64, bytes);
    EXPECT_EQ(recorded.recorder.Count("glBufferData"), 1u);
    EXPECT_EQ(recorded.recorder.Count("glBufferSubData"), 0u);
    // Argument 2 of glBufferData is the data pointer. Seeing the caller's own array there shows
    // that storage and contents went in one call.
    EXPECT_EQ(recorded.recorder.Calls("glBufferData")[0].Int(2), int64_t(reinterpret_cast<intptr_t>(bytes)));
    // Storage exists by now and the range covers 8 of 64 bytes, so it must not be specified again.
    buffer->Upload(8, 8, bytes);
    EXPECT_EQ(recorded.recorder.Count("glBufferSubData"), 1u);
    buffer->Release();
}

TEST(DataBufferGLES, DrawBuffersRenameInFlightStorageAndKeepGPUWrittenStorage)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    VertexBuffer* buffer = device.CreateVertexBuffer();
    const uint8_t bytes[32] = {};
    device.UpdateBuffer(buffer, 1, 0, 32, bytes);
    VertexBufferGLES* drawBuffer = static_cast<VertexBufferGLES*>(buffer);
    DataBufferGLES* first = drawBuffer->GetDataBuffer();
    drawBuffer->EnsureDataBuffer(32);
    EXPECT_EQ(drawBuffer->GetDataBuffer(), first) << "same size, not in flight: kept";
    first->MarkUsed();
    drawBuffer->EnsureDataBuffer(32);
    EXPECT_NE(drawBuffer->GetDataBuffer(), first) << "drawn from this frame: another buffer";

    // Null data still changes the usage kind and allocates storage; it just leaves the contents
    // unset.
    device.UpdateBuffer(buffer, 3, 0, 48, nullptr);
    EXPECT_EQ(drawBuffer->GetUsageKind(), 3);
    EXPECT_TRUE(drawBuffer->GetDataBuffer()->HasStorage());
    // At least 48, not exactly: the pool may answer with a larger free buffer.
    EXPECT_GE(drawBuffer->GetDataBuffer()->GetSize(), 48);
    device.DeleteBuffer(buffer);
}

TEST(DataBufferGLES, BufferWritesMapDynamicAndStreamRangesAndRefuseStatic)
{
    RecordedDevice recorded;
    GfxDeviceGLES& device = *recorded.device;
    VertexBuffer* buffer = device.CreateVertexBuffer();
    device.UpdateBuffer(buffer, 0, 0, 64, nullptr);
    EXPECT_EQ(device.BeginBufferWrite(buffer, 0, 0), nullptr) << "static buffers are not mapped";
    device.UpdateBuffer(buffer, 1, 0, 64, nullptr);
    ASSERT_NE(device.BeginBufferWrite(buffer, 0, 16), nullptr);
    device.EndBufferWrite(buffer, 16);
    device.UpdateBuffer(buffer, 2, 0, 64, nullptr);
    ASSERT_NE(device.BeginBufferWrite(buffer, 16, 16), nullptr);
    device.EndBufferWrite(buffer, 16);
    std::vector<GLRecorder::Call> maps = recorded.recorder.Calls("glMapBufferRange");
    // Two maps for three attempts: the static buffer is refused before the driver is called.
    ASSERT_EQ(maps.size(), 2u);
    // Argument 3 is the access mask. The two differ in one bit, 0x08, which is set for kind 1 and
    // not for kind 2.
    EXPECT_EQ(maps[0].Int(3), 0x3A);
    EXPECT_EQ(maps[1].Int(3), 0x32);
    EXPECT_EQ(maps[1].Int(1), 16);
    EXPECT_EQ(recorded.recorder.Count("glFlushMappedBufferRange"), 2u);
    EXPECT_EQ(recorded.recorder.Count("glUnmapBuffer"), 2u);

    recorded.recorder.GetDriver().mapFails = true;
    // The caller has to check for null; no EndBufferWrite follows a refused map.
    EXPECT_EQ(device.BeginBufferWrite(buffer, 0, 16), nullptr) << "a refused map passes the null on";
    device.DeleteBuffer(buffer);
}
