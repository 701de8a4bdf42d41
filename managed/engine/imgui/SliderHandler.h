#pragma once
// SliderHandler: one slider or scrollbar thumb evaluated for the current GUI
// event. Pressing the thumb drags it; pressing the trough jumps the thumb's
// centre under the mouse, or for a scrollbar steps one page at once, again
// after 250 ms and then every 30 ms while the button stays down on the same
// side of the thumb. The drag itself lives in a SliderDragState kept per
// control ID.
#include <cstdint>

#include "managed/engine/imgui/GUIStyle.h"
#include "managed/engine/math/Rect.h"

namespace TavroEngine
{

class Event;
class SliderDragState;
enum class EventType : int32_t;

struct SliderHandler
{
    SliderHandler() = default;
    SliderHandler(Rect position, float currentValue, float size, float start, float end, GUIStyle* slider,
                  GUIStyle* thumb, bool horizontal, int32_t id);

    // The value after this event: unchanged when either style is null.
    float Handle();

    float HandleMouseDown();
    float HandleMouseDrag();
    float HandleMouseUp();
    float HandleRepaint();

    Event* CurrentEvent() const;
    EventType CurrentEventType() const;
    bool IsEmptyRange() const { return start == end; }
    bool UsesPageSteps() const;
    SliderDragState* DragState() const;
    float MouseOffset() const;
    float PixelsPerValue() const;
    float ThumbSize() const;
    float MinValue() const;
    float MaxValue() const;
    float Clamp(float value) const;
    float ClampedCurrentValue() const { return Clamp(currentValue); }
    Rect ThumbRect() const;
    Rect HorizontalThumbRect() const;
    Rect VerticalThumbRect() const;
    // The thumb widened to at least 12 pixels each way around its centre.
    Rect ThumbHitRect() const;
    float ValueAtMouse() const;
    int32_t CurrentTroughSide() const;
    float PageStepBoundary() const;
    float PageStepValue() const;
    void BeginDrag(float value) const;

    Rect position{};
    float currentValue = 0.0f;
    float size = 0.0f; // the thumb's extent in value units: 0 for a slider
    float start = 0.0f;
    float end = 0.0f; // may be below start
    GUIStyle* slider = nullptr;
    GUIStyle* thumb = nullptr;
    bool horizontal = false;
    int32_t id = 0;
};
PRAVIK_VALUE_TYPE(SliderHandler);

} // namespace TavroEngine
