/*
 * Evaluates one state machine for one step: it advances the current state, starts or continues a
 * cross-fade to a next state, and leaves clip inputs, mixer weights and messages in the output.
 * Each motion set has a mixer whose first input is the current state's node and whose second is
 * the next state's; a node carries one clip input per clip leaf of the blend tree. Per state, the
 * trees are weighted first, because their combined duration drives the state time that is then
 * copied to the clips. State indices, times and transition progress live in the memory and carry
 * over between evaluations, while nodes are rebuilt only when a state changes or its node is
 * absent.
 */
#include "runtime/animation/kinrova/controller/StateMachineEvaluation.h"

#include <cstring>
#include <new>

#include "runtime/animation/kinrova/memory/BlobAllocation.h"

namespace kinrova
{
namespace
{
// Null means no motion in this set: the set lies past the index list, its index is negative or too
// large, or the tree pointer is null.
const BlendTreeConstant* TreeOf(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.blendTreeIndices.count)
        return nullptr;
    const int32_t index = state.blendTreeIndices[motionSet];
    if (index < 0 || uint32_t(index) >= state.blendTrees.count || state.blendTrees[size_t(index)].IsNull())
        return nullptr;
    return state.blendTrees[size_t(index)].Get();
}

// One deallocation also frees the clip inputs, since BuildStateNode places them in the node's own
// allocation. They must never be freed separately.
void ReleaseStateNode(StateNode* node, memory::Allocator& allocator)
{
    if (node != nullptr)
        allocator.Deallocate(node);
}

StateNode* NewPoseNode(memory::Allocator& allocator)
{
    StateNode* node = memory::NewRecord<StateNode>(allocator);
    if (node != nullptr)
        node->holdsPose = true;
    return node;
}

// Counts the clip leaves, then fills one clip input for each in node order. WeightState finds them
// again by leaf ordinal, so this order must match the ordinals of the tree evaluation. A motion
// set without a tree still gets a node, with no clips; null means the allocation failed.
StateNode* BuildStateNode(const StateConstant& state, uint32_t motionSet, const StateMachineInput& input)
{
    const BlendTreeConstant* tree = TreeOf(state, motionSet);
    uint32_t leaves = 0;
    if (tree != nullptr)
        for (const OffsetPtr<BlendTreeNodeConstant>& treeNode : tree->nodes)
            if (treeNode->clipIndex >= 0)
                ++leaves;
    // The clip inputs follow the node in one piece: a frame reads them together.
    constexpr size_t kClipsAt =
        (sizeof(StateNode) + alignof(StateClipInput) - 1) / alignof(StateClipInput) * alignof(StateClipInput);
    void* piece = input.allocator->Allocate(kClipsAt + sizeof(StateClipInput) * leaves, alignof(StateNode));
    if (piece == nullptr)
        return nullptr;
    std::memset(piece, 0, kClipsAt + sizeof(StateClipInput) * leaves);
    StateNode* node = new (piece) StateNode();
    if (leaves == 0)
        return node;
    node->clips = new (static_cast<uint8_t*>(piece) + kClipsAt) StateClipInput[leaves]();
    node->clipCount = leaves;
    uint32_t k = 0;
    for (const OffsetPtr<BlendTreeNodeConstant>& treeNode : tree->nodes)
    {
        if (treeNode->clipIndex < 0)
            continue;
        StateClipInput& clip = node->clips[k++];
        const uint32_t index = uint32_t(treeNode->clipIndex);
        // A clip index outside the clip table keeps its slot with a null clip and index -1, so the
        // ordinals after it stay aligned. UpdateState skips such a slot.
        clip.clip = index < input.clipCount && input.clips != nullptr ? input.clips[index] : nullptr;
        clip.clipIndex = index < input.clipCount ? int32_t(index) : -1;
        clip.message = kNoStateMessage;
    }
    return node;
}

// Replaces one side's node in every mixer, releasing the old one first. The input count only grows
// here: building the current side makes it at least 1, the next side at least 2.
void BuildNodes(const StateConstant& state, StateSide side, const StateMachineInput& input,
                StateMachineOutput& output)
{
    for (uint32_t m = 0; m < output.motionSetCount; ++m)
    {
        MotionSetMixer& mixer = output.mixers[m];
        if (side == kNextSide)
        {
            // The next side's old sub-tree goes with its node.
            ReleaseStateNode(mixer.inputs[1], *input.allocator);
            mixer.inputs[1] = nullptr;
        }
        else
            ReleaseStateNode(mixer.inputs[0], *input.allocator);
        mixer.inputs[side] = BuildStateNode(state, m, input);
        if (mixer.inputCount < uint32_t(side) + 1)
            mixer.inputCount = uint32_t(side) + 1;
    }
}

// Clip weights and playback from the trees; returns the state's duration.
float WeightState(const StateConstant& state, StateSide side, const StateMachineInput& input,
                  StateMachineOutput& output, StateMachineWorkspace& workspace,
                  const BlendTreeInput& treeInput)
{
    const bool mirror = StateMirror(state, treeInput);
    const float cycleOffset = StateCycleOffset(state, treeInput);
    float duration = 0;
    for (uint32_t m = 0; m < output.motionSetCount; ++m)
    {
        const BlendTreeConstant* tree = TreeOf(state, m);
        if (tree == nullptr)
            continue;
        // The evaluation lists only some leaves, so all weights are cleared first; a leaf that
        // dropped out would otherwise keep its weight from the previous evaluation.
        StateNode* node = output.mixers[m].inputs[side];
        if (node != nullptr)
            for (uint32_t k = 0; k < node->clipCount; ++k)
                node->clips[k].weight = 0;
        // All motion sets share this one output buffer, so its leaves and duration must be used up
        // before the loop moves on to the next set.
        BlendTreeOutput& leaves = *workspace.treeOutput;
        EvaluateBlendTreeRemembered(*tree, treeInput, leaves, *workspace.tree, input.clips, input.clipCount);
        // The leaf list ends at the first clip index of -1, or at the capacity when it is full.
        for (uint32_t i = 0; i < leaves.capacity && leaves.leaves[i].clipIndex != -1; ++i)
        {
            const BlendTreeLeaf& leaf = leaves.leaves[i];
            if (node == nullptr || leaf.ordinal >= node->clipCount)
                continue;
            StateClipInput& clip = node->clips[leaf.ordinal];
            const StateLeafPlayback playback = LeafPlayback(state, leaf, mirror, cycleOffset);
            clip.weight = playback.weight;
            clip.speed = playback.speed;
            clip.mirror = playback.mirror;
            clip.cycleOffset = playback.cycleOffset;
            clip.stateIds[0] = state.nameId;
            clip.stateIds[1] = state.pathId;
            clip.stateIds[2] = state.fullPathId;
            clip.stateIds[3] = state.tagId;
            clip.handedOn = state.clipNodeFlag;
        }
        // Later sets cover earlier ones. With trees in three sets of weights 1, 0.25 and 0.5, the
        // shares are 1 * 0.75 * 0.5 = 0.375, 0.25 * 0.5 = 0.125 and 0.5; durations of 2, 4 and 1
        // then add up to 0.75 + 0.5 + 0.5 = 1.75.
        float weight = input.motionSetWeights[m];
        for (uint32_t o = m + 1; o < output.motionSetCount; ++o)
            if (TreeOf(state, o) != nullptr)
                weight *= 1 - input.motionSetWeights[o];
        duration += leaves.duration * weight;
    }
    return duration;
}

// Weighs the side's trees, advances its time with the resulting duration, then hands the times to
// its clips. A state index out of range changes nothing.
void UpdateState(const StateMachineConstant& machine, StateSide side, bool dynamicMode,
                 const StateMachineInput& input, StateMachineOutput& output, StateMachineMemory& memory,
                 StateMachineWorkspace& workspace)
{
    const bool next = side == kNextSide;
    const uint32_t index = next ? memory.m_NextStateIndex : memory.m_CurrentStateIndex;
    if (index >= machine.states.count)
        return;
    const StateConstant& state = *machine.states[index];
    const BlendTreeInput treeInput{workspace.parameters, input.values};
    const float weighted = WeightState(state, side, input, output, workspace, treeInput);
    // References into the memory: UpdateStateTime writes through them, so the new values last into
    // the next evaluation, and the clips below receive the updated duration and modifier.
    float& previous = next ? memory.m_NextStatePreviousTime : memory.m_CurrentStatePreviousTime;
    float& duration = next ? memory.m_NextStateDuration : memory.m_CurrentStateDuration;
    float& modifier = next ? memory.m_NextStateSpeedModifier : memory.m_CurrentStateSpeedModifier;
    const StateTimes times =
        UpdateStateTime(state, treeInput, weighted, input.speed, input.deltaTime, dynamicMode, memory,
                        *input.gotoState, previous, duration, modifier);
    const bool first = input.firstEval == 1;
    for (uint32_t m = 0; m < output.motionSetCount; ++m)
    {
        StateNode* node = output.mixers[m].inputs[side];
        if (node == nullptr)
            continue;
        for (uint32_t k = 0; k < node->clipCount; ++k)
        {
            StateClipInput& clip = node->clips[k];
            if (clip.clip == nullptr)
                continue;
            // Needs the weights WeightState has just written; a clip without weight keeps no
            // message.
            if (clip.message == kNoStateMessage && clip.weight > 0)
                clip.message = first ? kEnterStateMessage : kUpdateStateMessage;
            // Turns normalized time into clip time. For a window from 0.5 to 2.5 the length is 2,
            // so a state time of 0.25 gives 0.5; the window's start is not added here.
            const float length = clip.clip->windowEnd - clip.clip->windowStart;
            clip.time = times.time * length;
            clip.previousTime = times.previousTime * length;
            clip.normalizedTime = times.time;
            clip.stateDuration = duration;
            clip.stateSpeed = state.speed;
            clip.speedModifier = modifier;
            clip.firstEval = input.firstEval;
            clip.resetWhenEmpty = state.resetWhenEmpty;
        }
        if (node->clipCount == 0 && !state.resetWhenEmpty)
            node->holdsPose = true;
    }
    // A message already set by a goto or a fired transition is kept; only an empty one is filled
    // in.
    uint32_t& message = next ? output.nextMessage : output.currentMessage;
    if (message == kNoStateMessage)
        message = first ? kEnterStateMessage : kUpdateStateMessage;
}

// What the transition tests leave for the rest of the evaluation. lastTestFired and overshoot come
// from the last list tested and feed AdvanceTransitionTime.
struct PassOutcome
{
    bool fired = false;
    // When set, the caller ends the evaluation at once, and fired stays false even if the last
    // list had fired.
    bool stopped = false;
    bool lastTestFired = false;
    float overshoot = 0;
};

// Tests the transition lists in pass order and ends at the first that fires. The sender must not
// be null, and active must be the transition found before these tests, since both the plan and the
// pass order depend on it.
PassOutcome RunTransitionPasses(const StateMachineConstant& machine, const TransitionConstant* active,
                                float step, float currentBefore, const StateMachineInput& input,
                                StateMachineOutput& output, StateMachineMemory& memory,
                                StateMachineWorkspace& workspace)
{
    PassOutcome outcome;
    const TransitionPasses passes = PlanTransitionPasses(memory, active);
    const TransitionParameters parameters{workspace.parameters, input.values, workspace.triggerReset};
    for (uint32_t pass = 0; pass < passes.count; ++pass)
    {
        const TransitionListKind kind = PassList(pass, active);
        // Starts as the any-state list, with source -1 and the current state's time before and
        // after this evaluation's update. The other lists replace what differs.
        TransitionCheck check{&machine.anyStateTransitions, 0, -1, currentBefore,
                              memory.m_CurrentStatePreviousTime};
        if (kind != kAnyStateList)
        {
            const uint32_t state =
                kind == kNextStateList ? memory.m_NextStateIndex : memory.m_CurrentStateIndex;
            if (state >= machine.states.count)
                continue;
            check.list = &machine.states[state]->transitions;
            check.source = int32_t(state);
        }
        if (kind == kNextStateList)
        {
            // The next state has not been advanced yet in this evaluation, so its interval is
            // worked out backwards from its stored time. At 0.5 with a step of 0.1 and a duration
            // of 2, it runs from 0.45 to 0.5.
            check.currentTime = memory.m_NextStatePreviousTime;
            check.previousTime = check.currentTime - step / memory.m_NextStateDuration;
        }
        check.considered = ConsideredTransitions(pass, passes, memory, active, check.list->count);
        // A pass with nothing to test can fire nothing and sends nothing.
        if (check.considered == 0)
            continue;
        // Read before the check, which receives the memory and may start a transition in it. Only
        // a firing during a running cross-fade counts as an interruption.
        const bool wasInTransition = memory.m_InTransition;
        const TransitionListResult result = CheckTransitionList(
            check, machine.selectors, parameters, memory, *input.gotoState, output.nextMessage, input.sender);
        outcome.lastTestFired = result.fired;
        outcome.overshoot = result.overshoot;
        if (result.stopped || !input.sender->ShouldContinue())
        {
            outcome.stopped = true;
            return outcome;
        }
        output.interrupted = wasInTransition && result.fired;
        if (result.fired)
        {
            outcome.fired = true;
            break;
        }
        if (memory.m_InDynamicTransition)
            break;
    }
    return outcome;
}
} // namespace

// Returns null when either allocation fails, freeing the record if the mixers could not be had.
// The nodes are built later, by the evaluation.
StateMachineOutput* CreateStateMachineOutput(uint32_t motionSetCount, memory::Allocator& allocator)
{
    StateMachineOutput* output = memory::NewRecord<StateMachineOutput>(allocator);
    if (output == nullptr)
        return nullptr;
    output->currentMessage = kNoStateMessage;
    output->nextMessage = kNoStateMessage;
    if (motionSetCount > 0)
    {
        output->mixers = allocator.AllocateArray<MotionSetMixer>(motionSetCount);
        if (output->mixers == nullptr)
        {
            allocator.Deallocate(output);
            return nullptr;
        }
    }
    output->motionSetCount = motionSetCount;
    return output;
}

// Frees nodes, then mixers, then the record, as each is reached through the next. The allocator
// must be the one the evaluations used for the nodes.
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator)
{
    if (output == nullptr)
        return;
    for (uint32_t m = 0; m < output->motionSetCount; ++m)
        for (StateNode* node : output->mixers[m].inputs)
            ReleaseStateNode(node, allocator);
    if (output->mixers != nullptr)
        allocator.Deallocate(output->mixers);
    allocator.Deallocate(output);
}

// Clips of weight 0 get no message whatever is passed, so the weights must be up to date before a
// real message is sent.
void MessageToStateClips(uint32_t message, StateMachineOutput& output, StateSide side)
{
    for (uint32_t m = 0; m < output.motionSetCount; ++m)
    {
        StateNode* node = output.mixers[m].inputs[side];
        if (node == nullptr)
            return;
        for (uint32_t k = 0; k < node->clipCount; ++k)
            node->clips[k].message = node->clips[k].weight > 0 ? message : kNoStateMessage;
    }
}

// During an interrupted cross-fade the current side is a held pose without clip inputs, yet it
// must still count as something to fade from, hence the early true.
bool HasWeightedClips(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet,
                      StateSide side)
{
    if (side == kCurrentSide && memory.m_InInterruptedTransition)
        return true;
    if (motionSet >= output.motionSetCount)
        return false;
    const StateNode* node = output.mixers[motionSet].inputs[side];
    if (node == nullptr)
        return false;
    for (uint32_t k = 0; k < node->clipCount; ++k)
        if (node->clips[k].weight != 0)
            return true;
    return false;
}

void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory,
                          StateMachineWorkspace& workspace)
{
    output.interrupted = false;
    // The memory and the output may differ in their number of motion sets; loops that touch the
    // memory's weight array together with the mixers use the smaller.
    const uint32_t motionSets =
        output.motionSetCount < memory.m_MotionSetCount ? output.motionSetCount : memory.m_MotionSetCount;
    // A recorded memory may name a state this machine lacks.
    if (machine.states.count == 0 || motionSets == 0 || memory.m_CurrentStateIndex >= machine.states.count)
    {
        for (uint32_t m = 0; m < memory.m_MotionSetCount; ++m)
            memory.m_MotionSetAutoWeightArray[m] = 0;
        return;
    }
    memory::Allocator& allocator = *input.allocator;
    // Messages last for one evaluation. Clearing them first matters because UpdateState fills in
    // only those that are still empty.
    output.currentMessage = kNoStateMessage;
    output.nextMessage = kNoStateMessage;
    MessageToStateClips(kNoStateMessage, output, kCurrentSide);
    MessageToStateClips(kNoStateMessage, output, kNextSide);
    const float step = input.deltaTime * input.speed;

    if (memory.rebuildPending)
    {
        // Moves the next side's nodes to the first input and frees the old ones. This has to come
        // before the check for a missing current node, or the state would be built anew. The input
        // count stays at 2, so the second input must also be tested for null later.
        for (uint32_t m = 0; m < output.motionSetCount; ++m)
        {
            MotionSetMixer& mixer = output.mixers[m];
            if (mixer.inputCount < 2)
                continue;
            ReleaseStateNode(mixer.inputs[0], allocator);
            mixer.inputs[0] = mixer.inputs[1];
            mixer.inputs[1] = nullptr;
        }
        memory.rebuildPending = false;
    }
    const StateConstant& current = *machine.states[memory.m_CurrentStateIndex];
    // The first mixer stands for all of them, because BuildNodes fills every mixer in one go.
    if (output.mixers[0].inputs[0] == nullptr)
        BuildNodes(current, kCurrentSide, input, output);
    // Full weight for the first input is the result when no cross-fade runs; the cross-fade
    // weights below overwrite it.
    for (uint32_t m = 0; m < output.motionSetCount; ++m)
        output.mixers[m].weights[0] = 1;

    // Saved before UpdateState overwrites it, so that the transition tests know the interval the
    // state has just played. In an interrupted cross-fade the state is not advanced, and the
    // interval is empty.
    const float currentBefore = memory.m_CurrentStatePreviousTime;
    if (!memory.m_InInterruptedTransition)
        UpdateState(machine, kCurrentSide, false, input, output, memory, workspace);
    output.outputFlag = current.output;
    for (uint32_t m = 0; m < motionSets; ++m)
        memory.m_MotionSetAutoWeightArray[m] =
            HasWeightedClips(output, memory, m, kCurrentSide) ? 1.0f : 0.0f;

    bool fired = false;
    bool interrupted = false;
    if (StartGotoTransition(machine, memory, *input.gotoState, interrupted, output.nextMessage))
    {
        output.interrupted = interrupted;
        fired = true;
    }
    // Without a sender no transition list is tested and no cross-fade advances.
    if (input.sender == nullptr)
        return;

    const TransitionConstant* active = FindActiveTransition(machine, memory);
    PassOutcome passes;
    // A dynamic cross-fade, whether just started by the goto or still running, is not open to
    // interruption by the transition lists.
    if (!fired && !memory.m_InDynamicTransition)
    {
        passes = RunTransitionPasses(machine, active, step, currentBefore, input, output, memory, workspace);
        if (passes.stopped)
            return;
        fired = passes.fired;
    }

    // The interrupted blend gives way to a held pose as the new fade's source. The flag makes
    // later evaluations skip the current state's update and treat this side as having clips. The
    // old next nodes are released by BuildNodes below, since an interruption implies that
    // something fired.
    if (output.interrupted)
    {
        for (uint32_t m = 0; m < output.motionSetCount; ++m)
        {
            MotionSetMixer& mixer = output.mixers[m];
            ReleaseStateNode(mixer.inputs[0], allocator);
            mixer.inputs[0] = NewPoseNode(allocator);
        }
        memory.m_InInterruptedTransition = true;
    }
    if (!memory.m_InTransition || memory.m_NextStateIndex >= machine.states.count)
        return;

    const StateConstant& next = *machine.states[memory.m_NextStateIndex];
    // A firing may have changed the destination, so the nodes are rebuilt even if some exist.
    // Otherwise they are built only when absent.
    if (fired || output.mixers[0].inputCount < 2 || output.mixers[0].inputs[1] == nullptr)
        BuildNodes(next, kNextSide, input, output);
    AdvanceTransitionTime(memory, active, step, passes.lastTestFired, passes.overshoot);
    // Dynamic mode applies only in the evaluation that fired, so the state is placed once and
    // plays on normally afterwards.
    UpdateState(machine, kNextSide, memory.m_InDynamicTransition && fired, input, output, memory, workspace);
    output.outputFlag = output.outputFlag || next.output;
    // Must follow UpdateState, which sets the weights this depends on and may have marked the same
    // clips as updating; entering replaces that.
    if (fired)
        MessageToStateClips(kEnterStateMessage, output, kNextSide);

    for (uint32_t m = 0; m < motionSets; ++m)
    {
        // Runs after both sides are weighted and the transition time has moved. The automatic
        // weight passed in is the 1 or 0 set from the current side earlier.
        const MotionSetWeights weights = CrossFadeWeights(
            memory.m_TransitionTime, HasWeightedClips(output, memory, m, kCurrentSide),
            HasWeightedClips(output, memory, m, kNextSide), memory.m_MotionSetAutoWeightArray[m]);
        memory.m_MotionSetAutoWeightArray[m] = weights.autoWeight;
        output.mixers[m].weights[0] = weights.current;
        output.mixers[m].weights[1] = weights.next;
    }

    // The exit message goes out while the old state's nodes are still in the first input.
    // Completing comes last, because the weights above still describe both sides; the nodes change
    // places in a later evaluation.
    if (memory.m_TransitionTime >= 1)
    {
        output.currentMessage = kExitStateMessage;
        MessageToStateClips(kExitStateMessage, output, kCurrentSide);
        CompleteTransition(memory);
    }
}
} // namespace kinrova
