#pragma once
// A track with a handle: the handle's length shows the visible share of
// some content and its place the scroll position (0 to 1, optionally in
// steps). Dragging moves the handle, holding the track pages towards the
// pointer every frame, navigation moves step the position.
#include <cstdint>

#include "managed/engine/core/RectTransform.h"
#include "managed/engine/events/ScriptEvent.h"
#include "managed/engine/math/Vector2.h"
#include "managed/ui/controls/Selectable.h"
#include "managed/ui/controls/Slider.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "platform/pravik/Routine.h"

namespace TavroEngine::UI
{

class Scrollbar : public Selectable,
                  public EventSystems::IBeginDragReceiver,
                  public EventSystems::IDragReceiver,
                  public EventSystems::IInitializeDragReceiver,
                  public ICanvasRebuildable
{
    PRAVIK_OBJECT(Scrollbar, Selectable)
public:
    using ValueChangedEvent = ScriptEvent<float>;

    void Ctor();

    RectTransform* get_handleArea() { return m_HandleArea; }
    void set_handleArea(RectTransform* value);
    SliderDirection get_scrollDirection() { return m_Direction; }
    void set_scrollDirection(SliderDirection value);
    // The stored position taken to the nearest step (halves to even).
    float get_position();
    void set_position(float value) { SetPosition(value, true); }
    float get_handleSize() { return m_HandleSize; }
    void set_handleSize(float value);
    int32_t get_stepCount() { return m_StepCount; }
    void set_stepCount(int32_t value);
    float get_moveStep();
    ValueChangedEvent* get_valueChanged() { return m_ValueChanged; }
    void set_valueChanged(ValueChangedEvent* value) { m_ValueChanged = value; }

    void SetPosition(float input, bool notify);
    void SetDirectionAndFlip(SliderDirection direction, bool flipLayouts);
    void RefreshReferences();
    void RefreshVisuals();

    void OnPointerDown(PointerData* eventData) override;
    void OnPointerUp(PointerData* eventData) override;
    void OnBeginDrag(PointerData* eventData) override;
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

    RectTransform* m_HandleArea; // may be null
    SliderDirection m_Direction;
    float m_StoredPosition; // raw, 0 to 1
    float m_HandleSize;     // 0 to 1
    int32_t m_StepCount;    // 0 or 1: continuous
    ValueChangedEvent* m_ValueChanged;
    RectTransform* m_Container;
    Vector2 m_DragOffset; // the pointer from the handle's centre at drag start
    DrivenTransformTracker m_Tracker;
    System::Collections::IEnumerator* m_RepeatRoutine;
    bool m_HeldOnTrack;

private:
    bool AcceptsDrag(PointerData* eventData);
    void DragTo(PointerData* eventData);
    pravik::Routine PageWhileHeld(PointerData* eventData);
};

} // namespace TavroEngine::UI
