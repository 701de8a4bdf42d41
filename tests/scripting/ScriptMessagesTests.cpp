/*
 * Sends messages by name to script methods and queues calls by name for later, then checks who
 * received them. The handlers append to one shared list of managed events, with entries such as
 * "target:Ping"; ManagedEvents gives the whole list, EventsOf one object's part without the
 * prefix. A test therefore builds its objects and adds its scripts first, clears the list, sends,
 * and then compares what arrived and in which order. Logged errors are captured apart, in m_Log.
 * Coroutines and delayed calls go on only when m_Driver runs frames.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/pravik/Boxing.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/String.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/ScriptingMessages.h"
#include "tests/scripting/BehaviourTestSupport.h"

namespace ScriptMessagesTests
{
namespace
{
using Events = std::vector<std::string>;

// Boxes and strings both come in through their base type here, so either one leaves as the plain
// object pointer that the send functions take.
ScriptingObjectPtr Managed(pravik::Object* object)
{
    return FromPravik(object);
}

class ScriptMessages : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        // Whole event lists are compared after frames have run, so further entries from the driver
        // would break the exact matches.
        m_Driver->notePhases = false;
    }
};

// One send and what the object should hear of it. An empty list means that the handler is not
// reached natively and the managed helper is asked instead.
struct SendRow
{
    const char* method;
    // A function rather than an object, so the argument is made only when its row is sent and no
    // managed object waits in the table while earlier rows run.
    ScriptingObjectPtr (*argument)();
    Events received;
};

TEST_F(ScriptMessages, ArgumentsAreConvertedToTheParameter)
{
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. Values outside the integer
    // range stop at its ends, as 1e20 does at 2147483647, and NaN becomes 0. A string is not
    // parsed, so "5" does not reach Hit, and a boxed number is not turned into text.
    const SendRow rows[] = {
        {"Ping", [] { return ScriptingObjectPtr(); }, {"Ping"}},
        {"Ping", [] { return Managed(pravik::Box(int32_t(3))); }, {"Ping"}}, // the argument is dropped
        {"Hit", [] { return Managed(pravik::Box(int32_t(5))); }, {"Hit 5"}},
        {"Hit", [] { return Managed(pravik::Box(2.9f)); }, {"Hit 2"}},
        {"Hit", [] { return Managed(pravik::Box(-2.9)); }, {"Hit -2"}},
        {"Hit", [] { return Managed(pravik::Box(std::numeric_limits<float>::quiet_NaN())); }, {"Hit 0"}},
        {"Hit", [] { return Managed(pravik::Box(1e20f)); }, {"Hit 2147483647"}},
        {"Hit", [] { return Managed(pravik::Box(-1e20)); }, {"Hit -2147483648"}},
        {"Scale", [] { return Managed(pravik::Box(int32_t(2))); }, {"Scale 2.000000"}},
        {"Scale", [] { return Managed(pravik::Box(0.5)); }, {"Scale 0.500000"}},
        {"Flag", [] { return Managed(pravik::Box(true)); }, {"Flag true"}},
        {"Text", [] { return Managed(System::String::New("hi")); }, {"Text hi"}},
        {"Any", [] { return Managed(pravik::Box(int32_t(1))); }, {"Any Int32"}},
        // No native conversion: the managed helper takes over.
        {"Hit", [] { return Managed(System::String::New("5")); }, {}},
        {"Text", [] { return Managed(pravik::Box(int32_t(1))); }, {}},
    };
    GameObject& target = MakeGameObject("target");
    Add<game::Listener>(target);
    for (const SendRow& row : rows)
    {
        // Events pile up across sends, so each row needs an empty list.
        ManagedEvents().clear();
        // True means that a method of that name was found; it holds as well for the rows whose
        // argument cannot be converted.
        EXPECT_TRUE(SendMessageToGameObject(target, row.method, row.argument(), 0)) << row.method;
        EXPECT_EQ(EventsOf("target"), row.received) << row.method;
        // The helper's note carries no object name, so EventsOf misses it and the whole list is
        // checked. That also shows the helper was called just once.
        if (row.received.empty())
        {
            EXPECT_EQ(ManagedEvents(), (Events{std::string("InvokeMember ") + row.method}));
        }
    }
}

TEST_F(ScriptMessages, AMissingArgumentIsReportedAndNothingIsCalled)
{
    GameObject& target = MakeGameObject("target");
    PravikBehaviour* listener = Add<game::Listener>(target);
    m_Log.Clear();
    // A missing argument is not replaced by a zero. The send still returns true, because Hit
    // exists even though it was not called.
    EXPECT_TRUE(SendMessageToGameObject(target, "Hit", nullptr, 0));
    EXPECT_TRUE(EventsOf("target").empty());
    ASSERT_EQ(m_Log.Count(), 1u);
    ReportCapture::Report report = m_Log.Reports()[0];
    // The managed stack trace follows the text.
    EXPECT_EQ(
        report.message.rfind("Failed to call function Hit of class Listener\nCalling function Hit with no "
                             "parameters but the function requires 1.\n",
                             0),
        0u)
        << report.message;
    // The report points to the script component, not to the game object it sits on.
    EXPECT_EQ(report.instanceID, listener->GetInstanceID());
    EXPECT_EQ(report.mode, uint32_t(kLogModeError));
}

TEST_F(ScriptMessages, SendsReachEveryScriptThatHasTheMethodAndNoOneElse)
{
    GameObject& target = MakeGameObject("target");
    Add<game::Listener>(target);
    Add<game::Walker>(target);
    Add<game::Rival>(target);
    ManagedEvents().clear();
    EXPECT_TRUE(SendMessageToGameObject(target, "Ping", nullptr, 0));
    // Walker, added between the two, has no Ping and is passed over. The others answer in the
    // order they were added.
    EXPECT_EQ(EventsOf("target"), (Events{"Ping", "Rival Ping"}));
    // With no taker the send returns false, unlike a send whose handler was found but could not be
    // called.
    EXPECT_FALSE(SendMessageToGameObject(target, "NobodyHasThis", nullptr, 1)); // dropped silently
    EXPECT_EQ(m_Log.CountContaining("NobodyHasThis"), 0);
}

TEST_F(ScriptMessages, AnExceptionInAHandlerIsLoggedAndTheSendGoesOn)
{
    GameObject& target = MakeGameObject("target");
    Add<game::Listener>(target);
    // The same script twice: if the first exception ended the send, the second Fail would be
    // missing from both the events and the log.
    Add<game::Listener>(target);
    ManagedEvents().clear();
    EXPECT_TRUE(SendMessageToGameObject(target, "Fail", nullptr, 0));
    EXPECT_EQ(EventsOf("target"), (Events{"Fail", "Fail"}));
    EXPECT_EQ(m_Log.CountContaining("handler failed"), 2);
}

TEST_F(ScriptMessages, InactiveGameObjectsHearNothingWhileBroadcastsReachActiveChildren)
{
    GameObject& parent = MakeGameObject("parent");
    GameObject& child = MakeGameObject("child");
    GameObject& hidden = MakeGameObject("hidden");
    GameObject& grandchild = MakeGameObject("grandchild");
    SetParent(child, parent);
    SetParent(hidden, parent);
    SetParent(grandchild, child);
    for (GameObject* object : {&parent, &child, &hidden, &grandchild})
        Add<game::Listener>(*object);
    // Deactivated before the list is cleared, so that nothing noted on the way is mistaken for a
    // received message.
    hidden.Deactivate(kNormalDeactivate);
    ManagedEvents().clear();

    // An inactive target counts as having no receiver, even though its script has a Ping.
    EXPECT_FALSE(SendMessageToGameObject(hidden, "Ping", nullptr, 0));
    EXPECT_TRUE(BroadcastMessageToGameObject(parent, "Ping", nullptr, 0));
    // An object hears the broadcast before its children do; hidden is skipped although it lies
    // directly below the parent.
    EXPECT_EQ(ManagedEvents(), (Events{"parent:Ping", "child:Ping", "grandchild:Ping"}));

    ManagedEvents().clear();
    // Going upwards starts with the object itself and then visits one parent after another, so
    // siblings such as hidden are not involved.
    EXPECT_TRUE(SendMessageUpwardsFromGameObject(grandchild, "Ping", nullptr, 0));
    EXPECT_EQ(ManagedEvents(), (Events{"grandchild:Ping", "child:Ping", "parent:Ping"}));
}

// A broadcast with nothing to call on an object and no child below it ends
// there; one that has only a child to go on to still reaches the scripts
// below, and a script added later hears the next broadcast.
TEST_F(ScriptMessages, ABroadcastGoesThroughObjectsWithoutScriptsToTheScriptsBelow)
{
    GameObject& bare = MakeGameObject("bare");
    GameObject& top = MakeGameObject("top");
    GameObject& middle = MakeGameObject("middle");
    GameObject& bottom = MakeGameObject("bottom");
    SetParent(middle, top);
    SetParent(bottom, middle);
    Add<game::Listener>(bottom);
    ManagedEvents().clear();

    EXPECT_FALSE(BroadcastMessageToGameObject(bare, "Ping", nullptr, 0));
    EXPECT_TRUE(BroadcastMessageToGameObject(top, "Ping", nullptr, 0));
    // Having children to visit is not enough for true; some script on the way must have the
    // method.
    EXPECT_FALSE(BroadcastMessageToGameObject(top, "NobodyHasThis", nullptr, 0));
    // Of the three broadcasts only the second found a Ping.
    EXPECT_EQ(ManagedEvents(), (Events{"bottom:Ping"}));

    Add<game::Listener>(bare);
    ManagedEvents().clear();
    EXPECT_TRUE(BroadcastMessageToGameObject(bare, "Ping", nullptr, 0));
    EXPECT_EQ(ManagedEvents(), (Events{"bare:Ping"}));
}

TEST_F(ScriptMessages, AHandlerThatDestroysItsGameObjectEndsTheSend)
{
    GameObject& target = MakeGameObject("target");
    Add<game::Listener>(target);
    Add<game::Listener>(target);
    // The handler calls this hook with its own script, so the object goes away while the send is
    // still walking through its components.
    game::Listener::DestroyerHook() = [](game::Listener* listener)
    { DestroyGameObject(*game::NativeOf(listener)->GetGameObjectPtr()); };
    // Read beforehand, because the reference to target is no longer usable once the handler has
    // run.
    int32_t id = target.GetInstanceID();
    ManagedEvents().clear();
    EXPECT_TRUE(SendMessageToGameObject(target, "Destroyer", nullptr, 0));
    // One event for two listeners: the second script went with the object before its turn came.
    // The send still returns true for the handler that ran.
    EXPECT_EQ(ManagedEvents(), (Events{"target:Destroyer"}));
    EXPECT_EQ(FindLiveObjectByInstanceID(id), nullptr);
}

TEST_F(ScriptMessages, ABroadcastSkipsAChildThatAHandlerDestroyed)
{
    GameObject& parent = MakeGameObject("parent");
    GameObject& first = MakeGameObject("first");
    GameObject& second = MakeGameObject("second");
    SetParent(first, parent);
    SetParent(second, parent);
    for (GameObject* object : {&parent, &first, &second})
        Add<game::Listener>(*object);
    // The hook keeps the ID and not a pointer: looked up again, a destroyed object gives null
    // instead of a dangling address.
    int32_t secondID = second.GetInstanceID();
    game::Listener::DestroyerHook() = [secondID](game::Listener* listener)
    {
        // The hook runs for the parent too, so the name check limits the destruction to the
        // handler on first. At that point the parent has been served and second is still to come.
        if (std::string(game::NativeOf(listener)->GetName()) == "first")
            if (auto* victim = dynamic_object_cast<GameObject>(FindLiveObjectByInstanceID(secondID)))
                DestroyGameObject(*victim);
    };
    ManagedEvents().clear();
    EXPECT_TRUE(BroadcastMessageToGameObject(parent, "Destroyer", nullptr, 0));
    EXPECT_EQ(ManagedEvents(), (Events{"parent:Destroyer", "first:Destroyer"}));
}

TEST_F(ScriptMessages, AMessageMethodThatReturnsARoutineRunsAsACoroutine)
{
    GameObject& target = MakeGameObject("target");
    PravikBehaviour* listener = Add<game::Listener>(target);
    ManagedEvents().clear();
    EXPECT_TRUE(SendMessageToGameObject(target, "Tick", nullptr, 0));
    // The routine's first step runs within the send itself, so its event is there before any
    // frame.
    EXPECT_EQ(EventsOf("target"), (Events{"ticked"}));
    // The unfinished rest stays with the behaviour that owns the method, and the next frame
    // resumes it.
    EXPECT_FALSE(listener->GetCoroutines().empty());
    m_Driver->RunFrame();
    EXPECT_EQ(EventsOf("target"), (Events{"ticked", "ticked again"}));
}

TEST_F(ScriptMessages, CallsByNameTakeParameterlessMethodsStaticOnesIncluded)
{
    GameObject& target = MakeGameObject("target");
    PravikBehaviour* listener = Add<game::Listener>(target);
    ManagedEvents().clear();
    EXPECT_TRUE(listener->CallMethodByName("Count"));
    EXPECT_TRUE(listener->CallMethodByName("StaticCount"));
    EXPECT_FALSE(listener->CallMethodByName("Takes")); // has a parameter
    EXPECT_FALSE(listener->CallMethodByName("Nothing"));
    // The static method has no object to name, so its event has no prefix; the whole list is
    // compared because EventsOf would miss it.
    EXPECT_EQ(ManagedEvents(), (Events{"target:Count", "static count"}));
}

class Invokes : public ScriptMessages
{
};

TEST_F(Invokes, AnInvokeRunsOnceAfterItsDelayAndRepeatsAtItsRate)
{
    GameObject& target = MakeGameObject("target");
    PravikBehaviour* listener = Add<game::Listener>(target);
    ManagedEvents().clear();
    // A rate of 0 asks for a single call. Due at 0.5 s, it falls well inside the 1.0 s that four
    // frames cover, and is no longer queued afterwards.
    listener->InvokeDelayed("Count", 0.5f, 0.0f); // frames last 0.25 s
    EXPECT_TRUE(listener->IsInvokingByName("Count"));
    EXPECT_TRUE(listener->IsInvokingAny());
    m_Driver->RunFrames(4);
    EXPECT_EQ(EventsOf("target"), (Events{"Count"}));
    EXPECT_FALSE(listener->IsInvokingByName("Count"));

    ManagedEvents().clear();
    // Four frames move the clock on by 1.0 s, so the call due at that very moment is the third and
    // last to be counted.
    listener->InvokeDelayed("Count", 0.0f, 0.5f);
    m_Driver->RunFrames(4);
    EXPECT_EQ(EventsOf("target").size(), 3u); // at 0, 0.5 and 1.0 s
    // A repeating request stays queued after its calls, so the cancel is what leaves the behaviour
    // with none.
    listener->CancelInvokeByName("Count");
    EXPECT_FALSE(listener->IsInvokingAny());
}

TEST_F(Invokes, RatesAtOrBelowTheLimitRaiseTheEngineExceptionAndQueueNothing)
{
    GameObject& target = MakeGameObject("target");
    PravikBehaviour* listener = Add<game::Listener>(target);
    // The limit itself is refused, as are a negative rate and one below the limit. A rate of 0 is
    // not among them, since it means a single call.
    for (float rate : {0.00001f, -1.0f, 0.000005f})
    {
        bool raised = false;
        try
        {
            listener->InvokeDelayed("Count", 0.0f, rate);
        }
        catch (const pravik::ManagedException& exception)
        {
            raised = true;
            EXPECT_EQ(System::String::ToUtf8(exception.Get()->get_Message()),
                      "Invoke repeat rate has to be larger than 0.00001F)");
        }
        EXPECT_TRUE(raised) << rate;
        // The refusal leaves no call behind, so a caller that catches the exception has nothing to
        // cancel.
        EXPECT_FALSE(listener->IsInvokingAny()) << rate;
    }
    listener->InvokeDelayed("Count", 0.0f, 0.00002f);
    EXPECT_TRUE(listener->IsInvokingByName("Count"));
}

TEST_F(Invokes, CancellingByNameEndsEveryRequestOfThatNameAndDestructionEndsThemAll)
{
    GameObject& target = MakeGameObject("target");
    PravikBehaviour* listener = Add<game::Listener>(target);
    listener->InvokeDelayed("Count", 1.0f, 0.0f);
    listener->InvokeDelayed("Count", 2.0f, 0.0f);
    listener->InvokeDelayed("Ping", 1.0f, 0.0f);
    listener->InvokeDelayed("Takes", 0.0f, 0.0f); // has a parameter: never called
    // One cancel must take both Count requests, due at 1.0 and 2.0 s, and leave the other names
    // alone.
    listener->CancelInvokeByName("Count");
    EXPECT_FALSE(listener->IsInvokingByName("Count"));
    EXPECT_TRUE(listener->IsInvokingByName("Ping"));
    ManagedEvents().clear();
    // 1.25 s go by, enough for Ping at 1.0 s. Takes was due at once and leaves no event.
    m_Driver->RunFrames(5);
    EXPECT_EQ(EventsOf("target"), (Events{"Ping"}));

    // Repeating, so it would remain queued if the destruction did not remove it.
    listener->InvokeDelayed("Ping", 1.0f, 1.0f);
    DestroyGameObject(target);
    ManagedEvents().clear();
    // 1.5 s, past the first due time of the repeat.
    m_Driver->RunFrames(6);
    EXPECT_TRUE(ManagedEvents().empty());
    // The manager's own count is read, because the listener went with its game object and can no
    // longer be asked.
    EXPECT_EQ(GetDelayedCallManager()->GetCallCount(), 0);
}

} // namespace
} // namespace ScriptMessagesTests
