/*
 * Stores a string as one pointer to its characters and works out from that pointer whether there
 * is a count to keep. Pointers into the common-string block and null are left alone; any other
 * pointer has a header just before it. Assign creates a block with a count of one, CopyFrom adds a
 * reference, and Release drops one and frees the block with the last.
 */
#include "runtime/foundation/object/SharedString.h"

#include <atomic>
#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/CommonStrings.h"

namespace
{
struct Header
{
    std::atomic<uint32_t> count;
    uint32_t label;
};
static_assert(sizeof(Header) == 8, "the characters follow an 8-byte header");

Header* HeaderOf(const char* chars)
{
    // The inverse of the layout made in Assign; valid only for a pointer that passed IsHeapString,
    // since built-in characters have no header.
    return reinterpret_cast<Header*>(const_cast<char*>(chars) - sizeof(Header));
}

bool IsHeapString(const char* chars)
{
    return chars != nullptr && !IsCommonString(chars);
}
} // namespace

SharedString::SharedString(const SharedString& other) : m_Chars(nullptr)
{
    CopyFrom(other);
}

SharedString& SharedString::operator=(const SharedString& other)
{
    CopyFrom(other);
    return *this;
}

void SharedString::Assign(const char* chars, MemLabelId label)
{
    if (chars == nullptr)
        chars = "";
    // The text may belong to the block being released; find its built-in twin
    // or copy it before letting go.
    size_t length = std::strlen(chars);
    const char* common = FindCommonString(chars, length);
    if (common != nullptr)
    {
        Release();
        m_Chars = common;
        return;
    }
    // For "abc" this asks for 8 + 3 + 1 = 12 bytes, and the text starts at offset 8.
    char* block = static_cast<char*>(TAVRO_MALLOC_ALIGNED(label, sizeof(Header) + length + 1, 16));
    Header* header = new (block) Header;
    header->count.store(1, std::memory_order_relaxed);
    header->label = uint32_t(label);
    char* text = block + sizeof(Header);
    std::memcpy(text, chars, length + 1);
    Release();
    m_Chars = text;
}

void SharedString::CopyFrom(const SharedString& other)
{
    if (this == &other)
        return;
    const char* target = other.m_Chars;
    // The new reference is taken before the old one is dropped: two strings on one block go from 2
    // to 3 and back to 2.
    if (IsHeapString(target))
        HeaderOf(target)->count.fetch_add(1, std::memory_order_seq_cst);
    Release();
    m_Chars = target;
}

void SharedString::Release()
{
    if (IsHeapString(m_Chars))
    {
        Header* header = HeaderOf(m_Chars);
        // fetch_sub returns the count before the subtraction, so 1 means this was the last
        // reference.
        if (header->count.fetch_sub(1, std::memory_order_seq_cst) == 1)
        {
            // Read first, because the label lies inside the block about to be freed.
            MemLabelId label = MemLabelId(header->label);
            header->~Header();
            TAVRO_FREE(label, header);
        }
    }
    m_Chars = nullptr;
}

uint32_t SharedString::GetReferenceCount() const
{
    return IsHeapString(m_Chars) ? HeaderOf(m_Chars)->count.load() : 0;
}

MemLabelId SharedString::GetHeapLabel() const
{
    return IsHeapString(m_Chars) ? MemLabelId(HeaderOf(m_Chars)->label) : kMemTempLabels;
}
