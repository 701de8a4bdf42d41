// The HUD's counters, messages, screen fit, frame and controls; the build
// and trap actions are HudActions.cpp.
#include "game/hud/HudController.h"
#include "game/plugins/Live.h"

#include <cmath>
#include <string>

#include "game/audio/GameSound.h"
#include "game/board/FieldCamera.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/RecordLookup.h"
#include "game/data/StageInfo.h"
#include "game/data/TrapInfo.h"
#include "game/data/UnlockCondition.h"
#include "game/data/WaveList.h"
#include "game/flow/GameFlowManager.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/AreaHighlight.h"
#include "game/hud/BuildCard.h"
#include "game/hud/BuildMenu.h"
#include "game/hud/DerivedTrapBar.h"
#include "game/hud/HudMessageLabel.h"
#include "game/hud/LoadoutPanel.h"
#include "game/hud/MarkerManager.h"
#include "game/hud/RangeIndicator.h"
#include "game/hud/SelectionInfoWindow.h"
#include "game/hud/SlidingPanel.h"
#include "game/hud/TrapPanel.h"
#include "game/hud/UnlockNotice.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/plugins/GameMetadata.h"
#include "game/screens/DesignScreen.h"
#include "game/screens/SceneFader.h"
#include "game/screens/SceneTransition.h"
#include "game/spells/SpellState.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/toolkit2d/ui/px2dUIToggleButton.h"
#include "game/traps/Trap.h"
#include "game/tutorial/TutorialController.h"
#include "game/types/GameInspectorAttributes.h"
#include "game/waves/WaveController.h"
#include "game/windows/GameOverWindow.h"
#include "game/windows/PauseMenu.h"
#include "game/windows/PopupSpawner.h"
#include "game/windows/TooltipWindow.h"
#include "game/windows/UIPanel.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/PlayerPrefs.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/core/YieldDirective.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/rendering/Screen.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Throw.h"

namespace game
{

using System::String;
using TavroEngine::Color;

// Runs the HUD of a stage: setters take in gold, lives, kills and score, and Update draws what
// changes with time, such as the gold roll, the spell cooldown and the waves left. Start fits the
// layout to the screen and builds the card bar from the saved loadout; the loadout methods then
// edit the bar and the loadout panel together until SaveLoadout stores the result. The speed,
// pause, menu and back key handlers share battleStarted, pausedByButton and menuHoldTime, which
// decide what a press means. Many scene references are tested before use, so a scene can do
// without them. The tables at the end describe the class to the runtime.
HudController* HudController::Instance = nullptr;

namespace
{
// Reads the object's own active flag, so a window that is switched on under an inactive parent
// still counts as shown. A missing window counts as hidden.
bool HudControllerShown(TavroEngine::GameObject* window)
{
    return Live(window) && window->get_activeSelf();
}

void Close(TavroEngine::GameObject* window)
{
    if (Live(window))
        window->SetActive(false);
}

// Turns an instance that is not live into nullptr, so callers need no more than a plain null test.
// It is looked up anew on each call and not kept between frames.
GameFlowManager* HudControllerFlow()
{
    return Live(GameFlowManager::Instance) ? GameFlowManager::Instance : nullptr;
}

// Does nothing without a label, which lets the counter setters store their value even in a scene
// that lacks the text.
void SetNumber(px2dTextMesh* text, int32_t value)
{
    if (Live(text))
        text->SetText(String::New(std::to_string(value)));
}

bool PanelShown(UIPanel* panel)
{
    return Live(panel) && panel->IsShown();
}

// A panel that is already hidden is left alone, so Hide does not run on it a second time.
void HidePanel(UIPanel* panel)
{
    if (PanelShown(panel))
        panel->Hide();
}

// Rounds an odd number up: 7 becomes 8, 8 stays 8, and -3 becomes -2. The screen fit relies on
// this so that halving the result leaves a whole number.
int32_t MakeEven(int32_t value)
{
    return value % 2 != 0 ? value + 1 : value;
}
} // namespace

// Zero is a real trap or spell index, so "none selected" needs a value of its own. kNoTrap and
// kNoSpell lie above the indexes in use, which is why the loops over kinds in BuildBar can run up
// to them.
void HudController::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    selectedGate = -1;
    selectedTrap = kNoTrap;
    selectedSpell = kNoSpell;
    dragCardKind = kNoTrap;
    firstWaveTutorialPending = true;
    // ShowWavesLeft never yields a count below zero, so -1 differs from whatever it finds first
    // and the label is sure to be written once.
    shownWavesLeft = -1;
}

void HudController::Start()
{
    // Published before the rest of the setup, so code reached from here on that looks up Instance
    // finds this HUD.
    Instance = this;
    FitToScreen();
    BuildBar();
    // Start and target of the roll are equal, so the label stands at the opening gold instead of
    // counting up to it. The dirty flag still makes the first Update price the cards that BuildBar
    // has just made.
    goldFrom = gold;
    goldDirty = true;
    RefreshSpeedToggle();
    GameFlowManager* flow = HudControllerFlow();
    // Switched on when the flow allows a rebuild; StartBattle and HideRebuildButton switch it off
    // again.
    if (Live(rebuildLayoutButton) && flow != nullptr && flow->CanRebuildLayout())
        rebuildLayoutButton->SetActive(true);
    if (Live(freeBarricadeCard))
    {
        freeBarricadeCard->set_ShowsInfo(true);
        freeBarricadeCard->set_ShowsFreeBarricades(true);
    }
}

// Counters.

void HudController::SetGold(int32_t value)
{
    // The roll starts from the previous target, not from the figure on screen. If gold goes from
    // 100 to 200 and then to 300 in mid-roll, the label counts on from 200.
    goldFrom = gold;
    gold = value;
    shownGold = value;
    // Drawing and repricing are left to Update, so several changes within one frame cost a single
    // refresh.
    goldDirty = true;
}

void HudController::SetLivesText(int32_t lives)
{
    shownLives = lives;
    SetNumber(livesText, lives);
}

void HudController::SetKillText(int32_t kills)
{
    shownKills = kills;
    SetNumber(killText, kills);
}

String* HudController::FormatScore(int32_t score)
{
    // Thousands are cut off, not rounded: past the limit, 12999 becomes 12 with the suffix. A
    // score equal to kScoreSuffixFrom is still written in full.
    if (score > kScoreSuffixFrom)
        return String::New(std::to_string(score / 1000) + kThousandsSuffix);
    return String::New(std::to_string(score));
}

void HudController::SetScoreText(int32_t score)
{
    shownScore = score;
    if (Live(scoreText))
        scoreText->SetText(FormatScore(score));
}

void HudController::SetFreeBarricades(int32_t count)
{
    shownFreeBarricades = count;
    // The count also decides visibility: zero or less hides the card, while the number is written
    // either way.
    ShowFreeBarricadeCard(count > 0);
    SetNumber(freeBarricadeText, count);
}

void HudController::ShowFreeBarricadeCard(bool shown)
{
    if (!Live(freeBarricadeCard))
        return;
    freeBarricadeCard->get_gameObject()->SetActive(shown);
    if (!shown)
        return;
    freeBarricadeCard->SetTrap(kBarricade);
    // Hidden after SetTrap, so nothing that call does to the label can bring the price back.
    if (Live(freeBarricadeCard->priceText))
        freeBarricadeCard->priceText->get_gameObject()->SetActive(false);
    freeBarricadeCard->SetOwner(this);
}

void HudController::FlashBuildCards()
{
    // Both lists are null until BuildBar has run, so each is tested before the walk.
    for (auto* list : {trapCards, spellCards})
        if (list != nullptr)
            for (int32_t i = 0; i < list->get_Count(); ++i)
                if (Live(list->get_Item(i)))
                    list->get_Item(i)->Flash();
}

void HudController::ShowElement(String* text, int32_t index, Color colour)
{
    // The static flag below is read directly, so the static setup of GameGlobals must have run
    // first.
    GameGlobals::EnsureConstructed();
    // This test comes before the range check, so a bad index goes unnoticed while overlays are
    // hidden. Otherwise an index outside 0 to kMessageLines - 1 throws.
    if (GameGlobals::overlaysHidden)
        return;
    if (index < 0 || index >= kMessageLines)
        pravik::ThrowIndexOutOfRange();
    ShowLine(text, index, colour);
}

// More lenient than ShowElement: an index beyond the labels this scene supplies, or an unset
// label, shows nothing and does not throw. It takes no notice of overlaysHidden, and it expects an
// index of zero or more.
void HudController::ShowLine(String* text, int32_t index, Color colour)
{
    if (messageLabels == nullptr || index >= messageLabels->get_Length())
        return;
    HudMessageLabel* label = (*messageLabels)[index];
    if (Live(label))
        label->Show(text, colour);
}

// The screen fit.

std::pair<int32_t, int32_t> HudController::FitOffsets(int32_t width, int32_t height)
{
    float rx = float(width) / float(kDesignScreenWidth);
    float ry = float(height) / float(kDesignScreenHeight);
    // Dividing both ratios by the smaller one makes the tighter side 1, and the other then tells
    // how much room is left over. A screen of the design height and twice the design width gives 2
    // and 1, so g becomes one whole design width, made even, and h stays 0.
    const float m = std::min(rx, ry);
    // A screen size of zero or less has no usable ratio and would spoil the divisions below, so it
    // gives no shift.
    if (m <= 0.0f)
        return {0, 0};
    rx /= m;
    ry /= m;
    int32_t g = 0;
    int32_t h = 0;
    // At most one of g and h is set. g is the full spare width, which FitToScreen halves later,
    // while h is halved here: a spare height of 7 is made 8 and returned as 4.
    if (rx > ry)
        g = MakeEven(int32_t(std::ceil((rx - ry) * float(kDesignScreenWidth))));
    else if (ry > rx)
        h = MakeEven(int32_t(std::ceil((ry - rx) * float(kDesignScreenHeight)))) / 2;
    return {g, h};
}

// Moves things relative to where they stand, so a second call would shift the layout again. Start
// calls it once.
void HudController::FitToScreen()
{
    const auto [g, h] = FitOffsets(TavroEngine::Screen::get_width(), TavroEngine::Screen::get_height());
    // Spare height. An h of 8 raises the layout root by 0.08 in y, and the unlock notice and the
    // info panel are handed the same 0.08.
    if (h != 0)
    {
        if (Live(layoutRoot))
        {
            TavroEngine::Vector3 at = layoutRoot->get_localPosition();
            layoutRoot->set_localPosition(
                TavroEngine::Vector3(at.x + float(g) / 2.0f / 100.0f, at.y + float(h) / 100.0f, at.z));
        }
        if (Live(unlockNotice))
            unlockNotice->Shift(float(h) / 100.0f);
        if (Live(infoPanel))
            infoPanel->set_TopOffset(float(h) / 100.0f);
    }
    else if (g != 0 && Live(layoutRoot))
    {
        // Spare width moves the root in x alone, by half of it: a g of 20 gives 0.1.
        TavroEngine::Vector3 at = layoutRoot->get_localPosition();
        layoutRoot->set_localPosition(TavroEngine::Vector3(at.x + float(g) / 2.0f / 100.0f, at.y, at.z));
    }
}

// The frame.

void HudController::Update()
{
    // Runs once per change of gold. Cards and variant picker are priced against the new amount at
    // once, not against the figure that is still rolling.
    if (goldDirty)
    {
        goldRollTime = 0.0f;
        if (trapCards != nullptr)
            for (int32_t i = 0; i < trapCards->get_Count(); ++i)
                trapCards->get_Item(i)->RefreshPrice(gold);
        if (Live(variantPicker))
            variantPicker->RefreshPrices(gold);
        goldDirty = false;
    }
    // When the roll time is used up, the label is not touched again until the gold changes.
    // Unscaled time keeps the count at the same pace whether the stage is paused or sped up.
    if (goldRollTime <= kGoldRollSeconds)
    {
        goldRollTime += TavroEngine::Time::get_unscaledDeltaTime();
        // The share of the way covered is four times the elapsed seconds: from 100 to 200, an
        // eighth of a second gives 0.5 and the label reads 150. Past 0.95 it jumps to 1, so the
        // label lands on the exact amount and cannot overshoot it.
        float f = 4.0f * goldRollTime;
        if (f > 0.95f)
            f = 1.0f;
        SetNumber(goldText, int32_t(float(goldFrom) + f * float(gold - goldFrom)));
    }
    GameFlowManager* flow = HudControllerFlow();
    if (SpellState* cooldown = flow != nullptr ? flow->get_SpellCooldown() : nullptr;
        cooldown != nullptr && spellCards != nullptr)
    {
        // A cooldown length of zero or less gives a full card, which also avoids dividing by it.
        // Otherwise the fill grows as the remaining time runs down: with half of it left the
        // result is 0.94 - 0.5 = 0.44.
        const float fill =
            cooldown->cooldown <= 0.0f ? 1.0f : 0.94f - cooldown->remaining / cooldown->cooldown;
        for (int32_t i = 0; i < spellCards->get_Count(); ++i)
            spellCards->get_Item(i)->SetCooldownFill(fill);
    }
    // The hold is measured in real time, so a changed time scale does not alter it. The timer is
    // not cleared when the limit is passed, so the call repeats on each later frame of the same
    // hold; OpenPauseMenuFromHold turns it away once the stage is paused.
    if (menuHeld)
    {
        menuHoldTime += TavroEngine::Time::get_unscaledDeltaTime();
        if (menuHoldTime > kMenuHoldSeconds)
            OpenPauseMenuFromHold();
    }
    ShowWavesLeft(flow);
    ScrollWaveBar();
    // Markers are placed by the game time and the centre of the view, so they are not updated
    // before the battle has begun or without that centre.
    if (MarkerManager* markers = MarkerManager::Instance;
        battleStarted && flow != nullptr && Live(markers) && Live(viewCenter))
    {
        const TavroEngine::Vector3 centre = viewCenter->get_transform()->get_position();
        markers->UpdateMarkers(flow->get_GameTime(), centre.x, centre.y);
    }
}

void HudController::ShowWavesLeft(GameFlowManager* flow)
{
    WaveController* waves = flow != nullptr && Live(flow->waveController) ? flow->waveController : nullptr;
    if (!Live(wavesText) || waves == nullptr)
        return;
    // The wave at the index runs from the battle's start (the first one
    // without a countdown) until its groups have all come; then the index
    // moves on and the countdown to the next one runs.
    const bool running =
        battleStarted && !waves->IsBetweenWaves() && waves->GetWaveIndex() < waves->GetWaveCount();
    // With 10 waves the label reads 10 before the battle, 9 while the first wave runs, still 9
    // during the countdown to the second, and 8 once that one runs. The lower bound covers an
    // index beyond the last wave.
    const int32_t left = std::max(0, waves->GetWaveCount() - waves->GetWaveIndex() - (running ? 1 : 0));
    // Update comes here on each frame, so the text is rebuilt only when the count has changed.
    if (left == shownWavesLeft)
        return;
    shownWavesLeft = left;
    SetNumber(wavesText, left);
}

// Speed, pause, menu, back key.

void HudController::RefreshSpeedToggle()
{
    // The state is worked out from the battle flag and the time scale, not stored, so this has to
    // be called after either changes. Before the battle the toggle shows off at whatever time
    // scale.
    if (Live(speedToggle))
        speedToggle->SetOnSilently(battleStarted && TavroEngine::Time::get_timeScale() >= kFastSpeed);
}

void HudController::SetMenuDrawerVisible(bool visible)
{
    if (Live(menuDrawer))
        menuDrawer->SetActive(visible);
}

void HudController::ToggleMenuDrawer()
{
    SetMenuDrawerVisible(!HudControllerShown(menuDrawer));
}

void HudController::StartBattle()
{
    GameGlobals::PlaySfx(String::New(kStartSound));
    // These steps belong to a battle that has not begun, so they come before the flow is told to
    // start. A call during the battle skips them but still reaches flow->StartBattle.
    if (!battleStarted)
    {
        HideUnlockNotice();
        Close(startPrompt);
        SetBetweenWaves(false);
        GameGlobals::PlaySfx(String::New(kGoSound));
    }
    if (GameFlowManager* flow = HudControllerFlow())
        flow->StartBattle();
    // Comes after the flow's start, since that call may change the battle flag and the time scale
    // from which the toggle is drawn.
    RefreshSpeedToggle();
    Close(rebuildLayoutButton);
}

void HudController::OnSpeedButton()
{
    // With the loadout, the build menu or the trap panel up, a press neither starts the battle nor
    // changes the speed.
    if (IsLoadoutShown() || IsBuildMenuOpen() || IsTrapPanelShown())
    {
        RefreshSpeedToggle(); // back to what it showed, silently
        return;
    }
    SetMenuDrawerVisible(false);
    // The same button starts the battle. That press ends here, so it does not go on to switch the
    // speed as well.
    if (!battleStarted)
    {
        StartBattle();
        return;
    }
    // The button's pause is forgotten before a speed is set. If the flag stayed true, the next
    // TogglePause would take its resume path instead of starting a new pause.
    if (pausedByButton)
    {
        pausedByButton = false;
        menuHoldTime = 0.0f;
    }
    float speed = 1.0f;
    // A time scale below kFastSpeed, including a stopped one, goes to fast; one at or above it
    // goes back to 1.
    if (TavroEngine::Time::get_timeScale() < kFastSpeed)
    {
        GameGlobals::PlaySfxScaled(String::New(kSpeedSound), kFastPitch);
        ShowElement(TextLocalizer::Translate(String::New(kFastSpeedKey)), 0, Color::get_yellow());
        speed = kFastSpeed;
    }
    else
    {
        GameGlobals::PlaySfxScaled(String::New(kSpeedSound), 1.0f);
        ShowElement(TextLocalizer::Translate(String::New(kNormalSpeedKey)), 0, Color::get_yellow());
    }
    if (GameFlowManager* flow = HudControllerFlow())
        flow->SetSpeedMode(2, speed);
    // Read back after the flow has taken the new speed, because the toggle goes by the actual time
    // scale and not by the value asked for.
    RefreshSpeedToggle();
}

bool HudController::IsPauseMenuOpen()
{
    return Live(pauseMenu) && pauseMenu->isOpen;
}

// The pause menu pauses the stage as it opens and resumes it as it closes.
namespace
{
void TogglePauseMenu(PauseMenu* menu)
{
    if (Live(menu))
        menu->Toggle();
}
} // namespace

// One button has two meanings. Before the battle, or with the pause menu open, it toggles that
// menu; in the battle it stops or resumes the stage without the menu, and pausedByButton remembers
// which of the two comes next.
void HudController::TogglePause()
{
    if (IsPauseMenuOpen() || !battleStarted)
    {
        // With the help window or the loadout up, the pause menu is left as it is.
        if (HudControllerShown(helpWindow) || IsLoadoutShown())
            return;
        TogglePauseMenu(pauseMenu);
        return;
    }
    // Left over from a long hold: OnMenuButtonUp keeps a time above the limit, so the toggle that
    // follows is dropped once here and the timer is cleared for the next press.
    if (menuHoldTime > kMenuHoldSeconds)
    {
        menuHoldTime = 0.0f;
        return;
    }
    GameFlowManager* flow = HudControllerFlow();
    if (!pausedByButton)
    {
        // Set before the flow is called, and cleared after the flow is called on the way back, so
        // code run inside flow->TogglePause sees the flag as true in both directions.
        pausedByButton = true;
        if (flow != nullptr)
            flow->TogglePause();
        return;
    }
    if (flow != nullptr)
        flow->TogglePause();
    pausedByButton = false;
    menuHoldTime = 0.0f;
}

void HudController::OnMenuButtonDown()
{
    GameGlobals::PlaySfx(String::New(kClickSound));
    // From here on Update adds up the hold time and opens the pause menu when it passes
    // kMenuHoldSeconds.
    menuHeld = true;
}

void HudController::OnMenuButtonUp()
{
    menuHeld = false;
    // A short press is forgotten at once. A longer one keeps its time, which is how TogglePause
    // can tell that the hold has already been acted on.
    if (menuHoldTime <= kMenuHoldSeconds)
        menuHoldTime = 0.0f;
}

void HudController::OpenPauseMenuFromHold()
{
    GameFlowManager* flow = HudControllerFlow();
    // Update repeats this call while the button stays down, so a paused stage must be turned away;
    // otherwise the next frame would toggle the menu shut again. A stage that is out of lives does
    // not open it either.
    if (flow != nullptr && (flow->get_Paused() || flow->IsOutOfLives()))
        return;
    TogglePauseMenu(pauseMenu);
    HideTooltip();
}

void HudController::OpenOptions()
{
    GameGlobals::PlaySfx(String::New(kClickSound));
    if (Live(optionsPanel))
        optionsPanel->Show(true);
}

void HudController::HandleBackKey()
{
    // The key counts in the frame in which it goes down, so holding it closes one window and not
    // the whole stack in turn.
    if (TavroEngine::Input::GetKeyDownInt(kBackKey))
        OnBackKey();
}

void HudController::OnBackKey()
{
    // The pause menu pauses the flow manager, so a paused stage still takes
    // the key while that menu (or the options over it) is open; only a
    // pause without the menu, or a lost stage, ignores it.
    GameFlowManager* flow = HudControllerFlow();
    const bool menuOpen = IsPauseMenuOpen() || PanelShown(optionsPanel);
    if (flow != nullptr && ((flow->get_Paused() && !menuOpen) || flow->IsOutOfLives()))
        return;
    // The tutorial's overlay answers the key itself (it offers to skip).
    if (TutorialController::IsActive() || TutorialController::IsSkipDialogOpen())
        return;
    // One press closes one thing, and the order of the tests decides which: options before the
    // pause menu, then the loadout, help, the build menu and the trap panel. TogglePause serves to
    // close an open pause menu because it looks for that menu before anything else.
    if (PanelShown(optionsPanel))
        HidePanel(optionsPanel);
    else if (IsPauseMenuOpen())
        TogglePause();
    else if (IsLoadoutShown())
        HidePanel(loadOutPanel);
    else if (HudControllerShown(helpWindow))
        Close(helpWindow);
    else if (IsBuildMenuOpen())
        CloseBuildMenu(true);
    else if (IsTrapPanelShown())
        HideTrapPanel();
    else if (battleStarted)
        // In the battle the key opens the pause menu, as the menu button
        // does; the pause button alone only stops the stage.
        OpenPauseMenuFromHold();
    else
        TogglePause();
}

// The stage's other windows and states.

void HudController::HideUnlockNotice()
{
    if (Live(unlockNotice))
        unlockNotice->Hide();
}

void HudController::ShowStartPrompt()
{
    if (Live(startPrompt))
        startPrompt->SetActive(true);
}

void HudController::HideRebuildButton()
{
    Close(rebuildLayoutButton);
}

void HudController::OpenExtraPanel()
{
    if (Live(extraPanel))
        extraPanel->SetActive(true);
}

void HudController::ClosePanelsForResult()
{
    if (Live(trapPanel))
        trapPanel->Close(false);
    CloseBuildMenu(false);
    HideTooltip();
}

void HudController::OpenLoadout(float delay)
{
    if (Live(loadOutPanel))
        loadOutPanel->ShowAnimated(true, delay);
}

bool HudController::IsLoadoutShown()
{
    return PanelShown(loadOutPanel);
}

// The build bar.

int32_t HudController::BarKind(int32_t saved)
{
    // A saved number need not be a valid kind, so the range is checked before any lookup. kNoTrap
    // itself also ends here, as an empty slot.
    if (saved < 0 || saved >= kNoTrap)
        return kNoTrap;
    GameGlobals::EnsureConstructed();
    // With the progression locks off, a saved kind is taken as it is. With them on, its unlock
    // condition has to be absent or met, or else name the current stage.
    if (!GameGlobals::progressionLocks)
        return saved;
    TrapInfo* info = FindTrapInfo(saved);
    UnlockCondition* condition = info != nullptr ? info->unlockCondition.get() : nullptr;
    if (condition == nullptr || condition->IsMet())
        return saved;
    StageInfo* stage = UserDataManager::get_CurrentStage();
    // A kind that this very stage unlocks is let in before its condition is met, so it can already
    // be used here. The empty name is ruled out first, so two empty ids cannot pass for a match.
    const bool unlocksHere = stage != nullptr && !String::IsNullOrEmpty(condition->stage) &&
                             String::Equals(condition->stage, stage->uniqueID);
    return unlocksHere ? saved : kNoTrap;
}

void HudController::BuildBar()
{
    // Made before the early return below, so a scene without a bar ends up with empty lists and
    // not with null ones.
    trapCards = pravik::New<System::Collections::Generic::List<BuildCard*>>();
    spellCards = pravik::New<System::Collections::Generic::List<BuildCard*>>();
    // A scene without the bar's prefabs draws no bar.
    if (!Live(trapCardPrefab) || !Live(cardRow))
        return;
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    // Held between 0 and kBarSlots, so a larger stored number cannot put cards beyond the bar.
    // Without unlock data all the slots are open.
    const int32_t n = std::clamp(unlocks != nullptr ? unlocks->GetSlotCount() : kBarSlots, 0, kBarSlots);
    UserUnlocks::Loadout* saved = unlocks != nullptr ? unlocks->GetLoadout() : nullptr;
    int32_t shown = 0;
    int32_t empty = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        // A loadout shorter than the bar leaves the remaining slots empty, and so does a kind that
        // BarKind rejects. The card is made in either case.
        const int32_t kind =
            BarKind(saved != nullptr && i < saved->get_Count() ? int32_t(saved->get_Item(i)) : kNoTrap);
        auto* made = pravik::As<TavroEngine::GameObject>(TavroEngine::Object::Instantiate(trapCardPrefab));
        made->set_name(String::Format(kCardNameFormat, pravik::Box(i + 1)));
        BuildCard* card = pravik::NotNull(made->GetComponent<BuildCard>());
        card->SetTrap(kind);
        made->get_transform()->set_parent(cardRow->get_transform());
        card->SetOwner(this);
        card->set_ShowsInfo(true);
        // Placed after the parent is set, because the position is relative to the row. Names count
        // from 1 and places from 0, so the third card stands at kFirstCardX + 2 * kCardStep.
        made->get_transform()->set_localPosition(
            TavroEngine::Vector3(kFirstCardX + kCardStep * float(i), -0.03f, -0.01f));
        trapCards->Add(card);
        ++(kind != kNoTrap ? shown : empty);
    }
    // Fillers take the places after the cards: with 3 open slots the first filler is slot 4, one
    // step beyond the third card. They are not added to trapCards, so the methods that search or
    // fill the bar do not see them.
    for (int32_t slot = n + 1; slot <= kBarSlots && Live(emptySlotPrefab); ++slot)
    {
        auto* filler = pravik::As<TavroEngine::GameObject>(TavroEngine::Object::Instantiate(emptySlotPrefab));
        filler->set_name(String::Format(kFillerNameFormat, pravik::Box(slot)));
        filler->get_transform()->set_parent(cardRow->get_transform());
        filler->get_transform()->set_localPosition(
            TavroEngine::Vector3(kFirstCardX + kCardStep * float(slot - 1), -0.03f, -0.01f));
    }
    if (Live(spellCardPrefab) && Live(spellCardRow))
    {
        int32_t spell = unlocks != nullptr ? unlocks->get_SelectedSpell() : kNoSpell;
        SpellInfo* info = spell >= 0 && spell < kNoSpell ? FindSpellInfo(spell) : nullptr;
        GameGlobals::EnsureConstructed();
        // An unknown spell, or one still locked, becomes kNoSpell. Unlike BarKind, this makes no
        // exception for a spell that the current stage unlocks. The card is made all the same, so
        // SetSpellCard has one to fill.
        if (info == nullptr || (GameGlobals::progressionLocks && info->unlockCondition != nullptr &&
                                !info->unlockCondition->IsMet()))
            spell = kNoSpell;
        auto* made = pravik::As<TavroEngine::GameObject>(TavroEngine::Object::Instantiate(spellCardPrefab));
        made->set_name(String::Format(kCardNameFormat, pravik::Box(1)));
        BuildCard* card = pravik::NotNull(made->GetComponent<BuildCard>());
        card->SetSpell(spell);
        made->get_transform()->set_parent(spellCardRow->get_transform());
        card->SetOwner(this);
        card->set_ShowsInfo(true);
        made->get_transform()->set_localPosition(TavroEngine::Vector3(0.01f, 0.0f, -0.01f));
        spellCards->Add(card);
    }

    // The base kinds usable now, and whether anything unlocks in this stage.
    StageInfo* stage = UserDataManager::get_CurrentStage();
    // Follows the same rule as BarKind: a missing stage, or a condition without a stage name,
    // matches nothing.
    auto namesThisStage = [stage](UnlockCondition* condition)
    {
        return condition != nullptr && stage != nullptr && !String::IsNullOrEmpty(condition->stage) &&
               String::Equals(condition->stage, stage->uniqueID);
    };
    int32_t available = 0;
    bool newHere = false;
    for (int32_t kind = 0; kind < kNoTrap; ++kind)
    {
        TrapInfo* info = FindTrapInfo(kind);
        // Kinds with a parent are passed over, so a trap and its variants count once towards the
        // total.
        if (info == nullptr || int32_t(info->parentTrap) != kNoTrap)
            continue;
        UnlockCondition* condition = info->unlockCondition;
        const bool met = condition == nullptr || condition->IsMet();
        if (met || !GameGlobals::progressionLocks || namesThisStage(condition))
            ++available;
        // Asks only about conditions that are still unmet, so playing the stage again after the
        // unlock reports nothing new. The progression locks have no say in this flag, unlike in
        // the count above.
        if (!met && namesThisStage(condition))
            newHere = true;
    }
    for (int32_t spell = 0; spell < kNoSpell; ++spell)
    {
        SpellInfo* info = FindSpellInfo(spell);
        if (info != nullptr && info->unlockCondition != nullptr && !info->unlockCondition->IsMet() &&
            namesThisStage(info->unlockCondition))
            newHere = true;
    }
    // The loadout opens by itself when it can help, that is, when a slot is empty and more kinds
    // are usable than the bar shows. With 3 cards filled, 1 empty and 5 kinds available it opens;
    // with 3 available the unlock notice is shown instead. The stage named by kNoLoadoutStage does
    // not open it.
    const bool fixedStage = stage != nullptr && String::Equals(stage->uniqueID, String::New(kNoLoadoutStage));
    if (shown < available && empty > 0 && !fixedStage && Live(loadOutPanel))
        loadOutPanel->ShowAnimated(true, 0.5f);
    else if (Live(unlockNotice))
        unlockNotice->Show(newHere);
}

void HudController::ClearBuildBar()
{
    // Cards are emptied, not removed, so the bar keeps its number of slots.
    for (int32_t i = 0; trapCards != nullptr && i < trapCards->get_Count(); ++i)
        trapCards->get_Item(i)->SetTrap(kNoTrap);
    // The loadout panel has slot cards of its own, which must be cleared together with the bar or
    // the two would disagree. If there is no such panel, the bar alone is cleared.
    if (auto* panel = pravik::As<LoadoutPanel>(loadOutPanel); Live(panel) && panel->slotCards != nullptr)
        for (BuildCard* card : *panel->slotCards)
            card->SetTrap(kNoTrap);
}

bool HudController::IsInBuildBar(int32_t kind)
{
    // An empty card holds kNoTrap, so passing kNoTrap asks whether a slot is free.
    for (int32_t i = 0; trapCards != nullptr && i < trapCards->get_Count(); ++i)
        if (trapCards->get_Item(i)->get_TrapIndex() == kind)
            return true;
    return false;
}

void HudController::RemoveFromBuildBar(int32_t kind)
{
    // Past this test trapCards cannot be null, which is why the loop below does not check it
    // again.
    if (!IsInBuildBar(kind))
        return;
    // The loop does not stop at the first match, so a kind that the saved loadout held twice is
    // taken out of both slots.
    for (int32_t i = 0; i < trapCards->get_Count(); ++i)
        if (trapCards->get_Item(i)->get_TrapIndex() == kind)
            trapCards->get_Item(i)->SetTrap(kNoTrap);
    auto* panel = pravik::As<LoadoutPanel>(loadOutPanel);
    if (!Live(panel))
        return;
    if (panel->slotCards != nullptr)
        for (BuildCard* card : *panel->slotCards)
            if (card->get_TrapIndex() == kind)
                card->SetTrap(kNoTrap);
    // Comes last, so that the panel refreshes from slots that have already been emptied.
    panel->RefreshSelection();
}

void HudController::ToggleBuildBarTrap(int32_t kind)
{
    // The tutorial's step of filling the first two slots ends once they
    // both hold a kind, seen before the change and after it.
    auto slotsFilled = [this]
    {
        // A bar with fewer than two cards cannot complete the step, and this test also keeps the
        // two lookups after it within the list.
        if (trapCards == nullptr || trapCards->get_Count() < 2 ||
            trapCards->get_Item(0)->get_TrapIndex() == kNoTrap ||
            trapCards->get_Item(1)->get_TrapIndex() == kNoTrap)
            return;
        TavroEngine::Transform* layer =
            get_transform()->Find(String::New(GameFlowManager::kTutorialLayerName));
        TutorialController::CompleteStep(kTwoSlotsStep, layer);
    };
    // If both slots are filled already, a toggle that takes a kind out would leave one empty and
    // the later check would miss the step, so it is looked at here first.
    slotsFilled();
    ToggleBuildBarKind(kind);
    slotsFilled();
}

void HudController::ToggleBuildBarKind(int32_t kind)
{
    // A kind already in the bar is taken out, so toggling does not put the same kind into two
    // slots.
    if (IsInBuildBar(kind))
    {
        RemoveFromBuildBar(kind);
        return;
    }
    auto* panel = pravik::As<LoadoutPanel>(loadOutPanel);
    // The first empty card takes the kind, and the panel's slot with the same index is set to
    // match. With a full bar nothing is assigned, and the panel is still refreshed at the end.
    for (int32_t i = 0; trapCards != nullptr && i < trapCards->get_Count(); ++i)
    {
        if (trapCards->get_Item(i)->get_TrapIndex() != kNoTrap)
            continue;
        trapCards->get_Item(i)->SetTrap(kind);
        GameGlobals::PlaySfx(String::New(kAssignSound));
        // The panel may have fewer slots than the bar, so the index is checked against its own
        // length before the slot is read.
        if (Live(panel) && panel->slotCards != nullptr && i < panel->slotCards->get_Length())
        {
            BuildCard* slot = panel->slotCards->Data()[i];
            slot->SetTrap(kind);
            panel->PlayCardSlam(slot);
        }
        break;
    }
    if (Live(panel))
        panel->RefreshSelection();
}

void HudController::SetSpellCard(int32_t spell)
{
    // The spell card may be absent, as BuildBar makes it only when its prefab and row are in the
    // scene.
    if (spellCards == nullptr || spellCards->get_Count() == 0)
        return;
    BuildCard* card = spellCards->get_Item(0);
    card->SetSpell(spell);
    auto* panel = pravik::As<LoadoutPanel>(loadOutPanel);
    // The animation is played on screens no wider than 3 to 2: 1200 by 800 qualifies, 1920 by 1080
    // does not.
    if (Live(panel) &&
        float(TavroEngine::Screen::get_width()) <= 1.5f * float(TavroEngine::Screen::get_height()))
        panel->PlayCardSlam(card);
}

void HudController::SaveLoadout()
{
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    if (unlocks == nullptr)
        return;
    // Cleared first, because the kinds are then added one at a time in the order of the bar. Empty
    // slots are passed on as kNoTrap, the value that BuildBar reads as an empty slot.
    unlocks->ClearLoadout();
    for (int32_t i = 0; trapCards != nullptr && i < trapCards->get_Count(); ++i)
        unlocks->AddToLoadout(TrapType(trapCards->get_Item(i)->get_TrapIndex()));
    const int32_t spell = spellCards != nullptr && spellCards->get_Count() > 0
                              ? spellCards->get_Item(0)->get_SpellIndex()
                              : kNoSpell;
    unlocks->set_SelectedSpell(spell);
    // Saved after both the trap kinds and the spell are set, so one save covers the whole loadout.
    if (UserDataManager* data = UserDataManager::get_Instance())
        data->Save();
    // A spell other than kNoSpell can only have come from the first spell card, so the list is
    // known to hold that card below.
    if (spell != kNoSpell)
    {
        if (GameFlowManager* flow = HudControllerFlow())
            flow->CreateSpellCooldown(spell);
        spellCards->get_Item(0)->SetSpell(spell);
    }
}

void HudController::ShowResult(bool win, int32_t stars, int32_t exp, int32_t best, bool firstClear)
{
    if (Live(gameOverWindow))
        gameOverWindow->ShowResult(win, stars, exp, best, firstClear);
}

void HudController::ShowScoreResult(int32_t score, int32_t best)
{
    if (Live(gameOverWindow))
        gameOverWindow->ShowScoreResult(score, best);
}

void HudController::LeaveStage(bool second)
{
    // The flow is reset before either kind of scene change is asked for, so this holds for each
    // way out below.
    GameFlowManager::ResetForExit();
    // With an override key the way out is one fixed scene and the argument makes no difference.
    // Without it the argument chooses between the pause menu's scene and the map.
    if (!UserDataManager::HasOverrideKey())
        SceneTransition::GoToScene(String::New(second ? kPauseLeaveScene : kMapScene));
    else
        SceneFader::LoadScene(String::New(kFixedModeScene));
}

void HudController::OnResultLeave()
{
    GameGlobals::PlaySfx(String::New(kClickSound));
    // While the result window is up and not yet finished, the press does nothing beyond its sound.
    // With no window, or with the window closed, leaving goes ahead.
    if (Live(gameOverWindow) && gameOverWindow->get_gameObject()->get_activeSelf() &&
        !gameOverWindow->IsFinished())
        return;
    LeaveStage(false);
}

void HudController::OnPauseLeave()
{
    GameGlobals::PlaySfx(String::New(kClickSound));
    if (Live(gameOverWindow) && gameOverWindow->get_gameObject()->get_activeSelf() &&
        !gameOverWindow->IsFinished())
        return;
    // Puts the music back to the player's stored volume, or to 1 where none is stored, before the
    // scene changes.
    GameSound::SetMusicVolume(TavroEngine::PlayerPrefs::GetFloat(String::New(kMusicVolumeKey), 1.0f));
    LeaveStage(true);
}

void HudController::OnPauseRetry()
{
    GameGlobals::PlaySfx(String::New(kClickSound));
    GameSound::SetMusicVolume(TavroEngine::PlayerPrefs::GetFloat(String::New(kMusicVolumeKey), 1.0f));
    // Retrying is the same reset as leaving, followed by the stage scene itself instead of a way
    // out.
    GameFlowManager::ResetForExit();
    SceneTransition::GoToScene(String::New(kStageScene));
}

// Does not leave by itself. The popup is handed OnPauseLeave as the action of its leave choice, so
// the checks and the volume reset there still apply; the stay choice has no action.
void HudController::ConfirmLeave()
{
    GameGlobals::PlaySfx(String::New(kClickSound));
    TavroEngine::Transform* root = get_transform()->FindChildByName(String::New(kPopupRootName));
    PopupSpawner::ShowChoice(TextLocalizer::Translate(String::New(kConfirmLeaveKey)), root,
                             TextLocalizer::Translate(String::New(kLeaveLabelKey)),
                             pravik::NewDelegate<System::Action, &HudController::OnPauseLeave>(this),
                             TextLocalizer::Translate(String::New(kStayLabelKey)), nullptr);
}

int32_t HudController::ShowTrapTooltip(int32_t kind, TavroEngine::Vector3 at)
{
    // Passes back what the tooltip returns, with -1 for a scene that has no tooltip. The spell and
    // text versions keep to the same rule.
    return Live(tooltip) ? tooltip->ShowTrap(TrapType(kind), at.x, at.y, at.z, 1, 2) : -1;
}

int32_t HudController::ShowSpellTooltip(int32_t spell, TavroEngine::Vector3 at)
{
    return Live(tooltip) ? tooltip->ShowSpell(SpellType(spell), at.x, at.y, at.z, 1, 2) : -1;
}

int32_t HudController::ShowTextTooltip(String* title, String* text, int32_t autoWidth,
                                       TavroEngine::Vector3 at)
{
    // The width flag arrives as an integer, and anything other than zero counts as true.
    return Live(tooltip) ? tooltip->ShowText(title, text, autoWidth != 0, at.x, at.y, at.z, 1, 2) : -1;
}

bool HudController::HideTooltipTicket(int32_t ticket)
{
    return Live(secondaryTooltip) && secondaryTooltip->HideTicket(ticket);
}

bool HudController::IsBuildBarOpen()
{
    // The bar slides open and shut over its row; a row that does not slide
    // is open while it stands.
    if (!Live(cardRow) || !cardRow->get_gameObject()->get_activeInHierarchy())
        return false;
    SlidingPanel* bar = cardRow->GetComponent<SlidingPanel>();
    return !Live(bar) || bar->get_IsOpen();
}

void HudController::HideSelectionInfo()
{
    if (Live(infoPanel))
        infoPanel->Close();
}

bool HudController::HideTooltip()
{
    // The previewed wave is dropped even where there is no tooltip, so the result speaks for the
    // tooltip alone and not for the preview.
    if (GameFlowManager* flow = HudControllerFlow())
        flow->previewWave = nullptr;
    return Live(tooltip) && tooltip->Hide();
}

void HudController::PanCameraTo(TavroEngine::Vector2 point)
{
    // Without a flow or its camera rig the request is dropped and not kept for later.
    if (GameFlowManager* flow = HudControllerFlow(); flow != nullptr && Live(flow->cameraRig))
        flow->cameraRig->FocusOn(point.x, point.y);
}

pravik::Routine HudController::StartFlash()
{
    if (Live(flashObject))
        flashObject->SetActive(true);
    // The routine hands back control here for 0.3 seconds. The object may be gone by the time it
    // resumes, so it is tested again before it is switched off.
    co_yield pravik::New<TavroEngine::WaitForSeconds>(0.3f);
    if (Live(flashObject))
        flashObject->SetActive(false);
}

namespace
{
// The editor's groups of the HUD's references, white on blue.
#define HUD_SECTION(name, text)                                                                              \
    const pravik::AttributeDecl name[] = {PRAVIK_ATTRIBUTE(SectionHeaderAttribute, String::New(text), 0, 0,  \
                                                           InspectorColorName::White,                        \
                                                           InspectorColorName::Blue)}
// Each use defines an array of one attribute, which the field table below takes by name, so these
// have to stand before the table.
HUD_SECTION(kBottomPanel, "Bottom Panel");
HUD_SECTION(kTopPanel, "Top Panel");
HUD_SECTION(kLeftPanel, "Left Panel");
HUD_SECTION(kGameOverSection, "GameOver");
HUD_SECTION(kOtherWindows, "Other Windows");
HUD_SECTION(kOverlay, "Overlay");
#undef HUD_SECTION

// Lists the fields by member name, with the access under which each is published, so a field that
// is renamed or removed must be changed here too. A group's header is attached to one field, the
// first of its group, and the fields after it carry none; the order of the rows therefore matters
// when a field is added or moved.
pravik::FieldInfo kHudFields[] = {
    PRAVIK_FIELD_ATTR(HudController, cameraRig, pravik::kFieldPublic, kBottomPanel),
    PRAVIK_FIELD(HudController, battleStarted, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, viewCenter, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, trapCardPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, spellCardPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, emptySlotPrefab, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, cardRow, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, trapCards, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, spellCards, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, variantPicker, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, speedToggle, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, flashObject, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, goldText, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, gold, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, goldRollTime, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, goldFrom, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, goldDirty, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, rebuildLayoutButton, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, spellCardRow, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, infoPanel, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, layoutRoot, pravik::kFieldPublic),
    PRAVIK_FIELD_ATTR(HudController, scoreText, pravik::kFieldPublic, kTopPanel),
    PRAVIK_FIELD(HudController, livesText, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, killText, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, wavesText, pravik::kFieldPublic),
    PRAVIK_FIELD_ATTR(HudController, waveIconPrefab, pravik::kFieldPublic, kLeftPanel),
    PRAVIK_FIELD(HudController, tooltipAnchor, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, waveBar, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, waveIcons, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, iconsCalledEarly, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, messageLabels, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, loadOutPanel, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, unlockNotice, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, pauseMenu, pravik::kFieldPublic),
    PRAVIK_FIELD_ATTR(HudController, gameOverWindow, pravik::kFieldPublic, kGameOverSection),
    PRAVIK_FIELD_ATTR(HudController, tooltip, pravik::kFieldPublic, kOtherWindows),
    PRAVIK_FIELD(HudController, secondaryTooltip, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, menuDrawer, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, optionsPanel, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, startPrompt, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, helpWindow, pravik::kFieldPublic),
    PRAVIK_FIELD_ATTR(HudController, placementPreview, pravik::kFieldPublic, kOverlay),
    PRAVIK_FIELD(HudController, buildMenu, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, positionCursor, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, trapPanel, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, freeBarricadeCard, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, freeBarricadeText, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, extraPanel, pravik::kFieldPublic),
    PRAVIK_FIELD(HudController, selectedGate, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, selectedTrap, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, selectedTrapInfo, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, selectedSpell, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, selectedSpellInfo, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, firstWaveTutorialPending, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, menuHoldTime, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, menuHeld, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, pausedByButton, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, placeOnRelease, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, pendingTile, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, buildMenuTile, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, dragCardKind, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, previewTile, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, shownLives, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, shownGold, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, shownScore, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, shownFreeBarricades, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, shownKills, pravik::kFieldPrivate),
    PRAVIK_FIELD(HudController, shownWavesLeft, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(HudController, Instance, pravik::kFieldPublic),
};
// One table serves the whole class, the build and trap actions included. The flags carry each
// method's kind: Start, Update, LateUpdate and StartFlash are listed as private, and the virtual
// entries also ask for a new slot, so they introduce a method of their own and do not override an
// inherited one. A change to a method's name or kind has to be repeated here.
pravik::MethodInfo kHudMethods[] = {
    PRAVIK_CTOR(HudController, kPublicMethod),
    PRAVIK_METHOD(HudController, Start, kPrivateMethod),
    PRAVIK_METHOD(HudController, Update, kPrivateMethod),
    PRAVIK_METHOD(HudController, LateUpdate, kPrivateMethod),
    PRAVIK_METHOD(HudController, get_TrapPanel, kAccessorMethod),
    PRAVIK_METHOD(HudController, SetLivesText, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetGold, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetScoreText, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetFreeBarricades, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetKillText, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowFreeBarricadeCard, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowElement, kPublicMethod),
    PRAVIK_METHOD(HudController, FormatScore, kStaticMethod),
    PRAVIK_METHOD(HudController, FlashBuildCards, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, AreHealthBarsShown, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowResult, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowScoreResult, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, RefreshSpeedToggle, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ToggleMenuDrawer, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetMenuDrawerVisible, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, get_PausedByButton, kAccessorMethod),
    PRAVIK_METHOD(HudController, GetPausedByButton, kPublicMethod),
    PRAVIK_METHOD(HudController, SetPausedByButton, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, GetPlaceOnRelease, kPublicMethod),
    PRAVIK_METHOD(HudController, StartBattle, kPublicMethod),
    PRAVIK_METHOD(HudController, OnSpeedButton, kPublicMethod),
    PRAVIK_METHOD(HudController, TogglePause, kPublicMethod),
    PRAVIK_METHOD(HudController, OnMenuButtonDown, kPublicMethod),
    PRAVIK_METHOD(HudController, OnMenuButtonUp, kPublicMethod),
    PRAVIK_METHOD(HudController, OpenPauseMenuFromHold, kPublicMethod),
    PRAVIK_METHOD(HudController, OpenOptions, kPublicMethod),
    PRAVIK_METHOD(HudController, LeaveStage, kStaticMethod),
    PRAVIK_METHOD(HudController, OnResultLeave, kPublicMethod),
    PRAVIK_METHOD(HudController, OnPauseLeave, kPublicMethod),
    PRAVIK_METHOD(HudController, OnPauseRetry, kPublicMethod),
    PRAVIK_METHOD(HudController, ConfirmLeave, kPublicMethod),
    PRAVIK_METHOD(HudController, HideTooltipTicket, kPublicMethod),
    PRAVIK_METHOD(HudController, IsBuildBarOpen, kPublicMethod),
    PRAVIK_METHOD(HudController, OnEntranceTapped, kPublicMethod),
    PRAVIK_METHOD(HudController, OnExitTapped, kPublicMethod),
    PRAVIK_METHOD(HudController, HandleBackKey, kPublicMethod),
    PRAVIK_METHOD(HudController, SelectTrapKind, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, HideUnlockNotice, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowStartPrompt, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, HideRebuildButton, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetBattleStarted, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, OpenExtraPanel, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ClosePanelsForResult, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, OpenLoadout, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, HideTooltip, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, BuildTrapOnTile, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowTrapTooltip, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowSpellTooltip, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowTextTooltip, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowWaveTooltip, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowTierTooltip, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ScrollWaveBar, kPublicMethod),
    PRAVIK_METHOD(HudController, WaveLength, kStaticMethod),
    PRAVIK_METHOD(HudController, GetTooltipTicket, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, HideSelectionInfo, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetWaves, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetEndlessWaves, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, AddWave, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, SetBetweenWaves, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, PanCameraTo, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, ShowLine, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, IsPlacing, kPublicMethod),
    PRAVIK_METHOD(HudController, IsAimingSpell, kPublicMethod),
    PRAVIK_METHOD(HudController, IsPositioning, kPublicMethod),
    PRAVIK_METHOD(HudController, HandleTap, kPublicMethod),
    PRAVIK_METHOD(HudController, CanPlaceOn, kPublicMethod),
    PRAVIK_METHOD(HudController, CancelSelection, kPublicMethod),
    PRAVIK_METHOD(HudController, OnOccupiedTileTap, kPublicMethod),
    PRAVIK_METHOD(HudController, SelectBoardObjectAt, kPublicMethod),
    PRAVIK_METHOD(HudController, OnTrapAction, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(HudController, BeginRetarget, kPublicMethod),
    PRAVIK_METHOD(HudController, CastSpell, kPublicMethod),
    PRAVIK_METHOD(HudController, OnPreviewPressed, kPublicMethod),
    PRAVIK_METHOD(HudController, OnPreviewReleased, kPublicMethod),
    PRAVIK_METHOD(HudController, MovePreview, kPublicMethod),
    PRAVIK_METHOD(HudController, IsPreviewShown, kPublicMethod),
    PRAVIK_METHOD(HudController, BeginCardDrag, kPublicMethod),
    PRAVIK_METHOD(HudController, StartCardDrag, kPublicMethod),
    PRAVIK_METHOD(HudController, RequiredUpgradeLevel, kStaticMethod),
    PRAVIK_METHOD(HudController, MapPreviewDirection, kStaticMethod),
    PRAVIK_METHOD(HudController, FitToScreen, kPublicMethod),
    PRAVIK_METHOD(HudController, GetCardList, kPublicMethod),
    PRAVIK_METHOD(HudController, ClearBuildBar, kPublicMethod),
    PRAVIK_METHOD(HudController, IsInBuildBar, kPublicMethod),
    PRAVIK_METHOD(HudController, ToggleBuildBarTrap, kPublicMethod),
    PRAVIK_METHOD(HudController, RemoveFromBuildBar, kPublicMethod),
    PRAVIK_METHOD(HudController, SetSpellCard, kPublicMethod),
    PRAVIK_METHOD(HudController, SaveLoadout, kPublicMethod),
    PRAVIK_METHOD(HudController, IsBuildMenuOpen, kPublicMethod),
    PRAVIK_METHOD(HudController, OpenBuildMenu, kPublicMethod),
    PRAVIK_METHOD(HudController, CloseBuildMenu, kPublicMethod),
    PRAVIK_METHOD(HudController, IsTrapPanelShown, kPublicMethod),
    PRAVIK_METHOD(HudController, HideTrapPanel, kPublicMethod),
    PRAVIK_METHOD(HudController, OnBuildCardChosen, kPublicMethod),
    PRAVIK_METHOD(HudController, StartFlash, kPrivateMethod),
};
} // namespace

// Ties the class name to the two tables. It stands after them because it refers to both arrays,
// and outside the unnamed namespace that keeps them private to this source.
PRAVIK_DEFINE_CLASS(HudController, {.image = kGameImage,
                                    .name = "HudController",
                                    .fields = kHudFields,
                                    .methods = kHudMethods});

} // namespace game
