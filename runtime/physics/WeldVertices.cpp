/*
 * Finds equal positions with a hash table of chained vertex numbers and packs the first of each to
 * the front of the same array. Indices are checked before anything is written, and rewritten only
 * after the whole pass, once remap is complete. Positions A, B, A, C give remap 0, 1, 0, 2 and
 * three kept vertices.
 */
#include "runtime/physics/WeldVertices.h"

#include <cstring>

#include "runtime/foundation/logging/Logging.h"

namespace
{
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

uint32_t HashPosition(const Vector3f& p, uint32_t bucketMask)
{
    uint32_t h = (Bits(p.x) + Bits(p.y) * 11u - Bits(p.z) * 17u) & 0x7FFFFFFFu;
    return (h ^ (h >> 12) ^ (h >> 22)) & bucketMask;
}
} // namespace

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices,
                  dynamic_array<uint16_t>& remap)
{
    const uint64_t n = positions.size();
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
    // A power of two lets the hash be masked with buckets - 1: 5 vertices get 8 buckets, and no
    // vertices get 1.
    while (buckets < n)
        buckets <<= 1;
    dynamic_array<int32_t> heads(kMemTempAlloc);
    heads.resize_initialized(buckets, -1);
    dynamic_array<int32_t> chain(kMemTempAlloc);
    chain.resize_initialized(n, -1);

    int32_t kept = 0;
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
        // kept never exceeds i, so this overwrites no position that is still to be read.
        positions[uint64_t(kept)] = p;
        chain[uint64_t(kept)] = heads[bucket];
        heads[bucket] = kept;
        ++kept;
    }
    // Without a duplicate kept equalled i at every step, so each position was only written onto
    // itself.
    if (uint64_t(kept) == n)
        return false;
    positions.resize_uninitialized(uint64_t(kept));
    for (uint16_t& index : indices)
        index = remap[index];
    return true;
}
