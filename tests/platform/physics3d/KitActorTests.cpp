#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "tests/platform/physics3d/KitFixture.h"

using namespace physkit;

namespace kit_actor_tests
{
btTransform BulletTransform(const Pose& pose)
{
    return btTransform(btQuaternion(pose.q.x, pose.q.y, pose.q.z, pose.q.w),
                       btVector3(pose.p.x, pose.p.y, pose.p.z));
}

// The twelve numbers of a transform, bit for bit.
bool SameBits(const btTransform& a, const btTransform& b)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const float x = float(a.getBasis()[row][column]), y = float(b.getBasis()[row][column]);
            if (std::memcmp(&x, &y, sizeof x) != 0)
                return false;
        }
    for (int i = 0; i < 3; ++i)
    {
        const float x = float(a.getOrigin()[i]), y = float(b.getOrigin()[i]);
        if (std::memcmp(&x, &y, sizeof x) != 0)
            return false;
    }
    return true;
}

const btTransform& ChildTransform(const Actor& actor, int index)
{
    return static_cast<const btCompoundShape*>(actor.GetBulletBody()->getCollisionShape())
        ->getChildTransform(index);
}
} // namespace kit_actor_tests

using namespace kit_actor_tests;

// Each child sits at the centre of mass's inverse times its local pose, the
// same bits whether the shape was just made, placed or rebuilt, untouched
// poses and negative zeros included.
TEST_F(KitTest, AChildIsPlacedByTheCentreOfMassInverseTimesItsLocalPose)
{
    const float turn = std::sqrt(0.5f);
    struct Row
    {
        const char* name;
        Pose centre, local;
    } rows[] = {
        {"untouched", Pose{}, Pose{}},
        {"negative zero offset", Pose{}, Pose{{}, {-0.0f, 0, -0.0f}}},
        {"negative zero turn", Pose{{-0.0f, 0, 0, 1}, {}}, Pose{}},
        {"shifted centre", Pose{{}, {1, -2, 0.5f}}, Pose{}},
        {"turned centre and placed shape", Pose{{0, turn, 0, turn}, {0.25f, 0, 0}},
         Pose{{turn, 0, 0, turn}, {3, 1, -1}}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        RigidDynamic* body = m_Physics->CreateRigidDynamic(Pose{});
        m_Owned.push_back(body);
        body->SetCMassLocalPose(row.centre);
        Shape* shape = body->CreateShape(Geometry::Box({1, 1, 1}), nullptr, kShapeSimulation);
        ASSERT_NE(shape, nullptr);
        const btTransform centreInverse = BulletTransform(row.centre).inverse();
        EXPECT_TRUE(SameBits(ChildTransform(*body, 0), centreInverse * BulletTransform(Pose{})));
        shape->SetLocalPose(row.local);
        const btTransform expected = centreInverse * BulletTransform(row.local);
        EXPECT_TRUE(SameBits(ChildTransform(*body, 0), expected));
        // A new geometry rebuilds the compound around the shape.
        shape->SetGeometry(Geometry::Sphere(0.5f));
        EXPECT_TRUE(SameBits(ChildTransform(*body, 0), expected));
    }
}

// A shape keeps working through rebuilds of its geometry, whichever block
// each one lands in, and gives every block back when it goes.
TEST_F(KitTest, AShapeRebuiltManyTimesKeepsItsGeometry)
{
    RigidStatic* actor = AddStaticBox({0, 0, 0}, {1, 1, 1});
    Shape* shape = nullptr;
    ASSERT_EQ(actor->GetShapes(&shape, 1), 1u);
    const Geometry steps[] = {Geometry::Box({2, 0.5f, 2}), Geometry::Sphere(1.5f), Geometry::Capsule(0.5f, 1),
                              Geometry::Box({0.25f, 3, 0.25f}), Geometry::Box({1, 1, 1})};
    for (const Geometry& geometry : steps)
    {
        shape->SetGeometry(geometry);
        ASSERT_EQ(shape->GetGeometryType(), geometry.type);
        Vec3 minimum, maximum;
        GetWorldBounds(*shape, shape->GetWorldPose(), 1.0f, minimum, maximum);
        const float top = geometry.type == kGeometryBox ? geometry.halfExtents.y : geometry.radius;
        EXPECT_NEAR(maximum.y, top, 0.05f) << geometry.type;
        RaycastCallback hits(nullptr, 0);
        ASSERT_TRUE(
            m_Scene->Raycast({0, 10, 0}, {0, -1, 0}, 20, hits, kHitDistance, QueryFilterData(), nullptr));
        EXPECT_EQ(hits.block.shape, shape);
        EXPECT_NEAR(hits.block.distance, 10 - top, 1e-3f) << geometry.type;
    }
    // A bad geometry is refused and the last good one stays.
    shape->SetGeometry(Geometry::Box({-1, 1, 1}));
    EXPECT_EQ(shape->GetGeometry().halfExtents.x, 1.0f);
    EXPECT_FALSE(m_Errors.empty());
}

// An actor's shapes stay in the order they were made as the list grows past
// its first and loses one from the middle; each child index follows.
TEST_F(KitTest, ShapesKeepTheirOrderAsTheyComeAndGo)
{
    RigidDynamic* body = m_Physics->CreateRigidDynamic(Pose{});
    m_Owned.push_back(body);
    Shape* made[5];
    for (int i = 0; i < 5; ++i)
    {
        made[i] = body->CreateShape(Geometry::Sphere(0.1f + 0.1f * float(i)), nullptr, kShapeSceneQuery);
        ASSERT_NE(made[i], nullptr);
        made[i]->SetLocalPose(Pose{{}, {float(i) * 2, 0, 0}});
    }
    m_Scene->AddActor(*body);
    body->DetachShape(made[1]);
    body->DetachShape(made[3]);
    const Shape* expected[] = {made[0], made[2], made[4]};
    Shape* listed[8];
    ASSERT_EQ(body->GetNbShapes(), 3u);
    ASSERT_EQ(body->GetShapes(listed, 8), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(listed[i], expected[i]);
        EXPECT_EQ(listed[i]->GetChildIndex(), i);
    }
    EXPECT_EQ(body->GetShapes(listed, 8, 2), 1u);
    EXPECT_EQ(listed[0], made[4]);
    // The last shape is hit where its local pose puts it.
    RaycastCallback hits(nullptr, 0);
    ASSERT_TRUE(m_Scene->Raycast({8, 5, 0}, {0, -1, 0}, 10, hits, kHitDistance, QueryFilterData(), nullptr));
    EXPECT_EQ(hits.block.shape, made[4]);
    // Made again after the losses, a shape goes to the end.
    Shape* last = body->CreateShape(Geometry::Sphere(0.2f), nullptr, kShapeSceneQuery);
    ASSERT_EQ(body->GetShapes(listed, 8), 4u);
    EXPECT_EQ(listed[3], last);
    EXPECT_EQ(last->GetChildIndex(), 3);
}

// An actor placed anywhere holds the pose times its centre of mass, the same
// bits whether the turns were worked out for it or for the actor before it:
// placements in a row with one turn and another position or centre, negative
// zeros, a half turn and numbers that are not finite.
TEST_F(KitTest, AnActorIsPlacedAtThePoseTimesItsCentreOfMass)
{
    const float turn = std::sqrt(0.5f);
    const float infinity = std::numeric_limits<float>::infinity();
    const Pose poses[] = {
        Pose{},
        Pose{{}, {1.5f, -2, 3}},
        Pose{{}, {-0.0f, 0, -0.0f}},
        Pose{{0, 0, turn, turn}, {4, 0, 0}},
        Pose{{0, 0, turn, turn}, {-1, 2, 0}},
        Pose{{0, 1, 0, 0}, {0, 0, 0}}, // a half turn: negative zeros in its matrix
        Pose{{-0.0f, 0, 0, 1}, {0, -0.0f, 0}},
        Pose{{0, 0, 0, 1}, {infinity, 0, 0}},
    };
    const Pose centres[] = {Pose{}, Pose{{}, {0, 0.5f, 0}}, Pose{{turn, 0, 0, turn}, {}},
                            Pose{{turn, 0, 0, turn}, {1, 0, 0}}};
    for (const Pose& centre : centres)
        for (const Pose& pose : poses)
        {
            RigidDynamic* body = m_Physics->CreateRigidDynamic(Pose{});
            m_Owned.push_back(body);
            body->SetCMassLocalPose(centre);
            body->SetGlobalPose(pose, false);
            EXPECT_TRUE(SameBits(body->GetBulletBody()->getWorldTransform(),
                                 BulletTransform(pose) * BulletTransform(centre)))
                << pose.p.x << " " << pose.q.y << " " << centre.p.y << " " << centre.q.x;
            EXPECT_TRUE(SameBits(body->GetBulletBody()->getInterpolationWorldTransform(),
                                 body->GetBulletBody()->getWorldTransform()));
        }
    for (const Pose& pose : poses)
    {
        RigidStatic* actor = m_Physics->CreateRigidStatic(Pose{});
        m_Owned.push_back(actor);
        actor->SetGlobalPose(pose, false);
        EXPECT_TRUE(SameBits(actor->GetBulletBody()->getWorldTransform(),
                             BulletTransform(pose) * BulletTransform(Pose{})))
            << pose.p.x << " " << pose.q.y;
    }
}
