/*
 * Skins vertices on the CPU: positions, and optionally normals and tangents, go through a blend of
 * bone matrices and are written at the destination's stride. SkinVertices picks the bone count at
 * run time and SkinVerticesForBones the channels, so the per-vertex code is compiled without those
 * branches. SkinVerticesVectorized hands the whole range to a kernel instead; when it returns
 * false nothing has been written, and SkinVertices can still do the job.
 */
#include <cstring>

#include "runtime/foundation/math/SkinVertices.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/skinning/SkinningJob.h"

// The mesh's influence records have the kernels' shapes; this file sees only
// the kernels' declarations of them.
namespace
{
// The weighted sum of a vertex's bone matrices, column by column; one bone
// is taken unweighted.
template <int kBones> void BlendMatrix(const SkinningJobInfo& info, int vertex, float out[16])
{
    const Matrix4x4f* bones = info.boneMatrices;
    if constexpr (kBones == 1)
    {
        const int32_t index = static_cast<const int32_t*>(info.boneInfluences)[vertex];
        memcpy(out, bones[index].GetPtr(), sizeof(float) * 16);
    }
    else
    {
        // A record is kBones weights followed by kBones indices, 8 bytes a bone: with two bones,
        // vertex 3 starts at byte 48, its weights at 48..55 and its indices at 56..63. The weights
        // are used as stored, without normalising their sum.
        const uint8_t* record =
            static_cast<const uint8_t*>(info.boneInfluences) + size_t(vertex) * (kBones * 8);
        float weight[kBones];
        int32_t index[kBones];
        memcpy(weight, record, sizeof(weight));
        memcpy(index, record + sizeof(weight), sizeof(index));
        const float* first = bones[index[0]].GetPtr();
        for (int i = 0; i < 16; ++i)
            out[i] = first[i] * weight[0];
        for (int k = 1; k < kBones; ++k)
        {
            const float* m = bones[index[k]].GetPtr();
            for (int i = 0; i < 16; ++i)
                out[i] += m[i] * weight[k];
        }
    }
}

// Writes 4 floats at out: the transformed xyz and the source's fourth float.
void Transform(const float m[16], const uint8_t* in, uint8_t* out, bool point)
{
    float v[4];
    memcpy(v, in, sizeof(v));
    float r[4];
    // Columns are four floats apart, so m[12..14] is the translation, which directions leave out.
    // Nothing is renormalised: a bone's scale carries over to normals and tangents.
    for (int row = 0; row < 3; ++row)
        r[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + (point ? m[12 + row] : 0.0f);
    r[3] = v[3];
    memcpy(out, r, sizeof(r));
}

template <int kBones, bool kNormals, bool kTangents>
void DeformVertex(const SkinningJobInfo& info, int vertex, const uint8_t* in, uint8_t* out)
{
    float m[16];
    BlendMatrix<kBones>(info, vertex, m);
    // The order matters because each call stores 16 bytes. With normals at 12 and tangents at 24,
    // the position's fourth float lands on normal x and the normal's on tangent x, until the next
    // call puts the skinned value there.
    Transform(m, in, out, true);
    if constexpr (kNormals)
        Transform(m, in + info.normalOffset, out + info.normalOffset, false);
    if constexpr (kTangents)
        Transform(m, in + info.tangentOffset, out + info.tangentOffset, false);
}

template <int kBones, bool kNormals, bool kTangents> void SkinVerticesVariant(const SkinningJobInfo& info)
{
    const int count = info.vertexCount;
    if (count <= 0)
        return;
    const uint8_t* src = static_cast<const uint8_t*>(info.source);
    uint8_t* dst = static_cast<uint8_t*>(info.destination);
    // At stride 12 the fourth float of each store falls on the next vertex's x, so vertices must
    // be written in ascending order.
    for (int v = 0; v + 1 < count; ++v)
        DeformVertex<kBones, kNormals, kTangents>(info, v, src + size_t(v) * size_t(info.sourceStride),
                                                  dst + size_t(v) * size_t(info.destinationStride));

    // The last vertex goes through temporaries so that no 16-byte store
    // passes the end of the destination and no load the end of the source.
    const size_t sourceBytes = size_t(info.sourceStride);
    const size_t destinationBytes = size_t(info.destinationStride);
    size_t span = sourceBytes > destinationBytes ? sourceBytes : destinationBytes;
    span += kSkinningLoadSlack;
    uint8_t* in = static_cast<uint8_t*>(TAVRO_MALLOC_ALIGNED(kMemTempAlloc, span * 2, 16));
    uint8_t* out = in + span;
    // At stride 12 the last 16-byte load takes 12 real bytes and 4 of these zeros; the copy back
    // cuts the matching store to 12 bytes.
    memset(in, 0, span * 2);
    const size_t last = size_t(count - 1);
    memcpy(in, src + last * sourceBytes, sourceBytes);
    // The destination's present bytes come first, so the parts of the stride that skinning does
    // not write survive the copy back.
    memcpy(out, dst + last * destinationBytes, destinationBytes);
    DeformVertex<kBones, kNormals, kTangents>(info, count - 1, in, out);
    memcpy(dst + last * destinationBytes, out, destinationBytes);
    TAVRO_FREE(kMemTempAlloc, in);
}

template <int kBones> void SkinVerticesForBones(const SkinningJobInfo& info)
{
    if (info.skinNormals && info.skinTangents)
        SkinVerticesVariant<kBones, true, true>(info);
    else if (info.skinNormals)
        SkinVerticesVariant<kBones, true, false>(info);
    else
        SkinVerticesVariant<kBones, false, false>(info);
}

} // namespace

bool SkinVerticesVectorized(const SkinningJobInfo& info)
{
    if (info.skinTangents && !info.skinNormals)
        return false;
    // Three position floats, three normal floats and four tangent floats, tightly packed: 12, 24
    // or 40 bytes. Other layouts are left to the caller.
    const int32_t packedSize = info.skinTangents ? 40 : info.skinNormals ? 24 : 12;
    if (info.sourceStride != packedSize || info.destinationStride != packedSize)
        return false;
    if ((info.skinNormals && info.normalOffset != 12) || (info.skinTangents && info.tangentOffset != 24))
        return false;
    const SkinChannels channels = info.skinTangents  ? kSkinPositionNormalTangent
                                  : info.skinNormals ? kSkinPositionNormal
                                                     : kSkinPosition;
    SkinVerticesFunc kernel = GetSkinVerticesKernel(info.bonesPerVertex, channels);
    if (kernel == nullptr)
        return false;
    const uint8_t* src = static_cast<const uint8_t*>(info.source);
    kernel(info.boneMatrices, src, src + size_t(info.vertexCount) * size_t(info.sourceStride),
           info.boneInfluences, static_cast<uint8_t*>(info.destination));
    return true;
}

void SkinVertices(const SkinningJobInfo& info)
{
    switch (info.bonesPerVertex)
    {
    case 1:
        SkinVerticesForBones<1>(info);
        break;
    case 2:
        SkinVerticesForBones<2>(info);
        break;
    case 4:
        SkinVerticesForBones<4>(info);
        break;
    // Other bone counts leave the destination untouched.
    default:
        break;
    }
}
