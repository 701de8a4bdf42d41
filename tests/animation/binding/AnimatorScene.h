#pragma once

#include <string>
#include <vector>

#include "runtime/animation/Animator.h"
#include "runtime/animation/kinrova/skeleton/Skeleton.h"
#include "runtime/scene/DestroyObject.h"
#include "tests/audio/AudioSceneTestSupport.h"
#include "tests/support/ObjectFiles.h"
#include "tests/support/animation/TestAvatar.h"

// A scene of the builder's humanoid: "Character" holds the animator and a
// child "Armature" below which one game object stands for each skeleton
// node (named after the last part of the node's path).
class AnimatorTest : public AudioSceneTest
{
protected:
    void TearDown() override
    {
        for (TestAvatar* avatar : m_Avatars)
            DestroyObjectWithChecks(avatar, true);
        AudioSceneTest::TearDown();
    }

    TestAvatar& MakeAvatar(const char* name, bool human)
    {
        auto* avatar = CreateScratchObject<TestAvatar>();
        avatar->SetName(name);
        avatar->Build(human);
        m_Avatars.push_back(avatar);
        return *avatar;
    }

    // The character and its skeleton; nodes[i] is node i's transform
    // (node 0 is the armature).
    Animator& MakeCharacter(const TestAvatar& avatar, std::vector<Transform*>& nodes)
    {
        const kinrova::Skeleton& skeleton = avatar.GetHumanoid().GetSkeleton();
        GameObject& character = Make("Character", Vector3f(1, 2, 3));
        Transform* armature = Make("Armature").FindTransform();
        armature->SetParent(character.FindTransform());
        nodes.assign(skeleton.NodeCount(), nullptr);
        nodes[0] = armature;
        for (uint32_t node = 1; node < skeleton.NodeCount(); ++node)
        {
            const std::string& path = avatar.GetHumanoid().PathOf(int32_t(node));
            Transform* transform = Make(path.substr(path.rfind('/') + 1).c_str()).FindTransform();
            const int32_t parent = skeleton.Parent(int32_t(node));
            transform->SetParent(nodes[size_t(parent < 0 ? 0 : parent)]);
            nodes[node] = transform;
        }
        return Add<Animator>(character);
    }

    std::vector<TestAvatar*> m_Avatars;
};
