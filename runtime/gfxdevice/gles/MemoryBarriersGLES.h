#pragma once

#include <cstdint>

class CallLayerGLES;

// Kinds of GPU memory barrier, in the order of the GL bits they stand for.
enum MemoryBarrierKindGLES : int32_t
{
    kBarrierVertexAttribArray = 0,
    kBarrierElementArray = 1,
    kBarrierUniform = 2,
    kBarrierTextureFetch = 3,
    kBarrierShaderImageAccess = 4,
    kBarrierCommand = 5,
    kBarrierPixelBuffer = 6,
    kBarrierTextureUpdate = 7,
    kBarrierBufferUpdate = 8,
    kBarrierFramebuffer = 9,
    kBarrierTransformFeedback = 10,
    kBarrierAtomicCounter = 11,
    kBarrierShaderStorage = 12,
    kBarrierKindCountGLES = 13,
};

// Orders GPU writes of compute and random-write targets against later uses
// without issuing barriers blindly. Every written resource keeps the write
// generation (the barrier counter + 1 at its last write); a use issues or
// queues the barrier of its kind only when no barrier of that kind has been
// issued since. Queued barriers of one draw or dispatch merge into a single
// glMemoryBarrier.
class MemoryBarriersGLES
{
public:
    // The GL bits a draw, a dispatch and an indirect draw may wait for.
    static constexpr uint32_t kDrawBarriers = 0x3C2F;
    static constexpr uint32_t kDispatchBarriers = 0x382C;
    static constexpr uint32_t kIndirectDrawBarriers = 0x3C6F;

    uint64_t GetCounter() const { return m_Counter; }
    uint64_t GetIssued(int kind) const { return m_Issued[kind]; }
    uint32_t GetPending() const { return m_Pending; }
    uint32_t GetAllowed() const { return m_Allowed; }
    // The generation a resource written now gets.
    uint64_t NextWriteGeneration() const { return m_Counter + 1; }

    bool IsCovered(int kind, uint64_t writeGeneration) const;
    // Queues the barrier when a resource of that write generation is used
    // without an issued barrier of its kind since the write.
    void AddPending(int kind, uint64_t writeGeneration);
    // Queues it unless one was issued at the current counter or later.
    void AddPendingUnlessIssuedNow(int kind);
    // Issues the barrier at once when the write is not covered.
    void IssueNow(CallLayerGLES& layer, int kind, uint64_t writeGeneration);
    // The next draw or dispatch waits only for these bits.
    void SetAllowed(uint32_t bits) { m_Allowed = bits; }
    // Before a draw or a dispatch: one glMemoryBarrier for what is pending and
    // allowed; the allowed set goes back to the draw set.
    void IssuePending(CallLayerGLES& layer);

private:
    uint64_t m_Issued[kBarrierKindCountGLES] = {};
    uint64_t m_Counter = 1;
    uint32_t m_Pending = 0;
    uint32_t m_Allowed = kDrawBarriers;
};
