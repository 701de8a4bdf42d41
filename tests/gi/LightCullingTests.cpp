/*
 * Culls lights through a real camera and compares the visible lights, their groups, fades, screen
 * rectangles and flags with values worked out by hand. The base fixture supplies screen, quality
 * level and camera; a derived one puts its own render settings into the manager table to test
 * halos, flares, the sun and the default reflection. The global light list is shared state, so
 * lights must be unlinked when their test or table case ends. Cull results hold references to
 * light records and therefore have to end before the lights do.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gfxdevice/BuiltinShaderParams.h"
#include "runtime/gi/LightCulling.h"
#include "runtime/gi/LightList.h"
#include "runtime/gi/ReflectionProbes.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/Skybox.h"
#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/culling/Intersection.h"
#include "runtime/graphics/effects/FlareManager.h"
#include "runtime/graphics/effects/HaloManager.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/Transform.h"
#include "tests/gi/GITestSupport.h"
#include "tests/support/ObjectFiles.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedJobQueue.h"
#include "tests/support/ScopedSettings.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// Lights linked into the global list for one test: the records and nodes the
// light component would own.
class TestLights
{
public:
    // Unlinks the nodes while they still exist; otherwise the global list would go on pointing
    // into freed deque storage and the next test would cull these lights too.
    ~TestLights()
    {
        for (LightNode& node : m_Nodes)
            GetGlobalLightList()->Remove(node);
    }

    // Links the light at once and returns its record, so a test can go on changing it until it
    // culls. The defaults give a point light that reaches 10 units, shining along +z where a
    // direction matters.
    LightRecord& Add(int32_t type, const Vector3f& position = Vector3f::zero, float range = 10.0f)
    {
        LightRecord& record = m_Records.emplace_back();
        record.type = type;
        record.position = position;
        record.range = range;
        record.direction = Vector3f(0, 0, 1);
        // The matrix repeats position and direction, so a test that changes only one of those
        // fields afterwards leaves the matrix as it was built here.
        record.localToWorld.SetPositionAndBasis(position, Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                                record.direction);
        LightNode& node = m_Nodes.emplace_back();
        node.record = &record;
        // The size already counts the new node, so the IDs run 2, 4, 6 and so on: distinct within
        // one TestLights and not zero.
        node.instanceID = int32_t(m_Nodes.size()) * 2;
        GetGlobalLightList()->Add(node);
        return record;
    }
    LightNode& Node(uint64_t i) { return m_Nodes[i]; }
    uint64_t Count() const { return m_Records.size(); }

private:
    // Deques, because emplace_back leaves references to earlier elements valid. The global list,
    // the nodes and the tests all keep addresses of elements while more lights are added; a
    // growing vector would move them.
    std::deque<LightRecord> m_Records;
    std::deque<LightNode> m_Nodes;
};

// A camera at the origin looking along +z (60 degrees, near 0.3, far 1000)
// on a 800 x 600 screen, with shadows to 50.
class LightCullingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Shadows have to be on, with a distance of 50, for the shadowsPossible expectations below
        // to hold.
        m_Quality.Level().shadows = 2;
        m_Quality.Level().shadowDistance = 50.0f;
        m_CameraObject = CreateGameObject("camera", "Transform", nullptr);
        m_Camera = AddComponentTo<Camera>(*m_CameraObject);
        ASSERT_NE(m_Camera, nullptr);
        ASSERT_NE(GetGlobalLightList(), nullptr) << "the render settings class makes the list";
    }
    // Destroying the object takes the camera component with it. The lights are unlinked later,
    // when the fixture's members are destructed.
    void TearDown() override { DestroyGameObjectHierarchy(*m_CameraObject); }

    // The visible lights as indices into the test's lights, in list order.
    std::vector<int> Order(const CullResults& results)
    {
        // Matches by record address, so lights that a test keeps in a TestLights of its own are
        // left out. Such tests read lightIndex or the counts instead.
        std::vector<int> order;
        for (const VisibleLight& light : results.lights.lights)
            for (uint64_t i = 0; i < m_Lights.Count(); ++i)
                if (light.light.Get() == m_Lights.Node(i).record)
                    order.push_back(int(i));
        return order;
    }
    // Copies the counts out in group order. Tests compare them with five numbers: directional,
    // on-screen spot, on-screen point, off-screen spot, off-screen point. A new or reordered group
    // changes those lists.
    std::vector<int32_t> Groups(const CullResults& results)
    {
        const int32_t* counts = results.lights.groupCounts;
        return std::vector<int32_t>(counts, counts + kLightGroupCount);
    }

    // Constructed before SetUp makes the camera and destructed after TearDown, so the 4:3 screen
    // is in force for the camera's whole life. The rectangle tests depend on that aspect.
    ScopedTestScreen m_Screen{800, 600};
    ScopedQualityLevel m_Quality;
    TestLights m_Lights;
    GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
};

// Asks the same question twice: of the candidate check directly, and of a full cull, where a
// candidate has to come out as the one visible light.
TEST_F(LightCullingTest, OnlyLightsThatCanLightTheCameraAreCandidates)
{
    struct Case
    {
        const char* what;
        int32_t type;
        // Turns the valid light made by Add into the case at hand. A plain function pointer is
        // enough because the lambdas capture nothing.
        void (*change)(LightRecord&);
        bool candidate;
    } cases[] = {
        {"a point light", kLightPoint, [](LightRecord&) {}, true},
        {"the kind never lit at run time", kLightArea, [](LightRecord&) {}, false},
        {"baked without its realtime lighting", kLightPoint,
         [](LightRecord& r) { r.bakedForLightmapped[0] = 1; }, false},
        {"baked, keeping its realtime lighting", kLightPoint,
         [](LightRecord& r) { r.bakedForLightmapped[0] = 1, r.lightmappingMode = 1; }, true},
        {"no layer in common", kLightDirectional, [](LightRecord& r) { r.cullingMask = 1u << 4; }, false},
        {"too dim", kLightDirectional, [](LightRecord& r) { r.intensity = 0.0005f; }, false},
        {"a point light without range", kLightPoint, [](LightRecord& r) { r.range = 1e-9f; }, false},
        {"a spot light of angle 0.0005", kLightSpot, [](LightRecord& r) { r.spotAngle = 0.0005f; }, false},
        {"a spot light without range", kLightSpot, [](LightRecord& r) { r.range = 0.0005f; }, false},
    };
    // The camera sees all layers but 4, the single layer of the light with "no layer in common".
    // The same mask is passed to the direct check below.
    m_Camera->SetCullingMask(~(1u << 4));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made afresh in the loop so that the previous case's light has left the global list;
        // otherwise the expected size of 1 would not hold from the second candidate on.
        TestLights lights;
        // At z = 5 with range 10 the light surrounds the camera, so a rejected case cannot be put
        // down to its position.
        LightRecord& record = lights.Add(c.type, Vector3f(0, 0, 5));
        c.change(record);
        EXPECT_EQ(IsCullingCandidate(lights.Node(0), ~(1u << 4)), c.candidate);
        CullResults results;
        m_Camera->Cull(results);
        EXPECT_EQ(results.lights.lights.size(), c.candidate ? 1u : 0u);
    }
}

TEST_F(LightCullingTest, AnUnsupportedKindIsReportedAndSkipped)
{
    // A type that matches none of the known kinds. It is still a candidate, so culling meets it
    // later, reports it and goes on to the directional light.
    m_Lights.Add(7);
    m_Lights.Add(kLightArea);
    m_Lights.Add(kLightDirectional);
    ReportCapture log;
    CullResults results;
    m_Camera->Cull(results);
    EXPECT_EQ(Order(results), (std::vector<int>{2}));
    ASSERT_EQ(log.CountContaining("Unsupported light type"), 1) << "the never-lit kind is no candidate";
    for (const ReportCapture::Report& report : log.Reports())
        if (report.message.find("Unsupported light type") != std::string::npos)
        {
            // The report has to name the light at fault, here the first one with ID 2, so that a
            // user can find it.
            EXPECT_EQ(report.instanceID, m_Lights.Node(0).instanceID);
        }
}

// Covers the choice of main light and its effect on the order: the chosen light moves to the front
// and the others follow in list order.
TEST_F(LightCullingTest, TheBrightestDirectionalLightLeads)
{
    struct Light
    {
        float intensity;
        bool shadows;
        int32_t renderMode;
    };
    struct Case
    {
        const char* what;
        std::vector<Light> lights;
        // Expected list indices of the visible lights. When there is a main light, the first entry
        // also serves as the expected result of FindBrightestLight.
        std::vector<int> order;
        bool hasMain;
        bool anyShadows;
    } cases[] = {
        {"equal scores keep the first", {{1, false, 0}, {1, false, 0}}, {0, 1}, true, false},
        {"a shadow caster at a quarter wins", {{1, false, 0}, {0.25f, true, 0}}, {1, 0}, true, true},
        {"not important is never the main light",
         {{10, false, kLightRenderNotImportant}, {1, false, 0}},
         {1, 0},
         true,
         false},
        {"no main light among the not important", {{1, false, kLightRenderNotImportant}}, {0}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestLights lights;
        // Filled in the order of linking, so an index returned by FindBrightestLight means the
        // same light as lightIndex does after the cull.
        std::vector<const LightNode*> nodes;
        for (const Light& light : c.lights)
        {
            LightRecord& record = lights.Add(kLightDirectional);
            record.intensity = light.intensity;
            record.shadowType = light.shadows ? kShadowsHard : kShadowsNone;
            record.renderMode = light.renderMode;
        }
        for (uint64_t i = 0; i < lights.Count(); ++i)
            nodes.push_back(&lights.Node(i));
        // -1 stands for no main light, as when the one light is marked not important.
        EXPECT_EQ(FindBrightestLight(nodes.data(), int(nodes.size())), c.hasMain ? c.order[0] : -1);
        CullResults results;
        m_Camera->Cull(results);
        std::vector<int> order;
        for (const VisibleLight& light : results.lights.lights)
        {
            order.push_back(light.lightIndex);
            // A directional light reaches everywhere: it covers the full normalized screen and its
            // bounds are infinite, so no frustum test can drop it.
            EXPECT_EQ(light.screenRect, Rectf(0, 0, 1, 1));
            EXPECT_TRUE(std::isinf(light.worldBounds.m_Extent.x));
        }
        EXPECT_EQ(order, c.order);
        EXPECT_EQ(results.lights.hasMainLight, c.hasMain);
        EXPECT_EQ(results.lights.anyShadowCastingDirectional, c.anyShadows);
        // Not being important costs a light the main role but not its visibility; it is still
        // counted in the group.
        EXPECT_EQ(results.lights.groupCounts[kLightGroupDirectional], int32_t(c.lights.size()));
    }
}

// Between one and two radii outside the view a light fades linearly, by 1 - (d - r) / r. Both
// worker counts must give the same answer.
TEST_F(LightCullingTest, APointLightJustOutsideFadesAndFartherOutIsDropped)
{
    // The far plane lies at z = 1000: the point light's centre 1.5 and 2
    // radii beyond it.
    m_Lights.Add(kLightDirectional);
    m_Lights.Add(kLightDirectional);
    LightRecord& point = m_Lights.Add(kLightPoint, Vector3f(0, 0, 1015), 10.0f);
    for (int workers : {0, 4})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        ScopedJobQueue queue(workers);
        // Put back for the second pass, since the first one leaves the light at 1020.
        point.position = Vector3f(0, 0, 1015);
        {
            CullResults results;
            m_Camera->Cull(results);
            EXPECT_EQ(Order(results), (std::vector<int>{0, 1, 2}));
            EXPECT_EQ(Groups(results), (std::vector<int32_t>{2, 0, 0, 0, 1}));
            ASSERT_EQ(results.lights.lights.size(), 3u);
            EXPECT_TRUE(results.lights.hasMainLight);
            const VisibleLight& faded = results.lights.lights[2];
            EXPECT_FALSE(faded.onScreen);
            EXPECT_TRUE(faded.offScreen);
            // The centre is d = 15 beyond the far plane and r = 10, so the fade is 1 - (15 - 10) /
            // 10 = 0.5.
            EXPECT_FLOAT_EQ(faded.fade, 0.5f);
            EXPECT_EQ(faded.screenRect, Rectf());
            EXPECT_EQ(faded.lightType, kLightPoint);
            // Set although the sphere spans z = 1005 to 1025 and so lies wholly beyond the plane:
            // the flag tells that the volume reaches past it, not that it straddles it.
            EXPECT_TRUE(faded.crossesFarPlane);
        }
        // Now d = 20, exactly two radii, and the formula gives 0. The light is dropped rather than
        // kept with no effect.
        point.position = Vector3f(0, 0, 1020);
        CullResults results;
        m_Camera->Cull(results);
        EXPECT_EQ(Order(results), (std::vector<int>{0, 1}));
        EXPECT_EQ(Groups(results), (std::vector<int32_t>{2, 0, 0, 0, 0}));
    }
}

// At z = 10 the view is about 7.7 units wide to either side (10 * tan 30 degrees * 4/3). The light
// at x = 7.5 with radius 1 spans 6.5 to 8.5 and so crosses the right edge.
TEST_F(LightCullingTest, VisibleLightsGetTheirScreenRectangles)
{
    // In front and centred; off to the right half out of view; so small and
    // far that its rectangle has no size; a spot light shining ahead.
    m_Lights.Add(kLightPoint, Vector3f(0, 0, 10), 1.0f);
    m_Lights.Add(kLightPoint, Vector3f(7.5f, 0, 10), 1.0f);
    m_Lights.Add(kLightPoint, Vector3f(0, 0, 900), 1e-4f);
    LightRecord& spot = m_Lights.Add(kLightSpot, Vector3f(0, 0, 5), 10.0f);
    spot.spotAngle = 30.0f;
    CullResults results;
    m_Camera->Cull(results);
    // Spots are grouped ahead of points, so the light added last comes first. The tiny light 2 is
    // missing altogether. The indices into the results below follow this order.
    EXPECT_EQ(Order(results), (std::vector<int>{3, 0, 1}));
    EXPECT_EQ(Groups(results), (std::vector<int32_t>{0, 1, 2, 0, 0}));
    for (const VisibleLight& light : results.lights.lights)
    {
        EXPECT_TRUE(light.onScreen);
        EXPECT_EQ(light.fade, 1.0f);
        EXPECT_GE(light.screenRect.x, 0.0f);
        // The small allowance is for rounding when position and width are added.
        EXPECT_LE(light.screenRect.x + light.screenRect.width, 1.0f + 1e-6f);
        EXPECT_GE(light.screenRect.y, 0.0f);
        EXPECT_LE(light.screenRect.y + light.screenRect.height, 1.0f + 1e-6f);
        EXPECT_GT(light.screenRect.width, 0.0f);
    }
    const Rectf centred = results.lights.lights[1].screenRect;
    EXPECT_NEAR(centred.x + centred.width * 0.5f, 0.5f, 1e-5f);
    EXPECT_NEAR(centred.y + centred.height * 0.5f, 0.5f, 1e-5f);
    // The light at the right edge is clipped to the view there.
    const Rectf edge = results.lights.lights[2].screenRect;
    EXPECT_GT(edge.x, 0.5f);
    EXPECT_FLOAT_EQ(edge.x + edge.width, 1.0f);
    // The spot's cone ahead covers the middle of the view.
    const Rectf cone = results.lights.lights[0].screenRect;
    EXPECT_LT(cone.x, 0.5f);
    EXPECT_GT(cone.x + cone.width, 0.5f);
}

// Separates three things that are easily confused: the group a light is counted in, its onScreen
// flag and the planes its volume reaches. A light can sit in an on-screen group with onScreen
// false.
TEST_F(LightCullingTest, VolumesAcrossTheClipPlanesAndOffScreenCases)
{
    struct Case
    {
        const char* what;
        int32_t type;
        Vector3f position;
        float range;
        bool bakedKeepingRealtime;
        bool crossesNear, crossesFar, onScreen;
        int32_t group;
    } cases[] = {
        {"a point light around the camera", kLightPoint, Vector3f(0, 0, 0.5f), 1.0f, false, true, false, true,
         kLightGroupOnscreenPoint},
        {"a point light at the far plane", kLightPoint, Vector3f(0, 0, 999), 2.0f, false, false, true, true,
         kLightGroupOnscreenPoint},
        {"a spot light shining on from beyond the far plane", kLightSpot, Vector3f(0, 0, 1005), 10.0f, false,
         false, true, false, kLightGroupOnscreenSpot},
        {"a baked light whose shadows cannot show", kLightPoint, Vector3f(0, 0, 100), 5.0f, true, false,
         false, false, kLightGroupOnscreenPoint},
        {"a baked light whose shadows can show", kLightPoint, Vector3f(0, 0, 20), 5.0f, true, false, false,
         true, kLightGroupOnscreenPoint},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TestLights lights;
        LightRecord& record = lights.Add(c.type, c.position, c.range);
        record.shadowType = kShadowsHard;
        // The same pair of values that the candidate test uses for a light that is baked but keeps
        // its realtime lighting; the bake flag alone would remove it.
        if (c.bakedKeepingRealtime)
            record.bakedForLightmapped[0] = 1, record.lightmappingMode = 1;
        CullResults results;
        m_Camera->Cull(results);
        ASSERT_EQ(results.lights.lights.size(), 1u);
        EXPECT_EQ(results.lights.groupCounts[c.group], 1);
        const VisibleLight& light = results.lights.lights[0];
        EXPECT_EQ(bool(light.crossesNearPlane), c.crossesNear);
        EXPECT_EQ(bool(light.crossesFarPlane), c.crossesFar);
        EXPECT_EQ(bool(light.onScreen), c.onScreen);
        EXPECT_EQ(light.bakeMode, c.bakedKeepingRealtime ? 1 : 0);
        if (!c.onScreen)
        {
            // A light that is not on screen has an empty rectangle, whatever its group.
            EXPECT_EQ(light.screenRect, Rectf());
        }
        // Shadows show for the light that begins within 50 of the camera.
        EXPECT_EQ(bool(light.shadowsPossible), c.position.z - c.range < 50.0f && c.position.z < 1000.0f);
    }
}

// Compares a cull without workers with one on four workers, after checking each result against the
// geometry by itself.
TEST_F(LightCullingTest, ManyLightsCullAlikeWithAndWithoutWorkers)
{
    // A row of point and spot lights from well left of the view to well
    // right of it: some in view, some just outside, the rest out.
    for (int i = 0; i < 120; ++i)
        m_Lights.Add(i % 3 == 0 ? kLightSpot : kLightPoint, Vector3f(float(i - 60) * 0.8f, 0, 20), 2.0f);
    std::vector<std::vector<int>> orders;
    std::vector<std::vector<float>> fades;
    for (int workers : {0, 4})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        ScopedJobQueue queue(workers);
        CullResults results;
        m_Camera->Cull(results);
        const std::vector<int> order = Order(results);
        std::vector<float> fade;
        for (const VisibleLight& light : results.lights.lights)
            fade.push_back(light.fade);
        // Every group keeps the list order, and each light's fade follows its
        // distance outside the view.
        int32_t at = 0;
        for (int g = 0; g < kLightGroupCount; ++g)
        {
            // Compares neighbours within one group, starting at its second light, so groups of
            // none or one pass. The order may fall back between groups, hence the advance of "at"
            // by whole groups.
            for (int32_t k = at + 1; k < at + results.lights.groupCounts[g]; ++k)
                EXPECT_LT(order[uint64_t(k - 1)], order[uint64_t(k)]) << "group " << g;
            at += results.lights.groupCounts[g];
        }
        const SceneCullingParameters& view = results.sceneCullParameters;
        for (const VisibleLight& light : results.lights.lights)
        {
            // Recomputes the distance from the culling planes that the cull itself used, so the
            // fade is checked independently of the stored value.
            const float d = DistanceOutsidePlanes(light.boundingSphere.center, view.cullingPlanes, 6);
            const float r = light.boundingSphere.radius;
            // An off-screen light is at least its radius outside and must follow the fade formula;
            // for the rest the sphere has to reach into the view.
            if (light.offScreen)
                EXPECT_FLOAT_EQ(light.fade, 1.0f - (d - r) / r);
            else
                EXPECT_LT(d, r);
        }
        // Makes sure the row really produced visible, fading and dropped lights; without them the
        // loops above could pass with nothing to check.
        EXPECT_GT(results.lights.groupCounts[kLightGroupOnscreenPoint], 0);
        EXPECT_GT(results.lights.groupCounts[kLightGroupOffscreenSpot] +
                      results.lights.groupCounts[kLightGroupOffscreenPoint],
                  0);
        EXPECT_LT(order.size(), m_Lights.Count());
        orders.push_back(order);
        fades.push_back(fade);
    }
    EXPECT_EQ(orders[0], orders[1]);
    // Exact equality of floats is intended: spreading the work over threads must not change the
    // arithmetic for a light.
    EXPECT_EQ(fades[0], fades[1]);
}

// One reference per result and light: two live results give 2, and being the main light adds no
// further one. When both results end the counts return to 0.
TEST_F(LightCullingTest, EveryVisibleLightHoldsItsRecordUntilTheResultsEnd)
{
    LightRecord& sun = m_Lights.Add(kLightDirectional);
    LightRecord& lamp = m_Lights.Add(kLightPoint, Vector3f(0, 0, 10), 2.0f);
    {
        CullResults first, second;
        m_Camera->Cull(first);
        m_Camera->Cull(second);
        EXPECT_EQ(sun.referenceCount.value.load(), 2);
        EXPECT_EQ(lamp.referenceCount.value.load(), 2);
    }
    EXPECT_EQ(sun.referenceCount.value.load(), 0);
    EXPECT_EQ(lamp.referenceCount.value.load(), 0);
}

// Adds render settings of the test's own to the camera and lights, installed where code that looks
// them up in the manager table will find them.
class RenderSettingsLightsTest : public LightCullingTest
{
protected:
    void SetUp() override
    {
        LightCullingTest::SetUp();
        m_Settings = CreateScratchObject<RenderSettings>();
        m_Settings->Reset();
        // The old entry has to be read before it is replaced, or TearDown could not put it back.
        m_Previous = GetManagerPtrFromTable(kManagerRenderSettings);
        SetManagerPtrInTable(kManagerRenderSettings, m_Settings);
    }
    void TearDown() override
    {
        // Restored before the settings are destroyed, so the table does not point to a dead
        // object.
        SetManagerPtrInTable(kManagerRenderSettings, m_Previous);
        DestroyObjectUnchecked(m_Settings);
        LightCullingTest::TearDown();
    }

    RenderSettings* m_Settings = nullptr;
    Object* m_Previous = nullptr;
};

// Runs Apply twice: first to create the halo and flares, then, after the lamp is disabled and the
// flare asset destroyed, to see them released.
TEST_F(RenderSettingsLightsTest, ApplyKeepsTheHalosAndFlaresOfShownLights)
{
    GameObject* holder = CreateGameObject("lamp", "Transform", nullptr);
    // Both nodes point to this object, and its layer 3 is where the layer masks 1u << 3 expected
    // below come from.
    holder->SetLayer(3);
    Texture2D* flareAsset = CreateScratchObject<Texture2D>();
    LightRecord& lamp = m_Lights.Add(kLightPoint, Vector3f(1, 2, 3), 4.0f);
    lamp.drawsHalo = 1;
    lamp.color = ColorRGBAf(1, 0.5f, 0, 1);
    lamp.intensity = 0.5f;
    lamp.flareID = flareAsset->GetInstanceID();
    LightRecord& sun = m_Lights.Add(kLightDirectional);
    sun.direction = Vector3f(0, -1, 0);
    sun.flareID = flareAsset->GetInstanceID();
    m_Lights.Node(0).gameObject = holder;
    m_Lights.Node(1).gameObject = holder;
    m_Settings->m_HaloStrength = 1.0f;
    m_Settings->m_FlareStrength = 0.75f;
    m_Settings->m_FlareFadeSpeed = 2.0f;

    ASSERT_NE(GetHaloManager(), nullptr);
    // The halo manager is shared and may already hold entries, so the checks count from here
    // rather than from zero.
    const size_t halosBefore = GetHaloManager()->GetHalos().size();
    m_Settings->Apply();
    const int32_t haloID = m_Lights.Node(0).haloID;
    EXPECT_NE(haloID, 0);
    EXPECT_EQ(m_Lights.Node(1).haloID, 0) << "the sun draws no halo";
    ASSERT_EQ(GetHaloManager()->GetHalos().size(), halosBefore + 1);
    const HaloEntry& halo = GetHaloManager()->GetHalos().back();
    EXPECT_EQ(halo.handle, haloID);
    EXPECT_EQ(halo.position, Vector3f(1, 2, 3));
    // Colour times intensity 0.5 times strength 1 gives 0.5, 0.25, 0 and 0.5; scaled by 255 and
    // rounded that is 128, 64, 0 and 128. Alpha is dimmed too.
    EXPECT_EQ(halo.color, ColorRGBA(128, 64, 0, 128));
    EXPECT_EQ(halo.size, 4.0f);
    EXPECT_EQ(halo.layerMask, 1u << 3);
    // The sun's flare: a direction, at infinity.
    const int32_t sunFlare = m_Lights.Node(1).flareID;
    // Asserted before the lookup, because -1 means no flare and is not an entry to ask for.
    ASSERT_GE(sunFlare, 0);
    ASSERT_GE(m_Lights.Node(0).flareID, 0);
    const FlareEntry& flare = GetFlareManager().GetEntry(sunFlare);
    EXPECT_EQ(flare.used, 1);
    EXPECT_EQ(flare.flareAsset, flareAsset->GetInstanceID());
    EXPECT_EQ(flare.position, Vector3f(0, -1, 0));
    EXPECT_EQ(flare.directional, 1);
    EXPECT_EQ(flare.ignoreLayers, 6u);
    EXPECT_EQ(flare.layerMask, 1u << 3);
    EXPECT_EQ(flare.brightness, 0.75f);
    EXPECT_EQ(flare.fadeSpeed, 2.0f);
    EXPECT_EQ(GetFlareManager().GetEntry(m_Lights.Node(0).flareID).position, Vector3f(1, 2, 3));

    // A disabled light and one whose flare no longer resolves lose theirs.
    const int32_t lampFlare = m_Lights.Node(0).flareID;
    m_Lights.Node(0).enabled = false;
    // The sun stays enabled; it loses its flare solely because its asset ID no longer resolves.
    DestroyObjectUnchecked(flareAsset);
    m_Settings->Apply();
    EXPECT_EQ(m_Lights.Node(0).haloID, 0);
    EXPECT_EQ(GetHaloManager()->GetHalos().size(), halosBefore);
    EXPECT_EQ(m_Lights.Node(0).flareID, -1);
    EXPECT_EQ(m_Lights.Node(1).flareID, -1);
    EXPECT_EQ(GetFlareManager().GetEntry(lampFlare).used, 0);
    EXPECT_EQ(GetFlareManager().GetEntry(sunFlare).used, 0);
    DestroyGameObjectHierarchy(*holder);
}

// A sun named in the settings wins over brightness; without one the brightest directional light is
// taken, and with no lights there is none.
TEST_F(RenderSettingsLightsTest, TheSunIsTheNamedLightOrElseTheBrightest)
{
    EXPECT_EQ(m_Settings->GetSun(), nullptr);
    LightRecord& dim = m_Lights.Add(kLightDirectional);
    dim.intensity = 0.5f;
    dim.direction = Vector3f(0, -1, 0);
    dim.finalColor = ColorRGBAf(0.25f, 0.5f, 0.75f, 1);
    m_Lights.Add(kLightDirectional).intensity = 2.0f;
    // The highest intensity of the three, but a point light, so it must not be chosen.
    m_Lights.Add(kLightPoint).intensity = 10.0f;
    EXPECT_EQ(m_Settings->GetSun(), &m_Lights.Node(1));
    // Names the light by instance ID. It is the dimmer directional one, which shows that the name
    // decides and not the intensity.
    m_Settings->m_Sun.instanceID = m_Lights.Node(0).instanceID;
    EXPECT_EQ(m_Settings->GetSun(), &m_Lights.Node(0));

    // The skybox is lit from the sun.
    RecordingGfxDevice device;
    SetSkyboxLighting(device);
    int position = -1, color = -1;
    ASSERT_TRUE(FindBuiltinVector("_WorldSpaceLightPos0", &position));
    ASSERT_TRUE(FindBuiltinVector("_LightColor0", &color));
    const Vector4f towards = device.GetBuiltinParamValues().GetVector(position);
    // The shader gets the direction towards the light, the reverse of the direction it shines: (0,
    // -1, 0) becomes (0, 1, 0).
    EXPECT_EQ(Vector3f(towards.x, towards.y, towards.z), Vector3f(0, 1, 0));
    const Vector4f shade = device.GetBuiltinParamValues().GetVector(color);
    // The stored finalColor arrives unchanged; the intensity of 0.5 is not applied to it again.
    EXPECT_EQ(ColorRGBAf(shade.x, shade.y, shade.z, shade.w), dim.finalColor);
}

// Mode 0 selects the generated skybox reflection and mode 1 the custom one; the intensity is
// handed over in both.
TEST_F(RenderSettingsLightsTest, ApplyHandsTheDefaultReflectionToTheProbes)
{
    ReflectionProbes* probes = GetReflectionProbes();
    ASSERT_NE(probes, nullptr);
    // The two IDs merely have to differ, so that taking the wrong reflection shows up. The test
    // compares IDs and creates no cubemaps for them.
    m_Settings->m_GeneratedSkyboxReflection = PPtr<Cubemap>(1002);
    m_Settings->m_CustomReflection = PPtr<Cubemap>(1004);
    m_Settings->m_ReflectionIntensity = 0.5f;
    for (int mode : {0, 1})
    {
        m_Settings->m_DefaultReflectionMode = mode;
        m_Settings->Apply();
        EXPECT_EQ(probes->GetDefaultReflectionID(),
                  mode == 0 ? m_Settings->m_GeneratedSkyboxReflection.GetInstanceID()
                            : m_Settings->m_CustomReflection.GetInstanceID());
        EXPECT_EQ(probes->GetDefaultReflectionIntensity(), 0.5f);
    }
}
} // namespace
