#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

// The two-sided link lists with which animation objects track each other.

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
