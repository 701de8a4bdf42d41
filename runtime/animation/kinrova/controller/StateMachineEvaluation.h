#pragma once

#include <cstdint>

#include "runtime/animation/kinrova/controller/StateMachineConstant.h"

// One frame of a state machine: the state times, the transition passes in
// their order, the cross-fade and the small graph of state nodes that the
// animation playables read. The graph is plain records here, so the runtime
// stays below the playables: each synchronised layer has a two-input mixer
// whose input 0 is the current state's node and input 1 the next state's,
// and each state node has one clip input per clip-carrying leaf of the
// state's tree for that layer.
namespace kinrova
{
constexpr uint32_t kNoStateMessage = 128;
constexpr uint32_t kEnterStateMessage = 25;  // enter, move, IK
constexpr uint32_t kExitStateMessage = 26;   // exit, move, IK
constexpr uint32_t kUpdateStateMessage = 28; // update, move, IK

struct StateClipInput
{
    const ClipMotionConstant* clip; // null: a clip node without clip
    int32_t clipIndex;              // in the controller's clip list, -1 none
    float weight;
    uint32_t message;
    float time;         // seconds into the clip
    float previousTime; // where this frame's step started, in seconds
    float normalizedTime;
    float stateDuration;
    float stateSpeed;
    float speedModifier;
    float speed;
    bool mirror;
    float cycleOffset;
    uint32_t stateIds[4];
    uint32_t firstEval;
    bool resetWhenEmpty;
    bool handedOn;
};

struct StateNode
{
    uint32_t clipCount;
    StateClipInput* clips;
    // Holds the pose that reached it: in place of an interrupted current
    // state, or below a state without clips that does not reset.
    bool holdsPose;
};

struct MotionSetMixer
{
    uint32_t inputCount;
    StateNode* inputs[2]; // current, next; null: no node connected
    float weights[2];
};

struct StateMachineOutput
{
    bool outputFlag;
    uint32_t currentMessage;
    uint32_t nextMessage;
    uint32_t motionSetCount;
    MotionSetMixer* mixers;
    bool interrupted;
};

StateMachineOutput* CreateStateMachineOutput(uint32_t motionSetCount, memory::Allocator& allocator);
// Releases the state nodes still connected too.
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);

struct StateMachineWorkspace
{
    BlendTreeWorkspace* tree;
    BlendTreeOutput* treeOutput;
    const ValueArrayConstant* parameters;
    uint8_t* triggerReset;
};

struct StateMachineInput
{
    float deltaTime;
    float speed; // the animator's
    ValueArray* values;
    const float* motionSetWeights; // one per motion set
    GotoStateInfo* gotoState;
    uint32_t firstEval;
    StateMachineBehaviourSender* sender; // null: no transition is tested
    const ClipMotionConstant* const* clips;
    uint32_t clipCount;
    memory::Allocator* allocator; // for the state nodes
};

enum StateSide : uint32_t
{
    kCurrentSide = 0,
    kNextSide = 1,
};

// Hands the message to every clip input of the chosen state's nodes that has
// weight (the others get no message), up to the first motion set without
// that node.
void MessageToStateClips(uint32_t message, StateMachineOutput& output, StateSide side);
// Always true for the current side of an interrupted cross-fade (its pose is
// held); else whether the state's node there has a clip input with weight.
bool HasWeightedClips(const StateMachineOutput& output, const StateMachineMemory& memory, uint32_t motionSet,
                      StateSide side);

// A state node the allocator refuses stays unconnected: its clips go
// unplayed while the times and the cross-fade run on.
void EvaluateStateMachine(const StateMachineConstant& machine, const StateMachineInput& input,
                          StateMachineOutput& output, StateMachineMemory& memory,
                          StateMachineWorkspace& workspace);
} // namespace kinrova
