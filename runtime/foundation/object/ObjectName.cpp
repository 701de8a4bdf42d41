#include "runtime/foundation/object/ObjectName.h"

#include <cstring>

#include "runtime/foundation/object/CommonStrings.h"

void ObjectName::Assign(const char* chars, MemLabelId label)
{
    if (chars == nullptr)
        chars = "";
    Assign(chars, std::strlen(chars), label);
}

void ObjectName::Assign(const char* chars, size_t length, MemLabelId label)
{
    if (chars == nullptr)
    {
        chars = "";
        length = 0;
    }
    if (length != 0 && length < kInlineCapacity && FindCommonString(chars, length) == nullptr)
    {
        std::memmove(m_Inline, chars, length);
        m_Inline[length] = '\0';
        if (!m_Shared.IsBuiltIn())
            m_Shared = SharedString();
        return;
    }
    // The shared string copies the text before the inside copy is cleared.
    m_Shared.Assign(chars, label);
    m_Inline[0] = '\0';
}
