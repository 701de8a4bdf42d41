#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"

// Bytes kept outside a serialized object, in a separate resource file: the
// file's path, where the bytes begin and how many there are.
struct StreamedResource
{
    EngineString m_Source;
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    static const char* GetTypeString() { return "StreamedResource"; }

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Meta flag 1 on each field, as the stored type trees record it.
        transfer.Transfer(m_Source, "m_Source", 1);
        transfer.Transfer(m_Offset, "m_Offset", 1);
        transfer.Transfer(m_Size, "m_Size", 1);
    }

    bool operator==(const StreamedResource& other) const
    {
        return m_Offset == other.m_Offset && m_Size == other.m_Size &&
               m_Source.size() == other.m_Source.size() && m_Source == other.m_Source;
    }
    bool operator!=(const StreamedResource& other) const { return !(*this == other); }
};
