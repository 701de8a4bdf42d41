#pragma once

#include <cstdint>

class Object;
class TypeTree;

// The current layout of an object's class: its fields under a root "Base" whose
// type name is the class name; byte offsets are set for fields that lie inside
// the object.
void GenerateTypeTree(Object& object, TypeTree& tree, uint32_t flags);

// The second memory block a script behaviour's type tree also describes: its
// managed instance (null and 0 when it has none).
struct ScriptRange
{
    const void* start = nullptr;
    int32_t size = 0;
};
// What the type tree asks of the scripting bridge above: a behaviour's managed
// instance. The bridge installs its implementation while its runtime is up;
// the interface's own finds none.
class IScriptRanges
{
public:
    virtual ~IScriptRanges() = default;

    virtual ScriptRange GetScriptRange(Object& /*behaviour*/) { return ScriptRange(); }
};
// Null restores the interface's own. The caller keeps ownership.
void SetScriptRanges(IScriptRanges* ranges);

// The class name an object's fields are rooted under ("" when unregistered).
const char* GetSerializedClassName(const Object& object);
