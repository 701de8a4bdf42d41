#include "runtime/foundation/object/ObjectName.h"

#include <cstring>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/object/CommonStrings.h"

void ObjectName::Assign(const char* chars, MemLabelId label)
{
    if (chars == nullptr)
        chars = "";
    Assign(chars, std::strlen(chars), label);
}

void ObjectName::AssignStored(const char* chars, size_t length, MemLabelId label)
{
    if (length < kInlineCapacity)
    {
        // Copied up to the first zero in one pass: stored names are mostly short.
        char text[kInlineCapacity];
        size_t n = 0;
        while (n < length && chars[n] != '\0')
        {
            text[n] = chars[n];
            ++n;
        }
        text[n] = '\0';
        if (n != 0 && FindCommonString(text, n) == nullptr)
        {
            std::memcpy(m_Inline, text, n + 1);
            if (!m_Shared.IsBuiltIn())
                m_Shared = SharedString();
            return;
        }
        m_Shared.Assign(text, label);
        m_Inline[0] = '\0';
        return;
    }
    if (const void* zero = std::memchr(chars, 0, length))
        length = size_t(static_cast<const char*>(zero) - chars);
    EngineString text(chars, length);
    Assign(text.c_str(), length, label);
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
