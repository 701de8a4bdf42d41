/*
 * Runs culling groups against a fixed view and checks what they report. A test hands a group its
 * own sphere array, calls CullAndSendEvents for a camera, then reads the batches that Record
 * collected or asks the group for visibility and distance band. The fixture owns one group; tests
 * that need more create and dispose their own. Others cover the manager's slots, the race between
 * Dispose and the finaliser, and runs with job workers.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "runtime/foundation/jobs/BackgroundJobQueue.h"
#include "runtime/graphics/camera/CullingGroup.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/culling/CullingGeometry.h"
#include "runtime/graphics/culling/Intersection.h"
#include "tests/support/CullingViews.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedJobQueue.h"

namespace
{
constexpr int32_t kCamera = 41;
constexpr int32_t kOtherCamera = 42;

struct Batch
{
    std::vector<int32_t> indices;
    // Bit 0x80 says visible and the low seven bits hold the distance band, so 0x80 is a visible
    // sphere in band 0.
    std::vector<uint8_t> states;
};

// Copies index and state out of the events instead of keeping the pointer. A batch is pushed even
// when count is 0, so a test can tell an empty batch from a call that was not made.
void Record(CullingGroup&, const CullingGroupEvent* events, int32_t count, void* data)
{
    Batch batch;
    for (int32_t i = 0; i < count; ++i)
    {
        batch.indices.push_back(events[i].index);
        batch.states.push_back(events[i].currentState);
    }
    static_cast<std::vector<Batch>*>(data)->push_back(batch);
}

class CullingGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Pointer.store(CreateCullingGroup());
        group().SetEventSink(&Record, &m_Batches);
        group().SetTargetCamera(kCamera);
    }
    void TearDown() override { DisposeCullingGroup(m_Pointer); }
    CullingGroup& group() { return *m_Pointer.load(); }

    // Atomic because Dispose and the finaliser take such a pointer by reference and may meet on it
    // from two threads.
    std::atomic<CullingGroup*> m_Pointer{nullptr};
    std::vector<Batch> m_Batches;
    SceneCullingParameters m_View = ViewAlongZ();
};
} // namespace

TEST_F(CullingGroupTest, NewlyVisibleSpheresAreReportedFirstAndEveryBatchIsSent)
{
    Sphere spheres[3] = {Sphere(Vector3f(0, 0, 10), 1), Sphere(Vector3f(0, 0, -10), 1),
                         Sphere(Vector3f(0, 0, 20), 1)};
    // The group goes on reading this array: the moves below are made in place, without another
    // SetBoundingSpheres, so the array must outlive the culls.
    group().SetBoundingSpheres(spheres, 3);
    group().SetBoundingSphereCount(3);
    CullingGroupManager::CullAndSendEvents(m_View, kCamera);
    ASSERT_EQ(m_Batches.size(), 2u);
    // The sphere at z = -10 lies behind the view and was not visible before either, so index 1 has
    // no event.
    EXPECT_EQ(m_Batches[0].indices, (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(m_Batches[0].states, (std::vector<uint8_t>{0x80, 0x80}));
    EXPECT_TRUE(m_Batches[1].indices.empty());

    // Sphere 0 leaves the view while sphere 1 enters it: the newcomer first.
    spheres[0].center = Vector3f(0, 0, -10);
    spheres[1].center = Vector3f(0, 0, 10);
    m_Batches.clear();
    CullingGroupManager::CullAndSendEvents(m_View, kCamera);
    ASSERT_EQ(m_Batches.size(), 2u);
    EXPECT_EQ(m_Batches[0].indices, (std::vector<int32_t>{1}));
    EXPECT_EQ(m_Batches[1].indices, (std::vector<int32_t>{0}));
    EXPECT_EQ(m_Batches[1].states, (std::vector<uint8_t>{0x00}));

    // Nothing changed: two empty batches.
    m_Batches.clear();
    CullingGroupManager::CullAndSendEvents(m_View, kCamera);
    ASSERT_EQ(m_Batches.size(), 2u);
    EXPECT_TRUE(m_Batches[0].indices.empty() && m_Batches[1].indices.empty());
}

TEST_F(CullingGroupTest, AnotherCamerasCullingClearsVisibilityAndSendsNothing)
{
    Sphere spheres[1] = {Sphere(Vector3f(0, 0, 10), 1)};
    group().SetBoundingSpheres(spheres, 1);
    group().SetBoundingSphereCount(1);
    CullingGroupManager::CullAndSendEvents(m_View, kCamera);
    EXPECT_TRUE(group().IsVisible(0));
    m_Batches.clear();
    CullingGroupManager::CullAndSendEvents(m_View, kOtherCamera);
    EXPECT_FALSE(group().IsVisible(0));
    EXPECT_TRUE(m_Batches.empty());
    // The last report stands: back at its own camera nothing changed.
    CullingGroupManager::CullAndSendEvents(m_View, kCamera);
    ASSERT_EQ(m_Batches.size(), 2u);
    EXPECT_TRUE(m_Batches[0].indices.empty() && m_Batches[1].indices.empty());
}

TEST_F(CullingGroupTest, DistanceBandsCountTheThresholdsPassed)
{
    // d = |centre - reference|^2 - radius^2 against squared distances.
    Sphere spheres[5] = {Sphere(Vector3f(0, 0, 3), 0), Sphere(Vector3f(0, 0, 5), 0),
                         Sphere(Vector3f(0, 0, 5.5f), 0), Sphere(Vector3f(0, 0, 12), 0),
                         Sphere(Vector3f(0, 0, 13), 5)};
    group().SetBoundingSpheres(spheres, 5);
    group().SetBoundingSphereCount(5);
    // Squared, the thresholds are 25 and 100. The spheres give d = 9, 25, 30.25, 144 and 169 - 25
    // = 144, hence bands 0, 0, 1, 2 and 2. The last one's near side is 8 away, between the
    // thresholds, yet it is in band 2, because the radius is squared by itself.
    const float distances[2] = {5, 10};
    group().SetBoundingDistances(distances, 2);
    group().SetDistanceReferencePoint(Vector3f(0, 0, 0));
    struct Expected
    {
        int32_t band;
        bool visible;
    };
    // On a threshold is the lower band; past the last one a sphere is out of
    // sight unless the group keeps it.
    const Expected clear[5] = {{0, true}, {0, true}, {1, true}, {2, false}, {2, false}};
    CullingGroupManager::CullAndSendEvents(m_View, kCamera);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(group().GetDistanceBand(i), clear[i].band) << i;
        EXPECT_EQ(group().IsVisible(i), clear[i].visible) << i;
    }
    // Takes effect at the next cull with spheres and thresholds unchanged: sphere 3 becomes
    // visible and stays in band 2.
    group().SetKeepBeyondLastVisible(true);
    CullingGroupManager::CullAndSendEvents(m_View, kCamera);
    EXPECT_TRUE(group().IsVisible(3));
    EXPECT_EQ(group().GetDistanceBand(3), 2);
}

TEST_F(CullingGroupTest, ThresholdsStopAt127SoBandsNeverReachTheVisibleBit)
{
    // Thresholds run from 1 to 200 and the first 127 are kept. A band counts the thresholds
    // passed, so it reaches 127, or 0x7F, at most, just below the visible bit 0x80.
    std::vector<float> distances(200);
    for (int i = 0; i < 200; ++i)
        distances[uint64_t(i)] = float(i + 1);
    ReportCapture capture;
    group().SetBoundingDistances(distances.data(), 200);
    EXPECT_EQ(group().GetThresholdCount(), CullingGroup::kMaxDistanceThresholds);
    EXPECT_TRUE(capture.Contains("127"));
    Sphere spheres[1] = {Sphere(Vector3f(0, 0, 90), 0)};
    group().SetBoundingSpheres(spheres, 1);
    // A count above the array's length is cut to that length, here from 5 to 1, so culling stays
    // inside the array.
    group().SetBoundingSphereCount(5);
    EXPECT_EQ(group().GetSphereCount(), 1);
    group().SetKeepBeyondLastVisible(true);
    CullingGroupManager::CullAndSendEvents(m_View, kCamera);
    // At distance 90 the sphere passes 1 to 89 and stands on 90, which does not count as passed.
    EXPECT_EQ(group().GetDistanceBand(0), 89);
    EXPECT_TRUE(group().IsVisible(0));
}

TEST_F(CullingGroupTest, RemovalMovesTheLastGroupIntoTheSlot)
{
    const int32_t before = CullingGroupManager::GetGroupCount();
    std::atomic<CullingGroup*> second{CreateCullingGroup()};
    std::atomic<CullingGroup*> third{CreateCullingGroup()};
    EXPECT_EQ(CullingGroupManager::GetGroupCount(), before + 2);
    // Once second is gone, third, the last group, takes its slot. Its stored index has to follow,
    // since it must name the slot that holds it.
    const int32_t slot = second.load()->GetManagerIndex();
    DisposeCullingGroup(second);
    EXPECT_EQ(second.load(), nullptr);
    EXPECT_EQ(third.load()->GetManagerIndex(), slot);
    EXPECT_EQ(CullingGroupManager::GetGroup(slot), third.load());
    // A second Dispose finds nothing to free.
    DisposeCullingGroup(second);
    DisposeCullingGroup(third);
    EXPECT_EQ(CullingGroupManager::GetGroupCount(), before);
}

TEST_F(CullingGroupTest, TheFinaliserQueuesTheDestructionToTheMainThreadOnce)
{
    std::atomic<CullingGroup*> pointer{CreateCullingGroup()};
    const int32_t count = CullingGroupManager::GetGroupCount();
    ReportCapture capture;
    // Dispose on the main thread and the finaliser race; one of them frees.
    std::thread finaliser([&] { FinalizeCullingGroup(pointer); });
    DisposeCullingGroup(pointer);
    finaliser.join();
    // Run after the join, since the finaliser may have queued the destruction; running it earlier
    // could miss that entry and leave the group registered.
    BackgroundJobQueue::Get().ExecuteMainThreadCallbacks();
    EXPECT_EQ(pointer.load(), nullptr);
    EXPECT_EQ(CullingGroupManager::GetGroupCount(), count - 1);
    // No report when Dispose took the pointer first, one when the finaliser did.
    EXPECT_LE(capture.CountContaining("Culling group was not disposed."), 1);

    std::atomic<CullingGroup*> leaked{CreateCullingGroup()};
    FinalizeCullingGroup(leaked);
    EXPECT_TRUE(
        capture.Contains("Culling group was not disposed. You have to call Dispose explicitly from the main "
                         "thread. This will likely result in a crash."));
    // Still registered until the main thread destroys it.
    EXPECT_EQ(CullingGroupManager::GetGroupCount(), count);
    BackgroundJobQueue::Get().ExecuteMainThreadCallbacks();
    EXPECT_EQ(CullingGroupManager::GetGroupCount(), count - 1);
}

class CullingGroupJobsTest : public CullingGroupTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(CullingGroupJobsTest, ManySpheresOverSeveralGroupsGetTheSameStates)
{
    ScopedJobQueue queue(GetParam());
    constexpr int kCount = 3000;
    std::vector<Sphere> spheres(kCount);
    for (int i = 0; i < kCount; ++i)
        spheres[uint64_t(i)] = Sphere(Vector3f(float(i % 50) - 25.0f, 0, float(i % 70) - 10.0f), 0.5f);
    group().SetBoundingSpheres(spheres.data(), 1000);
    group().SetBoundingSphereCount(1000);
    const float distances[3] = {10, 20, 40};
    group().SetBoundingDistances(distances, 3);
    std::atomic<CullingGroup*> second{CreateCullingGroup()};
    // This group starts 1000 spheres into the same array, so its index 0 is sphere 1000. It has no
    // thresholds, which keeps its spheres in band 0.
    second.load()->SetBoundingSpheres(spheres.data() + 1000, 2000);
    second.load()->SetBoundingSphereCount(2000);
    second.load()->SetTargetCamera(kCamera);
    CullingGroupManager::CullAndSendEvents(m_View, kCamera);
    for (int i = 0; i < kCount; ++i)
    {
        const CullingGroup& owner = i < 1000 ? group() : *second.load();
        const int32_t index = i < 1000 ? i : i - 1000;
        const Sphere& s = spheres[uint64_t(i)];
        // The expected state is worked out one sphere at a time. Sphere 35 sits at (10, 0, 25): d
        // = 100 + 625 - 0.25 = 724.75, above 100 and 400 but not 1600, so band 2. No reference
        // point is set, and distances count from the origin.
        const bool inView = IntersectSphereSIMDPlanes(s, m_View.planeBlocks, m_View.simdPlaneCount);
        int32_t band = 0;
        if (i < 1000)
        {
            const float d = SqrMagnitude(s.center) - s.radius * s.radius;
            for (float t : distances)
                band += d > t * t ? 1 : 0;
        }
        // Band 3 is past all three thresholds, which hides a sphere of the first group, as
        // SetKeepBeyondLastVisible is not called here.
        const bool visible = inView && (i >= 1000 || band < 3);
        ASSERT_EQ(owner.IsVisible(index), visible) << i;
        ASSERT_EQ(owner.GetDistanceBand(index), band) << i;
    }
    DisposeCullingGroup(second);
}

INSTANTIATE_TEST_SUITE_P(Workers, CullingGroupJobsTest, ::testing::Values(0, 4),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return std::to_string(info.param) + "Workers"; });
