#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/graphics/effects/FlareLayer.h"
#include "runtime/graphics/effects/FlareManager.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/scene/collision/IPhysXRaycast.h"
#include "runtime/settings/TimeManager.h"
#include "tests/graphics/effects/EffectsTestSupport.h"
#include "tests/support/ScopedColorSpace.h"
#include "tests/support/ScopedJobQueue.h"

// Lens flares: their handles, how a camera's flare layer fades them in and
// out by what its view and the occlusion rays see, their vertices for each
// atlas layout, and how they go out in draws grouped by texture.
namespace
{
// The time the test clock reports, in seconds. It moves only when SteppedTime sets it, so no test
// depends on real time.
double g_Now = 0.0;
double FlareTestClock()
{
    return g_Now;
}
class FlareTestClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return FlareTestClock(); }
};
// Global so that it outlives any time manager that still holds a pointer to it.
FlareTestClockTime g_FlareTestClockTime;

// A time manager whose frames last 0.1 s.
class SteppedTime
{
public:
    SteppedTime()
    {
        g_Now = 0.0;
        // The clock has to be in place before the reset reads it. Reset at 0 and updated at 0.1,
        // the manager reports a frame of 0.1 s, and repeats that value until its next Update.
        SetTimeManagerClock(&g_FlareTestClockTime);
        m_Time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
        SetManagerPtrInTable(kManagerTimeManager, m_Time);
        m_Time->ResetTime(true);
        g_Now = 0.1;
        m_Time->Update();
    }
    ~SteppedTime()
    {
        // The table entry goes before the object, so nothing can find a deleted manager. Leaving
        // it null also restores the state that the test without game time requires.
        SetManagerPtrInTable(kManagerTimeManager, nullptr);
        DeleteObjectLocked(m_Time);
        SetTimeManagerClock(nullptr);
    }
    float DeltaTime() const { return m_Time->GetDeltaTime(); }

private:
    TimeManager* m_Time = nullptr;
};

// Rays hit whatever is marked occluding, as long as they test some layer.
class FakeRaycast : public IPhysXRaycast
{
public:
    int BatchIntersect(const BatchSegment*, int, BatchHit*, uint32_t, bool, int, int, bool) override
    {
        return 0;
    }
    bool Raycast(const PhysicsRay& ray, uint32_t layerMask, int, RaycastHit*, float maxDistance) override
    {
        // Visibility jobs may cast rays from several workers at once. The lock protects the vector
        // but leaves the order of its entries open, so the tests search it or count it and do not
        // rely on positions.
        std::lock_guard<std::mutex> lock(m_Mutex);
        // Inside this class Ray means the record declared below, which keeps just the parts of the
        // ray that the tests look at.
        rays.push_back(Ray{ray.direction, layerMask, maxDistance});
        // A mask of 0 tests no layer and so can never be blocked, even while everything is marked
        // as occluding.
        return occluding && layerMask != 0;
    }
    void RaycastAll(const PhysicsRay&, uint32_t, int, dynamic_array<RaycastHit>&, float) override {}
    GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }

    struct Ray
    {
        Vector3f direction;
        uint32_t layerMask;
        float length;
    };
    std::vector<Ray> rays;
    bool occluding = false;

private:
    std::mutex m_Mutex;
};

class FlareTest : public EffectsTest
{
protected:
    FlareTest()
    {
        // The base constructor has already made the camera object. If adding the component fails,
        // m_Layer is null and m_Error holds the reason.
        m_Layer = static_cast<FlareLayer*>(
            AddComponentOfClass(*m_CameraObject, FlareLayer::kClassID, nullptr, m_Error));
    }
    ~FlareTest() override
    {
        // This runs before the base destructor, while the camera and the shaders still exist.
        // Handles that a test has already deleted do no harm, because deleting a free handle is
        // ignored.
        for (int32_t handle : m_Handles)
            GetFlareManager().DeleteFlare(handle);
        // The manager, and the material it made for this test's shaders, go
        // while the engine still runs; the next test starts a manager afresh.
        DestroyFlareManager();
        SetPhysXRaycast(nullptr);
    }

    // A registered point flare at the position (fade speed 3, brightness 1).
    int32_t AddPointFlare(const Vector3f& position, uint32_t ignoreLayers = 6, int32_t asset = 0)
    {
        const int32_t handle = GetFlareManager().AddFlare();
        GetFlareManager().UpdateFlare(handle, asset, position, false, ColorRGBAf(1, 1, 1, 1), 1, ignoreLayers,
                                      1.0f, 3.0f);
        // Remembers the handle so that the destructor can release it. Tests that call AddFlare
        // themselves add theirs to the same list.
        m_Handles.push_back(handle);
        return handle;
    }
    // The camera's values are indexed by handle. They exist only while its flare layer is enabled,
    // so calling this after disabling the layer would dereference null.
    float Visibility(int32_t handle) const { return (*GetFlareManager().GetVisibility(m_Camera))[handle]; }

    EngineString m_Error;
    FlareLayer* m_Layer = nullptr;
    std::vector<int32_t> m_Handles;
};
} // namespace

TEST_F(FlareTest, AFreedHandleIsReusedFirstAndStartsInvisibleInEveryCamera)
{
    ASSERT_NE(m_Layer, nullptr) << m_Error.c_str();
    std::vector<int32_t> handles;
    for (int i = 0; i < 5; ++i)
        handles.push_back(AddPointFlare(Vector3f(0, 0, 5)));
    // No time manager exists here, so a single step is enough to make the flares visible.
    // Otherwise the zero expected after reuse would prove nothing.
    GetFlareManager().Update();
    EXPECT_GT(Visibility(handles[3]), 0.0f);

    GetFlareManager().DeleteFlare(handles[3]);
    const int32_t again = GetFlareManager().AddFlare();
    EXPECT_EQ(again, handles[3]);
    // The slot held a visible flare a moment ago. Without a reset the new flare would appear at
    // full strength at once instead of fading in.
    EXPECT_EQ(Visibility(again), 0.0f);
    const FlareEntry& entry = GetFlareManager().GetEntry(again);
    EXPECT_EQ(entry.used, 1);
}

TEST_F(FlareTest, UpdatesAndDeletionsOfNoRegisteredFlareAreIgnored)
{
    const int32_t handle = AddPointFlare(Vector3f(1, 2, 3));
    GetFlareManager().DeleteFlare(handle);
    GetFlareManager().UpdateFlare(handle, 7, Vector3f(9, 9, 9), true, ColorRGBAf(1, 0, 0, 1), 2, 3, 4.0f,
                                  5.0f);
    // Deletion clears the used mark and leaves the other fields, so the old position shows that
    // the update after it wrote nothing.
    const FlareEntry& entry = GetFlareManager().GetEntry(handle);
    EXPECT_EQ(entry.used, 0);
    EXPECT_EQ(entry.position, Vector3f(1, 2, 3));
    EXPECT_EQ(entry.flareAsset, 0);
    // The entry count includes free slots. Handles past the end or below zero must neither change
    // an entry nor make the list grow.
    const int32_t count = GetFlareManager().GetEntryCount();
    GetFlareManager().UpdateFlare(count + 5, 7, Vector3f(), false, ColorRGBAf(), 0, 0, 0, 0);
    GetFlareManager().DeleteFlare(-1);
    GetFlareManager().DeleteFlare(count + 5);
    EXPECT_EQ(GetFlareManager().GetEntryCount(), count);
}

TEST_F(FlareTest, ANewFlareLayerFadesFlaresInAtTheFadeSpeedAndOutAtHalfOfIt)
{
    SteppedTime time;
    // Three per second over 0.1 s is 0.3 a frame. The bounds checked next ensure that the fade
    // takes several steps and that the half-speed steps stay above zero.
    const float step = 3.0f * time.DeltaTime();
    ASSERT_GT(step, 0.0f);
    ASSERT_LT(step, 0.5f);
    const int32_t handle = AddPointFlare(Vector3f(0, 0, 5));
    // Switching the layer off and on discards the camera's values, so the fade is measured from 0.
    m_Layer->SetEnabled(false);
    m_Layer->SetEnabled(true);
    EXPECT_EQ(Visibility(handle), 0.0f);
    // With a step of 0.3 this is ceil(3.33) = 4 updates, giving 0.3, 0.6, 0.9 and then 1, where
    // the sum of 1.2 is cut off.
    const int steps = int(std::ceil(1.0f / step));
    for (int i = 1; i <= steps; ++i)
    {
        GetFlareManager().Update();
        EXPECT_NEAR(Visibility(handle), std::min(float(i) * step, 1.0f), 1e-4f) << "step " << i;
    }
    // Beyond the far plane it fades out at half the speed.
    GetFlareManager().UpdateFlare(handle, 0, Vector3f(0, 0, 5000), false, ColorRGBAf(1, 1, 1, 1), 1, 6, 1.0f,
                                  3.0f);
    // Two updates at half speed take the flare from 1 to 0.85 and then to 0.7.
    GetFlareManager().Update();
    EXPECT_NEAR(Visibility(handle), 1.0f - step * 0.5f, 1e-4f);
    GetFlareManager().Update();
    EXPECT_NEAR(Visibility(handle), 1.0f - step, 1e-4f);

    // Disabled and enabled again, the layer starts from invisible.
    m_Layer->SetEnabled(false);
    // Disabling removes the camera's values altogether instead of setting them to zero, so the
    // pointer has to be checked.
    EXPECT_EQ(GetFlareManager().GetVisibility(m_Camera), nullptr);
    m_Layer->SetEnabled(true);
    EXPECT_EQ(Visibility(handle), 0.0f);
}

TEST_F(FlareTest, WithoutGameTimeEachStepMovesByTheWholeFadeSpeed)
{
    // A precondition: with a time manager in the table, the step would be scaled by its frame
    // time.
    ASSERT_EQ(GetTimeManagerPtr(), nullptr);
    const int32_t handle = AddPointFlare(Vector3f(0, 0, 5));
    GetFlareManager().Update();
    // The whole speed of 3 is added in one step and limited to 1.
    EXPECT_EQ(Visibility(handle), 1.0f);
}

TEST_F(FlareTest, OnlyFlaresInsideTheViewAndBeforeTheFarPlaneBecomeVisible)
{
    m_Camera->SetFar(100.0f);
    struct Case
    {
        Vector3f position;
        bool directional;
        bool visible;
    };
    // The view's half width at depth 5 is 5 * tan(30 degrees) * 2.
    const float edge = 5.0f * std::tan(30.0f * 3.14159265f / 180.0f) * 2.0f;
    const Case cases[] = {
        {{0, 0, 5}, false, true},
        {{0, 0, 150}, false, false},          // beyond the far plane
        {{0, 0, 1}, true, true},              // a direction: never tested against the far plane
        {{edge * 1.01f, 0, 5}, false, false}, // past the right edge
    };
    for (const Case& c : cases)
    {
        // Each case adds its own flare, which starts at 0, so any value above 0 after one update
        // comes from this position alone.
        const int32_t handle = GetFlareManager().AddFlare();
        m_Handles.push_back(handle);
        GetFlareManager().UpdateFlare(handle, 0, c.position, c.directional, ColorRGBAf(1, 1, 1, 1), 1, 6,
                                      1.0f, 3.0f);
        GetFlareManager().Update();
        EXPECT_EQ(Visibility(handle) > 0.0f, c.visible)
            << c.position.x << "," << c.position.y << "," << c.position.z
            << (c.directional ? " directional" : "");
    }
}

TEST_F(FlareTest, OcclusionRaysTestTheLayersOutsideTheIgnoreMask)
{
    FakeRaycast raycast;
    raycast.occluding = true;
    SetPhysXRaycast(&raycast);
    const int32_t blocked = AddPointFlare(Vector3f(0, 0, 5), 6);
    // Ignoring all layers leaves the ray mask at 0. The ray is still cast and recorded, but it
    // cannot hit.
    const int32_t free = AddPointFlare(Vector3f(0, 0, 5), 0xFFFFFFFFu);
    const int32_t sun = GetFlareManager().AddFlare();
    m_Handles.push_back(sun);
    GetFlareManager().UpdateFlare(sun, 0, Vector3f(0, 0, 1), true, ColorRGBAf(1, 1, 1, 1), 1, 0xFFFFFFFFu,
                                  1.0f, 3.0f);
    GetFlareManager().Update();
    EXPECT_EQ(Visibility(blocked), 0.0f);
    EXPECT_EQ(Visibility(free), 1.0f) << "an ignore mask of -1 tests no layer";
    EXPECT_EQ(Visibility(sun), 1.0f);
    // One ray for each flare, including the two whose masks leave nothing to test.
    ASSERT_EQ(raycast.rays.size(), 3u);
    bool sawPoint = false, sawSun = false;
    for (const FakeRaycast::Ray& ray : raycast.rays)
    {
        // Only the first flare has this mask, so it identifies the ray in any order. From a camera
        // at the origin, its length is the flare's distance of 5 and it points straight along +z.
        if (ray.layerMask == ~6u)
        {
            sawPoint = true;
            EXPECT_FLOAT_EQ(ray.length, 5.0f);
            EXPECT_EQ(ray.direction, Vector3f(0, 0, 1));
        }
        // A directional flare has no position to stop at, so its ray has a fixed length, which
        // none of the point flares share.
        if (ray.length == 10000.0f)
        {
            sawSun = true;
            EXPECT_EQ(ray.direction, Vector3f(0, 0, -1)) << "towards the light: the stored vector negated";
        }
    }
    EXPECT_TRUE(sawPoint);
    EXPECT_TRUE(sawSun);
}

TEST_F(FlareTest, AFlareLayerWithoutACameraKeysANullCamera)
{
    // This object has no Camera, so its layer registers its values under a null key. Destroying
    // the object must remove that entry again.
    GameObject* lone = CreateGameObject("lone", "Transform", nullptr);
    AddComponentOfClass(*lone, FlareLayer::kClassID, nullptr, m_Error);
    EXPECT_NE(GetFlareManager().GetVisibility(nullptr), nullptr);
    DestroyGameObjectHierarchy(*lone);
    EXPECT_EQ(GetFlareManager().GetVisibility(nullptr), nullptr);
}

// FlareTest already derives from the test base class, so the parameter comes from the interface
// alone; TestWithParam would bring in that base a second time.
class FlareVisibilityWorkersTest : public FlareTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(FlareVisibilityWorkersTest, JobsOfTenFlaresEachSeeTheirOwnRays)
{
    // The fixture's own queue has no workers; this one supplies the number under test.
    ScopedJobQueue queue(GetParam());
    FakeRaycast raycast;
    SetPhysXRaycast(&raycast);
    std::vector<int32_t> handles;
    // 35 flares in jobs of ten make three full jobs and one of five. Blocked and free flares
    // alternate, so a job that read or wrote one place off would give its neighbour's result.
    for (int i = 0; i < 35; ++i)
        handles.push_back(AddPointFlare(Vector3f(0, 0, 5.0f + float(i)), i % 2 == 0 ? 6u : 0xFFFFFFFFu));
    raycast.occluding = true;
    GetFlareManager().Update();
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(Visibility(handles[i]), i % 2 == 0 ? 0.0f : 1.0f) << i;
    EXPECT_EQ(raycast.rays.size(), 35u);
}

INSTANTIATE_TEST_SUITE_P(Workers, FlareVisibilityWorkersTest, ::testing::Values(0, 4));

TEST(FlareVertices, EachAtlasLayoutCutsItsImageRectangle)
{
    struct Case
    {
        int32_t layout, image;
        float x0, y0, x1, y1; // image space, y from the top
    };
    // Half a texel of a 64-texel image, 0.0078125. Pulling an edge in by this much keeps filtering
    // from picking up the neighbouring image.
    const float h = 0.5f / 64.0f;
    // The rectangles follow each layout's own grid. In layout 4, a 3 by 3 grid, image 5 is column
    // 2 of row 1 and starts at 2/3 and 1/3. In layout 0, image 0 fills the top half and image 4 is
    // the last of the four below it. Layout 1 has edges at 0 without an inset.
    const Case cases[] = {
        {0, 0, h, h, 1 - h, 0.5f - h},
        {0, 4, 0.5f + h, 0.75f + h, 1 - h, 1 - h},
        {1, 0, 0, 0, 1 - h, 0.5f - h},
        {1, 2, 0, 0.75f, 0.5f - h, 1 - h},
        {1, 3, 0.5f + h, 0.5f + h, 0.75f - h, 0.625f - h},
        {2, 0, h, h, 1 - h, 1 - h},
        {4, 5, 2.0f / 3.0f + h, 1.0f / 3.0f + h, 1 - h, 2.0f / 3.0f - h},
    };
    for (const Case& c : cases)
    {
        FlareElement element;
        element.imageIndex = c.image;
        FlareVertex v[4];
        BuildFlareElementVertices(element, 1.0f, ColorRGBAf(1, 1, 1, 1), c.layout, Vector3f(0, 0, -10), h, h,
                                  v);
        // Vertex 0 is the right-top corner and vertex 2 the one opposite. The table counts y from
        // the top while v counts from the bottom, hence 1 - y.
        EXPECT_FLOAT_EQ(v[0].u, c.x1) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(v[0].v, 1 - c.y0) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(v[2].u, c.x0) << c.layout << "/" << c.image;
        EXPECT_FLOAT_EQ(v[2].v, 1 - c.y1) << c.layout << "/" << c.image;
    }
}

TEST(FlareVertices, ElementsSitOnTheLineToTheCentreSizedByDepthAndBrightness)
{
    // Fixes the color space for this test, because the expected color below is worked out for this
    // setting.
    ScopedColorSpace gamma(0);
    FlareElement element;
    element.position = 0.5f;
    element.size = 10.0f;
    element.color = ColorRGBAf(1, 1, 1, 1);
    element.tintByLight = 1;
    element.colorByBrightness = 1;
    element.sizeByBrightness = 1;
    FlareVertex v[4];
    // Brightness 0.5: half size h = 10 * -10 * 0.5 * 0.01 = -0.5; the centre halfway to the view's axis.
    BuildFlareElementVertices(element, 0.5f, ColorRGBAf(1, 0.5f, 0, 1), 2, Vector3f(4, 2, -10), 0, 0, v);
    // A position of 0.5 moves the centre from (4, 2) to (2, 1). Vertex 0 is the centre minus h;
    // with h negative because of the negative depth, that lands at 2.5 and 1.5.
    EXPECT_FLOAT_EQ(v[0].position.x, 2.0f + 0.5f);
    EXPECT_FLOAT_EQ(v[0].position.y, 1.0f + 0.5f);
    EXPECT_FLOAT_EQ(v[2].position.x, 2.0f - 0.5f);
    EXPECT_FLOAT_EQ(v[0].position.z, -10.0f);
    // The colour: tinted by the light, then by the brightness in gamma space.
    const float g = 1.055f * std::pow(0.5f, 1.0f / 2.4f) - 0.055f;
    // Brightness 0.5 encodes to about 0.735. Red and alpha take that value, green is halved by the
    // light's color to about 0.368, and the comparison is made after packing to bytes.
    const ColorRGBA expected(ColorRGBAf(g, 0.5f * g, 0, g));
    EXPECT_EQ(ColorRGBA::FromUInt32(v[0].color), expected);
}

TEST_F(FlareTest, FlaresGoOutInOneDrawPerRunOfTheSameTexture)
{
    // The manager finds its shader by this name, so it has to be registered before the first
    // RenderFlares.
    AddShader("Hidden/Internal-Flare");
    auto* a = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    auto* b = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    a->InitTexture(64, 64, kTexFormatARGB32, 0, 1, 1, 0);
    b->InitTexture(64, 64, kTexFormatARGB32, 0, 1, 1, 0);
    FlareAsset* first = FlareAsset::Create();
    first->texture = a;
    first->elements.resize_initialized(2, FlareElement());
    FlareAsset* second = FlareAsset::Create();
    second->texture = b;
    second->elements.resize_initialized(3, FlareElement());
    // A, B, A: three runs of textures.
    AddPointFlare(Vector3f(0, 0, 5), 6, first->GetInstanceID());
    AddPointFlare(Vector3f(1, 0, 5), 6, second->GetInstanceID());
    AddPointFlare(Vector3f(-1, 0, 5), 6, first->GetInstanceID());
    Matrix4x4f view;
    // A view other than identity, so that failing to restore it would show in the check after
    // rendering.
    view.SetTranslate(Vector3f(1, 2, 3));
    m_Device.SetViewMatrix(view);
    m_Device.ClearDraws();
    GetFlareManager().RenderFlares();
    ASSERT_EQ(m_Device.Draws().size(), 3u);
    // The quads share one run of 16-bit indices, six to a quad. The draws cover 12, 18 and 12
    // indices and start at bytes 0, 24 and 60.
    const uint32_t quads[3] = {2, 3, 2};
    uint32_t firstIndex = 0;
    for (int d = 0; d < 3; ++d)
    {
        const DrawRange& range = m_Device.Draws()[d].ranges[0];
        EXPECT_EQ(range.indexCount, quads[d] * 6) << d;
        EXPECT_EQ(range.firstIndexByte, firstIndex * 2) << d;
        firstIndex += quads[d] * 6;
    }
    EXPECT_EQ(m_Device.GetViewMatrix(), view) << "the view is put back";
    // The assets hold plain pointers to the textures, so they are destroyed first.
    DestroyObjectUnchecked(first);
    DestroyObjectUnchecked(second);
    DestroyObjectUnchecked(a);
    DestroyObjectUnchecked(b);
}

TEST_F(FlareTest, AnAssetOfMoreThanAJobsElementsIsSplitOverJobs)
{
    AddShader("Hidden/Internal-Flare");
    auto* texture = static_cast<Texture2D*>(CreateObjectOfClass(Texture2D::kClassID));
    texture->InitTexture(64, 64, kTexFormatARGB32, 0, 1, 1, 0);
    FlareAsset* asset = FlareAsset::Create();
    asset->texture = texture;
    // 100 quads need 400 vertices and 600 indices. Although several jobs write them, they must
    // still go out as one draw, as they share a texture.
    asset->elements.resize_initialized(100, FlareElement());
    asset->elements[99].position = 1.0f; // at the screen centre
    // The flare sits off the view's axis, so an element left at the flare's own place would not
    // pass for one at the centre.
    AddPointFlare(Vector3f(0, 1, 5), 6, asset->GetInstanceID());
    m_Device.ClearDraws();
    GetFlareManager().RenderFlares();
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    const RecordingGfxDevice::Draw& draw = m_Device.Draws()[0];
    EXPECT_EQ(draw.ranges[0].indexCount, 600u);
    // The last element, written by the second job, sits at the centre.
    const std::vector<uint8_t>& bytes = draw.streamBytes[0];
    // The size check has to end the test before the bytes are read as vertices, as the last quad
    // starts at vertex 396.
    ASSERT_GE(bytes.size(), size_t(400 * sizeof(FlareVertex)));
    const auto* vertices = reinterpret_cast<const FlareVertex*>(bytes.data());
    const FlareVertex& last = vertices[99 * 4];
    // Vertices 0 and 2 of a quad are opposite corners, so their sum is twice its centre and must
    // be 0 on the view's axis.
    EXPECT_NEAR(last.position.x + vertices[99 * 4 + 2].position.x, 0.0f, 1e-4f);
    EXPECT_NEAR(last.position.y + vertices[99 * 4 + 2].position.y, 0.0f, 1e-4f);
    // Memory that was never written and holds zeros would also pass the two sums above; a real
    // depth rules that out.
    EXPECT_NE(last.position.z, 0.0f);
    DestroyObjectUnchecked(asset);
    DestroyObjectUnchecked(texture);
}
