/*
 * Checks the order in which forward passes are sorted and the sorter that applies it on several
 * threads. The first tests compare two entries at a time through Less, which builds a sort context
 * over a pair of objects and picks the opaque or the transparent comparison. Later tests cover how
 * many job slots an entry count gets, compare the parallel result with std::sort, and check that a
 * short list starts no job. Entries refer to objects by index, so the object array must stay in
 * place while a sort runs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

#include "runtime/graphics/renderloop/ForwardPassSort.h"

namespace
{
using Change =
    std::function<void(RenderObject& a, ForwardPassEntry& ea, RenderObject& b, ForwardPassEntry& eb)>;

// One key of an order: a pair that differs there (and agrees on every key
// before it), with a drawn before b.
struct KeyCase
{
    const char* name;
    Change change;
};

// An entry finds its object through its index into this array, so the array has to hold both
// objects that the entries name.
bool Less(bool opaque, bool distanceStep, const RenderObject objects[2], const ForwardPassEntry& a,
          const ForwardPassEntry& b)
{
    ForwardSortContext context{objects, distanceStep};
    return opaque ? ForwardOpaqueLess(context, a, b) : ForwardTransparentLess(context, a, b);
}

// The two objects start out equal, and the case changes what it needs. Both directions are
// compared, because a sort needs a strict order: if a comes before b, b must not come before a.
void ExpectOrder(bool opaque, bool distanceStep, const KeyCase& c)
{
    RenderObject objects[2];
    ForwardPassEntry a{nullptr, 0, 0}, b{nullptr, 1, 0};
    c.change(objects[0], a, objects[1], b);
    EXPECT_TRUE(Less(opaque, distanceStep, objects, a, b)) << c.name;
    EXPECT_FALSE(Less(opaque, distanceStep, objects, b, a)) << c.name;
}
} // namespace

TEST(ForwardPassSort, OpaqueOrderFollowsItsKeys)
{
    const KeyCase cases[] = {
        {"sorting key ascending, before everything",
         [](auto& a, auto&, auto& b, auto&) { a.sortingKey = 1, b.sortingKey = 2, a.renderQueue = 3000; }},
        {"queue ascending",
         [](auto& a, auto& ea, auto& b, auto&) { a.renderQueue = 1000, b.renderQueue = 2000, ea.flags = 0; }},
        {"first pass before the others", [](auto&, auto& ea, auto& b, auto&)
         { ea.flags = ForwardPassEntry::kFirstPass, b.sortDistance = -1; }},
        {"coarse distance ascending", [](auto& a, auto&, auto& b, auto&)
         { a.sortDistance = 1.0f, b.sortDistance = 100.0f, a.lightmapIndices = 9; }},
        {"lightmaps ascending", [](auto& a, auto&, auto& b, auto&)
         { a.lightmapIndices = 1, b.lightmapIndices = 2, a.staticBatchID = 0, b.staticBatchID = 5; }},
        {"static batch descending",
         [](auto& a, auto&, auto& b, auto& eb) { a.staticBatchID = 5, b.staticBatchID = 1, eb.flags = 0; }},
        {"pass index ascending",
         [](auto&, auto& ea, auto& b, auto& eb) { ea.flags = 1, eb.flags = 2, b.sortDistance = 0.001f; }},
        {"distance greater first", [](auto& a, auto&, auto& b, auto&)
         { a.sortDistance = 1.5f, b.sortDistance = 1.25f, b.batchSortIndex = 9; }},
        {"batch sort index greater first",
         [](auto& a, auto&, auto& b, auto&) { a.batchSortIndex = 3, b.batchSortIndex = 2; }},
        {"object index ascending", [](auto&, auto&, auto&, auto&) {}},
    };
    for (const KeyCase& c : cases)
        ExpectOrder(true, true, c);
}

TEST(ForwardPassSort, WithoutTheDistanceStepDistanceDecidesOnlyAfterPassIndex)
{
    // Far (distance 100) against near (1): with the step the near one comes
    // first; without it the keys up to the pass index tie and the greater
    // distance comes first.
    RenderObject objects[2];
    objects[0].sortDistance = 1.0f;
    objects[1].sortDistance = 100.0f;
    ForwardPassEntry near{nullptr, 0, 0}, far{nullptr, 1, 0};
    EXPECT_TRUE(Less(true, true, objects, near, far));
    EXPECT_TRUE(Less(true, false, objects, far, near));
    // Lightmaps still come before the distance.
    objects[0].lightmapIndices = 1;
    // near has the smaller lightmap value, so it goes first again although far has the greater
    // distance.
    objects[1].lightmapIndices = 2;
    EXPECT_TRUE(Less(true, false, objects, near, far));
}

// Unlike the opaque order, the full distance comes right after the queue: -100 is drawn before -1,
// so farther objects are already on screen when nearer ones blend over them. The batch sort index
// also runs the other way here, smaller first.
TEST(ForwardPassSort, TransparentOrderFollowsItsKeys)
{
    const KeyCase cases[] = {
        {"sorting key ascending",
         [](auto& a, auto&, auto& b, auto&) { a.sortingKey = 1, b.sortingKey = 2, a.sortDistance = 10; }},
        {"queue ascending",
         [](auto& a, auto&, auto& b, auto&) { a.renderQueue = 2600, b.renderQueue = 3000; }},
        {"distance ascending (farther first)", [](auto& a, auto&, auto& b, auto&)
         { a.sortDistance = -100.0f, b.sortDistance = -1.0f, a.batchSortIndex = 5; }},
        {"batch sort index ascending", [](auto& a, auto&, auto& b, auto&)
         { a.batchSortIndex = 1, b.batchSortIndex = 2, a.materialSlot = 3; }},
        {"material slot ascending", [](auto& a, auto&, auto& b, auto& eb)
         { a.materialSlot = 0, b.materialSlot = 1, eb.flags = ForwardPassEntry::kFirstPass; }},
        {"first pass before the others", [](auto& a, auto& ea, auto&, auto&)
         { ea.flags = ForwardPassEntry::kFirstPass, a.lightmapIndices = 7; }},
        {"lightmaps ascending",
         [](auto& a, auto&, auto& b, auto&) { a.lightmapIndices = 1, b.lightmapIndices = 2; }},
        {"static batch descending",
         [](auto& a, auto&, auto& b, auto&) { a.staticBatchID = 2, b.staticBatchID = 1; }},
        {"pass index ascending", [](auto&, auto& ea, auto&, auto& eb) { ea.flags = 0, eb.flags = 1; }},
        {"object index ascending", [](auto&, auto&, auto&, auto&) {}},
    };
    for (const KeyCase& c : cases)
        ExpectOrder(false, true, c);
}

TEST(ForwardPassSort, JobSlotsGrowWithTheEntryCount)
{
    // The rows sit on both sides of the steps: 63 entries give no slot and 64 give one, then 128,
    // 256 and 512 add one each. 100000 still gives 4.
    const int cases[][2] = {{0, 0},   {31, 0},  {63, 0},  {64, 1},  {127, 1},
                            {128, 2}, {256, 3}, {511, 3}, {512, 4}, {100000, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(GetForwardSortJobSlots(c[0]), c[1]) << c[0];
}

// The parallel sort gives exactly std::sort's order (the object index makes
// the order total), for sizes on both sides of the job and insertion limits.
TEST(ForwardPassSort, ParallelSortMatchesASerialSort)
{
    // The fixed seed gives the same data on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int count : {2, 31, 32, 63, 64, 65, 66, 500, 4000, 10000})
        for (bool opaque : {true, false})
        {
            std::vector<RenderObject> objects(static_cast<size_t>(count));
            std::vector<ForwardPassEntry> entries(static_cast<size_t>(count));
            for (int i = 0; i < count; ++i)
            {
                RenderObject& o = objects[size_t(i)];
                // The narrow ranges make many keys tie, so the comparison often has to reach the
                // later ones. Distances run from -100 to 149.75 in steps of 0.25.
                o.sortingKey = random() % 2;
                o.renderQueue = int16_t(2000 + random() % 3);
                o.sortDistance = float(random() % 1000) * 0.25f - 100.0f;
                o.lightmapIndices = random() % 4;
                o.staticBatchID = int32_t(random() % 3);
                o.batchSortIndex = int16_t(random() % 3);
                o.materialSlot = int16_t(random() % 2);
                entries[size_t(i)] = {
                    nullptr, i, uint32_t(random() % 3) | (random() % 2 ? ForwardPassEntry::kFirstPass : 0)};
            }
            ForwardSortContext context{objects.data(), true};
            // Sort works in place, so the copy for std::sort is taken from the unsorted entries
            // first.
            std::vector<ForwardPassEntry> expected = entries;
            std::sort(expected.begin(), expected.end(),
                      [&](const ForwardPassEntry& a, const ForwardPassEntry& b) {
                          return opaque ? ForwardOpaqueLess(context, a, b)
                                        : ForwardTransparentLess(context, a, b);
                      });
            ForwardPassSorter sorter;
            sorter.Sort(entries.data(), count, context, opaque);
            // Worker jobs may still be moving entries until this returns, so nothing reads them
            // earlier.
            sorter.Wait();
            EXPECT_LE(sorter.GetWorkerJobsStarted(), GetForwardSortJobSlots(count)) << count;
            bool same = true;
            // The pass pointer is null in every entry, so the object index and flags are what can
            // differ. The result is folded into one flag to report once per size and not once per
            // entry.
            for (int i = 0; i < count; ++i)
                same = same && entries[size_t(i)].objectIndex == expected[size_t(i)].objectIndex &&
                       entries[size_t(i)].flags == expected[size_t(i)].flags;
            EXPECT_TRUE(same) << count << (opaque ? " opaque" : " transparent");
        }
}

TEST(ForwardPassSort, FewEntriesStartNoWorkerJob)
{
    std::vector<RenderObject> objects(63);
    std::vector<ForwardPassEntry> entries(63);
    for (int i = 0; i < 63; ++i)
    {
        objects[size_t(i)].sortDistance = float(63 - i);
        entries[size_t(i)] = {nullptr, i, 0};
    }
    ForwardPassSorter sorter;
    sorter.Sort(entries.data(), 63, ForwardSortContext{objects.data(), false}, true);
    // Checked before Wait, so an empty fence shows that no job was started, not that one has
    // already finished. 63 is the largest count that gets no slot.
    EXPECT_TRUE(sorter.GetFence().IsEmpty());
    sorter.Wait();
    EXPECT_EQ(sorter.GetWorkerJobsStarted(), 0);
}
