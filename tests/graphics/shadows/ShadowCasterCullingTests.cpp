/*
 * Checks the planes that bound a light's shadow casters, and the per-camera data that shadow
 * culling starts from. The ShadowCasterVolume tests hand a plain cube frustum straight to the
 * plane builders, so they need no scene. The ShadowCullDataTest ones build a real camera object,
 * change a setting or its projection, and then call Prepare, which fills a fresh ShadowCullData
 * from the state at that moment. A change made after Prepare does not reach the data already
 * returned.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/culling/Intersection.h"
#include "runtime/graphics/shadows/ShadowCasterCulling.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "tests/support/ScopedSettings.h"

namespace
{
// The clip cube itself as an orthographic frustum: planes of the unit cube
// (inner side in), clip-to-world the identity.
void UnitFrustum(Plane planes[6])
{
    // Normals point inwards and each plane lies one unit from the origin. The left one gives -1 +
    // 1 = 0 at x = -1 and +1 at the centre, so a positive distance means inside.
    planes[kPlaneFrustumLeft] = Plane(1, 0, 0, 1);
    planes[kPlaneFrustumRight] = Plane(-1, 0, 0, 1);
    planes[kPlaneFrustumBottom] = Plane(0, 1, 0, 1);
    planes[kPlaneFrustumTop] = Plane(0, -1, 0, 1);
    planes[kPlaneFrustumNear] = Plane(0, 0, 1, 1);
    planes[kPlaneFrustumFar] = Plane(0, 0, -1, 1);
}

const uint8_t kNoSkip[6] = {0, 0, 0, 0, 0, 0};

// Returns how many planes were written; the entries of out past that count are not set, so callers
// pass the count on. With an identity clip-to-world and a zero origin, the light is given directly
// in the cube's own coordinates.
int CasterVolume(int32_t type, const Vector3f& light, Plane out[kMaxCullingPlanes])
{
    Plane frustum[6];
    UnitFrustum(frustum);
    return CalculateShadowCasterCullingPlanes(true, frustum, Matrix4x4f::identity, Vector3f::zero, type,
                                              light, kNoSkip, 1.0f, 1.0f, out);
}

class ShadowCullDataTest : public ::testing::Test
{
protected:
    // The shadow distance is kept below the far distance, 40 against 100, so that the shadow
    // planes and the camera planes can be told apart by where their far planes lie.
    void SetUp() override
    {
        m_Quality.Level().shadowDistance = 40.0f;
        m_Object = CreateGameObject("camera", "Transform", nullptr);
        EngineString error;
        m_Camera = static_cast<Camera*>(AddComponentOfClass(*m_Object, Camera::kClassID, nullptr, error));
        m_Camera->SetFar(100.0f);
    }
    // m_Camera is a component of this object and is not deleted on its own.
    void TearDown() override { DestroyGameObjectHierarchy(*m_Object); }
    ShadowCullData Prepare()
    {
        ShadowCullData data;
        SceneCullingParameters parameters;
        PrepareShadowCullData(*m_Camera, m_Camera->GetCameraPosition(), nullptr, -1, parameters, data);
        return data;
    }

    // 640 by 480 gives the camera the 4:3 aspect that the off-centre projection below repeats. As
    // members, the screen and quality scopes end after TearDown, so the camera is gone before they
    // do.
    ScopedTestScreen m_Screen{640, 480};
    ScopedQualityLevel m_Quality;
    GameObject* m_Object = nullptr;
    Camera* m_Camera = nullptr;
};
} // namespace

TEST(ShadowCasterVolume, ADirectionalLightAlongTheViewKeepsTheFarPlaneAndItsFourEdges)
{
    Plane planes[kMaxCullingPlanes];
    // The far plane's normal is opposed to the light (dot product -1) and stays; the near plane's
    // points along it (+1) and drops out. The far plane and the four planes through its edges make
    // 5.
    ASSERT_EQ(CasterVolume(kLightDirectional, Vector3f(0, 0, 1), planes), 5);
    EXPECT_EQ(planes[0].normal, Vector3f(0, 0, -1));
    // The far face's edges extrude backwards: the volume runs to infinity
    // towards the light, so a caster far in front of the near plane is in.
    const AABB caster(Vector3f(0, 0, -50), Vector3f(0.5f, 0.5f, 0.5f));
    EXPECT_TRUE(IntersectAABBPlanes(caster, planes, 5));
    // This box spans x from 2.5 to 3.5, wholly outside the side at x = 1: the volume is open
    // towards the light but not sideways.
    EXPECT_FALSE(IntersectAABBPlanes(AABB(Vector3f(3, 0, -50), Vector3f(0.5f, 0.5f, 0.5f)), planes, 5));
}

TEST(ShadowCasterVolume, AnEdgeParallelToTheLightMakesNoPlane)
{
    Plane frustum[6];
    UnitFrustum(frustum);
    Plane plane;
    // The left-bottom edge runs along z.
    EXPECT_FALSE(MakeSilhouettePlane(true, frustum, Matrix4x4f::identity, Vector3f::zero, kPlaneFrustumLeft,
                                     kPlaneFrustumBottom, kPlaneFrustumFar, kLightDirectional, 1.0f, 1.0f,
                                     Vector3f(0, 0, 1), plane));
    // Tilting the light towards x gives it a part across the edge, so the two directions span a
    // plane again.
    EXPECT_TRUE(MakeSilhouettePlane(true, frustum, Matrix4x4f::identity, Vector3f::zero, kPlaneFrustumLeft,
                                    kPlaneFrustumBottom, kPlaneFrustumFar, kLightDirectional, 1.0f, 1.0f,
                                    Normalize(Vector3f(1, 0, 1)), plane));
}

TEST(ShadowCasterVolume, APointLightOnAFrustumPlaneMovesNoEdges)
{
    Plane planes[kMaxCullingPlanes];
    // On the left plane, inside the others: every plane faces it; the left
    // one cannot make silhouettes and the others all face alike.
    const int count = CasterVolume(kLightPoint, Vector3f(-1, 0, 0), planes);
    // Six is the frustum's own planes with no silhouette added.
    EXPECT_EQ(count, 6);
    EXPECT_FLOAT_EQ(planes[0].GetDistanceToPoint(Vector3f(-1, 0, 0)), 0.0f);
}

TEST(ShadowCasterVolume, VolumesNeverPassTenPlanesAndHoldTheFrustum)
{
    // A fixed seed gives the same lights on each run, so a failure can be repeated.
    std::mt19937 random(1216);
    std::uniform_real_distribution<float> value(-4.0f, 4.0f);
    int sawTen = 0;
    for (int i = 0; i < 400; ++i)
    {
        const Vector3f v(value(random), value(random), value(random));
        // A vector this short gives a poor direction once normalized, and a point light
        // practically at the centre.
        if (Magnitude(v) < 0.1f)
            continue;
        const int32_t type = i % 2 == 0 ? kLightDirectional : kLightPoint;
        Plane planes[kMaxCullingPlanes];
        const int count = CasterVolume(type, type == kLightDirectional ? Normalize(v) : v, planes);
        ASSERT_LE(count, kMaxCullingPlanes);
        sawTen += count == kMaxCullingPlanes ? 1 : 0;
        // The frustum's centre casts into it from anywhere.
        EXPECT_TRUE(IntersectAABBPlanes(AABB(Vector3f::zero, Vector3f(0.01f, 0.01f, 0.01f)), planes, count));
    }
    // Without one volume that reaches the maximum, the upper bound checked in the loop could hold
    // without ever being put to use.
    EXPECT_GT(sawTen, 0);
}

TEST_F(ShadowCullDataTest, APlainPerspectiveIsCulledAsItIs)
{
    const ShadowCullData data = Prepare();
    EXPECT_EQ(data.cullingViewProjection, m_Camera->GetWorldToClipMatrix());
    EXPECT_FLOAT_EQ(data.shadowDistance, 40.0f);
    // 40 / 100, the shadow distance over the far distance.
    EXPECT_FLOAT_EQ(data.distanceRatio, 0.4f);
    EXPECT_EQ(data.viewDirection, Vector3f(0, 0, 1));
    // Close fit: no sphere.
    EXPECT_FALSE(data.useSphereCulling);
    // The radius is so large that no ordinary distance passes it, and its square, 1e30, still fits
    // in a float.
    EXPECT_EQ(data.shadowCullRadius, 1e15f);
    EXPECT_EQ(data.shadowCullSquareRadius, 1e30f);
    // The camera stands at the origin looking along +z, so a point's z is its depth. The shadow
    // planes end at the shadow distance, while the camera planes go on to the far distance.
    EXPECT_FLOAT_EQ(data.shadowCullPlanes[kPlaneFrustumFar].GetDistanceToPoint(Vector3f(0, 0, 40)), 0.0f);
    EXPECT_FLOAT_EQ(data.cameraPlanes[kPlaneFrustumFar].GetDistanceToPoint(Vector3f(0, 0, 100)), 0.0f);
    EXPECT_FLOAT_EQ(data.shadowCullPlanes[kPlaneFrustumNear].GetDistanceToPoint(Vector3f(0, 0, 0.3f)), 0.0f);
}

TEST_F(ShadowCullDataTest, AProjectionOffTheCameraIsCulledWithAStandardOne)
{
    // A frustum whose apex is half a unit beside the camera: its far corners
    // miss the rays from the camera through its near corners.
    Matrix4x4f perspective;
    perspective.SetPerspective(60.0f, 640.0f / 480.0f, 0.3f, 100.0f);
    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(0.5f, 0, 0));
    // The shift acts first, on camera-space points: one at x = -0.5 moves to 0, which puts the
    // apex there.
    m_Camera->SetProjectionMatrix(perspective * shift);
    const ShadowCullData data = Prepare();
    const Matrix4x4f standard =
        m_Camera->GetCullingProjectionWithNearFar(m_Camera->GetNear(), m_Camera->GetFar()) *
        m_Camera->GetWorldToCameraMatrix();
    EXPECT_EQ(data.cullingViewProjection, standard);
    // Culling alone swaps the projection; the camera's own matrix keeps the custom one.
    EXPECT_EQ(data.cameraViewProjection, m_Camera->GetWorldToClipMatrix());
}

TEST_F(ShadowCullDataTest, StableFitUsesASphereAheadOfTheCamera)
{
    m_Quality.Level().shadowProjection = 1;
    const ShadowCullData data = Prepare();
    ASSERT_TRUE(data.useSphereCulling);
    // fov 60: f = 0.4 * (1 - 60 / 180).
    const float f = 0.4f * (1.0f - 60.0f / 180.0f);
    // f is 0.4 * 2/3 = 0.2667, so the centre lies 10.67 ahead and the radius is 29.33. Together
    // they make 40: the sphere just reaches the shadow distance.
    EXPECT_FLOAT_EQ(data.shadowCullCenter.z, f * 40.0f);
    EXPECT_FLOAT_EQ(data.shadowCullRadius, (1.0f - f) * 40.0f);
    EXPECT_FLOAT_EQ(data.shadowCullSquareRadius, data.shadowCullRadius * data.shadowCullRadius);
    m_Camera->SetOrthographic(true);
    // An orthographic camera ignores the angle passed in; with it the factor would be 0.2667.
    EXPECT_FLOAT_EQ(GetCullSphereForwardOffsetFactor(*m_Camera, 60.0f), 0.4f);
}
