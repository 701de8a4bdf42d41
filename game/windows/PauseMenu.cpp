/*
 * Runs the pause window as a two-way switch. Toggle reads isOpen, changes the pause state and the
 * music at once, and hands what is seen to coroutines started by name: a pop-in or a shrink for
 * the window, alpha fades for the dimmer and the tip. The pop-in and the shrink write the same
 * scale, so one is stopped before the other starts. The fades share one template, fed by the
 * argument arrays that Tween builds. The confirm buttons give PopupSpawner delegates bound to the
 * HUD, so the leaving and the restarting are the HUD's work.
 */
#include "game/windows/PauseMenu.h"

#include <cmath>

#include "game/audio/GameSound.h"
#include "game/data/DataRepository.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HudController.h"
#include "game/player/PlayerOptions.h"
#include "game/plugins/GameMetadata.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/windows/PopupSpawner.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/math/Mathf.h"
#include "platform/pravik/Cast.h"

namespace game
{

using System::String;
using TavroEngine::Color;
using TavroEngine::Time;
using TavroEngine::Vector3;

namespace
{
// A sprite's or a text's alpha eased to {target, alpha, seconds} on unscaled
// time, so that it runs while the game is paused.
template <typename Target> pravik::Routine TweenAlpha(pravik::Array<pravik::Object*>* arguments)
{
    // The order and types are the ones Tween packs: the object, then two boxed floats. A change on
    // one side has to be made on the other.
    auto* target = pravik::Cast<Target>((*arguments)[0]);
    const float alpha = pravik::Unbox<float>((*arguments)[1]);
    const float duration = pravik::Unbox<float>((*arguments)[2]);
    // The fade starts from the alpha the target has now, so one that replaces a stopped fade
    // carries on without a jump.
    const float a0 = target->GetColor().a;
    const float d = a0 - alpha;
    for (float t = 0.0f; t <= duration;)
    {
        t += Time::get_unscaledDeltaTime();
        // The colour is read again on each step, so a change to its other channels during the fade
        // survives. The quarter sine moves fast, then slow: from 0 to 0.6 in 0.3 s, d is -0.6, and
        // at 0.15 s the sine is 0.707, giving about 0.42.
        Color colour = target->GetColor();
        colour.a = a0 - d * std::sin(t / duration * 3.1415927f * 0.5f);
        target->SetColor(colour);
        co_yield nullptr;
    }
    // The last step can carry t past the duration, where the sine is already falling, so the exact
    // target is written once more.
    Color colour = target->GetColor();
    colour.a = alpha;
    target->SetColor(colour);
}
} // namespace

// Both ways of Toggle start from the stored value, not from the volume in force, so the lowering
// does not compound: with 0.8 stored, opening sets 0.24 and closing sets 0.8.
float PauseMenu::StoredMusicVolume()
{
    return TavroEngine::PlayerPrefs::GetFloat(String::New(PlayerOptions::kMusicVolumeKey), 0.0f);
}

pravik::Array<pravik::Object*>* PauseMenu::Tween(pravik::Object* target, float alpha, float seconds)
{
    return pravik::Array<pravik::Object*>::New({target, pravik::Box(alpha), pravik::Box(seconds)});
}

void PauseMenu::Toggle()
{
    if (!isOpen)
    {
        pravik::NotNull(GameFlowManager::Instance)->SetPaused(true);
        GameSound::SetMusicVolume(kMusicShare * StoredMusicVolume());
        // ShrinkOut leaves the window inactive, so it has to be switched on again before the
        // pop-in can be seen.
        windowTransform->get_gameObject()->SetActive(true);
        FadeInDimmer();
        ShowTip();
        // A shrink still running from a quick close would hide the window
        // under an open, paused menu: the opening ends it.
        StopCoroutine(String::New(kShrinkOut));
        StartCoroutine(String::New(kPopIn));
        isOpen = true;
        return;
    }
    GameSound::SetMusicVolume(StoredMusicVolume());
    pravik::NotNull(GameFlowManager::Instance)->SetPaused(false);
    HideTip();
    FadeOutDimmer();
    // A pop-in still running would write its own scale against the shrink and finish by setting
    // full size.
    StopCoroutine(String::New(kPopIn));
    StartCoroutine(String::New(kShrinkOut));
    // The flag follows the request, not the end of the animation, so a Toggle during the pop-in or
    // the shrink turns it round.
    isOpen = false;
}

void PauseMenu::FadeInDimmer()
{
    StartCoroutine(String::New(kTweenSpriteAlpha), Tween(dimmer, kDimmedAlpha, 0.3f));
}

void PauseMenu::FadeOutDimmer()
{
    StartCoroutine(String::New(kTweenSpriteAlpha), Tween(dimmer, 0.0f, 0.3f));
}

void PauseMenu::ShowTip()
{
    // A fade-out left over from HideTip would pull the new tip's alpha back down.
    StopCoroutine(String::New(kTweenTextAlpha));
    // One tip is drawn before the loop, so the text meshes all show the same one. With a title T
    // and a tip X the line reads "- T: X".
    String* tip = String::Concat(
        String::Concat(String::New(kTipPrefix), TextLocalizer::Get(String::New(kTipTitleKey))),
        String::Concat(String::New(kTipSeparator), TextLocalizer::Translate(DataRepository::GetRandomTip())));
    for (px2dTextMesh* text : *pravik::NotNull(tipTexts))
    {
        // The alpha goes to zero before the text changes, so the new tip does not flash at the old
        // one's alpha.
        Color colour = text->GetColor();
        colour.a = 0.0f;
        text->SetColor(colour);
        text->SetText(tip);
        StartCoroutine(String::New(kTweenTextAlpha), Tween(text, 1.0f, 1.0f));
    }
}

void PauseMenu::HideTip()
{
    // The text stays in place at zero alpha; ShowTip replaces it at the next opening.
    StopCoroutine(String::New(kTweenTextAlpha));
    for (px2dTextMesh* text : *pravik::NotNull(tipTexts))
        StartCoroutine(String::New(kTweenTextAlpha), Tween(text, 0.0f, 0.2f));
}

// StartCoroutine is given a method's name, so each instance of the template needs a named method
// of its own.
pravik::Routine PauseMenu::TweenSpriteAlpha(pravik::Array<pravik::Object*>* arguments)
{
    return TweenAlpha<px2dBaseSprite>(arguments);
}

pravik::Routine PauseMenu::TweenTextAlpha(pravik::Array<pravik::Object*>* arguments)
{
    return TweenAlpha<px2dTextMesh>(arguments);
}

pravik::Routine PauseMenu::PopIn()
{
    using TavroEngine::Mathf;
    const float overshoot = 0.05f;
    windowTransform->set_localScale(Vector3(0.4f, 0.4f, 0.4f));
    float duration = 0.25f;
    float timer = 0.05f;
    do
    {
        // The clamp makes the timer land exactly on the duration, so the loop ends and its last
        // frame shows the full overshoot, about 1.05. The timer starts at 0.05, where the curve
        // already gives about 0.32, so the window does not grow from nothing.
        timer = Mathf::Clamp(timer + Time::get_unscaledDeltaTime(), 0.0f, duration);
        const float s = std::sin(timer / duration * 1.57f) * (1.0f + overshoot);
        windowTransform->set_localScale(Vector3(s, s, s));
        co_yield nullptr;
    } while (timer < duration);
    duration = 0.05f;
    timer = 0.0f;
    do
    {
        // The second phase settles from 1.05 to 1 in 0.05 s; halfway through, the scale is about
        // 1.015. Its formula gives 1.05 at zero, which joins it to the end of the first phase.
        timer = Mathf::Clamp(timer + Time::get_unscaledDeltaTime(), 0.0f, duration);
        const float s = (1.0f + std::sin(timer / duration * -1.57f)) * overshoot + 1.0f;
        windowTransform->set_localScale(Vector3(s, s, s));
        co_yield nullptr;
    } while (timer < duration);
    windowTransform->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
}

pravik::Routine PauseMenu::ShrinkOut()
{
    // The shrink starts from full size, whatever scale a stopped pop-in left. At 15 per second it
    // takes about a fifteenth of a second, four frames or so at 60 per second.
    float x = 1.0f;
    for (;;)
    {
        x -= 15.0f * Time::get_unscaledDeltaTime();
        windowTransform->set_localScale(Vector3(x, x, x));
        co_yield nullptr;
        if (x <= 0.0f)
            break;
    }
    windowTransform->get_gameObject()->SetActive(false);
}

void PauseMenu::OnOptions()
{
    GameGlobals::PlaySfx(String::New(kClickSound));
    // Nothing here changes isOpen or lifts the pause.
    pravik::NotNull(hud)->OpenOptions();
}

void PauseMenu::Confirm(const char* confirmKey, System::Action* action)
{
    GameGlobals::PlaySfx(String::New(kClickSound));
    TavroEngine::Transform* parent = pravik::NotNull(hud)->get_transform()->Find(String::New(kPopupParent));
    // The confirming button gets the action and the declining one gets null, which PopupSpawner
    // takes as "just close".
    PopupSpawner::ShowChoice(TextLocalizer::Get(String::New(kConfirmKey)), parent,
                             TextLocalizer::Get(String::New(confirmKey)), action,
                             TextLocalizer::Get(String::New(kDeclineKey)), nullptr);
}

void PauseMenu::ConfirmFirst()
{
    Confirm(kLeaveKey,
            pravik::NewDelegate<System::Action, &HudController::OnPauseLeave>(pravik::NotNull(hud)));
}

void PauseMenu::ConfirmSecond()
{
    Confirm(kRetryKey,
            pravik::NewDelegate<System::Action, &HudController::OnPauseRetry>(pravik::NotNull(hud)));
}

namespace
{
pravik::FieldInfo kPauseFields[] = {
    PRAVIK_FIELD(PauseMenu, hud, pravik::kFieldPublic),
    PRAVIK_FIELD(PauseMenu, windowTransform, pravik::kFieldPublic),
    PRAVIK_FIELD(PauseMenu, dimmer, pravik::kFieldPublic),
    PRAVIK_FIELD(PauseMenu, tipTexts, pravik::kFieldPublic),
    PRAVIK_FIELD(PauseMenu, isOpen, pravik::kFieldPrivate),
};
// The routine names in the header's constants are spelled like the methods listed here; a rename
// has to reach both.
pravik::MethodInfo kPauseMethods[] = {
    PRAVIK_CTOR(PauseMenu, kPublicMethod),
    PRAVIK_METHOD(PauseMenu, Toggle, kPublicMethod),
    PRAVIK_METHOD(PauseMenu, OnOptions, kPublicMethod),
    PRAVIK_METHOD(PauseMenu, ConfirmFirst, kPublicMethod),
    PRAVIK_METHOD(PauseMenu, ConfirmSecond, kPublicMethod),
    PRAVIK_METHOD(PauseMenu, FadeInDimmer, kPrivateMethod),
    PRAVIK_METHOD(PauseMenu, FadeOutDimmer, kPrivateMethod),
    PRAVIK_METHOD(PauseMenu, ShowTip, kPrivateMethod),
    PRAVIK_METHOD(PauseMenu, HideTip, kPrivateMethod),
    PRAVIK_METHOD(PauseMenu, PopIn, kPrivateMethod),
    PRAVIK_METHOD(PauseMenu, ShrinkOut, kPrivateMethod),
    PRAVIK_METHOD(PauseMenu, TweenSpriteAlpha, kPrivateMethod),
    PRAVIK_METHOD(PauseMenu, TweenTextAlpha, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(
    PauseMenu, {.image = kGameImage, .name = "PauseMenu", .fields = kPauseFields, .methods = kPauseMethods});

} // namespace game
