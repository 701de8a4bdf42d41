#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/gfxdevice/GeometryJobs.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/Renderer.h"

class GfxDevice;
class JobBatch;
class SkinnedMeshRenderer;
class GPUSkinPoseBuffer;
struct SkinningJobInfo;

// What a cloth simulation attached to a skinned renderer offers it: the
// vertices skinned for it each frame, and the box its simulated vertices fill
// afterwards. The physics module's cloth implements it.
class SkinnedMeshCloth
{
public:
    virtual ~SkinnedMeshCloth() = default;
    // normals and tangents may be null; stride is the vertex size in bytes.
    virtual void SetSkinnedVertices(const void* vertices, const void* normals, const void* tangents,
                                    int stride, bool writeBack) = 0;
    virtual AABB GetWorldBounds() const = 0;
};

// What the animation module's skin-matrix job is handed for a renderer whose
// bones are an animator's skeleton nodes (temp-job memory; the job ends with
// AnimatorSkinMatrixJob::Free). It fills boneCount matrices: the nodes' world
// matrices when plainMatrices is set, else each node's matrix relative to the
// root node, times the mesh's bind pose when meshData is given.
struct AnimatorSkinMatrixJob
{
    Object* animator = nullptr;
    const uint16_t* boneIndices = nullptr; // skeleton node of each bone
    int32_t boneCount = 0;
    int32_t rootIndex = 0;
    bool plainMatrices = false;
    SharedMeshData* meshData = nullptr; // a reference, for the bind poses
    Matrix4x4f* output = nullptr;

    // Drops the mesh data reference and frees the record.
    static void Free(AnimatorSkinMatrixJob* job);
};

// The geometry job a renderer hands the device: the device writes the mapped
// buffer into the output, the job finds its skinning record behind it.
struct SkinGeometryJob
{
    GeometryJobOutput output;
    SkinningJobInfo* info = nullptr;
};

// Draws a mesh deformed every frame by a skeleton of transforms and by its
// blend-shape weights. The renderers some camera found visible are skinned in
// one batch before the cameras render (UpdateAllSkinning), on the job workers
// straight into each renderer's own vertex buffer, or on the GPU by transform
// feedback when no blend shape is active; a renderer that missed the batch is
// skinned when it is drawn.
class SkinnedMeshRenderer : public Renderer
{
    DECLARE_OBJECT_CLASS(SkinnedMeshRenderer, Renderer, 137)
    DECLARE_OBJECT_SERIALIZE()
public:
    // PrepareSkin flags.
    enum SkinFlags : uint32_t
    {
        kSkinKeepVertexBuffer = 1,
        kSkinIntoCPUArray = 2,
        kSkinAllowGPU = 8,
    };

    SkinnedMeshRenderer(MemLabelId label, ObjectCreationMode mode);
    ~SkinnedMeshRenderer() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void Reset() override;
    void Deactivate(int mode) override;
    void UpdateTransformInfo() override;
    void UpdateSceneRegistration() override;
    void Render(int subsetIndex, const VertexChannelBindings* channels) override;
    int AddAsRenderNode(RenderNodeQueue& queue, int32_t valueA, int32_t valueB, int32_t tagID) override;
    int GetMeshSortValue() const override;

    // ---- the messages
    void BecameVisible();
    void BecameInvisible();
    void OnMeshDeleted();

    // ---- the component
    Mesh* GetMesh() const;
    void SetMesh(Mesh* mesh);
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    void UpdateCachedMesh();
    const dynamic_array<PPtr<Transform>>& GetBones() const { return m_Bones; }
    void SetBones(const dynamic_array<PPtr<Transform>>& bones);
    int32_t GetQuality() const { return m_Quality; }
    void SetQuality(int32_t quality) { m_Quality = quality; }
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update) { m_UpdateWhenOffscreen = update; }
    void SetRootBone(PPtr<Transform> root) { m_RootBone = root; }
    // m_RootBone when it is alive (never loaded for this), else the bounds transform.
    Transform* GetActualRootBone() const;
    uint32_t GetBlendShapeChannelCount() const { return m_BlendShapeChannelCount; }
    const dynamic_array<float>& GetBlendShapeWeights() const { return m_BlendShapeWeights; }
    float GetBlendShapeWeight(uint32_t index) const;
    void SetBlendShapeWeight(uint32_t index, float weight);
    AABB GetLocalBounds();
    void SetLocalBounds(const AABB& bounds);
    const AABB& GetStoredBounds() const { return m_AABB; }
    bool IsStoredBoundsDirty() const { return m_DirtyAABB; }
    void SetCloth(SkinnedMeshCloth* cloth) { m_Cloth = cloth; }
    SkinnedMeshCloth* GetCloth() const { return m_Cloth; }

    // ---- skinning
    // pass 1 skins for rendering, pass 0 for cloth; out receives the renderers
    // that were prepared.
    static void UpdateAllSkinning(int pass, dynamic_array<SkinnedMeshRenderer*>* out);
    // The renderers some camera saw, in the order they became visible.
    static int GetVisibleSkinnedCount();
    bool IsInVisibleSkinnedList() const { return m_VisibleNode.IsInList(); }
    bool NeedsSkin() const { return m_NeedsSkin; }

    SkinningJobInfo* PrepareSkin(uint32_t flags, JobBatch* batch);
    SkinningJobInfo* PrepareSkinForRendering(uint32_t flags, JobBatch* batch);
    // The bone part only, with L in place of the root bone's inverse; returned
    // even when the matrices could not be computed.
    SkinningJobInfo* PrepareSkinWithMatrix(const Matrix4x4f& L);
    void SubmitSkin(SkinningJobInfo* info, bool last, GfxDevice& device, GeometryJobData* entries,
                    int& counter);
    bool SkinNow();
    void FinishPendingSkin();
    bool CanUseGPUSkinning() const;
    // Blend shapes that count: one past the last weight above 0.0001.
    int GetActiveBlendShapeCount() const;
    VertexBuffer* GetSkinnedVertexBuffer() const { return m_SkinnedVertices; }
    uint32_t GetPendingSkinHandle() const { return m_PendingSkinHandle; }
    const dynamic_array<uint8_t>& GetClothVertices() const { return m_ClothVertices; }

    // The bones' world matrices; a renderer without bone transforms asks its
    // animator's skeleton, binding to it first when it has not yet.
    bool CalculateBoneWorldMatrices(Matrix4x4f* out, int count);
    bool CalculateBoneMatricesRelativeTo(const Matrix4x4f& matrix, Matrix4x4f* out, int count);
    bool CalculateSkinMatrices(const Matrix4x4f& rootInverse, Matrix4x4f* out, int count);
    bool CalculateBoundsFromBoneMatrices(const Matrix4x4f* matrices, int count, MinMaxAABB& out) const;
    bool CalculateRootBoneBounds(MinMaxAABB& out);

    // With no bone transforms, the bones are the skeleton nodes of the
    // nearest animator at or above the renderer, found by the mesh's bone
    // name hashes; the binding lasts until the mesh or the bones change, the
    // renderer is deactivated or the animator lets its bindings go.
    void BindToAnimatorSkeleton();
    void ClearAnimatorBinding();
    Object* GetBoundAnimator() const { return m_Animator; }
    const dynamic_array<uint16_t>& GetSkeletonIndices() const { return m_SkeletonIndices; }
    uint16_t GetRootSkeletonIndex() const { return m_RootSkeletonIndex; }
    // The fence of the last skin-matrix job scheduled for this renderer.
    const JobHandle& GetSkinMatrixFence() const { return m_SkinMatrixFence; }

    void HandVerticesToCloth(const SkinningJobInfo& info, bool writeBack);
    void SkinForCloth();
    static void UploadClothVertices(const dynamic_array<SkinnedMeshRenderer*>& renderers);

private:
    static List<SkinnedMeshRenderer>& VisibleSkinnedList();
    void UpdateVisibleSkinnedListMembership(bool active);
    bool IsActive() const;
    int EffectiveQuality() const;
    bool IsSkinned() const;
    void EnsureSkinnedVertexBuffer(bool gpu, uint32_t size);
    // Null without a bound skeleton or without the module's job.
    AnimatorSkinMatrixJob* CreateAnimatorSkinMatrixJob(bool plainMatrices, bool withBindPoses,
                                                       Matrix4x4f* output, int count);
    void WaitForSkinMatrixJob();
    // Schedules the module's skin-matrix job into the record's matrices after
    // the animator's jobs; the record's dependency becomes its fence.
    bool ScheduleAnimatorSkinMatrices(SkinningJobInfo& info, int boneCount, JobBatch* batch);
    static void OnAnimatorEvent(void* userData, Object* sender, int eventType);

    int32_t m_Quality = 0;
    bool m_UpdateWhenOffscreen = false;
    PPtr<Mesh> m_Mesh;
    dynamic_array<PPtr<Transform>> m_Bones;
    dynamic_array<float> m_BlendShapeWeights;
    PPtr<Transform> m_RootBone;
    AABB m_AABB = AABB::zero;
    bool m_DirtyAABB = true;

    Mesh* m_CachedMesh = nullptr;
    uint32_t m_BlendShapeChannelCount = 0;
    VertexBuffer* m_SkinnedVertices = nullptr;
    GPUSkinPoseBuffer* m_PoseBuffer = nullptr;
    dynamic_array<uint8_t> m_ClothVertices;
    uint32_t m_PendingSkinHandle = 0;
    SkinGeometryJob m_SkinJob;
    bool m_Visible = false;
    bool m_NeedsSkin = false;
    SkinnedMeshCloth* m_Cloth = nullptr;
    Object* m_Animator = nullptr;
    dynamic_array<uint16_t> m_SkeletonIndices;
    uint16_t m_RootSkeletonIndex = 0;
    JobHandle m_SkinMatrixFence;
    ListNode<Object> m_MeshUserNode{this};
    ListNode<SkinnedMeshRenderer> m_VisibleNode{this};
};

// Room for a renderer's bone matrices: on the stack up to 31 bones (about
// 2 KB), from the temporary allocator beyond.
struct BoneMatrixScratch
{
    static constexpr int kStackMatrices = 31;
    explicit BoneMatrixScratch(int count);
    ~BoneMatrixScratch();
    BoneMatrixScratch(const BoneMatrixScratch&) = delete;
    BoneMatrixScratch& operator=(const BoneMatrixScratch&) = delete;

    Matrix4x4f* data;
    bool onHeap;
    Matrix4x4f stack[kStackMatrices];
};

// The skinning job the device runs on the workers for each SkinGeometryJob.
void DeformSkinnedGeometryJob(void* output);
