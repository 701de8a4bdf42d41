#pragma once

#include <gtest/gtest.h>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/CapsuleCollider.h"
#include "runtime/physics/PhysXRaycast.h"
#include "runtime/physics/PhysicsKitGlue.h"
#include "runtime/physics/PhysicsManager.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/SphereCollider.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"

// A physics manager in its slot and helpers that build game objects with
// colliders and bodies; every game object is destroyed afterwards.
class PhysicsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetPhysicsScene(), nullptr) << "the kit starts with the classes";
        m_Manager = dynamic_object_cast<PhysicsManager>(CreateObjectOfClass(PhysicsManager::kClassID));
        ASSERT_NE(m_Manager, nullptr);
        SetManagerPtrInTable(kManagerPhysicsManager, m_Manager);
        // As a load awakes it: the scene takes this manager's gravity and
        // default material, whatever a test before left there.
        m_Manager->OnLoaded(0);
        GetPhysicsScene()->SetSimulationEventCallback(m_Manager);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            if (FindLiveObjectByInstanceID(gameObject->GetInstanceID()) != nullptr)
                DestroyObjectWithChecks(gameObject, true);
        m_Objects.clear();
        SetManagerPtrInTable(kManagerPhysicsManager, nullptr);
        DestroyObjectWithChecks(m_Manager, true);
        EXPECT_EQ(GetPhysicsScene()->GetNbActors(physkit::Scene::kStaticActors | physkit::Scene::kDynamicActors), 0u);
    }

    GameObject& Make(const char* name, const Vector3f& position)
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
    BoxCollider& StaticBox(const Vector3f& position, const Vector3f& size)
    {
        BoxCollider& box = Add<BoxCollider>(Make("static", position));
        box.SetSize(size);
        return box;
    }
    void Step(int count = 1, float dt = 0.02f)
    {
        for (int i = 0; i < count; ++i)
            m_Manager->Simulate(dt);
    }

    PhysicsManager* m_Manager = nullptr;
    std::vector<GameObject*> m_Objects;
};
