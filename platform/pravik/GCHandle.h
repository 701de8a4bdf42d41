#pragma once
// GC handles: 32-bit references to managed objects held by native code.
// A normal or pinned handle keeps its object alive (the collector never
// moves objects, so both kinds keep it at its address); a weak handle reads
// as null once its object has been collected. 0 is never a valid handle; a
// freed handle reads as null.
#include <cstdint>

namespace pravik
{

class Object;

enum class GCHandleKind : uint8_t
{
    Weak = 1,
    Normal = 2,
    Pinned = 3
};

uint32_t GCHandleNew(Object* target, GCHandleKind kind);
Object* GCHandleTarget(uint32_t handle);
void GCHandleSet(uint32_t handle, Object* target);
void GCHandleFree(uint32_t handle);
uint32_t GCHandleLiveCount();

} // namespace pravik
