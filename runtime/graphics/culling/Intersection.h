#pragma once

#include <cstdint>

#include <cmath>

#include "runtime/foundation/math/AABB.h"
#include "runtime/foundation/math/KernelPath.h"
#include "runtime/graphics/culling/Plane.h"

#if TAVRO_KERNELS_SSE
#include <emmintrin.h>
#endif

class Matrix4x4f;

// The box, sphere, plane, ray and triangle tests of renderer, light and
// shadow culling. Pure functions: no state, no allocation, any thread.

// A ray: origin and direction (not necessarily unit length).
struct Ray
{
    Vector3f origin;
    Vector3f direction;
};

// Inclusive: boxes that touch overlap.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
// Strict: boxes that only touch do not.
bool IntersectAABBAABBExclusive(const AABB& a, const AABB& b);
bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// The overlap of two boxes; out is untouched when they do not overlap.
bool IntersectionOfMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out);
// Squared distance from the centre to the box below the squared radius.
bool IntersectSphereAABB(const AABB& box, const Sphere& sphere);

// For every plane: distance + dot(normal, centre) + sum |normal_i| * extent_i >= 0.
// A count of 0 or less accepts everything.
bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count);
bool IntersectAABBFrustum(const AABB& box, const Plane planes[6]);
// The plane test for the planes whose bit (1 << i) is set; mask 0 accepts.
bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);

// Writes ceil(count / 4) blocks (spare lanes repeat the last plane) and
// returns count rounded up to a multiple of 4.
int PrepareSIMDPlanes(const Plane* planes, int count, SIMDPlaneBlock* blocks);
// The plane test over blocks, four planes per step; count is the plane count
// (a multiple of 4 as PrepareSIMDPlanes returns it, or the real count).
// Inline: culling calls it once per renderer in its innermost loop.
inline bool IntersectAABBSIMDPlanes(const AABB& box, const SIMDPlaneBlock* blocks, int count);
// For every plane: dot(normal, centre) + distance >= -radius.
bool IntersectSphereSIMDPlanes(const Sphere& sphere, const SIMDPlaneBlock* blocks, int count);

// -e for the most negative plane value e of the point, 0 when the point is
// inside every plane (or there are none).
float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count);

// t = (-dot(n, origin) - d) / dot(n, direction), written whenever the
// denominator exceeds 1e-6 in magnitude; a hit needs t > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
// Moller-Trumbore; t is written only on a hit.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);

// A world-space sphere against a box given in the local space of a transform
// (its three axis columns and translation) with the transform's type bits
// (2 non-uniform scale).
bool IntersectSphereTransformedAABB(const AABB& box, const Matrix4x4f& transform, int transformType,
                                    const Sphere& sphere);

namespace IntersectionDetail
{
// The one plane-against-box sum, in the order the four-lane form adds too, so
// that both forms agree bit for bit.
inline float PlaneBoxValue(const Plane& p, const AABB& box)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    float value = p.distance + p.normal.x * c.x;
    value = value + p.normal.y * c.y;
    value = value + p.normal.z * c.z;
    value = value + std::fabs(p.normal.x) * e.x;
    value = value + std::fabs(p.normal.y) * e.y;
    value = value + std::fabs(p.normal.z) * e.z;
    return value;
}
} // namespace IntersectionDetail

inline bool IntersectAABBSIMDPlanes(const AABB& box, const SIMDPlaneBlock* blocks, int count)
{
    int blockCount = (count + 3) >> 2;
#if TAVRO_KERNELS_SSE
    const __m128 cx = _mm_set1_ps(box.m_Center.x), cy = _mm_set1_ps(box.m_Center.y),
                 cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x), ey = _mm_set1_ps(box.m_Extent.y),
                 ez = _mm_set1_ps(box.m_Extent.z);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    for (int b = 0; b < blockCount; ++b)
    {
        const SIMDPlaneBlock& block = blocks[b];
        __m128 nx = _mm_load_ps(block.x), ny = _mm_load_ps(block.y), nz = _mm_load_ps(block.z);
        __m128 value = _mm_add_ps(_mm_load_ps(block.d), _mm_mul_ps(nx, cx));
        value = _mm_add_ps(value, _mm_mul_ps(ny, cy));
        value = _mm_add_ps(value, _mm_mul_ps(nz, cz));
        value = _mm_add_ps(value, _mm_mul_ps(_mm_and_ps(nx, absMask), ex));
        value = _mm_add_ps(value, _mm_mul_ps(_mm_and_ps(ny, absMask), ey));
        value = _mm_add_ps(value, _mm_mul_ps(_mm_and_ps(nz, absMask), ez));
        if (_mm_movemask_ps(value) != 0)
            return false;
    }
    return true;
#else
    for (int b = 0; b < blockCount; ++b)
    {
        const SIMDPlaneBlock& block = blocks[b];
        for (int lane = 0; lane < 4; ++lane)
        {
            Plane p(block.x[lane], block.y[lane], block.z[lane], block.d[lane]);
            if (IntersectionDetail::PlaneBoxValue(p, box) < 0.0f)
                return false;
        }
    }
    return true;
#endif
}
