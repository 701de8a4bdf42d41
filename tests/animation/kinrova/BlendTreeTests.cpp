/*
 * Checks how float parameters become clip weights, and how a blend tree turns those weights into a
 * list of leaves and a duration. The first tests call the weight functions directly on small
 * constants whose arrays borrow the storage of local vectors. The fixture then joins a root and
 * three leaves into a tree, and evaluation reads the parameters by id, weights the children and
 * writes the output through a workspace. The last test runs one output through a series of
 * changes, because what it remembers from one call decides whether the next one walks the tree.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "runtime/animation/kinrova/controller/BlendTree.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace BlendTreeTests
{
namespace
{
using namespace kinrova;
using animation_test::TestClip;

// The array borrows the vector's storage and copies nothing. The vector must outlive it and must
// not be resized afterwards; after a change of size, call this again. An empty vector gives a
// count of 0 and null data.
template <class T> void Point(BlobArray<T>& array, std::vector<T>& items)
{
    array.count = uint32_t(items.size());
    array.data = items.empty() ? nullptr : items.data();
}

std::vector<float> Weights1d(std::vector<float> thresholds, float x)
{
    Blend1dDataConstant data{};
    Point(data.thresholds, thresholds);
    // Starting at -1, which is no valid weight, exposes a child that the function fails to write.
    std::vector<float> weights(thresholds.size(), -1);
    Blend1dWeights(data, x, weights.data());
    return weights;
}

TEST(BlendTreeWeights, OneDimensionalBlendsTheTwoThresholdsAroundTheInput)
{
    // 1.5 lies halfway between the thresholds 1 and 2, so those two children share the weight and
    // the first gets none. Inputs outside the range stick to the nearest end, and an input exactly
    // on a threshold goes wholly to its child.
    EXPECT_EQ(Weights1d({0, 1, 2}, 1.5f), (std::vector<float>{0, 0.5f, 0.5f}));
    EXPECT_EQ(Weights1d({0, 1, 2}, -3), (std::vector<float>{1, 0, 0}));
    EXPECT_EQ(Weights1d({0, 1, 2}, 9), (std::vector<float>{0, 0, 1}));
    EXPECT_EQ(Weights1d({0, 1, 2}, 1), (std::vector<float>{0, 1, 0}));
    // Both children at the shared threshold get full weight, so the sum is 2. Code that uses these
    // weights cannot count on a sum of 1.
    EXPECT_EQ(Weights1d({0, 1, 1, 2}, 1), (std::vector<float>{0, 1, 1, 0})); // equal thresholds
}

TEST(BlendTreeWeights, SimpleDirectionalGivesTheCentreWhatTheTwoNearestLeave)
{
    std::vector<BlendVector2> positions{{0, 0}, {1, 0}, {0, 1}};
    Blend2dDataConstant data{};
    Point(data.positions, positions);
    // Left unset, so the function has to write all three, zeros included.
    float weights[3];
    // (0.5, 0.5) is half of (1, 0) plus half of (0, 1), which uses up the whole weight and leaves
    // the centre nothing. At (0.25, 0.25) the two take a quarter each and the centre keeps 0.5.
    Blend2dSimpleDirectionalWeights(&data, 0.5f, 0.5f, weights);
    EXPECT_FLOAT_EQ(weights[0], 0);
    EXPECT_FLOAT_EQ(weights[1], 0.5f);
    EXPECT_FLOAT_EQ(weights[2], 0.5f);
    Blend2dSimpleDirectionalWeights(&data, 0.25f, 0.25f, weights);
    EXPECT_FLOAT_EQ(weights[0], 0.5f);
    EXPECT_FLOAT_EQ(weights[1], 0.25f);
    EXPECT_FLOAT_EQ(weights[2], 0.25f);
    // The origin has no direction to choose neighbours by, so the centre takes everything.
    Blend2dSimpleDirectionalWeights(&data, 0, 0, weights);
    EXPECT_EQ(weights[0], 1);
    EXPECT_EQ(weights[2], 0);
    // A second child at the origin leaves nothing to blend.
    std::vector<BlendVector2> twoCentres{{0, 0}, {1, 0}, {0, 0}};
    // Repointing the array swaps the layout while keeping the same constant. The weights still
    // hold the previous result, so the zeros expected below must be written by the function.
    Point(data.positions, twoCentres);
    Blend2dSimpleDirectionalWeights(&data, 0.5f, 0.5f, weights);
    EXPECT_EQ(weights[0] + weights[1] + weights[2], 0);
}

// Pair data as a freeform cartesian blend is prepared: the vector from i to
// j over its squared length.
TEST(BlendTreeWeights, FreeformCartesianGivesAChildsPositionToThatChild)
{
    std::vector<BlendVector2> positions{{0, 0}, {2, 0}, {0, 2}};
    const uint32_t n = 3;
    std::vector<BlendVector2> pairs(n * n);
    std::vector<float> pairWeights(n * n);
    for (uint32_t i = 0; i < n; ++i)
        for (uint32_t j = 0; j < n; ++j)
        {
            const BlendVector2 v{positions[j].x - positions[i].x, positions[j].y - positions[i].y};
            // i runs fastest: the pair from child 0 to child 1 is stored at index 0 + 1 * 3 = 3.
            pairs[i + j * n] = v;
            const float lengthSquared = v.x * v.x + v.y * v.y;
            // A child paired with itself has length zero, and the test avoids dividing by it. For
            // children 0 and 1 the vector is (2, 0) and the weight 1 / 4. The dot product with an
            // offset of (0.5, 0.5) is 1, and times 0.25 it says the point lies a quarter of the
            // way along.
            pairWeights[i + j * n] = lengthSquared > 0 ? 1 / lengthSquared : 0;
        }
    Blend2dDataConstant data{};
    Point(data.positions, positions);
    Point(data.pairVectors, pairs);
    Point(data.pairWeights, pairWeights);
    float weights[3];
    Blend2dFreeformCartesianWeights(data, 2, 0, weights);
    EXPECT_FLOAT_EQ(weights[1], 1);
    EXPECT_FLOAT_EQ(weights[0] + weights[2], 0);
    // The point is nearer to the child at the origin than to the others and equally far from those
    // two. The test asks for that order and for a sum of 1, not for exact weights.
    Blend2dFreeformCartesianWeights(data, 0.5f, 0.5f, weights);
    EXPECT_FLOAT_EQ(weights[0] + weights[1] + weights[2], 1);
    EXPECT_GT(weights[0], weights[1]);
    EXPECT_FLOAT_EQ(weights[1], weights[2]);
}

// A controller's float parameters by id.
struct Parameters
{
    // The constant says which slot holds which id, and the array holds the values. The array is
    // created from the constant, so the constant must be filled first. Value i goes to slot i of
    // m_FloatValues, which lets a test change it later by its position in the list.
    explicit Parameters(std::vector<std::pair<uint32_t, float>> values)
    {
        constant = CreateValueArrayConstant(kFloatType, uint32_t(values.size()), allocator);
        for (uint32_t i = 0; i < values.size(); ++i)
            constant->m_ValueArray[i] = ValueConstant{values[i].first, 0, kFloatType, i};
        array = CreateValueArray(*constant, allocator);
        for (uint32_t i = 0; i < values.size(); ++i)
            array->m_FloatValues[i] = values[i].second;
    }
    ~Parameters()
    {
        DestroyValueArray(array, allocator);
        DestroyValueArrayConstant(constant, allocator);
    }
    // Hands out the struct's own pointers, so the input is valid only while these parameters live.
    BlendTreeInput Input() const { return BlendTreeInput{constant, array}; }

    CountingAllocator allocator;
    ValueArrayConstant* constant = nullptr;
    ValueArray* array = nullptr;
};

TEST(BlendTreeWeights, DirectNodesTakeTheirParametersNormalisedWhenAsked)
{
    Parameters parameters({{11, 0.6f}, {12, 0.8f}});
    // The last id belongs to no parameter, and such a child must get weight 0 instead of a stray
    // value.
    std::vector<uint32_t> ids{11, 12, 0xFFFFFFFFu};
    BlendDirectDataConstant data{};
    Point(data.parameterIds, ids);
    float weights[3];
    BlendDirectWeights(data, parameters.Input(), weights);
    EXPECT_FLOAT_EQ(weights[0], 0.6f);
    EXPECT_FLOAT_EQ(weights[1], 0.8f);
    EXPECT_EQ(weights[2], 0);
    // Without the setting the weights pass through as they are, here with a sum of 1.4. With it
    // they are divided by that sum, giving about 0.43 and 0.57.
    data.normalize = true;
    BlendDirectWeights(data, parameters.Input(), weights);
    EXPECT_FLOAT_EQ(weights[0], 0.6f / 1.4f);
    EXPECT_FLOAT_EQ(weights[1], 0.8f / 1.4f);
}

// A root over three leaves (clips of 1, 2 and 4 seconds) blended by one
// parameter, id 7.
class BlendTreeEvaluation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (float length : {1.0f, 2.0f, 4.0f})
        {
            TestClip::Description d;
            d.windowEnd = length;
            // Held by pointer, so the clip constants listed beside them keep their addresses while
            // the vector grows.
            m_Clips.push_back(std::make_unique<TestClip>(d));
            m_ClipList.push_back(&m_Clips.back()->Constant());
        }
        m_Nodes.resize(4);
        for (BlendTreeNodeConstant& node : m_Nodes)
            node = BlendTreeNodeConstant{};
        // -1 marks a node that plays no clip itself; the root just blends its children.
        m_Nodes[0].clipIndex = -1;
        m_Nodes[0].blendType = kBlend1d;
        m_Nodes[0].blendParameterId = 7;
        Point(m_Nodes[0].children, m_Children);
        Point(m_Data1d.thresholds, m_Thresholds);
        m_Nodes[0].blend1d = &m_Data1d;
        for (int i = 1; i <= 3; ++i)
        {
            // Node 0 is the root, so node i plays clip i - 1. Keep the two numberings apart when
            // reading the leaves.
            m_Nodes[size_t(i)].clipIndex = i - 1;
            m_Nodes[size_t(i)].durationScale = 1;
        }
        // Played in half its length, the 4 s clip lasts 2 s, and the leaf's timeScale comes out as
        // 1 / 0.5 = 2.
        m_Nodes[3].durationScale = 0.5f;
        m_Nodes[3].mirror = true;
        for (BlendTreeNodeConstant& node : m_Nodes)
            m_NodePointers.emplace_back(), m_NodePointers.back() = &node;
        // Pointed at after the loop, since adding entries can move the vector's storage.
        Point(m_Tree.nodes, m_NodePointers);
        // The output has room for the three leaves, while the workspace counts all four nodes,
        // root included.
        m_Output = CreateBlendTreeOutput(3, m_Allocator);
        m_Workspace = CreateBlendTreeWorkspace(4, m_Allocator);
    }
    void TearDown() override
    {
        DestroyBlendTreeWorkspace(m_Workspace, m_Allocator);
        DestroyBlendTreeOutput(m_Output, m_Allocator);
    }
    void Evaluate(const Parameters& parameters)
    {
        EvaluateBlendTree(m_Tree, parameters.Input(), *m_Output, *m_Workspace, m_ClipList.data(),
                          uint32_t(m_ClipList.size()));
    }

    CountingAllocator m_Allocator;
    std::vector<std::unique_ptr<TestClip>> m_Clips;
    std::vector<const ClipMotionConstant*> m_ClipList;
    std::vector<BlendTreeNodeConstant> m_Nodes;
    std::vector<OffsetPtr<BlendTreeNodeConstant>> m_NodePointers;
    std::vector<uint32_t> m_Children{1, 2, 3};
    std::vector<float> m_Thresholds{0, 1, 2};
    Blend1dDataConstant m_Data1d{};
    BlendTreeConstant m_Tree{};
    BlendTreeOutput* m_Output = nullptr;
    BlendTreeWorkspace* m_Workspace = nullptr;
};

TEST_F(BlendTreeEvaluation, WeightedLeavesCarryTheirOrdinalsAndTheDurationIsWeighted)
{
    // 1.5 lies between the thresholds of the second and third leaf. The first leaf has no weight
    // and is dropped, so the others move to the front of the list. Their ordinals still give their
    // place among the tree's leaves, 1 and 2.
    Parameters parameters({{7, 1.5f}});
    Evaluate(parameters);
    const BlendTreeLeaf* leaves = m_Output->leaves;
    ASSERT_EQ(leaves[0].clipIndex, 1);
    EXPECT_FLOAT_EQ(leaves[0].weight, 0.5f);
    EXPECT_EQ(leaves[0].ordinal, 1u);
    EXPECT_EQ(leaves[0].timeScale, 1.0f);
    ASSERT_EQ(leaves[1].clipIndex, 2);
    EXPECT_EQ(leaves[1].ordinal, 2u);
    EXPECT_EQ(leaves[1].timeScale, 2.0f);
    EXPECT_TRUE(leaves[1].mirror);
    // The list ends at the first entry with clip -1, so a reader must stop there.
    EXPECT_EQ(leaves[2].clipIndex, -1);
    // 2 s at 0.5, and 4 s played at half its length at 0.5.
    EXPECT_FLOAT_EQ(m_Output->duration, 0.5f * 2 + 0.5f * 4 * 0.5f);
}

TEST_F(BlendTreeEvaluation, WithoutWeightTheDurationIsOne)
{
    Parameters missing({{8, 1.5f}}); // the tree's parameter is absent
    Evaluate(missing);
    // The duration alone would prove little: if the absent parameter were read as 0, the 1 s clip
    // would take full weight and the duration would be 1 too. The empty list tells the two apart.
    EXPECT_EQ(m_Output->leaves[0].clipIndex, -1);
    EXPECT_EQ(m_Output->duration, 1.0f);
}

TEST_F(BlendTreeEvaluation, ALightLeafStretchesTheDurationByTheTotalWeight)
{
    // A direct root giving its only leaf (the 2 s clip) half a weight.
    BlendDirectDataConstant direct{};
    std::vector<uint32_t> ids{9};
    Point(direct.parameterIds, ids);
    // The child is given by node index, and node 2 plays clip 1. These vectors are locals that the
    // root borrows, so the evaluation has to happen inside this test.
    std::vector<uint32_t> children{2};
    m_Nodes[0].blendType = kBlendDirect;
    m_Nodes[0].direct = &direct;
    Point(m_Nodes[0].children, children);
    Parameters parameters({{9, 0.5f}});
    Evaluate(parameters);
    EXPECT_EQ(m_Output->leaves[0].clipIndex, 1);
    EXPECT_EQ(m_Output->leaves[1].clipIndex, -1);
    // The weighted length is 0.5 * 2 = 1, and dividing by the total weight of 0.5 gives back the
    // clip's 2 s. A single leaf keeps its own length however light it is.
    EXPECT_FLOAT_EQ(m_Output->duration, 2.0f);
}

// A controller's output remembers what it was evaluated from: each step must
// give exactly the leaves a fresh output gets, whichever tree or parameters
// it sees after the one before.
TEST_F(BlendTreeEvaluation, RememberedLeavesEqualAFreshEvaluationThroughChanges)
{
    // The same three leaves under a second root at other thresholds.
    std::vector<BlendTreeNodeConstant> otherNodes = m_Nodes;
    // Closer thresholds make the same input give other weights: at 0.25 the fixture's tree gives
    // 0.75 and 0.25, this one 0.5 and 0.5. Leaves kept across a change of tree would therefore be
    // caught.
    std::vector<float> otherThresholds{0, 0.5f, 1};
    Blend1dDataConstant otherData{};
    Point(otherData.thresholds, otherThresholds);
    otherNodes[0].blend1d = &otherData;
    std::vector<OffsetPtr<BlendTreeNodeConstant>> otherPointers(otherNodes.size());
    for (size_t i = 0; i < otherNodes.size(); ++i)
        otherPointers[i] = &otherNodes[i];
    BlendTreeConstant other{};
    Point(other.nodes, otherPointers);

    // The tree reads id 7 alone; id 3 is there to change without any effect on the result.
    Parameters parameters({{7, 0}, {3, 0}});
    // Evaluated in full at every step with a workspace of its own, so it serves as the reference.
    BlendTreeOutput* fresh = CreateBlendTreeOutput(3, m_Allocator);
    BlendTreeWorkspace* freshWorkspace = CreateBlendTreeWorkspace(4, m_Allocator);
    struct Step
    {
        float blend, unrelated;
        // plain runs the evaluation that does not use the memory on the same output. The next
        // remembered call must not mistake those leaves for its own earlier ones.
        bool otherTree, plain;
    };
    // The steps cover a repeat, a new value, a change in the unrelated parameter, a switch of tree
    // and back, a change from -0 to 0, and plain evaluations in between. Their order matters,
    // since each starts from what the one before left in the output.
    const Step steps[] = {
        {1.5f, 0, false, false}, {1.5f, 0, false, false},  {0.25f, 0, false, false}, {0.25f, 9, false, false},
        {0.25f, 9, true, false}, {0.25f, 9, false, false}, {-0.0f, 9, false, false}, {0.0f, 9, false, false},
        {1.5f, 9, false, true},  {1.5f, 9, false, false},  {0.75f, 9, true, true},   {0.75f, 9, true, false},
    };
    for (size_t s = 0; s < std::size(steps); ++s)
    {
        SCOPED_TRACE(s);
        // Written in place, so the parameter pointers stay the same throughout. A change can be
        // noticed by comparing values, not addresses.
        parameters.array->m_FloatValues[0] = steps[s].blend;
        parameters.array->m_FloatValues[1] = steps[s].unrelated;
        const BlendTreeConstant& tree = steps[s].otherTree ? other : m_Tree;
        const uint32_t clipCount = uint32_t(m_ClipList.size());
        if (steps[s].plain)
            EvaluateBlendTree(tree, parameters.Input(), *m_Output, *m_Workspace, m_ClipList.data(),
                              clipCount);
        else
            EvaluateBlendTreeRemembered(tree, parameters.Input(), *m_Output, *m_Workspace, m_ClipList.data(),
                                        clipCount);
        EvaluateBlendTree(tree, parameters.Input(), *fresh, *freshWorkspace, m_ClipList.data(), clipCount);
        EXPECT_EQ(m_Output->duration, fresh->duration);
        for (uint32_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(m_Output->leaves[i].clipIndex, fresh->leaves[i].clipIndex);
            // Entries past the end of the list have no meaning and may differ, so the comparison
            // stops here.
            if (fresh->leaves[i].clipIndex == -1)
                break;
            EXPECT_EQ(m_Output->leaves[i].weight, fresh->leaves[i].weight);
            EXPECT_EQ(m_Output->leaves[i].ordinal, fresh->leaves[i].ordinal);
            EXPECT_EQ(m_Output->leaves[i].timeScale, fresh->leaves[i].timeScale);
            EXPECT_EQ(m_Output->leaves[i].mirror, fresh->leaves[i].mirror);
        }
    }
    // Unchanged inputs leave the output as it stands: no walk of the tree.
    m_Output->duration = -1;
    // The last step was a remembered call on this tree with these parameters. A walk would
    // overwrite the -1 with 2, the length of the two leaves at half weight each, so an untouched
    // -1 proves that the call returned early.
    EvaluateBlendTreeRemembered(other, parameters.Input(), *m_Output, *m_Workspace, m_ClipList.data(),
                                uint32_t(m_ClipList.size()));
    EXPECT_EQ(m_Output->duration, -1);
    DestroyBlendTreeWorkspace(freshWorkspace, m_Allocator);
    DestroyBlendTreeOutput(fresh, m_Allocator);
}
} // namespace
} // namespace BlendTreeTests
