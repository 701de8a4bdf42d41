#include "runtime/foundation/object/ObjectName.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/object/CommonStrings.h"
#include "runtime/foundation/utility/ShortCopy.h"

void ObjectName::Assign(const char* chars, MemLabelId label)
{
    if (chars == nullptr)
        chars = "";
    Assign(chars, std::strlen(chars), label);
}

namespace
{
// Copies length bytes (below 24) as a few copies of fixed width that may
// overlap, so a short name costs no loop and no call.
void CopyShort(char* out, const char* in, size_t length)
{
    if (length >= 16)
    {
        std::memcpy(out, in, 8);
        short_copy::HeadAndTail<uint64_t>(out + 8, in + 8, length - 8);
    }
    else
        short_copy::UpTo16(out, in, length);
}

// The index of the first zero byte of a buffer of kWords 64-bit words that
// holds one: the lowest byte flagged by the classic zero-byte test is always a
// true zero (false flags only appear above a true one).
template <size_t kWords> size_t FirstZeroByte(const char* bytes)
{
    static_assert(std::endian::native == std::endian::little, "the lowest bits hold the first byte");
    for (size_t i = 0; i < kWords; ++i)
    {
        uint64_t word;
        std::memcpy(&word, bytes + i * 8, 8);
        uint64_t zeros = (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
        if (zeros != 0)
            return i * 8 + size_t(__builtin_ctzll(zeros)) / 8;
    }
    return kWords * 8;
}
// Stored names too long to be kept inside, out of line: the short ones then
// need none of the registers and the frame this path does.
[[gnu::noinline]] void AssignLongStored(ObjectName& name, const char* chars, size_t length, MemLabelId label)
{
    if (const void* zero = std::memchr(chars, 0, length))
        length = size_t(static_cast<const char*>(zero) - chars);
    EngineString text(chars, length);
    name.Assign(text.c_str(), length, label);
}
} // namespace

void ObjectName::AssignStored(const char* chars, size_t length, MemLabelId label)
{
    static_assert(kInlineCapacity % 8 == 0, "the inside buffer is scanned in whole words");
    if (length < kInlineCapacity)
    {
        // Copied whole into a zeroed buffer and its end found a word at a
        // time: stored names are mostly short, and the buffer always holds a
        // zero past the stored characters.
        alignas(8) char text[kInlineCapacity] = {};
        CopyShort(text, chars, length);
        size_t n = FirstZeroByte<kInlineCapacity / 8>(text);
        if (n < length)
            std::memset(text + n, 0, length - n); // what follows a stored zero is not the name
        if (n != 0 && FindCommonStringOutsideBlock(text, n) == nullptr)
        {
            std::memcpy(m_Inline, text, kInlineCapacity);
            if (!m_Shared.IsBuiltIn())
                m_Shared = SharedString();
            return;
        }
        m_Shared.Assign(text, label);
        m_Inline[0] = '\0';
        return;
    }
    AssignLongStored(*this, chars, length, label);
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
