// The managed playable's natives over engine playables: a node made for a
// managed object and freed by the director once released, connections,
// weights, time and state as scripts reach them, and the result lists.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "managed/engine/events/Playable.h"
#include "platform/pravik/Pravik.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/collections/List.h"
#include "runtime/animation/DirectorManager.h"
#include "runtime/animation/DirectorPlayer.h"
#include "runtime/animation/Playable.h"
#include "runtime/bindings/animation/AnimationBindings.h"
#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scripting/CoreScriptingClasses.h"
#include "runtime/scripting/HandleReceiver.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/ReportCapture.h"

// The script classes below derive from the scripting interface's own
// playable and take its frame record, so the natives meet them as they meet
// a script's: the playable's own empty callbacks are not the script's, and
// the frame arrives as scripts read it.
using ScriptedNode = TavroEngine::Experimental::Director::Playable;
using TavroEngine::Experimental::Director::FrameInfo;
using TavroEngine::Experimental::Director::PlayState;

// The calls the script classes below heard, in order.
std::vector<std::string>& ScriptCalls()
{
    // Built on first use and shared by the script classes and the tests. It keeps its entries
    // between tests, so a test clears it before it compares.
    static std::vector<std::string> calls;
    return calls;
}

// Only ProcessFrame.
class ProcessingNode : public ScriptedNode
{
    PRAVIK_OBJECT(ProcessingNode, ScriptedNode)
public:
    void ProcessFrame(FrameInfo frame, pravik::Object* userData) override
    {
        // Frame 7 with user data is logged as "process 7 data", and without it as "process 7".
        ScriptCalls().push_back("process " + std::to_string(frame.frameId) +
                                (userData != nullptr ? " data" : ""));
    }
};

// What the runtime makes around a script's class: its own methods are not the script's.
class AdapterNode final : public ProcessingNode
{
    PRAVIK_OBJECT(AdapterNode, ProcessingNode)
public:
    // This entry appears only if the director wrongly takes a method from the generated class.
    void OnSetTime(float) override { ScriptCalls().push_back("adapter time"); }
};

// Only ProcessFrame, keeping the user data it is handed.
class UserDataNode : public ScriptedNode
{
    PRAVIK_OBJECT(UserDataNode, ScriptedNode)
public:
    static inline pravik::Object* seen = nullptr;
    // Counted apart from seen, because a null in seen could mean either a call without user data
    // or no call at all.
    static inline int calls = 0;
    void ProcessFrame(FrameInfo, pravik::Object* userData) override
    {
        seen = userData;
        ++calls;
    }
};

// All four; a negative time throws.
class TimedNode : public ScriptedNode
{
    PRAVIK_OBJECT(TimedNode, ScriptedNode)
public:
    void PrepareFrame(FrameInfo frame) override
    {
        // std::to_string writes six decimals, so a time of 1.5 appears as "1.500000" in the
        // expected strings.
        ScriptCalls().push_back("prepare " + std::to_string(frame.frameId) + " " +
                                std::to_string(frame.time) + " " + std::to_string(frame.previousTime) + " " +
                                std::to_string(frame.timeScale));
    }
    void ProcessFrame(FrameInfo frame, pravik::Object*) override
    {
        // The prefix "timed" tells this entry from ProcessingNode's when both nodes sit in one
        // graph.
        ScriptCalls().push_back("timed process " + std::to_string(frame.frameId));
    }
    void OnSetTime(float time) override
    {
        // Throws before anything is logged, so a failed call leaves no entry in ScriptCalls.
        if (time < 0)
            pravik::ThrowArgumentOutOfRange("time");
        ScriptCalls().push_back("time " + std::to_string(time));
    }
    void OnSetPlayState(PlayState state) override
    {
        ScriptCalls().push_back("state " + std::to_string(static_cast<int32_t>(state)));
    }
};

// Its methods are its base's.
class DerivedTimedNode final : public TimedNode
{
    // The class definition further down lists no methods either, so a lookup has to climb to
    // TimedNode to find the four.
    PRAVIK_OBJECT(DerivedTimedNode, TimedNode)
};

namespace
{
// The director finds script methods through these tables. A class lists just the methods it
// declares itself, and an override missing here would not be seen as the script's.
pravik::MethodInfo kProcessingNodeMethods[] = {
    PRAVIK_METHOD(ProcessingNode, ProcessFrame, pravik::kMethodPublic | pravik::kMethodVirtual),
};
pravik::MethodInfo kAdapterNodeMethods[] = {
    PRAVIK_METHOD(AdapterNode, OnSetTime, pravik::kMethodPublic | pravik::kMethodVirtual),
};
pravik::MethodInfo kUserDataNodeMethods[] = {
    PRAVIK_METHOD(UserDataNode, ProcessFrame, pravik::kMethodPublic | pravik::kMethodVirtual),
};
pravik::MethodInfo kTimedNodeMethods[] = {
    PRAVIK_METHOD(TimedNode, PrepareFrame, pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(TimedNode, ProcessFrame, pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(TimedNode, OnSetTime, pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(TimedNode, OnSetPlayState, pravik::kMethodPublic | pravik::kMethodVirtual),
};
} // namespace
PRAVIK_DEFINE_CLASS(ProcessingNode, {.image = "Tests.dll",
                                     .nameSpace = "PlayableTests",
                                     .name = "ProcessingNode",
                                     .methods = kProcessingNodeMethods});
// runtimeGenerated is what sets this class apart from one a script wrote: the lookup passes over
// its OnSetTime and uses the parent's entry.
PRAVIK_DEFINE_CLASS(AdapterNode, {.image = "Tests.dll",
                                  .nameSpace = "PlayableTests",
                                  .name = "AdapterNode",
                                  .methods = kAdapterNodeMethods,
                                  .runtimeGenerated = true});
PRAVIK_DEFINE_CLASS(UserDataNode, {.image = "Tests.dll",
                                   .nameSpace = "PlayableTests",
                                   .name = "UserDataNode",
                                   .methods = kUserDataNodeMethods});
PRAVIK_DEFINE_CLASS(TimedNode, {.image = "Tests.dll",
                                .nameSpace = "PlayableTests",
                                .name = "TimedNode",
                                .methods = kTimedNodeMethods});
PRAVIK_DEFINE_CLASS(DerivedTimedNode,
                    {.image = "Tests.dll", .nameSpace = "PlayableTests", .name = "DerivedTimedNode"});

namespace
{
using NodeList = System::Collections::Generic::List<ScriptedNode*>;
constexpr const char* kPrefix = "TavroEngine.Experimental.Director.Playable::";

// Searches the playable binding table for the prefixed name, so "get_time" is matched as
// "TavroEngine.Experimental.Director.Playable::get_time", and casts the entry to the signature the
// caller names. Nothing checks that cast, so the template argument must agree with the native's
// real parameters and return type. An unknown name fails the test and gives null.
template <class Function> Function Native(const char* name)
{
    const ScriptingBindingTable table = GetPlayableBindings();
    const std::string full = std::string(kPrefix) + name;
    for (int i = 0; i < table.count; ++i)
        if (full == table.entries[i].name)
            return reinterpret_cast<Function>(const_cast<void*>(table.entries[i].function));
    ADD_FAILURE() << "no binding " << full;
    return nullptr;
}

// Gives a managed object the pointer type the natives take. The address is unchanged and null
// stays null, so results can be compared directly with Object(expected).
template <class T> ScriptingObjectPtr Object(T* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

// A scripting manager over the engine's image, as in the player, so that the
// director finds the scripting interface's playable class by name.
class PlayableNatives : public testing::Test
{
protected:
    // The order matters: the image name is added before OnLoaded, and the manager is in the table
    // before the class callbacks run, since they look the classes up through it.
    void SetUp() override
    {
        // Kept so that TearDown can put back whatever manager the test program had.
        m_Previous = GetManagerPtrFromTable(kManagerPravikManager);
        m_Manager.GetAssemblyNames().push_back(EngineString("TavroEngine.dll"));
        m_Manager.OnLoaded(0);
        SetManagerPtrInTable(kManagerPravikManager, &m_Manager);
        ReportCapture quiet; // the engine classes this program leaves out
        RunScriptingClassSetupCallbacks();
    }
    // Undoes SetUp in reverse. The nodes are released and freed while the fixture's manager is
    // still in place, and only then does the previous manager return.
    void TearDown() override
    {
        // Nodes that a test has released, or that an unloaded level took away, are still in the
        // list; releasing them again does nothing.
        for (ScriptedNode* node : m_Nodes)
            Release(node);
        GetDirectorManager().RunPhase(3);
        // m_Manager is a member and dies with the fixture, so its address must not stay in the
        // table.
        SetManagerPtrInTable(kManagerPravikManager, m_Previous);
        ReportCapture quiet;
        // Runs the lookups again under the previous manager, so the classes found through
        // m_Manager are not kept past this test.
        RunScriptingClassSetupCallbacks();
    }

    // Its constructor asks the natives for its node, as a script's does.
    template <class T = ScriptedNode> T* Make()
    {
        auto* node = pravik::New<T>();
        // Recorded before the test can fail, so TearDown still releases the node.
        m_Nodes.push_back(node);
        return node;
    }
    // Clears the managed object's pointer at once, while the node itself lives on until the
    // director's next phase 3.
    static void Release(ScriptedNode* node)
    {
        Native<void (*)(ScriptingObjectPtr)>("ReleaseEnginePlayable")(Object(node));
    }
    // Reads the native pointer held in the managed object. It is null once the node is released,
    // so anything needed from the node must be read before that.
    static Playable* NodeOf(ScriptedNode* node) { return static_cast<Playable*>(node->m_Ptr.m_value); }
    // The native answers with an int32_t, turned into a bool here. An input of -1 takes a new port
    // at the end: two such calls on an empty mixer fill ports 0 and 1.
    static bool Connect(ScriptedNode* source, ScriptedNode* target, int32_t output, int32_t input)
    {
        return Native<int32_t (*)(ScriptingObjectPtr, ScriptingObjectPtr, int32_t, int32_t)>(
                   "ConnectInternal")(Object(source), Object(target), output, input) != 0;
    }

    std::vector<ScriptedNode*> m_Nodes;
    PravikManager m_Manager{kMemBaseObject, kCreateObjectFromNonMainThread};
    ::Object* m_Previous = nullptr;
};

TEST_F(PlayableNatives, AReleasedNodeIsFreedByTheDirectorAndItsObjectRaisesGetRef)
{
    DirectorManager& director = GetDirectorManager();
    // Clears pending work first, so the differences from live come from this test's node alone.
    director.RunPhase(3);
    const int live = director.LivePlayableCount();
    ScriptedNode* node = Make();
    ASSERT_NE(NodeOf(node), nullptr);
    EXPECT_EQ(NodeOf(node)->GetManagedObject(), Object(node));
    // An index of 0 means not looked up yet. After integration it is -1 for a class without script
    // methods, or positive for an entry in the director's table.
    EXPECT_EQ(NodeOf(node)->GetScriptMethodsIndex(), 0) << "looked up on the main thread, at integration";
    // The unique ID is the node's own address, so a released object has none to give and raises
    // below.
    EXPECT_EQ(Native<intptr_t (*)(ScriptingObjectPtr)>("GetUniqueIDInternal")(Object(node)),
              reinterpret_cast<intptr_t>(NodeOf(node)));
    director.RunPhase(3);
    EXPECT_EQ(director.LivePlayableCount(), live + 1);

    auto generate = Native<int32_t (*)()>("GenerateUniqueId");
    const int32_t first = generate();
    EXPECT_EQ(generate(), first + 1);

    // The object loses its node here, but the live count drops only after the phase below.
    Release(node);
    EXPECT_EQ(NodeOf(node), nullptr);
    Release(node); // already released: nothing to hand on
    director.RunPhase(3);
    EXPECT_EQ(director.LivePlayableCount(), live);

    // Every instance native refuses a missing node; the static ones take null.
    const auto getRef = [&](auto call)
    { return managed_tests::RaisedMessage(call, "NullReferenceException"); };
    // The receiver exists and only its node is gone, whereas the ClearInputs call below passes no
    // receiver at all. Both cases raise with the same text.
    EXPECT_EQ(getRef([&] { Native<double (*)(ScriptingObjectPtr)>("get_time")(Object(node)); }), "GetRef");
    EXPECT_EQ(getRef([&] { Native<int32_t (*)(ScriptingObjectPtr)>("get_inputCount")(Object(node)); }),
              "GetRef");
    EXPECT_EQ(getRef([&] { Native<void (*)(ScriptingObjectPtr)>("ClearInputs")(nullptr); }), "GetRef");
    EXPECT_EQ(getRef([&] { Native<intptr_t (*)(ScriptingObjectPtr)>("GetUniqueIDInternal")(Object(node)); }),
              "GetRef");
    // With both ends null the native answers true and raises nothing.
    EXPECT_TRUE(Connect(nullptr, nullptr, 0, 0));
    Native<void (*)(ScriptingObjectPtr, int32_t)>("DisconnectInternal")(nullptr, 0);
}

TEST_F(PlayableNatives, APlayersGraphHandsItsUserDataToTheScriptsProcessFrameUntilItStops)
{
    DirectorManager& director = GetDirectorManager();
    ScriptedNode* node = Make<UserDataNode>();
    // Phase 2 integrates new nodes as well, so the script methods are known before the graph is
    // played.
    director.RunPhase(2);
    // Without an entry the director would have no ProcessFrame to call, and the call counts below
    // would prove nothing.
    ASSERT_GT(NodeOf(node)->GetScriptMethodsIndex(), 0);
    // The base player: its graphs are processed in phase 2.
    auto* player =
        static_cast<DirectorPlayer*>(ProduceObject<DirectorPlayer>(kMemBaseObject, kCreateObjectDefault));
    AllocateAndRegisterInstanceID(player);
    pravik::Object* userData = System::String::New("user data");
    // Both statics outlive a test, so they are reset before the first graph runs.
    UserDataNode::seen = nullptr;
    UserDataNode::calls = 0;
    player->Play(NodeOf(node), userData);
    director.RunPhase(2);
    // One phase gives exactly one call.
    EXPECT_EQ(UserDataNode::calls, 1);
    EXPECT_EQ(UserDataNode::seen, userData);

    // A new graph without user data hands the scripts none.
    player->Play(NodeOf(node), nullptr);
    director.RunPhase(2);
    // Two and not three: the second Play replaced the first graph, so only the new one was
    // processed.
    EXPECT_EQ(UserDataNode::calls, 2);
    EXPECT_EQ(UserDataNode::seen, nullptr);

    // Played and stopped before any phase runs, so this graph is not processed even once.
    player->Play(NodeOf(node), userData);
    player->Stop();
    director.RunPhase(2);
    EXPECT_EQ(UserDataNode::calls, 2) << "a stopped graph is processed no more";
    DestroyObjectWithChecks(player, true);
    // Runs the phase once more with the player gone.
    director.RunPhase(2);
}

TEST_F(PlayableNatives, AnUnloadedLevelTakesTheScriptsPlayablesWithIt)
{
    DirectorManager& director = GetDirectorManager();
    director.RunPhase(3);
    const int live = director.LivePlayableCount();
    ScriptedNode* first = Make<ProcessingNode>();
    ScriptedNode* second = Make();
    // Both nodes have to be taken in by the director before they count as live.
    director.RunPhase(3);
    ASSERT_EQ(director.LivePlayableCount(), live + 2);
    // Read now because first has no node to ask after the unload.
    const int16_t index = NodeOf(first)->GetScriptMethodsIndex();
    ASSERT_GT(index, 0);
    // Unloading frees the nodes at once: the count is back at live without another phase.
    GlobalCallbacks::Get().levelUnloaded.Invoke();
    EXPECT_EQ(director.LivePlayableCount(), live);
    // The managed objects survive with their pointers cleared, so using them raises and does not
    // reach freed memory.
    EXPECT_EQ(NodeOf(first), nullptr);
    EXPECT_EQ(NodeOf(second), nullptr);
    EXPECT_EQ(director.GetScriptMethods(index), nullptr) << "the classes are looked up afresh";

    // Before the objects are destroyed every player lets go of its graph.
    ScriptedNode* bound = Make<UserDataNode>();
    // Integrates the node before the player builds its graph over it.
    director.RunPhase(2);
    auto* player =
        static_cast<DirectorPlayer*>(ProduceObject<DirectorPlayer>(kMemBaseObject, kCreateObjectDefault));
    AllocateAndRegisterInstanceID(player);
    // The player holds a graph over bound when the event arrives, which is the case where it must
    // let go first.
    player->Play(NodeOf(bound), nullptr);
    GlobalCallbacks::Get().beforeDestroyAllObjects.Invoke();
    EXPECT_EQ(NodeOf(bound), nullptr);
    // The player outlives the node it was playing, so destroying it must not depend on that node.
    DestroyObjectWithChecks(player, true);
    director.RunPhase(2);
}

TEST_F(PlayableNatives, ConnectionsWeightsAndPortsAsScriptsSeeThem)
{
    ScriptedNode* mixer = Make();
    ScriptedNode* a = Make();
    ScriptedNode* b = Make();
    ASSERT_TRUE(Connect(a, mixer, 0, -1));
    ASSERT_TRUE(Connect(b, mixer, 0, -1));
    // Created after the two good connections, so the count covers just the refused one.
    ReportCapture reports;
    // A node without script ports has one output, and a's already leads to the mixer. The native
    // refuses with false and one report, and raises nothing.
    EXPECT_FALSE(Connect(a, b, 0, -1)) << "a's output is taken";
    EXPECT_EQ(reports.Count(), 1u);

    const auto inputCount = Native<int32_t (*)(ScriptingObjectPtr)>("get_inputCount");
    const auto outputCount = Native<int32_t (*)(ScriptingObjectPtr)>("get_outputCount");
    EXPECT_EQ(inputCount(Object(mixer)), 2);
    EXPECT_EQ(outputCount(Object(a)), 1);

    const auto input = Native<ScriptingObjectPtr (*)(ScriptingObjectPtr, int32_t)>("GetInput");
    const auto output = Native<ScriptingObjectPtr (*)(ScriptingObjectPtr, int32_t)>("GetOutput");
    // One lookup and its expected answer; inputs chooses between GetInput and GetOutput.
    struct PortCase
    {
        ScriptedNode* node;
        bool inputs;
        int32_t index;
        ScriptedNode* expected;
    };
    // The mixer has two inputs, so 0 and 1 find nodes, while 2 and -1 answer null without raising.
    // Its output 0 is null because it feeds no other node.
    const PortCase ports[] = {
        {mixer, true, 0, a},        {mixer, true, 1, b},  {mixer, true, 2, nullptr},
        {mixer, true, -1, nullptr}, {a, false, 0, mixer}, {mixer, false, 0, nullptr},
        {a, false, 1, nullptr},
    };
    for (const PortCase& port : ports)
        EXPECT_EQ((port.inputs ? input : output)(Object(port.node), port.index), Object(port.expected))
            << (port.inputs ? "input " : "output ") << port.index;

    ScriptingArrayPtr inputs = Native<ScriptingArrayPtr (*)(ScriptingObjectPtr)>("GetInputs")(Object(mixer));
    ASSERT_EQ(ScriptingArrayLength(inputs), 2u);
    // The array follows port order, which here is the order of connection.
    EXPECT_EQ(ScriptingArrayGetObject(inputs, 0), Object(a));
    EXPECT_EQ(ScriptingArrayGetObject(inputs, 1), Object(b));
    ScriptingArrayPtr outputs = Native<ScriptingArrayPtr (*)(ScriptingObjectPtr)>("GetOutputs")(Object(b));
    ASSERT_EQ(ScriptingArrayLength(outputs), 1u);
    EXPECT_EQ(ScriptingArrayGetObject(outputs, 0), Object(mixer));

    // Weights: a negative one or an index outside the inputs changes nothing
    // and still answers true.
    const auto setWeight = Native<int32_t (*)(ScriptingObjectPtr, int32_t, float)>("SetInputWeightInternal");
    const auto weight = Native<float (*)(ScriptingObjectPtr, int32_t)>("GetInputWeightInternal");
    EXPECT_EQ(setWeight(Object(mixer), 1, 0.25f), 1);
    // Refused, so input 0 keeps the weight of 1.0 that it got when it was connected.
    EXPECT_EQ(setWeight(Object(mixer), 0, -0.5f), 1);
    EXPECT_EQ(setWeight(Object(mixer), -1, 0.5f), 1);
    EXPECT_EQ(setWeight(Object(mixer), 2, 0.5f), 1);
    EXPECT_EQ(weight(Object(mixer), 0), 1.0f);
    EXPECT_EQ(weight(Object(mixer), 1), 0.25f);
    // As negative weights are not stored, -1.0 can only mean an index outside the inputs.
    EXPECT_EQ(weight(Object(mixer), 2), -1.0f) << "the index of the count is outside";
    EXPECT_EQ(weight(Object(mixer), -1), -1.0f);

    // State reaches the inputs.
    Native<void (*)(ScriptingObjectPtr, int32_t)>("set_state")(Object(mixer), 0);
    // The state was set on the mixer and is read back from b, one of its inputs.
    EXPECT_EQ(Native<int32_t (*)(ScriptingObjectPtr)>("get_state")(Object(b)), 0);
    // The call is accepted, but the value goes nowhere: get_time still answers 0.0 below.
    Native<void (*)(ScriptingObjectPtr, double)>("set_time")(Object(mixer), 2.0);
    EXPECT_EQ(Native<double (*)(ScriptingObjectPtr)>("get_time")(Object(mixer)), 0.0)
        << "a plain node keeps none";

    // Disconnecting clears the source's output that points back.
    const auto disconnect = Native<void (*)(ScriptingObjectPtr, int32_t)>("DisconnectInternal");
    disconnect(Object(mixer), 1);
    EXPECT_EQ(input(Object(mixer), 1), nullptr);
    EXPECT_EQ(output(Object(b), 0), nullptr);
    EXPECT_EQ(weight(Object(mixer), 1), 0.25f) << "the weight stays";
    // Drops the report from the refused connection, so only the invalid disconnect is counted.
    reports.Clear();
    // The mixer still has two ports, the emptied one included, so 2 is the first invalid index.
    // The native reports it and does not raise.
    disconnect(Object(mixer), 2);
    EXPECT_EQ(reports.CountContaining("Attempt to disconnect invalid input (2)"), 1);

    // Unlike a disconnect, this removes the ports themselves, so the count falls to 0, and it
    // clears the output of a that pointed here.
    Native<void (*)(ScriptingObjectPtr)>("ClearInputs")(Object(mixer));
    EXPECT_EQ(inputCount(Object(mixer)), 0);
    EXPECT_EQ(outputCount(Object(mixer)), 0);
    EXPECT_EQ(output(Object(a), 0), nullptr);
}

TEST_F(PlayableNatives, ResultListsKeepALongEnoughArrayAndReplaceAShortOne)
{
    ScriptedNode* mixer = Make();
    ScriptedNode* inputs[3] = {Make(), Make(), Make()};
    for (ScriptedNode* input : inputs)
        ASSERT_TRUE(Connect(input, mixer, 0, -1));
    // Empties the middle port without removing it. The results must then hold three items with a
    // null at index 1.
    Playable::Disconnect(NodeOf(mixer), 1);
    const auto fill = Native<void (*)(ScriptingObjectPtr, ScriptingObjectPtr)>("GetInputsInternal");

    // Filler without a node of its own. It is not connected to the mixer, so finding it in a
    // result means that slot was not written.
    ScriptedNode* stranger = pravik::New<ScriptedNode>(false);
    NodeList* longList = pravik::New<NodeList>();
    // Five items against three results, so the list's array is long enough to be reused.
    for (int i = 0; i < 5; ++i)
        longList->Add(stranger);
    // Array and version are noted before the call, to tell reuse from replacement and to count the
    // changes.
    pravik::Array<ScriptedNode*>* longItems = longList->_items;
    const int32_t version = longList->_version;
    fill(Object(mixer), Object(longList));
    EXPECT_EQ(longList->_items, longItems);
    ASSERT_EQ(longList->get_Count(), 3);
    // The whole fill counts as one change, not one per item. A list's enumerators compare this
    // number to notice that the list was altered.
    EXPECT_EQ(longList->_version, version + 1);
    EXPECT_EQ(longList->get_Item(0), inputs[0]);
    EXPECT_EQ(longList->get_Item(1), nullptr) << "an empty port";
    EXPECT_EQ(longList->get_Item(2), inputs[2]);
    // The count is now 3, so slot 3 lies outside the list but still inside its array.
    EXPECT_EQ(longItems->Data()[3], stranger) << "items past the count stay";

    NodeList* shortList = pravik::New<NodeList>();
    // Runs the capacity constructor on the new list, so that a single Add fills it and three
    // results cannot fit.
    shortList->Ctor(1);
    shortList->Add(stranger);
    ASSERT_EQ(shortList->get_Capacity(), 1);
    fill(Object(mixer), Object(shortList));
    ASSERT_NE(shortList->_items, nullptr);
    // The new array has just three slots and is not grown by the list's own doubling.
    EXPECT_EQ(shortList->_items->Length(), 3u) << "exactly the count";
    EXPECT_EQ(shortList->get_Item(2), inputs[2]);

    NodeList* outputs = pravik::New<NodeList>();
    // The source sees its one connection from the other side: the mixer is its only output.
    Native<void (*)(ScriptingObjectPtr, ScriptingObjectPtr)>("GetOutputsInternal")(Object(inputs[0]),
                                                                                   Object(outputs));
    ASSERT_EQ(outputs->get_Count(), 1);
    EXPECT_EQ(outputs->get_Item(0), mixer);

    // The list is checked before the receiver.
    EXPECT_EQ(managed_tests::RaisedMessage([&] { fill(nullptr, nullptr); }, "ArgumentException"),
              "The results list cannot be null");
}

TEST_F(PlayableNatives, ScriptMethodsAreLookedUpOncePerClassOnTheMainThread)
{
    DirectorManager& director = GetDirectorManager();
    ScriptedNode* plain = Make();
    ScriptedNode* processing = Make<ProcessingNode>();
    ScriptedNode* timed = Make<TimedNode>();
    ScriptedNode* derived = Make<DerivedTimedNode>();
    ScriptedNode* secondTimed = Make<TimedNode>();
    // Until the lookup has shown that a class has no script methods, its nodes have to be treated
    // as not safe for jobs.
    EXPECT_FALSE(NodeOf(plain)->IsJobSafe()) << "not looked up yet";
    director.RunPhase(3);

    // A looked-up class without methods gets -1, and only then does its node become job safe.
    EXPECT_EQ(NodeOf(plain)->GetScriptMethodsIndex(), -1);
    EXPECT_TRUE(NodeOf(plain)->IsJobSafe());
    const ScriptingClassPtr plainClass = ScriptingObjectGetClass(Object(plain));
    // The answer is kept by class as well, so further nodes of a plain class need no new search.
    EXPECT_EQ(director.GetScriptMethodsIndex(plainClass), -1) << "remembered as none";

    struct Expected
    {
        ScriptedNode* node;
        // One flag per method slot, true where the class or a base of it brings that method.
        bool methods[PlayableScriptMethods::kSlotCount];
    };
    // ProcessingNode fills only slot 1, the slot of ProcessFrame. DerivedTimedNode declares
    // nothing and still fills all four through its base.
    const Expected expected[] = {
        {processing, {false, true, false, false}},
        {timed, {true, true, true, true}},
        {derived, {true, true, true, true}},
    };
    for (const Expected& row : expected)
    {
        const int16_t index = NodeOf(row.node)->GetScriptMethodsIndex();
        ASSERT_GT(index, 0);
        // A single script method is enough to keep a node off the jobs, as the processing row
        // shows.
        EXPECT_FALSE(NodeOf(row.node)->IsJobSafe());
        const PlayableScriptMethods* methods = director.GetScriptMethods(index);
        ASSERT_NE(methods, nullptr);
        // Compares only whether a slot is filled, not which method it holds.
        for (int slot = 0; slot < PlayableScriptMethods::kSlotCount; ++slot)
            EXPECT_EQ(methods->methods[slot] != nullptr, row.methods[slot]) << index << " slot " << slot;
    }
    // Two nodes of one class share an entry, while a derived class gets its own even though its
    // methods are the same.
    EXPECT_EQ(NodeOf(secondTimed)->GetScriptMethodsIndex(), NodeOf(timed)->GetScriptMethodsIndex());
    EXPECT_NE(NodeOf(derived)->GetScriptMethodsIndex(), NodeOf(timed)->GetScriptMethodsIndex());
    // 0 and -1 stand for "not looked up" and "none", so neither leads to an entry.
    EXPECT_EQ(director.GetScriptMethods(0), nullptr);
    EXPECT_EQ(director.GetScriptMethods(-1), nullptr);
}

TEST_F(PlayableNatives, AClassTheRuntimeMadeSharesItsParentsMethodsAndBringsNoneOfItsOwn)
{
    DirectorManager& director = GetDirectorManager();
    ScriptedNode* adapter = Make<AdapterNode>();
    ScriptedNode* processing = Make<ProcessingNode>();
    director.RunPhase(3);
    const int16_t index = NodeOf(adapter)->GetScriptMethodsIndex();
    ASSERT_GT(index, 0);
    // This differs from DerivedTimedNode, which a script wrote and which has an entry apart from
    // its base's.
    EXPECT_EQ(NodeOf(processing)->GetScriptMethodsIndex(), index) << "one entry for both classes";
    const PlayableScriptMethods* methods = director.GetScriptMethods(index);
    ASSERT_NE(methods, nullptr);
    EXPECT_NE(methods->methods[PlayableScriptMethods::kProcessFrame], nullptr);
    // The adapter's table does list OnSetTime, so an empty slot shows that the search began at its
    // parent.
    EXPECT_EQ(methods->methods[PlayableScriptMethods::kOnSetTime], nullptr)
        << "the adapter's own is passed over";
    // The adapter's class itself is remembered under the parent's index, so asking by class agrees
    // with asking the node.
    EXPECT_EQ(director.GetScriptMethodsIndex(ScriptingObjectGetClass(Object(adapter))), index);
}

TEST_F(PlayableNatives, ScriptsHearTheFrameTimeAndStateAndAClassWithoutTheMethodStopsThere)
{
    ScriptedNode* timed = Make<TimedNode>();
    ScriptedNode* processing = Make<ProcessingNode>();
    ScriptedNode* plain = Make();
    // Builds a chain of three: plain feeds processing, and processing feeds timed. Calls on timed
    // travel down towards plain.
    ASSERT_TRUE(Connect(processing, timed, 0, -1));
    ASSERT_TRUE(Connect(plain, processing, 0, -1));
    // The script methods must be looked up before the calls below, or none of the scripts would be
    // heard.
    GetDirectorManager().RunPhase(3);
    ScriptCalls().clear();

    // ProcessingNode has script methods but no OnSetPlayState: the state
    // goes no further down.
    Native<void (*)(ScriptingObjectPtr, int32_t)>("set_state")(Object(timed), 0);
    // processing takes the new state itself but passes nothing on, so plain keeps the 1 it started
    // with.
    EXPECT_EQ(NodeOf(processing)->GetPlayState(), 0);
    EXPECT_EQ(NodeOf(plain)->GetPlayState(), 1);
    // Only timed has an OnSetTime, so 2.5 is logged once, as "time 2.500000".
    Native<void (*)(ScriptingObjectPtr, double)>("set_time")(Object(timed), 2.5);
    EXPECT_EQ(ScriptCalls(), (std::vector<std::string>{"state 0", "time 2.500000"}));

    // A script's exception is logged and ends only its own call.
    ScriptCalls().clear();
    {
        // Scoped to this one call, so the capture ends before the frame walks below.
        ReportCapture reports;
        Native<void (*)(ScriptingObjectPtr, double)>("set_time")(Object(timed), -1.0);
        EXPECT_EQ(reports.Count(), 1u);
    }
    EXPECT_TRUE(ScriptCalls().empty());

    DirectorFrameData frame;
    // The times and the scale all differ, so a mix-up between fields would show in the "prepare"
    // entry.
    frame.frameId = 7;
    frame.time = 1.5;
    frame.previousTime = 1.0;
    frame.timeScale = 0.5f;
    // An object without a node will do, since ProcessFrame only looks at whether user data is
    // there.
    frame.userData = pravik::New<ScriptedNode>(false);
    // The log was last seen empty, so this adds its first entry, "state 1".
    NodeOf(timed)->SetPlayState(1);
    Playable::SetInputWeight(NodeOf(timed), 0, 1.0f);
    // Not job safe, because the walk meets nodes with script methods. ProcessingNode has no
    // PrepareFrame, so only timed logs a "prepare" entry.
    EXPECT_FALSE(PrepareFrameWalk(frame, NodeOf(timed), nullptr, 0).jobSafe);
    // The expected order shows timed called before its input processing. Its override ignores the
    // user data, so only the "process 7 data" entry mentions it.
    ProcessFrameWalk(frame, NodeOf(timed), nullptr, 0);
    EXPECT_EQ(ScriptCalls(), (std::vector<std::string>{"state 1", "prepare 7 1.500000 1.000000 0.500000",
                                                       "timed process 7", "process 7 data"}));
}
} // namespace
