#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/foundation/jobs/JobTypes.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/gfxdevice/GfxDevice.h"

class Mesh;
class SharedMeshData;
struct BlendShapeData;

// Vector loads of the last vertex may reach this far past a buffer's end.
constexpr size_t kSkinningLoadSlack = 16;

// One CPU deformation of a skinned mesh: blend shapes added to the rest pose,
// then every vertex moved by the weighted sum of its bones' matrices. The
// record, its bone matrices and its blend-shape weights are one 64-byte
// aligned block under kMemTempJobAlloc; the header starts zeroed.
struct SkinningJobInfo : SkinningJobOutput
{
    int32_t bonesPerVertex = 0;           // 1, 2 or 4
    const void* boneInfluences = nullptr; // int32, BoneInfluence2 or BoneInfluence per vertex
    int32_t boneCount = 0;                // 0: no skinning
    const void* source = nullptr;
    void* destination = nullptr;
    int32_t sourceStride = 0;
    int32_t destinationStride = 0;
    int32_t normalOffset = 0;
    int32_t tangentOffset = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    int32_t vertexCount = 0;
    Matrix4x4f* boneMatrices = nullptr;
    float* blendShapeWeights = nullptr;
    int32_t blendShapeCount = 0;
    const BlendShapeData* blendShapes = nullptr;
    JobHandle dependency;
    bool destroyAfterRun = false;
    bool skinOnDevice = false;                // the renderer's device path; the job ignores it
    VertexBuffer* deviceInfluences = nullptr; // likewise
    // The largest bone index the influences use (the mesh keeps it since
    // load); a record whose boneCount does not exceed it is copied unskinned.
    int32_t maxBoneIndex = 0;
    SharedMeshData* meshData = nullptr; // a reference held while the job is pending

    // boneCount matrices (one identity matrix when both counts are 0), then
    // blendShapeCount weights, behind the header.
    static SkinningJobInfo* Allocate(int boneCount, int blendShapeCount);
    // Waits for the dependency, drops the mesh data reference, frees the block.
    static void Destroy(SkinningJobInfo* info);
};

// Fills source, strides, offsets, channels, vertex count, influences, blend
// shapes, the bone-index bound and a mesh data reference from the mesh's
// skinned stream (stream 0). False, nothing changed, when the mesh has no
// vertices or no influences for bonesPerVertex while the record has bones.
bool FillSkinningJobFromMesh(SkinningJobInfo& info, Mesh& mesh, int bonesPerVertex);

// The job entry: destination becomes outputOverride when that is set, then
// DeformSkinnedMesh; a destroyAfterRun record is destroyed.
void DeformSkinnedMeshJob(SkinningJobInfo* info);
// The same entry in the shapes the job queue and the device call.
void DeformSkinnedMeshQueueJob(void* info);
void DeformSkinnedMeshDeviceJob(SkinningJobOutput* info);

// The job body.
void DeformSkinnedMesh(SkinningJobInfo& info);

// Copies the source into destination (vertexCount * sourceStride bytes) and
// adds every blend-shape channel whose weight exceeds 0.0001.
void ApplyBlendShapes(const SkinningJobInfo& info, void* destination);

// The 4-wide kernels; false (nothing written) for tangents without normals or
// a layout other than the packed skin stream.
bool SkinVerticesVectorized(const SkinningJobInfo& info);
// The per-vertex variants over any strides and offsets.
void SkinVertices(const SkinningJobInfo& info);
