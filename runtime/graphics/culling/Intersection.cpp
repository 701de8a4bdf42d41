/*
 * Implements the overlap tests between boxes, spheres, planes, rays and triangles that culling is
 * built on. Plane tests stop at the first plane that has the shape wholly outside, so they are
 * conservative: a box beyond a frustum corner can pass when no single plane rejects it.
 * PrepareSIMDPlanes must fill the blocks before a block test reads them. The transformed-box test
 * works in world space under non-uniform scale and otherwise moves the sphere into the box's
 * space.
 */
#include "runtime/graphics/culling/Intersection.h"

#include <cmath>

#include "runtime/foundation/math/Matrix3x3f.h"
#include "runtime/foundation/math/Matrix4x4f.h"

namespace
{
constexpr float kRayEpsilon = 1e-6f;
constexpr float kShearEpsilon = 1e-4f;
constexpr float kScaleInversionEpsilon = 1e-5f;

using IntersectionDetail::PlaneBoxValue;
} // namespace

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    // Boxes overlap on an axis when their centres are no further apart than the summed extents.
    // Spans 0 to 2 and 2 to 4 give d = 2 and sum = 2, accepted here but rejected by the exclusive
    // form.
    Vector3f d = Abs(a.m_Center - b.m_Center);
    Vector3f sum = a.m_Extent + b.m_Extent;
    return d.x <= sum.x && d.y <= sum.y && d.z <= sum.z;
}

bool IntersectAABBAABBExclusive(const AABB& a, const AABB& b)
{
    Vector3f d = Abs(a.m_Center - b.m_Center);
    Vector3f sum = a.m_Extent + b.m_Extent;
    return d.x < sum.x && d.y < sum.y && d.z < sum.z;
}

bool IntersectMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    if (a.m_Min.x > b.m_Max.x || a.m_Max.x < b.m_Min.x)
        return false;
    if (a.m_Min.y > b.m_Max.y || a.m_Max.y < b.m_Min.y)
        return false;
    if (a.m_Min.z > b.m_Max.z || a.m_Max.z < b.m_Min.z)
        return false;
    return true;
}

bool IntersectionOfMinMaxAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& out)
{
    if (!IntersectMinMaxAABB(a, b))
        return false;
    // Touching boxes count as overlapping, so the result can be flat, with minimum equal to
    // maximum on an axis.
    out.m_Min = Max(a.m_Min, b.m_Min);
    out.m_Max = Min(a.m_Max, b.m_Max);
    return true;
}

bool IntersectSphereAABB(const AABB& box, const Sphere& sphere)
{
    // The comparison is strict, so a sphere of radius 0 never hits, even with its centre in the
    // box.
    return PointToAABBDistanceSq(sphere.center, box) < sphere.radius * sphere.radius;
}

bool IntersectAABBPlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (PlaneBoxValue(planes[i], box) < 0.0f)
            return false;
    return true;
}

bool IntersectAABBFrustum(const AABB& box, const Plane planes[6])
{
    return IntersectAABBPlanes(box, planes, 6);
}

bool IntersectAABBPlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    // The loop ends once no set bits remain, so planes past the highest set bit are not read: mask
    // 0b101 tests planes 0 and 2.
    for (int i = 0; mask != 0; ++i, mask >>= 1)
        if ((mask & 1u) != 0 && PlaneBoxValue(planes[i], box) < 0.0f)
            return false;
    return true;
}

int PrepareSIMDPlanes(const Plane* planes, int count, SIMDPlaneBlock* blocks)
{
    if (count <= 0)
        return 0;
    // Six planes round up to 8 and fill two blocks, with lanes 6 and 7 copying plane 5.
    int rounded = (count + 3) & ~3;
    for (int i = 0; i < rounded; ++i)
    {
        const Plane& p = planes[i < count ? i : count - 1];
        SIMDPlaneBlock& block = blocks[i >> 2];
        int lane = i & 3;
        block.x[lane] = p.normal.x;
        block.y[lane] = p.normal.y;
        block.z[lane] = p.normal.z;
        block.d[lane] = p.distance;
    }
    return rounded;
}

bool IntersectSphereSIMDPlanes(const Sphere& sphere, const SIMDPlaneBlock* blocks, int count)
{
    // Counts 6 and 8 both give two blocks, and all four lanes are tested, so spare lanes must hold
    // valid planes.
    int blockCount = (count + 3) >> 2;
    const Vector3f& c = sphere.center;
    for (int b = 0; b < blockCount; ++b)
    {
        const SIMDPlaneBlock& block = blocks[b];
        for (int lane = 0; lane < 4; ++lane)
        {
            float value = block.x[lane] * c.x + block.y[lane] * c.y + block.z[lane] * c.z + block.d[lane];
            if (value < -sphere.radius)
                return false;
        }
    }
    return true;
}

float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count)
{
    // Starting at 0 ignores positive values: plane values -3, 2 and -1 return 3.
    float most = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        float value = planes[i].GetDistanceToPoint(point);
        if (value < most)
            most = value;
    }
    return -most;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    float denominator = Dot(plane.normal, ray.direction);
    if (std::fabs(denominator) <= kRayEpsilon)
        return false;
    t = (-Dot(plane.normal, ray.origin) - plane.distance) / denominator;
    return t > 0.0f;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t)
{
    Vector3f edge1 = b - a;
    Vector3f edge2 = c - a;
    Vector3f p = Cross(ray.direction, edge2);
    float det = Dot(edge1, p);
    // Only the magnitude is checked, so triangles are hit from either side. A near-zero
    // determinant means the ray is parallel to the triangle or the triangle has almost no area.
    if (std::fabs(det) < kRayEpsilon)
        return false;
    float inverse = 1.0f / det;
    Vector3f s = ray.origin - a;
    float u = Dot(s, p) * inverse;
    if (u < 0.0f || u > 1.0f)
        return false;
    Vector3f q = Cross(s, edge1);
    float v = Dot(ray.direction, q) * inverse;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    float hit = Dot(edge2, q) * inverse;
    // A hit exactly at the origin counts, unlike in IntersectRayPlane.
    if (hit < 0.0f)
        return false;
    t = hit;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

bool IntersectSphereTransformedAABB(const AABB& box, const Matrix4x4f& transform, int transformType,
                                    const Sphere& sphere)
{
    Vector3f axes[3] = {transform.GetAxisX(), transform.GetAxisY(), transform.GetAxisZ()};
    Vector3f translation = transform.GetPosition();
    const float radius = sphere.radius;

    if ((transformType & 2) != 0)
    {
        Vector3f boxCenter =
            translation + axes[0] * box.m_Center.x + axes[1] * box.m_Center.y + axes[2] * box.m_Center.z;
        Vector3f d = sphere.center - boxCenter;
        // A box centre inside the sphere is already an overlap, so the axis work is skipped.
        if (SqrMagnitude(d) < radius * radius)
            return true;

        float lengths[3];
        Vector3f unit[3];
        for (int i = 0; i < 3; ++i)
        {
            lengths[i] = Magnitude(axes[i]);
            // An axis scaled to zero gets a zero direction instead of a division by zero, and then
            // adds no distance.
            unit[i] = lengths[i] > 0.0f ? axes[i] / lengths[i] : Vector3f::zero;
        }
        float h = std::fabs(Dot(unit[0], unit[1]));
        h = std::fmax(h, std::fabs(Dot(unit[1], unit[2])));
        h = std::fmax(h, std::fabs(Dot(unit[2], unit[0])));
        const bool sheared = h > kShearEpsilon;

        Vector3f testAxes[3];
        float extents[3] = {box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
        if (sheared)
        {
            Matrix3x3f basis;
            basis.SetAxes(unit[0], unit[1], unit[2]);
            Matrix3x3f inverse = basis;
            inverse.Invert();
            for (int i = 0; i < 3; ++i)
            {
                // Under shear the box's face normals differ from its edges. Each inverse row is
                // perpendicular to the other two axes, and projecting the edge on it gives the
                // true half thickness: axes (1,0,0) and (1,1,0) shrink an x extent of 1 to about
                // 0.707.
                Vector3f row(inverse.Get(i, 0), inverse.Get(i, 1), inverse.Get(i, 2));
                float length = Magnitude(row);
                Vector3f r = length <= kScaleInversionEpsilon ? Vector3f::zero : row / length;
                testAxes[i] = r;
                extents[i] = extents[i] * Dot(axes[i], r);
            }
        }
        else
        {
            for (int i = 0; i < 3; ++i)
            {
                testAxes[i] = unit[i];
                extents[i] = extents[i] * lengths[i];
            }
        }
        float dist[3];
        for (int i = 0; i < 3; ++i)
            dist[i] = std::fmax(0.0f, std::fabs(Dot(d, testAxes[i])) - std::fabs(extents[i]));
        // Sheared normals are not perpendicular, so squared distances cannot be summed. The
        // largest one never exceeds the real distance, so nothing touching is rejected, but near
        // corners extra spheres pass: distances 3 and 4 with radius 4.5 pass here and fail below.
        if (sheared)
            return std::fmax(dist[0], std::fmax(dist[1], dist[2])) < radius;
        return dist[0] * dist[0] + dist[1] * dist[1] + dist[2] * dist[2] < radius * radius;
    }

    // Axis 0 stands for all three, as the scale is uniform here. One factor f normalises the axis
    // and the second undoes the scale: at scale 2, an offset of 4 becomes 0.25 * 8 = 2 and a
    // radius of 3 becomes 1.5.
    float f = transformType != 0 ? 1.0f / Magnitude(axes[0]) : 1.0f;
    Vector3f d0 = sphere.center - translation;
    float f2 = f * f;
    Vector3f local(f2 * Dot(d0, axes[0]), f2 * Dot(d0, axes[1]), f2 * Dot(d0, axes[2]));
    return IntersectSphereAABB(box, Sphere(local, radius * f));
}
