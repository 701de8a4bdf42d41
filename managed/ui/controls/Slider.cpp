/*
 * Turns pointer drags, track presses and navigation moves into a number within a range, and shows
 * that number through the anchors of two child rectangles. The input handlers end in SetValue,
 * which constrains the number, stores it, redraws and then tells listeners. RefreshReferences
 * caches the parents of the fill and the handle as containers; RefreshVisuals and DragTo work from
 * those, so it has to run first whenever either rectangle is replaced. The tables at the top
 * describe the same members to the runtime's metadata.
 */
#include "managed/ui/controls/Slider.h"

#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/math/Rect.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/eventsystem/EventData.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "managed/ui/graphics/UIImage.h"
#include "managed/ui/utility/PropertySetter.h"

namespace TavroEngine::UI
{

namespace
{
using EventSystems::NavigationDirection;

// The numbers have to match the SliderDirection enumerators in the header, since these pairs are
// what the metadata reports for them.
const pravik::EnumValue kDirectionNames[] = {
    {"TowardsRight", 0}, {"TowardsLeft", 1}, {"TowardsTop", 2}, {"TowardsBottom", 3}};
const pravik::AttributeDecl kSliderSerialized[] = {PRAVIK_ATTRIBUTE(SerializeField)};
const pravik::AttributeDecl kSliderSpacedSerialized[] = {
    PRAVIK_ATTRIBUTE(InspectorSpaceAttribute),
    PRAVIK_ATTRIBUTE(SerializeField),
};
// The component needs a RectTransform on its object because SetDirectionAndFlip treats the
// object's own transform as one.
const pravik::AttributeDecl kSliderAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Slider"), 33),
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<RectTransform>()),
};
const pravik::ClassGetter kSliderInterfaces[] = {&pravik::ClassOf<EventSystems::IDragReceiver>,
                                                 &pravik::ClassOf<EventSystems::IInitializeDragReceiver>,
                                                 &pravik::ClassOf<ICanvasRebuildable>};
// Entries marked SerializeField are the settings; the others are working state, looked up again by
// RefreshReferences or filled in during a press or a redraw.
pravik::FieldInfo kSliderFields[] = {
    PRAVIK_FIELD_ATTR(Slider, m_FillArea, pravik::kFieldPrivate, kSliderSerialized),
    PRAVIK_FIELD_ATTR(Slider, m_HandleArea, pravik::kFieldPrivate, kSliderSerialized),
    PRAVIK_FIELD_ATTR(Slider, m_Direction, pravik::kFieldPrivate, kSliderSpacedSerialized),
    PRAVIK_FIELD_ATTR(Slider, m_Minimum, pravik::kFieldPrivate, kSliderSerialized),
    PRAVIK_FIELD_ATTR(Slider, m_Maximum, pravik::kFieldPrivate, kSliderSerialized),
    PRAVIK_FIELD_ATTR(Slider, m_WholeNumbersOnly, pravik::kFieldPrivate, kSliderSerialized),
    PRAVIK_FIELD_ATTR(Slider, m_StoredValue, pravik::kFieldPrivate, kSliderSerialized),
    PRAVIK_FIELD_ATTR(Slider, m_ValueChanged, pravik::kFieldPrivate, kSliderSpacedSerialized),
    PRAVIK_FIELD(Slider, m_FillImage, pravik::kFieldPrivate),
    PRAVIK_FIELD(Slider, m_FillTransform, pravik::kFieldPrivate),
    PRAVIK_FIELD(Slider, m_FillContainer, pravik::kFieldPrivate),
    PRAVIK_FIELD(Slider, m_HandleTransform, pravik::kFieldPrivate),
    PRAVIK_FIELD(Slider, m_HandleContainer, pravik::kFieldPrivate),
    PRAVIK_FIELD(Slider, m_DragOffset, pravik::kFieldPrivate),
    PRAVIK_FIELD(Slider, m_Tracker, pravik::kFieldPrivate),
};
// AcceptsDrag and DragTo have no entry: the pointer handlers call them directly.
pravik::MethodInfo kSliderMethods[] = {
    PRAVIK_CTOR(Slider, pravik::kMethodFamily),
    PRAVIK_METHOD(Slider, get_fillArea, kUiAccessor),
    PRAVIK_METHOD(Slider, set_fillArea, kUiAccessor),
    PRAVIK_METHOD(Slider, get_handleArea, kUiAccessor),
    PRAVIK_METHOD(Slider, set_handleArea, kUiAccessor),
    PRAVIK_METHOD(Slider, get_slideDirection, kUiAccessor),
    PRAVIK_METHOD(Slider, set_slideDirection, kUiAccessor),
    PRAVIK_METHOD(Slider, get_minimum, kUiAccessor),
    PRAVIK_METHOD(Slider, set_minimum, kUiAccessor),
    PRAVIK_METHOD(Slider, get_maximum, kUiAccessor),
    PRAVIK_METHOD(Slider, set_maximum, kUiAccessor),
    PRAVIK_METHOD(Slider, get_wholeNumbersOnly, kUiAccessor),
    PRAVIK_METHOD(Slider, set_wholeNumbersOnly, kUiAccessor),
    PRAVIK_METHOD(Slider, get_sliderValue, kUiAccessor | pravik::kMethodVirtual),
    PRAVIK_METHOD(Slider, set_sliderValue, kUiAccessor | pravik::kMethodVirtual),
    PRAVIK_METHOD(Slider, get_fraction, kUiAccessor),
    PRAVIK_METHOD(Slider, set_fraction, kUiAccessor),
    PRAVIK_METHOD(Slider, get_moveStep, pravik::kMethodPrivate | pravik::kMethodSpecialName),
    PRAVIK_METHOD(Slider, get_valueChanged, kUiAccessor),
    PRAVIK_METHOD(Slider, set_valueChanged, kUiAccessor),
    PRAVIK_METHOD(Slider, SetValue, pravik::kMethodFamily | pravik::kMethodVirtual),
    PRAVIK_METHOD(Slider, ConstrainValue, pravik::kMethodPrivate),
    PRAVIK_METHOD(Slider, SetDirectionAndFlip, kUiPublicMethod),
    PRAVIK_METHOD(Slider, RefreshReferences, pravik::kMethodPrivate),
    PRAVIK_METHOD(Slider, RefreshVisuals, pravik::kMethodPrivate),
    PRAVIK_METHOD(Slider, OnPointerDown, kUiVirtualMethod),
    PRAVIK_METHOD(Slider, OnDrag, kUiVirtualMethod),
    PRAVIK_METHOD(Slider, OnInitializeDrag, kUiVirtualMethod),
    PRAVIK_METHOD(Slider, OnMove, kUiVirtualMethod),
    PRAVIK_METHOD(Slider, FindNeighbourLeft, kUiVirtualMethod),
    PRAVIK_METHOD(Slider, FindNeighbourRight, kUiVirtualMethod),
    PRAVIK_METHOD(Slider, FindNeighbourUp, kUiVirtualMethod),
    PRAVIK_METHOD(Slider, FindNeighbourDown, kUiVirtualMethod),
    PRAVIK_METHOD(Slider, RebuildForStage, kUiVirtualMethod),
    PRAVIK_METHOD(Slider, LayoutRebuildDone, kUiVirtualMethod),
    PRAVIK_METHOD(Slider, GraphicRebuildDone, kUiVirtualMethod),
    PRAVIK_METHOD(Slider, ElementTransform, kUiVirtualMethod),
    PRAVIK_METHOD(Slider, IsElementDestroyed, kUiVirtualMethod),
    PRAVIK_METHOD(Slider, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(Slider, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(Slider, OnRectTransformDimensionsChange, kUiHookMethod),
    PRAVIK_METHOD(Slider, OnDidApplyAnimationProperties, kUiHookMethod),
};

// The anchors the slider drives: x and y of both.
constexpr int32_t kDrivenAnchors = 0xF00;

} // namespace

PRAVIK_DEFINE_ENUM(SliderDirection, {.image = kUiImage,
                                     .nameSpace = "TavroEngine.UI",
                                     .name = "SliderDirection",
                                     .enumBase = &pravik::ClassOf<int32_t>,
                                     .enumValues = kDirectionNames});
PRAVIK_DEFINE_CLASS(Slider, {.image = kUiImage,
                             .nameSpace = "TavroEngine.UI",
                             .name = "Slider",
                             .interfaces = kSliderInterfaces,
                             .fields = kSliderFields,
                             .methods = kSliderMethods,
                             .attributes = kSliderAttributes});

// Swaps axes first and mirrors second, along the new axis, because by then the layout already lies
// that way. TowardsRight to TowardsTop just swaps, TowardsRight to TowardsLeft just mirrors on
// axis 0, and TowardsRight to TowardsBottom does both, mirroring on axis 1.
void FlipLayoutForDirection(RectTransform* rect, SliderDirection from, SliderDirection to)
{
    if (AxisOf(from) != AxisOf(to))
        RectTransformUtility::FlipLayoutAxes(rect, true, true);
    if (IsReversed(from) != IsReversed(to))
        RectTransformUtility::FlipLayoutOnAxis(rect, AxisOf(to), true, true);
}

// The neighbour lookups are virtual, so a Slider's own overrides help decide whether the step or
// the neighbour wins. For TowardsLeft, up is -1, so a Left move gives -(-1) = +1 and raises the
// value. The axis test comes first, which spares the lookup for moves across the control.
int32_t MoveSense(Selectable& control, SliderDirection direction, NavigationDirection move)
{
    const bool horizontal = AxisOf(direction) == 0;
    const int32_t up = IsReversed(direction) ? -1 : 1;
    switch (move)
    {
    case NavigationDirection::Left:
        return horizontal && control.FindNeighbourLeft() == nullptr ? -up : 0;
    case NavigationDirection::Right:
        return horizontal && control.FindNeighbourRight() == nullptr ? up : 0;
    case NavigationDirection::Up:
        return !horizontal && control.FindNeighbourUp() == nullptr ? up : 0;
    case NavigationDirection::Down:
        return !horizontal && control.FindNeighbourDown() == nullptr ? -up : 0;
    case NavigationDirection::None:
        break;
    }
    return 0;
}

// SetValue invokes the event without a null test, so the event has to exist before the first
// notified change.
void Slider::Ctor()
{
    m_Maximum = 1.0f;
    m_ValueChanged = pravik::New<ValueChangedEvent>();
    Selectable::Ctor();
}

void Slider::set_fillArea(RectTransform* value)
{
    if (!PropertySetter::SetReferenceIfChanged(m_FillArea, value))
        return;
    // A new rectangle can bring a new parent, so the cached container and image are looked up
    // before the redraw that reads them.
    RefreshReferences();
    RefreshVisuals();
}

void Slider::set_handleArea(RectTransform* value)
{
    if (!PropertySetter::SetReferenceIfChanged(m_HandleArea, value))
        return;
    // Besides the redraw, DragTo measures against the handle's container, so the cache must follow
    // the new handle.
    RefreshReferences();
    RefreshVisuals();
}

// Redraws the fill and handle but leaves the control's own rectangle alone; turning that as well
// is the job of SetDirectionAndFlip.
void Slider::set_slideDirection(SliderDirection value)
{
    if (PropertySetter::SetValueIfChanged(m_Direction, value))
        RefreshVisuals();
}

void Slider::set_minimum(float value)
{
    if (!PropertySetter::SetValueIfChanged(m_Minimum, value))
        return;
    // Constrains the stored number to the new bound and notifies if it had to move: a value of 2
    // becomes 5 when the minimum rises to 5.
    SetValue(m_StoredValue, true);
    // Needed even when SetValue returned early, because the fraction depends on the range too: 5
    // in 0 to 10 sits at 0.5, but with the minimum at 4 it sits at 1/6.
    RefreshVisuals();
}

void Slider::set_maximum(float value)
{
    if (!PropertySetter::SetValueIfChanged(m_Maximum, value))
        return;
    // Lowering the maximum from 10 to 6 pulls a stored 8 down to 6. Raising it to 20 keeps the 8
    // but moves its fraction from 0.8 to 0.4, which the redraw below then shows.
    SetValue(m_StoredValue, true);
    RefreshVisuals();
}

void Slider::set_wholeNumbersOnly(bool value)
{
    if (!PropertySetter::SetValueIfChanged(m_WholeNumbersOnly, value))
        return;
    // Turning the option on rounds the stored value itself, so 3.7 becomes 4 and stays 4 when the
    // option is turned off again.
    SetValue(m_StoredValue, true);
    RefreshVisuals();
}

float Slider::get_sliderValue()
{
    return m_WholeNumbersOnly ? Mathf::Round(m_StoredValue) : m_StoredValue;
}

float Slider::get_fraction()
{
    // An empty range would divide by zero, so it counts as fraction 0.
    if (Mathf::NearlyEqual(m_Minimum, m_Maximum))
        return 0.0f;
    return Mathf::Clamp01((get_sliderValue() - m_Minimum) / (m_Maximum - m_Minimum));
}

// Inverse of get_fraction, and it notifies. In a range of 10 to 20, 0.25 gives 12.5, which whole
// numbers turn into 12.
void Slider::set_fraction(float value)
{
    set_sliderValue(m_Minimum + (m_Maximum - m_Minimum) * Mathf::Clamp01(value));
}

// A tenth of the range per navigation move, so 0 to 50 steps by 5. Whole numbers step by 1, since
// a smaller step could round back to where it began.
float Slider::get_moveStep()
{
    return m_WholeNumbersOnly ? 1.0f : (m_Maximum - m_Minimum) * 0.1f;
}

float Slider::ConstrainValue(float input)
{
    float value = input;
    if (value < m_Minimum)
        value = m_Minimum;
    else if (value > m_Maximum)
        value = m_Maximum;
    if (m_WholeNumbersOnly)
        value = Mathf::Round(value);
    return value;
}

void Slider::SetValue(float input, bool notify)
{
    const float value = ConstrainValue(input);
    // Keeps repeated input, such as a drag held at one end, from redrawing and notifying again.
    if (value == m_StoredValue)
        return;
    // Stored before the redraw, which reads it back through get_fraction. Listeners come last and
    // so find the control already showing the new value.
    m_StoredValue = value;
    RefreshVisuals();
    if (notify)
        m_ValueChanged->Invoke(value);
}

void Slider::SetDirectionAndFlip(SliderDirection direction, bool flipLayouts)
{
    // Saved before the setter overwrites it, since the flip compares both directions.
    const SliderDirection old = m_Direction;
    set_slideDirection(direction);
    if (flipLayouts)
        FlipLayoutForDirection(pravik::As<RectTransform>(get_transform()), old, direction);
}

// The containers are the parents of the fill and the handle, and their extent stands for the whole
// range. A null container is how RefreshVisuals learns that a part is not there to be drawn.
void Slider::RefreshReferences()
{
    if (IsLive(m_FillArea))
    {
        m_FillTransform = m_FillArea->get_transform();
        m_FillImage = m_FillArea->GetComponent<UIImage>();
        if (Transform* parent = m_FillTransform->get_parent())
            m_FillContainer = parent->GetComponent<RectTransform>();
    }
    else
    {
        m_FillContainer = nullptr;
        m_FillImage = nullptr;
    }
    if (IsLive(m_HandleArea))
    {
        m_HandleTransform = m_HandleArea->get_transform();
        if (Transform* parent = m_HandleTransform->get_parent())
            m_HandleContainer = parent->GetComponent<RectTransform>();
    }
    else
    {
        m_HandleContainer = nullptr;
    }
}

void Slider::RefreshVisuals()
{
    // Dropped and claimed again on each redraw, so a rectangle that was swapped out is no longer
    // held as driven.
    m_Tracker.Clear();
    const int32_t axis = AxisOf(m_Direction);
    const bool reversed = IsReversed(m_Direction);
    if (IsLive(m_FillContainer))
    {
        m_Tracker.Add(this, m_FillArea, kDrivenAnchors);
        Vector2 min = Vector2::get_zero();
        Vector2 max = Vector2::get_one();
        // A filled image shows the value by itself, so its rectangle spans the whole container.
        // Otherwise the rectangle is cut to length: 0.3 spans 0 to 0.3, or 0.7 to 1 when reversed.
        if (IsLive(m_FillImage) && m_FillImage->get_drawMode() == ImageDrawMode::Filled)
            m_FillImage->set_fillFraction(get_fraction());
        else if (reversed)
            min.set_Item(axis, 1.0f - get_fraction());
        else
            max.set_Item(axis, get_fraction());
        m_FillArea->set_anchorMin(min);
        m_FillArea->set_anchorMax(max);
    }
    if (IsLive(m_HandleContainer))
    {
        m_Tracker.Add(this, m_HandleArea, kDrivenAnchors);
        Vector2 min = Vector2::get_zero();
        Vector2 max = Vector2::get_one();
        // Both anchors meet at one point along the axis, so the handle's length there comes from
        // its own size. Fraction 0.3 puts them at 0.3, or at 0.7 when reversed.
        const float at = reversed ? 1.0f - get_fraction() : get_fraction();
        min.set_Item(axis, at);
        max.set_Item(axis, at);
        m_HandleArea->set_anchorMin(min);
        m_HandleArea->set_anchorMax(max);
    }
}

// Checked on each drag event as well as on the press, so a control disabled in mid-drag stops
// following the pointer.
bool Slider::AcceptsDrag(PointerData* eventData)
{
    return IsActiveAndEnabled() && CanInteract() &&
           eventData->get_pointerButton() == EventSystems::PointerButton::Left;
}

void Slider::DragTo(PointerData* eventData, Camera* camera)
{
    RectTransform* area = m_HandleContainer != nullptr ? m_HandleContainer : m_FillContainer;
    const int32_t axis = AxisOf(m_Direction);
    // A container without length along the axis would make the division below divide by zero.
    if (!IsLive(area) || area->get_rect().get_size().get_Item(axis) <= 0.0f)
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(area, eventData->get_pointerPosition(),
                                                                  camera, local))
        return;
    const Rect rect = area->get_rect();
    // Measures from the rectangle's minimum corner. With a container 140 long, a pointer 77 along
    // it and an offset of 7, t is 70 / 140 = 0.5.
    local = local - rect.get_position();
    const float t = Mathf::Clamp01((local - m_DragOffset).get_Item(axis) / rect.get_size().get_Item(axis));
    set_fraction(IsReversed(m_Direction) ? 1.0f - t : t);
}

// A press on the handle records where it was caught and leaves the value alone, so the handle does
// not jump. A press elsewhere moves the value there at once.
void Slider::OnPointerDown(PointerData* eventData)
{
    if (!AcceptsDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Cleared first, so that a track press or a failed mapping does not reuse the offset of an
    // earlier grab.
    m_DragOffset = Vector2::get_zero();
    if (IsLive(m_HandleContainer) &&
        RectTransformUtility::RectangleContainsScreenPoint(m_HandleArea, eventData->get_pointerPosition(),
                                                           eventData->EnterCamera()))
    {
        Vector2 local;
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(
                m_HandleArea, eventData->get_pointerPosition(), eventData->PressCamera(), local))
            m_DragOffset = local;
    }
    else
    {
        DragTo(eventData, eventData->PressCamera());
    }
}

void Slider::OnDrag(PointerData* eventData)
{
    if (AcceptsDrag(eventData))
        DragTo(eventData, eventData->PressCamera());
}

void Slider::OnInitializeDrag(PointerData* eventData)
{
    eventData->set_applyDragThreshold(false);
}

void Slider::OnMove(MoveData* eventData)
{
    const int32_t sense =
        IsActiveAndEnabled() && CanInteract() ? MoveSense(*this, m_Direction, eventData->get_direction()) : 0;
    // Moves the slider does not use go to the base class, including those of a control that is
    // disabled or can't interact.
    if (sense == 0)
    {
        Selectable::OnMove(eventData);
        return;
    }
    const float step = get_moveStep();
    // SetValue stops the step at the bounds, so a move past the maximum changes nothing and
    // notifies no one.
    SetValue(get_sliderValue() + (sense > 0 ? step : -step), true);
}

// Under automatic navigation, null on the slider's own axis makes MoveSense treat the move as a
// step. In other modes the base lookup decides.
Selectable* Slider::FindNeighbourLeft()
{
    if (m_Navigation.m_NavigationMode == NavigationMode::Automatic && AxisOf(m_Direction) == 0)
        return nullptr;
    return Selectable::FindNeighbourLeft();
}

Selectable* Slider::FindNeighbourRight()
{
    if (m_Navigation.m_NavigationMode == NavigationMode::Automatic && AxisOf(m_Direction) == 0)
        return nullptr;
    return Selectable::FindNeighbourRight();
}

// The vertical counterpart: a vertical slider keeps Up and Down for stepping, while a horizontal
// one lets them leave for a neighbour.
Selectable* Slider::FindNeighbourUp()
{
    if (m_Navigation.m_NavigationMode == NavigationMode::Automatic && AxisOf(m_Direction) == 1)
        return nullptr;
    return Selectable::FindNeighbourUp();
}

Selectable* Slider::FindNeighbourDown()
{
    if (m_Navigation.m_NavigationMode == NavigationMode::Automatic && AxisOf(m_Direction) == 1)
        return nullptr;
    return Selectable::FindNeighbourDown();
}

Transform* Slider::ElementTransform()
{
    return get_transform();
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    RefreshReferences();
    // Constrains the stored value without notifying, since enabling is not a user's change. It
    // returns early when nothing moved, hence the separate redraw after it.
    SetValue(m_StoredValue, false);
    RefreshVisuals();
}

void Slider::OnDisable()
{
    // Releases the driven anchors while the control is off; OnEnable claims them again through
    // RefreshVisuals.
    m_Tracker.Clear();
    Selectable::OnDisable();
}

void Slider::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    if (IsActiveAndEnabled())
        RefreshVisuals();
}

// Animation writes the fields directly and bypasses SetValue, so the rectangles still show the
// earlier value. That earlier fraction is read back from them, which has to happen before
// RefreshVisuals overwrites it. If the fill ends at 0.3 and the value is now 0.5 in 0 to 1,
// listeners get 0.5.
void Slider::OnDidApplyAnimationProperties()
{
    m_StoredValue = ConstrainValue(m_StoredValue);
    // Fallback with neither fill nor handle: nothing drawn to compare with, so no event is sent.
    float old = get_fraction();
    const int32_t axis = AxisOf(m_Direction);
    const bool reversed = IsReversed(m_Direction);
    if (IsLive(m_FillContainer))
    {
        if (IsLive(m_FillImage) && m_FillImage->get_drawMode() == ImageDrawMode::Filled)
            old = m_FillImage->get_fillFraction();
        else
            old = reversed ? 1.0f - m_FillArea->get_anchorMin().get_Item(axis)
                           : m_FillArea->get_anchorMax().get_Item(axis);
    }
    else if (IsLive(m_HandleContainer))
    {
        const float anchor = m_HandleArea->get_anchorMin().get_Item(axis);
        old = reversed ? 1.0f - anchor : anchor;
    }
    RefreshVisuals();
    if (old != get_fraction())
        m_ValueChanged->Invoke(m_StoredValue);
}

} // namespace TavroEngine::UI
