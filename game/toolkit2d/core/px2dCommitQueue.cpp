/*
 * Gathers components with pending changes in one list and commits them together. The static
 * Enqueue and CommitAll reach the single queue through get_Instance, which finds or makes it;
 * CommitAll, Start and LateUpdate all end in Flush, which walks the list and clears it.
 */
#include "game/toolkit2d/core/px2dCommitQueue.h"

#include "managed/engine/core/GameObject.h"

namespace game
{

namespace
{
using TavroEngine::Object;

pravik::FieldInfo kCommitQueueFields[] = {
    PRAVIK_FIELD(px2dCommitQueue, pendingMeshes, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(px2dCommitQueue, Instance, pravik::kFieldPrivate),
};
pravik::MethodInfo kCommitQueueMethods[] = {
    PRAVIK_CTOR(px2dCommitQueue, kPublicMethod),
    PRAVIK_METHOD(px2dCommitQueue, get_Instance, kStaticAccessor),
    PRAVIK_METHOD(px2dCommitQueue, CommitAll, kStaticMethod),
    PRAVIK_METHOD(px2dCommitQueue, Flush, kPublicMethod),
    PRAVIK_METHOD(px2dCommitQueue, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dCommitQueue, LateUpdate, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(px2dCommitQueue, {.image = kGameImage,
                                      .name = "px2dCommitQueue",
                                      .fields = kCommitQueueFields,
                                      .methods = kCommitQueueMethods});
PRAVIK_DEFINE_CLASS(Ipx2dCommitTarget, {.image = kGameImage, .name = "Ipx2dCommitTarget"});

px2dCommitQueue* px2dCommitQueue::Instance = nullptr;

void px2dCommitQueue::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    pendingMeshes = pravik::New<System::Collections::Generic::List<Ipx2dCommitTarget*>>(64);
}

px2dCommitQueue* px2dCommitQueue::get_Instance()
{
    // An engine truth test, not a pointer test: a queue that was destroyed leaves a non-null
    // pointer behind, and this sends it on to the search below.
    if (Object::op_Implicit(Instance))
        return Instance;
    Instance = Object::FindObjectOfType<px2dCommitQueue>();
    if (Object::op_Implicit(Instance))
        return Instance;
    auto* holder = pravik::New<TavroEngine::GameObject>(System::String::New(kObjectName));
    holder->set_hideFlags(TavroEngine::HideFlags(3));
    Instance = holder->AddComponent<px2dCommitQueue>();
    Object::DontDestroyOnLoad(holder);
    return Instance;
}

void px2dCommitQueue::Enqueue(Ipx2dCommitTarget* target)
{
    // A target added twice before a flush has CommitChanges called twice in it.
    get_Instance()->pendingMeshes->Add(target);
}

void px2dCommitQueue::CommitAll()
{
    get_Instance()->Flush();
}

void px2dCommitQueue::Flush()
{
    int32_t count = pendingMeshes->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        Ipx2dCommitTarget* target = pendingMeshes->get_Item(i);
        // The interface pointer has no destroyed test of its own, so it is cast to the engine's
        // Object first. With entries A, destroyed B and C, A and C are committed in that order and
        // B is skipped.
        if (Object::op_Implicit(pravik::As<Object>(pravik::ToObject(target))))
            target->CommitChanges();
    }
    pendingMeshes->Clear();
}

void px2dCommitQueue::Start()
{
    StartCoroutine(FlushOnce());
}

pravik::Routine px2dCommitQueue::FlushOnce()
{
    Flush();
    // This co_return is what makes the function a coroutine; there is no suspension between it and
    // the flush.
    co_return;
}

} // namespace game
