#include "managed/ui/eventsystem/TouchInputModule.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/imgui/Input.h"
#include "managed/ui/UiMetadata.h"
#include "platform/pravik/Reflection.h"

namespace TavroEngine::EventSystems
{

namespace
{
const pravik::AttributeDecl kTouchForceAttributes[] = {
    PRAVIK_ATTRIBUTE(SerializeField),
    PRAVIK_ATTRIBUTE(Serialization::FormerlySerializedAsAttribute,
                     System::String::New("m_AllowActivationOnStandalone")),
};
const pravik::AttributeDecl kTouchAllowAttributes[] = {
    PRAVIK_ATTRIBUTE(
        System::ObsoleteAttribute,
        System::String::New("allowActivationOnStandalone has been deprecated. Use forceModuleActive "
                            "instead (TavroUpgradable) -> forceModuleActive")),
};
const pravik::AttributeDecl kTouchClassAttributes[] = {
    PRAVIK_ATTRIBUTE(
        System::ObsoleteAttribute,
        System::String::New("TouchInputModule is no longer required as Touch input is now handled in "
                            "StandaloneInputModule.")),
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("Event/Touch Input Module"), 0),
};
pravik::FieldInfo kTouchModuleFields[] = {
    PRAVIK_FIELD(TouchInputModule, lastMousePosition, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(TouchInputModule, mousePosition, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD_ATTR(TouchInputModule, forceModuleActive, pravik::kFieldPrivate, kTouchForceAttributes),
};
pravik::MethodInfo kTouchModuleMethods[] = {
    PRAVIK_CTOR(TouchInputModule, pravik::kMethodFamily),
    PRAVIK_METHOD(TouchInputModule, get_forceModuleActive, kUiAccessor),
    PRAVIK_METHOD(TouchInputModule, set_forceModuleActive, kUiAccessor),
    PRAVIK_METHOD_ATTR("get_allowActivationOnStandalone", &TouchInputModule::get_allowActivationOnStandalone,
                       kUiAccessor, kTouchAllowAttributes),
    PRAVIK_METHOD_ATTR("set_allowActivationOnStandalone", &TouchInputModule::set_allowActivationOnStandalone,
                       kUiAccessor, kTouchAllowAttributes),
    PRAVIK_METHOD(TouchInputModule, TickModule, kUiVirtualMethod),
    PRAVIK_METHOD(TouchInputModule, IsSupported, kUiVirtualMethod),
    PRAVIK_METHOD(TouchInputModule, ShouldActivate, kUiVirtualMethod),
    PRAVIK_METHOD(TouchInputModule, Deactivate, kUiVirtualMethod),
    PRAVIK_METHOD(TouchInputModule, Process, kUiVirtualMethod),
    PRAVIK_METHOD(TouchInputModule, Describe, kUiVirtualMethod),
    PRAVIK_METHOD(TouchInputModule, UsesFakeTouches, pravik::kMethodPrivate),
    PRAVIK_METHOD(TouchInputModule, FakeTouches, pravik::kMethodPrivate),
    PRAVIK_METHOD(TouchInputModule, ProcessTouches, pravik::kMethodPrivate),
    PRAVIK_METHOD(TouchInputModule, HandleTouchContact, pravik::kMethodFamily),
};
} // namespace

PRAVIK_DEFINE_CLASS(TouchInputModule, {.image = kUiImage,
                                       .nameSpace = "TavroEngine.EventSystems",
                                       .name = "TouchInputModule",
                                       .fields = kTouchModuleFields,
                                       .methods = kTouchModuleMethods,
                                       .attributes = kTouchClassAttributes});

void TouchInputModule::TickModule()
{
    lastMousePosition = mousePosition;
    mousePosition = Input::get_mousePosition();
}

bool TouchInputModule::IsSupported()
{
    return forceModuleActive || Input::get_touchSupported();
}

bool TouchInputModule::ShouldActivate()
{
    if (!PointerInputModuleBase::ShouldActivate())
        return false;
    if (forceModuleActive)
        return true;
    if (UsesFakeTouches())
        return Input::GetMouseButtonDown(0) || (mousePosition - lastMousePosition).get_sqrMagnitude() > 0.0f;
    return Input::get_touchCount() > 0;
}

void TouchInputModule::Deactivate()
{
    PointerInputModuleBase::Deactivate();
    ClearSelection();
}

bool TouchInputModule::UsesFakeTouches()
{
    return !Input::get_touchSupported();
}

void TouchInputModule::Process()
{
    if (UsesFakeTouches())
        FakeTouches();
    else
        ProcessTouches();
}

void TouchInputModule::FakeTouches()
{
    MouseButtonFrame* left = GetMouseState(0)->SlotFor(PointerButton::Left)->get_frame();
    PointerData* pointer = left->pointerData;
    if (left->WasPressed())
        pointer->set_frameDelta(Vector2::get_zero());
    HandleTouchContact(pointer, left->WasPressed(), left->WasReleased());
    if (Input::GetMouseButton(0))
    {
        HandlePointerMove(pointer);
        HandlePointerDrag(pointer);
    }
}

void TouchInputModule::ProcessTouches()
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
}

void TouchInputModule::HandleTouchContact(PointerData* pointer, bool pressed, bool released)
{
    GameObject* hitObject = pointer->get_pointerCurrentRaycast().m_GameObject;
    if (pressed)
        PressPointer(pointer, hitObject, true);
    if (released)
        ReleasePointer(pointer, hitObject, true);
}

System::String* TouchInputModule::Describe()
{
    if (UsesFakeTouches())
    {
        PointerData* mouse = LastPointerData(MouseLeftKey);
        return System::String::Concat(System::String::New("Input: faked\n"),
                                      mouse != nullptr ? mouse->Describe() : System::String::New(""));
    }
    System::String* text = System::String::New("Input: touch\n");
    for (auto entry : *pointerTable)
        text = System::String::Concat(text, System::String::Format("Pointer {0}:\n{1}\n", entry.get_Key(),
                                                                   entry.get_Value()->Describe()));
    return text;
}

} // namespace TavroEngine::EventSystems
