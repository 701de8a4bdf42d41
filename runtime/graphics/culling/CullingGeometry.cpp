/*
 * Turns projection matrices into planes and corner points, then slices, bounds and clips the
 * resulting shapes for light and shadow culling. Clipping rests on one polygon-against-plane
 * routine: the NDC bounds run it once per polygon, while the box fit runs it over a whole solid,
 * plane after plane, and closes the solid between cuts. Anything taken through a matrix shares one
 * guarded divide by w. The functions keep no state between calls, so results travel only through
 * output arguments, and some of these must be initialised by the caller.
 */
#include "runtime/graphics/culling/CullingGeometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/shaders/RenderTargetHelpers.h"

namespace
{
constexpr float kDivideEpsilon = 1e-7f;
// Compared with a dot product that grows with the segment's length, so a very short segment counts
// as parallel too.
constexpr float kSegmentEpsilon = 1e-6f;
constexpr float kParallelEpsilon = 1e-10f;
constexpr float kInfinity = 1e30f;

// The slice's clipped solid: at most its six faces and five cap polygons,
// each of a bounded vertex count; what would not fit is dropped (a convex
// clip adds at most two points a face per plane, far below these limits).
constexpr int kMaxClipPolygons = 12;
constexpr int kMaxClipVertices = 48;
// A clip of an n-gon emits at most 2n vertices (n + 1 when it is convex).
constexpr int kMaxClipInput = kMaxClipVertices / 2;

struct ClipPolygons
{
    // Only the first polygonCount polygons, and the first counts[i] vertices of each, hold
    // meaningful data; the rest is uninitialised.
    Vector3f vertices[kMaxClipPolygons][kMaxClipVertices];
    uint8_t counts[kMaxClipPolygons];
    int polygonCount = 0;
};

// The matrix is column-major, with the translation in m[12] to m[14]. Only the magnitude of w is
// checked, so a point with a clearly negative w is still divided and comes out mirrored.
Vector3f ProjectOrZero(const Matrix4x4f& m, const Vector3f& p)
{
    float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
    float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) <= kDivideEpsilon)
        return Vector3f::zero;
    return Vector3f(x / w, y / w, z / w);
}

// The distances must lie on opposite sides of the plane, which also keeps the divisor away from
// zero. With da = 3 and db = -1, t is 3 / 4, so the point lies three quarters of the way from a to
// b.
inline Vector3f EdgePoint(const Vector3f& a, float da, const Vector3f& b, float db)
{
    float t = da / (da - db);
    return a + (b - a) * t;
}

float Det3(float a, float b, float c, float d, float e, float f, float g, float h, float i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// The 4x4 determinant of rows (r[k][0..3]), expanded along the first row.
float Det4(const float r[4][4])
{
    float sum = 0.0f;
    float sign = 1.0f;
    for (int column = 0; column < 4; ++column)
    {
        // The nine entries left after dropping the first row and this column, in row order; the
        // alternating sign makes each minor a cofactor.
        float minor[9];
        int n = 0;
        for (int row = 1; row < 4; ++row)
            for (int c = 0; c < 4; ++c)
                if (c != column)
                    minor[n++] = r[row][c];
        sum += sign * r[0][column] *
               Det3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6], minor[7], minor[8]);
        sign = -sign;
    }
    return sum;
}
} // namespace

void ExtractProjectionPlanes(const Matrix4x4f& matrix, Plane planes[6])
{
    Vector4f values[6];
    ExtractFrustumPlanes(matrix, values);
    for (int i = 0; i < 6; ++i)
        planes[i] = Plane(values[i].x, values[i].y, values[i].z, values[i].w);
}

void GetFrustumCorners(const Matrix4x4f& clipToWorld, Vector3f corners[8])
{
    static const float kCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int face = 0; face < 2; ++face)
        for (int i = 0; i < 4; ++i)
            corners[face * 4 + i] = ProjectOrZero(
                clipToWorld, Vector3f(kCorners[i][0], kCorners[i][1], face == 0 ? -1.0f : 1.0f));
}

// Frustum edges are straight in world space, so a fraction along an edge is also linear in depth:
// an edge from depth 1 to 9 with fractions 0.25 and 0.5 gives depths 3 and 5. out must not be the
// corners array, because out[i] is written before corners[i] is read for the far point.
void GetFrustumSliceCorners(const Vector3f corners[8], Vector3f out[8], float tNear, float tFar)
{
    for (int i = 0; i < 4; ++i)
    {
        out[i] = Lerp(corners[i], corners[i + 4], tNear);
        out[i + 4] = Lerp(corners[i], corners[i + 4], tFar);
    }
}

void CalculatePyramidPoints(const Matrix4x4f& matrix, Vector3f out[5], float distance, float ratio)
{
    static const float kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    Vector3f apex = matrix.GetPosition();
    Vector3f x = matrix.GetAxisX(), y = matrix.GetAxisY(), z = matrix.GetAxisZ();
    // ratio is distance over half-width, the cotangent of the half angle, and must not be zero.
    // Distance 10 with ratio 2 gives h = 5, a base 10 units across.
    float h = distance / ratio;
    out[0] = apex;
    for (int i = 0; i < 4; ++i)
        out[i + 1] = apex + z * distance + x * (kSigns[i][0] * h) + y * (kSigns[i][1] * h);
}

void BoundingSphereOfSlice(const Vector3f corners[8], Vector3f& center, float& radius)
{
    // Four corners suffice for a frustum symmetric about its axis. Corners 0 and 3 mirror each
    // other vertically and 5 and 7 are opposite far corners, so a centre equally far from all four
    // falls on the axis and is then equally far from the remaining corners of each face.
    const Vector3f p[4] = {corners[0], corners[3], corners[5], corners[7]};
    // The smallest sphere through the far diagonal is tried first, which suits wide slices. With
    // half-widths 1 at depth 1 and 10 at depth 10, r2 is 200 and the near corners are at 2 + 81 =
    // 83, so it is accepted.
    Vector3f c = (p[2] + p[3]) * 0.5f;
    float r2 = SqrMagnitude(p[2] - c);
    if (SqrMagnitude(p[0] - c) <= r2 && SqrMagnitude(p[1] - c) <= r2)
    {
        center = c;
        radius = std::sqrt(r2);
        return;
    }
    c = (p[0] + p[1]) * 0.5f;
    r2 = SqrMagnitude(p[0] - c);
    if (SqrMagnitude(p[2] - c) <= r2 && SqrMagnitude(p[3] - c) <= r2)
    {
        center = c;
        radius = std::sqrt(r2);
        return;
    }
    CircumsphereOf4Points(p, center, radius);
}

// Solves the sphere equation through four points by determinants: each centre coordinate replaces
// one column of the point matrix with the squared lengths. Points (1,0,0), (-1,0,0), (0,1,0) and
// (0,0,1) give detA = 2, a zero centre and a last determinant of -2, so the radius is sqrt(0 + 1)
// = 1.
void CircumsphereOf4Points(const Vector3f points[4], Vector3f& center, float& radius)
{
    float s[4];
    for (int i = 0; i < 4; ++i)
        s[i] = SqrMagnitude(points[i]);
    float a[4][4], dx[4][4], dy[4][4], dz[4][4], c[4][4];
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f& p = points[i];
        float ra[4] = {p.x, p.y, p.z, 1.0f};
        float rx[4] = {s[i], p.y, p.z, 1.0f};
        float ry[4] = {p.x, s[i], p.z, 1.0f};
        float rz[4] = {p.x, p.y, s[i], 1.0f};
        float rc[4] = {s[i], p.x, p.y, p.z};
        for (int k = 0; k < 4; ++k)
        {
            a[i][k] = ra[k];
            dx[i][k] = rx[k];
            dy[i][k] = ry[k];
            dz[i][k] = rz[k];
            c[i][k] = rc[k];
        }
    }
    // Six times the signed volume of the tetrahedron. The order of the points changes only its
    // sign, which cancels in the quotients, but coplanar points make it zero, so callers must pass
    // points that span a volume.
    double detA = Det4(a);
    center = Vector3f(float(double(Det4(dx)) * 0.5 / detA), float(double(Det4(dy)) * 0.5 / detA),
                      float(double(Det4(dz)) * 0.5 / detA));
    radius = std::sqrt(SqrMagnitude(center) - float(double(Det4(c)) / detA));
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

// Walks the edges and emits each edge's end rather than its start, which keeps the winding.
// outCount is reset here but capCount is not: the caller zeroes it, or lets it run on to gather
// several polygons.
bool ClipPolygonByPlane(uint8_t vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t& outCount,
                        Vector3f* out, int& capCount, Vector3f* capPoints)
{
    outCount = 0;
    if (vertexCount < 3)
        return false;
    int emitted = 0;
    for (int k = 0; k < vertexCount; ++k)
    {
        const Vector3f& a = vertices[k];
        const Vector3f& b = vertices[(k + 1) % vertexCount];
        float da = plane.GetDistanceToPoint(a);
        float db = plane.GetDistanceToPoint(b);
        // A vertex exactly on the plane counts as inside. If its neighbour is outside, the
        // crossing falls on that vertex, so the output can hold the same point twice.
        bool aInside = da >= 0.0f, bInside = db >= 0.0f;
        if (aInside && bInside)
            out[emitted++] = b;
        else if (aInside != bInside)
        {
            Vector3f hit = EdgePoint(a, da, b, db);
            out[emitted++] = hit;
            capPoints[capCount++] = hit;
            if (bInside)
                out[emitted++] = b;
        }
    }
    outCount = uint8_t(emitted);
    return emitted > 0;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& out)
{
    Vector3f direction = p1 - p0;
    float m = Dot(plane.normal, direction);
    // A segment lying in the plane also ends here, and out stays unwritten on either failure.
    if (std::fabs(m) <= kSegmentEpsilon)
        return false;
    float t = (-Dot(plane.normal, p0) - plane.distance) / m;
    if (t < 0.0f || t > 1.0f)
        return false;
    out = p0 + direction * t;
    return true;
}

void CalculateClippedNDCBounds(const Vector3f* vertices, const uint8_t* vertexCounts, int polygonCount,
                               const Plane& plane, const Matrix4x4f& worldToClip, MinMaxAABB& bounds)
{
    Vector3f clipped[256];
    Vector3f caps[256];
    for (int polygon = 0; polygon < polygonCount; ++polygon)
    {
        uint8_t count = vertexCounts[polygon];
        uint8_t clippedCount = 0;
        int capCount = 0;
        // A clip emits at most two vertices per edge, so 127 input vertices need 254 slots and fit
        // the 256-entry buffers. Larger polygons add nothing to the bounds, yet the vertex pointer
        // still steps past them.
        if (count < 128 && ClipPolygonByPlane(count, vertices, plane, clippedCount, clipped, capCount, caps))
            for (int i = 0; i < clippedCount; ++i)
                bounds.Encapsulate(ProjectOrZero(worldToClip, clipped[i]));
        vertices += count;
    }
    // The minimum is only raised and the maximum only lowered, and z is left alone. Bounds wholly
    // off to one side end inverted: x from -3 to -2 becomes a minimum of -1 above a maximum of -2,
    // so callers should check for that.
    bounds.m_Min.x = std::fmax(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = std::fmax(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = std::fmin(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = std::fmin(bounds.m_Max.y, 1.0f);
}

void ClipFrustumSliceToBoxAndExtrude(const Vector3f sliceCorners[8], const Vector3f& lightDirection,
                                     const MinMaxAABB& box, dynamic_array<Vector3f>& points)
{
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                     {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    // Each plane's positive side faces into the box: with m_Min.y = -2, a point at y = 3 is at
    // distance 5 from the first plane.
    const Plane boxPlanes[6] = {
        Plane(0, 1, 0, -box.m_Min.y), Plane(0, -1, 0, box.m_Max.y), Plane(1, 0, 0, -box.m_Min.x),
        Plane(-1, 0, 0, box.m_Max.x), Plane(0, 0, 1, -box.m_Min.z), Plane(0, 0, -1, box.m_Max.z),
    };

    // The clip reads one buffer while writing the other, so input vertices are never overwritten;
    // the roles swap after each plane.
    ClipPolygons buffers[2];
    ClipPolygons* current = &buffers[0];
    ClipPolygons* next = &buffers[1];
    for (int face = 0; face < 6; ++face)
    {
        for (int k = 0; k < 4; ++k)
            current->vertices[face][k] = sliceCorners[kFaces[face][k]];
        current->counts[face] = 4;
    }
    current->polygonCount = 6;

    for (int p = 0; p < 6; ++p)
    {
        next->polygonCount = 0;
        Vector3f caps[kMaxClipPolygons * 2 + kMaxClipVertices];
        int capCount = 0;
        for (int polygon = 0; polygon < current->polygonCount; ++polygon)
        {
            // A polygon over the input limit is cut back so that the clip's
            // output stays inside its buffer.
            uint8_t inCount = uint8_t(std::min<int>(current->counts[polygon], kMaxClipInput));
            Vector3f polygonCaps[kMaxClipVertices];
            int polygonCapCount = 0;
            uint8_t outCount = 0;
            int slot = next->polygonCount;
            if (slot >= kMaxClipPolygons)
                break;
            // The slot is claimed only when something survives, so a polygon clipped away leaves
            // it to the next one.
            if (ClipPolygonByPlane(inCount, current->vertices[polygon], boxPlanes[p], outCount,
                                   next->vertices[slot], polygonCapCount, polygonCaps))
            {
                next->counts[slot] = outCount;
                ++next->polygonCount;
            }
            for (int i = 0; i < polygonCapCount && capCount < int(sizeof(caps) / sizeof(caps[0])); ++i)
                caps[capCount++] = polygonCaps[i];
        }
        // Cutting leaves the solid open, and the cap gives later planes a surface to cut. When the
        // box lies wholly inside the slice, the six original faces all vanish and only caps can
        // supply the box's corners. The last plane needs none: its cut points are already vertices
        // of the clipped polygons.
        if (p < 5 && capCount > 0 && next->polygonCount < kMaxClipPolygons)
        {
            int slot = next->polygonCount++;
            int count = std::min(capCount, kMaxClipInput);
            for (int i = 0; i < count; ++i)
                next->vertices[slot][i] = caps[i];
            next->counts[slot] = uint8_t(count);
        }
        std::swap(current, next);
    }

    int survivors = 0;
    for (int polygon = 0; polygon < current->polygonCount; ++polygon)
        survivors += current->counts[polygon];
    if (survivors == 0)
        return;
    // Each survivor adds itself and at most one extruded point.
    points.reserve(points.size() + uint64_t(survivors) * 2);

    const Vector3f direction = -lightDirection;
    for (int polygon = 0; polygon < current->polygonCount; ++polygon)
    {
        for (int v = 0; v < current->counts[polygon]; ++v)
        {
            const Vector3f q = current->vertices[polygon][v];
            points.push_back(q);
            // Slab test of the ray from q against the light direction; starting entry at 0 limits
            // it to the part ahead of q. In a box with y from 0 to 10, light direction (0,-1,0)
            // and q = (2,3,4) give t1 = -3 and t2 = 7, so the extruded point is (2,10,4).
            float entry = 0.0f, exit = kInfinity;
            bool hit = true;
            for (int axis = 2; axis >= 0 && hit; --axis)
            {
                float c = direction[axis];
                float origin = q[axis];
                float lo = box.m_Min[axis], hi = box.m_Max[axis];
                // A ray parallel to this pair of faces cannot cross them, so it misses if it
                // starts outside them and otherwise leaves the interval unchanged, without
                // dividing by a near-zero component.
                if (std::fabs(c) <= kParallelEpsilon)
                {
                    if (origin < lo || origin > hi)
                        hit = false;
                    continue;
                }
                float t1 = (lo - origin) / c;
                float t2 = (hi - origin) / c;
                // A negative direction component meets the high face first, so the two are put in
                // order before narrowing the interval.
                if (t1 > t2)
                    std::swap(t1, t2);
                entry = std::fmax(entry, t1);
                exit = std::fmin(exit, t2);
                if (entry > exit)
                    hit = false;
            }
            if (!hit)
                continue;
            if (exit >= 0.0f)
                points.push_back(q - lightDirection * exit);
            else if (entry >= 0.0f)
                points.push_back(q - lightDirection * entry);
        }
    }
}
