// Animators that play a controller through the director: the controller's
// clips reach the bound transforms, triggers reach its parameters, culling
// keeps the state machines running while the transforms hold.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/AnimatorControllerPlayable.h"
#include "runtime/animation/DirectorManager.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/settings/TimeManager.h"
#include "tests/animation/binding/AnimatorScene.h"
#include "tests/support/ScopedJobQueue.h"
#include "tests/support/animation/ControllerBuilder.h"
#include "tests/support/animation/CountingAllocator.h"
#include "tests/support/animation/TestAnimatorController.h"

namespace
{
// Plays a two-state controller on an animator and checks what arrives at the transform its clips
// are bound to. The fixture builds the clips, the builder's constant, the controller and the scene
// in that order; a test then sets a controller itself and steps time by hand with Frame. Results
// are read from two places that have to agree: the local position of the child and the state
// machine memory of a layer. The clock value here is global to these tests and matters to the one
// that installs a time manager.
double g_Now = 0;

double TestClock()
{
    return g_Now;
}
class TestClockTime final : public ITimeManagerClock
{
public:
    // Time moves when a test assigns g_Now and at no other moment, so a measured delta does not
    // depend on how fast the machine runs.
    double Now() override { return TestClock(); }
};
// A static object, so the pointer handed to the time manager's clock stays valid for the whole
// run.
TestClockTime g_TestClockTime;

using animation_test::ControllerBuilder;
using animation_test::TestClip;

const uint32_t kGo = ComputeNameHash("Go");

GenericBinding ChildPosition()
{
    GenericBinding binding;
    // The path is matched by hash, so the child object made in SetUp has to carry exactly this
    // name.
    binding.path = ComputeNameHash("Child");
    binding.classID = 4;
    binding.attribute = kTransformPosition;
    return binding;
}

// "Character" (the animator) with a child "Child"; the controller's state
// "Walk" plays a looping clip moving the child from (0, 0, 0) to (2, 4, 6)
// over a second, and a trigger "Go" leads to "Stand", a clip that holds it
// at (9, 9, 9).
class AnimatorControllerSceneTest : public AnimatorTest
{
protected:
    // The controller is built here but not set on the animator. Tests can therefore pick a culling
    // mode or add a renderer first, and can look at an animator that has no controller yet.
    void SetUp() override
    {
        AnimatorTest::SetUp();
        TestClip::Description walk;
        // Three dense curves, one for each component of the single position binding.
        walk.denseCount = 3;
        walk.framesPerSecond = 1;
        // Two frames of three values, a second apart at one frame per second. At 0.25 s the clip
        // is a quarter of the way from (0, 0, 0) to (2, 4, 6), which is (0.5, 1, 1.5).
        walk.denseSamples = {0, 0, 0, 2, 4, 6};
        walk.looping = true;
        m_Walk = CreateScratchObject<TestClipAsset>();
        m_Walk->Build(walk, {ChildPosition()});
        TestClip::Description stand;
        stand.denseCount = 3;
        stand.framesPerSecond = 1;
        // Both frames hold the same values, so the pose is (9, 9, 9) wherever the clip is sampled.
        // None of those values lies on the walk's curve, so the position alone tells which state
        // is playing.
        stand.denseSamples = {9, 9, 9, 9, 9, 9};
        m_Stand = CreateScratchObject<TestClipAsset>();
        m_Stand->Build(stand, {ChildPosition()});

        m_Builder.AddStateMachine();
        // Walk is added first and becomes state 0, Stand becomes state 1; later checks of the
        // current state index rely on this order.
        const uint32_t walkState =
            m_Builder.AddState(0, int32_t(m_Builder.AddClip(1)), ComputeNameHash("Walk"));
        const uint32_t standState =
            m_Builder.AddState(0, int32_t(m_Builder.AddClip(1)), ComputeNameHash("Stand"));
        // The one transition leads from Walk to Stand. Stand has no way out, so an animator that
        // got there stays, even if the trigger is set again.
        kinrova::TransitionConstant& go = m_Builder.AddTransition(0, int32_t(walkState), standState);
        m_Builder.AddCondition(go, 1, kGo, 0); // mode 1: the bool is true
        m_Builder.AddLayer(kinrova::LayerConstant{0, 0, 0, 1, false});
        m_Builder.Finish();
        m_Controller = CreateScratchObject<TestAnimatorController>();
        // The clip list follows the order of the AddClip calls above: the walk first, then the
        // stand. Swapping the two would make each state play the other's clip.
        m_Controller->Build(&m_Builder.Constant(), {m_Walk, m_Stand});

        GameObject& character = Make("Character");
        GameObject& child = Make("Child");
        // The child has to hang below the character before a controller is bound, or the clip's
        // path would find no transform.
        child.FindTransform()->SetParent(character.FindTransform());
        m_Child = child.FindTransform();
        m_Animator = &Add<Animator>(character);
    }
    void TearDown() override
    {
        if (FindLiveObjectByInstanceID(m_Animator->GetInstanceID()) != nullptr)
            m_Animator->Stop();
        GetDirectorManager().RunPhase(3);
        AnimatorTest::TearDown();
        // The assets go last, after the animator has stopped and the base teardown has run, so no
        // playing graph still refers to them.
        for (Object* object : {static_cast<Object*>(m_Controller), static_cast<Object*>(m_Walk),
                               static_cast<Object*>(m_Stand)})
            DestroyObjectWithChecks(object, true);
    }

    // One engine frame in small: the graphs' time is advanced first, then phases 3 and 4 run in
    // that order, so the phases work with this frame's time. Scaled and unscaled delta are the
    // same here.
    static void Frame(float dt)
    {
        DirectorManager& director = GetDirectorManager();
        director.AdvanceFrameGraphs(dt, dt, 1.0f);
        director.RunPhase(3);
        director.RunPhase(4);
    }

    CountingAllocator m_Allocator;
    // Declared after the allocator because it is constructed from it. Members are built in order
    // of declaration and destroyed in reverse, so the builder goes before its allocator.
    ControllerBuilder m_Builder{m_Allocator, {{kGo, kinrova::kTriggerType}}};
    TestClipAsset* m_Walk = nullptr;
    TestClipAsset* m_Stand = nullptr;
    TestAnimatorController* m_Controller = nullptr;
    Transform* m_Child = nullptr;
    Animator* m_Animator = nullptr;
};

TEST_F(AnimatorControllerSceneTest, AfterOneFrameTheChildStandsWhereItsCurveSays)
{
    // No controller was ever set, so there is no playable to take the trigger. This answer differs
    // from the one for an unknown parameter and from the one after a controller was dropped.
    EXPECT_EQ(m_Animator->SetTrigger(int32_t(kGo)), Animator::kParameterNoControllerPlayable);
    m_Animator->SetController(m_Controller->GetInstanceID());
    ASSERT_NE(m_Animator->GetControllerPlayable(), nullptr);
    EXPECT_EQ(m_Animator->GetBoundPlayable(), m_Animator->GetControllerPlayable());
    ASSERT_NE(m_Animator->GetGraph(), nullptr);

    Frame(0.25f);
    // The exact comparison works because quarters and their multiples by 2, 4 and 6 have exact
    // float values.
    EXPECT_EQ(m_Child->GetLocalPosition(), Vector3f(0.5f, 1, 1.5f));
    Frame(0.25f);
    EXPECT_EQ(m_Child->GetLocalPosition(), Vector3f(1, 2, 3));

    // The trigger reaches the controller; the transition to "Stand" takes no time.
    EXPECT_EQ(m_Animator->SetTrigger(int32_t(kGo)), Animator::kParameterDone);
    // An unknown name is reported as missing and does not disturb the trigger set just before.
    EXPECT_EQ(m_Animator->SetTrigger(int32_t(ComputeNameHash("Nothing"))), Animator::kParameterMissing);
    // Two frames run before the check, so the test does not fix which of them leaves Walk.
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(m_Child->GetLocalPosition(), Vector3f(9, 9, 9));
    // Starts as true so that the check below fails if GetBool leaves it untouched. A trigger is
    // read back like a bool.
    bool go = true;
    m_Animator->GetControllerPlayable()->GetBool(kGo, go);
    EXPECT_FALSE(go) << "the trigger was consumed";
}

TEST_F(AnimatorControllerSceneTest, CulledTransformsHoldWhileTheStateMachinesRun)
{
    // The renderer has had no visibility event, which leaves the animator invisible; the assertion
    // below makes sure of that, as the test would mean nothing for a visible one.
    Add<MeshRenderer>(m_Animator->GetGameObject());
    m_Animator->SetCullingMode(Animator::kCullUpdateTransforms);
    m_Animator->SetController(m_Controller->GetInstanceID());
    ASSERT_FALSE(m_Animator->IsVisible());
    // A marker outside the walk's curve, whose components are never negative: a single write by
    // the animation would replace it.
    m_Child->SetLocalPosition(Vector3f(-1, -1, -1));
    Frame(0.25f);
    Frame(0.25f);
    EXPECT_EQ(m_Child->GetLocalPosition(), Vector3f(-1, -1, -1));
    const kinrova::StateMachineMemory* machine =
        m_Animator->GetControllerPlayable()->GetLayerStateMachineMemory(0);
    ASSERT_NE(machine, nullptr);
    // Two steps of 0.25 reached the state machine although the marker stayed in place.
    EXPECT_FLOAT_EQ(machine->m_CurrentStatePreviousTime, 0.5f);
}

TEST_F(AnimatorControllerSceneTest, ADroppedControllerLeavesNoControllerPlayableBehind)
{
    m_Animator->SetController(m_Controller->GetInstanceID());
    Frame(0.25f);
    ASSERT_NE(m_Animator->GetBoundAnimationSet(), nullptr);
    // Instance ID 0 stands for no controller. The bound set is gone at once, without a frame in
    // between.
    m_Animator->SetController(0);
    EXPECT_EQ(m_Animator->GetBoundAnimationSet(), nullptr);
    // The animator's own controller playable stays, holding no controller.
    EXPECT_EQ(m_Animator->SetTrigger(int32_t(kGo)), Animator::kParameterNoController);
    // With no controller set, the next frame must leave this marker alone.
    m_Child->SetLocalPosition(Vector3f(-1, -1, -1));
    Frame(0.25f);
    EXPECT_EQ(m_Child->GetLocalPosition(), Vector3f(-1, -1, -1));

    // The engine-wide release of bindings leaves the animator to bind again.
    m_Animator->SetController(m_Controller->GetInstanceID());
    Frame(0.25f);
    Animator::ReleaseAllAnimatorBindings();
    EXPECT_EQ(m_Animator->GetBoundAnimationSet(), nullptr);
    // No second SetController is needed: the frame finds the animator unbound and builds the set
    // again.
    Frame(0.25f);
    EXPECT_NE(m_Animator->GetBoundAnimationSet(), nullptr);
}

TEST_F(AnimatorControllerSceneTest, ARendererTurningVisibleUpdatesACompletelyCulledAnimatorAtOnce)
{
    g_Now = 0;
    // The clock goes in before the time manager is created and reset, so that its start time is
    // already g_Now.
    SetTimeManagerClock(&g_TestClockTime);
    auto* time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
    SetManagerPtrInTable(kManagerTimeManager, time);
    time->ResetTime(true);
    g_Now = 0.25;
    time->Update();
    // A positive delta is all that is needed. The checks below read it back from the manager
    // instead of assuming 0.25.
    ASSERT_GT(time->GetDeltaTime(), 0.0f);

    MeshRenderer& renderer = Add<MeshRenderer>(m_Animator->GetGameObject());
    m_Animator->SetCullingMode(Animator::kCullCompletely);
    m_Animator->SetController(m_Controller->GetInstanceID());
    // Event 0 turns the renderer visible and event 1 invisible, as the IsVisible checks below
    // confirm.
    renderer.InvokeEvent(0);
    Frame(0.25f); // a visible first frame clears the first evaluation
    renderer.InvokeEvent(1);
    ASSERT_FALSE(m_Animator->IsVisible());
    m_Child->SetLocalPosition(Vector3f(-1, -1, -1));
    Frame(0.25f);
    EXPECT_EQ(m_Child->GetLocalPosition(), Vector3f(-1, -1, -1)) << "culled completely: no pass ran";

    // The director's walk still moves the state machines of a culled
    // animator; turning visible adds this frame's step and writes at once.
    const kinrova::StateMachineMemory* machine =
        m_Animator->GetControllerPlayable()->GetLayerStateMachineMemory(0);
    // Taken after the culled frame. The memory is updated in place, so the same pointer shows the
    // step made by the event below.
    const float before = machine->m_CurrentStatePreviousTime;
    renderer.InvokeEvent(0);
    EXPECT_TRUE(m_Animator->IsVisible());
    // No Frame runs between the event and this check: the renderer's event alone moved the state
    // machine by the time manager's delta.
    EXPECT_FLOAT_EQ(machine->m_CurrentStatePreviousTime, before + time->GetDeltaTime());
    // The walk's x grows by 2 a second and the time is still inside the first loop. Two frames of
    // 0.25 give 0.5; with a delta of 0.25 the time is 0.75 and x is 1.5.
    const float x = 2 * machine->m_CurrentStatePreviousTime;
    EXPECT_NEAR(m_Child->GetLocalPosition().x, x, 1e-5f) << "written as it turned visible";

    // The table entry is cleared before the manager is deleted, so a lookup cannot return a dead
    // pointer. The clock is reset so that later tests do not run on g_Now.
    SetManagerPtrInTable(kManagerTimeManager, nullptr);
    DeleteObjectLocked(time);
    SetTimeManagerClock(nullptr);
}

TEST_F(AnimatorControllerSceneTest, AStateEnteredWhileCulledCompletelyPlaysAtItsTimeOnceVisible)
{
    // Culled frames move the state machine but evaluate nothing: what they
    // gave the state's clips, and the state they left for another, must not
    // reach the first evaluation after them.
    MeshRenderer& renderer = Add<MeshRenderer>(m_Animator->GetGameObject());
    m_Animator->SetCullingMode(Animator::kCullCompletely);
    m_Animator->SetController(m_Controller->GetInstanceID());
    renderer.InvokeEvent(0);
    Frame(0.25f);
    EXPECT_EQ(m_Child->GetLocalPosition(), Vector3f(0.5f, 1, 1.5f));
    renderer.InvokeEvent(1);
    ASSERT_FALSE(m_Animator->IsVisible());
    Frame(0.25f);
    Frame(0.25f);
    // The pose of the last visible frame, at 0.25, is still there although the state machine has
    // gone on to 0.75.
    EXPECT_EQ(m_Child->GetLocalPosition(), Vector3f(0.5f, 1, 1.5f)) << "culled completely: no pass ran";
    // Back in view, the walk's clip stands at the state machine's time.
    renderer.InvokeEvent(0);
    Frame(0.25f);
    const kinrova::StateMachineMemory* machine =
        m_Animator->GetControllerPlayable()->GetLayerStateMachineMemory(0);
    const float t = machine->m_CurrentStatePreviousTime;
    // Four frames of 0.25, two of them culled. The state's time is not wrapped by the loop: it
    // reads 1, not 0, and the renderer event added nothing to it here.
    EXPECT_FLOAT_EQ(t, 1.0f);
    // The clip wraps where the state's time does not, hence the t - 1: at t = 1 the child is back
    // at (0, 0, 0).
    EXPECT_EQ(m_Child->GetLocalPosition(), Vector3f(2 * (t - 1), 4 * (t - 1), 6 * (t - 1))) << "looped once";

    // A state entered while culled plays its own clip once visible again.
    renderer.InvokeEvent(1);
    // The trigger is accepted while culled, and the two culled frames after it give the state
    // machine time to enter Stand unseen.
    EXPECT_EQ(m_Animator->SetTrigger(int32_t(kGo)), Animator::kParameterDone);
    Frame(0.25f);
    Frame(0.25f);
    renderer.InvokeEvent(0);
    Frame(0.25f);
    // A value on the walk's curve here would mean that the evaluation still used the state left
    // during culling.
    EXPECT_EQ(m_Child->GetLocalPosition(), Vector3f(9, 9, 9));
}

TEST_F(AnimatorControllerSceneTest, AHumanoidHearsOnAnimatorIKForTheLayerThatAsksForAPass)
{
    ControllerBuilder layered(m_Allocator, {});
    for (uint32_t layer = 0; layer < 3; ++layer)
    {
        // Every layer gets a state machine, a state and a clip of its own, so the layers differ in
        // nothing but the clip they play and the IK flag.
        const uint32_t machine = layered.AddStateMachine();
        layered.AddState(machine, int32_t(layered.AddClip(1)));
        kinrova::LayerConstant constant{machine, 0, 0, 1, false};
        constant.ikPass = layer == 2;
        layered.AddLayer(constant);
    }
    layered.Finish();
    auto* controller = CreateScratchObject<TestAnimatorController>();
    // Three AddClip calls need three entries here; the walk is simply listed twice.
    controller->Build(&layered.Constant(), {m_Walk, m_Stand, m_Walk});

    std::vector<Transform*> nodes;
    TestAvatar& avatar = MakeAvatar("Body", true);
    Animator& humanoid = MakeCharacter(avatar, nodes);
    TestMoveScript& script = Add<TestMoveScript>(humanoid.GetGameObject());
    humanoid.SetAvatar(avatar.GetInstanceID());
    humanoid.SetController(controller->GetInstanceID());
    ASSERT_EQ(humanoid.GetControllerPlayable()->LayerCount(), 3);
    Frame(0.25f);
    // One call with the layer's index. Layers 0 and 1 run as well but did not ask for the pass, so
    // they must not show up.
    EXPECT_EQ(script.ikLayers, std::vector<int>{2});
    Frame(0.25f);
    EXPECT_EQ(script.ikLayers, (std::vector<int>{2, 2}));

    // TearDown knows the fixture's own animator and controller only, so this test stops and
    // destroys what it made, the animator before the controller it plays.
    humanoid.Stop();
    GetDirectorManager().RunPhase(3);
    DestroyObjectWithChecks(&humanoid.GetGameObject(), true);
    DestroyObjectWithChecks(controller, true);
}

TEST_F(AnimatorControllerSceneTest, IKCallbacksSeeTheBatchWrittenButNotYetAnnounced)
{
    ControllerBuilder layered(m_Allocator, {});
    const uint32_t machine = layered.AddStateMachine();
    layered.AddState(machine, int32_t(layered.AddClip(1)));
    kinrova::LayerConstant constant{machine, 0, 0, 1, false};
    constant.ikPass = true;
    layered.AddLayer(constant);
    layered.Finish();
    auto* controller = CreateScratchObject<TestAnimatorController>();
    controller->Build(&layered.Constant(), {m_Walk});

    // Two humanoids in one batch: the first one's IK script looks at a bone
    // of the second, which its own write-back job wrote just before.
    TestAvatar& avatar = MakeAvatar("Body", true);
    std::vector<Transform*> nodes[2];
    Animator* humanoids[2];
    for (int i = 0; i < 2; ++i)
    {
        humanoids[i] = &MakeCharacter(avatar, nodes[i]);
        humanoids[i]->SetAvatar(avatar.GetInstanceID());
        humanoids[i]->SetController(controller->GetInstanceID());
    }
    // The first humanoid alone gets the script, and the bone it watches belongs to the second, so
    // the check reaches across two animators of one batch.
    TestMoveScript& script = Add<TestMoveScript>(humanoids[0]->GetGameObject());
    Transform& watched = *nodes[1][5];
    script.ikWatched = &watched;
    for (int frame = 1; frame <= 2; ++frame)
    {
        Frame(0.25f);
        // One entry per frame: one layer asks for the pass and one script listens.
        ASSERT_EQ(script.ikWatchedPending.size(), size_t(frame));
        // The bits are still pending during the callback, so the bone has its new pose while its
        // listeners have not been told. The second frame shows that this holds again after a
        // flush.
        EXPECT_EQ(script.ikWatchedPending.back(), int(kPositionChanged | kRotationChanged)) << frame;
        EXPECT_EQ(watched.GetPendingChanges(), 0) << "announced after the IK pass";
    }

    for (Animator* humanoid : humanoids)
    {
        humanoid->Stop();
        GetDirectorManager().RunPhase(3);
        DestroyObjectWithChecks(&humanoid->GetGameObject(), true);
    }
    DestroyObjectWithChecks(controller, true);
}

TEST_F(AnimatorControllerSceneTest, ARecordingAnimatorKeepsItsLastFramesInARing)
{
    m_Animator->SetController(m_Controller->GetInstanceID());
    m_Animator->GetPlayback().SetCapacity(3);
    Frame(0.1f);
    // The frame above ran before recording was switched on and left the ring empty, which a start
    // index of -1 tells.
    EXPECT_EQ(m_Animator->GetPlayback().StartIndex(), -1) << "not recording";

    m_Animator->SetRecorderMode(Animator::kRecorderRecord);
    // At speed 2 a step of 0.1 adds 0.2 to the recorded time.
    m_Animator->SetSpeed(2);
    for (int frame = 0; frame < 5; ++frame)
        Frame(0.1f);
    const AvatarPlayback& playback = m_Animator->GetPlayback();
    ASSERT_EQ(playback.Frames().size(), 3u);
    // Frames at 0, 0.2, 0.4, 0.6 and 0.8 of the speed's time: the last three stay.
    EXPECT_EQ(playback.StartIndex(), 2);
    EXPECT_EQ(playback.StopIndex(), 1);
    EXPECT_NEAR(playback.Frames()[2].time, 0.4f, 1e-5f);
    EXPECT_NEAR(playback.Frames()[0].time, 0.6f, 1e-5f);
    EXPECT_NEAR(playback.Frames()[1].time, 0.8f, 1e-5f);
    for (const AvatarPlayback::Frame& frame : playback.Frames())
    {
        ASSERT_NE(frame.controllerMemory, nullptr);
        uint32_t stateMachines = 0;
        // The controller's memory is an opaque block that begins with its number of state
        // machines; memcpy reads it without assuming a type for the block.
        std::memcpy(&stateMachines, frame.controllerMemory, sizeof(stateMachines));
        EXPECT_EQ(stateMachines, 1u);
        EXPECT_NE(frame.avatarMemory, nullptr);
    }

    // Backwards, the recording is played rather than added to.
    m_Animator->SetSpeed(-1);
    Frame(0.1f);
    EXPECT_EQ(playback.StopIndex(), 1);
}

TEST_F(AnimatorControllerSceneTest, PlayingARecordingBackwardsRestoresItsStatesAndPose)
{
    m_Animator->SetController(m_Controller->GetInstanceID());
    // Capacity 0 sets no limit: all six frames are still there at the end.
    m_Animator->GetPlayback().SetCapacity(0);
    m_Animator->SetRecorderMode(Animator::kRecorderRecord);
    for (int frame = 0; frame < 6; ++frame)
    {
        // Set before the frame recorded at 0.2, so the frames at 0 and 0.1 are certain to hold
        // Walk.
        if (frame == 2)
            m_Animator->SetTrigger(int32_t(kGo));
        Frame(0.1f);
    }
    const AnimatorControllerPlayable& controller = *m_Animator->GetControllerPlayable();
    ASSERT_EQ(controller.GetLayerStateMachineMemory(0)->m_CurrentStateIndex, 1u);
    EXPECT_EQ(m_Child->GetLocalPosition(), Vector3f(9, 9, 9));
    ASSERT_EQ(m_Animator->GetPlayback().Frames().size(), 6u);

    // Backwards from the frame at 0.5: 0.4, 0.3, 0.2, then 0.1, still in Walk.
    m_Animator->SetSpeed(-1);
    for (int frame = 0; frame < 4; ++frame)
        Frame(0.1f);
    EXPECT_NEAR(m_Animator->GetPlayback().CurrentFrameTime(), 0.1f, 1e-5f);
    EXPECT_EQ(m_Animator->GetPlayback().Frames().size(), 6u) << "nothing recorded backwards";
    ASSERT_NE(controller.GetMemory(), nullptr);
    EXPECT_TRUE(controller.GetMemory()->m_InPlayback);
    EXPECT_EQ(controller.GetLayerStateMachineMemory(0)->m_CurrentStateIndex, 0u) << "back in Walk";
    const Vector3f position = m_Child->GetLocalPosition();
    EXPECT_LT(position.x, 2.0f) << "on Walk's curve, not where Stand holds it";
    // On the walk's curve y is twice x at any time, so this finds the child on the curve without
    // fixing the exact point.
    EXPECT_NEAR(position.y, 2 * position.x, 1e-4f);

    // A recorded block of another shape changes nothing.
    std::vector<uint64_t> foreign(8, 0);
    EXPECT_FALSE(m_Animator->GetControllerPlayable()->RestoreMemory(foreign.data()));
}

TEST_F(AnimatorControllerSceneTest, ControllersOnTheWorkersMatchOneThread)
{
    constexpr int kCount = 40;
    // The fixture's animator is number 0 and takes part like the 39 others, which all share one
    // controller asset.
    std::vector<Animator*> animators{m_Animator};
    std::vector<Transform*> children{m_Child};
    for (int i = 1; i < kCount; ++i)
    {
        GameObject& character = Make("Character");
        GameObject& child = Make("Child");
        child.FindTransform()->SetParent(character.FindTransform());
        children.push_back(child.FindTransform());
        animators.push_back(&Add<Animator>(character));
    }
    for (Animator* animator : animators)
        animator->SetController(m_Controller->GetInstanceID());
    // Each child stands where its own state machine says, whichever thread
    // evaluated it: the walk's curve at the state's time, or the stand.
    for (int workers : {0, 4})
    {
        ScopedJobQueue queue(workers);
        // Numbers 0, 3, 6 up to 39 get the trigger. In the second round they are already in Stand
        // and stay there.
        for (int i = 0; i < kCount; ++i)
            if (i % 3 == 0)
                animators[size_t(i)]->SetTrigger(int32_t(kGo));
        Frame(0.125f);
        Frame(0.125f);
        for (int i = 0; i < kCount; ++i)
        {
            // The expected position comes from the animator's own state machine, so a result
            // written to the wrong character shows up as a mismatch.
            const AnimatorControllerPlayable& controller = *animators[size_t(i)]->GetControllerPlayable();
            const kinrova::StateMachineMemory& machine = *controller.GetLayerStateMachineMemory(0);
            ASSERT_FALSE(machine.m_InTransition);
            const Vector3f position = children[size_t(i)]->GetLocalPosition();
            if (machine.m_CurrentStateIndex == 1)
                EXPECT_EQ(position, Vector3f(9, 9, 9)) << workers << " workers, animator " << i;
            else
                EXPECT_NEAR(position.x, 2 * machine.m_CurrentStatePreviousTime, 1e-5f)
                    << workers << " workers, animator " << i;
            EXPECT_EQ(machine.m_CurrentStateIndex == 1, i % 3 == 0);
        }
    }
    // The fixture's own animator is left out because TearDown stops it.
    for (Animator* animator : animators)
        if (animator != m_Animator)
        {
            animator->Stop();
            GetDirectorManager().RunPhase(3);
        }
}
} // namespace
