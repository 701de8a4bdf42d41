#include "managed/ui/eventsystem/StandaloneInputModule.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/math/Mathf.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/EventDispatch.h"
#include "managed/ui/eventsystem/EventSystem.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::EventSystems
{

namespace
{
const pravik::AttributeDecl kStandaloneSettingAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
};
const pravik::AttributeDecl kStandaloneForceAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
    PRAVIK_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute,
                     System::String::New("m_AllowActivationOnMobileDevice")),
};
const pravik::AttributeDecl kStandaloneAllowAttributes[] = {
    PRAVIK_ATTRIBUTE(
        System::ObsoleteAttribute,
        System::String::New("allowActivationOnMobileDevice has been deprecated. Use forceModuleActive "
                            "instead (TavroUpgradable) -> forceModuleActive")),
};
const pravik::AttributeDecl kStandaloneModeAttributes[] = {
    PRAVIK_ATTRIBUTE(
        System::ObsoleteAttribute,
        System::String::New("Mode is no longer needed on input module as it handles both mouse and "
                            "keyboard simultaneously.")),
};
const pravik::AttributeDecl kStandaloneClassAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("Event/Standalone Input Module"), 0),
};

#define TAVRO_STANDALONE_SETTING(field)                                                                      \
    PRAVIK_FIELD_ATTR(StandaloneInputModule, field, pravik::kFieldPrivate, kStandaloneSettingAttributes)
#define TAVRO_STANDALONE_STATE(field)                                                                        \
    PRAVIK_FIELD(StandaloneInputModule, field, pravik::kFieldPrivate | pravik::kFieldNotSerialized)
pravik::FieldInfo kStandaloneFields[] = {
    TAVRO_STANDALONE_STATE(previousActionTime),
    TAVRO_STANDALONE_STATE(lastMoveVector),
    TAVRO_STANDALONE_STATE(consecutiveMoves),
    TAVRO_STANDALONE_STATE(lastMousePosition),
    TAVRO_STANDALONE_STATE(mousePosition),
    TAVRO_STANDALONE_SETTING(horizontalAxisName),
    TAVRO_STANDALONE_SETTING(verticalAxisName),
    TAVRO_STANDALONE_SETTING(submitButtonName),
    TAVRO_STANDALONE_SETTING(cancelButtonName),
    TAVRO_STANDALONE_SETTING(actionsPerSecond),
    TAVRO_STANDALONE_SETTING(repeatDelaySeconds),
    PRAVIK_FIELD_ATTR(StandaloneInputModule, forceModuleActive, pravik::kFieldPrivate,
                      kStandaloneForceAttributes),
};
#undef TAVRO_STANDALONE_SETTING
#undef TAVRO_STANDALONE_STATE

pravik::MethodInfo kStandaloneMethods[] = {
    PRAVIK_CTOR(StandaloneInputModule, pravik::kMethodFamily),
    PRAVIK_METHOD(StandaloneInputModule, get_horizontalAxisName, kUiAccessor),
    PRAVIK_METHOD(StandaloneInputModule, set_horizontalAxisName, kUiAccessor),
    PRAVIK_METHOD(StandaloneInputModule, get_verticalAxisName, kUiAccessor),
    PRAVIK_METHOD(StandaloneInputModule, set_verticalAxisName, kUiAccessor),
    PRAVIK_METHOD(StandaloneInputModule, get_submitButtonName, kUiAccessor),
    PRAVIK_METHOD(StandaloneInputModule, set_submitButtonName, kUiAccessor),
    PRAVIK_METHOD(StandaloneInputModule, get_cancelButtonName, kUiAccessor),
    PRAVIK_METHOD(StandaloneInputModule, set_cancelButtonName, kUiAccessor),
    PRAVIK_METHOD(StandaloneInputModule, get_actionsPerSecond, kUiAccessor),
    PRAVIK_METHOD(StandaloneInputModule, set_actionsPerSecond, kUiAccessor),
    PRAVIK_METHOD(StandaloneInputModule, get_repeatDelaySeconds, kUiAccessor),
    PRAVIK_METHOD(StandaloneInputModule, set_repeatDelaySeconds, kUiAccessor),
    PRAVIK_METHOD(StandaloneInputModule, get_forceModuleActive, kUiAccessor),
    PRAVIK_METHOD(StandaloneInputModule, set_forceModuleActive, kUiAccessor),
    PRAVIK_METHOD_ATTR("get_allowActivationOnMobileDevice",
                       &StandaloneInputModule::get_allowActivationOnMobileDevice, kUiAccessor,
                       kStandaloneAllowAttributes),
    PRAVIK_METHOD_ATTR("set_allowActivationOnMobileDevice",
                       &StandaloneInputModule::set_allowActivationOnMobileDevice, kUiAccessor,
                       kStandaloneAllowAttributes),
    PRAVIK_METHOD_ATTR("get_legacyInputMode", &StandaloneInputModule::get_legacyInputMode, kUiAccessor,
                       kStandaloneModeAttributes),
    PRAVIK_METHOD(StandaloneInputModule, TickModule, kUiVirtualMethod),
    PRAVIK_METHOD(StandaloneInputModule, IsSupported, kUiVirtualMethod),
    PRAVIK_METHOD(StandaloneInputModule, ShouldActivate, kUiVirtualMethod),
    PRAVIK_METHOD(StandaloneInputModule, Activate, kUiVirtualMethod),
    PRAVIK_METHOD(StandaloneInputModule, Deactivate, kUiVirtualMethod),
    PRAVIK_METHOD(StandaloneInputModule, Process, kUiVirtualMethod),
    PRAVIK_METHOD(StandaloneInputModule, SendUpdateToSelection, pravik::kMethodFamily),
    PRAVIK_METHOD(StandaloneInputModule, SendMoveToSelection, pravik::kMethodFamily),
    PRAVIK_METHOD(StandaloneInputModule, SendSubmitToSelection, pravik::kMethodFamily),
    PRAVIK_METHOD(StandaloneInputModule, RawMoveVector, pravik::kMethodPrivate),
    PRAVIK_METHOD(StandaloneInputModule, ProcessTouches, pravik::kMethodPrivate),
    PRAVIK_METHOD(StandaloneInputModule, HandleTouchContact, pravik::kMethodFamily),
    PRAVIK_METHOD_AS("ProcessMouse",
                     static_cast<void (StandaloneInputModule::*)()>(&StandaloneInputModule::ProcessMouse),
                     pravik::kMethodFamily),
    PRAVIK_METHOD_AS(
        "ProcessMouse",
        static_cast<void (StandaloneInputModule::*)(int32_t)>(&StandaloneInputModule::ProcessMouse),
        pravik::kMethodFamily),
    PRAVIK_METHOD(StandaloneInputModule, HandleMouseButton, pravik::kMethodFamily),
};

bool NearlyZero(float value)
{
    return Mathf::NearlyEqual(value, 0.0f);
}
} // namespace

PRAVIK_DEFINE_CLASS(StandaloneInputModule, {.image = kUiImage,
                                            .nameSpace = "TavroEngine.EventSystems",
                                            .name = "StandaloneInputModule",
                                            .fields = kStandaloneFields,
                                            .methods = kStandaloneMethods,
                                            .attributes = kStandaloneClassAttributes});

void StandaloneInputModule::Ctor()
{
    PointerInputModuleBase::Ctor();
    horizontalAxisName = System::String::New("Horizontal");
    verticalAxisName = System::String::New("Vertical");
    submitButtonName = System::String::New("Submit");
    cancelButtonName = System::String::New("Cancel");
    actionsPerSecond = 10.0f;
    repeatDelaySeconds = 0.5f;
}

void StandaloneInputModule::TickModule()
{
    lastMousePosition = mousePosition;
    mousePosition = Input::get_mousePosition();
}

bool StandaloneInputModule::IsSupported()
{
    return forceModuleActive || Input::get_mousePresent() || Input::get_touchSupported();
}

bool StandaloneInputModule::ShouldActivate()
{
    if (!PointerInputModuleBase::ShouldActivate())
        return false;
    return forceModuleActive || Input::GetButtonDown(submitButtonName) ||
           Input::GetButtonDown(cancelButtonName) || !NearlyZero(Input::GetAxisRaw(horizontalAxisName)) ||
           !NearlyZero(Input::GetAxisRaw(verticalAxisName)) ||
           (mousePosition - lastMousePosition).get_sqrMagnitude() > 0.0f || Input::GetMouseButtonDown(0) ||
           Input::get_touchCount() > 0;
}

void StandaloneInputModule::Activate()
{
    PointerInputModuleBase::Activate();
    mousePosition = Input::get_mousePosition();
    lastMousePosition = mousePosition;
    GameObject* toSelect = ownerSystem->get_currentSelection();
    if (!Object::op_Implicit(toSelect))
        toSelect = ownerSystem->get_firstSelected();
    ownerSystem->SetSelection(toSelect, GetUIEventData());
}

void StandaloneInputModule::Deactivate()
{
    PointerInputModuleBase::Deactivate();
    ClearSelection();
}

void StandaloneInputModule::Process()
{
    bool used = SendUpdateToSelection();
    if (ownerSystem->get_navigationEventsEnabled())
    {
        if (!used)
            used = SendMoveToSelection();
        if (!used)
            SendSubmitToSelection();
    }
    if (!ProcessTouches())
        ProcessMouse(0);
}

bool StandaloneInputModule::SendUpdateToSelection()
{
    GameObject* selection = ownerSystem->get_currentSelection();
    if (!Object::op_Implicit(selection))
        return false;
    UIEventData* eventData = GetUIEventData();
    EventDispatch::Execute(selection, eventData, EventDispatch::get_updateSelectedHandler());
    return eventData->IsUsed();
}

Vector2 StandaloneInputModule::RawMoveVector()
{
    Vector2 move(Input::GetAxisRaw(horizontalAxisName), Input::GetAxisRaw(verticalAxisName));
    if (Input::GetButtonDown(horizontalAxisName))
    {
        if (move.x < 0.0f)
            move.x = -1.0f;
        if (move.x > 0.0f)
            move.x = 1.0f;
    }
    if (Input::GetButtonDown(verticalAxisName))
    {
        if (move.y < 0.0f)
            move.y = -1.0f;
        if (move.y > 0.0f)
            move.y = 1.0f;
    }
    return move;
}

bool StandaloneInputModule::SendMoveToSelection()
{
    const float time = Time::get_unscaledTime();
    const Vector2 move = RawMoveVector();
    if (NearlyZero(move.x) && NearlyZero(move.y))
    {
        consecutiveMoves = 0;
        return false;
    }
    bool allow = Input::GetButtonDown(horizontalAxisName) || Input::GetButtonDown(verticalAxisName);
    const bool similar = Vector2::Dot(move, lastMoveVector) > 0.0f;
    if (!allow)
    {
        if (similar && consecutiveMoves == 1)
            allow = time > previousActionTime + repeatDelaySeconds;
        else
            allow = time > previousActionTime + 1.0f / actionsPerSecond;
    }
    if (!allow)
        return false;
    MoveData* moveData = GetMoveData(move.x, move.y, 0.6f);
    if (moveData->get_direction() != NavigationDirection::None)
    {
        EventDispatch::Execute(ownerSystem->get_currentSelection(), moveData,
                               EventDispatch::get_moveHandler());
        if (!similar)
            consecutiveMoves = 0;
        ++consecutiveMoves;
        previousActionTime = time;
        lastMoveVector = move;
    }
    else
    {
        consecutiveMoves = 0;
    }
    return moveData->IsUsed();
}

bool StandaloneInputModule::SendSubmitToSelection()
{
    if (!Object::op_Implicit(ownerSystem->get_currentSelection()))
        return false;
    UIEventData* eventData = GetUIEventData();
    if (Input::GetButtonDown(submitButtonName))
        EventDispatch::Execute(ownerSystem->get_currentSelection(), eventData,
                               EventDispatch::get_submitHandler());
    if (Input::GetButtonDown(cancelButtonName))
        EventDispatch::Execute(ownerSystem->get_currentSelection(), eventData,
                               EventDispatch::get_cancelHandler());
    return eventData->IsUsed();
}

bool StandaloneInputModule::ProcessTouches()
{
    const int32_t count = Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i)
    {
        Touch touch = Input::GetTouch(i);
        if (touch.get_type() == TouchType::Indirect)
            continue;
        bool pressed;
        bool released;
        PointerData* pointer = TouchPointerData(touch, &pressed, &released);
        HandleTouchContact(pointer, pressed, released);
        if (released)
        {
            DropPointerData(pointer);
        }
        else
        {
            HandlePointerMove(pointer);
            HandlePointerDrag(pointer);
        }
    }
    return count > 0;
}

void StandaloneInputModule::HandleTouchContact(PointerData* pointer, bool pressed, bool released)
{
    GameObject* hitObject = pointer->get_pointerCurrentRaycast().m_GameObject;
    if (pressed)
        PressPointer(pointer, hitObject, true);
    if (released)
        ReleasePointer(pointer, hitObject, true);
}

void StandaloneInputModule::ProcessMouse(int32_t pointerKey)
{
    MouseStateSet* state = GetMouseState(pointerKey);
    MouseButtonFrame* left = state->SlotFor(PointerButton::Left)->get_frame();
    HandleMouseButton(left);
    HandlePointerMove(left->pointerData);
    HandlePointerDrag(left->pointerData);
    for (PointerButton button : {PointerButton::Right, PointerButton::Middle})
    {
        MouseButtonFrame* frame = state->SlotFor(button)->get_frame();
        HandleMouseButton(frame);
        HandlePointerDrag(frame->pointerData);
    }
    PointerData* leftData = left->pointerData;
    if (!NearlyZero(leftData->get_scrollAmount().get_sqrMagnitude()))
    {
        GameObject* scrollObject = EventDispatch::FindReceiverObject<IScrollReceiver>(
            leftData->get_pointerCurrentRaycast().m_GameObject);
        EventDispatch::ExecuteUpward(scrollObject, leftData, EventDispatch::get_scrollHandler());
    }
}

void StandaloneInputModule::HandleMouseButton(MouseButtonFrame* frame)
{
    PointerData* pointer = frame->pointerData;
    GameObject* hitObject = pointer->get_pointerCurrentRaycast().m_GameObject;
    if (frame->WasPressed())
        PressPointer(pointer, hitObject, false);
    if (frame->WasReleased())
    {
        ReleasePointer(pointer, hitObject, false);
        if (!Object::op_Equality(hitObject, pointer->get_enterTarget()))
        {
            UpdateHoverTarget(pointer, nullptr);
            UpdateHoverTarget(pointer, hitObject);
        }
    }
}

} // namespace TavroEngine::EventSystems
