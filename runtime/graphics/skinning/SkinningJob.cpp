/*
 * Builds, runs and frees the record of one CPU skinning job. A record from Allocate is filled from
 * a mesh, then DeformSkinnedMeshJob picks the destination, deforms the vertices and destroys the
 * record if it is flagged for that. DeformSkinnedMesh waits for the dependency, applies blend
 * shapes into a temporary buffer and skins from there, or from the source when there are none.
 */
#include "runtime/graphics/skinning/SkinningJob.h"

#include <atomic>
#include <cstring>
#include <new>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/mesh/SharedMeshData.h"

namespace
{
// Rounded up to a multiple of 64, for example 200 to 256, so the matrices behind the header keep
// the block's alignment.
constexpr size_t kHeaderSize = (sizeof(SkinningJobInfo) + 63) & ~size_t(63);

// Atomic because jobs may reach the check on several threads; the exchange lets just one of them
// log.
std::atomic<bool> s_BoneIndexWarningGiven{false};

void CopySource(const SkinningJobInfo& info, void* destination)
{
    memcpy(destination, info.source, size_t(info.vertexCount) * size_t(info.sourceStride));
}

bool BoneIndicesInRange(const SkinningJobInfo& info)
{
    if (info.maxBoneIndex < info.boneCount)
        return true;
    if (!s_BoneIndexWarningGiven.exchange(true))
        ErrorFormat("Skinned mesh left unskinned: its bone influences use more than the %d bone matrices.",
                    info.boneCount);
    return false;
}
} // namespace

SkinningJobInfo* SkinningJobInfo::Allocate(int boneCount, int blendShapeCount)
{
    boneCount = boneCount > 0 ? boneCount : 0;
    blendShapeCount = blendShapeCount > 0 ? blendShapeCount : 0;
    // A record with neither bones nor blend shapes still gets one matrix, which DeformSkinnedMesh
    // applies to the whole mesh. With blend shapes alone there is none and boneMatrices stays
    // null.
    const int matrixCount = boneCount == 0 && blendShapeCount == 0 ? 1 : boneCount;
    const size_t size =
        kHeaderSize + size_t(matrixCount) * sizeof(Matrix4x4f) + size_t(blendShapeCount) * sizeof(float);
    void* block = TAVRO_MALLOC_ALIGNED(kMemTempJobAlloc, size, 64);
    memset(block, 0, kHeaderSize);
    SkinningJobInfo* info = new (block) SkinningJobInfo();
    // The job frees the record by default, so the caller must not touch it once the job may have
    // run, unless it clears this flag first.
    info->destroyAfterRun = true;
    uint8_t* tail = static_cast<uint8_t*>(block) + kHeaderSize;
    if (matrixCount > 0)
    {
        info->boneMatrices = reinterpret_cast<Matrix4x4f*>(tail);
        for (int i = 0; i < matrixCount; ++i)
            new (&info->boneMatrices[i]) Matrix4x4f();
        if (boneCount == 0)
            info->boneMatrices[0].SetIdentity();
    }
    if (blendShapeCount > 0)
    {
        info->blendShapeWeights = reinterpret_cast<float*>(tail + size_t(matrixCount) * sizeof(Matrix4x4f));
        // Zero weights add nothing, so a channel stays inactive until its weight is set.
        memset(info->blendShapeWeights, 0, size_t(blendShapeCount) * sizeof(float));
    }
    return info;
}

void SkinningJobInfo::Destroy(SkinningJobInfo* info)
{
    if (info == nullptr)
        return;
    // The wait comes before any release, so a job still pending behind the dependency cannot find
    // the block or the mesh data gone.
    if (!info->dependency.IsEmpty())
        WaitForJob(info->dependency);
    if (info->meshData != nullptr)
        ThreadSharedObject::Release(info->meshData, kMemVertexData);
    info->~SkinningJobInfo();
    TAVRO_FREE(kMemTempJobAlloc, info);
}

bool FillSkinningJobFromMesh(SkinningJobInfo& info, Mesh& mesh, int bonesPerVertex)
{
    const SharedMeshData& shared = mesh.GetSharedData();
    const VertexData& data = shared.vertexData;
    if (data.GetVertexCount() == 0 || data.GetDataPtr() == nullptr ||
        !data.HasChannel(kVertexChannelPosition))
        return false;
    const void* influences = nullptr;
    // boneCount must be set before this call; at 0 the influences stay null and no bone check is
    // made.
    if (info.boneCount > 0)
    {
        influences = mesh.GetSkinForBoneCount(bonesPerVertex);
        if (influences == nullptr)
            return false;
        // Stores a pass or fail value rather than a real index: with 30 bones, 0 passes the later
        // maxBoneIndex < boneCount test and 30 fails it.
        info.maxBoneIndex = mesh.CheckBoneIndices(info.boneCount) ? 0 : info.boneCount;
    }
    const StreamInfo& stream = data.GetStream(0);
    const ChannelInfo& position = data.GetChannel(kVertexChannelPosition);
    const ChannelInfo& normal = data.GetChannel(kVertexChannelNormal);
    const ChannelInfo& tangent = data.GetChannel(kVertexChannelTangent);
    // Filling a record again gives back its earlier reference, which would otherwise leak.
    if (info.meshData != nullptr)
        ThreadSharedObject::Release(info.meshData, kMemVertexData);
    info.meshData = mesh.AcquireSharedMeshData();
    info.bonesPerVertex = bonesPerVertex;
    info.boneInfluences = influences;
    // Starts at the first position, so each stride from here begins with a position.
    info.source = data.GetDataPtr() + stream.offset + position.offset;
    info.sourceStride = stream.stride;
    info.normalOffset = normal.offset;
    info.tangentOffset = tangent.offset;
    // Channels in another stream are left out, because one source pointer and stride serve all of
    // them.
    info.skinNormals = data.HasChannel(kVertexChannelNormal) && normal.stream == 0;
    info.skinTangents = data.HasChannel(kVertexChannelTangent) && tangent.stream == 0;
    info.vertexCount = int32_t(data.GetVertexCount());
    info.blendShapes = &mesh.GetBlendShapes();
    return true;
}

void DeformSkinnedMeshJob(SkinningJobInfo* info)
{
    if (info->outputOverride != nullptr)
        info->destination = info->outputOverride;
    DeformSkinnedMesh(*info);
    if (info->destroyAfterRun)
        SkinningJobInfo::Destroy(info);
}

void DeformSkinnedMeshQueueJob(void* info)
{
    // The pointer must have been passed as a SkinningJobInfo*, since a cast from void* cannot
    // adjust for the base class.
    DeformSkinnedMeshJob(static_cast<SkinningJobInfo*>(info));
}

void DeformSkinnedMeshDeviceJob(SkinningJobOutput* info)
{
    DeformSkinnedMeshJob(static_cast<SkinningJobInfo*>(info));
}

void DeformSkinnedMesh(SkinningJobInfo& info)
{
    if (!info.dependency.IsEmpty())
        WaitForJob(info.dependency);
    if (info.destination == nullptr || info.source == nullptr || info.vertexCount <= 0)
        return;

    if (info.boneCount == 0 && info.blendShapeCount == 0)
    {
        // The copy must precede the transform: it brings over the channels the transform does not
        // write, and run afterwards it would overwrite the moved positions.
        CopySource(info, info.destination);
        if (info.boneMatrices != nullptr)
            TransformPoints3x3(info.boneMatrices[0], static_cast<const Vector3f*>(info.source),
                               info.sourceStride, static_cast<Vector3f*>(info.destination),
                               info.destinationStride, info.vertexCount);
        return;
    }
    if (info.boneCount > 0 && !BoneIndicesInRange(info))
    {
        // Influences beyond the matrices would read past their array, so the vertices go out as
        // they are, without blend shapes too.
        CopySource(info, info.destination);
        return;
    }

    void* blended = nullptr;
    // A copy of the record, so that its source can point at the blended vertices while the
    // caller's record keeps its own.
    SkinningJobInfo skinned = info;
    if (info.blendShapeCount > 0)
    {
        const size_t bytes = size_t(info.vertexCount) * size_t(info.sourceStride);
        blended = TAVRO_MALLOC_ALIGNED(kMemTempAlloc, bytes + kSkinningLoadSlack, 16);
        // Clears the slack that vector loads may read: 100 vertices of 40 bytes take 4000 bytes
        // plus 16 zeroed ones.
        memset(static_cast<uint8_t*>(blended) + bytes, 0, kSkinningLoadSlack);
        ApplyBlendShapes(info, blended);
        if (info.boneCount > 0)
            skinned.source = blended;
        else
            memcpy(info.destination, blended, bytes);
    }
    // Both kernels take the copy, as info.source lacks the blend shapes. The per-vertex one runs
    // when the vectorized one declines the layout.
    if (info.boneCount > 0 && !SkinVerticesVectorized(skinned))
        SkinVertices(skinned);
    // Freed only after skinning, which may still read from it.
    if (blended != nullptr)
        TAVRO_FREE(kMemTempAlloc, blended);
}
