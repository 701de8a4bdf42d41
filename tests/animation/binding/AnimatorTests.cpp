// The animator component: what it stores and reads back, how it binds an
// avatar to the hierarchy, finds the avatar's root, follows renderer
// visibility and answers triggers, and what the module object answers the
// skinned renderers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/Animator.h"
#include "runtime/animation/KinrovaAnimation.h"
#include "runtime/animation/TransformBindings.h"
#include "runtime/animation/kinrova/human/HumanNameLists.h"
#include "runtime/animation/kinrova/names/HumanCurveNames.h"
#include "runtime/animation/kinrova/skeleton/Skeleton.h"
#include "runtime/graphics/renderers/MeshRenderer.h"
#include "runtime/graphics/renderers/SkinnedMeshRenderer.h"
#include "runtime/scene/DestroyObject.h"
#include "tests/animation/binding/AnimatorScene.h"
#include "tests/audio/AudioSceneTestSupport.h"
#include "tests/support/CorruptedFiles.h"
#include "tests/support/ObjectFiles.h"
#include "tests/support/ReportCapture.h"

namespace
{

// The fields as a version-2 animator stored them: physics as a flag.
struct StoredAnimatorVersion2
{
    // References come first and the two flags last, in the order Transfer writes them. The initial
    // values double as the expected results of the test that reads this record into an animator,
    // so a change here has to be matched there.
    PPtr<Object> avatar, controller;
    int32_t cullingMode = 1;
    bool animatePhysics = true;
    bool applyRootMotion = true;

    // The type itself is never loaded by the engine. It only has to produce bytes under the field
    // names an animator looks for, with "m_AnimatePhysics" standing where later data holds an
    // update mode.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Marks the data as version 2, which is what lets the reading animator treat the physics
        // flag as an old field to convert.
        transfer.SetVersion(2);
        transfer.Transfer(avatar, "m_Avatar");
        transfer.Transfer(controller, "m_Controller");
        transfer.Transfer(cullingMode, "m_CullingMode");
        transfer.Transfer(animatePhysics, "m_AnimatePhysics");
        transfer.Transfer(applyRootMotion, "m_ApplyRootMotion");
        transfer.Align();
    }
};

// The first half is a round trip through a written object file, the second reads records laid out
// by StoredAnimatorVersion2. In the round trip four settings are moved off their Reset values
// before writing, so a field dropped from the file would show up as a default on the reading side.
TEST_F(AnimatorTest, StoredFieldsReadBackAndAVersion2PhysicsFlagBecomesTheUpdateMode)
{
    auto* written = CreateScratchObject<Animator>();
    written->Reset();
    EXPECT_EQ(written->GetCullingMode(), Animator::kAlwaysAnimate);
    EXPECT_EQ(written->GetUpdateMode(), Animator::kUpdateNormal);
    EXPECT_FALSE(written->GetApplyRootMotion());
    EXPECT_TRUE(written->GetHasTransformHierarchy());
    EXPECT_TRUE(written->GetAllowConstantClipSamplingOptimization());
    written->SetCullingMode(Animator::kCullCompletely);
    written->SetUpdateMode(Animator::kUpdateUnscaledTime);
    written->SetApplyRootMotion(true);
    written->SetHasTransformHierarchy(false);
    // Reset is not called on this object, so the values checked below do not come from a second
    // Reset.
    auto* read = CreateScratchObject<Animator>();
    ReadObjectFileInto(WriteObjectFile(*written), *read);
    EXPECT_EQ(read->GetCullingMode(), Animator::kCullCompletely);
    EXPECT_EQ(read->GetUpdateMode(), Animator::kUpdateUnscaledTime);
    EXPECT_TRUE(read->GetApplyRootMotion());
    EXPECT_FALSE(read->GetHasTransformHierarchy());
    EXPECT_EQ(read->GetTimeUpdateMode(), 2) << "unscaled time advances the graph by the unscaled delta";
    DestroyObjectWithChecks(written, true);
    DestroyObjectWithChecks(read, true);

    // Both flag values are needed: true must become kUpdateAnimatePhysics and false kUpdateNormal.
    // One case alone would also pass with a conversion that ignored the flag.
    for (bool physics : {true, false})
    {
        StoredAnimatorVersion2 stored;
        stored.animatePhysics = physics;
        auto* old = CreateScratchObject<Animator>();
        ReadObjectFileInto(WriteStoredValueFile(Animator::kClassID, "Animator", stored), *old);
        EXPECT_EQ(old->GetUpdateMode(), physics ? Animator::kUpdateAnimatePhysics : Animator::kUpdateNormal);
        // The fields on either side of the converted flag keep their stored values, 1 and true,
        // which shows that reading the flag does not shift or skip its neighbours.
        EXPECT_EQ(old->GetCullingMode(), 1);
        EXPECT_TRUE(old->GetApplyRootMotion());
        DestroyObjectWithChecks(old, true);
    }
}

// Nothing in the body builds the tables, so they have to be ready by the time the fixture runs a
// test. The curve table is probed at index 0 and at its last valid index, kHumanCurveCount - 1, to
// catch a table that is filled only in part.
TEST_F(AnimatorTest, TheClassSetUpBuildsTheHumanNameTables)
{
    EXPECT_STRNE(kinrova::HumanCurveName(0), "");
    EXPECT_STRNE(kinrova::HumanCurveName(kinrova::kHumanCurveCount - 1), "");
    // This assertion has to be fatal because the next line dereferences the pointer.
    ASSERT_NE(kinrova::HumanMuscleNames(), nullptr);
    EXPECT_FALSE(kinrova::HumanMuscleNames()->empty());
    ASSERT_NE(kinrova::HumanBoneNames(), nullptr);
}

// SetTrigger and ResetTrigger only return a result. Turning it into a message is a separate step,
// ReportParameterResult, so a caller can ask without logging anything.
TEST_F(AnimatorTest, TriggersWithoutAControllerAnswer64AndOnlyThreeResultsAreReported)
{
    Animator& animator = Add<Animator>(Make("a"));
    ReportCapture capture;
    EXPECT_EQ(animator.SetTrigger(int32_t(ComputeNameHash("Jump"))),
              Animator::kParameterNoControllerPlayable);
    EXPECT_EQ(animator.ResetTrigger(int32_t(ComputeNameHash("Jump"))),
              Animator::kParameterNoControllerPlayable);
    // The result passed on here is the one for an animator without a controller, which is silent,
    // so the capture still holds nothing.
    animator.ReportParameterResult(animator.SetTrigger(1), "Jump");
    EXPECT_EQ(capture.Count(), 0u);

    // Each result is paired with the exact message expected for a parameter called "Jump". Three
    // rows are silent, among them both that stand for an absent controller.
    const struct
    {
        Animator::ParameterResult result;
        const char* message; // null: nothing reported
    } kCases[] = {
        {Animator::kParameterDone, nullptr},
        {Animator::kParameterTypeMismatch, "Parameter type 'Jump' does not match."},
        {Animator::kParameterMissing, "Parameter 'Jump' does not exist."},
        {Animator::kParameterNoController, nullptr},
        {Animator::kParameterCurveDriven, "Parameter 'Jump' is controlled by a curve."},
        {Animator::kParameterNoControllerPlayable, nullptr},
    };
    for (const auto& c : kCases)
    {
        // Emptying the capture for each row makes the expected count 0 or 1, independent of the
        // rows before it.
        capture.Clear();
        animator.ReportParameterResult(c.result, "Jump");
        if (c.message == nullptr)
            EXPECT_EQ(capture.Count(), 0u) << c.result;
        else
        {
            // A fatal check, since the lines after it index the first report.
            ASSERT_EQ(capture.Count(), 1u) << c.result;
            EXPECT_EQ(capture.Reports()[0].message, c.message);
            // The report has to carry the animator's instance ID, which ties the message to the
            // component it concerns.
            EXPECT_EQ(capture.Reports()[0].instanceID, animator.GetInstanceID());
        }
    }
}

// PrepareForUpdate does the binding. With no avatar set the root is the animator's own transform,
// whose position and scale are copied into the avatar memory and then refreshed by change notices
// rather than by another PrepareForUpdate.
TEST_F(AnimatorTest, WithoutAvatarItBindsItsOwnTransformAndFollowsItsMoves)
{
    GameObject& object = Make("a", Vector3f(1, 2, 3));
    Animator& animator = Add<Animator>(object);
    ASSERT_TRUE(animator.PrepareForUpdate());
    Transform& transform = *object.FindTransform();
    EXPECT_EQ(animator.GetAvatarRoot(), &transform);
    // This is a reference into the animator's memory, not a copy, so the later checks see each
    // update through it. It is not read again after the message below unbinds the animator, and it
    // should stay that way.
    const kinrova::math::Xform& x = animator.GetAvatarMemory()->m_AvatarX;
    EXPECT_EQ(x.t[0], 1.0f);
    EXPECT_EQ(x.t[2], 3.0f);
    EXPECT_EQ(x.s[1], 1.0f);

    // The transform's change notice reaches the animator.
    transform.SetPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(x.t[0], 4.0f);
    transform.SetLocalScale(Vector3f(2, 2, 2));
    EXPECT_EQ(x.s[1], 2.0f);
    // Only what the mask names is copied.
    transform.SetPositionAndRotationNoNotify(Vector3f(7, 8, 9), Quaternionf::identity);
    // The position is already 7 in the transform, but a rotation-only mask must leave the copied
    // translation at 4. The position mask that follows is what brings it to 7.
    animator.OnTransformChanged(kRotationChanged);
    EXPECT_EQ(x.t[0], 4.0f);
    animator.OnTransformChanged(kPositionChanged);
    EXPECT_EQ(x.t[0], 7.0f);

    // Every change notice unbinds and tells the listeners first.
    // The listener leaves before the count it writes goes out of scope: the
    // animator tells its listeners again when the scene is torn down.
    int cleared = 0;
    // Only events of type 3 are counted, so another kind of event sent to the same listener would
    // not disturb the expected count of 1. The data pointer given to AddEvent comes back as the
    // first argument.
    const ObjectEventCallback countClears = [](void* count, Object*, int type)
    { *static_cast<int*>(count) += type == 3; };
    animator.AddEvent(countClears, &cleared);
    MessageData data;
    SendMessageToObject(&animator, kOnDidModifyAvatar, data);
    EXPECT_FALSE(animator.IsBound());
    EXPECT_EQ(cleared, 1);
    // Unbinding is not final: the next PrepareForUpdate binds again without the avatar being set
    // anew.
    EXPECT_TRUE(animator.PrepareForUpdate());
    animator.RemoveEvent(countClears, &cleared);
}

// MakeCharacter puts the armature between the character and the skeleton's other nodes. The root
// to find is therefore nodes[0], one level below the object that holds the animator, and not the
// animator's own transform.
TEST_F(AnimatorTest, TheAvatarRootIsTheTransformWhoseChildrenMatchTheSkeleton)
{
    std::vector<Transform*> nodes;
    TestAvatar& avatar = MakeAvatar("Body", false);
    Animator& animator = MakeCharacter(avatar, nodes);
    const kinrova::Skeleton& skeleton = avatar.GetHumanoid().GetSkeleton();
    Transform& character = *animator.GetGameObject().FindTransform();
    // The search must give the same transform with the hierarchy flag on and off.
    for (bool hierarchy : {true, false})
        EXPECT_EQ(&FindAvatarRoot(skeleton, skeleton.ids.Get(), character, hierarchy), nodes[0])
            << "hierarchy " << hierarchy;
    // Nothing below matches: the object's own transform.
    Transform& lone = *Make("lone").FindTransform();
    // A failed search still returns a reference to a usable transform, so callers have no null
    // case to handle.
    EXPECT_EQ(&FindAvatarRoot(skeleton, skeleton.ids.Get(), lone, true), &lone);

    // Setting an avatar is followed by PrepareForUpdate each time in this test, because the root
    // and name are read from the binding made there. The three rounds use a real avatar, an object
    // of another class and an ID without an object.
    animator.SetAvatar(avatar.GetInstanceID());
    ASSERT_TRUE(animator.PrepareForUpdate());
    EXPECT_EQ(animator.GetAvatarRoot(), nodes[0]);
    EXPECT_EQ(std::string(animator.GetAvatarName()), "Body");
    // A reference to an object that is no avatar binds none.
    animator.SetAvatar(lone.GetInstanceID());
    ASSERT_TRUE(animator.PrepareForUpdate());
    // With no avatar the root falls back to the character, where a moment ago it was the armature.
    // Binding succeeds all the same.
    EXPECT_EQ(animator.GetAvatarRoot(), &character);
    EXPECT_EQ(animator.GetAvatarName(), nullptr);
    // So does one to an object that does not exist.
    animator.SetAvatar(0x7FFF0001);
    ASSERT_TRUE(animator.PrepareForUpdate());
    EXPECT_EQ(animator.GetAvatarRoot(), &character);
}

// One level with two animators is written to memory, then opened intact, cut short and with
// flipped bits. Beyond surviving the read, the values that come out are fed to a live animator,
// since a damaged enum or reference could do its harm only when used.
TEST_F(AnimatorTest, DamagedCopiesOfAToolsWrittenLevelWithAnimatorsReadWithoutCrashing)
{
    TestAvatar& avatar = MakeAvatar("Body", false);
    Animator& animator = Add<Animator>(Make("a"));
    animator.SetAvatar(avatar.GetInstanceID());
    animator.SetCullingMode(Animator::kCullCompletely);
    animator.SetUpdateMode(Animator::kUpdateAnimatePhysics);
    Animator& other = Add<Animator>(Make("b"));
    other.SetHasTransformHierarchy(false);
    // The two animators differ in avatar, modes and hierarchy flag, so the damaged bytes cover
    // more than one set of stored values.
    SerializedFileWriter writer{SerializedFileWriter::Settings()};
    writer.AddEngineObject(1, animator);
    writer.AddEngineObject(2, other);
    dynamic_array<uint8_t> level(kMemTempAlloc);
    ASSERT_TRUE(writer.Write(level));
    GameObject& host = Make("host");
    // Returns false when the bytes are refused as a file, which is an acceptable outcome for a
    // damaged copy. It returns true once a file was opened, read and its values used. Objects made
    // along the way are destroyed before returning, because this runs many times in one scene.
    auto open = [&](const uint8_t* bytes, uint64_t size)
    {
        int32_t result = 0;
        SerializedFile* file = OpenSerializedFileFromMemory(bytes, size, 0, result);
        if (file == nullptr)
            return false;
        auto* first = CreateScratchObject<Animator>();
        auto* second = CreateScratchObject<Animator>();
        Object* targets[2] = {first, second};
        ReadEveryObjectInto(*file, targets, 2);
        // The file is released before the objects are used, so nothing below may depend on its
        // bytes.
        file->Release();
        // Whatever the references became, they bind an avatar or none.
        Animator& bound = Add<Animator>(host);
        // The values go through the public setters of an animator on a real game object. The two
        // scratch animators have none, so they only serve as places to read into.
        bound.SetAvatar(first->GetAvatarReference().GetInstanceID());
        bound.SetController(first->GetControllerInstanceID());
        bound.SetCullingMode(first->GetCullingMode());
        bound.SetUpdateMode(first->GetUpdateMode());
        // Binding has to succeed whatever was read: a reference that names no avatar leaves the
        // animator on its own transform.
        EXPECT_TRUE(bound.PrepareForUpdate());
        EXPECT_EQ(bound.GetRuntimeAnimatorController(), nullptr);
        DestroyObjectWithChecks(&bound, true);
        DestroyObjectWithChecks(first, true);
        DestroyObjectWithChecks(second, true);
        return true;
    };
    // Collects the reports raised while damaged copies are read. Their number and text depend on
    // the damage, so they are not checked.
    ReportCapture quiet;
    // The undamaged level must open first, otherwise refusals of the damaged copies would say
    // nothing.
    EXPECT_TRUE(open(level.data(), level.size()));
    OpenEveryTruncation(level, open, "animator level");
    // A fixed seed makes the generator yield the same sequence on each run, so a failing copy can
    // be reproduced.
    std::mt19937 random(20261218);
    EXPECT_GT(OpenBitFlippedCopies(level, open, random, 200), 0);
}

// GetBoneIndices turns name hashes into skeleton node indices for a skinned renderer. It answers
// only for an animator without a transform hierarchy, and one unknown hash fails the whole
// request.
TEST_F(AnimatorTest, BoneHashesMapToSkeletonNodesOnlyWithoutATransformHierarchy)
{
    std::vector<Transform*> nodes;
    TestAvatar& avatar = MakeAvatar("Body", false);
    Animator& animator = MakeCharacter(avatar, nodes);
    animator.SetAvatar(avatar.GetInstanceID());
    const kinrova::Skeleton& skeleton = avatar.GetHumanoid().GetSkeleton();
    KinrovaAnimation* module = GetKinrovaAnimationModule();
    ASSERT_NE(module, nullptr);
    ASSERT_EQ(GetAnimationBindingRegistry(), module);
    // Nodes 5 and 2 are asked for out of order, so the expected answer {5, 2} cannot come from
    // simply counting up. The third hash is meant to match no node and is left out by passing a
    // count of 2.
    const uint32_t hashes[3] = {skeleton.ids[5], skeleton.ids[2], 0xDEADBEEFu};
    uint16_t indices[3] = {0, 0, 0};

    ReportCapture capture;
    // Refusing an animator that animates its transforms is a normal answer and leaves no report,
    // unlike a mismatch.
    EXPECT_FALSE(module->GetBoneIndices(animator, hashes, 2, indices)) << "it animates its transforms";
    EXPECT_EQ(capture.Count(), 0u);

    animator.SetHasTransformHierarchy(false);
    // A request for no bones succeeds, so an empty list is not treated as a mismatch.
    EXPECT_TRUE(module->GetBoneIndices(animator, hashes, 0, indices));
    ASSERT_TRUE(module->GetBoneIndices(animator, hashes, 2, indices));
    EXPECT_EQ(indices[0], 5);
    EXPECT_EQ(indices[1], 2);
    // A count of 3 brings in the unmatched hash. The first two would still map, yet the result is
    // false.
    EXPECT_FALSE(module->GetBoneIndices(animator, hashes, 3, indices));
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_EQ(capture.Reports()[0].message,
              "The input bones do not match the skeleton of the Avatar(Body).\nPlease check if the Avatar is "
              "generated in optimized mode, or if the Avatar is valid for the attached SkinnedMeshRenderer.");
    // The report points at the avatar rather than at the animator, as the mismatch lies in its
    // skeleton.
    EXPECT_EQ(capture.Reports()[0].instanceID, avatar.GetInstanceID());

    capture.Clear();
    // ID 0 clears the avatar. The same failure is then reported with NULL for the name and 0 for
    // the instance.
    animator.SetAvatar(0);
    EXPECT_FALSE(module->GetBoneIndices(animator, hashes, 1, indices)) << "no avatar: no nodes";
    ASSERT_EQ(capture.Count(), 1u);
    EXPECT_NE(capture.Reports()[0].message.find("Avatar(NULL)"), std::string::npos);
    EXPECT_EQ(capture.Reports()[0].instanceID, 0);
    // Addresses are compared: the module must hand out the animator's own fence, not a copy that
    // would miss later changes.
    EXPECT_EQ(module->GetJobFence(animator), &animator.GetJobFence());
}

// No pose is ever written here, so the job has to fall back to the avatar's rest pose. The same
// two bones are computed as plain matrices and relative to a root node, then once for an animator
// that cannot supply them.
TEST_F(AnimatorTest, TheBoneMatrixJobUsesTheRestPoseUntilAPoseIsWritten)
{
    std::vector<Transform*> nodes;
    TestAvatar& avatar = MakeAvatar("Body", false);
    Animator& animator = MakeCharacter(avatar, nodes);
    animator.SetAvatar(avatar.GetInstanceID());
    animator.SetHasTransformHierarchy(false);
    ASSERT_TRUE(animator.PrepareForUpdate());
    const kinrova::SkeletonPose& global = avatar.GetHumanoid().GetGlobalPose();

    const uint16_t bones[2] = {0, 3};
    Matrix4x4f out[2];
    // The job function is called directly, so out can be read as soon as this returns. The job
    // points at bones and out without copying them here, and both outlive the call.
    auto runJob = [&](Object* target, bool plain, int root)
    {
        // The allocation is raw memory, so the constructor has to run in place before the fields
        // are set.
        auto* job = static_cast<AnimatorSkinMatrixJob*>(
            TAVRO_MALLOC(kMemTempJobAlloc, sizeof(AnimatorSkinMatrixJob)));
        new (job) AnimatorSkinMatrixJob();
        job->animator = target;
        job->boneIndices = bones;
        job->boneCount = 2;
        job->rootIndex = root;
        job->plainMatrices = plain;
        job->output = out;
        GetKinrovaAnimationModule()->GetSkinMatrixJob()(job);
    };
    // Plain: node 0 stands at the animator (1, 2, 3), node 3 at its rest
    // place relative to it.
    runJob(&animator, true, 0);
    EXPECT_FLOAT_EQ(out[0].Get(0, 3), 1.0f);
    EXPECT_FLOAT_EQ(out[0].Get(2, 3), 3.0f);
    // Translation sits in column 3, so this is the height of node 3: the animator's y of 2 plus
    // the node's height in the rest pose.
    EXPECT_FLOAT_EQ(out[1].Get(1, 3), 2.0f + global[3].t[1]);
    EXPECT_FLOAT_EQ(out[1].Get(3, 3), 1.0f);
    // Relative to node 0: the animator's place drops out.
    runJob(&animator, false, 0);
    EXPECT_NEAR(out[0].Get(0, 3), 0.0f, 1e-6f);
    // The tolerance is wider than an exact compare because taking out the animator's place costs
    // some rounding.
    EXPECT_NEAR(out[1].Get(1, 3), global[3].t[1], 1e-5f);

    // An animator that animates transforms has no matrix pose.
    Animator& other = Add<Animator>(Make("other"));
    ASSERT_TRUE(other.PrepareForUpdate());
    ReportCapture capture;
    runJob(&other, true, 0);
    EXPECT_EQ(capture.CountContaining("no animated pose. thread failure."), 1);
    // The output still held the matrices of the previous run. A failed job must overwrite them
    // with identity so that no stale pose is drawn.
    EXPECT_EQ(out[1], Matrix4x4f::identity);
}

// The list of watched renderers is kept only while the culling mode needs it. Changing the mode,
// adding a renderer to the animator's object and destroying a watched one each update it.
TEST_F(AnimatorTest, CullingWatchesTheRenderersBelowAndFollowsTheirVisibility)
{
    GameObject& root = Make("root");
    Animator& animator = Add<Animator>(root);
    EXPECT_TRUE(animator.IsVisible());
    animator.SetCullingMode(Animator::kCullUpdateTransforms);
    EXPECT_FALSE(animator.IsVisible()) << "no renderer: never visible";
    EXPECT_EQ(animator.GetWatchedRendererCount(), 0);

    // Adding a renderer refreshes the list; adding another class does not.
    Add<AudioSource>(root);
    EXPECT_EQ(animator.GetWatchedRendererCount(), 0);
    GameObject& child = Make("child");
    child.FindTransform()->SetParent(root.FindTransform());
    MeshRenderer& below = Add<MeshRenderer>(child);
    // The child is already below the root, but a renderer added there sends the animator no
    // refresh, so the list stays empty for now.
    EXPECT_EQ(animator.GetWatchedRendererCount(), 0) << "added to another object";
    Add<SkinnedMeshRenderer>(root);
    // The refresh searches the hierarchy again, so it counts the new renderer on the root and also
    // picks up the one added to the child earlier.
    EXPECT_EQ(animator.GetWatchedRendererCount(), 2);

    // Event 0 makes a renderer count as visible and event 1 takes that back. One visible renderer
    // is enough for the animator.
    below.InvokeEvent(0);
    EXPECT_TRUE(animator.IsVisible());
    below.InvokeEvent(1);
    EXPECT_FALSE(animator.IsVisible()) << "no watched renderer is in the scene and visible";
    DestroyObjectWithChecks(&below, true);
    EXPECT_EQ(animator.GetWatchedRendererCount(), 1);

    // Always animating makes visibility irrelevant: the animator reports true and lets go of the
    // remaining renderer.
    animator.SetCullingMode(Animator::kAlwaysAnimate);
    EXPECT_TRUE(animator.IsVisible());
    EXPECT_EQ(animator.GetWatchedRendererCount(), 0);
}

} // namespace
