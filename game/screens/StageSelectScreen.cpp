/*
 * Runs the stage map: it lays out the buttons and paths, plays experience gains, reveals newly
 * opened stages and answers the menu. Start draws the stages already known, then ShowExpGain runs
 * and, when done, starts RevealNewStages. These coroutines wait on flags that other methods clear:
 * waitingForLevelUp, revealingPath and revealingButton. The wasShown mark on a stage decides
 * whether Start draws it at once or the reveal brings it in. SelectStage stores and saves the pick
 * before it opens the stage panel or, in the tutorial, loads the first stage's scene.
 */
#include "game/screens/StageSelectScreen.h"

#include <algorithm>
#include <cmath>

#include "game/audio/GameSound.h"
#include "game/data/DataRepository.h"
#include "game/data/PlayerLevelInfo.h"
#include "game/data/StageInfo.h"
#include "game/flow/GameGlobals.h"
#include "game/player/AchievementTracker.h"
#include "game/player/CloudSaveManager.h"
#include "game/player/LeaderboardManager.h"
#include "game/player/PlayerOptions.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/player/UserUnlocks.h"
#include "game/screens/ExpBar.h"
#include "game/screens/GemCounter.h"
#include "game/screens/MapPanZoom.h"
#include "game/screens/MenuLinks.h"
#include "game/screens/StageButton.h"
#include "game/screens/StageMapPanel.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/types/GameUtil.h"
#include "game/types/Utility.h"
#include "game/windows/PopupSpawner.h"
#include "game/windows/StageWindow.h"
#include "game/windows/TooltipWindow.h"
#include "game/windows/UIPanel.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/math/Quaternion.h"
#include "platform/pravik/Cast.h"

namespace game
{

using System::String;
using TavroEngine::Object;
using TavroEngine::Vector2;
using TavroEngine::Vector3;

// Static, so it can be set before the map's scene exists. It makes Start draw open stages without
// waiting for their reveal and makes ShowExpGain skip the bar's animation. ShowExpGain then clears
// it, so it holds for one visit to the map.
bool StageSelectScreen::revealAll = false;
// Holds the fault text to report on the next visit to the map; ShowUnbuiltStage takes it and sets
// it back to null.
String* StageSelectScreen::unbuiltStageFault = nullptr;

namespace
{
// The level-2 tip's mark among the progress's shown tutorials.
constexpr int32_t kLevelTipTutorial = 90;

// The icon position is an array read as x, then y. A missing or short array gives 0 for the absent
// part, so an array holding just 3 puts the icon at (3, 0).
float IconX(StageInfo* stage)
{
    return stage->iconPosition != nullptr && stage->iconPosition->Length() > 0
               ? stage->iconPosition->Data()[0]
               : 0.0f;
}

float IconY(StageInfo* stage)
{
    return stage->iconPosition != nullptr && stage->iconPosition->Length() > 1
               ? stage->iconPosition->Data()[1]
               : 0.0f;
}

// A stage without an id is never taken for the first one.
bool IsFirstStage(StageInfo* stage)
{
    return stage->uniqueID != nullptr && String::ToUtf8(stage->uniqueID) == StageSelectScreen::kFirstStageId;
}

int32_t TutorialStep()
{
    return MenuLinks::TutorialStep();
}

// No progress record counts as no gems, so callers can test for fewer than one without telling a
// stage never played from one not yet won.
int32_t Gems(StageProgress* progress)
{
    return progress != nullptr ? progress->gem : 0;
}

void PlayClick()
{
    GameGlobals::PlaySfx(String::New(StageSelectScreen::kClickSound));
}
} // namespace

void StageSelectScreen::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    tooltipAnswer = -1;
    levelTooltipTicket = -1;
    // One entry for each caption; OnCaptionButton checks its index against this length, so it
    // accepts 0 to 8.
    captionShown = pravik::Array<bool>::New(9);
}

// Maps stage ids to stages for looking up prerequisites. Null stages and stages without an id are
// left out, and when two share an id the first in the list is kept.
StageSelectScreen::StageIndex* StageSelectScreen::BuildIndex()
{
    auto* index = pravik::New<StageIndex>();
    List<StageInfo*>* stages = DataRepository::GetStageList();
    if (stages != nullptr)
        for (StageInfo* stage : *stages)
            if (stage != nullptr && stage->uniqueID != nullptr && !index->ContainsKey(stage->uniqueID))
                index->Add(stage->uniqueID, stage);
    return index;
}

// Decides whether Start draws a stage straight away. With progression locks off the answer is
// always yes; with them on, the first failed condition hides the stage. The player's progress must
// already exist.
bool StageSelectScreen::IsShownAtStart(StageInfo* s, StageIndex* index)
{
    const bool locks = GameGlobals::progressionLocks;
    UserProgress* progress = pravik::NotNull(UserDataManager::get_Progress());
    if (locks && !s->released)
        return false;
    StageProgress* own = progress->GetStageProgress(s->uniqueID);
    if (locks && !String::IsNullOrEmpty(s->prerequisite))
    {
        StageProgress* before = progress->GetStageProgress(s->prerequisite);
        // A gem on the stage itself or on its prerequisite is enough. With 0 own and 1 before, it
        // is open; with 2 own and 0 before, it stays open; with 0 and 0 it is closed.
        if (Gems(own) < 1 && Gems(before) < 1)
            return false;
    }
    if (locks && !String::IsNullOrEmpty(s->specialRequirement) &&
        Gems(progress->GetAltStageProgress(s->specialRequirement)) < 1)
        return false;
    // The first stage stays hidden while the tutorial is at step 0.
    if (locks && IsFirstStage(s) && TutorialStep() == 0)
        return false;
    (void)index;
    // An open stage that has not been shown yet is held back here so that RevealNewStages can
    // bring it in with its animation. With revealAll set it is drawn at once, and the mark Start
    // gives it keeps the later reveal from adding a second button.
    if (locks && !revealAll && !s->wasShown)
        return false;
    return true;
}

// Picks the stages RevealNewStages should animate. The gem conditions match those of
// IsShownAtStart, but the wasShown test is the other way round, so a stage already drawn by Start
// is not picked again.
bool StageSelectScreen::IsNewlyOpen(StageInfo* s, StageIndex*)
{
    UserProgress* progress = pravik::NotNull(UserDataManager::get_Progress());
    if (GameGlobals::progressionLocks && !s->released)
        return false;
    // The revealed mark lasts for one run: a later run reveals every open
    // stage again, the first one too once the tutorial has brought the
    // player to the map (from step 1 on, not only at it).
    if (String::IsNullOrEmpty(s->prerequisite))
    {
        // Without a prerequisite there is no earlier win to open the stage, so just the first
        // stage can pass, and then from tutorial step 1 on.
        if (!IsFirstStage(s) || TutorialStep() < 1)
            return false;
    }
    else if (Gems(progress->GetStageProgress(s->uniqueID)) < 1 &&
             Gems(progress->GetStageProgress(s->prerequisite)) < 1)
        return false;
    if (!String::IsNullOrEmpty(s->specialRequirement) &&
        Gems(progress->GetAltStageProgress(s->specialRequirement)) < 1)
        return false;
    return !s->wasShown;
}

// Sets up the screen on entry. The order matters: the previous pick is read before it is cleared,
// the options are loaded before the sound settings use them, and the button list exists before the
// first button is made.
void StageSelectScreen::Start()
{
    PlayerOptions::Load();
    DataRepository::get_Instance();
    UserDataManager::get_Instance();
    // The layout a retry keeps is for that stage's next start only; the
    // load-outs themselves are the player's and stay.
    if (UserUnlocks* unlocks = UserDataManager::get_Unlocks())
        unlocks->set_RetryLayout(nullptr);
    UserProgress* progress = pravik::NotNull(UserDataManager::get_Progress());

    // The stage just played is preferred; without one, the last stage saved in the progress is
    // used. This has to be read before the current stage is reset below.
    focusStage = UserDataManager::get_CurrentStage();
    if (focusStage == nullptr && !String::IsNullOrEmpty(progress->LastStageKey))
        focusStage = DataRepository::GetStageInfo(progress->LastStageKey);
    // Drops the pick and its overrides, so nothing chosen for the previous stage carries over to
    // the next one.
    UserDataManager::set_CurrentStage(nullptr);
    UserDataManager::set_OverrideKey(String::Empty());
    UserDataManager::set_OverrideUpgradeLevel(0);

    // The call toggles, so it is made just when the sound is muted and the player's options say it
    // should not be.
    if (GameSound::IsSfxMuted() && !PlayerOptions::IsSfxMuted())
        GameSound::ToggleSfxMute();
    GameSound::SetPitch(1.0f);
    GameSound::SetMusicVolume(PlayerOptions::GetStoredMusicVolume());

    if (Object::op_Implicit(gemCounter))
        gemCounter->Refresh();

    StageIndex* index = BuildIndex();
    stageButtons = pravik::New<List<StageButton*>>();
    // Both start true and a single released stage that falls short turns them false for good. They
    // are updated before the shown test, so a released stage still hidden from the player counts
    // too.
    bool allCleared = true, allRuned = true;
    List<StageInfo*>* stages = DataRepository::GetStageList();
    if (stages != nullptr)
        for (StageInfo* s : *stages)
        {
            if (s == nullptr)
                continue;
            if (GameGlobals::progressionLocks && !s->released)
                continue;
            StageProgress* p = progress->GetStageProgress(s->uniqueID);
            if (s->released)
            {
                allCleared = allCleared && p != nullptr && p->gem > 0;
                // More than 5 means at least six runes on each released stage; a stage with no
                // progress record fails.
                allRuned = allRuned && p != nullptr && p->clearRuneCount > 5;
            }
            if (!IsShownAtStart(s, index))
                continue;
            // Marked here so that RevealNewStages, which runs later, passes over the stage.
            s->wasShown = true;
            if (!String::IsNullOrEmpty(s->prerequisite))
            {
                StageInfo* before = nullptr;
                // A prerequisite id that is not in the index is logged and costs the stage its
                // path; the button is still made.
                if (!index->TryGetValue(s->prerequisite, &before))
                    TavroEngine::Debug::LogError(String::Concat(
                        String::New("A stage's prerequisite names no stage: "), s->prerequisite));
                else
                    DrawPath(s, before);
            }
            MakeButton(s);
            if (focusStage != nullptr && String::Equals(focusStage->uniqueID, s->uniqueID) &&
                Object::op_Implicit(currentStageMarker))
            {
                currentStageMarker->SetActive(true);
                TavroEngine::Transform* marker = currentStageMarker->get_transform();
                // The marker moves to the stage's icon but keeps its own depth.
                marker->set_localPosition(Vector3(IconX(s), IconY(s), marker->get_localPosition().z));
            }
        }

    if (allCleared)
        AchievementTracker::Unlock(int32_t(AchievementId::EveryStageGem));
    if (allRuned)
        AchievementTracker::Unlock(int32_t(AchievementId::EveryStageRunes));

    // The rest of the entry goes on while this waits its first frame. New stages are revealed from
    // the end of this routine, not from here.
    StartCoroutine(String::New(kShowExpGainRoutine));
    MenuLinks::StartTutorialStep(1);
    ShowFirstNotices();
    ShowUnbuiltStage();

    if (Object::op_Implicit(hiddenObject3))
        hiddenObject3->SetActive(false);
    if (Object::op_Implicit(hiddenObject1))
        hiddenObject1->SetActive(false);
    if (Object::op_Implicit(hiddenObject2))
        hiddenObject2->SetActive(false);
    if (startSprites != nullptr)
        for (px2dBaseSprite* sprite : *startSprites)
            if (Object::op_Implicit(sprite))
                sprite->SetSpriteByName(String::New(kStartSprite));

    MenuLinks::BackUpToCloud();
}

// Draws the path between a stage and its prerequisite by stretching, turning and placing one tiled
// sprite. It gives null, and draws nothing, when there is no prefab, no prerequisite or no
// instance, so callers must check before they colour it.
px2dTiledSprite* StageSelectScreen::DrawPath(StageInfo* s, StageInfo* r)
{
    if (!Object::op_Implicit(pathPrefab) || r == nullptr)
        return nullptr;
    // Both ends are lowered by the same amount, which moves the path without changing its length
    // or angle.
    const Vector2 a(IconX(r), IconY(r) - kPathDrop);
    const Vector2 b(IconX(s), IconY(s) - kPathDrop);
    const Vector2 d(a.x - b.x, a.y - b.y);
    px2dTiledSprite* path = GameUtil::InstantiateAsChild<px2dTiledSprite>(pathPrefab, pathParent);
    if (path == nullptr)
        return nullptr;
    TavroEngine::Transform* segment = path->get_transform();
    segment->set_localScale(Vector3(1.0f, 1.0f, 1.0f));
    const Vector2 size = path->GetDimensions();
    // The length is taken at 100 to the unit, its fraction cut off, plus 4. For a prerequisite at
    // (1, 2) and a stage at (4, 6), d is (-3, -4) with length 5, so the sprite becomes 504 long.
    // Its width is kept.
    path->SetDimensions(Vector2(size.x, float(int32_t(d.get_magnitude() * 100.0f) + 4)));
    // Half of d added to the stage's end gives the middle; in the example above x becomes 2.5.
    segment->set_localPosition(Vector3(b.x + d.x * 0.5f, b.y + d.y * 0.5f, 0.0f));
    // The factor turns radians into degrees. The 90 is taken off because the sprite is stretched
    // along its height, which points up when it is not turned.
    segment->set_localRotation(
        TavroEngine::Quaternion::FromEulerDegrees(0.0f, 0.0f, std::atan2(d.y, d.x) * 57.29578f - 90.0f));
    return path;
}

// Makes and registers a stage's button. Start must have created the button list first, since it is
// added to without a test. The result is null when the prefab is missing or no instance comes
// back.
StageButton* StageSelectScreen::MakeButton(StageInfo* s)
{
    if (!Object::op_Implicit(stageButtonPrefab))
        return nullptr;
    StageButton* button = GameUtil::InstantiateAsChild<StageButton>(stageButtonPrefab, buttonParent);
    if (button == nullptr)
        return nullptr;
    button->Setup(s, this);
    stageButtons->Add(button);
    // The tutorial's pointer target can be set as soon as the first stage has a button, whether
    // Start or a reveal made it.
    if (IsFirstStage(s))
        MenuLinks::SetTutorialPointerTarget(button->get_transform());
    return button;
}

// Searches the buttons made so far, passing over destroyed ones and those without a stage. Null
// means no button for that id yet, or that Start has not run.
StageButton* StageSelectScreen::FindButton(String* stageId)
{
    if (stageButtons == nullptr)
        return nullptr;
    for (StageButton* button : *stageButtons)
        if (Object::op_Implicit(button) && button->stage != nullptr &&
            String::Equals(button->stage->uniqueID, stageId))
            return button;
    return nullptr;
}

void StageSelectScreen::FocusOn(StageInfo* s)
{
    if (!Object::op_Implicit(mapPanZoom))
        return;
    mapPanZoom->ZoomTo(kRevealZoom);
    // The map moves opposite to the icon's position, scaled by the zoom, which brings the icon to
    // the middle. With a zoom of 1.5, an icon at (3, -2) needs the map at (-4.5, 3).
    mapPanZoom->MoveTo(-IconX(s) * kRevealZoom, -IconY(s) * kRevealZoom);
}

pravik::Routine StageSelectScreen::AnimateBarFill(float target)
{
    // The bar fills at its own pace; a bar that is not live cannot run its
    // fill and is simply set.
    if (!Object::op_Implicit(levelBar))
        co_return;
    if (!levelBar->get_gameObject()->get_activeInHierarchy())
    {
        levelBar->SetProgress(target);
        co_return;
    }
    levelBar->SetTarget(target);
    // The bar is tested again each frame, so the caller waiting on this goes on if the bar is
    // destroyed or hidden halfway through.
    while (Object::op_Implicit(levelBar) && levelBar->get_gameObject()->get_activeInHierarchy() &&
           levelBar->IsFilling())
        co_yield nullptr;
}

// Sets the fill at once, without animation, and gives the bar the size of the level's step. A
// level with no data record gets a total of 0.
void StageSelectScreen::ShowBarLevel(int32_t level, float fill)
{
    if (!Object::op_Implicit(levelBar))
        return;
    levelBar->SetProgress(fill);
    PlayerLevelInfo* info = DataRepository::GetPlayerLevelInfo(level);
    levelBar->SetTotal(info != nullptr ? info->get_ExpStep() : 0);
}

void StageSelectScreen::ShowBarCount(int32_t total, int32_t level)
{
    // The bar counts experience inside the level, not overall: with 1250 in total and a level that
    // begins at 1000, it shows 250.
    if (Object::op_Implicit(levelBar))
        levelBar->SetCount(total - DataRepository::GetTotalExpForLevel(level));
}

// Brings the level display from the experience last shown to the current total. A gain is animated
// level by level; without one, or with revealAll set, the final values are written directly. Both
// ways end by starting RevealNewStages, so the two displays do not run over each other.
pravik::Routine StageSelectScreen::ShowExpGain()
{
    // One frame first: every behaviour of the scene has started by then, so
    // the level bar's own start (which empties it) comes before what this
    // writes to it.
    co_yield nullptr;
    UserProgress* progress = pravik::NotNull(UserDataManager::get_Progress());
    const int32_t shown = progress->PreviousTotalExp;
    const int32_t total = progress->TotalExp;
    int32_t shownLevel = DataRepository::GetPlayerLevelForExp(shown);
    const int32_t newLevel = DataRepository::GetPlayerLevelForExp(total);
    const float shownFill = DataRepository::GetPlayerLevelProgress(shown);
    const float newFill = DataRepository::GetPlayerLevelProgress(total);

    if (newLevel >= 30)
        AchievementTracker::Unlock(int32_t(AchievementId::PlayerLevel));

    if (!revealAll && shown != total)
    {
        if (Object::op_Implicit(expPanel))
            expPanel->SetActive(true);
        // Recorded before the animation begins, so the same gain is not played again if the screen
        // is left midway. The old value is already held in a local.
        progress->PreviousTotalExp = total;
        if (Object::op_Implicit(levelText))
            levelText->SetText(String::Format("{0}", shownLevel));
        ShowBarLevel(shownLevel, shownFill);
        co_yield pravik::New<TavroEngine::WaitForSeconds>(1.5f);
        // One pass for each level gained. Going from level 3 to 5, the bar fills to its end twice,
        // each time starting again empty at the next level, and the last partial fill follows
        // after the loop.
        while (shownLevel < newLevel)
        {
            co_yield StartCoroutine(AnimateBarFill(1.0f).Get());
            GameGlobals::PlaySfx(String::New(kLevelUpSound));
            ++shownLevel;
            if (Object::op_Implicit(levelText))
                levelText->SetText(String::Format("{0}", shownLevel));
            ShowBarLevel(shownLevel, 0.0f);
            // Reaching level 1 opens no level-up window; from level 2 on the routine stops here
            // until the window is closed.
            if (shownLevel > 1)
            {
                // Set before the window is opened, so a close that is reported at once is not
                // overwritten and the wait below can end.
                waitingForLevelUp = true;
                MenuLinks::OpenLevelUp(shownLevel,
                                       pravik::NewDelegate<System::Action>([this] { OnLevelUpClosed(); }));
                while (waitingForLevelUp)
                    co_yield nullptr;
            }
        }
        co_yield StartCoroutine(AnimateBarFill(newFill).Get());
        ShowBarCount(total, newLevel);
        if (Object::op_Implicit(expPanel))
            expPanel->SetActive(false);
        StartCoroutine(String::New(kRevealRoutine));
        co_return;
    }

    // With no gain to animate, no level-up window will close and bring up the tip, so a player at
    // level 2 who has not seen it gets it here.
    if (newLevel == 2 && progress->IsTutorialPending(kLevelTipTutorial))
        ShowLevelTip();
    progress->PreviousTotalExp = total;
    if (Object::op_Implicit(levelText))
        levelText->SetText(String::Format("{0}", newLevel));
    ShowBarLevel(newLevel, newFill);
    ShowBarCount(total, newLevel);
    // Cleared after Start has used it; from the next visit, new stages are revealed with their
    // animation again.
    revealAll = false;
    // The last stage is brought into view before the reveal starts, which then moves the map to
    // each new stage in turn.
    if (!String::IsNullOrEmpty(progress->LastStageKey))
        if (StageInfo* last = DataRepository::GetStageInfo(progress->LastStageKey))
            FocusOn(last);
    StartCoroutine(String::New(kRevealRoutine));
}

// Called when a level-up window closes. The tip depends on the level reached in total, not the one
// just shown, so a jump from 1 to 4 brings up no tip.
void StageSelectScreen::OnLevelUpClosed()
{
    UserProgress* progress = UserDataManager::get_Progress();
    if (progress != nullptr && DataRepository::GetPlayerLevelForExp(progress->TotalExp) == 2)
        ShowLevelTip();
    // Cleared even without progress data, because ShowExpGain waits on this flag and would
    // otherwise never go on.
    waitingForLevelUp = false;
}

// Reveals the newly opened stages one after another, moving the map to each. The pause at the
// start leaves the player a moment on the map as it was.
pravik::Routine StageSelectScreen::RevealNewStages()
{
    co_yield pravik::New<TavroEngine::WaitForSeconds>(1.0f);
    StageIndex* index = BuildIndex();
    // The stages are collected first, so the repository's list is not being walked while the
    // routine waits over many frames.
    auto* fresh = pravik::New<List<StageInfo*>>();
    if (List<StageInfo*>* stages = DataRepository::GetStageList())
        for (StageInfo* s : *stages)
            if (s != nullptr && IsNewlyOpen(s, index))
                fresh->Add(s);
    for (StageInfo* s : *fresh)
    {
        FocusOn(s);
        // Stays null when there is no prerequisite or its id is unknown; the stage is then
        // revealed without a path.
        StageInfo* before = nullptr;
        if (!String::IsNullOrEmpty(s->prerequisite))
            index->TryGetValue(s->prerequisite, &before);
        co_yield StartCoroutine(RevealStage(s, before).Get());
        // Marked once the reveal is over, so a stage whose reveal was cut short is revealed again
        // on the next visit.
        s->wasShown = true;
        co_yield pravik::New<TavroEngine::WaitForSeconds>(1.5f);
    }
}

// Runs the path's and the button's reveal side by side and ends when both have cleared their
// flags. There is one flag for each, shared by all stages, so two of these must not run at once;
// RevealNewStages waits for one before starting the next.
pravik::Routine StageSelectScreen::RevealStage(StageInfo* s, StageInfo* r)
{
    if (r != nullptr)
    {
        // Raised before the routine starts. RevealPath can finish without waiting a frame when no
        // path could be made, and raising the flag afterwards would leave the loop below waiting
        // forever.
        revealingPath = true;
        StartCoroutine(RevealPath(s, r).Get());
    }
    revealingButton = true;
    StartCoroutine(RevealButton(s).Get());
    while (revealingPath || revealingButton)
        co_yield nullptr;
    // The pointer is the tutorial's first step; past it the stage is one
    // among the others.
    if (IsFirstStage(s) && TutorialStep() == 1)
    {
        // Leaves time for the button's unlock to play. The button has to exist by now, because the
        // pointer looks it up once when it starts following.
        co_yield pravik::New<TavroEngine::WaitForSeconds>(1.6f);
        ShowTutorialPointer();
    }
}

// Fades the new path in over half a second. The flag is cleared with or without a path, since
// RevealStage waits for it.
pravik::Routine StageSelectScreen::RevealPath(StageInfo* s, StageInfo* r)
{
    px2dTiledSprite* path = DrawPath(s, r);
    if (path != nullptr)
    {
        path->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, 0.0f));
        for (float t = 0.0f; t < 0.5f; t += TavroEngine::Time::get_deltaTime())
        {
            path->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, std::min(t / 0.5f, 1.0f)));
            co_yield nullptr;
        }
        // The loop stops once half a second has passed, so its last step falls short of full; a
        // final step at 0.49 seconds leaves 0.98. This sets it fully opaque.
        path->SetColor(TavroEngine::Color(1.0f, 1.0f, 1.0f, 1.0f));
    }
    revealingPath = false;
}

pravik::Routine StageSelectScreen::RevealButton(StageInfo* s)
{
    if (StageButton* button = MakeButton(s))
    {
        button->PlayUnlock();
        button->FadeLabelsIn();
    }
    // One frame is all this waits: the flag says that the button has been made, not that its
    // unlock has finished.
    co_yield nullptr;
    revealingButton = false;
}

// Takes a pick, which StageMapNode also sends here through its panel. Null stages are ignored, as
// are picks while the map's pan and zoom report being busy.
void StageSelectScreen::SelectStage(StageInfo* s)
{
    if (s == nullptr || (Object::op_Implicit(mapPanZoom) && mapPanZoom->IsBusy()))
        return;
    FocusOn(s);
    PlayClick();
    UserDataManager::set_CurrentStage(s);
    UserProgress* progress = pravik::NotNull(UserDataManager::get_Progress());
    // The key goes into the progress before the save, because Start and ShowExpGain use it on a
    // later visit to find the stage to show.
    progress->LastStageKey = s->uniqueID;
    pravik::NotNull(UserDataManager::get_Instance())->Save();
    selectedStage = s;
    if (Object::op_Implicit(infoText))
        infoText->SetText(s->name);
    // The step is tried just for the first stage here. When it completes, the game goes straight
    // into that stage's scene and the stage panel is never shown.
    if (IsFirstStage(s) && MenuLinks::CompleteTutorialStep(1))
    {
        MenuLinks::CurtainToScene(String::New(kFirstStageScene));
        return;
    }
    // Reached by the other stages, or by the first once the step was already done; the answer does
    // not matter here.
    MenuLinks::CompleteTutorialStep(1);
    // Overrides left from an earlier choice are dropped before the panel opens, so it begins
    // without them.
    UserDataManager::set_OverrideKey(String::Empty());
    UserDataManager::set_OverrideUpgradeLevel(0);
    UserDataManager::set_OverrideFlag(false);
    if (Object::op_Implicit(stagePanel))
        stagePanel->Show(s);
}

void StageSelectScreen::SetLabelsShown(bool shown)
{
    // Asking again for the current state does nothing, so repeated calls do not restart the fades.
    // Before Start has made the list the state is left as it was, and a later call still takes
    // effect.
    if (shown == labelsShown || stageButtons == nullptr)
        return;
    labelsShown = shown;
    for (StageButton* button : *stageButtons)
        if (Object::op_Implicit(button))
        {
            if (shown)
                button->FadeLabelsIn();
            else
                button->FadeLabelsOut();
        }
}

// Both arguments are ignored, so a node gets the same field back on entering and on leaving; Ctor
// sets it to -1.
int32_t StageSelectScreen::GetTooltipAnswer(String*, int32_t)
{
    return tooltipAnswer;
}

// The back key undoes one thing per press: the stage panel first, then the side panel, then the
// first menu panel in the list that is shown. With none of those open it asks whether to quit, and
// pressing it again while that question is up answers it.
void StageSelectScreen::Update()
{
    if (!TavroEngine::Input::GetKeyDownInt(kBackKey))
        return;
    if (Object::op_Implicit(stagePanel) && stagePanel->get_gameObject()->get_activeSelf())
    {
        stagePanel->Close();
        return;
    }
    if (Object::op_Implicit(sidePanel) && sidePanel->get_gameObject()->get_activeSelf())
    {
        sidePanel->Hide();
        return;
    }
    for (UIPanel* panel : {menuPanel3, menuPanel1, menuPanel2, menuPanel4, menuPanel5})
        if (Object::op_Implicit(panel) && panel->IsShown())
        {
            panel->Hide();
            return;
        }
    if (!MenuLinks::IsPopupLive(quitPopup))
    {
        ShowQuitConfirm();
        return;
    }
    // The question is forgotten right after its button is pressed, so the next press of the key
    // asks afresh.
    MenuLinks::PressPopupButton(quitPopup, 3);
    quitPopup = nullptr;
}

void StageSelectScreen::LateUpdate()
{
    // Touches matter just while the level tooltip holds a ticket. A new touch hides it, but a
    // finger already resting on the screen does not.
    if (levelTooltipTicket < 0)
        return;
    const int32_t count = TavroEngine::Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i)
        if (TavroEngine::Input::GetTouch(i).get_phase() == TavroEngine::TouchPhase::Began)
        {
            HideLevelTooltip();
            return;
        }
}

void StageSelectScreen::ShowTutorialPointer()
{
    if (!Object::op_Implicit(tutorialPointer))
        return;
    // Must be active before Pulse starts, since Pulse ends as soon as its target is inactive.
    tutorialPointer->SetActive(true);
    StartCoroutine(Pulse(tutorialPointer->get_transform()).Get());
    StartCoroutine(FollowStageButton(tutorialPointer, String::New(kFirstStageId), 1.1f, 0.0f).Get());
}

void StageSelectScreen::HideTutorialPointer()
{
    if (Object::op_Implicit(tutorialPointer))
        tutorialPointer->SetActive(false);
    StopCoroutine(String::New(kPulseRoutine));
}

// Reached from two sides: ShowExpGain when nothing was gained, and OnLevelUpClosed after a
// level-up.
void StageSelectScreen::ShowLevelTip()
{
    if (!Object::op_Implicit(levelTip))
        return;
    levelTip->SetActive(true);
    StartCoroutine(Pulse(levelTip->get_transform()).Get());
}

void StageSelectScreen::HideLevelTip()
{
    if (Object::op_Implicit(levelTip))
        levelTip->SetActive(false);
    StopCoroutine(String::New(kPulseRoutine));
}

// Makes the target's size swing by 0.03 either way until it is hidden or destroyed. With a base of
// 1 it moves between 0.97 and 1.03, about once every 2.1 seconds.
pravik::Routine StageSelectScreen::Pulse(TavroEngine::Transform* target)
{
    // The x scale stands for all three axes, so the target is expected to be scaled evenly.
    const float base = target->get_localScale().x;
    float t = 0.0f;
    while (Object::op_Implicit(target) && target->get_gameObject()->get_activeSelf())
    {
        // Unscaled time keeps the pulse going while the game's own time is stopped.
        t += TavroEngine::Time::get_unscaledDeltaTime();
        const float s = base + std::sin(3.0f * t) * 0.03f;
        target->set_localScale(Vector3(s, s, s));
        co_yield nullptr;
    }
}

// Keeps an object beside a stage's button as the map moves. The button is looked up once, so the
// routine ends at once if it has not been made yet.
pravik::Routine StageSelectScreen::FollowStageButton(TavroEngine::GameObject* follower, String* stageId,
                                                     float dx, float dy)
{
    StageButton* button = FindButton(stageId);
    if (button == nullptr)
        co_return;
    while (Object::op_Implicit(follower) && Object::op_Implicit(button))
    {
        TavroEngine::Transform* own = follower->get_transform();
        const Vector3 at = button->get_transform()->get_position();
        const float zoom = Object::op_Implicit(mapPanZoom) ? mapPanZoom->get_Zoom() : 1.0f;
        // The sideways distance grows with the zoom: with dx 1.1 it is 1.3 at zoom 1 and 1.4 at
        // zoom 1.5. The follower keeps its own depth.
        own->set_position(Vector3(at.x + dx + zoom * 0.2f, at.y + dy, own->get_position().z));
        co_yield nullptr;
    }
}

// Shows two messages, each at most once. Having a progress record for the milestone's stage is
// enough, gems are not asked for, and both can come up on the same visit.
void StageSelectScreen::ShowFirstNotices()
{
    UserProgress* progress = UserDataManager::get_Progress();
    if (progress == nullptr)
        return;
    String* first = String::New(kMilestoneOneKey);
    if (!TavroEngine::PlayerPrefs::HasKey(first) &&
        progress->GetStageProgress(String::New(kMilestoneOneStage)) != nullptr)
    {
        // The key is stored before the notice opens, so it does not come back even if the player
        // leaves without answering.
        TavroEngine::PlayerPrefs::SetInt(first, 1);
        GameGlobals::PlaySfx(String::New(kNoticeSound));
        pravik::Object* notice =
            MenuLinks::ShowNotice(TextLocalizer::Get(String::New(kMilestoneOneTextKey)), 360.0f, 240.0f,
                                  pravik::NewDelegate<System::Action>([this] { OnMilestoneOne(); }));
        // The tall notice's text runs lower: its button goes below it.
        MenuLinks::PlacePopupButton(notice, 1, 0.0f, -0.8f, -5.12f);
    }
    String* second = String::New(kMilestoneTwoKey);
    if (!TavroEngine::PlayerPrefs::HasKey(second) &&
        progress->GetStageProgress(String::New(kMilestoneTwoStage)) != nullptr)
    {
        TavroEngine::PlayerPrefs::SetInt(second, 1);
        GameGlobals::PlaySfx(String::New(kNoticeSound));
        MenuLinks::ShowChoice(TextLocalizer::Get(String::New(kMilestoneTwoTextKey)), 350.0f, 120.0f,
                              pravik::NewDelegate<System::Action>([this] { OnMilestoneTwo(); }), nullptr);
    }
}

void StageSelectScreen::ShowUnbuiltStage()
{
    if (unbuiltStageFault == nullptr)
        return;
    String* fault = unbuiltStageFault;
    // Taken and cleared before anything is shown, so one fault is reported once and a later visit
    // stays quiet.
    unbuiltStageFault = nullptr;
    String* text =
        String::Concat(TextLocalizer::Get(String::New(kUnbuiltStageKey)), String::New("\n"), fault);
    GameGlobals::PlaySfx(String::New(kNoticeSound));
    // Null when the notice is not of this type; the message then keeps its usual limits and
    // nothing is logged.
    auto* notice = pravik::As<PopupSpawner>(
        MenuLinks::ShowNotice(text, kUnbuiltDialogWidth, kUnbuiltDialogHeight, nullptr));
    // The fault runs longer than the one-line notices the pop-up is made for.
    if (notice != nullptr && Object::op_Implicit(notice->messageText))
    {
        // The limit is raised when the text needs it and never lowered: a limit of 200 and a text
        // of 350 characters give 350, while a limit of 500 stays.
        notice->messageText->SetCharacterLimit(
            std::max(notice->messageText->GetCharacterLimit(), text->Length()));
        notice->messageText->SetWrapEnabled(true);
    }
    if (notice != nullptr)
        TavroEngine::Debug::Log(String::Concat(String::New(kUnbuiltStageShownText), fault));
}

void StageSelectScreen::OnMilestoneOne()
{
    ShowPanel(menuPanel1);
}

void StageSelectScreen::OnMilestoneTwo()
{
    ShowPanel(menuPanel4);
}

// Keeps the question in quitPopup so that Update can tell a first press of the back key from a
// second one. Cancelling clears it again.
void StageSelectScreen::ShowQuitConfirm()
{
    PlayClick();
    quitPopup = MenuLinks::ShowChoice(TextLocalizer::Get(String::New(kQuitQuestionKey)), 320.0f, 120.0f,
                                      pravik::NewDelegate<System::Action>([] { QuitGame(); }),
                                      pravik::NewDelegate<System::Action>([this] { OnQuitCancelled(); }));
}

void StageSelectScreen::QuitGame()
{
    TavroEngine::Application::Quit();
}

void StageSelectScreen::OnQuitCancelled()
{
    quitPopup = nullptr;
}

// Opens the tooltip on the player's level and keeps its ticket, which LateUpdate and
// HideLevelTooltip need to close it. Without progress data or a tooltip nothing changes.
void StageSelectScreen::ShowLevelTooltip()
{
    UserProgress* progress = UserDataManager::get_Progress();
    if (progress == nullptr || !Object::op_Implicit(tooltip))
        return;
    const int32_t level = DataRepository::GetPlayerLevelForExp(progress->TotalExp);
    String* title = TextLocalizer::Format(String::New(kLevelCaptionKey), pravik::Box(level));
    if (Object::op_Implicit(infoText))
        infoText->SetText(title);
    // The bonus is 50 for each level above the first: level 1 shows 0 and level 4 shows 150.
    String* body = String::Concat(
        TextLocalizer::Format(String::New(kLevelBonusKey), pravik::Box(level * 50 - 50)),
        String::New(kLevelBonusSuffix),
        TextLocalizer::Format(String::New(kTotalExpKey), String::Format("{0:N0}", progress->TotalExp)));
    // The tooltip sits half a unit above the level bar, or above the origin when there is no bar.
    Vector3 at = Object::op_Implicit(levelBar) ? levelBar->get_transform()->get_position() : Vector3();
    levelTooltipTicket = tooltip->ShowText(title, body, true, at.x, at.y + 0.5f, at.z, 1, 2);
    // The bar's highlight is its texts shown.
    if (Object::op_Implicit(levelBar))
        levelBar->SetTextsVisible(true);
}

void StageSelectScreen::HideLevelTooltip()
{
    // Without a ticket nothing is touched, so a stray call does not wipe text that something else
    // put into the info line.
    if (levelTooltipTicket < 0)
        return;
    if (Object::op_Implicit(infoText))
        infoText->SetText(String::Empty());
    if (Object::op_Implicit(tooltip))
        tooltip->HideTicket(levelTooltipTicket);
    if (Object::op_Implicit(levelBar))
        levelBar->SetTextsVisible(false);
    // Back to -1 last, after the ticket has been used to hide the tooltip; this also stops
    // LateUpdate from checking touches.
    levelTooltipTicket = -1;
}

void StageSelectScreen::ShowPanel(UIPanel* panel)
{
    // The panel has to be set in the scene: unlike most optional objects here, a missing one is
    // not simply skipped.
    pravik::NotNull(panel)->Show(true);
}

void StageSelectScreen::OnMenuButton1()
{
    PlayClick();
    ShowPanel(menuPanel1);
}

void StageSelectScreen::OnMenuButton2()
{
    PlayClick();
    ShowPanel(menuPanel2);
}

void StageSelectScreen::OnMenuButton3()
{
    PlayClick();
    ShowPanel(menuPanel3);
}

void StageSelectScreen::OnMenuButton4()
{
    PlayClick();
    // This button opens its panel with ShowAnimated, while the second milestone's message opens
    // the same panel through ShowPanel.
    pravik::NotNull(menuPanel4)->ShowAnimated(true, 0.0f);
}

void StageSelectScreen::OnMenuButton5()
{
    PlayClick();
    ShowPanel(menuPanel5);
}

void StageSelectScreen::OnMenuButton6()
{
    PlayClick();
    ShowPanel(menuPanel6);
}

void StageSelectScreen::OnMenuButton7()
{
    GameGlobals::PlaySfx(String::New(kSecondClickSound));
    pravik::NotNull(extraPanel)->Show();
}

void StageSelectScreen::OnPlainClick()
{
    GameGlobals::PlaySfx(String::New(kSecondClickSound));
}

void StageSelectScreen::OnTutorialButton()
{
    PlayClick();
    if (Object::op_Implicit(sidePanel))
        sidePanel->ShowAnimated(true, 0.0f);
    MenuLinks::BeginTutorial(0);
    // Using the button answers the level tip, so the tip is taken down.
    HideLevelTip();
}

void StageSelectScreen::OnSceneButton()
{
    PlayClick();
    MenuLinks::FadeToScene(String::New(kSceneButtonScene));
}

void StageSelectScreen::OnLeaderboardButton()
{
    PlayClick();
    LeaderboardManager::ShowMainLeaderboard();
}

// Opens the cloud panel if there is something to load. An unavailable cloud is reported first,
// then the records are refreshed before they are read, and a save in either the automatic or the
// manual slot is enough.
void StageSelectScreen::OnCloudButton()
{
    PlayClick();
    if (!CloudSaveManager::IsCloudAvailable())
    {
        MenuLinks::ShowNotice(TextLocalizer::Get(String::New(CloudSaveManager::kUnavailableKey)),
                              kCloudDialogWidth, kCloudDialogHeight, nullptr);
        return;
    }
    MenuLinks::RefreshCloud();
    if (CloudSaveManager::LoadRecord(CloudSaveManager::kAutomaticSlot) != nullptr ||
        CloudSaveManager::LoadRecord(CloudSaveManager::kManualSlot) != nullptr)
        ShowPanel(cloudPanel);
    else
        MenuLinks::ShowNotice(TextLocalizer::Get(String::New(kCloudNoSaveKey)), kCloudDialogWidth,
                              kCloudDialogHeight, nullptr);
}

// Uploads to the manual slot. An empty slot has nothing to lose and is filled without asking;
// otherwise the player confirms, seeing the current experience first and the slot's second.
void StageSelectScreen::OnSaveToCloudButton()
{
    PlayClick();
    MenuLinks::RefreshCloud();
    CloudSaveRecord* slot = CloudSaveManager::LoadRecord(CloudSaveManager::kManualSlot);
    UserProgress* progress = UserDataManager::get_Progress();
    if (slot == nullptr || progress == nullptr)
    {
        UploadToManualSlot();
        return;
    }
    String* question =
        TextLocalizer::Format(String::New(kCloudOverwriteKey), Utility::FormatNumber(progress->TotalExp),
                              Utility::FormatNumber(slot->totalExp));
    MenuLinks::ShowChoice(question, kCloudDialogWidth, kCloudDialogHeight,
                          pravik::NewDelegate<System::Action>([this] { UploadToManualSlot(); }), nullptr);
}

void StageSelectScreen::UploadToManualSlot()
{
    CloudSaveManager::Upload(CloudSaveManager::kManualSlot, true);
}

// Offers to go back to the backup slot, showing the current experience and then the backup's.
// Nothing is replaced until the player agrees and RestoreBackup runs.
void StageSelectScreen::OnRestoreButton()
{
    PlayClick();
    CloudSaveRecord* backup = CloudSaveManager::LoadRecord(CloudSaveManager::kBackupSlot);
    UserProgress* progress = UserDataManager::get_Progress();
    if (backup == nullptr || progress == nullptr)
    {
        MenuLinks::ShowNotice(TextLocalizer::Get(String::New(kRestoreNoneKey)), kCloudDialogWidth,
                              kCloudDialogHeight, nullptr);
        return;
    }
    String* question =
        TextLocalizer::Format(String::New(kRestoreQuestionKey), Utility::FormatNumber(progress->TotalExp),
                              Utility::FormatNumber(backup->totalExp));
    MenuLinks::ShowChoice(question, kCloudDialogWidth, kCloudDialogHeight,
                          pravik::NewDelegate<System::Action>([this] { RestoreBackup(); }), nullptr);
}

void StageSelectScreen::RestoreBackup()
{
    // Staged whole or not at all; only a staged backup replaces the data.
    if (!CloudSaveManager::Import(CloudSaveManager::kBackupSlot))
        return;
    CloudImportApplier::Apply();
    // The map's scene is loaded again after the data is applied, so that Start builds the buttons
    // and the level display from the restored progress.
    MenuLinks::FadeToScene(String::New(kMapScene));
}

void StageSelectScreen::OnWebLink1()
{
    GameGlobals::PlaySfx(String::New(kSecondClickSound));
    MenuLinks::ShowChoice(TextLocalizer::Get(String::New(kWebQuestionKey)), 370.0f, 130.0f,
                          pravik::NewDelegate<System::Action>(
                              [] { TavroEngine::Application::OpenURL(String::New(kWebPageOne)); }),
                          nullptr);
}

void StageSelectScreen::OnWebLink2()
{
    GameGlobals::PlaySfx(String::New(kSecondClickSound));
    pravik::Object* choice =
        MenuLinks::ShowChoice(TextLocalizer::Get(String::New(kWebQuestionTwoKey)), 340.0f, 170.0f,
                              pravik::NewDelegate<System::Action>(
                                  [] { TavroEngine::Application::OpenURL(String::New(kWebPageTwo)); }),
                              nullptr);
    // The two buttons are set 0.6 to either side of the middle, at the same height.
    MenuLinks::PlacePopupButton(choice, 2, -0.6f, -0.5f, -5.12f);
    MenuLinks::PlacePopupButton(choice, 3, 0.6f, -0.5f, -5.12f);
}

// Switches one caption on or off and shows its text or clears the line. The index counts from 0
// but the text keys count from 1, so button 0 shows caption 1. An index out of range still clicks
// but changes nothing.
void StageSelectScreen::OnCaptionButton(int32_t i)
{
    PlayClick();
    if (i < 0 || i >= int32_t(captionShown->Length()))
        return;
    // The state flips even when there is no text line to show it on.
    captionShown->Data()[i] = !captionShown->Data()[i];
    if (!Object::op_Implicit(infoText))
        return;
    infoText->SetText(captionShown->Data()[i] ? TextLocalizer::Get(String::Format(kCaptionKeyPattern, i + 1))
                                              : String::Empty());
}

namespace
{
pravik::FieldInfo kStageSelectFields[] = {
    PRAVIK_FIELD(StageSelectScreen, stageButtonPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, pathPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, pathParent, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, buttonParent, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, stageButtons, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageSelectScreen, stagePanel, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, levelText, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, sidePanel, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, levelBar, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, infoText, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, expPanel, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, selectedStage, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageSelectScreen, tooltip, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, menuPanel1, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, extraPanel, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, hiddenObject1, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, menuPanel2, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, menuPanel3, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, menuPanel4, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, gemCounter, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, menuPanel5, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, menuPanel6, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, cloudPanel, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, hiddenObject2, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, hiddenObject3, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, mapPanZoom, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, currentStageMarker, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, focusStage, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageSelectScreen, levelTip, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, tutorialPointer, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, startSprites, pravik::kFieldPublic),
    PRAVIK_FIELD(StageSelectScreen, revealingButton, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageSelectScreen, revealingPath, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageSelectScreen, quitPopup, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageSelectScreen, tooltipAnswer, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageSelectScreen, levelTooltipTicket, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageSelectScreen, captionShown, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageSelectScreen, labelsShown, pravik::kFieldPrivate),
    PRAVIK_FIELD(StageSelectScreen, waitingForLevelUp, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(StageSelectScreen, revealAll, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(StageSelectScreen, unbuiltStageFault, pravik::kFieldPublic),
};
// ShowExpGain and RevealNewStages are started by name, so their entries and the routine-name
// constants must stay in step. RevealStage, RevealPath, RevealButton and AnimateBarFill are
// started from their routine objects and have no entry.
pravik::MethodInfo kStageSelectMethods[] = {
    PRAVIK_CTOR(StageSelectScreen, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, Start, kPrivateMethod),
    PRAVIK_METHOD(StageSelectScreen, Update, kPrivateMethod),
    PRAVIK_METHOD(StageSelectScreen, LateUpdate, kPrivateMethod),
    PRAVIK_METHOD(StageSelectScreen, SelectStage, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, RequestRevealAll, kStaticMethod),
    PRAVIK_METHOD(StageSelectScreen, SetRevealAll, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, SetLabelsShown, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, GetTooltipAnswer, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, ShowExpGain, kPrivateMethod),
    PRAVIK_METHOD(StageSelectScreen, RevealNewStages, kPrivateMethod),
    PRAVIK_METHOD(StageSelectScreen, OnMenuButton1, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnMenuButton2, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnMenuButton3, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnMenuButton4, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnMenuButton5, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnMenuButton6, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnMenuButton7, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnPlainClick, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnTutorialButton, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnSceneButton, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnLeaderboardButton, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnCloudButton, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnSaveToCloudButton, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnRestoreButton, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, UploadToManualSlot, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, RestoreBackup, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnWebLink1, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnWebLink2, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnCaptionButton, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnLevelBarPress, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, OnLevelBarRelease, kPublicMethod),
    PRAVIK_METHOD(StageSelectScreen, QuitGame, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(StageSelectScreen, {.image = kGameImage,
                                        .name = "StageSelectScreen",
                                        .fields = kStageSelectFields,
                                        .methods = kStageSelectMethods});

} // namespace game
