/*
 * Keeps one PointerData per key in pointerTable and turns each frame's input into hover, press,
 * drag and release events. TouchPointerData or GetMouseState must first refresh a pointer's
 * position, delta and current hit, because the press, move and drag methods read those fields.
 * PressPointer picks the press and drag targets, HandlePointerDrag may take the press away from
 * its target, and ReleasePointer settles click or drop and clears both targets. This progress
 * lives in the PointerData, so an entry has to stay in the table from press to release. Both
 * refresh methods share raycastScratch and leave it empty.
 */
#include "managed/ui/eventsystem/PointerInputModuleBase.h"

#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/imgui/Input.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/EventDispatch.h"
#include "managed/ui/eventsystem/EventSystem.h"

namespace TavroEngine::EventSystems
{

namespace
{
// The numbers repeat the values of ButtonFrameState in the header. Change both together, or
// reflection will give a state the wrong name.
const pravik::EnumValue kButtonFrameStateNames[] = {
    {"Pressed", 0}, {"Released", 1}, {"PressedAndReleased", 2}, {"Unchanged", 3}};
pravik::FieldInfo kMouseButtonFrameFields[] = {
    PRAVIK_FIELD(MouseButtonFrame, frameState, pravik::kFieldPublic),
    PRAVIK_FIELD(MouseButtonFrame, pointerData, pravik::kFieldPublic),
};
pravik::MethodInfo kMouseButtonFrameMethods[] = {
    PRAVIK_CTOR(MouseButtonFrame, kUiPublicMethod),
    PRAVIK_METHOD(MouseButtonFrame, WasPressed, kUiPublicMethod),
    PRAVIK_METHOD(MouseButtonFrame, WasReleased, kUiPublicMethod),
};
pravik::FieldInfo kMouseButtonSlotFields[] = {
    PRAVIK_FIELD(MouseButtonSlot, button, pravik::kFieldPrivate),
    PRAVIK_FIELD(MouseButtonSlot, frame, pravik::kFieldPrivate),
};
pravik::MethodInfo kMouseButtonSlotMethods[] = {
    PRAVIK_CTOR(MouseButtonSlot, kUiPublicMethod),
    PRAVIK_METHOD(MouseButtonSlot, get_button, kUiAccessor),
    PRAVIK_METHOD(MouseButtonSlot, set_button, kUiAccessor),
    PRAVIK_METHOD(MouseButtonSlot, get_frame, kUiAccessor),
    PRAVIK_METHOD(MouseButtonSlot, set_frame, kUiAccessor),
};
pravik::FieldInfo kMouseStateSetFields[] = {
    PRAVIK_FIELD(MouseStateSet, slots, pravik::kFieldPrivate),
};
pravik::MethodInfo kMouseStateSetMethods[] = {
    PRAVIK_CTOR(MouseStateSet, kUiPublicMethod),
    PRAVIK_METHOD(MouseStateSet, SlotFor, kUiPublicMethod),
    PRAVIK_METHOD(MouseStateSet, SetFrame, kUiPublicMethod),
    PRAVIK_METHOD(MouseStateSet, AnyPressed, kUiPublicMethod),
    PRAVIK_METHOD(MouseStateSet, AnyReleased, kUiPublicMethod),
};
// Both fields hold running state that Ctor builds anew, so they are marked as not serialized.
pravik::FieldInfo kPointerModuleFields[] = {
    PRAVIK_FIELD(PointerInputModuleBase, pointerTable, pravik::kFieldFamily | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(PointerInputModuleBase, mouseButtons, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
};
// Reflection reports the methods that use this as family (protected), although the C++ class
// declares them public.
constexpr uint16_t kPointerModuleFamily = pravik::kMethodFamily;
// GetMouseState has two overloads under one name, so each entry casts to the exact member pointer
// type; without the cast, taking the address would be ambiguous.
pravik::MethodInfo kPointerModuleMethods[] = {
    PRAVIK_CTOR(PointerInputModuleBase, pravik::kMethodFamily),
    PRAVIK_METHOD_AS(
        "GetMouseState",
        static_cast<MouseStateSet* (PointerInputModuleBase::*)()>(&PointerInputModuleBase::GetMouseState),
        kPointerModuleFamily | pravik::kMethodVirtual),
    PRAVIK_METHOD_AS("GetMouseState",
                     static_cast<MouseStateSet* (PointerInputModuleBase::*)(int32_t)>(
                         &PointerInputModuleBase::GetMouseState),
                     kPointerModuleFamily | pravik::kMethodVirtual),
    PRAVIK_METHOD(PointerInputModuleBase, HandlePointerMove, kPointerModuleFamily | pravik::kMethodVirtual),
    PRAVIK_METHOD(PointerInputModuleBase, HandlePointerDrag, kPointerModuleFamily | pravik::kMethodVirtual),
    PRAVIK_METHOD(PointerInputModuleBase, IsPointerOverObject, kUiVirtualMethod),
    PRAVIK_METHOD(PointerInputModuleBase, Describe, kUiVirtualMethod),
    PRAVIK_METHOD(PointerInputModuleBase, DropPointerData, kPointerModuleFamily),
    PRAVIK_METHOD(PointerInputModuleBase, CopyPointerState, kPointerModuleFamily | pravik::kMethodStatic),
    PRAVIK_METHOD(PointerInputModuleBase, FrameStateForMouseButton,
                  kPointerModuleFamily | pravik::kMethodStatic),
    PRAVIK_METHOD(PointerInputModuleBase, LastPointerData, kPointerModuleFamily),
    PRAVIK_METHOD(PointerInputModuleBase, ShouldBeginDrag, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(PointerInputModuleBase, ClearSelection, kPointerModuleFamily),
    PRAVIK_METHOD(PointerInputModuleBase, DropSelectionIfChanged, kPointerModuleFamily),
};
} // namespace

PRAVIK_DEFINE_ENUM(ButtonFrameState, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.EventSystems",
                                      .name = "ButtonFrameState",
                                      .enumBase = &pravik::ClassOf<int32_t>,
                                      .enumValues = kButtonFrameStateNames});
PRAVIK_DEFINE_CLASS(MouseButtonFrame, {.image = kUiImage,
                                       .nameSpace = "TavroEngine.EventSystems",
                                       .name = "MouseButtonFrame",
                                       .fields = kMouseButtonFrameFields,
                                       .methods = kMouseButtonFrameMethods});
PRAVIK_DEFINE_CLASS(MouseButtonSlot, {.image = kUiImage,
                                      .nameSpace = "TavroEngine.EventSystems",
                                      .name = "MouseButtonSlot",
                                      .fields = kMouseButtonSlotFields,
                                      .methods = kMouseButtonSlotMethods});
PRAVIK_DEFINE_CLASS(MouseStateSet, {.image = kUiImage,
                                    .nameSpace = "TavroEngine.EventSystems",
                                    .name = "MouseStateSet",
                                    .fields = kMouseStateSetFields,
                                    .methods = kMouseStateSetMethods});
// The abstract flag goes with the family constructor in the method table: to reflection this class
// is only a base for concrete modules.
PRAVIK_DEFINE_CLASS(PointerInputModuleBase, {.image = kUiImage,
                                             .nameSpace = "TavroEngine.EventSystems",
                                             .name = "PointerInputModuleBase",
                                             .flags = pravik::kTypePublic | pravik::kTypeAbstract,
                                             .fields = kPointerModuleFields,
                                             .methods = kPointerModuleMethods});

void MouseStateSet::Ctor()
{
    pravik::Object::Ctor();
    slots = pravik::New<System::Collections::Generic::List<MouseButtonSlot*>>();
}

// Searches the slots in order and appends one when the button is new, so it never returns null and
// a button never gets a second slot.
MouseButtonSlot* MouseStateSet::SlotFor(PointerButton button)
{
    for (int32_t i = 0; i < slots->get_Count(); ++i)
        if (slots->get_Item(i)->get_button() == button)
            return slots->get_Item(i);
    auto* slot = pravik::New<MouseButtonSlot>();
    slot->set_button(button);
    // The frame is attached before the slot joins the list. AnyPressed and AnyReleased rely on
    // this, since they use the frame of each slot without a null check.
    slot->set_frame(pravik::New<MouseButtonFrame>());
    slots->Add(slot);
    return slot;
}

// Overwrites the button's existing frame object, so anyone still holding that frame sees the new
// state rather than the one of the earlier frame.
void MouseStateSet::SetFrame(PointerButton button, ButtonFrameState state, PointerData* data)
{
    MouseButtonFrame* frame = SlotFor(button)->get_frame();
    frame->frameState = state;
    frame->pointerData = data;
}

// A button that went down and up within one frame counts here and in AnyReleased as well, so both
// can be true at once.
bool MouseStateSet::AnyPressed()
{
    for (int32_t i = 0; i < slots->get_Count(); ++i)
        if (slots->get_Item(i)->get_frame()->WasPressed())
            return true;
    return false;
}

bool MouseStateSet::AnyReleased()
{
    for (int32_t i = 0; i < slots->get_Count(); ++i)
        if (slots->get_Item(i)->get_frame()->WasReleased())
            return true;
    return false;
}

void PointerInputModuleBase::Ctor()
{
    InputModuleBase::Ctor();
    pointerTable = pravik::New<PointerTable>();
    mouseButtons = pravik::New<MouseStateSet>();
}

// False covers two cases, an entry that was already there and a missing one that was not to be
// created. Callers tell them apart by *data, which is null only in the second.
bool PointerInputModuleBase::LookupPointerData(int32_t key, PointerData** data, bool create)
{
    *data = nullptr;
    if (pointerTable->TryGetValue(key, data) || !create)
        return false;
    *data = pravik::New<PointerData>(ownerSystem);
    (*data)->set_pointerKey(key);
    pointerTable->Add(key, *data);
    return true;
}

// Removes by the key stored in the data, not by the pointer itself. The next lookup of that key
// starts from a fresh PointerData, without the earlier press target, click count or position.
void PointerInputModuleBase::DropPointerData(PointerData* data)
{
    pointerTable->Remove(data->get_pointerKey());
}

// Refreshes the finger's entry and reports whether it went down or up this frame. A finger without
// an entry counts as pressed whatever its phase, so one that is still down after ClearSelection is
// reported as a new press.
PointerData* PointerInputModuleBase::TouchPointerData(Touch touch, bool* pressed, bool* released)
{
    PointerData* data;
    const bool created = LookupPointerData(touch.get_fingerId(), &data, true);
    data->ClearUsed();
    *pressed = created || touch.get_phase() == TouchPhase::Began;
    *released = touch.get_phase() == TouchPhase::Cancelled || touch.get_phase() == TouchPhase::Ended;
    if (created)
        data->set_pointerPosition(touch.get_position());
    // The delta must be taken before the stored position is replaced. A press always gets zero, so
    // a finger identifier that is used again does not appear to jump from where it was last
    // lifted.
    data->set_frameDelta(*pressed ? Vector2::get_zero() : touch.get_position() - data->get_pointerPosition());
    data->set_pointerPosition(touch.get_position());
    data->set_pointerButton(PointerButton::Left);
    // CollectHits receives the pointer itself, so its new position has to be set by now.
    ownerSystem->CollectHits(data, raycastScratch);
    data->set_pointerCurrentRaycast(FirstValidHit(raycastScratch));
    raycastScratch->Clear();
    return data;
}

// Copies only what the buttons of one mouse have in common. Press, drag and click fields stay as
// they are, so each button can follow its own press.
void PointerInputModuleBase::CopyPointerState(PointerData* from, PointerData* to)
{
    to->set_pointerPosition(from->get_pointerPosition());
    to->set_frameDelta(from->get_frameDelta());
    to->set_scrollAmount(from->get_scrollAmount());
    to->set_pointerCurrentRaycast(from->get_pointerCurrentRaycast());
    to->set_enterTarget(from->get_enterTarget());
}

ButtonFrameState PointerInputModuleBase::FrameStateForMouseButton(int32_t button)
{
    const bool down = Input::GetMouseButtonDown(button);
    const bool up = Input::GetMouseButtonUp(button);
    // The double case has to be tested first; otherwise a quick click within one frame would be
    // reported as Pressed alone and its release would be lost.
    if (down && up)
        return ButtonFrameState::PressedAndReleased;
    if (down)
        return ButtonFrameState::Pressed;
    if (up)
        return ButtonFrameState::Released;
    return ButtonFrameState::Unchanged;
}

// Only the left pointer is measured and raycast; right and middle take over its results. The
// returned set is the same object every frame, so its contents last only until the next call.
MouseStateSet* PointerInputModuleBase::GetMouseState(int32_t /*pointerKey*/)
{
    PointerData* left;
    const bool created = LookupPointerData(MouseLeftKey, &left, true);
    left->ClearUsed();
    const Vector2 mouse = Input::get_mousePosition();
    // A new entry is seeded with the current position, which makes its first delta zero.
    if (created)
        left->set_pointerPosition(mouse);
    // Taken before the position is replaced: from (100, 50) to (103, 54) the delta is (3, 4).
    left->set_frameDelta(mouse - left->get_pointerPosition());
    left->set_pointerPosition(mouse);
    left->set_scrollAmount(Input::get_mouseScrollDelta());
    left->set_pointerButton(PointerButton::Left);
    ownerSystem->CollectHits(left, raycastScratch);
    left->set_pointerCurrentRaycast(FirstValidHit(raycastScratch));
    raycastScratch->Clear();

    // The return value is not needed here, because the copy overwrites the position and delta even
    // of a new entry. The copy must follow the left pointer's raycast, or it would carry the hit
    // of the frame before.
    PointerData* right;
    LookupPointerData(MouseRightKey, &right, true);
    CopyPointerState(left, right);
    right->set_pointerButton(PointerButton::Right);
    PointerData* middle;
    LookupPointerData(MouseMiddleKey, &middle, true);
    CopyPointerState(left, middle);
    middle->set_pointerButton(PointerButton::Middle);

    mouseButtons->SetFrame(PointerButton::Left, FrameStateForMouseButton(0), left);
    mouseButtons->SetFrame(PointerButton::Right, FrameStateForMouseButton(1), right);
    mouseButtons->SetFrame(PointerButton::Middle, FrameStateForMouseButton(2), middle);
    return mouseButtons;
}

// A lookup that never creates, so asking about an unknown key leaves the table unchanged.
PointerData* PointerInputModuleBase::LastPointerData(int32_t key)
{
    PointerData* data;
    LookupPointerData(key, &data, false);
    return data;
}

bool PointerInputModuleBase::ShouldBeginDrag(Vector2 pressPosition, Vector2 currentPosition, float threshold,
                                             bool applyThreshold)
{
    if (!applyThreshold)
        return true;
    // Compares squares, which saves a square root. With a threshold of 10, a move of (6, 8) gives
    // 100 and starts the drag, while (6, 7) gives 85 and does not.
    return (pressPosition - currentPosition).get_sqrMagnitude() >= threshold * threshold;
}

// With no hit the object is null, and passing it on ends the hover.
void PointerInputModuleBase::HandlePointerMove(PointerData* pointer)
{
    UpdateHoverTarget(pointer, pointer->get_pointerCurrentRaycast().m_GameObject);
}

// Sends the drag events of one frame. The frame that crosses the threshold sends begin-drag and
// then the first drag; a pointer that did not move sends nothing, even in the middle of a drag.
void PointerInputModuleBase::HandlePointerDrag(PointerData* pointer)
{
    if (!pointer->IsMoving())
        return;
    GameObject* dragTarget = pointer->get_dragTarget();
    if (Object::op_Implicit(dragTarget) && !pointer->get_isDragging() &&
        ShouldBeginDrag(pointer->get_pressPosition(), pointer->get_pointerPosition(),
                        float(ownerSystem->get_dragThresholdPixels()), pointer->get_applyDragThreshold()))
    {
        // The handler runs while isDragging is still false; the flag is set only afterwards.
        EventDispatch::Execute(dragTarget, pointer, EventDispatch::get_beginDragHandler());
        pointer->set_isDragging(true);
    }
    if (pointer->get_isDragging() && Object::op_Implicit(dragTarget))
    {
        // When another object takes over the drag, the pressed one gets its pointer-up now and
        // loses its click. If the press target is also the drag target, it keeps the press and can
        // still be clicked at release.
        if (!Object::op_Equality(pointer->get_pressTarget(), dragTarget))
        {
            EventDispatch::Execute(pointer->get_pressTarget(), pointer,
                                   EventDispatch::get_pointerUpHandler());
            pointer->set_clickEligible(false);
            pointer->set_pressTarget(nullptr);
            pointer->set_rawPressTarget(nullptr);
        }
        EventDispatch::Execute(dragTarget, pointer, EventDispatch::get_dragHandler());
    }
}

// Answers from the stored enterTarget without a new raycast, so the result is as recent as the
// last hover update. An unknown key gives false.
bool PointerInputModuleBase::IsPointerOverObject(int32_t pointerKey)
{
    PointerData* data = LastPointerData(pointerKey);
    return data != nullptr && Object::op_Implicit(data->get_enterTarget());
}

void PointerInputModuleBase::ClearSelection()
{
    UIEventData* eventData = GetUIEventData();
    // Hover must end before the table is cleared, since the entries are the only way from here to
    // the hovered objects.
    for (auto entry : *pointerTable)
        UpdateHoverTarget(entry.get_Value(), nullptr);
    pointerTable->Clear();
    ownerSystem->SetSelection(nullptr, eventData);
}

// Only ever clears the selection; selecting the new object is left to others. Nothing happens when
// the target's select receiver is already the current selection.
void PointerInputModuleBase::DropSelectionIfChanged(GameObject* target, UIEventData* eventData)
{
    GameObject* selectable = EventDispatch::FindReceiverObject<ISelectReceiver>(target);
    if (!Object::op_Equality(selectable, ownerSystem->get_currentSelection()))
        ownerSystem->SetSelection(nullptr, eventData);
}

// Starts a press from the position and hit already stored in the pointer. Drag and click state
// left by an earlier press is reset before any handler runs.
void PointerInputModuleBase::PressPointer(PointerData* pointer, GameObject* hitObject, bool hover)
{
    pointer->set_clickEligible(true);
    pointer->set_frameDelta(Vector2::get_zero());
    pointer->set_isDragging(false);
    pointer->set_applyDragThreshold(true);
    pointer->set_pressPosition(pointer->get_pointerPosition());
    pointer->set_pointerPressRaycast(pointer->get_pointerCurrentRaycast());
    // Done before pointer-down is sent, so that an object selecting itself in that handler is not
    // deselected again.
    DropSelectionIfChanged(hitObject, pointer);
    if (hover && !Object::op_Equality(pointer->get_enterTarget(), hitObject))
    {
        UpdateHoverTarget(pointer, hitObject);
        pointer->set_enterTarget(hitObject);
    }
    GameObject* target =
        EventDispatch::ExecuteUpward(hitObject, pointer, EventDispatch::get_pointerDownHandler());
    // If nothing took the pointer-down, the click receiver becomes the press target. An object
    // that handles only clicks can then still match in ReleasePointer.
    if (target == nullptr)
        target = EventDispatch::FindReceiverObject<IPointerClickReceiver>(hitObject);
    const float now = Time::get_unscaledTime();
    // Must come before set_pressTarget, which replaces previousPressTarget. Time is measured from
    // press to press: on one target, presses at 1.0, 1.2 and 1.6 seconds count 1, 2 and 1, as the
    // last gap is not below 0.3.
    if (Object::op_Equality(target, pointer->get_previousPressTarget()))
    {
        const float sinceLast = now - pointer->get_lastClickTime();
        pointer->set_consecutiveClicks(sinceLast < kMultiClickSeconds ? pointer->get_consecutiveClicks() + 1
                                                                      : 1);
        pointer->set_lastClickTime(now);
    }
    else
    {
        pointer->set_consecutiveClicks(1);
    }
    pointer->set_pressTarget(target);
    pointer->set_rawPressTarget(hitObject);
    pointer->set_lastClickTime(now);
    // The drag receiver is told at the press, before any movement; begin-drag follows only if
    // HandlePointerDrag finds the threshold crossed.
    pointer->set_dragTarget(EventDispatch::FindReceiverObject<IDragReceiver>(hitObject));
    if (Object::op_Implicit(pointer->get_dragTarget()))
        EventDispatch::Execute(pointer->get_dragTarget(), pointer,
                               EventDispatch::get_initializeDragHandler());
}

// Ends a press in a fixed order: pointer-up, then click or drop, then end-drag. A click wins over
// a drop, so a drag that ends on its own press target while still eligible sends a click.
void PointerInputModuleBase::ReleasePointer(PointerData* pointer, GameObject* hitObject, bool leave)
{
    EventDispatch::Execute(pointer->get_pressTarget(), pointer, EventDispatch::get_pointerUpHandler());
    GameObject* clickTarget = EventDispatch::FindReceiverObject<IPointerClickReceiver>(hitObject);
    // Read once before the click and drop handlers run, so the drop and end-drag decisions agree
    // even if a handler changes the pointer.
    const bool dragging = Object::op_Implicit(pointer->get_dragTarget()) && pointer->get_isDragging();
    if (Object::op_Equality(pointer->get_pressTarget(), clickTarget) && pointer->get_clickEligible())
        EventDispatch::Execute(pointer->get_pressTarget(), pointer, EventDispatch::get_pointerClickHandler());
    else if (dragging)
        EventDispatch::ExecuteUpward(hitObject, pointer, EventDispatch::get_dropHandler());
    pointer->set_clickEligible(false);
    // Clearing the target moves it to previousPressTarget, which the next PressPointer compares to
    // continue a click series.
    pointer->set_pressTarget(nullptr);
    pointer->set_rawPressTarget(nullptr);
    // The drag target and isDragging are reset only after this event, so the end-drag handler
    // still finds them set.
    if (dragging)
        EventDispatch::Execute(pointer->get_dragTarget(), pointer, EventDispatch::get_endDragHandler());
    pointer->set_isDragging(false);
    pointer->set_dragTarget(nullptr);
    if (leave)
    {
        EventDispatch::ExecuteUpward(pointer->get_enterTarget(), pointer,
                                     EventDispatch::get_pointerExitHandler());
        pointer->set_enterTarget(nullptr);
    }
}

// Names the class the object really has, so a concrete module shows its own name, then adds a
// block for each entry that is not null.
System::String* PointerInputModuleBase::Describe()
{
    System::String* text =
        System::String::Format("Input module: {0}\n", System::String::New(GetClass()->decl.name));
    for (auto entry : *pointerTable)
    {
        if (entry.get_Value() == nullptr)
            continue;
        text = System::String::Concat(text, System::String::Format("Pointer {0}:\n{1}\n", entry.get_Key(),
                                                                   entry.get_Value()->Describe()));
    }
    return text;
}

} // namespace TavroEngine::EventSystems
