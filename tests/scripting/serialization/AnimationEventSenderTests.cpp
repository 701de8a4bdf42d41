// Animation events reach the script behaviours of the animated game object
// by function name, with the parameter their signature asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/animation/Animator.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "runtime/animation/AnimationEvents.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/scripting/serialization/FieldShapes.h"
#include "tests/support/ReportCapture.h"

namespace AnimationEventSenderTests
{
namespace EventShapes
{
// The record the listener's methods write and the tests read. It is shared by all listeners, so
// two behaviours answering one event leave two entries.
std::vector<std::string> g_Calls;

// One method for each kind of parameter an event can carry, plus one with a signature that is
// refused. The entries include the received value, so a test sees which field of the event was
// passed on.
class EventListener : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(EventListener, TavroEngine::PravikBehaviour)
public:
    void Step() { g_Calls.push_back("Step"); }
    void Speed(float value) { g_Calls.push_back("Speed " + std::to_string(value)); }
    void Count(int32_t value) { g_Calls.push_back("Count " + std::to_string(value)); }
    // The managed string is viewed as the scripting API's string pointer so that the API can
    // convert it to text for the log.
    void Say(System::String* text)
    {
        g_Calls.push_back(
            "Say " +
            std::string(ScriptingStringToStdString(reinterpret_cast<ScriptingStringPtr>(text)).c_str()));
    }
    void Target(TavroEngine::GameObject* target)
    {
        g_Calls.push_back(target == nullptr ? "Target null" : "Target");
    }
    // Logs the number, not the name, so a value outside the named ones stays visible: the test
    // sends 3, while Mood names only 0 and 1.
    void Mood(FieldShapes::Mood mood) { g_Calls.push_back("Mood " + std::to_string(int32_t(mood))); }
    void Event(TavroEngine::AnimationEvent* event)
    {
        g_Calls.push_back("Event " + std::to_string(event->get_time()) + " " +
                          std::to_string(event->get_intParameter()));
    }
    // Takes two parameters and must not be called; it still logs, so a call made by mistake would
    // be seen.
    void Two(int32_t, int32_t) { g_Calls.push_back("Two"); }
};

namespace
{
constexpr uint16_t kPublic = pravik::kMethodPublic;
// The methods the class definition below exposes by name. A method added to EventListener needs an
// entry here as well before an event can be expected to find it.
pravik::MethodInfo kListenerMethods[] = {
    PRAVIK_METHOD(EventListener, Step, kPublic),   PRAVIK_METHOD(EventListener, Speed, kPublic),
    PRAVIK_METHOD(EventListener, Count, kPublic),  PRAVIK_METHOD(EventListener, Say, kPublic),
    PRAVIK_METHOD(EventListener, Target, kPublic), PRAVIK_METHOD(EventListener, Mood, kPublic),
    PRAVIK_METHOD(EventListener, Event, kPublic),  PRAVIK_METHOD(EventListener, Two, kPublic),
};
} // namespace
PRAVIK_DEFINE_CLASS(EventListener, {.image = "Tests.dll",
                                    .nameSpace = "EventShapes",
                                    .name = "EventListener",
                                    .methods = kListenerMethods});
} // namespace EventShapes

namespace
{
using EventShapes::g_Calls;

// Builds one game object with two behaviours of the same listener class. Having two shows that an
// event does not stop at the first receiver.
class AnimationEventSender : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        g_Calls.clear();
        m_Object = CreateGameObject("animated", "Transform", nullptr);
        for (int i = 0; i < 2; ++i)
        {
            // Each behaviour gets a script object of its own, though both stand for the same
            // class. The fixture keeps the scripts because it has to destroy them itself.
            PravikScript* script =
                CreatePravikScriptForClass(FromPravik(pravik::ClassOf<EventShapes::EventListener>()));
            m_Scripts.push_back(script);
            auto* behaviour = static_cast<PravikBehaviour*>(
                CreateObjectOfClass(PravikBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            // The behaviour is reset and bound to its script before it is attached, so the game
            // object never holds one without a script. The script is passed by instance ID, not by
            // pointer.
            behaviour->Reset();
            behaviour->SetScript(script->GetInstanceID(), nullptr);
            m_Object->AttachComponentNoNotify(behaviour);
            m_Behaviours.push_back(behaviour);
        }
    }
    void TearDown() override
    {
        // The game object goes before the scripts its behaviours were bound to, and the base
        // teardown comes last, mirroring the setup.
        DestroyObjectWithChecks(m_Object, true);
        for (PravikScript* script : m_Scripts)
            DestroyObjectWithChecks(script, true);
        SceneTest::TearDown();
    }
    // Sends one event and returns what it alone caused, since the log is cleared first. The record
    // is taken by value, so setting the function name leaves the caller's copy reusable for the
    // next call.
    std::vector<std::string> Send(const char* function, AnimationEventRecord event = {})
    {
        g_Calls.clear();
        event.functionName = function;
        // The result is 1 even when no method runs, as with an unknown name or a refused
        // signature; it does not count calls. The inactive object in the last test gives 0.
        EXPECT_EQ(SendAnimationEvent(event, *m_Object, nullptr, nullptr, nullptr), 1);
        EXPECT_EQ(event.clipInfo, nullptr);
        return g_Calls;
    }

    ::GameObject* m_Object = nullptr;
    std::vector<PravikScript*> m_Scripts;
    std::vector<PravikBehaviour*> m_Behaviours;
};

// One record with all parameters filled is sent to each function in turn, so the choice of field
// depends on the signature alone. Step and Speed compare the whole log to prove that both
// behaviours were reached; most others look at the first entry.
TEST_F(AnimationEventSender, EveryBehaviourGetsTheParameterItsFunctionTakes)
{
    AnimationEventRecord event;
    event.time = 0.7f;
    event.floatParameter = 1.5f;
    event.intParameter = 3;
    event.stringParameter = "hello";
    EXPECT_EQ(Send("Step", event), (std::vector<std::string>{"Step", "Step"}));
    EXPECT_EQ(Send("Speed", event), (std::vector<std::string>{"Speed 1.500000", "Speed 1.500000"}));
    EXPECT_EQ(Send("Count", event)[0], "Count 3");
    EXPECT_EQ(Send("Say", event)[0], "Say hello");
    EXPECT_EQ(Send("Mood", event)[0], "Mood 3");
    EXPECT_EQ(Send("Event", event)[0], "Event 0.700000 3");
    EXPECT_EQ(Send("Target", event)[0], "Target null"); // no object referenced
    // The reference travels as an instance ID. With the object's own ID set, the same function now
    // receives a real game object where it got null before.
    event.objectReferenceParameter = m_Object->GetInstanceID();
    EXPECT_EQ(Send("Target", event)[0], "Target");
    EXPECT_TRUE(Send("Missing", event).empty());
}

TEST_F(AnimationEventSender, UnsuitableSignaturesAndObjectsAreRefusedWithTheMessage)
{
    ReportCapture log;
    EXPECT_TRUE(Send("Two").empty());
    // Two messages, one for each behaviour that refused the call.
    EXPECT_EQ(log.CountContaining(
                  "Failed to call AnimationEvent Two of class EventListener.\nThe function must have "
                  "either 0 or 1 parameters and the parameter can only be: string, float, int, enum, "
                  "Object and AnimationEvent."),
              2);
    // A transform is no game object.
    AnimationEventRecord event;
    // The ID names a live object of the wrong type. The call is dropped altogether, unlike an
    // absent reference, which reaches the method as null.
    event.objectReferenceParameter = m_Object->FindTransform()->GetInstanceID();
    EXPECT_TRUE(Send("Target", event).empty());

    // An inactive game object hears nothing.
    m_Object->SetActive(false);
    // Send expects a result of 1, so the event is sent directly here and the function name set by
    // hand. The log is already empty, as the preceding Send cleared it and nothing was called.
    event.functionName = "Step";
    EXPECT_EQ(SendAnimationEvent(event, *m_Object, nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(g_Calls.empty());
}
} // namespace
} // namespace AnimationEventSenderTests
