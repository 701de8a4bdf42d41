/*
 * Draws a mesh through a vertex buffer holding its skinned vertices, and keeps the renderer's
 * bounds, mesh link and visibility in step with that. Messages and setters record changes as flags
 * (m_NeedsSkin, m_TransformDirty, m_BoundsDirty), and the costly work waits until a draw or a
 * bounds query needs it. Visible, enabled and active renderers link themselves into one shared
 * list. Both draw paths follow the same order: check mesh and device, skin if needed, finish the
 * pending skin, then use m_SkinnedVertices.
 */
#include "runtime/graphics/renderers/SkinnedMeshRenderer.h"

#include <cmath>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/BlendshapePropertyBinding.h"
#include "runtime/graphics/renderers/MeshDrawing.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/QualitySettings.h"

namespace
{
// The downcast is unchecked: it relies on these handlers being registered under
// SkinnedMeshRenderer's class ID alone, so the receiver has that type.
SkinnedMeshRenderer& Receiver(Object* receiver)
{
    return *static_cast<SkinnedMeshRenderer*>(receiver);
}

void OnBecameVisibleMessage(Object* receiver, int, MessageData&)
{
    Receiver(receiver).BecameVisible();
}

void OnBecameInvisibleMessage(Object* receiver, int, MessageData&)
{
    Receiver(receiver).BecameInvisible();
}

void OnMeshDeletedMessage(Object* receiver, int, MessageData&)
{
    Receiver(receiver).OnMeshDeleted();
}

void OnMeshModifiedMessage(Object*, int, MessageData&) {}

void SkinnedMeshRendererClassInitialize()
{
    AddMessageHandler(SkinnedMeshRenderer::kClassID, kOnBecameVisible, &OnBecameVisibleMessage, 0);
    AddMessageHandler(SkinnedMeshRenderer::kClassID, kOnBecameInvisible, &OnBecameInvisibleMessage, 0);
    AddMessageHandler(SkinnedMeshRenderer::kClassID, kOnDidModifyMeshDelete, &OnMeshDeletedMessage,
                      Mesh::kClassID);
    AddMessageHandler(SkinnedMeshRenderer::kClassID, kOnDidModifyMesh, &OnMeshModifiedMessage, 0);
    // The former field names ("m_LodMesh", "m_Animation") are in the
    // serializer's own table of renamed fields.
    RegisterBlendshapePropertyBinding();
}

void SkinnedMeshRendererClassCleanup()
{
    UnregisterBlendshapePropertyBinding();
}

// The transform type of a full world matrix from its axis lengths: 0 within
// 1e-5 of unit length, 1 when all are alike, else 2.
int32_t TransformTypeOfScale(const Matrix4x4f& m)
{
    float lengths[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        const float x = m.Get(0, axis), y = m.Get(1, axis), z = m.Get(2, axis);
        lengths[axis] = std::sqrt(x * x + y * y + z * z);
    }
    // Lengths 2, 2, 2 give a ratio of 1 and count as uniform; 1, 1, 2 give 2 and count as
    // non-uniform. A single zero axis divides to infinity and three zero axes to NaN; both fail
    // the comparison and end up non-uniform.
    constexpr float kEpsilon = 0.00001f;
    bool unit = true;
    float smallest = lengths[0], largest = lengths[0];
    for (float length : lengths)
    {
        unit = unit && std::fabs(length - 1.0f) <= kEpsilon;
        smallest = length < smallest ? length : smallest;
        largest = length > largest ? length : largest;
    }
    if (unit)
        return kNoScaleTransformType;
    return largest / smallest < 1.0f + kEpsilon ? kUniformScaleTransformType : kNonUniformScaleTransformType;
}
} // namespace

IMPLEMENT_OBJECT_CLASS(SkinnedMeshRenderer, &SkinnedMeshRendererClassInitialize, nullptr,
                       &SkinnedMeshRendererClassCleanup)
IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)

SkinnedMeshRenderer::SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode)
    : Renderer(label, mode, kRendererSkinnedMesh), m_Bones(label), m_BlendShapeWeights(label),
      m_ClothVertices(label), m_SkeletonIndices(label)
{
}

SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    // A skin-matrix job still reads this renderer's skeleton indices.
    WaitForSkinMatrixJob();
    FinishPendingSkin();
    // The list nodes are members of this object, so a node still linked would leave the mesh's
    // user list or the visible list pointing into freed memory.
    m_MeshUserNode.RemoveFromList();
    m_VisibleNode.RemoveFromList();
}

template <class TransferFunction> void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of the calls below is the serialized layout, with Align padding after the short
    // fields. Moving, adding or dropping one changes how existing data is read.
    transfer.SetVersion(2);
    transfer.Transfer(m_Quality, "m_Quality", 0x800);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", 0x800);
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", 1);
    transfer.Align();
    transfer.Transfer(m_BlendShapeWeights, "m_BlendShapeWeights");
    transfer.Transfer(m_RootBone, "m_RootBone");
    transfer.Transfer(m_AABB, "m_AABB");
    transfer.Transfer(m_DirtyAABB, "m_DirtyAABB", 1);
    transfer.Align();
    if constexpr (TransferFunction::IsReading())
    {
        // Bones per vertex from a file: anything but the four known values
        // would pick no kernel at all.
        if (m_Quality != 0 && m_Quality != 1 && m_Quality != 2 && m_Quality != 4)
            m_Quality = 0;
    }
}
INSTANTIATE_OBJECT_TRANSFER(SkinnedMeshRenderer)

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
    m_AABB = AABB::zero;
}

void SkinnedMeshRenderer::ReleaseOnMainThread()
{
    // The animator must not call back into a renderer that is gone.
    ClearAnimatorBinding();
    // The pending skin has to end before the buffers it may use are deleted below.
    FinishPendingSkin();
    m_MeshUserNode.RemoveFromList();
    m_VisibleNode.RemoveFromList();
    if (GfxDeviceExists())
    {
        GfxDevice& device = GetGfxDevice();
        if (m_PoseBuffer != nullptr)
            device.DeleteGPUSkinPoseBuffer(m_PoseBuffer);
        if (m_SkinnedVertices != nullptr)
            device.DeleteBuffer(m_SkinnedVertices);
    }
    // Cleared even without a device, so that no later call sees a stale buffer; OnLoaded takes a
    // null pose buffer as the sign to create one.
    m_PoseBuffer = nullptr;
    m_SkinnedVertices = nullptr;
    Super::ReleaseOnMainThread();
}

void SkinnedMeshRenderer::OnLoaded(int awakeMode)
{
    // Loading can happen more than once for one renderer; the null test keeps the existing pose
    // buffer instead of leaking it.
    if (m_PoseBuffer == nullptr && GfxDeviceExists())
        m_PoseBuffer = GetGfxDevice().CreateGPUSkinPoseBuffer();
    Super::OnLoaded(awakeMode);
    // Resolves the mesh reference that loading may have changed. The explicit marks below are
    // still needed, because UpdateCachedMesh sets them only when the mesh differs from the cached
    // one.
    UpdateCachedMesh();
    UpdateVisibleSkinnedListMembership(IsActive());
    MarkTransformDirty();
    MarkBoundsDirty();
}

void SkinnedMeshRenderer::Deactivate(int mode)
{
    Super::Deactivate(mode);
    m_VisibleNode.RemoveFromList();
    ClearAnimatorBinding();
}

bool SkinnedMeshRenderer::IsActive() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->IsActive();
}

// ---- mesh

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh.Get();
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    UpdateCachedMesh();
}

// Resolves m_Mesh and moves everything derived from it to the new mesh. m_CachedMesh is a plain
// pointer used by drawing and bounds, so a change to m_Mesh has no effect there until this has
// run.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh.Get();
    if (mesh != m_CachedMesh)
    {
        m_CachedMesh = mesh;
        MarkBoundsDirty();
        MarkTransformDirty();
        // The node can be in one mesh's user list at a time, so it leaves the old mesh before
        // joining the new one.
        m_MeshUserNode.RemoveFromList();
        if (mesh != nullptr)
            mesh->AddUser(m_MeshUserNode);
        if (m_Cloth != nullptr)
            SkinForCloth();
    }
    // Recounted even when the mesh is the same object, since its channels may have changed. This
    // count, not the size of the weight array, limits which blend-shape indices are valid.
    m_BlendShapeChannelCount = mesh != nullptr ? uint32_t(mesh->GetBlendShapes().channels.size()) : 0;
    ClearAnimatorBinding();
}

// Drops the raw pointer before it dangles. A zero channel count makes weight reads return 0 and
// writes report an error, while the stored weights themselves are kept.
void SkinnedMeshRenderer::OnMeshDeleted()
{
    m_CachedMesh = nullptr;
    m_BlendShapeChannelCount = 0;
}

int SkinnedMeshRenderer::GetMeshSortValue() const
{
    return m_CachedMesh != nullptr ? int(m_CachedMesh->GetInternalMeshID()) : 0;
}

void SkinnedMeshRenderer::SetBones(const dynamic_array<PPtr<Transform>>& bones)
{
    // Passing the renderer's own array would make assign read from the storage it is overwriting.
    if (&bones != &m_Bones)
        m_Bones.assign(bones.begin(), bones.end());
    if (!m_Bones.empty())
        ClearAnimatorBinding();
}

// The transform that places the skinned result: the root bone if its ID finds a live Transform,
// else the bounds transform. The result can be null, which UpdateTransformInfo treats as the
// identity.
Transform* SkinnedMeshRenderer::GetActualRootBone() const
{
    Object* root = FindLiveObjectByInstanceID(m_RootBone.GetInstanceID());
    if (Transform* transform = dynamic_object_cast<Transform>(root))
        return transform;
    return GetBoundsTransform();
}

// ---- blend-shape weights

float SkinnedMeshRenderer::GetBlendShapeWeight(uint32_t index) const
{
    // The weight array and the mesh's channel count vary independently, so the smaller one limits
    // the read. With 8 stored weights and a mesh of 3 channels, index 5 reads 0.
    uint32_t count = uint32_t(m_BlendShapeWeights.size());
    count = count < m_BlendShapeChannelCount ? count : m_BlendShapeChannelCount;
    return index < count ? m_BlendShapeWeights[index] : 0.0f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(uint32_t index, float weight)
{
    if (index >= m_BlendShapeChannelCount)
    {
        ErrorFormat("Array index (%d) is out of bounds (size=%d)", int(index), int(m_BlendShapeChannelCount));
        return;
    }
    // Weights are allocated on the first write that needs them and grow to the full channel count.
    // With 2 stored weights and 5 channels, writing index 3 extends the array to 5, the new
    // entries starting at 0.
    if (index >= m_BlendShapeWeights.size())
        m_BlendShapeWeights.resize_initialized(m_BlendShapeChannelCount, 0.0f);
    m_BlendShapeWeights[index] = weight;
}

// One past the last weight above 0.0001, not the number of such weights: 0, 0.5, 0, 0 gives 2.
// Zero weights before the last active one are included, so indices stay aligned with the mesh's
// channels.
int SkinnedMeshRenderer::GetActiveBlendShapeCount() const
{
    uint32_t count = uint32_t(m_BlendShapeWeights.size());
    count = count < m_BlendShapeChannelCount ? count : m_BlendShapeChannelCount;
    for (uint32_t i = count; i > 0; --i)
    {
        if (m_BlendShapeWeights[i - 1] > 0.0001f)
            return int(i);
    }
    return 0;
}

// ---- scene and visibility

void SkinnedMeshRenderer::UpdateSceneRegistration()
{
    const bool active = IsActive();
    if (GetEnabled() && active && (m_UpdateWhenOffscreen || !m_RootBone.IsNull()))
    {
        // The bones may move without a message reaching this renderer: its
        // bounds are refreshed every frame instead.
        SetPendingSceneUpdate(true);
        OnTransformChanged();
    }
    UpdateVisibleSkinnedListMembership(active);
    Super::UpdateSceneRegistration();
}

// Can be called repeatedly: it touches the list only when membership changes, so a renderer that
// stays visible keeps its place. Call it after any change to the visible, active or enabled state.
void SkinnedMeshRenderer::UpdateVisibleSkinnedListMembership(bool active)
{
    const bool belongs = m_Visible && active && GetEnabled();
    if (belongs && !m_VisibleNode.IsInList())
        VisibleSkinnedList().push_back(m_VisibleNode);
    else if (!belongs && m_VisibleNode.IsInList())
        m_VisibleNode.RemoveFromList();
}

void SkinnedMeshRenderer::BecameVisible()
{
    m_Visible = true;
    if (m_UpdateWhenOffscreen || !m_RootBone.IsNull())
        MarkTransformDirty();
    UpdateVisibleSkinnedListMembership(IsActive());
    // Skinned vertices may be out of date after a time out of view; the flag makes the next draw
    // skin again even though a buffer exists.
    m_NeedsSkin = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    m_Visible = false;
    UpdateVisibleSkinnedListMembership(IsActive());
}

// The renderers some camera found visible, enabled and active, in the order
// they became visible: the per-frame skinning walks it.
List<SkinnedMeshRenderer>& SkinnedMeshRenderer::VisibleSkinnedList()
{
    static List<SkinnedMeshRenderer> s_List;
    return s_List;
}

int SkinnedMeshRenderer::GetVisibleSkinnedCount()
{
    return VisibleSkinnedList().size_slow();
}

// ---- transform info and bounds

bool SkinnedMeshRenderer::IsSkinned() const
{
    // No mesh counts as skinned. UpdateTransformInfo relies on this: its unskinned branch reads
    // the mesh's bounds without a null check.
    return m_CachedMesh == nullptr || !m_CachedMesh->GetSharedData().skin.empty();
}

// 0 in m_Quality means to follow the current quality level; without a level the result is one bone
// per vertex.
int SkinnedMeshRenderer::EffectiveQuality() const
{
    if (m_Quality != 0)
        return m_Quality;
    const QualitySetting* level = GetCurrentQualityLevel();
    return level != nullptr ? level->blendWeights : 1;
}

// Recomputes the world matrix, transform type and both bounds from the root bone. It does not
// clear the dirty flags; GetLocalBounds does so after calling it.
void SkinnedMeshRenderer::UpdateTransformInfo()
{
    Transform* root = GetActualRootBone();
    Vector3f position(0, 0, 0);
    Quaternionf rotation = Quaternionf::identity;
    uint8_t rootType = 0;
    Matrix4x4f rootMatrix = Matrix4x4f::identity;
    if (root != nullptr)
    {
        rootType = root->GetPositionRotationAndType(position, rotation);
        root->GetWorldMatrixCached(rootMatrix);
    }
    Matrix4x4f positionRotation;
    positionRotation.SetTR(position, rotation);

    const bool skinned = IsSkinned();
    if (skinned || rootType == 0 || m_Cloth != nullptr)
    {
        // The skin matrices carry the bones' scale: the draw only places and
        // turns the result.
        m_WorldMatrix = positionRotation;
        // Only the mirroring bit of the root's type is kept, because the matrix chosen here
        // contains no scale.
        m_TransformType = rootType & kOddNegativeScaleTransformType;
    }
    else
    {
        m_WorldMatrix = rootMatrix;
        m_TransformType = TransformTypeOfScale(rootMatrix);
    }
    if (EffectiveQuality() != 1)
        m_TransformType |= kNonUniformScaleTransformType;

    // Bounds follow the current bone pose here, and m_AABB and m_DirtyAABB stay untouched. Without
    // bind poses, or when a bone calculation fails, control falls through to the stored box below.
    if (m_UpdateWhenOffscreen && skinned && m_CachedMesh != nullptr)
    {
        const int count = int(m_CachedMesh->GetSharedData().bindPoses.size());
        BoneMatrixScratch matrices(count);
        MinMaxAABB box;
        if (count > 0 && CalculateBoneWorldMatrices(matrices.data, count) &&
            CalculateBoundsFromBoneMatrices(matrices.data, count, box))
        {
            m_WorldAABB = AABB(box.GetCenter(), box.GetExtent());
            InverseTransformAABB(m_WorldAABB, position, rotation, m_LocalAABB);
            return;
        }
    }

    if (m_DirtyAABB)
    {
        if (skinned)
        {
            MinMaxAABB box;
            if (CalculateRootBoneBounds(box))
            {
                m_AABB = AABB(box.GetCenter(), box.GetExtent());
                m_DirtyAABB = false;
            }
            else
                m_AABB = AABB::zero;
        }
        else
        {
            m_AABB = m_CachedMesh->GetBounds();
            m_DirtyAABB = false;
        }
    }

    m_LocalAABB = m_AABB;
    if (rootType != 0)
    {
        AABBThroughMatrix(m_AABB, rootMatrix, m_WorldAABB);
        Matrix4x4f inverse;
        inverse.SetTRInverse(position, rotation);
        // The inverse removes position and rotation but leaves the root's scale. For a root at x =
        // 10 with scale 2 and a box of centre 0 and extent 1, the world box has centre 10 and
        // extent 2, the local box centre 0 and extent 2.
        AABBThroughMatrix(m_AABB, inverse * rootMatrix, m_LocalAABB);
    }
    else
        TransformAABB(m_AABB, position, rotation, m_WorldAABB);
}

AABB SkinnedMeshRenderer::GetLocalBounds()
{
    // Queued notices can set the dirty flags, so they are flushed before the flags are tested;
    // otherwise a bone moved just before this call could yield old bounds.
    FlushTransformNoticesIfAny();
    FlushMeshNoticesIfAny();
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = 0;
        m_BoundsDirty = 0;
    }
    // With m_UpdateWhenOffscreen the pose-dependent box is returned, otherwise the stored one,
    // which is what SetLocalBounds writes.
    return m_UpdateWhenOffscreen ? m_LocalAABB : m_AABB;
}

void SkinnedMeshRenderer::SetLocalBounds(const AABB& bounds)
{
    // Clearing the flag keeps the next UpdateTransformInfo from replacing the given box with a
    // computed one.
    m_AABB = bounds;
    m_DirtyAABB = false;
}

// ---- drawing

void SkinnedMeshRenderer::Render(int subsetIndex, const VertexChannelBindings* channels)
{
    if (m_CachedMesh == nullptr || !GfxDeviceExists())
        return;
    if ((m_NeedsSkin || m_SkinnedVertices == nullptr) && !SkinNow())
        return;
    if (m_CustomProperties != nullptr)
        GetGfxDevice().ApplyPropertySheetShared(m_CustomProperties);
    FinishPendingSkin();
    DrawMeshWithFirstStream(channels, *m_CachedMesh, subsetIndex, m_SkinnedVertices);
}

int SkinnedMeshRenderer::AddAsRenderNode(RenderNodeQueue& queue, int32_t valueA, int32_t valueB,
                                         int32_t tagID)
{
    // The failure exits all come before the base call, so a -1 from them leaves no half-filled
    // node in the queue.
    if (m_CachedMesh == nullptr || !GfxDeviceExists())
        return -1;
    if ((m_CachedMesh->GetStateFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty)) != 0)
        m_CachedMesh->UploadToDevice();
    if ((m_NeedsSkin || m_SkinnedVertices == nullptr) && !SkinNow())
        return -1;
    FinishPendingSkin();
    int index = Renderer::AddAsRenderNode(queue, valueA, valueB, tagID);
    MeshRenderNodeData data;
    // The acquired references travel with the node so the mesh data stays alive until it is drawn;
    // ReleaseMeshNodeData is set below as the matching cleanup.
    data.meshData = m_CachedMesh->AcquireSharedMeshData();
    data.renderingData = m_CachedMesh->AcquireSharedMeshRenderingData();
    data.additionalMeshData = nullptr;
    data.additionalRenderingData = nullptr;
    data.rendererInstanceID = GetInstanceID();
    data.firstStream = m_SkinnedVertices;
    uint32_t offset = queue.ReserveBytes(uint32_t(sizeof(data)));
    std::memcpy(queue.At(offset), &data, sizeof(data));

    // The base has filled the common fields; the ones below make the node draw this mesh. The
    // custom data is recorded as an offset into the queue's bytes, not as a pointer.
    RenderNode& node = queue.nodes[uint64_t(index)];
    node.meshValue = GetMeshSortValue();
    node.customDataOffset = int32_t(offset);
    node.drawCallback = &DrawMeshNode;
    node.drawBatchCallback = nullptr;
    node.cleanupCallback = &ReleaseMeshNodeData;
    return index;
}
