#pragma once

#include <cstdint>

#include "runtime/animation/kinrova/controller/BlendTree.h"
#include "runtime/animation/kinrova/controller/StateMachineTransitions.h"

// A controller layer's state machine as a whole: its states, each with its
// transitions and its blend tree per synchronised layer, and the checks that
// prove a constant built by code safe to evaluate.
namespace kinrova
{
struct StateConstant
{
    BlobArray<OffsetPtr<TransitionConstant>> transitions; // in priority order
    BlobArray<int32_t> blendTreeIndices;                  // per motion set; -1: no motion there
    BlobArray<OffsetPtr<BlendTreeConstant>> blendTrees;
    uint32_t nameId;
    uint32_t pathId;
    uint32_t fullPathId;
    uint32_t tagId;
    uint32_t speedParameterId;       // 0: none
    uint32_t mirrorParameterId;      // 0: none
    uint32_t cycleOffsetParameterId; // 0: none
    float speed;
    float cycleOffset;
    bool output;
    bool resetWhenEmpty;
    bool clipNodeFlag;
    bool mirror;
};

struct StateMachineConstant
{
    BlobArray<OffsetPtr<StateConstant>> states;
    BlobArray<OffsetPtr<TransitionConstant>> anyStateTransitions;
    BlobArray<OffsetPtr<SelectorStateConstant>> selectors;
    uint32_t defaultState;
    uint32_t motionSetCount; // at least 1
};

// Every child index past its parent and inside the tree (no more children
// than nodes after the parent), every clip index -1 or below clipCount,
// every node's weight data as long as its children.
bool CheckBlendTreeConstant(const BlendTreeConstant& tree, uint32_t clipCount);
// Every state, destination (a state, 30000 + a selector, or -1), default
// state and blend tree index in range, and every blend tree sound.
bool CheckStateMachineConstant(const StateMachineConstant& machine, uint32_t clipCount);

// How a state plays one leaf of its blend tree.
struct StateLeafPlayback
{
    float weight;
    int32_t clipIndex;
    uint32_t ordinal;
    float speed;       // the state's speed times the leaf's time scale
    bool mirror;       // the state's mirror, flipped by the leaf's
    float cycleOffset; // half a cycle more when mirrored
};

// The state's mirror: its mirror parameter's bool when it names one the
// controller holds, else its own flag.
bool StateMirror(const StateConstant& state, const BlendTreeInput& input);
// The state's cycle offset (its parameter's float, else its own), in [0, 1].
float StateCycleOffset(const StateConstant& state, const BlendTreeInput& input);
StateLeafPlayback LeafPlayback(const StateConstant& state, const BlendTreeLeaf& leaf, bool stateMirror,
                               float cycleOffset);
// Evaluates the state's tree of every motion set into outputs[m] (a null
// output or a motion set without a tree is skipped) and returns the state's
// duration: each tree's duration weighted by its motion set's weight and by
// what every later motion set with a tree leaves over.
float ComputeStateDuration(const StateConstant& state, const BlendTreeInput& input,
                           const float* motionSetWeights, uint32_t motionSetCount,
                           BlendTreeOutput* const* outputs, BlendTreeWorkspace& workspace,
                           const ClipMotionConstant* const* clips, uint32_t clipCount);

// One state's times for this evaluation: its normalized time now and the
// time its clips step from.
struct StateTimes
{
    float time;
    float previousTime;
};
// Advances a state (the current or the next one) by deltaTime at the
// animator's speed: previousTime, duration and speedModifier are the state's
// fields in the memory and are updated in place (the speed modifier from the
// speed parameter, else 1; the duration in seconds, infinite at speed 0). A
// pending goto to the current state (id 0) restarts it at the goto's time;
// dynamic mode places it at the next state's time. weightedDuration is the
// state's blend duration (0 read as 1).
StateTimes UpdateStateTime(const StateConstant& state, const BlendTreeInput& input, float weightedDuration,
                           float animatorSpeed, float deltaTime, bool dynamicMode, StateMachineMemory& memory,
                           GotoStateInfo& gotoState, float& previousTime, float& duration,
                           float& speedModifier);

// The cross-fade in progress: transition m_TransitionIndex of the any-state
// list (source -1) or of its source state's list; null when there is none.
const TransitionConstant* FindActiveTransition(const StateMachineConstant& machine,
                                               const StateMachineMemory& memory);

// How many transition lists an evaluation tests, whose the active transition
// is (0 any-state, 1 the current state, 2 the next state) and the pass of its
// own list (-1: no restriction).
struct TransitionPasses
{
    uint32_t count;
    uint32_t sourceKind;
    int32_t rank;
};
TransitionPasses PlanTransitionPasses(const StateMachineMemory& memory, const TransitionConstant* active);

// Moves the cross-fade on by step (delta time times animator speed) in the
// current state's normalized time, or in seconds for a fixed-duration one,
// plus the exit-time overshoot of a transition that fired in this step; a
// transition of duration 0 completes at once.
void AdvanceTransitionTime(StateMachineMemory& memory, const TransitionConstant* active, float step,
                           bool lastTestFired, float overshoot);

// Once the cross-fade has run its length: the current state is left for the
// next one, which a rebuild moves into the first input. True when it did.
bool CompleteTransition(StateMachineMemory& memory);

// One synchronised layer's weights during a cross-fade: the mixer's two
// inputs and, where only one state has clips there, the layer's own weight.
struct MotionSetWeights
{
    float current;
    float next;
    float autoWeight;
};
MotionSetWeights CrossFadeWeights(float transitionTime, bool currentHasClips, bool nextHasClips,
                                  float autoWeight);

// A pending goto naming a state by any of its first three identifiers (the
// first such state wins) starts a dynamic cross-fade to it; interrupted
// tells whether a cross-fade was already running. False, with the goto
// still pending, when no state matches.
bool StartGotoTransition(const StateMachineConstant& machine, StateMachineMemory& memory,
                         const GotoStateInfo& gotoState, bool& interrupted, uint32_t& nextMessage);

enum TransitionListKind : uint32_t
{
    kAnyStateList = 0,
    kCurrentStateList = 1,
    kNextStateList = 2,
};
// The list a pass tests: the any-state list first, then the current state's
// without an active transition, else as its interruption source orders.
TransitionListKind PassList(uint32_t pass, const TransitionConstant* active);
// How many of a list's transitions (from the first) a pass considers: all,
// unless an ordered interruption of the running cross-fade limits it.
uint32_t ConsideredTransitions(uint32_t pass, const TransitionPasses& passes,
                               const StateMachineMemory& memory, const TransitionConstant* active,
                               uint32_t listCount);
} // namespace kinrova
