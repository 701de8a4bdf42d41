#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/system/Checksums.h"
#include "runtime/graphics/renderers/BlendshapePropertyBinding.h"
#include "runtime/graphics/renderers/SkinnedMeshRenderer.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/AnimationBindingRegistry.h"
#include "tests/graphics/renderers/SkinnedStripFixture.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/ScopedJobQueue.h"
#include "tests/support/StoredBytes.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace
{
// Skinned renderers on game objects, over meshes the tests build, drawn on the
// recording device.
class SkinnedMeshRendererTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Game objects go first, so the renderers are gone before the meshes they point at. The
        // device members are still alive here, since they end with the fixture after TearDown.
        for (GameObject* gameObject : m_Objects)
            DestroyGameObjectHierarchy(*gameObject);
        for (Mesh* mesh : m_Meshes)
            DestroyObjectUnchecked(mesh);
    }

    GameObject* NewObject(const char* name, Transform* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        // Only roots are recorded. A child is destroyed with its parent's hierarchy, so listing it
        // too would destroy it twice.
        if (parent != nullptr)
            gameObject->FindTransform()->SetParent(parent);
        else
            m_Objects.push_back(gameObject);
        return gameObject;
    }

    SkinnedMeshRenderer* NewRenderer(GameObject* gameObject = nullptr)
    {
        if (gameObject == nullptr)
            gameObject = NewObject("skinned");
        EngineString error;
        auto* renderer = static_cast<SkinnedMeshRenderer*>(
            AddComponentOfClass(*gameObject, SkinnedMeshRenderer::kClassID, nullptr, error));
        // Every renderer the tests get has been through Reset once, which the test of the defaults
        // relies on for its starting state.
        renderer->Reset();
        return renderer;
    }

    Mesh* NewMesh()
    {
        Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID));
        m_Meshes.push_back(mesh);
        return mesh;
    }

    // A mesh with the given number of blend-shape channels and no geometry to speak of.
    Mesh* ChannelMesh(int channels)
    {
        Mesh* mesh = NewMesh();
        const Vector3f corners[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        mesh->SetVertices(corners, 3);
        const uint32_t triangle[3] = {0, 1, 2};
        mesh->SetTriangles(triangle, 3, 0);
        // Filled in place: the channels' names must not be moved byte-wise.
        mesh->GetBlendShapes().channels.resize_initialized(uint64_t(channels));
        for (int i = 0; i < channels; ++i)
        {
            MeshBlendShapeChannel& channel = mesh->GetBlendShapes().channels[uint64_t(i)];
            // Channel 0 is "Blink", channel 1 is "Smile" and the later ones carry their index,
            // such as "Extra3". The curve tests look channels up by these names.
            channel.name = i == 1 ? "Smile" : i == 0 ? "Blink" : ("Extra" + std::to_string(i)).c_str();
            // The CRC-32 of the name's bytes. Blend-shape curves are matched against this hash, so
            // it has to be kept in step with the name.
            channel.nameHash =
                CRC32Finalize(CRC32Update(CRC32Init(), channel.name.data(), channel.name.size()));
        }
        return mesh;
    }

    // The two-bone strip with its bones under the renderer's object: bone 1 a
    // child of bone 0, one unit along x.
    SkinnedMeshRenderer* StripRenderer(Transform** bones)
    {
        GameObject* root = NewObject("strip");
        bones[0] = NewObject("bone0", root->FindTransform())->FindTransform();
        bones[1] = NewObject("bone1", bones[0])->FindTransform();
        bones[1]->SetLocalPosition(Vector3f(1, 0, 0));
        Mesh* mesh = NewMesh();
        BuildSkinnedStrip(*mesh);
        SkinnedMeshRenderer* renderer = NewRenderer(root);
        renderer->SetMesh(mesh);
        // The position in this list is the bone index used by the mesh's influences and bind
        // poses, so bone 0 must come first.
        dynamic_array<PPtr<Transform>> list(kMemTempAlloc);
        list.push_back(PPtr<Transform>(bones[0]));
        list.push_back(PPtr<Transform>(bones[1]));
        renderer->SetBones(list);
        renderer->SetQuality(2);
        return renderer;
    }

    // Returns the recorded contents of a buffer as floats. Call FinishPendingSkin first if a
    // skinning job is outstanding, or the bytes may not be written yet.
    static std::vector<float> BufferFloats(const VertexBuffer* buffer)
    {
        const std::vector<uint8_t>& bytes = RecordingGfxDevice::Memory(buffer).bytes;
        std::vector<float> out(bytes.size() / 4);
        std::memcpy(out.data(), bytes.data(), out.size() * 4);
        return out;
    }

    ScopedGraphicsCaps m_Caps;
    RecordingGfxDevice m_Device;
    // Holds the address of m_Device, so it is declared after it and therefore destroyed before it.
    ScopedCurrentGfxDevice m_Current{&m_Device};
    std::vector<GameObject*> m_Objects;
    std::vector<Mesh*> m_Meshes;
};
} // namespace

TEST_F(SkinnedMeshRendererTest, ConstructionAndResetGiveTheDefaults)
{
    SkinnedMeshRenderer* renderer = NewRenderer();
    EXPECT_EQ(renderer->GetRendererType(), kRendererSkinnedMesh);
    EXPECT_EQ(renderer->GetQuality(), 0);
    EXPECT_FALSE(renderer->GetUpdateWhenOffscreen());
    EXPECT_TRUE(renderer->IsStoredBoundsDirty());
    // Setting bounds clears the dirty mark that a new renderer starts with. The Reset below zeroes
    // the bounds without marking them again, so the renderer ends with zero bounds that count as
    // valid.
    renderer->SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    renderer->SetQuality(4);
    renderer->Reset();
    EXPECT_EQ(renderer->GetQuality(), 0);
    EXPECT_EQ(renderer->GetStoredBounds(), AABB::zero);
    EXPECT_FALSE(renderer->IsStoredBoundsDirty()) << "reset leaves the dirty mark alone";
}

TEST_F(SkinnedMeshRendererTest, WeightsGrowToTheChannelCountAndRefuseIndicesPastIt)
{
    SkinnedMeshRenderer* renderer = NewRenderer();
    renderer->SetMesh(ChannelMesh(4));
    ReportCapture log;
    // The list is empty before this call. It grows to the mesh's four channels and not just to
    // index 2, with the other weights at 0.
    renderer->SetBlendShapeWeight(2, 50.0f);
    // A reference to the renderer's own list, so the size check at the end sees the state after
    // the refused write.
    const dynamic_array<float>& weights = renderer->GetBlendShapeWeights();
    EXPECT_EQ(std::vector<float>(weights.begin(), weights.end()), (std::vector<float>{0, 0, 50, 0}));
    EXPECT_EQ(renderer->GetBlendShapeWeight(3), 0.0f);
    // Reading past the end gives 0, unlike writing past it, which is reported.
    EXPECT_EQ(renderer->GetBlendShapeWeight(9), 0.0f);
    // Index 4 is one past the last of four channels. The write is dropped and the list keeps its
    // size.
    renderer->SetBlendShapeWeight(4, 1.0f);
    EXPECT_EQ(log.CountContaining("Array index (4) is out of bounds (size=4)"), 1);
    EXPECT_EQ(weights.size(), 4u);
}

TEST_F(SkinnedMeshRendererTest, TrailingNearZeroWeightsAreNotActive)
{
    // The active count is the position of the last weight that matters plus one, so zeros in
    // between still count. In the first case 0.0001 is too small and 30 at index 2 is the last
    // active weight, which gives 3. In the third a single 0.5 at index 0 gives 1.
    struct Case
    {
        std::vector<float> weights;
        int channels;
        int active;
    } cases[] = {
        {{0, 0.00005f, 30, 0.0001f}, 4, 3},
        {{0, 0.00005f, 0.0001f}, 4, 0},
        {{0.5f, 0, 0, 0}, 4, 1},
        {{0, 0, 0, 7}, 3, 0}, // only the first min(weights, channels) count
        {{}, 4, 0},
    };
    for (const Case& c : cases)
    {
        SkinnedMeshRenderer* renderer = NewRenderer();
        renderer->SetMesh(ChannelMesh(c.channels));
        // Weights past the channel count are not set, since the renderer would refuse them with a
        // report. In the fourth case the 7 at index 3 is skipped this way and the count is 0.
        for (size_t i = 0; i < c.weights.size() && int(i) < c.channels; ++i)
            renderer->SetBlendShapeWeight(uint32_t(i), c.weights[i]);
        EXPECT_EQ(renderer->GetActiveBlendShapeCount(), c.active) << c.weights.size() << " weights";
    }
}

TEST_F(SkinnedMeshRendererTest, StoredFormRoundTripsAndMendsAnUnknownQuality)
{
    SkinnedMeshRenderer* renderer = NewRenderer();
    Mesh* mesh = ChannelMesh(2);
    renderer->SetMesh(mesh);
    renderer->SetBlendShapeWeight(1, 25.0f);
    renderer->SetUpdateWhenOffscreen(true);
    renderer->SetLocalBounds(AABB(Vector3f(1, 2, 3), Vector3f(0.5f, 0.5f, 0.5f)));
    // 0, 1, 2 and 4 survive the round trip; 3, -1 and 8 are not known qualities and come back as
    // 0.
    for (int quality : {0, 1, 2, 4, 3, -1, 8})
    {
        SCOPED_TRACE(quality);
        renderer->SetQuality(quality);
        StoredBytes bytes = WriteStoredBytes(*renderer);
        // A new renderer for each value, so nothing read in an earlier round can make a later one
        // pass.
        SkinnedMeshRenderer* copy = NewRenderer();
        ASSERT_TRUE(ReadStoredBytes(*copy, bytes));
        EXPECT_EQ(copy->GetQuality(), quality == 3 || quality == -1 || quality == 8 ? 0 : quality);
        EXPECT_TRUE(copy->GetUpdateWhenOffscreen());
        EXPECT_EQ(copy->GetMesh(), mesh);
        EXPECT_EQ(copy->GetStoredBounds(), renderer->GetStoredBounds());
        // A new renderer starts with dirty bounds, so reading has to clear the mark. Otherwise the
        // stored box would be recomputed on first use.
        EXPECT_FALSE(copy->IsStoredBoundsDirty());
        ASSERT_EQ(copy->GetBlendShapeWeights().size(), 2u);
        EXPECT_EQ(copy->GetBlendShapeWeights()[1], 25.0f);
    }
}

TEST_F(SkinnedMeshRendererTest, OnlyRenderersThatFollowTheirBonesStayOnThePendingList)
{
    SkinnedMeshRenderer* plain = NewRenderer();
    SkinnedMeshRenderer* offscreen = NewRenderer();
    offscreen->SetUpdateWhenOffscreen(true);
    SkinnedMeshRenderer* rooted = NewRenderer();
    rooted->SetRootBone(PPtr<Transform>(NewObject("root")->FindTransform()));
    // All three are put on the pending list by hand, so the updates below show which of them
    // remain there.
    for (SkinnedMeshRenderer* renderer : {plain, offscreen, rooted})
        renderer->SetPendingSceneUpdate(true);
    ProcessPendingRendererUpdates(true);
    EXPECT_FALSE(plain->IsPendingSceneUpdate());
    // After one update a renderer that follows its bones may be on the pending list or among the
    // deferred ones, so either is accepted. After the second update it has to be on the list
    // itself.
    EXPECT_TRUE(offscreen->IsPendingSceneUpdate() || GetDeferredRendererCount() > 0);
    ProcessPendingRendererUpdates(true);
    EXPECT_FALSE(plain->IsPendingSceneUpdate());
    EXPECT_TRUE(offscreen->IsPendingSceneUpdate());
    EXPECT_TRUE(rooted->IsPendingSceneUpdate());
}

TEST_F(SkinnedMeshRendererTest, VisibleListHoldsVisibleEnabledRenderersInTheOrderTheyWereSeen)
{
    // The visible list is shared by all skinned renderers of the process, so the checks are
    // relative to this count.
    const int before = SkinnedMeshRenderer::GetVisibleSkinnedCount();
    SkinnedMeshRenderer* first = NewRenderer();
    SkinnedMeshRenderer* second = NewRenderer();
    second->BecameVisible();
    first->BecameVisible();
    EXPECT_TRUE(first->NeedsSkin());
    EXPECT_EQ(SkinnedMeshRenderer::GetVisibleSkinnedCount(), before + 2);
    dynamic_array<SkinnedMeshRenderer*> order(kMemTempAlloc);
    SkinnedMeshRenderer::UpdateAllSkinning(0, &order); // nothing has cloth: nothing prepared
    EXPECT_TRUE(order.empty());

    first->SetEnabled(false);
    // The two renderers leave by different routes: the disabled one when its scene registration is
    // updated, the other as soon as it becomes invisible.
    first->UpdateSceneRegistration();
    EXPECT_FALSE(first->IsInVisibleSkinnedList());
    second->BecameInvisible();
    EXPECT_FALSE(second->IsInVisibleSkinnedList());
    EXPECT_EQ(SkinnedMeshRenderer::GetVisibleSkinnedCount(), before);
}

TEST_F(SkinnedMeshRendererTest, TheFramesSkinningBendsTheStripIntoItsOwnBuffer)
{
    Transform* bones[2];
    SkinnedMeshRenderer* renderer = StripRenderer(bones);
    // A quarter turn of bone 1 about z, the pose that ExpectBentStrip looks for.
    bones[1]->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI / 2)));
    renderer->BecameVisible();
    dynamic_array<SkinnedMeshRenderer*> prepared(kMemTempAlloc);
    // Pass 1 takes the renderers without cloth and pass 0 those with cloth.
    SkinnedMeshRenderer::UpdateAllSkinning(1, &prepared);
    ASSERT_EQ(prepared.size(), 1u);
    // The need for skinning is cleared when the work is scheduled, not when it is done. The
    // non-zero handle stands for the outstanding job, which FinishPendingSkin completes and resets
    // to 0.
    EXPECT_FALSE(renderer->NeedsSkin());
    EXPECT_NE(renderer->GetPendingSkinHandle(), 0u);
    renderer->FinishPendingSkin();
    EXPECT_EQ(renderer->GetPendingSkinHandle(), 0u);
    ASSERT_NE(renderer->GetSkinnedVertexBuffer(), nullptr);
    ExpectBentStrip(BufferFloats(renderer->GetSkinnedVertexBuffer()), 1e-5f);
}

TEST_F(SkinnedMeshRendererTest, DrawingSkinsAMissedRendererAndDrawsItsBufferAsTheFirstStream)
{
    Transform* bones[2];
    SkinnedMeshRenderer* renderer = StripRenderer(bones);
    bones[1]->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI / 2)));
    m_Device.SetKeepDraws(true);
    VertexChannelBindings channels;
    channels.Bind(kVertexChannelPosition, kVertexChannelPosition);
    channels.Bind(kVertexChannelNormal, kVertexChannelNormal);
    // The renderer was neither made visible nor prepared by UpdateAllSkinning, so the draw has to
    // do the skinning itself.
    renderer->Render(0, &channels);
    ASSERT_EQ(m_Device.Draws().size(), 1u);
    const RecordingGfxDevice::Draw& draw = m_Device.Draws()[0];
    ASSERT_FALSE(draw.streams.empty());
    EXPECT_EQ(draw.streams[0].buffer, renderer->GetSkinnedVertexBuffer());
    std::vector<float> drawn(draw.streamBytes[0].size() / 4);
    // Compares the bytes recorded with the draw and not the buffer's current contents, so the
    // skinning must have been finished by the time of the draw.
    std::memcpy(drawn.data(), draw.streamBytes[0].data(), drawn.size() * 4);
    ExpectBentStrip(drawn, 1e-5f);
    EXPECT_EQ(renderer->GetPendingSkinHandle(), 0u) << "the draw completes the job";
}

TEST_F(SkinnedMeshRendererTest, InfluencesPastTheBindPosesAreReportedAndNotDrawn)
{
    Transform* bones[2];
    SkinnedMeshRenderer* renderer = StripRenderer(bones);
    Mesh* mesh = renderer->GetMesh();
    Matrix4x4f one = Matrix4x4f::identity;
    // Replaces the strip's bind poses by a single one, so influences that refer to bone 1 have no
    // matrix. Preparation must refuse the mesh before such an index is used.
    mesh->SetBindposes(&one, 1); // the strip's influences use bone 1
    ReportCapture log;
    // A null result means that there is nothing to skin. The report is counted before Render,
    // which may prepare the renderer again.
    EXPECT_EQ(renderer->PrepareSkin(SkinnedMeshRenderer::kSkinAllowGPU, nullptr), nullptr);
    EXPECT_EQ(log.CountContaining("Bone influences do not match bones."), 1);
    m_Device.SetKeepDraws(true);
    // The mesh is left out altogether and not drawn in its unskinned form.
    renderer->Render(0, nullptr);
    EXPECT_TRUE(m_Device.Draws().empty());
}

TEST_F(SkinnedMeshRendererTest, WithoutBonesTheStripIsCopiedAndMismatchedHashesAreReported)
{
    Transform* bones[2];
    SkinnedMeshRenderer* renderer = StripRenderer(bones);
    // An empty list takes the two transforms away again. Skinning still succeeds, but it reports
    // the mismatch with the bind poses and copies the vertices.
    renderer->SetBones(dynamic_array<PPtr<Transform>>(kMemTempAlloc));
    ReportCapture log;
    ASSERT_TRUE(renderer->SkinNow());
    renderer->FinishPendingSkin();
    EXPECT_EQ(log.CountContaining("Bones do not match bindpose."), 1);
    std::vector<float> copied = BufferFloats(renderer->GetSkinnedVertexBuffer());
    const VertexData& source = renderer->GetMesh()->GetVertexData();
    // The sizes are asserted first because the memcmp below reads as many bytes from the source as
    // the copy holds.
    ASSERT_EQ(copied.size() * 4, size_t(source.GetVertexCount()) * source.GetStream(0).stride);
    EXPECT_EQ(std::memcmp(copied.data(), source.GetDataPtr(), copied.size() * 4), 0);
}

TEST_F(SkinnedMeshRendererTest, BoundsFollowTheBonesOnlyWhenUpdatedOffscreen)
{
    Transform* bones[2];
    SkinnedMeshRenderer* renderer = StripRenderer(bones);
    // The first request computes the bounds and clears the dirty mark. The unbent strip reaches
    // from x = 0 to x = 2.
    AABB first = renderer->GetLocalBounds();
    EXPECT_FALSE(renderer->IsStoredBoundsDirty());
    EXPECT_NEAR(first.GetMax().x, 2.0f, 1e-5f);
    EXPECT_NEAR(first.GetMin().x, 0.0f, 1e-5f);

    bones[1]->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI / 2)));
    renderer->OnTransformChanged();
    EXPECT_EQ(renderer->GetLocalBounds(), first) << "computed once while dirty";

    // With this set, a transform change makes the bounds follow the bones. Bone 1 sits at x = 1,
    // so the point (2, 0) turns to (1, 1), which gives the maximum y of 1.
    renderer->SetUpdateWhenOffscreen(true);
    renderer->OnTransformChanged();
    AABB bent = renderer->GetLocalBounds();
    EXPECT_NEAR(bent.GetMax().y, 1.0f, 1e-5f);
    EXPECT_NEAR(bent.GetMax().x, 1.1f, 1e-5f);

    renderer->SetUpdateWhenOffscreen(false);
    // With the offscreen update off again, bounds set by hand are returned as they are, whatever
    // the bones do.
    renderer->SetLocalBounds(AABB(Vector3f(5, 5, 5), Vector3f(1, 1, 1)));
    EXPECT_EQ(renderer->GetLocalBounds(), AABB(Vector3f(5, 5, 5), Vector3f(1, 1, 1)));
}

TEST_F(SkinnedMeshRendererTest, SkinnedMeshesDrawWithTheRootsPositionAndRotationOnly)
{
    Transform* bones[2];
    SkinnedMeshRenderer* renderer = StripRenderer(bones);
    Transform* root = renderer->GetGameObject().FindTransform();
    root->SetLocalScale(Vector3f(2, 2, 2));
    root->SetLocalPosition(Vector3f(3, 0, 0));
    renderer->SetQuality(1);
    renderer->OnTransformChanged();
    renderer->RefreshTransformInfoIfDirty();
    EXPECT_EQ(renderer->GetTransformType(), 0);
    // The root's scale of 2 is left out, so the diagonal stays 1, while its position of 3 along x
    // arrives in the last column.
    EXPECT_EQ(renderer->GetWorldMatrix().Get(0, 0), 1.0f);
    EXPECT_EQ(renderer->GetWorldMatrix().Get(0, 3), 3.0f);
    // At this quality the transform type changes to non-uniform scale, although the root's own
    // scale is uniform.
    renderer->SetQuality(2);
    renderer->OnTransformChanged();
    renderer->RefreshTransformInfoIfDirty();
    EXPECT_EQ(renderer->GetTransformType(), kNonUniformScaleTransformType) << "renormalises normals";
}

TEST_F(SkinnedMeshRendererTest, BlendShapeCurvesBindToChannelsByTheHashOfTheirName)
{
    BlendshapePropertyBinding binding;
    SkinnedMeshRenderer* renderer = NewRenderer();
    renderer->SetMesh(ChannelMesh(4));
    AnimationBindingRecord record;
    // The prefix is case-sensitive: "BlendShape." is refused where "blendShape." is accepted.
    EXPECT_FALSE(binding.GenerateBinding("BlendShape.Smile", false, record));
    EXPECT_FALSE(binding.GenerateBinding("blendShape.Smile", true, record)) << "object-reference curve";
    ASSERT_TRUE(binding.GenerateBinding("blendShape.Smile", false, record));
    BoundAnimationValue bound;
    EXPECT_EQ(binding.BindValue(*renderer, record, bound), 100002);
    // The record carries the name's hash, and BindValue turns it into a channel index. "Smile" is
    // channel 1, so later reads and writes go to weight 1.
    EXPECT_EQ(bound.value, 1u);
    binding.SetFloatValue(bound, 40.0f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(1), 40.0f);
    EXPECT_EQ(binding.GetFloatValue(bound), 40.0f);
    // Generating a binding does not look at a renderer, so an unknown name passes here. It fails
    // in BindValue, which returns -1 because no channel has that hash.
    ASSERT_TRUE(binding.GenerateBinding("blendShape.Frown", false, record));
    EXPECT_EQ(binding.BindValue(*renderer, record, bound), -1);

    EXPECT_EQ(BlendshapePropertyBinding::CurveAttributeToSerializedPath(2),
              "m_BlendShapeWeights.Array.data[2]");
    EXPECT_EQ(BlendshapePropertyBinding::SerializedPropertyPathToCurveAttribute(
                  *renderer, "m_BlendShapeWeights.Array.data[3]"),
              "blendShape.Extra3");
    // Index 4 is one past the last of the mesh's four channels.
    EXPECT_EQ(BlendshapePropertyBinding::SerializedPropertyPathToCurveAttribute(
                  *renderer, "m_BlendShapeWeights.Array.data[4]"),
              "");
    EXPECT_EQ(BlendshapePropertyBinding::SerializedPropertyPathToCurveAttribute(*renderer, "m_Materials"),
              "");
}

namespace
{
// Stands for the physics module's cloth: keeps what it is handed.
class RecordingCloth : public SkinnedMeshCloth
{
public:
    void SetSkinnedVertices(const void* vertices, const void* normals, const void*, int stride,
                            bool writeBack) override
    {
        // Takes a copy of the vertices, so the test can look at them after the call whatever
        // becomes of the caller's memory. The size assumes that the mesh is the strip.
        received.assign(static_cast<const uint8_t*>(vertices),
                        static_cast<const uint8_t*>(vertices) + size_t(stride) * kSkinnedStripVertexCount);
        hadNormals = normals != nullptr;
        lastWriteBack = writeBack;
        ++calls;
    }
    // A fixed box that the strip's own bounds would not give, so the test can recognise it when it
    // turns up as the renderer's stored bounds.
    AABB GetWorldBounds() const override { return AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1)); }

    std::vector<uint8_t> received;
    bool hadNormals = false;
    bool lastWriteBack = false;
    int calls = 0;
};
} // namespace

TEST_F(SkinnedMeshRendererTest, ClothRenderersAreSkinnedOnlyByTheClothPass)
{
    Transform* bones[2];
    SkinnedMeshRenderer* renderer = StripRenderer(bones);
    bones[1]->SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI / 2)));
    RecordingCloth cloth;
    renderer->SetCloth(&cloth);
    renderer->BecameVisible();
    dynamic_array<SkinnedMeshRenderer*> prepared(kMemTempAlloc);
    // The ordinary pass must leave a cloth renderer alone, although it is visible and needs
    // skinning.
    SkinnedMeshRenderer::UpdateAllSkinning(1, &prepared);
    EXPECT_TRUE(prepared.empty());
    SkinnedMeshRenderer::UpdateAllSkinning(0, &prepared);
    ASSERT_EQ(prepared.size(), 1u);
    // Checked right after the pass without finishing any job: the cloth must have its vertices by
    // the time UpdateAllSkinning returns.
    ASSERT_EQ(cloth.calls, 1);
    EXPECT_TRUE(cloth.hadNormals);
    EXPECT_FALSE(cloth.lastWriteBack);
    std::vector<float> handed(cloth.received.size() / 4);
    std::memcpy(handed.data(), cloth.received.data(), handed.size() * 4);
    ExpectBentStrip(handed, 1e-5f);

    ASSERT_TRUE(renderer->SkinNow()); // gives the renderer its buffer
    renderer->FinishPendingSkin();
    // Also takes the renderer's bounds from the cloth. Its box is in world space, and since the
    // strip's object sits at the origin the stored local bounds must equal it.
    SkinnedMeshRenderer::UploadClothVertices(prepared);
    ExpectBentStrip(BufferFloats(renderer->GetSkinnedVertexBuffer()), 1e-5f);
    EXPECT_FALSE(renderer->IsStoredBoundsDirty());
    EXPECT_EQ(renderer->GetStoredBounds(), AABB(Vector3f(0, 1, 0), Vector3f(1, 1, 1)));
    // The cloth is a local that ends before TearDown destroys the renderer, so the renderer has to
    // let go of its pointer here.
    renderer->SetCloth(nullptr);
}

// ---- bones from an animator's skeleton

namespace
{
// Stands for an animator that animates no transforms: its skeleton is a list
// of nodes named by hash, its pose one world matrix a node, written by its
// own job behind its fence.
class AnimatorStandIn : public Behaviour
{
    DECLARE_OBJECT_CLASS(AnimatorStandIn, Behaviour, 95)
public:
    AnimatorStandIn(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

    // A node's position in this list is its index, which is also its index in pose. Both lists
    // have to keep the same order.
    std::vector<uint32_t> nodeHashes;
    std::vector<Matrix4x4f> pose;
    std::vector<Matrix4x4f> nextPose; // what the animator's job writes into pose
    // Handed out by address, so the renderer can wait for the animator's job and also put its own
    // job behind the same fence.
    JobHandle fence;
};

// The same CRC-32 as for blend-shape names, used here for node names and for paths such as
// "body/strip".
uint32_t NameHash(const std::string& name)
{
    return CRC32Finalize(CRC32Update(CRC32Init(), name.data(), name.size()));
}

// The skin-matrix job of the fake module: the node matrices relative to the
// root node, with the bind poses when the record carries the mesh.
void FakeSkinMatrixJob(void* data)
{
    auto* job = static_cast<AnimatorSkinMatrixJob*>(data);
    const auto* animator = static_cast<const AnimatorStandIn*>(job->animator);
    Matrix4x4f rootInverse;
    // Node matrices are world matrices, so multiplying by the root's inverse makes the result
    // relative to the root node. The plain form skips both this and the bind poses and hands out
    // the world matrices.
    InvertMatrixAffine(animator->pose[size_t(job->rootIndex)], rootInverse);
    for (int i = 0; i < job->boneCount; ++i)
    {
        const Matrix4x4f& node = animator->pose[job->boneIndices[i]];
        if (job->plainMatrices)
            job->output[i] = node;
        else
            job->output[i] =
                rootInverse * node *
                (job->meshData != nullptr ? job->meshData->bindPoses[uint64_t(i)] : Matrix4x4f::identity);
    }
    // The job owns its record and frees it at the end, so nothing may read it afterwards.
    AnimatorSkinMatrixJob::Free(job);
}

// Stands for the animation module: maps hashes to the stand-in's nodes and
// records what it was asked.
class FakeAnimationModule : public AnimationBindingRegistry
{
public:
    void RegisterBinding(int32_t, int32_t, AnimationPropertyBinding*) override {}
    void UnregisterBinding(int32_t, int32_t) override {}
    // Writes the node index for each hash. With the nodes strip, bone0 and bone1, asking for bone0
    // and bone1 gives 1 and 2. The first unknown hash is reported and ends the search, and the
    // caller must not use the output then.
    bool GetBoneIndices(Object& animator, const uint32_t* hashes, int count, uint16_t* out) override
    {
        const auto& nodes = static_cast<AnimatorStandIn&>(animator).nodeHashes;
        // Recorded before the search, so a request that fails is kept too. The tests read both the
        // number of requests and their order from this list.
        asked.emplace_back(hashes, hashes + count);
        for (int i = 0; i < count; ++i)
        {
            auto found = std::find(nodes.begin(), nodes.end(), hashes[i]);
            if (found == nodes.end())
            {
                ErrorString("The input bones do not match the skeleton of the Avatar(test).");
                return false;
            }
            out[i] = uint16_t(found - nodes.begin());
        }
        return true;
    }
    JobHandle* GetJobFence(Object& animator) override
    {
        return &static_cast<AnimatorStandIn&>(animator).fence;
    }
    // A null job stands for a module that cannot compute skin matrices.
    JobFunction GetSkinMatrixJob() const override { return hasJob ? &FakeSkinMatrixJob : nullptr; }

    std::vector<std::vector<uint32_t>> asked;
    bool hasJob = true;
};

// The animator's own job: the evaluated pose becomes the pose.
void EvaluatePoseJob(void* data)
{
    // May run on a worker thread, so pose must not be touched elsewhere until the animator's fence
    // has been waited for.
    auto* animator = static_cast<AnimatorStandIn*>(data);
    animator->pose = animator->nextPose;
}

class AnimatorSkeletonTest : public SkinnedMeshRendererTest
{
protected:
    void SetUp() override { SetAnimationBindingRegistry(&m_Module); }
    void TearDown() override
    {
        // The objects are destroyed while the module is still registered. Its pointer is cleared
        // afterwards, since m_Module ends with the fixture.
        SkinnedMeshRendererTest::TearDown();
        SetAnimationBindingRegistry(nullptr);
    }

    // The strip with no bone transforms, its bones named "bone0" and
    // "bone1", and an animator on animatorObject (the strip's own object when
    // null) whose nodes are the strip's root, bone0 and bone1, bone1 bent by
    // 90 degrees about z.
    SkinnedMeshRenderer* AnimatedStrip(GameObject* stripObject, AnimatorStandIn** animatorOut,
                                       GameObject* animatorObject = nullptr)
    {
        Mesh* mesh = NewMesh();
        BuildSkinnedStrip(*mesh);
        const uint32_t hashes[2] = {NameHash("bone0"), NameHash("bone1")};
        // The hashes are in the order of the mesh's bones, so the index found for entry i drives
        // bone i.
        mesh->SetBoneNameHashes(hashes, 2);
        SkinnedMeshRenderer* renderer = NewRenderer(stripObject);
        renderer->SetQuality(2);
        EngineString error;
        auto* animator = static_cast<AnimatorStandIn*>(AddComponentOfClass(
            animatorObject != nullptr ? *animatorObject : *stripObject, ClassID::kAnimator, nullptr, error));
        EXPECT_NE(animator, nullptr) << error.c_str();
        // The root is node 0, bone0 node 1 and bone1 node 2. The two pose lists below follow the
        // same order.
        animator->nodeHashes = {NameHash("strip"), hashes[0], hashes[1]};
        Matrix4x4f bent;
        bent.SetTR(Vector3f(1, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), float(M_PI / 2)));
        // The current pose is unbent and the bent one waits in nextPose. Skinning that did not
        // wait for the animator's job would give a straight strip and fail the check.
        animator->pose = {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity};
        animator->nextPose = {Matrix4x4f::identity, Matrix4x4f::identity, bent};
        renderer->SetMesh(mesh);
        *animatorOut = animator;
        return renderer;
    }

    FakeAnimationModule m_Module;
};
} // namespace

IMPLEMENT_STAND_IN_CLASS(AnimatorStandIn, nullptr, nullptr, nullptr)

TEST_F(AnimatorSkeletonTest, TheFramesSkinningWaitsForTheAnimatorAndBendsTheStrip)
{
    // Runs once without worker threads and once with four, so the order must come from the fences
    // and not from timing.
    for (int workers : {0, 4})
    {
        SCOPED_TRACE(workers);
        ScopedJobQueue queue(workers);
        AnimatorStandIn* animator = nullptr;
        SkinnedMeshRenderer* renderer = AnimatedStrip(NewObject("strip"), &animator);
        // The animator's job is still to run when the skinning is scheduled.
        SubmitJob(animator->fence, &EvaluatePoseJob, animator);
        renderer->BecameVisible();
        SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
        EXPECT_EQ(renderer->GetBoundAnimator(), animator);
        EXPECT_EQ(renderer->GetSkeletonIndices().size(), 2u);
        // The skin-matrix job has taken the place of the pose job in the animator's fence, so
        // anyone who is about to change the pose also waits for the reading of it.
        EXPECT_EQ(animator->fence.group, renderer->GetSkinMatrixFence().group)
            << "who waits for the animator waits for the skin matrices";
        renderer->FinishPendingSkin();
        ExpectBentStrip(BufferFloats(renderer->GetSkinnedVertexBuffer()), 1e-5f);
        WaitForJob(animator->fence);

        // The bounds come from the skeleton's world matrices too.
        renderer->SetLocalBounds(AABB::zero);
        // The expected figures are those of the strip bent by transforms, so both sources of bones
        // must lead to the same bounds.
        renderer->SetUpdateWhenOffscreen(true);
        renderer->OnTransformChanged();
        const AABB bounds = renderer->GetLocalBounds();
        EXPECT_NEAR(bounds.GetMax().y, 1.0f, 1e-5f);
        EXPECT_NEAR(bounds.GetMax().x, 1.1f, 1e-5f);
        // Takes the renderer off the shared visible list, so the next round's pass does not pick
        // it up again under another job queue.
        renderer->BecameInvisible();
    }
}

TEST_F(AnimatorSkeletonTest, TheRootNodeIsTheAnimatorsOwnOrTheRenderersPathBelowIt)
{
    struct Case
    {
        const char* name;
        bool animatorAbove;
        uint32_t meshRootHash;
        uint32_t rootAsked; // 0: the root is node 0, unasked
    };
    const Case cases[] = {
        {"animator on the renderer's object", false, 0, 0},
        {"animator above: the hash of the path below it", true, 0, NameHash("body/strip")},
        {"animator above: the mesh's root hash", true, NameHash("torso"), NameHash("torso")},
    };
    const uint32_t bones[2] = {NameHash("bone0"), NameHash("bone1")};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The module is shared by the cases, so requests of the previous one have to be dropped
        // before the comparison.
        m_Module.asked.clear();
        GameObject* character = NewObject("character");
        GameObject* body = NewObject("body", character->FindTransform());
        GameObject* strip = NewObject("strip", body->FindTransform());
        AnimatorStandIn* animator = nullptr;
        SkinnedMeshRenderer* renderer =
            AnimatedStrip(strip, &animator, c.animatorAbove ? character : nullptr);
        // Replaces the default nodes so that both possible roots exist at different indices: the
        // torso at 2 and the path at 3. The index found therefore tells which hash was used.
        animator->nodeHashes = {bones[0], bones[1], NameHash("torso"), NameHash("body/strip")};
        // A hash of 0 means that the mesh names no root. The renderer then uses its own path below
        // the animator, here "body/strip" below "character".
        renderer->GetMesh()->SetRootBoneNameHash(c.meshRootHash);
        renderer->BindToAnimatorSkeleton();
        std::vector<std::vector<uint32_t>> expected;
        // The root is asked for in a request of its own before the bones. When the animator sits
        // on the renderer's object there is no such request and the root is node 0.
        if (c.rootAsked != 0)
            expected.push_back({c.rootAsked});
        expected.push_back({bones[0], bones[1]});
        EXPECT_EQ(m_Module.asked, expected);
        const auto found = std::find(animator->nodeHashes.begin(), animator->nodeHashes.end(), c.rootAsked);
        EXPECT_EQ(renderer->GetRootSkeletonIndex(),
                  c.rootAsked == 0 ? 0 : uint16_t(found - animator->nodeHashes.begin()));
        EXPECT_EQ(renderer->GetSkeletonIndices().size(), 2u);
    }
}

TEST_F(AnimatorSkeletonTest, AnUnknownBoneLeavesTheStripUnskinned)
{
    AnimatorStandIn* animator = nullptr;
    SkinnedMeshRenderer* renderer = AnimatedStrip(NewObject("strip"), &animator);
    animator->nodeHashes.pop_back(); // no "bone1"
    ReportCapture log;
    // An unmatched skeleton does not make skinning fail; the vertices are copied unchanged, as the
    // comparison at the end shows.
    ASSERT_TRUE(renderer->SkinNow());
    renderer->FinishPendingSkin();
    EXPECT_EQ(log.CountContaining("The input bones do not match the skeleton"), 1);
    // The renderer stays bound to the animator although it has no indices. This state keeps the
    // error from being reported again at each preparation.
    EXPECT_EQ(renderer->GetBoundAnimator(), animator);
    EXPECT_TRUE(renderer->GetSkeletonIndices().empty());
    // Bound, though to nothing: the next preparation does not ask again.
    ASSERT_TRUE(renderer->SkinNow());
    renderer->FinishPendingSkin();
    EXPECT_EQ(log.CountContaining("The input bones do not match the skeleton"), 1);
    std::vector<float> copied = BufferFloats(renderer->GetSkinnedVertexBuffer());
    const VertexData& source = renderer->GetMesh()->GetVertexData();
    EXPECT_EQ(std::memcmp(copied.data(), source.GetDataPtr(), copied.size() * 4), 0);
}

TEST_F(AnimatorSkeletonTest, WithoutTheModulesJobTheStripIsNotDrawn)
{
    AnimatorStandIn* animator = nullptr;
    SkinnedMeshRenderer* renderer = AnimatedStrip(NewObject("strip"), &animator);
    m_Module.hasJob = false;
    // The bones were found, as the two indices below show, but without the job there are no
    // matrices. Unlike the unknown bone, this leaves nothing to draw, not even an unskinned copy.
    EXPECT_EQ(renderer->PrepareSkin(SkinnedMeshRenderer::kSkinAllowGPU, nullptr), nullptr);
    EXPECT_EQ(renderer->GetSkeletonIndices().size(), 2u);
    m_Device.SetKeepDraws(true);
    VertexChannelBindings channels;
    channels.Bind(kVertexChannelPosition, kVertexChannelPosition);
    renderer->Render(0, &channels);
    EXPECT_TRUE(m_Device.Draws().empty());
}

TEST_F(AnimatorSkeletonTest, TheBindingEndsWithTheAnimatorsEventsNewBonesAndEitherSidesEnd)
{
    GameObject* strip = NewObject("strip");
    AnimatorStandIn* animator = nullptr;
    SkinnedMeshRenderer* renderer = AnimatedStrip(strip, &animator);
    // Captures by reference, so after animator has been given a new component further down the
    // same lambda checks against that one.
    auto bind = [&]
    {
        renderer->BindToAnimatorSkeleton();
        ASSERT_EQ(renderer->GetBoundAnimator(), animator);
    };
    bind();
    animator->InvokeEvent(3); // the animator lets its bindings go
    EXPECT_EQ(renderer->GetBoundAnimator(), nullptr);
    EXPECT_TRUE(renderer->GetSkeletonIndices().empty());

    bind();
    renderer->SetBones(dynamic_array<PPtr<Transform>>(kMemTempAlloc));
    EXPECT_EQ(renderer->GetBoundAnimator(), animator) << "an empty bone list keeps the binding";
    dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
    bones.push_back(PPtr<Transform>(strip->FindTransform()));
    // A list with a transform in it takes over from the skeleton and ends the binding. It is
    // emptied again below so that the next bind can succeed.
    renderer->SetBones(bones);
    EXPECT_EQ(renderer->GetBoundAnimator(), nullptr);
    renderer->SetBones(dynamic_array<PPtr<Transform>>(kMemTempAlloc));

    bind();
    // Setting the mesh ends the binding even when it is the same mesh.
    renderer->SetMesh(renderer->GetMesh());
    EXPECT_EQ(renderer->GetBoundAnimator(), nullptr) << "the mesh was set again";

    // The animator destroyed while bound: the renderer lets it go.
    bind();
    // The pointer in animator is stale from here until it is assigned the new component below; the
    // renderer must have dropped its own.
    DestroyObjectWithChecks(animator, true);
    EXPECT_EQ(renderer->GetBoundAnimator(), nullptr);

    // The renderer destroyed while bound: nothing of it stays on the animator.
    EngineString error;
    animator = static_cast<AnimatorStandIn*>(AddComponentOfClass(*strip, ClassID::kAnimator, nullptr, error));
    // The new component starts without nodes, so the skeleton has to be described again before it
    // can be bound.
    animator->nodeHashes = {NameHash("strip"), NameHash("bone0"), NameHash("bone1")};
    bind();
    // The event list exists because of the renderer's registration. It has to be gone after the
    // renderer's destruction, or a later event would call into a destroyed object.
    EXPECT_TRUE(animator->HasEventList());
    DestroyObjectWithChecks(renderer, true);
    EXPECT_FALSE(animator->HasEventList());
}
