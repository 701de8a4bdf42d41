// The two-bone limb solve against a direct analytic solve of the same limbs:
// the law of cosines with std::acos and axis-angle quaternions.
#include "bench/support/BenchMain.h"

#include <cmath>
#include <vector>

#include "bench/support/BenchRatio.h"
#include "bench/support/TimedBeside.h"
#include "runtime/animation/kinrova/human/LimbSolvers.h"
#include "runtime/animation/kinrova/math/Quaternion.h"
#include "runtime/animation/kinrova/skeleton/JointDoF.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace
{
using namespace kinrova;
using namespace kinrova::math;

constexpr uint32_t kLimbs = 10000;
// Indices into the four-node chain that LimbData builds; node 0 is the root above the upper arm.
constexpr int32_t kTop = 1, kMiddle = 2, kEnd = 3;

struct Vec
{
    float x, y, z;
};
Vec operator-(Vec a, Vec b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator+(Vec a, Vec b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec operator*(Vec a, float k)
{
    return {a.x * k, a.y * k, a.z * k};
}
float DotOf(Vec a, Vec b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec CrossOf(Vec a, Vec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float LengthOf(Vec a)
{
    return std::sqrt(DotOf(a, a));
}
struct Quat
{
    float x, y, z, w;
};
// Hamilton product: the result applies b first and then a. Putting a new turn on the left
// therefore adds it in global space, as SolvePlain does.
Quat Mul(Quat a, Quat b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Computes v + 2w(u x v) + 2u x (u x v) with two cross products; c already carries the factor of
// 2. It holds only for a unit quaternion.
Vec Rotate(Quat q, Vec v)
{
    const Vec u{q.x, q.y, q.z};
    const Vec c = CrossOf(u, v) * 2.0f;
    return v + c * q.w + CrossOf(u, c);
}
// The axis may have any length, since the sine is divided by it. A zero axis, as from the cross
// product of parallel bones, gives the identity, and the negated test also catches NaN.
Quat AxisAngleOf(Vec axis, float angle)
{
    const float length = LengthOf(axis);
    if (!(length > 0))
        return {0, 0, 0, 1};
    const Vec n = axis * (std::sin(angle / 2) / length);
    return {n.x, n.y, n.z, std::cos(angle / 2)};
}

// One limb in the direct solve's terms: global rotations and positions.
struct PlainLimb
{
    Vec top, middle, end;
    Quat topQ, middleQ;
    Vec goal;
};

// Works in two turns: first the middle joint is bent until the end is as far from the top as the
// goal is, then the whole limb swings about the top onto the goal. Both bones must have a length
// above zero, as 2ab is a divisor.
void SolvePlain(PlainLimb& limb)
{
    const Vec upper = limb.middle - limb.top, lower = limb.end - limb.middle;
    const float a = LengthOf(upper), b = LengthOf(lower);
    const float c = LengthOf(limb.end - limb.top), l = LengthOf(limb.goal - limb.top);
    const float cosNow = std::fmin(std::fmax((a * a + b * b - c * c) / (2 * a * b), -1.0f), 1.0f);
    // The clamp handles a goal out of reach: with a = b = 1 and l = 3 the cosine would be -3.5,
    // and is held at -1, an angle of pi, so the limb straightens towards the goal.
    const float cosGoal = std::fmin(std::fmax((a * a + b * b - l * l) / (2 * a * b), -1.0f), 1.0f);
    // The angles are the inner ones at the middle joint. With a = b = 1, a right angle now and a
    // goal at distance 1, they are 90 and 60 degrees, so the lower bone turns 30 degrees further
    // about the bend's normal and the limb folds.
    const Quat bend = AxisAngleOf(CrossOf(upper, lower), std::acos(cosNow) - std::acos(cosGoal));
    limb.middleQ = Mul(bend, limb.middleQ);
    limb.end = limb.middle + Rotate(bend, lower);
    // Taken after the bend, so for a reachable goal both vectors have the same length and a
    // rotation alone brings one onto the other.
    const Vec from = limb.end - limb.top, to = limb.goal - limb.top;
    // Rounding can push the cosine of nearly parallel vectors just past 1, where acos would return
    // NaN; the clamp prevents that.
    const float turn =
        std::acos(std::fmin(std::fmax(DotOf(from, to) / (LengthOf(from) * LengthOf(to)), -1.0f), 1.0f));
    const Quat reach = AxisAngleOf(CrossOf(from, to), turn);
    // Both stored rotations are global, so the swing has to be applied to each. The bend above
    // changed only the middle one, because the upper bone had not moved.
    limb.topQ = Mul(reach, limb.topQ);
    limb.middleQ = Mul(reach, limb.middleQ);
    limb.middle = limb.top + Rotate(reach, upper);
    limb.end = limb.top + Rotate(reach, limb.end - limb.top);
}

// The builder humanoid's left arm as a limb of its own (a root, the upper
// arm, the forearm with its joint axes, the hand), in 10,000 bends with a
// reachable goal each.
struct LimbData
{
    CountingAllocator allocator;
    Skeleton* skeleton = nullptr;
    // A solve writes into locals and globals, so startLocals keeps the unsolved poses from which
    // each run is set up again.
    std::vector<SkeletonPose*> locals, globals, startLocals;
    std::vector<float4> goals;
    std::vector<PlainLimb> plain, plainStart;

    LimbData()
    {
        animation_test::TestHumanoid humanoid(allocator);
        const Skeleton& body = humanoid.GetSkeleton();
        // The order gives the new chain's indices: the shoulder becomes root 0, and the upper arm,
        // forearm and hand become kTop, kMiddle and kEnd.
        const int32_t nodes[] = {humanoid.NodeOf(kLeftShoulder), humanoid.NodeOf(kLeftUpperArm),
                                 humanoid.NodeOf(kLeftLowerArm), humanoid.NodeOf(kLeftHand)};
        skeleton = CreateSkeleton(4, 1, allocator);
        for (int32_t i = 1; i < 4; ++i)
            skeleton->nodes[size_t(i)].parentIndex = i - 1;
        // The forearm's joint axes are copied into slot 0 and node kMiddle is pointed at it. This
        // has to come before SetJointDoF is called on that node.
        skeleton->axes[0] = *NodeAxes(body, nodes[2]);
        skeleton->nodes[size_t(kMiddle)].axesIndex = 0;
        for (uint32_t k = 0; k < kLimbs; ++k)
        {
            SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
            // Only the offsets of nodes 1 to 3 come from the humanoid, which gives the limb its
            // bone lengths; the root stays as it was created.
            for (int32_t i = 1; i < 4; ++i)
                (*local)[size_t(i)].t = humanoid.GetDefaultPose()[size_t(nodes[i])].t;
            const float f = float(k);
            // The third component swings between -0.2 and 0.8 with k, so the limbs start from many
            // different bends.
            SetJointDoF(*skeleton, *local,
                        float4{0.1f * std::sin(f), 0.2f * std::cos(f), 0.3f + 0.5f * std::sin(0.7f * f), 0},
                        kMiddle);
            (*local)[size_t(kTop)].q =
                Normalize(float4{0.2f * std::sin(1.3f * f), 0.1f, 0.3f * std::cos(f), 1});
            SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
            SkeletonPose* start = CreateSkeletonPose(*skeleton, allocator);
            // Copied once the local pose is complete, so a reset restores the full starting bend.
            CopySkeletonPose(*local, *start);
            ComputeGlobalPose(*skeleton, *local, *global);
            // Set relative to the top joint. The fixed 0.25 keeps the goal at least that far away,
            // and the other two terms bring the distance to less than 0.44.
            const float4 goal =
                (*global)[size_t(kTop)].t + float4{0.3f * std::cos(f), 0.2f * std::sin(2 * f), 0.25f, 0};
            locals.push_back(local);
            globals.push_back(global);
            startLocals.push_back(start);
            goals.push_back(goal);
            const auto v = [](float4 p) { return Vec{p[0], p[1], p[2]}; };
            const auto q = [](float4 r) { return Quat{r[0], r[1], r[2], r[3]}; };
            // Read from the computed global pose, so the direct solve starts from the same joints
            // and rotations and aims at the same goal.
            plainStart.push_back(PlainLimb{v((*global)[kTop].t), v((*global)[kMiddle].t),
                                           v((*global)[kEnd].t), q((*global)[kTop].q),
                                           q((*global)[kMiddle].q), v(goal)});
        }
        plain = plainStart;
    }
};

void TwoBoneSolveBesideAnalyticSolve(benchmark::State& state)
{
    LimbData data;
    // Without a reset, later runs would start from limbs already at their goals. The globals are
    // computed again because the solve is given both poses and they must agree.
    auto resetLimbs = [&]
    {
        for (uint32_t k = 0; k < kLimbs; ++k)
        {
            CopySkeletonPose(*data.startLocals[k], *data.locals[k]);
            ComputeGlobalPose(*data.skeleton, *data.locals[k], *data.globals[k]);
        }
    };
    auto resetPlain = [&] { data.plain = data.plainStart; };
    auto solve = [&]
    {
        for (uint32_t k = 0; k < kLimbs; ++k)
            SolveTwoBoneLimb(*data.skeleton, kTop, kMiddle, kEnd, data.goals[k], *data.locals[k],
                             *data.globals[k], 1.0f);
        benchmark::ClobberMemory();
    };
    auto analytic = [&]
    {
        for (PlainLimb& limb : data.plain)
            SolvePlain(limb);
        benchmark::DoNotOptimize(data.plain.data());
        benchmark::ClobberMemory();
    };
    // Each loop is passed with its own reset just before it, so the pairs must stay together;
    // analytic_ns is the counter that kRatios names.
    RunBesidePrepared(state, 1, 1, "analytic_ns", resetLimbs, solve, resetPlain, analytic);
}

const BenchRatio kRatios[] = {
    {"two-bone solve of 10,000 limbs vs a direct analytic solve",
     "TwoBoneSolveBesideAnalyticSolve/manual_time", "analytic_ns", 4.0, BenchGoal::kAtMost, BenchTime::kReal,
     true},
};
} // namespace

// The registered name plus the suffix from manual timing is the string in kRatios, so renaming the
// function means editing that row.
BENCHMARK(TwoBoneSolveBesideAnalyticSolve)->Unit(benchmark::kMicrosecond)->UseManualTime();

TAVRO_BENCHMARK_MAIN_WITH_RATIOS(kRatios, NoBenchmarkSetUp, NoBenchmarkSetUp)
