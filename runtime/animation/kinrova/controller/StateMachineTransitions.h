#pragma once

#include <cstdint>

#include "runtime/animation/kinrova/memory/Allocator.h"
#include "runtime/animation/kinrova/memory/BlobArray.h"
#include "runtime/animation/kinrova/values/ValueArray.h"

// A controller layer's state machine: its constant records, its memory, and
// the tests that decide when a transition fires and where it leads.
namespace kinrova
{
enum ConditionMode : uint32_t
{
    kConditionIf = 1,
    kConditionIfNot = 2,
    kConditionGreater = 3,
    kConditionLess = 4,
    kConditionEquals = 6,
    kConditionNotEqual = 7,
};

struct ConditionConstant
{
    uint32_t mode;
    uint32_t parameterId;
    float threshold;
};

// Destinations of this value and above are selectors (entry and exit points).
constexpr uint32_t kSelectorDestination = 30000;
constexpr uint32_t kNoDestination = 0xFFFFFFFFu;

struct TransitionConstant
{
    BlobArray<OffsetPtr<ConditionConstant>> conditions;
    uint32_t destination;
    uint32_t unread[3];
    float duration;
    float offset;
    float exitTime;
    bool hasExitTime;
    bool hasFixedDuration;
    uint32_t interruptionSource;
    bool orderedInterruption;
    bool canTransitionToSelf;
};

struct SelectorTransitionConstant
{
    uint32_t destination;
    BlobArray<OffsetPtr<ConditionConstant>> conditions;
};

struct SelectorStateConstant
{
    BlobArray<OffsetPtr<SelectorTransitionConstant>> transitions;
    uint32_t fullPathId;
    bool isEntry;
};

struct StateMachineMemory
{
    uint32_t m_MotionSetCount;
    float* m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex;
    uint32_t m_NextStateIndex;
    uint32_t m_ExitStateIndex;
    int32_t m_TransitionIndex;
    int32_t m_TransitionSourceStateIndex;
    uint32_t m_TransitionType; // 1 ordinary, 2 passed an entry, 4 passed an exit
    float m_CurrentStatePreviousTime;
    float m_NextStatePreviousTime;
    float m_CurrentStateDuration;
    float m_NextStateDuration;
    float m_ExitStateDuration;
    float m_CurrentStateSpeedModifier;
    float m_NextStateSpeedModifier;
    float m_ExitStateSpeedModifier;
    float m_TransitionStartTime;
    float m_TransitionTime;
    float m_TransitionDuration;
    float m_TransitionOffset;
    bool m_InInterruptedTransition;
    bool m_InTransition;
    bool m_InDynamicTransition;
    bool m_ActiveGotoState;
    bool m_FixedTransition;
    bool rebuildPending; // not recorded

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Scalar(m_MotionSetCount, "m_MotionSetCount");
        transfer.ArrayOf(m_MotionSetAutoWeightArray, m_MotionSetCount, "m_MotionSetAutoWeightArray");
        transfer.Scalar(m_CurrentStateIndex, "m_CurrentStateIndex");
        transfer.Scalar(m_NextStateIndex, "m_NextStateIndex");
        transfer.Scalar(m_ExitStateIndex, "m_ExitStateIndex");
        transfer.Scalar(m_TransitionIndex, "m_TransitionIndex");
        transfer.Scalar(m_TransitionSourceStateIndex, "m_TransitionSourceStateIndex");
        transfer.Scalar(m_TransitionType, "m_TransitionType");
        transfer.Scalar(m_CurrentStatePreviousTime, "m_CurrentStatePreviousTime");
        transfer.Scalar(m_NextStatePreviousTime, "m_NextStatePreviousTime");
        transfer.Scalar(m_CurrentStateDuration, "m_CurrentStateDuration");
        transfer.Scalar(m_NextStateDuration, "m_NextStateDuration");
        transfer.Scalar(m_ExitStateDuration, "m_ExitStateDuration");
        transfer.Scalar(m_CurrentStateSpeedModifier, "m_CurrentStateSpeedModifier");
        transfer.Scalar(m_NextStateSpeedModifier, "m_NextStateSpeedModifier");
        transfer.Scalar(m_ExitStateSpeedModifier, "m_ExitStateSpeedModifier");
        transfer.Scalar(m_TransitionStartTime, "m_TransitionStartTime");
        transfer.Scalar(m_TransitionTime, "m_TransitionTime");
        transfer.Scalar(m_TransitionDuration, "m_TransitionDuration");
        transfer.Scalar(m_TransitionOffset, "m_TransitionOffset");
        transfer.Scalar(m_InInterruptedTransition, "m_InInterruptedTransition");
        transfer.Scalar(m_InTransition, "m_InTransition");
        transfer.Scalar(m_InDynamicTransition, "m_InDynamicTransition");
        transfer.Scalar(m_ActiveGotoState, "m_ActiveGotoState");
        transfer.Scalar(m_FixedTransition, "m_FixedTransition");
    }
};

struct GotoStateInfo
{
    uint32_t stateId;
    float normalizedTime;
    float transitionDuration;
    float transitionTime;
    float fixedTime;
    bool fixedDuration;
};

StateMachineMemory* CreateStateMachineMemory(uint32_t motionSetCount, uint32_t defaultState,
                                             memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);

// Where state behaviours hear of the state machine; the evaluation asks
// after every message whether to go on.
class StateMachineBehaviourSender
{
public:
    virtual ~StateMachineBehaviourSender() = default;
    virtual bool ShouldContinue() = 0;
    virtual bool HasBehaviours() = 0;
    // OnStateMachineEnter (32) or OnStateMachineExit (64) with a selector's path.
    virtual void SendStateMachineMessage(uint32_t message, uint32_t fullPathId) = 0;
    // The layer whose state machine is evaluated next (-1: none owns it).
    virtual void BeginLayer(int32_t layer) { (void)layer; }
};

// What a transition test reads and marks: the parameters, and one reset
// byte per parameter entry for the triggers it consumes.
struct TransitionParameters
{
    const ValueArrayConstant* constant;
    const ValueArray* values;
    uint8_t* triggerReset; // one byte per bool value (triggers are bools), or null
};

bool EvaluateCondition(const ConditionConstant& condition, const TransitionParameters& parameters);
// All conditions hold (none: true); consumes nothing.
bool ConditionsHold(const BlobArray<OffsetPtr<ConditionConstant>>& conditions,
                    const TransitionParameters& parameters);

// Whether normalised time crossed the exit time between previous and
// current (wrapping once for exit times up to 1), and by how much.
bool TestExitTime(float exitTime, float previous, float current, float& overshoot);

// The state a destination leads to through the selectors it names: each
// selector passed ORs 2 (entry) or 4 (exit) into the memory's transition
// type and is announced; its first transition whose conditions hold (its
// triggers consumed) leads on. No transition, no destination, a selector
// index out of range, more hops than there are selectors, or a sender that
// stops gives state 0.
uint32_t ResolveDestination(const BlobArray<OffsetPtr<SelectorStateConstant>>& selectors,
                            uint32_t destination, const TransitionParameters& parameters,
                            StateMachineMemory& memory, StateMachineBehaviourSender* sender);

struct TransitionListResult
{
    bool fired = false;
    bool stopped = false; // the sender asked to stop
    float overshoot = 0;
};

// The goto request a fired transition leaves for the destination state.
struct TransitionCheck
{
    const BlobArray<OffsetPtr<TransitionConstant>>* list;
    uint32_t considered; // transitions considered, from the first
    int32_t source;      // the list's state, -1 for the any-state list
    float previousTime;
    float currentTime;
};

// Tests the list in order; the first that fires sets up the cross-fade in
// memory and the goto record. next message becomes 25 on firing.
TransitionListResult CheckTransitionList(const TransitionCheck& check,
                                         const BlobArray<OffsetPtr<SelectorStateConstant>>& selectors,
                                         const TransitionParameters& parameters, StateMachineMemory& memory,
                                         GotoStateInfo& gotoState, uint32_t& nextMessage,
                                         StateMachineBehaviourSender* sender);

// After the state machines ran: every trigger a fired transition read is
// false again (triggerReset in bool-value order; null resets nothing).
void ResetConsumedTriggers(ValueArray& values, const uint8_t* triggerReset);
} // namespace kinrova
