#pragma once

#include <memory>
#include <vector>

#include "runtime/animation/RuntimeAnimatorController.h"
#include "runtime/animation/kinrova/avatar/Avatar.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/scene/AnimatorMoveData.h"
#include "runtime/scene/Behaviour.h"
#include "runtime/scene/Transform.h"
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

// Behaviours that answer an animator's move messages: the script stand-in
// handles "OnAnimatorMove" (and hears its transform's change notices), the
// body stand-in "OnAnimatorMoveBuiltin" (and takes the motion when consume is
// set). Each counts what it got.
class TestMoveScript : public Behaviour
{
    DECLARE_OBJECT_CLASS(TestMoveScript, Behaviour, 148)
    DECLARE_OBJECT_SERIALIZE()
public:
    TestMoveScript(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
    int moves = 0;
    std::vector<int> ikLayers; // the layer of each "OnAnimatorIK" heard
    // When set, the pending changes of this transform at each "OnAnimatorIK".
    const Transform* ikWatched = nullptr;
    std::vector<int> ikWatchedPending;
    // The transform-change notices of its object's transform, and the last one's bits.
    int transformChanges = 0;
    int lastTransformChange = 0;
    // Those heard where a script could not run: off the main thread, or
    // where it could destroy objects at once (outside the animators' steps).
    int transformChangesUnguarded = 0;
};

class TestMoveBody : public Behaviour
{
    DECLARE_OBJECT_CLASS(TestMoveBody, Behaviour, 124)
    DECLARE_OBJECT_SERIALIZE()
public:
    TestMoveBody(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}
    int moves = 0;
    bool consume = false;
    AnimatorMoveData last;
};

// Supplies the test classes (the test's engine libraries call it).
void RegisterAnimatorTestClasses();
