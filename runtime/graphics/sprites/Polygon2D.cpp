/*
 * Holds and builds sets of closed 2-D paths, and thins out outlines by dropping points that add no
 * corner. The generators replace all existing paths, while SetPathCount and SetPath edit them in
 * place. The simplifier is one template over two point types, and its only geometric test is
 * IsPointNearSegment.
 */
#include "runtime/graphics/sprites/Polygon2D.h"

#include <cmath>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/graphics/sprites/Sprite.h"
#include "runtime/graphics/sprites/SpriteOutline.h"

namespace
{
// An absolute distance in the units of the points, so it does not scale with the outline's size.
constexpr float kNearSegmentDistance = 1e-4f;

Vector2f PositionOf(const Vector2f& point)
{
    return point;
}

Vector2f PositionOf(const SpriteOutlinePoint& point)
{
    return Vector2f(point.x, point.y);
}

// After an erase, a stays put and the new middle point is tested. For (0,0), (1,0), (2,0), (2,2)
// the point (1,0) goes, then (2,0) is tested against (0,0)-(2,2) and stays. Every erase needs at
// least three points, so two are always left.
template <class Point> void RemoveRedundantVertices(dynamic_array<Point>& points)
{
    // A window (a, m, b) slides along the outline; m goes while it lies on a-b.
    for (uint64_t a = 0; a + 2 < points.size(); ++a)
        while (a + 2 < points.size() && IsPointNearSegment(PositionOf(points[a + 1]), PositionOf(points[a]),
                                                           PositionOf(points[a + 2])))
            points.erase(points.begin() + a + 1);
    // The wrap-around at both ends.
    if (points.size() >= 3 &&
        IsPointNearSegment(PositionOf(points[0]), PositionOf(points.back()), PositionOf(points[1])))
        points.erase(points.begin());
    // Tested against the first point as the step above left it, so the two ends are never judged
    // by a point already erased.
    if (points.size() >= 3 &&
        IsPointNearSegment(PositionOf(points.back()), PositionOf(points[points.size() - 2]),
                           PositionOf(points[0])))
        points.pop_back();
}
} // namespace

Polygon2D::Polygon2D()
{
    Default();
}

void Polygon2D::Default()
{
    static const Vector2f kSquare[4] = {Vector2f(-1, -1), Vector2f(-1, 1), Vector2f(1, 1), Vector2f(1, -1)};
    m_Paths.clear();
    Path& path = m_Paths.emplace_back(kMemDynamicArray);
    path.assign(kSquare, kSquare + 4);
}

// The old paths go before the copy, so points must not refer into this polygon.
void Polygon2D::SetPoints(const Vector2f* points, uint64_t count)
{
    m_Paths.clear();
    Path& path = m_Paths.emplace_back(kMemPhysics);
    if (points != nullptr && count != 0)
        path.assign(points, points + count);
}

void Polygon2D::SetPathCount(int count)
{
    if (count < 0)
        count = 0;
    while (m_Paths.size() > uint64_t(count))
        m_Paths.pop_back();
    while (m_Paths.size() < uint64_t(count))
        m_Paths.emplace_back(kMemDynamicArray);
}

void Polygon2D::SetPath(int index, const Path& path)
{
    // The sign is tested before the casts below, which would turn a negative index into a huge
    // one.
    if (index < 0)
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    if (index == 0 && m_Paths.empty())
        m_Paths.emplace_back(kMemDynamicArray);
    if (uint64_t(index) >= m_Paths.size())
    {
        ErrorString("Failed setting path. Index is out of bounds.");
        return;
    }
    Path& target = m_Paths[uint64_t(index)];
    if (&target != &path)
        target.assign(path.begin(), path.end());
}

void Polygon2D::GenerateFromSprite(Sprite& sprite, const Vector2f& offset, float alphaThreshold, bool holes,
                                   float detail)
{
    m_Paths.clear();
    // The extrude of -1 selects the sprite's own value. The traced points come back in local
    // units, so offset is in those units too.
    sprite.BuildPhysicsOutline(alphaThreshold, holes, -1, *this, detail);
    if (offset.x == 0.0f && offset.y == 0.0f)
        return;
    for (Path& path : m_Paths)
        for (Vector2f& point : path)
            point += offset;
}

void Polygon2D::GenerateNGon(int pointCount, const Vector2f& scale, const Vector2f& centre)
{
    m_Paths.clear();
    Path& path = m_Paths.emplace_back(kMemDynamicArray);
    if (pointCount <= 0)
        return;
    // Reserved only after the count is known to be positive, since the cast would make a negative
    // one enormous.
    path.reserve(uint64_t(pointCount));
    const float step = 6.2831855f / float(pointCount);
    float angle = 0.0f;
    for (int k = 0; k < pointCount; ++k)
    {
        // Sine drives x and cosine y, so four points at unit scale around the origin run (0,1),
        // (1,0), (0,-1), (-1,0), up to rounding.
        path.push_back(Vector2f(centre.x + scale.x * std::sin(angle), centre.y + scale.y * std::cos(angle)));
        angle += step;
    }
}

int Polygon2D::GetTotalPointCount() const
{
    int total = 0;
    for (const Path& path : m_Paths)
        total += int(path.size());
    return total;
}

bool IsPointNearSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    Vector2f ab = b - a;
    Vector2f ap = p - a;
    float along = Dot(ap, ab);
    Vector2f nearest;
    // Also catches a equal to b, where along is 0, so the division below never sees a zero length.
    if (along <= 0.0f)
        nearest = a;
    else
    {
        // This is the squared length, matching the scale of along: for a = (0,0), b = (4,0), p =
        // (1,1) the fraction is 4 / 16 and the nearest point (1,0).
        float length = Dot(ab, ab);
        nearest = along >= length ? b : a + ab * (along / length);
    }
    return Magnitude(p - nearest) <= kNearSegmentDistance;
}

void RemoveRedundantOutlineVertices(dynamic_array<SpriteOutlinePoint>& points)
{
    RemoveRedundantVertices(points);
}

void RemoveRedundantOutlineVertices(dynamic_array<Vector2f>& points)
{
    RemoveRedundantVertices(points);
}

SpriteOutlinePath CopySimplifiedOutline(const dynamic_array<SpriteOutlinePath>& outlines, int index)
{
    // Simplifies a copy, so the shared outline list is unchanged; index must lie inside it.
    SpriteOutlinePath copy = outlines[uint64_t(index)];
    RemoveRedundantOutlineVertices(copy.points);
    return copy;
}
