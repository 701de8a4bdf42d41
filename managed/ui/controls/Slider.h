#pragma once
// A number between a minimum and a maximum, picked by dragging a handle,
// clicking along the track or by navigation moves. The value shows as the
// anchors of a fill rectangle and of a handle rectangle (or the fill
// fraction of a filled image).
#include <cstdint>

#include "managed/engine/core/RectTransform.h"
#include "managed/engine/events/ScriptEvent.h"
#include "managed/engine/math/Vector2.h"
#include "managed/ui/controls/Selectable.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"

namespace TavroEngine
{
class Camera;
}

namespace TavroEngine::UI
{

class UIImage;

// Shared with the scrollbar. Horizontal for the first two.
enum class SliderDirection : int32_t
{
    TowardsRight = 0,
    TowardsLeft = 1,
    TowardsTop = 2,
    TowardsBottom = 3,
};
PRAVIK_ENUM(SliderDirection);

// 0 horizontal, 1 vertical.
inline int32_t AxisOf(SliderDirection direction)
{
    return direction == SliderDirection::TowardsRight || direction == SliderDirection::TowardsLeft ? 0 : 1;
}
inline bool IsReversed(SliderDirection direction)
{
    return direction == SliderDirection::TowardsLeft || direction == SliderDirection::TowardsBottom;
}
// Flips the rect's layout (and its children's) to match a new direction.
void FlipLayoutForDirection(RectTransform* rect, SliderDirection from, SliderDirection to);
// How a navigation move steps a control laid along direction: +1 (up and
// right count up unless the direction is reversed) or -1; 0 when the move is
// across the control's axis or none, or when the control's navigation names
// a neighbour on that side, which then takes the move.
int32_t MoveSense(Selectable& control, SliderDirection direction, EventSystems::NavigationDirection move);

class Slider : public Selectable,
               public EventSystems::IDragReceiver,
               public EventSystems::IInitializeDragReceiver,
               public ICanvasRebuildable
{
    PRAVIK_OBJECT(Slider, Selectable)
public:
    using ValueChangedEvent = ScriptEvent<float>;

    void Ctor();

    RectTransform* get_fillArea() { return m_FillArea; }
    void set_fillArea(RectTransform* value);
    RectTransform* get_handleArea() { return m_HandleArea; }
    void set_handleArea(RectTransform* value);
    SliderDirection get_slideDirection() { return m_Direction; }
    void set_slideDirection(SliderDirection value);
    float get_minimum() { return m_Minimum; }
    void set_minimum(float value);
    float get_maximum() { return m_Maximum; }
    void set_maximum(float value);
    bool get_wholeNumbersOnly() { return m_WholeNumbersOnly; }
    void set_wholeNumbersOnly(bool value);
    // Rounded half to even when whole numbers only.
    virtual float get_sliderValue();
    virtual void set_sliderValue(float value) { SetValue(value, true); }
    float get_fraction();
    void set_fraction(float value);
    float get_moveStep();
    ValueChangedEvent* get_valueChanged() { return m_ValueChanged; }
    void set_valueChanged(ValueChangedEvent* value) { m_ValueChanged = value; }

    virtual void SetValue(float input, bool notify);
    float ConstrainValue(float input);
    void SetDirectionAndFlip(SliderDirection direction, bool flipLayouts);
    void RefreshReferences();
    void RefreshVisuals();

    void OnPointerDown(PointerData* eventData) override;
    void OnDrag(PointerData* eventData) override;
    void OnInitializeDrag(PointerData* eventData) override;
    void OnMove(MoveData* eventData) override;
    Selectable* FindNeighbourLeft() override;
    Selectable* FindNeighbourRight() override;
    Selectable* FindNeighbourUp() override;
    Selectable* FindNeighbourDown() override;

    void RebuildForStage(CanvasRebuildStage) override {}
    void LayoutRebuildDone() override {}
    void GraphicRebuildDone() override {}
    Transform* ElementTransform() override;
    bool IsElementDestroyed() override { return HasBeenDestroyed(); }

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnDidApplyAnimationProperties() override;

    RectTransform* m_FillArea;   // may be null
    RectTransform* m_HandleArea; // may be null
    SliderDirection m_Direction;
    float m_Minimum;
    float m_Maximum;
    bool m_WholeNumbersOnly;
    float m_StoredValue; // raw
    ValueChangedEvent* m_ValueChanged;
    UIImage* m_FillImage;
    Transform* m_FillTransform;
    RectTransform* m_FillContainer;
    Transform* m_HandleTransform;
    RectTransform* m_HandleContainer;
    Vector2 m_DragOffset; // the pointer inside the handle at the press
    DrivenTransformTracker m_Tracker;

private:
    bool AcceptsDrag(PointerData* eventData);
    void DragTo(PointerData* eventData, Camera* camera);
};

} // namespace TavroEngine::UI
