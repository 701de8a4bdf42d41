#include <cmath>
#include <vector>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>

#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/physics/Box2DTunables.h"
#include "runtime/physics/PhysicsQuery2D.h"
#include "tests/physics/physics2d/Physics2DTestSupport.h"
#include "tests/support/ScopedJobQueue.h"

namespace
{
class Physics2DQueryTest : public Physics2DTest
{
};

constexpr uint32_t kAll = 0xFFFFFFFFu;

std::vector<Collider2D*> Colliders(const dynamic_array<Collider2D*>& found)
{
    return std::vector<Collider2D*>(found.begin(), found.end());
}
} // namespace

TEST_F(Physics2DQueryTest, AnInfiniteRayMeasuresItsFractionInDistance)
{
    BoxCollider2D& box = StaticBox(Vector3f(3.5f, 0, 0), Vector2f(1, 1));
    RaycastHit2D hit;
    ASSERT_EQ(PhysicsQuery2D::Raycast(Vector2f(0, 0), Vector2f(1, 0), INFINITY, kAll, -INFINITY, INFINITY,
                                      false, &hit, 1),
              1);
    EXPECT_EQ(hit.collider, &box);
    EXPECT_NEAR(hit.fraction, 3.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
    EXPECT_NEAR(hit.point.x, 3.0f, 1e-4f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f) << "away from the collider";
    // A finite ray: the fraction of its length.
    ASSERT_EQ(
        PhysicsQuery2D::Raycast(Vector2f(0, 0), Vector2f(2, 0), 6, kAll, -INFINITY, INFINITY, false, &hit, 1),
        1);
    EXPECT_NEAR(hit.fraction, 0.5f, 1e-5f);
    EXPECT_EQ(PhysicsQuery2D::Raycast(Vector2f(0, 0), Vector2f(1, 0), 2.5f, kAll, -INFINITY, INFINITY, false,
                                      &hit, 1),
              0);
    EXPECT_EQ(
        PhysicsQuery2D::Raycast(Vector2f(0, 0), Vector2f(1, 0), 9, kAll, -INFINITY, INFINITY, false, &hit, 0),
        0)
        << "no room, no hits";
}

TEST_F(Physics2DQueryTest, RaysReportEachColliderOnceNearestFirstAndStartInsideByTheRules)
{
    BoxCollider2D& nearBox = StaticBox(Vector3f(2, 0, 0), Vector2f(1, 1), "near");
    BoxCollider2D& farBox = StaticBox(Vector3f(6, 0, 0), Vector2f(1, 1), "far");
    // A U of two pieces crossed twice by the ray: one hit, the nearer.
    PolygonCollider2D& twice = Add<PolygonCollider2D>(Make("twice", Vector3f(10, 0, 0)));
    const Vector2f shapeU[8] = {Vector2f(-1, -1),   Vector2f(1, -1),       Vector2f(1, 1),
                                Vector2f(0.5f, 1),  Vector2f(0.5f, -0.5f), Vector2f(-0.5f, -0.5f),
                                Vector2f(-0.5f, 1), Vector2f(-1, 1)};
    twice.SetPoints(shapeU, 8);
    RaycastHit2D hits[8];
    int count = PhysicsQuery2D::Raycast(Vector2f(0, 0.5f), Vector2f(1, 0), 20, kAll, -INFINITY, INFINITY,
                                        false, hits, 8);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(hits[0].collider, &nearBox);
    EXPECT_EQ(hits[1].collider, &farBox);
    EXPECT_EQ(hits[2].collider, &twice);
    EXPECT_NEAR(hits[2].point.x, 9.0f, 1e-4f);

    // From inside the near box: reported at the origin only when starting
    // inside is allowed or forced.
    Vector2f inside(2, 0.2f);
    count = PhysicsQuery2D::Raycast(inside, Vector2f(1, 0), 1, kAll, -INFINITY, INFINITY, false, hits, 8);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(hits[0].collider, &nearBox);
    EXPECT_EQ(hits[0].fraction, 0.0f);
    EXPECT_EQ(hits[0].distance, 0.0f);
    EXPECT_EQ(hits[0].point, inside);
    EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-6f) << "back against the ray";
    m_Settings->SetQueriesStartInColliders(false);
    EXPECT_EQ(PhysicsQuery2D::Raycast(inside, Vector2f(1, 0), 1, kAll, -INFINITY, INFINITY, false, hits, 8),
              0);
    EXPECT_EQ(PhysicsQuery2D::Raycast(inside, Vector2f(1, 0), 1, kAll, -INFINITY, INFINITY, true, hits, 8),
              1);
    // A ray of no length casts nothing but still reports where it starts.
    EXPECT_EQ(PhysicsQuery2D::Raycast(inside, Vector2f(0, 0), 5, kAll, -INFINITY, INFINITY, true, hits, 8),
              1);
    EXPECT_EQ(hits[0].normal, Vector2f(0, 0));
}

TEST_F(Physics2DQueryTest, QueriesFilterByTriggerLayerAndDepth)
{
    BoxCollider2D& trigger = StaticBox(Vector3f(0, 0, 0), Vector2f(1, 1), "trigger");
    trigger.SetIsTrigger(true);
    BoxCollider2D& deep = StaticBox(Vector3f(0, 3, 5), Vector2f(1, 1), "deep");
    BoxCollider2D& layered = StaticBox(Vector3f(0, 6, 0), Vector2f(1, 1), "layered");
    layered.GetGameObject().SetLayer(4);
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    struct Case
    {
        const char* what;
        bool hitTriggers;
        uint32_t mask;
        float minDepth, maxDepth;
        std::vector<Collider2D*> expected;
    } cases[] = {
        {"everything", true, kAll, -INFINITY, INFINITY, {&trigger, &layered, &deep}},
        {"no triggers", false, kAll, -INFINITY, INFINITY, {&layered, &deep}},
        {"layer 4 masked out", true, ~(1u << 4), -INFINITY, INFINITY, {&trigger, &deep}},
        {"depth 0 to 1", true, kAll, 0, 1, {&trigger, &layered}},
        {"depth 10 to 0", true, kAll, 10, 0, {&trigger, &layered, &deep}},
    };
    for (const Case& c : cases)
    {
        m_Settings->SetQueriesHitTriggers(c.hitTriggers);
        PhysicsQuery2D::OverlapAreaAll(Vector2f(-1, -1), Vector2f(1, 7), c.mask, c.minDepth, c.maxDepth,
                                       found);
        std::vector<Collider2D*> got = Colliders(found);
        std::sort(got.begin(), got.end());
        std::vector<Collider2D*> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected) << c.what;
        RaycastHit2D hit;
        bool triggerHit = PhysicsQuery2D::Raycast(Vector2f(-3, 0), Vector2f(1, 0), 10, c.mask, c.minDepth,
                                                  c.maxDepth, false, &hit, 1) == 1;
        EXPECT_EQ(triggerHit, std::count(c.expected.begin(), c.expected.end(), &trigger) == 1) << c.what;
    }
}

TEST_F(Physics2DQueryTest, OverlapsComeInAscendingDepth)
{
    std::vector<Collider2D*> made;
    for (float z : {3.0f, -1.0f, 7.0f, 0.0f, 2.0f})
        made.push_back(&Add<CircleCollider2D>(Make("circle", Vector3f(0, 0, z))));
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    ASSERT_EQ(PhysicsQuery2D::OverlapCircleAll(Vector2f(0.2f, 0), 0.5f, kAll, -INFINITY, INFINITY, found), 5);
    std::vector<float> depths;
    for (Collider2D* collider : found)
        depths.push_back(collider->GetDepth());
    EXPECT_EQ(depths, (std::vector<float>{-1, 0, 2, 3, 7}));
    // A bounded range reads the depths as it filters; the order is the same.
    ASSERT_EQ(PhysicsQuery2D::OverlapAreaAll(Vector2f(-1, -1), Vector2f(1, 1), kAll, 2.5f, -1.0f, found), 3);
    depths.clear();
    for (Collider2D* collider : found)
        depths.push_back(collider->GetDepth());
    EXPECT_EQ(depths, (std::vector<float>{-1, 0, 2}));
    EXPECT_EQ(PhysicsQuery2D::OverlapCircle(Vector2f(0.2f, 0), 0.5f, kAll, -INFINITY, INFINITY), made[1]);
    EXPECT_EQ(PhysicsQuery2D::OverlapPoint(Vector2f(0.1f, 0.1f), kAll, 0, 10), made[3]);
    EXPECT_EQ(PhysicsQuery2D::OverlapPoint(Vector2f(5, 5), kAll, -INFINITY, INFINITY), nullptr);
}

// The overlaps read what the world holds at the moment they are asked, between
// steps and teleports, fixtures made and destroyed, near and far.
TEST_F(Physics2DQueryTest, OverlapsFindWhatTheWorldHoldsAfterEveryMoveAndChange)
{
    m_Settings->SetGravity(Vector2f(0, 0));
    BoxCollider2D& wall = StaticBox(Vector3f(0, 0, 0), Vector2f(1, 1), "wall");
    BoxCollider2D& floor = StaticBox(Vector3f(0, 5, 0), Vector2f(20, 0.2f), "floor");
    Rigidbody2D& body = BoxBody(Vector3f(3, 0, 0), Vector2f(0.5f, 0.5f));
    Collider2D* walker = body.GetGameObject().QueryComponent<BoxCollider2D>();
    Transform& transform = *body.GetGameObject().FindTransform();
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    auto circle = [&](float x, float y)
    {
        PhysicsQuery2D::OverlapCircleAll(Vector2f(x, y), 0.1f, kAll, -INFINITY, INFINITY, found);
        return Colliders(found);
    };
    using List = std::vector<Collider2D*>;

    EXPECT_EQ(circle(3, 0), List{walker});
    EXPECT_EQ(circle(9, 5), List{&floor}) << "far along a wide collider";
    EXPECT_EQ(circle(0.3f, 0.3f), List{&wall});

    // Set to new places between queries, as far as the world's edge and past it.
    for (const Vector3f& to :
         {Vector3f(6, 0, 0), Vector3f(6.2f, 0.1f, 0), Vector3f(-40, 30, 0), Vector3f(6, 0, 0)})
    {
        transform.SetPosition(to);
        EXPECT_EQ(circle(to.x, to.y), List{walker}) << to.x << "," << to.y;
        EXPECT_EQ(circle(3, 0), List{});
    }

    // Moved by a step.
    body.SetVelocity(Vector2f(10, 0));
    Step(1);
    const float x = body.GetBody()->GetPosition().x;
    ASSERT_GT(x, 6.1f);
    EXPECT_EQ(circle(x, 0), List{walker});
    EXPECT_EQ(circle(5.8f, 0), List{});

    // A collider gone and one made.
    wall.SetEnabled(false);
    EXPECT_EQ(circle(0.3f, 0.3f), List{});
    BoxCollider2D& made = StaticBox(Vector3f(-3, 0, 0), Vector2f(1, 1), "made");
    EXPECT_EQ(circle(-3, 0), List{&made});
    wall.SetEnabled(true);
    EXPECT_EQ(circle(0.3f, 0.3f), List{&wall});

    // An area over a great many cells, and one over a few.
    PhysicsQuery2D::OverlapAreaAll(Vector2f(-50, -50), Vector2f(50, 50), kAll, -INFINITY, INFINITY, found);
    EXPECT_EQ(found.size(), 4u);
    PhysicsQuery2D::OverlapAreaAll(Vector2f(-3.5f, -0.5f), Vector2f(0.5f, 0.5f), kAll, -INFINITY, INFINITY,
                                   found);
    EXPECT_EQ(found.size(), 2u);
}

// A crowd set along by more than its members' size each frame, each member asking about its new
// place before the next moves: every query finds the one member there, with
// more bodies than the grid's table of bodies first makes room for and a
// member added and one removed between frames.
TEST_F(Physics2DQueryTest, OverlapsFollowACrowdSetAlongBetweenQueries)
{
    m_Settings->SetGravity(Vector2f(0, 0));
    struct Member
    {
        Transform* transform;
        Collider2D* collider;
        Vector3f at;
    };
    std::vector<Member> crowd;
    auto add = [&](const Vector3f& at)
    {
        Rigidbody2D& body = BoxBody(at, Vector2f(0.1f, 0.1f));
        crowd.push_back(Member{body.GetGameObject().FindTransform(),
                               body.GetGameObject().QueryComponent<BoxCollider2D>(), at});
    };
    for (int i = 0; i < 150; ++i)
        add(Vector3f(float(i % 15) * 0.5f, float(i / 15) * 0.5f, 0));
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    using List = std::vector<Collider2D*>;
    for (int frame = 0; frame < 6; ++frame)
    {
        if (frame == 3)
        {
            add(Vector3f(-2, -2, 0));
            crowd.front().collider->SetEnabled(false);
            crowd.erase(crowd.begin());
        }
        Step(1);
        for (size_t i = 0; i < crowd.size(); ++i)
        {
            Member& member = crowd[i];
            member.at = member.transform->GetPosition() + Vector3f(0.3f, 0.1f, 0);
            member.transform->SetPosition(member.at);
            PhysicsQuery2D::OverlapCircleAll(Vector2f(member.at.x, member.at.y), 0.01f, kAll, -INFINITY,
                                             INFINITY, found);
            ASSERT_EQ(Colliders(found), List{member.collider}) << "frame " << frame << ", member " << i;
        }
        // The place each member left is empty.
        const Member& last = crowd.back();
        PhysicsQuery2D::OverlapCircleAll(Vector2f(last.at.x - 0.3f, last.at.y - 0.1f), 0.01f, kAll, -INFINITY,
                                         INFINITY, found);
        EXPECT_EQ(Colliders(found), List{}) << "frame " << frame;
    }
}

TEST_F(Physics2DQueryTest, CircleOverlapsTouchWithinTheToleranceAndShrinkToPoints)
{
    BoxCollider2D& box = StaticBox(Vector3f(0, 0, 0), Vector2f(2, 2));
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    // The box's skin (the polygon radius) lies around its faces at x = 1.
    float skin = GetBox2DTunables().polygonRadius;
    EXPECT_EQ(PhysicsQuery2D::OverlapCircleAll(Vector2f(1 + skin + 1 + 2e-5f, 0), 1, kAll, -INFINITY,
                                               INFINITY, found),
              1)
        << "grazing within 2.5e-5";
    EXPECT_EQ(PhysicsQuery2D::OverlapCircleAll(Vector2f(1 + skin + 1 + 1e-3f, 0), 1, kAll, -INFINITY,
                                               INFINITY, found),
              0);
    EXPECT_EQ(PhysicsQuery2D::OverlapCircle(Vector2f(0.5f, 0.5f), 0, kAll, -INFINITY, INFINITY), &box)
        << "radius 0 is a point";
    EXPECT_EQ(PhysicsQuery2D::OverlapCircle(Vector2f(1.001f, 0), 0, kAll, -INFINITY, INFINITY), nullptr);
    // Corners in either order find the same; a corner at infinity finds nothing.
    EXPECT_EQ(PhysicsQuery2D::OverlapAreaAll(Vector2f(3, 3), Vector2f(0.5f, 0.5f), kAll, -INFINITY, INFINITY,
                                             found),
              1);
    EXPECT_EQ(PhysicsQuery2D::OverlapAreaAll(Vector2f(0.5f, 0.5f), Vector2f(3, 3), kAll, -INFINITY, INFINITY,
                                             found),
              1);
    EXPECT_EQ(PhysicsQuery2D::OverlapAreaAll(Vector2f(0, 0), Vector2f(INFINITY, 3), kAll, -INFINITY, INFINITY,
                                             found),
              0);
    EXPECT_EQ(PhysicsQuery2D::OverlapAreaAll(Vector2f(-5, 0.5f), Vector2f(5, 0.5f), kAll, -INFINITY, INFINITY,
                                             found),
              1)
        << "an area of no height is a line, not the library's fallback square";
    EXPECT_EQ(
        PhysicsQuery2D::OverlapAreaAll(Vector2f(-5, 3), Vector2f(5, 3), kAll, -INFINITY, INFINITY, found), 0);
}

TEST_F(Physics2DQueryTest, CircleOverlapsOfCirclesTouchWithinTheToleranceWhereverTheShapesStand)
{
    // A circle of radius 0.5 held off a turned body's centre, far from the origin.
    GameObject& holder = Make("holder", Vector3f(100, 40, 0));
    holder.FindTransform()->SetRotation(
        Quaternionf(0, 0, std::sin(0.25f * 3.1415927f), std::cos(0.25f * 3.1415927f)));
    CircleCollider2D& circle = Add<CircleCollider2D>(holder);
    circle.SetOffset(Vector2f(2, 0));
    Add<Rigidbody2D>(holder).SetGravityScale(0);
    const b2Vec2 centre = circle.GetFixtures()[0]->GetBody()->GetWorldPoint(b2Vec2(2, 0));
    ASSERT_NEAR(centre.x, 100.0f, 1e-4f);
    ASSERT_NEAR(centre.y, 42.0f, 1e-4f);
    struct Case
    {
        Vector2f at;
        float radius;
        int found;
        const char* what;
    } cases[] = {
        {Vector2f(centre.x, centre.y), 0.1f, 1, "inside"},
        {Vector2f(102, 40), 0.1f, 0, "where the offset would stand unturned"},
        {Vector2f(centre.x + 1.0f, centre.y), 0.5f, 1, "touching"},
        {Vector2f(centre.x, centre.y - 1.0f - 1e-3f), 0.5f, 0, "a thousandth apart"},
        {Vector2f(centre.x + 0.75f, centre.y + 0.75f), 0.5f, 0, "apart across the corner of both bounds"},
        {Vector2f(centre.x + 0.7f, centre.y + 0.7f), 0.5f, 1, "overlapping across the corner"},
    };
    dynamic_array<Collider2D*> found(kMemTempAlloc);
    for (const Case& c : cases)
        EXPECT_EQ(PhysicsQuery2D::OverlapCircleAll(c.at, c.radius, kAll, -INFINITY, INFINITY, found), c.found)
            << c.what;
}

TEST_F(Physics2DQueryTest, CircleCastsFindTheFirstTouchOfEachCollider)
{
    BoxCollider2D& wall = StaticBox(Vector3f(5, 0, 0), Vector2f(1, 4), "wall");
    CircleCollider2D& ball = Add<CircleCollider2D>(Make("ball", Vector3f(9, 0, 0)));
    RaycastHit2D hit;
    ASSERT_EQ(PhysicsQuery2D::CircleCast(Vector2f(0, 0), 0.5f, Vector2f(1, 0), 20, kAll, -INFINITY, INFINITY,
                                         &hit, 1),
              1);
    EXPECT_EQ(hit.collider, &wall);
    float skin = GetBox2DTunables().polygonRadius;
    EXPECT_NEAR(hit.centroid.x, 4.5f - 0.5f - skin, 0.02f);
    EXPECT_NEAR(hit.point.x, 4.5f - skin, 0.02f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-4f) << "from the collider towards the cast circle";
    EXPECT_NEAR(hit.fraction * 20, hit.distance, 1e-4f);
    dynamic_array<RaycastHit2D> all(kMemTempAlloc);
    ASSERT_EQ(PhysicsQuery2D::CircleCastAll(Vector2f(0, 3), 0.5f, Vector2f(1, -0.3f), INFINITY, kAll,
                                            -INFINITY, INFINITY, all),
              2);
    EXPECT_EQ(all[0].collider, &wall);
    EXPECT_EQ(all[1].collider, &ball);
    EXPECT_NEAR(all[0].fraction, all[0].distance, 1e-3f) << "an infinite cast measures in distance";
    // Small circles cast nothing; a cast starting inside reports the collider
    // only when starting inside is allowed.
    EXPECT_EQ(PhysicsQuery2D::CircleCastAll(Vector2f(0, 0), 1e-4f, Vector2f(1, 0), 20, kAll, -INFINITY,
                                            INFINITY, all),
              0);
    EXPECT_EQ(PhysicsQuery2D::CircleCastAll(Vector2f(5, 0), 0.2f, Vector2f(1, 0), 2, kAll, -INFINITY,
                                            INFINITY, all),
              1);
    EXPECT_EQ(all[0].fraction, 0.0f);
    m_Settings->SetQueriesStartInColliders(false);
    EXPECT_EQ(PhysicsQuery2D::CircleCastAll(Vector2f(5, 0), 0.2f, Vector2f(1, 0), 2, kAll, -INFINITY,
                                            INFINITY, all),
              0);
}

TEST_F(Physics2DQueryTest, ThreeDimensionalRaysMeetCollidersWhereTheyCrossTheirDepth)
{
    BoxCollider2D& front = StaticBox(Vector3f(0, 0, 1), Vector2f(2, 2), "front");
    BoxCollider2D& back = StaticBox(Vector3f(0, 0, 5), Vector2f(2, 2), "back");
    StaticBox(Vector3f(8, 0, 3), Vector2f(2, 2), "aside");
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    struct Case
    {
        Vector3f origin, direction;
        std::vector<Collider2D*> order;
    } cases[] = {
        {Vector3f(0.5f, 0, -10), Vector3f(0, 0, 1), {&front, &back}},
        {Vector3f(0.5f, 0, 10), Vector3f(0, 0, -1), {&back, &front}},
        {Vector3f(0.5f, 0, 10), Vector3f(1, 0, 0), {}},
    };
    for (const Case& c : cases)
    {
        PhysicsQuery2D::GetRayIntersection(PhysicsRay{c.origin, c.direction}, INFINITY, kAll, hits);
        std::vector<Collider2D*> order;
        for (const RaycastHit2D& hit : hits)
            order.push_back(hit.collider);
        EXPECT_EQ(order, c.order);
    }
    // A slanted ray meets the back box where it reaches z = 5.
    ASSERT_EQ(PhysicsQuery2D::GetRayIntersection(PhysicsRay{Vector3f(-2, 0, 0), Vector3f(0.5f, 0, 1)}, 20,
                                                 kAll, hits),
              1);
    EXPECT_EQ(hits[0].collider, &back);
    EXPECT_NEAR(hits[0].point.x, 0.5f, 1e-4f);
    float along = std::sqrt(5 * 5 + 2.5f * 2.5f);
    EXPECT_NEAR(hits[0].distance, along / 20, 1e-4f);
    RaycastHit2D hit;
    ASSERT_TRUE(FindPhysics2DManager()->Raycast(PhysicsRay{Vector3f(0.5f, 0, -10), Vector3f(0, 0, 1)}, kAll,
                                                hit, 100));
    EXPECT_EQ(hit.collider, &front);
    EXPECT_EQ(FindPhysics2DManager()->GetHitGameObject(hit), front.GetGameObjectPtr());
}

TEST_F(Physics2DQueryTest, ParticleCastsWriteAtMostOneHitPerRayAndTheLimitInAll)
{
    BoxCollider2D& wall = StaticBox(Vector3f(5, 0, 0), Vector2f(1, 10), "wall");
    Rigidbody2D& body = BoxBody(Vector3f(-5, 0, 0), Vector2f(1, 10), "body");
    body.SetIsKinematic(true);
    std::vector<ParticleCollisionQuery> rays;
    for (int i = 0; i < 6; ++i)
    {
        ParticleCollisionQuery ray;
        ray.tag = uint32_t(100 + i);
        ray.start = Vector3f(0, float(i) - 3, 0);
        ray.end = Vector3f(i % 2 == 0 ? 9.0f : -9.0f, float(i) - 3, 2);
        ray.radius = 0.1f;
        rays.push_back(ray);
    }
    std::vector<BatchHit> hits(rays.size() + 1);
    int count =
        FindPhysics2DManager()->CastParticleRays(rays.data(), int(rays.size()), hits.data(), kAll, 16);
    ASSERT_EQ(count, 6);
    for (int i = 0; i < count; ++i)
    {
        const BatchHit& hit = hits[size_t(i)];
        EXPECT_EQ(hit.segmentIndex, uint32_t(100 + i));
        EXPECT_EQ(hit.point.z, 2.0f) << "the ray's end depth";
        EXPECT_EQ(hit.normal.z, 0.0f);
        if (i % 2 == 0)
        {
            EXPECT_EQ(hit.colliderInstanceID, wall.GetInstanceID());
            EXPECT_EQ(hit.bodyInstanceID, wall.GetInstanceID()) << "no body: the collider's own";
            EXPECT_NEAR(hit.point.x, 4.5f, 0.05f);
        }
        else
            EXPECT_EQ(hit.bodyInstanceID, body.GetInstanceID());
    }
    // The limit is a count of results: never one more.
    hits.assign(rays.size() + 1, BatchHit());
    EXPECT_EQ(FindPhysics2DManager()->CastParticleRays(rays.data(), int(rays.size()), hits.data(), kAll, 3),
              3);
    EXPECT_EQ(hits[3].segmentIndex, 0u);
    EXPECT_EQ(FindPhysics2DManager()->CastParticleRays(rays.data(), int(rays.size()), hits.data(), kAll, 0),
              0);
}

TEST_F(Physics2DQueryTest, ParticleCastsFromFourWorkersFindWhatOneThreadFinds)
{
    for (int i = 0; i < 8; ++i)
        StaticBox(Vector3f(4 + float(i), float(i) * 2 - 8, float(i)), Vector2f(1, 1.5f), "wall");
    for (int i = 0; i < 4; ++i)
        Add<CircleCollider2D>(Make("ball", Vector3f(-4 - float(i), float(i) * 3 - 6, 0)));
    std::vector<ParticleCollisionQuery> rays;
    for (int i = 0; i < 64; ++i)
    {
        ParticleCollisionQuery ray;
        ray.tag = uint32_t(i);
        float y = float(i % 16) - 8;
        ray.start = Vector3f(0, y, 0);
        ray.end = Vector3f(i < 32 ? 14.0f : -14.0f, y + 0.5f, 0);
        ray.radius = 0.05f * float(i % 4 + 1);
        rays.push_back(ray);
    }
    std::vector<BatchHit> serial(rays.size());
    int serialCount = FindPhysics2DManager()->CastParticleRays(rays.data(), int(rays.size()), serial.data(),
                                                               kAll, int(rays.size()));
    ASSERT_GT(serialCount, 8);
    ScopedJobQueue queue(4);
    struct Work
    {
        const std::vector<ParticleCollisionQuery>* rays;
        std::vector<BatchHit> hits;
        int count = 0;
    };
    std::vector<Work> work(16);
    for (Work& w : work)
    {
        w.rays = &rays;
        w.hits.assign(rays.size(), BatchHit());
    }
    JobHandle handle;
    SubmitParallelJob(
        handle,
        [](void* data, unsigned index)
        {
            Work& w = (*static_cast<std::vector<Work>*>(data))[index];
            w.count = GetPhysics2DManager()->CastParticleRays(w.rays->data(), int(w.rays->size()),
                                                              w.hits.data(), kAll, int(w.rays->size()));
        },
        &work, unsigned(work.size()));
    WaitForJob(handle);
    for (const Work& w : work)
    {
        ASSERT_EQ(w.count, serialCount);
        for (int i = 0; i < serialCount; ++i)
        {
            EXPECT_EQ(w.hits[size_t(i)].segmentIndex, serial[size_t(i)].segmentIndex);
            EXPECT_EQ(w.hits[size_t(i)].point, serial[size_t(i)].point);
            EXPECT_EQ(w.hits[size_t(i)].colliderInstanceID, serial[size_t(i)].colliderInstanceID);
        }
    }
}
