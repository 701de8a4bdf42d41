/*
 * Serves other modules' requests about animators: custom-binding registrations go on to the
 * binding cache, bone hashes become skeleton node indices, and a job computes skinning matrices.
 * GetBoneIndices writes node numbers of the avatar's skeleton, and the job indexes the pose by
 * such numbers. The job takes the animator's evaluated pose when it is ready, builds one from
 * default data when it is not, and writes identities when it has neither. Installing and removing
 * share g_Module, and registrations take effect only while the binding cache exists.
 */
#include "runtime/animation/KinrovaAnimation.h"

#include <cmath>
#include <cstdio>

#include "runtime/animation/Animator.h"
#include "runtime/animation/GenericBinding.h"
#include "runtime/animation/kinrova/math/Xform.h"
#include "runtime/animation/kinrova/skeleton/Skeleton.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/graphics/mesh/SharedMeshData.h"
#include "runtime/graphics/renderers/SkinnedMeshRenderer.h"

namespace
{
// Owned here: null until InstallKinrovaAnimation creates it and again after RemoveKinrovaAnimation
// deletes it.
KinrovaAnimation* g_Module = nullptr;

using kinrova::math::AffineMatrix;
using kinrova::math::float4;

// Columns 0 to 3 come from x, y, z and t. Their fourth components are ignored, and the bottom row
// is written as 0, 0, 0, 1.
Matrix4x4f ToMatrix(const AffineMatrix& m)
{
    Matrix4x4f out;
    const float4* columns[4] = {&m.x, &m.y, &m.z, &m.t};
    for (int c = 0; c < 4; ++c)
    {
        out.Get(0, c) = (*columns[c])[0];
        out.Get(1, c) = (*columns[c])[1];
        out.Get(2, c) = (*columns[c])[2];
        out.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    return out;
}

// The node's world matrix as a rigid frame: the inverse of its axes (the
// identity when they are degenerate), each axis made unit length, then the
// node's position moved to the origin.
Matrix4x4f RootRelativeFrame(const AffineMatrix& root)
{
    const float a = root.x[0], b = root.y[0], c = root.z[0];
    const float d = root.x[1], e = root.y[1], f = root.z[1];
    const float g = root.x[2], h = root.y[2], i = root.z[2];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    float inv[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    // The determinant shrinks with the cube of a uniform scale: 0.1 gives 0.001 and is inverted,
    // while 0.005 gives 1.25e-7 and leaves the identity axes, so only the translation is then
    // undone.
    if (std::fabs(det) >= 1e-6f)
    {
        const float s = 1.0f / det;
        inv[0][0] = (e * i - f * h) * s, inv[0][1] = (c * h - b * i) * s, inv[0][2] = (b * f - c * e) * s;
        inv[1][0] = (f * g - d * i) * s, inv[1][1] = (a * i - c * g) * s, inv[1][2] = (c * d - a * f) * s;
        inv[2][0] = (d * h - e * g) * s, inv[2][1] = (b * g - a * h) * s, inv[2][2] = (a * e - b * d) * s;
    }
    for (int column = 0; column < 3; ++column)
    {
        // This takes uniform scale out of the frame. A root scaled by 2 has an inverse whose
        // columns are 0.5 long; dividing by that length leaves the pure inverse rotation, so the
        // root's scale stays in the bones' matrices.
        const float length = std::sqrt(inv[0][column] * inv[0][column] + inv[1][column] * inv[1][column] +
                                       inv[2][column] * inv[2][column]);
        if (length > 1e-6f)
            for (int row = 0; row < 3; ++row)
                inv[row][column] /= length;
    }
    Matrix4x4f out = Matrix4x4f::identity;
    const float p[3] = {root.t[0], root.t[1], root.t[2]};
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            out.Get(row, column) = inv[row][column];
        // Uses the axes after they were normalized, so that the finished frame maps p exactly to
        // zero; the unnormalized inverse would leave an offset.
        out.Get(row, 3) = -(inv[row][0] * p[0] + inv[row][1] * p[1] + inv[row][2] * p[2]);
    }
    return out;
}

AffineMatrix XformToAffine(const kinrova::math::Xform& x)
{
    return kinrova::math::XformToMatrix(x);
}
} // namespace

void KinrovaAnimation::RegisterBinding(int32_t classID, int32_t customType, AnimationPropertyBinding* binding)
{
    // Without a cache the registration is dropped, not queued for later.
    if (AnimationBindingCache* cache = GetAnimationBindingCache())
        cache->RegisterBinding(classID, customType, binding);
}

void KinrovaAnimation::UnregisterBinding(int32_t classID, int32_t customType)
{
    if (AnimationBindingCache* cache = GetAnimationBindingCache())
        cache->UnregisterBinding(classID, customType);
}

bool KinrovaAnimation::GetBoneIndices(Object& object, const uint32_t* hashes, int count, uint16_t* out)
{
    auto* animator = dynamic_object_cast<Animator>(&object);
    if (animator == nullptr || animator->GetHasTransformHierarchy())
        return false;
    // Must succeed before the avatar constant is read for its skeleton.
    if (!animator->PrepareForUpdate())
        return false;
    const kinrova::AvatarConstant* constant = animator->GetAvatarConstant();
    const kinrova::Skeleton* skeleton = constant != nullptr && !constant->m_AvatarSkeleton.IsNull()
                                            ? constant->m_AvatarSkeleton.Get()
                                            : nullptr;
    // A missing skeleton fails at the first hash, but a count of 0 succeeds even then. On failure
    // the entries of out before the unmatched hash have already been written.
    for (int i = 0; i < count; ++i)
    {
        const int32_t node = skeleton != nullptr ? kinrova::FindNodeById(*skeleton, hashes[i]) : -1;
        if (node == -1)
        {
            const char* name = animator->GetAvatarName();
            char message[512];
            std::snprintf(message, sizeof(message),
                          "The input bones do not match the skeleton of the Avatar(%s).\nPlease check if the "
                          "Avatar is generated in optimized mode, or if the Avatar is valid for the attached "
                          "SkinnedMeshRenderer.",
                          name != nullptr ? name : "NULL");
            ErrorStringObject(message, animator->GetAvatarInstanceID());
            return false;
        }
        out[i] = uint16_t(node);
    }
    return true;
}

JobHandle* KinrovaAnimation::GetJobFence(Object& object)
{
    auto* animator = dynamic_object_cast<Animator>(&object);
    return animator != nullptr ? &animator->GetJobFence() : nullptr;
}

JobFunction KinrovaAnimation::GetSkinMatrixJob() const
{
    return &ComputeOptimizedBoneMatrices;
}

// Takes ownership of the record and fills all boneCount outputs on every path before freeing it.
// The record itself must not be null, though its animator may be.
void ComputeOptimizedBoneMatrices(void* record)
{
    auto* job = static_cast<AnimatorSkinMatrixJob*>(record);
    auto* animator = static_cast<Animator*>(job->animator);
    const kinrova::AvatarOutput* output = animator != nullptr ? animator->GetAvatarOutput() : nullptr;
    const kinrova::AvatarConstant* constant = animator != nullptr ? animator->GetAvatarConstant() : nullptr;
    const kinrova::AvatarMemory* memory = animator != nullptr ? animator->GetAvatarMemory() : nullptr;

    const kinrova::SkeletonMatrixPose* pose = nullptr;
    // Kept apart from pose because only a pose created here may be destroyed at the end; the
    // animator's own output pose is merely borrowed.
    kinrova::SkeletonMatrixPose* temporary = nullptr;
    if (output != nullptr && output->skeletonMatrixPose != nullptr && constant != nullptr &&
        memory != nullptr)
    {
        if (memory->m_SkeletonPoseOutputReady)
            pose = output->skeletonMatrixPose;
        else if (!constant->m_AvatarSkeleton.IsNull())
        {
            // The default pose is preferred, with the avatar's skeleton pose as the fallback.
            const kinrova::SkeletonPose* defaults = !constant->m_DefaultPose.IsNull()
                                                        ? constant->m_DefaultPose.Get()
                                                        : constant->m_AvatarSkeletonPose.Get();
            temporary =
                kinrova::CreateSkeletonMatrixPose(*constant->m_AvatarSkeleton, animator->GetAllocator());
            if (temporary != nullptr && defaults != nullptr && temporary->Count() > 0)
            {
                // The order matters: the conversion fills the local matrices, node 0 is then
                // replaced by m_AvatarX, and the global pass runs last, in place, so that it
                // starts from the replaced root.
                kinrova::SkeletonPoseToMatrices(*defaults, *temporary);
                (*temporary)[0] = XformToAffine(memory->m_AvatarX);
                kinrova::ComputeGlobalMatrices(*constant->m_AvatarSkeleton, *temporary, *temporary);
                pose = temporary;
            }
        }
    }

    if (pose == nullptr)
    {
        ErrorString("no animated pose. thread failure.");
        for (int i = 0; i < job->boneCount; ++i)
            job->output[i] = Matrix4x4f::identity;
    }
    else if (job->plainMatrices)
    {
        for (int i = 0; i < job->boneCount; ++i)
            job->output[i] = ToMatrix((*pose)[job->boneIndices[i]]);
    }
    else
    {
        const Matrix4x4f frame = RootRelativeFrame((*pose)[size_t(job->rootIndex)]);
        const bool bindPoses = job->meshData != nullptr && !job->meshData->bindPoses.empty();
        for (int i = 0; i < job->boneCount; ++i)
        {
            // Read right to left: the bind pose applies first, then the bone's pose matrix, then
            // the root frame. Bind poses are looked up by the renderer's bone number i, not by
            // skeleton node; bones past the end of that array go without one.
            job->output[i] = frame * ToMatrix((*pose)[job->boneIndices[i]]);
            if (bindPoses && uint64_t(i) < job->meshData->bindPoses.size())
                job->output[i] = job->output[i] * job->meshData->bindPoses[uint64_t(i)];
        }
    }
    // A temporary exists only if the animator was not null, so its allocator can be used here, the
    // same one that created the pose.
    if (temporary != nullptr)
        kinrova::DestroySkeletonMatrixPose(temporary, animator->GetAllocator());
    AnimatorSkinMatrixJob::Free(job);
}

KinrovaAnimation* GetKinrovaAnimationModule()
{
    return g_Module;
}

void InstallKinrovaAnimation()
{
    // The cache installs itself as the registry, so the module has to be set after it to end up in
    // front. This call also runs when the module already exists.
    InstallAnimationBindingCache();
    if (g_Module != nullptr)
        return;
    g_Module = TavroNew<KinrovaAnimation>(kMemAnimation);
    SetAnimationBindingRegistry(g_Module);
}

void RemoveKinrovaAnimation()
{
    if (g_Module == nullptr)
        return;
    // Clears the registry before the module is deleted, so no dangling pointer remains, but leaves
    // a registry that someone else has installed since.
    if (GetAnimationBindingRegistry() == g_Module)
        SetAnimationBindingRegistry(nullptr);
    TavroDelete(g_Module, kMemAnimation);
    g_Module = nullptr;
}

namespace
{
void CleanupKinrovaAnimation(void*)
{
    RemoveKinrovaAnimation();
}
const StaticInitAndCleanupRegistration g_KinrovaAnimationCleanup(nullptr, &CleanupKinrovaAnimation);
} // namespace
