#pragma once

#include <set>

#include "runtime/foundation/memory/LabelAllocator.h"

// Field names that classes used in stored data before a rename, looked up as
// (type name of the enclosing field, current field name) -> old names. The
// names are kept as the callers' texts, not copied.

struct CStringLess
{
    bool operator()(const char* a, const char* b) const;
};
using FormerNameSet = std::set<const char*, CStringLess, LabelAllocator<const char*, kMemSerialization>>;

void RegisterRenamedField(const char* typeName, const char* oldName, const char* currentName);
// The old names of a field, or null when it has none.
const FormerNameSet* GetFormerFieldNames(const char* typeName, const char* currentName);

// The engine's own renames, one row per line; registered on first use.
struct RenamedFieldRow
{
    const char* typeName;
    const char* oldName;
    const char* currentName;
};
extern const RenamedFieldRow kRenamedFields[];
extern const int kRenamedFieldCount;
