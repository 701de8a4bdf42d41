/*
 * Measures, moves and compares axis-aligned boxes. A box is moved in one of two ways: its centre
 * goes through the transform while its extent goes through the absolute values of the 3x3 part, or
 * its eight corners are moved and enclosed anew. No state is kept, and the functions that move a
 * box assign the result last, so out may be the input box itself.
 */
#include "runtime/foundation/math/AABB.h"

#include <cmath>
#include <limits>

#include "runtime/foundation/math/Matrix3x3f.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/Quaternionf.h"

namespace
{
// |R| applied to the extent: axis i gets |R(i,0)| e.x + |R(i,1)| e.y + |R(i,2)| e.z.
template <class Matrix> Vector3f AbsoluteExtent(const Matrix& r, const Vector3f& extent)
{
    // Absolute values give, for each output axis, the corner that reaches farthest along it.
    // Extent (1, 1, 1) turned 45 degrees about z gives x = 0.707 + 0.707 = 1.414.
    Vector3f result;
    for (int i = 0; i < 3; ++i)
        result[i] = std::fabs(r.Get(i, 0)) * extent.x + std::fabs(r.Get(i, 1)) * extent.y +
                    std::fabs(r.Get(i, 2)) * extent.z;
    return result;
}

MinMaxAABB BoundsOfPoints(const Vector3f* points, int count, const Matrix4x4f& m)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // The inverted infinite box lets the first finite point set both corners. With a count of 0 it
    // is returned as it stands.
    MinMaxAABB bounds(Vector3f(infinity, infinity, infinity), Vector3f(-infinity, -infinity, -infinity));
    for (int i = 0; i < count; ++i)
        bounds.Encapsulate(m.MultiplyPoint3(points[i]));
    return bounds;
}
} // namespace

float PointToAABBDistanceSq(const Vector3f& point, const AABB& box)
{
    Vector3f d = point - box.m_Center;
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float e = box.m_Extent[i];
        // An axis adds to the sum when the point lies beyond the box on it. With extent 1 and d =
        // (3, 0.5, -2) the result is 4 + 0 + 1 = 5.
        if (d[i] < -e)
        {
            float delta = d[i] + e;
            sum += delta * delta;
        }
        else if (d[i] > e)
        {
            float delta = d[i] - e;
            sum += delta * delta;
        }
    }
    return sum;
}

void AABBCorners(const AABB& box, Vector3f out[8])
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    for (int k = 0; k < 8; ++k)
        out[k] = Vector3f((k & 1) ? c.x + e.x : c.x - e.x, (k & 2) ? c.y + e.y : c.y - e.y,
                          (k & 4) ? c.z + e.z : c.z - e.z);
}

// The order differs from AABBCorners: index 2 is (max, max, min) here but (min, max, min) there,
// so index tables for one do not fit the other.
void MinMaxAABBCorners(const MinMaxAABB& box, Vector3f out[8])
{
    const Vector3f& a = box.m_Min;
    const Vector3f& b = box.m_Max;
    out[0] = Vector3f(a.x, a.y, a.z);
    out[1] = Vector3f(b.x, a.y, a.z);
    out[2] = Vector3f(b.x, b.y, a.z);
    out[3] = Vector3f(a.x, b.y, a.z);
    out[4] = Vector3f(a.x, a.y, b.z);
    out[5] = Vector3f(b.x, a.y, b.z);
    out[6] = Vector3f(b.x, b.y, b.z);
    out[7] = Vector3f(a.x, b.y, b.z);
}

void AABBThroughMatrix(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f center = m.MultiplyPoint3(box.m_Center);
    Vector3f extent = AbsoluteExtent(m, box.m_Extent);
    out = AABB(center, extent);
}

void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(rotation, r);
    Vector3f extent = AbsoluteExtent(r, box.m_Extent);
    Vector3f center = r.MultiplyVector3(box.m_Center) + position;
    out = AABB(center, extent);
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out)
{
    Matrix3x3f r;
    QuaternionToMatrix3x3(Conjugate(rotation), r);
    Vector3f extent = AbsoluteExtent(r, box.m_Extent);
    // The position is subtracted before rotating, the reverse of TransformAABB. The result
    // encloses the turned box, so a trip there and back can enlarge it.
    Vector3f center = r.MultiplyVector3(box.m_Center - position);
    out = AABB(center, extent);
}

void AABBThroughMatrixByCorners(const AABB& box, const Matrix4x4f& m, AABB& out)
{
    Vector3f corners[8];
    AABBCorners(box, corners);
    MinMaxAABB bounds = BoundsOfPoints(corners, 8, m);
    out = AABB((bounds.m_Min + bounds.m_Max) / 2.0f, (bounds.m_Max - bounds.m_Min) / 2.0f);
}

void AABBThroughMatrixToMinMax(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out)
{
    Vector3f corners[8];
    MinMaxAABBCorners(box, corners);
    out = BoundsOfPoints(corners, 8, m);
}

bool AABBIsInside(const AABB& a, const AABB& b)
{
    Vector3f aMin = a.GetMin(), aMax = a.GetMax();
    Vector3f bMin = b.GetMin(), bMax = b.GetMax();
    // The negated test makes a NaN bound count as outside.
    for (int i = 0; i < 3; ++i)
        if (!(aMin[i] >= bMin[i] && aMax[i] <= bMax[i]))
            return false;
    return true;
}
