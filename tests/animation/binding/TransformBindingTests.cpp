/*
 * Binds skeleton nodes and clip curves to the transforms of a scene and checks which of them end
 * up bound, skipped or dropped. The fixture mirrors the test humanoid's skeleton in game objects,
 * and m_Nodes gives the transform for a node index. The first tests work on a TransformBindingSet,
 * which takes poses from transforms and writes them back. The later ones build an animation set
 * with OneClipSet and bind it, either against the hierarchy or through the avatar and its exposed
 * nodes. What is made with the fixture's allocator has to be destroyed before the fixture goes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/AnimationSet.h"
#include "runtime/animation/TransformBindings.h"
#include "runtime/animation/kinrova/math/Xform.h"
#include "runtime/scene/DestroyObject.h"
#include "tests/audio/AudioSceneTestSupport.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace TransformBindingTests
{
namespace
{

using animation_test::TestClip;
using animation_test::TestHumanoid;
using kinrova::AvatarConstant;
using kinrova::math::float4;

// The test humanoid's skeleton as a scene: one game object per node below
// the root, named after the last part of the node's path, plus a "Prop"
// child of the root that no node drives.
class TransformBindingTest : public AudioSceneTest
{
protected:
    void SetUp() override
    {
        AudioSceneTest::SetUp();
        m_Humanoid = std::make_unique<TestHumanoid>(m_Allocator);
        const kinrova::Skeleton& skeleton = m_Humanoid->GetSkeleton();
        m_Root = &Make("Root");
        // m_Nodes is indexed by node, and node 0 is the root object itself, so the loop below
        // starts at 1.
        m_Nodes.assign(skeleton.NodeCount(), nullptr);
        m_Nodes[0] = m_Root->FindTransform();
        for (uint32_t node = 1; node < skeleton.NodeCount(); ++node)
        {
            const std::string& path = m_Humanoid->PathOf(int32_t(node));
            // Without a slash rfind gives npos, and npos + 1 wraps to 0, so a top-level path is
            // kept whole; A/B/Hand gives Hand.
            const std::string name = path.substr(path.rfind('/') + 1);
            Transform* transform = Make(name.c_str()).FindTransform();
            const int32_t parent = skeleton.Parent(int32_t(node));
            // The parent's transform has to exist already, so this relies on parents having lower
            // numbers than their children. A node without a parent (-1) hangs from the root
            // object.
            transform->SetParent(m_Nodes[size_t(parent < 0 ? 0 : parent)]);
            // The node number as x tells the transforms apart when a pose is read back.
            transform->SetLocalPosition(Vector3f(float(node), 0, 0));
            m_Nodes[node] = transform;
        }
        m_Prop = Make("Prop").FindTransform();
        m_Prop->SetParent(m_Nodes[0]);
    }
    // Takes things down in the reverse order of their making: the binding set, the avatar, the
    // humanoid whose skeleton the avatar was made from, and then the scene. A test that made no
    // set or no avatar passes null here.
    void TearDown() override
    {
        DestroyTransformBindingSet(m_Set);
        kinrova::DestroyAvatarConstant(m_Avatar, m_Allocator);
        m_Humanoid.reset();
        AudioSceneTest::TearDown();
    }
    // A human avatar gets the humanoid's human data, a generic one gets null for it; the skeleton
    // and the default pose are the same for both.
    void MakeAvatar(bool human)
    {
        m_Avatar = kinrova::CreateAvatarConstant(&m_Humanoid->GetSkeleton(), &m_Humanoid->GetDefaultPose(),
                                                 nullptr, human ? &m_Humanoid->GetHuman() : nullptr, nullptr,
                                                 human ? -1 : 0, kinrova::math::XformIdentity(), m_Allocator);
        ASSERT_NE(m_Avatar, nullptr);
    }

    // Declared before the humanoid that uses it, so that it is destroyed after it.
    CountingAllocator m_Allocator;
    std::unique_ptr<TestHumanoid> m_Humanoid;
    AvatarConstant* m_Avatar = nullptr;
    TransformBindingSet* m_Set = nullptr;
    GameObject* m_Root = nullptr;
    std::vector<Transform*> m_Nodes;
    Transform* m_Prop = nullptr;
};

// The bound pose comes from the scene: node 2 must show x = 2, the position SetUp gave its
// transform, and node 0 the root's untouched 0. Prop is in the hierarchy but belongs to no node,
// so it must not appear.
TEST_F(TransformBindingTest, AHumanAvatarBindsItsSkeletonNodesAndTakesTheirLocalPose)
{
    MakeAvatar(true);
    m_Set = BindSkeletonTransforms(*m_Root->FindTransform(), *m_Avatar, m_Allocator);
    ASSERT_NE(m_Set, nullptr);
    ASSERT_EQ(m_Set->nodeTransforms.size(), size_t(TestHumanoid::kNodeCount));
    for (uint32_t node = 0; node < TestHumanoid::kNodeCount; ++node)
    {
        EXPECT_EQ(m_Set->nodeTransforms[node], m_Nodes[node]) << "node " << node;
        EXPECT_EQ((*m_Set->pose)[node].t[0], float(node)) << "node " << node;
    }
    for (Transform* transform : m_Set->nodeTransforms)
        EXPECT_NE(transform, m_Prop);
}

// Without human data the set is still made, but its node entries are all null.
TEST_F(TransformBindingTest, AGenericAvatarBindsNoSkeletonTransform)
{
    MakeAvatar(false);
    m_Set = BindSkeletonTransforms(*m_Root->FindTransform(), *m_Avatar, m_Allocator);
    ASSERT_NE(m_Set, nullptr);
    for (Transform* transform : m_Set->nodeTransforms)
        EXPECT_EQ(transform, nullptr);
}

TEST_F(TransformBindingTest, SkeletonWritesStartAtTheFirstNodeAndLeaveScaleAlone)
{
    MakeAvatar(true);
    m_Set = BindSkeletonTransforms(*m_Root->FindTransform(), *m_Avatar, m_Allocator);
    ASSERT_NE(m_Set, nullptr);
    kinrova::SkeletonPose* pose = kinrova::CreateSkeletonPose(m_Humanoid->GetSkeleton(), m_Allocator);
    // The values show what reaches a transform: y is the node number, the rotation has length 2
    // and must arrive normalised with w = 1, and the scale of 3 must not arrive at all.
    for (uint32_t node = 0; node < pose->Count(); ++node)
        (*pose)[node] = kinrova::Xform{float4{0, float(node), 0, 0}, float4{0, 0, 0, 2}, float4{3, 3, 3, 1}};
    // A scale that differs from both the default 1 and the pose's 3 shows that the write left it
    // alone.
    m_Nodes[2]->SetLocalScale(Vector3f(5, 5, 5));
    WriteSkeletonTransforms(*m_Set, *pose, 1);
    // The transforms hold their new values by now, so the pose can go before the checks.
    kinrova::DestroySkeletonPose(pose, m_Allocator);

    EXPECT_EQ(m_Nodes[0]->GetLocalPosition().x, 0.0f);
    EXPECT_EQ(m_Nodes[0]->GetLocalPosition().y, 0.0f);
    for (uint32_t node = 1; node < TestHumanoid::kNodeCount; ++node)
    {
        EXPECT_EQ(m_Nodes[node]->GetLocalPosition().y, float(node)) << "node " << node;
        EXPECT_NEAR(m_Nodes[node]->GetLocalRotation().w, 1.0f, 1e-5f) << "node " << node;
    }
    EXPECT_EQ(m_Nodes[2]->GetLocalScale().x, 5.0f);
}

TEST_F(TransformBindingTest, ADestroyedBoneIsForgottenAndSkipped)
{
    MakeAvatar(true);
    m_Set = BindSkeletonTransforms(*m_Root->FindTransform(), *m_Avatar, m_Allocator);
    ASSERT_NE(m_Set, nullptr);
    // Parents have lower numbers than their children, so the last node has no child nodes and a
    // single bone is destroyed.
    const uint32_t last = TestHumanoid::kNodeCount - 1;
    DestroyObjectWithChecks(m_Nodes[last]->GetGameObjectPtr(), true);
    // The entry is already null before the next write, which therefore meets no dangling pointer.
    EXPECT_EQ(m_Set->nodeTransforms[last], nullptr);
    kinrova::SkeletonPose* pose = kinrova::CreateSkeletonPose(m_Humanoid->GetSkeleton(), m_Allocator);
    for (uint32_t node = 0; node < pose->Count(); ++node)
        (*pose)[node] = kinrova::math::XformIdentity();
    WriteSkeletonTransforms(*m_Set, *pose, 1);
    kinrova::DestroySkeletonPose(pose, m_Allocator);
    // Node 1 stood at x = 1, so 0 shows that the write still reached a bone that remains.
    EXPECT_EQ(m_Nodes[1]->GetLocalPosition().x, 0.0f);
}

TEST_F(TransformBindingTest, OnlyRootChildrenThatANodeDrivesAreExposed)
{
    MakeAvatar(false);
    m_Set = BindExposedTransforms(*m_Root->FindTransform(), *m_Avatar, m_Allocator);
    ASSERT_NE(m_Set, nullptr);
    std::vector<Transform*> expected;
    // Parent 0 is the root and -1 means none; SetUp hangs both kinds from the root object, so both
    // count as its children. The entries are expected in node order and without Prop.
    for (uint32_t node = 1; node < TestHumanoid::kNodeCount; ++node)
        if (m_Humanoid->GetSkeleton().Parent(int32_t(node)) <= 0)
            expected.push_back(m_Nodes[node]);
    ASSERT_EQ(m_Set->exposed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(m_Set->exposed[i].transform, expected[i]);
        // The position in m_Nodes is the node index that the exposed entry has to carry.
        const auto at = std::find(m_Nodes.begin(), m_Nodes.end(), expected[i]);
        EXPECT_EQ(m_Set->exposed[i].node, int32_t(at - m_Nodes.begin()));
    }
}

// A transform curve names its target by the path's hash, but its attribute holds the kind of curve
// directly and not the hash of a name.
GenericBinding TransformCurve(const std::string& path, uint32_t kind, uint8_t customType = 0)
{
    GenericBinding binding;
    binding.path = ComputeNameHash(path.c_str());
    binding.classID = 4;
    binding.attribute = kind;
    binding.customType = customType;
    return binding;
}

// One clip's set over the given curves: dense ones (two frames) first, then
// constant ones.
class OneClipSet
{
public:
    // The clip source points into m_Clip and m_Bindings, so both are made first and have to stay
    // in place while it is in use.
    OneClipSet(CountingAllocator& allocator, const TestClip::Description& description,
               std::vector<GenericBinding> bindings)
        : m_Allocator(allocator), m_Clip(description), m_Bindings(std::move(bindings))
    {
        m_Source = AnimationSetClipSource{nullptr, &m_Clip.Constant(), m_Bindings.data(),
                                          uint32_t(m_Bindings.size()), 0};
        set = BuildAnimationSet(&m_Source, 1, 1, nullptr, m_Allocator);
    }
    // The body runs before the members are destroyed, so the set goes while the clip and the
    // bindings it was built from still exist.
    ~OneClipSet() { DestroyAnimationSet(set, m_Allocator); }

    AnimationSet* set = nullptr;

private:
    CountingAllocator& m_Allocator;
    TestClip m_Clip;
    std::vector<GenericBinding> m_Bindings;
    AnimationSetClipSource m_Source;
};

TEST_F(TransformBindingTest, AHumanoidLeavesItsBonesToTheHumanPoseButBindsEverythingElse)
{
    MakeAvatar(true);
    const int32_t hips = m_Humanoid->NodeOf(kinrova::kHips);
    ASSERT_TRUE(IsHumanBoneNode(*m_Avatar, hips));
    TestClip::Description clip;
    clip.denseCount = 6;
    // Two position curves of three floats make 6 dense curves, and each of the two frames holds 6
    // samples.
    clip.denseSamples = {1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 5, 6};
    OneClipSet one(m_Allocator, clip,
                   {TransformCurve(m_Humanoid->PathOf(hips), kTransformPosition),
                    TransformCurve("Prop", kTransformPosition)});
    ASSERT_NE(one.set, nullptr);
    BoundAnimationSet* bound =
        BindAnimationSetWithHierarchy(*one.set, *m_Root->FindTransform(), m_Avatar, false, m_Allocator);
    ASSERT_NE(bound, nullptr);
    // The hips' curve keeps its entry, so the size is 2, but that entry must not point at the
    // bone.
    ASSERT_EQ(bound->transforms.size(), 2u);
    int props = 0;
    for (const BoundCurve& curve : bound->transforms)
    {
        EXPECT_NE(curve.targetObject, m_Nodes[size_t(hips)]);
        props += curve.targetObject == m_Prop ? 1 : 0;
    }
    EXPECT_EQ(props, 1);
    // The bone's slot still feeds its skeleton node.
    ASSERT_EQ(bound->nodeSlots.size(), size_t(TestHumanoid::kNodeCount));
    // The test asks for a slot without fixing its number. A slot of -1 means that no curve feeds
    // that part, as with the rotation here.
    EXPECT_GE(bound->nodeSlots[size_t(hips)].position, 0);
    EXPECT_EQ(bound->nodeSlots[size_t(hips)].rotation, -1);
    DestroyBoundAnimationSet(bound);
}

TEST_F(TransformBindingTest, AnOptimisedBindingFeedsNodesAndComparesConstantsWithTheRestPose)
{
    MakeAvatar(false);
    m_Set = BindExposedTransforms(*m_Root->FindTransform(), *m_Avatar, m_Allocator);
    ASSERT_NE(m_Set, nullptr);
    ASSERT_FALSE(m_Set->exposed.empty());
    const int32_t node = m_Set->exposed[0].node;
    Transform* exposed = m_Set->exposed[0].transform;
    AudioSource& source = Add<AudioSource>(*exposed->GetGameObjectPtr());
    source.SetVolume(0.25f);
    // The live scale of 4 differs from the rest pose's 1, so the default checked below shows which
    // of the two was taken.
    exposed->SetLocalScale(Vector3f(4, 4, 4));
    const float4 rest = m_Humanoid->GetDefaultPose()[size_t(node)].t;
    const std::string& path = m_Humanoid->PathOf(node);

    TestClip::Description clip;
    clip.denseCount = 4;
    // Each frame holds the scale's three floats and then the volume: 2, 2, 2, 0.5 and then 3, 3,
    // 3, 0.75. The bindings below stand in the same order, with the constant position last.
    clip.denseSamples = {2, 2, 2, 0.5f, 3, 3, 3, 0.75f};
    clip.constants = {rest[0], rest[1], rest[2]};
    GenericBinding volume;
    volume.path = ComputeNameHash(path.c_str());
    volume.classID = AudioSource::kClassID;
    volume.attribute = ComputeNameHash("m_Volume");
    OneClipSet one(m_Allocator, clip,
                   {TransformCurve(path, kTransformScale), volume, TransformCurve(path, kTransformPosition)});
    ASSERT_NE(one.set, nullptr);
    BoundAnimationSet* bound =
        BindAnimationSetOptimized(*one.set, *m_Root->FindTransform(), *m_Avatar, m_Set, true, m_Allocator);
    ASSERT_NE(bound, nullptr);
    // The curves feed skeleton nodes here, so no transform is bound directly.
    EXPECT_TRUE(bound->transforms.empty());
    EXPECT_EQ(bound->changeMask, 0u);
    // The constant position restates the rest pose (not the transform's own
    // position) and is dropped.
    EXPECT_TRUE(bound->constantsMatchPose);
    // The dropped position has no slot left, while the scale, the only scale curve, takes slot 0.
    EXPECT_EQ(bound->nodeSlots[size_t(node)].position, -1);
    EXPECT_EQ(bound->nodeSlots[size_t(node)].scale, 0);
    ASSERT_EQ(bound->exposedScaleAnimated.size(), m_Set->exposed.size());
    EXPECT_EQ(bound->exposedScaleAnimated[0], 1);
    // The volume binds on the node's transform; the defaults are the rest
    // pose's scale and the current volume.
    ASSERT_EQ(bound->floats.size(), 1u);
    EXPECT_EQ(bound->floats[0].targetObject, &source);
    ASSERT_NE(bound->values, nullptr);
    EXPECT_EQ(bound->values->m_ScaleValues[0][0], 1.0f);
    // 0.25 is the volume set on the source, not the clip's first sample of 0.5.
    EXPECT_EQ(bound->values->m_FloatValues[0], 0.25f);
    DestroyBoundAnimationSet(bound);
}

// 1.5707964 radians are 90 degrees, and the curve's constants are in degrees. With yaw 90 the
// constant equals Prop's present rotation and the curve is dropped; with 45 it stays as the single
// bound transform. No avatar is passed, so Prop is found through the hierarchy alone.
TEST_F(TransformBindingTest, AnEulerConstantIsDroppedOnlyWhenItRestatesTheRotation)
{
    m_Prop->SetLocalRotation(EulerToQuaternion(Vector3f(0, 1.5707964f, 0)));
    for (const float yaw : {90.0f, 45.0f})
    {
        TestClip::Description clip;
        clip.constants = {0, yaw, 0};
        OneClipSet one(m_Allocator, clip, {TransformCurve("Prop", kTransformEulerRotation, 14)});
        ASSERT_NE(one.set, nullptr);
        BoundAnimationSet* bound =
            BindAnimationSetWithHierarchy(*one.set, *m_Root->FindTransform(), nullptr, true, m_Allocator);
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(bound->transforms.size(), yaw == 90.0f ? 0u : 1u) << yaw;
        EXPECT_EQ(bound->constantsMatchPose, yaw == 90.0f) << yaw;
        DestroyBoundAnimationSet(bound);
    }
}

} // namespace
} // namespace TransformBindingTests
