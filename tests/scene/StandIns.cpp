/*
 * Implements the small component classes of the scene tests and the behaviour that records its
 * updates. TestBehaviour joins the update, fixed and late managers together, and its three update
 * methods append to one shared event log, so the log shows the order in which the managers called
 * them.
 */
#include "StandIns.h"

#include "SceneTestSupport.h"
#include "runtime/foundation/object/ClassTable.h"

IMPLEMENT_STAND_IN_CLASS(CanvasStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(CameraStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(AudioSourceStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(BoxCollider2DStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(CircleCollider2DStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(RigidbodyStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(Rigidbody2DStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(SpriteRendererStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(BoxColliderStandIn, nullptr, nullptr, nullptr)
IMPLEMENT_STAND_IN_CLASS(TestBehaviour, nullptr, nullptr, nullptr)

void TestBehaviour::AddToManager()
{
    ++addCount;
    // Each manager gets a node of its own, since a list node can stand in only one list at a time.
    GetBehaviourManager().AddBehaviour(updateNode, executionOrder);
    GetFixedBehaviourManager().AddBehaviour(fixedNode, executionOrder);
    GetLateBehaviourManager().AddBehaviour(lateNode, executionOrder);
}

void TestBehaviour::RemoveFromManager()
{
    ++removeCount;
    updateNode.RemoveFromList();
    fixedNode.RemoveFromList();
    lateNode.RemoveFromList();
}

void TestBehaviour::Update()
{
    Events().push_back(label + " update");
    if (auto hook = onUpdate)
    {
        // Cleared before the call, so a hook runs once, and one that sets onUpdate again leaves
        // its successor in place for the next update.
        onUpdate = nullptr;
        hook(*this);
    }
}

void TestBehaviour::FixedUpdate()
{
    Events().push_back(label + " fixed");
}

void TestBehaviour::LateUpdate()
{
    Events().push_back(label + " late");
}
