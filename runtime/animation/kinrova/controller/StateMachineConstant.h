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
} // namespace kinrova
