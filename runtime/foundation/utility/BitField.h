#pragma once

#include <cstdint>

// A 32-bit mask stored as "BitField" (version 2) with one child "m_Bits".
// Version 1 stored the old 16-bit layer masks, where bit 5 set meant every
// layer from 16 up as well.
struct BitField
{
    uint32_t m_Bits = 0;

    static const char* GetTypeString() { return "BitField"; }
    static constexpr uint64_t kMinimumStreamSize = 4;
    static constexpr bool kHasNoReferences = true;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Bits, "m_Bits", 0x400001);
        if constexpr (TransferFunction::IsReading())
        {
            if (transfer.FieldVersionEquals(1) && (m_Bits & 0x20u) != 0)
                m_Bits |= 0xFFFF0000u;
        }
    }
};
static_assert(sizeof(BitField) == 4, "one mask word");
