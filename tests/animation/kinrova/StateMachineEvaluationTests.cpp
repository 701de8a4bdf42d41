/*
 * Steps small hand-built controllers through EvaluateController one frame at a time and checks the
 * machine memory, the output messages and the mixer inputs that each frame leaves behind. The
 * fixture sets up one state machine and one layer; a test adds its states, transitions and
 * defaults, calls Start to finish the constant and create the instance, then calls Frame. State
 * carries over from frame to frame, so the Frame calls and the expectations between them depend on
 * their order. The last test leaves the controller out and calls EvaluateStateMachine directly.
 */
#include <gtest/gtest.h>

#include "runtime/animation/kinrova/controller/Controller.h"
#include "tests/support/animation/ControllerBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace StateMachineEvaluationTests
{
namespace
{
using namespace kinrova;
using animation_test::ControllerBuilder;
using animation_test::ControllerInstance;
using animation_test::QuietBehaviourSender;

constexpr uint32_t kBlendParameter = 5;
constexpr uint32_t kTrigger = 6;

// One layer over one state machine; the frames run through the controller.
class ControllerEvaluation : public ::testing::Test
{
protected:
    // Both parameters are declared before any state machine exists. They land in different value
    // arrays, the float in m_FloatValues[0] and the trigger in m_BoolValues[0], which is why the
    // tests write slot 0 and not the ids 5 and 6.
    ControllerEvaluation() : m_Builder(m_Allocator, {{kBlendParameter, kFloatType}, {kTrigger, kTriggerType}})
    {
        m_Builder.AddStateMachine();
        m_Builder.AddLayer(LayerConstant{0, 0, 0, 1, false});
    }

    void Start()
    {
        m_Builder.Finish();
        ASSERT_TRUE(CheckStateMachineConstant(*m_Builder.Constant().stateMachines[0], m_Builder.ClipCount()));
        // Counted after the constant is finished and before the instance exists, so the comparison
        // in TearDown covers the instance and what its frames allocate, not the builder's own
        // blocks.
        m_LiveBefore = m_Allocator.LiveCount();
        m_Instance = std::make_unique<ControllerInstance>(m_Builder.Constant(), m_Allocator);
        m_Instance->Memory().m_FirstEval = 2;
    }
    // Every state node built, moved or replaced goes back with the workspace.
    void TearDown() override
    {
        // The instance has to be gone before the count is compared; its workspace still holds
        // state nodes until then.
        m_Instance.reset();
        EXPECT_EQ(m_Allocator.LiveCount(), m_LiveBefore);
    }
    bool Frame(float dt, StateMachineBehaviourSender* sender)
    {
        // The sender may be null, which changes what a frame does: states still advance, but
        // transitions are not taken.
        const ControllerFrame frame{dt, m_Builder.Clips(), m_Builder.ClipCount(), sender, &m_Allocator};
        return EvaluateController(m_Builder.Constant(), m_Instance->Input(), m_Instance->Memory(),
                                  m_Instance->Workspace(), frame);
    }
    bool Frame(float dt) { return Frame(dt, &m_Sender); }
    StateMachineMemory& Machine() { return m_Instance->Machine(0); }
    StateMachineOutput& Output() { return m_Instance->Output(0); }
    MotionSetMixer& Mixer() { return Output().mixers[0]; }

    // A and B of one second each; A leads to B at exit time 0.75 over a
    // quarter of A, not interruptible.
    TransitionConstant& BuildAToB()
    {
        // States are numbered in the order they are added, so A is 0 and B is 1 in every test that
        // starts with this helper; a state added afterwards is 2.
        const uint32_t a = m_Builder.AddState(0, int32_t(m_Builder.AddClip(1)));
        const uint32_t b = m_Builder.AddState(0, int32_t(m_Builder.AddClip(1)));
        TransitionConstant& toB = m_Builder.AddTransition(0, int32_t(a), b);
        toB.hasExitTime = true;
        toB.exitTime = 0.75f;
        // Exit time and duration are both fractions of A's length. With a clip of one second they
        // equal seconds, which keeps the sums in the tests easy to follow.
        toB.duration = 0.25f;
        return toB;
    }

    // Declared first, so it is constructed before the builder that takes it and destroyed after
    // both the builder and the instance.
    CountingAllocator m_Allocator;
    ControllerBuilder m_Builder;
    std::unique_ptr<ControllerInstance> m_Instance;
    QuietBehaviourSender m_Sender;
    size_t m_LiveBefore = 0;
};

TEST_F(ControllerEvaluation, AnExitTimeTransitionFiresWithItsOvershootAndCompletes)
{
    BuildAToB();
    Start();
    // 0.625 stays short of the exit time 0.75. The steps in this test are binary fractions, so the
    // sums are exact in float and EXPECT_EQ can be used.
    ASSERT_TRUE(Frame(0.625f));
    EXPECT_FALSE(Machine().m_InTransition);
    EXPECT_EQ(Machine().m_CurrentStatePreviousTime, 0.625f);
    EXPECT_EQ(Output().currentMessage, kUpdateStateMessage);
    ASSERT_NE(Mixer().inputs[0], nullptr);
    EXPECT_EQ(Mixer().inputs[0]->clips[0].time, 0.625f);
    EXPECT_EQ(Machine().m_MotionSetAutoWeightArray[0], 1.0f);

    // A runs from 0.625 to 0.875 and crosses 0.75 with 0.125 to spare. That remainder goes to both
    // sides: 0.125 / 0.25 puts the fade at 0.5, and B, also one second long, starts at 0.125.
    ASSERT_TRUE(Frame(0.25f));
    ASSERT_TRUE(Machine().m_InTransition);
    EXPECT_EQ(Machine().m_NextStateIndex, 1u);
    EXPECT_EQ(Machine().m_TransitionStartTime, 0.75f);
    EXPECT_EQ(Machine().m_TransitionTime, 0.5f); // the 0.125 overshoot over 0.25
    EXPECT_EQ(Machine().m_NextStatePreviousTime, 0.125f);
    EXPECT_EQ(Mixer().weights[0], 0.5f);
    EXPECT_EQ(Mixer().weights[1], 0.5f);
    EXPECT_EQ(Output().nextMessage, kEnterStateMessage);
    ASSERT_NE(Mixer().inputs[1], nullptr);
    EXPECT_EQ(Mixer().inputs[1]->clips[0].message, kEnterStateMessage);
    EXPECT_EQ(Mixer().inputs[1]->clips[0].time, 0.125f);
    EXPECT_FALSE(Output().interrupted);

    // The fade would reach 0.5 + 0.25 / 0.25 = 1.5, past its end, so it completes. B moves from
    // 0.125 to 0.375 and becomes the current state.
    ASSERT_TRUE(Frame(0.25f));
    EXPECT_FALSE(Machine().m_InTransition);
    EXPECT_EQ(Machine().m_ExitStateIndex, 0u);
    EXPECT_EQ(Machine().m_CurrentStateIndex, 1u);
    EXPECT_EQ(Machine().m_CurrentStatePreviousTime, 0.375f);
    // The memory already names B as current while the output and mixer input 0 still belong to A,
    // which needs this last frame for its exit message. rebuildPending carries the node move over
    // to the next frame.
    EXPECT_EQ(Output().currentMessage, kExitStateMessage);
    EXPECT_EQ(Mixer().inputs[0]->clips[0].message, kExitStateMessage);
    EXPECT_TRUE(Machine().rebuildPending);
    EXPECT_EQ(Machine().m_TransitionTime, 0.0f);
    EXPECT_EQ(Machine().m_TransitionIndex, -1);

    // The next frame moves B's node to input 0 and plays on from there.
    StateNode* b = Mixer().inputs[1];
    ASSERT_TRUE(Frame(0.125f));
    EXPECT_FALSE(Machine().rebuildPending);
    // Comparing pointers shows that the node was moved, not built anew. Its clip goes on from
    // 0.375 to 0.5.
    EXPECT_EQ(Mixer().inputs[0], b);
    EXPECT_EQ(Mixer().inputs[1], nullptr);
    EXPECT_EQ(b->clips[0].time, 0.5f);
    EXPECT_EQ(b->clips[0].message, kUpdateStateMessage);
}

TEST_F(ControllerEvaluation, ATransitionOfDurationZeroStartsAndCompletesInOneFrame)
{
    // The overshoot 0.875 - 0.75 = 0.125 cannot be divided by a zero duration; the fade ends at
    // once and B still receives the 0.125.
    BuildAToB().duration = 0;
    Start();
    ASSERT_TRUE(Frame(0.875f));
    EXPECT_FALSE(Machine().m_InTransition);
    EXPECT_EQ(Machine().m_CurrentStateIndex, 1u);
    EXPECT_EQ(Machine().m_CurrentStatePreviousTime, 0.125f);
    EXPECT_TRUE(Machine().rebuildPending);
}

TEST_F(ControllerEvaluation, WithoutABehaviourSenderStatesAdvanceButNoTransitionFires)
{
    BuildAToB();
    Start();
    // 0.875 is past the exit time, so the transition would fire here if a sender were given.
    ASSERT_TRUE(Frame(0.875f, nullptr));
    EXPECT_FALSE(Machine().m_InTransition);
    EXPECT_EQ(Machine().m_CurrentStatePreviousTime, 0.875f);
}

TEST_F(ControllerEvaluation, AOneDimensionalTreeWeighsItsClipsByTheParameter)
{
    const int32_t c0 = int32_t(m_Builder.AddClip(1)), c1 = int32_t(m_Builder.AddClip(2)),
                  c2 = int32_t(m_Builder.AddClip(4));
    m_Builder.AddBlendState(0, kBlendParameter, {0, 1, 2}, {c0, c1, c2});
    // 1.5 lies halfway between the thresholds 1 and 2, giving weights 0, 0.5 and 0.5. The blended
    // length is 0.5 * 2 + 0.5 * 4 = 3 seconds.
    m_Builder.Defaults().m_FloatValues[0] = 1.5f;
    Start();
    ASSERT_TRUE(Frame(0.5f));
    StateNode& node = *Mixer().inputs[0];
    ASSERT_EQ(node.clipCount, 3u);
    EXPECT_EQ(node.clips[0].weight, 0.0f);
    EXPECT_EQ(node.clips[1].weight, 0.5f);
    EXPECT_EQ(node.clips[2].weight, 0.5f);
    // 3 s of blended length: half a second is a sixth of the state.
    EXPECT_EQ(Machine().m_CurrentStateDuration, 3.0f);
    EXPECT_FLOAT_EQ(Machine().m_CurrentStatePreviousTime, 0.5f / 3);
    // A clip of weight 0 stays in the node but gets no message.
    EXPECT_EQ(node.clips[0].message, kNoStateMessage);
    EXPECT_EQ(node.clips[1].message, kUpdateStateMessage);
    // The clips share one normalised time, so the four-second clip stands at 4 / 6 of a second
    // after half a second of play.
    EXPECT_FLOAT_EQ(node.clips[2].time, 4 * 0.5f / 3);
}

// A fades to B (interruptible from A); a trigger on A's second transition
// cuts in: the current side becomes a held pose, C the next state, and the
// trigger is false once the frame is over.
TEST_F(ControllerEvaluation, AnInterruptionHoldsTheCurrentPoseAndConsumesItsTrigger)
{
    TransitionConstant& toB = BuildAToB();
    toB.interruptionSource = 1;
    const uint32_t c = m_Builder.AddState(0, int32_t(m_Builder.AddClip(1)));
    // Second in A's list, hence the transition index 1 expected below. It has no exit time and
    // waits for the trigger alone.
    TransitionConstant& toC = m_Builder.AddTransition(0, 0, c);
    toC.duration = 0.5f;
    m_Builder.AddCondition(toC, kConditionIf, kTrigger, 0);
    Start();
    // The trigger is still false, so this frame can only start the fade to B, which then stands at
    // 0.5.
    ASSERT_TRUE(Frame(0.875f));
    ASSERT_TRUE(Machine().m_InTransition);
    EXPECT_EQ(Machine().m_NextStateIndex, 1u);

    m_Instance->Memory().m_Values->m_BoolValues[0] = true;
    // A short step: the fade to B would get no further than 0.75, so it is still running when the
    // trigger cuts in.
    ASSERT_TRUE(Frame(0.0625f));
    EXPECT_TRUE(Output().interrupted);
    EXPECT_TRUE(Machine().m_InInterruptedTransition);
    EXPECT_EQ(Machine().m_NextStateIndex, c);
    EXPECT_EQ(Machine().m_TransitionIndex, 1);
    EXPECT_EQ(Machine().m_TransitionTime, 0.0f); // fired without exit time
    ASSERT_NE(Mixer().inputs[0], nullptr);
    EXPECT_TRUE(Mixer().inputs[0]->holdsPose);
    EXPECT_EQ(Mixer().inputs[0]->clipCount, 0u);
    EXPECT_FALSE(m_Instance->Memory().m_Values->m_BoolValues[0]);

    // The held pose fades out over half of A's length, A standing still.
    const float before = Machine().m_CurrentStatePreviousTime;
    // 0.25 seconds of A's one second over the duration 0.5 bring the new fade to 0.5, although A's
    // own time no longer moves.
    ASSERT_TRUE(Frame(0.25f));
    EXPECT_EQ(Machine().m_CurrentStatePreviousTime, before);
    EXPECT_EQ(Machine().m_TransitionTime, 0.5f);
    EXPECT_EQ(Mixer().weights[1], 0.5f);
}

TEST_F(ControllerEvaluation, AGotoStartsADynamicFadeAndAnUnknownOneStaysPending)
{
    BuildAToB();
    // 91 is the id by which the request below finds this state; the index c is what the memory
    // then reports.
    const uint32_t c = m_Builder.AddState(0, int32_t(m_Builder.AddClip(2)), 91);
    Start();
    ASSERT_TRUE(Frame(0.25f));
    GotoStateInfo& request = m_Instance->Input().gotoStates[0];
    // C is to start at a quarter of its length and fade in over half of A's. In the first frame C
    // stays at 0.25 while the fade already advances.
    request = GotoStateInfo{91, 0.25f, 0.5f, 0, 0, false};
    Machine().m_ActiveGotoState = true;
    ASSERT_TRUE(Frame(0.125f));
    EXPECT_FALSE(Machine().m_ActiveGotoState);
    EXPECT_TRUE(Machine().m_InDynamicTransition);
    EXPECT_EQ(Machine().m_NextStateIndex, c);
    EXPECT_EQ(Output().nextMessage, kEnterStateMessage);
    EXPECT_EQ(Machine().m_NextStatePreviousTime, 0.25f);
    EXPECT_EQ(Mixer().inputs[1]->clips[0].time, 0.5f); // a quarter of the 2 s clip
    EXPECT_EQ(Machine().m_TransitionTime, 0.25f);      // 0.125 of A's 1 s over 0.5

    // No state was added with this id. The flag stays set, so the request is still waiting after
    // the frame.
    request.stateId = 1234;
    Machine().m_ActiveGotoState = true;
    ASSERT_TRUE(Frame(0.125f));
    EXPECT_TRUE(Machine().m_ActiveGotoState);
}

// A sender whose continue check fails from its first answer on.
class StoppingSender final : public StateMachineBehaviourSender
{
public:
    // The count is raised before the comparison, so the first call already gives 1 < 1, which is
    // false.
    bool ShouldContinue() override { return ++asked < 1; }
    bool HasBehaviours() override { return false; }
    void SendStateMachineMessage(uint32_t, uint32_t) override {}
    int asked = 0;
};

// The frame ends where the sender says: the fired transition has named its
// destination but not its place in the list, the second state machine is
// not run and the trigger is not reset.
TEST_F(ControllerEvaluation, ASenderThatStopsEndsTheFrameWhereItStands)
{
    const uint32_t a = m_Builder.AddState(0, int32_t(m_Builder.AddClip(1)));
    const uint32_t b = m_Builder.AddState(0, int32_t(m_Builder.AddClip(1)));
    TransitionConstant& toB = m_Builder.AddTransition(0, int32_t(a), b);
    m_Builder.AddCondition(toB, kConditionIf, kTrigger, 0);
    const uint32_t second = m_Builder.AddStateMachine();
    m_Builder.AddState(second, 0);
    m_Builder.AddLayer(LayerConstant{second, 0, 0, 1, false});
    Start();
    m_Instance->Memory().m_Values->m_BoolValues[0] = true;
    StoppingSender sender;
    EXPECT_FALSE(Frame(0.25f, &sender));
    EXPECT_TRUE(Machine().m_InTransition);
    EXPECT_EQ(Machine().m_NextStateIndex, b);
    // Still the idle value: the index is written only after the destination has been resolved, and
    // the sender stopped the frame in between.
    EXPECT_EQ(Machine().m_TransitionIndex, -1);
    EXPECT_EQ(m_Instance->Machine(1).m_CurrentStatePreviousTime, 0.0f);
    EXPECT_TRUE(m_Instance->Memory().m_Values->m_BoolValues[0]);
}

TEST(StateMachineEvaluation, AMachineWithoutStatesOnlyZeroesItsAutoWeights)
{
    CountingAllocator allocator;
    StateMachineConstant machine{};
    machine.motionSetCount = 2;
    StateMachineMemory* memory = CreateStateMachineMemory(2, 0, allocator);
    StateMachineOutput* output = CreateStateMachineOutput(2, allocator);
    // Non-zero starting values, so that the zeroes expected below can only come from the
    // evaluation.
    memory->m_MotionSetAutoWeightArray[0] = 0.5f;
    memory->m_MotionSetAutoWeightArray[1] = 0.75f;
    GotoStateInfo gotoState{};
    const float weights[2] = {1, 1};
    QuietBehaviourSender sender;
    const StateMachineInput input{0.1f, 1, nullptr, weights, &gotoState, 2, &sender, nullptr, 0, &allocator};
    // An empty machine has to return before it touches the workspace, the values or the clips;
    // they are null here.
    StateMachineWorkspace workspace{nullptr, nullptr, nullptr, nullptr};
    EvaluateStateMachine(machine, input, *output, *memory, workspace);
    EXPECT_EQ(memory->m_MotionSetAutoWeightArray[0], 0.0f);
    EXPECT_EQ(memory->m_MotionSetAutoWeightArray[1], 0.0f);
    EXPECT_EQ(output->mixers[0].inputs[0], nullptr);
    DestroyStateMachineOutput(output, allocator);
    DestroyStateMachineMemory(memory, allocator);
}
} // namespace
} // namespace StateMachineEvaluationTests
