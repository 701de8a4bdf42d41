/*
 * Supplies the shared groundwork on which concrete input modules build: reusable event records,
 * registration with the event system, axis-to-direction mapping and hover tracking. Enabling a
 * module finds the event system on its own object and has it refresh its module list; disabling
 * triggers the same refresh through the stored pointer. Hover tracking keeps its state in the
 * pointer record rather than in the module, so UpdateHoverTarget compares the pointer's last
 * target and hover chain with the new target and sends only the difference.
 */
#include "managed/ui/eventsystem/InputModuleBase.h"

#include <cmath>

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/EventDispatch.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "managed/ui/eventsystem/PointerData.h"

namespace TavroEngine::EventSystems
{

namespace
{
// All four fields are runtime state and flagged as not serialized: the list is made by the
// constructor, the two records on demand, and ownerSystem on enable.
pravik::FieldInfo kInputModuleBaseFields[] = {
    PRAVIK_FIELD(InputModuleBase, raycastScratch, pravik::kFieldFamily | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(InputModuleBase, moveDataCache, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(InputModuleBase, ownerSystem, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(InputModuleBase, uiDataCache, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
using FirstValidHitFn = RaycastResult (*)(InputModuleBase::RaycastList*);
using DirectionFn = NavigationDirection (*)(float, float);
using DirectionWithZoneFn = NavigationDirection (*)(float, float, float);
// DirectionFromAxes is overloaded, so its address is ambiguous until a cast to one of the function
// pointer types above picks the overload. Both rows carry the same name and differ only in
// signature.
pravik::MethodInfo kInputModuleBaseMethods[] = {
    PRAVIK_CTOR(InputModuleBase, pravik::kMethodFamily),
    PRAVIK_METHOD(InputModuleBase, Process, kUiAbstractMethod),
    PRAVIK_METHOD(InputModuleBase, GetMoveData, pravik::kMethodFamily | pravik::kMethodVirtual),
    PRAVIK_METHOD(InputModuleBase, GetUIEventData, pravik::kMethodFamily | pravik::kMethodVirtual),
    PRAVIK_METHOD(InputModuleBase, IsPointerOverObject, kUiVirtualMethod),
    PRAVIK_METHOD(InputModuleBase, ShouldActivate, kUiVirtualMethod),
    PRAVIK_METHOD(InputModuleBase, Deactivate, kUiVirtualMethod),
    PRAVIK_METHOD(InputModuleBase, Activate, kUiVirtualMethod),
    PRAVIK_METHOD(InputModuleBase, TickModule, kUiVirtualMethod),
    PRAVIK_METHOD(InputModuleBase, IsSupported, kUiVirtualMethod),
    PRAVIK_METHOD(InputModuleBase, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(InputModuleBase, OnDisable, kUiHookMethod),
    PRAVIK_METHOD_AS("FirstValidHit", static_cast<FirstValidHitFn>(&InputModuleBase::FirstValidHit),
                     pravik::kMethodFamily | pravik::kMethodStatic),
    PRAVIK_METHOD_AS("DirectionFromAxes", static_cast<DirectionFn>(&InputModuleBase::DirectionFromAxes),
                     pravik::kMethodFamily | pravik::kMethodStatic),
    PRAVIK_METHOD_AS("DirectionFromAxes",
                     static_cast<DirectionWithZoneFn>(&InputModuleBase::DirectionFromAxes),
                     pravik::kMethodFamily | pravik::kMethodStatic),
    PRAVIK_METHOD(InputModuleBase, CommonAncestor, pravik::kMethodFamily | pravik::kMethodStatic),
    PRAVIK_METHOD(InputModuleBase, UpdateHoverTarget, pravik::kMethodFamily),
};
} // namespace

PRAVIK_DEFINE_CLASS(InputModuleBase, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.EventSystems",
                                      .name = "InputModuleBase",
                                      .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                      .fields = kInputModuleBaseFields,
                                      .methods = kInputModuleBaseMethods});

// The scratch list exists from construction on, while the two event records wait for their first
// request.
void InputModuleBase::Ctor()
{
    UIComponentBase::Ctor();
    raycastScratch = pravik::New<RaycastList>();
}

MoveData* InputModuleBase::GetMoveData(float x, float y, float deadZone)
{
    // The event system is handed over only when the record is made, so the first call belongs
    // after OnEnable has set ownerSystem.
    if (moveDataCache == nullptr)
        moveDataCache = pravik::New<MoveData>(ownerSystem);
    // The same record is returned each time, so a used flag left by the previous event has to go
    // first. A caller must not keep the result across calls: the next one overwrites its vector
    // and direction.
    moveDataCache->ClearUsed();
    moveDataCache->set_axisVector(Vector2(x, y));
    moveDataCache->set_direction(DirectionFromAxes(x, y, deadZone));
    return moveDataCache;
}

UIEventData* InputModuleBase::GetUIEventData()
{
    if (uiDataCache == nullptr)
        uiDataCache = pravik::New<UIEventData>(ownerSystem);
    uiDataCache->ClearUsed();
    return uiDataCache;
}

System::String* InputModuleBase::Describe()
{
    return ToString();
}

bool InputModuleBase::ShouldActivate()
{
    return get_enabled() && get_gameObject()->get_activeInHierarchy();
}

// The base runs first, then the lookup, then the refresh, which needs the pointer just found. The
// lookup is repeated on each enable.
void InputModuleBase::OnEnable()
{
    UIComponentBase::OnEnable();
    ownerSystem = get_gameObject()->GetComponent<EventSystem>();
    pravik::NotNull(ownerSystem)->RefreshModules();
}

// Mirrors OnEnable in reverse order, with the base last. ownerSystem is not cleared, so it still
// points to the same event system until the next enable looks again.
void InputModuleBase::OnDisable()
{
    pravik::NotNull(ownerSystem)->RefreshModules();
    UIComponentBase::OnDisable();
}

// Takes the list in the order given and does no sorting, so the caller must have put the preferred
// hit first. Results whose object is missing are passed over; an empty list gives the zero result.
RaycastResult InputModuleBase::FirstValidHit(RaycastList* results)
{
    for (int32_t i = 0; i < results->get_Count(); ++i)
    {
        RaycastResult hit = results->get_Item(i);
        if (Object::op_Implicit(hit.m_GameObject))
            return hit;
    }
    return RaycastResult{};
}

NavigationDirection InputModuleBase::DirectionFromAxes(float x, float y, float deadZone)
{
    // Squares are compared to spare a square root. With a zone of 0.6, the pair 0.3, 0.4 gives
    // 0.25 against 0.36 and yields None. A length equal to the zone passes, and the zone must be
    // positive for 0, 0 to yield None.
    if (x * x + y * y < deadZone * deadZone)
        return NavigationDirection::None;
    // Only a strictly larger x wins: 0.5, -0.5 goes on to the vertical test and comes out as Down.
    if (std::fabs(x) > std::fabs(y))
        return x > 0.0f ? NavigationDirection::Right : NavigationDirection::Left;
    return y > 0.0f ? NavigationDirection::Up : NavigationDirection::Down;
}

GameObject* InputModuleBase::CommonAncestor(GameObject* a, GameObject* b)
{
    if (!Object::op_Implicit(a) || !Object::op_Implicit(b))
        return nullptr;
    // For each step up from a, the whole parent chain of b is searched, so the first match is the
    // one nearest to a. Chains of 5 and 4 objects cost at most 20 comparisons. Objects in separate
    // hierarchies never match and give null.
    for (Transform* fromA = a->get_transform(); Object::op_Implicit(fromA); fromA = fromA->get_parent())
        for (Transform* fromB = b->get_transform(); Object::op_Implicit(fromB); fromB = fromB->get_parent())
            if (Object::op_Equality(fromA, fromB))
                return fromA->get_gameObject();
    return nullptr;
}

void InputModuleBase::UpdateHoverTarget(PointerData* pointer, GameObject* newTarget)
{
    auto* chain = pointer->get_hoverChain();
    // Without both an old and a new target there is no shared ancestor to find, so everything in
    // the chain is exited. If only the old target is missing, the method goes on with an empty
    // chain and enters the new one.
    if (!Object::op_Implicit(newTarget) || !Object::op_Implicit(pointer->get_enterTarget()))
    {
        for (int32_t i = 0; i < chain->get_Count(); ++i)
            EventDispatch::Execute(chain->get_Item(i), pointer, EventDispatch::get_pointerExitHandler());
        chain->Clear();
        if (!Object::op_Implicit(newTarget))
        {
            pointer->set_enterTarget(nullptr);
            return;
        }
    }
    if (Object::op_Equality(pointer->get_enterTarget(), newTarget))
        return;
    // Example: A and B are children of P, and the pointer moves from A to B. The root is P, A is
    // exited, B is entered, and P hears nothing. The chain goes from A, P to P, B.
    GameObject* root = CommonAncestor(pointer->get_enterTarget(), newTarget);
    if (Object::op_Implicit(pointer->get_enterTarget()))
    {
        for (Transform* t = pointer->get_enterTarget()->get_transform(); Object::op_Implicit(t);
             t = t->get_parent())
        {
            // Without a shared root the walk exits every ancestor up to the top. If the new target
            // is itself an ancestor of the old one, it is the root, and the walk stops just below
            // it.
            if (Object::op_Implicit(root) && Object::op_Equality(t, root->get_transform()))
                break;
            EventDispatch::Execute(t->get_gameObject(), pointer, EventDispatch::get_pointerExitHandler());
            chain->Remove(t->get_gameObject());
        }
    }
    // Set between the two walks, so exit handlers still find the old target in the record and
    // enter handlers find the new one.
    pointer->set_enterTarget(newTarget);
    for (Transform* t = newTarget->get_transform(); Object::op_Implicit(t); t = t->get_parent())
    {
        // When the new target is an ancestor of the old one this breaks on the first step, and
        // nothing is entered a second time.
        if (Object::op_Equality(t->get_gameObject(), root))
            break;
        EventDispatch::Execute(t->get_gameObject(), pointer, EventDispatch::get_pointerEnterHandler());
        chain->Add(t->get_gameObject());
    }
}

} // namespace TavroEngine::EventSystems
