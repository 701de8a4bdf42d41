/*
 * Exercises the halo manager through its handles and through camera renders on a recording device,
 * and checks BuildHaloVertices by itself. Fixture tests add halos, call Render and count or decode
 * the recorded vertices. The manager is fetched rather than created, and new handles depend on the
 * entries already in it, so the fixture empties it after each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/graphics/culling/CullResults.h"
#include "runtime/graphics/effects/HaloManager.h"
#include "tests/graphics/effects/EffectsTestSupport.h"
#include "tests/support/ScopedColorSpace.h"

// Halos: their handles, which of them a camera draws, the faded strip each
// one becomes, and that all of them go out in one draw.
namespace
{
class HaloTest : public EffectsTest
{
protected:
    HaloTest()
    {
        m_Halos = GetHaloManager();
        AddShader("Hidden/Internal-Halo");
    }
    ~HaloTest() override
    {
        if (m_Halos == nullptr)
            return;
        // Deleting from the back empties the list. A halo left over would shift the handles that
        // the handle test expects to start at 1.
        while (!m_Halos->GetHalos().empty())
            m_Halos->DeleteHalo(m_Halos->GetHalos().back().handle, 0);
    }

    int32_t AddHalo(const Vector3f& position, float size, uint32_t layerMask = 1,
                    ColorRGBA color = ColorRGBA(255, 255, 255, 255))
    {
        const int32_t handle = m_Halos->AddHalo();
        m_Halos->UpdateHalo(handle, position, color, layerMask, 0, size);
        return handle;
    }
    void Render(const Object* replacement = nullptr)
    {
        CullResults results;
        results.replacementShader = replacement;
        m_Device.ClearDraws();
        m_Halos->RenderRenderable(*m_Camera, HaloManager::kRenderQueue, results);
    }
    uint32_t DrawnVertices() const
    {
        uint32_t vertices = 0;
        for (const RecordingGfxDevice::Draw& draw : m_Device.Draws())
            for (const DrawRange& range : draw.ranges)
                vertices += range.vertexCount;
        return vertices;
    }

    HaloManager* m_Halos = nullptr;
};
} // namespace

TEST_F(HaloTest, HandlesFollowTheLastEntryAndUnknownHandlesChangeNothing)
{
    ASSERT_NE(m_Halos, nullptr);
    EXPECT_EQ(m_Halos->AddHalo(), 1);
    EXPECT_EQ(m_Halos->AddHalo(), 2);
    EXPECT_EQ(m_Halos->AddHalo(), 3);
    const HaloEntry& fresh = m_Halos->GetHalos()[0];
    EXPECT_EQ(fresh.size, 1.0f);
    EXPECT_EQ(fresh.layerMask, 1u);
    EXPECT_EQ(fresh.color.a, 255);
    EXPECT_EQ(fresh.color.r, 0);

    // A new handle is the last entry's plus one. With 1 and 2 left the next is 3 again, but
    // removing 2 from 1, 2, 3 leaves 3 last, so the next is 4 and the gap stays unfilled.
    m_Halos->DeleteHalo(3, 0);
    EXPECT_EQ(m_Halos->AddHalo(), 3) << "the deleted last handle is given out again";
    m_Halos->DeleteHalo(2, 0);
    ASSERT_EQ(m_Halos->GetHalos().size(), 2u);
    EXPECT_EQ(m_Halos->GetHalos()[0].handle, 1);
    EXPECT_EQ(m_Halos->GetHalos()[1].handle, 3);
    EXPECT_EQ(m_Halos->AddHalo(), 4);

    // Handle 2 is gone, so neither call may touch entries 1, 3 and 4, whose size is still the
    // default 1.
    m_Halos->UpdateHalo(2, Vector3f(5, 5, 5), ColorRGBA(1, 2, 3, 4), 8, 0, 9.0f);
    m_Halos->DeleteHalo(2, 0);
    EXPECT_EQ(m_Halos->GetHalos().size(), 3u);
    for (const HaloEntry& entry : m_Halos->GetHalos())
        EXPECT_EQ(entry.size, 1.0f) << entry.handle;
}

TEST_F(HaloTest, OnlyHalosWhollyInFrontOfTheCameraOnASeenLayerAreDrawn)
{
    ASSERT_NE(m_Halos, nullptr);
    m_Camera->SetCullingMask(1u | 4u);
    struct Case
    {
        Vector3f position;
        float size;
        uint32_t layerMask;
        bool drawn;
    };
    // The camera looks down +z from the origin: world z is minus view z.
    const Case cases[] = {
        {{0, 0, 5}, 1.0f, 1u, true},
        {{0, 0, 1}, 1.0f, 1u, true},     // the sphere just touches the camera plane
        {{0, 0, 0.5f}, 1.0f, 1u, false}, // the camera is inside the sphere's depth
        {{0, 0, -5}, 1.0f, 1u, false},   // behind
        {{0, 0, 5}, 1.0f, 2u, false},    // a layer the camera does not see
        {{0, 0, 5}, 1.0f, 4u, true},
    };
    for (const Case& c : cases)
    {
        const int32_t handle = AddHalo(c.position, c.size, c.layerMask);
        Render();
        EXPECT_EQ(DrawnVertices(), c.drawn ? uint32_t(kHaloVertexCount) : 0u)
            << c.position.z << " mask " << c.layerMask;
        // Checked for skipped halos as well: the view position is refreshed whether or not the
        // halo is drawn.
        EXPECT_EQ(m_Halos->GetHalos().back().viewPosition.z, -c.position.z);
        m_Halos->DeleteHalo(handle, 0);
    }
}

TEST_F(HaloTest, ACameraWithAReplacementShaderDrawsNoHalos)
{
    ASSERT_NE(m_Halos, nullptr);
    AddHalo(Vector3f(0, 0, 5), 1.0f);
    // A non-null replacement is enough to suppress halos. The second render, of the same halo
    // without one, shows that it was visible otherwise.
    Render(m_Shaders);
    EXPECT_TRUE(m_Device.Draws().empty());
    Render();
    EXPECT_EQ(m_Device.Draws().size(), 1u);
}

TEST_F(HaloTest, SixtyFiveHalosGoOutInOneStripDraw)
{
    ASSERT_NE(m_Halos, nullptr);
    for (int i = 0; i < 65; ++i)
        AddHalo(Vector3f(float(i % 5) - 2.0f, 0, 10.0f + float(i)), 0.5f);
    // The device starts with a view unlike the camera's. It must leave no trace in the vertices
    // (the last x is 4 - 2 = 2, not shifted by 1) and must be in place again after the render.
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1, 2, 3));
    m_Device.SetViewMatrix(view);
    Render();
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    const RecordingGfxDevice::Draw& draw = m_Device.Draws()[0];
    ASSERT_EQ(draw.ranges.size(), 1u);
    EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(draw.ranges[0].vertexCount, 65u * kHaloVertexCount);
    EXPECT_EQ(draw.ranges[0].indexCount, 0u);
    // The last halo, written by the second job, ends the strip.
    const std::vector<uint8_t> bytes = draw.RangeVertexBytes(0);
    ASSERT_EQ(bytes.size(), size_t(65 * kHaloVertexCount) * sizeof(HaloVertex));
    const auto* vertices = reinterpret_cast<const HaloVertex*>(bytes.data());
    const HaloVertex& lastCentre = vertices[65 * kHaloVertexCount - 1];
    EXPECT_FLOAT_EQ(lastCentre.position.x, float(64 % 5) - 2.0f);
    // The centre is pulled towards the camera by 0.333 of the size: -74 + 0.1665 = -73.8335.
    EXPECT_NEAR(lastCentre.position.z, -(10.0f + 64.0f) + 0.333f * 0.5f, 1e-4f);
    EXPECT_EQ(m_Device.GetViewMatrix(), view) << "the view is put back";
}

TEST(HaloVertices, ACloseHaloFadesAndItsStripRingsTheCentre)
{
    // Fixes the colour space for this test, as the expected colour bytes hold for that setting.
    ScopedColorSpace gamma(0);
    HaloEntry halo{};
    halo.viewPosition = Vector3f(1, 2, -1.5f);
    halo.size = 1.0f;
    halo.color = ColorRGBA(200, 100, 50, 255);
    HaloVertex v[kHaloVertexCount];
    BuildHaloVertices(halo, v);
    // At -1.5 x size every channel is scaled by 129 / 256, rounded down.
    EXPECT_EQ(ColorRGBA::FromUInt32(v[0].color), ColorRGBA(100, 50, 25, 128));
    const Vector3f centre(1, 2, -1.5f + 0.333f);
    // Centre vertices alternate with ring vertices, so the strip acts as a fan. The centre is
    // doubled at both ends: the repeated points give triangles without area, which lets the next
    // halo follow in the same strip without a visible bridge.
    for (int i : {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20})
    {
        EXPECT_NEAR(v[i].position.z, centre.z, 1e-5f) << i;
        EXPECT_EQ(v[i].u, 0.5f) << i;
        EXPECT_EQ(v[i].v, 0.5f) << i;
    }
    // The even vertices from 2 to 18 walk round the square of half-width 1 about (1, 2), starting
    // and ending at the middle of the left side to close the ring. Texture coordinates follow the
    // offset: x 0, 1, 2 gives u 0, 0.5, 1, and y 1, 2, 3 gives v 0, 0.5, 1.
    const struct
    {
        int index;
        float x, y, u, v;
    } ring[] = {{2, 0, 2, 0, 0.5f},  {4, 0, 1, 0, 0},     {6, 1, 1, 0.5f, 0},
                {8, 2, 1, 1, 0},     {10, 2, 2, 1, 0.5f}, {12, 2, 3, 1, 1},
                {14, 1, 3, 0.5f, 1}, {16, 0, 3, 0, 1},    {18, 0, 2, 0, 0.5f}};
    for (const auto& r : ring)
    {
        EXPECT_EQ(v[r.index].position, Vector3f(r.x, r.y, -1.5f)) << r.index;
        EXPECT_EQ(v[r.index].u, r.u) << r.index;
        EXPECT_EQ(v[r.index].v, r.v) << r.index;
    }

    // Two radii away nothing fades; at one radius almost everything does.
    halo.viewPosition.z = -2.0f;
    BuildHaloVertices(halo, v);
    EXPECT_EQ(ColorRGBA::FromUInt32(v[0].color), halo.color);
    halo.viewPosition.z = -1.0f;
    BuildHaloVertices(halo, v);
    EXPECT_EQ(ColorRGBA::FromUInt32(v[0].color), ColorRGBA(0, 0, 0, 0));
}
