/*
 * Provides an avatar built from the test humanoid, plus a script and a body whose message handlers
 * record what the animator sends them. Tests read the recorded counts and values from the
 * receiving objects. The registration function at the end covers these classes together with the
 * clip and controller assets.
 */
#include "tests/support/animation/TestAvatar.h"

#include "tests/support/animation/TestAnimatorController.h"
#include "tests/support/animation/TestClipAsset.h"

#include "runtime/animation/kinrova/math/Xform.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/TransferInstantiation.h"

namespace
{
void ScriptMoved(Object* receiver, int, MessageData&)
{
    ++static_cast<TestMoveScript*>(receiver)->moves;
}

// Logs the message's integer per call and, if an object is watched, its pending changes at that
// very moment, since they may differ once the update is over.
void ScriptIK(Object* receiver, int, MessageData& data)
{
    auto& script = *static_cast<TestMoveScript*>(receiver);
    script.ikLayers.push_back(data.intValue);
    if (script.ikWatched != nullptr)
        script.ikWatchedPending.push_back(script.ikWatched->GetPendingChanges());
}

void ScriptTransformChanged(Object* receiver, int, MessageData& data)
{
    auto& script = *static_cast<TestMoveScript*>(receiver);
    ++script.transformChanges;
    // Counts messages that arrive off the main thread or while immediate destruction is not
    // forbidden, so a test can expect zero.
    if (!CurrentThreadIsMainThread() || !IsImmediateDestroyForbidden())
        ++script.transformChangesUnguarded;
    script.lastTransformChange = data.intValue;
}

void BodyMoved(Object* receiver, int, MessageData& data)
{
    auto& body = *static_cast<TestMoveBody*>(receiver);
    ++body.moves;
    auto& move = *static_cast<AnimatorMoveData*>(data.pointerValue);
    // Copied before consumed is written, so last shows the data as it arrived. The answer goes
    // back to the sender through the message's pointer.
    body.last = move;
    move.consumed = body.consume;
}

void InitializeTestMoveScript()
{
    // This handler ignores its message data and is registered with parameter type 0, unlike the
    // two below.
    AddMessageHandler(TestMoveScript::kClassID, kOnAnimatorMove, &ScriptMoved, 0);
    AddMessageHandler(TestMoveScript::kClassID, kOnAnimatorIK, &ScriptIK, kOnAnimatorIK.parameterType);
    AddMessageHandler(TestMoveScript::kClassID, kOnTransformChanged, &ScriptTransformChanged,
                      MessageIdentifier::kIntParameter);
}

void InitializeTestMoveBody()
{
    AddMessageHandler(TestMoveBody::kClassID, kOnAnimatorMoveBuiltin, &BodyMoved,
                      kOnAnimatorMoveBuiltin.parameterType);
}
} // namespace

IMPLEMENT_STAND_IN_CLASS(TestAvatar, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TestAvatar)
IMPLEMENT_STAND_IN_CLASS(TestMoveScript, &InitializeTestMoveScript, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TestMoveScript)
IMPLEMENT_STAND_IN_CLASS(TestMoveBody, &InitializeTestMoveBody, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TestMoveBody)

template <class TransferFunction> void TestMoveScript::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

template <class TransferFunction> void TestMoveBody::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

TestAvatar::TestAvatar(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

TestAvatar::~TestAvatar()
{
    Free();
}

template <class TransferFunction> void TestAvatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// The constant goes before the humanoid whose skeleton and poses it was made from. Both members
// end up null, so a repeated call finds nothing left to destroy twice.
void TestAvatar::Free()
{
    kinrova::DestroyAvatarConstant(m_Constant, m_Allocator);
    m_Constant = nullptr;
    m_Humanoid.reset();
}

// May be called again, but references into the earlier humanoid or constant are then dead. The
// rest pose fills both pose arguments. A human avatar passes the Human and -1, any other passes
// null and 0.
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
    RegisterClassImplementations<TestAvatar, TestMoveScript, TestMoveBody, TestClipAsset,
                                 TestAnimatorController>();
}
