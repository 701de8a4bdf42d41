/*
 * Drives a TrailRenderer by hand through its life: sampling positions, expiring samples, building
 * and drawing the ribbon, destroying itself and being stored. The fixture makes a recording device
 * current and installs a fixed camera view, so a test can inspect the draws that rendering leaves
 * behind. A test moves the object, then passes an explicit time to UpdateTrail, so nothing depends
 * on a real clock. Rendering comes after sampling, because the vertex counts follow from the
 * samples held at that moment.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/graphics/renderers/TrailRenderer.h"
#include "runtime/persistence/serialize/ObjectSerialization.h"
#include "runtime/persistence/typetree/TypeTree.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "tests/support/StoredBytes.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// The view the tests draw trails for: a camera at the origin looking down +z,
// with the clip matrix's first word telling views apart.
float g_ViewKey = 1.0f;
// Ignores the camera argument, so the tests can render without creating a camera.
bool TestCameraView(Camera*, TrailCameraView& out)
{
    out.worldToCamera = Matrix4x4f::identity;
    out.cameraToWorld = Matrix4x4f::identity;
    out.worldToClip = Matrix4x4f::identity;
    // A key of 1 leaves this matrix an identity, while 2 gives one that compares different, which
    // is how a test asks for another view.
    out.worldToClip[0] = g_ViewKey;
    out.cullingMask = 0xFFFFFFFFu;
    return true;
}

class TestCameraViews final : public ITrailCameraViews
{
public:
    bool GetCameraView(Camera* camera, TrailCameraView& out) override { return TestCameraView(camera, out); }
};
// Static storage keeps this alive for longer than any test, so the pointer that SetUp hands over
// cannot dangle while it is installed.
TestCameraViews g_TestCameraViews;

class TrailRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTrailCameraViews(&g_TestCameraViews);
        // The key is a global and the ribbon test leaves it at 2, so it is put back before each
        // test.
        g_ViewKey = 1.0f;
    }
    // Runs before the fixture's members are destroyed, so the trails go while the recording device
    // still exists. A test that has destroyed an object itself must take it out of m_Objects
    // first, or it would be destroyed twice here.
    void TearDown() override
    {
        SetTrailCameraViews(nullptr);
        for (GameObject* gameObject : m_Objects)
            DestroyGameObjectHierarchy(*gameObject);
    }

    // Puts a new trail on its own object and records that object for TearDown. Reset is called
    // explicitly, so a test starts from the default settings.
    TrailRenderer* NewTrail()
    {
        GameObject* gameObject = CreateGameObject("trail", "Transform", nullptr);
        m_Objects.push_back(gameObject);
        EngineString error;
        auto* trail = static_cast<TrailRenderer*>(
            AddComponentOfClass(*gameObject, TrailRenderer::kClassID, nullptr, error));
        trail->Reset();
        return trail;
    }

    // Sets the position and then calls OnTransformChanged itself, so the trail learns of the move
    // without relying on the scene to report it.
    static void MoveTo(TrailRenderer* trail, const Vector3f& position)
    {
        trail->GetGameObject().FindTransform()->SetLocalPosition(position);
        trail->OnTransformChanged();
    }

    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    // Takes the address of m_Device, so it must be declared after it. Members are destroyed in
    // reverse order, which ends this scope before the device goes.
    ScopedCurrentGfxDevice m_Current{&m_Device};
    std::vector<GameObject*> m_Objects;
};

VertexChannelBindings TrailPass()
{
    VertexChannelBindings bindings;
    for (int channel : {kVertexChannelPosition, kVertexChannelColor, kVertexChannelTexCoord0})
        bindings.Bind(channel, channel);
    return bindings;
}
} // namespace

TEST_F(TrailRendererTest, ResetGivesTheDefaults)
{
    TrailRenderer* trail = NewTrail();
    EXPECT_EQ(trail->GetTime(), 5.0f);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(trail->GetColors().keys[k].ToUInt32(), 0xFFFFFFFFu);
    // The last key differs from the other four only in its top byte, which is zero.
    EXPECT_EQ(trail->GetColors().keys[4].ToUInt32(), 0x00FFFFFFu);
    EXPECT_EQ(trail->GetSampleCount(), 0);
    EXPECT_EQ(trail->GetRendererType(), kRendererTrail);
}

// With the default lifetime of 5, the sample taken at 10 has an age of exactly 5 at time 15 and
// stays; at 15.01 it is gone.
TEST_F(TrailRendererTest, SamplesExpireStrictlyAfterTheirLifetime)
{
    TrailRenderer* trail = NewTrail();
    trail->UpdateTrail(10.0f); // moved after Reset: the first sample
    ASSERT_EQ(trail->GetSampleCount(), 1);
    trail->UpdateTrail(15.0f);
    EXPECT_EQ(trail->GetSampleCount(), 1);
    trail->UpdateTrail(15.01f);
    EXPECT_EQ(trail->GetSampleCount(), 0);
}

// Relies on the default minimum distance: a step to x = 0.1 leaves the count at 1, and reaching
// 0.25 adds the second sample.
TEST_F(TrailRendererTest, SamplesNeedMoreThanTheMinimumDistance)
{
    TrailRenderer* trail = NewTrail();
    trail->UpdateTrail(0.0f);
    ASSERT_EQ(trail->GetSampleCount(), 1);
    MoveTo(trail, Vector3f(0.1f, 0, 0));
    trail->UpdateTrail(0.1f);
    EXPECT_EQ(trail->GetSampleCount(), 1);
    MoveTo(trail, Vector3f(0.25f, 0, 0));
    trail->UpdateTrail(0.2f);
    EXPECT_EQ(trail->GetSampleCount(), 2);
    // Standing still adds nothing.
    trail->UpdateTrail(0.3f);
    EXPECT_EQ(trail->GetSampleCount(), 2);
}

TEST_F(TrailRendererTest, TheRingGrowsOnlyWhenEverySlotIsAlive)
{
    TrailRenderer* trail = NewTrail();
    trail->UpdateTrail(0.0f);
    EXPECT_EQ(trail->GetRingSize(), 1);
    for (int i = 1; i <= 2; ++i)
    {
        MoveTo(trail, Vector3f(float(i), 0, 0));
        trail->UpdateTrail(float(i) * 0.1f);
    }
    EXPECT_EQ(trail->GetRingSize(), 3);
    EXPECT_EQ(trail->GetRingCapacity(), 4u);
    // Index 0 is the newest sample and the highest index the oldest.
    EXPECT_EQ(trail->GetSample(0).position, Vector3f(2, 0, 0));
    EXPECT_EQ(trail->GetSample(2).position, Vector3f(0, 0, 0));
    // Once the oldest expired, a new sample reuses its slot.
    trail->SetTime(1.0f);
    // The samples date from 0, 0.1 and 0.2. At 1.05 their ages are 1.05, 0.95 and 0.85, so a
    // lifetime of 1 drops just the first.
    trail->UpdateTrail(1.05f);
    EXPECT_EQ(trail->GetSampleCount(), 2);
    MoveTo(trail, Vector3f(3, 0, 0));
    trail->UpdateTrail(1.06f);
    EXPECT_EQ(trail->GetRingSize(), 3);
    EXPECT_EQ(trail->GetSampleCount(), 3);
    EXPECT_EQ(trail->GetSample(0).position, Vector3f(3, 0, 0));
    EXPECT_EQ(trail->GetSample(2).position, Vector3f(1, 0, 0));
}

// The move comes before the first update, so the one sample lies at x = 100 and the reach back to
// zero cannot come from a sample. In x the box runs from 50.25 - 50.25 = 0 to 100.5, half a unit
// beyond the trail.
TEST_F(TrailRendererTest, BoundsReachBackToTheOrigin)
{
    TrailRenderer* trail = NewTrail();
    MoveTo(trail, Vector3f(100, 50, 0));
    trail->UpdateTrail(0.0f);
    AABB bounds;
    trail->GetWorldAABB(bounds);
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 50.25f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 50.25f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, 25.25f);
}

TEST_F(TrailRendererTest, AMovingTrailDrawsARibbonAndReusesItForTheSameView)
{
    TrailRenderer* trail = NewTrail();
    trail->SetWidths(1.0f, 0.0f);
    trail->UpdateTrail(0.0f);
    for (int i = 1; i <= 3; ++i)
    {
        MoveTo(trail, Vector3f(float(i), 0, 5));
        trail->UpdateTrail(float(i) * 0.1f);
    }
    ASSERT_EQ(trail->GetSampleCount(), 4);
    VertexChannelBindings pass = TrailPass();
    m_Device.ClearDraws();
    trail->Render(0, &pass);
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    const RecordingGfxDevice::Draw& draw = m_Device.Draws()[0];
    ASSERT_EQ(draw.ranges.size(), 1u);
    EXPECT_EQ(draw.ranges[0].vertexCount, 8u); // 2 x the sample count
    EXPECT_EQ(draw.streams[0].stride, 24u);
    // A copy of the handle, so the later renders cannot change what they are compared with.
    const DynamicVBOChunkHandle first = trail->GetChunk();

    // The same view again: the strip is not rebuilt.
    trail->Render(0, &pass);
    EXPECT_EQ(trail->GetChunk().id, first.id);
    // Another view: rebuilt into a new chunk.
    g_ViewKey = 2.0f;
    trail->Render(0, &pass);
    EXPECT_NE(trail->GetChunk().id, first.id);
    // Reusing the strip saves the rebuild but not the draw: three renders give three draws from
    // two chunks.
    EXPECT_EQ(m_Device.Draws().size(), 3u);
}

TEST_F(TrailRendererTest, ATrailThatDoesNotMoveDrawsNothing)
{
    TrailRenderer* trail = NewTrail();
    trail->UpdateTrail(0.0f);
    trail->UpdateTrail(0.5f);
    EXPECT_EQ(trail->GetSampleCount(), 1);
    VertexChannelBindings pass = TrailPass();
    m_Device.ClearDraws();
    // A single sample spans no length, so there is no ribbon to submit.
    trail->Render(0, &pass);
    EXPECT_TRUE(m_Device.Draws().empty());
}

TEST_F(TrailRendererTest, TrailsBuiltTogetherShareAChunkAndDrawInOneCall)
{
    TrailRenderer* trails[2] = {NewTrail(), NewTrail()};
    for (int t = 0; t < 2; ++t)
    {
        trails[t]->UpdateTrail(0.0f);
        // Trail 0 moves once and trail 1 twice, giving 2 and 3 samples, so the two ranges can be
        // told apart by length.
        for (int i = 1; i <= t + 1; ++i)
        {
            MoveTo(trails[t], Vector3f(float(i), float(t), 5));
            trails[t]->UpdateTrail(float(i) * 0.1f);
        }
    }
    BaseRenderer* visible[2] = {trails[0], trails[1]};
    TrailRenderer::BuildVisibleTrailGeometry(visible, 2, nullptr);
    // The byte offset checked next can be compared with trail 0's size only if both strips lie in
    // the same chunk.
    ASSERT_EQ(trails[0]->GetChunk().id, trails[1]->GetChunk().id);
    // Trail 0 holds 2 samples: 3 positions, 6 vertices of 24 bytes built.
    EXPECT_EQ(trails[1]->GetChunkByteOffset(), 6u * 24u);

    RenderBatchEntry entries[2];
    entries[0].renderer = trails[0];
    entries[1].renderer = trails[1];
    RenderBatch batch;
    // The batch points at the local array, which must therefore outlive the RenderMultiple call.
    batch.entries = entries;
    batch.count = 2;
    VertexChannelBindings pass = TrailPass();
    m_Device.ClearDraws();
    trails[0]->RenderMultiple(batch, &pass);
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    const RecordingGfxDevice::Draw& draw = m_Device.Draws()[0];
    ASSERT_EQ(draw.ranges.size(), 2u);
    EXPECT_EQ(draw.ranges[0].firstVertex, 0u);
    EXPECT_EQ(draw.ranges[0].vertexCount, 4u);
    // Trail 1 starts at 144 / 24 = vertex 6 although trail 0 draws just 4, because the strip is
    // placed after the vertices built, not after those drawn.
    EXPECT_EQ(draw.ranges[1].firstVertex, 6u);
    EXPECT_EQ(draw.ranges[1].vertexCount, 6u);
}

// Covers both sides of the rule: a trail that has run out of samples goes only if it once held at
// least two. Otherwise a trail that has not yet moved would vanish.
TEST_F(TrailRendererTest, AnAutodestructingTrailGoesOnceItHasDiedOut)
{
    ASSERT_TRUE(IsPlayModeActive());
    auto* delayed =
        dynamic_object_cast<DelayedCallManager>(CreateObjectOfClass(DelayedCallManager::kClassID));
    // The manager must be in the table before the trails update, since the removal is carried out
    // by its Update call below.
    SetManagerPtrInTable(kManagerDelayedCallManager, delayed);
    struct Case
    {
        const char* name;
        int moves; // samples beyond the first
        bool destroyed;
    };
    const Case cases[] = {
        {"never held two samples", 0, false},
        {"held two, now none", 1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TrailRenderer* trail = NewTrail();
        trail->SetTime(1.0f);
        trail->SetAutodestruct(true);
        trail->UpdateTrail(0.0f);
        for (int i = 1; i <= c.moves; ++i)
        {
            MoveTo(trail, Vector3f(float(i), 0, 0));
            trail->UpdateTrail(float(i) * 0.1f);
        }
        // Taken while the object surely exists; afterwards the number can still be looked up,
        // whereas the pointer may be dead.
        const int32_t id = trail->GetGameObject().GetInstanceID();
        trail->UpdateTrail(5.0f); // every sample expired
        EXPECT_EQ(trail->GetSampleCount(), 0);
        // Destruction is deferred to this call, which is why the trail can still be asked for its
        // sample count just above.
        delayed->Update(kDelayedCallAfterUpdate);
        EXPECT_EQ(FindLiveObjectByInstanceID(id) == nullptr, c.destroyed);
        // NewTrail appended this object last, so popping the back removes exactly the one already
        // destroyed.
        if (c.destroyed)
            m_Objects.pop_back();
    }
    // Cleared before the manager is destroyed, so the table never holds a dangling pointer.
    SetManagerPtrInTable(kManagerDelayedCallManager, nullptr);
    DestroyObjectUnchecked(delayed);
}

namespace
{
// Searches direct children only and returns the first match. With no match it returns a default
// iterator, which tests false, so callers can assert on the result.
TypeTreeIterator ChildNamed(const TypeTreeIterator& parent, const char* name)
{
    for (TypeTreeIterator child = parent.FirstChild(); child; child = child.NextSibling())
        if (std::strcmp(child.GetFieldName(), name) == 0)
            return child;
    return TypeTreeIterator();
}
} // namespace

TEST_F(TrailRendererTest, StoredFormNamesTheFiveColourKeysAndRoundTrips)
{
    TrailRenderer* trail = NewTrail();
    TypeTree tree;
    GenerateTypeTree(*trail, tree, 0);
    TypeTreeIterator colors = ChildNamed(tree.Root(), "m_Colors");
    ASSERT_TRUE(colors);
    EXPECT_STREQ(colors.GetTypeName(), "Gradient");
    for (int k = 0; k < 5; ++k)
    {
        // The keys are stored as five separately named fields, m_Color[0] to m_Color[4], with the
        // index as part of the name.
        const std::string name = "m_Color[" + std::to_string(k) + "]";
        TypeTreeIterator key = ChildNamed(colors, name.c_str());
        ASSERT_TRUE(key) << name;
        EXPECT_STREQ(key.GetTypeName(), "ColorRGBA");
        EXPECT_EQ(key.GetNode().m_Version, 2);
        TypeTreeIterator rgba = ChildNamed(key, "rgba");
        ASSERT_TRUE(rgba);
        EXPECT_STREQ(rgba.GetTypeName(), "unsigned int");
    }
    EXPECT_EQ(tree.Root().GetNode().m_Version, 1);

    trail->SetTime(2.5f);
    trail->SetWidths(0.5f, 0.25f);
    trail->SetMinVertexDistance(0.3f);
    trail->SetAutodestruct(true);
    StoredBytes bytes = WriteStoredBytes(*trail);
    // The copy starts from the defaults, with a time of 5, so reading back 2.5 shows that the
    // value came from the stored bytes.
    TrailRenderer* copy = NewTrail();
    ASSERT_TRUE(ReadStoredBytes(*copy, bytes));
    EXPECT_EQ(copy->GetTime(), 2.5f);
    EXPECT_EQ(copy->GetColors().keys[4].ToUInt32(), 0x00FFFFFFu);
    // Writing the copy again also covers the widths, the minimum distance and the autodestruct
    // flag, which have no check of their own here.
    EXPECT_EQ(WriteStoredBytes(*copy), bytes);
    // Cut short: the reader notices.
    bytes.resize(bytes.size() - 3);
    EXPECT_FALSE(ReadStoredBytes(*copy, bytes));
}
