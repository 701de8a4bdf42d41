/*
 * Drives an animator controller node through director frames and checks the graph it builds, its
 * cross fade, its parameters, its layer checks and a swap of its controller constant. The fixture
 * describes two states in a controller builder, wraps them with two scratch clips in a test
 * controller and hands that to the node. A frame prepares the node, allocates memory, captures the
 * previous output and evaluates into a cleared one. Tests then look at the state nodes, the
 * child's value and the parameter results.
 */
#include <gtest/gtest.h>

#include <memory>

#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/AnimatorControllerPlayable.h"
#include "runtime/animation/DirectorPlayer.h"
#include "runtime/scene/DestroyObject.h"
#include "tests/support/ObjectFiles.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/animation/ControllerBuilder.h"
#include "tests/support/animation/CountingAllocator.h"
#include "tests/support/animation/TestAnimatorController.h"

namespace AnimatorControllerPlayableTests
{
namespace
{
using animation_test::ControllerBuilder;
using animation_test::TestClip;

const uint32_t kSpeed = ComputeNameHash("Speed");
const uint32_t kCurve = ComputeNameHash("Curve");
const uint32_t kJump = ComputeNameHash("Jump");
const uint32_t kCount = ComputeNameHash("Count");

// Both clips bind this same curve, so they write one slot and can be blended there.
GenericBinding ChildFloat()
{
    GenericBinding binding;
    binding.path = ComputeNameHash("Child");
    binding.classID = 82;
    binding.attribute = ComputeNameHash("a");
    return binding;
}

// The attribute is the parameter's own hash, the same id the builder and the node use for it.
GenericBinding ParameterCurve(uint32_t parameter)
{
    GenericBinding binding;
    binding.classID = 95;
    binding.attribute = parameter;
    return binding;
}

// States A and B of one second each, A leading to B at exit time 0.75 over
// a quarter of A. Clip A runs the child's "a" from 0 to 1 and drives the
// "Curve" parameter from 3 to 4; clip B runs "a" from 10 to 20.
class AnimatorControllerPlayableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestClip::Description a;
        a.denseCount = 2;
        a.framesPerSecond = 1;
        // Per frame the child's value and then the parameter: 0 and 3 at time 0, 1 and 4 at time
        // 1.
        a.denseSamples = {0, 3, 1, 4};
        m_ClipA = CreateScratchObject<TestClipAsset>();
        m_ClipA->Build(a, {ChildFloat(), ParameterCurve(kCurve)});
        TestClip::Description b;
        b.denseCount = 1;
        b.framesPerSecond = 1;
        b.denseSamples = {10, 20};
        m_ClipB = CreateScratchObject<TestClipAsset>();
        m_ClipB->Build(b, {ChildFloat()});

        m_Builder.AddStateMachine();
        // The clips are added in the order A, B, which matches the clip list given to the
        // controller below.
        const uint32_t stateA = m_Builder.AddState(0, int32_t(m_Builder.AddClip(1)), ComputeNameHash("A"));
        const uint32_t stateB = m_Builder.AddState(0, int32_t(m_Builder.AddClip(1)), ComputeNameHash("B"));
        kinrova::TransitionConstant& toB = m_Builder.AddTransition(0, int32_t(stateA), stateB);
        toB.hasExitTime = true;
        // As A is one second long, the fade starts at 0.75 s, lasts 0.25 s and ends at 1.
        toB.exitTime = 0.75f;
        toB.duration = 0.25f;
        m_Builder.AddLayer(kinrova::LayerConstant{0, 0, 0, 1, false});
        m_Builder.Finish();

        m_Controller = CreateScratchObject<TestAnimatorController>();
        // The controller is given a pointer to the builder's constant, so the builder must be
        // finished first and outlive the controller; as a member it does.
        m_Controller->Build(&m_Builder.Constant(), {m_ClipA, m_ClipB});
        const AnimationSet& set = *m_Controller->GetAnimationSet();
        m_Slot = set.floats[0].attribute == ComputeNameHash("a") ? 0 : 1;
        m_Defaults = kinrova::CreateValueArray(*set.clipMap->values, m_Allocator);
        m_Constant.values = set.clipMap->values;
        m_Constant.defaultValues = m_Defaults;
        m_Context.constant = &m_Constant;
        m_Context.clips = set.clipMap;
        m_Input.time = &m_Time;
        m_Output = kinrova::CreateAnimationNodeOutput(*m_Constant.values, false, false, false, m_Allocator);

        m_Node = NewAnimationPlayable<AnimatorControllerPlayable>(m_Allocator);
        m_Node->SetController(m_Controller);
        ASSERT_TRUE(m_Node->IsValid());
    }
    void TearDown() override
    {
        // Handles and node go first, then the controller, then the clips it was built from.
        ReleaseAnimationHandles(m_Node);
        // The node made its mixers and state nodes itself, so the whole tree is destroyed from it.
        m_Node->DestroyTree(m_Allocator);
        kinrova::DestroyAnimationNodeOutput(m_Output, m_Allocator);
        kinrova::DestroyValueArray(m_Defaults, m_Allocator);
        DestroyObjectWithChecks(m_Controller, true);
        DestroyObjectWithChecks(m_ClipA, true);
        DestroyObjectWithChecks(m_ClipB, true);
    }

    // One director frame of dt, then the animator's evaluation of the node.
    void Frame(float dt)
    {
        m_Frame.frameId += 1;
        m_Frame.previousTime = m_Frame.time;
        m_Frame.time += dt;
        m_Node->PrepareFrame(m_Frame);
        m_Node->GetMemory()->m_FirstEval = 2;
        m_Time.deltaTime = dt;
        // Repeated each frame after the preparation, since a frame can bring in new state nodes,
        // such as B's at the start of the fade.
        AllocateAnimationMemory(m_Node, m_Context);
        // Must come before the clear: the output still holds the last frame's result here.
        m_Node->CaptureOutput(m_Constant, *m_Output);
        ClearAnimationOutput(m_Constant, *m_Output);
        m_Node->Evaluate(m_Constant, m_Input, *m_Output);
    }
    // Walks from the layer's mixer to the state node on the given side and on to its first input.
    // Side 0 is the current state and side 1 the next one; a side with no state gives null.
    AnimationClipPlayable* StateClip(int side) const
    {
        AnimationMixerPlayable* mixer = m_Node->GetMotionSetMixer(0, 0);
        AnimationPlayable* state = mixer != nullptr ? mixer->AnimationInputAt(side) : nullptr;
        return state != nullptr ? dynamic_cast<AnimationClipPlayable*>(state->AnimationInputAt(0)) : nullptr;
    }
    float ChildValue() const { return m_Output->values->m_FloatValues[m_Slot]; }

    CountingAllocator m_Allocator;
    // Declared after the allocator it is constructed with, because members are initialised in
    // declaration order.
    ControllerBuilder m_Builder{m_Allocator,
                                {{kSpeed, kinrova::kFloatType},
                                 {kCurve, kinrova::kFloatType},
                                 {kJump, kinrova::kTriggerType},
                                 {kCount, kinrova::kIntType}}};
    TestClipAsset* m_ClipA = nullptr;
    TestClipAsset* m_ClipB = nullptr;
    TestAnimatorController* m_Controller = nullptr;
    int m_Slot = 0;
    kinrova::ValueArray* m_Defaults = nullptr;
    AnimationEvaluationConstant m_Constant;
    AnimationMemoryContext m_Context;
    AnimationFrameTime m_Time;
    AnimationEvaluationInput m_Input;
    DirectorFrameData m_Frame;
    kinrova::AnimationNodeOutput* m_Output = nullptr;
    AnimatorControllerPlayable* m_Node = nullptr;
};

TEST_F(AnimatorControllerPlayableTest, BuildsALayerMixerOverATwoInputMixerPerLayer)
{
    AnimationLayerMixerPlayable* layers = m_Node->GetLayerMixer();
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(m_Node->InputCount(), 1);
    ASSERT_EQ(layers->InputCount(), 1);
    AnimationMixerPlayable* mixer = m_Node->GetMotionSetMixer(0, 0);
    ASSERT_NE(mixer, nullptr);
    EXPECT_EQ(layers->AnimationInputAt(0), mixer);
    EXPECT_EQ(mixer->InputCount(), 2);
    // Building it is no change of inputs.
    EXPECT_FALSE(m_Node->HasInputsChanged());
    EXPECT_EQ(m_Node->GetAsset(), m_Controller);
    EXPECT_EQ(m_Node->LayerCount(), 1);
}

TEST_F(AnimatorControllerPlayableTest, CrossFadesStateNodesAndBlendsTheirClips)
{
    // 0.625 lies before the exit time 0.75, so A plays alone.
    Frame(0.625f);
    ASSERT_NE(StateClip(0), nullptr);
    EXPECT_EQ(StateClip(0)->GetClip(), m_ClipA);
    EXPECT_EQ(StateClip(1), nullptr);
    EXPECT_FLOAT_EQ(ChildValue(), 0.625f);
    float curve = 0;
    ASSERT_EQ(m_Node->GetFloat(kCurve, curve), AnimatorControllerPlayable::kParameterDone);
    EXPECT_FLOAT_EQ(curve, 3.625f); // a curve-driven parameter follows its curve

    // A is now at 0.875, which is 0.125 past the exit time and half of the 0.25 fade. B entered at
    // the exit time, so it is at 0.125 and gives 10 + 0.125 * 10 = 11.25; the blend is 0.4375 +
    // 5.625 = 6.0625.
    Frame(0.25f);
    AnimationMixerPlayable* mixer = m_Node->GetMotionSetMixer(0, 0);
    EXPECT_FLOAT_EQ(mixer->GetInputWeight(0), 0.5f);
    EXPECT_FLOAT_EQ(mixer->GetInputWeight(1), 0.5f);
    ASSERT_NE(StateClip(1), nullptr);
    EXPECT_EQ(StateClip(1)->GetClip(), m_ClipB);
    EXPECT_FLOAT_EQ(float(StateClip(1)->GetTime()), 0.125f);
    EXPECT_EQ(StateClip(1)->GetMessageSet(), kinrova::kEnterStateMessage);
    EXPECT_NEAR(ChildValue(), 0.5f * 0.875f + 0.5f * 11.25f, 1e-5f);
    AnimatorStateInfo next;
    ASSERT_TRUE(m_Node->GetStateInfo(0, AnimatorControllerPlayable::kNextState, next));
    EXPECT_EQ(next.nameHash, ComputeNameHash("B"));
    EXPECT_FLOAT_EQ(next.normalizedTime, 0.125f);

    // The total of 1.125 passes the end of the fade at 1. A's clip is still the first input for
    // this frame, with its exit message, and A's reported time stops at 1.
    Frame(0.25f);
    EXPECT_FALSE(m_Node->IsInTransition(0));
    EXPECT_EQ(StateClip(0)->GetMessageSet(), kinrova::kExitStateMessage);
    AnimatorStateInfo exit;
    ASSERT_TRUE(m_Node->GetStateInfo(0, AnimatorControllerPlayable::kExitState, exit));
    EXPECT_EQ(exit.nameHash, ComputeNameHash("A"));
    EXPECT_FLOAT_EQ(exit.normalizedTime, 1.0f);

    // B moves to the first input and plays alone.
    Frame(0.125f);
    // B has run for 0.375 + 0.125 = 0.5, and 10 + 0.5 * 10 is 15.
    ASSERT_NE(StateClip(0), nullptr);
    EXPECT_EQ(StateClip(0)->GetClip(), m_ClipB);
    EXPECT_EQ(StateClip(1), nullptr);
    EXPECT_NEAR(ChildValue(), 15, 1e-4f);
    AnimatorStateInfo current;
    ASSERT_TRUE(m_Node->GetStateInfo(0, AnimatorControllerPlayable::kCurrentState, current));
    EXPECT_EQ(current.nameHash, ComputeNameHash("B"));
    EXPECT_FALSE(m_Node->GetStateInfo(0, AnimatorControllerPlayable::kNextState, current));
}

TEST_F(AnimatorControllerPlayableTest, ParameterAccessAnswersInItsOrderOfChecks)
{
    using P = AnimatorControllerPlayable;
    // The calls run in row order while the array is initialised, so the results are fixed before
    // the loop compares them.
    const struct
    {
        const char* what;
        int32_t result;
        int32_t expected;
    } cases[] = {
        {"float", m_Node->SetFloat(kSpeed, 2), P::kParameterDone},
        {"curve-driven float", m_Node->SetFloat(kCurve, 2), P::kParameterCurveDriven},
        {"missing id", m_Node->SetFloat(12345, 2), P::kParameterMissing},
        {"float on a trigger", m_Node->SetFloat(kJump, 2), P::kParameterTypeMismatch},
        {"bool on an int", m_Node->SetBool(kCount, true), P::kParameterTypeMismatch},
        {"trigger", m_Node->SetTrigger(kJump), P::kParameterDone},
        {"int", m_Node->SetInteger(kCount, 7), P::kParameterDone},
        {"int on a float", m_Node->SetInteger(kSpeed, 7), P::kParameterTypeMismatch},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
    float speed = 0;
    bool jump = false;
    int32_t count = 0;
    EXPECT_EQ(m_Node->GetFloat(kSpeed, speed), P::kParameterDone);
    EXPECT_EQ(speed, 2);
    // A trigger is read through the bool getter: true once set, false after the reset.
    EXPECT_EQ(m_Node->GetBool(kJump, jump), P::kParameterDone);
    EXPECT_TRUE(jump);
    EXPECT_EQ(m_Node->ResetTrigger(kJump), P::kParameterDone);
    EXPECT_EQ(m_Node->GetBool(kJump, jump), P::kParameterDone);
    EXPECT_FALSE(jump);
    EXPECT_EQ(m_Node->GetInteger(kCount, count), P::kParameterDone);
    EXPECT_EQ(count, 7);
    float curve = 1;
    EXPECT_EQ(m_Node->GetFloat(kCurve, curve), P::kParameterDone); // getters ask no curve
    // An unknown id must leave 0 in the out value.
    EXPECT_EQ(m_Node->GetFloat(999, curve), P::kParameterMissing);
    EXPECT_EQ(curve, 0);

    // Without a controller nothing is valid.
    m_Node->SetController(nullptr);
    // kSpeed was known above, so the missing controller decides the answer here.
    EXPECT_EQ(m_Node->SetFloat(kSpeed, 1), P::kParameterNotValid);
    EXPECT_EQ(m_Node->GetFloat(kSpeed, speed), P::kParameterNotValid);
    EXPECT_EQ(m_Node->LayerCount(), 0);
}

TEST_F(AnimatorControllerPlayableTest, ALayerOutOfRangeLogsItsIndexOnce)
{
    ReportCapture capture;
    EXPECT_TRUE(m_Node->ValidateLayerIndex(0));
    EXPECT_FALSE(m_Node->ValidateLayerIndex(5));
    EXPECT_FALSE(m_Node->ValidateLayerIndex(-1));
    EXPECT_EQ(capture.CountContaining("Invalid Layer Index '5'"), 1);
    EXPECT_EQ(capture.CountContaining("Invalid Layer Index '-1'"), 1);
    AnimatorStateInfo info;
    // The query runs the same layer check, so a bad index is reported here too.
    EXPECT_FALSE(m_Node->GetStateInfo(3, AnimatorControllerPlayable::kCurrentState, info));
    EXPECT_EQ(capture.CountContaining("Invalid Layer Index '3'"), 1);
    // An invalid node says nothing.
    m_Node->SetController(nullptr);
    EXPECT_FALSE(m_Node->ValidateLayerIndex(5));
    // The three are 5, -1 and 3 from above; the call after the controller was removed adds none.
    EXPECT_EQ(capture.CountContaining("Invalid Layer Index"), 3);
}

TEST_F(AnimatorControllerPlayableTest, AChangedConstantRebindsAndStartsOver)
{
    Frame(0.5f);
    ASSERT_NE(StateClip(0), nullptr);
    ControllerBuilder other(m_Allocator, {{kSpeed, kinrova::kFloatType}});
    other.AddStateMachine();
    other.AddState(0, int32_t(other.AddClip(1)));
    other.AddLayer(kinrova::LayerConstant{0, 0, 0, 1, false});
    other.Finish();
    m_Controller->SetConstant(&other.Constant());
    Frame(0.25f);
    EXPECT_EQ(m_Node->GetConstant(), &other.Constant());
    ASSERT_NE(StateClip(0), nullptr);
    // 0.25 is this frame's step alone; had the state gone on from 0.5 it would be 0.75.
    EXPECT_FLOAT_EQ(float(StateClip(0)->GetTime()), 0.25f);
    // The second builder is local to this test and TearDown runs after it is gone, so the node
    // lets go of its constant here.
    m_Node->SetController(nullptr); // frees what the other constant made
}
} // namespace
} // namespace AnimatorControllerPlayableTests
