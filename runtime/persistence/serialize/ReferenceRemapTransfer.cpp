/*
 * Tracks the meta flags of the enclosing fields on a stack and passes them with each reference to
 * the functor.
 */
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"

ReferenceRemapTransfer::ReferenceRemapTransfer(uint32_t flags, bool writeBack)
    : TransferBase(flags), m_MetaFlagStack(kMemSerialization), m_WriteBack(writeBack ? 1 : 0)
{
    m_MetaFlagStack.reserve(4);
    m_MetaFlagStack.push_back(0);
}

void ReferenceRemapTransfer::PushMetaFlag(uint32_t flags)
{
    // Flags accumulate inwards: 0x40 outside and 0x1 inside give 0x41.
    m_CurrentMetaFlags = m_MetaFlagStack.back() | flags;
    m_MetaFlagStack.push_back(m_CurrentMetaFlags);
}

void ReferenceRemapTransfer::PopMetaFlag()
{
    // The bottom 0 always stays, so back() has an entry to read.
    if (m_MetaFlagStack.size() > 1)
        m_MetaFlagStack.pop_back();
    m_CurrentMetaFlags = m_MetaFlagStack.back();
}

void ReferenceRemapTransfer::TransferPPtr(int32_t& instanceID)
{
    if (m_Functor == nullptr)
        return;
    int32_t remapped = m_Functor->GenerateInstanceID(instanceID, m_CurrentMetaFlags);
    if (m_WriteBack)
        instanceID = remapped;
}
