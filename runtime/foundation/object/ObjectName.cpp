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

inline uint64_t LoadWord(const char* from)
{
    uint64_t word;
    std::memcpy(&word, from, 8);
    return word;
}
inline uint32_t LoadHalfWord(const char* from)
{
    uint32_t word;
    std::memcpy(&word, from, 4);
    return word;
}
// Non-zero when a byte of the word is zero (exact in that sense: a flag only
// ever appears above a true zero).
inline uint64_t ZeroBytesOf(uint64_t word)
{
    return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
}
inline uint32_t ZeroBytesOf(uint32_t word)
{
    return (word - 0x01010101u) & ~word & 0x80808080u;
}
// The stored characters, zero-padded to the inside capacity, as three words
// (head, middle, last) loaded straight from the source, and whether they hold
// no zero of their own: the test and the copy inside then run on registers,
// with no round trip through a buffer just written in overlapping pieces
// (whose reads the processor cannot forward from the writes). The head and
// tail words a length is loaded with cover every stored byte, so the zero test
// runs on them as loaded. Reads no byte outside [chars, chars + length). The
// words are separate variables: a returned aggregate is kept on the stack.
[[gnu::always_inline]] inline bool LoadShortName(const char* chars, size_t length, uint64_t& head,
                                                 uint64_t& middle, uint64_t& last)
{
    static_assert(std::endian::native == std::endian::little, "the lowest bits hold the first byte");
    head = middle = last = 0;
    if (length >= 8)
    {
        // The tail word ends at the last stored byte; its top bytes start the
        // last part, moved down.
        head = LoadWord(chars);
        const uint64_t tail = LoadWord(chars + length - 8);
        if (length > 16)
        {
            middle = LoadWord(chars + 8);
            last = tail >> (8 * (24 - length));
            return (ZeroBytesOf(head) | ZeroBytesOf(middle) | ZeroBytesOf(tail)) == 0;
        }
        middle = length > 8 ? tail >> (8 * (16 - length)) : 0;
        return (ZeroBytesOf(head) | ZeroBytesOf(tail)) == 0;
    }
    else if (length >= 4)
    {
        // Head and tail half-words; where they overlap they hold the same bytes.
        const uint32_t first = LoadHalfWord(chars);
        const uint32_t tail = LoadHalfWord(chars + length - 4);
        head = uint64_t(first) | uint64_t(tail) << (8 * (length - 4));
        return (ZeroBytesOf(first) | ZeroBytesOf(tail)) == 0;
    }
    else if (length != 0)
    {
        const unsigned char* from = reinterpret_cast<const unsigned char*>(chars);
        const unsigned char first = from[0];
        const unsigned char inner = from[length / 2];
        const unsigned char final = from[length - 1];
        head =
            uint64_t(first) | uint64_t(inner) << (8 * (length / 2)) | uint64_t(final) << (8 * (length - 1));
        return first != 0 && inner != 0 && final != 0;
    }
    return false;
}

// A short stored name that holds a zero, is empty or may be a built-in string:
// built in a zeroed buffer whose end is found a word at a time.
[[gnu::noinline]] void AssignShortStored(char (&inside)[ObjectName::kInlineCapacity], SharedString& shared,
                                         const char* chars, size_t length, MemLabelId label)
{
    if (length >= ObjectName::kInlineCapacity)
        __builtin_unreachable(); // the caller keeps the longer names
    alignas(8) char text[ObjectName::kInlineCapacity] = {};
    CopyShort(text, chars, length);
    size_t n = FirstZeroByte<ObjectName::kInlineCapacity / 8>(text);
    if (n < length)
        std::memset(text + n, 0, length - n); // what follows a stored zero is not the name
    if (n != 0 && FindCommonStringOutsideBlock(text, n) == nullptr)
    {
        std::memcpy(inside, text, ObjectName::kInlineCapacity);
        if (!shared.IsBuiltIn())
            shared = SharedString();
        return;
    }
    shared.Assign(text, label);
    inside[0] = '\0';
}
} // namespace

void ObjectName::AssignStored(const char* chars, size_t length, MemLabelId label)
{
    static_assert(kInlineCapacity == 24, "the inside buffer is loaded as three words");
    if (length >= kInlineCapacity)
    {
        AssignLongStored(*this, chars, length, label);
        return;
    }
    // Most stored names are short, hold no zero and are no built-in string:
    // refused as one by their first byte and length alone.
    uint64_t head;
    uint64_t middle;
    uint64_t last;
    if (LoadShortName(chars, length, head, middle, last) &&
        (kCommonStringLengthsByFirstByte[uint8_t(head)] & CommonStringLengthBit(length)) == 0)
    {
        std::memcpy(m_Inline, &head, 8);
        std::memcpy(m_Inline + 8, &middle, 8);
        std::memcpy(m_Inline + 16, &last, 8);
        if (!m_Shared.IsBuiltIn())
            m_Shared = SharedString();
        return;
    }
    AssignShortStored(m_Inline, m_Shared, chars, length, label);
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
