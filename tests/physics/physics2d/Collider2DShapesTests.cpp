/*
 * Checks how 2D colliders turn their settings into Box2D fixtures, and what they do when no usable
 * shape can be made. Each test adds a collider to a game object, changes its points, size or
 * scale, and then inspects the b2Fixture list the collider built. A collider that cannot build
 * anything has no fixtures and reports kShapeStateFailed. FixtureArea and AnyFixtureContains look
 * at the pieces as a whole, so a test need not know how a polygon was cut up.
 */
#include <cmath>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_edge_shape.h>
#include <box2d/b2_polygon_shape.h>

#include "runtime/graphics/sprites/Sprite.h"
#include "runtime/graphics/sprites/SpriteRenderer.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "tests/physics/physics2d/Physics2DTestSupport.h"

namespace
{
// With a density of 1 the mass Box2D computes for a shape equals its area. Pieces are simply added
// up, so an overlap would count twice and show as too large a sum.
float FixtureArea(const Collider2D& collider)
{
    float area = 0;
    for (const b2Fixture* fixture : collider.GetFixtures())
    {
        b2MassData mass;
        fixture->GetShape()->ComputeMass(&mass, 1.0f);
        area += mass.mass;
    }
    return area;
}

// The point is in world coordinates, as b2Fixture::TestPoint takes it. One piece that contains it
// is enough.
bool AnyFixtureContains(const Collider2D& collider, const b2Vec2& point)
{
    for (const b2Fixture* fixture : collider.GetFixtures())
        if (fixture->TestPoint(point))
            return true;
    return false;
}
} // namespace

// The cases sit on both sides of each limit. Eight points pass and nine do not, the collinear
// points enclose no area, and points 0.001 apart are merged, which leaves two of the four. The
// huge square has finite coordinates, but 3e19 squared is 9e38, more than a float can hold.
TEST(IsValidBox2DPolygonTest, AcceptsOnlyHullsTheLibraryCanTake)
{
    struct Case
    {
        const char* what;
        std::vector<Vector2f> points;
        bool valid;
    } cases[] = {
        {"unit square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, true},
        {"triangle", {{0, 0}, {1, 0}, {0, 1}}, true},
        {"five collinear points", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, false},
        {"tiny triangle", {{0, 0}, {0.0003f, 0}, {0, 0.0003f}}, false},
        {"welded to two points", {{0, 0}, {0.001f, 0}, {1, 0}, {1.001f, 0}}, false},
        {"nine points",
         {{0, 0}, {1, 0}, {2, 0.5f}, {2.5f, 1.5f}, {2, 2.5f}, {1, 3}, {0, 3}, {-1, 2}, {-1, 1}},
         false},
        {"two points", {{0, 0}, {1, 1}}, false},
        {"NaN", {{0, 0}, {NAN, 0}, {1, 1}, {0, 1}}, false},
        {"infinite", {{0, 0}, {INFINITY, 0}, {1, 1}}, false},
        {"huge", {{-3e19f, -3e19f}, {3e19f, -3e19f}, {3e19f, 3e19f}, {-3e19f, 3e19f}}, false},
        {"eight points of an octagon",
         {{1, 0}, {0.7f, 0.7f}, {0, 1}, {-0.7f, 0.7f}, {-1, 0}, {-0.7f, -0.7f}, {0, -1}, {0.7f, -0.7f}},
         true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsValidBox2DPolygon(c.points.data(), int(c.points.size())), c.valid) << c.what;
}

TEST_F(Physics2DTest, ABoxWithAZeroScaleBuildsNothing)
{
    GameObject& gameObject = Make("flat");
    // A y scale of 0 flattens the box to a line with no area, so no fixture is made and the
    // failure is recorded in the shape state.
    gameObject.FindTransform()->SetLocalScale(Vector3f(1, 0, 1));
    BoxCollider2D& box = Box(gameObject, Vector2f(1, 1));
    EXPECT_FALSE(box.HasFixtures());
    EXPECT_EQ(box.GetShapeState(), kShapeStateFailed);
    gameObject.FindTransform()->SetLocalScale(Vector3f(1, 2, 1));
    EXPECT_TRUE(box.HasFixtures()) << "a scale change rebuilds";
    EXPECT_EQ(box.GetShapeState(), kShapeStateNone);
    // The size (1, 1) under the scale (1, 2) gives an area of 1 * 2 = 2, which shows that the new
    // scale was used and not just some shape rebuilt.
    EXPECT_NEAR(FixtureArea(box), 2.0f, 1e-5f);
}

// The radius of 2 is multiplied by the larger of the x and y scales, sign ignored: |-3| * 2 = 6. A
// scale of zero still leaves a tiny circle of radius 0.0001, unlike the box, which builds nothing.
TEST_F(Physics2DTest, ACirclesRadiusFollowsTheLargerScale)
{
    struct Case
    {
        Vector3f scale;
        float radius;
    } cases[] = {{Vector3f(-3, 1, 1), 6}, {Vector3f(0, 0, 1), 0.0001f}, {Vector3f(1, 0.5f, 1), 2}};
    for (const Case& c : cases)
    {
        GameObject& gameObject = Make("circle");
        gameObject.FindTransform()->SetLocalScale(c.scale);
        CircleCollider2D& circle = Add<CircleCollider2D>(gameObject);
        circle.SetRadius(2);
        ASSERT_TRUE(circle.HasFixtures());
        EXPECT_NEAR(circle.GetFixtures()[0]->GetShape()->m_radius, c.radius, 1e-6f);
        DestroyObjectWithChecks(&gameObject, true);
    }
}

TEST_F(Physics2DTest, AnEdgeDropsPointsTooCloseToTheLastAndCollidesOnBothSides)
{
    EdgeCollider2D& edge = Add<EdgeCollider2D>(Make("edge"));
    // The middle point lies 0.001 from the first and is skipped, so the segment runs from the
    // first point to the third.
    const Vector2f points[3] = {Vector2f(0, 0), Vector2f(0.001f, 0), Vector2f(1, 0)};
    ASSERT_TRUE(edge.SetPoints(points, 3));
    ASSERT_EQ(edge.GetFixtures().size(), 1u) << "one segment from (0, 0) to (1, 0)";
    const auto* segment = static_cast<const b2EdgeShape*>(edge.GetFixtures()[0]->GetShape());
    EXPECT_EQ(segment->m_vertex1.x, 0.0f);
    EXPECT_EQ(segment->m_vertex2.x, 1.0f);
    // A one-sided Box2D edge lets bodies through from behind, so the flag has to be off for both
    // sides to collide.
    EXPECT_FALSE(segment->m_oneSided);

    const Vector2f same[3] = {Vector2f(2, 2), Vector2f(2, 2), Vector2f(2, 2)};
    // True means that the points were stored, not that a shape came of them: three equal points
    // leave no segment to build.
    EXPECT_TRUE(edge.SetPoints(same, 3));
    EXPECT_FALSE(edge.HasFixtures());
    EXPECT_EQ(edge.GetShapeState(), kShapeStateFailed);
    EXPECT_FALSE(edge.SetPoints(points, 1)) << "fewer than two points are refused";
    // The refused call changes nothing, so the three equal points from the call before are still
    // there.
    EXPECT_EQ(edge.GetPoints().size(), 3u);

    // A long edge as a floor: bodies fall onto it from above and from below.
    const Vector2f floor[2] = {Vector2f(-5, 0), Vector2f(5, 0)};
    edge.SetPoints(floor, 2);
    m_Settings->SetGravity(Vector2f(0, -9.81f));
    Rigidbody2D& above = BoxBody(Vector3f(0, 1, 0), Vector2f(0.5f, 0.5f), "above");
    Rigidbody2D& below = BoxBody(Vector3f(2, -1, 0), Vector2f(0.5f, 0.5f), "below");
    // Negative gravity makes this body fall upwards onto the underside of the edge. With a half
    // height of 0.25 the two bodies should stop near y = 0.25 and y = -0.25, and one that slipped
    // through would end on the wrong side of the limits.
    below.SetGravityScale(-1);
    Step(60);
    EXPECT_GT(above.GetBody()->GetPosition().y, 0.2f);
    EXPECT_LT(below.GetBody()->GetPosition().y, -0.2f);
}

TEST_F(Physics2DTest, PolygonsAreCutIntoConvexPiecesUnderTheOddRule)
{
    PolygonCollider2D& polygon = Add<PolygonCollider2D>(Make("polygon"));
    // The L is a 2 x 1 foot with a 1 x 1 arm on top, area 3. It is concave, so a single convex
    // fixture cannot represent it.
    const Vector2f shapeL[6] = {Vector2f(0, 0), Vector2f(2, 0), Vector2f(2, 1),
                                Vector2f(1, 1), Vector2f(1, 2), Vector2f(0, 2)};
    polygon.SetPoints(shapeL, 6);
    ASSERT_GE(polygon.GetFixtures().size(), 2u);
    EXPECT_NEAR(FixtureArea(polygon), 3.0f, 1e-4f);
    for (const b2Fixture* fixture : polygon.GetFixtures())
        EXPECT_LE(static_cast<const b2PolygonShape*>(fixture->GetShape())->m_count, 8);
    // (1.5, 1.5) lies in the notch of the L, which a convex hull around all the points would
    // cover. (0.5, 1.5) lies in the arm.
    EXPECT_FALSE(AnyFixtureContains(polygon, b2Vec2(1.5f, 1.5f)));
    EXPECT_TRUE(AnyFixtureContains(polygon, b2Vec2(0.5f, 1.5f)));

    // A square with a square hole: only the ring.
    dynamic_array<Polygon2D::Path> ring(kMemTempAlloc);
    ring.emplace_back(kMemTempAlloc);
    ring.emplace_back(kMemTempAlloc);
    for (Vector2f p : {Vector2f(0, 0), Vector2f(4, 0), Vector2f(4, 4), Vector2f(0, 4)})
        ring[0].push_back(p);
    // Both outlines run the same way round, so the hole does not come from opposite winding. A
    // point in the middle is inside two outlines, an even number, and counts as outside. The ring
    // has an area of 16 - 4 = 12.
    for (Vector2f p : {Vector2f(1, 1), Vector2f(3, 1), Vector2f(3, 3), Vector2f(1, 3)})
        ring[1].push_back(p);
    polygon.SetPaths(ring);
    EXPECT_NEAR(FixtureArea(polygon), 12.0f, 1e-4f);
    EXPECT_FALSE(AnyFixtureContains(polygon, b2Vec2(2, 2)));
    EXPECT_TRUE(AnyFixtureContains(polygon, b2Vec2(0.5f, 2)));
}

// A bad first path fails the whole collider, even with a good triangle after it, while a bad later
// path is left out and the first one is still built. Outlines that cross themselves are accepted
// and cut up.
TEST_F(Physics2DTest, HostilePolygonsGivePiecesOrNothingButNeverBreakTheWorld)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<Vector2f>> paths;
        bool built;
    } cases[] = {
        {"a point 1e7 out", {{{0, 0}, {1, 0}, {1e7f, 1}, {0, 1}}}, false},
        {"a NaN", {{{0, 0}, {1, 0}, {NAN, 1}, {0, 1}}}, false},
        {"an infinity", {{{0, 0}, {INFINITY, 0}, {0, 1}}}, false},
        {"a first path of two points", {{{0, 0}, {1, 0}}, {{0, 0}, {1, 0}, {0, 1}}}, false},
        {"no path", {}, false},
        {"a bow tie", {{{0, 0}, {2, 2}, {2, 0}, {0, 2}}}, true},
        {"a star crossing itself",
         {{{0, 3}, {1.8f, -2.4f}, {-2.9f, 0.9f}, {2.9f, 0.9f}, {-1.8f, -2.4f}}},
         true},
        {"a far but usable path beside a ruined one",
         {{{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {NAN, NAN}, {1, 1}}},
         true},
    };
    for (const Case& c : cases)
    {
        PolygonCollider2D& polygon = Add<PolygonCollider2D>(Make(c.what));
        dynamic_array<Polygon2D::Path> paths(kMemTempAlloc);
        for (const std::vector<Vector2f>& path : c.paths)
        {
            Polygon2D::Path& added = paths.emplace_back(kMemTempAlloc);
            for (const Vector2f& point : path)
                added.push_back(point);
        }
        polygon.SetPaths(paths);
        EXPECT_EQ(polygon.HasFixtures(), c.built) << c.what;
        if (!c.built)
        {
            EXPECT_EQ(polygon.GetShapeState(), kShapeStateFailed) << c.what;
        }
        for (const b2Fixture* fixture : polygon.GetFixtures())
        {
            // A fixture with a NaN or infinite corner would have an invalid bounding box, which
            // could upset the broad phase for everything else in the world.
            b2AABB box = fixture->GetAABB(0);
            EXPECT_TRUE(box.IsValid()) << c.what;
        }
    }
    // The world still steps and answers with everything in it.
    BoxBody(Vector3f(1, 3, 0), Vector2f(1, 1));
    // Nothing is checked after this. The polygons from all the cases are still in the world, and
    // the test passes if the steps complete.
    Step(30);
}

TEST_F(Physics2DTest, CollidersAddedAtRunTimeFitTheRenderer)
{
    // A sprite of a round opaque disc in a 64 x 64 texture, 100 pixels a unit.
    auto* texture = dynamic_object_cast<Texture2D>(CreateObjectOfClass(Texture2D::kClassID));
    // A failed ASSERT leaves the test at once, so the texture is entered in m_Assets before the
    // first one.
    m_Assets.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(64, 64, kTexFormatRGBA32, 0, 1, -1, 0));
    std::vector<ColorRGBA> pixels(64 * 64, ColorRGBA(0, 0, 0, 0));
    // The centre 31.5 is the middle of pixels 0 to 63, which keeps the disc symmetric. Its radius
    // of 24 pixels is 0.24 units at 100 pixels a unit.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if ((x - 31.5f) * (x - 31.5f) + (y - 31.5f) * (y - 31.5f) < 24 * 24)
                pixels[size_t(y * 64 + x)] = ColorRGBA(255, 255, 255, 255);
    ASSERT_TRUE(texture->SetPixels32(0, pixels.data(), int(pixels.size())));
    auto* sprite = dynamic_object_cast<Sprite>(CreateObjectOfClass(Sprite::kClassID));
    m_Assets.push_back(sprite);
    sprite->CreateFromTexture(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 100.0f, 1, 0,
                              Vector4f(0, 0, 0, 0), false, nullptr);
    sprite->OnLoaded(0);

    GameObject& gameObject = Make("sprite");
    SpriteRenderer& renderer = Add<SpriteRenderer>(gameObject);
    // The sprite is assigned before the colliders are added, because they take their size and
    // outline from the renderer at that moment.
    renderer.SetSprite(sprite->GetInstanceID());
    BoxCollider2D& box = Add<BoxCollider2D>(gameObject);
    EXPECT_NEAR(box.GetSize().x, 0.64f, 0.02f) << "the renderer's bounds";
    EXPECT_NEAR(box.GetOffset().x, 0.0f, 1e-4f);
    PolygonCollider2D& polygon = Add<PolygonCollider2D>(gameObject);
    ASSERT_GE(polygon.GetPolygon().GetPathCount(), 1) << "the sprite's outline";
    EXPECT_TRUE(polygon.HasFixtures());
    float area = FixtureArea(polygon);
    // The outline may be coarse, so the limits are wide: at least half the disc's area, about
    // 0.09, and less than the whole 0.64 x 0.64 square, about 0.41.
    EXPECT_GT(area, 0.5f * 3.14159f * 0.24f * 0.24f);
    EXPECT_LT(area, 0.64f * 0.64f);

    // Without a renderer: the box keeps its size, the polygon becomes a pentagon.
    GameObject& bare = Make("bare");
    BoxCollider2D& plain = Add<BoxCollider2D>(bare);
    EXPECT_EQ(plain.GetSize(), Vector2f(1, 1));
    PolygonCollider2D& pentagon = Add<PolygonCollider2D>(bare);
    ASSERT_EQ(pentagon.GetPolygon().GetPathCount(), 1);
    const Polygon2D::Path& path = pentagon.GetPolygon().GetPath(0);
    ASSERT_EQ(path.size(), 5u);
    EXPECT_NEAR(path[0].x, 0.0f, 1e-6f) << "the first vertex points up";
    EXPECT_NEAR(path[0].y, 1.0f, 1e-6f);
    EdgeCollider2D& edge = Add<EdgeCollider2D>(bare);
    // The edge also starts from a default of its own, with its first point half a unit to the left
    // of the object.
    EXPECT_EQ(edge.GetPoints()[0], Vector2f(-0.5f, 0));
}
