// Skeletons and poses: creation, local to global and back (whole and along
// chains), matrices, and identifier look-ups.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <vector>

#include "runtime/animation/kinrova/math/Quaternion.h"
#include "runtime/animation/kinrova/skeleton/Skeleton.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace SkeletonTests
{
namespace
{
using namespace kinrova;
using namespace kinrova::math;
using animation_test::TestHumanoid;

// Compares all four lanes, w included. The second rotation is first brought to the sign of the
// first, since a pose taken to global and back may return the negated quaternion of the same
// rotation.
void ExpectNearXform(const Xform& a, const Xform& b, float tolerance, int node)
{
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(a.t[i], b.t[i], tolerance) << "t node " << node;
        EXPECT_NEAR(SameHemisphere(a.q, b.q)[i], a.q[i], tolerance) << "q node " << node;
        EXPECT_NEAR(a.s[i], b.s[i], tolerance) << "s node " << node;
    }
}

// The humanoid's rest pose with every node turned and scaled a little,
// non-uniformly.
void Disturb(SkeletonPose& pose)
{
    for (uint32_t i = 0; i < pose.Count(); ++i)
    {
        const float f = float(i);
        // The w of 1 before normalising keeps the length well above zero and the turns small.
        pose[i].q = Normalize(float4{0.1f * std::sin(f), 0.2f * std::cos(f), 0.05f * f / 55.0f, 1});
        // The scales stay between 0.98 and 1.08, so dividing by them on the way back to local is
        // well conditioned. They differ by axis and by node, which makes the scale non-uniform.
        pose[i].s = float4{1.0f + 0.02f * float(i % 5), 1.0f - 0.01f * float(i % 3), 1.05f, 1};
    }
}

TEST(SkeletonPoseTest, CreationFillsIdentitiesAndAnEmptySkeletonHasNoArray)
{
    CountingAllocator allocator;
    // A skeleton without nodes is a valid object, not a null result, and so is the pose made for
    // it.
    Skeleton* none = CreateSkeleton(0, 0, allocator);
    SkeletonPose* empty = CreateSkeletonPose(*none, allocator);
    EXPECT_EQ(empty->Count(), 0u);
    EXPECT_TRUE(empty->transforms.data.IsNull());
    const size_t live = allocator.LiveCount();
    DestroySkeletonPose(empty, allocator);
    // An empty pose is a header alone, so destroying it lowers the count by one. A second block
    // would show here.
    EXPECT_EQ(allocator.LiveCount(), live - 1) << "only the header was freed";

    Skeleton* three = CreateSkeleton(3, 0, allocator);
    SkeletonMatrixPose* matrices = CreateSkeletonMatrixPose(*three, allocator);
    // An identity matrix has 1 at the start of its x column; memory that was only zeroed would
    // fail.
    EXPECT_EQ(matrices->transforms[2].x[0], 1.0f);
    // The array must start on a 16-byte boundary, as vector loads of four floats may rely on it.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(matrices->transforms.begin()) % 16, 0u);
    SkeletonPose* ten = CreateSkeletonPose(*three, allocator);
    EXPECT_EQ(ten->transforms[1].q[3], 1.0f);
    DestroySkeletonMatrixPose(matrices, allocator);
    DestroySkeletonPose(ten, allocator);
    // Destroying a null pose is allowed and does nothing.
    DestroySkeletonPose(nullptr, allocator);
    DestroySkeleton(three, allocator);
    DestroySkeleton(none, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);

    // Each step of the creates failing in turn keeps nothing.
    Skeleton* model = CreateSkeleton(4, 2, allocator);
    // This skeleton takes four blocks, so steps 0 to 3 make each of them the first to fail. A pose
    // needs only its header and its array, hence two steps.
    for (int64_t step = 0; step < 4; ++step)
    {
        allocator.FailFrom(step);
        EXPECT_EQ(CreateSkeleton(4, 2, allocator), nullptr) << step;
        if (step < 2)
        {
            EXPECT_EQ(CreateSkeletonPose(*model, allocator), nullptr) << step;
        }
        allocator.NeverFail();
        // The four blocks left are those of the model, so a failed create has given back all it
        // had taken before the failure.
        EXPECT_EQ(allocator.LiveCount(), 4u) << step;
    }
    DestroySkeleton(model, allocator);
    // The clean-up after a failure must not hand the allocator a block it never gave out or has
    // already taken back.
    EXPECT_EQ(allocator.BadFrees(), 0);
}

TEST(SkeletonPoseTest, CopyAndScatterWorkOnTheSmallerCount)
{
    CountingAllocator allocator;
    Skeleton* big = CreateSkeleton(10, 0, allocator);
    Skeleton* small = CreateSkeleton(7, 0, allocator);
    SkeletonPose* source = CreateSkeletonPose(*big, allocator);
    SkeletonPose* destination = CreateSkeletonPose(*small, allocator);
    for (uint32_t i = 0; i < 10; ++i)
        source->transforms[i].t = float4{float(i), 0, 0, 0};
    // The source has 10 nodes and the destination 7. Only 7 may be copied, as an eighth would
    // write past the end of the array.
    CopySkeletonPose(*source, *destination);
    EXPECT_EQ(destination->transforms[6].t[0], 6.0f);
    // The index gives the destination of each source node: source 0 goes to node 4, source 1 to
    // node 0 and source 2 to node 2. Nodes not named keep what the copy before put there.
    const int32_t index[3] = {4, 0, 2};
    ScatterSkeletonPose(*source, *destination, 3, index);
    EXPECT_EQ(destination->transforms[4].t[0], 0.0f);
    EXPECT_EQ(destination->transforms[0].t[0], 1.0f);
    EXPECT_EQ(destination->transforms[2].t[0], 2.0f);
    SkeletonMatrixPose* matrices = CreateSkeletonMatrixPose(*small, allocator);
    ScatterSkeletonPoseToMatrices(*source, *matrices, 3, index);
    EXPECT_EQ(matrices->transforms[0].t[0], 1.0f);
    // The full conversion follows the same rule, here from 10 transforms to 7 matrices.
    SkeletonPoseToMatrices(*source, *matrices);
    EXPECT_EQ(matrices->transforms[6].t[0], 6.0f);
    DestroySkeletonMatrixPose(matrices, allocator);
    DestroySkeletonPose(source, allocator);
    DestroySkeletonPose(destination, allocator);
    DestroySkeleton(big, allocator);
    DestroySkeleton(small, allocator);
}

TEST(SkeletonPoseTest, GlobalThenLocalReproducesANonUniformlyScaledPose)
{
    CountingAllocator allocator;
    TestHumanoid humanoid(allocator);
    const Skeleton& skeleton = humanoid.GetSkeleton();
    SkeletonPose* local = CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* back = CreateSkeletonPose(skeleton, allocator);
    CopySkeletonPose(humanoid.GetDefaultPose(), *local);
    Disturb(*local);
    ComputeGlobalPose(skeleton, *local, *global);
    // With the stop node equal to the node, each call converts one node from its global transform
    // and its parent's. It only reads the global pose, so the order of the nodes does not matter.
    for (uint32_t n = 0; n < skeleton.NodeCount(); ++n)
        ComputeLocalChain(skeleton, *global, *back, int32_t(n), int32_t(n));
    for (uint32_t n = 0; n < skeleton.NodeCount(); ++n)
        ExpectNearXform((*back)[n], (*local)[n], 2e-5f, int32_t(n));

    // Under uniform scale the matrix walk agrees with the transform walk.
    for (uint32_t n = 0; n < skeleton.NodeCount(); ++n)
        (*local)[n].s = float4{1.1f, 1.1f, 1.1f, 1};
    // The local scales have just changed, so the old global pose no longer belongs to them.
    ComputeGlobalPose(skeleton, *local, *global);
    SkeletonMatrixPose* localMatrices = CreateSkeletonMatrixPose(skeleton, allocator);
    SkeletonMatrixPose* globalMatrices = CreateSkeletonMatrixPose(skeleton, allocator);
    SkeletonPoseToMatrices(*local, *localMatrices);
    ComputeGlobalMatrices(skeleton, *localMatrices, *globalMatrices);
    const int32_t hand = humanoid.NodeOf(kLeftHand);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(globalMatrices->transforms[size_t(hand)].t[i], (*global)[size_t(hand)].t[i], 1e-5f);
    SkeletonMatrixPose* backMatrices = CreateSkeletonMatrixPose(skeleton, allocator);
    // A stop node of -1 is on no chain, so the walk goes from the hand all the way to the root.
    ComputeLocalMatrixChain(skeleton, *globalMatrices, *backMatrices, hand, -1);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(backMatrices->transforms[size_t(hand)].t[i], localMatrices->transforms[size_t(hand)].t[i],
                    1e-5f);

    for (SkeletonMatrixPose* m : {localMatrices, globalMatrices, backMatrices})
        DestroySkeletonMatrixPose(m, allocator);
    for (SkeletonPose* p : {local, global, back})
        DestroySkeletonPose(p, allocator);
}

// The walk takes the nodes depth by depth, four at a time: every node must
// still get exactly the bits of its parent's product in index order, for
// any shape, and a node whose parent is not an earlier node (a second root,
// or a parent listed after it) is placed as a root rather than read from a
// transform not made yet. Three shapes of 40 nodes follow each other: the
// order a thread keeps from one must not serve the next.
TEST(SkeletonPoseTest, TheGlobalWalkGivesTheBitsOfTheProductInIndexOrder)
{
    struct Shape
    {
        const char* name;
        std::vector<int32_t> parents;
    };
    // The parents are copied out, because the humanoid and its allocator end with the inner block.
    std::vector<int32_t> humanoidParents;
    {
        CountingAllocator scratch;
        TestHumanoid humanoid(scratch);
        for (uint32_t i = 0; i < TestHumanoid::kNodeCount; ++i)
            humanoidParents.push_back(humanoid.GetSkeleton().Parent(int32_t(i)));
    }
    // The three shapes differ in how many nodes can be taken together. The chain offers one at a
    // time, the star 39 at once, and the last has nodes 1 to 3 under 0, 4 to 6 under 1 and so on.
    std::vector<int32_t> chain{-1}, star{-1}, wide{-1};
    for (int32_t i = 1; i < 40; ++i)
    {
        chain.push_back(i - 1);
        star.push_back(0);
        wide.push_back((i - 1) / 3);
    }
    // In the row with two roots, node 2 is the second root and node 4 names node 5, which comes
    // later, so both are placed as roots. Node 6 names node 5 as well, but comes after it and gets
    // the ordinary product.
    const Shape shapes[] = {
        {"one node", {-1}},
        {"humanoid", humanoidParents},
        {"chain", chain},
        {"star", star},
        {"three children each", wide},
        {"second root and a later parent", {-1, 0, -1, 2, 5, 1, 5}},
        // The chain's second node waits a step while the leaves fill two
        // groups, then stands above every node still ready.
        {"a chain beside eight leaves", {-1, 0, 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Shape& shape : shapes)
    {
        SCOPED_TRACE(shape.name);
        CountingAllocator allocator;
        const uint32_t count = uint32_t(shape.parents.size());
        Skeleton* skeleton = CreateSkeleton(count, 0, allocator);
        for (uint32_t i = 0; i < count; ++i)
            skeleton->nodes[i].parentIndex = shape.parents[i];
        SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
        SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
        for (uint32_t i = 0; i < count; ++i)
        {
            // The sines and cosines give nodes different values with long fractions, so a wrong
            // parent or a product rounded in another order changes bits.
            const float f = float(i);
            (*local)[i] = Xform{float4{0.3f * std::sin(f), 0.2f + 0.01f * f, -0.1f, 0},
                                Normalize(float4{0.2f * std::sin(3 * f), 0.1f, 0.3f * std::cos(f), 1}),
                                float4{1.0f + 0.03f * float(i % 4), 0.97f, 1.02f, 1}};
        }
        ComputeGlobalPose(*skeleton, *local, *global);
        std::vector<Xform> expected(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            const int32_t parent = shape.parents[i];
            // This is the rule the walk is held to: a node gets the product with its parent only
            // if that parent has a smaller index, and otherwise keeps its local transform.
            expected[i] = parent >= 0 && uint32_t(parent) < i
                              ? XformMul(expected[size_t(parent)], (*local)[i])
                              : (*local)[i];
        }
        for (uint32_t i = 0; i < count; ++i)
            EXPECT_EQ(std::memcmp(&(*global)[i], &expected[i], sizeof(Xform)), 0) << "node " << i;
        DestroySkeletonPose(global, allocator);
        DestroySkeletonPose(local, allocator);
        DestroySkeleton(skeleton, allocator);
    }
}

// The four-at-a-time walk must keep XformMul's bits beyond unit rotations too:
// local rotations of every length the normalisation handles (zero, tiny,
// large), and the w lanes translations carry, -0 among them.
TEST(SkeletonPoseTest, TheGlobalWalkKeepsTheBitsForRotationsOfAnyLength)
{
    // The squares stay within a float at both ends: 1e-19 squared is about 1e-38, and 2e18 squared
    // about 4e36.
    const float lengths[] = {0.0f, 1e-19f, 1e-6f, 1.0f, 3e3f, 1e9f, 2e18f};
    // Seven lengths and five carried values have no common factor, so 40 nodes go through all 35
    // pairs. Both signs of zero are here, as a sum with +0 would turn -0 into +0.
    const float carried[] = {-0.0f, -0.0f, 0.0f, 0.5f, -2.0f};
    CountingAllocator allocator;
    const uint32_t count = 40;
    Skeleton* skeleton = CreateSkeleton(count, 0, allocator);
    // The parent index is always smaller than the node's own, so the expected values below need no
    // check for roots other than node 0.
    for (uint32_t i = 1; i < count; ++i)
        skeleton->nodes[i].parentIndex = int32_t((i - 1) / 3);
    SkeletonPose* local = CreateSkeletonPose(*skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(*skeleton, allocator);
    for (uint32_t i = 0; i < count; ++i)
    {
        const float f = float(i);
        // The root would otherwise get length zero, the first entry, and hand its zero rotation
        // down to the whole tree. Nodes 7, 14, 21, 28 and 35 still get it.
        const float length = i == 0 ? 1.0f : lengths[i % std::size(lengths)];
        const float4 unit = Normalize(float4{0.3f * std::sin(f), 0.2f, -0.4f * std::cos(2 * f), 0.8f});
        (*local)[i] = Xform{float4{0.1f * f, -0.3f, 0.02f * f, carried[i % std::size(carried)]},
                            unit * Splat(length), float4{1.0f + 0.01f * f, 0.9f, 1.1f, 1}};
    }
    ComputeGlobalPose(*skeleton, *local, *global);
    std::vector<Xform> expected(count);
    // The root has no parent, so its global transform is its local one, bit for bit.
    expected[0] = (*local)[0];
    for (uint32_t i = 1; i < count; ++i)
        expected[i] = XformMul(expected[size_t(skeleton->nodes[i].parentIndex)], (*local)[i]);
    for (uint32_t i = 0; i < count; ++i)
        EXPECT_EQ(std::memcmp(&(*global)[i], &expected[i], sizeof(Xform)), 0) << "node " << i;
    DestroySkeletonPose(global, allocator);
    DestroySkeletonPose(local, allocator);
    DestroySkeleton(skeleton, allocator);
}

TEST(SkeletonPoseTest, ChainsRecomputeOnlyBelowTheStopNode)
{
    CountingAllocator allocator;
    TestHumanoid humanoid(allocator);
    const Skeleton& skeleton = humanoid.GetSkeleton();
    SkeletonPose* local = CreateSkeletonPose(skeleton, allocator);
    SkeletonPose* global = CreateSkeletonPose(skeleton, allocator);
    CopySkeletonPose(humanoid.GetDefaultPose(), *local);
    Disturb(*local);
    // The whole pose is computed first, because a chain reads the global transform of the parent
    // above its stop node and expects it to be valid.
    ComputeGlobalPose(skeleton, *local, *global);
    const int32_t upper = humanoid.NodeOf(kLeftUpperArm), lower = humanoid.NodeOf(kLeftLowerArm),
                  hand = humanoid.NodeOf(kLeftHand);

    // A marker in the upper arm's global transform survives a chain that
    // stops at the lower arm, and feeds it.
    (*global)[size_t(upper)].t = float4{100, 0, 0, 0};
    // The stop node is itself recomputed: the lower arm is built from the marked upper arm, and
    // the hand from the lower arm.
    ComputeGlobalChain(skeleton, *local, *global, hand, lower);
    EXPECT_EQ((*global)[size_t(upper)].t[0], 100.0f);
    // The hand is less than 1 from the upper arm in x, so a value above 99 can only come from the
    // marker.
    EXPECT_GT((*global)[size_t(hand)].t[0], 99.0f);

    // The stop node equal to the node: that node alone, from its parent.
    (*global)[size_t(lower)].t = Zero4();
    ComputeGlobalChain(skeleton, *local, *global, lower, lower);
    // The translation was zeroed first, so the value shows that the node was written again, from
    // the marked parent.
    EXPECT_GT((*global)[size_t(lower)].t[0], 99.0f);

    // The rotation form writes rotations only.
    const float4 handT = (*global)[size_t(hand)].t;
    (*global)[size_t(hand)].q = Zero4();
    ComputeGlobalRotationChain(skeleton, *local, *global, hand, hand);
    // The rotation was set to zero, so a squared length of 1 proves that a new one was written,
    // while the translation keeps its earlier value.
    EXPECT_NEAR(Dot((*global)[size_t(hand)].q, (*global)[size_t(hand)].q), 1.0f, 1e-6f);
    EXPECT_EQ((*global)[size_t(hand)].t[0], handT[0]);

    // A stop node off the chain walks to the root, whose local is its global.
    (*global)[0].t = float4{5, 6, 7, 0};
    // The right foot is not above the left hand, so the walk never meets it and ends at the root.
    // There the global (5, 6, 7) is written as the local translation.
    ComputeLocalChain(skeleton, *global, *local, hand, humanoid.NodeOf(kRightFoot));
    EXPECT_EQ((*local)[0].t[2], 7.0f);
    (*local)[0].q = Zero4();
    ComputeLocalRotationChain(skeleton, *global, *local, hand, -1);
    // The root's local rotation was zeroed just before, so a match with the global one shows that
    // this walk reached the root too.
    EXPECT_EQ((*local)[0].q[3], (*global)[0].q[3]);

    // One node: the whole pose is node 0 copied.
    Skeleton* single = CreateSkeleton(1, 0, allocator);
    // With a single node there is no parent to multiply by, so the global pose is the local one.
    SkeletonPose* a = CreateSkeletonPose(*single, allocator);
    SkeletonPose* b = CreateSkeletonPose(*single, allocator);
    (*a)[0].t = float4{1, 2, 3, 0};
    ComputeGlobalPose(*single, *a, *b);
    EXPECT_EQ((*b)[0].t[1], 2.0f);
    DestroySkeletonPose(a, allocator);
    DestroySkeletonPose(b, allocator);
    DestroySkeleton(single, allocator);
    DestroySkeletonPose(local, allocator);
    DestroySkeletonPose(global, allocator);
}

TEST(SkeletonPoseTest, IdentifiersResolveToTheFirstNodeAndMapsBothWays)
{
    CountingAllocator allocator;
    Skeleton* source = CreateSkeleton(4, 0, allocator);
    Skeleton* target = CreateSkeleton(3, 0, allocator);
    // Identifiers may repeat: 20 is on source nodes 1 and 3 and on target nodes 0 and 1, and 30
    // has no match in the target.
    const uint32_t sourceIds[4] = {10, 20, 30, 20};
    const uint32_t targetIds[3] = {20, 20, 10};
    for (int i = 0; i < 4; ++i)
        source->ids[size_t(i)] = sourceIds[i];
    for (int i = 0; i < 3; ++i)
        target->ids[size_t(i)] = targetIds[i];
    // Of the two target nodes with identifier 20, the lower index is returned. An identifier that
    // is not there gives -1.
    EXPECT_EQ(FindNodeById(*target, 20), 0);
    EXPECT_EQ(FindNodeById(*target, 99), -1);
    // The forward map has one entry for each source node, the reverse map one for each target
    // node, so the sizes follow the two skeletons.
    int32_t forward[4], reverse[3];
    BuildNodeIndexMap(forward, *source, *target);
    EXPECT_EQ(forward[0], 2);
    EXPECT_EQ(forward[1], 0);
    EXPECT_EQ(forward[2], -1);
    EXPECT_EQ(forward[3], 0);
    // The reverse map inverts the forward one and does not look at duplicates in the target.
    // Source nodes 1 and 3 both map to target 0, where 3 overwrites 1. Target 1 also has
    // identifier 20 but stays at -1, because the forward map names only the first match.
    BuildReverseIndexMap(reverse, forward, *source, *target);
    EXPECT_EQ(reverse[0], 3) << "a later source node wins";
    EXPECT_EQ(reverse[1], -1) << "a target nothing maps to";
    EXPECT_EQ(reverse[2], 0);
    DestroySkeleton(source, allocator);
    DestroySkeleton(target, allocator);
}
} // namespace
} // namespace SkeletonTests
