/*
 * Works out the new value of a slider or scrollbar from the current GUI event, and draws it on
 * repaint. Handle picks a step by event type: a press takes the hot control and starts either a
 * drag or page stepping, a drag turns mouse travel into value, and a release gives the hot control
 * back. Repaint also drives the page repeats, checking the clock while the control stays hot. What
 * must last from one event to the next is kept outside the handler: the drag in a state object per
 * control, the trough side and next step time in GUI.
 */
#include "managed/engine/imgui/SliderHandler.h"

#include <algorithm>

#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/imgui/Event.h"
#include "managed/engine/imgui/GUI.h"
#include "managed/engine/imgui/GUIStateStore.h"
#include "managed/engine/math/Mathf.h"

namespace TavroEngine
{

namespace
{
// A scrollbar page is this share of the visible amount (single precision).
constexpr float kPageStepFactor = 0.9f;
// The float nearest to 0.9 is about 0.89999998. The check pins that value, so a page of 20 visible
// units moves by about 18.
static_assert(kPageStepFactor == 0x1.ccccccp-1f);
constexpr float kMinimumThumbHitSize = 12.0f;
constexpr double kSliderHandlerFirstRepeatMilliseconds = 250.0;
constexpr double kSliderHandlerRepeatMilliseconds = 30.0;

// The rows follow the struct's declaration order, in keeping with the sequential layout flag
// below. A new field belongs at the same place in both.
pravik::FieldInfo kSliderHandlerFields[] = {
    PRAVIK_FIELD(SliderHandler, position, pravik::kFieldPrivate),
    PRAVIK_FIELD(SliderHandler, currentValue, pravik::kFieldPrivate),
    PRAVIK_FIELD(SliderHandler, size, pravik::kFieldPrivate),
    PRAVIK_FIELD(SliderHandler, start, pravik::kFieldPrivate),
    PRAVIK_FIELD(SliderHandler, end, pravik::kFieldPrivate),
    PRAVIK_FIELD(SliderHandler, slider, pravik::kFieldPrivate),
    PRAVIK_FIELD(SliderHandler, thumb, pravik::kFieldPrivate),
    PRAVIK_FIELD(SliderHandler, horizontal, pravik::kFieldPrivate),
    PRAVIK_FIELD(SliderHandler, id, pravik::kFieldPrivate),
};
} // namespace

PRAVIK_DEFINE_VALUE_TYPE(SliderHandler, {.image = kEngineImage,
                                         .nameSpace = "TavroEngine",
                                         .name = "SliderHandler",
                                         .flags = pravik::kTypeNotPublic | pravik::kTypeSequentialLayout,
                                         .fields = kSliderHandlerFields});

SliderHandler::SliderHandler(Rect position_, float currentValue_, float size_, float start_, float end_,
                             GUIStyle* slider_, GUIStyle* thumb_, bool horizontal_, int32_t id_)
    : position(position_), currentValue(currentValue_), size(size_), start(start_), end(end_),
      slider(slider_), thumb(thumb_), horizontal(horizontal_), id(id_)
{
}

float SliderHandler::Handle()
{
    if (slider == nullptr || thumb == nullptr)
        return currentValue;
    switch (CurrentEventType())
    {
    case EventType::MouseDown:
        return HandleMouseDown();
    case EventType::MouseUp:
        return HandleMouseUp();
    case EventType::MouseDrag:
        return HandleMouseDrag();
    case EventType::Repaint:
        return HandleRepaint();
    default:
        return currentValue;
    }
}

float SliderHandler::HandleMouseDown()
{
    Event* event = CurrentEvent();
    Vector2 mouse = event->get_mousePosition();
    if (!position.Contains(mouse) || IsEmptyRange())
        return currentValue;
    // Zero marks a press that does not page. CurrentTroughSide gives only 1 or -1, so while this
    // stays 0 HandleRepaint never takes a page step during a drag.
    GUI::set_scrollTroughSide(0);
    GUIUtility::set_hotControl(id);
    event->Use();
    if (ThumbHitRect().Contains(mouse))
    {
        // The drag starts from the clamped value, but the caller's own value is returned, so
        // pressing the thumb without moving changes nothing.
        BeginDrag(ClampedCurrentValue());
        return currentValue;
    }
    GUI::set_changed(true);
    if (UsesPageSteps())
    {
        // The state object outlives this press. Clearing the flag keeps an earlier drag from
        // answering the MouseDrag events that follow a page press.
        DragState()->isDragging = false;
        GUI::set_nextScrollStepTime(GUI::LocalNow().AddMilliseconds(kSliderHandlerFirstRepeatMilliseconds));
        GUI::set_scrollTroughSide(CurrentTroughSide());
        return PageStepValue();
    }
    float value = ValueAtMouse();
    // The unclamped value is stored. If the press works out at 104 in a range of 0..100, the
    // result is 100, and the mouse must travel back 4 units before the value starts to fall.
    BeginDrag(value);
    return Clamp(value);
}

float SliderHandler::HandleMouseDrag()
{
    if (GUIUtility::get_hotControl() != id)
        return currentValue;
    SliderDragState* drag = DragState();
    if (!drag->isDragging)
        return currentValue;
    GUI::set_changed(true);
    CurrentEvent()->Use();
    // Travel is measured from the press and not from the last event, so rounding and clamping do
    // not add up. At 2 pixels per unit, a drag from value 10 over 30 pixels gives 25.
    return Clamp(drag->dragStartValue + (MouseOffset() - drag->dragStartPos) / PixelsPerValue());
}

float SliderHandler::HandleMouseUp()
{
    // Another control may hold the hot control; its release is neither consumed nor cleared here.
    if (GUIUtility::get_hotControl() == id)
    {
        CurrentEvent()->Use();
        GUIUtility::set_hotControl(0);
    }
    return currentValue;
}

float SliderHandler::HandleRepaint()
{
    slider->Draw(position, GUIContent::get_none(), id);
    if (!IsEmptyRange())
        thumb->Draw(ThumbRect(), GUIContent::get_none(), id);
    Vector2 mouse = CurrentEvent()->get_mousePosition();
    // The empty range is ruled out before ThumbRect, which divides by end - start through
    // PixelsPerValue.
    if (GUIUtility::get_hotControl() != id || !position.Contains(mouse) || IsEmptyRange())
        return currentValue;
    if (ThumbRect().Contains(mouse))
    {
        // A page-stepping press that has reached the thumb ends there.
        if (GUI::get_scrollTroughSide() != 0)
            GUIUtility::set_hotControl(0);
        return currentValue;
    }
    GUI::InternalRepaintEditorWindow();
    System::DateTime now = GUI::LocalNow();
    if (now < GUI::get_nextScrollStepTime())
        return currentValue;
    // When the mouse crosses to the other side of the thumb the repeats pause; they do not turn
    // round.
    if (CurrentTroughSide() != GUI::get_scrollTroughSide())
        return currentValue;
    // The next step is timed from now and not from the missed moment, so a late repaint makes one
    // step and not a burst.
    GUI::set_nextScrollStepTime(now.AddMilliseconds(kSliderHandlerRepeatMilliseconds));
    if (UsesPageSteps())
    {
        DragState()->isDragging = false;
        GUI::set_changed(true);
        return PageStepValue();
    }
    return ClampedCurrentValue();
}

Event* SliderHandler::CurrentEvent() const
{
    return pravik::NotNull(Event::get_current());
}
EventType SliderHandler::CurrentEventType() const
{
    return CurrentEvent()->GetTypeForControl(id);
}
bool SliderHandler::UsesPageSteps() const
{
    return size != 0.0f && GUI::get_usePageScrollbars();
}
SliderDragState* SliderHandler::DragState() const
{
    return GUIStateStore::GetStateObject<SliderDragState>(id);
}
float SliderHandler::MouseOffset() const
{
    Vector2 mouse = CurrentEvent()->get_mousePosition();
    return horizontal ? mouse.x - position.x : mouse.y - position.y;
}
// The track without padding and thumb, divided by the value range. A width of 120 with a thumb of
// 20 and a range of 0..100 gives 1 pixel per unit. The result is negative when end is below start,
// and the thumb rectangles rely on that sign.
float SliderHandler::PixelsPerValue() const
{
    RectOffset* padding = slider->get_padding();
    if (horizontal)
        return (position.width - static_cast<float>(padding->get_horizontal()) - ThumbSize()) / (end - start);
    return (position.height - static_cast<float>(padding->get_vertical()) - ThumbSize()) / (end - start);
}
// A fixed size of 0 counts as unset, and the thumb style's padding then gives the length.
float SliderHandler::ThumbSize() const
{
    if (horizontal)
        return thumb->get_fixedWidth() != 0.0f ? thumb->get_fixedWidth()
                                               : static_cast<float>(thumb->get_padding()->get_horizontal());
    return thumb->get_fixedHeight() != 0.0f ? thumb->get_fixedHeight()
                                            : static_cast<float>(thumb->get_padding()->get_vertical());
}
float SliderHandler::MinValue() const
{
    return std::min(start, end);
}
// The value is the near edge of the visible part, so it stops one size short of the larger end:
// 0..100 with size 20 allows 0..80.
float SliderHandler::MaxValue() const
{
    return std::max(start, end) - size;
}
float SliderHandler::Clamp(float value) const
{
    return Mathf::Clamp(value, MinValue(), MaxValue());
}

Rect SliderHandler::ThumbRect() const
{
    return horizontal ? HorizontalThumbRect() : VerticalThumbRect();
}
Rect SliderHandler::HorizontalThumbRect() const
{
    RectOffset* padding = slider->get_padding();
    float v = ClampedCurrentValue();
    float p = PixelsPerValue();
    float t = ThumbSize();
    if (start < end)
        return Rect((v - start) * p + position.x + static_cast<float>(padding->get_left()),
                    position.y + static_cast<float>(padding->get_top()), size * p + t,
                    position.height - static_cast<float>(padding->get_vertical()));
    // Here p is negative, so v + size lies at the left edge and subtracting size * p lengthens the
    // thumb. With start 100, end 0, size 20, p -1 and v 80 the offset is 0 and the width t + 20.
    return Rect((v + size - start) * p + position.x + static_cast<float>(padding->get_left()), position.y,
                t - size * p, position.height);
}
Rect SliderHandler::VerticalThumbRect() const
{
    RectOffset* padding = slider->get_padding();
    float v = ClampedCurrentValue();
    float p = PixelsPerValue();
    float t = ThumbSize();
    float x = position.x + static_cast<float>(padding->get_left());
    float width = position.width - static_cast<float>(padding->get_horizontal());
    if (start < end)
        return Rect(x, (v - start) * p + position.y + static_cast<float>(padding->get_top()), width,
                    size * p + t);
    return Rect(x, (v + size - start) * p + position.y + static_cast<float>(padding->get_top()), width,
                t - size * p);
}
Rect SliderHandler::ThumbHitRect() const
{
    Rect r = ThumbRect();
    if (r.width < kMinimumThumbHitSize)
    {
        // Half of the missing width goes to each side: a thumb 8 wide at x 50 is hit from 48 to
        // 60.
        r.x -= (kMinimumThumbHitSize - r.width) / 2.0f;
        r.width = kMinimumThumbHitSize;
    }
    if (r.height < kMinimumThumbHitSize)
    {
        r.y -= (kMinimumThumbHitSize - r.height) / 2.0f;
        r.height = kMinimumThumbHitSize;
    }
    return r;
}
// Half the thumb's length is taken off so that a slider's thumb centres on the mouse. With size 0,
// no padding, a thumb of 20 and 1 pixel per unit, a press at offset 60 in 0..100 gives 50.
float SliderHandler::ValueAtMouse() const
{
    Rect r = ThumbRect();
    float length = horizontal ? r.width : r.height;
    return (MouseOffset() - length * 0.5f) / PixelsPerValue() + start - size * 0.5f;
}
int32_t SliderHandler::CurrentTroughSide() const
{
    Vector2 mouse = CurrentEvent()->get_mousePosition();
    Rect r = ThumbRect();
    float along = horizontal ? mouse.x : mouse.y;
    return along > (horizontal ? r.x : r.y) ? 1 : -1;
}
float SliderHandler::PageStepBoundary() const
{
    Rect r = ThumbRect();
    return horizontal ? r.x + r.width - position.x : r.y + r.height - position.y;
}
// The mouse beyond the thumb's far edge steps towards end, otherwise towards start. The sign turns
// both steps round for a reversed range, and Clamp shortens the last page.
float SliderHandler::PageStepValue() const
{
    float sign = start > end ? -1.0f : 1.0f;
    if (MouseOffset() > PageStepBoundary())
        return Clamp(currentValue + size * sign * kPageStepFactor);
    return Clamp(currentValue - size * sign * kPageStepFactor);
}
void SliderHandler::BeginDrag(float value) const
{
    SliderDragState* drag = DragState();
    drag->dragStartPos = MouseOffset();
    drag->dragStartValue = value;
    drag->isDragging = true;
}

} // namespace TavroEngine
