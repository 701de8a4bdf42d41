#pragma once

#include <vector>

#include "runtime/animation/AnimationSet.h"
#include "runtime/animation/RuntimeAnimatorController.h"
#include "runtime/foundation/object/NamedObject.h"
#include "tests/support/animation/TestClipAsset.h"

// A controller asset for the animation tests: a builder's constant over clip
// assets, the animation set of those clips and the behaviour records. The
// player registers no concrete controller class, so the test's takes the ID
// of a class the animation tests never link.
class TestAnimatorController : public NamedObject, public AnimatorControllerData
{
    DECLARE_OBJECT_CLASS(TestAnimatorController, NamedObject, 128)
    DECLARE_OBJECT_SERIALIZE()
public:
    TestAnimatorController(MemLabelId label, ObjectCreationMode mode);
    ~TestAnimatorController() override;

    // clips[i] is entry i of the constant's clip list.
    void Build(const kinrova::ControllerConstant* constant, std::vector<TestClipAsset*> clips);
    // Another constant, as when the asset is edited: playables rebind.
    void SetConstant(const kinrova::ControllerConstant* constant) { m_Constant = constant; }

    const kinrova::ControllerConstant* GetControllerConstant() const override { return m_Constant; }
    const AnimationSet* GetAnimationSet() const override { return m_Set; }
    void GetClipInstanceIDs(dynamic_array<int32_t>& out) const override;
    void GetBehaviourPrototypes(dynamic_array<int32_t>& out) const override;
    const StateMachineBehaviourRange* GetBehaviourMap(uint32_t& count) const override;
    const uint32_t* GetBehaviourIndices(uint32_t& count) const override;

    std::vector<int32_t> prototypes;
    std::vector<StateMachineBehaviourRange> behaviourMap;
    std::vector<uint32_t> behaviourIndices;

private:
    void Free();

    kinrova::memory::KinrovaAllocator m_Allocator{kMemAnimation};
    const kinrova::ControllerConstant* m_Constant = nullptr;
    std::vector<TestClipAsset*> m_Clips;
    AnimationSet* m_Set = nullptr;
};
