/*
 * Turns the opaque pixels of a texture rectangle, or outlines supplied by the caller, into
 * simplified polygons, a triangle mesh and a bounding rectangle. Pixels become a bitmap of lattice
 * corners, whose boundaries are traced one at a time from a working copy that loses each path as
 * it is found. A path is then reduced to its main corners, pushed outwards, thinned by repeatedly
 * removing the cheapest point, clipped and rounded before the tessellator sees it. The steps share
 * SpriteOutlinePath: bounds and saved points must be stored before simplification starts, and
 * normals and signs must be current before removal costs are computed. Coordinates stay in pixels
 * relative to the rectangle's lower corner until the results are written out.
 */
#include "runtime/graphics/sprites/SpriteOutline.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/tessellator/PolygonTessellator.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/graphics/sprites/Polygon2D.h"
#include "runtime/graphics/texture/Texture2D.h"

namespace
{
// The eight lattice directions in the tracer's order.
constexpr int kOutlineDirections[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1},
                                          {1, 0},  {1, 1},   {0, 1},  {-1, 1}};
// An absolute tolerance, used alike for edge lengths, determinants and the distance at which two
// mesh vertices count as one.
constexpr float kOutlineTiny = 0.00001f;
constexpr int kOutlineUlps = 10;
constexpr float kAutoDetailScale = 0.00040690103f;

// Reduces a difference to -1, 0 or 1, so that a step longer than one lattice unit can still be
// matched against the direction table.
int OutlineSign(float v)
{
    return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0);
}

// Expects components from -1 to 1 and returns the table index. A step of (0, 0) matches no entry
// and gives -1, which callers use to recognise coincident points.
int OutlineDirectionOf(int dx, int dy)
{
    for (int k = 0; k < 8; ++k)
        if (kOutlineDirections[k][0] == dx && kOutlineDirections[k][1] == dy)
            return k;
    return -1;
}

// Two floats within ulps units in the last place of each other; values of
// opposite signs only when they are equal (the two zeros).
bool OutlineWithinUlps(float a, float b, int ulps)
{
    // For floats of equal sign the bit patterns are ordered like the magnitudes, so their integer
    // difference counts the representable steps between them. Next to zero those steps are the
    // tiniest denormals, which makes a comparison with 0 practically exact.
    int32_t ia = std::bit_cast<int32_t>(a);
    int32_t ib = std::bit_cast<int32_t>(b);
    if ((ia < 0) != (ib < 0))
        return a == b;
    // Widened to 64 bits so that neither the subtraction nor the negation can overflow.
    int64_t difference = int64_t(ia) - int64_t(ib);
    return (difference < 0 ? -difference : difference) <= ulps;
}

// Makes a path circular: the remainder in C++ keeps the sign of the index, so -1 with 5 points
// gives -1 and is lifted to 4. The count must not be zero.
int Wrap(int index, int count)
{
    int r = index % count;
    return r < 0 ? r + count : r;
}

// Indices may run past either end, so neighbours can be asked for as index - 1 or index + 2
// without a check. The path must hold at least one point.
Vector2f At(const SpriteOutlinePath& path, int index)
{
    const SpriteOutlinePoint& p = path.points[uint64_t(Wrap(index, int(path.points.size())))];
    return Vector2f(p.x, p.y);
}

// The reference points into the path's array and is no longer valid once a point has been erased
// or added.
SpriteOutlinePoint& PointAt(SpriteOutlinePath& path, int index)
{
    return path.points[uint64_t(Wrap(index, int(path.points.size())))];
}

Vector2f NormalAt(const SpriteOutlinePath& path, int index)
{
    const SpriteOutlinePoint& p = path.points[uint64_t(Wrap(index, int(path.points.size())))];
    return Vector2f(p.normalX, p.normalY);
}

float OutlineCross(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}

// Turns the edge a quarter turn counter-clockwise and scales it to length one: (3, 4) becomes
// (-0.8, 0.6). An edge of almost no length gives the zero vector instead of a division by zero, so
// coincident points add nothing to a normal.
Vector2f UnitPerpendicular(const Vector2f& e)
{
    float length = Magnitude(e);
    if (length <= kOutlineTiny)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(-e.y, e.x) / length;
}

// ---- tracing

struct TracedPath
{
    dynamic_array<SpriteOutlinePoint> points{kMemTempAlloc};
    // True when the start point was set in the untouched bitmap; false for a hole, whose points
    // became set only when the path around it was filled.
    bool outer = true;
    float area = 0.0f;
};

// Walks around the current point through its eight neighbours, beginning just after the direction
// that leads back to prev, and takes the first set one. The eighth probe is prev's own direction,
// so a one-point-wide spur is walked back the way it came. False means that prev equals cur or
// that no neighbour is set.
bool FindNextBoundaryPoint(const CornerBitmap& working, const Vector2f& prev, const Vector2f& cur,
                           Vector2f& next)
{
    int k = OutlineDirectionOf(OutlineSign(prev.x - cur.x), OutlineSign(prev.y - cur.y));
    if (k < 0)
        return false; // prev = cur
    int cx = int(cur.x), cy = int(cur.y);
    for (int i = 0; i < 8; ++i)
    {
        const int* d = kOutlineDirections[(k + 1 + i) % 8];
        if (working.Get(cx + d[0], cy + d[1]))
        {
            next = Vector2f(float(cx + d[0]), float(cy + d[1]));
            return true;
        }
    }
    return false;
}

// The range is half open, the larger x being left out, so runs that meet at the reference column
// neither overlap nor leave a gap.
void FlipRun(CornerBitmap& working, int x, int ref, int y)
{
    for (int i = std::min(x, ref); i < std::max(x, ref); ++i)
        working.Flip(i, y);
}

// Parity fill against the column of the first point: each crossing of a row
// flips the lattice points between it and that column, so the inside of the
// path ends up flipped, holes in it becoming set.
void FillPathInterior(CornerBitmap& working, const dynamic_array<SpriteOutlinePoint>& points)
{
    const int n = int(points.size());
    if (n == 0)
        return;
    // The choice of column does not change the result, because flips shared by two crossings
    // cancel. With crossings at x = 2 and x = 6 and the column at 0, points 0 and 1 flip twice and
    // points 2 to 5 once.
    const int ref = int(points[0].x);
    // Starts from the last point because the path is closed; the first row needs to know from
    // which side it was entered.
    float prevY = points[uint64_t(n - 1)].y;
    int j = 0;
    while (j < n)
    {
        SpriteOutlinePoint cur = points[uint64_t(j)];
        ++j;
        bool turn = false;
        while (j < n)
        {
            const SpriteOutlinePoint& q = points[uint64_t(j)];
            if (q.y != cur.y)
            {
                turn = true;
                break;
            }
            // Consecutive points on one row count as a single crossing. Its x is the largest of
            // the run when the row was entered from a smaller y, and the smallest when entered
            // from a larger y.
            if ((prevY < cur.y && q.x > cur.x) || (prevY > cur.y && q.x < cur.x))
                cur = q;
            ++j;
        }
        const int row = int(cur.y);
        FlipRun(working, int(cur.x), ref, row);
        // When the path returns to the row it came from, it touches this row without crossing it.
        // The second flip undoes the first, which keeps the parity of the row right.
        if (turn && prevY != cur.y && points[uint64_t(j)].y == prevY)
            FlipRun(working, int(cur.x), ref, row); // a local top or bottom
        prevY = cur.y;
    }
    // The path's own points are cleared whatever the flips did to them. This removes the start
    // point from the working bitmap and so lets the search move on.
    for (const SpriteOutlinePoint& p : points)
        working.Clear(int(p.x), int(p.y));
}

bool TraceNextPath(const CornerBitmap& reference, CornerBitmap& working, TracedPath& out)
{
    // Every trace clears at least its start point; the bound only guards
    // against a walk that never returns to it.
    const int64_t stepLimit = 8 * int64_t(working.GetWidth()) * int64_t(working.GetHeight()) + 8;
    for (;;)
    {
        // The lowest set index lies in the first occupied row at its leftmost point. The neighbour
        // to its left is therefore clear, or off the bitmap, and can serve as the previous point
        // of the walk.
        int64_t index = working.FindLowestSet();
        if (index < 0)
            return false;
        const int W = working.GetWidth();
        // Undoes the row-major numbering: with a width of 5, index 13 is the point (3, 2).
        Vector2f s(float(index % W), float(index / W));
        out.points.clear();
        out.outer = reference.Get(int(s.x), int(s.y));

        Vector2f cur = s, prev(s.x - 1.0f, s.y), next;
        float area = 0.0f;
        for (int64_t step = 0; step < stepLimit; ++step)
        {
            SpriteOutlinePoint point;
            point.x = cur.x;
            point.y = cur.y;
            out.points.push_back(point);
            if (!FindNextBoundaryPoint(working, prev, cur, next))
                break;
            // Sums the signed area edge by edge. It is added before the test for the start point
            // so that the closing edge counts too, although the start point is not stored a second
            // time.
            area += (cur.x * next.y - cur.y * next.x) * 0.5f;
            if (next == s)
                break;
            prev = cur;
            cur = next;
        }
        // Must run for rejected paths as well; otherwise the next search would find the same start
        // point again and the loop would not end.
        FillPathInterior(working, out.points);
        // Specks are dropped here. A single pixel covers an area of 1 between its corners, while a
        // block of 2 by 2 pixels reaches 4 and is kept.
        if (std::fabs(area) < 4.0f)
            continue;
        // Gives outer paths a positive signed area and holes a negative one, so the filled side
        // lies to the left of the direction of travel for both. The normals, vertex signs and
        // removal costs further down depend on this.
        if ((area < 0.0f && out.outer) || (area > 0.0f && !out.outer))
            std::reverse(out.points.begin(), out.points.end());
        out.area = std::fabs(area);
        return true;
    }
}

// ---- reduction

void ReduceSegment(const dynamic_array<SpriteOutlinePoint>& points, int a, int b, dynamic_array<int>& kept)
{
    // Keeps the points needed to follow the path from a to b, splitting at the point farthest from
    // the chord. The first part is handled by recursion and the rest by the loop. The start is not
    // recorded, only the end, so segments laid end to end list a shared corner once.
    const int n = int(points.size());
    for (;;)
    {
        if (b == a || b == (a + 1) % n)
        {
            kept.push_back(b);
            return;
        }
        const SpriteOutlinePoint& pa = points[uint64_t(a)];
        const SpriteOutlinePoint& pb = points[uint64_t(b)];
        float dy = pa.y - pb.y;
        float dx = pb.x - pa.x;
        // With this constant, k + dy * x + dx * y is zero on the line through both ends and
        // otherwise grows with the distance from it, scaled by the chord's length.
        float k = -pa.x * dy - pa.y * dx;
        int farthest = a;
        float largest = -1.0f;
        for (int i = a;; i = (i + 1) % n)
        {
            const SpriteOutlinePoint& p = points[uint64_t(i)];
            float value = std::fabs(k + (dy * p.x + dx * p.y));
            if (value > largest)
            {
                largest = value;
                farthest = i;
            }
            if (i == b)
                break;
        }
        // Comparing with half the longer side allows a deviation of half a pixel along the shorter
        // axis, without a division. For a chord from (0, 0) to (10, 1), the point (5, 1) has the
        // value 5 against a limit of 5 and is still absorbed.
        if (double(largest) <= double(std::max(std::fabs(dy), std::fabs(dx))) * 0.5)
        {
            kept.push_back(b);
            return;
        }
        ReduceSegment(points, a, farthest, kept);
        a = farthest;
    }
}

// ---- clipping

enum ClipSide
{
    kClipMinX,
    kClipMaxX,
    kClipMinY,
    kClipMaxY,
};

// A point exactly on the bound counts as inside, so outline points lying on the edge of the box
// are not replaced by computed crossings.
bool ClipInside(const SpriteOutlinePoint& p, ClipSide side, float bound)
{
    switch (side)
    {
    case kClipMinX:
        return p.x >= bound;
    case kClipMaxX:
        return p.x <= bound;
    case kClipMinY:
        return p.y >= bound;
    default:
        return p.y <= bound;
    }
}

// Callers pass the inside end first and use this only for edges whose ends lie on different sides
// of the bound. The line is evaluated as slope and intercept, the latter in double.
SpriteOutlinePoint ClipCrossing(const SpriteOutlinePoint& first, const SpriteOutlinePoint& second,
                                ClipSide side, float bound)
{
    float s = (second.y - first.y) / (second.x - first.x);
    double e = double(first.y) - double(first.x) * double(s);
    SpriteOutlinePoint point;
    if (side == kClipMinX || side == kClipMaxX)
    {
        point.x = bound;
        point.y = float(e + double(s) * double(bound));
    }
    else
    {
        point.y = bound;
        // A vertical edge has an infinite slope and keeps its x. It cannot reach the branch above,
        // because both of its ends lie on the same side of a bound in x.
        point.x = std::isfinite(s) ? float((double(bound) - e) / double(s)) : first.x;
    }
    return point;
}

// Clips a closed polygon against one bound by looking at each edge in turn: an edge that ends
// inside emits its end, and one that crosses the bound emits the crossing. The result starts with
// what the first edge emits, so the points may be rotated by one place. A polygon wholly outside
// becomes empty.
void ClipAgainst(dynamic_array<SpriteOutlinePoint>& points, ClipSide side, float bound)
{
    const uint64_t n = points.size();
    if (n == 0)
        return;
    dynamic_array<SpriteOutlinePoint> out(kMemTempAlloc);
    out.reserve(n + 4);
    for (uint64_t i = 0; i < n; ++i)
    {
        const SpriteOutlinePoint& cur = points[i];
        const SpriteOutlinePoint& next = points[(i + 1) % n];
        bool curIn = ClipInside(cur, side, bound);
        bool nextIn = ClipInside(next, side, bound);
        if (curIn && nextIn)
            out.push_back(next);
        else if (!curIn && nextIn)
        {
            out.push_back(ClipCrossing(next, cur, side, bound));
            out.push_back(next);
        }
        else if (curIn && !nextIn)
            out.push_back(ClipCrossing(cur, next, side, bound));
    }
    points.swap(out);
}

// Joins the bounds stored in the paths instead of measuring the points again; for traced paths
// these date from before simplification. Without any path the full w by h area is returned.
void OutlineBoundsRect(const dynamic_array<SpriteOutlinePath>& paths, int w, int h, Rectf& out)
{
    if (paths.empty())
    {
        out = Rectf(0.0f, 0.0f, float(w), float(h));
        return;
    }
    float minX = paths[0].minX, minY = paths[0].minY, maxX = paths[0].maxX, maxY = paths[0].maxY;
    for (const SpriteOutlinePath& path : paths)
    {
        minX = std::min(minX, path.minX);
        minY = std::min(minY, path.minY);
        maxX = std::max(maxX, path.maxX);
        maxY = std::max(maxY, path.maxY);
    }
    out = Rectf(minX, minY, maxX - minX, maxY - minY);
}

// Chooses the share of points to remove from the net area per estimated triangle. A simple polygon
// with n points has n - 2 triangles; a hole counts as 2 whatever its size. A net area of 10000
// over 10 triangles gives 1 - 4.07 / 10, about 0.59, and a larger area gives less removal.
float AutoOutlineDetail(const dynamic_array<SpriteOutlinePath>& paths, float total)
{
    float sum = 0.0f;
    for (const SpriteOutlinePath& path : paths)
        sum += path.sign == kOutlineHole ? 2.0f : float(path.points.size()) - 2.0f;
    float f = 1.0f - kAutoDetailScale * total / sum;
    // Written as a negated comparison so that the 0 / 0 of an empty path list ends here too and
    // yields 0.
    if (!(f > 0.0f)) // negative or not a number
        return 0.0f;
    return f > 1.0f ? 1.0f : f;
}

template <class ReadPixels>
void GenerateOutline(int textureWidth, int textureHeight, ReadPixels readPixels, const Rectf& rect,
                     const Vector2f& offset, int alphaThreshold, bool holes, uint32_t extrude,
                     bool useOutline, float pixelsPerUnit, float detail, const SpriteOutlineOutputs& outputs)
{
    int x0, y0, x1, y1;
    if (!GetSpriteMeshPixelRect(rect, textureWidth, textureHeight, x0, y0, x1, y1))
        return;
    const int w = x1 - x0, h = y1 - y0;
    // E and G give the local pixel position that becomes the origin of the written outlines and
    // vertices. The last term makes up for rounding the rectangle down: for rect.x = 10.5, a width
    // of 20 and no offset, w is 21 and E is 10.5 - 0.5 = 10.
    const float E = float(w) * 0.5f + offset.x - (rect.x - float(x0));
    const float G = float(h) * 0.5f + offset.y - (rect.y - float(y0));
    // Scaling a vertex position by pixelsPerUnit and adding the second or fourth component gives
    // the local pixel plus the rectangle's position. It is written before any step that can still
    // fail.
    if (outputs.uvTransform != nullptr)
        *outputs.uvTransform = Vector4f(pixelsPerUnit, E + rect.x, pixelsPerUnit, G + rect.y);

    dynamic_array<SpriteOutlinePath> paths(kMemTempAlloc);
    Polygon2D* outlines = outputs.outlines;
    if (useOutline && outlines != nullptr && outlines->GetPathCount() > 0)
    {
        for (int i = 0; i < outlines->GetPathCount(); ++i)
        {
            SpriteOutlinePath& path = paths.emplace_back();
            for (const Vector2f& p : outlines->GetPath(i))
            {
                SpriteOutlinePoint point;
                point.x = p.x + float(w) * 0.5f;
                point.y = p.y + float(h) * 0.5f;
                path.points.push_back(point);
            }
            // The size has to be set before the bounds are computed, since they are clamped to it.
            path.width = w;
            path.height = h;
            ComputePathBounds(path);
        }
    }
    else
    {
        dynamic_array<ColorRGBA> pixels(kMemTempAlloc);
        {
            // Scoped so that the array for the full texture is gone before tracing allocates its
            // own working memory.
            dynamic_array<ColorRGBA> whole(kMemTempAlloc);
            // The reader is called on this branch only, so supplied outlines need no readable
            // pixels. If it fails, the outlines, mesh and tight rectangle keep their earlier
            // contents.
            if (!readPixels(whole))
            {
                ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you "
                            "forget to make the texture readable?");
                return;
            }
            pixels.resize_uninitialized(uint64_t(w) * uint64_t(h));
            // A rectangle no pixel wide has no rows to copy (and no storage
            // to copy them into).
            for (int row = 0; w > 0 && row < h; ++row)
                std::memcpy(pixels.data() + uint64_t(row) * uint64_t(w),
                            whole.data() + uint64_t(y0 + row) * uint64_t(textureWidth) + uint64_t(x0),
                            size_t(w) * sizeof(ColorRGBA));
        }
        int clampedExtrude = int(std::clamp<uint32_t>(extrude, 1u, 32u));
        // Turns the caller's detail into a share to remove: 1 keeps the most points, and 0.25 asks
        // for 0.75 of them to go. A negative value passes through unchanged and selects the
        // automatic choice in TraceAllOutlines.
        float f = detail >= 0.0f ? 1.0f - std::clamp(detail, 0.0f, 1.0f) : detail;
        TraceAllOutlines(pixels.data(), w, h, alphaThreshold, holes, clampedExtrude, f, 1.0f, paths);
        if (outlines != nullptr)
        {
            // The traced result replaces whatever the polygon held, including when nothing was
            // found and the count becomes 0.
            outlines->SetPathCount(int(paths.size()));
            for (int i = 0; i < int(paths.size()); ++i)
            {
                SpriteOutlinePath copy = CopySimplifiedOutline(paths, i);
                Polygon2D::Path& target = outlines->GetPath(i);
                target.clear();
                target.reserve(copy.points.size());
                for (const SpriteOutlinePoint& p : copy.points)
                    target.push_back(Vector2f(p.x - E, p.y - G));
            }
        }
    }

    if (outputs.vertices != nullptr)
    {
        dynamic_array<Vector2f> vertices(kMemTempAlloc);
        dynamic_array<uint16_t> indices(kMemTempAlloc);
        // Traced outlines are snapped to whole pixels, supplied ones are not. The outputs are
        // overwritten only when there is at least one triangle, so an empty or failed result
        // leaves the previous mesh in place.
        if (TessellateOutlines(paths, !useOutline, vertices, indices) && !indices.empty())
        {
            outputs.vertices->clear();
            outputs.vertices->reserve(vertices.size());
            for (const Vector2f& v : vertices)
            {
                SpriteVertex vertex;
                // Moves from local pixels to units around the origin: with E = 10 and 100 pixels
                // per unit, v.x = 60 becomes 0.5.
                vertex.pos = Vector3f((v.x - E) / pixelsPerUnit, (v.y - G) / pixelsPerUnit, 0.0f);
                vertex.uv = Vector2f(0.0f, 0.0f);
                outputs.vertices->push_back(vertex);
            }
            if (outputs.indices != nullptr)
            {
                // Reversed: every triangle's winding flips.
                outputs.indices->clear();
                outputs.indices->reserve(indices.size());
                // The unsigned counter is tested before it is decremented, so it stops at 0
                // without wrapping inside the loop. The order of the triangles is reversed along
                // with their corners: 0 1 2 2 3 0 becomes 0 3 2 2 1 0.
                for (uint64_t i = indices.size(); i-- > 0;)
                    outputs.indices->push_back(indices[i]);
            }
        }
    }
    // Filled even when the tessellation gave no mesh, because it depends on the paths alone.
    if (outputs.tightRect != nullptr)
        OutlineBoundsRect(paths, w, h, *outputs.tightRect);
}
} // namespace

// ---- corner bitmap

CornerBitmap::CornerBitmap(int width, int height)
    : m_Width(std::max(width, 0)), m_Height(std::max(height, 0)), m_Words(kMemTempAlloc)
{
    // Bits are packed row by row, 32 to a word, and the word count is rounded up: 5 by 7 points
    // are 35 bits and take two words. Multiplying in 64 bits avoids overflow for large sizes.
    uint64_t bits = uint64_t(m_Width) * uint64_t(m_Height);
    m_Words.resize_initialized((bits + 31) / 32, 0u);
}

bool CornerBitmap::Get(int x, int y) const
{
    // Points off the bitmap read as clear, which lets the tracer probe neighbours along the
    // border. Without the test, x = width would read the first point of the next row.
    if (!Inside(x, y))
        return false;
    uint64_t i = uint64_t(x) + uint64_t(y) * uint64_t(m_Width);
    return (m_Words[i / 32] >> (i % 32) & 1u) != 0;
}

void CornerBitmap::Set(int x, int y)
{
    if (!Inside(x, y))
        return;
    uint64_t i = uint64_t(x) + uint64_t(y) * uint64_t(m_Width);
    m_Words[i / 32] |= 1u << (i % 32);
}

void CornerBitmap::Clear(int x, int y)
{
    if (!Inside(x, y))
        return;
    uint64_t i = uint64_t(x) + uint64_t(y) * uint64_t(m_Width);
    m_Words[i / 32] &= ~(1u << (i % 32));
}

// Two flips of the same point cancel, which is what the parity fill relies on.
void CornerBitmap::Flip(int x, int y)
{
    if (!Inside(x, y))
        return;
    uint64_t i = uint64_t(x) + uint64_t(y) * uint64_t(m_Width);
    m_Words[i / 32] ^= 1u << (i % 32);
}

// Skips empty words and takes the lowest bit of the first one in use, giving y * width + x for the
// point with the smallest y and then the smallest x. -1 means the bitmap is empty.
int64_t CornerBitmap::FindLowestSet() const
{
    for (uint64_t word = 0; word < m_Words.size(); ++word)
        if (m_Words[word] != 0)
            return int64_t(word * 32 + uint64_t(std::countr_zero(m_Words[word])));
    return -1;
}

// ---- steps

bool GetSpriteMeshPixelRect(const Rectf& rect, int textureWidth, int textureHeight, int& x0, int& y0, int& x1,
                            int& y1)
{
    // The far edges are summed in float, as the rectangle holds them.
    double fx0 = std::floor(double(rect.x)), fy0 = std::floor(double(rect.y));
    double fx1 = double(std::ceil(rect.x + rect.width));
    double fy1 = double(std::ceil(rect.y + rect.height));
    // Not-a-number edges fail every comparison below and are refused as well.
    if (!(fx0 >= 0.0 && fy0 >= 0.0 && fy1 <= double(textureHeight) + 1.0 &&
          fx1 <= double(textureWidth) + 1.0))
        return false;
    if (!(fx1 >= fx0 && fy1 >= fy0))
        return false; // a negative size
    // The conversion to int comes after the range tests, so huge or not-a-number edges never reach
    // it.
    x0 = int(fx0);
    y0 = int(fy0);
    // The tests allow one pixel beyond the texture for rounding noise, and it is cut off here. A
    // far edge of 64.00001 on a texture 64 wide rounds up to 65, passes and ends at 64.
    x1 = std::min(int(fx1), textureWidth);
    y1 = std::min(int(fy1), textureHeight);
    // Clamping can leave the far edge before the near one, as for a rectangle starting at 65 on a
    // texture of 64; that is refused. An empty rectangle, with equal edges, is accepted.
    return x1 >= x0 && y1 >= y0;
}

// Marks the lattice corners of the pixels that are opaque, meaning alpha strictly above the
// threshold, or within extrude steps of such a pixel, counted horizontally and vertically.
CornerBitmap BuildCornerBitmap(const ColorRGBA* pixels, int width, int height, int threshold, int extrude)
{
    const uint64_t count = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
    dynamic_array<uint32_t> distance(kMemTempAlloc);
    distance.resize_uninitialized(count);
    // Larger than any distance possible in the image, which is at most width + height - 2, yet
    // small enough that adding 1 cannot wrap.
    const uint32_t far = uint32_t(width + height);
    // City-block distance to the nearest opaque pixel, in two passes.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            uint64_t i = uint64_t(x) + uint64_t(y) * uint64_t(width);
            if (int(pixels[i].a) > threshold)
            {
                distance[i] = 0;
                continue;
            }
            uint32_t d = far;
            if (y > 0)
                d = std::min(d, distance[i - uint64_t(width)] + 1);
            if (x > 0)
                d = std::min(d, distance[i - 1] + 1);
            distance[i] = d;
        }
    for (int y = height - 1; y >= 0; --y)
        for (int x = width - 1; x >= 0; --x)
        {
            // The first pass carries distances only from lower rows and from the left; walking
            // backwards brings in the other two sides. In a single row of six pixels with only x =
            // 3 opaque, the first pass gives 7 7 7 0 1 2 and this one 3 2 1 0 1 2.
            uint64_t i = uint64_t(x) + uint64_t(y) * uint64_t(width);
            uint32_t d = distance[i];
            if (y < height - 1)
                d = std::min(d, distance[i + uint64_t(width)] + 1);
            if (x < width - 1)
                d = std::min(d, distance[i + 1] + 1);
            distance[i] = d;
        }
    // One larger in both directions, because a row of w pixels has w + 1 corners. Neighbouring
    // pixels share corners, so the traced outline runs along pixel edges instead of through pixel
    // centres.
    CornerBitmap corners(width + 1, height + 1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (distance[uint64_t(x) + uint64_t(y) * uint64_t(width)] <= uint32_t(std::max(extrude, 0)))
            {
                corners.Set(x, y);
                corners.Set(x + 1, y);
                corners.Set(x, y + 1);
                corners.Set(x + 1, y + 1);
            }
    return corners;
}

// Cuts the traced staircase at its corners, straightens the pieces between them and moves the
// remaining points along their normals. A path of fewer than three points is left as it is,
// without normals or push.
void SplitAndReducePath(SpriteOutlinePath& path, float pushDistance)
{
    dynamic_array<SpriteOutlinePoint>& points = path.points;
    const int n = int(points.size());
    if (n < 3)
        return;
    // Corners: where the steps stop running in at most two neighbouring directions.
    dynamic_array<int> corners(kMemTempAlloc);
    // Point 0 always begins a piece, so the list is never empty and the last piece has somewhere
    // to close.
    corners.push_back(0);
    bool inRun = false;
    int r = 0;
    uint8_t seen = 0;
    for (int i = 0; i < n; ++i)
    {
        const SpriteOutlinePoint& p = points[uint64_t(i)];
        const SpriteOutlinePoint& q = points[uint64_t((i + 1) % n)];
        // Measured from the next point back to this one. Since directions are only compared with
        // each other, the reversal makes no difference.
        int direction = OutlineDirectionOf(OutlineSign(p.x - q.x), OutlineSign(p.y - q.y));
        if (direction < 0)
            continue; // a step of length zero
        if (!inRun)
        {
            inRun = true;
            r = direction;
            seen = uint8_t(1u << direction);
            continue;
        }
        uint8_t withThis = uint8_t(seen | (1u << direction));
        // The neighbouring directions are taken around the circle, so 0 and 7 are adjacent.
        bool near = direction == r || direction == (r + 1) % 8 || direction == (r + 7) % 8;
        // A digitised straight line uses at most two adjacent directions, so a third one ends the
        // run. Steps 4 4 5 4 belong together; a following 6 is not next to 4 and makes point 4 a
        // corner.
        if (near && std::popcount(unsigned(withThis)) < 3)
        {
            seen = withThis;
            continue;
        }
        if (i != 0)
            corners.push_back(i);
        seen = 0;
        inRun = false;
    }

    dynamic_array<int> kept(kMemTempAlloc);
    // The last piece wraps round to corner 0, which is therefore recorded last: the reduced path
    // starts just after the old first point and ends with it.
    for (uint64_t c = 0; c < corners.size(); ++c)
        ReduceSegment(points, corners[c], corners[(c + 1) % corners.size()], kept);

    dynamic_array<SpriteOutlinePoint> reduced(kMemTempAlloc);
    reduced.reserve(kept.size());
    for (int index : kept)
    {
        SpriteOutlinePoint point;
        point.x = points[uint64_t(index)].x;
        point.y = points[uint64_t(index)].y;
        reduced.push_back(point);
    }
    points.swap(reduced);
    // The normals are completed before any point moves. They depend on both neighbours, so pushing
    // in the same loop would tilt those still to be computed.
    for (int i = 0; i < int(points.size()); ++i)
        ComputeVertexNormal(path, i);
    for (SpriteOutlinePoint& p : points)
    {
        p.x += pushDistance * p.normalX;
        p.y += pushDistance * p.normalY;
    }
}

// Adds the unit normals of the two adjoining edges and scales the sum to length one; with the
// filled side on the left it points away from the fill. For (0, 4), (0, 0), (4, 0) the edges give
// (-1, 0) and (0, -1), and the vertex about (-0.71, -0.71). Where the path doubles back on itself
// they cancel and the normal is zero.
void ComputeVertexNormal(SpriteOutlinePath& path, int index)
{
    const int n = int(path.points.size());
    if (n < 3)
        return;
    Vector2f P = At(path, index - 1), C = At(path, index), N = At(path, index + 1);
    Vector2f sum = UnitPerpendicular(P - C) + UnitPerpendicular(C - N);
    float length = Magnitude(sum);
    Vector2f normal = length <= kOutlineTiny ? Vector2f(0.0f, 0.0f) : sum / length;
    SpriteOutlinePoint& point = PointAt(path, index);
    point.normalX = normal.x;
    point.normalY = normal.y;
}

// Needs the path's width and height. The box is clamped to them because pushing may have carried
// points over the edge, and ClipPathToBounds later cuts outer paths back to it.
void ComputePathBounds(SpriteOutlinePath& path)
{
    if (path.points.empty())
    {
        path.minX = path.minY = path.maxX = path.maxY = 0.0f;
        return;
    }
    float minX = path.points[0].x, maxX = minX, minY = path.points[0].y, maxY = minY;
    for (const SpriteOutlinePoint& p : path.points)
    {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    auto clampTo = [](float v, float limit) { return v < 0.0f ? 0.0f : (v > limit ? limit : v); };
    path.minX = clampTo(minX, float(path.width));
    path.maxX = clampTo(maxX, float(path.width));
    path.minY = clampTo(minY, float(path.height));
    path.maxY = clampTo(maxY, float(path.height));
}

// Gives -1 where the outline bulges away from the fill and 1 where it forms a notch, judged by the
// side of the line from P to N on which C lies. For (0, 4), (0, 0), (4, 0) b is -16, a convex
// corner.
void ComputeVertexSign(SpriteOutlinePath& path, int index)
{
    Vector2f P = At(path, index - 1), C = At(path, index), N = At(path, index + 1);
    float b = (N.x - P.x) * (C.y - P.y) - (N.y - P.y) * (C.x - P.x);
    int sign;
    if (b > 0.0f)
        sign = 1;
    else if (b == 0.0f)
        sign = (P.y - N.y == 0.0f ? N.x - P.x < 0.0f : P.y - N.y < 0.0f) ? 1 : -1;
    else
        sign = -1;
    PointAt(path, index).sign = sign;
}

// Dropping a notch point joins its neighbours directly and adds the triangle between them to the
// shape. The cost is twice that area: P (0, 0), C (2, 1), N (4, 0) gives 4. A cost of -1 bars the
// point from removal.
void ReflexRemovalCost(SpriteOutlinePath& path, int index)
{
    Vector2f P = At(path, index - 1), C = At(path, index), N = At(path, index + 1);
    float h = (N.x - P.x) * (C.y - P.y) - (N.y - P.y) * (C.x - P.x);
    SpriteOutlinePoint& point = PointAt(path, index);
    if (h > 0.0f || OutlineWithinUlps(h, 0.0f, kOutlineUlps))
    {
        point.cost = h;
        point.pushDistance = 0.0f;
    }
    else
        point.cost = -1.0f;
}

// Cutting a convex corner off would lose part of the shape, so its neighbours are moved outwards
// instead. Both go the same distance J along their normals until the line between them passes
// through C. The point stays barred with cost -1 unless such a distance is found. The neighbours'
// normals must be up to date.
void ConvexRemovalCost(SpriteOutlinePath& path, int index)
{
    SpriteOutlinePoint& point = PointAt(path, index);
    point.cost = -1.0f;
    point.pushDistance = 0.0f;
    if (path.points.size() < 5)
        return;
    Vector2f u = NormalAt(path, index - 1), v = NormalAt(path, index + 1);
    Vector2f P = At(path, index - 1), C = At(path, index), N = At(path, index + 1);
    Vector2f L = At(path, index - 2), R = At(path, index + 2);

    float d = Dot(u, v);
    // Gives up when the neighbours' normals are at right angles or wider apart, and when they are
    // practically parallel.
    if (d < 0.0f || OutlineWithinUlps(d, 0.0f, kOutlineUlps) || OutlineWithinUlps(d, 1.0f, kOutlineUlps))
        return;
    // Requiring the moved neighbours and C to lie on one line gives F * J * J - G * J + H = 0.
    float F = u.y * v.x - v.y * u.x;
    float G = u.y * (P.x - N.x) - (P.y - N.y) * u.x + (v.x - u.x) * (C.y - P.y) - (v.y - u.y) * (C.x - P.x);
    float H = (P.x - N.x) * (C.y - P.y) - (P.y - N.y) * (C.x - P.x);
    float J;
    // With almost no quadratic term the equation is linear and J is H / G, so no division by a
    // vanishing F takes place.
    if (std::fabs(F) < kOutlineTiny)
    {
        if (std::fabs(G) <= kOutlineTiny)
            return;
        float q = H / G;
        J = q > -1.0f ? q : -1.0f;
    }
    else
    {
        float disc = G * G - 4.0f * F * H;
        if (disc < 0.0f)
            return;
        float root = std::sqrt(disc);
        float r1 = (0.5f / F) * (G + root);
        float r2 = (0.5f / F) * (G - root);
        // Takes the shorter of two outward moves. If at most one root is positive the larger is
        // taken, and the test below refuses it when it points inwards.
        J = (r1 > 0.0f && r2 > 0.0f) ? std::min(r1, r2) : std::max(r1, r2);
    }
    if (!(J > 0.0f || OutlineWithinUlps(J, 0.0f, kOutlineUlps)))
        return;
    Vector2f P2 = P + J * u, N2 = N + J * v;
    // Twice the areas of the four triangles swept at the two moved neighbours, beginning at L and
    // ending at R. This is the same scale as the notch cost, so both kinds of point can compete.
    float T1 = OutlineCross(P2 - L, P - L);
    float T2 = OutlineCross(C - P2, P - P2);
    float T3 = OutlineCross(N2 - C, N - C);
    float T4 = OutlineCross(R - N2, N - N2);
    point.cost = (T3 + (T2 + T1)) + T4;
    point.pushDistance = J;
}

// Points with a negative cost are passed over, and a tie goes to the lowest index. Adding the
// accumulated cost makes regions that were already altered less attractive. -1 means no point may
// be removed.
int PickCheapestPoint(const SpriteOutlinePath& path)
{
    int best = -1;
    float bestValue = 0.0f;
    for (int i = 0; i < int(path.points.size()); ++i)
    {
        const SpriteOutlinePoint& p = path.points[uint64_t(i)];
        if (p.cost < 0.0f)
            continue;
        float value = p.cost + p.accumulatedCost;
        if (best < 0 || value < bestValue)
        {
            best = i;
            bestValue = value;
        }
    }
    return best;
}

// Touching counts as crossing. Edges sharing an end position with the segment are skipped, as they
// would always touch it, and nearly parallel edges are ignored.
bool SegmentCrossesPath(const SpriteOutlinePath& path, const Vector2f& A, const Vector2f& B)
{
    const int n = int(path.points.size());
    for (int i = 1; i <= n; ++i)
    {
        Vector2f Q0 = At(path, i - 1), Q1 = At(path, i);
        if (A == Q0 || B == Q1 || Q0 == B || A == Q1)
            continue;
        float D = (Q1.y - Q0.y) * (B.x - A.x) - (Q1.x - Q0.x) * (B.y - A.y);
        if (std::fabs(D) < kOutlineTiny)
            continue;
        // s is the position along the path's edge and t the position along A to B. For (0, 0) to
        // (4, 0) and an edge from (2, -1) to (2, 1), D is 8 and both come out as 0.5.
        double s = double((A.y - Q0.y) * (B.x - A.x) - (A.x - Q0.x) * (B.y - A.y)) / double(D);
        double t = double((Q1.x - Q0.x) * (A.y - Q0.y) - (Q1.y - Q0.y) * (A.x - Q0.x)) / double(D);
        if (s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0)
            return true;
    }
    return false;
}

bool RemoveCheapestPoint(SpriteOutlinePath& path)
{
    const int n = int(path.points.size());
    // Stops at four points, since a removal needs at least five to start from.
    if (n < 5)
        return false;
    // A candidate whose new edges would cross the outline is barred and the next cheapest is
    // tried. One point is barred per attempt, so n attempts cover the path.
    for (int attempt = 0; attempt < n; ++attempt)
    {
        int c = PickCheapestPoint(path);
        if (c < 0)
            return false;
        SpriteOutlinePoint& point = path.points[uint64_t(c)];
        const float t = point.cost;
        int marks[4];
        int markCount = 0;
        if (point.sign == -1)
        {
            // Both new positions are computed and tested before anything is written, so a refused
            // candidate leaves its neighbours where they were.
            Vector2f P2 = At(path, c - 1) + point.pushDistance * NormalAt(path, c - 1);
            Vector2f N2 = At(path, c + 1) + point.pushDistance * NormalAt(path, c + 1);
            if (SegmentCrossesPath(path, At(path, c - 2), P2) || SegmentCrossesPath(path, P2, N2) ||
                SegmentCrossesPath(path, N2, At(path, c + 2)))
            {
                point.cost = -1.0f;
                continue;
            }
            SpriteOutlinePoint& P = PointAt(path, c - 1);
            SpriteOutlinePoint& N = PointAt(path, c + 1);
            P.x = P2.x;
            P.y = P2.y;
            N.x = N2.x;
            N.y = N2.y;
            // The cost is passed on to both neighbours, so that error does not build up unnoticed
            // in one place through many small removals.
            P.accumulatedCost += t;
            N.accumulatedCost += t;
            marks[markCount++] = Wrap(c - 2, n);
            marks[markCount++] = Wrap(c - 1, n);
            marks[markCount++] = Wrap(c + 1, n);
            marks[markCount++] = Wrap(c + 2, n);
        }
        else
        {
            if (SegmentCrossesPath(path, At(path, c - 1), At(path, c + 1)))
            {
                point.cost = -1.0f;
                continue;
            }
            PointAt(path, c - 1).accumulatedCost += t;
            PointAt(path, c + 1).accumulatedCost += t;
            marks[markCount++] = c;
            marks[markCount++] = Wrap(c + 1, n);
        }
        path.points.erase(path.points.begin() + c);
        // Erasing moves the later points down by one, and the recorded indices have to follow: for
        // c = 3, the marks 1 2 4 5 become 1 2 3 4.
        for (int m = 0; m < markCount; ++m)
            path.recompute.push_back(marks[m] > c ? marks[m] - 1 : marks[m]);
        return true;
    }
    return false;
}

// Starts again from the saved points, so it can be repeated with another detail without adding to
// an earlier simplification. Here detail is the share to remove: 40 points at 0.5 give a target of
// 20. Paths with fewer than five points skip the removal.
void SimplifyPath(SpriteOutlinePath& path, float detail)
{
    path.points = path.savedPoints;
    path.recompute.clear();
    const int n = int(path.points.size());
    if (n >= 5)
    {
        int target = int(float(n) * (1.0f - std::clamp(detail, 0.0f, 1.0f)));
        target = std::max(target, 5);
        for (int i = 0; i < n; ++i)
            path.recompute.push_back(i);
        for (;;)
        {
            const int count = int(path.points.size());
            // Normals and signs are refreshed for the whole list before any cost is computed,
            // because a convex point's cost reads the normals of its neighbours. The index is
            // checked because a mark can equal the new count after the last point was erased.
            for (int i : path.recompute)
                if (i < count)
                {
                    ComputeVertexNormal(path, i);
                    ComputeVertexSign(path, i);
                }
            for (int i : path.recompute)
                if (i < count)
                {
                    if (path.points[uint64_t(i)].sign == -1)
                        ConvexRemovalCost(path, i);
                    else
                        ReflexRemovalCost(path, i);
                }
            path.recompute.clear();
            if (!RemoveCheapestPoint(path) || count <= target)
                break;
        }
    }
    if (path.sign == kOutlineOuter)
        ClipPathToBounds(path);
}

// The box dates from before simplification, so points pushed outwards while corners were removed
// are brought back within it.
void ClipPathToBounds(SpriteOutlinePath& path)
{
    ClipAgainst(path.points, kClipMinX, path.minX);
    ClipAgainst(path.points, kClipMaxX, path.maxX);
    ClipAgainst(path.points, kClipMinY, path.minY);
    ClipAgainst(path.points, kClipMaxY, path.maxY);
}

// Works in two rounds: the first traces and reduces the paths, the second simplifies them. The
// automatic detail needs the point counts and the net area of the complete set, so it cannot be
// settled path by path.
void TraceAllOutlines(const ColorRGBA* pixels, int width, int height, int threshold, bool holes, int extrude,
                      float detail, float pushDistance, dynamic_array<SpriteOutlinePath>& paths)
{
    paths.clear();
    if (width <= 0 || height <= 0)
        return;
    // The reference stays untouched so that a start point can be told to be opaque or part of a
    // hole; the working copy is consumed by the tracing.
    const CornerBitmap reference = BuildCornerBitmap(pixels, width, height, threshold, extrude);
    CornerBitmap working = reference;
    TracedPath traced;
    float total = 0.0f;
    // A quarter of the rectangle, 2000 for 100 by 80. Smaller holes are dropped only when the
    // detail is chosen automatically.
    const float smallHole = float(width) * float(height) * 0.25f;
    while (TraceNextPath(reference, working, traced))
    {
        if (!traced.outer && (!holes || (detail < 0.0f && traced.area < smallHole)))
            continue;
        SpriteOutlinePath& path = paths.emplace_back();
        path.points.swap(traced.points);
        path.width = width;
        path.height = height;
        path.sign = traced.outer ? kOutlineOuter : kOutlineHole;
        path.area = traced.area;
        SplitAndReducePath(path, pushDistance);
        ComputePathBounds(path);
        path.savedPoints = path.points;
        // Holes are subtracted, which leaves the area actually covered.
        total += traced.outer ? traced.area : -traced.area;
    }
    float f = detail < 0.0f ? AutoOutlineDetail(paths, total) : detail;
    for (SpriteOutlinePath& path : paths)
    {
        SimplifyPath(path, f);
        for (SpriteOutlinePoint& p : path.points)
        {
            // Rounds to the nearest whole pixel with halves going up, for negative values too: 2.5
            // becomes 3 and -2.5 becomes -2.
            p.x = std::floor(p.x + 0.5f);
            p.y = std::floor(p.y + 0.5f);
        }
    }
}

// Collects the result in local arrays and hands it over by swapping at the end, so a false return
// leaves the caller's arrays unchanged. If the tessellator itself fails the result is still true,
// with both arrays empty; the caller checks for that.
bool TessellateOutlines(const dynamic_array<SpriteOutlinePath>& paths, bool snap,
                        dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices)
{
    if (paths.empty())
        return false;
    PolygonTessellator* tess = CreatePolygonTessellator();
    if (tess == nullptr)
        return false;
    dynamic_array<Vector2f> contour(kMemTempAlloc);
    for (const SpriteOutlinePath& path : paths)
    {
        contour.clear();
        for (const SpriteOutlinePoint& p : path.points)
            contour.push_back(Vector2f(p.x, p.y));
        RemoveRedundantOutlineVertices(contour);
        if (!contour.empty())
            AddPolygonTessellatorContour(tess, &contour[0].x, sizeof(Vector2f), contour.size());
    }
    dynamic_array<Vector2f> outVertices(kMemTempAlloc);
    dynamic_array<uint16_t> outIndices(kMemTempAlloc);
    bool fits = true;
    if (TessellatePolygon(tess))
    {
        const float* tv = GetPolygonTessellatorVertices(tess);
        const int* elements = GetPolygonTessellatorElements(tess);
        const size_t elementCount = GetPolygonTessellatorElementCount(tess);
        for (size_t e = 0; e < elementCount * 3 && fits; ++e)
        {
            Vector2f v(tv[2 * elements[e]], tv[2 * elements[e] + 1]);
            uint64_t found = outVertices.size();
            // Merges vertices at nearly the same position so that triangles share them. The linear
            // search grows with the square of the vertex count, which suits the small meshes of
            // simplified outlines.
            for (uint64_t i = 0; i < outVertices.size(); ++i)
                if (std::fabs(outVertices[i].x - v.x) <= kOutlineTiny &&
                    std::fabs(outVertices[i].y - v.y) <= kOutlineTiny)
                {
                    found = i;
                    break;
                }
            if (found == outVertices.size())
            {
                // 65535 is still a valid index, so up to 65536 distinct vertices fit. Leaving
                // through the flag instead of returning lets the tessellator be destroyed first.
                if (found > 0xFFFF)
                {
                    fits = false;
                    break;
                }
                outVertices.push_back(v);
            }
            outIndices.push_back(uint16_t(found));
        }
    }
    DestroyPolygonTessellator(tess);
    if (!fits)
    {
        ErrorString("Sprite outline generation failed - the mesh needs more vertices than 16-bit indices "
                    "reach; the previous mesh is kept.");
        return false;
    }
    // Rounding happens after merging, so vertices that land on the same pixel remain separate
    // entries and the indices stay valid.
    if (snap)
        for (Vector2f& v : outVertices)
            v = Vector2f(std::floor(v.x + 0.5f), std::floor(v.y + 0.5f));
    vertices.swap(outVertices);
    indices.swap(outIndices);
    return true;
}

void GenerateSpriteOutlineFromPixels(const ColorRGBA* pixels, int textureWidth, int textureHeight,
                                     const Rectf& rect, const Vector2f& offset, int alphaThreshold,
                                     bool holes, uint32_t extrude, bool useOutline, float pixelsPerUnit,
                                     float detail, const SpriteOutlineOutputs& outputs)
{
    // Null pixels matter only if tracing is needed, and are then reported like an unreadable
    // texture. The casts satisfy the array's interface; GenerateOutline only reads from it.
    auto read = [&](dynamic_array<ColorRGBA>& out)
    {
        if (pixels == nullptr)
            return false;
        out.assign_external(const_cast<ColorRGBA*>(pixels),
                            const_cast<ColorRGBA*>(pixels) +
                                uint64_t(textureWidth) * uint64_t(textureHeight));
        return true;
    };
    GenerateOutline(textureWidth, textureHeight, read, rect, offset, alphaThreshold, holes, extrude,
                    useOutline, pixelsPerUnit, detail, outputs);
}

void GenerateSpriteOutline(Texture2D* texture, const Rectf& rect, const Vector2f& offset, int alphaThreshold,
                           bool holes, uint32_t extrude, bool useOutline, float pixelsPerUnit, float detail,
                           const SpriteOutlineOutputs& outputs)
{
    // Returns without a message and without touching the outputs, unlike a texture whose pixels
    // cannot be read.
    if (texture == nullptr)
        return;
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    // Captures by reference, which holds because GenerateOutline calls the reader before it
    // returns and does not store it.
    auto read = [&](dynamic_array<ColorRGBA>& out)
    {
        if (width <= 0 || height <= 0)
            return false;
        out.resize_uninitialized(uint64_t(width) * uint64_t(height));
        return texture->GetPixels32(0, out.data(), width * height);
    };
    GenerateOutline(width, height, read, rect, offset, alphaThreshold, holes, extrude, useOutline,
                    pixelsPerUnit, detail, outputs);
}
