#pragma once

#include <cstdint>

#include "runtime/foundation/math/KernelPath.h"

class Matrix4x4f;

// CPU skinning with one, two or four bone influences per vertex. Vertices are
// packed without stride: position (12 bytes), normal (12, optional), tangent
// (16, optional); the output has the same layout. The blended matrix is the
// weighted sum of the bone matrices in influence order (one bone: its matrix
// unweighted); positions go through it as points, normals and tangent
// directions through its 3x3, nothing is renormalised, tangent w is copied.

struct BoneInfluence1
{
    int32_t boneIndex;
};
struct BoneInfluence2
{
    float weight[2] = {};
    int32_t boneIndex[2] = {};
};
struct BoneInfluence4
{
    float weight[4];
    int32_t boneIndex[4];
};
static_assert(sizeof(BoneInfluence1) == 4 && sizeof(BoneInfluence2) == 16 && sizeof(BoneInfluence4) == 32,
              "influence records are read straight from mesh data");

using SkinVerticesFunc = void (*)(const Matrix4x4f* boneMatrices, const uint8_t* src, const uint8_t* srcEnd,
                                  const void* influences, uint8_t* dst);

// Kernels by bones per vertex and channels.
enum SkinChannels : int32_t
{
    kSkinPosition = 0,              // ...P
    kSkinPositionNormal = 1,        // ...PN
    kSkinPositionNormalTangent = 2, // ...PNT
};

void SkinVertices1P(const Matrix4x4f* boneMatrices, const uint8_t* src, const uint8_t* srcEnd,
                    const void* influences, uint8_t* dst);
void SkinVertices1PN(const Matrix4x4f* boneMatrices, const uint8_t* src, const uint8_t* srcEnd,
                     const void* influences, uint8_t* dst);
void SkinVertices1PNT(const Matrix4x4f* boneMatrices, const uint8_t* src, const uint8_t* srcEnd,
                      const void* influences, uint8_t* dst);
void SkinVertices2P(const Matrix4x4f* boneMatrices, const uint8_t* src, const uint8_t* srcEnd,
                    const void* influences, uint8_t* dst);
void SkinVertices2PN(const Matrix4x4f* boneMatrices, const uint8_t* src, const uint8_t* srcEnd,
                     const void* influences, uint8_t* dst);
void SkinVertices2PNT(const Matrix4x4f* boneMatrices, const uint8_t* src, const uint8_t* srcEnd,
                      const void* influences, uint8_t* dst);
void SkinVertices4P(const Matrix4x4f* boneMatrices, const uint8_t* src, const uint8_t* srcEnd,
                    const void* influences, uint8_t* dst);
void SkinVertices4PN(const Matrix4x4f* boneMatrices, const uint8_t* src, const uint8_t* srcEnd,
                     const void* influences, uint8_t* dst);
void SkinVertices4PNT(const Matrix4x4f* boneMatrices, const uint8_t* src, const uint8_t* srcEnd,
                      const void* influences, uint8_t* dst);

// The kernel for 1, 2 or 4 bones per vertex; null for any other count.
SkinVerticesFunc GetSkinVerticesKernel(int bonesPerVertex, SkinChannels channels,
                                       KernelPath path = GetDefaultKernelPath());

// The CPU skinning entry: picks and runs a kernel. Refuses (false, nothing
// written) tangents without normals and bone counts other than 1, 2 and 4; an
// empty range does nothing and returns true.
bool SkinVertices(const Matrix4x4f* boneMatrices, int bonesPerVertex, const void* influences,
                  const uint8_t* src, uint8_t* dst, int vertexCount, bool normals, bool tangents,
                  KernelPath path = GetDefaultKernelPath());
