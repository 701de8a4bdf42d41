#pragma once

#include <cstdint>

#include "runtime/foundation/memory/MemoryLabels.h"
#include "runtime/foundation/object/CommonStrings.h"

// The immutable, reference-counted string that holds object names. It points
// either into the built-in common-string block (free: never counted, never
// freed) or at the characters of a small heap block shared by every copy.
//
// Heap block layout: an 8-byte header {uint32 reference count, uint32 memory
// label} directly before the characters and their NUL. The count has a word
// of its own so that any number of copies can share one name; a count packed
// beside the label in one word would carry into the label after 65535 copies.
//
// Copies may be made and dropped on any thread (the count is atomic);
// assigning to one SharedString from two threads at once is not supported.
class SharedString
{
public:
    // The built-in empty string. Inline, as is IsBuiltIn: every object name
    // starts as one and asks it.
    SharedString() : m_Chars(GetCommonStringBlockEnd() - 1) {}
    SharedString(const SharedString& other);
    SharedString& operator=(const SharedString& other);
    ~SharedString() { Release(); }

    // Points at the built-in string of the same text when there is one (a
    // pointer already inside the block is taken unchanged); otherwise copies
    // the text into a new heap block allocated under label.
    void Assign(const char* chars, MemLabelId label);
    // Shares the other string's target.
    void CopyFrom(const SharedString& other);
    // Drops this reference; the last reference frees the block under the
    // label it was allocated with. The string is then null until the next
    // Assign or CopyFrom.
    void Release();

    const char* c_str() const { return m_Chars; }
    bool IsBuiltIn() const { return m_Chars != nullptr && IsCommonString(m_Chars); }

    // For tests and diagnostics: the heap block's count and label (0 for
    // built-in strings).
    uint32_t GetReferenceCount() const;
    MemLabelId GetHeapLabel() const;

private:
    const char* m_Chars;
};
