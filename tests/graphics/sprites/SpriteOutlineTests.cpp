/*
 * Checks the path from a pixel image to a sprite mesh: opaque pixels become a bitmap of lattice
 * corners, the corners are traced into signed paths, the paths are simplified and then tessellated
 * into vertices and indices. Some tests call one stage directly with hand-made points, and others
 * run the whole generator and examine what it writes through the pointers in its output struct.
 * Images come from predicates over pixel coordinates, so the expected areas, bounds and corner
 * counts can be worked out by hand. The tests share helper functions but no state, and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "runtime/graphics/sprites/Polygon2D.h"
#include "runtime/graphics/sprites/SpriteOutline.h"
#include "tests/support/ReportCapture.h"

namespace
{
using Pixels = std::vector<ColorRGBA>;

// Pixels are stored row by row, so (x, y) lands at y * w + x; in a 3 x 3 image, (1, 1) is element
// 4. The image starts fully transparent, and a pixel the predicate accepts becomes opaque white.
Pixels MakeImage(int w, int h, const std::function<bool(int, int)>& opaque)
{
    Pixels pixels(size_t(w) * size_t(h), ColorRGBA(0, 0, 0, 0));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (opaque(x, y))
                pixels[size_t(y) * size_t(w) + size_t(x)] = ColorRGBA(255, 255, 255, 255);
    return pixels;
}

bool InDisc(int x, int y, float cx, float cy, float r)
{
    // The pixel's centre is what gets tested, hence the half. With the disc centred on (32, 32),
    // pixels 31 and 32 both lie 0.5 from the centre line, which keeps the image symmetric.
    float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
    return dx * dx + dy * dy <= r * r;
}

struct Mesh2D
{
    dynamic_array<SpriteVertex> vertices;
    dynamic_array<uint16_t> indices;
    Rectf tight;
    Vector4f uvTransform;
};

// Runs the whole generator with four outputs connected and no outline given. The -1 asks for
// automatic detail, and the 0 after the holes flag is an extrusion that the generator counts as 1.
// With the default ppu of 1, vertex positions are pixels measured from the pivot, which is the
// rectangle's centre when offset is zero.
Mesh2D Generate(const Pixels& pixels, int w, int h, float ppu = 1.0f, Vector2f offset = Vector2f(0, 0))
{
    Mesh2D mesh;
    SpriteOutlineOutputs outputs;
    outputs.vertices = &mesh.vertices;
    outputs.indices = &mesh.indices;
    outputs.tightRect = &mesh.tight;
    outputs.uvTransform = &mesh.uvTransform;
    GenerateSpriteOutlineFromPixels(pixels.data(), w, h, Rectf(0, 0, float(w), float(h)), offset, 0, true, 0,
                                    false, ppu, -1.0f, outputs);
    return mesh;
}

// Whether p lies in (or on the edge of) a triangle of the mesh.
bool Covered(const Mesh2D& mesh, Vector2f p)
{
    for (uint64_t t = 0; t + 2 < mesh.indices.size(); t += 3)
    {
        Vector2f a(mesh.vertices[mesh.indices[t]].pos.x, mesh.vertices[mesh.indices[t]].pos.y);
        Vector2f b(mesh.vertices[mesh.indices[t + 1]].pos.x, mesh.vertices[mesh.indices[t + 1]].pos.y);
        Vector2f c(mesh.vertices[mesh.indices[t + 2]].pos.x, mesh.vertices[mesh.indices[t + 2]].pos.y);
        // Twice the signed area of the triangle u, v, p: positive when p is left of the edge,
        // negative when right, and 0 on it.
        auto edge = [&](Vector2f u, Vector2f v)
        { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x); };
        float e0 = edge(a, b), e1 = edge(b, c), e2 = edge(c, a);
        const float eps = 1e-4f;
        // All three signs must agree, but either sign will do, so triangles of both windings
        // count. The tolerance lets in points that rounding has pushed slightly off a shared edge;
        // without it, pixel corners lying exactly on an edge could fail.
        if ((e0 >= -eps && e1 >= -eps && e2 >= -eps) || (e0 <= eps && e1 <= eps && e2 <= eps))
            return true;
    }
    return false;
}

double MeshArea(const Mesh2D& mesh)
{
    double area = 0.0;
    for (uint64_t t = 0; t + 2 < mesh.indices.size(); t += 3)
    {
        const Vector3f& a = mesh.vertices[mesh.indices[t]].pos;
        const Vector3f& b = mesh.vertices[mesh.indices[t + 1]].pos;
        const Vector3f& c = mesh.vertices[mesh.indices[t + 2]].pos;
        // The absolute value is needed because the generator's triangles run clockwise and would
        // sum to a negative area. Overlapping triangles would be counted twice, so the result
        // equals the covered area only for a mesh without overlaps.
        area += std::fabs(double((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x))) * 0.5;
    }
    return area;
}

int CountSet(const CornerBitmap& bitmap)
{
    int count = 0;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            count += bitmap.Get(x, y) ? 1 : 0;
    return count;
}
} // namespace

TEST(SpriteOutlineTest, PixelRectanglesLeavingTheTextureAreRefused)
{
    struct Case
    {
        Rectf rect;
        bool accepted;
        int x1, y1;
    };
    // The texture is 8 x 8. A far edge at 8.5 or 9 is pulled back to 8, while one at 9.5 is
    // refused. The near side has no such slack: a start of -0.5 is refused already.
    const Case cases[] = {
        {Rectf(-1, 0, 4, 4), false, 0, 0},   {Rectf(0, -0.5f, 4, 4), false, 0, 0},
        {Rectf(0, 0, 8, 8), true, 8, 8},     {Rectf(0.5f, 0, 8, 8), true, 8, 8}, // one pixel beyond: clamped
        {Rectf(1.5f, 0, 8, 8), false, 0, 0},                                     // two pixels beyond
        {Rectf(0, 0, 8, 9), true, 8, 8},     {Rectf(0, 0, 8, 9.5f), false, 0, 0},
    };
    for (const Case& c : cases)
    {
        int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
        bool accepted = GetSpriteMeshPixelRect(c.rect, 8, 8, x0, y0, x1, y1);
        EXPECT_EQ(accepted, c.accepted) << c.rect.x << " " << c.rect.y << " " << c.rect.width;
        // The corners are compared only when acceptance is both given and expected, so a wrong
        // verdict is reported once and not followed by failures about coordinates that mean
        // nothing.
        if (accepted && c.accepted)
        {
            EXPECT_EQ(x1, c.x1);
            EXPECT_EQ(y1, c.y1);
        }
    }
}

TEST(SpriteOutlineTest, ASinglePixelIsDilatedToAPlusEvenWithoutExtrusion)
{
    Pixels pixels = MakeImage(3, 3, [](int x, int y) { return x == 1 && y == 1; });
    // A 3 x 3 image has a 4 x 4 lattice of corners. The centre pixel sets 4 of them and each of
    // its four neighbours adds 2 more, giving 4 + 4 * 2 = 12; the lattice's own four corners stay
    // clear. A coordinate outside the lattice, such as -1, reads as clear.
    CornerBitmap corners = BuildCornerBitmap(pixels.data(), 3, 3, 0, 1);
    ASSERT_EQ(corners.GetWidth(), 4);
    EXPECT_EQ(CountSet(corners), 12); // the lattice corners of five pixels
    EXPECT_FALSE(corners.Get(0, 0));
    EXPECT_TRUE(corners.Get(0, 1));
    EXPECT_TRUE(corners.Get(1, 0));
    EXPECT_FALSE(corners.Get(-1, 2));

    // The generator counts an extrusion of 0 as 1: its one path encloses all five.
    Polygon2D outline;
    // The outline is both input and output. Left empty, it is filled with the traced paths; one
    // that already holds a path is triangulated instead, as
    // GivenOutlinesAreTriangulatedAsTheyStand shows.
    outline.Clear();
    SpriteOutlineOutputs outputs;
    outputs.outlines = &outline;
    GenerateSpriteOutlineFromPixels(pixels.data(), 3, 3, Rectf(0, 0, 3, 3), Vector2f(0, 0), 0, true, 0, true,
                                    1.0f, 0.0f, outputs);
    ASSERT_EQ(outline.GetPathCount(), 1);
    EXPECT_GE(outline.GetPath(0).size(), 3u);
}

TEST(SpriteOutlineTest, TracedPathsRunOuterCounterClockwiseAndHolesClockwise)
{
    // A ring: one outer path and one hole (holes on, fixed detail).
    Pixels ring =
        MakeImage(64, 64, [](int x, int y) { return InDisc(x, y, 32, 32, 30) && !InDisc(x, y, 32, 32, 20); });
    dynamic_array<SpriteOutlinePath> paths;
    TraceAllOutlines(ring.data(), 64, 64, 0, true, 1, 0.5f, 1.0f, paths);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0].sign, kOutlineOuter);
    EXPECT_EQ(paths[1].sign, kOutlineHole);
    // The shoelace sum: with y pointing up, a counter-clockwise path gives a positive area and a
    // clockwise one a negative area. The modulo joins the last point to the first; without that
    // closing edge the sum would depend on where the path starts.
    auto signedArea = [](const SpriteOutlinePath& path)
    {
        double area = 0.0;
        for (uint64_t i = 0; i < path.points.size(); ++i)
        {
            const SpriteOutlinePoint& a = path.points[i];
            const SpriteOutlinePoint& b = path.points[(i + 1) % path.points.size()];
            area += double(a.x) * b.y - double(a.y) * b.x;
        }
        return area * 0.5;
    };
    EXPECT_GT(signedArea(paths[0]), 0.0);
    EXPECT_LT(signedArea(paths[1]), 0.0);

    // With holes off the ring is a filled disc.
    TraceAllOutlines(ring.data(), 64, 64, 0, false, 1, 0.5f, 1.0f, paths);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].sign, kOutlineOuter);
}

TEST(SpriteOutlineTest, AutomaticDetailKeepsOnlyLargeHoles)
{
    // The hole of a quarter of the rectangle or more survives; a small one is filled.
    Pixels wide = MakeImage(64, 64, [](int x, int y) { return !InDisc(x, y, 32, 32, 21); });
    Pixels narrow = MakeImage(64, 64, [](int x, int y) { return !InDisc(x, y, 32, 32, 8); });
    dynamic_array<SpriteOutlinePath> paths;
    TraceAllOutlines(wide.data(), 64, 64, 0, true, 1, -1.0f, 1.0f, paths);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[1].sign, kOutlineHole);
    TraceAllOutlines(narrow.data(), 64, 64, 0, true, 1, -1.0f, 1.0f, paths);
    ASSERT_EQ(paths.size(), 1u);
    EXPECT_EQ(paths[0].sign, kOutlineOuter);
}

TEST(SpriteOutlineTest, ADiscsTightMeshCoversEveryOpaquePixel)
{
    Pixels disc = MakeImage(64, 64, [](int x, int y) { return InDisc(x, y, 32, 32, 30); });
    Mesh2D mesh = Generate(disc, 64, 64);
    ASSERT_GT(mesh.indices.size(), 0u);
    EXPECT_EQ(mesh.indices.size() % 3, 0u);
    // Covered and MeshArea use the indices as subscripts into the vertices, so their range has to
    // be established before either is called.
    for (uint16_t index : mesh.indices)
        ASSERT_LT(index, mesh.vertices.size());
    // The pivot is the centre: vertex positions are pixels relative to (32, 32).
    EXPECT_EQ(mesh.uvTransform, Vector4f(1, 32, 1, 32));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            if (!InDisc(x, y, 32, 32, 30))
                continue;
            // All four corners are tested rather than the centre, because the mesh must contain
            // the pixel's whole square. Subtracting 32 moves image coordinates to the
            // pivot-centred coordinates of the mesh. Pixel (2, 32), for example, has its lower
            // left corner at (-30, 0).
            for (Vector2f corner : {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)})
                ASSERT_TRUE(Covered(mesh, Vector2f(float(x) - 32 + corner.x, float(y) - 32 + corner.y)))
                    << x << ", " << y;
        }
    // Tight, yet not the whole rectangle: less than the 64 x 64 square, more than the disc.
    double area = MeshArea(mesh);
    // The square's area is 4096 and the disc's about 2827. The disc is 60 pixels wide and one
    // extruded pixel on each side makes 62, which lies within the 60 to 64 allowed for the tight
    // rectangle.
    EXPECT_LT(area, 64.0 * 64.0);
    EXPECT_GT(area, 3.14159 * 30 * 30);
    EXPECT_LE(mesh.tight.width, 64.0f);
    EXPECT_GE(mesh.tight.width, 60.0f);
}

TEST(SpriteOutlineTest, OuterPathsStayInsideTheirClipBounds)
{
    // The disc and the block overlap near x = 31 to 34 in the rows just below y = 10, so they form
    // one shape with a concave notch. The block also touches the image's right and bottom edges,
    // where clipping matters.
    Pixels blob =
        MakeImage(48, 40, [](int x, int y) { return InDisc(x, y, 20, 20, 18) || (x > 30 && y < 10); });
    dynamic_array<SpriteOutlinePath> paths;
    TraceAllOutlines(blob.data(), 48, 40, 0, true, 1, -1.0f, 1.0f, paths);
    ASSERT_FALSE(paths.empty());
    for (const SpriteOutlinePath& path : paths)
    {
        if (path.sign != kOutlineOuter)
            continue;
        for (const SpriteOutlinePoint& p : path.points)
        {
            // Snapped after clipping: within half a pixel of the bounds.
            EXPECT_GE(p.x, std::floor(path.minX + 0.5f));
            EXPECT_LE(p.x, std::floor(path.maxX + 0.5f));
            EXPECT_GE(p.y, std::floor(path.minY + 0.5f));
            EXPECT_LE(p.y, std::floor(path.maxY + 0.5f));
        }
    }
}

TEST(SpriteOutlineTest, IndicesAreTheTessellatorsInReverse)
{
    // Both routes must receive equivalent settings for the index lists to match: the direct trace
    // passes an extrusion of 1, while Generate passes 0, which counts as 1.
    Pixels square = MakeImage(40, 40, [](int x, int y) { return x >= 4 && x < 36 && y >= 4 && y < 36; });
    dynamic_array<SpriteOutlinePath> paths;
    TraceAllOutlines(square.data(), 40, 40, 0, true, 1, -1.0f, 1.0f, paths);
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;
    ASSERT_TRUE(TessellateOutlines(paths, true, vertices, indices));
    Mesh2D mesh = Generate(square, 40, 40);
    ASSERT_EQ(mesh.indices.size(), indices.size());
    // Reversing the whole list reverses the order of the triangles and also the winding of each: 0
    // 1 2 3 4 5 becomes 5 4 3 2 1 0.
    for (uint64_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(mesh.indices[i], indices[indices.size() - 1 - i]);
    // Reversed, the triangles run clockwise (as the quad's do).
    const Vector3f& a = mesh.vertices[mesh.indices[0]].pos;
    const Vector3f& b = mesh.vertices[mesh.indices[1]].pos;
    const Vector3f& c = mesh.vertices[mesh.indices[2]].pos;
    EXPECT_LT((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x), 0.0f);
}

TEST(SpriteOutlineTest, GivenOutlinesAreTriangulatedAsTheyStand)
{
    Polygon2D outline;
    Polygon2D::Path triangle;
    triangle.push_back(Vector2f(-3.25f, -2.5f));
    triangle.push_back(Vector2f(4.75f, -2.5f));
    triangle.push_back(Vector2f(0.5f, 3.125f));
    outline.SetPath(0, triangle);
    outline.SetPathCount(1);
    Mesh2D mesh;
    SpriteOutlineOutputs outputs;
    outputs.outlines = &outline;
    outputs.vertices = &mesh.vertices;
    outputs.indices = &mesh.indices;
    Pixels none; // no pixels are read
    GenerateSpriteOutlineFromPixels(nullptr, 16, 16, Rectf(0, 0, 16, 16), Vector2f(0, 0), 0, true, 0, true,
                                    2.0f, -1.0f, outputs);
    ASSERT_EQ(mesh.vertices.size(), 3u);
    ASSERT_EQ(mesh.indices.size(), 3u);
    bool found = false;
    // The third point, (0.5, 3.125), divided by 2 pixels per unit gives (0.25, 1.5625). These
    // values are exact in binary, so == is sound, and the search leaves the order of the vertices
    // open.
    for (const SpriteVertex& v : mesh.vertices)
        found = found || (v.pos.x == 0.25f && v.pos.y == 1.5625f);
    EXPECT_TRUE(found) << "positions are not rounded";
}

TEST(SpriteOutlineTest, UnreadablePixelsAreReportedAfterTheUVTransform)
{
    ReportCapture reports;
    Mesh2D mesh;
    // The seeded vertex and the rectangle of sevens are markers: finding them unchanged shows that
    // the failure left these outputs alone. The uv transform is written before the failure: 50
    // pixels per unit, then half of 16 plus the offset of 1 for x, and half of 16 plus 0 for y.
    mesh.vertices.push_back(SpriteVertex{Vector3f(1, 2, 3), Vector2f(0, 0)});
    SpriteOutlineOutputs outputs;
    outputs.vertices = &mesh.vertices;
    outputs.indices = &mesh.indices;
    outputs.uvTransform = &mesh.uvTransform;
    outputs.tightRect = &mesh.tight;
    mesh.tight = Rectf(7, 7, 7, 7);
    GenerateSpriteOutlineFromPixels(nullptr, 16, 16, Rectf(0, 0, 16, 16), Vector2f(1, 0), 0, true, 0, false,
                                    50.0f, -1.0f, outputs);
    EXPECT_TRUE(reports.Contains("Sprite outline generation failed - could not read texture pixel data. Did "
                                 "you forget to make the texture readable?"));
    EXPECT_EQ(mesh.uvTransform, Vector4f(50, 9, 50, 8));
    EXPECT_EQ(mesh.vertices.size(), 1u);
    EXPECT_EQ(mesh.tight, Rectf(7, 7, 7, 7));
}

TEST(SpriteOutlineTest, TransparentPixelsKeepTheOldMeshAndGiveTheWholeRectangle)
{
    // An image without opaque pixels yields no path. The seeded vertex must survive, yet the tight
    // rectangle is still written, here as the full 32 x 32.
    Pixels empty = MakeImage(32, 32, [](int, int) { return false; });
    Mesh2D mesh;
    mesh.vertices.push_back(SpriteVertex{Vector3f(1, 2, 3), Vector2f(0, 0)});
    SpriteOutlineOutputs outputs;
    outputs.vertices = &mesh.vertices;
    outputs.indices = &mesh.indices;
    outputs.tightRect = &mesh.tight;
    GenerateSpriteOutlineFromPixels(empty.data(), 32, 32, Rectf(0, 0, 32, 32), Vector2f(0, 0), 0, true, 0,
                                    false, 1.0f, -1.0f, outputs);
    EXPECT_EQ(mesh.vertices.size(), 1u);
    EXPECT_EQ(mesh.tight, Rectf(0, 0, 32, 32));
}

TEST(SpriteOutlineTest, ShortPathsAreNotSimplifiedAndFivePointsLoseOne)
{
    SpriteOutlinePath path;
    path.width = path.height = 10;
    for (Vector2f p : {Vector2f(0, 0), Vector2f(4, 0), Vector2f(4, 4), Vector2f(0, 4)})
    {
        SpriteOutlinePoint point;
        point.x = p.x;
        point.y = p.y;
        path.points.push_back(point);
    }
    // SimplifyPath works on more than the points, so the test first prepares the path's size, its
    // bounds and a saved copy of the points.
    ComputePathBounds(path);
    path.savedPoints = path.points;
    SimplifyPath(path, 1.0f);
    EXPECT_EQ(path.points.size(), 4u);

    // A square with a dent: a reflex point whose removal cuts nothing.
    SpriteOutlinePath dented;
    dented.width = dented.height = 10;
    // The turn at (2, 3.5) is clockwise in a counter-clockwise path. Dropping that point fills a
    // triangle of area 1 and removes nothing from the shape, so it can go even though the count
    // already equals the target.
    for (Vector2f p : {Vector2f(0, 0), Vector2f(4, 0), Vector2f(4, 4), Vector2f(2, 3.5f), Vector2f(0, 4)})
    {
        SpriteOutlinePoint point;
        point.x = p.x;
        point.y = p.y;
        dented.points.push_back(point);
    }
    ComputePathBounds(dented);
    dented.savedPoints = dented.points;
    SimplifyPath(dented, 0.0f); // target 5
    EXPECT_EQ(dented.points.size(), 4u);
}

TEST(SpriteOutlineTest, StraightPointsTakeTheirSignFromTheirDirection)
{
    // A straight point on the top side (running left) counts as reflex and
    // costs exactly 0; one on the bottom side (running right) counts as convex.
    SpriteOutlinePath path;
    // A 2 x 2 square, counter-clockwise, with an extra point halfway along the bottom (index 1)
    // and the top (index 4).
    for (Vector2f p :
         {Vector2f(0, 0), Vector2f(1, 0), Vector2f(2, 0), Vector2f(2, 2), Vector2f(1, 2), Vector2f(0, 2)})
    {
        SpriteOutlinePoint point;
        point.x = p.x;
        point.y = p.y;
        path.points.push_back(point);
    }
    ComputeVertexSign(path, 4);
    EXPECT_EQ(path.points[4].sign, 1);
    ReflexRemovalCost(path, 4);
    EXPECT_EQ(path.points[4].cost, 0.0f);
    ComputeVertexSign(path, 1);
    EXPECT_EQ(path.points[1].sign, -1);
    // A convex corner costs -1 as a reflex point.
    ReflexRemovalCost(path, 2);
    EXPECT_EQ(path.points[2].cost, -1.0f);
    // A cost of -1 marks a point that may not be picked. The others compete on cost plus
    // accumulated cost: point 4 wins with 0, and once it is barred, point 1 with 3 beats point 5
    // with 3.5.
    path.points[0].cost = -1.0f;
    path.points[1].cost = 3.0f;
    path.points[3].cost = -1.0f;
    path.points[5].cost = 1.0f;
    path.points[5].accumulatedCost = 2.5f;
    EXPECT_EQ(PickCheapestPoint(path), 4);
    path.points[4].cost = -1.0f;
    EXPECT_EQ(PickCheapestPoint(path), 1); // 3 + 0 beats 1 + 2.5
}
