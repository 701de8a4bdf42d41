/*
 * Checks how single animation nodes and small graphs of them sample clips, blend, stack, replay
 * and finish their values. The fixture builds a set from two scratch clips and fills the constant,
 * context and input structures with pointers to that set, the defaults and its own clock. Tests
 * make nodes through the fixture and usually evaluate a root into one shared output that is
 * cleared first. Results are read by curve through a slot table, and the mask tells a written
 * value from an untouched one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/AnimationPlayable.h"
#include "runtime/animation/AnimationSet.h"
#include "runtime/animation/DirectorPlayer.h"
#include "runtime/scene/DestroyObject.h"
#include "tests/support/ObjectFiles.h"
#include "tests/support/animation/CountingAllocator.h"
#include "tests/support/animation/TestClipAsset.h"

namespace
{
using animation_test::TestClip;

GenericBinding FloatCurve(const char* field)
{
    GenericBinding binding;
    binding.path = ComputeNameHash("Child");
    binding.classID = 82;
    binding.attribute = ComputeNameHash(field);
    return binding;
}

// Clip A runs "a" from 0 to 1 and "b" from 5 to 6 over one second; clip B
// runs "a" from 10 to 20 and leaves "b" alone. The defaults are a = -1,
// b = -2.
class AnimationPlayableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestClip::Description a;
        a.denseCount = 2;
        a.framesPerSecond = 1;
        // Samples lie frame by frame, and within a frame in binding order: 0 and 5 are "a" and "b"
        // at time 0, 1 and 6 at time 1. At 0.5 the clip therefore gives 0.5 and 5.5.
        a.denseSamples = {0, 5, 1, 6};
        m_ClipA = CreateScratchObject<TestClipAsset>();
        m_ClipA->Build(a, {FloatCurve("a"), FloatCurve("b")});
        TestClip::Description b;
        b.denseCount = 1;
        b.framesPerSecond = 1;
        b.denseSamples = {10, 20};
        m_ClipB = CreateScratchObject<TestClipAsset>();
        m_ClipB->Build(b, {FloatCurve("a")});
        const AnimationSetClipSource sources[] = {m_ClipA->Source(), m_ClipB->Source()};
        m_Set = BuildAnimationSet(sources, 2, 1, nullptr, m_Allocator);
        ASSERT_NE(m_Set, nullptr);
        ASSERT_EQ(m_Set->clipMap->values->m_ValueArray.count, 2u);
        // The set orders its slots its own way.
        m_Slot[0] = m_Set->floats[0].attribute == ComputeNameHash("a") ? 0 : 1;
        // With two slots the other one follows: if "b" came first, the table is {1, 0}.
        m_Slot[1] = 1 - m_Slot[0];
        m_Defaults = kinrova::CreateValueArray(*m_Set->clipMap->values, m_Allocator);
        m_Defaults->m_FloatValues[m_Slot[0]] = -1;
        m_Defaults->m_FloatValues[m_Slot[1]] = -2;
        m_Constant.values = m_Set->clipMap->values;
        m_Constant.defaultValues = m_Defaults;
        m_Context.constant = &m_Constant;
        m_Context.clips = m_Set->clipMap;
        // The input keeps a pointer to the clock, so a test changes the frame's delta through
        // m_Time alone.
        m_Input.time = &m_Time;
        m_Output = kinrova::CreateAnimationNodeOutput(*m_Constant.values, false, false, false, m_Allocator);
    }
    void TearDown() override
    {
        // Connected nodes are in this list too, so each is destroyed by itself instead of through
        // its parent's tree.
        for (AnimationPlayable* node : m_Nodes)
            node->DestroySelf(m_Allocator);
        kinrova::DestroyAnimationNodeOutput(m_Output, m_Allocator);
        kinrova::DestroyValueArray(m_Defaults, m_Allocator);
        DestroyAnimationSet(m_Set, m_Allocator);
        DestroyObjectWithChecks(m_ClipA, true);
        DestroyObjectWithChecks(m_ClipB, true);
    }

    template <class T> T& Node()
    {
        T* node = NewAnimationPlayable<T>(m_Allocator);
        m_Nodes.push_back(node);
        return *node;
    }
    AnimationClipPlayable& Clip(TestClipAsset* clip, float time)
    {
        auto& node = Node<AnimationClipPlayable>();
        node.SetClip(clip);
        node.SetTime(time);
        node.AllocateMemory(m_Context);
        return node;
    }
    void Evaluate(AnimationPlayable& root)
    {
        // Without the clear, mask entries of an earlier evaluation would remain, and a slot the
        // root leaves alone would still read as written.
        ClearAnimationOutput(m_Constant, *m_Output);
        root.Evaluate(m_Constant, m_Input, *m_Output);
    }
    // Of "a" (0) and "b" (1).
    float Value(int i) const { return m_Output->values->m_FloatValues[m_Slot[i]]; }
    uint8_t Written(int i) const { return m_Output->valueMask->m_FloatValues[m_Slot[i]]; }

    int m_Slot[2] = {0, 1};
    CountingAllocator m_Allocator;
    TestClipAsset* m_ClipA = nullptr;
    TestClipAsset* m_ClipB = nullptr;
    AnimationSet* m_Set = nullptr;
    kinrova::ValueArray* m_Defaults = nullptr;
    AnimationEvaluationConstant m_Constant;
    AnimationMemoryContext m_Context;
    AnimationFrameTime m_Time;
    AnimationEvaluationInput m_Input;
    kinrova::AnimationNodeOutput* m_Output = nullptr;
    std::vector<AnimationPlayable*> m_Nodes;
};

TEST_F(AnimationPlayableTest, ClipNodeSamplesItsClipAndWritesOnlyWhatItAnimatesUnlessAsked)
{
    // A quarter of the way from 10 to 20 is 12.5. Clip B has no curve for "b", so its slot must
    // stay unwritten.
    AnimationClipPlayable& b = Clip(m_ClipB, 0.25f);
    ASSERT_EQ(b.GetClipConstant(), m_ClipB->GetConstant());
    Evaluate(b);
    EXPECT_FLOAT_EQ(Value(0), 12.5f);
    EXPECT_EQ(Written(0), 1);
    EXPECT_EQ(Written(1), 0);

    b.SetKeepUnanimated(false);
    Evaluate(b);
    EXPECT_EQ(Written(1), 1);
    EXPECT_FLOAT_EQ(Value(1), -2);

    // Without a clip and keeping nothing back, every value is a default.
    auto& empty = Node<AnimationClipPlayable>();
    empty.AllocateMemory(m_Context);
    EXPECT_TRUE(empty.IsMemoryReady());
    Evaluate(empty);
    EXPECT_EQ(Written(0), 0);
    empty.SetKeepUnanimated(false);
    Evaluate(empty);
    EXPECT_EQ(Written(0), 1);
    EXPECT_EQ(Written(1), 1);
    EXPECT_FLOAT_EQ(Value(0), -1);
    EXPECT_FLOAT_EQ(Value(1), -2);
}

TEST_F(AnimationPlayableTest, MixerBlendsWeightedInputsAndFillsTheRestFromDefaults)
{
    auto& mixer = Node<AnimationMixerPlayable>();
    AnimationClipPlayable& a = Clip(m_ClipA, 0.5f);
    AnimationClipPlayable& b = Clip(m_ClipB, 0.5f);
    // An input index of -1 appends: clip A becomes input 0 and clip B input 1, the order the
    // weights below rely on.
    ASSERT_TRUE(ConnectAnimationPlayables(&a, &mixer, 0, -1));
    ASSERT_TRUE(ConnectAnimationPlayables(&b, &mixer, 0, -1));

    struct Case
    {
        float wa, wb;
        uint8_t written0;
        float a, b;
    };
    // At 0.5 s clip A gives 0.5 and 5.5, while clip B gives 15 and nothing for "b". In the last
    // row "a" is 0.125 + 11.25 = 11.375, and "b" is 1.375 - 1.5 = -0.125, because clip B's share
    // of "b" comes from the default -2. In the third row the weights add up to 0.5 and the
    // defaults take the rest: "a" is 0.25 - 0.5 = -0.25.
    const Case cases[] = {
        {0, 0, 0, 0, 0},                                                // nothing weighs: nothing written
        {1, 0, 1, 0.5f, 5.5f},                                          // one input at 1, in place
        {0.5f, 0, 1, 0.5f * 0.5f + 0.5f * -1, 0.5f * 5.5f + 0.5f * -2}, // half of the defaults
        {0.25f, 0.75f, 1, 0.25f * 0.5f + 0.75f * 15, 0.25f * 5.5f + 0.75f * -2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.wa << " " << c.wb);
        Playable::SetInputWeight(&mixer, 0, c.wa);
        Playable::SetInputWeight(&mixer, 1, c.wb);
        Evaluate(mixer);
        EXPECT_EQ(Written(0), c.written0);
        if (c.written0 == 0)
            continue;
        EXPECT_NEAR(Value(0), c.a, 1e-5f);
        EXPECT_NEAR(Value(1), c.b, 1e-5f);
    }
}

TEST_F(AnimationPlayableTest, LayerMixerIgnoresTheWeightOfALoneLayerAndStacksSeveral)
{
    auto& layers = Node<AnimationLayerMixerPlayable>();
    AnimationClipPlayable& a = Clip(m_ClipA, 0.5f);
    ASSERT_TRUE(ConnectAnimationPlayables(&a, &layers, 0, -1));
    ASSERT_EQ(layers.LayerCount(), 1);
    // Comes after the connection, because the mixer keeps an output for its layer and the layer
    // has to exist by then.
    layers.AllocateMemory(m_Context);
    // Were 0.2 applied against the defaults, "a" would be 0.1 - 0.8 = -0.7; the lone layer must
    // give its full 0.5.
    Playable::SetInputWeight(&layers, 0, 0.2f);
    Evaluate(layers);
    EXPECT_FLOAT_EQ(Value(0), 0.5f);
    EXPECT_FLOAT_EQ(Value(1), 5.5f);
    // The lone layer's result is kept for the next frame's unanimated values.
    ASSERT_NE(layers.GetLayerOutput(0), nullptr);
    EXPECT_FLOAT_EQ(layers.GetLayerOutput(0)->values->m_FloatValues[m_Slot[0]], 0.5f);

    AnimationClipPlayable& b = Clip(m_ClipB, 0.5f);
    ASSERT_TRUE(ConnectAnimationPlayables(&b, &layers, 0, -1));
    ASSERT_EQ(layers.LayerCount(), 2);
    layers.AllocateMemory(m_Context);
    Playable::SetInputWeight(&layers, 0, 1);
    // Half way from layer 0's 0.5 to clip B's 15 is 7.75.
    Playable::SetInputWeight(&layers, 1, 0.5f);
    Evaluate(layers);
    // Layer 1 overrides "a" by half and leaves "b" to layer 0.
    EXPECT_NEAR(Value(0), 0.5f + 0.5f * (15 - 0.5f), 1e-5f);
    // Clip B has no curve for "b", so the half weight does not pull it towards the default -2.
    EXPECT_FLOAT_EQ(Value(1), 5.5f);
    EXPECT_EQ(Written(0), 1);
    EXPECT_EQ(Written(1), 1);

    // A mask on layer 0 keeps "b" out: no layer writes it.
    kinrova::ValueArrayMask* mask = kinrova::CreateValueArrayMask(*m_Constant.values, m_Allocator);
    mask->m_FloatValues[m_Slot[0]] = 1;
    layers.GetLayer(0).valueMask = mask;
    Evaluate(layers);
    EXPECT_EQ(Written(1), 0);
    // The layer refers to the mask by pointer and lives until TearDown, so it lets go before the
    // mask is destroyed.
    layers.GetLayer(0).valueMask = nullptr;
    kinrova::DestroyValueArrayMask(mask, m_Allocator);
}

TEST_F(AnimationPlayableTest, FinishFillsUnwrittenValuesAndTurnsDeltasIntoVelocities)
{
    kinrova::AnimationNodeOutput* output =
        kinrova::CreateAnimationNodeOutput(*m_Constant.values, true, false, false, m_Allocator);
    // A copy, so the flag stays out of the fixture's constant; both still share the same values
    // and defaults.
    AnimationEvaluationConstant motion = m_Constant;
    motion.rootMotion = true;
    // With a delta of 0.5 the y delta 2 becomes the velocity 2 / 0.5 = 4. A zero delta gives
    // velocity 0 instead of a division by zero.
    for (float dt : {0.5f, 0.0f})
    {
        ClearAnimationOutput(motion, *output);
        output->values->m_FloatValues[m_Slot[0]] = 7;
        output->valueMask->m_FloatValues[m_Slot[0]] = 1;
        // Stored without a mask entry: the mask decides what counts as written, so 9 must give way
        // to the default -2.
        output->values->m_FloatValues[m_Slot[1]] = 9;
        output->motionOutput->velocity = kinrova::math::Float4(1, 2, 3, 0);
        m_Time.deltaTime = dt;
        FinishAnimationOutput(motion, m_Input, *output);
        EXPECT_FLOAT_EQ(output->values->m_FloatValues[m_Slot[0]], 7);
        EXPECT_FLOAT_EQ(output->values->m_FloatValues[m_Slot[1]], -2);
        EXPECT_EQ(output->valueMask->m_FloatValues[m_Slot[1]], 0);
        EXPECT_FLOAT_EQ(output->motionOutput->elapsedTime, dt);
        EXPECT_FLOAT_EQ(output->motionOutput->velocity[1], dt == 0 ? 0.0f : 4.0f);
    }
    kinrova::DestroyAnimationNodeOutput(output, m_Allocator);
}

TEST_F(AnimationPlayableTest, ClipNodeStartsOnItsFirstTimedFrameAndFiresAnEventAtZeroOnEntry)
{
    AnimationClipPlayable& a = Clip(m_ClipA, 0);
    DirectorFrameData frame;
    frame.frameId = 1;
    a.PrepareFrame(frame); // no time passes: not started
    EXPECT_EQ(a.GetStartState(), AnimationClipPlayable::kNotStarted);
    dynamic_array<AnimationEventClip> clips(kMemTempAlloc);
    a.CollectEventClips(clips, 1);
    EXPECT_TRUE(clips.empty());

    m_ClipA->Events().push_back(AnimationEventRecord{});
    a.SetTime(0);
    frame.frameId = 2;
    frame.time = 0.25;
    a.PrepareFrame(frame);
    EXPECT_EQ(a.GetStartState(), AnimationClipPlayable::kStartedThisFrame);
    EXPECT_EQ(a.GetMessageSet(), 1u);
    EXPECT_FLOAT_EQ(float(a.GetTime()), 0.25f);
    // The frame in which the node starts reports its clip even at weight 0, unlike the running
    // frame below.
    a.CollectEventClips(clips, 0);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_FLOAT_EQ(clips[0].time, 0.25f);
    // The step started at 0 on entry: an event there fires.
    EXPECT_FLOAT_EQ(clips[0].previousTime, -1e-6f);
    EXPECT_EQ(clips[0].clipInfo.clipInstanceID, m_ClipA->GetInstanceID());

    frame.frameId = 3;
    frame.previousTime = 0.25;
    frame.time = 0.5;
    a.PrepareFrame(frame);
    EXPECT_EQ(a.GetStartState(), AnimationClipPlayable::kRunning);
    EXPECT_EQ(a.GetMessageSet(), 128u);
    clips.clear();
    a.CollectEventClips(clips, 0); // no weight, no message: nothing
    EXPECT_TRUE(clips.empty());
    a.CollectEventClips(clips, 0.5f);
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_FLOAT_EQ(clips[0].previousTime, 0.25f);
    EXPECT_FLOAT_EQ(clips[0].clipInfo.weight, 0.5f);
}

TEST_F(AnimationPlayableTest, ScriptConnectionsMarkInputsChangedUpTheGraphUntilCaptured)
{
    auto& mixer = Node<AnimationMixerPlayable>();
    auto& layers = Node<AnimationLayerMixerPlayable>();
    ASSERT_TRUE(ConnectAnimationPlayables(&mixer, &layers, 0, -1));
    EXPECT_FALSE(layers.HasInputsChanged());
    AnimationClipPlayable& a = Clip(m_ClipA, 0);
    // Unlike ConnectAnimationPlayables above, this call marks the change; the mixer must already
    // hang below the layer mixer for the mark to reach it.
    ASSERT_TRUE(Playable::Connect(&a, &mixer, 0, -1));
    EXPECT_TRUE(layers.HasInputsChanged());
    layers.CaptureOutput(m_Constant, *m_Output);
    EXPECT_FALSE(layers.HasInputsChanged());
}

TEST_F(AnimationPlayableTest, PoseNodeReplaysTheCapturedOutput)
{
    auto& pose = Node<AnimationPosePlayable>();
    pose.AllocateMemory(m_Context);
    ASSERT_TRUE(pose.HasCapture());
    Evaluate(pose);
    EXPECT_EQ(Written(0), 0);

    AnimationClipPlayable& a = Clip(m_ClipA, 0.75f);
    Evaluate(a);
    pose.CaptureOutput(m_Constant, *m_Output); // no request: nothing kept
    Evaluate(pose);
    EXPECT_EQ(Written(0), 0);

    // Evaluating the pose node cleared the shared output, so the clip is sampled again before
    // there is something to capture.
    Evaluate(a);
    // The request has to come before the capture, which without one kept nothing above.
    pose.RequestCapture();
    pose.CaptureOutput(m_Constant, *m_Output);
    // Wipes the clip's result, so 0.75 and 5.75 can come from nowhere but the capture.
    ClearAnimationOutput(m_Constant, *m_Output);
    Evaluate(pose);
    EXPECT_EQ(Written(0), 1);
    EXPECT_FLOAT_EQ(Value(0), 0.75f);
    EXPECT_FLOAT_EQ(Value(1), 5.75f);
}
} // namespace
