/*
 * Serves a borrowed controller constant and clip list through the runtime's controller interface,
 * and owns the animation set built from them. Build must run before the set is asked for; the
 * behaviour records are public vectors that a test fills directly.
 */
#include "tests/support/animation/TestAnimatorController.h"

#include "runtime/animation/kinrova/controller/Controller.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/scene/TransferInstantiation.h"

IMPLEMENT_STAND_IN_CLASS(TestAnimatorController, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TestAnimatorController)

TestAnimatorController::TestAnimatorController(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode)
{
}

TestAnimatorController::~TestAnimatorController()
{
    Free();
}

template <class TransferFunction> void TestAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

// Clearing the pointer keeps a later Build or the destructor from destroying the same set twice.
void TestAnimatorController::Free()
{
    DestroyAnimationSet(m_Set, m_Allocator);
    m_Set = nullptr;
}

// The constant must not be null and is kept by pointer, as are the clips, so both must outlive
// their use here.
void TestAnimatorController::Build(const kinrova::ControllerConstant* constant,
                                   std::vector<TestClipAsset*> clips)
{
    Free();
    m_Constant = constant;
    m_Clips = std::move(clips);
    std::vector<AnimationSetClipSource> sources;
    // Sources keep the clip order, so source i belongs to clip index i.
    for (TestClipAsset* clip : m_Clips)
        sources.push_back(clip->Source());
    m_Set =
        BuildAnimationSet(sources.data(), uint32_t(sources.size()), constant->layers.count,
                          constant->parameters.IsNull() ? nullptr : constant->parameters.Get(), m_Allocator);
}

void TestAnimatorController::GetClipInstanceIDs(dynamic_array<int32_t>& out) const
{
    for (TestClipAsset* clip : m_Clips)
        out.push_back(clip->GetInstanceID());
}

void TestAnimatorController::GetBehaviourPrototypes(dynamic_array<int32_t>& out) const
{
    for (int32_t id : prototypes)
        out.push_back(id);
}

// The pointer is borrowed from the vector and holds until that vector changes; an empty one gives
// null and count 0.
const StateMachineBehaviourRange* TestAnimatorController::GetBehaviourMap(uint32_t& count) const
{
    count = uint32_t(behaviourMap.size());
    return behaviourMap.empty() ? nullptr : behaviourMap.data();
}

const uint32_t* TestAnimatorController::GetBehaviourIndices(uint32_t& count) const
{
    count = uint32_t(behaviourIndices.size());
    return behaviourIndices.empty() ? nullptr : behaviourIndices.data();
}
