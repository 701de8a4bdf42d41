/*
 * Holds the registry slots of the optional modules, and two box helpers that do not use them. The
 * slot list is expanded twice here, into the pointers and then into their accessors, so the two
 * cannot drift apart. Setters overwrite the pointer without locking.
 */
#include "runtime/player/ModuleInterfaces.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace
{
// One process-wide slot per module kind.
#define TAVRO_MODULE_SLOT_STORAGE(Interface, Name) Interface* g_##Name = nullptr;
// Null is a constant initialiser, applied before dynamic initialisation, so a module registering
// at static start-up is not overwritten afterwards.
TAVRO_OPTIONAL_MODULE_SLOTS(TAVRO_MODULE_SLOT_STORAGE)
#undef TAVRO_MODULE_SLOT_STORAGE
} // namespace

#define TAVRO_DEFINE_MODULE_SLOT(Interface, Name)                                                            \
    Interface* Get##Name()                                                                                   \
    {                                                                                                        \
        return g_##Name;                                                                                     \
    }                                                                                                        \
    void Set##Name(Interface* module)                                                                        \
    {                                                                                                        \
        g_##Name = module;                                                                                   \
    }
TAVRO_OPTIONAL_MODULE_SLOTS(TAVRO_DEFINE_MODULE_SLOT)
#undef TAVRO_DEFINE_MODULE_SLOT

bool IntersectsAnyBox(const BoxQuery& query, const CenterExtentsBox* boxes, int count)
{
    Vector3f center, extents;
    for (int axis = 0; axis < 3; ++axis)
    {
        // Corners 2 and 6 give half 2, center 4 and extents 2. Swapped corners give half -2 and
        // the same center, and fabs restores extents 2.
        float half = (query.maximum[axis] - query.minimum[axis]) * 0.5f;
        center[axis] = query.minimum[axis] + half;
        extents[axis] = std::fabs(half);
    }
    for (int i = 0; i < count; ++i)
    {
        bool overlaps = true;
        // Boxes overlap on an axis when their centres are no further apart than the summed
        // extents; the first separated axis ends the loop.
        for (int axis = 0; axis < 3 && overlaps; ++axis)
            overlaps =
                std::fabs(center[axis] - boxes[i].center[axis]) <= extents[axis] + boxes[i].extents[axis];
        if (overlaps)
            return true;
    }
    return false;
}

MinMaxBox ComputeBoundsOfBoxes(const CornerPairRecord* records, int count)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // The inverted start lets the first corner replace both limits.
    MinMaxBox bounds{Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity)};
    for (int i = 0; i < count; ++i)
    {
        for (const Vector3f* corner : {&records[i].a, &records[i].b})
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                // fmin and fmax ignore a NaN operand when the other is a number, so a NaN
                // coordinate does not spread.
                bounds.minimum[axis] = std::fmin(bounds.minimum[axis], (*corner)[axis]);
                bounds.maximum[axis] = std::fmax(bounds.maximum[axis], (*corner)[axis]);
            }
        }
    }
    return bounds;
}
