// The managed animator's natives on engine animators: triggers by name and
// the controller, through the bridge as scripts call them; the methods a
// state-machine behaviour's class offers for the state messages, and a
// controller's behaviours called in an animator's frame.
#include <gtest/gtest.h>

#include "managed/engine/animation/Animator.h"
#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/core/ScriptableObject.h"
#include "platform/pravik/Pravik.h"
#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/Animator.h"
#include "runtime/animation/AnimatorControllerPlayable.h"
#include "runtime/animation/DirectorManager.h"
#include "runtime/animation/GenericBinding.h"
#include "runtime/animation/StateMachineBehaviourMethods.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingObjectLifetime.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "tests/audio/AudioSceneTestSupport.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/LoadedObjects.h"
#include "tests/support/ObjectFiles.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/animation/ControllerBuilder.h"
#include "tests/support/animation/CountingAllocator.h"
#include "tests/support/animation/TestAnimatorController.h"
#include "tools/serializedfile/SerializedFileWriter.h"

// The behaviours down to the pop below declare the engine's message names
// with the signatures scripts give them, beside the base class's virtual
// overloads, on purpose: clang's warning of the hidden overloads does not
// apply.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Woverloaded-virtual"
#endif

// State-machine behaviours with the accepted state and state-machine
// signatures beside ones of another count or other types.
class StateWatcher final : public TavroEngine::StateMachineBehaviour
{
    // Goes with the PRAVIK_DEFINE_CLASS of the same class below, which supplies the managed name
    // and the method table.
    PRAVIK_OBJECT(StateWatcher, TavroEngine::StateMachineBehaviour)
public:
    // The accepted form of a state message: the animator, the state record and an int. OnStateIK
    // below has the same form.
    void OnStateEnter(TavroEngine::Animator*, TavroEngine::AnimatorStateInfo, int32_t) {}
    void OnStateExit(TavroEngine::Animator*, TavroEngine::AnimatorStateInfo) {}
    // The count of three is right, so only a check of the parameter types can turn this one down.
    void OnStateUpdate(TavroEngine::Animator*, int32_t, int32_t) {}
    void OnStateIK(TavroEngine::Animator*, TavroEngine::AnimatorStateInfo, int32_t) {}
    // State-machine messages carry two parameters, the animator and an int, instead of the three
    // of a state message.
    void OnStateMachineEnter(TavroEngine::Animator*, int32_t) {}
    void OnStateMachineExit(TavroEngine::Animator*, float) {}
};

// The accepted signature on a behaviour that is no state-machine behaviour.
class NotAStateBehaviour final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(NotAStateBehaviour, TavroEngine::PravikBehaviour)
public:
    // The signature equals the one StateWatcher has accepted, so an empty slot for this class can
    // only come from its base class.
    void OnStateEnter(TavroEngine::Animator*, TavroEngine::AnimatorStateInfo, int32_t) {}
};

// Counts its state's enter and move messages, and which instance heard them.
class MoveCounter final : public TavroEngine::StateMachineBehaviour
{
    PRAVIK_OBJECT(MoveCounter, TavroEngine::StateMachineBehaviour)
public:
    void OnStateEnter(TavroEngine::Animator*, TavroEngine::AnimatorStateInfo, int32_t) { ++s_Enters; }
    void OnStateMove(TavroEngine::Animator*, TavroEngine::AnimatorStateInfo, int32_t)
    {
        ++s_Moves;
        s_LastReceiver = this;
    }

    // The counters are static because the animator calls a copy to which the test holds no
    // pointer. They keep their values between tests in one process, so a test must clear them
    // before its first frame.
    static inline int s_Enters = 0;
    static inline int s_Moves = 0;
    // The test compares this address with the prototype's and does not read through it.
    static inline const MoveCounter* s_LastReceiver = nullptr;
};

// One instance for every animator that plays its controller.
class SharedMoveCounter final : public TavroEngine::StateMachineBehaviour
{
    PRAVIK_OBJECT(SharedMoveCounter, TavroEngine::StateMachineBehaviour)
public:
    void OnStateMove(TavroEngine::Animator*, TavroEngine::AnimatorStateInfo, int32_t)
    {
        s_LastReceiver = this;
    }

    // Kept apart from MoveCounter's pointer, since both classes hear the same message in one frame
    // and each receiver is checked.
    static inline const SharedMoveCounter* s_LastReceiver = nullptr;
};

#if defined(__clang__)
#pragma clang diagnostic pop
#endif

// A script that places the animated object itself.
class RootMover final : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(RootMover, TavroEngine::PravikBehaviour)
public:
    // Counts the call and moves nothing: what the test needs is that the script has this method.
    void OnAnimatorMove() { ++s_Moves; }

    static inline int s_Moves = 0;
};

namespace
{
pravik::MethodInfo kMoveCounterMethods[] = {
    PRAVIK_METHOD(MoveCounter, OnStateEnter, pravik::kMethodPublic | pravik::kMethodVirtual),
    PRAVIK_METHOD(MoveCounter, OnStateMove, pravik::kMethodPublic | pravik::kMethodVirtual),
};
pravik::MethodInfo kSharedMoveCounterMethods[] = {
    PRAVIK_METHOD(SharedMoveCounter, OnStateMove, pravik::kMethodPublic | pravik::kMethodVirtual),
};
// This attribute has the animators call the prototype itself; MoveCounter, registered without it,
// is copied for the animator.
const pravik::AttributeDecl kSharedMoveCounterAttributes[] = {
    PRAVIK_ATTRIBUTE(TavroEngine::SharedBetweenAnimatorsAttribute),
};
// The method is registered as private and is still called, so message lookup is not limited to
// public methods.
pravik::MethodInfo kRootMoverMethods[] = {
    PRAVIK_METHOD(RootMover, OnAnimatorMove, pravik::kMethodPrivate),
};
// The methods with unfitting signatures are listed too, so that the lookup meets them and has to
// refuse them. OnStateMove is left out on purpose: its slot then shows that the form inherited
// from the base class is not taken.
pravik::MethodInfo kStateWatcherMethods[] = {
    PRAVIK_METHOD(StateWatcher, OnStateEnter, pravik::kMethodPrivate),
    PRAVIK_METHOD(StateWatcher, OnStateExit, pravik::kMethodPrivate),
    PRAVIK_METHOD(StateWatcher, OnStateUpdate, pravik::kMethodPrivate),
    PRAVIK_METHOD(StateWatcher, OnStateIK, pravik::kMethodPrivate),
    PRAVIK_METHOD(StateWatcher, OnStateMachineEnter, pravik::kMethodPrivate),
    PRAVIK_METHOD(StateWatcher, OnStateMachineExit, pravik::kMethodPrivate),
};
pravik::MethodInfo kNotAStateBehaviourMethods[] = {
    PRAVIK_METHOD(NotAStateBehaviour, OnStateEnter, pravik::kMethodPrivate),
};
} // namespace
PRAVIK_DEFINE_CLASS(StateWatcher, {.image = "Tests.dll",
                                   .nameSpace = "AnimatorTests",
                                   .name = "StateWatcher",
                                   .methods = kStateWatcherMethods});
PRAVIK_DEFINE_CLASS(MoveCounter, {.image = "Tests.dll",
                                  .nameSpace = "AnimatorTests",
                                  .name = "MoveCounter",
                                  .methods = kMoveCounterMethods});
// The members are named in the order methods, then attributes, because designated initializers in
// C++ must follow the order in which the struct declares them.
PRAVIK_DEFINE_CLASS(SharedMoveCounter, {.image = "Tests.dll",
                                        .nameSpace = "AnimatorTests",
                                        .name = "SharedMoveCounter",
                                        .methods = kSharedMoveCounterMethods,
                                        .attributes = kSharedMoveCounterAttributes});
PRAVIK_DEFINE_CLASS(RootMover, {.image = "Tests.dll",
                                .nameSpace = "AnimatorTests",
                                .name = "RootMover",
                                .methods = kRootMoverMethods});
PRAVIK_DEFINE_CLASS(NotAStateBehaviour, {.image = "Tests.dll",
                                         .nameSpace = "AnimatorTests",
                                         .name = "NotAStateBehaviour",
                                         .methods = kNotAStateBehaviourMethods});

namespace
{

// An audio scene (for its game objects) with the script manager loaded as
// the player loads it.
class AnimatorNativesTest : public AudioSceneTest
{
protected:
    // The order matters. The persistent manager has to exist before a path can be remapped, the
    // file has to be written before the script manager can be loaded from it, and the manager is
    // in its slot before the audio scene's set-up runs.
    void SetUp() override
    {
        CreatePathNamePersistentManager();
        std::string managersPath = m_ManagerFolder / "globalgamemanagers";
        // The load below asks for the plain name, and the remap leads it to the file in the
        // temporary folder.
        GetPersistentManager().SetPathRemap("globalgamemanagers", managersPath.c_str());
        SerializedFileWriter writer{SerializedFileWriter::Settings()};
        {
            // This manager only serves as the source for writing and ends with the scope. The one
            // that the tests use is read back from the file.
            PravikManager manager(kMemBaseObject, kCreateObjectFromNonMainThread);
            manager.GetAssemblyNames().push_back(EngineString("TavroEngine.dll"));
            // The local ID is the slot number plus one, and the lookup below has to use the same
            // sum to find the object.
            writer.AddValue(kManagerPravikManager + 1, PravikManager::kClassID, "PravikManager", manager);
        }
        ASSERT_TRUE(writer.WriteToFile(managersPath.c_str()));
        Object* manager = InstanceIDToObject(GetPersistentManager().InstanceIDForPathAndLocalID(
            "globalgamemanagers", kManagerPravikManager + 1));
        SetManagerPtrInTable(kManagerPravikManager, manager);
        // An ASSERT leaves only SetUp, but googletest then skips the test body, so no test runs
        // without a script manager.
        ASSERT_NE(GetPravikManagerPtr(), nullptr);
        AudioSceneTest::SetUp();
    }
    void TearDown() override
    {
        // Takes things down in the reverse order of SetUp: the scene first, then the manager
        // slots, then the loaded objects, and the persistent manager last.
        AudioSceneTest::TearDown();
        // The slots are emptied before the loaded objects are deleted, so that no slot is left
        // pointing at a deleted manager.
        for (int slot = 0; slot < kManagerSlotCount; ++slot)
            SetManagerPtrInTable(slot, nullptr);
        GetPersistentManager().IntegrateAllThreadedObjects();
        DeleteLoadedObjects();
        DestroyPersistentManager();
    }

    // Gives the managed object that stands for an engine animator. The leading :: picks the
    // engine's Animator, which shares its name with the managed class.
    static TavroEngine::Animator* Managed(::Animator& animator)
    {
        return pravik::Cast<TavroEngine::Animator>(
            reinterpret_cast<pravik::Object*>(ScriptingWrapperForObject(&animator)));
    }

    // As a member, the folder lasts until after TearDown, so the manager file is still there while
    // the persistent manager is being destroyed.
    TemporaryFolder m_ManagerFolder;
};

TEST_F(AnimatorNativesTest, TriggersWithoutAControllerPlayableReportNothingAndTheControllerIsNull)
{
    ::Animator& animator = Add<::Animator>(Make("a"));
    TavroEngine::Animator* managed = Managed(animator);
    ASSERT_NE(managed, nullptr);
    ReportCapture reports;
    managed->SetTrigger(System::String::New("Jump"));
    managed->ResetTrigger(System::String::New("Jump"));
    // Without a controller playable, even a null name passes with neither an exception nor a
    // report.
    managed->SetTrigger(nullptr);
    EXPECT_EQ(reports.Count(), 0u) << "result 64 is not reported";
    EXPECT_EQ(managed->get_runtimeAnimatorController(), nullptr);
    // Scripts and engine must hash a name alike, or a hash made in a script would not match the
    // engine's. The cast compares both as unsigned values.
    EXPECT_EQ(uint32_t(TavroEngine::Animator::StringToHash(System::String::New("Jump"))),
              ComputeNameHash("Jump"));

    // A destroyed animator refuses as a null reference.
    DestroyObjectWithChecks(&animator, true);
    // The managed object is still there after its engine animator is destroyed, so the call itself
    // goes through and the missing animator surfaces as an exception.
    EXPECT_EQ(managed_tests::RaisedClass([&] { managed->SetTrigger(System::String::New("Jump")); }),
              "NullReferenceException");
    EXPECT_EQ(managed_tests::RaisedClass([&] { managed->get_runtimeAnimatorController(); }),
              "NullReferenceException");
}

TEST_F(AnimatorNativesTest, StateBehaviourMessagesResolveOnlyTheirOwnSignatures)
{
    ReportCapture reports;
    // Each cache acquired in this test is given back by a Release of its own at the end of its
    // use.
    PravikScriptCache* watcher = AcquireScriptCache(FromPravik(pravik::ClassOf<StateWatcher>()), nullptr);
    ASSERT_NE(watcher, nullptr);
    ASSERT_TRUE(watcher->IsStateMachineBehaviour());
    // Turns an empty slot into an empty string, so accepted and refused methods can both be
    // checked by name without calling through a null handle.
    const auto nameOf = [&](int slot) -> std::string
    {
        ScriptingMethodHandle method = watcher->GetMethod(slot);
        return method ? ScriptingMethodGetName(method.method) : "";
    };
    EXPECT_EQ(nameOf(kSlotStateEnter), "OnStateEnter");
    EXPECT_EQ(nameOf(kSlotStateIK), "OnStateIK");
    EXPECT_EQ(nameOf(kSlotStateMachineEnter), "OnStateMachineEnter");
    EXPECT_EQ(ScriptingMethodGetParamCount(watcher->GetMethod(kSlotStateEnter).method), 3);
    EXPECT_EQ(ScriptingMethodGetParamCount(watcher->GetMethod(kSlotStateMachineEnter).method), 2);
    EXPECT_EQ(nameOf(kSlotStateExit), "") << "two parameters where three are asked";
    EXPECT_EQ(nameOf(kSlotStateUpdate), "") << "an int where the state record is asked";
    EXPECT_EQ(nameOf(kSlotStateMachineExit), "") << "a float where the path hash is asked";
    EXPECT_EQ(nameOf(kSlotStateMove), "") << "the base class's own form is not the accepted one";
    EXPECT_EQ(reports.Count(), 0u) << "a method that does not fit is left out without a report";
    watcher->Release();

    PravikScriptCache* other = AcquireScriptCache(FromPravik(pravik::ClassOf<NotAStateBehaviour>()), nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->GetMethod(kSlotStateEnter));
    other->Release();
}

// A controller's state behaviours, copied per animator unless shared, hear
// OnStateMove in the root motion step also when a script's OnAnimatorMove
// runs; a message no method answers is reported.
TEST_F(AnimatorNativesTest, StateBehavioursAreCopiedUnlessSharedAndHearOnStateMoveBesideOnAnimatorMove)
{
    // Declared before the builder, so it is destroyed after it and outlives what the builder
    // allocated.
    CountingAllocator allocator;
    animation_test::ControllerBuilder builder(allocator, {});
    builder.AddStateMachine();
    builder.AddState(0, int32_t(builder.AddClip(1)));
    builder.AddLayer(kinrova::LayerConstant{0, 0, 0, 1, false});
    builder.Finish();
    // All samples are zero, so the clip holds the child at the origin and the test is left with
    // the messages alone.
    animation_test::TestClip::Description still;
    still.denseCount = 2;
    still.framesPerSecond = 1;
    still.denseSamples = {0, 0, 0, 0, 0, 0};
    auto* clip = CreateScratchObject<TestClipAsset>();
    GenericBinding position;
    // The hash must be that of the name given to the child object below, as the binding finds its
    // target by this path.
    position.path = ComputeNameHash("Child");
    position.classID = 4;
    position.attribute = kTransformPosition;
    clip->Build(still, {position});
    auto* controller = CreateScratchObject<TestAnimatorController>();
    controller->Build(&builder.Constant(), {clip});

    // Two prototype behaviours for the state (key: its full path id, 0
    // here), the second shared between animators.
    ScriptingObjectPtr prototype = CreateScriptableObjectFromType(
        ScriptingClassGetTypeObject(FromPravik(pravik::ClassOf<MoveCounter>())));
    ScriptingObjectPtr shared = CreateScriptableObjectFromType(
        ScriptingClassGetTypeObject(FromPravik(pravik::ClassOf<SharedMoveCounter>())));
    ASSERT_NE(prototype, nullptr);
    ASSERT_NE(shared, nullptr);
    // The IDs are noted now because the controller stores its behaviours by ID and the clean-up at
    // the end looks the prototypes up by ID.
    const int32_t prototypeID = ScriptingObjectGetInstanceID(prototype);
    const int32_t sharedID = ScriptingObjectGetInstanceID(shared);
    // The position in this list is what behaviourIndices refers to: 0 is the copied behaviour and
    // 1 is the shared one. The range in the map covers both indices, so the one state has two
    // behaviours.
    controller->prototypes = {prototypeID, sharedID};
    controller->behaviourMap = {StateMachineBehaviourRange{0, 0, 0, 2}};
    controller->behaviourIndices = {0, 1};

    GameObject& character = Make("Character");
    // The child hangs directly below the animated object, so its path from there is just its name,
    // as the clip's binding has it.
    Make("Child").FindTransform()->SetParent(character.FindTransform());
    ::Animator& animator = Add<::Animator>(character);
    animator.SetController(controller->GetInstanceID());
    // Clearing the counters here makes the exact counts below hold even if the test is repeated in
    // the same process.
    MoveCounter::s_Enters = MoveCounter::s_Moves = RootMover::s_Moves = 0;
    // One call stands for one animator frame: time moves on by 0.1, then the two phases run in
    // this order.
    const auto frame = []
    {
        DirectorManager& director = GetDirectorManager();
        director.AdvanceFrameGraphs(0.1, 0.1, 1.0f);
        director.RunPhase(3);
        director.RunPhase(4);
    };

    frame();
    // The state is entered once, in the first frame. Each frame sends a move, so after the second
    // frame the counts are 1 enter and 2 moves.
    EXPECT_EQ(MoveCounter::s_Enters, 1);
    EXPECT_EQ(MoveCounter::s_Moves, 1);
    ASSERT_NE(MoveCounter::s_LastReceiver, nullptr);
    EXPECT_NE(reinterpret_cast<ScriptingObjectPtr>(const_cast<MoveCounter*>(MoveCounter::s_LastReceiver)),
              prototype)
        << "each animator calls its own copy";
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(
                  const_cast<SharedMoveCounter*>(SharedMoveCounter::s_LastReceiver)),
              shared)
        << "a shared behaviour is called itself";
    ASSERT_NE(animator.GetControllerPlayable(), nullptr);
    const dynamic_array<int32_t>& instances = animator.GetControllerPlayable()->GetBehaviourInstances();
    // The instances keep the order of the prototypes, so entry 0 must be a new object and entry 1
    // the shared prototype's own ID. The size has to be asserted first, since both entries are
    // read next.
    ASSERT_EQ(instances.size(), 2u);
    EXPECT_NE(instances[0], prototypeID);
    EXPECT_EQ(instances[1], sharedID);
    Object* copy = InstanceIDToObject(instances[0]);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(int(copy->GetHideFlags()), 61);
    {
        // A message no method answers is reported once per behaviour.
        ReportCapture reports;
        ::AnimatorStateInfo info{};
        // Neither of the two behaviours has a method for this message, so the call returns false
        // and makes two reports.
        EXPECT_FALSE(animator.GetControllerPlayable()->SendStateMessage(info, 0, 3));
        EXPECT_EQ(reports.CountContaining("Unknow Message ID: 3"), 2);
    }

    // The script is added only after a first frame without it, so the second frame shows what it
    // changes: OnAnimatorMove runs once, and the move count still rises from 1 to 2.
    ASSERT_NE(AddComponentForScript(&character, FromPravik(pravik::ClassOf<RootMover>())), nullptr);
    frame();
    EXPECT_EQ(RootMover::s_Moves, 1);
    EXPECT_EQ(MoveCounter::s_Moves, 2) << "OnStateMove still runs";
    EXPECT_EQ(MoveCounter::s_Enters, 1);

    animator.Stop();
    GetDirectorManager().RunPhase(3);
    // Users are destroyed before what they use: the character with its animator first, then the
    // controller, then the clip and the prototypes that the controller refers to.
    DestroyObjectWithChecks(&character, true);
    DestroyObjectWithChecks(controller, true);
    DestroyObjectWithChecks(clip, true);
    DestroyObjectWithChecks(InstanceIDToObject(prototypeID), true);
    DestroyObjectWithChecks(InstanceIDToObject(sharedID), true);
}

} // namespace
