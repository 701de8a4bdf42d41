/*
 * Calls the natives of the managed behaviour classes the way managed code reaches them, as plain
 * function pointers looked up by signature text. Most tests build a game object with a script
 * behaviour on it, pass that behaviour's managed instance as the receiver, and then compare three
 * things: the returned value, the managed events recorded on the way, and the exception text that
 * Raised() gives back. The event list carries over from step to step, so it is cleared just before
 * a step whose events are to be compared exactly. The last test only looks signatures up and calls
 * nothing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pravik/Exception.h"
#include "platform/pravik/String.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/Coroutine.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/bindings/BindingCalls.h"
#include "tests/scripting/BehaviourTestSupport.h"

namespace BehaviourBindingsTests
{
namespace
{
using Events = std::vector<std::string>;

class BehaviourBindings : public BehaviourTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the next line already dereferences m_Driver, which
        // this class neither declares nor creates.
        BehaviourTest::SetUp();
        m_Driver->notePhases = false;
    }
};

// Booleans cross this boundary as int32_t in both directions, so results are compared with 1 and 0
// instead of true and false.
TEST_F(BehaviourBindings, EnabledFlagsGoThroughTheBehaviour)
{
    using Get = int32_t (*)(ScriptingObjectPtr);
    using Set = void (*)(ScriptingObjectPtr, int32_t);
    auto getEnabled = Resolve<Get>("TavroEngine.Behaviour::get_enabled()");
    auto setEnabled = Resolve<Set>("TavroEngine.Behaviour::set_enabled(System.Boolean)");
    auto activeAndEnabled = Resolve<Get>("TavroEngine.Behaviour::get_isActiveAndEnabled()");

    GameObject& hero = MakeGameObject("hero");
    PravikBehaviour* walker = Add<game::Walker>(hero);
    ScriptingObjectPtr self = walker->GetInstance();
    EXPECT_EQ(getEnabled(self), 1);
    EXPECT_EQ(activeAndEnabled(self), 1);
    // Drops the events of creating the behaviour, so that the lists below hold only what
    // setEnabled causes.
    ManagedEvents().clear();
    // The low byte of 0x100 is zero, so a binding that cut the argument to eight bits would read
    // false and raise OnDisable. The empty event list also shows that enabling an enabled
    // behaviour does nothing.
    setEnabled(self, 0x100); // any non-zero is true
    EXPECT_TRUE(ManagedEvents().empty());
    setEnabled(self, 0);
    EXPECT_EQ(EventsOf("hero"), (Events{"OnDisable"}));
    EXPECT_EQ(getEnabled(self), 0);
    EXPECT_EQ(activeAndEnabled(self), 0);
    // Switches the behaviour on again from the native side and then deactivates its game object.
    // The behaviour's own flag stays 1 while the combined answer falls to 0, which tells the two
    // getters apart.
    walker->SetEnabled(true);
    hero.Deactivate(kNormalDeactivate);
    EXPECT_EQ(getEnabled(self), 1);
    EXPECT_EQ(activeAndEnabled(self), 0);

    EXPECT_EQ(Raised([&] { getEnabled(nullptr); }), "NullReferenceException: ");
}

TEST_F(BehaviourBindings, InvokesAndRoutinesForwardToTheScriptBehaviour)
{
    using Invoke = void (*)(ScriptingObjectPtr, ScriptingStringPtr, float);
    using IsInvoking = int32_t (*)(ScriptingObjectPtr, ScriptingStringPtr);
    using Start = ScriptingObjectPtr (*)(ScriptingObjectPtr, ScriptingStringPtr, ScriptingObjectPtr);
    using StopAll = void (*)(ScriptingObjectPtr);
    auto invoke = Resolve<Invoke>("TavroEngine.PravikBehaviour::Invoke(System.String,System.Single)");
    auto isInvoking = Resolve<IsInvoking>("TavroEngine.PravikBehaviour::IsInvoking(System.String)");
    auto start = Resolve<Start>("TavroEngine.PravikBehaviour::StartCoroutine(System.String,System.Object)");
    auto stopAll = Resolve<StopAll>("TavroEngine.PravikBehaviour::StopAllCoroutines()");

    GameObject& runner = MakeGameObject("runner");
    PravikBehaviour* waiter = Add<game::Waiter>(runner);
    ScriptingObjectPtr self = waiter->GetInstance();
    // Lets the behaviour get through its own first frames, so that their events fall before the
    // clear and not into the comparison after StartCoroutine.
    m_Driver->RunFrames(3);
    invoke(self, Text("Quick"), 10.0f);
    // No frame runs between the Invoke and this query, so the delayed call is still pending.
    EXPECT_EQ(isInvoking(self, Text("Quick")), 1);
    ManagedEvents().clear();
    ScriptingObjectPtr managed = start(self, Text("Inner"), nullptr);
    ASSERT_NE(managed, nullptr);
    // The event is there although no frame has run since the start: the routine's first stretch
    // runs inside the StartCoroutine call itself.
    EXPECT_EQ(EventsOf("runner"), (Events{"nested 1"}));
    stopAll(self);
    EXPECT_TRUE(waiter->GetCoroutines().empty());
    using Release = void (*)(ScriptingObjectPtr);
    // Stopping empties the behaviour's list, but the test still holds the managed coroutine
    // object, so it is given up through its own native.
    Resolve<Release>("TavroEngine.Coroutine::ReleaseCoroutine()")(managed);
}

// The messages show which check fired: a null argument gives "(null)", a null receiver gives an
// empty message, and a receiver of the wrong class gives an ArgumentException.
TEST_F(BehaviourBindings, RoutineArgumentsAreCheckedFirstThenTheReceiverThenItsClass)
{
    using StartAuto = ScriptingObjectPtr (*)(ScriptingObjectPtr, ScriptingObjectPtr);
    using StopAuto = void (*)(ScriptingObjectPtr, ScriptingObjectPtr);
    using StopByName = void (*)(ScriptingObjectPtr, ScriptingStringPtr);
    auto startAuto = Resolve<StartAuto>(
        "TavroEngine.PravikBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)");
    auto stopEnumerator = Resolve<StopAuto>(
        "TavroEngine.PravikBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)");
    auto stopRecord =
        Resolve<StopAuto>("TavroEngine.PravikBehaviour::StopCoroutine_Auto(TavroEngine.Coroutine)");
    auto stopByName = Resolve<StopByName>("TavroEngine.PravikBehaviour::StopCoroutine(System.String)");

    GameObject& runner = MakeGameObject("runner");
    PravikBehaviour* waiter = Add<game::Waiter>(runner);
    ScriptingObjectPtr self = waiter->GetInstance();
    ScriptingObjectPtr routine = FromPravik(pravik::New<pravik::RoutineObject>());

    // Both are null here, and the "(null)" message proves that the argument is looked at before
    // the receiver.
    EXPECT_EQ(Raised([&] { startAuto(nullptr, nullptr); }), "NullReferenceException: (null)");
    EXPECT_EQ(Raised([&] { startAuto(nullptr, routine); }), "NullReferenceException: ");
    EXPECT_EQ(Raised([&] { stopEnumerator(self, nullptr); }), "NullReferenceException: (null)");
    // The managed object itself is not null, but nothing native has been tied to it, and the
    // binding treats that like a null argument.
    ScriptingObjectPtr emptyCoroutine = ScriptingNewObject(Class<TavroEngine::Coroutine>());
    EXPECT_EQ(Raised([&] { stopRecord(self, emptyCoroutine); }), "NullReferenceException: (null)");

    // A managed object tied to a native object that is no script behaviour.
    ScriptingObjectPtr transform = ScriptingWrapperForObject(runner.FindTransform());
    // A null wrapper would raise the receiver's NullReferenceException below and never reach the
    // class check.
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(Raised([&] { startAuto(transform, routine); }),
              "ArgumentException: Coroutines can only be started from a PravikBehaviour");
    EXPECT_EQ(Raised([&] { stopEnumerator(transform, routine); }),
              "ArgumentException: Coroutines can only be stopped on a PravikBehaviour");
    // Stopping by name makes no such test (and finds nothing to stop).
    EXPECT_EQ(Raised([&] { stopByName(self, Text("Steps")); }), "");
}

TEST_F(BehaviourBindings, EveryBindingOfTheseClassesIsRegisteredUnderItsManagedName)
{
    const char* const signatures[] = {
        "TavroEngine.PravikBehaviour::Internal_CancelInvokeAll()",
        "TavroEngine.PravikBehaviour::Internal_IsInvokingAll()",
        "TavroEngine.PravikBehaviour::InvokeRepeating(System.String,System.Single,System.Single)",
        "TavroEngine.PravikBehaviour::CancelInvoke(System.String)",
        "TavroEngine.PravikBehaviour::get_useGUILayout()",
        "TavroEngine.PravikBehaviour::set_useGUILayout(System.Boolean)",
        "TavroEngine.ScriptableObject::Internal_CreateScriptableObject(TavroEngine.ScriptableObject)",
        "TavroEngine.ScriptableObject::CreateInstance(System.String)",
        "TavroEngine.ScriptableObject::CreateInstanceFromType(System.Type)",
    };
    // Expectations that don't stop the test let one run report every missing signature, each named
    // by the streamed text.
    for (const char* signature : signatures)
        EXPECT_NE(pravik_resolve_internal_call(signature), nullptr) << signature;
}

} // namespace
} // namespace BehaviourBindingsTests
