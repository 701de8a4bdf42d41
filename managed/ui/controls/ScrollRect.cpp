/*
 * Scrolls a content rect behind a view rect by drag, wheel, scrollbar or script, and registers the
 * class and its two enums with the runtime. The input handlers and SetAxisPosition move the
 * content; LateUpdate adds spring and glide, then informs bars and listeners if bounds or position
 * differ from the remembered ones. Decisions rest on m_ViewBounds and m_ContentBounds, both in the
 * view's local space, so they must be measured again after a move or resize before they are used.
 * A layout pass caches bar data first, sizes the view, then the bars, and finally records the
 * state and marks the layout as built.
 */
#include "managed/ui/controls/ScrollRect.h"

#include <cmath>
#include <limits>

#include "managed/engine/core/Application.h"
#include "managed/engine/core/Attributes.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/math/Matrix4x4.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/ui/UiMetadata.h"
#include "managed/ui/controls/Scrollbar.h"
#include "managed/ui/layout/LayoutRebuildRequest.h"

namespace TavroEngine::UI
{

namespace
{
using EventSystems::PointerButton;

// The number in each row has to equal the value of the C++ enum member, because names and values
// are handed to the runtime separately from the enum.
const pravik::EnumValue kContentMovementNames[] = {
    {"FreeMovement", 0}, {"ElasticMovement", 1}, {"ClampedMovement", 2}};
// Both hiding modes switch off a bar that isn't needed. HideAndExpandView also gives the view the
// freed room, but only where CacheLayoutData finds the view and the bars directly under this
// object; otherwise it acts like HideWhenNotNeeded.
const pravik::EnumValue kVisibilityNames[] = {
    {"AlwaysShown", 0}, {"HideWhenNotNeeded", 1}, {"HideAndExpandView", 2}};
const pravik::AttributeDecl kScrollSerialized[] = {PRAVIK_ATTRIBUTE(SerializeField)};
// OwnRect casts the object's transform to RectTransform and relies on the component required here.
// RunInEditMode lets the component work outside play too, where the needs-scrolling checks answer
// true.
const pravik::AttributeDecl kScrollRectAttributes[] = {
    PRAVIK_ATTRIBUTE(ComponentMenuPath, System::String::New("UI/Scroll Rect"), 37),
    PRAVIK_ATTRIBUTE(RequiresComponentAttribute, pravik::Typeof<RectTransform>()),
    PRAVIK_ATTRIBUTE(UniqueComponentAttribute),
    PRAVIK_ATTRIBUTE(RunInEditMode),
};
const pravik::ClassGetter kScrollRectInterfaces[] = {
    &pravik::ClassOf<EventSystems::IInitializeDragReceiver>,
    &pravik::ClassOf<EventSystems::IBeginDragReceiver>,
    &pravik::ClassOf<EventSystems::IEndDragReceiver>,
    &pravik::ClassOf<EventSystems::IDragReceiver>,
    &pravik::ClassOf<EventSystems::IScrollReceiver>,
    &pravik::ClassOf<ICanvasRebuildable>,
    &pravik::ClassOf<ILayoutSizeSource>,
    &pravik::ClassOf<ILayoutGroupDriver>,
    &pravik::ClassOf<ILayoutDriver>,
};
#define TAVRO_SCROLL_SERIALIZED(field)                                                                       \
    PRAVIK_FIELD_ATTR(ScrollRect, field, pravik::kFieldPrivate, kScrollSerialized)
#define TAVRO_SCROLL_PRIVATE(field) PRAVIK_FIELD(ScrollRect, field, pravik::kFieldPrivate)
// The rows with SerializeField are settings; the plain private rows are working state built up
// while running, of which Ctor prepares only m_Corners.
pravik::FieldInfo kScrollRectFields[] = {
    TAVRO_SCROLL_SERIALIZED(m_Content),
    TAVRO_SCROLL_SERIALIZED(m_Horizontal),
    TAVRO_SCROLL_SERIALIZED(m_Vertical),
    TAVRO_SCROLL_SERIALIZED(m_Movement),
    TAVRO_SCROLL_SERIALIZED(m_SpringTime),
    TAVRO_SCROLL_SERIALIZED(m_Inertia),
    TAVRO_SCROLL_SERIALIZED(m_Deceleration),
    TAVRO_SCROLL_SERIALIZED(m_WheelSensitivity),
    TAVRO_SCROLL_SERIALIZED(m_ViewArea),
    TAVRO_SCROLL_SERIALIZED(m_HorizontalBar),
    TAVRO_SCROLL_SERIALIZED(m_VerticalBar),
    TAVRO_SCROLL_SERIALIZED(m_HorizontalBarVisibility),
    TAVRO_SCROLL_SERIALIZED(m_VerticalBarVisibility),
    TAVRO_SCROLL_SERIALIZED(m_HorizontalBarSpacing),
    TAVRO_SCROLL_SERIALIZED(m_VerticalBarSpacing),
    TAVRO_SCROLL_SERIALIZED(m_ValueChanged),
    TAVRO_SCROLL_PRIVATE(m_PointerStart),
    TAVRO_SCROLL_PRIVATE(m_ContentStart),
    TAVRO_SCROLL_PRIVATE(m_ViewRect),
    TAVRO_SCROLL_PRIVATE(m_ContentBounds),
    TAVRO_SCROLL_PRIVATE(m_ViewBounds),
    TAVRO_SCROLL_PRIVATE(m_Velocity),
    TAVRO_SCROLL_PRIVATE(m_Dragging),
    TAVRO_SCROLL_PRIVATE(m_PreviousPosition),
    TAVRO_SCROLL_PRIVATE(m_PreviousContentBounds),
    TAVRO_SCROLL_PRIVATE(m_PreviousViewBounds),
    TAVRO_SCROLL_PRIVATE(m_LayoutBuilt),
    TAVRO_SCROLL_PRIVATE(m_HorizontalBarExpands),
    TAVRO_SCROLL_PRIVATE(m_VerticalBarExpands),
    TAVRO_SCROLL_PRIVATE(m_HorizontalBarHeight),
    TAVRO_SCROLL_PRIVATE(m_VerticalBarWidth),
    TAVRO_SCROLL_PRIVATE(m_OwnRect),
    TAVRO_SCROLL_PRIVATE(m_HorizontalBarRect),
    TAVRO_SCROLL_PRIVATE(m_VerticalBarRect),
    TAVRO_SCROLL_PRIVATE(m_Tracker),
    TAVRO_SCROLL_PRIVATE(m_Corners),
};
#undef TAVRO_SCROLL_SERIALIZED
#undef TAVRO_SCROLL_PRIVATE
// The two scrollbar listeners are spelled out by name because they also carry the kListenerTarget
// attribute. OwnRect, AttachBar and DetachBar have no row, so they are plain C++ helpers that the
// runtime can't look up by name.
pravik::MethodInfo kScrollRectMethods[] = {
    PRAVIK_CTOR(ScrollRect, pravik::kMethodFamily),
    PRAVIK_METHOD(ScrollRect, get_contentArea, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_contentArea, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_horizontalEnabled, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_horizontalEnabled, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_verticalEnabled, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_verticalEnabled, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_contentMovement, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_contentMovement, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_springTime, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_springTime, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_keepsMomentum, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_keepsMomentum, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_momentumDecay, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_momentumDecay, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_wheelSensitivity, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_wheelSensitivity, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_valueChanged, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_valueChanged, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_viewArea, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_viewArea, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_horizontalBarVisibility, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_horizontalBarVisibility, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_verticalBarVisibility, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_verticalBarVisibility, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_horizontalBarSpacing, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_horizontalBarSpacing, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_verticalBarSpacing, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_verticalBarSpacing, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_horizontalBar, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_horizontalBar, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_verticalBar, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_verticalBar, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_scrollVelocity, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_scrollVelocity, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, StopMomentum, kUiPublicMethod),
    PRAVIK_METHOD(ScrollRect, get_effectiveViewRect, pravik::kMethodPrivate | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ScrollRect, get_horizontalPosition, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_horizontalPosition, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_verticalPosition, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_verticalPosition, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, get_scrollPosition, kUiAccessor),
    PRAVIK_METHOD(ScrollRect, set_scrollPosition, kUiAccessor),
    PRAVIK_METHOD_ATTR("SetHorizontalPosition", &ScrollRect::SetHorizontalPosition, pravik::kMethodPrivate,
                       kListenerTarget),
    PRAVIK_METHOD_ATTR("SetVerticalPosition", &ScrollRect::SetVerticalPosition, pravik::kMethodPrivate,
                       kListenerTarget),
    PRAVIK_METHOD(ScrollRect, get_needsHorizontalScrolling,
                  pravik::kMethodPrivate | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ScrollRect, get_needsVerticalScrolling,
                  pravik::kMethodPrivate | pravik::kMethodSpecialName),
    PRAVIK_METHOD(ScrollRect, MarkLayoutAndRebuild, pravik::kMethodPrivate),
    PRAVIK_METHOD(ScrollRect, MarkLayout, pravik::kMethodFamily),
    PRAVIK_METHOD(ScrollRect, IsActiveAndEnabled, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, MoveContentTo, pravik::kMethodFamily | pravik::kMethodVirtual),
    PRAVIK_METHOD(ScrollRect, RefreshBounds, pravik::kMethodPrivate),
    PRAVIK_METHOD(ScrollRect, ContentBoundsInView, pravik::kMethodPrivate),
    PRAVIK_METHOD(ScrollRect, OffsetToStayInside, pravik::kMethodPrivate),
    PRAVIK_METHOD(ScrollRect, RubberBand, pravik::kMethodPrivate | pravik::kMethodStatic),
    PRAVIK_METHOD(ScrollRect, SetAxisPosition, pravik::kMethodPrivate),
    PRAVIK_METHOD(ScrollRect, SyncScrollbars, pravik::kMethodPrivate),
    PRAVIK_METHOD(ScrollRect, RememberState, pravik::kMethodPrivate),
    PRAVIK_METHOD(ScrollRect, EnsureLayoutBuilt, pravik::kMethodPrivate),
    PRAVIK_METHOD(ScrollRect, CacheLayoutData, pravik::kMethodPrivate),
    PRAVIK_METHOD(ScrollRect, ApplyScrollbarVisibility, pravik::kMethodPrivate),
    PRAVIK_METHOD(ScrollRect, LayOutScrollbars, pravik::kMethodPrivate),
    PRAVIK_METHOD(ScrollRect, OnScroll, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, OnInitializeDrag, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, OnBeginDrag, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, OnEndDrag, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, OnDrag, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, LateUpdate, kUiHookMethod),
    PRAVIK_METHOD(ScrollRect, RebuildForStage, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, LayoutRebuildDone, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, GraphicRebuildDone, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, ElementTransform, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, IsElementDestroyed, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, MeasureHorizontalInput, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, MeasureVerticalInput, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, MinimumWidth, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, PreferredWidth, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, FlexibleWidth, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, MinimumHeight, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, PreferredHeight, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, FlexibleHeight, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, LayoutPriority, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, ApplyHorizontalLayout, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, ApplyVerticalLayout, kUiVirtualMethod),
    PRAVIK_METHOD(ScrollRect, OnEnable, kUiHookMethod),
    PRAVIK_METHOD(ScrollRect, OnDisable, kUiHookMethod),
    PRAVIK_METHOD(ScrollRect, OnRectTransformDimensionsChange, kUiHookMethod),
};

// What the view's layout driving notes on the rect transforms.
constexpr int32_t kDrivenViewPlacement = 0x3F06;
constexpr int32_t kDrivenBarX = 0x0502 | 0x1000; // x of anchors, anchored position, size delta
constexpr int32_t kDrivenBarY = 0x0A04 | 0x2000; // y of the same

bool IsLiveObject(Object* object)
{
    return Object::op_Implicit(object);
}

// The box is in the rect's own local space and flat in z. ContentBoundsInView brings the content
// into the same space when given the view, which is what makes the two boxes comparable.
Bounds BoxOf(RectTransform* rect)
{
    const Rect area = rect->get_rect();
    return Bounds(Vector3(area.get_center().x, area.get_center().y, 0.0f),
                  Vector3(area.get_size().x, area.get_size().y, 0.0f));
}

// The point through the matrix's affine part.
Vector3 TransformAffine(const Matrix4x4& m, Vector3 p)
{
    // The matrix's bottom row is ignored and nothing is divided by w, which is exact for a
    // transform made of translation, rotation and scale but not for a projection.
    return Vector3(m.m00 * p.x + m.m01 * p.y + m.m02 * p.z + m.m03,
                   m.m10 * p.x + m.m11 * p.y + m.m12 * p.z + m.m13,
                   m.m20 * p.x + m.m21 * p.y + m.m22 * p.z + m.m23);
}

Scrollbar::ValueChangedEvent* BarEvent(Scrollbar* bar)
{
    return pravik::NotNull(bar->get_valueChanged());
}
} // namespace

PRAVIK_DEFINE_ENUM(ContentMovement, {.image = kUiImage,
                                     .nameSpace = "TavroEngine.UI",
                                     .name = "ContentMovement",
                                     .enumBase = &pravik::ClassOf<int32_t>,
                                     .enumValues = kContentMovementNames});
PRAVIK_DEFINE_ENUM(ScrollbarVisibility, {.image = kUiImage,
                                         .nameSpace = "TavroEngine.UI",
                                         .name = "ScrollbarVisibility",
                                         .enumBase = &pravik::ClassOf<int32_t>,
                                         .enumValues = kVisibilityNames});
PRAVIK_DEFINE_CLASS(ScrollRect, {.image = kUiImage,
                                 .nameSpace = "TavroEngine.UI",
                                 .name = "ScrollRect",
                                 .interfaces = kScrollRectInterfaces,
                                 .fields = kScrollRectFields,
                                 .methods = kScrollRectMethods,
                                 .attributes = kScrollRectAttributes});

void ScrollRect::Ctor()
{
    m_Horizontal = true;
    m_Vertical = true;
    m_Movement = ContentMovement::ElasticMovement;
    m_SpringTime = 0.1f;
    m_Inertia = true;
    // The share of the speed that is left after one second of gliding: at 0.135 a speed of 1000
    // falls to 135.
    m_Deceleration = 0.135f;
    m_WheelSensitivity = 1.0f;
    m_ValueChanged = pravik::New<ValueChangedEvent>();
    // Holds the four corners of the content rect and is reused by ContentBoundsInView, so a bounds
    // refresh allocates no new array.
    m_Corners = pravik::Array<Vector3>::New(4);
    EventSystems::UIComponentBase::Ctor();
}

RectTransform* ScrollRect::OwnRect()
{
    if (m_OwnRect == nullptr)
        m_OwnRect = pravik::As<RectTransform>(get_transform());
    return m_OwnRect;
}

void ScrollRect::set_viewArea(RectTransform* value)
{
    m_ViewArea = value;
    MarkLayoutAndRebuild();
}

void ScrollRect::set_horizontalBarVisibility(ScrollbarVisibility value)
{
    m_HorizontalBarVisibility = value;
    MarkLayoutAndRebuild();
}

void ScrollRect::set_verticalBarVisibility(ScrollbarVisibility value)
{
    m_VerticalBarVisibility = value;
    MarkLayoutAndRebuild();
}

// Layout reads the spacing straight from the field, so a layout request is enough. Visibility
// feeds flags that CacheLayoutData computes, which is why its setters also queue this element for
// rebuild.
void ScrollRect::set_horizontalBarSpacing(float value)
{
    m_HorizontalBarSpacing = value;
    MarkLayout();
}

void ScrollRect::set_verticalBarSpacing(float value)
{
    m_VerticalBarSpacing = value;
    MarkLayout();
}

// Makes the bar's value changes move the content along the given axis, 0 for horizontal and 1 for
// vertical. A missing bar is skipped, so callers can pass the field as it is.
void ScrollRect::AttachBar(Scrollbar* bar, int32_t axis)
{
    if (!IsLiveObject(bar))
        return;
    if (axis == 0)
        BarEvent(bar)->AddListener(
            pravik::NewDelegate<ScriptAction<float>, &ScrollRect::SetHorizontalPosition>(this));
    else
        BarEvent(bar)->AddListener(
            pravik::NewDelegate<ScriptAction<float>, &ScrollRect::SetVerticalPosition>(this));
}

// RemoveListener gets a newly built delegate, so the match depends on the same target and method,
// not on the same delegate object. The axis must be the one used in AttachBar.
void ScrollRect::DetachBar(Scrollbar* bar, int32_t axis)
{
    if (!IsLiveObject(bar))
        return;
    if (axis == 0)
        BarEvent(bar)->RemoveListener(
            pravik::NewDelegate<ScriptAction<float>, &ScrollRect::SetHorizontalPosition>(this));
    else
        BarEvent(bar)->RemoveListener(
            pravik::NewDelegate<ScriptAction<float>, &ScrollRect::SetVerticalPosition>(this));
}

void ScrollRect::set_horizontalBar(Scrollbar* value)
{
    // Detaching has to come before the assignment, while the field still names the old bar;
    // afterwards that bar would stay connected and go on moving this content.
    DetachBar(m_HorizontalBar, 0);
    m_HorizontalBar = value;
    AttachBar(m_HorizontalBar, 0);
    MarkLayoutAndRebuild();
}

void ScrollRect::set_verticalBar(Scrollbar* value)
{
    DetachBar(m_VerticalBar, 1);
    m_VerticalBar = value;
    AttachBar(m_VerticalBar, 1);
    MarkLayoutAndRebuild();
}

// Without an assigned view area the object's own rect is the view. CacheLayoutData then finds that
// the view isn't a child of this object, and so the layout methods don't resize it.
RectTransform* ScrollRect::get_effectiveViewRect()
{
    if (m_ViewRect == nullptr)
        m_ViewRect = m_ViewArea;
    if (m_ViewRect == nullptr)
        m_ViewRect = OwnRect();
    return m_ViewRect;
}

// Queueing this element brings it the rebuild stages, in which CacheLayoutData refreshes the
// expand flags and bar sizes; the layout request then applies them. MarkLayout does only the
// second part.
void ScrollRect::MarkLayoutAndRebuild()
{
    if (!IsActiveAndEnabled())
        return;
    CanvasRebuildRegistry::QueueForLayoutRebuild(this);
    LayoutRebuildRequest::RequestLayoutRebuild(OwnRect());
}

void ScrollRect::MarkLayout()
{
    if (IsActiveAndEnabled())
        LayoutRebuildRequest::RequestLayoutRebuild(OwnRect());
}

// Having content is part of being active here. The drag and wheel handlers rely on this check and
// use m_Content afterwards without testing it again.
bool ScrollRect::IsActiveAndEnabled()
{
    return EventSystems::UIComponentBase::IsActiveAndEnabled() && m_Content != nullptr;
}

float ScrollRect::get_horizontalPosition()
{
    RefreshBounds();
    const float content = m_ContentBounds.get_size().x;
    const float view = m_ViewBounds.get_size().x;
    // RefreshBounds pads small content to the size of the view, so this branch covers content that
    // fits and keeps the division below from dividing by zero. The answer is then just one end or
    // the other.
    if (content <= view)
        return m_ViewBounds.get_min().x > m_ContentBounds.get_min().x ? 1.0f : 0.0f;
    // With the view from 0 to 100 and the content from -150 to 250, this gives 150 / 300 = 0.5.
    // Content pulled past an edge gives a result outside 0 to 1: a content minimum of 20 gives
    // about -0.07.
    return (m_ViewBounds.get_min().x - m_ContentBounds.get_min().x) / (content - view);
}

// Position 0 shows the bottom of the content and 1 the top, since it is measured from the lower
// edges.
float ScrollRect::get_verticalPosition()
{
    RefreshBounds();
    const float content = m_ContentBounds.get_size().y;
    const float view = m_ViewBounds.get_size().y;
    if (content <= view)
        return m_ViewBounds.get_min().y > m_ContentBounds.get_min().y ? 1.0f : 0.0f;
    return (m_ViewBounds.get_min().y - m_ContentBounds.get_min().y) / (content - view);
}

Vector2 ScrollRect::get_scrollPosition()
{
    return Vector2(get_horizontalPosition(), get_verticalPosition());
}

void ScrollRect::set_scrollPosition(Vector2 value)
{
    SetAxisPosition(value.x, 0);
    SetAxisPosition(value.y, 1);
}

bool ScrollRect::get_needsHorizontalScrolling()
{
    // Outside play both axes count as scrolling, so bars that may hide stay shown and layout
    // reserves their room, whatever the content size.
    if (!Application::get_isPlaying())
        return true;
    // The margin of 0.01 keeps rounding in the bounds from making content that just fits appear
    // too large and switching the bar on.
    return m_ContentBounds.get_size().x > m_ViewBounds.get_size().x + 0.01f;
}

bool ScrollRect::get_needsVerticalScrolling()
{
    if (!Application::get_isPlaying())
        return true;
    return m_ContentBounds.get_size().y > m_ViewBounds.get_size().y + 0.01f;
}

// An axis that is switched off keeps its current coordinate, whatever the caller asks for. The
// caller must have made sure that m_Content isn't null.
void ScrollRect::MoveContentTo(Vector2 position)
{
    const Vector2 anchored = m_Content->get_anchoredPosition();
    if (!m_Horizontal)
        position.x = anchored.x;
    if (!m_Vertical)
        position.y = anchored.y;
    if (position != anchored)
    {
        m_Content->set_anchoredPosition(position);
        // Code that runs after a move reads the stored bounds, so they are brought up to date
        // here; when the position doesn't change they are left alone.
        RefreshBounds();
    }
}

// Takes the corners through world space into the view's local space, so a scaled or rotated
// content rect is measured by the box around it. Without content the result is a default Bounds.
Bounds ScrollRect::ContentBoundsInView()
{
    if (m_Content == nullptr)
        return Bounds();
    const Matrix4x4 toView = get_effectiveViewRect()->get_worldToLocalMatrix();
    m_Content->GetWorldCorners(m_Corners);
    // Starting from the reversed extremes lets the first corner replace both values.
    Vector3 min(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                std::numeric_limits<float>::max());
    Vector3 max(-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                -std::numeric_limits<float>::max());
    for (int32_t i = 0; i < 4; ++i)
    {
        const Vector3 corner = TransformAffine(toView, m_Corners->Data()[i]);
        min = Vector3::Min(corner, min);
        max = Vector3::Max(corner, max);
    }
    // Begins as a point at the minimum and is then grown to take in the maximum, which gives the
    // box without working out its centre and size by hand.
    Bounds bounds(min, Vector3::get_zero());
    bounds.Encapsulate(max);
    return bounds;
}

// Measures view and content again, then enlarges the content box to at least the size of the view
// on each axis. Content that fits therefore has no scroll range, and OffsetToStayInside can't find
// a gap at both ends at once.
void ScrollRect::RefreshBounds()
{
    m_ViewBounds = BoxOf(get_effectiveViewRect());
    m_ContentBounds = ContentBoundsInView();
    if (m_Content == nullptr)
        return;
    Vector3 size = m_ContentBounds.get_size();
    Vector3 centre = m_ContentBounds.get_center();
    const Vector2 pivot = m_Content->get_pivot();
    const Vector3 excess = m_ViewBounds.get_size() - size;
    if (excess.x > 0.0f)
    {
        // Shifting the centre puts the padding on the side away from the pivot. Content 100 wide
        // in a view of 300 has an excess of 200; with pivot 0 the centre moves right by 100, so
        // the left edge stays put, and with pivot 0.5 it doesn't move.
        centre.x -= excess.x * (pivot.x - 0.5f);
        size.x = m_ViewBounds.get_size().x;
    }
    if (excess.y > 0.0f)
    {
        centre.y -= excess.y * (pivot.y - 0.5f);
        size.y = m_ViewBounds.get_size().y;
    }
    m_ContentBounds.set_size(size);
    m_ContentBounds.set_center(centre);
}

// Returns the correction that, added after a move by delta, leaves no gap between content and view
// edges. It is zero for FreeMovement and on an axis that is switched off. It reads the stored
// bounds, so they must match the content's present position.
Vector2 ScrollRect::OffsetToStayInside(Vector2 delta)
{
    Vector2 offset = Vector2::get_zero();
    if (m_Movement == ContentMovement::FreeMovement)
        return offset;
    Vector2 min = m_ContentBounds.get_min();
    Vector2 max = m_ContentBounds.get_max();
    const Vector3 viewMin = m_ViewBounds.get_min();
    const Vector3 viewMax = m_ViewBounds.get_max();
    if (m_Horizontal)
    {
        min.x += delta.x;
        max.x += delta.x;
        // With the view from 0 to 100 and the content from 0 to 300, a delta of 20 opens a gap of
        // 20 on the left and gives -20. A delta of -250 puts the right edge at 50 and gives 50.
        if (min.x > viewMin.x)
            offset.x = viewMin.x - min.x;
        else if (max.x < viewMax.x)
            offset.x = viewMax.x - max.x;
    }
    if (m_Vertical)
    {
        min.y += delta.y;
        max.y += delta.y;
        if (max.y < viewMax.y)
            offset.y = viewMax.y - max.y;
        else if (min.y > viewMin.y)
            offset.y = viewMin.y - min.y;
    }
    return offset;
}

// A view of no size has no room to stretch into (and would divide by 0).
float ScrollRect::RubberBand(float overStretch, float viewSize)
{
    if (viewSize <= 0.0f)
        return 0.0f;
    const float sign = overStretch < 0.0f ? -1.0f : 1.0f;
    // The result grows ever more slowly and stays below viewSize. A pull of 100 in a view of 200
    // gives (1 - 1 / 1.275) * 200, about 43; a pull of 400 gives about 105. The sign of the pull
    // is kept.
    return (1.0f - 1.0f / (Mathf::Abs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

void ScrollRect::OnScroll(PointerData* eventData)
{
    if (!IsActiveAndEnabled())
        return;
    EnsureLayoutBuilt();
    RefreshBounds();
    Vector2 delta = eventData->get_scrollAmount();
    // The sign is turned because a positive wheel amount must lower the content, and so show what
    // is higher up.
    delta.y = -delta.y;
    if (m_Vertical && !m_Horizontal)
    {
        // With one axis enabled, the stronger wheel direction drives it, so a sideways wheel can
        // scroll a vertical list. An amount of (3, 1) becomes (3, -1) above and then (0, 3).
        if (Mathf::Abs(delta.x) > Mathf::Abs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (Mathf::Abs(delta.y) > Mathf::Abs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    const Vector2 anchored = m_Content->get_anchoredPosition();
    Vector2 position = anchored + delta * m_WheelSensitivity;
    // Only ClampedMovement stops at the edge here. With ElasticMovement the wheel may overshoot,
    // and LateUpdate springs the content back.
    if (m_Movement == ContentMovement::ClampedMovement)
        position = position + OffsetToStayInside(position - anchored);
    MoveContentTo(position);
    RefreshBounds();
}

void ScrollRect::OnInitializeDrag(PointerData* eventData)
{
    // Content that is still gliding stops here, so old momentum doesn't carry into the new drag.
    if (eventData->get_pointerButton() == PointerButton::Left)
        m_Velocity = Vector2::get_zero();
}

void ScrollRect::OnBeginDrag(PointerData* eventData)
{
    if (eventData->get_pointerButton() != PointerButton::Left || !IsActiveAndEnabled())
        return;
    // Stores the pointer in view space and the content position as the pair from which OnDrag
    // works out each later position.
    RefreshBounds();
    m_PointerStart = Vector2::get_zero();
    RectTransformUtility::ScreenPointToLocalPointInRectangle(
        get_effectiveViewRect(), eventData->get_pointerPosition(), eventData->PressCamera(), m_PointerStart);
    m_ContentStart = m_Content->get_anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnEndDrag(PointerData* eventData)
{
    // The velocity is left as it is: once the flag is down, LateUpdate uses it for the glide or
    // the spring. There is no active check, so the flag is cleared on a disabled component too.
    if (eventData->get_pointerButton() == PointerButton::Left)
        m_Dragging = false;
}

void ScrollRect::OnDrag(PointerData* eventData)
{
    if (eventData->get_pointerButton() != PointerButton::Left || !IsActiveAndEnabled())
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            get_effectiveViewRect(), eventData->get_pointerPosition(), eventData->PressCamera(), local))
        return;
    RefreshBounds();
    // Worked out from the start of the drag rather than from the last event, so clamping or rubber
    // banding in one event doesn't add up in the next, and the content follows again when the
    // pointer returns.
    Vector2 position = m_ContentStart + (local - m_PointerStart);
    // The bounds describe the content where it is now, so the delta must be taken from the current
    // anchored position, not from m_ContentStart.
    const Vector2 offset = OffsetToStayInside(position - m_Content->get_anchoredPosition());
    position = position + offset;
    // The position is now right at the edge, and the offset is the opposite of the overshoot.
    // Subtracting the damped offset lets the content go past the edge again, but less: an
    // overshoot of 100 in a view of 200 shows as about 43.
    if (m_Movement == ContentMovement::ElasticMovement)
    {
        const Vector3 viewSize = m_ViewBounds.get_size();
        if (offset.x != 0.0f)
            position.x -= RubberBand(offset.x, viewSize.x);
        if (offset.y != 0.0f)
            position.y -= RubberBand(offset.y, viewSize.y);
    }
    MoveContentTo(position);
}

void ScrollRect::LateUpdate()
{
    if (m_Content == nullptr)
        return;
    // Before the first finished layout pass the sizes can't be relied on, so this comes ahead of
    // the visibility and bounds steps that use them.
    EnsureLayoutBuilt();
    ApplyScrollbarVisibility();
    RefreshBounds();
    const float dt = Time::get_unscaledDeltaTime();
    // A delta of zero asks how far outside the content is already, for instance after a drag past
    // the edge or a change of size.
    Vector2 offset = OffsetToStayInside(Vector2::get_zero());
    if (!m_Dragging && (offset != Vector2::get_zero() || m_Velocity != Vector2::get_zero()))
    {
        const Vector2 anchored = m_Content->get_anchoredPosition();
        Vector2 position = anchored;
        for (int32_t axis = 0; axis < 2; ++axis)
        {
            float velocity = m_Velocity.get_Item(axis);
            // The spring takes precedence over the glide on an axis that is out of range, even
            // with inertia off. Each axis is decided on its own, so one can spring back while the
            // other glides.
            if (m_Movement == ContentMovement::ElasticMovement && offset.get_Item(axis) != 0.0f)
            {
                const float from = anchored.get_Item(axis);
                position.set_Item(axis, Mathf::SmoothTowards(from, from + offset.get_Item(axis), velocity,
                                                             m_SpringTime,
                                                             std::numeric_limits<float>::infinity(), dt));
            }
            else if (m_Inertia)
            {
                // Raising to the power dt makes the slowdown independent of the frame rate: with
                // 0.135, two steps of half a second each keep about 0.367 of the speed, together
                // the same as one step of a second.
                velocity *= std::pow(m_Deceleration, dt);
                // Decay alone would never reach zero; below one unit per second the glide ends, so
                // that this block can come to rest.
                if (Mathf::Abs(velocity) < 1.0f)
                    velocity = 0.0f;
                position.set_Item(axis, position.get_Item(axis) + velocity * dt);
            }
            else
            {
                velocity = 0.0f;
            }
            m_Velocity.set_Item(axis, velocity);
        }
        if (m_Velocity != Vector2::get_zero())
        {
            if (m_Movement == ContentMovement::ClampedMovement)
            {
                // The glide may have crossed the edge within this frame, so the correction is
                // computed again for the new position.
                offset = OffsetToStayInside(position - anchored);
                position = position + offset;
            }
            MoveContentTo(position);
        }
    }
    // A frame without time (a paused clock) says nothing about the speed.
    if (m_Dragging && m_Inertia && dt > 0.0f)
    {
        const Vector2 speed = (m_Content->get_anchoredPosition() - m_PreviousPosition) / dt;
        // Blends the measured speed in over several frames, so one uneven frame doesn't decide the
        // throw. At dt = 0.02 a fifth of the difference is taken; from 0.1 up the new speed
        // replaces the old.
        const float t = Mathf::Clamp01(dt * 10.0f);
        m_Velocity =
            Vector2(m_Velocity.x + (speed.x - m_Velocity.x) * t, m_Velocity.y + (speed.y - m_Velocity.y) * t);
    }
    if (m_ViewBounds != m_PreviousViewBounds || m_ContentBounds != m_PreviousContentBounds ||
        m_Content->get_anchoredPosition() != m_PreviousPosition)
    {
        // RememberState comes last, so a move that a listener makes through SetAxisPosition is
        // part of the remembered state and doesn't raise the event again in the next frame.
        SyncScrollbars(offset);
        m_ValueChanged->Invoke(get_scrollPosition());
        RememberState();
    }
}

void ScrollRect::SyncScrollbars(Vector2 offset)
{
    if (IsLiveObject(m_HorizontalBar))
    {
        const float content = m_ContentBounds.get_size().x;
        // The handle covers the visible share of the content and shrinks while the content is out
        // of range. A view of 100 over content of 400 gives 0.25, and an offset of 20 lowers it to
        // 0.2. Empty content gives a full handle.
        m_HorizontalBar->set_handleSize(
            content > 0.0f ? Mathf::Clamp01((m_ViewBounds.get_size().x - Mathf::Abs(offset.x)) / content)
                           : 1.0f);
        m_HorizontalBar->set_position(get_horizontalPosition());
    }
    if (IsLiveObject(m_VerticalBar))
    {
        const float content = m_ContentBounds.get_size().y;
        m_VerticalBar->set_handleSize(
            content > 0.0f ? Mathf::Clamp01((m_ViewBounds.get_size().y - Mathf::Abs(offset.y)) / content)
                           : 1.0f);
        m_VerticalBar->set_position(get_verticalPosition());
    }
}

// Keeps the values that LateUpdate compares against to detect a change. The remembered position is
// also the base for the speed measured during a drag.
void ScrollRect::RememberState()
{
    m_PreviousPosition = m_Content != nullptr ? m_Content->get_anchoredPosition() : Vector2::get_zero();
    m_PreviousViewBounds = m_ViewBounds;
    m_PreviousContentBounds = m_ContentBounds;
}

// The reverse of the position getters: places the content's lower edge so that they would return
// value. The value isn't clamped, so one outside 0 to 1 puts the content beyond the edge.
void ScrollRect::SetAxisPosition(float value, int32_t axis)
{
    EnsureLayoutBuilt();
    RefreshBounds();
    if (m_Content == nullptr)
        return;
    // Content 400 wide in a view of 100 hides 300, so 0.5 puts its minimum 150 before the view's.
    // When the content fits, this is 0 after padding, and the padded box is lined up with the view
    // for whatever value is given.
    const float hidden = m_ContentBounds.get_size().get_Item(axis) - m_ViewBounds.get_size().get_Item(axis);
    const float targetMin = m_ViewBounds.get_min().get_Item(axis) - value * hidden;
    Vector3 local = m_Content->get_localPosition();
    const float newLocal = local.get_Item(axis) + targetMin - m_ContentBounds.get_min().get_Item(axis);
    // Tiny differences are dropped, so a value that comes back from a scrollbar slightly rounded
    // neither shifts the content nor ends its glide.
    if (Mathf::Abs(local.get_Item(axis) - newLocal) > 0.01f)
    {
        local.set_Item(axis, newLocal);
        m_Content->set_localPosition(local);
        m_Velocity.set_Item(axis, 0.0f);
        RefreshBounds();
    }
}

void ScrollRect::EnsureLayoutBuilt()
{
    // The second test prevents a canvas update from being forced inside a running layout rebuild,
    // for example when a position is set during that pass.
    if (!m_LayoutBuilt && !CanvasRebuildRegistry::IsRebuildingLayout())
        Canvas::ForceUpdateCanvases();
}

// Runs before layout and fixes what the layout methods use: the bar rects, their thickness and
// whether they may make the view expand. A changed bar, visibility or parent takes effect there
// only after this has run again.
void ScrollRect::CacheLayoutData()
{
    m_HorizontalBarRect =
        IsLiveObject(m_HorizontalBar) ? pravik::As<RectTransform>(m_HorizontalBar->get_transform()) : nullptr;
    m_VerticalBarRect =
        IsLiveObject(m_VerticalBar) ? pravik::As<RectTransform>(m_VerticalBar->get_transform()) : nullptr;
    Transform* own = get_transform();
    const bool viewIsChild = Object::op_Equality(get_effectiveViewRect()->get_parent(), own);
    const bool horizontalIsChild =
        m_HorizontalBarRect == nullptr || Object::op_Equality(m_HorizontalBarRect->get_parent(), own);
    const bool verticalIsChild =
        m_VerticalBarRect == nullptr || Object::op_Equality(m_VerticalBarRect->get_parent(), own);
    // Layout sizes the view and the bars against this object's rect, which works only if they are
    // its direct children. A bar that isn't set doesn't stand in the way of the other one
    // expanding.
    const bool allChildren = viewIsChild && horizontalIsChild && verticalIsChild;
    m_HorizontalBarExpands = allChildren && m_HorizontalBarRect != nullptr &&
                             m_HorizontalBarVisibility == ScrollbarVisibility::HideAndExpandView;
    m_VerticalBarExpands = allChildren && m_VerticalBarRect != nullptr &&
                           m_VerticalBarVisibility == ScrollbarVisibility::HideAndExpandView;
    m_HorizontalBarHeight =
        m_HorizontalBarRect != nullptr ? m_HorizontalBarRect->get_rect().get_height() : 0.0f;
    m_VerticalBarWidth = m_VerticalBarRect != nullptr ? m_VerticalBarRect->get_rect().get_width() : 0.0f;
}

// Decides from the bounds stored last, so they need to be current enough for the answer. SetActive
// is called only when the state really changes.
void ScrollRect::ApplyScrollbarVisibility()
{
    if (IsLiveObject(m_VerticalBar) && m_VerticalBarVisibility != ScrollbarVisibility::AlwaysShown &&
        m_VerticalBar->get_gameObject()->get_activeSelf() != get_needsVerticalScrolling())
        m_VerticalBar->get_gameObject()->SetActive(get_needsVerticalScrolling());
    if (IsLiveObject(m_HorizontalBar) && m_HorizontalBarVisibility != ScrollbarVisibility::AlwaysShown &&
        m_HorizontalBar->get_gameObject()->get_activeSelf() != get_needsHorizontalScrolling())
        m_HorizontalBar->get_gameObject()->SetActive(get_needsHorizontalScrolling());
}

void ScrollRect::ApplyHorizontalLayout()
{
    // Drops the marks of the previous pass. LayOutScrollbars adds to the same tracker later, so
    // this method has to run before ApplyVerticalLayout, or the bars' marks would be lost.
    m_Tracker.Clear();
    RectTransform* view = get_effectiveViewRect();
    if (m_HorizontalBarExpands || m_VerticalBarExpands)
    {
        // Starts from a view that fills this object, as if no bar were shown; whether a bar is
        // needed must be judged from the full size, not from what the last pass left.
        m_Tracker.Add(this, view, kDrivenViewPlacement);
        view->set_anchorMin(Vector2::get_zero());
        view->set_anchorMax(Vector2::get_one());
        view->set_sizeDelta(Vector2::get_zero());
        view->set_anchoredPosition(Vector2::get_zero());
        if (m_Content != nullptr)
            LayoutRebuildRequest::RebuildLayoutNow(m_Content);
        m_ViewBounds = BoxOf(view);
        m_ContentBounds = ContentBoundsInView();
    }
    if (m_VerticalBarExpands && get_needsVerticalScrolling())
    {
        // The anchors are stretched, so the size delta is relative to this object: a bar of 20
        // with spacing 4 gives -24. The content is laid out again because a narrower view can
        // change its size, and the next check needs the new bounds.
        view->set_sizeDelta(Vector2(-(m_VerticalBarWidth + m_VerticalBarSpacing), view->get_sizeDelta().y));
        if (m_Content != nullptr)
            LayoutRebuildRequest::RebuildLayoutNow(m_Content);
        m_ViewBounds = BoxOf(view);
        m_ContentBounds = ContentBoundsInView();
    }
    if (m_HorizontalBarExpands && get_needsHorizontalScrolling())
    {
        view->set_sizeDelta(
            Vector2(view->get_sizeDelta().x, -(m_HorizontalBarHeight + m_HorizontalBarSpacing)));
        m_ViewBounds = BoxOf(view);
        m_ContentBounds = ContentBoundsInView();
    }
    // The horizontal bar takes height and may make a vertical one necessary after all. In a view
    // of 200 by 100 with content of 250 by 95 and bars of 20, the height falls to 80, and 95 no
    // longer fits. A width delta of 0 shows that no room was reserved yet.
    if (m_VerticalBarExpands && get_needsVerticalScrolling() && view->get_sizeDelta().x == 0.0f &&
        view->get_sizeDelta().y < 0.0f)
        view->set_sizeDelta(Vector2(-(m_VerticalBarWidth + m_VerticalBarSpacing), view->get_sizeDelta().y));
}

// Follows the horizontal pass, whose final view size it needs. The bounds are measured again at
// the end because that pass can narrow the view once more without updating them.
void ScrollRect::ApplyVerticalLayout()
{
    LayOutScrollbars();
    m_ViewBounds = BoxOf(get_effectiveViewRect());
    m_ContentBounds = ContentBoundsInView();
}

// Each bar is stretched along its own axis if the other one may expand the view, and is shortened
// by the other's thickness and spacing while that one is needed, so the two don't meet in the
// corner. The cross axis keeps its values.
void ScrollRect::LayOutScrollbars()
{
    if (m_VerticalBarExpands && m_HorizontalBarRect != nullptr)
    {
        m_Tracker.Add(this, m_HorizontalBarRect, kDrivenBarX);
        RectTransform* bar = m_HorizontalBarRect;
        bar->set_anchorMin(Vector2(0.0f, bar->get_anchorMin().y));
        bar->set_anchorMax(Vector2(1.0f, bar->get_anchorMax().y));
        bar->set_anchoredPosition(Vector2(0.0f, bar->get_anchoredPosition().y));
        const float width =
            get_needsVerticalScrolling() ? -(m_VerticalBarWidth + m_VerticalBarSpacing) : 0.0f;
        bar->set_sizeDelta(Vector2(width, bar->get_sizeDelta().y));
    }
    if (m_HorizontalBarExpands && m_VerticalBarRect != nullptr)
    {
        m_Tracker.Add(this, m_VerticalBarRect, kDrivenBarY);
        RectTransform* bar = m_VerticalBarRect;
        bar->set_anchorMin(Vector2(bar->get_anchorMin().x, 0.0f));
        bar->set_anchorMax(Vector2(bar->get_anchorMax().x, 1.0f));
        bar->set_anchoredPosition(Vector2(bar->get_anchoredPosition().x, 0.0f));
        const float height =
            get_needsHorizontalScrolling() ? -(m_HorizontalBarHeight + m_HorizontalBarSpacing) : 0.0f;
        bar->set_sizeDelta(Vector2(bar->get_sizeDelta().x, height));
    }
}

void ScrollRect::RebuildForStage(CanvasRebuildStage stage)
{
    if (stage == CanvasRebuildStage::BeforeLayout)
    {
        CacheLayoutData();
    }
    else if (stage == CanvasRebuildStage::AfterLayout)
    {
        // Layout may have resized both rects. Recording the result here keeps the next LateUpdate
        // from reporting the change as scrolling, and the flag is set last, when bounds and bars
        // agree.
        RefreshBounds();
        SyncScrollbars(Vector2::get_zero());
        RememberState();
        m_LayoutBuilt = true;
    }
}

Transform* ScrollRect::ElementTransform()
{
    return get_transform();
}

void ScrollRect::OnEnable()
{
    EventSystems::UIComponentBase::OnEnable();
    // Pairs with DetachBar in OnDisable, so the bars move the content only while the component is
    // enabled.
    AttachBar(m_HorizontalBar, 0);
    AttachBar(m_VerticalBar, 1);
    CanvasRebuildRegistry::QueueForLayoutRebuild(this);
}

void ScrollRect::OnDisable()
{
    CanvasRebuildRegistry::RemoveFromRebuildQueues(this);
    DetachBar(m_HorizontalBar, 0);
    DetachBar(m_VerticalBar, 1);
    // After the component is enabled again, the first use must wait for a new layout pass, since
    // sizes may have changed in the meantime.
    m_LayoutBuilt = false;
    m_Tracker.Clear();
    m_Velocity = Vector2::get_zero();
    // Requested directly, because MarkLayout does nothing once the component no longer counts as
    // active, and the surrounding layout still has to learn that this element is gone.
    LayoutRebuildRequest::RequestLayoutRebuild(OwnRect());
    EventSystems::UIComponentBase::OnDisable();
}

void ScrollRect::OnRectTransformDimensionsChange()
{
    MarkLayout();
}

} // namespace TavroEngine::UI
