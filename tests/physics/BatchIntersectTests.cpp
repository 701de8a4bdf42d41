/*
 * Casts a batch of segments in one BatchIntersect call against a row of boxes that lies under a
 * wide trigger, first from one thread and then from 16 parallel jobs. The fixture builds the scene
 * and a helper builds the segments, so both tests share one geometry. Run sizes the result array
 * and makes the call; in the second test its serial result is the reference for the jobs.
 */
#include <atomic>
#include <vector>

#include "runtime/foundation/jobs/JobQueue.h"
#include "tests/physics/PhysicsTestSupport.h"
#include "tests/support/ScopedJobQueue.h"

namespace
{
std::vector<BatchSegment> SegmentsThroughTheRow()
{
    std::vector<BatchSegment> segments;
    for (int i = 0; i < 64; ++i)
    {
        BatchSegment segment;
        // Column i % 16 gives x = -3.9 to 3.6 in steps of 0.5, while the boxes span x = -4.5 to
        // 3.5. Column 15 at x = 3.6 therefore misses, once in each of four rounds, which leaves 64
        // - 4 = 60 hits.
        segment.start = Vector3f(float(i % 16) * 0.5f - 3.9f, 5, 0);
        segment.end = Vector3f(float(i % 16) * 0.5f - 3.9f, -5, float(i % 3) - 1);
        segments.push_back(segment);
    }
    BatchSegment empty;
    empty.start = empty.end = Vector3f(0, 3, 0);
    segments.push_back(empty);
    return segments;
}
} // namespace

class BatchIntersectTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        for (int i = 0; i < 8; ++i)
            StaticBox(Vector3f(float(i) - 4, 0, 0), Vector3f(1, 1, 4));
        BoxCollider& trigger = StaticBox(Vector3f(0, 3, 0), Vector3f(20, 0.5f, 20));
        trigger.SetIsTrigger(true);
    }
    int Run(const std::vector<BatchSegment>& segments, std::vector<BatchHit>& hits, bool initialOverlaps = false)
    {
        // One slot per segment leaves room for a hit on each. Hits are packed at the front, so the
        // tests read just the first count entries.
        hits.assign(segments.size(), BatchHit());
        return GetPhysXRaycast()->BatchIntersect(segments.data(), int(segments.size()), hits.data(), 0xFFFFFFFFu,
                                                 true, 64, kQueryTriggerCollide, initialOverlaps);
    }
};

TEST_F(BatchIntersectTest, SegmentsHitTheNearestColliderAndNeverTriggers)
{
    std::vector<BatchSegment> segments = SegmentsThroughTheRow();
    std::vector<BatchHit> hits;
    int count = Run(segments, hits);
    // The last column of segments passes beside the row, and the zero-length one gives nothing.
    ASSERT_EQ(count, 60);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_NEAR(hits[size_t(i)].point.y, 0.5f, 1e-3f) << "the trigger above is passed through";
        EXPECT_NEAR(hits[size_t(i)].normal.y, 1.0f, 1e-3f);
        EXPECT_NE(hits[size_t(i)].colliderInstanceID, 0);
        // Without a Rigidbody the collider's own ID stands in for the body's.
        EXPECT_EQ(hits[size_t(i)].bodyInstanceID, hits[size_t(i)].colliderInstanceID);
    }
    EXPECT_EQ(GetPhysXRaycast()->BatchIntersect(segments.data(), int(segments.size()), hits.data(), 0xFFFFFFFFu,
                                                true, 0, 0, false),
              0);
}

// Job workers cast batches side by side while the scene stands still; each
// must find what one thread alone finds.
TEST_F(BatchIntersectTest, FourWorkersFindWhatOneThreadFinds)
{
    std::vector<BatchSegment> segments = SegmentsThroughTheRow();
    std::vector<BatchHit> serial;
    int serialCount = Run(segments, serial);
    ScopedJobQueue queue(4);
    // Each job writes to its own element, with hits sized before submission, so the jobs share the
    // segments for reading alone.
    struct Work
    {
        const std::vector<BatchSegment>* segments;
        std::vector<BatchHit> hits;
        int count = 0;
    };
    std::vector<Work> work(16);
    for (Work& w : work)
    {
        w.segments = &segments;
        w.hits.assign(segments.size(), BatchHit());
    }
    JobHandle handle;
    SubmitParallelJob(
        handle,
        [](void* data, unsigned index) {
            Work& w = (*static_cast<std::vector<Work>*>(data))[index];
            w.count = GetPhysXRaycast()->BatchIntersect(w.segments->data(), int(w.segments->size()), w.hits.data(),
                                                        0xFFFFFFFFu, true, 64, kQueryTriggerCollide, false);
        },
        &work, unsigned(work.size()));
    // The jobs hold a pointer to work, so it must outlive them, and its results may be read after
    // this wait.
    WaitForJob(handle);
    for (const Work& w : work)
    {
        ASSERT_EQ(w.count, serialCount);
        for (int i = 0; i < serialCount; ++i)
        {
            // The order has to match too: results are compared slot by slot and without a
            // tolerance.
            EXPECT_EQ(w.hits[size_t(i)].segmentIndex, serial[size_t(i)].segmentIndex);
            EXPECT_EQ(w.hits[size_t(i)].point, serial[size_t(i)].point);
            EXPECT_EQ(w.hits[size_t(i)].colliderInstanceID, serial[size_t(i)].colliderInstanceID);
        }
    }
}
