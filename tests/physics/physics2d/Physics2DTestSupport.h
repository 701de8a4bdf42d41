#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/physics/BoxCollider2D.h"
#include "runtime/physics/CircleCollider2D.h"
#include "runtime/physics/EdgeCollider2D.h"
#include "runtime/physics/Physics2DContacts.h"
#include "runtime/physics/Physics2DManager.h"
#include "runtime/physics/Physics2DSettings.h"
#include "runtime/physics/Physics2DWorld.h"
#include "runtime/physics/PhysicsMaterial2D.h"
#include "runtime/physics/PolygonCollider2D.h"
#include "runtime/physics/Rigidbody2D.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"

// One 2-D message as a game object's transform heard it.
struct Recorded2DMessage
{
    std::string receiver; // the game object's name
    std::string message;
    Collider2D* other = nullptr; // a trigger message's argument
    Contact2DRecord collision;   // a collision message's record as delivered
    bool receiverIsA = false;
};

// The recorder puts handlers of every 2-D collision and trigger message on the
// Transform class, so that every game object hears its messages; it must come
// before the scene's start-up in the program's library list.
EngineLibraryStartUp Physics2DMessageRecorderStartUp();
std::vector<Recorded2DMessage>& Recorded2DMessages();
// Called from inside each recorded delivery, when set.
using Recorded2DMessageHook = void (*)(const Recorded2DMessage& message, GameObject& receiver);
void SetRecorded2DMessageHook(Recorded2DMessageHook hook);

// A fresh 2-D settings record in its slot, helpers that build game objects
// with colliders and bodies, and every game object destroyed afterwards; the
// world is then as empty as it was.
class Physics2DTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetBox2DWorld(), nullptr) << "the world comes with the settings' class";
        ASSERT_NE(FindPhysics2DManager(), nullptr);
        m_Settings = dynamic_object_cast<Physics2DSettings>(CreateObjectOfClass(Physics2DSettings::kClassID));
        ASSERT_NE(m_Settings, nullptr);
        m_Settings->Reset();
        SetManagerPtrInTable(kManagerPhysics2DSettings, m_Settings);
        m_Settings->OnLoaded(0);
        Recorded2DMessages().clear();
        SetRecorded2DMessageHook(nullptr);
    }
    void TearDown() override
    {
        SetRecorded2DMessageHook(nullptr);
        for (Object* object : m_Assets)
            DestroyObjectWithChecks(object, true);
        m_Assets.clear();
        for (GameObject* gameObject : m_Objects)
            if (FindLiveObjectByInstanceID(gameObject->GetInstanceID()) != nullptr)
                DestroyObjectWithChecks(gameObject, true);
        m_Objects.clear();
        SetManagerPtrInTable(kManagerPhysics2DSettings, nullptr);
        DestroyObjectWithChecks(m_Settings, true);
        b2World* world = GetBox2DWorld();
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->GetBodyCount(), 1) << "only the ground body is left";
        EXPECT_EQ(GetGroundBody()->GetFixtureList(), nullptr);
        EXPECT_EQ(world->GetJointCount(), 0);
        EXPECT_EQ(GetCollisionListener2D()->GetPairCount(), 0u);
    }

    GameObject& Make(const char* name, const Vector3f& position = Vector3f::zero)
    {
        GameObject* gameObject = CreateGameObject(name, "Transform", nullptr);
        gameObject->FindTransform()->SetPosition(position);
        m_Objects.push_back(gameObject);
        return *gameObject;
    }
    template <class T> T& Add(GameObject& gameObject)
    {
        EngineString error;
        Component* component = AddComponentWithRequirements(gameObject, T::kClassID, nullptr, error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<T*>(component);
    }
    BoxCollider2D& Box(GameObject& gameObject, const Vector2f& size)
    {
        BoxCollider2D& box = Add<BoxCollider2D>(gameObject);
        box.SetSize(size);
        return box;
    }
    // A static box of the size at the position.
    BoxCollider2D& StaticBox(const Vector3f& position, const Vector2f& size, const char* name = "static")
    {
        return Box(Make(name, position), size);
    }
    // A dynamic body with a box collider.
    Rigidbody2D& BoxBody(const Vector3f& position, const Vector2f& size, const char* name = "body")
    {
        GameObject& gameObject = Make(name, position);
        Box(gameObject, size);
        return Add<Rigidbody2D>(gameObject);
    }
    PhysicsMaterial2D& Material(float friction, float bounciness)
    {
        auto* material =
            dynamic_object_cast<PhysicsMaterial2D>(CreateObjectOfClass(PhysicsMaterial2D::kClassID));
        material->Reset();
        material->SetValues(friction, bounciness);
        m_Assets.push_back(material);
        return *material;
    }
    void SetParent(GameObject& child, GameObject& parent)
    {
        child.FindTransform()->SetParent(parent.FindTransform());
    }
    Vector3f PositionOf(GameObject& gameObject) { return gameObject.FindTransform()->GetPosition(); }
    void Step(int count = 1, float dt = 0.02f)
    {
        for (int i = 0; i < count; ++i)
            FindPhysics2DManager()->Simulate(dt);
    }
    // The messages a game object heard, in order.
    static std::vector<std::string> Heard(const char* receiver)
    {
        std::vector<std::string> names;
        for (const Recorded2DMessage& message : Recorded2DMessages())
            if (message.receiver == receiver)
                names.push_back(message.message);
        return names;
    }

    Physics2DSettings* m_Settings = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Object*> m_Assets;
};
