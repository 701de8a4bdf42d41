#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The built-in block of frequent type and field names. Serialized type trees
// store a name as an offset; an offset with bit 31 set points into this block,
// so the block's bytes and every name's offset are part of the file format and
// must never change. Shared name strings point into it instead of allocating.
//
// The block holds the names zero-terminated, back to back, and ends with one
// empty string (its final NUL), which is where an empty SharedString points.

constexpr uint32_t kCommonStringBit = 0x80000000u;
constexpr uint32_t kCommonStringBlockSize = 1043;
constexpr uint32_t kCommonStringCount = 100; // 99 names and the trailing empty string

// One row per name, in block order: its offset and its text.
struct CommonStringEntry
{
    uint32_t offset;
    const char* text; // the name's own copy inside the block
};

// The block itself. Declared here so that the tests below are answered inline:
// every object name read from a file asks them.
extern const char kCommonStringBlock[kCommonStringBlockSize];
// Per first byte, bit n set when a name of that first byte has length n (63:
// any length from 63 on), fixed when the program is built: most texts are
// refused by it before any hashing.
extern const std::array<uint64_t, 256> kCommonStringLengthsByFirstByte;

// Start and end (one past the last byte) of the block.
inline const char* GetCommonStringBlockBegin()
{
    return kCommonStringBlock;
}
inline const char* GetCommonStringBlockEnd()
{
    return kCommonStringBlock + kCommonStringBlockSize;
}

// True when the pointer lies inside the block.
inline bool IsCommonString(const char* text)
{
    return text >= GetCommonStringBlockBegin() && text < GetCommonStringBlockEnd();
}

constexpr uint64_t CommonStringLengthBit(size_t length)
{
    return uint64_t(1) << (length < 63 ? length : 63);
}

// The search by hash behind FindCommonString, for a text outside the block
// that passed the test by length and first byte.
const char* SearchCommonString(const char* text);

// Every name of the block in block order (kCommonStringCount rows).
const CommonStringEntry* GetCommonStringEntries();

// The pointer into the block that holds the same text, or null. Null gives
// null; a pointer already inside the block is returned unchanged. Thread-safe
// once the lookup exists (it is built on first use).
const char* FindCommonString(const char* text);
// The same for a text that does not lie in the block, whose length (before
// its NUL) the caller knows: a name being built, for instance.
inline const char* FindCommonStringOutsideBlock(const char* text, size_t length)
{
    if ((kCommonStringLengthsByFirstByte[static_cast<unsigned char>(text[0])] &
         CommonStringLengthBit(length)) == 0)
        return nullptr;
    return SearchCommonString(text);
}
// The same for any text whose length (before its NUL) the caller knows.
inline const char* FindCommonString(const char* text, size_t length)
{
    if (text == nullptr)
        return nullptr;
    if (IsCommonString(text))
        return text;
    return FindCommonStringOutsideBlock(text, length);
}

// The block offset of a common name with kCommonStringBit set, or 0 when the
// text is not one of them.
uint32_t CommonStringOffsetOf(const char* text);

// The name at a block offset (kCommonStringBit ignored), or null past the block.
const char* CommonStringAtOffset(uint32_t offset);

// The hash that selects a name's bucket: the ELF hash over signed characters.
uint32_t CommonStringHash(const char* text);

// Offsets of the names the transfer code and converters use as type names.
enum CommonStringOffset : uint32_t
{
    kCommonString_Array = 49,
    kCommonString_Base = 55,
    kCommonString_bool = 76,
    kCommonString_char = 81,
    kCommonString_data = 106,
    kCommonString_double = 117,
    kCommonString_first = 155,
    kCommonString_float = 161,
    kCommonString_int = 222,
    kCommonString_map = 241,
    kCommonString_m_Name = 427,
    kCommonString_pair = 543,
    kCommonString_second = 778,
    kCommonString_set = 785,
    kCommonString_size = 795,
    kCommonString_SInt16 = 800,
    kCommonString_SInt32 = 807,
    kCommonString_SInt64 = 814,
    kCommonString_SInt8 = 821,
    kCommonString_string = 840,
    kCommonString_TypelessData = 894,
    kCommonString_UInt16 = 907,
    kCommonString_UInt32 = 914,
    kCommonString_UInt64 = 921,
    kCommonString_UInt8 = 928,
    kCommonString_unsigned_int = 934,
    kCommonString_vector = 981,
    kCommonString_Empty = 1042,
};
