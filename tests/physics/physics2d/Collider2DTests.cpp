/*
 * Checks how 2-D colliders become Box2D fixtures: which body carries them, which changes rebuild
 * them and which material values reach them. The tests build game objects through the shared test
 * class, change a collider, body or transform, then read the resulting fixtures back. An unchanged
 * fixture pointer shows that nothing was rebuilt, while places and sizes are read from the
 * fixture's bounding box or shape. Only the material test steps the world, because mixed friction
 * and bounciness exist on contacts, not on fixtures.
 */
#include <cmath>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact.h>

#include "tests/physics/physics2d/Physics2DTestSupport.h"

namespace
{
// The friction of the first touching contact between two bodies' fixtures.
float ContactFriction(b2Body* body)
{
    // Box2D's contact list also holds pairs whose bounding boxes merely overlap, so IsTouching()
    // has to pick out a real touch.
    for (b2ContactEdge* edge = body->GetContactList(); edge != nullptr; edge = edge->next)
        if (edge->contact->IsTouching())
            return edge->contact->GetFriction();
    // Friction mixed from non-negative values is never -1, so a missing touch fails the caller's
    // comparison.
    return -1;
}
} // namespace

TEST_F(Physics2DTest, CollidersChooseTheirOwnAnAncestorsOrTheGroundBody)
{
    BoxCollider2D& alone = StaticBox(Vector3f(3, 0, 0), Vector2f(1, 1), "alone");
    EXPECT_EQ(alone.GetShapeBody(), GetGroundBody());
    EXPECT_EQ(alone.GetAttachedRigidbody(true), nullptr);
    // World-space geometry on the ground body.
    b2AABB bounds = alone.GetFixtures()[0]->GetAABB(0);
    EXPECT_NEAR(bounds.GetCenter().x, 3.0f, 1e-5f);

    GameObject& parent = Make("parent", Vector3f(0, 5, 0));
    Rigidbody2D& body = Add<Rigidbody2D>(parent);
    GameObject& child = Make("child", Vector3f(2, 5, 0));
    SetParent(child, parent);
    BoxCollider2D& childBox = Box(child, Vector2f(1, 1));
    // The child has no body of its own, so its shape goes on the parent's. The offset checked
    // below is the child's x minus the parent's: 2 - 0 = 2.
    EXPECT_EQ(childBox.GetShapeBody(), body.GetBody());
    EXPECT_EQ(childBox.GetAttachedRigidbody(false), &body);
    // In the body's space the child's box sits two units along x.
    EXPECT_NEAR(childBox.GetShapeMatrix().Get(0, 3), 2.0f, 1e-5f);

    // Moving the parent moves the body; the child's fixtures stay.
    const b2Fixture* fixture = childBox.GetFixtures()[0];
    // Parent and child move together, so the offset in the body's space is still 2 and the fixture
    // stays valid.
    parent.FindTransform()->SetPosition(Vector3f(1, 5, 0));
    EXPECT_EQ(childBox.GetFixtures()[0], fixture);
    // Moving the child relative to the parent rebuilds it.
    child.FindTransform()->SetLocalPosition(Vector3f(3, 0, 0));
    // Element (0, 3) is the x translation in the body's space: 3, although the child now stands at
    // x = 1 + 3 = 4 in the world.
    EXPECT_NEAR(childBox.GetShapeMatrix().Get(0, 3), 3.0f, 1e-5f);
    // Moving a collider on the ground body rebuilds it in its new place.
    alone.GetGameObject().FindTransform()->SetPosition(Vector3f(-4, 0, 0));
    EXPECT_NEAR(alone.GetFixtures()[0]->GetAABB(0).GetCenter().x, -4.0f, 1e-5f);

    // Without the parent's body, the child's fixtures go to the ground body.
    DestroyObjectWithChecks(&body, true);
    EXPECT_EQ(childBox.GetShapeBody(), GetGroundBody());
    EXPECT_EQ(childBox.GetAttachedRigidbody(true), nullptr);
}

// The collider exists before the body here, so adding the body has to take over a shape that
// already sits on the ground body.
TEST_F(Physics2DTest, ABodyAddedAtRunTimePullsTheCollidersBelowItOntoItself)
{
    GameObject& parent = Make("parent");
    GameObject& child = Make("child", Vector3f(1, 0, 0));
    SetParent(child, parent);
    CircleCollider2D& circle = Add<CircleCollider2D>(child);
    EXPECT_EQ(circle.GetShapeBody(), GetGroundBody());
    Rigidbody2D& body = Add<Rigidbody2D>(parent);
    EXPECT_EQ(circle.GetShapeBody(), body.GetBody());
    dynamic_array<Collider2D*> attached(kMemTempAlloc);
    EXPECT_EQ(body.GetAttachedColliders(attached), 1);
}

TEST_F(Physics2DTest, MaterialsMixAsTheGeometricMeanOfFrictionAndTheLargerBounciness)
{
    struct Case
    {
        // Each row holds both inputs and then the expected mix: sqrt(0.4 * 0.9) = 0.6 and max(0,
        // 0.5) = 0.5, then sqrt(0.2 * 0.8) = 0.4 and max(0.3, 0.1) = 0.3.
        float frictionA, frictionB, friction;
        float bouncinessA, bouncinessB, bounciness;
    } cases[] = {{0.4f, 0.9f, 0.6f, 0, 0.5f, 0.5f}, {0.2f, 0.8f, 0.4f, 0.3f, 0.1f, 0.3f}};
    for (const Case& c : cases)
    {
        BoxCollider2D& ground = StaticBox(Vector3f(0, 0, 0), Vector2f(10, 1), "ground");
        // The box's lower side is at 0.95 - 0.5 = 0.45 and the ground's top at 0.5, so they
        // overlap by 0.05 and touch in the very first step.
        Rigidbody2D& body = BoxBody(Vector3f(0, 0.95f, 0), Vector2f(1, 1), "body");
        ground.SetMaterial(Material(c.frictionA, c.bouncinessA).GetInstanceID());
        auto* box =
            static_cast<BoxCollider2D*>(body.GetGameObject().FindComponentExact(BoxCollider2D::kClassID));
        box->SetMaterial(Material(c.frictionB, c.bouncinessB).GetInstanceID());
        // A fixture keeps its own collider's value; the mixing happens later, when the contact is
        // made.
        EXPECT_EQ(box->GetFixtures()[0]->GetFriction(), c.frictionB) << "written into the fixtures";
        Step(1);
        EXPECT_NEAR(ContactFriction(body.GetBody()), c.friction, 1e-5f);
        b2ContactEdge* edge = body.GetBody()->GetContactList();
        ASSERT_NE(edge, nullptr);
        EXPECT_NEAR(edge->contact->GetRestitution(), c.bounciness, 1e-6f);
        // The next case builds its pair in the same place, so this one has to go first. Clearing
        // the list afterwards keeps it from holding pointers to destroyed objects.
        for (GameObject* gameObject : m_Objects)
            DestroyObjectWithChecks(gameObject, true);
        m_Objects.clear();
    }
    // No material anywhere: 0.4 and 0.
    BoxCollider2D& plain = StaticBox(Vector3f(0, 0, 0), Vector2f(1, 1));
    EXPECT_FLOAT_EQ(plain.GetFixtures()[0]->GetFriction(), 0.4f);
    EXPECT_EQ(plain.GetFixtures()[0]->GetRestitution(), 0.0f);
    // The settings' default material stands in for a missing one.
    m_Settings->SetDefaultMaterial(&Material(0.7f, 0.2f));
    float friction = 0, bounciness = 0;
    plain.GetFrictionAndBounciness(friction, bounciness);
    EXPECT_FLOAT_EQ(friction, 0.7f);
    EXPECT_FLOAT_EQ(bounciness, 0.2f);
}

TEST_F(Physics2DTest, AnOffsetChangeRebuildsOnlyWhenItMovesTheShape)
{
    BoxCollider2D& box = StaticBox(Vector3f(0, 0, 0), Vector2f(1, 1));
    const b2Fixture* first = box.GetFixtures()[0];
    box.SetOffset(Vector2f(0, 0));
    box.SetOffset(Vector2f(1e-6f, 0));
    // Both calls must leave the fixture alone: the first repeats the current offset, the second
    // differs by only 1e-6.
    EXPECT_EQ(box.GetFixtures()[0], first) << "within 1e-5 nothing is rebuilt";
    box.SetOffset(Vector2f(2, 0));
    // The new place is tested rather than the pointer, since Box2D's allocator may give a rebuilt
    // fixture the old address.
    EXPECT_NEAR(box.GetFixtures()[0]->GetAABB(0).GetCenter().x, 2.0f, 1e-5f);
}

TEST_F(Physics2DTest, StoredColliderValuesAreRepaired)
{
    struct Case
    {
        // Density is clamped to 0 and 1e6. One non-finite component resets the whole offset to (0,
        // 0) or the whole size to (1, 1), whereas a finite size that is too small is raised in
        // that component alone: (0, 5) becomes (0.0001, 5). The last row must pass unchanged.
        float density, densityRead;
        Vector2f offset, offsetRead;
        Vector2f size, sizeRead;
    } cases[] = {
        {-3, 0, Vector2f(NAN, 1), Vector2f(0, 0), Vector2f(0, 5), Vector2f(0.0001f, 5)},
        {2e6f, 1e6f, Vector2f(1, INFINITY), Vector2f(0, 0), Vector2f(NAN, 2), Vector2f(1, 1)},
        {2, 2, Vector2f(1, 2), Vector2f(1, 2), Vector2f(3, 4), Vector2f(3, 4)},
    };
    for (const Case& c : cases)
    {
        auto* box = dynamic_object_cast<BoxCollider2D>(CreateObjectOfClass(BoxCollider2D::kClassID));
        box->Reset();
        // As loading leaves them, straight into the fields.
        box->SetDensity(0);
        struct Raw : BoxCollider2D
        {
            void Set(float d, const Vector2f& o) { m_Density = d, m_Offset = o; }
        };
        static_cast<Raw*>(static_cast<BoxCollider2D*>(box))->Set(c.density, c.offset);
        const_cast<Vector2f&>(box->GetSize()) = c.size;
        box->CheckConsistency();
        EXPECT_EQ(box->GetDensity(), c.densityRead);
        EXPECT_EQ(box->GetOffset(), c.offsetRead);
        EXPECT_EQ(box->GetSize(), c.sizeRead);
        DestroyObjectWithChecks(box, true);
    }
}

TEST_F(Physics2DTest, DisablingAColliderRemovesItsFixturesAndEnablingRebuildsThem)
{
    BoxCollider2D& box = StaticBox(Vector3f(0, 0, 0), Vector2f(1, 1));
    box.SetEnabled(false);
    EXPECT_FALSE(box.HasFixtures());
    EXPECT_EQ(box.GetShapeState(), kShapeStateNone);
    box.SetEnabled(true);
    EXPECT_TRUE(box.HasFixtures());
    // Deactivating the game object has to remove the fixtures too, even though the collider itself
    // remains enabled.
    box.GetGameObject().Deactivate(kNormalDeactivate);
    EXPECT_FALSE(box.HasFixtures());
    box.GetGameObject().Activate();
    EXPECT_TRUE(box.HasFixtures());
}

TEST_F(Physics2DTest, MovingABodysObjectCarriesItsShapesAndMovingAChildColliderRebuildsIt)
{
    GameObject& holder = Make("holder");
    CircleCollider2D& own = Add<CircleCollider2D>(holder);
    own.SetOffset(Vector2f(0.5f, 0));
    Rigidbody2D& body = Add<Rigidbody2D>(holder);
    GameObject& child = Make("child", Vector3f(0, 1, 0));
    SetParent(child, holder);
    CircleCollider2D& below = Add<CircleCollider2D>(child);
    ASSERT_EQ(below.GetShapeBody(), body.GetBody());
    const b2Fixture* ownFixture = own.GetFixtures()[0];

    holder.FindTransform()->SetLocalPosition(Vector3f(3, 0, 0));
    EXPECT_EQ(own.GetFixtures()[0], ownFixture) << "a move of the body's object keeps its shapes";
    // The holder's x of 3 plus the collider's own offset of 0.5. No step is needed for the
    // bounding box to follow the body.
    EXPECT_NEAR(own.GetFixtures()[0]->GetAABB(0).GetCenter().x, 3.5f, 1e-5f);
    EXPECT_NEAR(below.GetFixtures()[0]->GetAABB(0).GetCenter().y, 1.0f, 1e-5f);

    child.FindTransform()->SetLocalPosition(Vector3f(0, 2, 0));
    // One fixture, not two: the rebuilt shape replaces the old one.
    ASSERT_EQ(below.GetFixtures().size(), 1u);
    EXPECT_NEAR(below.GetFixtures()[0]->GetAABB(0).GetCenter().x, 3.0f, 1e-5f);
    EXPECT_NEAR(below.GetFixtures()[0]->GetAABB(0).GetCenter().y, 2.0f, 1e-5f)
        << "the child's shape moved in the body";

    // The default radius of 0.5 doubles to 1. The fixture is fetched again below because a pointer
    // taken before the scale may no longer be valid.
    holder.FindTransform()->SetLocalScale(Vector3f(2, 2, 1));
    EXPECT_NEAR(static_cast<const b2CircleShape*>(own.GetFixtures()[0]->GetShape())->m_radius, 1.0f, 1e-5f)
        << "a scale is no move: the shape grows";
}
