#pragma once

#include <memory>

#include "runtime/animation/RuntimeAnimatorController.h"
#include "runtime/animation/kinrova/avatar/Avatar.h"
#include "runtime/foundation/object/NamedObject.h"
#include "tests/support/animation/AnimationBuilder.h"

// An avatar asset for the animator's tests: the builder's humanoid skeleton,
// with or without its human. The player registers no avatar class, so the
// test's takes the ID of a class the animation tests never link.
class TestAvatar : public NamedObject, public Avatar
{
    DECLARE_OBJECT_CLASS(TestAvatar, NamedObject, 62)
    DECLARE_OBJECT_SERIALIZE()
public:
    TestAvatar(MemLabelId label, ObjectCreationMode mode);
    ~TestAvatar() override;

    // Builds the constant; human chooses whether the human is mapped.
    void Build(bool human);
    const kinrova::AvatarConstant* GetAvatarConstant() const override { return m_Constant; }
    const animation_test::TestHumanoid& GetHumanoid() const { return *m_Humanoid; }

private:
    void Free();

    kinrova::memory::KinrovaAllocator m_Allocator{kMemAnimation};
    std::unique_ptr<animation_test::TestHumanoid> m_Humanoid;
    kinrova::AvatarConstant* m_Constant = nullptr;
};

// Supplies the test classes (the test's engine libraries call it).
void RegisterAnimatorTestClasses();
