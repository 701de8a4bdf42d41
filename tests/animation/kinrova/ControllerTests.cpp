/*
 * Checks the records a controller runs on: the memory, input and workspace created from its
 * constant data, the layer weights computed from them, and the block a memory is recorded into. A
 * fixture builds the constant data in its own members, and each of its tests creates records from
 * that through a counting allocator, then destroys them. The fixture itself holds two allocations,
 * so leak checks compare against the live count taken beforehand and not against zero. The last
 * test needs no fixture and looks up former field names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/animation/kinrova/controller/Controller.h"
#include "runtime/animation/kinrova/memory/BlobTransfer.h"
#include "runtime/persistence/serialize/FormerFieldNames.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace ControllerTests
{
namespace
{
using namespace kinrova;

// Aims the array at the vector's own storage without copying. The vector has to be complete by
// then and outlive the array, because growing it would move the items. An empty vector gives a
// null pointer.
template <class T> void Point(BlobArray<T>& array, std::vector<T>& items)
{
    array.count = uint32_t(items.size());
    array.data = items.empty() ? nullptr : items.data();
}

// Three layers: 0 owns state machine 0, 1 is synchronised to it (with
// synchronised timing), 2 too but without; one bool parameter set by
// default.
class ControllerRecords : public ::testing::Test
{
protected:
    // All three layers name state machine 0 and differ in their motion set, 0 to 2, which is why
    // the machine has three motion sets. The default weights are 0.3, 0.5 and 0.75.
    void SetUp() override
    {
        m_Layers[0] = LayerConstant{0, 0, 0, 0.3f, false};
        m_Layers[1] = LayerConstant{0, 1, 1, 0.5f, true};
        m_Layers[2] = LayerConstant{0, 2, 0, 0.75f, false};
        for (LayerConstant& layer : m_Layers)
            m_LayerPointers.emplace_back(), m_LayerPointers.back() = &layer;
        // A default state other than 0 can be told from memory that was merely zeroed.
        m_Machine.defaultState = 1;
        m_Machine.motionSetCount = 3;
        m_MachinePointers.emplace_back(), m_MachinePointers.back() = &m_Machine;
        // The arrays are pointed at the vectors only after the last item has been added.
        Point(m_Constant.layers, m_LayerPointers);
        Point(m_Constant.stateMachines, m_MachinePointers);
        m_Parameters = animation_test::MakeValueConstant(m_Allocator, {{7, kBoolType}});
        m_Defaults = CreateValueArray(*m_Parameters, m_Allocator);
        m_Defaults->m_BoolValues[0] = true;
        m_Constant.parameters = m_Parameters;
        m_Constant.defaultValues = m_Defaults;
    }
    // Only the parameter records came from the allocator; the layers and the machine are members
    // and go with the fixture.
    void TearDown() override
    {
        DestroyValueArray(m_Defaults, m_Allocator);
        DestroyValueArrayConstant(m_Parameters, m_Allocator);
    }

    CountingAllocator m_Allocator;
    LayerConstant m_Layers[3];
    std::vector<OffsetPtr<LayerConstant>> m_LayerPointers;
    StateMachineConstant m_Machine{};
    std::vector<OffsetPtr<StateMachineConstant>> m_MachinePointers;
    // Refers to the members above and owns none of them.
    ControllerConstant m_Constant{};
    ValueArrayConstant* m_Parameters = nullptr;
    ValueArray* m_Defaults = nullptr;
};

TEST_F(ControllerRecords, MemoryStartsFromTheDefaultsAndInputAtSpeedOne)
{
    // The parameter constant and the default values are already allocated, so this count is the
    // baseline.
    const size_t live = m_Allocator.LiveCount();
    ControllerMemory* memory = CreateControllerMemory(m_Constant, m_Allocator);
    ASSERT_NE(memory, nullptr);
    ASSERT_EQ(memory->m_StateMachineCount, 1u);
    // The current state is the machine's default state, and the layer weights and parameter values
    // below likewise come from the constant data.
    EXPECT_EQ(memory->m_StateMachineMemory[0]->m_CurrentStateIndex, 1u);
    EXPECT_EQ(memory->m_StateMachineMemory[0]->m_MotionSetCount, 3u);
    ASSERT_EQ(memory->m_LayerCount, 3u);
    EXPECT_EQ(memory->m_LayerWeights[1], 0.5f);
    ASSERT_NE(memory->m_Values, nullptr);
    EXPECT_TRUE(memory->m_Values->m_BoolValues[0]);
    EXPECT_EQ(memory->m_FirstEval, 0u);
    EXPECT_FALSE(memory->m_InPlayback);
    ControllerInput* input = CreateControllerInput(m_Constant, m_Allocator);
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(input->speed, 1.0f);
    EXPECT_EQ(input->layerCount, 3u);
    EXPECT_EQ(input->gotoStates[2].stateId, 0u);
    DestroyControllerInput(input, m_Allocator);
    DestroyControllerMemory(memory, m_Allocator);
    EXPECT_EQ(m_Allocator.LiveCount(), live);
}

// A recorded controller memory: its fields in their order, offsets where the
// live record points.
struct RecordedStateMachineMemory
{
    // The test lays this struct over recorded bytes, so the order and width of its fields have to
    // match the record. It has no m_FixedTransition, although that is recorded too; each machine
    // is reached through its own offset, so the size of this struct is never used to step to
    // another.
    uint32_t m_MotionSetCount;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex;
    uint32_t m_NextStateIndex;
    uint32_t m_ExitStateIndex;
    int32_t m_TransitionIndex;
    int32_t m_TransitionSourceStateIndex;
    uint32_t m_TransitionType;
    float m_CurrentStatePreviousTime;
};
// The counts stand before the offsets they belong to. The test also writes through this struct, to
// give a block another shape.
struct RecordedControllerMemory
{
    uint32_t m_StateMachineCount;
    OffsetPtr<OffsetPtr<RecordedStateMachineMemory>> m_StateMachineMemory;
    uint32_t m_LayerCount;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;
    uint32_t m_FirstEval;
    bool m_InPlayback;
};

TEST_F(ControllerRecords, TheMemoryIsRecordedAsOneBlockInItsFieldOrderAndReadsBack)
{
    ControllerMemory* memory = CreateControllerMemory(m_Constant, m_Allocator);
    ASSERT_NE(memory, nullptr);
    StateMachineMemory& machine = *memory->m_StateMachineMemory[0];
    // The values changed here differ from the defaults and are exact in binary, so plain equality
    // shows whether each one was recorded.
    machine.m_MotionSetAutoWeightArray[2] = 0.25f;
    machine.m_TransitionIndex = 4;
    machine.m_CurrentStatePreviousTime = 0.625f;
    memory->m_LayerWeights[2] = 0.125f;
    memory->m_FirstEval = 2;

    dynamic_array<uint8_t> bytes(kMemAnimation);
    memory::WriteBlob(*memory, bytes);
    // The measured size has to match the written size exactly, so that storage can be set aside
    // before writing.
    EXPECT_EQ(memory::MeasureBlob(*memory), bytes.size());
    // Moved elsewhere, the block still reads.
    std::vector<uint64_t> moved((bytes.size() + 7) / 8);
    std::memcpy(moved.data(), bytes.data(), bytes.size());
    // The block is read in place at its new address, which works only because it holds offsets and
    // not addresses.
    const auto& recorded = *reinterpret_cast<const RecordedControllerMemory*>(moved.data());
    ASSERT_EQ(recorded.m_StateMachineCount, 1u);
    const RecordedStateMachineMemory& recordedMachine = *recorded.m_StateMachineMemory[0];
    EXPECT_EQ(recordedMachine.m_MotionSetCount, 3u);
    EXPECT_EQ(recordedMachine.m_MotionSetAutoWeightArray[2], 0.25f);
    EXPECT_EQ(recordedMachine.m_CurrentStateIndex, 1u);
    EXPECT_EQ(recordedMachine.m_TransitionIndex, 4);
    EXPECT_EQ(recordedMachine.m_CurrentStatePreviousTime, 0.625f);
    ASSERT_EQ(recorded.m_LayerCount, 3u);
    EXPECT_EQ(recorded.m_LayerWeights[1], 0.5f);
    EXPECT_EQ(recorded.m_LayerWeights[2], 0.125f);
    ASSERT_FALSE(recorded.m_Values.IsNull());
    ASSERT_EQ(recorded.m_Values->m_BoolCount, 1u);
    EXPECT_TRUE(recorded.m_Values->m_BoolValues[0]);
    EXPECT_EQ(recorded.m_FirstEval, 2u);
    EXPECT_FALSE(recorded.m_InPlayback);

    const std::vector<std::string> names = memory::BlobFieldNames().Collect(*memory);
    const char* const expected[] = {"m_StateMachineCount",
                                    "m_StateMachineMemory",
                                    "m_StateMachineMemory/data/Base/m_MotionSetAutoWeightArray/data",
                                    "m_StateMachineMemory/data/Base/m_FixedTransition",
                                    "m_LayerCount",
                                    "m_LayerWeights/data",
                                    "m_Values/Base/m_BoolCount",
                                    "m_FirstEval",
                                    "m_InPlayback"};
    auto at = names.begin();
    for (const char* name : expected)
    {
        // Each search begins at the previous hit, so a name that comes too early is not found.
        // Other names may lie in between.
        at = std::find(at, names.end(), name);
        ASSERT_NE(at, names.end()) << name << " in its place";
    }
    EXPECT_EQ(std::count_if(names.begin(), names.end(),
                            [](const std::string& name)
                            { return name.find("rebuild") != std::string::npos; }),
              0)
        << "a pending rebuild is not recorded";

    // Read back into another memory of the same controller: every value
    // returns; a block of another shape changes nothing.
    ControllerMemory* other = CreateControllerMemory(m_Constant, m_Allocator);
    // The restore fills a memory that already exists, so it has to come from the same constant
    // data to have matching counts.
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(memory::BlobRestore::Into(moved.data(), *other));
    EXPECT_EQ(other->m_StateMachineMemory[0]->m_MotionSetAutoWeightArray[2], 0.25f);
    EXPECT_EQ(other->m_StateMachineMemory[0]->m_TransitionIndex, 4);
    EXPECT_EQ(other->m_StateMachineMemory[0]->m_CurrentStatePreviousTime, 0.625f);
    EXPECT_EQ(other->m_LayerWeights[2], 0.125f);
    EXPECT_TRUE(other->m_Values->m_BoolValues[0]);
    EXPECT_EQ(other->m_FirstEval, 2u);
    // The block now claims two layers while the memory has three.
    reinterpret_cast<RecordedControllerMemory*>(moved.data())->m_LayerCount = 2;
    // The block still holds 2 here, so a restore that began writing before it noticed the mismatch
    // would show.
    other->m_FirstEval = 0;
    EXPECT_FALSE(memory::BlobRestore::Into(moved.data(), *other));
    EXPECT_EQ(other->m_FirstEval, 0u) << "untouched";
    EXPECT_EQ(other->m_LayerCount, 3u);
    DestroyControllerMemory(other, m_Allocator);
    DestroyControllerMemory(memory, m_Allocator);
}

TEST_F(ControllerRecords, ASynchronisedLayerWithoutTimingWeighsNothingInTheDurations)
{
    ControllerMemory* memory = CreateControllerMemory(m_Constant, m_Allocator);
    ASSERT_NE(memory, nullptr);
    // Layer 2 gets full weight, so the zero expected below can only come from its missing
    // synchronised timing.
    memory->m_LayerWeights[2] = 1;
    // The start values -1 and 5 are not among the expected results, so an output that was never
    // written is noticed.
    float weights[3] = {-1, -1, -1};
    int32_t gotoLayer = 5;
    StateMachineMotionSetWeights(m_Constant, *memory, 0, weights, 3, gotoLayer);
    EXPECT_EQ(weights[0], 1.0f);
    EXPECT_EQ(weights[1], 0.5f);
    EXPECT_EQ(weights[2], 0.0f);
    // The layer reported is 0, the one that owns the machine.
    EXPECT_EQ(gotoLayer, 0);
    DestroyControllerMemory(memory, m_Allocator);
}

TEST_F(ControllerRecords, LayerZeroWeighsOneAndTheOthersTheirAutoWeightTimesTheirOwn)
{
    ControllerMemory* memory = CreateControllerMemory(m_Constant, m_Allocator);
    ASSERT_NE(memory, nullptr);
    // Layer 0 ignores its stored weight: it counts as 1 even with 0.1 here.
    memory->m_LayerWeights[0] = 0.1f;
    StateMachineMemory& machine = *memory->m_StateMachineMemory[0];
    ASSERT_NE(machine.m_MotionSetAutoWeightArray, nullptr);
    machine.m_MotionSetAutoWeightArray[1] = 0.5f;
    machine.m_MotionSetAutoWeightArray[2] = 1;
    EXPECT_EQ(ControllerLayerWeight(m_Constant, *memory, 0), 1.0f);
    // The automatic weight 0.5 times the layer's own 0.5 gives 0.25; layer 2 has 1 * 0.75. The
    // automatic weights are indexed by motion set, which in this fixture equals the layer index.
    EXPECT_EQ(ControllerLayerWeight(m_Constant, *memory, 1), 0.25f);
    EXPECT_EQ(ControllerLayerWeight(m_Constant, *memory, 2), 0.75f);
    DestroyControllerMemory(memory, m_Allocator);
}

TEST_F(ControllerRecords, AFailedAllocationLeavesNothingBehind)
{
    // Moves the point of failure one allocation further each time, so that a creation is broken
    // off at different depths. Whatever comes back, null or a memory, is passed to the destroy
    // call, and the live count has to return to where it was.
    for (int64_t failAt = 0; failAt < 8; ++failAt)
    {
        const size_t live = m_Allocator.LiveCount();
        m_Allocator.FailFrom(failAt);
        ControllerMemory* memory = CreateControllerMemory(m_Constant, m_Allocator);
        m_Allocator.NeverFail();
        DestroyControllerMemory(memory, m_Allocator);
        EXPECT_EQ(m_Allocator.LiveCount(), live) << failAt;
    }
}
} // namespace

namespace
{
TEST_F(ControllerRecords, TheWorkspaceIsSizedForTheLargestTreeTheBoolsAndTheMotionSets)
{
    // One state with one blend tree of four nodes; the tree workspace and tree output capacities
    // are expected to equal that node count.
    std::vector<BlendTreeNodeConstant> nodes(4, BlendTreeNodeConstant{});
    std::vector<OffsetPtr<BlendTreeNodeConstant>> nodePointers(4);
    for (size_t i = 0; i < 4; ++i)
        nodePointers[i] = &nodes[i];
    BlendTreeConstant tree{};
    Point(tree.nodes, nodePointers);
    std::vector<OffsetPtr<BlendTreeConstant>> trees(1);
    trees[0] = &tree;
    StateConstant state{};
    Point(state.blendTrees, trees);
    std::vector<OffsetPtr<StateConstant>> states(1);
    states[0] = &state;
    // The machine now refers to vectors local to this test, so a workspace has to be created while
    // they are alive.
    Point(m_Machine.states, states);

    const size_t live = m_Allocator.LiveCount();
    ControllerWorkspace* workspace = CreateControllerWorkspace(m_Constant, m_Allocator);
    ASSERT_NE(workspace, nullptr);
    ASSERT_EQ(workspace->stateMachineCount, 1u);
    EXPECT_EQ(workspace->treeWorkspaces[0]->capacity, 4u);
    EXPECT_EQ(workspace->treeOutputs[0]->capacity, 4u);
    // One entry for each bool parameter, of which the fixture has one.
    EXPECT_EQ(workspace->triggerResetCount, 1u);
    EXPECT_EQ(workspace->motionSetWeightCount, 3u);
    // Both values are set by hand so that the start of a frame has something to clear.
    workspace->triggerReset[0] = 1;
    workspace->outputFlag = true;
    BeginControllerFrame(*workspace);
    EXPECT_EQ(workspace->triggerReset[0], 0);
    EXPECT_FALSE(workspace->outputFlag);
    DestroyControllerWorkspace(workspace, m_Allocator);
    EXPECT_EQ(m_Allocator.LiveCount(), live);

    // The same check as for the memory, over ten points of failure; the destroy call again takes
    // whatever the creation returned.
    for (int64_t failAt = 0; failAt < 10; ++failAt)
    {
        m_Allocator.FailFrom(failAt);
        workspace = CreateControllerWorkspace(m_Constant, m_Allocator);
        m_Allocator.NeverFail();
        DestroyControllerWorkspace(workspace, m_Allocator);
        EXPECT_EQ(m_Allocator.LiveCount(), live) << failAt;
    }
}
} // namespace
} // namespace ControllerTests

namespace ControllerTests
{
namespace
{
// Older controller data still reads: its layer and state fields under the
// names they had then.
TEST(ControllerFormerFieldNames, OldLayerAndStateNamesReadUnderTheCurrentOnes)
{
    const struct
    {
        const char* typeName;
        const char* oldName;
        const char* currentName;
    } renamed[] = {
        {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
        {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
        {"StateConstant", "m_ID", "m_PathID"},
    };
    for (const auto& row : renamed)
    {
        // The lookup goes from a class and a current field name to the set of names that field had
        // before. It is keyed by class, so m_LayerCount finds a set under ControllerConstant and
        // null under LayerConstant.
        const FormerNameSet* former = GetFormerFieldNames(row.typeName, row.currentName);
        ASSERT_NE(former, nullptr) << row.currentName;
        EXPECT_EQ(former->count(row.oldName), 1u) << row.currentName;
    }
    // The old names belong to those classes only.
    EXPECT_EQ(GetFormerFieldNames("LayerConstant", "m_LayerCount"), nullptr);
}
} // namespace
} // namespace ControllerTests
