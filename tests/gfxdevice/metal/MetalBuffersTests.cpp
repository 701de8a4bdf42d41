/*
 * Checks the buffer side of the Metal device: the constant ring, the vertex buffer stores, the
 * vertex declarations and the dynamic VBO. Each test builds its own MetalTestDevice, drives the
 * device through its public calls and then looks inside the Metal objects for offsets, store slots
 * and raw bytes. Frame boundaries matter, because a store or ring buffer used by a frame in flight
 * must not be overwritten, so several tests place StartFrame and EndFrame with care.
 */
#include <gtest/gtest.h>

#include "runtime/gfxdevice/GenericDynamicVBO.h"
#include "runtime/gfxdevice/metal/GfxDeviceMetalInternal.h"
#include "tests/gfxdevice/metal/MetalTestDevice.h"

namespace
{
VertexBufferMetal& AsMetal(VertexBuffer* buffer)
{
    // The cast is unchecked, so the buffer must come from the Metal device and must not be null.
    return *static_cast<VertexBufferMetal*>(buffer);
}
} // namespace

TEST(MetalBuffersTest, StageConstantsShareOneAlignedBlock)
{
    MetalTestDevice t;
    MetalConstantBufferRing& ring = t.device->ConstantRing();
    ring.StartBlock();
    ring.ReserveStage(1, 100);
    ring.ReserveStage(2, 300);
    ring.FinishReservation();
    // Offsets step by 256: the 100 bytes of stage 1 push stage 2 to 256, and 256 + 300 = 556
    // rounds up to 768.
    EXPECT_EQ(ring.GetStageOffset(1), 0u);
    EXPECT_EQ(ring.GetStageOffset(2), 256u);
    EXPECT_EQ(ring.GetBlockSize(), 768u);
}

TEST(MetalBuffersTest, ABlockCrossingTheBufferEndMovesToAFreshBufferWithItsContents)
{
    MetalTestDevice t;
    t.StartFrame(); // the ring's buffer is this frame's: in flight
    MetalConstantBufferRing& ring = t.device->ConstantRing();
    // Fill up to one block short of the end.
    ring.StartBlock();
    // Leaves exactly 512 bytes, so the next block starts at kBufferSize - 512.
    ring.ReserveStage(1, MetalConstantBufferRing::kBufferSize - 512);
    ring.FinishReservation();
    ring.StartBlock();
    ring.ReserveStage(1, 256);
    ring.FinishReservation();
    EXPECT_EQ(ring.GetBlockBase(), MetalConstantBufferRing::kBufferSize - 512);
    const MetalBuffer* first = ring.GetCurrentBuffer();
    // Written before the block grows, so the pattern survives only if the move copies stage 1.
    std::memset(ring.StageConstants(1), 0x5A, 256);
    // The next draw's copy of the block would cross the end.
    ring.ReserveStage(2, 256);
    ring.CommitBlock(); // 512 bytes: base + 512 reaches the end
    // A block ending exactly at kBufferSize counts as not fitting, hence the fresh buffer and base
    // 0.
    EXPECT_EQ(ring.GetBlockBase(), 0u);
    EXPECT_NE(ring.GetCurrentBuffer(), first);
    for (size_t i = 0; i < 256; ++i)
        ASSERT_EQ(ring.StageConstants(1)[i], 0x5A) << i;
    t.EndFrame();
}

TEST(MetalBuffersTest, DynamicBuffersMoveToTheNextStoreOncePerFrame)
{
    MetalTestDevice t;
    VertexBuffer* buffer = t.device->CreateVertexBuffer();
    t.device->UpdateBuffer(buffer, 1, 0, 64, nullptr);
    t.StartFrame();
    ASSERT_NE(t.device->BeginBufferWrite(buffer, 0, 16), nullptr);
    t.device->EndBufferWrite(buffer, 16);
    // Read after the first write of the frame, since that write may already have moved to another
    // store.
    const int slot = AsMetal(buffer).GetCurrentSlot();
    EXPECT_NE(t.device->BeginBufferWrite(buffer, 16, 16), nullptr);
    t.device->EndBufferWrite(buffer, 16);
    EXPECT_EQ(AsMetal(buffer).GetCurrentSlot(), slot);
    // -1 means no write is open on the slot, which EndBufferWrite has to restore.
    EXPECT_EQ(AsMetal(buffer).GetSlot(slot).writeOffset, -1);
    t.EndFrame();
    t.StartFrame();
    // A size of 0 maps everything from the offset on, which gives the writeSize of 64 below.
    t.device->BeginBufferWrite(buffer, 0, 0);
    // The four stores are used in turn, so slot 3 is followed by slot 0.
    EXPECT_EQ(AsMetal(buffer).GetCurrentSlot(), (slot + 1) % 4);
    EXPECT_EQ(AsMetal(buffer).GetSlot((slot + 1) % 4).writeSize, 64);
    // A range past the end cannot be mapped.
    EXPECT_EQ(t.device->BeginBufferWrite(buffer, 60, 8), nullptr);
    t.EndFrame();
    t.device->DeleteBuffer(buffer);
}

TEST(MetalBuffersTest, UpdatesRebuildOnlyWhatTheUsageOrSizeAsks)
{
    MetalTestDevice t;
    VertexBuffer* buffer = t.device->CreateVertexBuffer();
    const uint8_t bytes[32] = {1, 2, 3};
    t.device->UpdateBuffer(buffer, 1, 0, sizeof(bytes), bytes);
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(AsMetal(buffer).GetSlot(i).buffer, nullptr);
    const MetalBuffer* slot0 = AsMetal(buffer).GetSlot(0).buffer;
    // Same usage and size without data: the stores and their contents stay.
    t.device->UpdateBuffer(buffer, 1, 0, sizeof(bytes), nullptr);
    EXPECT_EQ(AsMetal(buffer).GetSlot(0).buffer, slot0);
    EXPECT_EQ(AsMetal(buffer).GetSlot(0).buffer->bytes[2], 3);
    // Static after dynamic: one store, rebuilt.
    t.device->UpdateBuffer(buffer, 0, 0, sizeof(bytes), bytes);
    EXPECT_NE(AsMetal(buffer).GetSlot(0).buffer, nullptr);
    // A static buffer keeps only slot 0; the other three stores of the dynamic one must be gone.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(AsMetal(buffer).GetSlot(i).buffer, nullptr);
    EXPECT_EQ(AsMetal(buffer).GetCurrentSlot(), 0);
    EXPECT_EQ(buffer->GetSize(), int(sizeof(bytes)));
    EXPECT_EQ(buffer->GetUsageMode(), 0);
    t.device->DeleteBuffer(buffer);
}

TEST(MetalBuffersTest, AnInPlaceUpdateOfAStoreStillInFlightTakesANewStore)
{
    MetalSetGpuThread(true);
    // Set before any frame is submitted, so that the frame below is still unfinished when the
    // update comes.
    MetalGpuHold(true);
    {
        MetalTestDevice t;
        MetalTestDraw draw(*t.device);
        VertexBuffer* buffer = draw.vertices;
        const float positions[12] = {};
        t.device->UpdateBuffer(buffer, 1, 0, sizeof(positions), positions);
        t.StartFrame();
        draw.SetShaders();
        draw.Draw({DrawRange{kPrimitiveTriangles, 0, 0, 0, 0, 3, 1}});
        const MetalBuffer* drawn = MetalGetDrawLog().back().vertexBuffers[1];
        // A copy of the bytes, because the point is to compare the same store before and after the
        // update.
        const MetalBytes before = drawn->bytes;
        t.EndFrame(); // in flight: the GPU is held
        const float moved[12] = {5, 5, 5};
        t.device->UpdateBuffer(buffer, 1, 0, sizeof(moved), moved);
        EXPECT_NE(AsMetal(buffer).GetCurrentBuffer(), drawn);
        EXPECT_EQ(drawn->bytes, before); // what the frame in flight reads
        EXPECT_EQ(AsMetal(buffer).GetCurrentBuffer()->bytes[0], reinterpret_cast<const uint8_t*>(moved)[0]);
        // Runs inside the scope, while the device and the drawn buffers still exist.
        MetalGpuFinish();
    }
    MetalGpuHold(false);
    MetalSetGpuThread(false);
}

TEST(MetalBuffersTest, EqualLayoutsShareADeclaration)
{
    MetalTestDevice t;
    VertexChannelsLayout a;
    a.channels[0] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    VertexChannelsLayout b = a;
    EXPECT_EQ(t.device->GetVertexDeclaration(a), t.device->GetVertexDeclaration(b));
    // Offset 12 lies just behind the three 4-byte floats of channel 0; one more channel is enough
    // for a separate declaration.
    b.channels[1] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    EXPECT_NE(t.device->GetVertexDeclaration(a), t.device->GetVertexDeclaration(b));
}

TEST(MetalBuffersTest, TheDynamicVertexBufferIsBufferBacked)
{
    MetalTestDevice t;
    // Casting the address gives null on another type, where casting the reference would throw.
    GenericDynamicVBO* vbo = dynamic_cast<GenericDynamicVBO*>(&t.device->GetDynamicVBO());
    ASSERT_NE(vbo, nullptr);
    // Nothing is expected of this call except that it returns when there is no object to label.
    MetalSetLabel(nullptr, "unused");
    VertexBuffer* buffer = t.device->CreateVertexBuffer();
    t.device->UpdateBuffer(buffer, 0, 0, 16, nullptr);
    t.device->SetBufferName(buffer, "Named");
    EXPECT_EQ(AsMetal(buffer).GetCurrentBuffer()->label, "Named");
    t.device->DeleteBuffer(buffer);
}
