/*
 * Scrolls a content container along one axis and keeps the stored fraction, the container's local
 * position and an optional scrollbar in step. Length changes, scrollbar events and outside callers
 * go through SetValue, which clamps the fraction and derives the position from it. A swipe runs
 * the other way: SwipeUpdate works out an offset on each input event of the manager and derives
 * the fraction, which may then lie outside 0..1. OnEnable and OnDisable attach and detach the
 * lasting handlers, while the wheel and swipe handlers are attached only for a hover, or for a
 * press and its inertia.
 */
#include "game/toolkit2d/ui/px2dUIScrollableArea.h"
#include "game/plugins/Live.h"

#include <cmath>
#include <limits>

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/ui/px2dUIClock.h"
#include "game/toolkit2d/ui/px2dUIManager.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Bounds.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Mesh.h"
#include "managed/engine/rendering/MeshFilter.h"

namespace game
{

namespace
{
using TavroEngine::Mathf;
using TavroEngine::Matrix4x4;
using TavroEngine::Object;
using TavroEngine::Transform;
using TavroEngine::Vector3;

constexpr float kLargest = 3.4028235e38f;
pravik::FieldInfo kAreaFields[] = {
    PRAVIK_FIELD(px2dUIScrollableArea, contentLength, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollableArea, visibleLength, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollableArea, contentContainer, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollableArea, scrollbar, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollableArea, backgroundItem, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollableArea, axis, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollableArea, swipeEnabled, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollableArea, wheelEnabled, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollableArea, backgroundLayout, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollableArea, contentLayout, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollableArea, backgroundHeld, kRunTime),
    PRAVIK_FIELD(px2dUIScrollableArea, backgroundHovered, kRunTime),
    PRAVIK_FIELD(px2dUIScrollableArea, pressLocalPosition, kRunTime),
    PRAVIK_FIELD(px2dUIScrollableArea, swipeStartOffset, kRunTime),
    PRAVIK_FIELD(px2dUIScrollableArea, swipeTargetOffset, kRunTime),
    PRAVIK_FIELD(px2dUIScrollableArea, swiping, kRunTime),
    PRAVIK_FIELD(px2dUIScrollableArea, lastPointerLocal, kRunTime),
    PRAVIK_FIELD(px2dUIScrollableArea, swipeVelocity, kRunTime),
    PRAVIK_FIELD(px2dUIScrollableArea, snapVelocity, kRunTime),
    PRAVIK_FIELD(px2dUIScrollableArea, scrollMessage, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollableArea, fraction, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollableArea, Scrolled, kRunTime),
    PRAVIK_STATIC_FIELD(px2dUIScrollableArea, boxCorners, pravik::kFieldPrivate),
};
pravik::MethodInfo kAreaMethods[] = {
    PRAVIK_CTOR(px2dUIScrollableArea, kPublicMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, get_ContentLength, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, SetContentLength, kPublicMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, get_VisibleLength, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, SetVisibleLength, kPublicMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, get_Value, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, SetValue, kPublicMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, SetValueQuietly, kPublicMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, MeasureContentLength, kPublicMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, get_MessageTarget, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, set_MessageTarget, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, get_BackgroundLayout, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, set_BackgroundLayout, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, get_ContentLayout, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, set_ContentLayout, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, get_ContentOffset, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, set_ContentOffset, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, add_Scrolled, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, remove_Scrolled, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIScrollableArea, OnDisable, kPrivateMethod),
};

// Each use makes a fresh delegate on `this`, so a remove call finds its earlier add only when
// delegates compare by object and method rather than by address.
#define HANDLER(Method) pravik::NewDelegate<System::Action, &px2dUIScrollableArea::Method>(this)
#define SCROLLBAR_HANDLER                                                                                    \
    pravik::NewDelegate<px2dUIScrollbarHandler, &px2dUIScrollableArea::OnScrollbarScrolled>(this)
#define WHEEL_HANDLER pravik::NewDelegate<System::ActionOf<float>, &px2dUIScrollableArea::OnWheel>(this)
#define RESHAPE_HANDLER                                                                                      \
    pravik::NewDelegate<px2dUIReshapeHandler, &px2dUIScrollableArea::OnBackgroundLayoutReshaped>(this)
} // namespace

PRAVIK_DEFINE_CLASS(px2dUIScrollableArea, {.image = kGameImage,
                                           .name = "px2dUIScrollableArea",
                                           .fields = kAreaFields,
                                           .methods = kAreaMethods});

pravik::Array<Vector3>* px2dUIScrollableArea::boxCorners = nullptr;

void px2dUIScrollableArea::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    contentLength = 1.0f;
    visibleLength = 1.0f;
    axis = px2dUIScrollAxis::AlongY;
    swipeEnabled = true;
    wheelEnabled = true;
    // The corner signs are shared by all areas and built by the first one constructed;
    // AccumulateMeshBounds depends on them.
    if (boxCorners == nullptr)
        boxCorners = pravik::Array<Vector3>::New({Vector3(-1, -1, -1), Vector3(1, -1, -1), Vector3(-1, 1, -1),
                                                  Vector3(1, 1, -1), Vector3(-1, -1, 1), Vector3(1, -1, 1),
                                                  Vector3(-1, 1, 1), Vector3(1, 1, 1)});
}

void px2dUIScrollableArea::OnEnable()
{
    if (Live(scrollbar))
        scrollbar->add_Scrolled(SCROLLBAR_HANDLER);
    if (Live(backgroundItem))
    {
        backgroundItem->add_Pressed(HANDLER(OnBackgroundPressed));
        backgroundItem->add_Released(HANDLER(OnBackgroundReleased));
        backgroundItem->add_HoverEntered(HANDLER(OnBackgroundHoverEntered));
        backgroundItem->add_HoverLeft(HANDLER(OnBackgroundHoverLeft));
    }
    if (Live(backgroundLayout))
        backgroundLayout->add_Reshaped(RESHAPE_HANDLER);
    if (Live(contentLayout))
        contentLayout->add_ContentChanged(HANDLER(OnContentLayoutChanged));
}

void px2dUIScrollableArea::OnDisable()
{
    if (Live(scrollbar))
        scrollbar->remove_Scrolled(SCROLLBAR_HANDLER);
    if (Live(backgroundItem))
    {
        backgroundItem->remove_Pressed(HANDLER(OnBackgroundPressed));
        backgroundItem->remove_Released(HANDLER(OnBackgroundReleased));
        backgroundItem->remove_HoverEntered(HANDLER(OnBackgroundHoverEntered));
        backgroundItem->remove_HoverLeft(HANDLER(OnBackgroundHoverLeft));
    }
    if (Live(backgroundLayout))
        backgroundLayout->remove_Reshaped(RESHAPE_HANDLER);
    if (Live(contentLayout))
        contentLayout->remove_ContentChanged(HANDLER(OnContentLayoutChanged));
    // The wheel handler is attached while backgroundHovered is set, so the flag is tested here
    // first and cleared only afterwards.
    px2dUIManager* manager = px2dUIManager::ExistingInstance();
    if (backgroundHovered && Live(manager))
        manager->remove_WheelScrolled(WHEEL_HANDLER);
    backgroundHovered = false;
    StopSwipe();
    swipeVelocity = 0.0f;
}

// Ends both a press and its inertia. SwipeUpdate is attached while either flag is set, so the test
// has to come before the flags are cleared. swipeVelocity is left alone; OnDisable and a new press
// reset it.
void px2dUIScrollableArea::StopSwipe()
{
    if (backgroundHeld || swiping)
        if (px2dUIManager* manager = px2dUIManager::ExistingInstance(); Live(manager))
            manager->remove_InputProcessed(HANDLER(SwipeUpdate));
    backgroundHeld = false;
    swiping = false;
}

// ---- lengths and value

void px2dUIScrollableArea::SetContentLength(float value)
{
    RescaleForLengths(contentLength, value, visibleLength, visibleLength);
}

void px2dUIScrollableArea::SetVisibleLength(float value)
{
    RescaleForLengths(contentLength, contentLength, visibleLength, value);
}

// Changes the lengths while keeping the content where it is: the old offset is divided by the new
// range. With content 10, visible 2 and value 0.5 the offset is 4; content 18 makes the range 16
// and the value 0.25, which is 4 again. A new range of 0 gives 0, and SetValue clamps a result
// outside 0..1, so content that became too short stops at its end.
void px2dUIScrollableArea::RescaleForLengths(float oldContent, float newContent, float oldVisible,
                                             float newVisible)
{
    const float newRange = newContent - newVisible;
    const float value = newRange == 0.0f ? 0.0f : (oldContent - oldVisible) * get_Value() / newRange;
    // Both lengths must be stored before SetValue, since UpdateContentPosition computes from the
    // fields.
    contentLength = newContent;
    visibleLength = newVisible;
    UpdateScrollbarVisibility();
    SetValue(value);
}

void px2dUIScrollableArea::UpdateScrollbarVisibility()
{
    if (!Live(scrollbar))
        return;
    TavroEngine::GameObject* bar = scrollbar->get_gameObject();
    // Content that exactly fills the view counts as not scrollable, so the bar is hidden then too.
    const bool wanted = contentLength > visibleLength;
    if (bar->get_activeSelf() != wanted)
        bar->SetActive(wanted);
}

// Clamps on reading because a swipe can leave the stored fraction past an end: 1.1 reads as 1.
float px2dUIScrollableArea::get_Value()
{
    return Mathf::Clamp01(fraction);
}

void px2dUIScrollableArea::SetValue(float value)
{
    const float v = Mathf::Clamp01(value);
    if (v != fraction)
    {
        // Stored before the event, so a handler reads the new value, and one that sets the same
        // value again changes nothing.
        fraction = v;
        if (Scrolled != nullptr)
            Scrolled->Invoke(this);
        StopSwipe(); // a value set from outside ends any swipe
        SendScrollMessage();
    }
    if (Live(scrollbar))
        scrollbar->SetValueQuietly(fraction);
    // Runs even when the fraction is unchanged, because RescaleForLengths may have altered the
    // range the offset depends on.
    UpdateContentPosition();
}

// Raises neither Scrolled nor the scroll message. It does not end a swipe either, so a running one
// overrides the value at its next update.
void px2dUIScrollableArea::SetValueQuietly(float value)
{
    fraction = Mathf::Clamp01(value);
    if (Live(scrollbar))
        scrollbar->SetValueQuietly(fraction);
    UpdateContentPosition();
}

void px2dUIScrollableArea::UpdateContentPosition()
{
    // Content 10, visible 2 and value 0.5 give an offset of 4. Content shorter than the view has a
    // negative range, which Max holds at 0 so that it rests at the start.
    const float a = Mathf::Max(0.0f, (contentLength - visibleLength) * get_Value());
    Vector3 offset = get_ContentOffset();
    if (axis == px2dUIScrollAxis::AlongX)
        offset.x = a;
    if (axis == px2dUIScrollAxis::AlongY)
        offset.y = a;
    set_ContentOffset(offset);
}

// An x offset of 4 means the container stands at local x -4, a y offset of 4 that it stands at +4.
// set_ContentOffset mirrors x back, so the two must change together. Without a container the
// offset reads as zero.
Vector3 px2dUIScrollableArea::get_ContentOffset()
{
    if (!Live(contentContainer))
        return Vector3(0, 0, 0);
    Vector3 local = contentContainer->get_transform()->get_localPosition();
    local.x = -local.x;
    return local;
}

void px2dUIScrollableArea::set_ContentOffset(Vector3 value)
{
    if (Live(contentContainer))
        contentContainer->get_transform()->set_localPosition(Vector3(-value.x, value.y, value.z));
}

// The target comes from the background item, so an area without one raises Scrolled but sends no
// message.
void px2dUIScrollableArea::SendScrollMessage()
{
    TavroEngine::GameObject* target = get_MessageTarget();
    if (Live(target) && !System::String::IsNullOrEmpty(scrollMessage))
        target->SendMessage(scrollMessage, this, TavroEngine::SendMessageOptions::RequireReceiver);
}

TavroEngine::GameObject* px2dUIScrollableArea::get_MessageTarget()
{
    return Live(backgroundItem) ? backgroundItem->GetMessageTarget() : nullptr;
}

void px2dUIScrollableArea::set_MessageTarget(TavroEngine::GameObject* value)
{
    if (Live(backgroundItem) && backgroundItem->GetMessageTarget() != value)
        backgroundItem->SetMessageTarget(value);
}

void px2dUIScrollableArea::set_BackgroundLayout(px2dUILayout* value)
{
    if (value == backgroundLayout)
        return;
    // The old layout has to be detached before the pointer is replaced, as it could not be reached
    // through the field afterwards.
    if (Live(backgroundLayout))
        backgroundLayout->remove_Reshaped(RESHAPE_HANDLER);
    backgroundLayout = value;
    if (Live(backgroundLayout))
        backgroundLayout->add_Reshaped(RESHAPE_HANDLER);
}

void px2dUIScrollableArea::set_ContentLayout(px2dUILayoutContainer* value)
{
    if (value == contentLayout)
        return;
    if (Live(contentLayout))
        contentLayout->remove_ContentChanged(HANDLER(OnContentLayoutChanged));
    contentLayout = value;
    if (Live(contentLayout))
        contentLayout->add_ContentChanged(HANDLER(OnContentLayoutChanged));
}

// ---- scrollbar, wheel, layouts

void px2dUIScrollableArea::OnScrollbarScrolled(px2dUIScrollbar* bar)
{
    SetValue(bar->get_Value());
    // Cleared before the release call, because OnBackgroundReleased detaches SwipeUpdate only when
    // no swipe is running; otherwise the drag would coast on against the scrollbar.
    swiping = false;
    if (backgroundHeld)
        OnBackgroundReleased();
}

// backgroundHovered records that the wheel handler is attached, not just that the pointer is over
// the item: an enter with the wheel disabled leaves it unset, and a repeated enter adds no second
// handler.
void px2dUIScrollableArea::OnBackgroundHoverEntered()
{
    if (!wheelEnabled)
        return;
    if (!backgroundHovered)
        px2dUIManager::get_Instance()->add_WheelScrolled(WHEEL_HANDLER);
    backgroundHovered = true;
}

void px2dUIScrollableArea::OnBackgroundHoverLeft()
{
    if (backgroundHovered)
        if (px2dUIManager* manager = px2dUIManager::ExistingInstance(); Live(manager))
            manager->remove_WheelScrolled(WHEEL_HANDLER);
    backgroundHovered = false;
}

// A positive amount scrolls toward the start, a negative one toward the end, and zero does
// nothing. With a scrollbar the step is left to it; otherwise SetValue clamps the result at the
// ends.
void px2dUIScrollableArea::OnWheel(float amount)
{
    if (amount > 0.0f)
    {
        if (Live(scrollbar))
            scrollbar->StepBy(-1);
        else
            SetValue(get_Value() - kWheelStep);
    }
    else if (amount < 0.0f)
    {
        if (Live(scrollbar))
            scrollbar->StepBy(1);
        else
            SetValue(get_Value() + kWheelStep);
    }
}

void px2dUIScrollableArea::OnBackgroundLayoutReshaped(Vector3 minDelta, Vector3 maxDelta)
{
    // Only the change in extent counts: with 2 from maxDelta and -1 from minDelta, a visible
    // length of 5 becomes 8. Equal deltas leave the length alone.
    RescaleForLengths(contentLength, contentLength, visibleLength,
                      visibleLength + OnAxis(maxDelta) - OnAxis(minDelta));
}

void px2dUIScrollableArea::OnContentLayoutChanged()
{
    if (!Live(contentLayout))
        return;
    const TavroEngine::Vector2 size = contentLayout->ContentSize();
    RescaleForLengths(contentLength, axis == px2dUIScrollAxis::AlongX ? size.x : size.y, visibleLength,
                      visibleLength);
}

// ---- swipe

bool px2dUIScrollableArea::PointerLocal(Vector3& local)
{
    TavroEngine::Camera* camera = px2dUIManager::get_Instance()->CameraForObject(get_gameObject());
    // On failure `local` is not written, so callers must test the result before they use it.
    if (!Live(camera))
        return false;
    const TavroEngine::Vector2 screen = backgroundItem->Pointer().position;
    const float z = backgroundItem->get_transform()->get_position().z;
    // ScreenToWorldPoint takes z as a distance from the camera, so the item's depth is made
    // relative to the camera's z, which suits a camera looking along the z axis.
    const Vector3 at = camera->ScreenToWorldPoint(
        Vector3(screen.x, screen.y, z - camera->get_transform()->get_position().z));
    local = get_transform()->InverseTransformPoint(Vector3(at.x, at.y, z));
    return true;
}

void px2dUIScrollableArea::OnBackgroundPressed()
{
    if (!swipeEnabled || !(contentLength > visibleLength))
        return;
    Vector3 local;
    if (!PointerLocal(local))
        return;
    // A press may catch a swipe that is still coasting, with SwipeUpdate already attached; adding
    // it again would run it twice per event. Since swiping stays set, the caught content follows
    // the pointer at once, without the threshold.
    if (!backgroundHeld && !swiping)
        px2dUIManager::get_Instance()->add_InputProcessed(HANDLER(SwipeUpdate));
    // TrackSwipeTarget computes each target afresh from this start offset plus the travel since
    // the press, so the rubber band of one update does not build up in the next.
    pressLocalPosition = lastPointerLocal = local;
    swipeStartOffset = swipeTargetOffset = get_ContentOffset();
    backgroundHeld = true;
    swipeVelocity = 0.0f;
}

void px2dUIScrollableArea::OnBackgroundReleased()
{
    if (!swipeEnabled)
        return;
    // A press that never became a swipe has nothing to coast, so its updates end here.
    if (backgroundHeld && !swiping)
        if (px2dUIManager* manager = px2dUIManager::ExistingInstance(); Live(manager))
            manager->remove_InputProcessed(HANDLER(SwipeUpdate));
    backgroundHeld = false; // a running swipe keeps going: its inertia
}

void px2dUIScrollableArea::TrackSwipeTarget()
{
    Vector3 local;
    if (!PointerLocal(local))
        return;
    Vector3 d = local - pressLocalPosition;
    // The offset's x runs against the container's, so a drag of 3 to the left gives d.x = 3 and
    // the content follows the pointer. y needs no flip.
    d.x = -d.x;
    float travel;
    if (axis == px2dUIScrollAxis::AlongY)
    {
        // A distance since the last stored pointer position, not a rate per second.
        // lastPointerLocal keeps the press point until the threshold is passed, so the first
        // swiping update measures from there.
        swipeVelocity = local.y - lastPointerLocal.y;
        travel = d.y;
    }
    else
    {
        swipeVelocity = -(local.x - lastPointerLocal.x);
        travel = d.x;
    }
    if (!swiping)
    {
        // Only travel along the scroll axis counts, so a drag across it does not start a swipe.
        if (!(std::fabs(travel) > kSwipeThreshold))
            return;
        swiping = true;
        px2dUIManager::get_Instance()->CancelChildPresses(backgroundItem);
    }
    const Vector3 current = get_ContentOffset();
    Vector3 t = swipeStartOffset + d;
    // The cross axis and z come from the container as it stands now, so a swipe moves the content
    // along one axis only.
    if (axis == px2dUIScrollAxis::AlongY)
        t.x = current.x;
    else
        t.y = current.y;
    t.z = current.z;
    swipeTargetOffset = t;
    lastPointerLocal = local;
}

// Runs on the manager's InputProcessed event from a press until the swipe has come to rest. While
// held, the target follows the pointer; after release it springs back into range, coasts, or ends.
// The target is written back to swipeTargetOffset, from which the next update after a release
// continues.
void px2dUIScrollableArea::SwipeUpdate()
{
    const float range = contentLength - visibleLength;
    if (backgroundHeld)
        TrackSwipeTarget();
    if (!swiping)
        return;
    float target = OnAxis(swipeTargetOffset);
    float value;
    const float dt = px2dUIClock::DeltaTime();
    if (backgroundHeld)
    {
        // The rubber band: past an end the content follows at a growing lag.
        if (target < 0.0f)
        {
            target += target / visibleLength * kRubberBand;
            // The limit keeps the correction from carrying the target across the end it is
            // measured from.
            if (target > 0.0f)
                target = 0.0f;
        }
        if (target > range)
        {
            target += (target - range) / visibleLength * kRubberBand;
            if (target < range)
                target = range;
        }
    }
    else
    {
        // The speed under which motion counts as stopped scales with the view, and serves both the
        // spring and the inertia.
        const float rest = visibleLength * kRestFraction;
        if (target < 0.0f || target > range)
        {
            const float goal = target < 0.0f ? 0.0f : range;
            // SmoothTowards carries its speed in snapVelocity from one update to the next, so it
            // has to be a field. Once that speed is under the limit, the target is set to the end
            // itself and the range test no longer matches.
            target = Mathf::SmoothTowards(target, goal, snapVelocity, kSnapSmoothTime,
                                          std::numeric_limits<float>::infinity(), dt);
            if (std::fabs(snapVelocity) < rest)
            {
                snapVelocity = 0.0f;
                target = goal;
            }
            // Inertia is dropped past an end, so after the snap the next update finds zero speed
            // within range and ends the swipe.
            swipeVelocity = 0.0f;
        }
        else if (swipeVelocity != 0.0f)
        {
            target += swipeVelocity * dt * kInertiaGain;
            // Lerp toward 0 only approaches it, so a speed at or under the limit is cut to exactly
            // 0, the value the last branch waits for.
            swipeVelocity =
                std::fabs(swipeVelocity) > rest ? Mathf::Lerp(swipeVelocity, 0.0f, dt * kInertiaDecay) : 0.0f;
        }
        else
        {
            // In range and at rest, so the handler detaches itself; the lines below still run for
            // this update.
            swiping = false;
            if (px2dUIManager* manager = px2dUIManager::ExistingInstance(); Live(manager))
                manager->remove_InputProcessed(HANDLER(SwipeUpdate));
        }
    }
    if (axis == px2dUIScrollAxis::AlongX)
        swipeTargetOffset.x = target;
    else
        swipeTargetOffset.y = target;
    // Dividing by a range near 0 would blow up the value, so it is 0 then. A target of 9 in a
    // range of 8 gives 1.125.
    value = range > Mathf::GetEpsilon() ? target / range : 0.0f;

    if (value != fraction)
    {
        fraction = value; // unclamped: the rubber band shows values past the ends
        set_ContentOffset(swipeTargetOffset);
        if (Scrolled != nullptr)
            Scrolled->Invoke(this);
        SendScrollMessage();
    }
    // The offset is read back from the container, so the scrollbar shows where the content stands
    // even if a Scrolled handler has just moved it.
    if (Live(scrollbar))
        scrollbar->SetValueQuietly(range > Mathf::GetEpsilon() ? OnAxis(get_ContentOffset()) / range
                                                               : fraction);
}

// ---- measuring

void px2dUIScrollableArea::AccumulateMeshBounds(Matrix4x4 matrix, Vector3& min, Vector3& max,
                                                Transform* transform)
{
    auto* filter = transform->GetComponent<TavroEngine::MeshFilter>();
    if (Live(filter))
        if (TavroEngine::Mesh* mesh = filter->get_sharedMesh(); Live(mesh))
        {
            const TavroEngine::Bounds b = mesh->get_bounds();
            const Matrix4x4 mm = matrix * transform->get_localToWorldMatrix();
            // All eight corners are needed because, once rotated, a box can have its extreme point
            // at any of them. With centre 0 and extents (2, 1, 0), the corner (1, -1, -1) gives
            // (2, -1, 0) before the matrix.
            for (uint32_t i = 0; i < boxCorners->Length(); ++i)
            {
                const Vector3 p = mm.TransformPoint(b.get_center() +
                                                    Vector3::Scale(b.get_extents(), boxCorners->Data()[i]));
                min = Vector3::Min(min, p);
                max = Vector3::Max(max, p);
            }
        }
    for (int32_t i = 0; i < transform->get_childCount(); ++i)
    {
        Transform* child = transform->GetChild(i);
        // An inactive child drops out with everything below it; the starting transform itself is
        // not tested.
        if (child->get_gameObject()->get_activeSelf())
            AccumulateMeshBounds(matrix, min, max, child);
    }
}

float px2dUIScrollableArea::MeasureContentLength()
{
    const Vector3 startMin(kLargest, kLargest, kLargest);
    const Vector3 startMax(-kLargest, -kLargest, -kLargest);
    Vector3 min = startMin, max = startMax;
    if (Live(contentContainer))
    {
        Transform* container = contentContainer->get_transform();
        AccumulateMeshBounds(container->get_worldToLocalMatrix(), min, max, container);
    }
    // Start values that are still in place mean no mesh was found.
    if (min != startMin && max != startMax)
    {
        // The container's origin counts as part of the content, so a gap before the first mesh is
        // kept: meshes from y -12 to -2 measure 12, not 10.
        min = Vector3::Min(min, Vector3(0, 0, 0));
        max = Vector3::Max(max, Vector3(0, 0, 0));
        return axis == px2dUIScrollAxis::AlongY ? max.y - min.y : max.x - min.x;
    }
    TavroEngine::Debug::LogError(System::String::New(kNoMeshesText));
    // Stays under visibleLength, 9 for a view of 10, so content given this length does not scroll.
    return visibleLength * 0.9f;
}

} // namespace game

#undef HANDLER
#undef SCROLLBAR_HANDLER
#undef WHEEL_HANDLER
#undef RESHAPE_HANDLER
