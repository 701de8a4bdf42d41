#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/metal/MetalDevice.h"
#include "runtime/foundation/math/KernelPath.h"
#include "runtime/gfxdevice/GfxBuffer.h"
#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/gfxdevice/VertexChannels.h"

#if TAVRO_KERNELS_SSE
#include <emmintrin.h>
#endif

// A Metal buffer of the device in shared storage: filled from bytes, or
// uninitialised when bytes is null. Null when Metal refuses.
MetalBuffer* NewMetalBuffer(MetalDevice* device, const void* bytes, size_t length);

// One backing store of a device buffer.
struct MetalBufferSlot
{
    MetalBuffer* buffer = nullptr; // held
    int64_t writeOffset = -1;      // -1 while no write is open
    int64_t writeSize = -1;
    uint32_t frameStamp = 0; // the frame that last began writing it
};

// The device's vertex and index buffers: four stores that dynamic buffers
// rotate through, so that the CPU never writes a store the GPU may still
// read; static buffers keep one and are written in place.
template <class Base> class BufferMetalImpl : public Base
{
public:
    explicit BufferMetalImpl(MetalDevice* device) : m_Device(device) {}
    ~BufferMetalImpl() override;
    void ResetStorage() override;

    void Update(int usageMode, int tag, size_t size, const void* data);
    void* BeginWrite(size_t offset, size_t size);
    void EndWrite();
    // A draw of this frame reads the current store: it stays in flight until
    // the frame completes.
    void MarkUsed(uint32_t frame) { m_Slots[m_Current].frameStamp = frame; }
    MetalBuffer* GetCurrentBuffer() const { return m_Slots[m_Current].buffer; }
    int GetCurrentSlot() const { return m_Current; }
    const MetalBufferSlot& GetSlot(int index) const { return m_Slots[index]; }

private:
    MetalDevice* m_Device;
    MetalBufferSlot m_Slots[4];
    bool m_Dynamic = false;
    int m_Current = 0;
    uint32_t m_RotationFrame = 0;
};
using IndexBufferMetal = BufferMetalImpl<IndexBuffer>;
using VertexBufferMetal = BufferMetalImpl<VertexBuffer>;

// The current Metal buffer of a device buffer (either kind), or null.
MetalBuffer* CurrentMetalBuffer(const GfxBuffer* buffer);

// Shader constants of the draws: four buffers of 512 KiB in a ring, one per
// frame in flight. Each draw's constants are one 256-byte-aligned block; the
// next draw starts from a copy of it, so an encoded draw's block is never
// written again. The copy is made when the next draw first touches the block:
// a draw that binds programs anew starts a block of its own in its place, so
// nothing is copied for it.
class MetalConstantBufferRing
{
public:
    static constexpr size_t kBufferSize = 524288;
    static constexpr size_t kAlignment = 256;

    void Init(MetalDevice* device) { m_Device = device; }
    void Release();

    void Advance();
    void TakeBuffer();
    void StartBlock();
    // StartBlock and the reservations of a block laid out as the last one
    // was: its size and stage offsets as that one's reservation left them.
    void StartPlannedBlock(size_t blockSize, const size_t stageOffsets[6])
    {
        if (m_CopyPending)
            m_CopyPending = false;
        else
            m_BlockBase += m_BlockSize;
        LayOutAsPlanned(blockSize, stageOffsets);
        if (m_BlockBase + m_BlockSize > kBufferSize)
            TakeBuffer();
    }
    // StartPlannedBlock when the block fits behind the current one in its
    // buffer; false (nothing changed) when it needs a buffer of its own.
    // The caller gives the layout of its last planned start unless a block
    // was laid out since (StartBlock, a new frame): then the block is laid
    // out as it stands.
    __attribute__((always_inline)) bool StartPlannedBlockInPlace(size_t blockSize,
                                                                 const size_t stageOffsets[6])
    {
        const size_t base = m_CopyPending ? m_BlockBase : m_BlockBase + m_BlockSize;
        if (base + blockSize > kBufferSize)
            return false;
        m_CopyPending = false;
        m_BlockBase = base;
        if (!m_LaidOutAsPlanned)
            LayOutAsPlanned(blockSize, stageOffsets);
        return true;
    }
    void ReserveStage(int stage, size_t bytes);
    void FinishReservation();
    void BindStage(int stage, MetalRenderCommandEncoder* encoder)
    {
        // Most draws only move the offset of the buffer bound already.
        if (!m_CopyPending)
        {
            const MetalBuffer* buffer = m_Buffers[m_Index];
            if (stage == 1)
            {
                if (buffer == m_BoundBuffers[0] && buffer != nullptr)
                {
                    MetalRenderEncoderSetVertexBufferOffset(encoder, m_BlockBase + m_StageOffsets[1], 0);
                    return;
                }
            }
            else if (buffer == m_BoundBuffers[1] && buffer != nullptr)
            {
                MetalRenderEncoderSetFragmentBufferOffset(encoder, m_BlockBase + m_StageOffsets[2], 0);
                return;
            }
        }
        BindStageBuffer(stage, encoder);
    }
    // BindStage of the vertex and then the fragment stage, both checked at
    // once.
    __attribute__((always_inline)) void BindVertexAndFragment(MetalRenderCommandEncoder* encoder)
    {
        const MetalBuffer* buffer = m_Buffers[m_Index];
        if (!m_CopyPending && buffer != nullptr && buffer == m_BoundBuffers[0] && buffer == m_BoundBuffers[1])
        {
            const size_t base = m_BlockBase;
            const size_t fragment = base + m_StageOffsets[2];
            MetalRenderEncoderSetVertexBufferOffset(encoder, base + m_StageOffsets[1], 0);
            MetalRenderEncoderSetFragmentBufferOffset(encoder, fragment, 0);
            return;
        }
        BindStageBuffer(1, encoder);
        BindStageBuffer(2, encoder);
    }
    // The current block's bytes, its copy made if one is pending: what
    // BindVertexAndFragmentAndCommit then takes as made.
    __attribute__((always_inline)) uint8_t* MadeBlockContents()
    {
        if (m_CopyPending)
            MakeCopy();
        return m_Contents + m_BlockBase;
    }
    // BindVertexAndFragment and CommitBlock of a block whose copy is made
    // (MadeBlockContents, so the ring has a buffer): neither asks again, and
    // whether both stages have the current buffer bound is kept as it
    // changes.
    __attribute__((always_inline)) void BindVertexAndFragmentAndCommit(MetalRenderCommandEncoder* encoder)
    {
        if (m_BothBound) [[likely]]
        {
            const size_t base = m_BlockBase;
            const size_t fragment = base + m_StageOffsets[2];
            MetalRenderEncoderSetVertexBufferOffset(encoder, base + m_StageOffsets[1], 0);
            MetalRenderEncoderSetFragmentBufferOffset(encoder, fragment, 0);
        }
        else
        {
            BindStageBuffer(1, encoder);
            BindStageBuffer(2, encoder);
        }
        const size_t base = m_BlockBase, n = m_BlockSize;
        if (n != 0 && base + 2 * n <= kBufferSize) [[likely]]
        {
            m_CopySource = base;
            m_BlockBase = base + n;
            m_CopyPending = true;
            return;
        }
        CommitBlockElsewhere();
    }
    // Whether the current block, its copy not pending, is bound to both
    // stages through the buffer they have and commits behind itself in that
    // buffer: then a draw binds and commits it without a call
    // (CommitInPlace).
    __attribute__((always_inline)) bool CommitsInPlace() const
    {
        const size_t n = m_BlockSize;
        return !m_CopyPending && m_BothBound && n != 0 && m_BlockBase + 2 * n <= kBufferSize;
    }
    // The commit of a block CommitsInPlace answered true for.
    __attribute__((always_inline)) void CommitInPlace()
    {
        m_CopySource = m_BlockBase;
        m_BlockBase += m_BlockSize;
        m_CopyPending = true;
    }
    // A new encoder has nothing bound: its first binds name the buffer.
    void ForgetBindings()
    {
        m_BoundBuffers[0] = m_BoundBuffers[1] = nullptr;
        m_BothBound = false;
    }
    __attribute__((always_inline)) void CommitBlock()
    {
        // Most blocks leave room for the next one behind them: only a flag
        // and the bases move.
        const size_t n = m_BlockSize;
        if (n != 0 && m_Contents != nullptr && !m_CopyPending && m_BlockBase + 2 * n <= kBufferSize)
        {
            m_CopySource = m_BlockBase;
            m_BlockBase += n;
            m_CopyPending = true;
            return;
        }
        CommitBlockElsewhere();
    }
    // Inline: every draw's matrices go through here.
    __attribute__((always_inline)) uint8_t* StageConstants(int stage)
    {
        if (m_CopyPending)
            MakeCopy();
        return m_Contents + m_BlockBase + m_StageOffsets[stage];
    }

    // The current block's bytes, once its copy (if pending) is made.
    uint8_t* GetBlockContents() const { return m_Contents + m_BlockBase; }
    size_t GetBlockBase() const { return m_BlockBase; }
    size_t GetBlockSize() const { return m_BlockSize; }
    size_t GetStageOffset(int stage) const { return m_StageOffsets[stage]; }
    const size_t* GetStageOffsets() const { return m_StageOffsets; }
    int GetRingIndex() const { return m_Index; }
    MetalBuffer* GetCurrentBuffer() const { return m_Buffers[m_Index]; }

private:
    __attribute__((always_inline)) void LayOutAsPlanned(size_t blockSize, const size_t stageOffsets[6])
    {
        m_BlockSize = blockSize;
        // In three wide moves: the compiler makes a copy of this size a
        // string move, slow to start.
#if TAVRO_KERNELS_SSE
        static_assert(sizeof(m_StageOffsets) == 48, "six offsets, three moves");
        for (int i = 0; i < 6; i += 2)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(m_StageOffsets + i),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(stageOffsets + i)));
#else
        std::memcpy(m_StageOffsets, stageOffsets, sizeof(m_StageOffsets));
#endif
        m_LaidOutAsPlanned = true;
    }
    __attribute__((noinline)) void MakeCopy();
    void BindStageBuffer(int stage, MetalRenderCommandEncoder* encoder);
    void CommitBlockElsewhere();

    MetalDevice* m_Device = nullptr;
    size_t m_BlockBase = 0;
    // The committed block the current one is still to be copied from.
    size_t m_CopySource = 0;
    bool m_CopyPending = false;
    size_t m_StageOffsets[6] = {};
    size_t m_BlockSize = 0;
    // The block size and stage offsets are those of the last planned start.
    bool m_LaidOutAsPlanned = false;
    MetalBuffer* m_Buffers[4] = {};
    uint8_t* m_Contents = nullptr;
    int m_Index = 0;
    uint32_t m_Stamps[4] = {};
    // The buffer bound at index 0 of the vertex and the fragment stage in
    // the current encoder: while it stays, a draw moves only the offset.
    const MetalBuffer* m_BoundBuffers[2] = {};
    // Both are the current buffer (not null).
    bool m_BothBound = false;
};

// A copy of the channel layout a declaration was made for; equal layouts
// share one declaration, whose address the pipeline key holds.
class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const VertexChannelsLayout& layout) : m_Layout(layout) {}
    const VertexChannelsLayout& GetLayout() const { return m_Layout; }

private:
    VertexChannelsLayout m_Layout;
};

class VertexDeclarationCacheMetal : public VertexDeclarationCache
{
public:
    ~VertexDeclarationCacheMetal() override { Clear(); }
    VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) override;
    void DestroyDeclaration(VertexDeclaration* declaration) override;
};
