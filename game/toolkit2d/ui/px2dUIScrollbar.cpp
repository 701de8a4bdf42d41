/*
 * Turns presses on the track, drags of the thumb, held arrows and wheel turns into one stored
 * fraction and moves the thumb to match it. These inputs all end in SetValue, which clamps, raises
 * the event, places the thumb and then sends the message. Item and layout events are joined in
 * OnEnable and left in OnDisable, while the manager's events are joined only during a drag, a held
 * arrow or a hover. The fields thumbHeld, stepDirection and trackHovered record those short
 * subscriptions, so each has to change together with its add or remove.
 */
#include "game/toolkit2d/ui/px2dUIScrollbar.h"
#include "game/plugins/Live.h"

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/ui/px2dUIManager.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/Camera.h"

namespace game
{

namespace
{
using TavroEngine::Object;
using TavroEngine::Vector3;

const pravik::EnumValue kAxisNames[] = {{"AlongX", 0}, {"AlongY", 1}};
pravik::FieldInfo kScrollbarFields[] = {
    PRAVIK_FIELD(px2dUIScrollbar, trackItem, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollbar, barLength, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollbar, thumbItem, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollbar, thumbTransform, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollbar, thumbLength, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollbar, upItem, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollbar, upHover, kRunTime),
    PRAVIK_FIELD(px2dUIScrollbar, downItem, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollbar, downHover, kRunTime),
    PRAVIK_FIELD(px2dUIScrollbar, stepDistance, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollbar, wheelEnabled, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollbar, axis, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollbar, highlightBar, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollbar, barLayout, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollbar, thumbHeld, kRunTime),
    PRAVIK_FIELD(px2dUIScrollbar, trackHovered, kRunTime),
    PRAVIK_FIELD(px2dUIScrollbar, fraction, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollbar, grabOffset, kRunTime),
    PRAVIK_FIELD(px2dUIScrollbar, stepDirection, kRunTime),
    PRAVIK_FIELD(px2dUIScrollbar, stepPressTime, kRunTime),
    PRAVIK_FIELD(px2dUIScrollbar, repeatCount, kRunTime),
    PRAVIK_FIELD(px2dUIScrollbar, scrollMessage, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dUIScrollbar, Scrolled, kRunTime),
};
pravik::MethodInfo kScrollbarMethods[] = {
    PRAVIK_CTOR(px2dUIScrollbar, kPublicMethod),
    PRAVIK_METHOD(px2dUIScrollbar, get_Value, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollbar, SetValue, kPublicMethod),
    PRAVIK_METHOD(px2dUIScrollbar, SetValueQuietly, kPublicMethod),
    PRAVIK_METHOD(px2dUIScrollbar, StepBackward, kPublicMethod),
    PRAVIK_METHOD(px2dUIScrollbar, StepForward, kPublicMethod),
    PRAVIK_METHOD(px2dUIScrollbar, StepBy, kPublicMethod),
    PRAVIK_METHOD(px2dUIScrollbar, get_StepFraction, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollbar, get_MessageTarget, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollbar, set_MessageTarget, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollbar, get_BarLayout, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollbar, set_BarLayout, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollbar, UpdateThumb, kPublicMethod),
    PRAVIK_METHOD(px2dUIScrollbar, add_Scrolled, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollbar, remove_Scrolled, kAccessorMethod),
    PRAVIK_METHOD(px2dUIScrollbar, Awake, kPrivateMethod),
    PRAVIK_METHOD(px2dUIScrollbar, Start, kPrivateMethod),
    PRAVIK_METHOD(px2dUIScrollbar, OnEnable, kPrivateMethod),
    PRAVIK_METHOD(px2dUIScrollbar, OnDisable, kPrivateMethod),
};

// Each use builds a new delegate, also in the remove calls, so removal depends on delegates
// comparing equal by target and method. An add and its remove must therefore name the same method.
#define HANDLER(Method) pravik::NewDelegate<System::Action, &px2dUIScrollbar::Method>(this)
#define WHEEL_HANDLER pravik::NewDelegate<System::ActionOf<float>, &px2dUIScrollbar::OnWheel>(this)
#define LAYOUT_HANDLER pravik::NewDelegate<px2dUIReshapeHandler, &px2dUIScrollbar::LayoutChanged>(this)
} // namespace

PRAVIK_DEFINE_ENUM(px2dUIScrollAxis, {.image = kGameImage,
                                      .name = "px2dUIScrollAxis",
                                      .enumBase = &pravik::ClassOf<int32_t>,
                                      .enumValues = kAxisNames});
PRAVIK_DEFINE_CLASS(px2dUIScrollbar, {.image = kGameImage,
                                      .name = "px2dUIScrollbar",
                                      .fields = kScrollbarFields,
                                      .methods = kScrollbarMethods});

void px2dUIScrollbar::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    stepDistance = 1.0f;
    wheelEnabled = true;
    axis = px2dUIScrollAxis::AlongY;
}

void px2dUIScrollbar::Awake()
{
    if (Live(upItem))
        upHover = upItem->GetComponent<px2dUIHoverItem>();
    if (Live(downItem))
        downHover = downItem->GetComponent<px2dUIHoverItem>();
}

void px2dUIScrollbar::OnEnable()
{
    if (Live(trackItem))
    {
        trackItem->add_Pressed(HANDLER(OnTrackPressed));
        trackItem->add_HoverEntered(HANDLER(OnTrackHoverEntered));
        trackItem->add_HoverLeft(HANDLER(OnTrackHoverLeft));
    }
    if (Live(thumbItem))
    {
        thumbItem->add_Pressed(HANDLER(OnThumbPressed));
        thumbItem->add_Released(HANDLER(OnThumbReleased));
    }
    if (Live(upItem))
    {
        upItem->add_Pressed(HANDLER(OnUpPressed));
        upItem->add_Lifted(HANDLER(OnArrowLifted));
    }
    if (Live(downItem))
    {
        downItem->add_Pressed(HANDLER(OnDownPressed));
        downItem->add_Lifted(HANDLER(OnArrowLifted));
    }
    if (Live(barLayout))
        barLayout->add_Reshaped(LAYOUT_HANDLER);
}

void px2dUIScrollbar::OnDisable()
{
    if (Live(trackItem))
    {
        trackItem->remove_Pressed(HANDLER(OnTrackPressed));
        trackItem->remove_HoverEntered(HANDLER(OnTrackHoverEntered));
        trackItem->remove_HoverLeft(HANDLER(OnTrackHoverLeft));
    }
    if (Live(thumbItem))
    {
        thumbItem->remove_Pressed(HANDLER(OnThumbPressed));
        thumbItem->remove_Released(HANDLER(OnThumbReleased));
    }
    if (Live(upItem))
    {
        upItem->remove_Pressed(HANDLER(OnUpPressed));
        upItem->remove_Lifted(HANDLER(OnArrowLifted));
    }
    if (Live(downItem))
    {
        downItem->remove_Pressed(HANDLER(OnDownPressed));
        downItem->remove_Lifted(HANDLER(OnArrowLifted));
    }
    if (Live(barLayout))
        barLayout->remove_Reshaped(LAYOUT_HANDLER);
    // After the removals above no release, lift or leave can reach this object, so a drag, held
    // arrow or hover still running has to be ended here. The flags tell which manager events are
    // joined and are reset only afterwards.
    if (px2dUIManager* manager = px2dUIManager::ExistingInstance(); Live(manager))
    {
        if (thumbHeld)
            manager->remove_InputProcessed(HANDLER(DragThumb));
        if (trackHovered)
            manager->remove_WheelScrolled(WHEEL_HANDLER);
        if (stepDirection != 0)
            manager->remove_InputProcessed(HANDLER(RepeatStep));
    }
    thumbHeld = false;
    trackHovered = false;
    stepDirection = 0;
}

// ---- value

void px2dUIScrollbar::SetValue(float value)
{
    // The fraction is stored before the event, so handlers already read the new value. The thumb
    // is placed after it, so a value that a handler sets through SetValueQuietly is respected too.
    fraction = TavroEngine::Mathf::Clamp01(value);
    if (Scrolled != nullptr)
        Scrolled->Invoke(this);
    UpdateThumb();
    TavroEngine::GameObject* target = get_MessageTarget();
    if (Live(target) && !System::String::IsNullOrEmpty(scrollMessage))
        target->SendMessage(scrollMessage, this, TavroEngine::SendMessageOptions::RequireReceiver);
}

void px2dUIScrollbar::SetValueQuietly(float value)
{
    fraction = TavroEngine::Mathf::Clamp01(value);
    UpdateThumb();
}

// The thumb travels barLength minus thumbLength: with lengths 4 and 1 and a fraction of 0.5 it
// sits at 1.5 along x, or at -1.5 along y, where a growing value moves it down. The other
// coordinates stay as they were.
void px2dUIScrollbar::UpdateThumb()
{
    if (Live(thumbTransform))
    {
        const float p = (barLength - thumbLength) * fraction;
        Vector3 local = thumbTransform->get_localPosition();
        if (axis == px2dUIScrollAxis::AlongX)
            local.x = p;
        if (axis == px2dUIScrollAxis::AlongY)
            local.y = -p;
        thumbTransform->set_localPosition(local);
    }
    if (Live(highlightBar))
        highlightBar->SetValue(fraction);
}

// The sum may leave the range, since SetValue clamps it: along y with a stepDistance of 1,
// direction 1 takes 0.3 to 0.4 and 0.95 to 1.
void px2dUIScrollbar::StepBy(int32_t direction)
{
    const float step = float(direction) * kStepFraction * stepDistance;
    SetValue(axis == px2dUIScrollAxis::AlongY ? fraction + step : fraction - step);
}

// The target is stored in the track item, so a scrollbar without a track raises Scrolled but sends
// no message.
TavroEngine::GameObject* px2dUIScrollbar::get_MessageTarget()
{
    return Live(trackItem) ? trackItem->GetMessageTarget() : nullptr;
}

void px2dUIScrollbar::set_MessageTarget(TavroEngine::GameObject* value)
{
    if (Live(trackItem) && trackItem->GetMessageTarget() != value)
        trackItem->SetMessageTarget(value);
}

// The old layout has to be left first: LayoutChanged adds to barLength, so a replaced layout still
// attached would go on changing the length.
void px2dUIScrollbar::set_BarLayout(px2dUILayout* value)
{
    if (value == barLayout)
        return;
    if (Live(barLayout))
        barLayout->remove_Reshaped(LAYOUT_HANDLER);
    barLayout = value;
    if (Live(barLayout))
        barLayout->add_Reshaped(LAYOUT_HANDLER);
}

// ---- pointer

bool px2dUIScrollbar::ClickWorldPosition(px2dUIItem* item, Vector3& world)
{
    // The camera wants a depth measured from itself, so the difference of the two z positions is
    // passed: a camera at z -10 and an item at z 0 give 10. When false is returned, world has not
    // been written and must not be used.
    TavroEngine::Camera* camera = px2dUIManager::get_Instance()->CameraForObject(get_gameObject());
    if (!Live(camera))
        return false;
    const TavroEngine::Vector2 screen = item->Pointer().position;
    const float z = item->get_transform()->get_position().z;
    const Vector3 at = camera->ScreenToWorldPoint(
        Vector3(screen.x, screen.y, z - camera->get_transform()->get_position().z));
    world = Vector3(at.x, at.y, z);
    return true;
}

// Inverse of UpdateThumb: the point is taken into the space of the thumb's parent, where the
// thumb's local position is measured, and divided by the travel. With lengths 4 and 1, a local y
// of -1.5 gives 1.5 / 3 = 0.5. Points beyond the ends are clamped by SetValue.
void px2dUIScrollbar::SetValueFromWorldPoint(Vector3 world)
{
    // A track no longer than its thumb has no range to map onto.
    const float range = barLength - thumbLength;
    if (!(range > 0.0f) || !Live(thumbTransform))
        return;
    TavroEngine::Transform* parent = thumbTransform->get_parent();
    const Vector3 local = Live(parent) ? parent->InverseTransformPoint(world) : world;
    SetValue((axis == px2dUIScrollAxis::AlongX ? local.x : -local.y) / range);
}

void px2dUIScrollbar::OnTrackPressed()
{
    Vector3 world;
    if (ClickWorldPosition(trackItem, world))
        SetValueFromWorldPoint(world);
}

void px2dUIScrollbar::SetHoverLights(bool on)
{
    if (Live(upHover))
        upHover->set_IsOver(on);
    if (Live(downHover))
        downHover->set_IsOver(on);
}

// Starts a drag that DragThumb follows on each input pass until the release. Testing thumbHeld
// keeps a second press without a release in between from subscribing twice.
void px2dUIScrollbar::OnThumbPressed()
{
    if (!thumbHeld)
        px2dUIManager::get_Instance()->add_InputProcessed(HANDLER(DragThumb));
    thumbHeld = true;
    Vector3 world;
    if (ClickWorldPosition(thumbItem, world))
    {
        // Keeps the distance from the pointer to the thumb's origin, so the thumb does not jump
        // when grabbed: with the thumb at y 2 and the press at 1.7 the offset is 0.3, and a
        // pointer moved to 1.2 puts the thumb at 1.5.
        grabOffset = thumbItem->get_transform()->get_position() - world;
        grabOffset.z = 0.0f;
    }
    SetHoverLights(true);
}

void px2dUIScrollbar::DragThumb()
{
    Vector3 world;
    if (ClickWorldPosition(thumbItem, world))
        SetValueFromWorldPoint(world + grabOffset);
}

void px2dUIScrollbar::OnThumbReleased()
{
    if (thumbHeld)
        if (px2dUIManager* manager = px2dUIManager::ExistingInstance(); Live(manager))
            manager->remove_InputProcessed(HANDLER(DragThumb));
    thumbHeld = false;
    SetHoverLights(false);
}

// ---- arrows

void px2dUIScrollbar::BeginStepping(int32_t direction)
{
    // The first step is taken at once, and RepeatStep measures the hold from this moment. If the
    // other arrow is pressed while stepping, only direction, time and count are replaced, as the
    // subscription is already there.
    stepPressTime = TavroEngine::Time::get_realtimeSinceStartup();
    repeatCount = 0.0f;
    if (stepDirection == 0)
        px2dUIManager::get_Instance()->add_InputProcessed(HANDLER(RepeatStep));
    stepDirection = direction;
    StepBy(stepDirection);
}

void px2dUIScrollbar::OnArrowLifted()
{
    if (stepDirection != 0)
        if (px2dUIManager* manager = px2dUIManager::ExistingInstance(); Live(manager))
            manager->remove_InputProcessed(HANDLER(RepeatStep));
    stepDirection = 0;
}

// stepPressTime stays at the press, so the hold time only grows: once the first repeat has come
// after 0.55 s, the 0.45 s limit is already passed and each later pass steps again. The count
// serves only to tell the first repeat from the later ones.
void px2dUIScrollbar::RepeatStep()
{
    const float held = TavroEngine::Time::get_realtimeSinceStartup() - stepPressTime;
    if ((repeatCount == 0.0f && held > kFirstRepeatDelay) || (repeatCount != 0.0f && held > kRepeatDelay))
    {
        repeatCount += 1.0f;
        StepBy(stepDirection);
    }
}

// ---- wheel and layout

void px2dUIScrollbar::OnTrackHoverEntered()
{
    // trackHovered stands for the wheel subscription, not merely for the pointer's place: if the
    // wheel is disabled on entering, it stays false and leaving has nothing to undo.
    if (!wheelEnabled)
        return;
    if (!trackHovered)
        px2dUIManager::get_Instance()->add_WheelScrolled(WHEEL_HANDLER);
    trackHovered = true;
}

void px2dUIScrollbar::OnTrackHoverLeft()
{
    if (trackHovered)
        if (px2dUIManager* manager = px2dUIManager::ExistingInstance(); Live(manager))
            manager->remove_WheelScrolled(WHEEL_HANDLER);
    trackHovered = false;
}

// Only the sign counts: a strong turn steps no further than a weak one, and zero does nothing.
void px2dUIScrollbar::OnWheel(float amount)
{
    if (amount > 0.0f)
        StepBy(-1);
    else if (amount < 0.0f)
        StepBy(1);
}

// The length grows by the difference of the two edge movements: deltas of -0.5 and 0.5 lengthen
// the bar by 1, while equal deltas, a plain shift, change nothing.
void px2dUIScrollbar::LayoutChanged(Vector3 minDelta, Vector3 maxDelta)
{
    barLength += axis == px2dUIScrollAxis::AlongX ? maxDelta.x - minDelta.x : maxDelta.y - minDelta.y;
}

} // namespace game

#undef HANDLER
#undef WHEEL_HANDLER
#undef LAYOUT_HANDLER
