#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "runtime/animation/AnimationNameHash.h"
#include "runtime/animation/TransformBindings.h"
#include "runtime/animation/kinrova/math/Xform.h"
#include "runtime/scene/DestroyObject.h"
#include "tests/audio/AudioSceneTestSupport.h"
#include "tests/support/animation/AnimationBuilder.h"
#include "tests/support/animation/CountingAllocator.h"

namespace
{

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
        m_Nodes.assign(skeleton.NodeCount(), nullptr);
        m_Nodes[0] = m_Root->FindTransform();
        for (uint32_t node = 1; node < skeleton.NodeCount(); ++node)
        {
            const std::string& path = m_Humanoid->PathOf(int32_t(node));
            const std::string name = path.substr(path.rfind('/') + 1);
            Transform* transform = Make(name.c_str()).FindTransform();
            const int32_t parent = skeleton.Parent(int32_t(node));
            transform->SetParent(m_Nodes[size_t(parent < 0 ? 0 : parent)]);
            transform->SetLocalPosition(Vector3f(float(node), 0, 0));
            m_Nodes[node] = transform;
        }
        m_Prop = Make("Prop").FindTransform();
        m_Prop->SetParent(m_Nodes[0]);
    }
    void TearDown() override
    {
        DestroyTransformBindingSet(m_Set);
        kinrova::DestroyAvatarConstant(m_Avatar, m_Allocator);
        m_Humanoid.reset();
        AudioSceneTest::TearDown();
    }
    void MakeAvatar(bool human)
    {
        m_Avatar = kinrova::CreateAvatarConstant(&m_Humanoid->GetSkeleton(), &m_Humanoid->GetDefaultPose(),
                                                 nullptr, human ? &m_Humanoid->GetHuman() : nullptr, nullptr,
                                                 human ? -1 : 0, kinrova::math::XformIdentity(), m_Allocator);
        ASSERT_NE(m_Avatar, nullptr);
    }

    CountingAllocator m_Allocator;
    std::unique_ptr<TestHumanoid> m_Humanoid;
    AvatarConstant* m_Avatar = nullptr;
    TransformBindingSet* m_Set = nullptr;
    GameObject* m_Root = nullptr;
    std::vector<Transform*> m_Nodes;
    Transform* m_Prop = nullptr;
};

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
    for (uint32_t node = 0; node < pose->Count(); ++node)
        (*pose)[node] = kinrova::Xform{float4{0, float(node), 0, 0}, float4{0, 0, 0, 2}, float4{3, 3, 3, 1}};
    m_Nodes[2]->SetLocalScale(Vector3f(5, 5, 5));
    WriteSkeletonTransforms(*m_Set, *pose, 1);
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
    const uint32_t last = TestHumanoid::kNodeCount - 1;
    DestroyObjectWithChecks(m_Nodes[last]->GetGameObjectPtr(), true);
    EXPECT_EQ(m_Set->nodeTransforms[last], nullptr);
    kinrova::SkeletonPose* pose = kinrova::CreateSkeletonPose(m_Humanoid->GetSkeleton(), m_Allocator);
    for (uint32_t node = 0; node < pose->Count(); ++node)
        (*pose)[node] = kinrova::math::XformIdentity();
    WriteSkeletonTransforms(*m_Set, *pose, 1);
    kinrova::DestroySkeletonPose(pose, m_Allocator);
    EXPECT_EQ(m_Nodes[1]->GetLocalPosition().x, 0.0f);
}

TEST_F(TransformBindingTest, OnlyRootChildrenThatANodeDrivesAreExposed)
{
    MakeAvatar(false);
    m_Set = BindExposedTransforms(*m_Root->FindTransform(), *m_Avatar, m_Allocator);
    ASSERT_NE(m_Set, nullptr);
    std::vector<Transform*> expected;
    for (uint32_t node = 1; node < TestHumanoid::kNodeCount; ++node)
        if (m_Humanoid->GetSkeleton().Parent(int32_t(node)) <= 0)
            expected.push_back(m_Nodes[node]);
    ASSERT_EQ(m_Set->exposed.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(m_Set->exposed[i].transform, expected[i]);
        const auto at = std::find(m_Nodes.begin(), m_Nodes.end(), expected[i]);
        EXPECT_EQ(m_Set->exposed[i].node, int32_t(at - m_Nodes.begin()));
    }
}

} // namespace
