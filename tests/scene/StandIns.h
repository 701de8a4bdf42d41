/*
 * Declares small component classes under fixed class IDs, so that scene code can create, find and
 * require components by ID without the subsystems behind them. Those built by the macro add no
 * behaviour of their own, while TestBehaviour joins the real update managers and records what they
 * do with it.
 */
#pragma once

#include <string>

#include "runtime/scene/Behaviour.h"
#include "runtime/scene/BehaviourManager.h"
#include "runtime/scene/Component.h"

// Behaviours whose managers are other subsystems' lists: nothing to join here.
class PassiveBehaviour : public Behaviour
{
public:
    using Behaviour::Behaviour;
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// Base needs a constructor that takes the label and the mode. The ID must be the number other code
// asks for, as the scripted tests expect 82 for a required AudioSource.
#define SCENE_STAND_IN(Name, Base, ID)                                                                       \
    class Name : public Base                                                                                 \
    {                                                                                                        \
        DECLARE_OBJECT_CLASS(Name, Base, ID)                                                                 \
    public:                                                                                                  \
        Name(MemLabelId label, ObjectCreationMode mode) : Base(label, mode) {}                               \
    };

SCENE_STAND_IN(CanvasStandIn, PassiveBehaviour, 223)
SCENE_STAND_IN(CameraStandIn, PassiveBehaviour, 20)
SCENE_STAND_IN(AudioSourceStandIn, PassiveBehaviour, 82)
SCENE_STAND_IN(BoxCollider2DStandIn, PassiveBehaviour, 61)
SCENE_STAND_IN(CircleCollider2DStandIn, PassiveBehaviour, 58)
SCENE_STAND_IN(RigidbodyStandIn, Component, 54)
SCENE_STAND_IN(Rigidbody2DStandIn, Component, 50)
SCENE_STAND_IN(SpriteRendererStandIn, Component, 212)
SCENE_STAND_IN(BoxColliderStandIn, Component, 65)

// A behaviour in all three update managers under its execution order; it
// writes "<label> update|fixed|late" to the event log (takes NetworkView's ID).
class TestBehaviour : public Behaviour
{
    DECLARE_OBJECT_CLASS(TestBehaviour, Behaviour, 148)
public:
    // Every node is given its owner here, so a manager's list can lead back to the behaviour.
    TestBehaviour(MemLabelId label, ObjectCreationMode mode)
        : Behaviour(label, mode), updateNode(this), fixedNode(this), lateNode(this)
    {
    }
    void AddToManager() override;
    void RemoveFromManager() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;

    std::string label;
    int32_t executionOrder = 0;
    // Both counters count calls, not memberships, so joining twice without leaving shows as 2.
    int addCount = 0;
    int removeCount = 0;
    // Runs inside Update.
    void (*onUpdate)(TestBehaviour&) = nullptr;
    // A hook is a plain function pointer and cannot capture anything, so it can reach a second
    // behaviour through this pointer. It is not owned.
    TestBehaviour* other = nullptr;
    BehaviourListNode updateNode;
    BehaviourListNode fixedNode;
    BehaviourListNode lateNode;
};
