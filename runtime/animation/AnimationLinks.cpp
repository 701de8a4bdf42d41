/*
 * Keeps paired entries in step, so that a link can be dropped from either end without a search.
 * Removal fills the gap with the last entry, so entry order is not kept. Entries hold plain
 * pointers, so an object must clear its links before it is moved or destroyed.
 */
#include "runtime/animation/AnimationLinks.h"

void LinkMutually(LinkOwner& a, LinkOwner& b)
{
    // With 2 entries in a and 5 in b, a gains {&b, 5} and b gains {&a, 2}.
    int32_t aIndex = int32_t(a.entries.size());
    a.entries.push_back(LinkEntry{&b, int32_t(b.entries.size())});
    b.entries.push_back(LinkEntry{&a, aIndex});
}

void SetSingleLink(LinkOwner& target, SingleLink& holder)
{
    // Must precede the size read below, since relinking to the same target first shortens its
    // list.
    ClearSingleLink(holder);
    holder.target = &target;
    holder.index = int32_t(target.entries.size());
    target.entries.push_back(LinkEntry{&holder, -1});
}

void ClearSingleLink(SingleLink& holder)
{
    if (holder.target == nullptr)
        return;
    RemoveLinkEntry(*holder.target, holder.index);
    holder.target = nullptr;
    holder.index = -1;
}

void RemoveLinkEntry(LinkOwner& owner, int32_t index)
{
    // With 4 entries and index 1, entry 3 moves to 1 and its partner's stored index becomes 1. The
    // removed entry's own partner is left to the caller.
    int32_t last = int32_t(owner.entries.size()) - 1;
    if (index != last)
    {
        LinkEntry moved = owner.entries[uint64_t(last)];
        owner.entries[uint64_t(index)] = moved;
        if (moved.partnerIndex == -1)
            static_cast<SingleLink*>(moved.partner)->index = index;
        else
            static_cast<LinkOwner*>(moved.partner)->entries[uint64_t(moved.partnerIndex)].partnerIndex =
                index;
    }
    owner.entries.pop_back();
}

void ClearAllLinks(LinkOwner& owner)
{
    for (uint64_t i = 0; i < owner.entries.size(); ++i)
    {
        // Read afresh at each step: with two links to the same partner, removing the first can
        // change the second's partnerIndex.
        LinkEntry entry = owner.entries[i];
        if (entry.partnerIndex == -1)
        {
            SingleLink* holder = static_cast<SingleLink*>(entry.partner);
            holder->target = nullptr;
            holder->index = -1;
        }
        else
        {
            RemoveLinkEntry(*static_cast<LinkOwner*>(entry.partner), entry.partnerIndex);
        }
    }
    owner.entries.clear_dealloc();
}
