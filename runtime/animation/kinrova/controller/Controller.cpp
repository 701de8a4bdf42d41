/*
 * Allocates a controller's memory, input and workspace from its constants, and runs one frame over
 * them. The three records are separate: memory and input carry state from frame to frame, while
 * the workspace is mostly scratch that each frame overwrites. A frame first clears the trigger
 * marks, then for each state machine derives motion-set weights from the layers and evaluates the
 * machine, and last resets the consumed triggers. The creation functions share one failure
 * pattern: they hand the half-built record to its own destroy function, so the counts stored in a
 * record must agree with what that function may walk.
 */
#include "runtime/animation/kinrova/controller/Controller.h"

#include <algorithm>

#include "runtime/animation/kinrova/memory/BlobAllocation.h"

namespace kinrova
{
// Works in stages that can each fail, with DestroyControllerMemory as the common way back. It
// relies on the record starting out cleared, because a failure in an early stage leaves later
// fields such as m_Values unset here.
ControllerMemory* CreateControllerMemory(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerMemory* memory = memory::NewRecord<ControllerMemory>(allocator);
    if (memory == nullptr)
        return nullptr;
    const uint32_t machineCount = constant.stateMachines.count;
    const uint32_t layerCount = constant.layers.count;
    memory->m_StateMachineMemory = allocator.AllocateArray<StateMachineMemory*>(machineCount);
    memory->m_LayerWeights = allocator.AllocateArray<float>(layerCount);
    // A null array counts as a failure only when elements were asked for, so a controller without
    // layers or state machines is still created.
    if ((machineCount > 0 && memory->m_StateMachineMemory == nullptr) ||
        (layerCount > 0 && memory->m_LayerWeights == nullptr))
    {
        DestroyControllerMemory(memory, allocator);
        return nullptr;
    }
    for (uint32_t i = 0; i < machineCount; ++i)
    {
        const StateMachineConstant& machine = *constant.stateMachines[i];
        StateMachineMemory* machineMemory =
            CreateStateMachineMemory(machine.motionSetCount, machine.defaultState, allocator);
        if (machineMemory == nullptr)
        {
            DestroyControllerMemory(memory, allocator);
            return nullptr;
        }
        memory->m_StateMachineMemory[i] = machineMemory;
        // The count grows with each stored machine, so a failure at machine 2 leaves it at 2 and
        // the destroy function frees exactly machines 0 and 1. Setting it once before the loop
        // would make that function read entries not yet written.
        memory->m_StateMachineCount = i + 1;
    }
    memory->m_LayerCount = layerCount;
    for (uint32_t j = 0; j < layerCount; ++j)
        memory->m_LayerWeights[j] = constant.layers[j]->defaultWeight;
    if (!constant.parameters.IsNull())
    {
        memory->m_Values = CreateValueArray(*constant.parameters, allocator);
        if (memory->m_Values == nullptr)
        {
            DestroyControllerMemory(memory, allocator);
            return nullptr;
        }
        // The array is laid out from the parameter list, and the defaults are copied over it
        // afterwards. Without defaults the values stay as CreateValueArray made them.
        if (!constant.defaultValues.IsNull())
            ValueArrayCopy(*constant.defaultValues, *memory->m_Values);
    }
    return memory;
}

// Accepts null and half-built records. The machines are destroyed before the pointer array that
// holds them, and the record itself goes last because every step reads from it.
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator)
{
    if (memory == nullptr)
        return;
    for (uint32_t i = 0; i < memory->m_StateMachineCount; ++i)
        DestroyStateMachineMemory(memory->m_StateMachineMemory[i], allocator);
    DestroyValueArray(memory->m_Values, allocator);
    if (memory->m_LayerWeights != nullptr)
        allocator.Deallocate(memory->m_LayerWeights);
    if (memory->m_StateMachineMemory != nullptr)
        allocator.Deallocate(memory->m_StateMachineMemory);
    allocator.Deallocate(memory);
}

ControllerInput* CreateControllerInput(const ControllerConstant& constant, memory::Allocator& allocator)
{
    ControllerInput* input = memory::NewRecord<ControllerInput>(allocator);
    if (input == nullptr)
        return nullptr;
    input->speed = 1;
    input->layerCount = constant.layers.count;
    input->gotoStates = allocator.AllocateArray<GotoStateInfo>(input->layerCount);
    // A controller with no layers needs no goto records, so null is accepted for a count of 0.
    if (input->layerCount > 0 && input->gotoStates == nullptr)
    {
        DestroyControllerInput(input, allocator);
        return nullptr;
    }
    return input;
}

void DestroyControllerInput(ControllerInput* input, memory::Allocator& allocator)
{
    if (input == nullptr)
        return;
    if (input->gotoStates != nullptr)
        allocator.Deallocate(input->gotoStates);
    allocator.Deallocate(input);
}

// Fills the weights by walking the layers, not the motion sets, so a set that no layer uses keeps
// the 0 written first. For a machine with an owning layer 0 and a synchronised layer 1 of weight
// 0.3 in set 1, the result is {1, 0.3} with synchronised timing and {1, 0} without, and gotoLayer
// is 0. If two layers name the same set, the later one wins.
void StateMachineMotionSetWeights(const ControllerConstant& constant, const ControllerMemory& memory,
                                  uint32_t stateMachine, float* weights, uint32_t weightCount,
                                  int32_t& gotoLayer)
{
    gotoLayer = -1;
    for (uint32_t k = 0; k < weightCount; ++k)
        weights[k] = 0;
    for (uint32_t j = 0; j < constant.layers.count; ++j)
    {
        const LayerConstant& layer = *constant.layers[j];
        // Sets at or above weightCount are skipped, which keeps the writes below inside the
        // caller's array.
        if (layer.stateMachineIndex != stateMachine || layer.motionSetIndex >= weightCount)
            continue;
        if (layer.motionSetIndex == 0)
        {
            // The owning layer counts fully here whatever its own layer weight is.
            weights[0] = 1;
            gotoLayer = int32_t(j);
        }
        else
            weights[layer.motionSetIndex] =
                layer.synchronisedTiming && j < memory.m_LayerCount ? memory.m_LayerWeights[j] : 0.0f;
    }
}

// The automatic weight is read from the state machine's memory, so the result reflects the last
// evaluation that wrote it. An automatic weight of 0.5 and a layer weight of 0.8 give 0.4. A layer
// whose machine or motion set is out of range gets 0, while layer 0 gets 1 before any bounds are
// looked at.
float ControllerLayerWeight(const ControllerConstant& constant, const ControllerMemory& memory,
                            uint32_t layer)
{
    if (layer == 0)
        return 1;
    if (layer >= constant.layers.count || layer >= memory.m_LayerCount)
        return 0;
    const LayerConstant& constantLayer = *constant.layers[layer];
    float autoWeight = 0;
    if (constantLayer.stateMachineIndex < memory.m_StateMachineCount)
    {
        const StateMachineMemory* machine = memory.m_StateMachineMemory[constantLayer.stateMachineIndex];
        if (machine != nullptr && constantLayer.motionSetIndex < machine->m_MotionSetCount &&
            machine->m_MotionSetAutoWeightArray != nullptr)
            autoWeight = machine->m_MotionSetAutoWeightArray[constantLayer.motionSetIndex];
    }
    return autoWeight * memory.m_LayerWeights[layer];
}
namespace
{
// A machine's trees share one workspace, so it has to fit the largest of them: trees of 3, 7 and 5
// nodes need room for 7. The result is 0 when no state has a tree.
uint32_t LargestTreeNodeCount(const StateMachineConstant& machine)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < machine.states.count; ++i)
    {
        if (machine.states[i].IsNull())
            continue;
        const StateConstant& state = *machine.states[i];
        for (uint32_t k = 0; k < state.blendTrees.count; ++k)
            if (!state.blendTrees[k].IsNull())
                largest = std::max(largest, state.blendTrees[k]->nodes.count);
    }
    return largest;
}
} // namespace

// Sizes everything from the constants, so the result fits only the controller it was created for.
ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant& constant,
                                               memory::Allocator& allocator)
{
    ControllerWorkspace* workspace = memory::NewRecord<ControllerWorkspace>(allocator);
    if (workspace == nullptr)
        return nullptr;
    const uint32_t machineCount = constant.stateMachines.count;
    uint32_t motionSets = 0;
    // One weight array serves all machines in turn, hence the largest motion set count and not the
    // sum.
    for (uint32_t i = 0; i < machineCount; ++i)
        motionSets = std::max(motionSets, constant.stateMachines[i]->motionSetCount);
    const uint32_t bools = constant.defaultValues.IsNull() ? 0 : constant.defaultValues->m_BoolCount;
    workspace->treeWorkspaces = allocator.AllocateArray<BlendTreeWorkspace*>(machineCount);
    workspace->treeOutputs = allocator.AllocateArray<BlendTreeOutput*>(machineCount);
    workspace->outputs = allocator.AllocateArray<StateMachineOutput*>(machineCount);
    workspace->triggerReset = allocator.AllocateArray<uint8_t>(bools);
    workspace->motionSetWeights = allocator.AllocateArray<float>(motionSets);
    workspace->triggerResetCount = bools;
    workspace->motionSetWeightCount = motionSets;
    if ((machineCount > 0 && (workspace->treeWorkspaces == nullptr || workspace->treeOutputs == nullptr ||
                              workspace->outputs == nullptr)) ||
        (bools > 0 && workspace->triggerReset == nullptr) ||
        (motionSets > 0 && workspace->motionSetWeights == nullptr))
    {
        DestroyControllerWorkspace(workspace, allocator);
        return nullptr;
    }
    // The count is complete before the loop fills the entries, so after a failure halfway the
    // destroy function also visits entries not reached yet. That relies on the arrays starting out
    // null and on the three destroy functions accepting null.
    workspace->stateMachineCount = machineCount;
    for (uint32_t i = 0; i < machineCount; ++i)
    {
        const uint32_t nodes = LargestTreeNodeCount(*constant.stateMachines[i]);
        workspace->treeWorkspaces[i] = CreateBlendTreeWorkspace(nodes, allocator);
        // Leaves are themselves nodes, so the node count is also enough as the leaf capacity.
        workspace->treeOutputs[i] = CreateBlendTreeOutput(nodes, allocator);
        workspace->outputs[i] =
            CreateStateMachineOutput(constant.stateMachines[i]->motionSetCount, allocator);
        if (workspace->treeWorkspaces[i] == nullptr || workspace->treeOutputs[i] == nullptr ||
            workspace->outputs[i] == nullptr)
        {
            DestroyControllerWorkspace(workspace, allocator);
            return nullptr;
        }
    }
    return workspace;
}

void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator)
{
    if (workspace == nullptr)
        return;
    // The entries must go before the arrays below, since the pointers to them live in those
    // arrays.
    for (uint32_t i = 0; i < workspace->stateMachineCount; ++i)
    {
        DestroyBlendTreeWorkspace(workspace->treeWorkspaces[i], allocator);
        DestroyBlendTreeOutput(workspace->treeOutputs[i], allocator);
        DestroyStateMachineOutput(workspace->outputs[i], allocator);
    }
    for (void* piece :
         {static_cast<void*>(workspace->treeWorkspaces), static_cast<void*>(workspace->treeOutputs),
          static_cast<void*>(workspace->outputs), static_cast<void*>(workspace->triggerReset),
          static_cast<void*>(workspace->motionSetWeights)})
        if (piece != nullptr)
            allocator.Deallocate(piece);
    allocator.Deallocate(workspace);
}

void BeginControllerFrame(ControllerWorkspace& workspace)
{
    for (uint32_t i = 0; i < workspace.triggerResetCount; ++i)
        workspace.triggerReset[i] = 0;
    workspace.outputFlag = false;
}

// Machines run in index order and share the trigger marks and the weight array, so the weights are
// valid only for the machine being evaluated. m_FirstEval is passed on but not advanced here.
bool EvaluateController(const ControllerConstant& constant, ControllerInput& input, ControllerMemory& memory,
                        ControllerWorkspace& workspace, const ControllerFrame& frame)
{
    BeginControllerFrame(workspace);
    // The smallest of the three counts keeps the loop within the constants, the memory and the
    // workspace even if they were built with different machine counts.
    const uint32_t machineCount =
        std::min({constant.stateMachines.count, memory.m_StateMachineCount, workspace.stateMachineCount});
    for (uint32_t i = 0; i < machineCount; ++i)
    {
        const StateMachineConstant& machine = *constant.stateMachines[i];
        const uint32_t motionSets = std::min(machine.motionSetCount, workspace.motionSetWeightCount);
        int32_t gotoLayer = -1;
        StateMachineMotionSetWeights(constant, memory, i, workspace.motionSetWeights, motionSets, gotoLayer);
        // A state machine no layer owns still runs; its goto record is a
        // blank one that asks for nothing.
        GotoStateInfo blankGoto{};
        GotoStateInfo* gotoState = gotoLayer >= 0 && uint32_t(gotoLayer) < input.layerCount
                                       ? &input.gotoStates[gotoLayer]
                                       : &blankGoto;
        const StateMachineInput machineInput{
            frame.deltaTime, input.speed,        memory.m_Values, workspace.motionSetWeights,
            gotoState,       memory.m_FirstEval, frame.sender,    frame.clips,
            frame.clipCount, frame.allocator};
        StateMachineWorkspace machineWorkspace{
            workspace.treeWorkspaces[i], workspace.treeOutputs[i],
            constant.parameters.IsNull() ? nullptr : constant.parameters.Get(), workspace.triggerReset};
        StateMachineOutput& output = *workspace.outputs[i];
        // The sender learns the layer before the machine runs, and gets -1 for a machine without
        // an owning layer.
        if (frame.sender != nullptr)
            frame.sender->BeginLayer(gotoLayer);
        EvaluateStateMachine(machine, machineInput, output, *memory.m_StateMachineMemory[i],
                             machineWorkspace);
        // Leaving here skips the remaining machines as well as the trigger reset, and outputFlag
        // then covers only the machines before this one.
        if (frame.sender != nullptr && !frame.sender->ShouldContinue())
            return false;
        workspace.outputFlag = workspace.outputFlag || output.outputFlag;
    }
    // Triggers are reset only after the last machine, so one trigger can be read by several
    // machines in the same frame. The reset is skipped unless there is a mark for every bool
    // value.
    if (memory.m_Values != nullptr && memory.m_Values->m_BoolCount <= workspace.triggerResetCount)
        ResetConsumedTriggers(*memory.m_Values, workspace.triggerReset);
    return true;
}
} // namespace kinrova
