// The avatar records and evaluation steps on the test humanoid and on a
// generic skeleton: root motion, the pivot between the feet, held feet, the
// human pose reaching the avatar's skeleton, and the memory's blob.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/animation/kinrova/avatar/Avatar.h"
#include "runtime/animation/kinrova/human/HumanRetarget.h"
#include "runtime/animation/kinrova/math/Quaternion.h"
#include "runtime/animation/kinrova/memory/BlobTransfer.h"
#include "runtime/animation/kinrova/skeleton/JointDoF.h"
#include "runtime/persistence/serialize/FormerFieldNames.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace AvatarTests
{
namespace
{
using namespace kinrova;
using namespace kinrova::math;
using animation_test::TestHumanoid;

// The fourth lane is left out, so two vectors that differ in w alone still compare equal.
void ExpectNear(float4 a, float4 b, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(a[i], b[i], tolerance) << "lane " << i;
}

// One animator's records over the humanoid (or, with human false, over the
// same skeleton as a generic avatar).
class AvatarRecords
{
public:
    // The constant has to come first, because the workspace and the output are created from it.
    // With human false the avatar gets no human and node 0 as its root-motion bone, where a human
    // passes -1. poseFlag picks which skeleton pose the output holds: the tests see skeletonPose
    // with true and skeletonMatrixPose with false.
    AvatarRecords(CountingAllocator& allocator, TestHumanoid& humanoid, bool human, bool poseFlag = true)
        : m_Allocator(allocator)
    {
        constant = CreateAvatarConstant(&humanoid.GetSkeleton(), &humanoid.GetDefaultPose(), nullptr,
                                        human ? &humanoid.GetHuman() : nullptr, nullptr, human ? -1 : 0,
                                        XformIdentity(), allocator);
        input = CreateAvatarInput(allocator);
        memory = CreateAvatarMemory(allocator);
        workspace = CreateAvatarWorkspace(*constant, allocator);
        output = CreateAvatarOutput(*constant, nullptr, poseFlag, true, allocator);
    }
    // Frees in the reverse order of creation, through the allocator the constructor was given.
    // That allocator must outlive the records, which is why the tests declare it before them.
    ~AvatarRecords()
    {
        DestroyAvatarOutput(output, m_Allocator);
        DestroyAvatarWorkspace(workspace, m_Allocator);
        DestroyAvatarMemory(memory, m_Allocator);
        DestroyAvatarInput(input, m_Allocator);
        DestroyAvatarConstant(constant, m_Allocator);
    }
    // A step of dt seconds moving (vx, 0, vz) per second.
    void Move(float dt, float vx, float vz)
    {
        // The velocities go straight into the motion output, so the steps under test run without a
        // clip being sampled. The same dt is written to both the motion and the input, keeping the
        // two in agreement. Move(0.5f, 2, 0), for example, describes one metre along x with no
        // turn.
        ClipMotionOutput& motion = *output->motionOutput;
        motion.elapsedTime = dt;
        motion.velocity = float4{vx, 0, vz, 0};
        motion.angularVelocity = Zero4();
        motion.horizontalWeight = 1;
        input->deltaTime = dt;
    }

    AvatarConstant* constant;
    AvatarInput* input;
    AvatarMemory* memory;
    AvatarWorkspace* workspace;
    AvatarOutput* output;

private:
    CountingAllocator& m_Allocator;
};

TEST(Avatar, RecordsStartAsDescribedAndFailedCreatesFreeWhatTheyTook)
{
    CountingAllocator allocator;
    TestHumanoid humanoid(allocator);
    // Taken after the humanoid is built, since the humanoid allocates from the same allocator. The
    // inner scope then ends the records' life before the count is compared.
    const size_t baseline = allocator.LiveCount();
    {
        AvatarRecords records(allocator, humanoid, true);
        const AvatarInput& input = *records.input;
        EXPECT_EQ(input.deltaTime, 0.0f);
        EXPECT_EQ(input.targetIndex, -1);
        EXPECT_EQ(input.factor, 1.0f);
        EXPECT_EQ(input.feetPivotActive, 1.0f);
        // Summing the four settings lets one comparison show that they all start at zero.
        EXPECT_EQ(input.stabilizeFeet + input.reserved[0] + input.reserved[1] + input.footIK, 0);
        EXPECT_EQ(records.memory->m_PivotWeight, 0.5f);
        EXPECT_TRUE(records.memory->m_FirstEval);
        EXPECT_FALSE(records.memory->m_SkeletonPoseOutputReady);
        const AvatarConstant& constant = *records.constant;
        ASSERT_EQ(constant.m_HumanSkeletonIndexArray.count, TestHumanoid::kNodeCount);
        // The human and the avatar number their nodes alike here, so the map and its reverse are
        // both the identity.
        for (uint32_t i = 0; i < TestHumanoid::kNodeCount; ++i)
        {
            EXPECT_EQ(constant.m_HumanSkeletonIndexArray[i], int32_t(i));
            EXPECT_EQ(constant.m_HumanSkeletonReverseIndexArray[i], int32_t(i));
        }
        EXPECT_EQ(constant.m_RootMotionSkeletonIndexArray.count, 0u) << "a human has no root-motion map";
        EXPECT_NE(records.output->skeletonPose, nullptr);
        EXPECT_EQ(records.output->skeletonMatrixPose, nullptr);
        EXPECT_NE(records.output->humanPoses[1], nullptr);
        EXPECT_NE(records.workspace->poses[2], nullptr);
    }
    EXPECT_EQ(allocator.LiveCount(), baseline);

    // An animator without avatar: everything null.
    AvatarConstant* empty =
        CreateAvatarConstant(nullptr, nullptr, nullptr, nullptr, nullptr, -1, XformIdentity(), allocator);
    // Null is how a create reports failure, so an animator without an avatar must still get a real
    // record. It is destroyed at the end like the others.
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->m_AvatarSkeleton.IsNull());
    EXPECT_EQ(empty->m_RootMotionBoneIndex, -1);

    // Each allocation of each create refused in turn.
    struct Create
    {
        const char* name;
        // How many allocations the create makes. The loop refuses at 0 up to steps - 1, so a
        // create that comes to need fewer fails the test at its last step, while one that needs
        // more leaves its later allocations untried. Update the number together with the create.
        int64_t steps;
        // Reports just whether a record came back and drops the pointer. A create that succeeded
        // against expectation would therefore raise the live count as well.
        std::function<bool()> run;
    };
    // This constant and the values below are made before the loop, outside the refused
    // allocations, because the creates in the table read them.
    AvatarConstant* human =
        CreateAvatarConstant(&humanoid.GetSkeleton(), &humanoid.GetDefaultPose(), nullptr,
                             &humanoid.GetHuman(), nullptr, -1, XformIdentity(), allocator);
    // One float and one int give the output and the node output a non-empty set of values, whereas
    // AvatarRecords passes null for them.
    ValueArrayConstant* values =
        animation_test::MakeValueConstant(allocator, {{1, kFloatType}, {2, kIntType}});
    const Create creates[] = {
        {"constant", 3,
         [&]
         {
             return CreateAvatarConstant(&humanoid.GetSkeleton(), &humanoid.GetDefaultPose(), nullptr,
                                         &humanoid.GetHuman(), nullptr, -1, XformIdentity(),
                                         allocator) != nullptr;
         }},
        {"workspace", 7, [&] { return CreateAvatarWorkspace(*human, allocator) != nullptr; }},
        {"output", 10, [&] { return CreateAvatarOutput(*human, values, true, true, allocator) != nullptr; }},
        {"node output", 6,
         [&] { return CreateAnimationNodeOutput(*values, true, true, true, allocator) != nullptr; }},
    };
    // The live count is read again at each step, so a leak is pinned to the allocation whose
    // refusal caused it. NeverFail has to follow the run, or the refusals would carry on into
    // whatever allocates next.
    for (const Create& create : creates)
        for (int64_t step = 0; step < create.steps; ++step)
        {
            SCOPED_TRACE(testing::Message() << create.name << " step " << step);
            const size_t live = allocator.LiveCount();
            allocator.FailFrom(step);
            EXPECT_FALSE(create.run());
            allocator.NeverFail();
            EXPECT_EQ(allocator.LiveCount(), live);
        }
    EXPECT_EQ(allocator.BadFrees(), 0);
    DestroyValueArrayConstant(values, allocator);
    DestroyAvatarConstant(human, allocator);
    DestroyAvatarConstant(empty, allocator);
}

TEST(Avatar, AGenericAvatarOnlyIntegratesRootMotion)
{
    CountingAllocator allocator;
    TestHumanoid humanoid(allocator);
    // With no human, the workspace and output hold null human poses. The human steps called below
    // must therefore return without touching them.
    AvatarRecords records(allocator, humanoid, false, false);
    EXPECT_EQ(records.workspace->poses[0], nullptr);
    EXPECT_EQ(records.output->humanPoses[0], nullptr);
    ASSERT_NE(records.output->skeletonMatrixPose, nullptr);
    // This is already a unit quaternion, 0.36 + 0.64 = 1, turning about y by roughly 74 degrees.
    // The metre along x thus ends as about (0.28, 0, -0.96), which an unrotated step could not
    // match.
    records.memory->m_AvatarX.q = Normalize(float4{0, 0.6f, 0, 0.8f});
    records.Move(0.5f, 2, 0);
    // Copied, because the integration step updates m_AvatarX in place.
    const Xform before = records.memory->m_AvatarX;
    EvaluateHumanRootMotion(*records.constant, *records.input, *records.memory, *records.workspace,
                            *records.output);
    IntegrateRootMotion(*records.constant, *records.input, *records.output, *records.memory);
    EvaluateHumanPoseToSkeleton(*records.constant, *records.input, *records.output, *records.memory,
                                *records.workspace, false);
    EvaluateAvatarIK(*records.constant, *records.output, *records.memory, *records.workspace, true);
    EvaluateSkeletonPoseOutput(*records.constant, *records.output, XformIdentity(), *records.workspace);
    // One metre along the avatar's own x, turned by its rotation.
    ExpectNear(records.memory->m_AvatarX.t, before.t + QuatRotate(before.q, float4{1, 0, 0, 0}), 1e-5f);
    EXPECT_EQ(records.memory->m_PivotWeight, 0.5f) << "the pivot is the humanoid's";
    EXPECT_EQ(records.output->skeletonMatrixPose->transforms[1].t[1], 0.0f) << "no pose was written";
}

TEST(Avatar, ThePivotFollowsTheFootThatStands)
{
    struct Case
    {
        const char* name;
        float leftDrift, rightDrift; // how far each foot's transform is from its goal
        // 0 puts the pivot on the left foot and 1 on the right.
        float weight;
    };
    // The expected weights fit the left drift over the sum of both: 0.2 / (0.2 + 0) = 1, and 0.2 /
    // 0.4 = 0.5. When neither foot drifts that sum is zero, and the result must be the middle
    // rather than a NaN.
    const Case cases[] = {
        {"left planted", 0, 0.2f, 0},
        {"right planted", 0.2f, 0, 1},
        {"equal", 0.2f, 0.2f, 0.5f},
        {"both planted", 0, 0, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CountingAllocator allocator;
        TestHumanoid humanoid(allocator);
        AvatarRecords records(allocator, humanoid, true);
        // The body stands still, so what the feet do alone decides the pivot. The records are new
        // for each case, so no weight carries over from the one before.
        records.Move(0.1f, 0, 0);
        HumanPose& pose = *records.output->humanPoses[0];
        pose.goals[kLeftFootGoal].goalX.t = float4{0.1f, 0, 0, 0};
        pose.goals[kRightFootGoal].goalX.t = float4{-0.1f, 0, 0, 0};
        ClipMotionOutput& motion = *records.output->motionOutput;
        // The left foot drifts along x and the right along z, yet equal drifts must still give
        // 0.5. It is the distance that counts, whatever its direction.
        motion.leftFootXform = Xform{float4{0.1f + c.leftDrift, 0, 0, 0}, QuatIdentity(), Splat(1.0f)};
        motion.rightFootXform = Xform{float4{-0.1f, 0, c.rightDrift, 0}, QuatIdentity(), Splat(1.0f)};
        EvaluateHumanRootMotion(*records.constant, *records.input, *records.memory, *records.workspace,
                                *records.output);
        EXPECT_FLOAT_EQ(records.memory->m_PivotWeight, c.weight);
        // The pivot runs between the two goals by the weight: x is 0.1 at 0, 0 at 0.5 and -0.1 at
        // 1.
        EXPECT_NEAR(records.memory->m_Pivot[0], 0.1f - 0.2f * c.weight, 1e-6f);
    }
}

TEST(Avatar, AHeldFootMovesOnlyAsFastAsTheBodyAndTheFootGo)
{
    struct Case
    {
        const char* name;
        float footSpeed, dt, moved;
    };
    // The limit is twice the foot's speed times dt. 2 * 2 * 0.1 = 0.4 falls short of the goal,
    // which is at least 0.5 away, so the foot stops there. 2 * 2 * 0.3 = 1.2 exceeds the distance,
    // so it stops at the goal instead of overshooting. At a speed of 0.05 the foot counts as
    // standing and does not move at all.
    const Case cases[] = {
        {"slow: held", 0.05f, 0.1f, 0},
        {"fast: twice its speed", 2, 0.1f, 0.4f},
        {"fast but near: reaches", 2, 0.3f, -1}, // -1: all the way to the goal
        {"no time: held", 2, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CountingAllocator allocator;
        TestHumanoid humanoid(allocator);
        AvatarRecords records(allocator, humanoid, true);
        // With no spacing, the distance expected below is made up of the foot's length and the
        // half metre alone.
        humanoid.GetHuman().feetSpacing = 0;
        // A zero body velocity leaves the foot's own speed as the sole source of movement.
        records.Move(c.dt, 0, 0);
        records.input->footIK = 1;
        records.input->stabilizeFeet = 1;
        // A new memory starts with m_FirstEval set. Clearing it and filling in the two feet puts
        // the memory in the state of an animator that has already run a step and holds its feet
        // there.
        records.memory->m_FirstEval = false;
        records.memory->m_LeftFootX = Xform{float4{0.1f, 0, 0, 0}, QuatIdentity(), Splat(1.0f)};
        records.memory->m_RightFootX = Xform{float4{-0.1f, 0, 0, 0}, QuatIdentity(), Splat(1.0f)};
        // The left foot alone gets a speed, and it is the one measured below.
        records.output->motionOutput->footSpeeds[0] = c.footSpeed;
        // The pose's feet are half a metre ahead of where they were held.
        HumanPose& source = *records.output->humanPoses[0];
        // Comes before the goals are written, since it resets the pose they belong to.
        InitHumanPose(source);
        source.goals[kLeftFootGoal].goalX.t = float4{0.1f, 0, 0.5f, 0};
        source.goals[kRightFootGoal].goalX.t = float4{-0.1f, 0, 0.5f, 0};
        // The step's result is read from humanPoses[1], so that pose needs the same goals as the
        // source.
        CopyHumanPose(*records.output->humanPoses[1], source);
        // Scale 1 lets the goals, the held feet and the skeleton's foot length be compared as
        // plain distances.
        humanoid.GetHuman().scale = 1;
        EvaluateHumanPoseToSkeleton(*records.constant, *records.input, *records.output, *records.memory,
                                    *records.workspace, true);
        const HumanPose& pose = *records.output->humanPoses[1];
        // The goal sits a foot's length back along its X axis from the pose's.
        const float footLength = NodeAxes(humanoid.GetSkeleton(), humanoid.NodeOf(kLeftFoot))->length;
        // The foot's length lies along x and the gap of 0.5 along z, so they meet at a right angle
        // and 0.25 is 0.5 squared.
        const float toGoal = std::sqrt(footLength * footLength + 0.25f);
        const float moved = Length3(records.memory->m_LeftFootX.t - float4{0.1f, 0, 0, 0});
        EXPECT_NEAR(moved, c.moved < 0 ? toGoal : c.moved, 1e-5f);
        // The weights were not set by the test: the step raises them for the feet because footIK
        // is on, and leaves the hand's at zero.
        EXPECT_EQ(pose.goals[kLeftFootGoal].weightT, 1.0f);
        EXPECT_EQ(pose.goals[kLeftFootGoal].weightR, 1.0f);
        EXPECT_EQ(pose.goals[kLeftHandGoal].weightT, 0.0f);
        // Compared bit for bit, so the goal has to be a plain copy of the memory's transform and
        // not a value worked out a second time.
        EXPECT_EQ(std::memcmp(&pose.goals[kLeftFootGoal].goalX, &records.memory->m_LeftFootX, sizeof(Xform)),
                  0)
            << "the goal takes the held foot";
    }
}

TEST(Avatar, TheHumanPoseReachesTheAvatarSkeletonAndAReachableHandGoalIsMet)
{
    CountingAllocator allocator;
    TestHumanoid humanoid(allocator);
    AvatarRecords records(allocator, humanoid, true);
    HumanPose& source = *records.output->humanPoses[0];
    source = animation_test::MakeTestHumanPose(3);
    for (float& m : source.muscles)
        m *= 0.3f;
    CopyHumanPose(*records.output->humanPoses[1], source);
    // The avatar stands away from the origin, so mixing up its own space with the world's would
    // show in the final distance.
    records.memory->m_AvatarX = Xform{float4{2, 0, 1, 0}, QuatIdentity(), Splat(1.0f)};
    EvaluateHumanPoseToSkeleton(*records.constant, *records.input, *records.output, *records.memory,
                                *records.workspace, true);
    // Find where the hand would be, then ask for it 10 cm further in.
    SkeletonPose& global = *records.workspace->poses[2];
    // The human pose keeps its root transform apart from the node transforms. It must be put into
    // node 0 before the global pose is computed, or the hand and shoulder would come out relative
    // to the wrong root.
    records.workspace->poses[0]->transforms[0] = records.output->humanPoses[1]->rootX;
    ComputeGlobalPose(humanoid.GetSkeleton(), *records.workspace->poses[0], global);
    const int32_t hand = humanoid.NodeOf(kLeftHand), shoulder = humanoid.NodeOf(kLeftUpperArm);
    // The goal lies on the line from shoulder to hand at 0.8 of the present distance. The hand was
    // already farther out than that, so bending the arm is enough to reach it.
    const float4 goal =
        global[size_t(shoulder)].t + (global[size_t(hand)].t - global[size_t(shoulder)].t) * Splat(0.8f);
    // A reference into the pose, so the check after the step sees what the step did to the weight.
    HumanGoal& request = records.output->humanPoses[1]->goals[kLeftHandGoal];
    request.goalX.t = goal;
    request.weightT = 1;
    EvaluateAvatarIK(*records.constant, *records.output, *records.memory, *records.workspace, false);
    // A goal lasts for one evaluation; whoever wants the hand held must set the weight again
    // before the next one.
    EXPECT_EQ(request.weightT, 0.0f) << "weights are cleared";
    // Carries the solved human pose over to output->skeletonPose. Without it the pose read below
    // would lack the correction.
    EvaluateSkeletonPoseOutput(*records.constant, *records.output, XformIdentity(), *records.workspace);
    // The result is measured on the avatar's own skeleton in a separate pose, so nothing left in
    // the workspace can make the check pass.
    SkeletonPose* avatarGlobal = CreateSkeletonPose(humanoid.GetSkeleton(), allocator);
    ComputeGlobalPose(humanoid.GetSkeleton(), *records.output->skeletonPose, *avatarGlobal);
    EXPECT_LT(Length3((*avatarGlobal)[size_t(hand)].t - goal), 3e-3f);
    DestroySkeletonPose(avatarGlobal, allocator);
}

TEST(Avatar, TheMemoryIsOneRelocatableBlockAndTheConstantKeepsItsOldFieldNames)
{
    CountingAllocator allocator;
    AvatarMemory* memory = CreateAvatarMemory(allocator);
    memory->m_AvatarX.t = float4{1, 2, 3, 0};
    memory->m_Pivot = float4{0.5f, 0, -0.5f, 0};
    memory->m_PivotWeight = 0.25f;
    memory->m_FirstEval = false;
    dynamic_array<uint8_t> bytes(kMemAnimation);
    memory::WriteBlob(*memory, bytes);
    EXPECT_EQ(memory::MeasureBlob(*memory), bytes.size());
    // The bytes are copied into float4 storage because the record is read in place and its vectors
    // need that alignment. Adding 15 rounds up to whole elements: 129 bytes would take 9 of them,
    // not 8.
    std::vector<float4> moved((bytes.size() + 15) / 16);
    std::memcpy(moved.data(), bytes.data(), bytes.size());
    // Read at its new address with no pointers fixed up, which works only for a block that holds
    // no absolute addresses.
    const auto* copy = reinterpret_cast<const AvatarMemory*>(moved.data());
    EXPECT_EQ(std::memcmp(&copy->m_AvatarX, &memory->m_AvatarX, sizeof(Xform)), 0);
    EXPECT_EQ(copy->m_Pivot[2], -0.5f);
    EXPECT_EQ(copy->m_PivotWeight, 0.25f);
    EXPECT_FALSE(copy->m_FirstEval);
    // Names are full paths with a slash between levels, down to the single lane of a vector.
    const std::vector<std::string> names = memory::BlobFieldNames().Collect(*memory);
    for (const char* name : {"m_AvatarX/t/x", "m_RightFootX/s/w", "m_Pivot/z", "m_PivotWeight", "m_FirstEval",
                             "m_SkeletonPoseOutputReady"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    DestroyAvatarMemory(memory, allocator);

    for (const char* renamed : {"m_Skeleton", "m_SkeletonPose"})
    {
        // Skipping the two characters of "m_" turns "m_Skeleton" into "m_AvatarSkeleton". The
        // lookup goes from the current name to the set of former ones, so old data can still be
        // matched.
        const std::string current = std::string("m_Avatar") + (renamed + 2);
        const FormerNameSet* former = GetFormerFieldNames("AvatarConstant", current.c_str());
        ASSERT_NE(former, nullptr) << current;
        EXPECT_EQ(former->count(renamed), 1u);
    }
}
} // namespace
} // namespace AvatarTests
