#pragma once

#include <cstddef>

#include "runtime/foundation/object/SharedString.h"

// An object's name. A short name that is not one of the built-in strings is
// kept inside the owner itself, so naming (or loading) an object costs no
// allocation of its own; a built-in name points into the common-string block
// and a longer one lives in a SharedString block under the label given.
class ObjectName
{
public:
    // Characters, NUL included, that fit inside.
    static constexpr size_t kInlineCapacity = 24;

    ObjectName() = default;

    const char* c_str() const { return m_Inline[0] != '\0' ? m_Inline : m_Shared.c_str(); }
    // The text up to its NUL (null gives the empty name); it may be this
    // name's own text.
    void Assign(const char* chars, MemLabelId label);
    // The same for length characters that hold no NUL.
    void Assign(const char* chars, size_t length, MemLabelId label);
    // The same for length stored characters, not terminated, that make the
    // name up to their first NUL (as a string read from a stream does).
    void AssignStored(const char* chars, size_t length, MemLabelId label);

    bool IsInline() const { return m_Inline[0] != '\0'; }
    // The shared form (the built-in empty string while the name is inside).
    const SharedString& GetShared() const { return m_Shared; }

private:
    char m_Inline[kInlineCapacity] = {};
    SharedString m_Shared;
};
