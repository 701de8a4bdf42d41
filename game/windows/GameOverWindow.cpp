/*
 * Runs the window that closes a stage or a scored run. ShowResult and ShowScoreResult store the
 * outcome, choose the panel and start ResultSequence, which counts up the experience, applies the
 * bonuses, announces unlocks and stamps in the buttons. The stars run in a routine of their own,
 * and the main one waits on starsDone before the steps that depend on them. Announcements wait on
 * waitingPopup in the same way, one popup at a time. The opening and counting use unscaled time,
 * so they go on while game time is stopped; closing uses game time.
 */
#include "game/windows/GameOverWindow.h"

#include <algorithm>
#include <cmath>

#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/StageInfo.h"
#include "game/data/TrapInfo.h"
#include "game/data/UnlockCondition.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameGlobals.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/plugins/GameMetadata.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/animation/px2dSpriteAnimator.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/windows/PopupSpawner.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"

namespace game
{

using System::String;
using TavroEngine::Color;
using TavroEngine::GameObject;
using TavroEngine::Random;
using TavroEngine::Time;
using TavroEngine::Transform;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

namespace
{
// Eases from 0 to about 1 as t goes from 0 to d, fast at first and slow at the end: halfway
// through, the result is already about 0.90. d must not be zero.
float GameOverWindowEase(float t, float d)
{
    return std::sin(std::sin(t / d * 1.57f) * 1.57f);
}

void GameOverWindowScale(Transform* transform, float s)
{
    transform->set_localScale(Vector3(s, s, s));
}

String* GameOverWindowNumber(int32_t value)
{
    return String::Format("{0}", value);
}

String* Key(const char* key)
{
    return TextLocalizer::Get(String::New(key));
}

bool NamesStage(UnlockCondition* condition, String* stage)
{
    // A missing condition or a missing stage matches nothing, so callers can pass either
    // unchecked.
    return condition != nullptr && stage != nullptr && String::Equals(condition->stage, stage);
}

// The records of the kinds the game data holds: the sample of a build may
// leave kinds out, and the repository raises for those.
TrapInfo* HeldTrap(int32_t kind)
{
    // Stays null when there is no repository, no table or no record of the kind, so the caller
    // needs one test for all three.
    TrapInfo* trap = nullptr;
    auto* table = DataRepository::get_Instance() != nullptr ? DataRepository::GetTrapTable() : nullptr;
    if (table != nullptr)
        table->TryGetValue(TrapType(kind), &trap);
    return trap;
}

SpellInfo* HeldSpell(int32_t id)
{
    try
    {
        // The exception is turned into null here, so a spell left out of the data reads just like
        // a trap left out.
        return DataRepository::GetSpellInfo(SpellType(id));
    }
    catch (const pravik::ManagedException&)
    {
        return nullptr;
    }
}

// The stage being played, or null.
String* PlayedStage()
{
    StageInfo* stage = UserDataManager::get_CurrentStage();
    return stage != nullptr ? stage->uniqueID : nullptr;
}
} // namespace

void GameOverWindow::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    // The rune factors are multiplied into this field one after another, so it has to start at 1.
    multiplier = 1.0f;
}

void GameOverWindow::ResetTexts()
{
    expText->SetText(String::Empty());
    totalText->SetText(String::Empty());
    gainText->SetText(String::Empty());
    multiplierText->SetText(String::Format(kMultiplierFormat, 1.0f));
}

void GameOverWindow::ShowBest(int32_t previousBest)
{
    // Stored before the sequence starts, since the gain is measured against it. A previous best of
    // 0 is shown as a blank line, and the whole total then counts as gain.
    best = previousBest;
    bestText->SetText(best == 0 ? String::Empty() : GameOverWindowNumber(best));
    StartCoroutine(String::New(kResultSequence));
}

void GameOverWindow::ShowResult(bool won, int32_t earnedStars, int32_t earnedExp, int32_t previousBest,
                                bool first)
{
    GameObject* window = get_gameObject();
    // A window already open ignores the call, so a second report cannot overwrite a result being
    // shown.
    if (window->get_activeSelf())
        return;
    win = won;
    window->SetActive(true);
    if (win)
    {
        GameGlobals::PlaySfx(String::New(kVictorySound));
        panel->get_gameObject()->SetActive(true);
        defeatPanel->get_gameObject()->SetActive(false);
        titleSprite->SetSpriteByName(String::New(kVictorySprite));
        // Stars, experience and the first-clear mark are taken from the arguments on a win only.
        stars = earnedStars;
        exp = earnedExp;
        firstClear = first;
        ResetTexts();
    }
    else
    {
        panel->get_gameObject()->SetActive(false);
        defeatPanel->get_gameObject()->SetActive(true);
        // From here on panel means the defeat panel, so the pop-up, the shake and the closing all
        // move the one that is visible. The reassignment has to follow the line that hides the
        // victory panel.
        panel = defeatPanel;
        ResetTexts();
        titleSprite->SetSpriteByName(String::New(kDefeatSprite));
        victoryExtras->get_gameObject()->SetActive(false);
        firstClear = false;
        // One tip is drawn and the same text goes to every tip label; it reads prefix, title,
        // separator, tip.
        String* tip =
            String::Concat(String::Concat(String::New(kTipPrefix), Key(kTipTitleKey)),
                           String::Concat(String::New(kTipSeparator),
                                          TextLocalizer::Translate(DataRepository::GetRandomTip())));
        for (int32_t i = 0; i < tipTexts->get_Count(); ++i)
            tipTexts->get_Item(i)->SetText(tip);
    }
    ShowBest(previousBest);
}

void GameOverWindow::ShowScoreResult(int32_t score, int32_t previousBest)
{
    GameObject* window = get_gameObject();
    if (window->get_activeSelf())
        return;
    // Lets the sequence count up although win is not set here; unlock announcements still need
    // win.
    scoreMode = true;
    window->SetActive(true);
    panel->get_gameObject()->SetActive(true);
    defeatPanel->get_gameObject()->SetActive(false);
    victoryExtras->get_gameObject()->SetActive(false);
    titleSprite->SetSpriteByName(String::New(kDefeatSprite));
    // The score takes the place of the experience, so it gets the same rune multiplier and the
    // same comparison with the best.
    exp = score;
    ResetTexts();
    ShowBest(previousBest);
}

void GameOverWindow::Close()
{
    if (get_gameObject()->get_activeSelf())
        StartCoroutine(String::New(kCloseRoutine));
}

// Waits by adding up unscaled frame times, so it also ends while game time is stopped. The current
// frame counts at once, and zero or less returns without waiting a frame.
pravik::Routine GameOverWindow::WaitRealtime(float seconds)
{
    while (seconds > 0.0f)
    {
        seconds -= Time::get_unscaledDeltaTime();
        co_yield nullptr;
    }
}

// Counts the text from 0 to the value over kCountTime, whatever the size of the value. The caller
// waits on it when the next step must not begin early.
pravik::Routine GameOverWindow::CountUp(px2dTextMesh* text, int32_t value)
{
    GameGlobals::PlaySfx(String::New(kCountSound));
    float t = 0.0f;
    for (;;)
    {
        t += Time::get_unscaledDeltaTime();
        // The shown number is the elapsed share of the value, cut to a whole number: a quarter of
        // the time into 200 gives 50. A long last frame could give 220, which the minimum holds at
        // 200.
        text->SetText(GameOverWindowNumber(std::min(int32_t(t / kCountTime * float(value)), value)));
        if (t >= kCountTime)
            break;
        co_yield nullptr;
    }
}

// The main script of the window. A step written with co_yield StartCoroutine is finished before
// the next begins, while a bare StartCoroutine runs alongside. Changing one form into the other
// changes the order the player sees.
pravik::Routine GameOverWindow::ResultSequence()
{
    // 1. The window pops up; the stars come later on their own.
    GameOverWindowScale(panel, 0.0f);
    // Started by name, so the delay travels as one boxed argument. It runs beside the pop-up and
    // the counting, and reports back through starsDone.
    StartCoroutine(String::New(kShowStars), pravik::Box(kStarDelay));
    for (float t = 0.0f; t < 0.3f;)
    {
        t = std::min(t + Time::get_unscaledDeltaTime(), 0.3f);
        // Grows a little past full size, to about 1.05; the next loop brings it back. At 60 frames
        // a second that loop's step is about 0.17, so one frame is enough and the maximum stops it
        // at 1.
        GameOverWindowScale(panel, 1.05f * GameOverWindowEase(t, 0.3f));
        co_yield nullptr;
    }
    for (float s = 1.05f; s > 1.0f;)
    {
        s = std::max(s - 10.0f * Time::get_unscaledDeltaTime(), 1.0f);
        GameOverWindowScale(panel, s);
        co_yield nullptr;
    }
    // A defeat skips all the counting and goes straight to finished.
    if (win || scoreMode)
    {
        // 2. The base experience.
        co_yield StartCoroutine(CountUp(expText, exp).Get());
        co_yield StartCoroutine(WaitRealtime(1.0f).Get());
        // 3. A bonus per rune switched on, the row shifted for the 9th and later.
        UserUnlocks* unlocks = UserDataManager::get_Unlocks();
        // Counts active runes, not kinds looked at. It picks the icon and the label, so inactive
        // kinds leave no gaps in the row.
        int32_t count = 0;
        for (int32_t kind = 0; kind <= int32_t(ModeType::Endless); ++kind)
        {
            if (unlocks == nullptr || !unlocks->IsModeActive(ModeType(kind)))
                continue;
            ModeInfo* rune = pravik::NotNull(DataRepository::GetModeInfo(ModeType(kind)));
            if (count >= 8)
            {
                Vector3 row = bonusRow->get_localPosition();
                // The shifts add up: the ninth rune moves the row by 0.08 and the tenth by 0.28
                // more, 0.36 in all. The row moves before the new icon appears.
                row.x += count == 8 ? -0.08f : -0.28f;
                bonusRow->set_localPosition(row);
            }
            co_yield StartCoroutine(PopIcon(rune, count).Get());
            // The field feeds the multiplier text, step by step: runes of 1.2 and 1.5 show 1.2 and
            // then 1.8. The total below takes its factor from the unlocks instead, so the two have
            // to agree.
            multiplier *= rune->expMultiplier;
            multiplierText->SetText(String::Format(kMultiplierFormat, multiplier));
            // Not waited for: the label drifts for about a second while the next rune is already
            // popping in.
            StartCoroutine(ShowBonusLabel(rune, count).Get());
            ++count;
            co_yield StartCoroutine(WaitRealtime(0.1f).Get());
        }
        // 4. The total.
        const float f = unlocks != nullptr ? unlocks->GetExpMultiplier() : 1.0f;
        // Adding 0.5 before the cut rounds to the nearest whole number: 102 at a factor of 1.25 is
        // 127.5 and becomes 128.
        int32_t total = int32_t(f * float(exp) + 0.5f);
        co_yield StartCoroutine(CountUp(totalText, total).Get());
        co_yield StartCoroutine(WaitRealtime(1.0f).Get());
        // 5. The gain over the best.
        int32_t gain = total - best;
        // A total that only equals the best, or falls short of it, leaves the gain line blank.
        if (gain >= 1)
            co_yield StartCoroutine(CountUp(gainText, gain).Get());
        co_yield StartCoroutine(WaitRealtime(1.0f).Get());
        // 6. The stars, then 7. the three-star bonus.
        while (!starsDone)
            co_yield nullptr;
        if (stars >= 3)
        {
            co_yield StartCoroutine(WaitRealtime(0.3f).Get());
            GameGlobals::PlaySfxScaled(String::New(kTickSound), 1.0f);
            // The bonus goes into the text only; the multiplier field keeps the product of the
            // runes.
            multiplierText->SetText(String::Format(kMultiplierFormat, multiplier * kThreeStarBonus));
            StartCoroutine(PopIn(multiplierText, 1.5f).Get());
            co_yield StartCoroutine(WaitRealtime(0.19f).Get());
            GameGlobals::PlaySfxScaled(String::New(kTickSound), 1.1f);
            // Worked out again from the base experience, so rounding happens once. With 3
            // experience, a factor of 1.5 and a bonus of 2, this gives 9, while doubling the
            // rounded 5 would give 10.
            total = int32_t(float(exp) * f * kThreeStarBonus + 0.5f);
            totalText->SetText(GameOverWindowNumber(total));
            StartCoroutine(PopIn(totalText, 1.5f).Get());
            co_yield StartCoroutine(WaitRealtime(0.19f).Get());
            // The bonus can lift a total past the best, so a gain line left blank in step 5 may be
            // filled here for the first time.
            gain = total - best;
            if (gain >= 1)
            {
                GameGlobals::PlaySfxScaled(String::New(kTickSound), 1.2f);
                gainText->SetText(GameOverWindowNumber(gain));
                StartCoroutine(PopIn(gainText, 1.5f).Get());
                co_yield StartCoroutine(WaitRealtime(0.19f).Get());
            }
            co_yield StartCoroutine(WaitRealtime(0.5f).Get());
        }
        // 8. What the first clear unlocked.
        if (win && firstClear)
            co_yield StartCoroutine(UnlockAnnouncements().Get());
        // 9. The buttons.
        while (!starsDone)
            co_yield nullptr;
        co_yield StartCoroutine(WaitRealtime(0.2f).Get());
        // Both buttons come in by the same routine, the second about 0.2 s after the first, which
        // leaves the first time to land and shake.
        StartCoroutine(String::New(kStamp), firstButton);
        co_yield StartCoroutine(WaitRealtime(0.2f).Get());
        StartCoroutine(String::New(kStamp), secondButton);
    }
    // Set on a defeat too, once the panel has popped up. After a win it is set as the second
    // button starts to fall, not when it has landed.
    finished = true;
}

void GameOverWindow::Announce(PopupSpawner* popup, const char* sound)
{
    (void)popup;
    // The popup already exists at this point, being made as the call's argument. The caller then
    // waits until this flag is false again.
    waitingPopup = true;
    GameGlobals::PlaySfx(String::New(sound));
}

// Shows what the played stage opens, in a fixed order: a trap, a spell, the gem bonus, a rune.
// Each popup must close before the next search goes on, so two are not stacked.
pravik::Routine GameOverWindow::UnlockAnnouncements()
{
    while (!starsDone)
        co_yield nullptr;
    co_yield StartCoroutine(WaitRealtime(0.5f).Get());
    String* stage = PlayedStage();
    // One delegate serves all the popups, since no more than one is waited on at a time.
    auto* closed = pravik::NewDelegate<System::Action, &GameOverWindow::OnPopupClosed>(this);
    for (int32_t kind = 0; kind < int32_t(TrapType::None); ++kind)
    {
        TrapInfo* trap = HeldTrap(kind);
        // A trap with a parent is passed over, so only base traps are announced. The first match
        // in enum order ends the search.
        if (trap == nullptr || trap->parentTrap != TrapType::None ||
            !NamesStage(trap->unlockCondition, stage))
            continue;
        Announce(PopupSpawner::ShowIconNotice(Key(kUnlockTitleKey), nullptr, TextLocalizer::Get(trap->name),
                                              trap->icon, closed),
                 kUnlockSound);
        while (waitingPopup)
            co_yield nullptr;
        break;
    }
    for (int32_t id = 0; id < int32_t(SpellType::None); ++id)
    {
        SpellInfo* spell = HeldSpell(id);
        if (spell == nullptr || !NamesStage(spell->unlockCondition, stage))
            continue;
        Announce(PopupSpawner::ShowIconNotice(Key(kUnlockTitleKey), nullptr, TextLocalizer::Get(spell->name),
                                              spell->icon, closed),
                 kUnlockSound);
        while (waitingPopup)
            co_yield nullptr;
        break;
    }
    StageInfo* played = UserDataManager::get_CurrentStage();
    // The gem popup depends on the stage's own bonus, not on an unlock condition, and a bonus
    // below 1 shows nothing.
    if (played != nullptr && played->gemBonus >= 1)
    {
        // Kept in a variable, unlike the other popups, because its frame is resized before it is
        // announced.
        PopupSpawner* gems = PopupSpawner::ShowNotice(
            TextLocalizer::Format(String::New(kGemTextKey), pravik::Box(played->gemBonus)), nullptr,
            Key(kGemLabelKey), closed);
        pravik::NotNull(gems->get_gameObject()->GetComponent<px2dSlicedSprite>())
            ->SetDimensions(Vector2(float(kGemNoticeWidth), float(kGemNoticeHeight)));
        Announce(gems, kCoinSound);
        while (waitingPopup)
            co_yield nullptr;
    }
    // This search stops before Ironman, while the bonus loop in ResultSequence runs up to and
    // including Endless. A rune kind added to the enum therefore has to be placed with both limits
    // in mind.
    for (int32_t kind = 0; kind < int32_t(ModeType::Ironman); ++kind)
    {
        ModeInfo* rune = DataRepository::GetModeInfo(ModeType(kind));
        if (rune == nullptr || !NamesStage(rune->unlockCondition, stage))
            continue;
        Announce(PopupSpawner::ShowIconNotice(
                     String::Format(kHighlightFormat, Key(kRuneUnlockTitleKey)), nullptr,
                     String::Format(kHighlightFormat, TextLocalizer::Get(rune->name)), rune->icon, closed),
                 kStampSound);
        while (waitingPopup)
            co_yield nullptr;
        break;
    }
}

// Stamps the stars one after another and then raises starsDone, which the main sequence and the
// announcements wait for. With no stars the loop does nothing and the flag is still raised after
// the delay, so nobody waits for ever.
pravik::Routine GameOverWindow::ShowStars(float delay)
{
    co_yield StartCoroutine(WaitRealtime(delay).Get());
    const float interval = stars == 2 ? 0.4f : 0.19f;
    for (int32_t i = 0; i < stars; ++i)
    {
        // The earlier stars are only started, so they follow at the interval; the last is waited
        // for, so that the sparkle and starsDone come after it has landed.
        if (i == stars - 1)
            co_yield StartCoroutine(StarStamp(i).Get());
        else
            StartCoroutine(String::New(kStarStamp), pravik::Box(i));
        co_yield StartCoroutine(WaitRealtime(interval).Get());
    }
    if (stars == 3)
    {
        for (px2dSpriteAnimator* sparkle : *starAnimators)
            sparkle->PlayDefault();
        GameGlobals::PlaySfx(String::New(kThreeStarSound));
    }
    starsDone = true;
}

// Scatters debris around a point. Each piece starts at a random place in a square reaching spread
// to either side, and flies from the centre through that place, so the burst opens outwards.
void GameOverWindow::ThrowDebris(Vector3 at, int32_t count, float spread, float speedFrom, float speedTo,
                                 float size)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const Vector2 offset(Random::Range(-spread, spread), Random::Range(-spread, spread));
        DungeonDecorator::EmitSprite(1, kDebrisSprite,
                                     Vector3(at.x + offset.x, at.y + offset.y, at.z - 0.005f),
                                     Random::Range(speedFrom, speedTo), offset.get_normalized(), size);
    }
}

// Drops one star onto its place while it fades in. The index must lie within starSprites.
pravik::Routine GameOverWindow::StarStamp(int32_t index)
{
    px2dBaseSprite* star = (*starSprites)[index];
    star->get_gameObject()->SetActive(true);
    Transform* transform = star->get_transform();
    GameOverWindowScale(transform, 8.0f);
    star->SetColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
    for (float t = 0.0f; t < 0.1f;)
    {
        t = std::min(t + Time::get_unscaledDeltaTime(), 0.1f);
        const float e = GameOverWindowEase(t, 0.1f);
        // The scale falls from 8 to about 1: halfway through the ease is 0.90 and the scale about
        // 1.7, so most of the fall is in the first frames.
        GameOverWindowScale(transform, 8.0f - e * 7.0f);
        star->SetColor(Color(1.0f, 1.0f, 1.0f, e));
        co_yield nullptr;
    }
    ThrowDebris(transform->get_position(), 8, 0.02f, 0.4f, 0.8f, 0.3f);
    GameGlobals::PlaySfx(String::New(kStarSound));
    // Started and left to itself, so the routine ends when the star lands, not when the shaking
    // stops.
    StartCoroutine(Shake(0.1f, 0.02f).Get());
}

pravik::Routine GameOverWindow::Stamp(GameObject* target)
{
    target->SetActive(true);
    Transform* transform = target->get_transform();
    GameOverWindowScale(transform, 8.0f);
    for (float t = 0.0f; t < 0.1f;)
    {
        t = std::min(t + Time::get_unscaledDeltaTime(), 0.1f);
        // Takes off 6 rather than the 7 used for stars, so a button comes to rest at about twice
        // unit scale.
        GameOverWindowScale(transform, 8.0f - GameOverWindowEase(t, 0.1f) * 6.0f);
        co_yield nullptr;
    }
    // Read after the fall, in world space, so that debris and flash come from where the button
    // landed.
    const Vector3 at = transform->get_position();
    ThrowDebris(at, 11, 0.24f, 0.4f, 1.0f, 0.6f);
    DungeonDecorator::EmitFlash(String::New(kStampFlash), Vector2(at.x, at.y), Vector3(0.8f, 1.2f, 1.0f));
    GameGlobals::PlaySfx(String::New(kStampSound));
    StartCoroutine(Shake(0.1f, 0.02f).Get());
}

// Jumps the target to fromScale and eases it back to the size it had. The size is read at the
// start, so a second call before the first ends would take a half-way size as its goal.
pravik::Routine GameOverWindow::PopIn(TavroEngine::Component* target, float fromScale)
{
    target->get_gameObject()->SetActive(true);
    Transform* transform = target->get_transform();
    const float s1 = transform->get_localScale().x;
    GameOverWindowScale(transform, fromScale);
    for (float t = 0.0f; t < 0.2f;)
    {
        t = std::min(t + Time::get_unscaledDeltaTime(), 0.2f);
        GameOverWindowScale(transform, fromScale + GameOverWindowEase(t, 0.2f) * (s1 - fromScale));
        co_yield nullptr;
    }
}

pravik::Routine GameOverWindow::CloseRoutine()
{
    float x = 1.0f;
    for (;;)
    {
        // Shrinks by 15 a second of game time, so it is gone in about 0.07 s, or some four frames
        // at 60 a second. It makes no progress while game time is stopped.
        x -= 15.0f * Time::get_deltaTime();
        panel->set_localScale(Vector3(x, x, x));
        if (x <= 0.0f)
        {
            // Switching the window off is also what lets ShowResult and ShowScoreResult accept a
            // new result.
            get_gameObject()->SetActive(false);
            break;
        }
        co_yield nullptr;
    }
}

pravik::Routine GameOverWindow::Shake(float duration, float magnitude)
{
    // The resting place is read as the shake begins, so an overlapping shake would take a
    // displaced point for it. Stamps come at least about 0.19 s apart and each shake lasts 0.1 s,
    // which normally keeps them separate.
    const Vector3 rest = panel->get_localPosition();
    const float start = Time::get_realtimeSinceStartup();
    while (Time::get_realtimeSinceStartup() - start < duration)
    {
        panel->set_localPosition(Vector3(rest.x + Random::Range(-magnitude, magnitude),
                                         rest.y + Random::Range(-magnitude, magnitude), rest.z));
        co_yield nullptr;
    }
    // Each jolt is measured from rest, not from the last jolt, and this line takes out the final
    // one.
    panel->set_localPosition(rest);
}

// Pops one rune icon in past its full size and back. The index is the rune's place among the
// active ones, so bonusIcons needs an entry for each rune that can be on together.
pravik::Routine GameOverWindow::PopIcon(ModeInfo* rune, int32_t index)
{
    // The sound's factor climbs with each rune: 1.0 for the first, 1.07 for the second, 1.21 for
    // the fourth.
    GameGlobals::PlaySfxScaled(String::New(kClickSound), 1.0f + 0.07f * float(index));
    px2dBaseSprite* icon = (*bonusIcons)[index];
    icon->get_gameObject()->SetActive(true);
    icon->SetSpriteByName(rune->icon);
    Transform* transform = icon->get_transform();
    GameOverWindowScale(transform, 0.0f);
    for (float t = 0.0f; t < 0.1f;)
    {
        t = std::min(t + Time::get_unscaledDeltaTime(), 0.1f);
        GameOverWindowScale(transform, 1.2f * GameOverWindowEase(t, 0.1f));
        co_yield nullptr;
    }
    for (float t = 0.0f; t < 0.1f;)
    {
        t = std::min(t + Time::get_unscaledDeltaTime(), 0.1f);
        GameOverWindowScale(transform, 1.2f - 0.2f * GameOverWindowEase(t, 0.1f));
        co_yield nullptr;
    }
    // The ease stops just short of 1, so the exact size is set at the end.
    GameOverWindowScale(transform, 1.0f);
}

// Shows a rune's name and factor, lets the text drift up and hides it. Several can be in flight at
// once, which is why each active rune has a label of its own.
pravik::Routine GameOverWindow::ShowBonusLabel(ModeInfo* rune, int32_t index)
{
    px2dTextMesh* label = (*bonusLabels)[index];
    label->get_gameObject()->SetActive(true);
    label->SetText(String::Format(kBonusFormat, TextLocalizer::Translate(rune->name), rune->expMultiplier));
    Transform* transform = label->get_transform();
    for (float t = 0.0f; t < 1.0f;)
    {
        const float step = Time::get_unscaledDeltaTime();
        t += step;
        Vector3 at = transform->get_localPosition();
        // Time and height advance by the same frame step, so the rise is about 0.2 units at any
        // frame rate.
        at.y += 0.2f * step;
        transform->set_localPosition(at);
        co_yield nullptr;
    }
    label->get_gameObject()->SetActive(false);
}

namespace
{
pravik::FieldInfo kGameOverFields[] = {
    PRAVIK_FIELD(GameOverWindow, panel, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, defeatPanel, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, titleSprite, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, victoryExtras, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, unusedReference, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, expText, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, multiplierText, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, totalText, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, bestText, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, gainText, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, starSprites, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, starAnimators, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, bonusRow, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, bonusIcons, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, bonusLabels, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, tipTexts, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, firstButton, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, secondButton, pravik::kFieldPublic),
    PRAVIK_FIELD(GameOverWindow, stars, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameOverWindow, win, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameOverWindow, finished, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameOverWindow, best, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameOverWindow, exp, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameOverWindow, multiplier, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameOverWindow, scoreMode, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameOverWindow, waitingPopup, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameOverWindow, firstClear, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameOverWindow, starsDone, pravik::kFieldPrivate),
};
// Routines that are started by name need their entry here. CountUp and UnlockAnnouncements are
// started from their routine objects and are not listed.
pravik::MethodInfo kGameOverMethods[] = {
    PRAVIK_CTOR(GameOverWindow, kPublicMethod),
    PRAVIK_METHOD(GameOverWindow, ShowResult, kPublicMethod),
    PRAVIK_METHOD(GameOverWindow, ShowScoreResult, kPublicMethod),
    PRAVIK_METHOD(GameOverWindow, Close, kPublicMethod),
    PRAVIK_METHOD(GameOverWindow, IsFinished, kPublicMethod),
    PRAVIK_METHOD(GameOverWindow, OnPopupClosed, kPublicMethod),
    PRAVIK_METHOD(GameOverWindow, ResultSequence, kPublicMethod),
    PRAVIK_METHOD(GameOverWindow, ShowStars, kPublicMethod),
    PRAVIK_METHOD(GameOverWindow, StarStamp, kPublicMethod),
    PRAVIK_METHOD(GameOverWindow, Stamp, kPublicMethod),
    PRAVIK_METHOD(GameOverWindow, PopIn, kPublicMethod),
    PRAVIK_METHOD(GameOverWindow, CloseRoutine, kPublicMethod),
    PRAVIK_METHOD(GameOverWindow, Shake, kPublicMethod),
    PRAVIK_METHOD(GameOverWindow, PopIcon, kPublicMethod),
    PRAVIK_METHOD(GameOverWindow, ShowBonusLabel, kPublicMethod),
    PRAVIK_METHOD(GameOverWindow, WaitRealtime, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(GameOverWindow, {.image = kGameImage,
                                     .name = "GameOverWindow",
                                     .fields = kGameOverFields,
                                     .methods = kGameOverMethods});

} // namespace game
