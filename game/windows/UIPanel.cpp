/*
 * Shows and hides a panel by sliding or scaling its body while a dimmer behind it fades.
 * ShowAnimated activates the object, calls OnShow, runs the one-time setup and starts the
 * coroutines; Hide starts the reverse, and the object is deactivated only once the body has left.
 * The busy flag covers the body's movement, and requests made during it are dropped, not queued.
 * The dimmer fades in a coroutine of its own that does not touch busy. Derived panels follow the
 * progress through the empty On... hooks, and the tables at the end register the class for
 * reflection.
 */
#include "game/windows/UIPanel.h"
#include "game/plugins/Live.h"

#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/ui/px2dUIItem.h"
#include "game/windows/Easing.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Delegate.h"

namespace game
{

namespace
{
using TavroEngine::Object;
using TavroEngine::Vector3;

} // namespace

void UIPanel::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // The settle time is part of the duration, not added to it: with these defaults the main
    // movement takes 0.3 and the settling 0.1. It must stay below duration, or no time is left for
    // the main movement.
    duration = 0.4f;
    settleTime = 0.1f;
    overshoot = 0.1f;
    useUnscaledTime = true;
    dimBackground = true;
}

bool UIPanel::IsShown()
{
    // Reads the object's own active flag, so a panel that is still animating out counts as shown
    // until AnimateHide deactivates it.
    return get_gameObject()->get_activeSelf();
}

void UIPanel::OnShow(bool) {}
void UIPanel::OnShowAnimationBegin() {}
void UIPanel::OnShown() {}
void UIPanel::OnHideAnimationBegin() {}
void UIPanel::OnHidden() {}

// Goes through Hide and its guards, so a click on the dimmer while the body is still moving has no
// effect.
void UIPanel::OnDimmerClicked()
{
    Hide();
}

void UIPanel::Initialize()
{
    // Runs once, because a second subscription would call the click handler twice per click and a
    // later reading of restY could catch the body away from its rest. ShowAnimated and Hide both
    // call this before they start a movement.
    if (initialised)
        return;
    initialised = true;
    if (Live(body))
        restY = body->get_transform()->get_localPosition().y;
    if (Live(dimmer))
        if (px2dUIItem* item = dimmer->get_gameObject()->GetComponent<px2dUIItem>(); Live(item))
            item->add_Clicked(pravik::NewDelegate<System::Action, &UIPanel::OnDimmerClicked>(this));
}

float UIPanel::TimeStep()
{
    return useUnscaledTime ? TavroEngine::Time::get_unscaledDeltaTime() : TavroEngine::Time::get_deltaTime();
}

// The meaning of value depends on the animation: a local height for Slide, a uniform x and y scale
// for Scale. Slide reads the position afresh each time, so changes made elsewhere to x and z
// survive.
void UIPanel::ApplyBodyValue(float value)
{
    // A body destroyed while it moves is left alone; the timing runs on.
    if (!Live(body))
        return;
    TavroEngine::Transform* moved = body->get_transform();
    if (animation == UIPanelAnimation::Slide)
    {
        const Vector3 at = moved->get_localPosition();
        moved->set_localPosition(Vector3(at.x, value, at.z));
    }
    else if (animation == UIPanelAnimation::Scale)
        moved->set_localScale(Vector3(value, value, 1.0f));
}

// Changes only the alpha and keeps the colour. There is no check here, so callers must first make
// sure the dimmer is alive.
void UIPanel::SetDimmerAlpha(float alpha)
{
    TavroEngine::Color colour = dimmer->GetColor();
    colour.a = alpha;
    dimmer->SetColor(colour);
}

void UIPanel::StartFade(float from, float to, float delay)
{
    StartCoroutine(FadeDimmer(from, to, duration * kDimmerTimeFactor, delay));
}

void UIPanel::ShowAnimated(bool dim, float delay)
{
    if (IsShown() || busy)
        return;
    dimBackground = dim;
    get_gameObject()->SetActive(true);
    // The argument is true only while the setup has not run. Because the hook comes before
    // Initialize, an override can still move the body on that first call and the new height
    // becomes the rest position.
    OnShow(!initialised);
    Initialize();
    if (Live(dimmer) && dimBackground)
    {
        // Without an animation the delay is not used: the dimmer takes its full alpha at once and,
        // further down, OnShown follows in the same call.
        if (animation != UIPanelAnimation::None)
            StartFade(0.0f, kDimmerAlpha, delay);
        else
            SetDimmerAlpha(kDimmerAlpha);
    }
    if (!Live(body))
        return;
    switch (animation)
    {
    case UIPanelAnimation::Slide:
        StartCoroutine(AnimateShow(restY + kSlideHeight, restY, duration, delay));
        break;
    case UIPanelAnimation::Scale:
        StartCoroutine(AnimateShow(0.0f, 1.0f, duration, delay));
        break;
    default:
        OnShown();
        break;
    }
}

void UIPanel::Hide()
{
    // A panel may be hidden without ever having been shown through ShowAnimated, for example when
    // it starts out active. The slide needs restY even then, so the setup comes before the guards.
    Initialize();
    if (!IsShown() || busy)
        return;
    // dimBackground still holds the choice made by the last ShowAnimated, so a dimmer that was not
    // brought up is not faded out from full alpha.
    if (Live(dimmer) && dimBackground)
    {
        if (animation != UIPanelAnimation::None)
            StartFade(kDimmerAlpha, 0.0f, 0.0f);
        else
            SetDimmerAlpha(0.0f);
    }
    if (!Live(body))
        return;
    switch (animation)
    {
    case UIPanelAnimation::Slide:
        StartCoroutine(AnimateHide(restY, restY + kSlideHeight, duration, 0.0f));
        break;
    case UIPanelAnimation::Scale:
        StartCoroutine(AnimateHide(1.0f, 0.0f, duration, 0.0f));
        break;
    default:
        get_gameObject()->SetActive(false);
        OnHidden();
        break;
    }
}

pravik::Routine UIPanel::AnimateShow(float from, float to, float length, float delay)
{
    busy = true;
    // Places the body at its start before the delay, so it does not sit at its rest position while
    // waiting.
    ApplyBodyValue(from);
    if (delay != 0.0f)
        co_yield pravik::New<TavroEngine::WaitForSeconds>(delay);
    OnShowAnimationBegin();
    // Past the rest by the overshoot, easing out...
    const float travel = length - settleTime;
    // For Scale, from 0 to 1 with an overshoot of 0.1, the peak is 1.1. For Slide the body comes
    // from above and dips below restY by a tenth of kSlideHeight.
    const float peak = from + (to - from) * (1.0f + overshoot);
    float elapsed = 0.0f;
    // Time is added before evaluating, so the last pass has an elapsed beyond travel. No separate
    // assignment of the end value follows, which leaves the exact end to how Evaluate treats that
    // excess.
    while (elapsed <= travel)
    {
        elapsed += TimeStep();
        ApplyBodyValue(Easing::Evaluate(EaseType::CubicOut, elapsed, travel, from, peak, 1.0f));
        co_yield nullptr;
    }
    // ...then straight back to it.
    elapsed = 0.0f;
    while (elapsed <= settleTime)
    {
        elapsed += TimeStep();
        ApplyBodyValue(Easing::Evaluate(EaseType::Linear, elapsed, settleTime, peak, to, 1.0f));
        co_yield nullptr;
    }
    // OnShown runs while busy is still set, so a Hide called directly from an override is ignored.
    OnShown();
    busy = false;
}

pravik::Routine UIPanel::AnimateHide(float from, float to, float length, float delay)
{
    busy = true;
    OnHideAnimationBegin();
    ApplyBodyValue(from);
    if (delay != 0.0f)
        co_yield pravik::New<TavroEngine::WaitForSeconds>(delay);
    // A short dip away from the exit, then accelerating out.
    const float travel = length - settleTime;
    // The overshoot is measured from the exit back past the rest. For Scale, from 1 to 0, this
    // gives 1.1, so the body swells slightly before it shrinks away.
    const float dip = to + (from - to) * (1.0f + overshoot);
    float elapsed = 0.0f;
    while (elapsed <= settleTime)
    {
        elapsed += TimeStep();
        ApplyBodyValue(Easing::Evaluate(EaseType::Linear, elapsed, settleTime, from, dip, 1.0f));
        co_yield nullptr;
    }
    elapsed = 0.0f;
    while (elapsed <= travel)
    {
        elapsed += TimeStep();
        ApplyBodyValue(Easing::Evaluate(EaseType::CubicIn, elapsed, travel, dip, to, 1.0f));
        co_yield nullptr;
    }
    // No yield follows, so the rest runs in the same step. Clearing busy before OnHidden lets an
    // override show the panel again at once.
    get_gameObject()->SetActive(false);
    busy = false;
    OnHidden();
}

pravik::Routine UIPanel::FadeDimmer(float from, float to, float length, float delay)
{
    if (!Live(dimmer))
        co_return;
    SetDimmerAlpha(from);
    if (delay != 0.0f)
        co_yield pravik::New<TavroEngine::WaitForSeconds>(delay);
    float elapsed = 0.0f;
    // The dimmer is checked on every pass because it can be destroyed between two frames, and
    // SetDimmerAlpha would then use a dead object.
    while (elapsed <= length && Live(dimmer))
    {
        elapsed += TimeStep();
        SetDimmerAlpha(Easing::Evaluate(EaseType::Linear, elapsed, length, from, to, 1.0f));
        co_yield nullptr;
    }
}

namespace
{
// The numbers are written out by hand and must agree with the values of UIPanelAnimation.
const pravik::EnumValue kAnimationNames[] = {{"None", 0}, {"Scale", 1}, {"Slide", 2}};
// The working state busy, initialised and restY is marked kRunTime, which sets it apart from the
// public settings.
pravik::FieldInfo kUIPanelPanelFields[] = {
    PRAVIK_FIELD(UIPanel, body, pravik::kFieldPublic),
    PRAVIK_FIELD(UIPanel, dimmer, pravik::kFieldPublic),
    PRAVIK_FIELD(UIPanel, animation, pravik::kFieldPublic),
    PRAVIK_FIELD(UIPanel, duration, pravik::kFieldPublic),
    PRAVIK_FIELD(UIPanel, settleTime, pravik::kFieldPublic),
    PRAVIK_FIELD(UIPanel, overshoot, pravik::kFieldPublic),
    PRAVIK_FIELD(UIPanel, useUnscaledTime, pravik::kFieldPublic),
    PRAVIK_FIELD(UIPanel, busy, kRunTime),
    PRAVIK_FIELD(UIPanel, dimBackground, pravik::kFieldPublic),
    PRAVIK_FIELD(UIPanel, initialised, kRunTime),
    PRAVIK_FIELD(UIPanel, restY, kRunTime),
};
// TimeStep, ApplyBodyValue, SetDimmerAlpha and StartFade are not listed, so they cannot be found
// by name through this table. The hooks are entered as virtual methods with new slots.
pravik::MethodInfo kUIPanelPanelMethods[] = {
    PRAVIK_CTOR(UIPanel, kPublicMethod),
    PRAVIK_METHOD(UIPanel, IsShown, kPublicMethod),
    PRAVIK_METHOD(UIPanel, SetBody, kPublicMethod),
    PRAVIK_METHOD(UIPanel, Show, kPublicMethod),
    PRAVIK_METHOD(UIPanel, ShowAnimated, kPublicMethod),
    PRAVIK_METHOD(UIPanel, Hide, kPublicMethod),
    PRAVIK_METHOD(UIPanel, OnShow, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(UIPanel, OnShowAnimationBegin, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(UIPanel, OnShown, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(UIPanel, OnHideAnimationBegin, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(UIPanel, OnHidden, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(UIPanel, OnDimmerClicked, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(UIPanel, Initialize, kPrivateMethod),
    PRAVIK_METHOD(UIPanel, AnimateShow, kPrivateMethod),
    PRAVIK_METHOD(UIPanel, AnimateHide, kPrivateMethod),
    PRAVIK_METHOD(UIPanel, FadeDimmer, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_ENUM(UIPanelAnimation, {.image = kGameImage,
                                      .name = "UIPanelAnimation",
                                      .enumBase = &pravik::ClassOf<int32_t>,
                                      .enumValues = kAnimationNames});
PRAVIK_DEFINE_CLASS(UIPanel, {.image = kGameImage,
                              .name = "UIPanel",
                              .fields = kUIPanelPanelFields,
                              .methods = kUIPanelPanelMethods});

} // namespace game
