// The animation runtime's inner loops against plain code doing the same sums:
// a mixer's weighted accumulate of value arrays against a flat loop, and the
// local-to-global walk of a skeleton against a 4x4 matrix walk.
#include "bench/support/BenchMain.h"

#include <cmath>
#include <utility>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "bench/support/TimedBeside.h"
#include "runtime/animation/kinrova/math/Quaternion.h"
#include "runtime/animation/kinrova/skeleton/Skeleton.h"
#include "runtime/animation/kinrova/values/ValueArrayBlend.h"
#include "runtime/foundation/math/Matrix4x4f.h"
#include "runtime/foundation/math/MatrixMultiply.h"
#include "runtime/foundation/math/Quaternionf.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace
{
using namespace kinrova;
using namespace kinrova::math;

constexpr int kInputs = 8;
// These make 1,200 entries, but 1,800 floats in the flat arrays, since a position or quaternion
// takes four lanes.
constexpr uint32_t kFloats = 1000, kPositions = 100, kQuaternions = 100;

// Holds the same numbers twice: as value arrays, and as flat arrays laid out floats first, then
// positions, then quaternions. The flat loop finds its data by that order alone.
struct AccumulateData
{
    CountingAllocator allocator;
    ValueArrayConstant* constant = nullptr;
    ValueArray* inputs[kInputs] = {};
    ValueArrayMask* inputMask = nullptr;
    ValueArray* result = nullptr;
    ValueArrayWeight* weights = nullptr;
    ValueArrayMask* ready = nullptr;
    // The flat loop's own copies of the same numbers.
    std::vector<float> flatInputs[kInputs];
    // flatResult has one element per lane, flatWeights one per entry, so the two are indexed
    // differently from the first position onwards.
    std::vector<float> flatResult, flatWeights;

    AccumulateData()
    {
        const uint32_t count = kFloats + kPositions + kQuaternions;
        // The type passed here is not final for every entry; the loop below sets each one's type
        // and index, and must do so before any array is created from the constant.
        constant = CreateValueArrayConstant(kFloatType, count, allocator);
        for (uint32_t i = 0; i < count; ++i)
        {
            ValueConstant& entry = constant->m_ValueArray[i];
            entry.m_ID = i;
            entry.m_Type = i < kFloats                ? kFloatType
                           : i < kFloats + kPositions ? kPositionType
                                                      : kQuaternionType;
            // The index counts within the entry's own type: entry 1005 is position 5, and entry
            // 1150 is quaternion 50.
            entry.m_Index = i < kFloats                ? i
                            : i < kFloats + kPositions ? i - kFloats
                                                       : i - kFloats - kPositions;
        }
        for (int k = 0; k < kInputs; ++k)
        {
            inputs[k] = CreateValueArray(*constant, allocator);
            std::vector<float>& flat = flatInputs[k];
            // The inner assignment writes the value array and its result goes to the flat copy, so
            // both sides hold identical floats.
            for (uint32_t i = 0; i < kFloats; ++i)
                flat.push_back(inputs[k]->m_FloatValues[i] = std::sin(float(i + k)));
            for (uint32_t i = 0; i < kPositions; ++i)
            {
                // All four lanes are copied, the zero fourth one too, so both sides handle
                // positions as four floats.
                inputs[k]->m_PositionValues[i] = float4{float(i), float(k), 0.5f, 0};
                for (int lane = 0; lane < 4; ++lane)
                    flat.push_back(inputs[k]->m_PositionValues[i][lane]);
            }
            for (uint32_t i = 0; i < kQuaternions; ++i)
            {
                // The last component is 1 before normalising, so the length is never zero. The
                // third cycles through -1, 0 and 1 with k, so inputs differ in rotation.
                inputs[k]->m_QuaternionValues[i] =
                    Normalize(float4{std::sin(float(i)), 0.2f, float(k % 3) - 1, 1});
                for (int lane = 0; lane < 4; ++lane)
                    flat.push_back(inputs[k]->m_QuaternionValues[i][lane]);
            }
        }
        inputMask = CreateValueArrayMask(*constant, allocator);
        // Every entry of every input takes part, which matches a flat loop that has no mask test.
        ValueArrayMaskFill(*inputMask, 1);
        result = CreateValueArray(*constant, allocator);
        weights = CreateValueArrayWeight(*constant, allocator);
        ready = CreateValueArrayMask(*constant, allocator);
        // Sized from a filled input, so this must stay after the loop that pushes the flat values.
        flatResult.resize(flatInputs[0].size());
        flatWeights.resize(count);
    }
};

// Both sides sum the eight inputs with weights 1/8: floats and positions
// weighted, quaternions weighted on the sum's hemisphere.
void AccumulateBesideFlatLoop(benchmark::State& state)
{
    AccumulateData data;
    const float w = 1.0f / kInputs;
    auto accumulate = [&]
    {
        // This is the only reset between passes on this side; the result and weights are not
        // cleared here, whereas the flat loop zeroes both of its arrays.
        ValueArrayMaskClear(*data.ready);
        for (int k = 0; k < kInputs; ++k)
            ValueArrayWeightedAccumulate(*data.result, *data.weights, *data.ready, *data.inputs[k],
                                         *data.inputMask, w);
        benchmark::DoNotOptimize(data.result->m_FloatValues.Get());
        benchmark::ClobberMemory();
    };
    auto flatLoop = [&]
    {
        float* result = data.flatResult.data();
        float* weights = data.flatWeights.data();
        // The loop only adds, so without these fills each pass would pile onto the sums of the one
        // before.
        std::fill(data.flatResult.begin(), data.flatResult.end(), 0.0f);
        std::fill(data.flatWeights.begin(), data.flatWeights.end(), 0.0f);
        for (int k = 0; k < kInputs; ++k)
        {
            const float* input = data.flatInputs[k].data();
            for (uint32_t i = 0; i < kFloats; ++i)
            {
                weights[i] += w;
                result[i] += w * input[i];
            }
            for (uint32_t i = 0; i < kPositions; ++i)
            {
                // Weights are per entry and values per lane: position 2 uses weight 1002, and its
                // lane 1 is at 1000 + 4 * 2 + 1 = 1009.
                weights[kFloats + i] += w;
                for (int lane = 0; lane < 4; ++lane)
                    result[kFloats + 4 * i + lane] += w * input[kFloats + 4 * i + lane];
            }
            // Quaternions begin at 1000 + 4 * 100 = 1400 in the flat arrays.
            const uint32_t q0 = kFloats + 4 * kPositions;
            for (uint32_t i = 0; i < kQuaternions; ++i)
            {
                weights[kFloats + kPositions + i] += w;
                float* sum = result + q0 + 4 * i;
                const float* q = input + q0 + 4 * i;
                // The comparison is with the running sum, not with the first input. For the first
                // input the sum is still zero, so dot is 0 and the weight stays positive.
                const float dot = sum[0] * q[0] + sum[1] * q[1] + sum[2] * q[2] + sum[3] * q[3];
                // q and -q are the same rotation, so an input on the far side is subtracted;
                // adding it would make the two cancel. The sum is left unnormalised.
                const float signedW = dot < 0 ? -w : w;
                for (int lane = 0; lane < 4; ++lane)
                    sum[lane] += signedW * q[lane];
            }
        }
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    };
    RunBeside(state, 16, 1, "flat_ns", accumulate, flatLoop);
}

// 64-node hierarchies. The humanoid: the builder's body and fingers (55
// nodes) with twist nodes under the eight limb bones and a held prop.
std::vector<int32_t> HumanoidParents()
{
    // The first 55 parents are copied from the builder, then nine leaves are appended to make 64.
    // An appended node's parent is one of the first 55, so it has a lower index than the node
    // itself.
    CountingAllocator allocator;
    animation_test::TestHumanoid humanoid(allocator);
    std::vector<int32_t> parents;
    for (uint32_t i = 0; i < animation_test::TestHumanoid::kNodeCount; ++i)
        parents.push_back(humanoid.GetSkeleton().Parent(int32_t(i)));
    for (int32_t bone : {kLeftUpperArm, kRightUpperArm, kLeftLowerArm, kRightLowerArm, kLeftUpperLeg,
                         kRightUpperLeg, kLeftLowerLeg, kRightLowerLeg, kRightHand})
        parents.push_back(humanoid.NodeOf(bone));
    return parents;
}

// The worst shape for a walk: one node at each of 16 depths along a spine,
// each with a chain of three below it, so every depth holds about four nodes.
std::vector<int32_t> SpineChainParents()
{
    // Node 0 is the root. Nodes 1, 5, 9 and so on to 61 form the spine, each hanging from the one
    // four before it, except node 1, which hangs from the root. The rest follow their predecessor:
    // 2 under 1, 3 under 2, 4 under 3, while 5 goes back to 1. A parent's index is below its
    // child's throughout, which the matrix walk needs.
    std::vector<int32_t> parents{-1};
    for (int32_t i = 1; i < 64; ++i)
        parents.push_back(i % 4 == 1 ? (i / 4 == 0 ? 0 : (i / 4 - 1) * 4 + 1) : i - 1);
    return parents;
}

// Keeps one hierarchy with the same local transforms in two forms, as a skeleton pose and as 4x4
// matrices, each with room for its own global result.
struct PoseData
{
    CountingAllocator allocator;
    Skeleton* skeleton;
    SkeletonPose* local;
    SkeletonPose* global;
    std::vector<int32_t> parents;
    std::vector<Matrix4x4f> localMatrices, globalMatrices;

    // The argument is moved into the member, so the body must read parents; hierarchy is no longer
    // usable for its contents.
    explicit PoseData(std::vector<int32_t> hierarchy) : parents(std::move(hierarchy))
    {
        const uint32_t nodeCount = uint32_t(parents.size());
        skeleton = CreateSkeleton(nodeCount, 0, allocator);
        for (uint32_t i = 0; i < nodeCount; ++i)
            skeleton->nodes[i].parentIndex = parents[i];
        local = CreateSkeletonPose(*skeleton, allocator);
        global = CreateSkeletonPose(*skeleton, allocator);
        localMatrices.resize(nodeCount);
        globalMatrices.resize(nodeCount);
        for (uint32_t i = 0; i < nodeCount; ++i)
        {
            const float f = float(i);
            // The fixed last component of 1 keeps the length above zero, so Normalize has a proper
            // input for every node.
            const float4 q = Normalize(float4{0.1f * std::sin(f), 0.2f * std::cos(f), 0.05f, 1});
            (*local)[i] = Xform{float4{0.1f * f, 0.2f, -0.05f * f, 0}, q, float4{1.01f, 0.99f, 1.0f, 1}};
            // Built from the same translation, rotation and scale as the pose entry above. The
            // scale differs slightly from 1 and between axes, so neither side gets a pure rotation
            // and translation.
            localMatrices[i].SetTRS(Vector3f(0.1f * f, 0.2f, -0.05f * f), Quaternionf(q[0], q[1], q[2], q[3]),
                                    Vector3f(1.01f, 0.99f, 1.0f));
        }
    }
};

// Shared body of the two pose benchmarks, which differ in the hierarchy they pass. The walk over
// the nodes is repeated by both sides from unchanged local transforms, so no reset is needed
// between passes.
void GlobalPoseBesideMatrixWalk(benchmark::State& state, std::vector<int32_t> hierarchy)
{
    PoseData data(std::move(hierarchy));
    auto globalPose = [&]
    {
        ComputeGlobalPose(*data.skeleton, *data.local, *data.global);
        benchmark::DoNotOptimize(data.global->transforms.begin());
        benchmark::ClobberMemory();
    };
    auto matrixWalk = [&]
    {
        Matrix4x4f* global = data.globalMatrices.data();
        const Matrix4x4f* local = data.localMatrices.data();
        // The root has parent -1, which would index in front of the array, so it is copied and the
        // loop starts at 1.
        global[0] = local[0];
        // One forward pass is enough only because a parent's global matrix is already written when
        // its child is reached; a hierarchy with a child before its parent would read a stale
        // matrix.
        for (size_t i = 1; i < data.parents.size(); ++i)
            MultiplyMatrices4x4(&global[data.parents[i]], &local[i], &global[i]);
        benchmark::DoNotOptimize(global);
        benchmark::ClobberMemory();
    };
    // The counter name matrix_ns is what the two pose rows of kRatios look up.
    RunBeside(state, 64, 1, "matrix_ns", globalPose, matrixWalk);
}

void HumanoidGlobalPoseBesideMatrixWalk(benchmark::State& state)
{
    GlobalPoseBesideMatrixWalk(state, HumanoidParents());
}

void SpineChainGlobalPoseBesideMatrixWalk(benchmark::State& state)
{
    GlobalPoseBesideMatrixWalk(state, SpineChainParents());
}

// Each row ties a registered function, named with Google Benchmark's /manual_time suffix, to the
// counter holding the plain loop's time. The accumulate row reads flat_ns and the pose rows
// matrix_ns.
const BenchRatio kRatios[] = {
    {"weighted accumulate of 8 value arrays vs a flat loop", "AccumulateBesideFlatLoop/manual_time",
     "flat_ns", 1.5, BenchGoal::kAtMost, BenchTime::kReal, true},
    {"global pose of a 64-node humanoid vs a 4x4 matrix walk",
     "HumanoidGlobalPoseBesideMatrixWalk/manual_time", "matrix_ns", 1.2, BenchGoal::kAtMost, BenchTime::kReal,
     true},
    {"global pose of 64 nodes, 4 per depth, vs a 4x4 matrix walk",
     "SpineChainGlobalPoseBesideMatrixWalk/manual_time", "matrix_ns", 0, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};
} // namespace

// UseManualTime makes the report use the time the benchmark sets itself in place of the measured
// loop time, and adds the suffix that kRatios expects in the name.
BENCHMARK(AccumulateBesideFlatLoop)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(HumanoidGlobalPoseBesideMatrixWalk)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(SpineChainGlobalPoseBesideMatrixWalk)->Unit(benchmark::kMicrosecond)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp)
