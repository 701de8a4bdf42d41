/*
 * Declares a UI component that takes pointer and wheel events through the event system's receiver
 * interfaces, is rebuilt with the canvas, and takes part in layout both as a size source and as a
 * group driver. Settings and working state sit in the same object. Position requests for either
 * axis meet in SetAxisPosition, which takes 0 for horizontal and 1 for vertical. The bounds of
 * content and view are kept beside copies of their previous values, and the velocity lives on
 * between frames.
 */
#pragma once
// Scrolls a content rect inside a view rect. The content follows drags and
// the scroll wheel; released, it keeps moving with inertia and, when
// elastic, springs back inside the view. Two optional scrollbars show and
// set the position, may hide while the content fits and may let the view
// grow into a hidden bar's space; the component drives that layout before
// the content is measured.
#include <cstdint>

#include "managed/engine/core/RectTransform.h"
#include "managed/engine/events/ScriptEvent.h"
#include "managed/engine/math/Bounds.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "managed/ui/eventsystem/PointerData.h"
#include "managed/ui/eventsystem/ReceiverInterfaces.h"
#include "managed/ui/eventsystem/UIComponentBase.h"
#include "managed/ui/layout/LayoutInterfaces.h"
#include "managed/ui/rebuild/CanvasRebuildRegistry.h"
#include "platform/pravik/Array.h"

namespace TavroEngine::UI
{

class Scrollbar;

// The underlying type and the numbers are spelled out, so a stored integer keeps its meaning. Add
// a new value at the end rather than renumbering.
enum class ContentMovement : int32_t
{
    FreeMovement = 0,
    ElasticMovement = 1,
    ClampedMovement = 2,
};
PRAVIK_ENUM(ContentMovement);

// Two of the values let a bar vanish; they differ in whether the view takes over the freed space.
// The choice is held per axis, so one bar can stay shown while the other hides.
enum class ScrollbarVisibility : int32_t
{
    AlwaysShown = 0,
    HideWhenNotNeeded = 1,
    HideAndExpandView = 2,
};
PRAVIK_ENUM(ScrollbarVisibility);

// The two layout interfaces play opposite parts. As a size source the component answers with
// constants, so it asks for no space of its own; as a group driver it has real work in the two
// Apply methods.
class ScrollRect : public EventSystems::UIComponentBase,
                   public EventSystems::IInitializeDragReceiver,
                   public EventSystems::IBeginDragReceiver,
                   public EventSystems::IEndDragReceiver,
                   public EventSystems::IDragReceiver,
                   public EventSystems::IScrollReceiver,
                   public ICanvasRebuildable,
                   public ILayoutSizeSource,
                   public ILayoutGroupDriver
{
    PRAVIK_OBJECT(ScrollRect, EventSystems::UIComponentBase)
public:
    using PointerData = EventSystems::PointerData;
    using ValueChangedEvent = ScriptEvent<Vector2>;

    void Ctor();

    RectTransform* get_contentArea() { return m_Content; }
    // Stores the reference and nothing more: no bounds are refreshed and no rebuild is marked
    // here. The same holds for the other inline setters down to set_valueChanged, which also take
    // numbers as given, without clamping.
    void set_contentArea(RectTransform* value) { m_Content = value; }
    bool get_horizontalEnabled() { return m_Horizontal; }
    void set_horizontalEnabled(bool value) { m_Horizontal = value; }
    bool get_verticalEnabled() { return m_Vertical; }
    void set_verticalEnabled(bool value) { m_Vertical = value; }
    ContentMovement get_contentMovement() { return m_Movement; }
    void set_contentMovement(ContentMovement value) { m_Movement = value; }
    float get_springTime() { return m_SpringTime; }
    void set_springTime(float value) { m_SpringTime = value; }
    bool get_keepsMomentum() { return m_Inertia; }
    void set_keepsMomentum(bool value) { m_Inertia = value; }
    float get_momentumDecay() { return m_Deceleration; }
    void set_momentumDecay(float value) { m_Deceleration = value; }
    float get_wheelSensitivity() { return m_WheelSensitivity; }
    void set_wheelSensitivity(float value) { m_WheelSensitivity = value; }
    ValueChangedEvent* get_valueChanged() { return m_ValueChanged; }
    void set_valueChanged(ValueChangedEvent* value) { m_ValueChanged = value; }
    RectTransform* get_viewArea() { return m_ViewArea; }
    void set_viewArea(RectTransform* value);
    ScrollbarVisibility get_horizontalBarVisibility() { return m_HorizontalBarVisibility; }
    void set_horizontalBarVisibility(ScrollbarVisibility value);
    ScrollbarVisibility get_verticalBarVisibility() { return m_VerticalBarVisibility; }
    void set_verticalBarVisibility(ScrollbarVisibility value);
    float get_horizontalBarSpacing() { return m_HorizontalBarSpacing; }
    void set_horizontalBarSpacing(float value);
    float get_verticalBarSpacing() { return m_VerticalBarSpacing; }
    void set_verticalBarSpacing(float value);
    Scrollbar* get_horizontalBar() { return m_HorizontalBar; }
    void set_horizontalBar(Scrollbar* value);
    Scrollbar* get_verticalBar() { return m_VerticalBar; }
    void set_verticalBar(Scrollbar* value);
    Vector2 get_scrollVelocity() { return m_Velocity; }
    void set_scrollVelocity(Vector2 value) { m_Velocity = value; }
    // Ends the glide by zeroing the velocity on both axes. The content stays where it is at that
    // moment; its position is not touched here.
    void StopMomentum() { m_Velocity = Vector2::get_zero(); }

    RectTransform* get_effectiveViewRect();
    // 0 to 1 along the content's hidden part.
    float get_horizontalPosition();
    // The axis index is the one difference between the horizontal and the vertical setters, so a
    // change to how a position is applied belongs in SetAxisPosition.
    void set_horizontalPosition(float value) { SetAxisPosition(value, 0); }
    float get_verticalPosition();
    void set_verticalPosition(float value) { SetAxisPosition(value, 1); }
    Vector2 get_scrollPosition();
    void set_scrollPosition(Vector2 value);
    // Has the same effect as set_horizontalPosition. As a plain method with one float parameter it
    // matches the argument that a Scrollbar's ScriptEvent<float> carries.
    void SetHorizontalPosition(float value) { SetAxisPosition(value, 0); }
    void SetVerticalPosition(float value) { SetAxisPosition(value, 1); }
    bool get_needsHorizontalScrolling();
    bool get_needsVerticalScrolling();

    void MarkLayoutAndRebuild();
    void MarkLayout();
    bool IsActiveAndEnabled() override;
    virtual void MoveContentTo(Vector2 position);
    void RefreshBounds();
    Bounds ContentBoundsInView();
    Vector2 OffsetToStayInside(Vector2 delta);
    // How far an over-stretch of the content moves it; 0 for a view of no size.
    static float RubberBand(float overStretch, float viewSize);
    void SetAxisPosition(float value, int32_t axis);
    void SyncScrollbars(Vector2 offset);
    void RememberState();
    void EnsureLayoutBuilt();
    void CacheLayoutData();
    void ApplyScrollbarVisibility();
    void LayOutScrollbars();

    void OnScroll(PointerData* eventData) override;
    void OnInitializeDrag(PointerData* eventData) override;
    void OnBeginDrag(PointerData* eventData) override;
    void OnEndDrag(PointerData* eventData) override;
    void OnDrag(PointerData* eventData) override;
    virtual void LateUpdate();

    void RebuildForStage(CanvasRebuildStage stage) override;
    // Both completion notices are empty, since this component puts nothing off until a rebuild has
    // ended; its rebuild work goes through RebuildForStage.
    void LayoutRebuildDone() override {}
    void GraphicRebuildDone() override {}
    Transform* ElementTransform() override;
    bool IsElementDestroyed() override { return HasBeenDestroyed(); }

    // Measuring is empty and the sizes below are the constant -1 whatever the content holds, so a
    // growing content never changes what this component reports to a layout above it.
    void MeasureHorizontalInput() override {}
    void MeasureVerticalInput() override {}
    float MinimumWidth() override { return -1.0f; }
    float PreferredWidth() override { return -1.0f; }
    float FlexibleWidth() override { return -1.0f; }
    float MinimumHeight() override { return -1.0f; }
    float PreferredHeight() override { return -1.0f; }
    float FlexibleHeight() override { return -1.0f; }
    int32_t LayoutPriority() override { return -1; }
    void ApplyHorizontalLayout() override;
    void ApplyVerticalLayout() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;

    RectTransform* m_Content; // may be null
    bool m_Horizontal;
    bool m_Vertical;
    ContentMovement m_Movement;
    float m_SpringTime; // seconds
    bool m_Inertia;
    // With 0.25, a velocity of 100 units per second has dropped to 25 after one second and to 6.25
    // after two. A value of 1 would keep the full speed, and 0 keeps none.
    float m_Deceleration; // share of the velocity kept per second
    float m_WheelSensitivity;
    RectTransform* m_ViewArea; // null: the own rect is the view
    Scrollbar* m_HorizontalBar;
    Scrollbar* m_VerticalBar;
    ScrollbarVisibility m_HorizontalBarVisibility;
    ScrollbarVisibility m_VerticalBarVisibility;
    float m_HorizontalBarSpacing;
    float m_VerticalBarSpacing;
    // Carries a Vector2, so one report covers both axes, whereas a Scrollbar reports a single
    // float.
    ValueChangedEvent* m_ValueChanged;
    Vector2 m_PointerStart;
    Vector2 m_ContentStart;
    RectTransform* m_ViewRect;
    Bounds m_ContentBounds;
    Bounds m_ViewBounds;
    Vector2 m_Velocity; // units per second
    bool m_Dragging;
    Vector2 m_PreviousPosition;
    Bounds m_PreviousContentBounds;
    Bounds m_PreviousViewBounds;
    bool m_LayoutBuilt;
    bool m_HorizontalBarExpands;
    bool m_VerticalBarExpands;
    float m_HorizontalBarHeight;
    float m_VerticalBarWidth;
    RectTransform* m_OwnRect;
    RectTransform* m_HorizontalBarRect;
    RectTransform* m_VerticalBarRect;
    DrivenTransformTracker m_Tracker;
    // Scratch space that saves an allocation on each measurement. Its contents mean nothing from
    // one use to the next.
    pravik::Array<Vector3>* m_Corners; // four, reused

private:
    RectTransform* OwnRect();
    void AttachBar(Scrollbar* bar, int32_t axis);
    void DetachBar(Scrollbar* bar, int32_t axis);
};

} // namespace TavroEngine::UI
