#pragma once

#include <cstdint>

#include "runtime/animation/kinrova/controller/StateMachineEvaluation.h"

// An animator controller as the runtime reads it: its layers, the state
// machines they run and its parameters; the per-animator memory (what a
// recording keeps) and input; and the weights the layers take each frame.
namespace kinrova
{
struct LayerConstant
{
    uint32_t stateMachineIndex;
    uint32_t motionSetIndex; // 0: the layer owning the state machine, above: a synchronised layer
    uint32_t blendingMode;   // 1 additive, else override
    float defaultWeight;
    bool synchronisedTiming; // a synchronised layer's weight takes part in the shared durations
    bool ikPass = false;     // the animator runs an IK pass for the layer
};

struct ControllerConstant
{
    BlobArray<OffsetPtr<LayerConstant>> layers;
    BlobArray<OffsetPtr<StateMachineConstant>> stateMachines;
    OffsetPtr<ValueArrayConstant> parameters;
    OffsetPtr<ValueArray> defaultValues;
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount;
    StateMachineMemory** m_StateMachineMemory;
    uint32_t m_LayerCount;
    float* m_LayerWeights;
    ValueArray* m_Values;
    uint32_t m_FirstEval; // 0 created, 1 the first frame with time passing, 2 after
    bool m_InPlayback;

    // What a recorded frame keeps of the controller, as one block.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Scalar(m_StateMachineCount, "m_StateMachineCount");
        transfer.ArrayOf(m_StateMachineMemory, m_StateMachineCount, "m_StateMachineMemory");
        transfer.Scalar(m_LayerCount, "m_LayerCount");
        transfer.ArrayOf(m_LayerWeights, m_LayerCount, "m_LayerWeights");
        transfer.Pointer(m_Values, "m_Values");
        transfer.Scalar(m_FirstEval, "m_FirstEval");
        transfer.Scalar(m_InPlayback, "m_InPlayback");
    }
};

struct ControllerInput
{
    float speed;
    uint64_t reserved[2];
    uint32_t layerCount;
    GotoStateInfo* gotoStates; // one per layer
};

// Null when an allocation fails (nothing is left behind).
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);
ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& allocator);
void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator);

// Per-frame scratch: per state machine a blend tree workspace and output
// sized for its largest tree, one trigger-reset byte per bool value, the
// motion-set weights (sized for the largest motion set count) and the OR of
// the state machines' output flags; per state machine too its output, whose
// state nodes live as long as the workspace.
struct ControllerWorkspace
{
    uint32_t stateMachineCount;
    BlendTreeWorkspace** treeWorkspaces;
    BlendTreeOutput** treeOutputs;
    StateMachineOutput** outputs;
    uint32_t triggerResetCount;
    uint8_t* triggerReset;
    uint32_t motionSetWeightCount;
    float* motionSetWeights;
    bool outputFlag;
};
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant,
                                               memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);
// A frame starts with no trigger consumed and no output flag.
void BeginControllerFrame(ControllerWorkspace& workspace);

// The weight of each motion set of state machine stateMachine (weights has
// the machine's motion set count): 1 for the owning layer, a synchronised
// layer's weight when it has synchronised timing, else 0. gotoLayer becomes
// the owning layer (-1 when none).
void StateMachineMotionSetWeights(const ControllerConstant& constant, const ControllerMemory& memory,
                                  uint32_t stateMachine, float* weights, uint32_t weightCount,
                                  int32_t& gotoLayer);
// A layer's weight on the layer mixer: 1 for layer 0, else its motion set's
// automatic weight in its state machine times its own weight.
float ControllerLayerWeight(const ControllerConstant& constant, const ControllerMemory& memory,
                            uint32_t layer);

// What one frame of a controller reads besides its records.
struct ControllerFrame
{
    float deltaTime;
    const ClipMotionConstant* const* clips; // the controller's clip list
    uint32_t clipCount;
    StateMachineBehaviourSender* sender; // null: states advance, no transition is tested
    memory::Allocator* allocator;        // for the state nodes
};
// Runs every state machine in order with its motion-set weights and its
// layer's goto record, then resets the triggers that fired transitions read.
// False when the behaviour sender stopped the frame (the triggers are then
// left as they are).
bool EvaluateController(const ControllerConstant& constant, ControllerInput& input, ControllerMemory& memory,
                        ControllerWorkspace& workspace, const ControllerFrame& frame);
} // namespace kinrova
