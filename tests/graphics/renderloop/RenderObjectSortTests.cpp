/*
 * Checks the two comparison functions field by field, then the job limit derived from the object
 * count, then the parallel sort itself. The sort's results are judged with the same comparison
 * functions, so the table of single comparisons is what pins the meaning of the order. Input comes
 * from a seeded generator, which lets a test build the same objects again instead of keeping a
 * copy. Sorts run with no workers and with four, and each test waits for the returned job handle
 * before it reads the objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/graphics/renderloop/RenderObject.h"
#include "runtime/graphics/renderloop/RenderObjectSort.h"
#include "tests/support/ScopedJobQueue.h"

namespace RenderObjectSortTests
{
// The deferred paths' render-object orders and their sort, which hands large
// ranges to up to four jobs.
namespace
{
// Sets just the fields passed in; others, such as subsetIndex, keep what RenderObject's
// constructor gives them. The tie-break defaults to 0, so objects differ there only when a row
// asks for it.
RenderObject Object(uint32_t key, int16_t queue, float distance, uint32_t lightmaps, int32_t batch,
                    int16_t tieBreak = 0)
{
    RenderObject object;
    object.sortingKey = key;
    object.renderQueue = queue;
    object.sortDistance = distance;
    object.lightmapIndices = lightmaps;
    object.staticBatchID = batch;
    object.batchSortIndex = tieBreak;
    return object;
}

TEST(RenderObjectOrder, EachFieldDecidesInTurn)
{
    // In the upper rows a has lightmaps 9 against b's 0, which alone would put a behind b. A true
    // result there shows that an earlier field decided, and a false one that the comparison got as
    // far as the lightmaps.
    struct Case
    {
        const char* what;
        RenderObject a, b;
        bool useDistance;
        bool deferredLess, prePassLess;
    } cases[] = {
        {"sort key first", Object(1, 3000, 0, 9, 0), Object(2, 1000, 0, 0, 0), false, true, true},
        {"then the queue", Object(1, 1000, 0, 9, 0), Object(1, 2000, 0, 0, 0), false, true, true},
        // 1 and 100 lie in different top-byte buckets, 1 and 1.5 in the same.
        {"a distance bucket", Object(1, 1, 1.0f, 9, 0), Object(1, 1, 100.0f, 0, 0), true, true, true},
        {"no bucket without the flag", Object(1, 1, 1.0f, 9, 0), Object(1, 1, 100.0f, 0, 0), false, false,
         false},
        {"same bucket: lightmaps", Object(1, 1, 1.0f, 9, 0), Object(1, 1, 1.5f, 0, 0), true, false, false},
        {"larger static batch first", Object(1, 1, 0, 0, 5), Object(1, 1, 0, 0, 2), false, true, true},
        {"same material: farther first", Object(1, 1, 7, 0, 0), Object(1, 1, 3, 0, 0), false, true, true},
        {"equal distance: greater tie-break", Object(1, 1, 3, 0, 0, 2), Object(1, 1, 3, 0, 0, 1), false,
         false, true},
        {"unsigned tie-break", Object(1, 1, 3, 0, 0, -1), Object(1, 1, 3, 0, 0, 1), false, false, true},
    };
    for (const Case& c : cases)
    {
        // The two orders part only at the tie-break: at equal distance the deferred order calls
        // the objects equal, while the pre-pass order puts the greater value first. Compared
        // unsigned, -1 is 65535 and so goes before 1.
        EXPECT_EQ(DeferredRenderObjectLess(c.useDistance, c.a, c.b), c.deferredLess) << c.what;
        EXPECT_EQ(PrePassRenderObjectLess(c.useDistance, c.a, c.b), c.prePassLess) << c.what;
    }
    // An object must not be less than itself. std::sort and std::is_sorted need a strict weak
    // order, and a comparison that breaks this can send a sort out of its range.
    const RenderObject same = Object(1, 1, 3, 0, 0, 1);
    EXPECT_FALSE(PrePassRenderObjectLess(true, same, same));
    EXPECT_FALSE(DeferredRenderObjectLess(true, same, same));
}

TEST(RenderObjectSortJobs, TheJobLimitGrowsWithTheLogOfTheCount)
{
    // The limit steps up at powers of two: 64 gives 1, 128 gives 2, 256 to 511 give 3 and 512
    // gives 4. That is the whole part of log2 less 5, held between 0 and 4, so 100000 stays at 4
    // instead of 11.
    const std::pair<size_t, int> cases[] = {{0, 0},   {1, 0},   {63, 0},  {64, 1},    {127, 1},
                                            {128, 2}, {511, 3}, {512, 4}, {100000, 4}};
    for (const auto& [count, jobs] : cases)
        EXPECT_EQ(GetRenderObjectSortJobLimit(count), jobs) << count;
}

class RenderObjectSortTest : public ::testing::TestWithParam<int>
{
protected:
    // The parameter is the number of workers. The queue is a member, so it is there before the
    // test body starts and outlives the jobs the body waits for.
    ScopedJobQueue m_Jobs{GetParam()};
};

// Random objects over few distinct values, so that ties are common.
std::vector<RenderObject> RandomObjects(size_t count, uint32_t seed)
{
    // The same seed gives the same sequence, so a second call with equal arguments rebuilds the
    // unsorted input.
    std::mt19937 random(seed);
    std::vector<RenderObject> objects(count);
    for (RenderObject& o : objects)
        o = Object(random() % 3, int16_t(2000 + random() % 3), float(random() % 50), random() % 3,
                   int32_t(random() % 3), int16_t(random() % 4));
    return objects;
}

TEST_P(RenderObjectSortTest, SortsLikeASerialSortWithinItsJobLimit)
{
    // The sizes lie on both sides of the first job at 64. With 0 objects the vector's data pointer
    // may be null, and the sort has to accept that.
    for (size_t count :
         {size_t(0), size_t(1), size_t(2), size_t(31), size_t(63), size_t(64), size_t(600), size_t(10000)})
        for (RenderObjectOrder order : {RenderObjectOrder::kDeferred, RenderObjectOrder::kPrePass})
            for (bool useDistance : {false, true})
            {
                std::vector<RenderObject> objects = RandomObjects(count, uint32_t(count));
                auto less = [&](const RenderObject& a, const RenderObject& b)
                {
                    return order == RenderObjectOrder::kPrePass ? PrePassRenderObjectLess(useDistance, a, b)
                                                                : DeferredRenderObjectLess(useDistance, a, b);
                };
                // Starts at a value no count can have, so the lower bound checked below fails if
                // the sort never writes it.
                int jobs = -1;
                JobHandle done =
                    SortRenderObjectsInParallel(objects.data(), objects.size(), order, useDistance, &jobs);
                // Jobs may still be moving objects until this returns; neither the vector nor its
                // order may be looked at earlier.
                WaitForJob(done);
                EXPECT_TRUE(std::is_sorted(objects.begin(), objects.end(), less)) << count;
                EXPECT_GE(jobs, 0) << count;
                EXPECT_LE(jobs, GetRenderObjectSortJobLimit(count)) << count;
                // Nothing lost or doubled: the same multiset of distances.
                std::vector<RenderObject> expected = RandomObjects(count, uint32_t(count));
                // std::sort may arrange ties differently from the parallel sort. The loop
                // therefore asks only that neither object is less than the other, not that they
                // are identical.
                std::sort(expected.begin(), expected.end(), less);
                for (size_t i = 0; i < count; ++i)
                    ASSERT_FALSE(less(objects[i], expected[i]) || less(expected[i], objects[i]))
                        << count << " " << i;
            }
}

// Ties are common among these objects; each carries its place in the input.
// Sorted by the calling thread alone (no workers: the jobs find nothing left
// to take) and with four workers taking ranges, equal objects must come out
// in one order.
TEST(RenderObjectSortJobs, TheOrderOfEqualObjectsDoesNotDependOnTheJobs)
{
    const auto sortedPlaces = [](int workers, RenderObjectOrder order, bool useDistance)
    {
        ScopedJobQueue jobs(workers);
        std::vector<RenderObject> objects = RandomObjects(10000, 5);
        // 10000 places fit into int16_t without wrapping, so each object has a number of its own.
        for (size_t i = 0; i < objects.size(); ++i)
            objects[i].subsetIndex = int16_t(i);
        JobHandle done = SortRenderObjectsInParallel(objects.data(), objects.size(), order, useDistance);
        WaitForJob(done);
        std::vector<int16_t> places;
        for (const RenderObject& o : objects)
            places.push_back(o.subsetIndex);
        return places;
    };
    for (RenderObjectOrder order : {RenderObjectOrder::kDeferred, RenderObjectOrder::kPrePass})
        for (bool useDistance : {false, true})
        {
            const std::vector<int16_t> alone = sortedPlaces(0, order, useDistance);
            // How workers share the ranges can change from run to run, so one matching run would
            // prove little.
            for (int run = 0; run < 3; ++run)
                EXPECT_EQ(sortedPlaces(4, order, useDistance), alone)
                    << "pre-pass " << (order == RenderObjectOrder::kPrePass) << ", distance " << useDistance;
        }
}

TEST_P(RenderObjectSortTest, ManyEqualObjectsSortWithoutDeepRecursion)
{
    // Equal keys everywhere: with pre-pass order, only the tie-break differs.
    std::vector<RenderObject> objects(50000, Object(1, 2000, 5, 0, 0));
    // Gives 25000 objects of each tie-break value. The greater value goes first in the pre-pass
    // order, hence 1 at the front and 0 at the back.
    for (size_t i = 0; i < objects.size(); ++i)
        objects[i].batchSortIndex = int16_t(i % 2);
    JobHandle done =
        SortRenderObjectsInParallel(objects.data(), objects.size(), RenderObjectOrder::kPrePass, false);
    WaitForJob(done);
    auto less = [](const RenderObject& a, const RenderObject& b)
    { return PrePassRenderObjectLess(false, a, b); };
    EXPECT_TRUE(std::is_sorted(objects.begin(), objects.end(), less));
    EXPECT_EQ(objects.front().batchSortIndex, 1);
    EXPECT_EQ(objects.back().batchSortIndex, 0);
}

INSTANTIATE_TEST_SUITE_P(Workers, RenderObjectSortTest, ::testing::Values(0, 4));
} // namespace
} // namespace RenderObjectSortTests
