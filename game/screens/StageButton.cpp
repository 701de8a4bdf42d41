/*
 * Fills a map button from its stage's data and the player's stored result, then runs its label
 * fades, tap flash and unlock sequence as routines. Setup comes first: it stores the stage and
 * screen that OnClick uses and makes sure root is set, which the unlock debris needs. Most linked
 * parts are optional and are tested before use, so a button without a flash, chain or label skips
 * that part. Label fades are held by handle so a new one can replace the old; flash and unlock are
 * started by name.
 */
#include "game/screens/StageButton.h"

#include <cmath>

#include "game/data/StageInfo.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameGlobals.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/plugins/GameMath.h"
#include "game/screens/StageSelectScreen.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"
#include "platform/pravik/Cast.h"

namespace game
{

using System::String;
using TavroEngine::Color;
using TavroEngine::Object;
using TavroEngine::Vector3;

namespace
{

// The loops below add this after their yield, so each step counts the frame just begun and keeps
// going while the game's time scale is 0.
float StageButtonUnscaled()
{
    return TavroEngine::Time::get_unscaledDeltaTime();
}
} // namespace

void StageButton::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    labelScale = 0.6f;
}

// The tests run from the highest limit down, and the first hit wins: 0 and 1 give tier 1, 2 and 3
// tier 2, 4 and 5 tier 3, 6 and 7 tier 4, and 8 or more tier 5. Changing the order would let a low
// limit catch the high counts.
int32_t StageButton::RuneTier(int32_t n)
{
    if (n > 7)
        return 5;
    if (n > 5)
        return 4;
    if (n > 3)
        return 3;
    if (n > 1)
        return 2;
    return 1;
}

void StageButton::SetRuneMarks(String* sprite)
{
    if (runeMarks == nullptr)
        return;
    // Every mark gets the same sprite; the tier is told by the picture, not by how many marks are
    // lit. Empty entries in the list are skipped.
    for (px2dBaseSprite* mark : *runeMarks)
        if (Object::op_Implicit(mark))
            mark->SetSpriteByName(sprite);
}

// Needs a stage that is not null. It writes position, texts and marks from scratch, so it can be
// called again after the player's progress changes.
void StageButton::Setup(StageInfo* info, StageSelectScreen* owner)
{
    screen = owner;
    stage = pravik::NotNull(info);
    if (!Object::op_Implicit(root))
        root = get_transform();
    // A missing or short position array gives 0 for the coordinate it lacks: an array holding only
    // 2.5 puts the button at x 2.5, y 0.
    const float x = info->iconPosition != nullptr && info->iconPosition->Length() > 0
                        ? info->iconPosition->Data()[0]
                        : 0.0f;
    const float y = info->iconPosition != nullptr && info->iconPosition->Length() > 1
                        ? info->iconPosition->Data()[1]
                        : 0.0f;
    root->set_localPosition(Vector3(x, y, -0.1f));
    root->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    String* name = TextLocalizer::Get(info->name);
    if (Object::op_Implicit(nameText))
        nameText->SetText(name);
    if (Object::op_Implicit(nameShadowText))
        nameShadowText->SetText(name);
    SetLabelScale(labelScale, labelScale, labelScale);

    UserProgress* progress = UserDataManager::get_Progress();
    StageProgress* result = progress != nullptr ? progress->GetStageProgress(info->uniqueID) : nullptr;
    // A stored result without a gem counts as unplayed, just like no result or no progress at all;
    // the sprite then depends on whether it is a main level.
    if (result != nullptr && result->gem > 0)
    {
        // A clear with 4 runes is tier 3 and so shows "stage_rune_3".
        SetRuneMarks(String::Format(kRuneTierPattern, RuneTier(result->clearRuneCount)));
        // The value 3 in gemWithRune selects the combined sprite and overrides the gem's own;
        // otherwise gem 2 gives "stage_gem_2".
        if (Object::op_Implicit(gemMark))
            gemMark->SetSpriteByName(result->gemWithRune == 3 ? String::New(kGemWithRunesSprite)
                                                              : String::Format(kGemPattern, result->gem));
    }
    else
        SetRuneMarks(String::New(info->isMainLevel ? kUnplayedMainSprite : kUnplayedSideSprite));
}

void StageButton::SetLabelScale(float x, float y, float z)
{
    if (Object::op_Implicit(nameText))
        nameText->get_transform()->set_localScale(Vector3(x, y, z));
}

void StageButton::MakeLabelOpaque()
{
    if (!Object::op_Implicit(nameText))
        return;
    // The colour is read back first so that only its alpha changes and the label keeps its tint.
    Color colour = nameText->GetColor();
    colour.a = 1.0f;
    nameText->SetColor(colour);
}

void StageButton::PlayUnlock()
{
    StartCoroutine(String::New(kUnlockRoutine));
}

// Running fades are stopped first, or two routines would write different alphas to one label. Each
// new fade starts from the label's present alpha, so turning round halfway shows no jump.
void StageButton::FadeLabelsTo(float target)
{
    if (nameFade != nullptr)
        StopCoroutine(nameFade);
    if (shadowFade != nullptr)
        StopCoroutine(shadowFade);
    nameFade = Object::op_Implicit(nameText) ? StartCoroutine(FadeTextTo(nameText, target, kLabelFade).Get())
                                             : nullptr;
    shadowFade = Object::op_Implicit(nameShadowText)
                     ? StartCoroutine(FadeTextTo(nameShadowText, target, kLabelFade).Get())
                     : nullptr;
}

void StageButton::FadeLabelsIn()
{
    FadeLabelsTo(1.0f);
}

void StageButton::FadeLabelsOut()
{
    FadeLabelsTo(0.0f);
}

void StageButton::OnClick()
{
    // The flash runs on as a routine, so the screen is told of the tap in the same call and does
    // not wait for the flash to end.
    StartCoroutine(String::New(kFlashRoutine));
    if (Object::op_Implicit(screen))
        screen->SelectStage(stage);
}

pravik::Routine StageButton::FadeTextTo(px2dTextMesh* text, float target, float duration)
{
    Color colour = text->GetColor();
    const float start = colour.a;
    float t = 0.0f;
    while (t <= duration)
    {
        // The label may have been destroyed during the yield, so it is tested again on each pass
        // before it is touched.
        if (!Object::op_Implicit(text))
            co_return;
        colour = text->GetColor();
        colour.a = start - (start - target) * std::sin(t / duration * kHalfPi);
        text->SetColor(colour);
        co_yield nullptr;
        t += StageButtonUnscaled();
    }
    if (!Object::op_Implicit(text))
        co_return;
    // The last pass usually falls a little short of the duration, so the exact target is written
    // here.
    colour = text->GetColor();
    colour.a = target;
    text->SetColor(colour);
}

void StageButton::SetFlashAlpha(float alpha)
{
    if (!Object::op_Implicit(flash))
        return;
    flash->SetColor(Color(1.0f, 1.0f, 1.0f, alpha));
}

// Rises in 0.03 s, holds full white for 0.05 s and fades over 1.5 s, about 1.6 s in all.
pravik::Routine StageButton::Flash()
{
    if (!Object::op_Implicit(flash))
        co_return;
    flash->get_gameObject()->SetActive(true);
    float t = 0.0f;
    while (t < 0.03f)
    {
        // The square makes the rise start slowly: alpha is 0.25 at half the time. The loop ends
        // before it reaches 1, hence the explicit 1 after it.
        SetFlashAlpha((t / 0.03f) * (t / 0.03f));
        co_yield nullptr;
        t += StageButtonUnscaled();
    }
    SetFlashAlpha(1.0f);
    for (t = 0.0f; t < 0.05f; t += StageButtonUnscaled())
        co_yield nullptr;
    for (t = 0.0f; t < 1.5f; t += StageButtonUnscaled())
    {
        // The sine runs from 0 to -1, so alpha falls steeply and then levels out, to about 0.29 at
        // 0.75 s.
        SetFlashAlpha(1.0f + std::sin(t / 1.5f * -kHalfPi));
        co_yield nullptr;
    }
    SetFlashAlpha(0.0f);
    flash->get_gameObject()->SetActive(false);
}

// Plays in strict order: debris, the chain's drop for 1.5 s, the flash's rise for 0.1 s, a 0.05 s
// hold and a 1.5 s fade, 3.15 s in all. A missing chain or flash takes its time out of the
// sequence.
pravik::Routine StageButton::UnlockAnimation()
{
    GameGlobals::PlaySfx(String::New(kUnlockSound));
    // The debris of the breaking lock. The draws are taken one by one so the
    // random sequence keeps its order (point x, height, velocity x, y).
    for (int32_t i = 0; i < 16; ++i)
    {
        // Named variables fix the order of the draws, as C++ leaves open the order in which a
        // call's arguments are evaluated.
        const float x = TavroEngine::Random::Range(-0.08f, 0.08f);
        const float height = TavroEngine::Random::Range(0.5f, 1.0f);
        const float vx = TavroEngine::Random::Range(-1.0f, 1.0f);
        const float vy = TavroEngine::Random::Range(-1.0f, 1.0f);
        DungeonDecorator::SpawnParticle(1, root, TavroEngine::Vector2(x, -0.14f), height,
                                        TavroEngine::Vector2(vx, vy));
    }
    GameGlobals::PlaySfx(String::New(kUnlockSecondSound));

    if (Object::op_Implicit(lockCover))
        lockCover->SetActive(false);
    if (Object::op_Implicit(chain))
    {
        chain->get_gameObject()->SetActive(true);
        TavroEngine::Transform* piece = chain->get_transform();
        for (float t = 0.0f; t < 1.5f; t += StageButtonUnscaled())
        {
            // d eases from 0 to 1 and drives length, drop and shake together. At 0.75 s it is
            // about 0.71: the chain is 28 high, stands at y -0.19 and shakes by at most 0.0044.
            const float d = std::sin(t / 1.5f * kHalfPi);
            chain->SetDimensions(TavroEngine::Vector2(30.0f, 40.0f * d));
            const Vector3 at = piece->get_localPosition();
            // x is worked out from 0.07 each time, not from the last position, so the shake cannot
            // add up to a drift.
            piece->set_localPosition(Vector3(0.07f + TavroEngine::Random::Range(-0.015f, 0.015f) * (1.0f - d),
                                             -0.08f - 0.15f * d, at.z));
            co_yield nullptr;
        }
        chain->SetDimensions(TavroEngine::Vector2(30.0f, 40.0f));
    }

    GameGlobals::PlaySfx(String::New(kFlashSound));
    if (Object::op_Implicit(flash))
    {
        flash->get_gameObject()->SetActive(true);
        for (float t = 0.0f; t < 0.1f; t += StageButtonUnscaled())
        {
            SetFlashAlpha((t / 0.1f) * (t / 0.1f));
            co_yield nullptr;
        }
        SetFlashAlpha(1.0f);
    }
    // Cover and chain are swapped while the flash is at full alpha, before the hold and the fade.
    if (Object::op_Implicit(lockCover))
        lockCover->SetActive(true);
    if (Object::op_Implicit(chain))
        chain->get_gameObject()->SetActive(false);
    for (float t = 0.0f; t < 0.05f; t += StageButtonUnscaled())
        co_yield nullptr;
    if (Object::op_Implicit(flash))
    {
        for (float t = 0.0f; t < 1.5f; t += StageButtonUnscaled())
        {
            SetFlashAlpha(1.0f + std::sin(t / 1.5f * -kHalfPi));
            co_yield nullptr;
        }
        SetFlashAlpha(0.0f);
        flash->get_gameObject()->SetActive(false);
    }
}

namespace
{
pravik::FieldInfo kStageButtonFields[] = {
    PRAVIK_FIELD(StageButton, root, pravik::kFieldPublic),
    PRAVIK_FIELD(StageButton, screen, pravik::kFieldPublic),
    PRAVIK_FIELD(StageButton, stage, pravik::kFieldPublic),
    PRAVIK_FIELD(StageButton, runeMarks, pravik::kFieldPublic),
    PRAVIK_FIELD(StageButton, gemMark, pravik::kFieldPublic),
    PRAVIK_FIELD(StageButton, chain, pravik::kFieldPublic),
    PRAVIK_FIELD(StageButton, flash, pravik::kFieldPublic),
    PRAVIK_FIELD(StageButton, lockCover, pravik::kFieldPublic),
    PRAVIK_FIELD(StageButton, nameText, pravik::kFieldPublic),
    PRAVIK_FIELD(StageButton, nameShadowText, pravik::kFieldPublic),
    PRAVIK_FIELD(StageButton, labelScale, pravik::kFieldPublic),
    PRAVIK_FIELD(StageButton, nameFade, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageButton, shadowFade, pravik::kFieldPrivate),
};
// The private helpers FadeLabelsTo, SetFlashAlpha and SetRuneMarks have no entry. Flash and
// UnlockAnimation are started by string, so their names must match kFlashRoutine and
// kUnlockRoutine.
pravik::MethodInfo kStageButtonMethods[] = {
    PRAVIK_CTOR(StageButton, kPublicMethod),
    PRAVIK_METHOD(StageButton, Setup, kPublicMethod),
    PRAVIK_METHOD(StageButton, SetLabelScale, kPublicMethod),
    PRAVIK_METHOD(StageButton, MakeLabelOpaque, kPublicMethod),
    PRAVIK_METHOD(StageButton, PlayUnlock, kPublicMethod),
    PRAVIK_METHOD(StageButton, FadeLabelsIn, kPublicMethod),
    PRAVIK_METHOD(StageButton, FadeLabelsOut, kPublicMethod),
    PRAVIK_METHOD(StageButton, OnClick, kPublicMethod),
    PRAVIK_METHOD(StageButton, RuneTier, kStaticMethod),
    PRAVIK_METHOD(StageButton, FadeTextTo, kStaticMethod),
    PRAVIK_METHOD(StageButton, Flash, kPrivateMethod),
    PRAVIK_METHOD(StageButton, UnlockAnimation, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(StageButton, {.image = kGameImage,
                                  .name = "StageButton",
                                  .fields = kStageButtonFields,
                                  .methods = kStageButtonMethods});

} // namespace game
