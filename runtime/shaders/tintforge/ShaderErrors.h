#pragma once

#include <cstdint>
#include <set>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/memory/LabelAllocator.h"

// The errors and warnings of one shader: what its parse and its set-up found.
// An ordered set: errors before warnings, then by file, line, platform and
// message; an entry equal to an existing one in those keys is not added again.
class ShaderErrors
{
public:
    struct Entry
    {
        EngineString message;
        EngineString messageDetails; // empty in every entry the runtime and the parser make
        EngineString file;           // empty likewise
        int32_t platform = -1;       // -1 likewise
        int32_t line = 0;
        bool warning = false;
        bool keep = false; // survives RemoveNonKept
    };
    struct EntryOrder
    {
        bool operator()(const Entry& a, const Entry& b) const;
    };
    using EntrySet = std::set<Entry, EntryOrder, LabelAllocator<Entry, kMemShader>>;

    void AddError(const char* message, int32_t line, bool warning, bool keep = false);
    void RemoveNonKept();
    bool HasErrors() const;
    bool IsEmpty() const { return m_Entries.empty(); }
    void Clear() { m_Entries.clear(); }

    const EntrySet& GetEntries() const { return m_Entries; }

private:
    EntrySet m_Entries;
};
