#pragma once

#include <memory>
#include <vector>

#include "runtime/animation/AnimationPlayable.h"
#include "runtime/animation/AnimationSet.h"
#include "runtime/foundation/object/NamedObject.h"
#include "tests/support/animation/AnimationBuilder.h"

// A clip asset for the animation tests: a builder clip, the binding of each
// of its curves and its events. The player registers no clip class, so the
// test's takes the ID of a class the animation tests never link.
class TestClipAsset : public NamedObject, public AnimationClipEventSource
{
    DECLARE_OBJECT_CLASS(TestClipAsset, NamedObject, 258)
    DECLARE_OBJECT_SERIALIZE()
public:
    TestClipAsset(MemLabelId label, ObjectCreationMode mode);
    ~TestClipAsset() override;

    void Build(const animation_test::TestClip::Description& description,
               std::vector<GenericBinding> bindings);
    const kinrova::ClipMotionConstant* GetConstant() const { return m_Clip ? &m_Clip->Constant() : nullptr; }
    AnimationSetClipSource Source();
    const AnimationEventList& GetEvents() const override { return m_Events; }
    AnimationEventList& Events() { return m_Events; }

private:
    std::unique_ptr<animation_test::TestClip> m_Clip;
    std::vector<GenericBinding> m_Bindings;
    AnimationEventList m_Events;
};
