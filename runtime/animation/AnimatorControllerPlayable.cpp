/*
 * Steps an animator controller and mirrors its state machines as a tree of playables. Rebind
 * creates the controller's input, memory and workspace, then BuildSubGraph hangs a layer mixer
 * under this node with a two-input mixer for each layer. PrepareFrame runs the controller,
 * SyncStateNodes makes, keeps or drops the playables on those two inputs, and Evaluate copies the
 * clip values left pending before the tree is evaluated, then feeds curve results back into float
 * parameters. The parameter, state and behaviour calls work on the same controller memory and fail
 * while nothing is bound.
 */
#include "runtime/animation/AnimatorControllerPlayable.h"

#include <algorithm>

#include "runtime/animation/AnimationSet.h"
#include "runtime/animation/DirectorPlayer.h"
#include "runtime/animation/StateMachineBehaviourMethods.h"
#include "runtime/animation/kinrova/memory/BlobTransfer.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/scene/CloneObject.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikScriptCache.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingExceptionLog.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingWrappers.h"

namespace
{
// Put on cloned behaviours only; prototypes used in place keep the flags they have.
constexpr int kBehaviourHideFlags = 61;

// A null object gives a null wrapper. The cached wrapper is tried first, so a new lookup happens
// only for an object that has none.
ScriptingObjectPtr WrapperOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr cached = object->GetCachedScriptingObject())
        return cached;
    return ScriptingWrapperForObject(object);
}

// Message ids are single bits and are matched whole, so a combined value such as 3 (1 and 2) gives
// -1. CallBehaviours takes any negative slot as an unknown message.
int MethodSlotOf(uint32_t messageId)
{
    switch (messageId)
    {
    case 1:
        return kSlotStateEnter;
    case 2:
        return kSlotStateExit;
    case 4:
        return kSlotStateUpdate;
    case 8:
        return kSlotStateMove;
    case 16:
        return kSlotStateIK;
    case 32:
        return kSlotStateMachineEnter;
    case 64:
        return kSlotStateMachineExit;
    default:
        return -1;
    }
}

// Decides who owns a behaviour: a shared one is used straight from the controller, any other is
// cloned for this node and destroyed with it. Null, or an object that is not a PravikBehaviour,
// counts as not shared.
bool IsSharedBetweenAnimators(const Object* object)
{
    const auto* behaviour = dynamic_cast<const PravikBehaviour*>(object);
    return behaviour != nullptr && behaviour->GetScriptCache() != nullptr &&
           behaviour->GetScriptCache()->IsSharedBetweenAnimators();
}

// Behaviours are kept by id and looked up at each call, so no pointer is held between calls. One
// without a script instance, or a disabled one, is treated as absent.
PravikBehaviour* LiveBehaviour(int32_t instanceID)
{
    auto* behaviour = dynamic_cast<PravikBehaviour*>(InstanceIDToObject(instanceID));
    if (behaviour == nullptr || behaviour->GetInstance() == nullptr || !behaviour->GetEnabled())
        return nullptr;
    return behaviour;
}
} // namespace

// FreeRecords clears the pointers and counts it has dealt with, so the earlier call from
// DestroySelf does not lead to a second release here.
AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    FreeRecords();
}

// Returns what SetController looked up last; ReleaseManagedHandle clears it together with the
// controller.
const AnimatorControllerData* AnimatorControllerPlayable::Data() const
{
    return m_Data;
}

// Setting the same controller again does nothing, so the running states and parameter values are
// kept. A different one starts from newly created memory.
void AnimatorControllerPlayable::SetController(Object* controller)
{
    if (controller == m_Controller)
        return;
    m_Controller = controller;
    // Its kind never changes: asked once, not every frame.
    m_Data = GetAnimatorControllerData(controller);
    // Must come last: Rebind reads m_Data.
    Rebind();
}

// Brings the node back to the unbound state, where m_Memory and m_Constant are null and the counts
// are zero. Rebind also uses it to clean up after a failed creation.
void AnimatorControllerPlayable::FreeRecords()
{
    // Comes first because it resets entries in the motion set arrays, which are freed further
    // down.
    DestroyInputs();
    kinrova::memory::Allocator& allocator = NodeAllocator();
    // The workspace's outputs hold the state nodes: freed before the memory
    // that placed them.
    kinrova::DestroyControllerWorkspace(m_Workspace, allocator);
    kinrova::DestroyControllerMemory(m_Memory, allocator);
    kinrova::DestroyControllerInput(m_Input, allocator);
    m_Workspace = nullptr;
    m_Memory = nullptr;
    m_Input = nullptr;
    // Only the pointer is dropped: the constant belongs to the controller's data and is not freed
    // here.
    m_Constant = nullptr;
    // The inner arrays go before the outer one, which holds the pointers to them.
    for (uint32_t i = 0; i < m_StateMachineCount; ++i)
        allocator.DeallocateArray(m_StateMachines[i].motionSets);
    allocator.DeallocateArray(m_StateMachines);
    m_StateMachines = nullptr;
    m_StateMachineCount = 0;
    m_ClipConstants.clear();
    m_ClipObjects.clear();
}

// Destroys the playables below this node but leaves the controller's memory and workspace, so
// parameters and current states survive.
void AnimatorControllerPlayable::DestroyInputs()
{
    kinrova::memory::Allocator& allocator = NodeAllocator();
    for (int i = InputCount() - 1; i >= 0; --i)
    {
        // Read before the link is cut, since the child is still needed for its own destruction.
        AnimationPlayable* input = AnimationInputAt(i);
        DisconnectAnimationPlayable(this, i);
        if (input == nullptr)
            continue;
        ReleaseAnimationHandles(input);
        input->DestroyTree(allocator);
    }
    // The mixer was part of the destroyed tree, and with no state nodes left there is nothing for
    // pending values to be copied to.
    m_LayerMixer = nullptr;
    m_StateNodeValuesPending = false;
    // The state nodes went with the tree.
    for (uint32_t i = 0; i < m_StateMachineCount; ++i)
        for (uint32_t m = 0; m < m_StateMachines[i].motionSetCount; ++m)
            m_StateMachines[i].motionSets[m] = MotionSetRecord{};
}

// Replaces everything bound so far. Parameter values and current states are not carried over, and
// any early return leaves the node unbound.
void AnimatorControllerPlayable::Rebind()
{
    FreeRecords();
    const AnimatorControllerData* data = Data();
    const kinrova::ControllerConstant* constant = data != nullptr ? data->GetControllerConstant() : nullptr;
    if (constant == nullptr)
        return;
    kinrova::memory::Allocator& allocator = NodeAllocator();
    m_Input = kinrova::CreateControllerInput(*constant, allocator);
    m_Memory = kinrova::CreateControllerMemory(*constant, allocator);
    m_Workspace = kinrova::CreateControllerWorkspace(*constant, allocator);
    // All three or none: the rest of the code tests m_Memory alone and then uses the workspace and
    // the constant as well.
    if (m_Input == nullptr || m_Memory == nullptr || m_Workspace == nullptr)
    {
        FreeRecords();
        return;
    }
    // Set before BuildSubGraph, which reads its layers. PrepareFrame later compares this address
    // with the data's constant to notice a change.
    m_Constant = constant;
    // Both lists are filled in step, so one clip index means the same clip in each: the constants
    // go to the controller's evaluation, the objects to the clip playables.
    if (const AnimationSet* set = data->GetAnimationSet(); set != nullptr && set->clipMap != nullptr)
        for (const AnimationSetClip& clip : set->clipMap->clips)
        {
            m_ClipConstants.push_back(clip.constant);
            m_ClipObjects.push_back(clip.clip);
        }
    BuildSubGraph();
}

// Builds the fixed part of the tree: this node, the layer mixer, then one mixer per layer. The
// state nodes and their clips come later, from SyncStateNodes, once the controller has been
// stepped.
void AnimatorControllerPlayable::BuildSubGraph()
{
    kinrova::memory::Allocator& allocator = NodeAllocator();
    DestroyInputs();
    auto* layers = NewAnimationPlayable<AnimationLayerMixerPlayable>(allocator);
    if (layers == nullptr)
        return;
    // Without an input yet, -1 adds one; otherwise input 0, which DestroyInputs has just emptied,
    // is used again.
    ConnectAnimationPlayables(layers, this, 0, InputCount() == 0 ? -1 : 0);
    m_LayerMixer = layers;

    const uint32_t machineCount = m_Constant->stateMachines.count;
    // Allocated only when absent. Records that already exist were reset by DestroyInputs and only
    // need their mixers filled in again.
    if (m_StateMachines == nullptr && machineCount > 0)
    {
        m_StateMachines = allocator.AllocateArray<StateMachineRecord>(machineCount);
        if (m_StateMachines == nullptr)
            return;
        for (uint32_t i = 0; i < machineCount; ++i)
        {
            const uint32_t sets = m_Constant->stateMachines[i]->motionSetCount;
            m_StateMachines[i].motionSets = allocator.AllocateArray<MotionSetRecord>(sets);
            // A failed allocation leaves a count of 0, so later loops pass over this machine
            // instead of reading a null array.
            m_StateMachines[i].motionSetCount = m_StateMachines[i].motionSets != nullptr ? sets : 0;
        }
        // Set only after every entry has its array and count, because FreeRecords and
        // DestroyInputs walk the records up to this number.
        m_StateMachineCount = machineCount;
    }
    for (uint32_t j = 0; j < m_Constant->layers.count; ++j)
    {
        const kinrova::LayerConstant& layer = *m_Constant->layers[j];
        auto* mixer = NewAnimationPlayable<AnimationMixerPlayable>(allocator);
        if (mixer == nullptr)
            continue;
        ConnectAnimationPlayables(mixer, layers, 0, -1);
        // Two empty inputs, one for each side that SyncStateNodes fills at index 0 and 1.
        mixer->SetInput(nullptr, -1);
        mixer->SetInput(nullptr, -1);
        mixer->ClearInputsChanged();
        // Several layers may use one state machine, each with its own motion set, so a mixer is
        // found by the pair of indices. A layer whose pair is out of range keeps its mixer but
        // gets no record, and so no state nodes.
        if (layer.stateMachineIndex < m_StateMachineCount &&
            layer.motionSetIndex < m_StateMachines[layer.stateMachineIndex].motionSetCount)
            m_StateMachines[layer.stateMachineIndex].motionSets[layer.motionSetIndex].mixer = mixer;
    }
    layers->ClearInputsChanged();
}

AnimationLayerMixerPlayable* AnimatorControllerPlayable::GetLayerMixer() const
{
    // Script code may have rewired input 0: the kept mixer counts only while it is there.
    return m_LayerMixer != nullptr && AnimationInputAt(0) == m_LayerMixer ? m_LayerMixer : nullptr;
}

// Null for an index out of range, and also for a motion set that has no mixer at present.
AnimationMixerPlayable* AnimatorControllerPlayable::GetMotionSetMixer(uint32_t stateMachine,
                                                                      uint32_t motionSet) const
{
    if (stateMachine >= m_StateMachineCount || motionSet >= m_StateMachines[stateMachine].motionSetCount)
        return nullptr;
    return m_StateMachines[stateMachine].motionSets[motionSet].mixer;
}

// ---- the frame

void AnimatorControllerPlayable::PrepareFrame(const DirectorFrameData& frameData)
{
    // These cases end the frame before any rebinding is tried: a node with no memory is bound
    // again through SetController, not here.
    if (m_Controller == nullptr || InputCount() == 0 || m_Memory == nullptr)
        return;
    const AnimatorControllerData* data = Data();
    // The memory and workspace are laid out for one constant. When the data now gives another, or
    // there is no data, they cannot be used further and are made anew; if that leaves no memory,
    // the frame ends.
    if (data == nullptr || data->GetControllerConstant() != m_Constant)
    {
        Rebind();
        if (m_Memory == nullptr)
            return;
    }
    // In playback the memory holds what RestoreMemory put there, and a step would overwrite it.
    if (m_Memory->m_InPlayback)
        return;
    // Kept for UpdateStateNodeValues, which may run later, in the evaluation, where the frame data
    // is not at hand.
    m_FrameId = frameData.frameId;
    // Only the difference is narrowed to float, not the two times.
    RunController(float(frameData.time - frameData.previousTime));
}

// Steps by the caller's own delta. Unlike PrepareFrame it does not compare the constant or look at
// the playback flag, and it leaves m_FrameId at the last prepared frame.
void AnimatorControllerPlayable::EvaluateExplicitly(float deltaTime)
{
    if (m_Memory != nullptr && InputCount() > 0)
        RunController(deltaTime);
}

// Callers check that m_Memory exists. The order matters: old values are copied out first, then the
// controller steps, then the playables follow its new output.
void AnimatorControllerPlayable::RunController(float deltaTime)
{
    // A frame that was not evaluated left its values waiting: they are
    // taken before the state machines free the records they come from.
    ApplyPendingStateNodeValues();
    // Marks the first step that moves time. With deltas 0, 0 and 0.02 the flag stays 0 for two
    // steps and becomes 1 on the third.
    if (m_Memory->m_FirstEval == 0 && deltaTime != 0.0f)
        m_Memory->m_FirstEval = 1;
    // The frame borrows the clip list's storage and carries this node along, through which the
    // evaluation can send its messages back. It is used for this one call only.
    const kinrova::ControllerFrame frame{deltaTime, m_ClipConstants.data(), uint32_t(m_ClipConstants.size()),
                                         this, &NodeAllocator()};
    const bool completed = kinrova::EvaluateController(*m_Constant, *m_Input, *m_Memory, *m_Workspace, frame);
    // A behaviour that unbound the controller left no records to read.
    if (!completed || m_Memory == nullptr)
        return;
    // Reached only after a completed step; otherwise the state nodes and layer weights stay as
    // they were.
    SyncStateNodes();
    ApplyLayerWeights();
}

// Input j of the layer mixer stands for layer j of the constant, so weight and blending mode are
// carried over by index.
void AnimatorControllerPlayable::ApplyLayerWeights()
{
    AnimationLayerMixerPlayable* layers = GetLayerMixer();
    if (layers == nullptr)
        return;
    // Takes the smaller number, so neither inputs without a layer nor layers without an input are
    // touched.
    const int count = std::min(layers->InputCount(), int(m_Constant->layers.count));
    for (int j = 0; j < count; ++j)
    {
        Playable::SetInputWeight(layers, j,
                                 kinrova::ControllerLayerWeight(*m_Constant, *m_Memory, uint32_t(j)));
        // Blending mode 1 makes the layer additive; any other value turns the flag off. It is
        // written at each step, so a value set elsewhere does not last.
        layers->GetLayer(j).additive = m_Constant->layers[size_t(j)]->blendingMode == 1;
    }
}

// Returns a node not yet connected to its parent, which is the caller's job, or null when the
// allocation fails.
AnimationPlayable* AnimatorControllerPlayable::BuildStateNodePlayable(const kinrova::StateNode& record,
                                                                      uint32_t stateMachine)
{
    kinrova::memory::Allocator& allocator = NodeAllocator();
    if (record.holdsPose)
    {
        auto* pose = NewAnimationPlayable<AnimationPosePlayable>(allocator);
        // A held pose has no clips to play. The capture is asked for once, when the node is made,
        // and later steps change only its weight.
        if (pose != nullptr)
            pose->RequestCapture();
        return pose;
    }
    auto* node = NewAnimationPlayable<AnimationMixerPlayable>(allocator);
    if (node == nullptr)
        return nullptr;
    for (uint32_t k = 0; k < record.clipCount; ++k)
    {
        auto* clip = NewAnimationPlayable<AnimationClipPlayable>(allocator);
        // Keeps the clips made so far. With 3 clips and a failure on the second, the node has 1
        // input, so SyncStateNodes finds a different shape at the next step and builds it again.
        if (clip == nullptr)
            break;
        ConnectAnimationPlayables(clip, node, 0, -1);
    }
    // A new node gets its clips and its values at once, so it does not depend on the pending copy.
    UpdateStateNodePlayable(*node, record, stateMachine);
    return node;
}

void AnimatorControllerPlayable::UpdateStateNodePlayable(AnimationPlayable& node,
                                                         const kinrova::StateNode& record,
                                                         uint32_t stateMachine)
{
    UpdateStateNodeClips(node, record);
    UpdateStateNodeValues(node, record, stateMachine);
}

namespace
{
// A state node's inputs are its clips' playables, each walked by two steps
// (clips and weights on the walk, values in the evaluation job).
AnimationClipPlayable* ClipInputAt(AnimationPlayable& node, int k)
{
    // An empty input, or one that is not a clip playable, gives null, and both update steps skip
    // it.
    AnimationPlayable* port = node.AnimationInputAt(k);
    return port != nullptr ? port->AsClipPlayable() : nullptr;
}
} // namespace

// The half that the walk after PrepareFrame needs: which clip each input plays and how much it
// weighs. Times and state info are left to UpdateStateNodeValues.
void AnimatorControllerPlayable::UpdateStateNodeClips(AnimationPlayable& node,
                                                      const kinrova::StateNode& record)
{
    // The node may have fewer inputs than the record has clips if an allocation failed, so the
    // smaller count is used.
    const int count = std::min(node.InputCount(), int(record.clipCount));
    for (int k = 0; k < count; ++k)
    {
        AnimationClipPlayable* clip = ClipInputAt(node, k);
        if (clip == nullptr)
            continue;
        const kinrova::StateClipInput& input = record.clips[k];
        // A negative index, or one past the list, means no clip; the playable stays in place with
        // a null clip.
        Object* object = input.clipIndex >= 0 && uint64_t(input.clipIndex) < m_ClipObjects.size()
                             ? m_ClipObjects[uint64_t(input.clipIndex)]
                             : nullptr;
        // What the playable has allocated belongs to its old clip, so it is released before the
        // new one is set. An unchanged clip keeps it.
        if (clip->GetClip() != object)
        {
            clip->ReleaseMemory();
            clip->SetClip(object);
        }
        Playable::SetInputWeight(&node, k, input.weight);
    }
}

// Copies the rest of each clip's record into its playable. The record belongs to the controller's
// workspace, so this has to run before the next step can free it.
void AnimatorControllerPlayable::UpdateStateNodeValues(AnimationPlayable& node,
                                                       const kinrova::StateNode& record,
                                                       uint32_t stateMachine)
{
    // An index past the memory's machines gives the clips a null state machine rather than an
    // out-of-range read.
    const kinrova::StateMachineMemory* machine =
        stateMachine < m_Memory->m_StateMachineCount ? m_Memory->m_StateMachineMemory[stateMachine] : nullptr;
    const int count = std::min(node.InputCount(), int(record.clipCount));
    for (int k = 0; k < count; ++k)
    {
        AnimationClipPlayable* clip = ClipInputAt(node, k);
        if (clip == nullptr)
            continue;
        const kinrova::StateClipInput& input = record.clips[k];
        clip->SetTimes(input.time, input.previousTime);
        clip->SetClipSpeed(input.speed);
        clip->SetMirror(input.mirror);
        clip->SetCycleOffset(input.cycleOffset);
        clip->SetMessageSet(input.message);
        clip->SetStateMachineMemory(machine);
        clip->SetStartState(AnimationClipPlayable::kRunning);
        // The frame is the last one PrepareFrame saw, even when the step came from
        // EvaluateExplicitly.
        clip->SetPreparedFrame(m_FrameId);
        const bool looping = input.clip != nullptr && input.clip->looping;
        // The fields are filled by position, so this depends on their order in AnimatorStateInfo:
        // the first three ids open the struct, while stateIds[3] comes eighth, after the speed
        // modifier.
        clip->SetStateInfo(AnimatorStateInfo{input.stateIds[0],
                                             input.stateIds[1],
                                             input.stateIds[2],
                                             input.normalizedTime,
                                             input.stateDuration,
                                             input.stateSpeed,
                                             input.speedModifier,
                                             input.stateIds[3],
                                             uint8_t(looping),
                                             {}});
    }
}

// Compares, for both sides of each motion set, the record the controller gives now with the one
// the playable was built from, then drops, builds or refreshes the node. The mixers themselves
// stay.
void AnimatorControllerPlayable::SyncStateNodes()
{
    kinrova::memory::Allocator& allocator = NodeAllocator();
    for (uint32_t i = 0; i < m_StateMachineCount && i < m_Workspace->stateMachineCount; ++i)
    {
        const kinrova::StateMachineOutput& output = *m_Workspace->outputs[i];
        for (uint32_t m = 0; m < m_StateMachines[i].motionSetCount && m < output.motionSetCount; ++m)
        {
            MotionSetRecord& set = m_StateMachines[i].motionSets[m];
            // No layer mixer was recorded for this motion set, so its nodes would have no parent.
            if (set.mixer == nullptr)
                continue;
            const kinrova::MotionSetMixer& mixer = output.mixers[m];
            for (int s = 0; s < 2; ++s)
            {
                SideNode& side = set.sides[s];
                // A side beyond the mixer's input count is treated as empty, which removes any
                // node still there.
                const kinrova::StateNode* record = uint32_t(s) < mixer.inputCount ? mixer.inputs[s] : nullptr;
                // A record freed and made again at the same address may be
                // another state's: its shape decides whether the node stays.
                const bool sameShape =
                    record != nullptr && side.node != nullptr && record == side.record &&
                    (record->holdsPose ? dynamic_cast<AnimationPosePlayable*>(side.node) != nullptr
                                       : side.node->InputCount() == int(record->clipCount));
                // For example, a 2-clip record replaced at the same address by one with 3 clips
                // meets a node with 2 inputs, so the node is rebuilt. If the clip counts agree the
                // node stays, and its clips, weights and values are overwritten.
                if (!sameShape && side.node != nullptr)
                {
                    // The link is cut before the node is destroyed, so the mixer does not keep a
                    // pointer to freed memory.
                    DisconnectAnimationPlayable(set.mixer, s);
                    ReleaseAnimationHandles(side.node);
                    side.node->DestroyTree(allocator);
                    side.node = nullptr;
                }
                // Stored even if building the node fails below; side.node is then null, so the
                // next step tries again.
                side.record = record;
                if (record == nullptr)
                    continue;
                if (side.node == nullptr)
                {
                    side.node = BuildStateNodePlayable(*record, i);
                    if (side.node != nullptr)
                        ConnectAnimationPlayables(side.node, set.mixer, 0, s);
                }
                else if (!record->holdsPose)
                {
                    // The walk that follows reads only the clips and their
                    // weights; the rest is the evaluation's, and is copied in
                    // the evaluation's job. The walk's own step of a clip's
                    // time is overwritten there as it would be here.
                    UpdateStateNodeClips(*side.node, *record);
                    m_StateNodeValuesPending = true;
                }
                // Written for new and kept nodes alike. For a kept pose it is the only thing that
                // changes.
                Playable::SetInputWeight(set.mixer, s, mixer.weights[s]);
            }
        }
    }
}

// Called both before a step and at the start of the evaluation. Whichever comes first does the
// copy and clears the flag, and the other returns at once.
void AnimatorControllerPlayable::ApplyPendingStateNodeValues()
{
    if (!m_StateNodeValuesPending)
        return;
    m_StateNodeValuesPending = false;
    if (m_Memory == nullptr)
        return;
    // Covers every clip node, including those built in this same step; for them the copy only
    // repeats the same values. Held poses have no clip values.
    for (uint32_t i = 0; i < m_StateMachineCount; ++i)
        for (uint32_t m = 0; m < m_StateMachines[i].motionSetCount; ++m)
            for (const SideNode& side : m_StateMachines[i].motionSets[m].sides)
                if (side.node != nullptr && side.record != nullptr && !side.record->holdsPose)
                    UpdateStateNodeValues(*side.node, *side.record, i);
}

// Puts a recorded state into the controller memory. The state playables and their records describe
// the state before the restore, so both are discarded. On failure it returns false before touching
// either of them.
bool AnimatorControllerPlayable::RestoreMemory(const void* recorded)
{
    if (m_Memory == nullptr || recorded == nullptr ||
        !kinrova::memory::BlobRestore::Into(recorded, *m_Memory))
        return false;
    // From here on PrepareFrame returns before stepping, so the restored state is not advanced.
    m_Memory->m_InPlayback = true;
    // The waiting values would be read from records that are freed below.
    m_StateNodeValuesPending = false;
    kinrova::memory::Allocator& allocator = NodeAllocator();
    for (uint32_t i = 0; i < m_StateMachineCount; ++i)
        for (uint32_t m = 0; m < m_StateMachines[i].motionSetCount; ++m)
        {
            MotionSetRecord& set = m_StateMachines[i].motionSets[m];
            for (int s = 1; s >= 0; --s)
            {
                SideNode& side = set.sides[s];
                if (side.node != nullptr && set.mixer != nullptr)
                {
                    DisconnectAnimationPlayable(set.mixer, s);
                    ReleaseAnimationHandles(side.node);
                    side.node->DestroyTree(allocator);
                }
                // Clears the record pointer as well as the node, since the record is about to be
                // freed.
                side = SideNode{};
            }
        }
    // The state machines' own records of those nodes go too.
    if (m_Workspace != nullptr)
        for (uint32_t i = 0; i < m_Workspace->stateMachineCount; ++i)
        {
            kinrova::StateMachineOutput& output = *m_Workspace->outputs[i];
            for (uint32_t m = 0; m < output.motionSetCount; ++m)
                for (int s = 1; s >= 0; --s)
                {
                    // Done after the loop above, when no side refers to these records any more.
                    if (output.mixers[m].inputs[s] != nullptr)
                        allocator.Deallocate(output.mixers[m].inputs[s]);
                    // The workspace still owns this slot, so a stale pointer would be freed again
                    // when the workspace is destroyed.
                    output.mixers[m].inputs[s] = nullptr;
                }
        }
    return true;
}

// Adds nothing to the base step: the controller's own memory is made in Rebind, not here.
void AnimatorControllerPlayable::AllocateMemory(const AnimationMemoryContext& context)
{
    AnimationPlayable::AllocateMemory(context);
}

void AnimatorControllerPlayable::Evaluate(const AnimationEvaluationConstant& constant,
                                          const AnimationEvaluationInput& input,
                                          kinrova::AnimationNodeOutput& output)
{
    // Has to come before the base call, so that the clips are evaluated with this step's times and
    // not the last ones.
    ApplyPendingStateNodeValues();
    AnimationPlayable::Evaluate(constant, input, output);
    const AnimatorControllerData* data = Data();
    const AnimationSet* set = data != nullptr ? data->GetAnimationSet() : nullptr;
    // m_Constant needs no test of its own, because it is set and cleared together with m_Memory.
    if (m_Memory == nullptr || m_Memory->m_Values == nullptr || set == nullptr || set->clipMap == nullptr ||
        m_Constant->parameters.IsNull() || output.values == nullptr || output.valueMask == nullptr)
        return;
    // Parameters driven by clip curves take the curves' evaluated values.
    const dynamic_array<int32_t>& map = set->clipMap->parameterFloatIndex;
    const kinrova::ValueArrayConstant& parameters = *m_Constant->parameters;
    // The map is indexed by parameter position and gives the slot of a float in the evaluated
    // output. With a map of {-1, 4}, parameter 0 is left alone and parameter 1 reads output float
    // 4.
    for (uint32_t p = 0; p < parameters.m_ValueArray.count && p < map.size(); ++p)
    {
        const int32_t slot = map[p];
        const kinrova::ValueConstant& parameter = parameters.m_ValueArray[p];
        // Skips parameters without a curve, those that are not floats, slots out of range on
        // either side, and floats whose mask is 0, so that such a parameter keeps its present
        // value.
        if (slot < 0 || uint32_t(slot) >= output.values->m_FloatCount ||
            parameter.m_Type != kinrova::kFloatType ||
            parameter.m_Index >= m_Memory->m_Values->m_FloatCount ||
            output.valueMask->m_FloatValues[slot] == 0)
            continue;
        // Two different indices meet here: slot counts floats in the output, m_Index counts floats
        // in the controller's values. The next step of the controller sees the result.
        m_Memory->m_Values->m_FloatValues[parameter.m_Index] = output.values->m_FloatValues[slot];
    }
}

void AnimatorControllerPlayable::CaptureOutput(const AnimationEvaluationConstant& constant,
                                               const kinrova::AnimationNodeOutput& output)
{
    AnimationLayerMixerPlayable* layers = GetLayerMixer();
    // Returning here leaves the input-change marks as they are; they are cleared only when there
    // is a layer mixer to pass the capture to.
    if (m_Controller == nullptr || layers == nullptr)
        return;
    ClearInputsChanged();
    layers->ClearInputsChanged();
    for (int j = 0; j < layers->InputCount(); ++j)
        if (AnimationPlayable* layer = layers->AnimationInputAt(j))
        {
            // Each layer captures its own output where the layer mixer kept one. Without it, the
            // combined output of this node is used.
            const kinrova::AnimationNodeOutput* kept = layers->GetLayerOutput(j);
            layer->CaptureOutput(constant, kept != nullptr ? *kept : output);
        }
}

// Appends to the caller's list without clearing it, and adds whatever the lookup returns without
// filtering. Nothing is added while the controller is unbound.
void AnimatorControllerPlayable::CollectClips(dynamic_array<Object*>& clips)
{
    const AnimatorControllerData* data = Data();
    if (data == nullptr || m_Memory == nullptr)
        return;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    data->GetClipInstanceIDs(ids);
    for (int32_t id : ids)
        clips.push_back(InstanceIDToObject(id));
}

void AnimatorControllerPlayable::CollectControllerPlayables(
    dynamic_array<AnimatorControllerPlayable*>& controllers)
{
    // Added before the base call, so this controller precedes whatever that call appends.
    controllers.push_back(this);
    AnimationPlayable::CollectControllerPlayables(controllers);
}

// Normally the controller's records survive, and with them its states and parameters. They are
// freed only when a controller is set but gave no data.
void AnimatorControllerPlayable::ReleaseMemory()
{
    if (m_Controller != nullptr && Data() == nullptr)
        FreeRecords();
    AnimationPlayable::ReleaseMemory();
}

void AnimatorControllerPlayable::ReleaseManagedHandle()
{
    if (IsMemoryReady())
    {
        // Both pointers are cleared with the records, so PrepareFrame returns early and cannot
        // bind the old controller again.
        m_Controller = nullptr;
        m_Data = nullptr;
        FreeRecords();
    }
    AnimationPlayable::ReleaseManagedHandle();
}

void AnimatorControllerPlayable::DestroySelf(kinrova::memory::Allocator& allocator)
{
    // Runs before the base call, while this node and its inputs still exist.
    FreeRecords();
    AnimationPlayable::DestroySelf(allocator);
}

// ---- parameters

const kinrova::ValueConstant* AnimatorControllerPlayable::FindParameter(uint32_t id, int32_t& index) const
{
    // Two numbers come out of a lookup: index is the position among all parameters, as the curve
    // map uses it, while the constant's m_Index is the slot in the array of its type. In a list of
    // int, float, float, the last has index 2 but may have m_Index 1.
    index = -1;
    if (m_Constant == nullptr || m_Constant->parameters.IsNull())
        return nullptr;
    index = kinrova::FindValueIndex(m_Constant->parameters.Get(), id);
    return index >= 0 ? &m_Constant->parameters->m_ValueArray[size_t(index)] : nullptr;
}

namespace
{
// An index past the map means no curve, as does an entry of -1. A negative index turns into a huge
// unsigned number and also gives false.
bool CurveDriven(const AnimatorControllerData* data, int32_t index)
{
    const AnimationSet* set = data != nullptr ? data->GetAnimationSet() : nullptr;
    if (set == nullptr || set->clipMap == nullptr ||
        uint64_t(index) >= set->clipMap->parameterFloatIndex.size())
        return false;
    return set->clipMap->parameterFloatIndex[uint64_t(index)] != -1;
}

// Triggers are stored in the same array as bools, so GetBool and SetBool serve both.
bool IsBoolType(uint32_t type)
{
    return type == kinrova::kBoolType || type == kinrova::kTriggerType;
}
} // namespace

// Sets value to 0 before any check, so a failed call still leaves it defined. The result code
// tells a real 0 from a failure.
int32_t AnimatorControllerPlayable::GetFloat(uint32_t id, float& value) const
{
    value = 0;
    // IsValid has to be tested first, because the second test reads through m_Memory.
    if (!IsValid() || m_Memory->m_Values == nullptr)
        return kParameterNotValid;
    int32_t index;
    const kinrova::ValueConstant* parameter = FindParameter(id, index);
    if (parameter == nullptr)
        return kParameterMissing;
    // A wrong type and a slot outside the value array give the same result code.
    if (parameter->m_Type != kinrova::kFloatType || parameter->m_Index >= m_Memory->m_Values->m_FloatCount)
        return kParameterTypeMismatch;
    value = m_Memory->m_Values->m_FloatValues[parameter->m_Index];
    return kParameterDone;
}

int32_t AnimatorControllerPlayable::SetFloat(uint32_t id, float value)
{
    if (!IsValid() || m_Memory->m_Values == nullptr)
        return kParameterNotValid;
    int32_t index;
    const kinrova::ValueConstant* parameter = FindParameter(id, index);
    if (parameter == nullptr)
        return kParameterMissing;
    // Evaluate would overwrite the value with the curve's, so the write is refused. This is tested
    // before the type, so a curve-driven parameter reports the curve even when its type is wrong
    // too.
    if (CurveDriven(Data(), index))
        return kParameterCurveDriven;
    if (parameter->m_Type != kinrova::kFloatType || parameter->m_Index >= m_Memory->m_Values->m_FloatCount)
        return kParameterTypeMismatch;
    m_Memory->m_Values->m_FloatValues[parameter->m_Index] = value;
    return kParameterDone;
}

// Does not convert: asking for a float parameter here gives a type mismatch and 0.
int32_t AnimatorControllerPlayable::GetInteger(uint32_t id, int32_t& value) const
{
    value = 0;
    if (!IsValid() || m_Memory->m_Values == nullptr)
        return kParameterNotValid;
    int32_t index;
    const kinrova::ValueConstant* parameter = FindParameter(id, index);
    if (parameter == nullptr)
        return kParameterMissing;
    if (parameter->m_Type != kinrova::kIntType || parameter->m_Index >= m_Memory->m_Values->m_IntCount)
        return kParameterTypeMismatch;
    value = m_Memory->m_Values->m_IntValues[parameter->m_Index];
    return kParameterDone;
}

// Only the stored value changes; no state machine is stepped until the controller next runs.
int32_t AnimatorControllerPlayable::SetInteger(uint32_t id, int32_t value)
{
    if (!IsValid() || m_Memory->m_Values == nullptr)
        return kParameterNotValid;
    int32_t index;
    const kinrova::ValueConstant* parameter = FindParameter(id, index);
    if (parameter == nullptr)
        return kParameterMissing;
    if (CurveDriven(Data(), index))
        return kParameterCurveDriven;
    if (parameter->m_Type != kinrova::kIntType || parameter->m_Index >= m_Memory->m_Values->m_IntCount)
        return kParameterTypeMismatch;
    m_Memory->m_Values->m_IntValues[parameter->m_Index] = value;
    return kParameterDone;
}

// Reading a trigger through this leaves it set.
int32_t AnimatorControllerPlayable::GetBool(uint32_t id, bool& value) const
{
    value = false;
    if (!IsValid() || m_Memory->m_Values == nullptr)
        return kParameterNotValid;
    int32_t index;
    const kinrova::ValueConstant* parameter = FindParameter(id, index);
    if (parameter == nullptr)
        return kParameterMissing;
    if (!IsBoolType(parameter->m_Type) || parameter->m_Index >= m_Memory->m_Values->m_BoolCount)
        return kParameterTypeMismatch;
    value = m_Memory->m_Values->m_BoolValues[parameter->m_Index];
    return kParameterDone;
}

// Sets or clears bools and triggers alike, according to value.
int32_t AnimatorControllerPlayable::SetBool(uint32_t id, bool value)
{
    if (!IsValid() || m_Memory->m_Values == nullptr)
        return kParameterNotValid;
    int32_t index;
    const kinrova::ValueConstant* parameter = FindParameter(id, index);
    if (parameter == nullptr)
        return kParameterMissing;
    if (CurveDriven(Data(), index))
        return kParameterCurveDriven;
    if (!IsBoolType(parameter->m_Type) || parameter->m_Index >= m_Memory->m_Values->m_BoolCount)
        return kParameterTypeMismatch;
    m_Memory->m_Values->m_BoolValues[parameter->m_Index] = value;
    return kParameterDone;
}

// ---- layers and states

int AnimatorControllerPlayable::LayerCount() const
{
    // Zero while unbound, so a loop over the layers simply does nothing.
    return IsValid() ? int(m_Constant->layers.count) : 0;
}

// An unbound controller fails silently; a bad index on a bound one also logs a warning. With 2
// layers, 0 and 1 pass, while -1 and 2 are reported.
bool AnimatorControllerPlayable::ValidateLayerIndex(int index) const
{
    if (!IsValid())
        return false;
    if (index >= 0 && index < LayerCount())
        return true;
    ReportMessageFormat(kLogModeWarningWithPosition,
                        m_Controller != nullptr ? m_Controller->GetInstanceID() : 0, __LINE__,
                        "Invalid Layer Index '%d'", index);
    return false;
}

// Layers that name the same state machine get the same memory. Null for a bad layer or a machine
// index out of range.
const kinrova::StateMachineMemory* AnimatorControllerPlayable::GetLayerStateMachineMemory(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return nullptr;
    const uint32_t machine = m_Constant->layers[size_t(layer)]->stateMachineIndex;
    return machine < m_Memory->m_StateMachineCount ? m_Memory->m_StateMachineMemory[machine] : nullptr;
}

// The same lookup as for the memory, but into the workspace, whose records are replaced as the
// controller steps and are freed by RestoreMemory.
const kinrova::StateMachineOutput* AnimatorControllerPlayable::GetLayerStateMachineOutput(int layer) const
{
    if (!ValidateLayerIndex(layer))
        return nullptr;
    const uint32_t machine = m_Constant->layers[size_t(layer)]->stateMachineIndex;
    return machine < m_Workspace->stateMachineCount ? m_Workspace->outputs[machine] : nullptr;
}

// An invalid layer answers false, just like a layer that is not in transition.
bool AnimatorControllerPlayable::IsInTransition(int layer) const
{
    const kinrova::StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    return memory != nullptr && memory->m_InTransition;
}

// Static fields come from the state's constant, while times and speeds come from the machine's
// memory. When it returns false, info is untouched.
bool AnimatorControllerPlayable::GetStateInfo(int layer, StateSide side, AnimatorStateInfo& info) const
{
    const kinrova::StateMachineMemory* memory = GetLayerStateMachineMemory(layer);
    if (memory == nullptr)
        return false;
    // The layer can be used as an index directly, since the memory lookup above has already
    // checked it.
    const kinrova::StateMachineConstant& machine =
        *m_Constant->stateMachines[m_Constant->layers[size_t(layer)]->stateMachineIndex];
    uint32_t index = memory->m_CurrentStateIndex;
    if (side == kNextState)
    {
        // The next state index is used only during a transition.
        if (!memory->m_InTransition)
            return false;
        index = memory->m_NextStateIndex;
    }
    else if (side == kExitState)
        index = memory->m_ExitStateIndex;
    if (index >= machine.states.count || machine.states[index].IsNull())
        return false;
    const kinrova::StateConstant& state = *machine.states[index];
    info = AnimatorStateInfo{};
    info.nameHash = state.nameId;
    info.pathHash = state.pathId;
    info.fullPathHash = state.fullPathId;
    info.speed = state.speed;
    info.tagHash = state.tagId;
    info.loop = uint8_t(state.output);
    if (index == memory->m_CurrentStateIndex && side != kExitState)
    {
        info.normalizedTime = memory->m_CurrentStatePreviousTime;
        info.length = memory->m_CurrentStateDuration;
        info.speedMultiplier = memory->m_CurrentStateSpeedModifier;
    }
    else if (index == memory->m_NextStateIndex && side == kNextState)
    {
        info.normalizedTime = memory->m_NextStatePreviousTime;
        info.length = memory->m_NextStateDuration;
        info.speedMultiplier = memory->m_NextStateSpeedModifier;
    }
    else
    {
        // Only the exit side gets here. It reports a fixed normalized time of 1, with the exit
        // state's own duration and speed modifier.
        info.normalizedTime = 1.0f;
        info.length = memory->m_ExitStateDuration;
        info.speedMultiplier = memory->m_ExitStateSpeedModifier;
    }
    return true;
}

// ---- behaviours

void AnimatorControllerPlayable::CreateStateMachineBehaviours(Object* animator)
{
    const AnimatorControllerData* data = Data();
    // A filled list means the behaviours were already made; a second call must not clone them
    // again.
    if (!m_Behaviours.empty() || data == nullptr || data->GetControllerConstant() == nullptr)
        return;
    m_Animator = animator;
    dynamic_array<int32_t> prototypes(kMemTempAlloc);
    data->GetBehaviourPrototypes(prototypes);
    // Each prototype adds exactly one id, because CallBehaviours finds behaviours by their
    // position in this list. For prototypes A, shared B and C the list is clone of A, B, clone of
    // C, and index 2 still means C.
    for (int32_t id : prototypes)
    {
        Object* prototype = InstanceIDToObject(id);
        if (prototype != nullptr && dynamic_cast<PravikBehaviour*>(prototype) != nullptr &&
            !IsSharedBetweenAnimators(prototype))
        {
            // The clone gives this node its own copy of the script's fields, so animators using
            // the same controller do not change each other's.
            Object* clone = DuplicateObject(prototype);
            auto* behaviour = dynamic_cast<PravikBehaviour*>(clone);
            // A failed clone stores 0 to hold its place; leaving it out would shift every later
            // index.
            m_Behaviours.push_back(behaviour != nullptr ? behaviour->GetInstanceID() : 0);
            if (clone != nullptr)
                clone->SetHideFlags(kBehaviourHideFlags);
        }
        else
            m_Behaviours.push_back(id);
    }
    AnimationPlayable::CreateStateMachineBehaviours(animator);
}

// Undoes the creation: the clones are destroyed, while shared behaviours are only forgotten, since
// other animators may be using them.
void AnimatorControllerPlayable::DestroyStateMachineBehaviours()
{
    for (int32_t id : m_Behaviours)
    {
        Object* object = InstanceIDToObject(id);
        if (object != nullptr && dynamic_cast<PravikBehaviour*>(object) != nullptr &&
            !IsSharedBetweenAnimators(object))
            DestroyObjectWithChecks(object, false);
    }
    m_Behaviours.clear();
    AnimationPlayable::DestroyStateMachineBehaviours();
}

// The caller names no layer, so m_EvaluatedLayer is used. The argument order differs too: the
// message comes first here and last in the call below.
void AnimatorControllerPlayable::SendStateMachineMessage(uint32_t message, uint32_t fullPathId)
{
    SendStateMachineMessage(fullPathId, m_EvaluatedLayer, message);
}

// The state form: behaviours receive the full state info, and the path hash argument is not used.
bool AnimatorControllerPlayable::SendStateMessage(const AnimatorStateInfo& stateInfo, int32_t layer,
                                                  uint32_t messageId)
{
    return CallBehaviours(stateInfo.fullPathHash, layer, messageId, &stateInfo, 0);
}

// The hash serves twice, as the key that finds the behaviours and as the argument they receive.
bool AnimatorControllerPlayable::SendStateMachineMessage(uint32_t pathHash, int32_t layer, uint32_t messageId)
{
    return CallBehaviours(pathHash, layer, messageId, nullptr, pathHash);
}

// Calls the matching method on each behaviour registered for this key and layer. A null stateInfo
// selects the state machine form. Returns true if at least one call finished without an exception.
bool AnimatorControllerPlayable::CallBehaviours(uint32_t key, int32_t layer, uint32_t messageId,
                                                const AnimatorStateInfo* stateInfo, uint32_t pathHash)
{
    const AnimatorControllerData* data = Data();
    if (data == nullptr)
        return false;
    uint32_t entryCount = 0;
    const StateMachineBehaviourRange* map = data->GetBehaviourMap(entryCount);
    if (map == nullptr)
        return false;
    const StateMachineBehaviourRange* end = map + entryCount;
    // Relies on the map being sorted by key, then by layer. With entries (5,0), (5,1), (9,0), a
    // search for (5,1) finds the second.
    const StateMachineBehaviourRange* entry =
        std::lower_bound(map, end, StateMachineBehaviourRange{key, layer, 0, 0},
                         [](const StateMachineBehaviourRange& a, const StateMachineBehaviourRange& b)
                         { return a.key != b.key ? a.key < b.key : a.layer < b.layer; });
    // The search gives the first entry not below the one asked for, so a miss has to be ruled out:
    // in that same map, (5,2) lands on (9,0).
    if (entry == end || entry->key != key || entry->layer != layer)
        return false;
    uint32_t indexCount = 0;
    const uint32_t* indices = data->GetBehaviourIndices(indexCount);
    const int32_t animatorID = m_Animator != nullptr ? m_Animator->GetInstanceID() : 0;
    // Goes from the entry's range through the index table to the behaviour list. With first 4 and
    // i 1, indices[5] might be 2, which selects m_Behaviours[2]. Resolved anew for each i, since
    // an earlier script call may have destroyed or disabled the behaviour.
    auto behaviourAt = [&](uint32_t i) -> PravikBehaviour*
    {
        const uint32_t at = entry->first + i;
        if (indices == nullptr || at >= indexCount || indices[at] >= m_Behaviours.size())
            return nullptr;
        return LiveBehaviour(m_Behaviours[indices[at]]);
    };

    const int slot = MethodSlotOf(messageId);
    if (slot < 0)
    {
        // Warns once for each live behaviour that would have been called, so an unknown id with no
        // receiver stays silent.
        for (uint32_t i = 0; i < entry->count; ++i)
            if (behaviourAt(i) != nullptr)
                ReportMessageFormat(kLogModeWarningWithPosition, animatorID, __LINE__,
                                    "Unknow Message ID: %x", messageId);
        return false;
    }
    const bool stateForm = stateInfo != nullptr;
    // The state form passes animator, state info and layer; the machine form passes animator and
    // path hash. A script method may declare one parameter more, which is then filled with null.
    const int required = stateForm ? 3 : 2;
    bool completed = false;
    for (uint32_t i = 0; i < entry->count; ++i)
    {
        // The previous script call may have unbound the controller, so this is checked before
        // every behaviour.
        if (!IsValid())
            break;
        PravikBehaviour* behaviour = behaviourAt(i);
        if (behaviour == nullptr || behaviour->GetScriptCache() == nullptr)
            continue;
        const ScriptingMethodHandle method = behaviour->GetScriptCache()->GetMethod(slot);
        // The script does not implement this message, which is not an error.
        if (method.method == nullptr)
            continue;
        ScriptingInvocation invocation(method);
        invocation.SetTarget(behaviour->GetInstance());
        invocation.SetObjectInstanceIDContextForException(behaviour->GetInstanceID());
        // The exception comes back through Invoke and is logged below with the behaviour's id, so
        // the invocation must not log it as well.
        invocation.SetLogException(false);
        invocation.AddObject(WrapperOf(m_Animator));
        // Copied anew for each behaviour, so changes made by one script do not reach the next. It
        // is declared outside the branch because its address must still be good when Invoke runs.
        AnimatorStateInfo info = stateInfo != nullptr ? *stateInfo : AnimatorStateInfo{};
        if (stateForm)
        {
            invocation.AddStruct(&info);
            invocation.AddInt(layer);
        }
        else
            invocation.AddInt(int32_t(pathHash));
        if (ScriptingMethodGetParamCount(method.method) == required + 1)
            invocation.AddObject(nullptr); // the node has no managed companion here
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        // An exception is logged and the loop goes on, so one failing script does not keep the
        // others from being called.
        if (exception != nullptr)
            LogScriptingException(exception, behaviour->GetInstanceID());
        else
            completed = true;
    }
    return completed;
}
