/*
 * Fades a small bar in on request, holds it and fades it out. Ping only leaves a request and
 * restarts the hold; Update advances the running fade, then weighs the request, the show-all key
 * and the bar's active state to choose the next fade, and last runs the hold. Fades count unscaled
 * time, the hold counts game time. The alpha has no field of its own: it is read back from the
 * frame sprite, whose colour is thus part of the state.
 */
#include "game/hud/StatusBar.h"

#include "game/flow/GameFlowManager.h"
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/imgui/Input.h"

namespace game
{

using TavroEngine::Object;

void StatusBar::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    holdTime = 1.0f;
}

void StatusBar::SetValue(float value)
{
    if (Object::op_Implicit(bar))
        bar->SetValue(value);
}

void StatusBar::Ping()
{
    // The request stays set through the hold; Update drops it when the alpha falls below
    // kHiddenBelow.
    requested = true;
    holdElapsed = 0.0f;
}

void StatusBar::SetAlwaysShown(bool on)
{
    if (on == alwaysShown)
        return;
    // While this is on, Update returns at once, so a fade under way stops at its present alpha and
    // the hold does not count.
    alwaysShown = on;
    if (on)
        SetBarActive(true);
}

void StatusBar::HideNow()
{
    SetBarActive(false);
    alphaRate = 0.0f;
    fadeElapsed = 0.0f;
    fadeTime = 0.0f;
}

void StatusBar::FadeIn(float seconds)
{
    SetBarActive(true);
    // A fade-out turned back rises from where it stands.
    if (!fadingOut)
        SetAlpha(0.0f);
    fadeElapsed = 0.0f;
    fadeTime = seconds;
    // The rate covers only the way that is left: from alpha 0.4 in 0.1 s it is 0.6 / 0.1, or 6 per
    // second. The length must not be 0.
    const float alpha = Object::op_Implicit(frameSprite) ? frameSprite->GetColor().a : 0.0f;
    alphaRate = (1.0f - alpha) / seconds;
    fadingIn = true;
    fadingOut = false;
}

void StatusBar::FadeOut(float seconds)
{
    fadeElapsed = 0.0f;
    fadeTime = seconds;
    const float alpha = Object::op_Implicit(frameSprite) ? frameSprite->GetColor().a : 0.0f;
    // With the alpha at 0, as when there is no frame sprite, the rate is 0 too and the next fade
    // step in Update hides the bar.
    alphaRate = -alpha / seconds;
    fadingIn = false;
    fadingOut = true;
}

void StatusBar::FadeOutAfter(float seconds, float delay)
{
    StartCoroutine(FadeOutAfterRoutine(seconds, delay).Get());
}

pravik::Routine StatusBar::FadeOutAfterRoutine(float seconds, float delay)
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(delay);
    FadeOut(seconds);
}

void StatusBar::Update()
{
    if (alwaysShown || !Object::op_Implicit(GameFlowManager::Instance))
        return;
    // The elapsed time is tested before this frame is added, so an undisturbed fade runs a step
    // past its end and the alpha can leave the range 0 to 1.
    if (fadeElapsed <= fadeTime)
    {
        const float u = TavroEngine::Time::get_unscaledDeltaTime();
        fadeElapsed += u;
        const float alpha =
            (Object::op_Implicit(frameSprite) ? frameSprite->GetColor().a : 0.0f) + alphaRate * u;
        SetAlpha(alpha);
        if (alpha < kHiddenBelow)
        {
            // The elapsed time is never negative, so -1 blocks further steps until a new length is
            // set.
            fadeTime = -1.0f;
            SetBarActive(false);
            requested = false;
        }
    }
    // In the chain below the first match wins. A ping that lands during a fade-out meets the case
    // of requested with fadingOut, which turns the bar back up.
    const bool showAll = TavroEngine::Input::GetKeyInt(kShowAllKey);
    const bool active = BarActive();
    if (active && !showAll && !requested)
        FadeOut(kFadeSeconds);
    else if (!active && showAll)
    {
        FadeIn(kFadeSeconds);
        holdElapsed = 0.0f;
    }
    else if (showAll && fadingOut)
        FadeIn(kFadeSeconds);
    else if (!active && requested && !fadingIn)
        FadeIn(kFadeSeconds);
    else if (requested && fadingOut)
        FadeIn(kFadeSeconds);
    else if (active && !requested && !fadingIn)
        FadeOut(kFadeSeconds);

    // The hold counts from the last ping or show-all fade-in, so the time spent fading in is part
    // of it.
    if (holdElapsed <= holdTime)
        holdElapsed += TavroEngine::Time::get_deltaTime();
    else if (!fadingOut && !showAll)
        FadeOut(kFadeSeconds);
}

void StatusBar::SetAlpha(float alpha)
{
    const TavroEngine::Color colour(1.0f, 1.0f, 1.0f, alpha);
    if (Object::op_Implicit(frameSprite))
        frameSprite->SetColor(colour);
    if (Object::op_Implicit(fillSprite))
        fillSprite->SetColor(colour);
}

bool StatusBar::BarActive()
{
    return Object::op_Implicit(bar) && bar->get_gameObject()->get_activeSelf();
}

void StatusBar::SetBarActive(bool on)
{
    if (Object::op_Implicit(bar))
        bar->get_gameObject()->SetActive(on);
}

namespace
{
pravik::FieldInfo kStatusBarFields[] = {
    PRAVIK_FIELD(StatusBar, bar, pravik::kFieldPublic),
    PRAVIK_FIELD(StatusBar, frameSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(StatusBar, fillSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(StatusBar, requested, pravik::kFieldPrivate),
    PRAVIK_FIELD(StatusBar, fadeElapsed, pravik::kFieldPrivate),
    PRAVIK_FIELD(StatusBar, fadeTime, pravik::kFieldPrivate),
    PRAVIK_FIELD(StatusBar, alphaRate, pravik::kFieldPrivate),
    PRAVIK_FIELD(StatusBar, fadingIn, pravik::kFieldPrivate),
    PRAVIK_FIELD(StatusBar, fadingOut, pravik::kFieldPrivate),
    PRAVIK_FIELD(StatusBar, holdTime, pravik::kFieldPublic),
    PRAVIK_FIELD(StatusBar, holdElapsed, pravik::kFieldPrivate),
    PRAVIK_FIELD(StatusBar, alwaysShown, pravik::kFieldPrivate),
};
pravik::MethodInfo kStatusBarMethods[] = {
    PRAVIK_CTOR(StatusBar, kPublicMethod),
    PRAVIK_METHOD(StatusBar, SetValue, kPublicMethod),
    PRAVIK_METHOD(StatusBar, Ping, kPublicMethod),
    PRAVIK_METHOD(StatusBar, SetAlwaysShown, kPublicMethod),
    PRAVIK_METHOD(StatusBar, GetAlwaysShown, kPublicMethod),
    PRAVIK_METHOD(StatusBar, HideNow, kPublicMethod),
    PRAVIK_METHOD(StatusBar, FadeIn, kPublicMethod),
    PRAVIK_METHOD(StatusBar, FadeOut, kPublicMethod),
    PRAVIK_METHOD(StatusBar, FadeOutAfter, kPublicMethod),
    PRAVIK_METHOD(StatusBar, FadeOutAfterRoutine, kPrivateMethod),
    PRAVIK_METHOD(StatusBar, Update, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(StatusBar, {.image = kGameImage,
                                .name = "StatusBar",
                                .fields = kStatusBarFields,
                                .methods = kStatusBarMethods});

} // namespace game
