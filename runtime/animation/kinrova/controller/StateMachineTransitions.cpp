/*
 * Decides whether a transition fires and writes the cross-fade it starts into the state machine's
 * memory and the goto record. CheckTransitionList walks one list: a transition must pass its exit
 * time and then its conditions, and the first that does is followed through any selectors to a
 * state by ResolveDestination. Triggers are consumed in two steps: a taken transition marks them
 * in triggerReset, while the values stay set until ResetConsumedTriggers runs. Tests made in
 * between therefore still see the trigger as true, so the reset has to come after the last of
 * them.
 */
#include "runtime/animation/kinrova/controller/StateMachineTransitions.h"

#include <algorithm>
#include <cmath>

#include "runtime/animation/kinrova/memory/BlobAllocation.h"

namespace kinrova
{
namespace
{
// Same value as kEnterStateMessage in StateMachineEvaluation.h.
constexpr uint32_t kEnterNextState = 25;
constexpr uint32_t kStateMachineEnter = 32;
constexpr uint32_t kStateMachineExit = 64;

// Marks the triggers that true-conditions read, for the controller to reset.
void ConsumeTriggers(const BlobArray<OffsetPtr<ConditionConstant>>& conditions,
                     const TransitionParameters& parameters)
{
    if (parameters.triggerReset == nullptr || parameters.constant == nullptr)
        return;
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
    {
        // A trigger read by kConditionIfNot was false when the condition held, so there is nothing
        // to reset.
        if (condition->mode != kConditionIf)
            continue;
        const int32_t index = FindValueIndex(parameters.constant, condition->parameterId);
        // m_Index counts within the bool values, not within all entries, so the mark lands in the
        // slot ResetConsumedTriggers reads. The index is not checked here: callers come after
        // ConditionsHold, which has already failed a kConditionIf whose index is past the bool
        // count.
        if (index >= 0 && parameters.constant->m_ValueArray[size_t(index)].m_Type == kTriggerType)
            parameters.triggerReset[parameters.constant->m_ValueArray[size_t(index)].m_Index] = 1;
    }
}
} // namespace

// Returns null if either allocation fails. With no motion sets the weight array is not allocated,
// which DestroyStateMachineMemory allows for.
StateMachineMemory* CreateStateMachineMemory(uint32_t motionSetCount, uint32_t defaultState,
                                             memory::Allocator& allocator)
{
    StateMachineMemory* memory = memory::NewRecord<StateMachineMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    if (motionSetCount != 0)
    {
        memory->m_MotionSetAutoWeightArray = allocator.AllocateArray<float>(motionSetCount, alignof(float));
        if (memory->m_MotionSetAutoWeightArray == nullptr)
        {
            // The record is released too, so a failed call leaves nothing allocated.
            allocator.Deallocate(memory);
            return nullptr;
        }
        for (uint32_t i = 0; i < motionSetCount; ++i)
            memory->m_MotionSetAutoWeightArray[i] = 0;
    }
    memory->m_MotionSetCount = motionSetCount;
    memory->m_CurrentStateIndex = defaultState;
    memory->m_TransitionIndex = -1;
    // The any-state list also has source -1, so this field alone does not tell an idle machine
    // from an any-state transition; m_InTransition does.
    memory->m_TransitionSourceStateIndex = -1;
    memory->m_TransitionType = 1;
    return memory;
}

void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    if (memory->m_MotionSetAutoWeightArray != nullptr)
        allocator.Deallocate(memory->m_MotionSetAutoWeightArray);
    allocator.Deallocate(memory);
}

// A missing parameter or one of the wrong type fails the condition, the negated modes included:
// kConditionIfNot on an unknown id and kConditionNotEqual on a float both give false.
bool EvaluateCondition(const ConditionConstant& condition, const TransitionParameters& parameters)
{
    if (parameters.constant == nullptr || parameters.values == nullptr)
        return false;
    const int32_t index = FindValueIndex(parameters.constant, condition.parameterId);
    if (index < 0)
        return false;
    const ValueConstant& entry = parameters.constant->m_ValueArray[size_t(index)];
    const ValueArray& values = *parameters.values;
    const bool boolLike = entry.m_Type == kBoolType || entry.m_Type == kTriggerType;
    const bool isInt = entry.m_Type == kIntType;
    const bool isFloat = entry.m_Type == kFloatType;
    // The entry comes from the constant and the value from a separate array, so the index is
    // checked against that array's own count for the type.
    if (boolLike && entry.m_Index >= values.m_BoolCount)
        return false;
    if (isInt && entry.m_Index >= values.m_IntCount)
        return false;
    if (isFloat && entry.m_Index >= values.m_FloatCount)
        return false;
    switch (condition.mode)
    {
    case kConditionIf:
        return boolLike && values.m_BoolValues[entry.m_Index];
    case kConditionIfNot:
        return boolLike && !values.m_BoolValues[entry.m_Index];
    case kConditionGreater:
    case kConditionLess:
    {
        if (!isInt && !isFloat)
            return false;
        const float value =
            isInt ? float(values.m_IntValues[entry.m_Index]) : values.m_FloatValues[entry.m_Index];
        return condition.mode == kConditionGreater ? value > condition.threshold
                                                   : value < condition.threshold;
    }
    case kConditionEquals:
    case kConditionNotEqual:
    {
        if (!isInt)
            return false;
        // The threshold is a float, so the int is converted for the comparison; that is exact up
        // to a magnitude of 16777216.
        const bool equal = float(values.m_IntValues[entry.m_Index]) == condition.threshold;
        return condition.mode == kConditionEquals ? equal : !equal;
    }
    default:
        return false;
    }
}

bool ConditionsHold(const BlobArray<OffsetPtr<ConditionConstant>>& conditions,
                    const TransitionParameters& parameters)
{
    for (const OffsetPtr<ConditionConstant>& condition : conditions)
        if (!EvaluateCondition(*condition, parameters))
            return false;
    return true;
}

// The interval leaves out previous and includes current, so an exit time that falls exactly on a
// frame border fires in one of the two frames, not in both.
bool TestExitTime(float exitTime, float previous, float current, float& overshoot)
{
    if (exitTime <= 1)
    {
        // Exit times up to 1 are met in every loop, so just the fractions count. From 1.9 to 2.1,
        // p is 0.9 and q is 0.1: the step wrapped and is tested as -0.1 to 0.1 and as 0.9 to 1.1.
        // Exit time 0.05 fires in the first with overshoot 0.05, 0.95 in the second with overshoot
        // 0.15.
        const float p = previous - std::trunc(previous);
        const float q = current - std::trunc(current);
        const bool wrapped = p > q;
        const float pWrapped = wrapped ? p - 1 : p;
        const float qWrapped = wrapped ? q + 1 : q;
        if (pWrapped < exitTime && exitTime <= q)
        {
            overshoot = q - exitTime;
            return true;
        }
        if (p < exitTime && exitTime <= qWrapped)
        {
            overshoot = qWrapped - exitTime;
            return true;
        }
        return false;
    }
    // Above 1 the loops count: exit time 2.5 is crossed between 2.4 and 2.6, but not between 3.4
    // and 3.6.
    if (previous < exitTime && exitTime <= current)
    {
        overshoot = current - exitTime;
        return true;
    }
    return false;
}

uint32_t ResolveDestination(const BlobArray<OffsetPtr<SelectorStateConstant>>& selectors,
                            uint32_t destination, const TransitionParameters& parameters,
                            StateMachineMemory& memory, StateMachineBehaviourSender* sender)
{
    // -1 is tested before the selector range it also lies in, and a loop
    // of selectors ends after as many hops as there are selectors.
    for (uint32_t hops = 0; destination != kNoDestination && destination >= kSelectorDestination; ++hops)
    {
        // Two selectors that lead to each other end here at the third pass, when hops is 2.
        if (hops >= selectors.count || (sender != nullptr && !sender->ShouldContinue()))
            return 0;
        const uint32_t index = destination - kSelectorDestination;
        if (index >= selectors.count)
            return 0;
        const SelectorStateConstant& selector = *selectors[index];
        // Added to the 1 that CheckTransitionList stores beforehand: a path through an exit and
        // then an entry ends as 1 | 4 | 2 = 7.
        memory.m_TransitionType |= selector.isEntry ? 2u : 4u;
        if (sender != nullptr && sender->HasBehaviours())
            sender->SendStateMachineMessage(selector.isEntry ? kStateMachineEnter : kStateMachineExit,
                                            selector.fullPathId);
        uint32_t next = kNoDestination;
        bool found = false;
        for (const OffsetPtr<SelectorTransitionConstant>& transition : selector.transitions)
        {
            if (ConditionsHold(transition->conditions, parameters))
            {
                // Selector transitions that were tested and passed over keep their triggers.
                ConsumeTriggers(transition->conditions, parameters);
                next = transition->destination;
                found = true;
                break;
            }
        }
        if (!found)
            return 0;
        destination = next;
    }
    return destination == kNoDestination ? 0 : destination;
}

TransitionListResult CheckTransitionList(const TransitionCheck& check,
                                         const BlobArray<OffsetPtr<SelectorStateConstant>>& selectors,
                                         const TransitionParameters& parameters, StateMachineMemory& memory,
                                         GotoStateInfo& gotoState, uint32_t& nextMessage,
                                         StateMachineBehaviourSender* sender)
{
    TransitionListResult result;
    const uint32_t count = std::min(check.considered, check.list->count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const TransitionConstant& transition = *(*check.list)[i];
        float overshoot = 0;
        if (transition.hasExitTime &&
            !TestExitTime(transition.exitTime, check.previousTime, check.currentTime, overshoot))
            continue;
        // With neither an exit time nor conditions a transition would fire at once, so it is
        // skipped.
        if (!transition.hasExitTime && transition.conditions.count == 0)
            continue;
        if (!ConditionsHold(transition.conditions, parameters))
            continue;
        // This compares the destination as listed, before selectors are followed, and does not
        // apply while a cross-fade is running.
        if (transition.destination == memory.m_CurrentStateIndex && !transition.canTransitionToSelf &&
            !memory.m_InTransition)
            continue;
        ConsumeTriggers(transition.conditions, parameters);

        // Has to be read before m_InTransition is set, or each transition would count as an
        // interruption.
        memory.m_InInterruptedTransition = memory.m_InTransition;
        memory.m_InTransition = true;
        // Set before ResolveDestination, which ORs the selector bits into it.
        memory.m_TransitionType = 1;
        memory.m_NextStateIndex =
            ResolveDestination(selectors, transition.destination, parameters, memory, sender);
        // A behaviour told of a selector may have asked to stop. The goto record and nextMessage
        // are then left as they were, and fired stays false.
        if (sender != nullptr && !sender->ShouldContinue())
        {
            result.stopped = true;
            return result;
        }
        memory.m_TransitionIndex = int32_t(i);
        memory.m_TransitionSourceStateIndex = check.source;
        memory.m_TransitionDuration = transition.duration;
        memory.m_TransitionOffset = transition.offset;
        memory.m_TransitionTime = 0;
        memory.m_TransitionStartTime = transition.hasExitTime ? transition.exitTime : check.currentTime;
        memory.m_ActiveGotoState = true;
        memory.m_FixedTransition = transition.hasFixedDuration;
        gotoState.stateId = 0;
        gotoState.normalizedTime = transition.offset;
        // Overshoot is in loops, so the duration converts it: 0.15 of a state lasting 2 gives 0.3.
        // An infinite duration is handled apart because 0 times infinity is not a number.
        gotoState.fixedTime =
            std::isinf(memory.m_CurrentStateDuration) ? 0.0f : overshoot * memory.m_CurrentStateDuration;
        nextMessage = kEnterNextState;
        result.fired = true;
        result.overshoot = overshoot;
        return result;
    }
    return result;
}
// triggerReset needs m_BoolCount bytes. The marks themselves are not cleared here.
void ResetConsumedTriggers(ValueArray& values, const uint8_t* triggerReset)
{
    if (triggerReset == nullptr)
        return;
    for (uint32_t i = 0; i < values.m_BoolCount; ++i)
        if (triggerReset[i] != 0)
            values.m_BoolValues[i] = false;
}
} // namespace kinrova
