#pragma once

#include <cstdint>

#include "runtime/foundation/object/CommonStrings.h"

// The type trees' view of the built-in common-string block (the object model's
// data and lookup, shared with the shared name strings). A stored name offset
// with bit 31 set points into the block.
class CommonStringTable
{
public:
    static constexpr uint32_t kCommonStringBit = ::kCommonStringBit;

    // The pointer into the block that holds the same text, or null; a pointer
    // already inside the block is returned unchanged.
    const char* Find(const char* text) const { return FindCommonString(text); }
    const char* Begin() const { return GetCommonStringBlockBegin(); }
    const char* End() const { return GetCommonStringBlockEnd(); }
    uint32_t Size() const { return uint32_t(End() - Begin()); }
    bool Contains(const char* text) const { return IsCommonString(text); }
    // The name at a block offset (bit 31 ignored), or null past the block.
    const char* AtOffset(uint32_t offset) const { return CommonStringAtOffset(offset); }
};

const CommonStringTable& GetCommonStringTable();

// The offset of a common name with bit 31 set, or 0 when the name is not common.
inline uint32_t CommonStringOffset(const char* text)
{
    return CommonStringOffsetOf(text);
}
