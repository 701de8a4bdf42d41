/*
 * Runs a scrollbar by keeping one raw position and deriving the handle's anchors from it.
 * Dragging, paging while the track is held and navigation moves all end in SetPosition, which
 * clamps, redraws through RefreshVisuals and may raise the change event. Readers get the position
 * from get_position, which applies the steps, while the raw value stays stored. The handle's
 * parent serves as the track; RefreshReferences has to find it before drawing or dragging can do
 * anything. The tables at the top describe the class to the runtime's reflection.
 */
#include "managed/ui/controls/Scrollbar.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/math/Rect.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/EventData.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "managed/ui/utility/PropertySetter.h"

namespace TavroEngine::UI
{

namespace
{
using EventSystems::NavigationDirection;

const pravik::AttributeDecl kScrollbarSerialized[] = {PRAVIK_ATTRIBUTE(SerializeField)};
// Used for both fractions, the position and the handle size. The range is a matter for the
// inspector; code that sets these values is clamped separately, in SetPosition and set_handleSize.
const pravik::AttributeDecl kScrollbarFraction[] = {
    PRAVIK_ATTRIBUTE(InspectorRangeAttribute, 0.0f, 1.0f),
    PRAVIK_ATTRIBUTE(SerializeField),
};
// The upper limit applies to the inspector. set_stepCount takes the number as it comes, and a
// count of 1 or less makes the bar continuous.
const pravik::AttributeDecl kStepCountAttributes[] = {
    PRAVIK_ATTRIBUTE(InspectorRangeAttribute, 0.0f, 11.0f),
    PRAVIK_ATTRIBUTE(SerializeField),
};
const pravik::AttributeDecl kScrollbarEventAttributes[] = {
    PRAVIK_ATTRIBUTE(InspectorSpaceAttribute, 6.0f),
    PRAVIK_ATTRIBUTE(SerializeField),
};
const pravik::AttributeDecl kScrollbarAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Scrollbar"), 34),
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<RectTransform>()),
};
const pravik::ClassGetter kScrollbarInterfaces[] = {
    &pravik::ClassOf<EventSystems::IBeginDragReceiver>, &pravik::ClassOf<EventSystems::IDragReceiver>,
    &pravik::ClassOf<EventSystems::IInitializeDragReceiver>, &pravik::ClassOf<ICanvasRebuildable>};
// The fields with attributes are the saved settings. The plain ones below them are working state
// that is found again on enabling or built up during a press or drag.
pravik::FieldInfo kScrollbarFields[] = {
    PRAVIK_FIELD_ATTR(Scrollbar, m_HandleArea, pravik::kFieldPrivate, kScrollbarSerialized),
    PRAVIK_FIELD_ATTR(Scrollbar, m_Direction, pravik::kFieldPrivate, kScrollbarSerialized),
    PRAVIK_FIELD_ATTR(Scrollbar, m_StoredPosition, pravik::kFieldPrivate, kScrollbarFraction),
    PRAVIK_FIELD_ATTR(Scrollbar, m_HandleSize, pravik::kFieldPrivate, kScrollbarFraction),
    PRAVIK_FIELD_ATTR(Scrollbar, m_StepCount, pravik::kFieldPrivate, kStepCountAttributes),
    PRAVIK_FIELD_ATTR(Scrollbar, m_ValueChanged, pravik::kFieldPrivate, kScrollbarEventAttributes),
    PRAVIK_FIELD(Scrollbar, m_Container, pravik::kFieldPrivate),
    PRAVIK_FIELD(Scrollbar, m_DragOffset, pravik::kFieldPrivate),
    PRAVIK_FIELD(Scrollbar, m_Tracker, pravik::kFieldPrivate),
    PRAVIK_FIELD(Scrollbar, m_RepeatRoutine, pravik::kFieldPrivate),
    PRAVIK_FIELD(Scrollbar, m_HeldOnTrack, pravik::kFieldPrivate),
};
pravik::MethodInfo kScrollbarMethods[] = {
    PRAVIK_CTOR(Scrollbar, pravik::kMethodFamily),
    PRAVIK_METHOD(Scrollbar, get_handleArea, kUiAccessor),
    PRAVIK_METHOD(Scrollbar, set_handleArea, kUiAccessor),
    PRAVIK_METHOD(Scrollbar, get_scrollDirection, kUiAccessor),
    PRAVIK_METHOD(Scrollbar, set_scrollDirection, kUiAccessor),
    PRAVIK_METHOD(Scrollbar, get_position, kUiAccessor),
    PRAVIK_METHOD(Scrollbar, set_position, kUiAccessor),
    PRAVIK_METHOD(Scrollbar, get_handleSize, kUiAccessor),
    PRAVIK_METHOD(Scrollbar, set_handleSize, kUiAccessor),
    PRAVIK_METHOD(Scrollbar, get_stepCount, kUiAccessor),
    PRAVIK_METHOD(Scrollbar, set_stepCount, kUiAccessor),
    PRAVIK_METHOD(Scrollbar, get_moveStep, pravik::kMethodPrivate | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Scrollbar, get_valueChanged, kUiAccessor),
    PRAVIK_METHOD(Scrollbar, set_valueChanged, kUiAccessor),
    PRAVIK_METHOD(Scrollbar, SetPosition, pravik::kMethodPrivate),
    PRAVIK_METHOD(Scrollbar, SetDirectionAndFlip, kUiPublicMethod),
    PRAVIK_METHOD(Scrollbar, RefreshReferences, pravik::kMethodPrivate),
    PRAVIK_METHOD(Scrollbar, RefreshVisuals, pravik::kMethodPrivate),
    PRAVIK_METHOD(Scrollbar, OnPointerDown, kUiVirtualMethod),
    PRAVIK_METHOD(Scrollbar, OnPointerUp, kUiVirtualMethod),
    PRAVIK_METHOD(Scrollbar, OnBeginDrag, kUiVirtualMethod),
    PRAVIK_METHOD(Scrollbar, OnDrag, kUiVirtualMethod),
    PRAVIK_METHOD(Scrollbar, OnInitializeDrag, kUiVirtualMethod),
    PRAVIK_METHOD(Scrollbar, OnMove, kUiVirtualMethod),
    PRAVIK_METHOD(Scrollbar, FindNeighbourLeft, kUiVirtualMethod),
    PRAVIK_METHOD(Scrollbar, FindNeighbourRight, kUiVirtualMethod),
    PRAVIK_METHOD(Scrollbar, FindNeighbourUp, kUiVirtualMethod),
    PRAVIK_METHOD(Scrollbar, FindNeighbourDown, kUiVirtualMethod),
    PRAVIK_METHOD(Scrollbar, RebuildForStage, kUiVirtualMethod),
    PRAVIK_METHOD(Scrollbar, LayoutRebuildDone, kUiVirtualMethod),
    PRAVIK_METHOD(Scrollbar, GraphicRebuildDone, kUiVirtualMethod),
    PRAVIK_METHOD(Scrollbar, ElementTransform, kUiVirtualMethod),
    PRAVIK_METHOD(Scrollbar, IsElementDestroyed, kUiVirtualMethod),
    PRAVIK_METHOD(Scrollbar, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(Scrollbar, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(Scrollbar, OnRectTransformDimensionsChange, kUiHookMethod),
};

// The handle's anchors on both axes.
constexpr int32_t kScrollbarDrivenAnchors = 0xF00;
} // namespace

PRAVIK_DEFINE_CLASS(Scrollbar, {.image = kUiImage,
                                .nameSpace = "TavroEngine.UI",
                                .name = "Scrollbar",
                                .interfaces = kScrollbarInterfaces,
                                .fields = kScrollbarFields,
                                .methods = kScrollbarMethods,
                                .attributes = kScrollbarAttributes});

// The bar's own defaults are set first and the base constructor runs last. The event object has to
// exist, because SetPosition invokes it without a test.
void Scrollbar::Ctor()
{
    m_HandleSize = 0.2f;
    m_ValueChanged = pravik::New<ValueChangedEvent>();
    Selectable::Ctor();
}

void Scrollbar::set_handleArea(RectTransform* value)
{
    if (!PropertySetter::SetReferenceIfChanged(m_HandleArea, value))
        return;
    // The container is the parent of the handle, so it has to be looked up again before drawing.
    // With a null handle the container becomes null too, and RefreshVisuals then just drops its
    // claim on the old handle.
    RefreshReferences();
    RefreshVisuals();
}

void Scrollbar::set_scrollDirection(SliderDirection value)
{
    if (PropertySetter::SetValueIfChanged(m_Direction, value))
        RefreshVisuals();
}

// With n steps there are n - 1 gaps between 0 and 1. For 5 steps a stored 0.3 becomes Round(1.2) /
// 4 = 0.25, and a stored 0.125 lands on the half 0.5, which rounds to 0. A count of 1 or less
// skips this, which also keeps the division away from zero.
float Scrollbar::get_position()
{
    if (m_StepCount > 1)
    {
        const float steps = static_cast<float>(m_StepCount - 1);
        return Mathf::Round(m_StoredPosition * steps) / steps;
    }
    return m_StoredPosition;
}

void Scrollbar::set_handleSize(float value)
{
    if (PropertySetter::SetValueIfChanged(m_HandleSize, Mathf::Clamp01(value)))
        RefreshVisuals();
}

void Scrollbar::set_stepCount(int32_t value)
{
    if (!PropertySetter::SetValueIfChanged(m_StepCount, value))
        return;
    // The raw value goes in unchanged, but it is compared with its newly stepped form: 0.3 with a
    // new count of 5 reads as 0.25, so listeners are told. The stored 0.3 survives, and going back
    // to continuous brings it back.
    SetPosition(m_StoredPosition, true);
    // Needed as well, because SetPosition returns before drawing when the stepped value equals the
    // raw one.
    RefreshVisuals();
}

// One navigation move covers one gap between steps, 0.25 for 5 steps, or a tenth of the range when
// the bar is continuous.
float Scrollbar::get_moveStep()
{
    return m_StepCount > 1 ? 1.0f / static_cast<float>(m_StepCount - 1) : 0.1f;
}

// The raw value before is compared with the stepped value after, so a move
// inside one step may still report (and a report names the stepped value).
void Scrollbar::SetPosition(float input, bool notify)
{
    const float previous = m_StoredPosition;
    m_StoredPosition = Mathf::Clamp01(input);
    if (previous == get_position())
        return;
    RefreshVisuals();
    if (notify)
        m_ValueChanged->Invoke(get_position());
}

void Scrollbar::SetDirectionAndFlip(SliderDirection direction, bool flipLayouts)
{
    // Read before the setter overwrites it, since the flip needs both the old and the new
    // direction.
    const SliderDirection old = m_Direction;
    set_scrollDirection(direction);
    if (flipLayouts)
        FlipLayoutForDirection(pravik::As<RectTransform>(get_transform()), old, direction);
}

// The result is cached, and the code here refreshes it when the handle is set and when the bar is
// enabled. The container ends up null without a handle, without a parent, or when the parent has
// no RectTransform; the drawing and dragging code tests for that.
void Scrollbar::RefreshReferences()
{
    Transform* parent = IsLive(m_HandleArea) ? m_HandleArea->get_parent() : nullptr;
    m_Container = parent != nullptr ? parent->GetComponent<RectTransform>() : nullptr;
}

// Places the handle purely by anchors, so it keeps its share of the track when the track is
// resized. The tracker is cleared first, so that a bar without a container holds no claim on a
// handle, and the claim is made afresh on each pass.
void Scrollbar::RefreshVisuals()
{
    m_Tracker.Clear();
    if (!IsLive(m_Container))
        return;
    m_Tracker.Add(this, m_HandleArea, kScrollbarDrivenAnchors);
    Vector2 min = Vector2::get_zero();
    Vector2 max = Vector2::get_one();
    const int32_t axis = AxisOf(m_Direction);
    // The handle can travel over just the part of the track it does not cover. At position 0.25
    // and size 0.2 the movement is 0.25 * 0.8 = 0.2, giving anchors 0.2 to 0.4, or 0.6 to 0.8 when
    // reversed. Across the axis the anchors stay at 0 and 1.
    const float movement = get_position() * (1.0f - m_HandleSize);
    if (IsReversed(m_Direction))
    {
        min.set_Item(axis, 1.0f - movement - m_HandleSize);
        max.set_Item(axis, 1.0f - movement);
    }
    else
    {
        min.set_Item(axis, movement);
        max.set_Item(axis, movement + m_HandleSize);
    }
    m_HandleArea->set_anchorMin(min);
    m_HandleArea->set_anchorMax(max);
}

bool Scrollbar::AcceptsDrag(PointerData* eventData)
{
    return IsActiveAndEnabled() && CanInteract() &&
           eventData->get_pointerButton() == EventSystems::PointerButton::Left;
}

void Scrollbar::OnBeginDrag(PointerData* eventData)
{
    // Cleared before any test, so that a press which turns into a drag stops paging even if the
    // drag itself is then refused.
    m_HeldOnTrack = false;
    if (!AcceptsDrag(eventData) || !IsLive(m_Container))
        return;
    // The offset keeps the handle from jumping when it is grabbed off centre. When the drag starts
    // beside the handle it stays zero, and the handle's centre goes to the pointer.
    m_DragOffset = Vector2::get_zero();
    Vector2 local;
    if (RectTransformUtility::RectangleContainsScreenPoint(m_HandleArea, eventData->get_pointerPosition(),
                                                           eventData->EnterCamera()) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(
            m_HandleArea, eventData->get_pointerPosition(), eventData->PressCamera(), local))
        m_DragOffset = local - m_HandleArea->get_rect().get_center();
}

void Scrollbar::OnDrag(PointerData* eventData)
{
    if (AcceptsDrag(eventData) && IsLive(m_Container))
        DragTo(eventData);
}

void Scrollbar::DragTo(PointerData* eventData)
{
    if (eventData->get_pointerButton() != EventSystems::PointerButton::Left || !IsLive(m_Container))
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            m_Container, eventData->get_pointerPosition(), eventData->PressCamera(), local))
        return;
    const Rect container = m_Container->get_rect();
    // Taking sizeDelta off the rect's size leaves the span of the anchors, which is the part that
    // stands for m_HandleSize; extra size added around the anchors must not shift the result.
    const Vector2 handleSize = m_HandleArea->get_rect().get_size() - m_HandleArea->get_sizeDelta();
    // The near end of the handle, measured from the container's lower corner. On a track 100 long
    // with size 0.2 and a centred grab at 70, this is 70 - 10 = 60. The free length is 80, so the
    // position is 0.75, or 0.25 in a reversed direction.
    const Vector2 corner = (local - m_DragOffset) - container.get_position() - handleSize * 0.5f;
    const int32_t axis = AxisOf(m_Direction);
    const float length = container.get_size().get_Item(axis) * (1.0f - m_HandleSize);
    // A handle as long as its track has nowhere to go, and the divisions below would be by zero. A
    // position beyond either end needs no test here, because SetPosition clamps it.
    if (length <= 0.0f)
        return;
    switch (m_Direction)
    {
    case SliderDirection::TowardsRight:
        SetPosition(corner.x / length, true);
        break;
    case SliderDirection::TowardsLeft:
        SetPosition(1.0f - corner.x / length, true);
        break;
    case SliderDirection::TowardsTop:
        SetPosition(corner.y / length, true);
        break;
    case SliderDirection::TowardsBottom:
        SetPosition(1.0f - corner.y / length, true);
        break;
    }
}

void Scrollbar::OnInitializeDrag(PointerData* eventData)
{
    eventData->set_applyDragThreshold(false);
}

void Scrollbar::OnPointerDown(PointerData* eventData)
{
    if (!AcceptsDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Set before the coroutine starts, because its loop tests the flag first and would otherwise
    // end at once. The press may also lie on the handle; the loop itself checks for that.
    m_HeldOnTrack = true;
    m_RepeatRoutine = PageWhileHeld(eventData);
    StartCoroutine(m_RepeatRoutine);
}

void Scrollbar::OnPointerUp(PointerData* eventData)
{
    Selectable::OnPointerUp(eventData);
    // Clears just the flag. The coroutine sees this when it next resumes and then ends by itself.
    m_HeldOnTrack = false;
}

// The pointer position is read anew in each pass, so paging follows a pointer that moves while
// held and pauses once the handle has arrived under it.
pravik::Routine Scrollbar::PageWhileHeld(PointerData* eventData)
{
    while (m_HeldOnTrack)
    {
        Vector2 local;
        if (!RectTransformUtility::RectangleContainsScreenPoint(
                m_HandleArea, eventData->get_pointerPosition(), eventData->EnterCamera()) &&
            RectTransformUtility::ScreenPointToLocalPointInRectangle(
                m_HandleArea, eventData->get_pointerPosition(), eventData->PressCamera(), local))
        {
            // The point is in the handle's own space, so its sign tells the side. Pages are one
            // handle size long: from 0.5 with size 0.2 the bar goes to 0.3 or 0.7. In a reversed
            // direction the lower side is the higher position, hence the negation.
            const bool below = local.get_Item(AxisOf(m_Direction)) < 0.0f;
            const bool back = IsReversed(m_Direction) ? !below : below;
            SetPosition(back ? get_position() - m_HandleSize : get_position() + m_HandleSize, true);
        }
        co_yield pravik::New<WaitForEndOfFrame>();
    }
    m_RepeatRoutine = nullptr;
}

void Scrollbar::OnMove(MoveData* eventData)
{
    const int32_t sense =
        IsActiveAndEnabled() && CanInteract() ? MoveSense(*this, m_Direction, eventData->get_direction()) : 0;
    // Zero means the move is not one for the bar, or the bar takes no input; it then counts as
    // ordinary navigation to a neighbour.
    if (sense == 0)
    {
        Selectable::OnMove(eventData);
        return;
    }
    const float step = get_moveStep();
    // Starts from the stepped position, not the raw one, so that each move lands on a step: with 5
    // steps and a raw 0.3, a forward move goes from 0.25 to 0.5.
    SetPosition(get_position() + (sense > 0 ? step : -step), true);
}

// A horizontal bar uses left and right to change its position, so automatic navigation offers no
// neighbour on that axis. Other navigation modes go to the base class, so an explicit neighbour is
// still found. The three methods below follow the same rule, with axis 1 for up and down.
Selectable* Scrollbar::FindNeighbourLeft()
{
    if (m_Navigation.m_NavigationMode == NavigationMode::Automatic && AxisOf(m_Direction) == 0)
        return nullptr;
    return Selectable::FindNeighbourLeft();
}

Selectable* Scrollbar::FindNeighbourRight()
{
    if (m_Navigation.m_NavigationMode == NavigationMode::Automatic && AxisOf(m_Direction) == 0)
        return nullptr;
    return Selectable::FindNeighbourRight();
}

Selectable* Scrollbar::FindNeighbourUp()
{
    if (m_Navigation.m_NavigationMode == NavigationMode::Automatic && AxisOf(m_Direction) == 1)
        return nullptr;
    return Selectable::FindNeighbourUp();
}

Selectable* Scrollbar::FindNeighbourDown()
{
    if (m_Navigation.m_NavigationMode == NavigationMode::Automatic && AxisOf(m_Direction) == 1)
        return nullptr;
    return Selectable::FindNeighbourDown();
}

Transform* Scrollbar::ElementTransform()
{
    return get_transform();
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    // The container has to be known before anything can be drawn. SetPosition then brings a loaded
    // value into 0 to 1 without telling listeners, and RefreshVisuals follows because SetPosition
    // skips drawing when nothing changed.
    RefreshReferences();
    SetPosition(m_StoredPosition, false);
    RefreshVisuals();
}

void Scrollbar::OnDisable()
{
    // Gives the handle's anchors back while the bar is off; the next RefreshVisuals claims them
    // again.
    m_Tracker.Clear();
    Selectable::OnDisable();
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    // A disabled bar has released its claim in OnDisable, and drawing now would take it back.
    if (IsActiveAndEnabled())
        RefreshVisuals();
}

} // namespace TavroEngine::UI
