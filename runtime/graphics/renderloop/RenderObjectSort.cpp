/*
 * Orders opaque render objects and starts the parallel sort over them. Two orders share a chain of
 * comparisons that runs from the sorting key down to the material, and each then settles ties in
 * its own way. The comparator structs carry the distance flag into the sorter and take the chain
 * inline, while the two exported predicates reach it through one shared function; both routes must
 * give the same answer for the same pair.
 */
#include "runtime/graphics/renderloop/RenderObjectSort.h"

#include <cstring>

#include "runtime/foundation/object/Object.h"
#include "runtime/graphics/renderloop/ParallelIntroSort.h"
#include "runtime/graphics/renderloop/RenderObject.h"
#include "runtime/shaders/Material.h"

namespace
{
// The top byte of a float is its sign and the upper seven exponent bits, so a bucket spans a
// factor of four: 0.5 up to 2 gives 63, 2 up to 8 gives 64. Negative values land at 128 and above,
// where -1 gives 191 and -4 gives 192.
uint32_t DistanceBucket(float distance)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &distance, sizeof(bits));
    return bits >> 24;
}

// Objects without a material share ID 0, so they tie with one another at this step.
int32_t MaterialID(const RenderObject& object)
{
    return object.material != nullptr ? object.material->GetInstanceID() : 0;
}

// Steps 1-6 of both orders: -1 when a goes first, 1 when b does, 0 when
// they tie up to the material. Inline in the sorts' own comparisons, which
// run some hundred thousand times a sort.
[[gnu::always_inline]] inline int CompareCommonInline(bool useDistance, const RenderObject& a,
                                                      const RenderObject& b)
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey ? -1 : 1;
    if (a.renderQueue != b.renderQueue)
        return a.renderQueue < b.renderQueue ? -1 : 1;
    if (useDistance)
    {
        const uint32_t da = DistanceBucket(a.sortDistance), db = DistanceBucket(b.sortDistance);
        if (da != db)
            return da < db ? -1 : 1;
    }
    if (a.lightmapIndices != b.lightmapIndices)
        return a.lightmapIndices < b.lightmapIndices ? -1 : 1;
    // The greater batch ID goes first, the reverse of the steps around it.
    if (a.staticBatchID != b.staticBatchID)
        return a.staticBatchID > b.staticBatchID ? -1 : 1;
    const int32_t ma = MaterialID(a), mb = MaterialID(b);
    if (ma != mb)
        return ma < mb ? -1 : 1;
    return 0;
}

// The exported order functions share one out-of-line copy of the steps.
[[gnu::noinline]] int CompareCommon(bool useDistance, const RenderObject& a, const RenderObject& b)
{
    return CompareCommonInline(useDistance, a, b);
}

// The orders' own steps after the common ones. The sorts' comparisons take
// the common steps in line; the exported functions (called from elsewhere,
// one comparison at a time) share their one out-of-line copy.
template <bool kCommonInline>
[[gnu::always_inline]] inline int Common(bool useDistance, const RenderObject& a, const RenderObject& b)
{
    if constexpr (kCommonInline)
        return CompareCommonInline(useDistance, a, b);
    else
        return CompareCommon(useDistance, a, b);
}

template <bool kCommonInline>
[[gnu::always_inline]] inline bool DeferredOrder(bool useDistance, const RenderObject& a,
                                                 const RenderObject& b)
{
    const int common = Common<kCommonInline>(useDistance, a, b);
    if (common != 0)
        return common < 0;
    // Of two objects with equal distance neither is less than the other, which a sort comparison
    // needs.
    return a.sortDistance > b.sortDistance;
}

template <bool kCommonInline>
[[gnu::always_inline]] inline bool PrePassOrder(bool useDistance, const RenderObject& a,
                                                const RenderObject& b)
{
    const int common = Common<kCommonInline>(useDistance, a, b);
    if (common != 0)
        return common < 0;
    if (a.sortDistance != b.sortDistance)
        return a.sortDistance > b.sortDistance;
    // Just the low 16 bits count, read as unsigned, so 0xFFFF goes before 0.
    return uint16_t(a.batchSortIndex) > uint16_t(b.batchSortIndex);
}

struct DeferredLess
{
    bool useDistance;
    bool operator()(const RenderObject& a, const RenderObject& b) const
    {
        return DeferredOrder<true>(useDistance, a, b);
    }
};

struct PrePassLess
{
    bool useDistance;
    bool operator()(const RenderObject& a, const RenderObject& b) const
    {
        return PrePassOrder<true>(useDistance, a, b);
    }
};

} // namespace

bool DeferredRenderObjectLess(bool useDistance, const RenderObject& a, const RenderObject& b)
{
    return DeferredOrder<false>(useDistance, a, b);
}

bool PrePassRenderObjectLess(bool useDistance, const RenderObject& a, const RenderObject& b)
{
    return PrePassOrder<false>(useDistance, a, b);
}

int GetRenderObjectSortJobLimit(size_t count)
{
    return parallel_introsort::JobLimit(count);
}

JobHandle SortRenderObjectsInParallel(RenderObject* objects, size_t count, RenderObjectOrder order,
                                      bool useDistance, int* jobsUsed)
{
    // The order is chosen once here through the comparator type, so no comparison has to test it;
    // a value other than kPrePass takes the deferred order.
    if (order == RenderObjectOrder::kPrePass)
        return parallel_introsort::Sorter<RenderObject, PrePassLess>::Sort(
            objects, count, PrePassLess{useDistance}, jobsUsed);
    return parallel_introsort::Sorter<RenderObject, DeferredLess>::Sort(objects, count,
                                                                        DeferredLess{useDistance}, jobsUsed);
}
