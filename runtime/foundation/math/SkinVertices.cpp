/*
 * Skins packed vertices by blending bone matrices for each vertex and sending its fields through
 * the result. SkinVertices checks the request, picks a kernel by bone count, channels and path,
 * and turns the vertex count into an end pointer. The kernel then advances source, destination and
 * influence record together, one vertex at a time. The named entries at the end skip those checks
 * and go straight to the build's default table. Bone indices are used directly as array
 * subscripts, so they must lie within the caller's matrix array.
 */
#include "runtime/foundation/math/SkinVertices.h"

#include <cstring>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/VertexKernelSimd.h"

namespace
{
// Bytes per vertex: 12 for position alone, 24 with a normal, 12 + 12 + 16 = 40 with both. The
// kernels' float offsets 3 and 6 follow from the same layout.
constexpr int VertexSize(bool normal, bool tangent)
{
    return 12 + (normal ? 12 : 0) + (tangent ? 16 : 0);
}

// Maps a bone count to its record type. Only 1, 2 and 4 are specialised, so a kernel for another
// count does not compile.
template <int kBones> struct InfluenceOf;
template <> struct InfluenceOf<1>
{
    using Type = BoneInfluence1;
};
template <> struct InfluenceOf<2>
{
    using Type = BoneInfluence2;
};
template <> struct InfluenceOf<4>
{
    using Type = BoneInfluence4;
};

// ---- scalar form ----

template <int kBones>
void BlendScalar(const Matrix4x4f* bones, const typename InfluenceOf<kBones>::Type& influence, float* out)
{
    if constexpr (kBones == 1)
    {
        // The single-bone record has no weight, so the 16 floats are copied as they are.
        std::memcpy(out, bones[influence.boneIndex].m_Data, 64);
    }
    else
    {
        const float* first = bones[influence.boneIndex[0]].m_Data;
        float w0 = influence.weight[0];
        for (int i = 0; i < 16; ++i)
            out[i] = first[i] * w0;
        // Weights are used as given: 0.5 and 0.25 leave a matrix of total weight 0.75, not 1.
        // Float addition depends on order, so reordering the influences can change the last bits
        // of the result.
        for (int k = 1; k < kBones; ++k)
        {
            const float* bone = bones[influence.boneIndex[k]].m_Data;
            float w = influence.weight[k];
            for (int i = 0; i < 16; ++i)
                out[i] = out[i] + bone[i] * w;
        }
    }
}

template <int kBones, bool kNormal, bool kTangent>
void SkinScalar(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* srcEnd, const void* influences,
                uint8_t* dst)
{
    using Influence = typename InfluenceOf<kBones>::Type;
    const Influence* influence = static_cast<const Influence*>(influences);
    // The end is exclusive and tested once per vertex, so srcEnd must lie a whole number of
    // vertices after src.
    while (src < srcEnd)
    {
        float m[16];
        BlendScalar<kBones>(bones, *influence, m);
        const float* in = reinterpret_cast<const float*>(src);
        float* out = reinterpret_cast<float*>(dst);
        VertexKernelScalar::TransformPoint(m, in, out);
        if constexpr (kNormal)
            VertexKernelScalar::TransformDirection(m, in + 3, out + 3);
        // Float 6 is the tangent's place only when a normal precedes it, which is why no kernel
        // takes tangents without normals.
        if constexpr (kTangent)
            VertexKernelScalar::TransformTangent(m, in + 6, out + 6);
        ++influence;
        src += VertexSize(kNormal, kTangent);
        dst += VertexSize(kNormal, kTangent);
    }
}

#if TAVRO_KERNELS_SSE
// ---- SSE form ----

inline VertexKernelSimd::Columns Load(const Matrix4x4f& m)
{
    return VertexKernelSimd::LoadColumns(m);
}

template <int kBones>
inline VertexKernelSimd::Columns BlendSSE(const Matrix4x4f* bones,
                                          const typename InfluenceOf<kBones>::Type& influence)
{
    using namespace VertexKernelSimd;
    if constexpr (kBones == 1)
    {
        return Load(bones[influence.boneIndex]);
    }
    else
    {
        // Adds the bones in the same order as the scalar blend, four columns at a time.
        Columns sum = Scale(Load(bones[influence.boneIndex[0]]), _mm_set1_ps(influence.weight[0]));
        for (int k = 1; k < kBones; ++k)
            sum = AddScaled(sum, Load(bones[influence.boneIndex[k]]), _mm_set1_ps(influence.weight[k]));
        return sum;
    }
}

// A field followed by another field of the same vertex is stored 16 bytes wide
// (the spill is rewritten next); a vertex's last field is stored exactly, so no
// store reaches the next vertex and skinning in place works.
template <int kBones, bool kNormal, bool kTangent>
void SkinSSE(const Matrix4x4f* bones, const uint8_t* src, const uint8_t* srcEnd, const void* influences,
             uint8_t* dst)
{
    using namespace VertexKernelSimd;
    using Influence = typename InfluenceOf<kBones>::Type;
    constexpr int kSize = VertexSize(kNormal, kTangent);
    const Influence* influence = static_cast<const Influence*>(influences);
    while (src < srcEnd)
    {
        const Columns m = BlendSSE<kBones>(bones, *influence);
        const float* in = reinterpret_cast<const float*>(src);
        float* out = reinterpret_cast<float*>(dst);
        // Every field is read before any is stored.
        __m128 position = TransformPoint(m, in);
        if constexpr (kNormal)
        {
            __m128 normal = TransformDirection(m, in + 3);
            __m128 tangent;
            // Without tangents this variable stays unset and is not read, because the store below
            // is under the same condition.
            if constexpr (kTangent)
                tangent = TransformTangent(m, in + 6);
            // Stores must run in ascending order. In a 40-byte vertex the position covers bytes 0
            // to 15 and spills into the normal at 12; the normal covers 12 to 27 and spills into
            // the tangent at 24, which is written last.
            Store3<false>(out, position);
            // With no tangent the normal ends the vertex, so the exact store is chosen and the
            // next vertex's position stays intact.
            Store3<!kTangent>(out + 3, normal);
            if constexpr (kTangent)
                Store4(out + 6, tangent);
        }
        else
        {
            Store3<true>(out, position);
        }
        ++influence;
        src += kSize;
        dst += kSize;
    }
}
#endif

// One table row: the columns follow the SkinChannels values 0, 1 and 2, since the enum is used
// directly as the subscript.
#define TAVRO_SKIN_ROW(form, bones)                                                                          \
    form<bones, false, false>, form<bones, true, false>, form<bones, true, true>

const SkinVerticesFunc kSkinScalar[3][3] = {
    {TAVRO_SKIN_ROW(SkinScalar, 1)},
    {TAVRO_SKIN_ROW(SkinScalar, 2)},
    {TAVRO_SKIN_ROW(SkinScalar, 4)},
};
#if TAVRO_KERNELS_SSE
const SkinVerticesFunc kSkinSSE[3][3] = {
    {TAVRO_SKIN_ROW(SkinSSE, 1)},
    {TAVRO_SKIN_ROW(SkinSSE, 2)},
    {TAVRO_SKIN_ROW(SkinSSE, 4)},
};
#endif
#undef TAVRO_SKIN_ROW

// The choice is made at build time and does not consult a KernelPath.
SkinVerticesFunc DefaultKernel(int row, int column)
{
#if TAVRO_KERNELS_SSE
    return kSkinSSE[row][column];
#else
    return kSkinScalar[row][column];
#endif
}
} // namespace

SkinVerticesFunc GetSkinVerticesKernel(int bonesPerVertex, SkinChannels channels, KernelPath path)
{
    // Bone counts 1, 2 and 4 map to rows 0, 1 and 2 of the tables.
    int row;
    switch (bonesPerVertex)
    {
    case 1:
        row = 0;
        break;
    case 2:
        row = 1;
        break;
    case 4:
        row = 2;
        break;
    default:
        return nullptr;
    }
    // The enum has a fixed integer type and can hold values outside its names, so the range is
    // checked before it becomes a subscript.
    if (channels < kSkinPosition || channels > kSkinPositionNormalTangent)
        return nullptr;
#if TAVRO_KERNELS_SSE
    if (path == KernelPath::kSSE)
        return kSkinSSE[row][channels];
#else
    (void)path;
#endif
    // Reached for a path other than kSSE, and for every path in a build without the SSE kernels.
    return kSkinScalar[row][channels];
}

bool SkinVertices(const Matrix4x4f* boneMatrices, int bonesPerVertex, const void* influences,
                  const uint8_t* src, uint8_t* dst, int vertexCount, bool normals, bool tangents,
                  KernelPath path)
{
    if (tangents && !normals)
        return false;
    SkinChannels channels =
        tangents ? kSkinPositionNormalTangent : (normals ? kSkinPositionNormal : kSkinPosition);
    SkinVerticesFunc kernel = GetSkinVerticesKernel(bonesPerVertex, channels, path);
    if (kernel == nullptr)
        return false;
    // Tested after the kernel lookup, so an unsupported bone count returns false even when there
    // are no vertices.
    if (vertexCount <= 0)
        return true;
    // Widened before multiplying: 100,000,000 vertices of 40 bytes are 4,000,000,000 bytes, more
    // than a 32-bit int holds.
    const uint8_t* srcEnd = src + int64_t(vertexCount) * VertexSize(normals, tangents);
    kernel(boneMatrices, src, srcEnd, influences, dst);
    return true;
}

#define TAVRO_SKIN_ENTRY(name, row, column)                                                                  \
    void name(const Matrix4x4f* boneMatrices, const uint8_t* src, const uint8_t* srcEnd,                     \
              const void* influences, uint8_t* dst)                                                          \
    {                                                                                                        \
        DefaultKernel(row, column)(boneMatrices, src, srcEnd, influences, dst);                              \
    }
// Row and column must agree with the name's bone count and suffix, because the influences arrive
// as an untyped pointer and are read as that row's record type.
TAVRO_SKIN_ENTRY(SkinVertices1P, 0, 0)
TAVRO_SKIN_ENTRY(SkinVertices1PN, 0, 1)
TAVRO_SKIN_ENTRY(SkinVertices1PNT, 0, 2)
TAVRO_SKIN_ENTRY(SkinVertices2P, 1, 0)
TAVRO_SKIN_ENTRY(SkinVertices2PN, 1, 1)
TAVRO_SKIN_ENTRY(SkinVertices2PNT, 1, 2)
TAVRO_SKIN_ENTRY(SkinVertices4P, 2, 0)
TAVRO_SKIN_ENTRY(SkinVertices4PN, 2, 1)
TAVRO_SKIN_ENTRY(SkinVertices4PNT, 2, 2)
#undef TAVRO_SKIN_ENTRY
