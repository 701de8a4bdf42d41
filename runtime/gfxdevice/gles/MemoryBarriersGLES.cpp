/*
 * Keeps, for each barrier kind, the counter value of its last issue, and compares that with a
 * resource's write generation to decide whether the kind is still owed. A use either issues its
 * barrier at once or sets a bit in the pending mask, which IssuePending later turns into a merged
 * call.
 */
#include "runtime/gfxdevice/gles/MemoryBarriersGLES.h"

#include "runtime/gfxdevice/gles/CallLayerGLES.h"

bool MemoryBarriersGLES::IsCovered(int kind, uint64_t writeGeneration) const
{
    return m_Issued[kind] >= writeGeneration;
}

void MemoryBarriersGLES::AddPending(int kind, uint64_t writeGeneration)
{
    if (!IsCovered(kind, writeGeneration))
        m_Pending |= TranslationTablesGLES::GetMemoryBarrierBit(kind);
}

void MemoryBarriersGLES::AddPendingUnlessIssuedNow(int kind)
{
    if (m_Issued[kind] < m_Counter)
        m_Pending |= TranslationTablesGLES::GetMemoryBarrierBit(kind);
}

void MemoryBarriersGLES::IssueNow(CallLayerGLES& layer, int kind, uint64_t writeGeneration)
{
    if (IsCovered(kind, writeGeneration))
        return;
    const uint32_t bit = TranslationTablesGLES::GetMemoryBarrierBit(kind);
    layer.GL().glMemoryBarrier(bit);
    m_Issued[kind] = m_Counter;
    ++m_Counter;
    m_Pending &= ~bit;
}

void MemoryBarriersGLES::IssuePending(CallLayerGLES& layer)
{
    if (m_Pending == 0)
        return;
    // Bits outside the allowed set stay pending for a later call: pending 0x60 against the draw
    // set 0x3C2F issues 0x20 and keeps 0x40.
    const uint32_t bits = m_Pending & m_Allowed;
    if (bits != 0)
    {
        layer.GL().glMemoryBarrier(bits);
        for (int kind = 0; kind < kBarrierKindCountGLES; ++kind)
        {
            const uint32_t bit = TranslationTablesGLES::GetMemoryBarrierBit(kind);
            if ((bits & bit) != 0)
                m_Issued[kind] = m_Counter;
        }
        m_Pending &= ~bits;
    }
    ++m_Counter;
    m_Allowed = kDrawBarriers;
}
