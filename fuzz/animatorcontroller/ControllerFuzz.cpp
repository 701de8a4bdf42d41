// Builds a controller from arbitrary bytes, with indices anywhere: a
// constant the checks let through is run for several frames of changing
// parameters, steps and goto requests, which must stay inside its records
// and give back every state node it built.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/animation/kinrova/controller/Controller.h"
#include "runtime/animation/kinrova/memory/Allocator.h"

namespace
{
using namespace kinrova;

// Hands out the fuzz input one byte at a time. Past the end each read gives 0, so a short input
// still builds a complete, repeatable controller. The order of the reads decides what an input
// means: adding or moving one changes what saved inputs build.
class Bytes
{
public:
    Bytes(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    uint8_t U8() { return m_At < m_Size ? m_Data[m_At++] : 0; }
    // The argument must not be 0, since it is a divisor. One byte is used, so results never exceed
    // 255; a byte of 200 with a bound of 6 gives 2.
    uint32_t Small(uint32_t below) { return U8() % below; }
    float Unit() { return float(U8()) / 128.0f; } // 0 to 2
    bool Bit() { return (U8() & 1) != 0; }
    // The low two bits choose the kind and the rest the number: 13 gives selector 3 (13 % 4 = 1,
    // 13 >> 2 = 3), 22 gives state 5. MakeMachine builds at most 4 states and 2 selectors, so some
    // destinations lie outside the machine on purpose.
    uint32_t Destination()
    {
        const uint8_t b = U8();
        if (b % 4 == 0)
            return kNoDestination;
        if (b % 4 == 1)
            return kSelectorDestination + (b >> 2) % 4;
        return (b >> 2) % 6;
    }
    uint32_t ParameterId() { return Small(6); } // 1-4 exist, 0 and 5 do not

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

// Makes the array a view of the vector's storage without taking ownership. The vector must outlive
// the array and not grow afterwards; an empty one becomes a null pointer with count 0.
template <class T> void Point(BlobArray<T>& array, std::vector<T>& items)
{
    array.count = uint32_t(items.size());
    array.data = items.empty() ? nullptr : items.data();
}

// Every record of one generated controller, each at a fixed address.
struct Records
{
    // The outer vectors grow while records are being built, but only the unique_ptrs move. The
    // records and inner vectors stay put on the heap, so pointers already taken to them remain
    // valid.
    std::vector<std::unique_ptr<ConditionConstant>> conditions;
    std::vector<std::unique_ptr<std::vector<OffsetPtr<ConditionConstant>>>> conditionLists;
    std::vector<std::unique_ptr<TransitionConstant>> transitions;
    std::vector<std::unique_ptr<std::vector<OffsetPtr<TransitionConstant>>>> transitionLists;
    std::vector<std::unique_ptr<SelectorTransitionConstant>> selectorTransitions;
    std::vector<std::unique_ptr<std::vector<OffsetPtr<SelectorTransitionConstant>>>> selectorTransitionLists;
    std::vector<std::unique_ptr<SelectorStateConstant>> selectors;
    std::vector<OffsetPtr<SelectorStateConstant>> selectorPointers;
    std::vector<std::unique_ptr<BlendTreeNodeConstant>> nodes;
    std::vector<std::unique_ptr<std::vector<uint32_t>>> children;
    std::vector<std::unique_ptr<std::vector<float>>> thresholds;
    std::vector<std::unique_ptr<Blend1dDataConstant>> blend1d;
    std::vector<std::unique_ptr<std::vector<OffsetPtr<BlendTreeNodeConstant>>>> nodeLists;
    std::vector<std::unique_ptr<BlendTreeConstant>> trees;
    std::vector<std::unique_ptr<std::vector<OffsetPtr<BlendTreeConstant>>>> treeLists;
    std::vector<std::unique_ptr<std::vector<int32_t>>> treeIndices;
    std::vector<std::unique_ptr<StateConstant>> states;
    std::vector<OffsetPtr<StateConstant>> statePointers;
    StateMachineConstant machine{};
    std::vector<OffsetPtr<StateMachineConstant>> machinePointers;
    // Two are enough, because the entry point uses one or two layers.
    LayerConstant layers[2]{};
    std::vector<OffsetPtr<LayerConstant>> layerPointers;
    ControllerConstant controller{};
};

// Adds 0 to 2 conditions with a first value of 0 to 8, a parameter of 0 to 5 and a last value from
// -1 to just under 1.
void MakeConditions(Bytes& in, Records& r, BlobArray<OffsetPtr<ConditionConstant>>& out)
{
    auto list = std::make_unique<std::vector<OffsetPtr<ConditionConstant>>>(in.Small(3));
    for (OffsetPtr<ConditionConstant>& pointer : *list)
    {
        // Braces evaluate their values from left to right, so the three reads happen in a fixed
        // order; as function arguments their order would be up to the compiler.
        r.conditions.push_back(std::make_unique<ConditionConstant>(
            ConditionConstant{in.Small(9), in.ParameterId(), in.Unit() - 1}));
        pointer = r.conditions.back().get();
    }
    // Must come before the move below, which leaves list null. The move itself does not disturb
    // the stored elements.
    Point(out, *list);
    r.conditionLists.push_back(std::move(list));
}

void MakeTransitions(Bytes& in, Records& r, BlobArray<OffsetPtr<TransitionConstant>>& out)
{
    auto list = std::make_unique<std::vector<OffsetPtr<TransitionConstant>>>(in.Small(4));
    for (OffsetPtr<TransitionConstant>& pointer : *list)
    {
        r.transitions.push_back(std::make_unique<TransitionConstant>());
        TransitionConstant& t = *r.transitions.back();
        MakeConditions(in, r, t.conditions);
        t.destination = in.Destination();
        // A byte divisible by 3 gives an instant transition; otherwise the duration lies between 0
        // and just under 2. The offset stays below 1, while the exit time can reach almost 3, past
        // several loops of a clip.
        t.duration = in.Small(3) == 0 ? 0.0f : in.Unit();
        t.offset = in.Unit() / 2;
        t.exitTime = in.Unit() * 1.5f;
        t.hasExitTime = in.Bit();
        t.hasFixedDuration = in.Bit();
        t.interruptionSource = in.Small(6);
        t.orderedInterruption = in.Bit();
        t.canTransitionToSelf = in.Bit();
        pointer = &t;
    }
    Point(out, *list);
    r.transitionLists.push_back(std::move(list));
}

// Builds 0 to 4 nodes whose child numbers run from 0 to 5, so a child may be missing, be the node
// itself or close a cycle. Nothing follows these links before CheckStateMachineConstant has seen
// them. The returned tree is owned by the records.
BlendTreeConstant* MakeTree(Bytes& in, Records& r)
{
    auto list = std::make_unique<std::vector<OffsetPtr<BlendTreeNodeConstant>>>(in.Small(5));
    for (OffsetPtr<BlendTreeNodeConstant>& pointer : *list)
    {
        r.nodes.push_back(std::make_unique<BlendTreeNodeConstant>());
        BlendTreeNodeConstant& node = *r.nodes.back();
        node.blendType = in.Small(6);
        node.blendParameterId = in.ParameterId();
        node.blendParameterYId = in.ParameterId();
        // Ranges from -2 to 3, while there are at most 3 clips, so both negative and too large
        // indices occur. The cast comes first to keep the subtraction signed.
        node.clipIndex = int32_t(in.Small(6)) - 2;
        node.durationScale = in.Unit();
        node.cycleOffset = in.Unit();
        node.mirror = in.Bit();
        auto children = std::make_unique<std::vector<uint32_t>>(in.Small(4));
        for (uint32_t& child : *children)
            child = in.Small(6);
        Point(node.children, *children);
        // When the bit is clear, a 1D node is left without threshold data, which gives the checks
        // that case as well.
        if (node.blendType == kBlend1d && in.Bit())
        {
            auto thresholds = std::make_unique<std::vector<float>>(children->size());
            // One threshold per child, always rising: each lies from i to just under i + 0.5, so
            // child 1 with a unit of 1.5 gets 1.375 and child 2 starts at 2 or more.
            for (size_t i = 0; i < thresholds->size(); ++i)
                (*thresholds)[i] = float(i) + in.Unit() / 4;
            r.blend1d.push_back(std::make_unique<Blend1dDataConstant>());
            Point(r.blend1d.back()->thresholds, *thresholds);
            node.blend1d = r.blend1d.back().get();
            r.thresholds.push_back(std::move(thresholds));
        }
        r.children.push_back(std::move(children));
        pointer = &node;
    }
    r.trees.push_back(std::make_unique<BlendTreeConstant>());
    Point(r.trees.back()->nodes, *list);
    r.nodeLists.push_back(std::move(list));
    return r.trees.back().get();
}

// Fills the single machine with 0 to 4 states, the transitions from any state and 0 to 2
// selectors. The pointer lists get their full size before Point is called and are not resized
// later.
void MakeMachine(Bytes& in, Records& r)
{
    StateMachineConstant& machine = r.machine;
    machine.motionSetCount = 1 + in.Small(2);
    r.statePointers.assign(in.Small(5), OffsetPtr<StateConstant>());
    for (OffsetPtr<StateConstant>& pointer : r.statePointers)
    {
        r.states.push_back(std::make_unique<StateConstant>());
        StateConstant& state = *r.states.back();
        MakeTransitions(in, r, state.transitions);
        auto trees = std::make_unique<std::vector<OffsetPtr<BlendTreeConstant>>>(in.Small(3));
        for (OffsetPtr<BlendTreeConstant>& tree : *trees)
            tree = MakeTree(in, r);
        Point(state.blendTrees, *trees);
        r.treeLists.push_back(std::move(trees));
        // Normally one index per motion set, but a byte divisible by 8 gives 3, which never
        // matches the motion set count of 1 or 2.
        auto indices = std::make_unique<std::vector<int32_t>>(in.Small(8) == 0 ? 3 : machine.motionSetCount);
        // Runs from -1 to 2, while a state has at most 2 trees, so 2 is always out of range and -1
        // points at none.
        for (int32_t& index : *indices)
            index = int32_t(in.Small(4)) - 1;
        Point(state.blendTreeIndices, *indices);
        r.treeIndices.push_back(std::move(indices));
        state.nameId = in.Small(4);
        state.speedParameterId = in.ParameterId();
        state.mirrorParameterId = in.ParameterId();
        state.cycleOffsetParameterId = in.ParameterId();
        // From -0.5 to just under 1.5, so a state can also play backwards or stand still.
        state.speed = in.Unit() - 0.5f;
        state.cycleOffset = in.Unit();
        state.output = in.Bit();
        state.resetWhenEmpty = in.Bit();
        state.mirror = in.Bit();
        pointer = &state;
    }
    Point(machine.states, r.statePointers);
    MakeTransitions(in, r, machine.anyStateTransitions);
    r.selectorPointers.assign(in.Small(3), OffsetPtr<SelectorStateConstant>());
    for (OffsetPtr<SelectorStateConstant>& pointer : r.selectorPointers)
    {
        r.selectors.push_back(std::make_unique<SelectorStateConstant>());
        SelectorStateConstant& selector = *r.selectors.back();
        auto list = std::make_unique<std::vector<OffsetPtr<SelectorTransitionConstant>>>(in.Small(3));
        for (OffsetPtr<SelectorTransitionConstant>& transition : *list)
        {
            r.selectorTransitions.push_back(std::make_unique<SelectorTransitionConstant>());
            r.selectorTransitions.back()->destination = in.Destination();
            MakeConditions(in, r, r.selectorTransitions.back()->conditions);
            transition = r.selectorTransitions.back().get();
        }
        Point(selector.transitions, *list);
        r.selectorTransitionLists.push_back(std::move(list));
        selector.fullPathId = in.U8();
        selector.isEntry = in.Bit();
        pointer = &selector;
    }
    Point(machine.selectors, r.selectorPointers);
    // Drawn from 0 to 4 whatever the number of states, so even with four states a value of 4
    // points past the end.
    machine.defaultState = in.Small(5);
}

// Draws its answers from the same input as the frames, so its calls shift what later frames read.
// A byte divisible by 16 says stop, which includes the 0 returned once the input has run out.
class Sender final : public StateMachineBehaviourSender
{
public:
    explicit Sender(Bytes& in) : m_In(in) {}
    bool ShouldContinue() override { return m_In.Small(16) != 0; }
    bool HasBehaviours() override { return true; }
    void SendStateMachineMessage(uint32_t, uint32_t) override {}

private:
    Bytes& m_In;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    Records r;
    // Read before the machine because the check below needs it to judge clip indices.
    const uint32_t clipCount = in.Small(4);
    MakeMachine(in, r);
    // A rejected machine can return at once: so far only the records hold memory, and they free it
    // themselves.
    if (!CheckStateMachineConstant(r.machine, clipCount))
        return 0;

    memory::KinrovaAllocator allocator(kMemAnimation);
    ValueArrayConstant* parameters = CreateValueArrayConstant(0, 4, allocator);
    const uint32_t types[4] = {kFloatType, kIntType, kBoolType, kTriggerType};
    uint32_t next[10] = {};
    for (uint32_t i = 0; i < 4; ++i)
    {
        // A trigger shares the bool storage, so the float, int and bool each get index 0 in their
        // own array and the trigger gets bool index 1. The frame loop writes its values to exactly
        // these places.
        const uint32_t kind = types[i] == kTriggerType ? uint32_t(kBoolType) : types[i];
        parameters->m_ValueArray[i] = ValueConstant{i + 1, 0, types[i], next[kind]++};
    }
    // Created only now, when the types and indices of all four parameters are filled in.
    ValueArray* defaults = CreateValueArray(*parameters, allocator);

    const uint32_t layerCount = 1 + in.Small(2);
    for (uint32_t j = 0; j < layerCount; ++j)
    {
        // The first layer always uses motion set 0 and reads no byte for it; a second one picks
        // any set the machine has.
        r.layers[j] = LayerConstant{0, j == 0 ? 0 : in.Small(r.machine.motionSetCount), in.Small(3),
                                    in.Unit(), in.Bit()};
        r.layerPointers.emplace_back();
        r.layerPointers.back() = &r.layers[j];
    }
    r.machinePointers.emplace_back();
    r.machinePointers.back() = &r.machine;
    // Taken after the last pointer is added, since growing the vector could move its storage.
    Point(r.controller.layers, r.layerPointers);
    Point(r.controller.stateMachines, r.machinePointers);
    r.controller.parameters = parameters;
    r.controller.defaultValues = defaults;

    // One second, then half a second: the clips are looping windows.
    std::vector<ClipMotionConstant> clips(clipCount);
    std::vector<const ClipMotionConstant*> clipPointers(clipCount);
    for (uint32_t i = 0; i < clipCount; ++i)
    {
        clips[i].windowEnd = i % 2 == 0 ? 1.0f : 0.5f;
        // The clips vector has its final size already, so these addresses stay valid through all
        // the frames.
        clipPointers[i] = &clips[i];
    }

    ControllerInput* input = CreateControllerInput(r.controller, allocator);
    ControllerMemory* memory = CreateControllerMemory(r.controller, allocator);
    ControllerWorkspace* workspace = CreateControllerWorkspace(r.controller, allocator);
    Sender sender(in);
    for (int frame = 0; frame < 12; ++frame)
    {
        ValueArray& values = *memory->m_Values;
        // From -1 to just under 3, which reaches both sides of the condition values made by
        // MakeConditions.
        values.m_FloatValues[0] = in.Unit() * 2 - 1;
        values.m_IntValues[0] = int32_t(in.Small(3));
        values.m_BoolValues[0] = in.Bit();
        values.m_BoolValues[1] = in.Bit();
        // A byte divisible by 4 files a goto request on the first machine; the request is written
        // before its active flag is raised. Once the input has run out, every remaining frame does
        // this with zeros.
        if (in.Small(4) == 0)
        {
            input->gotoStates[0] =
                GotoStateInfo{in.Small(4), in.Unit(), in.Unit() / 2, in.Unit() / 4, in.Unit(), in.Bit()};
            memory->m_StateMachineMemory[0]->m_ActiveGotoState = true;
        }
        memory->m_FirstEval = frame == 0 ? 1 : 2;
        // The step is 0 to just under 1, so time may stand still or pass the end of a half-second
        // clip in one frame. A byte divisible by 5 leaves out the sender, so evaluation also runs
        // without one.
        const ControllerFrame step{in.Unit() / 2, clipPointers.data(), clipCount,
                                   in.Small(5) == 0 ? nullptr : &sender, &allocator};
        EvaluateController(r.controller, *input, *memory, *workspace, step);
        // The weights are not compared with anything; reading them after every frame exercises
        // that access too.
        for (uint32_t j = 0; j < layerCount; ++j)
            (void)ControllerLayerWeight(r.controller, *memory, j);
    }
    // Runtime objects go in the reverse of their creation, with the parameter description last
    // because the default values were made from it. The records and clips are locals and outlive
    // them all.
    DestroyControllerWorkspace(workspace, allocator);
    DestroyControllerMemory(memory, allocator);
    DestroyControllerInput(input, allocator);
    DestroyValueArray(defaults, allocator);
    DestroyValueArrayConstant(parameters, allocator);
    return 0;
}
