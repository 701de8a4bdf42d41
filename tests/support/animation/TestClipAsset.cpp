/*
 * Keeps a built clip together with its curve bindings and hands both out as raw pointers for an
 * animation set.
 */
#include "tests/support/animation/TestClipAsset.h"

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/TransferInstantiation.h"

IMPLEMENT_STAND_IN_CLASS(TestClipAsset, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TestClipAsset)

TestClipAsset::TestClipAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

TestClipAsset::~TestClipAsset() = default;

template <class TransferFunction> void TestClipAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void TestClipAsset::Build(const animation_test::TestClip::Description& description,
                          std::vector<GenericBinding> bindings)
{
    m_Clip = std::make_unique<animation_test::TestClip>(description);
    m_Bindings = std::move(bindings);
}

// Call this after Build: before it the constant is null and the binding count is 0. The result
// points into this asset, so another Build leaves an earlier result dangling.
AnimationSetClipSource TestClipAsset::Source()
{
    return AnimationSetClipSource{this, GetConstant(), m_Bindings.data(), uint32_t(m_Bindings.size()), 0};
}
