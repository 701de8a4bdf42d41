#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/scripting/ScriptingTypes.h"

// Engine machinery other subsystems share: the property identifier of a
// script's shader-property name, the guarded reciprocal, the welding of duplicate vertices before a collision
// mesh is built, and the two-sided link lists with which animation objects track each other.

// -1 for a null string; otherwise the identifier of the name in the shader
// property name table, added when new (-1 as well before the table exists).
int32_t ScriptingStringToPropertyID(ScriptingStringPtr name);

// 1 / x when x is above 0.00001; otherwise 1 (zero, negative values, NaN).
float SafeReciprocal(float x);

// Merges vertices of equal position: remap gets, for every vertex, the kept
// vertex it became; the positions shrink to the kept ones and every index is
// replaced through remap. False when no vertex was a duplicate (remap is
// filled, nothing else changes), and false after a report when an index
// names no position (nothing changes).
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                  dynamic_array<uint16_t>& remap);

struct SingleLink;

// One end of a link: the other object and the index of the matching entry in
// its array, or -1 when the other object is a single-link holder.
struct LinkEntry
{
    void* partner;
    int32_t partnerIndex;
};

// An object that links to any number of others.
struct LinkOwner
{
    explicit LinkOwner(MemLabelId label) : entries(label) {}
    dynamic_array<LinkEntry> entries;
};

// An object that links to one owner at most: the owner and the index of its
// entry there ({null, -1} when unlinked).
struct SingleLink
{
    LinkOwner* target = nullptr;
    int32_t index = -1;
};

// Every entry points back at its counterpart, so either side removes the
// pair in constant time.
void LinkMutually(LinkOwner& a, LinkOwner& b);
void SetSingleLink(LinkOwner& target, SingleLink& holder);
void ClearSingleLink(SingleLink& holder);
void ClearAllLinks(LinkOwner& owner);
// Moves the last entry into index and fixes its counterpart.
void RemoveLinkEntry(LinkOwner& owner, int32_t index);
