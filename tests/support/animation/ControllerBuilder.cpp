/*
 * Gathers clips, state machines, states, transitions and layers in growing lists, and lays the
 * pointer arrays of a controller constant over them at the end. Records sit behind unique_ptr, so
 * a reference handed out by one call stays good while later calls add more. Indices returned by
 * the Add calls are the keys for the next ones and are used unchecked. Finish comes after the last
 * addition, because a list that grows may move the buffer an array points at.
 */
#include "tests/support/animation/ControllerBuilder.h"

namespace animation_test
{
using namespace kinrova;

namespace
{
// The array borrows the vector's buffer, so the vector must outlive it and keep its size. An empty
// vector gives count 0 and a null pointer.
template <class T> void Point(BlobArray<T>& array, std::vector<T>& items)
{
    array.count = uint32_t(items.size());
    array.data = items.empty() ? nullptr : items.data();
}

// Takes its full size first and then writes each slot in place, so no filled OffsetPtr is moved by
// a growing vector.
template <class T>
void PointAll(std::vector<OffsetPtr<T>>& pointers, const std::vector<std::unique_ptr<T>>& items)
{
    pointers.assign(items.size(), OffsetPtr<T>());
    for (size_t i = 0; i < items.size(); ++i)
        pointers[i] = items[i].get();
}
} // namespace

// AddTransition hands out the constant inside this record, and AddCondition finds the record again
// by that constant's address.
struct ControllerBuilder::Transition
{
    TransitionConstant constant{};
    std::vector<std::unique_ptr<ConditionConstant>> conditions;
    std::vector<OffsetPtr<ConditionConstant>> conditionPointers;
};

struct ControllerBuilder::StateRecord
{
    StateConstant constant{};
    std::vector<std::unique_ptr<Transition>> transitionRecords;
    std::vector<OffsetPtr<TransitionConstant>> transitionPointers;
    // One entry per motion set: 0 picks the state's single tree, -1 means no tree.
    std::vector<int32_t> treeIndices;
    // Node 0 is the root; the clips of a blend follow it from node 1.
    std::vector<std::unique_ptr<BlendTreeNodeConstant>> nodes;
    std::vector<OffsetPtr<BlendTreeNodeConstant>> nodePointers;
    std::vector<uint32_t> children;
    std::vector<float> thresholds;
    // Linked to the root by Finish for a blending root; a state with one clip leaves it unused.
    Blend1dDataConstant blend1d{};
    BlendTreeConstant tree{};
    std::vector<OffsetPtr<BlendTreeConstant>> treePointers;
    bool hasTree = false;
};

struct ControllerBuilder::Machine
{
    StateMachineConstant constant{};
    std::vector<std::unique_ptr<StateRecord>> states;
    std::vector<OffsetPtr<StateConstant>> statePointers;
    std::vector<std::unique_ptr<Transition>> anyState;
    std::vector<OffsetPtr<TransitionConstant>> anyStatePointers;
};

// The default values are created from the parameter constant, so the parameters come first here
// and go last in the destructor.
ControllerBuilder::ControllerBuilder(memory::Allocator& allocator,
                                     std::initializer_list<std::pair<uint32_t, uint32_t>> parameters)
    : m_Allocator(allocator)
{
    m_Parameters = MakeValueConstant(allocator, parameters);
    m_Defaults = CreateValueArray(*m_Parameters, allocator);
}

ControllerBuilder::~ControllerBuilder()
{
    DestroyValueArray(m_Defaults, m_Allocator);
    DestroyValueArrayConstant(m_Parameters, m_Allocator);
}

// The clip has no curves, just a looping window from 0 to length. Both clip lists grow together,
// so the returned index fits either.
uint32_t ControllerBuilder::AddClip(float length)
{
    TestClip::Description description;
    description.windowEnd = length;
    description.looping = true;
    m_Clips.push_back(std::make_unique<TestClip>(description));
    m_ClipPointers.push_back(&m_Clips.back()->Constant());
    return uint32_t(m_Clips.size() - 1);
}

uint32_t ControllerBuilder::AddStateMachine(uint32_t motionSetCount)
{
    m_Machines.push_back(std::make_unique<Machine>());
    m_Machines.back()->constant.motionSetCount = motionSetCount;
    return uint32_t(m_Machines.size() - 1);
}

// The motion set count is read from the machine now; changing it later does not resize this
// state's indices. With two motion sets, clip 3 gives indices {0, 0} and one node playing clip 3,
// while clip -1 gives {-1, -1} and no node.
uint32_t ControllerBuilder::AddState(uint32_t machine, int32_t clip, uint32_t nameId)
{
    Machine& owner = *m_Machines[machine];
    owner.states.push_back(std::make_unique<StateRecord>());
    StateRecord& state = *owner.states.back();
    state.constant.speed = 1;
    state.constant.nameId = nameId;
    state.constant.resetWhenEmpty = true;
    state.treeIndices.assign(owner.constant.motionSetCount, clip < 0 ? -1 : 0);
    if (clip >= 0)
    {
        state.hasTree = true;
        state.nodes.push_back(std::make_unique<BlendTreeNodeConstant>());
        state.nodes.back()->clipIndex = clip;
        state.nodes.back()->durationScale = 1;
    }
    return uint32_t(owner.states.size() - 1);
}

// Begins as a state without a tree and then replaces its indices with 0. Clips {4, 7} make three
// nodes: the blending root, then nodes 1 and 2 playing clips 4 and 7, with root children {1, 2}.
uint32_t ControllerBuilder::AddBlendState(uint32_t machine, uint32_t parameterId,
                                          std::vector<float> thresholds, std::vector<int32_t> clips,
                                          uint32_t nameId)
{
    const uint32_t index = AddState(machine, -1, nameId);
    StateRecord& state = *m_Machines[machine]->states[index];
    state.hasTree = true;
    state.treeIndices.assign(m_Machines[machine]->constant.motionSetCount, 0);
    state.thresholds = std::move(thresholds);
    state.nodes.push_back(std::make_unique<BlendTreeNodeConstant>());
    BlendTreeNodeConstant& root = *state.nodes.back();
    root.blendType = kBlend1d;
    root.blendParameterId = parameterId;
    // A negative clip index is how Finish tells a blending root from a single clip.
    root.clipIndex = -1;
    root.durationScale = 1;
    for (size_t i = 0; i < clips.size(); ++i)
    {
        state.children.push_back(uint32_t(i + 1));
        state.nodes.push_back(std::make_unique<BlendTreeNodeConstant>());
        state.nodes.back()->clipIndex = clips[i];
        state.nodes.back()->durationScale = 1;
    }
    return index;
}

// Finish points at this same record, so plain fields set through the reference reach the
// controller even afterwards. The array fields are overwritten by Finish.
StateConstant& ControllerBuilder::State(uint32_t machine, uint32_t state)
{
    return m_Machines[machine]->states[state]->constant;
}

// Transitions keep the order in which they were added. Pass the returned reference itself to
// AddCondition, not a copy of the constant.
TransitionConstant& ControllerBuilder::AddTransition(uint32_t machine, int32_t from, uint32_t to)
{
    Machine& owner = *m_Machines[machine];
    auto& list = from < 0 ? owner.anyState : owner.states[size_t(from)]->transitionRecords;
    list.push_back(std::make_unique<Transition>());
    TransitionConstant& transition = list.back()->constant;
    transition.destination = to;
    transition.interruptionSource = 0;
    return transition;
}

// Compares addresses across the any-state list and every state's list of each machine. A
// transition that is not one of this builder's records matches nothing, and the condition is
// dropped without a sign.
void ControllerBuilder::AddCondition(TransitionConstant& transition, uint32_t mode, uint32_t parameterId,
                                     float threshold)
{
    for (auto& machine : m_Machines)
    {
        auto find = [&](std::vector<std::unique_ptr<Transition>>& list)
        {
            for (auto& record : list)
                if (&record->constant == &transition)
                    record->conditions.push_back(
                        std::make_unique<ConditionConstant>(ConditionConstant{mode, parameterId, threshold}));
        };
        find(machine->anyState);
        for (auto& state : machine->states)
            find(state->transitionRecords);
    }
}

// The layer is copied, so later changes to the caller's object have no effect.
void ControllerBuilder::AddLayer(const LayerConstant& layer)
{
    m_Layers.push_back(std::make_unique<LayerConstant>(layer));
}

// Works from the inside out, filling each pointer list before an array is pointed at it. Every
// list is rebuilt with assign, so calling it again after more additions refreshes the whole
// constant. The result lives in the builder and borrows its memory, so it must not outlive it.
// Clips are not part of it and are handed over through Clips().
ControllerConstant& ControllerBuilder::Finish()
{
    auto pointTransition = [](Transition& record)
    {
        PointAll(record.conditionPointers, record.conditions);
        Point(record.constant.conditions, record.conditionPointers);
    };
    for (auto& machine : m_Machines)
    {
        for (auto& state : machine->states)
        {
            // PointAll does not fit here, since the list holds records and the pointers must go to
            // the constant inside each one.
            state->transitionPointers.assign(state->transitionRecords.size(),
                                             OffsetPtr<TransitionConstant>());
            for (size_t i = 0; i < state->transitionRecords.size(); ++i)
            {
                pointTransition(*state->transitionRecords[i]);
                state->transitionPointers[i] = &state->transitionRecords[i]->constant;
            }
            Point(state->constant.transitions, state->transitionPointers);
            Point(state->constant.blendTreeIndices, state->treeIndices);
            // Without a tree the pointer list stays empty and blendTrees gets count 0, which
            // agrees with the -1 indices.
            if (state->hasTree)
            {
                BlendTreeNodeConstant& root = *state->nodes[0];
                if (root.clipIndex < 0)
                {
                    Point(root.children, state->children);
                    Point(state->blend1d.thresholds, state->thresholds);
                    root.blend1d = &state->blend1d;
                }
                PointAll(state->nodePointers, state->nodes);
                Point(state->tree.nodes, state->nodePointers);
                // One tree serves all motion sets, as their indices are all 0.
                state->treePointers.assign(1, OffsetPtr<BlendTreeConstant>());
                state->treePointers[0] = &state->tree;
            }
            Point(state->constant.blendTrees, state->treePointers);
        }
        machine->statePointers.assign(machine->states.size(), OffsetPtr<StateConstant>());
        for (size_t i = 0; i < machine->states.size(); ++i)
            machine->statePointers[i] = &machine->states[i]->constant;
        Point(machine->constant.states, machine->statePointers);
        machine->anyStatePointers.assign(machine->anyState.size(), OffsetPtr<TransitionConstant>());
        for (size_t i = 0; i < machine->anyState.size(); ++i)
        {
            pointTransition(*machine->anyState[i]);
            machine->anyStatePointers[i] = &machine->anyState[i]->constant;
        }
        Point(machine->constant.anyStateTransitions, machine->anyStatePointers);
    }
    m_MachinePointers.assign(m_Machines.size(), OffsetPtr<StateMachineConstant>());
    for (size_t i = 0; i < m_Machines.size(); ++i)
        m_MachinePointers[i] = &m_Machines[i]->constant;
    PointAll(m_LayerPointers, m_Layers);
    Point(m_Constant.layers, m_LayerPointers);
    Point(m_Constant.stateMachines, m_MachinePointers);
    m_Constant.parameters = m_Parameters;
    m_Constant.defaultValues = m_Defaults;
    return m_Constant;
}

ControllerInstance::ControllerInstance(const ControllerConstant& constant, memory::Allocator& allocator)
    : m_Allocator(allocator)
{
    m_Input = CreateControllerInput(constant, allocator);
    m_Memory = CreateControllerMemory(constant, allocator);
    m_Workspace = CreateControllerWorkspace(constant, allocator);
}

// Frees in the reverse order of creation, through the allocator that made the three parts.
ControllerInstance::~ControllerInstance()
{
    DestroyControllerWorkspace(m_Workspace, m_Allocator);
    DestroyControllerMemory(m_Memory, m_Allocator);
    DestroyControllerInput(m_Input, m_Allocator);
}
} // namespace animation_test
