/*
 * Tests what a camera computes from its settings without drawing anything: consistent planes,
 * pixel rectangle, validity, conversion between screen and world, the matrix used for culling, and
 * its target buffers. The second half covers level of detail, from the fade of one renderer and
 * the choice for one group up to the state that a manager keeps for each camera. That state
 * depends on time, so the last test replaces the clock behind the time manager and culls at chosen
 * seconds. It works on the global manager and therefore counts relative to what it finds there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/foundation/math/Quaternionf.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/LODGroupManager.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/TimeManager.h"
#include "tests/support/ScopedSettings.h"

namespace
{
class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Object = CreateGameObject("camera", "Transform", nullptr);
        EngineString error;
        m_Camera = static_cast<Camera*>(AddComponentOfClass(*m_Object, Camera::kClassID, nullptr, error));
    }
    void TearDown() override { DestroyGameObjectHierarchy(*m_Object); }

    ScopedTestScreen m_Screen{640, 480};
    GameObject* m_Object = nullptr;
    Camera* m_Camera = nullptr;
};
} // namespace

// The near plane is raised first, from 0.001 to 0.01. The far plane of 0.005 would then lie in
// front of it and is moved to 0.02. Rendering paths are clamped to the range -1 to 3, so 7 becomes
// 3 and -5 becomes -1.
TEST_F(CameraTest, ConsistencyRaisesTheNearPlaneAndClampsTheRenderingPath)
{
    m_Camera->SetNear(0.001f);
    m_Camera->SetFar(0.005f);
    m_Camera->CheckConsistency();
    EXPECT_FLOAT_EQ(m_Camera->GetNear(), 0.01f);
    EXPECT_FLOAT_EQ(m_Camera->GetFar(), 0.02f);
    const int32_t paths[][2] = {{7, 3}, {-5, -1}, {2, 2}};
    for (const auto& path : paths)
    {
        m_Camera->SetRenderingPathSetting(path[0]);
        m_Camera->CheckConsistency();
        EXPECT_EQ(m_Camera->GetRenderingPathSetting(), path[1]) << path[0];
    }
    // An orthographic camera may keep a near plane at or below 0.
    m_Camera->SetOrthographic(true);
    m_Camera->SetNear(-2.0f);
    m_Camera->CheckConsistency();
    EXPECT_EQ(m_Camera->GetNear(), -2.0f);
}

TEST_F(CameraTest, PixelRectIsTheViewportClippedToTheTarget)
{
    // This viewport reaches from 0.5 to 1.5 on both axes. Clipping at 1 leaves half the 640x480
    // screen each way, which gives 320 by 240 starting at (320, 240).
    m_Camera->SetNormalizedViewportRect(Rectf(0.5f, 0.5f, 1, 1));
    EXPECT_EQ(m_Camera->GetPixelRect(), Rectf(320, 240, 320, 240));
    EXPECT_FLOAT_EQ(m_Camera->GetAspect(), 320.0f / 240.0f);
    // Lies wholly left of the screen, from -0.5 to -0.25. The clipped rectangle is empty, with x
    // and width at 0 and no negative width, while the height keeps its full 480.
    m_Camera->SetNormalizedViewportRect(Rectf(-0.5f, 0, 0.25f, 1));
    EXPECT_EQ(m_Camera->GetPixelRect(), Rectf(0, 0, 0, 480));

    // A target surface decides the size before the screen does.
    RenderSurfaceBase surface{};
    surface.width = 100;
    surface.height = 50;
    RenderSurfaceBase* colors[1] = {&surface};
    m_Camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    m_Camera->SetTargetBuffers(0, 1, colors, nullptr, nullptr);
    EXPECT_EQ(m_Camera->GetPixelRect(), Rectf(0, 0, 100, 50));
}

// Each bad value is put right before the next is set, so a single setting is at fault in each
// check. The orthographic size is tested only after switching to that projection, and there 0 is
// refused as well as NaN.
TEST_F(CameraTest, UnfitCamerasAreNotRendered)
{
    EXPECT_TRUE(m_Camera->IsValidToRender());
    m_Camera->SetNormalizedViewportRect(Rectf(0, 0, 0, 1));
    EXPECT_FALSE(m_Camera->IsValidToRender());
    m_Camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    m_Camera->SetFieldOfView(nan);
    EXPECT_FALSE(m_Camera->IsValidToRender());
    m_Camera->SetFieldOfView(60);
    m_Camera->SetNear(nan);
    EXPECT_FALSE(m_Camera->IsValidToRender());
    m_Camera->SetNear(0.3f);
    m_Camera->SetOrthographic(true);
    m_Camera->SetOrthographicSize(nan);
    EXPECT_FALSE(m_Camera->IsValidToRender());
    m_Camera->SetOrthographicSize(0);
    EXPECT_FALSE(m_Camera->IsValidToRender());
}

// The camera stands at z = 3 and the point at z = 13, so the screen point's z is the distance of
// 10 in both projections. The way back needs that z unchanged, because x and y alone give only a
// ray. The pixel (320, 240) is the middle of the screen, so its ray runs straight ahead.
TEST_F(CameraTest, ScreenPointsRoundTripThroughTheWorld)
{
    m_Object->FindTransform()->SetPosition(Vector3f(1, 2, 3));
    for (bool ortho : {false, true})
    {
        m_Camera->SetOrthographic(ortho);
        Vector3f world(1.5f, 2.5f, 13.0f);
        bool ok = false;
        Vector3f screen = m_Camera->WorldToScreenPoint(world, &ok);
        ASSERT_TRUE(ok);
        EXPECT_NEAR(screen.z, 10.0f, 1e-4f);
        Vector3f back = m_Camera->ScreenToWorldPoint(screen, &ok);
        ASSERT_TRUE(ok);
        EXPECT_NEAR(back.x, world.x, 1e-3f) << ortho;
        EXPECT_NEAR(back.y, world.y, 1e-3f) << ortho;
        EXPECT_NEAR(back.z, world.z, 1e-3f) << ortho;
        Ray ray = m_Camera->ScreenPointToRay(Vector3f(320, 240, 0));
        EXPECT_NEAR(ray.direction.z, 1.0f, 1e-4f);
    }
}

TEST_F(CameraTest, AnObliqueProjectionIsNotUsedForCulling)
{
    Matrix4x4f plain;
    plain.SetPerspective(40, 1, 1, 50);
    m_Camera->SetProjectionMatrix(plain);
    EXPECT_EQ(m_Camera->GetCullingProjectionMatrix(), plain);
    Matrix4x4f oblique = plain;
    // A value here tilts the near plane. The camera then keeps the last plain matrix for culling:
    // the expected one has a 40 degree view, although the camera's own setting would give 60.
    oblique.Get(2, 0) = 0.3f;
    m_Camera->SetProjectionMatrix(oblique);
    EXPECT_EQ(m_Camera->GetProjectionMatrix(), oblique);
    EXPECT_EQ(m_Camera->GetCullingProjectionMatrix(), plain);
    m_Camera->ResetProjectionMatrix();
    Matrix4x4f implicitMatrix;
    // The expected matrix below is built from the camera's aspect, so the aspect has to follow the
    // screen again before it is read.
    m_Camera->ResetAspect();
    implicitMatrix.SetPerspective(60, m_Camera->GetAspect(), 0.3f, 1000);
    EXPECT_TRUE(CompareApproximately(m_Camera->GetCullingProjectionMatrix(), implicitMatrix));
    EXPECT_FLOAT_EQ(m_Camera->GetEffectiveNearPlane(), 0.3f);
}

// Twelve surfaces are offered, the first eight are kept, and index 7 is the last valid one.
TEST_F(CameraTest, TargetBufferCountsAreClampedToEight)
{
    RenderSurfaceBase surfaces[12]{};
    RenderSurfaceBase* colors[12];
    for (int i = 0; i < 12; ++i)
    {
        surfaces[i].width = 8;
        surfaces[i].height = 8;
        colors[i] = &surfaces[i];
    }
    m_Camera->SetTargetBuffers(0, 12, colors, nullptr, nullptr);
    EXPECT_EQ(m_Camera->GetTargetColorBufferCount(), 8);
    EXPECT_EQ(m_Camera->GetTargetColorBuffer(7), &surfaces[7]);

    // Releasing a surface the camera targets falls back to the back buffer.
    m_Camera->OnRenderTextureReleased(0, &surfaces[3]);
    EXPECT_EQ(m_Camera->GetTargetColorBufferCount(), 1);
    EXPECT_EQ(m_Camera->GetTargetColorBuffer(0), nullptr);
}

// The first two arguments behave as bit masks: the renderer's levels, then the levels its group
// shows. With two levels showing (3), the lower one gets the fade of 0.3 and the higher one 1 -
// 0.3 = 0.7. With one level showing, a positive fade comes back negated. A renderer in no level,
// in both levels, or in a group showing three levels gets 0.
TEST(LODTests, FadesOfRenderersWithinTheirGroups)
{
    EXPECT_EQ(GetLODFade(0, 1, 0.7f), 0.0f);
    EXPECT_EQ(GetLODFade(1, 1, 0.3f), -0.3f);
    EXPECT_EQ(GetLODFade(1, 1, -0.3f), 0.0f);
    EXPECT_EQ(GetLODFade(1, 7, 0.3f), 0.0f);
    EXPECT_EQ(GetLODFade(3, 3, 0.3f), 0.0f);
    EXPECT_FLOAT_EQ(GetLODFade(1, 3, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(GetLODFade(2, 3, 0.3f), 0.7f);
    // 0 is also the answer for no fade, so a running fade is kept off it: 0.0 becomes 0.0001. At
    // the other end 1.0 becomes 0.9999, and the midpoint is moved slightly, to 0.4999.
    EXPECT_FLOAT_EQ(GetLODFade(1, 3, 0.0f), 0.0001f);
    EXPECT_FLOAT_EQ(GetLODFade(1, 3, 0.5f), 0.4999f);
    EXPECT_FLOAT_EQ(GetLODFade(1, 3, 1.0f), 0.9999f);
}

TEST(LODTests, GroupSelectionByDistanceAndFades)
{
    LODGroupManager manager;
    LODGroupRecord group;
    group.lodCount = 3;
    group.lodDistances[0] = 10;
    group.lodDistances[1] = 20;
    group.lodDistances[2] = 30;
    group.cullDistance = 30;
    // The fade band reaches from 20 - 4 = 16 to 20. Distance 12 lies before it and shows one
    // level; 18 lies inside and shows levels 2 and 4 together, with a fade of (20 - 18) / 4 = 0.5.
    group.lodFades[1] = 4.0f; // a 4-unit fade below 20
    uint8_t mask = 0;
    float fade = 0;
    manager.SelectGroup(group, 5, 0, mask, fade);
    EXPECT_EQ(mask, 1);
    manager.SelectGroup(group, 12, 0, mask, fade);
    EXPECT_EQ(mask, 2);
    manager.SelectGroup(group, 18, 0, mask, fade);
    EXPECT_EQ(mask, 2 | 4);
    EXPECT_FLOAT_EQ(fade, 0.5f);
    manager.SelectGroup(group, 31, 0, mask, fade);
    EXPECT_EQ(mask, 0);
    // Level 0 reaches from 0 to 10, so distance 5 is halfway and the fade is 0.5 with a single
    // level showing. Keep the minus sign: -0.0f compares equal to 0.0f and differs from it only in
    // the sign bit.
    group.lodFades[0] = -0.0f; // distance fade from the start distance
    manager.SelectGroup(group, 5, 0, mask, fade);
    EXPECT_EQ(mask, 1);
    EXPECT_FLOAT_EQ(fade, 0.5f);
    // A forced mask wins over the distance: 5 would select mask 1, but the result is 4, and the
    // fade that was just 0.5 is back at 0.
    group.forcedLODMask = 4;
    manager.SelectGroup(group, 5, 0, mask, fade);
    EXPECT_EQ(mask, 4);
    EXPECT_EQ(fade, 0.0f);
}

TEST_F(CameraTest, TheLODManagerReusesARecentSelectionAndDropsStaleCameras)
{
    LODGroupManager manager;
    LODResultEntry first = manager.ComputeCameraLODs(*m_Camera, 10.0, 0.016f);
    // With no group registered the result still has one entry, whose mask is 0.
    EXPECT_EQ(first.groupCount, 1);
    EXPECT_EQ(first.masks[0], 0);
    EXPECT_EQ(manager.GetCameraStateCount(), 1);
    // Half a millisecond after the first selection, so it adds no second state for the camera. At
    // 10.4 the state is about 0.4 s old and stays; at 10.6 it is about 0.6 s old and goes.
    manager.ComputeCameraLODs(*m_Camera, 10.0005, 0.016f);
    manager.DropStaleCameraStates(10.4);
    EXPECT_EQ(manager.GetCameraStateCount(), 1);
    manager.DropStaleCameraStates(10.6);
    EXPECT_EQ(manager.GetCameraStateCount(), 0);
    manager.ComputeCameraLODs(*m_Camera, 11.0, 0.016f);
    // Removing a camera drops its state at once, without waiting for it to become stale.
    manager.RemoveCamera(*m_Camera);
    EXPECT_EQ(manager.GetCameraStateCount(), 0);
}

namespace
{
double g_LODClock = 0.0;
double LODTestClock()
{
    return g_LODClock;
}
class LODTestClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return LODTestClock(); }
};
// The time manager is given a pointer to this object, so it has static lifetime; the test sets the
// pointer back to null at its end.
LODTestClockTime g_LODTestClockTime;
} // namespace

// Culling drops the level-of-detail states of cameras not culled for the fade
// duration (0.5 s), and keeps the one it culled.
TEST_F(CameraTest, CullingDropsTheLODStatesOfCamerasNotCulledForHalfASecond)
{
    LODGroupManager* manager = GetLODGroupManager();
    ASSERT_NE(manager, nullptr);
    ScopedTestScreen screen(64, 64);
    g_LODClock = 100.0;
    SetTimeManagerClock(&g_LODTestClockTime);
    auto* time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, time);
    time->Update();
    GameObject* other = CreateGameObject("other", "Transform", nullptr);
    EngineString error;
    auto* second = static_cast<Camera*>(AddComponentOfClass(*other, Camera::kClassID, nullptr, error));
    // The manager is global and may already hold states of other cameras, so the checks below
    // count from this number.
    const int before = manager->GetCameraStateCount();

    // The order matters: the clock is set, the time manager takes it over in Update, and only then
    // does the cull run with the new time. Sync is called while the local results still exist.
    const auto cullAt = [&](Camera& camera, double seconds)
    {
        g_LODClock = seconds;
        time->Update();
        CullResults results;
        camera.Cull(results);
        results.Sync();
    };
    cullAt(*m_Camera, 101.0);
    cullAt(*second, 101.2);
    EXPECT_EQ(manager->GetCameraStateCount(), before + 2);
    cullAt(*second, 101.4);
    EXPECT_EQ(manager->GetCameraStateCount(), before + 2) << "0.4 s is not stale";
    // The first camera was last culled at 101.0 and is now 0.6 s old, past the limit. The second
    // was culled at 101.4 and again in this call, so its state stays.
    cullAt(*second, 101.6);
    EXPECT_EQ(manager->GetCameraStateCount(), before + 1) << "the first camera's went";

    // Destroying the second camera takes its state out of the manager too, which brings the count
    // back to where it began.
    DestroyGameObjectHierarchy(*other);
    EXPECT_EQ(manager->GetCameraStateCount(), before);
    // The table entry is cleared before the object is destroyed, so the table does not point to a
    // dead manager. The clock goes last, once nothing here uses it any more.
    SetManagerPtrInTable(kManagerTimeManager, nullptr);
    DestroyObjectUnchecked(time);
    SetTimeManagerClock(nullptr);
}
