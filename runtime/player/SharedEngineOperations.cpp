/*
 * Gathers small independent operations: property name lookup, a guarded reciprocal, vertex welding
 * and two-way links between objects. The link functions share one invariant: an entry in an
 * owner's array stores its partner and the position of the matching entry there, or -1 when the
 * partner is a SingleLink, which stores its own position in the owner. Any code that moves an
 * entry has to update the position held by the other side.
 */
#include "runtime/player/SharedEngineOperations.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
constexpr float kReciprocalFloor = 0.00001f;

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint32_t HashPosition(const Vector3f& p, uint32_t bucketMask)
{
    uint32_t h = (Bits(p.x) + Bits(p.y) * 11u - Bits(p.z) * 17u) & 0x7FFFFFFFu;
    // The mask keeps just the low bits, so higher ones are folded in first. It must be a power of
    // two minus one.
    return (h ^ (h >> 12) ^ (h >> 22)) & bucketMask;
}
} // namespace

int32_t ScriptingStringToPropertyID(ScriptingStringPtr name)
{
    // Before the table exists a name would only be queued, with an identifier
    // slot on this stack.
    if (name == nullptr || !IsPropertyNameRegistryCreated())
        return FastPropertyName::kNotInitialized;
    EngineString text = ScriptingStringToStdString(name);
    FastPropertyName property(text.c_str());
    return property.index;
}

float SafeReciprocal(float x)
{
    // Zero, negative values and NaN fail the comparison and give 1: 4 yields 0.25, while 0 and -2
    // yield 1.
    return x > kReciprocalFloor ? 1.0f / x : 1.0f;
}

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                  dynamic_array<uint16_t>& remap)
{
    const uint64_t n = positions.size();
    // All indices are checked before anything is written, so a rejected mesh and its remap stay
    // untouched.
    for (uint16_t index : indices)
    {
        if (index >= n)
        {
            ErrorString("WeldVertices: an index names no vertex; the mesh is left as it is.");
            return false;
        }
    }
    remap.resize_uninitialized(n);
    uint32_t buckets = 1;
    while (buckets < n)
        buckets <<= 1;
    dynamic_array<int32_t> heads(kMemTempAlloc);
    heads.resize_initialized(buckets, -1);
    dynamic_array<int32_t> chain(kMemTempAlloc);
    chain.resize_initialized(n, -1);

    int32_t kept = 0;
    // Compacts in place: kept never exceeds i, so no unread position is overwritten. Positions A,
    // B, A, C give remap 0, 1, 0, 2 and leave A, B, C; an index of 3 then becomes 2.
    for (uint64_t i = 0; i < n; ++i)
    {
        const Vector3f p = positions[i];
        uint32_t bucket = HashPosition(p, buckets - 1);
        int32_t match = -1;
        for (int32_t k = heads[bucket]; k != -1; k = chain[uint64_t(k)])
        {
            const Vector3f& q = positions[uint64_t(k)];
            if (q.x == p.x && q.y == p.y && q.z == p.z)
            {
                match = k;
                break;
            }
        }
        if (match != -1)
        {
            remap[i] = uint16_t(match);
            continue;
        }
        remap[i] = uint16_t(kept);
        positions[uint64_t(kept)] = p;
        chain[uint64_t(kept)] = heads[bucket];
        heads[bucket] = kept;
        ++kept;
    }
    // False here means there were no duplicates: positions and indices are as before, and remap is
    // the identity.
    if (uint64_t(kept) == n)
        return false;
    positions.resize_uninitialized(uint64_t(kept));
    for (uint16_t& index : indices)
        index = remap[index];
    return true;
}

void LinkMutually(LinkOwner& a, LinkOwner& b)
{
    int32_t aIndex = int32_t(a.entries.size());
    a.entries.push_back(LinkEntry{&b, int32_t(b.entries.size())});
    b.entries.push_back(LinkEntry{&a, aIndex});
}

void SetSingleLink(LinkOwner& target, SingleLink& holder)
{
    // Unlinking comes before the size is read; relinking to the same target would otherwise record
    // a position that the removal has just shifted.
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

// Fills the gap with the last entry and corrects the position its partner holds: removing 1 of 4
// entries moves entry 3 to slot 1. The removed entry's own partner is left to the caller.
void RemoveLinkEntry(LinkOwner& owner, int32_t index)
{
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
        // Entries stay in place during the walk because RemoveLinkEntry may still correct later
        // ones. If two entries lead to the same partner at 0 and 1, removing 0 there changes the
        // second entry's partnerIndex to 0 before it is read.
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
