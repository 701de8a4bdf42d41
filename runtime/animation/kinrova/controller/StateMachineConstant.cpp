/*
 * Validates the indices inside state machine and blend tree constants, and supplies the steps from
 * which a state machine's evaluation is put together. The checks reject null entries and
 * out-of-range children, clips, trees and destinations. The playback part turns parameters and
 * motion-set weights into a state's duration and normalised times. The transition part works on
 * StateMachineMemory: FindActiveTransition resolves the stored indices to a constant, which the
 * pass planning and time stepping then take as their active transition, and CompleteTransition
 * moves the next state into the current one's place.
 */
#include "runtime/animation/kinrova/controller/StateMachineConstant.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kinrova
{
namespace
{
// Destinations from this value up name a selector: 30002 is selector 2. Smaller ones are state
// indices.
constexpr uint32_t kFirstSelectorDestination = 30000;
constexpr uint32_t kNoDestinationState = 0xFFFFFFFFu;

// Checks the data belonging to the node's own blend type. Missing data passes, but data that is
// present must have one entry per child.
bool CheckNodeData(const BlendTreeNodeConstant& node)
{
    const uint32_t children = node.children.count;
    switch (node.blendType)
    {
    case kBlend1d:
        return node.blend1d.IsNull() || node.blend1d->thresholds.count == children;
    case kBlend2dSimpleDirectional:
    case kBlend2dFreeformDirectional:
    case kBlend2dFreeformCartesian:
    {
        if (node.blend2d.IsNull())
            return true;
        const Blend2dDataConstant& data = *node.blend2d;
        if (data.positions.count != children)
            return false;
        // Neighbour entries are indices into the positions, so each must be below the position
        // count.
        for (uint32_t i = 0; i < data.neighbours.count; ++i)
            for (uint32_t k = 0; k < data.neighbours[i].children.count; ++k)
                if (data.neighbours[i].children[k] >= data.positions.count)
                    return false;
        return true;
    }
    case kBlendDirect:
        return node.direct.IsNull() || node.direct->parameterIds.count == children;
    default:
        return true;
    }
}

bool CheckDestination(uint32_t destination, uint32_t stateCount, uint32_t selectorCount)
{
    // This test has to come first, because the value also lies in the selector range.
    if (destination == kNoDestinationState)
        return true;
    if (destination >= kFirstSelectorDestination)
        return destination - kFirstSelectorDestination < selectorCount;
    return destination < stateCount;
}

bool CheckTransitions(const BlobArray<OffsetPtr<TransitionConstant>>& transitions, uint32_t stateCount,
                      uint32_t selectorCount)
{
    for (uint32_t i = 0; i < transitions.count; ++i)
    {
        if (transitions[i].IsNull())
            return false;
        const TransitionConstant& transition = *transitions[i];
        if (!CheckDestination(transition.destination, stateCount, selectorCount))
            return false;
        for (uint32_t k = 0; k < transition.conditions.count; ++k)
            if (transition.conditions[k].IsNull())
                return false;
    }
    return true;
}
} // namespace

// Requires each child index to be greater than its parent's, which rules out cycles and lets a
// single forward walk meet every parent before its children.
bool CheckBlendTreeConstant(const BlendTreeConstant& tree, uint32_t clipCount)
{
    const uint32_t nodeCount = tree.nodes.count;
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        if (tree.nodes[i].IsNull())
            return false;
        const BlendTreeNodeConstant& node = *tree.nodes[i];
        // No more children than nodes after it, so that a workspace for the
        // tree's nodes holds any node's child weights.
        if (node.children.count > nodeCount - 1 - i)
            return false;
        for (uint32_t k = 0; k < node.children.count; ++k)
            if (node.children[k] <= i || node.children[k] >= nodeCount)
                return false;
        if (node.clipIndex < -1 || (node.clipIndex >= 0 && uint32_t(node.clipIndex) >= clipCount))
            return false;
        if (!CheckNodeData(node))
            return false;
    }
    return true;
}

// Checks a machine together with everything its states and selectors point to. A machine without
// states passes whatever its default state is, since there is nothing to enter.
bool CheckStateMachineConstant(const StateMachineConstant& machine, uint32_t clipCount)
{
    const uint32_t stateCount = machine.states.count;
    const uint32_t selectorCount = machine.selectors.count;
    if (machine.motionSetCount == 0)
        return false;
    if (stateCount > 0 && machine.defaultState >= stateCount)
        return false;
    if (!CheckTransitions(machine.anyStateTransitions, stateCount, selectorCount))
        return false;
    for (uint32_t i = 0; i < selectorCount; ++i)
    {
        if (machine.selectors[i].IsNull())
            return false;
        const SelectorStateConstant& selector = *machine.selectors[i];
        for (uint32_t k = 0; k < selector.transitions.count; ++k)
        {
            if (selector.transitions[k].IsNull())
                return false;
            if (!CheckDestination(selector.transitions[k]->destination, stateCount, selectorCount))
                return false;
        }
    }
    for (uint32_t i = 0; i < stateCount; ++i)
    {
        if (machine.states[i].IsNull())
            return false;
        const StateConstant& state = *machine.states[i];
        if (!CheckTransitions(state.transitions, stateCount, selectorCount))
            return false;
        // The index list is read by motion set, so it needs exactly one entry per set. An entry of
        // -1 means the state has no tree for that set.
        if (state.blendTreeIndices.count != machine.motionSetCount)
            return false;
        for (uint32_t k = 0; k < state.blendTreeIndices.count; ++k)
        {
            const int32_t index = state.blendTreeIndices[k];
            if (index < -1 || (index >= 0 && uint32_t(index) >= state.blendTrees.count))
                return false;
        }
        for (uint32_t k = 0; k < state.blendTrees.count; ++k)
            if (state.blendTrees[k].IsNull() || !CheckBlendTreeConstant(*state.blendTrees[k], clipCount))
                return false;
    }
    return true;
}
namespace
{
// Id 0 stands for no parameter. A non-null result also guarantees that input.values is set, which
// the callers rely on when they read a value without testing it again.
const ValueConstant* FindParameterEntry(const BlendTreeInput& input, uint32_t id)
{
    if (id == 0 || input.parameters == nullptr || input.values == nullptr)
        return nullptr;
    const int32_t index = FindValueIndex(input.parameters, id);
    return index < 0 ? nullptr : &input.parameters->m_ValueArray[size_t(index)];
}

// Gives null for a set out of range, an index of -1 or a null tree, so callers need only one test.
const BlendTreeConstant* MotionSetTree(const StateConstant& state, uint32_t motionSet)
{
    if (motionSet >= state.blendTreeIndices.count)
        return nullptr;
    const int32_t index = state.blendTreeIndices[motionSet];
    if (index < 0 || uint32_t(index) >= state.blendTrees.count || state.blendTrees[size_t(index)].IsNull())
        return nullptr;
    return state.blendTrees[size_t(index)].Get();
}
} // namespace

// A bool or trigger parameter replaces the state's own flag, even when its value is false. The
// constant counts only if the parameter is absent, of another type or out of range.
bool StateMirror(const StateConstant& state, const BlendTreeInput& input)
{
    const ValueConstant* entry = FindParameterEntry(input, state.mirrorParameterId);
    if (entry != nullptr && (entry->m_Type == kBoolType || entry->m_Type == kTriggerType) &&
        entry->m_Index < input.values->m_BoolCount)
        return bool(input.values->m_BoolValues[entry->m_Index]);
    return state.mirror;
}

float StateCycleOffset(const StateConstant& state, const BlendTreeInput& input)
{
    float offset = state.cycleOffset;
    const ValueConstant* entry = FindParameterEntry(input, state.cycleOffsetParameterId);
    if (entry != nullptr && entry->m_Type == kFloatType && entry->m_Index < input.values->m_FloatCount)
        offset = input.values->m_FloatValues[entry->m_Index];
    // The clamp applies to both sources: a parameter value of 1.3 gives 1, it does not wrap to
    // 0.3.
    return std::clamp(offset, 0.0f, 1.0f);
}

// Combines state and leaf settings into what one clip plays with. The speed keeps the sign of
// state.speed, which UpdateStateTime drops.
StateLeafPlayback LeafPlayback(const StateConstant& state, const BlendTreeLeaf& leaf, bool stateMirror,
                               float cycleOffset)
{
    // Two mirrors cancel out: a mirrored leaf in a mirrored state plays unmirrored.
    const bool mirror = stateMirror != leaf.mirror;
    // Mirrored playback is shifted by half a cycle. With a state offset of 0.2 and a leaf offset
    // of 0.1 a mirrored leaf gets 0.8, an unmirrored one 0.3. The sum is not wrapped and can
    // exceed 1.
    return StateLeafPlayback{leaf.weight,  leaf.clipIndex,
                             leaf.ordinal, state.speed * leaf.timeScale,
                             mirror,       (mirror ? 0.5f : 0.0f) + cycleOffset + leaf.cycleOffset};
}

// Evaluates the state's tree for each motion set and blends the durations. As a side effect
// outputs[m] holds the leaves of set m afterwards; sets without a tree leave their output
// untouched. The result is 0 when no set contributes.
float ComputeStateDuration(const StateConstant& state, const BlendTreeInput& input,
                           const float* motionSetWeights, uint32_t motionSetCount,
                           BlendTreeOutput* const* outputs, BlendTreeWorkspace& workspace,
                           const ClipMotionConstant* const* clips, uint32_t clipCount)
{
    float duration = 0;
    for (uint32_t m = 0; m < motionSetCount; ++m)
    {
        const BlendTreeConstant* tree = MotionSetTree(state, m);
        if (tree == nullptr || outputs[m] == nullptr)
            continue;
        EvaluateBlendTree(*tree, input, *outputs[m], workspace, clips, clipCount);
        float weight = motionSetWeights[m];
        // Later sets cover earlier ones, but only where this state has a tree for them. With
        // weights {1, 0.25} and durations 2 and 4 the result is 2 × 0.75 + 4 × 0.25 = 2.5; if set
        // 1 has no tree it is 2.
        for (uint32_t o = m + 1; o < motionSetCount; ++o)
            if (MotionSetTree(state, o) != nullptr)
                weight *= 1 - motionSetWeights[o];
        duration += outputs[m]->duration * weight;
    }
    return duration;
}
// Works in normalised time, where 1 is one pass through the state. With a weighted duration of 2,
// speeds of 1, an animator speed of 2 and a step of 0.1, h is 2, the duration becomes 1 and the
// time advances by 2 × 0.1 / 2 = 0.1.
StateTimes UpdateStateTime(const StateConstant& state, const BlendTreeInput& input, float weightedDuration,
                           float animatorSpeed, float deltaTime, bool dynamicMode, StateMachineMemory& memory,
                           GotoStateInfo& gotoState, float& previousTime, float& duration,
                           float& speedModifier)
{
    // A state without any length is treated as lasting 1, which keeps the divisions below defined.
    const float d = weightedDuration == 0 ? 1.0f : weightedDuration;
    float g = 1;
    const ValueConstant* entry = FindParameterEntry(input, state.speedParameterId);
    if (entry != nullptr && entry->m_Type == kFloatType && entry->m_Index < input.values->m_FloatCount)
        g = input.values->m_FloatValues[entry->m_Index];
    speedModifier = g;
    // Only the magnitude of the state's speed counts here. A negative speed parameter or animator
    // speed still makes time run backwards.
    const float h = g * std::fabs(state.speed) * animatorSpeed;
    // A stopped state lasts forever, so a fixed time divided by its duration adds 0.
    duration = h == 0 ? std::numeric_limits<float>::infinity() : d / std::fabs(h);
    const float delta = h * deltaTime / d;

    StateTimes times{};
    // A goto request without a target state sets the time of the state being updated. A fixed time
    // of 0.5 in a state of duration 2 adds 0.25. The request and its fixed time are cleared so
    // that the jump happens once.
    if (memory.m_ActiveGotoState && gotoState.stateId == 0)
    {
        times.time = gotoState.normalizedTime + gotoState.fixedTime / duration;
        times.previousTime = times.time - delta;
        memory.m_ActiveGotoState = false;
        gotoState.fixedTime = 0;
    }
    else if (dynamicMode)
    {
        // The start time comes from the memory, where StartGotoTransition put it, and not from
        // previousTime. It is taken as the time reached, with delta only setting the previous time
        // behind it. Clearing fixedTime keeps it from being added again.
        times.time = memory.m_NextStatePreviousTime + gotoState.fixedTime / duration;
        times.previousTime = times.time - delta;
        gotoState.fixedTime = 0;
    }
    else
    {
        times.previousTime = previousTime;
        times.time = previousTime + delta;
    }
    previousTime = times.time;
    return times;
}
// A negative source state means the any-state list. Transitions begun by StartGotoTransition have
// index -1 and so give null here, as does having no transition.
const TransitionConstant* FindActiveTransition(const StateMachineConstant& machine,
                                               const StateMachineMemory& memory)
{
    if (memory.m_TransitionIndex < 0)
        return nullptr;
    const BlobArray<OffsetPtr<TransitionConstant>>* list = &machine.anyStateTransitions;
    if (memory.m_TransitionSourceStateIndex >= 0)
    {
        const uint32_t source = uint32_t(memory.m_TransitionSourceStateIndex);
        if (source >= machine.states.count || machine.states[source].IsNull())
            return nullptr;
        list = &machine.states[source]->transitions;
    }
    const uint32_t index = uint32_t(memory.m_TransitionIndex);
    if (index >= list->count || (*list)[index].IsNull())
        return nullptr;
    return (*list)[index].Get();
}

// Decides how many transition lists are tried and in which pass the active transition's own list
// comes up. The rank must stay in step with the order in PassList: for interruption source 4 the
// next state's list is pass 1 and the current state's pass 2, so an active transition from the
// current state has rank 2. A rank of -1 means its list is not tried.
TransitionPasses PlanTransitionPasses(const StateMachineMemory& memory, const TransitionConstant* active)
{
    constexpr int32_t kNone = -1;
    if (active == nullptr)
        return TransitionPasses{2, 0, kNone};
    const uint32_t source = active->interruptionSource;
    // Pass 0 is the any-state list. Sources 1 and 2 add one state's list, 3 and 4 add both, and 0
    // or an unknown value allows no pass.
    static constexpr uint32_t kPassCounts[5] = {0, 2, 2, 3, 3};
    TransitionPasses passes{source < 5 ? kPassCounts[source] : 0, 0, kNone};
    if (memory.m_TransitionSourceStateIndex == -1)
        passes.sourceKind = 0;
    else if (uint32_t(memory.m_TransitionSourceStateIndex) == memory.m_CurrentStateIndex)
        passes.sourceKind = 1;
    else
        passes.sourceKind = 2;
    if (passes.sourceKind == 0)
        passes.rank = 0;
    else if (passes.sourceKind == 1)
        passes.rank = source == 1 || source == 3 ? 1 : source == 4 ? 2 : kNone;
    else
        passes.rank = source == 2 || source == 4 ? 1 : source == 3 ? 2 : kNone;
    return passes;
}

// Advances the transition's progress, which is complete at 1. A fixed transition duration is in
// seconds, any other is a fraction of the current state's duration. For a step of 0.1, a state of
// duration 2 and a transition duration of 0.25, progress grows by 0.1 / 0.25 = 0.4 when fixed and
// by 0.05 / 0.25 = 0.2 otherwise.
void AdvanceTransitionTime(StateMachineMemory& memory, const TransitionConstant* active, float step,
                           bool lastTestFired, float overshoot)
{
    const bool fixed = memory.m_FixedTransition || (active != nullptr && active->hasFixedDuration);
    const float currentDuration = memory.m_CurrentStateDuration;
    float base = 0;
    // After a transition has just fired the full step does not count, only the overshoot does.
    if (!lastTestFired)
        base = step / (fixed ? 1.0f : (currentDuration == 0 ? 1.0f : currentDuration));
    // The overshoot is a fraction of the state, so a fixed transition needs it in seconds. An
    // infinite duration is replaced by 1, because 0 times infinity would turn the progress into
    // NaN.
    const float scale = fixed ? (std::isinf(currentDuration) ? 1.0f : currentDuration) : 1.0f;
    if (memory.m_TransitionDuration == 0)
        memory.m_TransitionTime += 1;
    else
        memory.m_TransitionTime += (base + overshoot * scale) / memory.m_TransitionDuration;
}

bool CompleteTransition(StateMachineMemory& memory)
{
    if (!memory.m_InTransition || memory.m_TransitionTime < 1)
        return false;
    // The exit fields must be saved before the current state's fields are overwritten below.
    memory.m_ExitStateIndex = memory.m_CurrentStateIndex;
    memory.m_ExitStateDuration = memory.m_CurrentStateDuration;
    memory.m_InTransition = false;
    memory.m_InInterruptedTransition = false;
    memory.m_InDynamicTransition = false;
    // Progress beyond 1 is dropped and not carried into the next transition.
    memory.m_TransitionTime = 0;
    memory.m_TransitionOffset = 0;
    memory.m_TransitionIndex = -1;
    memory.m_TransitionSourceStateIndex = -1;
    memory.m_CurrentStateIndex = memory.m_NextStateIndex;
    memory.m_CurrentStatePreviousTime = memory.m_NextStatePreviousTime;
    memory.m_CurrentStateDuration = memory.m_NextStateDuration;
    memory.m_CurrentStateSpeedModifier = memory.m_NextStateSpeedModifier;
    memory.rebuildPending = true;
    return true;
}

MotionSetWeights CrossFadeWeights(float transitionTime, bool currentHasClips, bool nextHasClips,
                                  float autoWeight)
{
    const float f = std::clamp(transitionTime, 0.0f, 1.0f);
    float next = f;
    if (!currentHasClips && nextHasClips)
    {
        autoWeight = f;
        next = 1;
    }
    else if (!nextHasClips && currentHasClips)
    {
        autoWeight = 1 - f;
        next = 0;
    }
    return MotionSetWeights{1 - next, next, autoWeight};
}
// Searches the states in order for one whose name, path or full path id matches, and the first
// match wins. Without a match the request stays active, and interrupted and nextMessage keep the
// caller's values.
bool StartGotoTransition(const StateMachineConstant& machine, StateMachineMemory& memory,
                         const GotoStateInfo& gotoState, bool& interrupted, uint32_t& nextMessage)
{
    if (!memory.m_ActiveGotoState)
        return false;
    for (uint32_t i = 0; i < machine.states.count; ++i)
    {
        if (machine.states[i].IsNull())
            continue;
        const StateConstant& state = *machine.states[i];
        if (state.nameId != gotoState.stateId && state.pathId != gotoState.stateId &&
            state.fullPathId != gotoState.stateId)
            continue;
        memory.m_ActiveGotoState = false;
        // Must be read before m_InTransition is set, or every goto would look like an
        // interruption.
        interrupted = memory.m_InTransition;
        memory.m_InTransition = true;
        memory.m_InDynamicTransition = true;
        memory.m_NextStateIndex = i;
        // With both indices at -1 FindActiveTransition finds nothing, so the goto is planned like
        // a state without a transition: the any-state list, then the current state's.
        memory.m_TransitionIndex = -1;
        memory.m_TransitionSourceStateIndex = -1;
        memory.m_TransitionDuration = gotoState.transitionDuration;
        memory.m_TransitionOffset = gotoState.normalizedTime;
        memory.m_TransitionStartTime = memory.m_CurrentStatePreviousTime;
        memory.m_TransitionTime = gotoState.transitionTime;
        memory.m_FixedTransition = gotoState.fixedDuration;
        memory.m_NextStatePreviousTime = gotoState.normalizedTime + gotoState.transitionTime;
        nextMessage = 25;
        return true;
    }
    return false;
}

// Maps a pass number to the list it tries. Pass 0 is the any-state list whatever the interruption
// source is.
TransitionListKind PassList(uint32_t pass, const TransitionConstant* active)
{
    if (pass == 0)
        return kAnyStateList;
    if (active == nullptr)
        return kCurrentStateList;
    switch (active->interruptionSource)
    {
    case 2:
        return kNextStateList;
    case 3:
        return pass == 1 ? kCurrentStateList : kNextStateList;
    case 4:
        return pass == 1 ? kNextStateList : kCurrentStateList;
    default:
        return kCurrentStateList;
    }
}

// With ordered interruption only transitions ranking before the active one may replace it. If the
// active one has index 3 in a current-state list of 5 at rank 1, pass 0 considers its whole list,
// pass 1 the first 3 and pass 2 none. Without ordering, or when the active list is not among the
// passes, the whole list counts.
uint32_t ConsideredTransitions(uint32_t pass, const TransitionPasses& passes,
                               const StateMachineMemory& memory, const TransitionConstant* active,
                               uint32_t listCount)
{
    if (!memory.m_InTransition || active == nullptr || !active->orderedInterruption || passes.rank < 0)
        return listCount;
    if (int32_t(pass) > passes.rank)
        return 0;
    // A list of source kind 2 is not cut at the active index and is considered in full.
    if (int32_t(pass) == passes.rank && passes.sourceKind != 2 && memory.m_TransitionIndex >= 0)
        return std::min(listCount, uint32_t(memory.m_TransitionIndex));
    return listCount;
}
} // namespace kinrova
