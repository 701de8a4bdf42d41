/*
 * Checks when a behaviour belongs to the update managers and in what order a pass calls it. Each
 * behaviour counts its joins and leaves and logs its calls under its label, and the tests compare
 * that log with the expected sequence. Membership needs both the enabled flag and an active game
 * object, and changes made inside a pass follow rules of their own.
 */
#include "SceneTest.h"
#include "StandIns.h"

#include "runtime/scene/AddComponent.h"

namespace
{
// An object that was already inactive stays so, and its behaviour then joins on a later
// activation.
TestBehaviour& AddBehaviour(GameObject& go, const char* label, int32_t order = 0)
{
    // The order must be known when the behaviour joins: add it to an inactive
    // object, set it, then activate.
    bool wasActive = go.IsSelfActive();
    go.SetActive(false);
    EngineString error;
    TestBehaviour* behaviour = static_cast<TestBehaviour*>(
        AddComponentWithRequirements(go, TestBehaviour::kClassID, nullptr, error));
    behaviour->label = label;
    behaviour->executionOrder = order;
    go.SetActive(wasActive);
    return *behaviour;
}
} // namespace

using BehaviourTest = SceneTest;

TEST_F(BehaviourTest, InManagerExactlyWhileEnabledAndActive)
{
    GameObject& go = MakeObject("A");
    TestBehaviour& b = AddBehaviour(go, "b");
    EXPECT_TRUE(b.IsAddedToManager());
    EXPECT_EQ(b.addCount, 1);

    // Either condition failing removes the behaviour once. The counts move only on a real change
    // of membership: one removal here, a second join when the object is active again, and a second
    // removal at the final disable.
    go.SetActive(false);
    EXPECT_EQ(b.removeCount, 1);
    b.SetEnabled(false);
    EXPECT_EQ(b.removeCount, 1) << "disabling on an inactive object removes nothing twice";
    b.SetEnabled(true);
    EXPECT_EQ(b.addCount, 1) << "enabling on an inactive object adds nothing";
    go.SetActive(true);
    EXPECT_EQ(b.addCount, 2);
    b.SetEnabled(false);
    EXPECT_EQ(b.removeCount, 2);
    EXPECT_FALSE(b.updateNode.IsInList());
}

TEST_F(BehaviourTest, LowerExecutionOrderRunsFirst)
{
    // The labels are added out of order on purpose: -1 runs before 0 and 0 before 5, while the two
    // zeros keep the order in which they were added.
    GameObject& go = MakeObject("A");
    AddBehaviour(go, "zero-1", 0);
    AddBehaviour(go, "late", 5);
    AddBehaviour(go, "minus", -1);
    AddBehaviour(go, "zero-2", 0);
    GetBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    EXPECT_EQ(Events(), Strings({"minus update", "zero-1 update", "zero-2 update", "late update",
                                 "minus late", "zero-1 late", "zero-2 late", "late late"}));
}

TEST_F(BehaviourTest, ChangesDuringAPassTakeEffectAsTheyShould)
{
    GameObject& go = MakeObject("A");
    TestBehaviour& first = AddBehaviour(go, "first");
    TestBehaviour& second = AddBehaviour(go, "second");
    TestBehaviour& third = AddBehaviour(go, "third");
    // first disables second (already queued in this pass) and enables third (first run next pass).
    third.SetEnabled(false);
    // The links form a chain, first to second to third, so first can reach third as other->other.
    first.other = &second;
    first.onUpdate = [](TestBehaviour& self)
    {
        self.other->SetEnabled(false);
        self.other->other->SetEnabled(true);
    };
    second.other = &third;
    GetBehaviourManager().Update();
    EXPECT_EQ(Events(), Strings({"first update"}));

    ClearEvents();
    GetBehaviourManager().Update();
    EXPECT_EQ(Events(), Strings({"first update", "third update"}));

    // A behaviour that removes itself during its own call.
    third.onUpdate = [](TestBehaviour& self) { self.SetEnabled(false); };
    ClearEvents();
    // In the first of these passes third runs and disables itself. In the next, first's callback,
    // which is still set, enables third again, but too late for that pass, so only first is
    // logged.
    GetBehaviourManager().Update();
    GetBehaviourManager().Update();
    EXPECT_EQ(Events(), Strings({"first update", "third update", "first update"}));
    GetFixedBehaviourManager().Update();
    EXPECT_EQ(Events().back(), "first fixed");
}

TEST_F(BehaviourTest, EnabledFlagRoundTripsThroughTheRules)
{
    GameObject& go = MakeObject("A");
    TestBehaviour& b = AddBehaviour(go, "b");
    // Deactivation for destruction takes the behaviour out of the manager but leaves its own
    // enabled flag true.
    go.Deactivate(kWillDestroyGameObjectDeactivate);
    EXPECT_FALSE(b.IsAddedToManager());
    EXPECT_TRUE(b.GetEnabled());
    EXPECT_EQ(GetBehaviourManager().CountBehaviours(), 0);
}
