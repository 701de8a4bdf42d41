#include "tests/support/animation/TestAvatar.h"

#include "runtime/animation/kinrova/math/Xform.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/TransferInstantiation.h"

IMPLEMENT_STAND_IN_CLASS(TestAvatar, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TestAvatar)

TestAvatar::TestAvatar(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

TestAvatar::~TestAvatar()
{
    Free();
}

template <class TransferFunction> void TestAvatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

void TestAvatar::Free()
{
    kinrova::DestroyAvatarConstant(m_Constant, m_Allocator);
    m_Constant = nullptr;
    m_Humanoid.reset();
}

void TestAvatar::Build(bool human)
{
    Free();
    m_Humanoid = std::make_unique<animation_test::TestHumanoid>(m_Allocator);
    m_Constant = kinrova::CreateAvatarConstant(&m_Humanoid->GetSkeleton(), &m_Humanoid->GetDefaultPose(),
                                               &m_Humanoid->GetDefaultPose(),
                                               human ? &m_Humanoid->GetHuman() : nullptr, nullptr,
                                               human ? -1 : 0, kinrova::math::XformIdentity(), m_Allocator);
}

void RegisterAnimatorTestClasses()
{
    RegisterClassImplementations<TestAvatar>();
}
