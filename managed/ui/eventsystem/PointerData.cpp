/*
 * Holds the state of one pointer between events: where it is, what it hovers, presses and drags,
 * and which raycast hits led there. Most of the code is the reflection data that exposes this
 * state; the behaviour lies in the constructor defaults, the press target's history and the camera
 * lookups. Raycasters read the position from this record, and InputModuleBase::UpdateHoverTarget
 * keeps enterTarget and hoverChain in step with each other. The cameras are not stored but worked
 * out from the two raycast results on each call.
 */
#include "managed/ui/eventsystem/PointerData.h"

#include "managed/engine/core/GameObject.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/RaycasterBase.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::EventSystems
{

namespace
{
// The numbers are those that reflection reports for PointerButton, so they have to agree with the
// values of the C++ enum.
const pravik::EnumValue kPointerButtonNames[] = {{"Left", 0}, {"Right", 1}, {"Middle", 2}};
// Shared by the getter and the setter of legacyWorldPosition, so both carry the same message
// pointing to the raycast results.
const pravik::AttributeDecl kLegacyPositionAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute,
                     System::String::New("Use either pointerCurrentRaycast.worldPosition or "
                                         "pointerPressRaycast.worldPosition")),
};
const pravik::AttributeDecl kLegacyNormalAttributes[] = {
    PRAVIK_ATTRIBUTE(System::ObsoleteAttribute,
                     System::String::New("Use either pointerCurrentRaycast.worldNormal or "
                                         "pointerPressRaycast.worldNormal")),
};
// Every field is registered as private; other code goes through the accessors in the method table
// below. A field added to the class needs a row here to be listed with the others.
pravik::FieldInfo kPointerDataFields[] = {
    PRAVIK_FIELD(PointerData, pressTarget, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, hoverChain, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, enterTarget, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, previousPressTarget, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, rawPressTarget, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, dragTarget, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, pointerCurrentRaycast, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, pointerPressRaycast, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, clickEligible, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, pointerKey, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, pointerPosition, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, frameDelta, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, pressPosition, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, legacyWorldPosition, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, legacyWorldNormal, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, lastClickTime, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, consecutiveClicks, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, scrollAmount, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, applyDragThreshold, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, isDragging, pravik::kFieldPrivate),
    PRAVIK_FIELD(PointerData, pointerButton, pravik::kFieldPrivate),
};
// hoverChain has a getter but no setter: callers change the contents of the one list made in the
// constructor instead of replacing it. previousPressTarget does have a setter, so it can also be
// written without going through set_pressTarget. The four legacy accessors use the attribute form
// of the macro, which attaches their obsolete messages.
pravik::MethodInfo kPointerDataMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &PointerData::Ctor, kUiPublicMethod | pravik::kMethodSpecialName),
    PRAVIK_METHOD(PointerData, get_pressTarget, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_pressTarget, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_hoverChain, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_enterTarget, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_enterTarget, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_previousPressTarget, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_previousPressTarget, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_rawPressTarget, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_rawPressTarget, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_dragTarget, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_dragTarget, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_pointerCurrentRaycast, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_pointerCurrentRaycast, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_pointerPressRaycast, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_pointerPressRaycast, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_clickEligible, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_clickEligible, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_pointerKey, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_pointerKey, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_pointerPosition, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_pointerPosition, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_frameDelta, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_frameDelta, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_pressPosition, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_pressPosition, kUiAccessor),
    PRAVIK_METHOD_ATTR("get_legacyWorldPosition", &PointerData::get_legacyWorldPosition, kUiAccessor,
                       kLegacyPositionAttributes),
    PRAVIK_METHOD_ATTR("set_legacyWorldPosition", &PointerData::set_legacyWorldPosition, kUiAccessor,
                       kLegacyPositionAttributes),
    PRAVIK_METHOD_ATTR("get_legacyWorldNormal", &PointerData::get_legacyWorldNormal, kUiAccessor,
                       kLegacyNormalAttributes),
    PRAVIK_METHOD_ATTR("set_legacyWorldNormal", &PointerData::set_legacyWorldNormal, kUiAccessor,
                       kLegacyNormalAttributes),
    PRAVIK_METHOD(PointerData, get_lastClickTime, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_lastClickTime, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_consecutiveClicks, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_consecutiveClicks, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_scrollAmount, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_scrollAmount, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_applyDragThreshold, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_applyDragThreshold, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_isDragging, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_isDragging, kUiAccessor),
    PRAVIK_METHOD(PointerData, get_pointerButton, kUiAccessor),
    PRAVIK_METHOD(PointerData, set_pointerButton, kUiAccessor),
    PRAVIK_METHOD(PointerData, IsMoving, kUiPublicMethod),
    PRAVIK_METHOD(PointerData, IsScrolling, kUiPublicMethod),
    PRAVIK_METHOD(PointerData, EnterCamera, kUiPublicMethod),
    PRAVIK_METHOD(PointerData, PressCamera, kUiPublicMethod),
    PRAVIK_METHOD(PointerData, Describe, kUiPublicMethod),
};

// A result without a raycaster, such as a zeroed one, gives null instead of a call through a
// missing object. EventCamera is virtual, so each kind of raycaster applies its own rule; a
// physics raycaster may answer with the main camera. Callers must be ready for null in either
// case.
Camera* CameraOf(const RaycastResult& hit)
{
    return Object::op_Implicit(hit.raycaster) ? hit.raycaster->EventCamera() : nullptr;
}

// Gives Describe a printable word for a target that is not there, where calling ToString directly
// would need an object.
System::String* TextOf(Object* target)
{
    return Object::op_Implicit(target) ? target->ToString() : System::String::New("Null");
}
} // namespace

// The underlying type is registered as int32_t, the type in which the values of the name table are
// expressed.
PRAVIK_DEFINE_ENUM(PointerButton, {.image = kUiImage,
                                   .nameSpace = "TavroEngine.EventSystems",
                                   .name = "PointerButton",
                                   .enumBase = &pravik::ClassOf<int32_t>,
                                   .enumValues = kPointerButtonNames});
// Registered as sealed, so the metadata allows no class to derive from it.
PRAVIK_DEFINE_CLASS(PointerData, {.image = kUiImage,
                                  .nameSpace = "TavroEngine.EventSystems",
                                  .name = "PointerData",
                                  .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                  .fields = kPointerDataFields,
                                  .methods = kPointerDataMethods});

// Sets only the fields whose starting value is not simply empty, and passes the event system on to
// the base. Until a module fills the record in, it has key -1, the left button and the drag
// threshold switched on.
void PointerData::Ctor(EventSystem* eventSystem)
{
    UIEventData::Ctor(eventSystem);
    // Each pointer gets a list of its own. It has to exist from the start, because
    // UpdateHoverTarget reads its count without a null check.
    hoverChain = pravik::New<System::Collections::Generic::List<GameObject*>>();
    pointerKey = -1;
    applyDragThreshold = true;
    pointerButton = PointerButton::Left;
}

void PointerData::set_pressTarget(GameObject* value)
{
    // Setting the same target again must not touch the history. Without this return, setting B
    // twice after A would leave B as the previous target and lose A.
    if (TavroEngine::Object::op_Equality(value, pressTarget))
        return;
    // The old value has to be saved before it is overwritten. Going from A to null gives previous
    // A and current null; a second null changes nothing, and pressing B next makes the previous
    // target null.
    previousPressTarget = pressTarget;
    pressTarget = value;
}

// Follows the latest hit, so the answer can change whenever pointerCurrentRaycast is set. It is
// null while that result names no raycaster.
Camera* PointerData::EnterCamera()
{
    return CameraOf(pointerCurrentRaycast);
}

// Uses the hit stored for the press, so it stays with the camera of that press even when the
// pointer has since moved over something seen by another one.
Camera* PointerData::PressCamera()
{
    return CameraOf(pointerPressRaycast);
}

System::String* PointerData::Describe()
{
    // Arguments are matched to the placeholders by position, from 0 to 9, so a new line in the
    // text needs its argument at the same place in the list. The four targets go through TextOf
    // because any of them may be missing. The two raycast results are written by their own
    // Describe, each beginning on a new line below its label.
    return System::String::Format(
        "Position: {0}\nDelta: {1}\nClick eligible: {2}\nEnter target: {3}\nPress target: {4}\n"
        "Previous press target: {5}\nDrag target: {6}\nDrag threshold: {7}\nCurrent hit:\n{8}\nPress "
        "hit:\n{9}",
        pointerPosition.ToString(), frameDelta.ToString(), clickEligible, TextOf(enterTarget),
        TextOf(pressTarget), TextOf(previousPressTarget), TextOf(dragTarget), applyDragThreshold,
        pointerCurrentRaycast.Describe(), pointerPressRaycast.Describe());
}

} // namespace TavroEngine::EventSystems
