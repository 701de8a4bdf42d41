/*
 * Builds small blend trees and state machines in memory, either by hand or from a seeded random
 * generator, and checks how the runtime validates and plays them. The first tests break one index
 * or count at a time and expect the checker to refuse the machine, and a random test then
 * evaluates the trees the checker accepts. The later tests follow playback: a state's duration
 * comes from its weighted trees, its time advances by speed over duration, and transitions, gotos
 * and triggers change the state memory. The constants point into vectors owned by the test, so
 * those vectors must stay alive and be pointed at again after they grow. Steps within a test build
 * on the values left by earlier ones, so their order matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "runtime/animation/kinrova/controller/StateMachineConstant.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace StateMachineConstantTests
{
namespace
{
using namespace kinrova;

// The array borrows the vector's storage and copies its size once. Edits to existing elements show
// through, but after a push_back the count is stale and the data may have moved, so Point has to
// be called again. An empty vector gives count 0 and a null pointer.
template <class T> void Point(BlobArray<T>& array, std::vector<T>& items)
{
    array.count = uint32_t(items.size());
    array.data = items.empty() ? nullptr : items.data();
}

// Two states that lead to each other, each playing clip 0 through a 1-D
// tree with one leaf; the any-state transition goes through a selector to
// state 1.
class StateMachineCheck : public ::testing::Test
{
protected:
    // Each vector gets its final size before the address of an element is taken or Point is called
    // on it, because later growth would leave those pointers dangling.
    void SetUp() override
    {
        m_Nodes.assign(2, BlendTreeNodeConstant{});
        // Node 0 is the inner node: clipIndex -1 means it plays no clip itself, and its only child
        // is node 1, the leaf for clip 0.
        m_Nodes[0].blendType = kBlend1d;
        m_Nodes[0].clipIndex = -1;
        Point(m_Nodes[0].children, m_Children);
        Point(m_Data1d.thresholds, m_Thresholds);
        m_Nodes[0].blend1d = &m_Data1d;
        m_Nodes[1].clipIndex = 0;
        for (BlendTreeNodeConstant& node : m_Nodes)
            m_NodePointers.emplace_back(), m_NodePointers.back() = &node;
        // Done after the loop, since each emplace_back above may move the pointer array.
        Point(m_Tree.nodes, m_NodePointers);
        m_TreePointers.emplace_back(), m_TreePointers.back() = &m_Tree;

        m_Transitions.assign(3, TransitionConstant{});
        m_Transitions[0].destination = 1;
        m_Transitions[1].destination = 0;
        // 30000 names selector 0 rather than a state. With one selector in the machine, 30001 is
        // already out of range.
        m_Transitions[2].destination = 30000;
        for (TransitionConstant& transition : m_Transitions)
            m_TransitionPointers.emplace_back(), m_TransitionPointers.back() = &transition;
        m_States.assign(2, StateConstant{});
        // State i owns just transition i, so state 0 leads to 1 and state 1 leads to 0. Both
        // states share one tree list but have separate index arrays, which lets a test spoil the
        // index of a single state.
        for (size_t i = 0; i < 2; ++i)
        {
            m_StateTransitions[i].emplace_back(), m_StateTransitions[i].back() = &m_Transitions[i];
            Point(m_States[i].transitions, m_StateTransitions[i]);
            Point(m_States[i].blendTreeIndices, m_TreeIndices[i]);
            Point(m_States[i].blendTrees, m_TreePointers);
        }
        for (StateConstant& state : m_States)
            m_StatePointers.emplace_back(), m_StatePointers.back() = &state;
        m_AnyState.emplace_back(), m_AnyState.back() = &m_Transitions[2];

        m_SelectorTransition.destination = 1;
        m_SelectorTransitionPointers.emplace_back(),
            m_SelectorTransitionPointers.back() = &m_SelectorTransition;
        Point(m_Selector.transitions, m_SelectorTransitionPointers);
        m_SelectorPointers.emplace_back(), m_SelectorPointers.back() = &m_Selector;

        Point(m_Machine.states, m_StatePointers);
        Point(m_Machine.anyStateTransitions, m_AnyState);
        Point(m_Machine.selectors, m_SelectorPointers);
        m_Machine.defaultState = 0;
        // Has to agree with the number of entries in each state's blendTreeIndices, which is one
        // here.
        m_Machine.motionSetCount = 1;
    }
    // The second argument is the number of clips, so clip 0 is the only valid one. Nothing is
    // cached: the machine is read again on each call, and a test can edit the members in place and
    // check again.
    bool Check() const { return CheckStateMachineConstant(m_Machine, 1); }

    // These members are the storage that m_Machine points into, directly or through other
    // constants. Changing an element changes the machine; changing a vector's size needs a new
    // Point.
    std::vector<BlendTreeNodeConstant> m_Nodes;
    std::vector<OffsetPtr<BlendTreeNodeConstant>> m_NodePointers;
    // Children are node indices within the tree, and the 1-D data needs one threshold per child.
    std::vector<uint32_t> m_Children{1};
    std::vector<float> m_Thresholds{0};
    Blend1dDataConstant m_Data1d{};
    BlendTreeConstant m_Tree{};
    std::vector<OffsetPtr<BlendTreeConstant>> m_TreePointers;
    std::vector<TransitionConstant> m_Transitions;
    std::vector<OffsetPtr<TransitionConstant>> m_TransitionPointers;
    std::vector<OffsetPtr<TransitionConstant>> m_StateTransitions[2];
    // One entry per motion set, each an index into the state's blendTrees, or -1 for no motion.
    std::vector<int32_t> m_TreeIndices[2] = {{0}, {0}};
    std::vector<StateConstant> m_States;
    std::vector<OffsetPtr<StateConstant>> m_StatePointers;
    std::vector<OffsetPtr<TransitionConstant>> m_AnyState;
    SelectorTransitionConstant m_SelectorTransition{};
    std::vector<OffsetPtr<SelectorTransitionConstant>> m_SelectorTransitionPointers;
    SelectorStateConstant m_Selector{};
    std::vector<OffsetPtr<SelectorStateConstant>> m_SelectorPointers;
    StateMachineConstant m_Machine{};
};

// The edits add up, so the last check runs with both the missing destination and the missing
// motion in place.
TEST_F(StateMachineCheck, ASoundMachinePasses)
{
    EXPECT_TRUE(Check());
    m_Transitions[0].destination = 0xFFFFFFFFu; // no destination
    EXPECT_TRUE(Check());
    m_TreeIndices[1][0] = -1; // no motion in this state
    EXPECT_TRUE(Check());
}

// Each bad value is put back before the next one is written, so a refusal can have only one cause.
TEST_F(StateMachineCheck, DestinationsOutsideTheStatesOrSelectorsFail)
{
    // With two states the valid destinations are 0 and 1, which makes 2 the first one past the
    // end.
    m_Transitions[0].destination = 2;
    EXPECT_FALSE(Check());
    m_Transitions[0].destination = 1;
    m_Transitions[2].destination = 30001;
    EXPECT_FALSE(Check());
    m_Transitions[2].destination = 30000;
    // A selector's own transitions are checked as well, not only those of the states and the
    // any-state list.
    m_SelectorTransition.destination = 5;
    EXPECT_FALSE(Check());
}

TEST_F(StateMachineCheck, DefaultStatesAndBlendTreeIndicesOutOfRangeFail)
{
    m_Machine.defaultState = 2;
    EXPECT_FALSE(Check());
    // Not the original value, but 1 is also a valid state, so the next refusal comes from the tree
    // index alone.
    m_Machine.defaultState = 1;
    // The state lists a single tree, so index 1 is one past the end.
    m_TreeIndices[0][0] = 1;
    EXPECT_FALSE(Check());
    m_TreeIndices[0][0] = 0;
    m_Machine.motionSetCount = 2; // the states map only one motion set
    EXPECT_FALSE(Check());
}

TEST_F(StateMachineCheck, TreesWithBadChildrenClipsOrWeightDataFail)
{
    EXPECT_FALSE(CheckStateMachineConstant(m_Machine, 0)); // clip 0 is outside no clips
    m_Children[0] = 0;                                     // a node its own child
    EXPECT_FALSE(Check());
    // The tree has nodes 0 and 1, so child 2 points just past them.
    m_Children[0] = 2;
    EXPECT_FALSE(Check());
    m_Children[0] = 1;
    // Two thresholds for one child. The push_back changes the size and may move the data, hence
    // the second Point.
    m_Thresholds.push_back(1);
    Point(m_Data1d.thresholds, m_Thresholds);
    EXPECT_FALSE(Check());
}
} // namespace

namespace
{
// Random trees: any the check lets through evaluates inside its workspace
// (a tree's node count) and output (its leaf count).
TEST(BlendTreeCheck, EveryTreeThatPassesEvaluatesInsideItsWorkspace)
{
    // A fixed seed makes a run repeatable. The trees depend on the order of the draws, so adding
    // or moving a pick call changes all later trees and the number that pass.
    std::mt19937 random(1234);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    CountingAllocator allocator;
    const uint32_t parameterIds[] = {5, 6};
    // Both parameters are floats, and the last field of each ValueConstant is its slot in
    // m_FloatValues: id 5 reads 0.7 and id 6 reads -0.3.
    ValueArrayConstant* parameters = CreateValueArrayConstant(kFloatType, 2, allocator);
    for (uint32_t i = 0; i < 2; ++i)
        parameters->m_ValueArray[i] = ValueConstant{parameterIds[i], 0, kFloatType, i};
    ValueArray* values = CreateValueArray(*parameters, allocator);
    values->m_FloatValues[0] = 0.7f;
    values->m_FloatValues[1] = -0.3f;
    const BlendTreeInput input{parameters, values};
    int passed = 0;
    for (int round = 0; round < 6000; ++round)
    {
        const uint32_t nodeCount = uint32_t(pick(1, 6));
        // The outer vectors are sized up front because the addresses of their elements are stored
        // in the nodes below and must not move during the round.
        std::vector<BlendTreeNodeConstant> nodes(nodeCount);
        std::vector<std::vector<uint32_t>> children(nodeCount);
        std::vector<std::vector<float>> thresholds(nodeCount);
        std::vector<std::vector<BlendVector2>> positions(nodeCount);
        std::vector<std::vector<uint32_t>> directIds(nodeCount);
        std::vector<Blend1dDataConstant> data1d(nodeCount);
        std::vector<Blend2dDataConstant> data2d(nodeCount);
        std::vector<BlendDirectDataConstant> direct(nodeCount);
        std::vector<OffsetPtr<BlendTreeNodeConstant>> pointers(nodeCount);
        uint32_t leaves = 0;
        for (uint32_t i = 0; i < nodeCount; ++i)
        {
            BlendTreeNodeConstant& node = nodes[i];
            node = BlendTreeNodeConstant{};
            node.blendType = uint32_t(pick(0, 5));
            node.blendParameterId = parameterIds[pick(0, 1)];
            node.blendParameterYId = parameterIds[pick(0, 1)];
            // One draw in sixteen gives -2, the others -1 to 4. The check below is told there are
            // four clips, so 4 is just past the last valid index.
            node.clipIndex = pick(0, 15) == 0 ? -2 : pick(-1, 4);
            node.durationScale = 1;
            // Each node with a clipIndex other than -1 counts as a leaf. This sum is the exact
            // capacity of the output, so it has to match what evaluation treats as a leaf.
            leaves += node.clipIndex != -1 ? 1 : 0;
            // Mostly children past the node, now and then anywhere.
            const int childCount = pick(0, int(nodeCount - i));
            // The usual range ends at nodeCount, one past the last node, so bad children also turn
            // up here. In a tree of 3 nodes, node 2 can draw at most one child, and the forward
            // range gives it 3, which does not exist.
            for (int k = 0; k < childCount; ++k)
                children[i].push_back(
                    uint32_t(pick(0, 15) == 0 ? pick(0, 7) : pick(int(i) + 1, int(nodeCount))));
            Point(node.children, children[i]);
            // In three draws out of four there is one data entry per child; otherwise the count is
            // 0 to 7 and may not match.
            const int dataCount = pick(0, 3) != 0 ? childCount : pick(0, 7);
            for (int k = 0; k < dataCount; ++k)
            {
                thresholds[i].push_back(float(k));
                positions[i].push_back(BlendVector2{float(pick(-2, 2)), float(pick(-2, 2))});
                directIds[i].push_back(parameterIds[pick(0, 1)]);
            }
            Point(data1d[i].thresholds, thresholds[i]);
            Point(data2d[i].positions, positions[i]);
            Point(direct[i].parameterIds, directIds[i]);
            // Each node gets all three kinds of weight data whatever its blend type, so a drawn
            // type never lacks its data pointer.
            node.blend1d = &data1d[i];
            node.blend2d = &data2d[i];
            node.direct = &direct[i];
            pointers[i] = &node;
        }
        BlendTreeConstant tree{};
        Point(tree.nodes, pointers);
        // Refused trees are skipped and never evaluated; the test says nothing about whether a
        // refusal was justified.
        if (!CheckBlendTreeConstant(tree, 4))
            continue;
        ++passed;
        // Both buffers get exactly the sizes the check is meant to guarantee, with no slack.
        BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(nodeCount, allocator);
        BlendTreeOutput* output = CreateBlendTreeOutput(leaves, allocator);
        ASSERT_NE(workspace, nullptr);
        ASSERT_NE(output, nullptr);
        // Evaluated without a clip list, so the clips only matter to the check above. The duration
        // comparison below also fails on NaN, since any comparison with NaN is false.
        EvaluateBlendTree(tree, input, *output, *workspace, nullptr, 0);
        EXPECT_GE(output->duration, 0.0f);
        DestroyBlendTreeOutput(output, allocator);
        DestroyBlendTreeWorkspace(workspace, allocator);
    }
    // Without this the test would succeed even if the check refused each tree and nothing was
    // evaluated.
    EXPECT_GT(passed, 300);
    DestroyValueArray(values, allocator);
    DestroyValueArrayConstant(parameters, allocator);
}
} // namespace

namespace
{
// One state over two motion sets, each a single leaf: clip 0 (2 s) and
// clip 1 (4 s).
class StateDuration : public ::testing::Test
{
protected:
    // Builds the constants first and then the values and buffers that evaluation writes to. Tree i
    // has one leaf that plays clip i, so a tree index also tells which clip is heard.
    void SetUp() override
    {
        for (float length : {2.0f, 4.0f})
        {
            animation_test::TestClip::Description d;
            d.windowEnd = length;
            // m_ClipList keeps raw pointers to the clips' constants. Holding the clips through
            // unique_ptr keeps them in place when m_Clips grows.
            m_Clips.push_back(std::make_unique<animation_test::TestClip>(d));
            m_ClipList.push_back(&m_Clips.back()->Constant());
        }
        for (int i = 0; i < 2; ++i)
        {
            m_Leaves[i] = BlendTreeNodeConstant{};
            m_Leaves[i].clipIndex = i;
            m_Leaves[i].durationScale = 1;
            m_LeafPointers[i].emplace_back(), m_LeafPointers[i].back() = &m_Leaves[i];
            Point(m_Trees[i].nodes, m_LeafPointers[i]);
            m_TreePointers.emplace_back(), m_TreePointers.back() = &m_Trees[i];
            m_Outputs[i] = CreateBlendTreeOutput(1, m_Allocator);
        }
        m_State = StateConstant{};
        // Deliberately not 1: the leaf playback test needs the factor, while the durations
        // expected below show that ComputeStateDuration does not divide by it.
        m_State.speed = 2;
        Point(m_State.blendTreeIndices, m_TreeIndices);
        Point(m_State.blendTrees, m_TreePointers);
        m_Workspace = CreateBlendTreeWorkspace(1, m_Allocator);
        // Values are stored per type, so the bool with id 9 and the float with id 8 both sit in
        // slot 0 of their own arrays.
        m_Parameters = animation_test::MakeValueConstant(m_Allocator, {{9, kBoolType}, {8, kFloatType}});
        m_Values = CreateValueArray(*m_Parameters, m_Allocator);
        m_Values->m_BoolValues[0] = true;
        m_Values->m_FloatValues[0] = 1.5f;
    }
    // The runtime objects are raw pointers from m_Allocator, so they have to be returned to it
    // here, while it still exists.
    void TearDown() override
    {
        DestroyValueArray(m_Values, m_Allocator);
        DestroyValueArrayConstant(m_Parameters, m_Allocator);
        DestroyBlendTreeWorkspace(m_Workspace, m_Allocator);
        for (BlendTreeOutput* output : m_Outputs)
            DestroyBlendTreeOutput(output, m_Allocator);
    }
    // Expects one weight per motion set. The call also fills m_Outputs, which a test may read
    // afterwards.
    float Duration(std::vector<float> weights)
    {
        return ComputeStateDuration(m_State, BlendTreeInput{m_Parameters, m_Values}, weights.data(),
                                    uint32_t(weights.size()), m_Outputs, *m_Workspace, m_ClipList.data(),
                                    uint32_t(m_ClipList.size()));
    }

    CountingAllocator m_Allocator;
    std::vector<std::unique_ptr<animation_test::TestClip>> m_Clips;
    std::vector<const ClipMotionConstant*> m_ClipList;
    BlendTreeNodeConstant m_Leaves[2];
    std::vector<OffsetPtr<BlendTreeNodeConstant>> m_LeafPointers[2];
    BlendTreeConstant m_Trees[2]{};
    std::vector<OffsetPtr<BlendTreeConstant>> m_TreePointers;
    std::vector<int32_t> m_TreeIndices{0, 1};
    StateConstant m_State{};
    BlendTreeOutput* m_Outputs[2] = {nullptr, nullptr};
    BlendTreeWorkspace* m_Workspace = nullptr;
    ValueArrayConstant* m_Parameters = nullptr;
    ValueArray* m_Values = nullptr;
};

// The later set takes its 0.25 first and leaves 0.75 of the earlier one: 2 s * 0.75 + 4 s * 0.25 =
// 2.5 s.
TEST_F(StateDuration, EachTreeCountsByItsWeightAndWhatLaterMotionSetsLeaveOver)
{
    EXPECT_FLOAT_EQ(Duration({1, 0.25f}), 2 * 0.75f + 4 * 0.25f);
    EXPECT_EQ(m_Outputs[1]->leaves[0].clipIndex, 1);
    // A motion set without a tree takes nothing from the ones before it.
    m_TreeIndices[1] = -1;
    // Set 1 still has the weight 0.25 but no tree, so set 0 keeps its full weight and the duration
    // is that of clip 0.
    EXPECT_FLOAT_EQ(Duration({1, 0.25f}), 2.0f);
}

TEST_F(StateDuration, ParametersMirrorAndOffsetTheLeavesPlayback)
{
    const BlendTreeInput input{m_Parameters, m_Values};
    // The state names no parameters yet, so its own zero-initialised settings apply: no mirroring
    // and no offset.
    EXPECT_FALSE(StateMirror(m_State, input));
    EXPECT_EQ(StateCycleOffset(m_State, input), 0.0f);
    m_State.mirrorParameterId = 9;
    m_State.cycleOffsetParameterId = 8;
    EXPECT_TRUE(StateMirror(m_State, input));
    EXPECT_EQ(StateCycleOffset(m_State, input), 1.0f); // 1.5 clamped

    BlendTreeLeaf leaf{1, 0, 0.5f, false, 0.125f, 0};
    StateLeafPlayback playback = LeafPlayback(m_State, leaf, true, 0.25f);
    // State speed 2 times leaf speed 0.5.
    EXPECT_EQ(playback.speed, 1.0f);
    EXPECT_TRUE(playback.mirror);
    // A leaf that ends up mirrored is shifted by half a cycle on top of the state's 0.25 and its
    // own 0.125.
    EXPECT_EQ(playback.cycleOffset, 0.5f + 0.25f + 0.125f);
    leaf.mirror = true; // mirrored twice plays unmirrored
    playback = LeafPlayback(m_State, leaf, true, 0.25f);
    EXPECT_FALSE(playback.mirror);
    // The two mirror flags cancel out, and the half-cycle shift goes with them.
    EXPECT_EQ(playback.cycleOffset, 0.25f + 0.125f);
}
} // namespace

namespace
{
TEST_F(StateDuration, AStateAdvancesByItsSpeedOverItsDuration)
{
    // Times here are in units of the state's length, not seconds. The third and fourth arguments
    // are the unscaled duration and an outer speed factor. The fractions are exact in binary,
    // which is why plain equality works.
    const BlendTreeInput input{m_Parameters, m_Values};
    StateMachineMemory memory{};
    GotoStateInfo gotoState{};
    m_State.speed = 1;
    float previous = 0, duration = 0, modifier = 0;
    StateTimes times =
        UpdateStateTime(m_State, input, 1, 1, 0.625f, false, memory, gotoState, previous, duration, modifier);
    // previous is read as the starting point and then overwritten with the new time, so the next
    // call continues from 0.625.
    EXPECT_EQ(times.previousTime, 0.0f);
    EXPECT_EQ(times.time, 0.625f);
    EXPECT_EQ(previous, 0.625f);
    EXPECT_EQ(duration, 1.0f);
    EXPECT_EQ(modifier, 1.0f);
    times =
        UpdateStateTime(m_State, input, 0, 1, 0.25f, false, memory, gotoState, previous, duration, modifier);
    EXPECT_EQ(times.previousTime, 0.625f);
    EXPECT_EQ(times.time, 0.875f); // a duration of 0 counts as 1

    // The speed parameter doubles the pace and halves the duration; at
    // speed 0 the state stands still for ever.
    m_Values->m_FloatValues[0] = 2;
    m_State.speedParameterId = 8;
    // Starts over from 0, so that 0.25 s at speed 2 over a 1 s state gives 0.5.
    previous = 0;
    times =
        UpdateStateTime(m_State, input, 1, 1, 0.25f, false, memory, gotoState, previous, duration, modifier);
    EXPECT_EQ(times.time, 0.5f);
    EXPECT_EQ(duration, 0.5f);
    EXPECT_EQ(modifier, 2.0f);
    // The outer speed factor of 0 cancels the parameter's 2. Time stays at 0.5, and dividing the
    // duration by a speed of 0 gives infinity.
    times =
        UpdateStateTime(m_State, input, 1, 0, 0.25f, false, memory, gotoState, previous, duration, modifier);
    EXPECT_EQ(times.time, 0.5f);
    EXPECT_TRUE(std::isinf(duration));
}

TEST_F(StateDuration, AGotoToTheCurrentStateRestartsItAndADynamicStepFollowsTheNextStatesTime)
{
    const BlendTreeInput input{m_Parameters, m_Values};
    StateMachineMemory memory{};
    GotoStateInfo gotoState{};
    m_State.speed = 1;
    memory.m_ActiveGotoState = true;
    gotoState.normalizedTime = 0.25f;
    gotoState.fixedTime = 0.5f;
    // The stored time of 0.9 must not show up in the result, because an active goto replaces it.
    float previous = 0.9f, duration = 0, modifier = 0;
    StateTimes times =
        UpdateStateTime(m_State, input, 2, 1, 0.625f, false, memory, gotoState, previous, duration, modifier);
    EXPECT_EQ(times.time, 0.5f); // 0.25 + 0.5 s of a 2 s state
    // The previous time is set back by one step, 0.625 s / 2 s = 0.3125, as if the state had been
    // playing up to the goto's time.
    EXPECT_EQ(times.previousTime, 0.5f - 0.3125f);
    // The goto is used up here: the flag and the fixed time are cleared, so the next update does
    // not restart the state again.
    EXPECT_FALSE(memory.m_ActiveGotoState);
    EXPECT_EQ(gotoState.fixedTime, 0.0f);

    memory.m_NextStatePreviousTime = 0.125f;
    gotoState.fixedTime = 1;
    // With the dynamic flag set, the fixed time is added to the stored time: 0.125 + 1 s / 2 s =
    // 0.625. The step of 0.5 s / 2 s = 0.25 only sets the previous time, 0.375. The goto's
    // normalized time, still 0.25, plays no part.
    times = UpdateStateTime(m_State, input, 2, 1, 0.5f, true, memory, gotoState,
                            memory.m_NextStatePreviousTime, duration, modifier);
    EXPECT_EQ(times.time, 0.625f);
    EXPECT_EQ(times.previousTime, 0.375f);
    EXPECT_EQ(memory.m_NextStatePreviousTime, 0.625f);
    EXPECT_EQ(gotoState.fixedTime, 0.0f);
}
} // namespace

namespace
{
// States A and B of one second each; A leads to B at exit time 0.75 over
// 0.25 of A's length, not interruptible.
TEST(StateMachineCrossFade, AnExitTimeTransitionFadesOverItsDurationAndHandsOver)
{
    TransitionConstant toB{};
    toB.destination = 1;
    toB.exitTime = 0.75f;
    toB.hasExitTime = true;
    toB.duration = 0.25f;
    std::vector<OffsetPtr<TransitionConstant>> aList(1);
    aList[0] = &toB;
    std::vector<StateConstant> states(2, StateConstant{});
    for (StateConstant& state : states)
        state.speed = 1;
    // Only state A has a transition; B's list stays empty, so the machine cannot leave B.
    Point(states[0].transitions, aList);
    std::vector<OffsetPtr<StateConstant>> statePointers(2);
    statePointers[0] = &states[0];
    statePointers[1] = &states[1];
    StateMachineConstant machine{};
    Point(machine.states, statePointers);
    machine.motionSetCount = 1;
    BlobArray<OffsetPtr<SelectorStateConstant>> noSelectors{};

    // The -1 indices say that no transition is active; plain zero would name the first entry of a
    // list.
    StateMachineMemory memory{};
    memory.m_TransitionIndex = -1;
    memory.m_TransitionSourceStateIndex = -1;
    memory.m_TransitionType = 1;
    GotoStateInfo gotoState{};
    // Null arrays are enough because the transition has no conditions and neither state names a
    // parameter.
    const BlendTreeInput input{nullptr, nullptr};
    const TransitionParameters parameters{nullptr, nullptr, nullptr};
    uint32_t nextMessage = 128;

    // One evaluation of the steps these pieces cover.
    auto evaluate = [&](float dt, bool& fired)
    {
        // Has to be saved before the update overwrites it. The exit time is tested against the
        // span from this value to the new time.
        const float before = memory.m_CurrentStatePreviousTime;
        UpdateStateTime(states[memory.m_CurrentStateIndex], input, 1, 1, dt, false, memory, gotoState,
                        memory.m_CurrentStatePreviousTime, memory.m_CurrentStateDuration,
                        memory.m_CurrentStateSpeedModifier);
        // Looked up and planned before the list check, which may start a transition and change
        // memory. On the step that fires, active therefore still describes the situation before
        // the firing.
        const TransitionConstant* active = FindActiveTransition(machine, memory);
        const TransitionPasses passes = PlanTransitionPasses(memory, active);
        TransitionListResult result;
        // During the fade the interruption source is 0, which plans no passes. The list is then
        // not checked, and the default result reports nothing fired.
        if (passes.count > 0)
        {
            const StateConstant& current = states[memory.m_CurrentStateIndex];
            const TransitionCheck check{&current.transitions, current.transitions.count,
                                        int32_t(memory.m_CurrentStateIndex), before,
                                        memory.m_CurrentStatePreviousTime};
            result =
                CheckTransitionList(check, noSelectors, parameters, memory, gotoState, nextMessage, nullptr);
        }
        fired = result.fired;
        if (!memory.m_InTransition)
            return;
        // On the firing step the fade advances by the overshoot past the exit time, on later steps
        // by dt.
        AdvanceTransitionTime(memory, active, dt, result.fired, result.overshoot);
        UpdateStateTime(states[memory.m_NextStateIndex], input, 1, 1, dt, false, memory, gotoState,
                        memory.m_NextStatePreviousTime, memory.m_NextStateDuration,
                        memory.m_NextStateSpeedModifier);
    };

    bool fired = false;
    // A reaches 0.625, short of the exit time 0.75.
    evaluate(0.625f, fired);
    EXPECT_FALSE(fired);
    EXPECT_EQ(memory.m_CurrentStatePreviousTime, 0.625f);

    // A moves from 0.625 to 0.875 and passes 0.75 on the way, which leaves an overshoot of 0.125.
    evaluate(0.25f, fired);
    ASSERT_TRUE(fired);
    // The fade starts at the exit time itself, not at the 0.875 that A has reached.
    EXPECT_EQ(memory.m_TransitionStartTime, 0.75f);
    EXPECT_EQ(memory.m_TransitionTime, 0.5f); // the 0.125 overshoot over 0.25
    // B has played for the overshoot only, although its update was given the full 0.25 step.
    EXPECT_EQ(memory.m_NextStatePreviousTime, 0.125f);
    EXPECT_EQ(nextMessage, 25u);
    // Both states have clips and the fade is half done, so the weight is split evenly.
    const MotionSetWeights weights = CrossFadeWeights(memory.m_TransitionTime, true, true, 1);
    EXPECT_EQ(weights.current, 0.5f);
    EXPECT_EQ(weights.next, 0.5f);
    EXPECT_FALSE(CompleteTransition(memory));

    // Another 0.25 s is a full fade length, taking the progress from 0.5 past 1, so the transition
    // can complete.
    evaluate(0.25f, fired);
    EXPECT_FALSE(fired);
    ASSERT_TRUE(CompleteTransition(memory));
    // A becomes the exit state and B the current one. B brings its own time along, 0.125 + 0.25 =
    // 0.375, so its playback does not jump, and the transition fields return to idle.
    EXPECT_EQ(memory.m_ExitStateIndex, 0u);
    EXPECT_EQ(memory.m_CurrentStateIndex, 1u);
    EXPECT_EQ(memory.m_CurrentStatePreviousTime, 0.375f);
    EXPECT_TRUE(memory.rebuildPending);
    EXPECT_EQ(memory.m_TransitionTime, 0.0f);
    EXPECT_EQ(memory.m_TransitionIndex, -1);
    EXPECT_FALSE(memory.m_InTransition);
}

TEST(StateMachineCrossFade, PassesFollowTheActiveTransitionsInterruptionSource)
{
    StateMachineMemory memory{};
    memory.m_CurrentStateIndex = 2;
    EXPECT_EQ(PlanTransitionPasses(memory, nullptr).count, 2u);
    TransitionConstant active{};
    // The tables are indexed by interruption source. A rank is the pass that looks at the list the
    // active transition came from, and -1 means no pass does. Pass 0 is the any-state list; source
    // 3 looks at current then next, source 4 the other way round.
    const uint32_t counts[5] = {0, 2, 2, 3, 3};
    const int32_t currentRanks[5] = {-1, 1, -1, 1, 2};
    const int32_t nextRanks[5] = {-1, -1, 1, 2, 1};
    for (uint32_t source = 0; source < 5; ++source)
    {
        active.interruptionSource = source;
        // -1 stands for the any-state list, whose rank is 0 whatever the interruption source.
        memory.m_TransitionSourceStateIndex = -1;
        TransitionPasses passes = PlanTransitionPasses(memory, &active);
        EXPECT_EQ(passes.count, counts[source]);
        EXPECT_EQ(passes.sourceKind, 0u);
        EXPECT_EQ(passes.rank, 0);
        memory.m_TransitionSourceStateIndex = 2;
        passes = PlanTransitionPasses(memory, &active);
        EXPECT_EQ(passes.sourceKind, 1u);
        EXPECT_EQ(passes.rank, currentRanks[source]) << source;
        // 5 differs from the current state 2 and is therefore taken as the next state, even though
        // memory names no state 5.
        memory.m_TransitionSourceStateIndex = 5;
        passes = PlanTransitionPasses(memory, &active);
        EXPECT_EQ(passes.sourceKind, 2u);
        EXPECT_EQ(passes.rank, nextRanks[source]) << source;
    }
}

TEST(StateMachineCrossFade, ALayerWhereOnlyOneStateHasClipsFadesItsOwnWeight)
{
    // Only the next state has clips, so it plays at full weight and the layer itself fades in with
    // the progress. The 0.9 is not multiplied in.
    MotionSetWeights w = CrossFadeWeights(0.25f, false, true, 0.9f);
    EXPECT_EQ(w.autoWeight, 0.25f);
    EXPECT_EQ(w.next, 1.0f);
    // The mirror case: the current state keeps full weight while the layer fades out, 1 - 0.25 =
    // 0.75.
    w = CrossFadeWeights(0.25f, true, false, 0.9f);
    EXPECT_EQ(w.autoWeight, 0.75f);
    EXPECT_EQ(w.next, 0.0f);
    EXPECT_EQ(w.current, 1.0f);
    // Progress beyond 1 is clamped. With clips on both sides, the layer weight is the 0.9 passed
    // in.
    w = CrossFadeWeights(1.5f, true, true, 0.9f);
    EXPECT_EQ(w.next, 1.0f);
    EXPECT_EQ(w.autoWeight, 0.9f);
}
} // namespace

namespace
{
TEST(StateMachineGoto, AGotoStartsADynamicFadeToTheFirstStateWithTheIdentifier)
{
    std::vector<StateConstant> states(3, StateConstant{});
    // Two states answer to 77, one by full path and one by name. The lower index has to win.
    states[1].fullPathId = 77;
    states[2].nameId = 77;
    std::vector<OffsetPtr<StateConstant>> pointers(3);
    for (size_t i = 0; i < 3; ++i)
        pointers[i] = &states[i];
    StateMachineConstant machine{};
    Point(machine.states, pointers);
    StateMachineMemory memory{};
    memory.m_ActiveGotoState = true;
    memory.m_CurrentStatePreviousTime = 0.4f;
    // A leftover index that has to be cleared to -1, because a goto does not come from a
    // transition list.
    memory.m_TransitionIndex = 3;
    GotoStateInfo gotoState{77, 0.25f, 0.5f, 0.125f, 0, true};
    // Preset to true so that the check below shows the call clearing it.
    bool interrupted = true;
    uint32_t message = 128;
    ASSERT_TRUE(StartGotoTransition(machine, memory, gotoState, interrupted, message));
    EXPECT_FALSE(interrupted);
    EXPECT_EQ(memory.m_NextStateIndex, 1u);
    EXPECT_TRUE(memory.m_InTransition && memory.m_InDynamicTransition && memory.m_FixedTransition);
    EXPECT_FALSE(memory.m_ActiveGotoState);
    EXPECT_EQ(memory.m_TransitionIndex, -1);
    EXPECT_EQ(memory.m_TransitionStartTime, 0.4f);
    EXPECT_EQ(memory.m_TransitionDuration, 0.5f);
    EXPECT_EQ(memory.m_TransitionTime, 0.125f);
    EXPECT_EQ(memory.m_NextStatePreviousTime, 0.375f);
    EXPECT_EQ(message, 25u);

    // A goto naming no state stays pending.
    memory.m_ActiveGotoState = true;
    gotoState.stateId = 5;
    EXPECT_FALSE(StartGotoTransition(machine, memory, gotoState, interrupted, message));
    EXPECT_TRUE(memory.m_ActiveGotoState);
}

TEST(StateMachineGoto, OrderedInterruptionConsidersOnlyTransitionsAheadOfTheActiveOne)
{
    TransitionConstant active{};
    active.interruptionSource = 3; // current state, then next state
    // Maps a pass number to the list it reads. Pass 0 is the any-state list, and the interruption
    // source decides the order of the other two.
    EXPECT_EQ(PassList(0, &active), kAnyStateList);
    EXPECT_EQ(PassList(1, &active), kCurrentStateList);
    EXPECT_EQ(PassList(2, &active), kNextStateList);
    active.interruptionSource = 4;
    EXPECT_EQ(PassList(1, &active), kNextStateList);
    EXPECT_EQ(PassList(2, &active), kCurrentStateList);
    EXPECT_EQ(PassList(1, nullptr), kCurrentStateList);

    active.interruptionSource = 3;
    StateMachineMemory memory{};
    memory.m_InTransition = true;
    memory.m_CurrentStateIndex = 0;
    memory.m_TransitionSourceStateIndex = 0;
    // The active transition is number 2 in the current state's list, and that list is read in pass
    // 1, which is the rank asserted below.
    memory.m_TransitionIndex = 2;
    const TransitionPasses passes = PlanTransitionPasses(memory, &active);
    ASSERT_EQ(passes.rank, 1);
    EXPECT_EQ(ConsideredTransitions(0, passes, memory, &active, 5), 5u); // unordered: everything
    active.orderedInterruption = true;
    EXPECT_EQ(ConsideredTransitions(0, passes, memory, &active, 5), 5u);
    // In the active transition's own list only entries 0 and 1 come before it. Lists of earlier
    // passes count in full, later ones not at all.
    EXPECT_EQ(ConsideredTransitions(1, passes, memory, &active, 5), 2u);
    EXPECT_EQ(ConsideredTransitions(2, passes, memory, &active, 5), 0u);
}
} // namespace

namespace
{
// A float before the trigger: the trigger's reset byte is its place among
// the bools, not among all parameters.
TEST(StateMachineTriggers, AFiredTransitionsTriggerIsFalseAfterTheResetAndAnUnusedOneStaysTrue)
{
    CountingAllocator allocator;
    ValueArrayConstant* constant =
        animation_test::MakeValueConstant(allocator, {{4, kFloatType}, {2, kTriggerType}, {3, kTriggerType}});
    ValueArray* values = CreateValueArray(*constant, allocator);
    // Triggers share the bool storage, so the float is not counted.
    ASSERT_EQ(values->m_BoolCount, 2u);
    values->m_BoolValues[0] = true;
    values->m_BoolValues[1] = true;
    // One byte per bool value, in the same order as m_BoolValues.
    uint8_t reset[2] = {0, 0};
    const TransitionParameters parameters{constant, values, reset};

    // Tests parameter id 2, the first trigger; the one with id 3 is used by no condition.
    ConditionConstant condition{kConditionIf, 2, 0};
    std::vector<OffsetPtr<ConditionConstant>> conditions(1);
    conditions[0] = &condition;
    TransitionConstant transition{};
    Point(transition.conditions, conditions);
    transition.destination = 1;
    std::vector<OffsetPtr<TransitionConstant>> list(1);
    list[0] = &transition;
    BlobArray<OffsetPtr<TransitionConstant>> transitions{};
    Point(transitions, list);
    BlobArray<OffsetPtr<SelectorStateConstant>> noSelectors{};
    StateMachineMemory memory{};
    memory.m_TransitionIndex = -1;
    memory.m_TransitionSourceStateIndex = -1;
    GotoStateInfo gotoState{};
    uint32_t message = 128;
    const TransitionCheck check{&transitions, 1, 0, 0, 0.1f};
    ASSERT_TRUE(
        CheckTransitionList(check, noSelectors, parameters, memory, gotoState, message, nullptr).fired);
    // Id 2 is the second parameter but the first bool, so byte 0 is marked. Indexing by parameter
    // position would have marked byte 1.
    EXPECT_EQ(reset[0], 1);
    EXPECT_EQ(reset[1], 0);
    // Firing marks the byte, and this call then clears the bools whose byte is set, so the trigger
    // with id 3 keeps its value.
    ResetConsumedTriggers(*values, reset);
    EXPECT_FALSE(values->m_BoolValues[0]);
    EXPECT_TRUE(values->m_BoolValues[1]);
    DestroyValueArray(values, allocator);
    DestroyValueArrayConstant(constant, allocator);
}
} // namespace
} // namespace StateMachineConstantTests
