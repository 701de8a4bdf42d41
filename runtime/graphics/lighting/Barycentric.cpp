/*
 * Finds the weights by dropping the coordinate along which the triangle's normal is longest, then
 * dividing the areas of two sub-triangles by the area of the whole.
 */
#include "runtime/graphics/lighting/Barycentric.h"

#include <cmath>

namespace
{
struct Point2
{
    float s;
    float t;
};

float DoubledArea(const Point2& p, const Point2& q, const Point2& r)
{
    return (p.s - q.s) * (q.t - r.t) - (p.t - q.t) * (q.s - r.s);
}
} // namespace

void CalculateBarycentricCoordinates(const Vector3f triangle[3], const Vector3f& point, float weights[3])
{
    const Vector3f& a = triangle[0];
    const Vector3f& b = triangle[1];
    const Vector3f& c = triangle[2];
    const float nx = (b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y);
    const float ny = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
    const float nz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    const float ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);

    auto project = [&](const Vector3f& v) -> Point2
    {
        if (ax >= ay && ax >= az)
            return {v.y, v.z};
        if (ay >= ax && ay >= az)
            return {v.x, v.z};
        return {v.x, v.y};
    };
    // This must pick the same axis as project. Dropping y leaves (x, z), which reverses the
    // winding, hence the minus: A (0,0,0), B (1,0,0), C (0,0,1) give ny = -1 and a projected
    // doubled area of 1.
    const float d = ax >= ay && ax >= az ? nx : ay >= ax && ay >= az ? -ny : nz;
    if (d == 0.0f)
    {
        weights[0] = weights[1] = weights[2] = 1.0f / 3.0f;
        return;
    }
    const Point2 p = project(point), pb = project(b), pc = project(c), pa = project(a);
    const float k = 1.0f / d;
    const float u = DoubledArea(p, pb, pc) * k;
    const float v = DoubledArea(p, pc, pa) * k;
    weights[0] = u;
    weights[1] = v;
    // Taking the remainder keeps the sum at 1 up to rounding.
    weights[2] = (1.0f - u) - v;
}
