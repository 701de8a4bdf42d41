/*
 * Runs one battle from scene load to result. Start builds the board, fills lives and gold, arms
 * the spell and hands this manager to the waves; Update then advances the game clock, ends combos
 * and notices a cleared stage. Player actions come in through StartBattle, BuildTrap and the
 * casts, and units leaving the field through ReportKill and OnUnitRemoved. Their effects go
 * through small setters that store a value and show it on the HUD if there is one. Flags such as
 * battleStarted and stageEnded decide what is still allowed, so the order in which they are raised
 * matters.
 */
#include "game/flow/GameFlowManager.h"
#include "game/plugins/Live.h"

#include <algorithm>
#include <cmath>

#include "game/audio/GameSound.h"
#include "game/board/BoardOverlay.h"
#include "game/board/CrowdMap.h"
#include "game/board/FieldCamera.h"
#include "game/board/FieldManager.h"
#include "game/board/LayoutEntry.h"
#include "game/board/SacrificialPit.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/LevelLayout.h"
#include "game/data/RecordLookup.h"
#include "game/data/TilesetInfo.h"
#include "game/data/TrapInfo.h"
#include "game/effects/DungeonDecorator.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/HudController.h"
#include "game/player/AchievementTracker.h"
#include "game/player/PlayerOptions.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/plugins/GameMetadata.h"
#include "game/screens/StageSelectScreen.h"
#include "game/spells/SpellState.h"
#include "game/spells/SpellTrap.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dBaseSprite.h"
#include "game/toolkit2d/ui/px2dUIProgressBar.h"
#include "game/traps/Trap.h"
#include "game/tutorial/TutorialController.h"
#include "game/units/SkillTargeting.h"
#include "game/units/Unit.h"
#include "game/waves/WaveController.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Random.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/imgui/Input.h"
#include "managed/engine/math/Mathf.h"
#include "managed/engine/rendering/Camera.h"
#include "managed/engine/rendering/Screen.h"
#include "platform/pravik/Boxing.h"

namespace game
{

using System::String;

// Null until Start has run, so code that runs earlier has to test it.
GameFlowManager* GameFlowManager::Instance = nullptr;

namespace
{
// The caption of a combo by its size, and the sound it plays (none below 25).
struct ComboTier
{
    // The smallest combo that earns this row.
    int32_t from;
    const char* sound;
    const char* caption;
};
// Sorted from the largest threshold down, because EndCombo takes the first row that fits: 120
// misses 200 and 150 and stops at 100. The row at 0 has to stay last, as it catches the rest and
// is also the starting choice.
constexpr ComboTier kComboTiers[] = {
    {200, "combo_5", "$combo.tier5"}, {150, "combo_4", "$combo.tier4"}, {100, "combo_3", "$combo.tier3"},
    {50, "combo_2", "$combo.tier2"},  {25, "combo_1", "$combo.tier1"},  {0, "", "$combo.tier0"},
};
constexpr const char* kComboCountText = " x";
constexpr const char* kComboBonusText = " +EXP ";
} // namespace

// The scales have to begin at 1 because Start multiplies them by the rune factors. A zero here
// would stay zero.
void GameFlowManager::Ctor()
{
    TavroEngine::PravikBehaviour::Ctor();
    lives = 20;
    showHealthBars = true;
    awaitingFirstAction = true;
    intervalScale = 1.0f;
    goldFactor = 1.0f;
    difficultyScale = 1.0f;
    pendingTrapKind = kNoTrap;
    chosenSpeed = 1.0f;
    debugSpawnInterval = 1.0f;
}

// The wired field wins and the shared instance is the fallback. The result may be null, so callers
// test it and simply skip the display.
HudController* GameFlowManager::Hud()
{
    if (Live(hud))
        return hud;
    return Live(HudController::Instance) ? HudController::Instance : nullptr;
}

FieldManager* GameFlowManager::Board()
{
    if (Live(board))
        return board;
    return Live(FieldManager::Instance) ? FieldManager::Instance : nullptr;
}

// Unlike Hud and Board this has no shared instance to fall back on: without a live waveController
// there are no waves, and callers get null.
WaveController* GameFlowManager::Waves()
{
    return Live(waveController) ? waveController : nullptr;
}

// Rune numbers and ModeType values are one numbering, which is why callers pass both plain numbers
// and cast enum values. Without unlocks all runes count as off.
bool GameFlowManager::IsRuneOn(int32_t rune)
{
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    return unlocks != nullptr && unlocks->IsModeActive(ModeType(rune));
}

// Decides in SetLives whether running out of lives ends in a score or in a defeat. The override
// flag counts only where its key exists.
bool GameFlowManager::IsScoredRun()
{
    return IsRuneOn(int32_t(ModeType::Endless)) ||
           (UserDataManager::HasOverrideKey() && UserDataManager::get_OverrideFlag());
}

int32_t GameFlowManager::GetWaveIndex()
{
    WaveController* waves = Waves();
    return waves != nullptr ? waves->GetWaveIndex() : 0;
}

// The order matters throughout. The board is loaded first, because the backdrop, free barricades,
// gold and camera all read from it. Runes and resources are settled before the waves receive this
// manager. The two early returns go back to stage select before any routine, tutorial or wave has
// been started.
void GameFlowManager::Start()
{
    Instance = this;
    PlayerOptions::Load();
    DataRepository::get_Instance();
    UserDataManager::get_Instance();
    // The battle rules start from their tables and an empty crowd.
    SkillTargeting::Init();
    CrowdMap::Reset();

    String* level = UserDataManager::GetCurrentLevelName();
    if (String::IsNullOrEmpty(level))
    {
        TavroEngine::Application::LoadSceneByName(String::New(kStageSelectScene));
        return;
    }
    StageInfo* stage = UserDataManager::get_CurrentStage();
    GameSound::PlayMusic(String::New(kStageMusic));

    FieldManager* field = Board();
    if (field != nullptr)
    {
        // Stays false unless a load succeeds. Without any board object the whole block is skipped
        // and Start carries on, which is why the later steps test field again.
        bool built = false;
        if (stage->HasAltKey())
        {
            built = field->LoadLevelFromFile(stage->altKey, level);
            altBoard = 1;
        }
        else
        {
            built = field->LoadLevel(level);
            altBoard = 0;
        }
        // Nothing of the battle starts on a board that is not there: the map
        // says why.
        if (!built)
        {
            StageSelectScreen::NoteUnbuiltStage(field->get_LoadFault());
            TavroEngine::Application::LoadSceneByName(String::New(kStageSelectScene));
            return;
        }
    }

    ShowBoardBackground(field);

    // The stage and the layout may both grant free barricades and the two add up: 1 and 2 give 3.
    // The card is shown only if at least one is left in total.
    const int32_t layoutBarricades =
        field != nullptr && field->layout != nullptr ? field->layout->freeBarricadeCount : 0;
    freeBarricades = stage->freeBarricadeCount + layoutBarricades;
    if (freeBarricades >= 1)
        if (HudController* shown = Hud())
        {
            shown->ShowFreeBarricadeCard(true);
            shown->SetFreeBarricades(freeBarricades);
        }

    CreatePits();
    spawnedCount = 0;
    // Needs the loaded board, because the starting gold is read from its layout.
    InitResources();

    if (TavroEngine::Object::op_Implicit(cameraRig) && field != nullptr)
    {
        // The tile sizes are statics of GameGlobals, so its setup has to be ensured before they
        // are read.
        GameGlobals::EnsureConstructed();
        cameraRig->Setup(float(field->get_Columns()) * GameGlobals::tileWidth,
                         float(field->get_Rows()) * GameGlobals::tileHeight, 0.0f, kCameraBottomMargin, 0.0f,
                         0.0f);
        cameraRig->CenterView();
    }

    EquipStartingSpell(stage);
    StartCoroutine(String::New(kDebugSpawnRoutine));
    StartCoroutine(String::New(kPreviewWaveRoutine));
    StartStageTutorial(stage);

    // The factors multiply, so runes 0 and 2 together give 1.3 * 0.9 = 1.17. Rune 0 also raises
    // the lives in InitResources.
    if (IsRuneOn(0))
        intervalScale *= 1.3f;
    if (IsRuneOn(2))
        intervalScale *= 0.9f;
    if (IsRuneOn(5))
        goldFactor *= 0.9f;

    if (WaveController* waves = Waves())
    {
        // Waves are generated for endless mode, for a stage without a wave name and for the
        // override flag. The middle case is not part of IsScoredRun, so such a stage still ends in
        // an ordinary defeat.
        const bool generated = IsRuneOn(int32_t(ModeType::Endless)) ||
                               String::IsNullOrEmpty(UserDataManager::GetCurrentWaveName()) ||
                               (UserDataManager::HasOverrideKey() && UserDataManager::get_OverrideFlag());
        if (generated)
            waves->StartEndless(this);
        else
            waves->LoadWaves(this);
    }

    // Has to follow ShowBoardBackground, because flag B is applied only while backgroundShown is
    // set.
    ApplyDisplayFlagA(PlayerOptions::GetDisplayFlagA());
    ApplyDisplayFlagB(PlayerOptions::GetDisplayFlagB());
    LogStageStart(stage);
    // These two are statics and outlive the scene. Left over from an earlier battle they would
    // spoil the quiet-time test in Update, which compares them with this battle's gameTime.
    Trap::lastActivationTime = 0.0f;
    Unit::LastInvaderUpdate = 0.0f;
    TavroEngine::Screen::set_sleepTimeout(-1);
}

// Called near the end of Start so that lives and gold already include runes and bonuses. A stage
// without an id is logged as a dash.
void GameFlowManager::LogStageStart(StageInfo* stage)
{
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    auto* layout = unlocks != nullptr ? unlocks->get_RetryLayout() : nullptr;
    const std::string line =
        "Stage start: " + (stage->uniqueID != nullptr ? stage->uniqueID->ToUtf8() : "-") + ", lives " +
        std::to_string(lives) + ", gold " + std::to_string(gold) + ", traps to rebuild " +
        std::to_string(layout != nullptr ? layout->get_Count() : 0);
    TavroEngine::Debug::Log(String::New(line));
}

void GameFlowManager::ShowBoardBackground(FieldManager* field)
{
    if (!Live(boardBackground))
        return;
    // A tile set without the texts has no backdrop.
    TilesetInfo* tiles = Tile::CurrentTileSet;
    // Gives null when the tile set, its table or the key is absent, so a missing text is handled
    // the same way whichever of them is the cause.
    auto text = [tiles](const char* key)
    {
        String* name = nullptr;
        if (tiles != nullptr && tiles->fluid != nullptr)
            tiles->fluid->TryGetValue(String::New(key), &name);
        return name;
    };
    // The first name alone decides whether there is a backdrop. The second may be null and is
    // passed on as it is.
    String* nameA = text(TilesetInfo::kBackdropAKey);
    if (String::IsNullOrEmpty(nameA) || field == nullptr)
    {
        boardBackground->get_gameObject()->SetActive(false);
        backgroundShown = false;
        return;
    }
    boardBackground->SetSprites(nameA, text(TilesetInfo::kBackdropBKey));
    boardBackground->get_gameObject()->SetActive(true);
    boardBackground->SetSize(float(field->get_Columns()), float(field->get_Rows()));
    // ApplyDisplayFlagB reads this, so the object behind that flag is left alone on boards without
    // a backdrop.
    backgroundShown = true;
}

// Settles which spell the battle starts with. The saved choice is checked against the locks first,
// and only a battle left without a spell goes on to the tutorial loan.
void GameFlowManager::EquipStartingSpell(StageInfo* stage)
{
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    if (unlocks == nullptr)
        return;
    int32_t spell = unlocks->get_SelectedSpell();
    GameGlobals::EnsureConstructed();
    if (spell != kNoSpell && GameGlobals::progressionLocks)
    {
        // A number outside the known spells gives no info and is treated like a locked one. The
        // cleared choice is also written back to the unlocks, so it does not return in the next
        // battle.
        SpellInfo* info = spell >= 0 && spell < kNoSpell ? FindSpellInfo(spell) : nullptr;
        if (info == nullptr || (info->unlockCondition != nullptr && !info->unlockCondition->IsMet()))
        {
            spell = kNoSpell;
            unlocks->set_SelectedSpell(spell);
        }
    }
    if (spell != kNoSpell)
        CreateSpellCooldown(spell);
    if (spell != kNoSpell || stage == nullptr ||
        !String::Equals(stage->uniqueID, String::New(kTutorialStages[kSpellTutorialSelector])))
        return;
    // The stage that teaches the spells lends the first one until it is won.
    UserProgress* progress = UserDataManager::get_Progress();
    StageProgress* saved = progress != nullptr ? progress->GetStageProgress(stage->uniqueID) : nullptr;
    // Data without the first spell has nothing to lend.
    if ((saved != nullptr && saved->gem >= 1) || FindSpellInfo(0) == nullptr)
        return;
    // The loan is stored as the selected spell. If the first spell is still locked at the next
    // start, the check above clears it, and this line lends it again as long as the saved gem is
    // below 1.
    unlocks->set_SelectedSpell(0);
    CreateSpellCooldown(0);
}

void GameFlowManager::StartStageTutorial(StageInfo* stage)
{
    if (stage == nullptr || String::IsNullOrEmpty(stage->uniqueID))
        return;
    // The lookup is built on first use and maps each tutorial stage id to its index in
    // kTutorialStages. That index is the selector below, so reordering the array changes which
    // tutorial a stage opens.
    if (tutorialStages == nullptr)
    {
        tutorialStages = pravik::New<System::Collections::Generic::Dictionary<String*, int32_t>>(
            int32_t(std::size(kTutorialStages)));
        for (int32_t i = 0; i < int32_t(std::size(kTutorialStages)); ++i)
            tutorialStages->Add(String::New(kTutorialStages[i]), i);
    }
    int32_t selector = 0;
    if (!tutorialStages->TryGetValue(stage->uniqueID, &selector))
        return;
    switch (selector)
    {
    case 0:
    {
        // The battle tutorial's overlays go under the HUD's tutorial layer.
        TavroEngine::Transform* layer = nullptr;
        // Without a HUD the layer stays null and the step is started all the same.
        if (HudController* shown = Hud())
            layer = shown->get_transform()->Find(String::New(kTutorialLayerName));
        TutorialController::StartStep(2, layer);
        break;
    }
    case 1:
    case 2:
        TutorialController::StartStep(18);
        break;
    case 3:
        TutorialController::StartStep(19);
        break;
    default:
        TutorialController::StartStep(20);
        break;
    }
}

// Lives are set in layers: 20, or 40 with rune 0, then the bonus on top, then exactly 1 with rune
// 1. Rune 1 has to come last, or the bonus would raise it again. Level 1 of a bonus adds nothing,
// as the level counts from one: an intValue of 5 at level 3 adds 5 * 2 = 10.
void GameFlowManager::InitResources()
{
    SetLives(20);
    if (IsRuneOn(0))
        SetLives(40);
    UserUpgrades* upgrades = UserDataManager::get_Upgrades();
    if (BonusInfo* bonus = DataRepository::GetBonusInfo(BonusType(0));
        bonus != nullptr && upgrades != nullptr)
        SetLives(lives + bonus->intValue * (upgrades->GetStoredBonusLevel(0) - 1));
    if (IsRuneOn(1))
        SetLives(1);

    FieldManager* field = Board();
    int32_t startGold = field != nullptr && field->layout != nullptr ? field->layout->startGold : 0;
    UserProgress* progress = UserDataManager::get_Progress();
    // Without saved progress the level counts as 1, which makes the gold per level come to zero.
    const int32_t level = progress != nullptr ? progress->GetPlayerLevel() : 1;
    GameGlobals::EnsureConstructed();
    const int32_t perLevel = GameGlobals::goldPerLevel;
    // Half of the level gold, rounded down: with 5 per level at level 4, 15 * 0.5 + 0.05 = 7.55
    // gives 7 instead of 15.
    if (IsRuneOn(int32_t(ModeType::HalfUpgrades)))
        startGold += TavroEngine::Mathf::FloorToInt(float(perLevel * (level - 1)) * 0.5f + 0.05f);
    else
        startGold += perLevel * (level - 1);
    // A fresh start: what was earned or spent before is forgotten with it.
    for (int32_t& entry : goldLedger)
        entry = 0;
    // Entered by hand because SetGold does not touch the ledger. The bonus below goes through
    // ChangeGold and adds to the same entry, so the ledger's sum matches the gold.
    goldLedger[kGoldStart] = startGold;
    SetGold(startGold);
    if (BonusInfo* bonus = DataRepository::GetBonusInfo(BonusType(1));
        bonus != nullptr && upgrades != nullptr)
        ChangeGold(bonus->intValue * (upgrades->GetStoredBonusLevel(1) - 1), kGoldStart);
}

// Works through the frame in a fixed order: clock, spell, crowd counters, end of stage, combo,
// pending trap choice, time ease. The clock is first because the end-of-stage and combo tests
// measure against it.
void GameFlowManager::Update()
{
    gameTime += TavroEngine::Time::get_deltaTime();
    // The spell does not recharge while the player is still building before the battle.
    if (battleStarted && spellCooldown != nullptr)
        spellCooldown->Tick(TavroEngine::Time::get_deltaTime());
    // What the units reported last frame is what they steer apart by now:
    // the crowd's steering reads the other half, so the halves swap every
    // frame here.
    SwapFrameCounters();

    WaveController* waves = Waves();
    if (!IsOutOfLives() && !stageEnded && battleStarted && waves != nullptr && waves->get_AllWavesDone())
    {
        // Once all waves are done, any one of three signs is enough: no trap activity for a while,
        // no invader update for a while, or no counted unit left. The two quiet times let the
        // stage end even if spawnedCount stays above zero.
        if (gameTime - Trap::lastActivationTime > kTrapQuietSeconds ||
            gameTime - Unit::LastInvaderUpdate > kUnitQuietSeconds || spawnedCount <= 0)
        {
            // Before the flag: the speed is frozen once the stage has ended.
            SetSpeedMode(5, 1.0f);
            // Raised before the routine starts, so that the next frame does not start it a second
            // time and SetLives leaves the result alone.
            stageEnded = true;
            StartCoroutine(String::New(kStageClearedRoutine));
        }
    }

    // Each counted kill resets lastKillTime, so the combo lives as long as the gaps between kills
    // stay within kComboWindow. The bar shows what is left of the current gap.
    if (combo >= 1)
    {
        const float elapsed = gameTime - lastKillTime;
        if (Live(comboBar))
            comboBar->SetValue((kComboWindow - elapsed) * 0.5f);
        if (elapsed > kComboWindow)
            EndCombo();
    }

    // BuildTrap leaves the kind here to keep building the same trap, and it is selected on the HUD
    // in the next update. It is cleared even without a HUD, so the request does not linger.
    if (pendingTrapKind != kNoTrap)
    {
        if (HudController* shown = Hud())
            shown->SelectTrapKind(pendingTrapKind);
        pendingTrapKind = kNoTrap;
    }
    // Runs on unscaled time, so the pace of the ease does not depend on the time scale.
    if (timeEaseRunning)
        StepTimeEase(TavroEngine::Time::get_unscaledDeltaTime());
}

// Pays out and resets the combo. The size is copied first, and the reset at the end also covers
// combos too small for a bonus.
void GameFlowManager::EndCombo()
{
    const int32_t n = combo;
    const ComboTier* tier = &kComboTiers[std::size(kComboTiers) - 1];
    for (const ComboTier& candidate : kComboTiers)
        if (n >= candidate.from)
        {
            tier = &candidate;
            break;
        }
    // An empty sound marks the lowest tier, which shows no more than a caption.
    if (*tier->sound != '\0')
        GameGlobals::PlaySfx(String::New(tier->sound));
    String* label = TextLocalizer::Get(String::New(tier->caption));
    if (label == nullptr)
        label = String::Empty();
    if (n >= kComboBonusFrom)
    {
        // The bonus grows faster than the combo: 100 gives 100 * 5 * 2 = 1000, while 200 gives 200
        // * 5 * 3 = 3000, before the cap. The cap is compared as a float before the cast, because
        // converting a float too large for int32_t is undefined.
        const float raw = float(n) * 5.0f * (float(n) * 0.01f + 1.0f);
        const int32_t bonus = raw >= float(kMostComboBonus) ? kMostComboBonus : int32_t(raw);
        exp += bonus; // shown with the next change of the score
        // The gold paid is the combo size itself, one piece per kill.
        ChangeGold(n, kGoldCombo);
        const std::string count = std::to_string(n);
        String* text = String::New(label->ToUtf8() + count + kComboCountText + count + kComboBonusText +
                                   std::to_string(bonus));
        if (HudController* shown = Hud())
            shown->ShowElement(text, 2, TavroEngine::Color(1.0f, 0.9f, 0.1f, 1.0f));
    }
    SetCombo(0);
}

// Stores and shows the lives, and ends the run when they reach zero. An ordinary run shows the
// defeat; a scored run settles its rewards and shows the score. The value is taken as given, so
// callers pass the new total, not a change.
void GameFlowManager::SetLives(int32_t value)
{
    const int32_t before = lives;
    lives = value;
    if (HudController* shown = Hud())
        shown->SetLivesText(lives);
    // A settled result stands: lives lost in the clear wait change nothing.
    if (lives > 0 || stageEnded)
        return;
    // The pause comes before stageEnded is raised below, because the speed can no longer be
    // changed once that flag is set.
    SetPaused(true);
    if (!IsScoredRun())
    {
        // Two invaders may reach the exit in one frame: the run ends once.
        if (before > 0)
            LogRunAccount(false);
        if (HudController* shown = Hud())
            shown->ShowResult(false, 0, 0, 0, false);
        return;
    }
    // From here on further calls return at the top, so the base EXP and the rewards are added
    // once.
    stageEnded = true;
    StageInfo* stage = UserDataManager::get_CurrentStage();
    StageInfo* record = stage != nullptr ? DataRepository::GetStageInfo(stage->uniqueID) : nullptr;
    if (record != nullptr)
        exp += record->baseEXP;
    // Read before SettleRewards runs, so the result compares this run with the best one saved
    // before it.
    int32_t best = 0;
    if (UserProgress* progress = UserDataManager::get_Progress(); progress != nullptr && stage != nullptr)
    {
        StageProgress* saved = stage->HasAltKey() ? progress->GetAltStageProgress(stage->uniqueID)
                                                  : progress->GetStageProgress(stage->uniqueID);
        if (saved != nullptr)
            best = saved->maxEndlessEXP;
    }
    SettleRewards();
    LogRunAccount(false);
    if (HudController* shown = Hud())
        shown->ShowScoreResult(exp, best);
}

// Changes the gold without a ledger entry. Anything earned or spent in play should go through
// ChangeGold.
void GameFlowManager::SetGold(int32_t value)
{
    gold = value;
    if (HudController* shown = Hud())
        shown->SetGold(gold);
}

// Books the amount under its entry and changes the gold by the same number, so the two stay in
// step. Spending is a negative amount.
void GameFlowManager::ChangeGold(int32_t amount, GoldEntry entry)
{
    goldLedger[entry] += amount;
    SetGold(gold + amount);
}

void GameFlowManager::SetExp(int32_t value)
{
    exp = value;
    if (HudController* shown = Hud())
        shown->SetScoreText(exp);
}

void GameFlowManager::SetFreeBarricades(int32_t count)
{
    freeBarricades = count;
    if (HudController* shown = Hud())
        shown->SetFreeBarricades(count);
}

// The display stops at 999 while the count itself goes on, so tiers and bonus still use the true
// number.
void GameFlowManager::SetCombo(int32_t count)
{
    combo = count;
    if (HudController* shown = Hud())
        shown->SetKillText(std::min(combo, 999));
}

// Refuses once all waves are done and tells the caller so. Without a wave controller the amount is
// simply added.
bool GameFlowManager::AddExp(int32_t amount)
{
    if (WaveController* waves = Waves(); waves != nullptr && waves->get_AllWavesDone())
        return false;
    SetExp(exp + amount);
    return true;
}

// Replaces any earlier state, so the new spell begins with a cooldown of its own.
void GameFlowManager::CreateSpellCooldown(int32_t spell)
{
    spellCooldown = pravik::New<SpellState>(SpellType(spell));
}

Trap* GameFlowManager::CastSpellAt(int32_t row, int32_t column, int32_t spell)
{
    FieldManager* field = Board();
    Trap* placed = field != nullptr ? field->PlaceAttachedTrap(row, column, spell) : nullptr;
    if (placed != nullptr)
        OnFirstAction();
    if (spellCooldown != nullptr)
        spellCooldown->StartCooldown();
    ++spellsCast;
    return placed;
}

// A refused cast returns before the cooldown starts and before it is counted, so the player can
// try another tile at once.
bool GameFlowManager::CastSpellOnTile(int32_t row, int32_t column, int32_t spell)
{
    FieldManager* field = Board();
    Tile* tile = field != nullptr ? field->GetTile(row, column) : nullptr;
    if (tile == nullptr || !SpellTrap::TryCastOnTile(spell, tile, false))
        return false;
    OnFirstAction();
    if (spellCooldown != nullptr)
        spellCooldown->StartCooldown();
    ++spellsCast;
    return true;
}

// Has an effect once per battle, at the first trap or spell. The start prompt is left out if the
// battle is already running, and the flag is cleared even when there is no HUD.
void GameFlowManager::OnFirstAction()
{
    if (!awaitingFirstAction)
        return;
    if (HudController* shown = Hud())
    {
        shown->HideUnlockNotice();
        if (!battleStarted)
            shown->ShowStartPrompt();
    }
    awaitingFirstAction = false;
}

// One button with two jobs: the first press starts the battle, and later presses call the next
// wave early. False means that the press did nothing because a wave is still under way. The click
// sounds in each case.
bool GameFlowManager::StartBattle()
{
    GameGlobals::PlaySfx(String::New(kStartSound));
    WaveController* waves = Waves();
    if (battleStarted)
    {
        if (waves != nullptr && waves->IsBetweenWaves())
        {
            StartCoroutine(String::New(kCallWaveEarlyRoutine));
            return true;
        }
        return false;
    }
    battleStarted = true;

    // The layout a retry rebuilds: every trap the player placed, row by row.
    auto* layout = pravik::New<System::Collections::Generic::List<LayoutEntry*>>();
    if (FieldManager* field = Board())
        for (int32_t r = 0; r < field->get_Rows(); ++r)
            for (int32_t c = 0; c < field->get_Columns(); ++c)
            {
                Tile* tile = field->GetTile(r, c);
                if (tile == nullptr)
                    continue;
                // A tile holds up to two traps, one in each of these slots, and both may end up in
                // the layout. Live drops empty slots, and prebuilt traps are skipped because they
                // are not the player's.
                for (Trap* trap : {tile->trap, tile->blockingObject})
                {
                    if (!Live(trap) || trap->get_IsPrebuilt())
                        continue;
                    auto* entry = pravik::New<LayoutEntry>();
                    entry->kind = int32_t(trap->kind);
                    entry->row = r;
                    entry->column = c;
                    entry->direction = trap->get_Direction();
                    entry->tier = trap->get_Tier();
                    layout->Add(entry);
                }
            }
    // Replaces the layout of the previous try, even with an empty list, so a retry rebuilds the
    // board as it was when the battle last began.
    if (UserUnlocks* unlocks = UserDataManager::get_Unlocks())
        unlocks->set_RetryLayout(layout);

    GameSound::PlayMusic(String::New(kBattleMusic));
    if (HudController* shown = Hud())
        shown->SetBattleStarted();
    TutorialController::CompleteStep(17);
    if (HudController* shown = Hud())
        shown->ShowElement(TextLocalizer::Get(String::New(kBattleStartKey)), 0,
                           TavroEngine::Color::get_white());
    if (waves != nullptr)
        waves->StartWaves();
    return true;
}

// Checks first and charges last. An unknown kind, too little gold or a refused cell each return
// null before anything has changed. A barricade costs nothing while free ones are left, so it
// passes the gold test at any balance.
Trap* GameFlowManager::BuildTrap(int32_t row, int32_t column, int32_t kind, int32_t direction)
{
    TrapInfo* info = DataRepository::GetTrapInfo(TrapType(kind));
    if (info == nullptr)
        return nullptr;
    const bool free = kind == kBarricade && freeBarricades > 0;
    const int32_t price = free ? 0 : DataRepository::GetTrapPrice(TrapType(kind));
    if (gold < price)
        return nullptr;
    FieldManager* field = Board();
    Trap* trap = field != nullptr ? field->PlaceTrap(row, column, TrapType(kind), direction, false) : nullptr;
    // A refused cell costs nothing: no gold, no free barricade, no count.
    if (trap == nullptr)
        return nullptr;
    OnFirstAction();
    if (free)
        SetFreeBarricades(freeBarricades - 1);
    // The tutorial's build steps end with a trap of the kind they teach.
    if (kind == int32_t(TrapType::Spikes))
        TutorialController::CompleteStep(16);
    else if (kind == int32_t(TrapType::Crossbow))
        TutorialController::CompleteStep(13);
    if (kind == kBarricade)
    {
        barricadeBuilt = true;
        if (free)
        {
            // Nothing was paid: the board counted the price as invested,
            // which would sell a free barricade for gold.
            trap->MarkFree();
            trap->set_Invested(0);
        }
    }
    bool paid = false;
    if (price > 0)
    {
        DungeonDecorator::SpawnFloatingText(String::Format(kPriceTextFormat, price), trap->get_X(),
                                            trap->get_Y(), TavroEngine::Color::get_yellow());
        paid = true;
    }
    const bool shift = TavroEngine::Input::GetKey(TavroEngine::KeyCode(304)) ||
                       TavroEngine::Input::GetKey(TavroEngine::KeyCode(303));
    // The kind is selected again if it is meant for repeated building or the key is held, provided
    // this trap was paid for or free barricades remain. After the last free barricade neither
    // holds, and the selection ends.
    if ((info->buildContinually || shift) && (paid || freeBarricades > 0))
        pendingTrapKind = kind;
    ChangeGold(-price, kGoldPrice);
    // A first trap built by hand makes the offer to rebuild pointless, as CanRebuildLayout asks
    // for a board with no built traps.
    HideRebuildButton(true);
    ++trapsBuilt;
    return trap;
}

// Possible only before the battle, with a saved layout that is not empty and no trap built yet.
bool GameFlowManager::CanRebuildLayout()
{
    if (battleStarted)
        return false;
    UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    // A battle started on an empty board keeps an empty layout: nothing to
    // rebuild, so no offer of it.
    if (unlocks == nullptr || unlocks->get_RetryLayout() == nullptr ||
        unlocks->get_RetryLayout()->get_Count() == 0)
        return false;
    FieldManager* field = Board();
    return field == nullptr || field->GetBuiltTrapCount() == 0;
}

// Goes through BuildTrap for each entry, so the traps are paid for again and free barricades are
// used up first. An entry that cannot be afforded is skipped, and cheaper ones after it may still
// be built.
void GameFlowManager::RebuildLayout()
{
    if (!CanRebuildLayout())
        return;
    FieldManager* field = Board();
    for (LayoutEntry* entry : *UserDataManager::get_Unlocks()->get_RetryLayout())
    {
        if (entry == nullptr)
            continue;
        // Asked before building because a barricade blocks its cell; a cell that may not be
        // blocked now is left open.
        if (entry->kind == kBarricade && field != nullptr && !field->CanBlockCell(entry->row, entry->column))
            continue;
        Trap* trap = BuildTrap(entry->row, entry->column, entry->kind, entry->direction);
        if (trap != nullptr && entry->tier > 0)
            UpgradeRebuiltTrap(trap, entry->kind, entry->tier);
    }
    if (HudController* shown = Hud())
        shown->HideUnlockNotice();
    // Already cleared if at least one trap was built, but set here too in case all entries were
    // skipped.
    awaitingFirstAction = false;
}

void GameFlowManager::UpgradeRebuiltTrap(Trap* trap, int32_t kind, int32_t tier)
{
    // Through tiers 1 and 2 in order, then straight to a higher one, each
    // paid as the trap panel's upgrade pays it; an unaffordable step ends
    // the climb.
    int32_t steps[3] = {1, 2, tier};
    const int32_t count = tier > 2 ? 3 : tier;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t price = DataRepository::GetTrapTierPrice(TrapType(kind), steps[i]);
        if (gold < price)
            return;
        ChangeGold(-price, kGoldPrice);
        // Counted as invested, like the price of the trap itself, because the value for selling it
        // comes from that sum.
        trap->set_Invested(trap->get_Invested() + price);
        trap->SetTier(steps[i]);
    }
}

void GameFlowManager::HideRebuildButton(bool hide)
{
    if (!hide)
        return;
    if (HudController* shown = Hud())
        shown->HideRebuildButton();
}

// The sound belongs to showing the button; hiding it is silent.
void GameFlowManager::ShowNextWaveButton(bool show)
{
    if (!Live(nextWaveButton))
        return;
    if (show)
        GameGlobals::PlaySfx(String::New(kButtonSound));
    nextWaveButton->SetActive(show);
}

// Writes only when the state differs, so repeated calls do not switch the behaviour again.
void GameFlowManager::ApplyDisplayFlagA(bool on)
{
    if (Live(displayBehaviourA) && displayBehaviourA->get_enabled() != on)
        displayBehaviourA->set_enabled(on);
}

void GameFlowManager::ApplyDisplayFlagB(bool on)
{
    if (backgroundShown && Live(displayObjectB) && displayObjectB->get_activeSelf() != on)
        displayObjectB->SetActive(on);
}

// The parameter combo hides the field of the same name and is passed on as the EXP multiplier, not
// as the running combo. Side 1 marks the units that count for gold, EXP and spawnedCount.
void GameFlowManager::ReportKill(int32_t kind, int32_t side, int32_t reason, int32_t pitIndex, int32_t combo,
                                 TavroEngine::Vector2 position)
{
    OnUnitRemoved(kind, side == 1, reason, pitIndex, combo, position.x, position.y);
    // Every removal the units report flashes the view red.
    if (Live(cameraRig))
        cameraRig->FlashRed();
}

// Settles one unit that left the field. At the exit it costs lives and earns nothing; otherwise a
// counted unit brings gold, EXP and a combo step. If the boss is gone either way, the waves stop
// and the field is cleared.
void GameFlowManager::OnUnitRemoved(int32_t unitType, bool counted, int32_t kind, int32_t pitIndex,
                                    int32_t expMultiplier, float x, float y)
{
    // Uncounted units and kUncountedType leave the number alone. Update uses it as one sign that
    // the stage is cleared.
    if (counted && unitType != kUncountedType)
        --spawnedCount;
    bool bossGone = false;
    if (kind == kRemovedAtExit)
    {
        ShakeCamera(kExitShake);
        // A boss at the exit takes all lives at once, however many are left.
        if (unitType == kBossType)
        {
            SetLives(0);
            bossGone = true;
        }
        else
            SetLives(lives - 1);
    }
    else
    {
        if (counted)
        {
            EntityInfo* entity = DataRepository::GetEntityInfo(EntityType(unitType));
            const int32_t entityGold = entity != nullptr ? entity->gold : 0;
            const int32_t entityExp = entity != nullptr ? entity->exp : 0;
            // Adding 0.5 before the cut rounds to the nearest whole number: 8 gold at a factor of
            // 0.9 is 7.2, then 7.7, and gives 7.
            const int32_t goldGain = int32_t(float(entityGold) * goldFactor + 0.5f);
            ChangeGold(goldGain, kGoldKill);
            // Added directly and not through AddExp, which refuses once all waves are done; the
            // last units on the field still have to score.
            exp += entityExp * expMultiplier;
            if (HudController* shown = Hud())
                shown->SetScoreText(exp);
            if (SacrificialPit* pit = kind == kRemovedInPit ? GetPit(pitIndex) : nullptr)
                pit->Sacrifice();
            if (kind != kRemovedSilently && goldGain != 0)
            {
                // The text shows the plain EXP and the multiplier side by side: 10 EXP with a
                // multiplier of 3 shows 10 and 3, while the score rises by 30. With a multiplier
                // of 1 both extra parts are empty.
                String* a = expMultiplier == 1 ? String::Empty() : String::New(kExpMultiplierMark);
                String* b = expMultiplier == 1 ? String::Empty() : String::New(std::to_string(expMultiplier));
                DungeonDecorator::SpawnFloatingText(
                    String::Format(kKillTextFormat, goldGain, entityExp, a, b), x, y,
                    TavroEngine::Color::get_white());
            }
            SetCombo(combo + 1);
            // Restarts the combo window. Without it Update would end the combo at once, measured
            // from an older kill.
            lastKillTime = gameTime;
            AchievementTracker::ReportStageKills(++stageKills);
        }
        bossGone = unitType == kBossType;
    }
    if (bossGone)
    {
        // The waves are stopped before the field is cleared, so that no new units follow those
        // being removed.
        if (WaveController* waves = Waves())
            waves->StopWaves();
        for (Unit* unit : *TavroEngine::Object::FindObjectsOfType<Unit>())
            if (Live(unit) && !unit->get_IsDead())
                unit->Remove();
        // Set after the loop, so it overrides whatever the removals did to the count.
        spawnedCount = 0;
    }
    AchievementTracker::OnUnitRemoved(kind);
}

// Rewards an early call, then waits until the controller has taken up the request. The countdown
// is read before RequestNextWave, while it still holds the time saved.
pravik::Routine GameFlowManager::CallWaveEarly()
{
    WaveController* waves = Waves();
    // The spell recharges by the time the call saves.
    if (spellCooldown != nullptr && waves != nullptr)
        spellCooldown->Tick(waves->get_Countdown());
    ChangeGold(kEarlyCallGold, kGoldEarlyCall);
    GameGlobals::PlaySfx(String::New(kCallSound));
    if (HudController* shown = Hud())
        shown->OpenExtraPanel();
    if (waves != nullptr)
        waves->RequestNextWave();
    TavroEngine::AudioSource* loop = GameSound::PlayOn(String::New(kCallLoopSound), get_gameObject(), true);
    if (Live(nextWaveButton))
    {
        const TavroEngine::Vector3 from = nextWaveButton->get_transform()->get_localPosition();
        for (int32_t i = 0; i < kCallSparks; ++i)
        {
            // Each spark starts a little off the button, and the same offset, normalised, is its
            // direction, so the sparks fly outward.
            const TavroEngine::Vector3 d(TavroEngine::Random::Range(-0.25f, 0.25f),
                                         TavroEngine::Random::Range(-0.15f, 0.15f), 0.0f);
            const float speed = TavroEngine::Random::Range(0.3f, 0.5f);
            const TavroEngine::Vector3 along = d.get_normalized();
            DungeonDecorator::EmitSprite(1, kCallSparkSprite, from + d, speed,
                                         TavroEngine::Vector2(along.x, along.y), kCallSparkSize);
        }
    }
    ++earlyCalls;
    // The first wave is started by StartBattle, so a stage of 10 waves needs 9 early calls, one
    // for each wave after it.
    if (waves != nullptr && earlyCalls == waves->GetWaveCount() - 1)
        AchievementTracker::Unlock(int32_t(AchievementId::EarlyWaves));
    // The controller is tested for life again each frame, since it may be destroyed while this
    // waits. The looping sound is stopped either way.
    if (waves != nullptr)
        while (Live(waves) && waves->IsRequestPending())
            co_yield nullptr;
    GameSound::StopSound(loop);
    GameGlobals::PlaySfx(String::New(kCallEndSound));
}

void GameFlowManager::FlashScreen(float duration)
{
    if (!TavroEngine::Object::op_Implicit(screenOverlay))
        return;
    screenOverlay->SetColor(TavroEngine::Color(1.0f, 0.0f, 0.0f, 1.0f));
    // A running fade is stopped first. Otherwise two routines would write different colours to the
    // overlay in the same frames.
    StopCoroutine(System::String::New("ScreenFlashRoutine"));
    StartCoroutine(System::String::New("ScreenFlashRoutine"), pravik::Box(duration));
}

pravik::Routine GameFlowManager::ScreenFlashRoutine(float duration)
{
    // The red fades out over the duration of game time.
    float t = 0.0f;
    // A duration of zero or less skips the loop, so the division inside never meets a zero. It
    // also ends if the overlay is destroyed during the fade.
    while (t < duration && TavroEngine::Object::op_Implicit(screenOverlay))
    {
        t += TavroEngine::Time::get_deltaTime();
        // With a duration of 0.5, the red has an alpha of 0.75 after 0.125 seconds. The last step
        // may overshoot, and max keeps the alpha from going negative.
        screenOverlay->SetColor(TavroEngine::Color(1.0f, 0.0f, 0.0f, std::max(0.0f, 1.0f - t / duration)));
        co_yield nullptr;
    }
    if (TavroEngine::Object::op_Implicit(screenOverlay))
        screenOverlay->SetColor(TavroEngine::Color(1.0f, 0.0f, 0.0f, 0.0f));
}

void GameFlowManager::ShakeCamera(float strength)
{
    if (TavroEngine::Object::op_Implicit(cameraRig))
        cameraRig->Shake(strength);
}

namespace
{
// The macros take each member by name, so a renamed field has to be renamed here too. The time
// ease values and tutorialStages are marked as not serialized.
pravik::FieldInfo kFlowFields[] = {
    PRAVIK_FIELD(GameFlowManager, board, pravik::kFieldPublic),
    PRAVIK_FIELD(GameFlowManager, hud, pravik::kFieldPublic),
    PRAVIK_FIELD(GameFlowManager, cameraRig, pravik::kFieldPublic),
    PRAVIK_FIELD(GameFlowManager, hudCamera, pravik::kFieldPublic),
    PRAVIK_FIELD(GameFlowManager, tutorialStages, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(GameFlowManager, waveController, pravik::kFieldPublic),
    PRAVIK_FIELD(GameFlowManager, nextWaveButton, pravik::kFieldPublic),
    PRAVIK_FIELD(GameFlowManager, comboBar, pravik::kFieldPublic),
    PRAVIK_FIELD(GameFlowManager, displayBehaviourA, pravik::kFieldPublic),
    PRAVIK_FIELD(GameFlowManager, displayObjectB, pravik::kFieldPublic),
    PRAVIK_FIELD(GameFlowManager, boardBackground, pravik::kFieldPublic),
    PRAVIK_FIELD(GameFlowManager, backgroundShown, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, screenOverlay, pravik::kFieldPublic),
    PRAVIK_FIELD(GameFlowManager, lives, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, gold, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, trapsBuilt, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, spellsCast, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, freeBarricades, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, battleStarted, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, gameTime, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, showHealthBars, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, exp, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, stageEnded, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, awaitingFirstAction, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, combo, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, lastKillTime, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, stageKills, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, barricadeBuilt, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, achievementFlagB, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, achievementFlagC, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, earlyCalls, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, intervalScale, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, goldFactor, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, difficultyScale, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, altBoard, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, pendingTrapKind, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, paused, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, slowMotion, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, chosenSpeed, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, timeEaseRunning, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(GameFlowManager, timeEaseStart, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(GameFlowManager, timeEaseTarget, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(GameFlowManager, timeEaseSeconds, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(GameFlowManager, timeEaseElapsed, pravik::kFieldPrivate | pravik::kFieldNotSerialized),
    PRAVIK_FIELD(GameFlowManager, spawnedCount, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, underAttack, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, boardChanged, pravik::kFieldPublic),
    PRAVIK_FIELD(GameFlowManager, spellCooldown, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, previewWave, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, pits, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, pitStriker, pravik::kFieldPublic),
    PRAVIK_FIELD(GameFlowManager, debugSpawnOn, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, debugSpawnInterval, pravik::kFieldPrivate),
    PRAVIK_FIELD(GameFlowManager, debugUnitType, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(GameFlowManager, Instance, pravik::kFieldPublic),
};
// ScreenFlashRoutine is also started and stopped by its name as text, so renaming it means
// changing those strings as well as its entry here.
pravik::MethodInfo kFlowMethods[] = {
    PRAVIK_CTOR(GameFlowManager, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, Start, kPrivateMethod),
    PRAVIK_METHOD(GameFlowManager, Update, kPrivateMethod),
    PRAVIK_METHOD(GameFlowManager, OnApplicationFocus, kPrivateMethod),
    PRAVIK_METHOD(GameFlowManager, get_Lives, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, IsOutOfLives, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, get_Gold, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_Exp, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_FreeBarricades, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_GameTime, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_StageEnded, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_AwaitingFirstAction, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_Combo, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_IntervalScale, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_EndlessDifficulty, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_AltBoard, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_LivingUnits, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_Paused, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_ShowHealthBars, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, GetWaveIndex, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, SetEndlessDifficulty, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, SetLivingUnits, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, SetAchievementFlagB, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, SetAchievementFlagC, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, get_FreeBarricadeCount, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, set_FreeBarricadeCount, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_DifficultyScale, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, set_Gold, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_HealthBarsShown, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_BattleStarted, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_SpawnedCount, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, set_SpawnedCount, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, get_UnderAttack, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, set_UnderAttack, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, SetLives, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, SetGold, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, SetExp, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, SetFreeBarricades, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, SetCombo, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, AddExp, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, StartBattle, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, BuildTrap, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, CanRebuildLayout, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, RebuildLayout, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, HideRebuildButton, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, ShowNextWaveButton, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, ApplyDisplayFlagA, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, ApplyDisplayFlagB, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, OnUnitRemoved, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, ReportKill, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(GameFlowManager, SetSpeedMode, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, StartTimeEase, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, TogglePause, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, SetPaused, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, FlashScreen, kVirtualMethod),
    PRAVIK_METHOD(GameFlowManager, ScreenFlashRoutine, kPrivateMethod),
    PRAVIK_METHOD(GameFlowManager, ResetForExit, kStaticMethod),
    PRAVIK_METHOD(GameFlowManager, SwapFrameCounters, kStaticMethod),
    PRAVIK_METHOD(GameFlowManager, StageCleared, kPrivateMethod),
    PRAVIK_METHOD(GameFlowManager, SettleRewards, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, CallWaveEarly, kPrivateMethod),
    PRAVIK_METHOD(GameFlowManager, get_SpellCooldown, kAccessorMethod),
    PRAVIK_METHOD(GameFlowManager, CreateSpellCooldown, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, CastSpellAt, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, CastSpellOnTile, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, ShakeCamera, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, CreatePits, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, TriggerPit, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, GetPit, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, StrikeAt, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, PreviewWaveRoutes, kPrivateMethod),
    PRAVIK_METHOD(GameFlowManager, PreviewUnitRoutes, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, MarkRoutes, kPrivateMethod),
    PRAVIK_METHOD(GameFlowManager, DebugUnitTypeUp, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, DebugUnitTypeDown, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, DebugIntervalUp, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, DebugIntervalDown, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, DebugToggleSpawner, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, DebugToggleHealthBars, kPublicMethod),
    PRAVIK_METHOD(GameFlowManager, DebugSpawnLoop, kPrivateMethod),
    PRAVIK_METHOD(GameFlowManager, RefreshStartValues, kPublicMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(GameFlowManager, {.image = kGameImage,
                                      .name = "GameFlowManager",
                                      .fields = kFlowFields,
                                      .methods = kFlowMethods});

} // namespace game
