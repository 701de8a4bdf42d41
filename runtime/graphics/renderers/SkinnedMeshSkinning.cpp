// The skinning of skinned mesh renderers: one renderer's job prepared from its
// bones and blend-shape weights, the per-frame batch over the visible ones
// (device jobs into their vertex buffers, or transform feedback), draw-time
// skinning, the cloth hand-off and the bone-driven bounds.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "runtime/foundation/jobs/JobBatch.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/system/Checksums.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/renderers/SkinnedMeshRenderer.h"
#include "runtime/graphics/skinning/SkinningJob.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scripting/AnimationBindingRegistry.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Job entries of this many renderers stay on the stack (24 * 80 bytes).
constexpr int kStackSkinEntries = 24;

// The device drives OpenGL ES 3 and the desktop core profile alike.
bool IsOpenGLES3Kind(GfxDeviceRenderer renderer)
{
    return renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore;
}

// The two halves match the inverted start value that CalculateBoundsFromBoneMatrices gives its
// result, minimum at plus infinity and maximum at minus infinity. All three axes of one corner
// must be infinite, so a box that is open along a single axis does not count as empty.
bool IsEmptyBox(const MinMaxAABB& box)
{
    return (box.m_Min.x == kInfinity && box.m_Min.y == kInfinity && box.m_Min.z == kInfinity) ||
           (box.m_Max.x == -kInfinity && box.m_Max.y == -kInfinity && box.m_Max.z == -kInfinity);
}

// The root bone's world scale with its rotation taken out, as a matrix.
Matrix4x4f RootScaleMatrix(Transform* root)
{
    // Starting from identity keeps the translation at zero and the last row intact, since only the
    // upper 3x3 part is overwritten. Without a root bone the result stays identity.
    Matrix4x4f scale = Matrix4x4f::identity;
    if (root == nullptr)
        return scale;
    Matrix3x3f scale3 = root->GetWorldScale3x3();
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            scale.Get(row, column) = scale3.Get(row, column);
    return scale;
}
} // namespace

// The data pointer starts at the member array, so a count of 0 to 31 allocates nothing. With 32
// bones, 32 * 64 = 2048 bytes come from the temporary allocator. The matrices are uninitialised on
// the heap path, so callers must fill them before reading.
BoneMatrixScratch::BoneMatrixScratch(int count) : data(stack), onHeap(count > kStackMatrices)
{
    if (onHeap)
        data = static_cast<Matrix4x4f*>(
            TAVRO_MALLOC_ALIGNED(kMemTempAlloc, sizeof(Matrix4x4f) * size_t(count), alignof(Matrix4x4f)));
}

BoneMatrixScratch::~BoneMatrixScratch()
{
    if (onHeap)
        TAVRO_FREE(kMemTempAlloc, data);
}

void DeformSkinnedGeometryJob(void* output)
{
    // The device passes back the GeometryJobOutput pointer that SubmitSkin put in the entry. The
    // cast works because output is the first member of SkinGeometryJob, so both share one address;
    // moving that member would break it.
    SkinGeometryJob* job = static_cast<SkinGeometryJob*>(output);
    SkinningJobInfo* info = job->info;
    // The record can be destroyed by its own run when destroyAfterRun is set, so the renderer's
    // slot lets go of it first.
    job->info = nullptr;
    // The mapped memory is known only now, which is why PrepareSkin leaves the record without a
    // destination for this path. With no mapped pointer the record keeps the output it came with.
    if (job->output.vertices != nullptr)
        info->outputOverride = job->output.vertices;
    DeformSkinnedMeshJob(info);
}

// ---- bone matrices and bounds

bool SkinnedMeshRenderer::CalculateBoneWorldMatrices(Matrix4x4f* out, int count)
{
    // An empty bone list on a mesh that has bind poses marks the animator case. A mesh without
    // bind poses falls through to the count check below and fails there.
    if (m_Bones.empty() && m_CachedMesh != nullptr && !m_CachedMesh->GetSharedData().bindPoses.empty())
    {
        // The bones are an animator's skeleton nodes: its module computes
        // their world matrices here, once the animator's own jobs are done.
        if (m_SkeletonIndices.empty())
            BindToAnimatorSkeleton();
        // A non-null job also proves that the module, its job function and m_Animator exist, which
        // is why they are used below without further checks. The function is run on this thread
        // and frees the job itself.
        AnimatorSkinMatrixJob* job = CreateAnimatorSkinMatrixJob(true, false, out, count);
        if (job == nullptr)
            return false;
        AnimationBindingRegistry* module = GetAnimationBindingRegistry();
        if (JobHandle* fence = module->GetJobFence(*m_Animator))
            WaitForJob(*fence);
        module->GetSkinMatrixJob()(job);
        return true;
    }
    // Fewer bones than asked for is a failure, not a partial result: a mesh with 20 bind poses on
    // a renderer with 18 bones gives false, and PrepareSkin then skins nothing.
    if (count < 1 || uint64_t(count) > m_Bones.size())
        return false;
    bool resolved = false;
    for (int i = 0; i < count; ++i)
    {
        Transform* bone = m_Bones[uint64_t(i)].Get();
        if (bone == nullptr)
        {
            // A missing bone gets identity so that the array has no uninitialised entry. The call
            // fails only when not one bone resolved; a single live bone among 20 is enough for
            // true.
            out[i] = Matrix4x4f::identity;
            continue;
        }
        bone->GetWorldMatrixCached(out[i]);
        resolved = true;
    }
    return resolved;
}

bool SkinnedMeshRenderer::CalculateBoneMatricesRelativeTo(const Matrix4x4f& matrix, Matrix4x4f* out,
                                                          int count)
{
    if (!CalculateBoneWorldMatrices(out, count))
        return false;
    // The product is formed in place, so out serves as input and output. Bones that were missing
    // come out as the given matrix itself, because their entry was identity.
    for (int i = 0; i < count; ++i)
        out[i] = matrix * out[i];
    return true;
}

bool SkinnedMeshRenderer::CalculateSkinMatrices(const Matrix4x4f& rootInverse, Matrix4x4f* out, int count)
{
    if (m_CachedMesh == nullptr || !CalculateBoneWorldMatrices(out, count))
        return false;
    const dynamic_array<Matrix4x4f>& bindPoses = m_CachedMesh->GetSharedData().bindPoses;
    for (int i = 0; i < count; ++i)
    {
        const Matrix4x4f& bindPose =
            uint64_t(i) < bindPoses.size() ? bindPoses[uint64_t(i)] : Matrix4x4f::identity;
        // Read from right to left: the bind pose takes a mesh vertex into the bone's space, the
        // bone's matrix takes it to the world, and rootInverse brings it into the space the caller
        // chose. Swapping the factors breaks the skinning.
        out[i] = rootInverse * out[i] * bindPose;
    }
    return true;
}

// Unions the boxes of the vertices each bone influences, moved by that bone's matrix, so the
// result lies in the space the matrices lead to. On failure out is untouched. If every bone's box
// is empty the call still returns true, with out left inverted.
bool SkinnedMeshRenderer::CalculateBoundsFromBoneMatrices(const Matrix4x4f* matrices, int count,
                                                          MinMaxAABB& out) const
{
    if (m_CachedMesh == nullptr || count <= 0 || !m_CachedMesh->CheckBoneIndices(count))
        return false;
    const dynamic_array<MinMaxAABB>& boxes = m_CachedMesh->GetBoneBounds();
    if (boxes.size() < uint64_t(count))
        return false;
    out = MinMaxAABB(Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity));
    for (int i = 0; i < count; ++i)
    {
        const MinMaxAABB& box = boxes[uint64_t(i)];
        // An empty box has no usable centre: adding plus and minus infinity gives NaN, which would
        // spoil the union, so bones that influence no vertex are left out.
        if (IsEmptyBox(box))
            continue;
        AABB moved;
        AABBThroughMatrix(AABB(box.GetCenter(), box.GetExtent()), matrices[i], moved);
        out.Encapsulate(moved.GetMin());
        out.Encapsulate(moved.GetMax());
    }
    return true;
}

bool SkinnedMeshRenderer::CalculateRootBoneBounds(MinMaxAABB& out)
{
    if (m_CachedMesh == nullptr)
        return false;
    const int count = int(m_CachedMesh->GetSharedData().bindPoses.size());
    Transform* root = GetActualRootBone();
    // This inverse includes the root's scale, unlike the one PrepareSkin uses, so the box is in
    // the root bone's true local space. UploadClothVertices brings the cloth's box into the same
    // space.
    const Matrix4x4f worldToLocal = root != nullptr ? root->GetWorldToLocalMatrix() : Matrix4x4f::identity;
    BoneMatrixScratch matrices(count);
    // The bounds step runs only when the matrices were filled, so uninitialised scratch is never
    // read, and out changes only when both steps can complete.
    return CalculateBoneMatricesRelativeTo(worldToLocal, matrices.data, count) &&
           CalculateBoundsFromBoneMatrices(matrices.data, count, out);
}

// ---- animator skeletons

void AnimatorSkinMatrixJob::Free(AnimatorSkinMatrixJob* job)
{
    if (job == nullptr)
        return;
    // Drops the reference taken by AcquireSharedMeshData in CreateAnimatorSkinMatrixJob. It has to
    // come before the free, since the pointer lives in the record.
    if (job->meshData != nullptr)
        ThreadSharedObject::Release(job->meshData, kMemVertexData);
    TAVRO_FREE(kMemTempJobAlloc, job);
}

namespace
{
// The names of the transforms from below ancestor down to transform, joined
// by "/" (empty when they are one transform).
std::string TransformPathBelow(const Transform& ancestor, const Transform& transform)
{
    std::string path;
    // Walks upwards and prepends each name. With the animator on Hero and the renderer at
    // Hero/Body/Mesh, path is first "Mesh", then "Body/Mesh"; the ancestor's own name is left out.
    // If the ancestor is not above the transform, the walk ends at the scene root.
    for (const Transform* t = &transform; t != nullptr && t != &ancestor; t = t->GetParent())
    {
        const char* name = t->GetName();
        path = path.empty() ? std::string(name) : std::string(name) + "/" + path;
    }
    return path;
}
} // namespace

void SkinnedMeshRenderer::OnAnimatorEvent(void* userData, Object*, int eventType)
{
    // 3: the animator lets its bindings go; it may also be deleted outright.
    if (eventType == 3 || eventType == kObjectWillBeDeletedEvent)
        static_cast<SkinnedMeshRenderer*>(userData)->ClearAnimatorBinding();
}

// Must run before anything that frees or resizes m_SkeletonIndices, because a scheduled job reads
// that array through a plain pointer. Afterwards the fence is empty, so a second call returns at
// once.
void SkinnedMeshRenderer::WaitForSkinMatrixJob()
{
    if (!m_SkinMatrixFence.IsEmpty())
        WaitForJob(m_SkinMatrixFence);
    m_SkinMatrixFence = JobHandle{};
}

// Can end in three states: no animator held, an animator held with indices ready, or an animator
// held with no indices because a lookup failed. PrepareSkin does not search again in the third
// state, as it binds only when m_Animator is null, while CalculateBoneWorldMatrices tries again
// whenever the indices are empty.
void SkinnedMeshRenderer::BindToAnimatorSkeleton()
{
    ClearAnimatorBinding();
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr)
        return;
    const dynamic_array<uint32_t>& hashes = mesh->GetBoneNameHashes();
    // Indices are found per name hash but used per bind pose, so the two arrays must pair up one
    // to one.
    if (hashes.size() != mesh->GetSharedData().bindPoses.size())
    {
        ErrorStringObject("Bones do not match bindpose.", mesh->GetInstanceID());
        return;
    }
    AnimationBindingRegistry* module = GetAnimationBindingRegistry();
    GameObject* gameObject = GetGameObjectPtr();
    if (module == nullptr || gameObject == nullptr)
        return;
    Component* animator = FindComponentInParents(*gameObject, ClassID::kAnimator);
    if (animator == nullptr)
        return;
    // Held from here on, so the animator's going away always reaches us.
    m_Animator = animator;
    animator->AddEvent(&OnAnimatorEvent, this);
    // ClearAnimatorBinding returns early, without waiting, when no animator was held, so the wait
    // is repeated here before the index array is resized.
    WaitForSkinMatrixJob();

    m_RootSkeletonIndex = 0;
    // On the animator's own object the root stays skeleton node 0. Elsewhere the root is looked up
    // by the mesh's root bone hash or, when that is 0, by the CRC32 of the path from the animator
    // down to the renderer, such as "Body/Mesh".
    if (&animator->GetGameObject() != gameObject)
    {
        uint32_t rootHash = mesh->GetRootBoneNameHash();
        if (rootHash == 0)
        {
            const Transform* from = animator->GetGameObject().FindTransform();
            const Transform* to = gameObject->FindTransform();
            if (from == nullptr || to == nullptr)
                return;
            const std::string path = TransformPathBelow(*from, *to);
            rootHash = CRC32Finalize(CRC32Update(CRC32Init(), path.data(), path.size()));
        }
        if (rootHash == 0 || !module->GetBoneIndices(*animator, &rootHash, 1, &m_RootSkeletonIndex))
            return;
    }
    m_SkeletonIndices.resize_uninitialized(hashes.size());
    // The lookup is all or nothing: on failure the array is emptied, since an empty array is what
    // the other methods read as "no usable skeleton".
    if (!module->GetBoneIndices(*animator, hashes.data(), int(hashes.size()), m_SkeletonIndices.data()))
        m_SkeletonIndices.clear_dealloc();
}

void SkinnedMeshRenderer::ClearAnimatorBinding()
{
    if (m_Animator == nullptr)
        return;
    // The event is removed first, then the running job is waited for, and only then is the index
    // array it reads released. m_Animator goes last because the call above still needs it.
    m_Animator->RemoveEvent(&OnAnimatorEvent, this);
    WaitForSkinMatrixJob();
    m_SkeletonIndices.clear_dealloc();
    m_RootSkeletonIndex = 0;
    m_Animator = nullptr;
}

AnimatorSkinMatrixJob* SkinnedMeshRenderer::CreateAnimatorSkinMatrixJob(bool plainMatrices,
                                                                        bool withBindPoses,
                                                                        Matrix4x4f* output, int count)
{
    AnimationBindingRegistry* module = GetAnimationBindingRegistry();
    if (m_Animator == nullptr || m_SkeletonIndices.empty() || m_CachedMesh == nullptr || module == nullptr ||
        module->GetSkinMatrixJob() == nullptr || count <= 0)
        return nullptr;
    auto* job =
        static_cast<AnimatorSkinMatrixJob*>(TAVRO_MALLOC(kMemTempJobAlloc, sizeof(AnimatorSkinMatrixJob)));
    // The allocator returns raw memory, so the record is constructed in place to apply its default
    // member values.
    new (job) AnimatorSkinMatrixJob();
    job->animator = m_Animator;
    // Borrowed, not copied: the array must stay as it is until the job is done, which
    // WaitForSkinMatrixJob ensures before the binding changes.
    job->boneIndices = m_SkeletonIndices.data();
    // Never more matrices than the caller has room for.
    job->boneCount = std::min(count, int(m_SkeletonIndices.size()));
    job->rootIndex = m_RootSkeletonIndex;
    job->plainMatrices = plainMatrices;
    job->meshData = withBindPoses ? m_CachedMesh->AcquireSharedMeshData() : nullptr;
    job->output = output;
    return job;
}

bool SkinnedMeshRenderer::ScheduleAnimatorSkinMatrices(SkinningJobInfo& info, int boneCount, JobBatch* batch)
{
    AnimatorSkinMatrixJob* job = CreateAnimatorSkinMatrixJob(false, true, info.boneMatrices, boneCount);
    if (job == nullptr)
        return false;
    AnimationBindingRegistry* module = GetAnimationBindingRegistry();
    const JobFunction function = module->GetSkinMatrixJob();
    JobHandle* animatorFence = module->GetJobFence(*m_Animator);
    // The handle is copied before submission because the animator's fence is overwritten further
    // down. Two renderers on one animator are therefore chained: the second finds the first one's
    // fence here and its job runs after it.
    const JobHandle after = animatorFence != nullptr ? *animatorFence : JobHandle{};
    if (batch != nullptr)
        batch->SubmitJob(m_SkinMatrixFence, function, job, after);
    else if (GetJobQueue() != nullptr)
        SubmitJobAfter(m_SkinMatrixFence, function, job, after);
    else
    {
        // With no job queue the matrices are complete on return, so no fence is recorded and
        // info.dependency is left alone.
        function(job);
        return true;
    }
    // Whoever waits for the animator now waits for this job too, and the
    // skinning waits for it before it reads the matrices.
    if (animatorFence != nullptr)
        *animatorFence = m_SkinMatrixFence;
    info.dependency = m_SkinMatrixFence;
    return true;
}

// ---- preparation

bool SkinnedMeshRenderer::CanUseGPUSkinning() const
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return m_Cloth == nullptr && m_PoseBuffer != nullptr && settings != nullptr && settings->gpuSkinning &&
           GetGraphicsCapabilities().hasGPUSkinning;
}

void SkinnedMeshRenderer::EnsureSkinnedVertexBuffer(bool gpu, uint32_t size)
{
    GfxDevice& device = GetGfxDevice();
    if (m_SkinnedVertices == nullptr)
        m_SkinnedVertices = device.CreateVertexBuffer();
    int mode = gpu ? 3 : device.GetRenderer() == GfxDeviceRenderer(0) ? 2 : 1;
    // Storage is set up again only when the usage or the byte size changes, so a renderer with a
    // steady mesh and path keeps its buffer from frame to frame. No initial data is passed; the
    // skinning fills it.
    if (m_SkinnedVertices->GetUsageMode() != mode || uint32_t(m_SkinnedVertices->GetSize()) != size)
        device.UpdateBuffer(m_SkinnedVertices, mode, 0, size, nullptr);
}

SkinningJobInfo* SkinnedMeshRenderer::PrepareSkin(uint32_t flags, JobBatch* batch)
{
    // Cleared before the checks, so a mesh that fails them also counts as dealt with.
    m_NeedsSkin = false;
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return nullptr;
    const SharedMeshData& shared = mesh->GetSharedData();
    const int boneCount = int(shared.bindPoses.size());
    const int shapeCount = GetActiveBlendShapeCount();

    bool skinBones = false;
    if (boneCount > 0 && !mesh->CheckBoneIndices(boneCount))
    {
        ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
        return nullptr;
    }
    if (boneCount > 0 && !shared.skin.empty())
    {
        if (m_Bones.empty() && m_Animator == nullptr)
            BindToAnimatorSkeleton();
        skinBones = !m_Bones.empty() || !m_SkeletonIndices.empty();
    }
    // Active blend shapes rule out the GPU path, as does a cloth, through CanUseGPUSkinning. The
    // choice also fixes the buffer's usage, so it is made before the buffer is ensured.
    const bool gpu = skinBones && shapeCount == 0 && (flags & kSkinAllowGPU) != 0 && CanUseGPUSkinning();

    SkinningJobInfo* info = SkinningJobInfo::Allocate(skinBones ? boneCount : 0, shapeCount);
    info->boneCount = skinBones ? boneCount : 0;
    info->blendShapeCount = shapeCount;
    info->skinOnDevice = gpu;
    const int quality = EffectiveQuality();
    if (!FillSkinningJobFromMesh(*info, *mesh, quality))
    {
        SkinningJobInfo::Destroy(info);
        return nullptr;
    }

    Transform* root = GetActualRootBone();
    if (skinBones)
    {
        Matrix4x4f rootInverse = Matrix4x4f::identity;
        // Leaving the root's scale out of the inverse keeps that scale in the skinned vertices.
        // The boneless cloth case below gets the same effect from RootScaleMatrix.
        if (root != nullptr)
            rootInverse = root->GetWorldToLocalMatrixNoScale();
        if (!m_Bones.empty())
        {
            if (!CalculateSkinMatrices(rootInverse, info->boneMatrices, boneCount))
            {
                SkinningJobInfo::Destroy(info);
                return nullptr;
            }
        }
        else if (!ScheduleAnimatorSkinMatrices(*info, boneCount, batch))
        {
            SkinningJobInfo::Destroy(info);
            return nullptr;
        }
    }
    else if (m_Cloth != nullptr && info->boneMatrices != nullptr)
        info->boneMatrices[0] = RootScaleMatrix(root);
    else if (shapeCount == 0)
        info->boneMatrices = nullptr; // a plain copy

    // The weights are copied, so changing them on the renderer does not disturb a job already
    // under way. Weights of 0, 40, 0 give a shapeCount of 2, and 8 bytes are copied.
    if (shapeCount > 0)
        std::memcpy(info->blendShapeWeights, m_BlendShapeWeights.data(), sizeof(float) * size_t(shapeCount));

    // A stride of 40 bytes and 1000 vertices give 40000 bytes, used for both the vertex buffer and
    // the CPU array, which is what lets UploadClothVertices copy one straight into the other.
    const uint32_t size = uint32_t(info->sourceStride) * uint32_t(info->vertexCount);
    if ((flags & kSkinKeepVertexBuffer) == 0)
        EnsureSkinnedVertexBuffer(gpu, size);
    if (gpu)
        return info;
    if ((flags & kSkinIntoCPUArray) != 0)
    {
        // The record points into this member array, so it must not be resized again before the job
        // has run and the cloth has been given the vertices.
        m_ClothVertices.resize_uninitialized(size);
        info->destination = m_ClothVertices.data();
        info->destinationStride = info->sourceStride;
    }
    info->destinationStride = info->sourceStride;
    return info;
}

SkinningJobInfo* SkinnedMeshRenderer::PrepareSkinForRendering(uint32_t flags, JobBatch* batch)
{
    SkinningJobInfo* info = PrepareSkin(flags, batch);
    // PrepareSkin returns a record only when m_CachedMesh is set, so the mesh needs no check here.
    // The influence buffer must match bonesPerVertex, which FillSkinningJobFromMesh has settled by
    // now.
    if (info != nullptr && info->skinOnDevice)
        info->deviceInfluences = m_CachedMesh->GetSkinBuffer(info->bonesPerVertex);
    return info;
}

// Works entirely on the calling thread: the matrices are complete on return and no dependency is
// set. Blend shapes are left out, no vertex buffer or destination is touched, and the caller owns
// the record.
SkinningJobInfo* SkinnedMeshRenderer::PrepareSkinWithMatrix(const Matrix4x4f& L)
{
    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSubMeshCount() == 0)
        return nullptr;
    const int boneCount = int(mesh->GetSharedData().bindPoses.size());
    if (boneCount <= 0 || mesh->GetSharedData().skin.empty())
        return nullptr;
    if (m_Bones.empty())
    {
        if (m_Animator == nullptr)
            BindToAnimatorSkeleton();
        if (m_SkeletonIndices.empty())
            return nullptr;
    }
    if (!mesh->CheckBoneIndices(boneCount))
    {
        ErrorStringObject("Bone influences do not match bones.", GetInstanceID());
        return nullptr;
    }
    SkinningJobInfo* info = SkinningJobInfo::Allocate(boneCount, 0);
    info->boneCount = boneCount;
    if (!FillSkinningJobFromMesh(*info, *mesh, EffectiveQuality()))
    {
        SkinningJobInfo::Destroy(info);
        return nullptr;
    }
    // A failed computation still hands the record over, with matrices that
    // leave the mesh as it stands: its consumer decides.
    if (!CalculateSkinMatrices(L, info->boneMatrices, boneCount))
        for (int i = 0; i < boneCount; ++i)
            info->boneMatrices[i] = Matrix4x4f::identity;
    return info;
}

// ---- submission

void SkinnedMeshRenderer::SubmitSkin(SkinningJobInfo* info, bool last, GfxDevice& device,
                                     GeometryJobData* entries, int& counter)
{
    // The renderer has one m_SkinJob and one pending handle, so the previous job must end before
    // either is overwritten.
    FinishPendingSkin();
    if (info->skinOnDevice)
    {
        // The matrices are read on this thread just below, so an animator job still writing them
        // has to finish first. It also makes destroying the record at the end possible, as the
        // job's output lies inside it.
        if (!info->dependency.IsEmpty())
            WaitForJob(info->dependency);
        device.UpdateSkinPoseBuffer(m_PoseBuffer, info->boneMatrices, info->boneCount);
        VertexStreamSource source;
        m_CachedMesh->GetVertexStreamSource(source);
        device.SkinOnGPU(source, info->deviceInfluences, m_PoseBuffer, m_SkinnedVertices, info->vertexCount,
                         info->bonesPerVertex, m_CachedMesh->GetChannelMask(), last);
        device.GetFrameStats().AddDraw(1, 0, info->vertexCount);
        SkinningJobInfo::Destroy(info);
        return;
    }
    m_PendingSkinHandle = device.AllocateGeometryJobHandle();
    m_SkinJob.output = GeometryJobOutput();
    m_SkinJob.info = info;
    // Only renderers skinned by jobs take an entry. Of five renderers with two on the GPU, entries
    // 0 to 2 are filled and counter ends at 3. The entry points into m_SkinJob, so the renderer
    // must outlive the job or finish it first.
    GeometryJobData& entry = entries[counter];
    entry = GeometryJobData();
    entry.handle = m_PendingSkinHandle;
    entry.output = &m_SkinJob.output;
    entry.buffers.vertexBuffer = m_SkinnedVertices;
    entry.buffers.vertexOffset = 0;
    entry.buffers.vertexSize = uint32_t(m_SkinnedVertices->GetSize());
    ++counter;
}

void SkinnedMeshRenderer::FinishPendingSkin()
{
    if (m_PendingSkinHandle == 0)
        return;
    // Without a device there is nothing left to wait on, so the handle is simply dropped. 0 stands
    // for no pending job.
    if (GfxDeviceExists())
        GetGfxDevice().EndGeometryJob(m_PendingSkinHandle);
    m_PendingSkinHandle = 0;
}

bool SkinnedMeshRenderer::SkinNow()
{
    if (!GfxDeviceExists())
        return false;
    GfxDevice& device = GetGfxDevice();
    const bool es3 = IsOpenGLES3Kind(device.GetRenderer());
    // OpenGL ES 3 and the desktop core profile are kept on the job path here, although the batch
    // in UpdateAllSkinning allows them the GPU. With no batch given, an animator's matrix job is
    // submitted by itself.
    SkinningJobInfo* info = PrepareSkinForRendering(es3 ? 0u : uint32_t(kSkinAllowGPU), nullptr);
    if (info == nullptr)
        return false;
    GeometryJobData entry;
    int counter = 0;
    SubmitSkin(info, !es3, device, &entry, counter);
    // The counter stays 0 when the GPU did the work, and then there is no geometry job to
    // schedule. The single entry can live on the stack, as it is needed only for this call.
    if (counter == 1)
        device.ScheduleGeometryJobs(&DeformSkinnedGeometryJob, &entry, 1);
    return true;
}

void SkinnedMeshRenderer::UpdateAllSkinning(int pass, dynamic_array<SkinnedMeshRenderer*>* out)
{
    const int visible = GetVisibleSkinnedCount();
    // A frame without visible skinned meshes has no jobs to batch.
    if (VisibleSkinnedList().empty())
        return;
    dynamic_array<SkinningJobInfo*> infos(kMemTempAlloc);
    dynamic_array<SkinnedMeshRenderer*> renderers(kMemTempAlloc);
    infos.reserve(uint64_t(visible));
    renderers.reserve(uint64_t(visible));
    JobBatch batch(GetJobQueue());
    batch.Init(0, -1);

    SkinningJobInfo* lastGPU = nullptr;
    List<SkinnedMeshRenderer>& list = VisibleSkinnedList();
    for (ListNode<SkinnedMeshRenderer>* node = list.begin_node(); node != list.end_node(); node = node->next)
    {
        SkinnedMeshRenderer* renderer = node->owner;
        const bool cloth = renderer->m_Cloth != nullptr;
        // Pass 1 skips renderers with a cloth and pass 0 skips those without, so a renderer is
        // prepared in one of the two passes.
        if ((pass == 1) == cloth)
            continue;
        SkinningJobInfo* info = renderer->PrepareSkinForRendering(
            uint32_t(pass == 1 ? kSkinAllowGPU : kSkinIntoCPUArray), &batch);
        if (info == nullptr)
            continue;
        // The cloth pass hands its records over and releases them itself.
        info->destroyAfterRun = !cloth;
        // The two arrays grow together, so index i names a renderer and its own record in the
        // loops below.
        infos.push_back(info);
        renderers.push_back(renderer);
        if (info->skinOnDevice)
            lastGPU = info;
    }
    // The animator matrix jobs are kicked before any submission, because SubmitSkin waits for them
    // on the GPU path.
    batch.KickJobs();

    const int prepared = int(infos.size());
    if (prepared > 0 && pass == 1)
    {
        GfxDevice& device = GetGfxDevice();
        GeometryJobData stackEntries[kStackSkinEntries];
        GeometryJobData* entries = stackEntries;
        if (prepared > kStackSkinEntries)
            entries = static_cast<GeometryJobData*>(
                TAVRO_MALLOC_ALIGNED(kMemTempAlloc, sizeof(GeometryJobData) * size_t(prepared), 16));
        int counter = 0;
        // The record of the last GPU renderer is flagged so that the device learns where the run
        // of transform feedback draws ends. Job-skinned renderers may follow it; the flag does not
        // affect them.
        for (int i = 0; i < prepared; ++i)
            renderers[uint64_t(i)]->SubmitSkin(infos[uint64_t(i)], infos[uint64_t(i)] == lastGPU, device,
                                               entries, counter);
        device.ScheduleGeometryJobs(&DeformSkinnedGeometryJob, entries, counter);
        if (entries != stackEntries)
            TAVRO_FREE(kMemTempAlloc, entries);
    }
    else if (prepared > 0)
    {
        dynamic_array<JobHandle> fences(kMemTempAlloc);
        fences.resize_initialized(uint64_t(prepared));
        JobBatch clothBatch(GetJobQueue());
        clothBatch.Init(0, -1);
        for (int i = 0; i < prepared; ++i)
        {
            if (GetJobQueue() != nullptr)
                clothBatch.SubmitJob(fences[uint64_t(i)], &DeformSkinnedMeshQueueJob, infos[uint64_t(i)]);
            else
                DeformSkinnedMeshJob(infos[uint64_t(i)]);
        }
        // All jobs are started before the first wait, so the renderers are skinned side by side.
        // The hand-over then happens on this thread, one renderer after another.
        clothBatch.KickJobs();
        for (int i = 0; i < prepared; ++i)
        {
            WaitForJob(fences[uint64_t(i)]);
            renderers[uint64_t(i)]->HandVerticesToCloth(*infos[uint64_t(i)], false);
            // The record must outlast HandVerticesToCloth, which reads its offsets and stride;
            // that is why destroyAfterRun was turned off for cloth.
            SkinningJobInfo::Destroy(infos[uint64_t(i)]);
        }
    }
    if (out != nullptr)
        out->assign(renderers.begin(), renderers.end());
}

// ---- cloth

void SkinnedMeshRenderer::HandVerticesToCloth(const SkinningJobInfo& info, bool writeBack)
{
    if (m_Cloth == nullptr || m_ClothVertices.empty())
        return;
    const uint8_t* vertices = m_ClothVertices.data();
    // The vertices are interleaved, so normals and tangents are the same array entered at their
    // offsets and share one stride. With a normal offset of 12, vertex i has its normal at i *
    // stride + 12. A channel that was not skinned is passed as null.
    m_Cloth->SetSkinnedVertices(vertices, info.skinNormals ? vertices + info.normalOffset : nullptr,
                                info.skinTangents ? vertices + info.tangentOffset : nullptr,
                                info.sourceStride, writeBack);
}

void SkinnedMeshRenderer::SkinForCloth()
{
    // Keeping the vertex buffer means no device call is made here; the result lands only in
    // m_ClothVertices. The job runs on this thread, so the vertices are ready for the hand-over.
    SkinningJobInfo* info = PrepareSkin(kSkinKeepVertexBuffer | kSkinIntoCPUArray, nullptr);
    if (info == nullptr)
        return;
    info->destroyAfterRun = false;
    DeformSkinnedMeshJob(info);
    HandVerticesToCloth(*info, true);
    SkinningJobInfo::Destroy(info);
}

void SkinnedMeshRenderer::UploadClothVertices(const dynamic_array<SkinnedMeshRenderer*>& renderers)
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        const size_t length = renderer->m_ClothVertices.size();
        if (length == 0 || renderer->m_SkinnedVertices == nullptr)
            continue;
        // If the buffer cannot be mapped the copy is skipped, yet the bounds below are still
        // updated, since they come from the cloth and not from the buffer.
        if (void* mapped = device.BeginBufferWrite(renderer->m_SkinnedVertices, 0, 0))
        {
            std::memcpy(mapped, renderer->m_ClothVertices.data(), length);
            device.EndBufferWrite(renderer->m_SkinnedVertices, length);
        }
        if (renderer->m_Cloth != nullptr)
        {
            Transform* root = renderer->GetActualRootBone();
            const Matrix4x4f worldToLocal =
                root != nullptr ? root->GetWorldToLocalMatrix() : Matrix4x4f::identity;
            // The cloth reports its box in world space, while the stored box belongs to the root
            // bone's space. Clearing the dirty flag marks this box as current, and MarkBoundsDirty
            // then announces the change to the base renderer.
            AABBThroughMatrix(renderer->m_Cloth->GetWorldBounds(), worldToLocal, renderer->m_AABB);
            renderer->m_DirtyAABB = false;
            renderer->MarkBoundsDirty();
        }
    }
}
