/*
 * Registers the culling group, its event record and its nested delegate with the runtime, and
 * links them to the engine in both directions. Disposal goes outwards through two bindings. State
 * changes come inwards through SendEvents, which walks a raw array of records and calls the
 * group's delegate for each. The m_Ptr field ties the lifetime together: while it is set the group
 * still needs freeing, and Finalize relies on that test.
 */
#include "managed/engine/rendering/CullingGroup.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Throw.h"

namespace TavroEngine
{

namespace
{
// The instance travels as an explicit first argument, although the signature text lists no
// parameters for it.
Binding<void(CullingGroup*)> s_Dispose("TavroEngine.CullingGroup::Dispose()");
Binding<void(CullingGroup*)> s_FinalizerFailure("TavroEngine.CullingGroup::FinalizerFailure()");

constexpr uint16_t kAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;

pravik::FieldInfo kEventFields[] = {
    PRAVIK_FIELD(CullingGroupEvent, m_Index, pravik::kFieldPrivate),
    PRAVIK_FIELD(CullingGroupEvent, m_PreviousState, pravik::kFieldPrivate),
    PRAVIK_FIELD(CullingGroupEvent, m_CurrentState, pravik::kFieldPrivate),
};
pravik::MethodInfo kEventMethods[] = {
    PRAVIK_METHOD(CullingGroupEvent, get_index, kAccessor),
};
pravik::FieldInfo kCullingGroupFields[] = {
    PRAVIK_FIELD(CullingGroup, m_Ptr, pravik::kFieldAssembly),
    PRAVIK_FIELD(CullingGroup, m_OnStateChanged, pravik::kFieldPrivate),
};
pravik::MethodInfo kCullingGroupMethods[] = {
    PRAVIK_METHOD(CullingGroup, Dispose, pravik::kMethodPublic),
    PRAVIK_METHOD(CullingGroup, FinalizerFailure, pravik::kMethodPrivate),
    PRAVIK_METHOD(CullingGroup, Finalize, pravik::kMethodFamily | pravik::kMethodVirtual),
    PRAVIK_METHOD(CullingGroup, SendEvents, kPrivateStatic),
};
} // namespace

// Sequential layout matters here because SendEvents reads these records straight from the memory
// the engine filled, so field order and size are shared with the engine.
PRAVIK_DEFINE_VALUE_TYPE(CullingGroupEvent, {.image = kEngineImage,
                                             .nameSpace = "TavroEngine",
                                             .name = "CullingGroupEvent",
                                             .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                             .fields = kEventFields,
                                             .methods = kEventMethods});
PRAVIK_DEFINE_CLASS(CullingGroup, {.image = kEngineImage,
                                   .nameSpace = "TavroEngine",
                                   .name = "CullingGroup",
                                   .flags = pravik::kTypePublic | pravik::kTypeSequentialLayout,
                                   .fields = kCullingGroupFields,
                                   .methods = kCullingGroupMethods,
                                   .needsFinalizer = true});
PRAVIK_DEFINE_CLASS(CullingGroup::StateChanged, {.image = kEngineImage,
                                                 .nameSpace = "",
                                                 .name = "StateChanged",
                                                 .declaringType = &pravik::ClassOf<CullingGroup>,
                                                 .flags = pravik::kTypeNestedPublic | pravik::kTypeSealed});

void CullingGroup::Dispose()
{
    s_Dispose(this);
}

void CullingGroup::FinalizerFailure()
{
    s_FinalizerFailure(this);
}

// After Dispose has cleared m_Ptr the first step does nothing and just the base finaliser runs.
void CullingGroup::Finalize()
{
    pravik::TryFinally(
        [this]
        {
            if (m_Ptr.m_value != nullptr)
                FinalizerFailure();
        },
        [this] { pravik::Object::Finalize(); });
}

void CullingGroup::SendEvents(CullingGroup* cullingGroup, pravik::IntPtr eventsPtr, int32_t count)
{
    // The cast reads no memory. Records are touched only inside the loop, so eventsPtr may be null
    // when the count is below 1 or no delegate is set.
    const auto* events = static_cast<const CullingGroupEvent*>(eventsPtr.m_value);
    if (cullingGroup == nullptr)
        pravik::ThrowNullReference();
    // A zero or negative count ends quietly, but a null group has already raised by then, whatever
    // the count.
    if (cullingGroup->m_OnStateChanged == nullptr || count < 1)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        // A callback may replace or clear the delegate for the records after
        // its own; a cleared one raises, as a call through null would.
        StateChanged* receiver = cullingGroup->m_OnStateChanged;
        // With count 3 and a callback that clears the delegate during record 0, the raise comes at
        // i = 1 and records 1 and 2 are not delivered.
        if (receiver == nullptr)
            pravik::ThrowNullReference();
        // Records lie 8 bytes apart, so i = 2 reads from byte 16.
        receiver->Invoke(events[i]);
    }
}

} // namespace TavroEngine
