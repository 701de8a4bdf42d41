// A sprite's 3-D box collider on the real physics world: built from its
// record's box (centre and half extents, scaled with the sprite), and parked
// far behind everything, empty, when the sprite switches to a record whose
// collider is disabled; the same box comes back with the next boxed record.
#include <gtest/gtest.h>

#include "game/toolkit2d/sprites/px2dSprite.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/physics/Physics.h"
#include "managed/engine/physics/PhysicsComponents.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/game/toolkit2d/SpriteTestSupport.h"
#include "tests/game/toolkit2d/ui/UISceneTest.h"

namespace SpriteCollider3DTests
{
namespace
{
using game::px2dBaseSprite;
using game::px2dSprite;
using game::px2dSpriteColliderKind;
using game::px2dSpritePhysicsKind;
using game::px2dSpriteRecord;
using sprite_tests::MakeCollection;
using sprite_tests::MakeDrawnObject;
using sprite_tests::QuadRecord;
using TavroEngine::Vector3;

class SpriteColliders3D : public ui_tests::UISceneTest
{
protected:
    static px2dSpriteRecord* Boxed(const char* name, Vector3 centre, Vector3 halfExtents)
    {
        px2dSpriteRecord* record = QuadRecord(name, 1, 1);
        record->physicsKind = px2dSpritePhysicsKind::Physics3D;
        record->colliderKind = px2dSpriteColliderKind::Box;
        record->colliderPoints = pravik::Array<Vector3>::New({centre, halfExtents});
        return record;
    }
    static px2dSpriteRecord* Unboxed(const char* name)
    {
        px2dSpriteRecord* record = QuadRecord(name, 1, 1);
        record->physicsKind = px2dSpritePhysicsKind::Physics3D;
        record->colliderKind = px2dSpriteColliderKind::Disabled;
        return record;
    }
    // The engine's own collider behind the managed one.
    static ::BoxCollider* Native(TavroEngine::BoxCollider* box)
    {
        return static_cast<::BoxCollider*>(
            ScriptingObjectGetCachedPtr(reinterpret_cast<ScriptingObjectPtr>(box)));
    }
    // Whether a ray straight down the z axis through (x, y) hits anything.
    static bool HitAt(float x, float y)
    {
        return TavroEngine::Physics::Raycast(Vector3(x, y, -50), Vector3(0, 0, 1), 100.0f);
    }
    static void ExpectNear(Vector3 actual, Vector3 expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
    }
};

TEST_F(SpriteColliders3D, ABoxedRecordBuildsItsScaledBoxAndADisabledOneParksIt)
{
    px2dSpriteRecord* boxed = Boxed("boxed", Vector3(0.5f, 0.25f, 0), Vector3(0.5f, 0.25f, 0.1f));
    px2dSpriteRecord* other = Boxed("other", Vector3(-1, 0, 0), Vector3(0.25f, 0.25f, 0.1f));
    px2dSpriteRecord* off = Unboxed("off");
    TavroEngine::GameObject* holder = MakeDrawnObject("sprite");
    holder->get_transform()->set_position(Vector3(4, 2, 0));
    px2dSprite* sprite =
        px2dBaseSprite::AttachSprite<px2dSprite>(holder, MakeCollection({boxed, other, off}), 0);
    sprite->SetScale(Vector3(2, 1, 1));
    Frame();

    auto* box = holder->GetComponent<TavroEngine::BoxCollider>();
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(box)) << "a boxed 3-D record adds a box collider";
    ::BoxCollider* native = Native(box);
    ASSERT_NE(native, nullptr);
    // Centre and whole size, each scaled by the sprite's (2, 1, 1).
    ExpectNear(box->get_center(), Vector3(1, 0.25f, 0), "centre");
    ExpectNear(box->get_size(), Vector3(2, 0.5f, 0.2f), "size");
    ExpectNear(Vector3(native->GetCenter().x, native->GetCenter().y, native->GetCenter().z),
               Vector3(1, 0.25f, 0), "the engine collider's centre");
    // In the world the box covers x 4 .. 6, y 2 .. 2.5.
    EXPECT_TRUE(HitAt(5.5f, 2.2f));
    EXPECT_FALSE(HitAt(3.5f, 2.2f));

    sprite->SetSpriteIndex(2);
    Frame();
    EXPECT_EQ(holder->GetComponent<TavroEngine::BoxCollider>(), box) << "parked, not removed";
    ExpectNear(box->get_center(), Vector3(0, 0, -100000), "parked centre");
    ExpectNear(box->get_size(), Vector3(0, 0, 0), "parked size");
    EXPECT_FALSE(HitAt(5.5f, 2.2f)) << "a disabled record's box is off";
    EXPECT_FALSE(HitAt(4, 2));

    sprite->SetSpriteIndex(1);
    Frame();
    EXPECT_EQ(holder->GetComponent<TavroEngine::BoxCollider>(), box) << "the parked box is found again";
    ExpectNear(box->get_center(), Vector3(-2, 0, 0), "centre");
    ExpectNear(box->get_size(), Vector3(1, 0.5f, 0.2f), "size");
    EXPECT_TRUE(HitAt(2.2f, 2.1f)) << "the box now covers x 1.5 .. 2.5";
    EXPECT_FALSE(HitAt(5.5f, 2.2f));
}

} // namespace
} // namespace SpriteCollider3DTests
