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

// The stored characters, zero-padded to the inside capacity, as three words
// loaded straight from the source: the test for a zero and the copy inside
// then run on registers, with no round trip through a buffer just written in
// overlapping pieces (whose reads the processor cannot forward from the
// writes). Reads no byte outside [chars, chars + length).
struct ShortNameWords
{
    uint64_t word[3];
};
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
// The top (length - 8 * part) bytes of the word that ends at chars + length,
// moved down to start the part; length - 8 * part lies in [1, 8].
inline uint64_t TailPart(const char* chars, size_t length, size_t part)
{
    return LoadWord(chars + length - 8) >> (8 * (8 * (part + 1) - length));
}
inline ShortNameWords LoadShortName(const char* chars, size_t length)
{
    static_assert(std::endian::native == std::endian::little, "the lowest bits hold the first byte");
    ShortNameWords words = {{0, 0, 0}};
    if (length > 16)
    {
        words.word[0] = LoadWord(chars);
        words.word[1] = LoadWord(chars + 8);
        words.word[2] = TailPart(chars, length, 2);
    }
    else if (length > 8)
    {
        words.word[0] = LoadWord(chars);
        words.word[1] = TailPart(chars, length, 1);
    }
    else if (length == 8)
    {
        words.word[0] = LoadWord(chars);
    }
    else if (length >= 4)
    {
        // Head and tail half-words; where they overlap they hold the same bytes.
        words.word[0] = uint64_t(LoadHalfWord(chars)) | uint64_t(LoadHalfWord(chars + length - 4))
                                                            << (8 * (length - 4));
    }
    else if (length != 0)
    {
        const unsigned char* from = reinterpret_cast<const unsigned char*>(chars);
        words.word[0] = uint64_t(from[0]) | uint64_t(from[length / 2]) << (8 * (length / 2)) |
                        uint64_t(from[length - 1]) << (8 * (length - 1));
    }
    return words;
}
inline uint64_t ZeroBytesOf(uint64_t word)
{
    return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
}
// Whether the stored characters hold no zero of their own. The test flags
// every true zero and falsely flags only bytes above one, so among the bytes
// below length (the padding above is all zeros) a flag means a stored zero.
inline bool HoldsNoZero(const ShortNameWords& words, size_t length)
{
    const uint64_t below[3] = {
        length >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * length)) - 1,
        length >= 16  ? ~uint64_t(0)
        : length <= 8 ? 0
                      : (uint64_t(1) << (8 * (length - 8))) - 1,
        length <= 16 ? 0 : (uint64_t(1) << (8 * (length - 16))) - 1,
    };
    return ((ZeroBytesOf(words.word[0]) & below[0]) | (ZeroBytesOf(words.word[1]) & below[1]) |
            (ZeroBytesOf(words.word[2]) & below[2])) == 0;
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
    const ShortNameWords words = LoadShortName(chars, length);
    if (length != 0 && HoldsNoZero(words, length) &&
        (kCommonStringLengthsByFirstByte[uint8_t(words.word[0])] & CommonStringLengthBit(length)) == 0)
    {
        // Word by word: a copy of the whole would go through the stack.
        std::memcpy(m_Inline, &words.word[0], 8);
        std::memcpy(m_Inline + 8, &words.word[1], 8);
        std::memcpy(m_Inline + 16, &words.word[2], 8);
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
