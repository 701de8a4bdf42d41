/*
 * Runs interleaved vertices through one matrix, using kernels specialised at compile time for each
 * vertex layout, so that the loops carry no layout tests. TransformVerticesStrided validates a
 * request, turns its layout into a table index and calls the kernel found there; the sprite
 * functions index a three-entry table. The scalar and SSE tables list their kernels in the same
 * order, so one index fits both and the KernelPath argument picks the table. The kernels
 * themselves check nothing and rely on the caller for valid pointers and sizes.
 */
#include "runtime/foundation/math/VertexTransform.h"

#include <cstring>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/VertexKernelSimd.h"

namespace
{
// ---- strided kernels, scalar form ----

template <bool kNormal, bool kTangent, int kExtra>
void TransformStridedScalar(const uint8_t* src, const uint8_t* srcEnd, const uint8_t* extraSrc,
                            const Matrix4x4f& matrix, uint8_t* dst, int stride, const uint8_t* tangentSrc)
{
    // The local copy cannot overlap the output, so the matrix need not be read again after each
    // store through dst.
    float m[16];
    std::memcpy(m, matrix.m_Data, sizeof(m));
    // src alone ends the loop. extraSrc and tangentSrc advance in step with it and must cover as
    // many vertices.
    while (src < srcEnd)
    {
        VertexKernelScalar::TransformPoint(m, reinterpret_cast<const float*>(src),
                                           reinterpret_cast<float*>(dst));
        dst += 12;
        if constexpr (kNormal)
        {
            VertexKernelScalar::TransformDirection(m, reinterpret_cast<const float*>(src + 12),
                                                   reinterpret_cast<float*>(dst));
            dst += 12;
        }
        if constexpr (kExtra > 0)
        {
            std::memcpy(dst, extraSrc, kExtra);
            extraSrc += stride;
            dst += kExtra;
        }
        // The tangent goes after the extra bytes in the output, wherever it lies in the input.
        if constexpr (kTangent)
        {
            VertexKernelScalar::TransformTangent(m, reinterpret_cast<const float*>(tangentSrc),
                                                 reinterpret_cast<float*>(dst));
            tangentSrc += stride;
            dst += 16;
        }
        src += stride;
    }
}

// ---- sprite kernels, scalar form ----

template <bool kNormal, bool kTangent>
void TransformSpriteScalar(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f& matrix, uint8_t* dst,
                           uint32_t colour)
{
    float m[16];
    std::memcpy(m, matrix.m_Data, sizeof(m));
    // M applied to the direction (0, 0, -1) is minus column 2, and applied to (1, 0, 0) it is
    // column 0. Both are the same for the whole batch, so they are computed once, outside the
    // loop.
    const float normal[3] = {-m[8], -m[9], -m[10]};
    const float tangent[4] = {m[0], m[1], m[2], -1.0f};
    while (src < srcEnd)
    {
        VertexKernelScalar::TransformPoint(m, reinterpret_cast<const float*>(src),
                                           reinterpret_cast<float*>(dst));
        dst += 12;
        if constexpr (kNormal)
        {
            std::memcpy(dst, normal, 12);
            dst += 12;
        }
        std::memcpy(dst, &colour, 4);
        // The input has the texture coordinate right after the position, while the output puts the
        // colour between them, so the two input fields are written separately.
        std::memcpy(dst + 4, src + 12, 8);
        dst += 12;
        if constexpr (kTangent)
        {
            std::memcpy(dst, tangent, 16);
            dst += 16;
        }
        src += kSpriteInputVertexSize;
    }
}

#if TAVRO_KERNELS_SSE
// ---- strided kernels, SSE form ----

// A field followed by another field of the same vertex is stored 16 bytes wide
// (the spill is rewritten next); a vertex's last field is stored exactly, so
// nothing past the output's end is touched.
template <bool kNormal, bool kTangent, int kExtra>
void TransformStridedSSE(const uint8_t* src, const uint8_t* srcEnd, const uint8_t* extraSrc,
                         const Matrix4x4f& matrix, uint8_t* dst, int stride, const uint8_t* tangentSrc)
{
    using namespace VertexKernelSimd;
    // A wide store spills 4 bytes, and the smallest field that can follow is 4 extra bytes, so the
    // spill stays inside the vertex. With a normal and no extra bytes or tangent, the position is
    // stored wide and the normal exactly.
    constexpr bool kPositionIsLast = !kNormal && kExtra == 0 && !kTangent;
    constexpr bool kNormalIsLast = kExtra == 0 && !kTangent;
    const Columns m = LoadColumns(matrix);
    while (src < srcEnd)
    {
        Store3<kPositionIsLast>(dst, TransformPoint(m, reinterpret_cast<const float*>(src)));
        dst += 12;
        if constexpr (kNormal)
        {
            Store3<kNormalIsLast>(dst, TransformDirection(m, reinterpret_cast<const float*>(src + 12)));
            dst += 12;
        }
        if constexpr (kExtra > 0)
        {
            // Has to come after the stores above, whose spill lands on the first 4 of these bytes.
            std::memcpy(dst, extraSrc, kExtra);
            extraSrc += stride;
            dst += kExtra;
        }
        if constexpr (kTangent)
        {
            // A tangent is itself 16 bytes, so this full-width store is exact even at the end of
            // the output.
            Store4(dst, TransformTangent(m, reinterpret_cast<const float*>(tangentSrc)));
            tangentSrc += stride;
            dst += 16;
        }
        src += stride;
    }
}

// ---- sprite kernels, SSE form ----

template <bool kNormal, bool kTangent>
void TransformSpriteSSE(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f& matrix, uint8_t* dst,
                        uint32_t colour)
{
    using namespace VertexKernelSimd;
    const Columns m = LoadColumns(matrix);
    // Negation flips the sign bit, exactly like the scalar form (0 - x would turn -0 into +0).
    const __m128 normal = _mm_xor_ps(m.c2, _mm_set1_ps(-0.0f));
    const __m128 minusOne = _mm_set_ss(-1.0f);
    // (c0.x, c0.y, c0.z, -1)
    const __m128 zw = _mm_shuffle_ps(m.c0, minusOne, _MM_SHUFFLE(0, 0, 2, 2));
    // zw holds (c0.z, c0.z, -1, -1). This takes lanes 0 and 1 of c0, then lanes 0 and 2 of zw.
    const __m128 tangent = _mm_shuffle_ps(m.c0, zw, _MM_SHUFFLE(2, 0, 1, 0));
    while (src < srcEnd)
    {
        // Position and normal are always followed by the colour, so their wide
        // stores stay inside the vertex.
        Store3<false>(dst, TransformPoint(m, reinterpret_cast<const float*>(src)));
        dst += 12;
        if constexpr (kNormal)
        {
            Store3<false>(dst, normal);
            dst += 12;
        }
        // Overwrites the 4 bytes spilled by the wide store before it, so it must stay after that
        // store.
        std::memcpy(dst, &colour, 4);
        std::memcpy(dst + 4, src + 12, 8);
        dst += 12;
        if constexpr (kTangent)
        {
            Store4(dst, tangent);
            dst += 16;
        }
        src += kSpriteInputVertexSize;
    }
}
#endif

// Expands to six kernels ordered by extra byte count, so that extraBytes / 4 is the position
// within the row.
#define TAVRO_STRIDED_ROW(form, normal, tangent)                                                             \
    form<normal, tangent, 0>, form<normal, tangent, 4>, form<normal, tangent, 8>, form<normal, tangent, 12>, \
        form<normal, tangent, 16>, form<normal, tangent, 20>

// Rows follow the values of StridedVertexSet. A tangent without a normal has no row, and
// TransformVerticesStrided refuses that layout.
const TransformVerticesStridedFunc kStridedScalar[kStridedKernelCount] = {
    TAVRO_STRIDED_ROW(TransformStridedScalar, false, false),
    TAVRO_STRIDED_ROW(TransformStridedScalar, true, false),
    TAVRO_STRIDED_ROW(TransformStridedScalar, true, true),
};
// Index 0 is position only, 1 adds the normal, 2 adds normal and tangent. The functions at the end
// of the file use these numbers directly.
const TransformSpriteVerticesFunc kSpriteScalar[3] = {
    TransformSpriteScalar<false, false>,
    TransformSpriteScalar<true, false>,
    TransformSpriteScalar<true, true>,
};

#if TAVRO_KERNELS_SSE
const TransformVerticesStridedFunc kStridedSSE[kStridedKernelCount] = {
    TAVRO_STRIDED_ROW(TransformStridedSSE, false, false),
    TAVRO_STRIDED_ROW(TransformStridedSSE, true, false),
    TAVRO_STRIDED_ROW(TransformStridedSSE, true, true),
};
const TransformSpriteVerticesFunc kSpriteSSE[3] = {
    TransformSpriteSSE<false, false>,
    TransformSpriteSSE<true, false>,
    TransformSpriteSSE<true, true>,
};
#endif
#undef TAVRO_STRIDED_ROW

// In a build without SSE kernels, the scalar table answers for any path.
const TransformSpriteVerticesFunc* SpriteTable(KernelPath path)
{
#if TAVRO_KERNELS_SSE
    if (path == KernelPath::kSSE)
        return kSpriteSSE;
#else
    (void)path;
#endif
    return kSpriteScalar;
}
} // namespace

const TransformVerticesStridedFunc* GetTransformVerticesStridedTable(KernelPath path)
{
#if TAVRO_KERNELS_SSE
    if (path == KernelPath::kSSE)
        return kStridedSSE;
#else
    (void)path;
#endif
    return kStridedScalar;
}

bool TransformVerticesStrided(uint8_t* dst, const Matrix4x4f& matrix, int vertexCount, const uint8_t* src,
                              int normalOffset, int tangentOffset, int stride, const uint8_t* extraSrc,
                              int extraStride, int extraBytes, uint32_t options, KernelPath path)
{
    // Tested before the layout, so an empty request succeeds even when no kernel would cover it.
    if (vertexCount <= 0)
        return true;
    // The limit keeps the table index within its row: 24 / 4 = 6 would already select the next
    // set's first kernel.
    if (options != 0 || extraBytes < 0 || extraBytes >= 24 || extraBytes % 4 != 0)
        return false;
    // The kernels advance extraSrc by stride, having no parameter for a second one.
    if (extraSrc != nullptr && extraStride != stride)
        return false;
    if (extraBytes > 0 && extraSrc == nullptr)
        return false;
    // A negative offset means that the field is absent.
    bool normal = normalOffset >= 0;
    bool tangent = tangentOffset >= 0;
    // The kernels read the normal at a fixed src + 12.
    if (normal && normalOffset != 12)
        return false;
    if (tangent && !normal)
        return false;
    // Multiplied in 64 bits so that the product cannot wrap before the test. 100,000,000 vertices
    // of 32 bytes make 3.2e9, above INT32_MAX, and are refused.
    int64_t byteCount = int64_t(vertexCount) * int64_t(stride);
    if (stride <= 0 || byteCount > INT32_MAX)
        return false;

    int set = tangent ? kStridedPositionNormalTangent : (normal ? kStridedPositionNormal : kStridedPosition);
    const uint8_t* tangentSrc = tangent ? src + tangentOffset : nullptr;
    const uint8_t* srcEnd = src + byteCount;
    // Position and normal with 8 extra bytes select 1 * 6 + 8 / 4 = entry 8.
    GetTransformVerticesStridedTable(path)[set * kStridedExtraByteVariants + extraBytes / 4](
        src, srcEnd, extraSrc, matrix, dst, stride, tangentSrc);
    return true;
}

void TransformSpriteVertices(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f& matrix,
                             uint8_t* dst, uint32_t colour)
{
    SpriteTable(GetDefaultKernelPath())[0](src, srcEnd, matrix, dst, colour);
}

void TransformSpriteVerticesN(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f& matrix,
                              uint8_t* dst, uint32_t colour)
{
    SpriteTable(GetDefaultKernelPath())[1](src, srcEnd, matrix, dst, colour);
}

void TransformSpriteVerticesNT(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f& matrix,
                               uint8_t* dst, uint32_t colour)
{
    SpriteTable(GetDefaultKernelPath())[2](src, srcEnd, matrix, dst, colour);
}

// Tangents without normals select the position-only kernel, which writes no tangent. Output
// vertices take 24, 36 or 52 bytes for entries 0, 1 and 2, and the caller must size dst to match.
TransformSpriteVerticesFunc SelectSpriteVertexKernel(bool normals, bool tangents, KernelPath path)
{
    const TransformSpriteVerticesFunc* table = SpriteTable(path);
    if (normals && tangents)
        return table[2];
    if (normals)
        return table[1];
    return table[0];
}
