#pragma once

#include <cstdint>

#include "runtime/foundation/math/KernelPath.h"

class Matrix4x4f;

// Kernels that move interleaved vertex streams through one matrix: positions as
// points (M * (p, 1)), normals and tangent directions by the upper 3x3 only,
// nothing renormalised, tangent w copied. They process whole vertices from src
// until srcEnd, which must lie a whole number of vertices further on.

// Strided streams: position (3 floats) at offset 0 of each stride-byte vertex,
// the normal (3 floats) at offset 12 when present; extraSrc (same stride) holds
// bytes copied unchanged, tangentSrc (same stride) the 4-float tangent. Output
// vertices are packed: position, normal, extra bytes, tangent.
using TransformVerticesStridedFunc = void (*)(const uint8_t* src, const uint8_t* srcEnd,
                                              const uint8_t* extraSrc, const Matrix4x4f& matrix, uint8_t* dst,
                                              int stride, const uint8_t* tangentSrc);

// Kernel sets of the strided table, and the extra byte counts each set comes in.
enum StridedVertexSet : int32_t
{
    kStridedPosition = 0,              // TransformVerticesXYZ
    kStridedPositionNormal = 1,        // TransformVerticesXYZN
    kStridedPositionNormalTangent = 2, // TransformVerticesXYZNT
};
inline constexpr int kStridedExtraByteVariants = 6; // 0, 4, 8, 12, 16, 20
inline constexpr int kStridedKernelCount = 18;

// The table of the 18 strided kernels, index 6 * set + extraBytes / 4.
const TransformVerticesStridedFunc*
GetTransformVerticesStridedTable(KernelPath path = GetDefaultKernelPath());

// Dynamic batching's entry: picks and runs a strided kernel. Returns false when
// no kernel covers the request (extra bytes of 24 or more or not a multiple of 4,
// an extra stream of another stride or missing, a normal not right after the
// position, a tangent without a normal, any option flag); the caller then runs
// its per-vertex path. An empty range does nothing and returns true.
bool TransformVerticesStrided(uint8_t* dst, const Matrix4x4f& matrix, int vertexCount, const uint8_t* src,
                              int normalOffset, int tangentOffset, int stride, const uint8_t* extraSrc,
                              int extraStride, int extraBytes, uint32_t options,
                              KernelPath path = GetDefaultKernelPath());

// Sprite vertices: 20-byte input (position, 2-float texture coordinate); output
// position, normal (optional: -column 2 of M), colour (one value for every
// vertex), texture coordinate, tangent (optional: column 0 of M with w = -1).
inline constexpr int kSpriteInputVertexSize = 20;
using TransformSpriteVerticesFunc = void (*)(const uint8_t* src, const uint8_t* srcEnd,
                                             const Matrix4x4f& matrix, uint8_t* dst, uint32_t colour);

void TransformSpriteVertices(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f& matrix,
                             uint8_t* dst, uint32_t colour);
void TransformSpriteVerticesN(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f& matrix,
                              uint8_t* dst, uint32_t colour);
void TransformSpriteVerticesNT(const uint8_t* src, const uint8_t* srcEnd, const Matrix4x4f& matrix,
                               uint8_t* dst, uint32_t colour);

// Normals and tangents -> NT, normals -> N, otherwise the position-only kernel.
TransformSpriteVerticesFunc SelectSpriteVertexKernel(bool normals, bool tangents,
                                                     KernelPath path = GetDefaultKernelPath());
