#pragma once
// GameFlowManager runs one stage from the moment its scene starts to the
// result window: it builds the board, sets up the waves, keeps the stage's
// lives, gold, experience and free barricades, takes the player's build
// requests, counts kills into combos, decides when the stage is won or lost,
// settles the rewards into the saved progress and hands the result to the
// HUD. The game speed and the pause are its own operations too
// (GameFlowSpeed.cpp), and so are the stage end and its rewards
// (GameFlowRewards.cpp).
//
// Units, traps and the board reach it through Instance and know a few of
// its accessors under their own names (get_FreeBarricadeCount,
// get_DifficultyScale, get_HealthBarsShown, get_BattleStarted, ReportKill).
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Vector2.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class AudioSource;
class Camera;
class Behaviour;
class GameObject;
} // namespace TavroEngine

namespace game
{

class BoardOverlay;
class FieldCamera;
class FieldManager;
class Route;
class SacrificialPit;
class Tile;
class HudController;
class SpellState;
class StageInfo;
class WaveInfo;
class Trap;
class WaveController;
class px2dBaseSprite;
class px2dUIProgressBar;

class GameFlowManager : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(GameFlowManager, TavroEngine::PravikBehaviour)
public:
    static constexpr int32_t kNoTrap = 24;
    static constexpr int32_t kBarricade = 2;
    static constexpr int32_t kBossType = 25;
    static constexpr int32_t kUncountedType = 24;
    // Removal kinds of OnUnitRemoved: 2 left at an exit, 1 fell into a pit,
    // 5 died without a reward text; every other value is a kill.
    static constexpr int32_t kRemovedAtExit = 2, kRemovedInPit = 1, kRemovedSilently = 5;
    static constexpr float kComboWindow = 2.0f;
    static constexpr int32_t kComboBonusFrom = 10;
    static constexpr int32_t kMostComboBonus = 10000;
    static constexpr int32_t kEarlyCallGold = 50;
    static constexpr float kClearWaitSeconds = 3.0f;
    // The clear test after the last wave: no trap fired, or no unit moved,
    // for this long.
    static constexpr float kTrapQuietSeconds = 40.0f;
    static constexpr float kUnitQuietSeconds = 20.0f;
    static constexpr float kSlowMotionScale = 0.2f;
    // The camera's margin below the board (room for the build bar), and
    // the shake of a unit reaching an exit.
    static constexpr float kCameraBottomMargin = 0.12f;
    static constexpr float kExitShake = 0.1f;
    static constexpr const char* kStageSelectScene = "StageSelect";
    static constexpr const char* kStageMusic = "stage";
    // The stages that start the tutorial, by selector: 0 the battle tutorial
    // (step 2), 1 and 2 step 18, 3 step 19, 4 step 20.
    static constexpr const char* kTutorialStages[] = {"crypt-1", "crypt-2", "crypt-3", "crypt-4", "crypt-5"};
    // The HUD's child the battle tutorial's overlays go under.
    static constexpr const char* kTutorialLayerName = "TutorialLayer";
    // The tutorial stage that introduces the spells.
    static constexpr int32_t kSpellTutorialSelector = 3;
    static constexpr int32_t kNoSpell = 8;
    static constexpr const char* kBattleMusic = "battle";
    static constexpr const char* kVictoryMusic = "victory";
    static constexpr const char* kStartSound = "battle_start";
    static constexpr const char* kCallSound = "wave_call";
    static constexpr const char* kCallLoopSound = "wave_call_loop";
    static constexpr const char* kCallEndSound = "wave_call_end";
    // The sparks an early call throws from the next-wave button.
    static constexpr int32_t kCallSparks = 16;
    static constexpr int32_t kCallSparkSprite = 200;
    static constexpr float kCallSparkSize = 0.6f;
    static constexpr const char* kVictorySound = "victory";
    static constexpr const char* kPauseSound = "pause";
    static constexpr const char* kResumeSound = "resume";
    static constexpr const char* kButtonSound = "button_show";
    static constexpr const char* kStageClearedRoutine = "StageCleared";
    static constexpr const char* kCallWaveEarlyRoutine = "CallWaveEarly";
    static constexpr const char* kBattleStartKey = "$hud.battle_start";
    static constexpr const char* kPriceTextFormat = "-{0}";
    static constexpr const char* kKillTextFormat = "+{0}G +{1}EXP{2}{3}";
    static constexpr const char* kExpMultiplierMark = " x";

    void Ctor();

    // Engine messages.
    void Start();
    void Update();
    void OnApplicationFocus(bool hasFocus);

    // Accessors.
    int32_t get_Lives() { return lives; }
    bool IsOutOfLives() { return lives <= 0; }
    int32_t get_Gold() { return gold; }
    int32_t get_Exp() { return exp; }
    int32_t get_FreeBarricades() { return freeBarricades; }
    float get_GameTime() { return gameTime; }
    bool get_StageEnded() { return stageEnded; }
    bool get_AwaitingFirstAction() { return awaitingFirstAction; }
    int32_t get_Combo() { return combo; }
    float get_IntervalScale() { return intervalScale; }
    float get_GoldFactor() { return goldFactor; }
    float get_EndlessDifficulty() { return difficultyScale; }
    int32_t get_AltBoard() { return altBoard; }
    int32_t get_LivingUnits() { return spawnedCount; }
    bool get_Paused() { return paused; }
    bool get_ShowHealthBars() { return showHealthBars; }
    bool get_BattleRunning() { return battleStarted; }
    int32_t get_TrapsBuilt() { return trapsBuilt; }
    int32_t get_EarlyCalls() { return earlyCalls; }
    float get_ChosenSpeed() { return chosenSpeed; }
    bool get_SlowMotion() { return slowMotion; }
    int32_t GetWaveIndex();
    void SetEndlessDifficulty(float value) { difficultyScale = value; }
    void SetLivingUnits(int32_t count) { spawnedCount = count; }
    void SetAchievementFlagB(bool on) { achievementFlagB = on; }
    void SetAchievementFlagC(bool on) { achievementFlagC = on; }

    // The board's and the units' names for the same state.
    int32_t get_FreeBarricadeCount() { return freeBarricades; }
    void set_FreeBarricadeCount(int32_t count) { freeBarricades = count; }
    float get_DifficultyScale() { return difficultyScale; }
    void set_Gold(int32_t value) { SetGold(value); }
    bool get_HealthBarsShown() { return showHealthBars; }
    bool get_BattleStarted() { return battleStarted; }
    // The living units: side-1 units that entered the stage (the spawner's
    // and the summons') less those removed.
    int32_t get_SpawnedCount() { return spawnedCount; }
    void set_SpawnedCount(int32_t count) { spawnedCount = count; }
    bool get_UnderAttack() { return underAttack; }
    void set_UnderAttack(bool value) { underAttack = value; }

    // Setters that refresh the HUD. Lives at 0 or less settle the stage as
    // lost (or, in a scored run, score it), unless the result is settled.
    void SetLives(int32_t value);
    void SetGold(int32_t value);
    // Where the run's gold came from or went. The entries are kept beside the
    // gold itself, and the stage's end writes them to the log as the run's
    // account, so that a replay can show they add up to what was shown.
    enum GoldEntry : int32_t
    {
        kGoldStart,
        kGoldKill,
        kGoldCombo,
        kGoldEarlyCall,
        kGoldPit,
        kGoldTraps, // bounties and fortunes paid by traps
        kGoldRefund,
        kGoldPrice,
        kGoldEntryCount,
    };
    void ChangeGold(int32_t amount, GoldEntry entry);
    int32_t GetGoldEntry(GoldEntry entry) const { return goldLedger[entry]; }
    // The run's end as one line of the log: its stage, result, lives,
    // stars, score, the gold by entry and the gold left.
    void LogRunAccount(bool cleared);
    // The stage's start as the log tells it: the stage, the lives, the gold
    // and the traps a retry would rebuild.
    void LogStageStart(StageInfo* stage);
    void SetExp(int32_t value);
    void SetFreeBarricades(int32_t count);
    void SetCombo(int32_t count);
    // False, adding nothing, once every wave is done.
    bool AddExp(int32_t amount);
    // The stage's starting lives and gold again, from the active modes and
    // the bonus levels (the upgrade window may have changed them).
    void RefreshStartValues() { InitResources(); }

    // The start / next-wave button: false when the battle runs and no wave
    // may be called now.
    bool StartBattle();
    // Pays and places; null, with nothing paid or taken, when the kind is
    // unknown, the gold is short or the board refuses the cell.
    Trap* BuildTrap(int32_t row, int32_t column, int32_t kind, int32_t direction);
    bool CanRebuildLayout();
    void RebuildLayout();
    void HideRebuildButton(bool hide);
    void ShowNextWaveButton(bool show);
    void ApplyDisplayFlagA(bool on);
    void ApplyDisplayFlagB(bool on);

    // A unit died or left the board (see the removal kinds above).
    void OnUnitRemoved(int32_t unitType, bool counted, int32_t kind, int32_t pitIndex, int32_t expMultiplier,
                       float x, float y);
    // The units' report: an invader (side 1) counts, its combo multiplies
    // the experience.
    virtual void ReportKill(int32_t kind, int32_t side, int32_t reason, int32_t pitIndex, int32_t combo,
                            TavroEngine::Vector2 position);

    // Game speed and pause (GameFlowSpeed.cpp). Modes: 0 stop, 1 normal,
    // 2 the chosen speed `value`, 3 slow motion on, 4 slow motion off,
    // 5 reset to 1; every request is ignored once the result is settled.
    void SetSpeedMode(int32_t mode, float value);
    // The same with the frame's real time step as the caller read it (NaN:
    // read where an ease needs it), answering the HUD whose speed toggle it
    // refreshed (null for none): a caller need not refresh that one again.
    HudController* SetSpeedModeStepped(int32_t mode, float value, float frameStep);
    // Slow motion eases the time scale on real time, a step each Update.
    void StartTimeEase(float target, float seconds);
    void StepTimeEase(float dt);
    // The same from a scale just read (`now`), answering the scale in force
    // after the step: a caller that reads it next need not ask again.
    float StartTimeEaseFrom(float now, float target, float seconds, float frameStep);
    float StepTimeEaseFrom(float dt, float now);
    void TogglePause();
    void SetPaused(bool hold);
    // A red flash of the screen overlay over the duration (none without an
    // overlay).
    virtual void FlashScreen(float duration);
    pravik::Routine ScreenFlashRoutine(float duration);
    static void ResetForExit();
    // The battle side's double-buffered crowd reports swap halves.
    static void SwapFrameCounters();
    // The sound's pitch at a time scale: 1 - 0.4 (1 - scale) up to 1.
    static float PitchForScale(float scale);

    // Stage end and rewards (GameFlowRewards.cpp).
    pravik::Routine StageCleared();
    void SettleRewards();

    pravik::Routine CallWaveEarly();
    // Passes the strength to the camera rig's shake.
    void ShakeCamera(float strength);

    // The equipped spell: its cooldown (null without a spell), a new one
    // for a spell, and the two ways of casting it. CastSpellAt places the
    // spell's object on a free cell (null when the board refuses);
    // CastSpellOnTile applies it to what stands on the tile. A cast
    // restarts the cooldown.
    SpellState* get_SpellCooldown() { return spellCooldown; }
    void CreateSpellCooldown(int32_t spell);
    Trap* CastSpellAt(int32_t row, int32_t column, int32_t spell);
    bool CastSpellOnTile(int32_t row, int32_t column, int32_t spell);

    // Sacrificial pits, route previews and the debug spawner
    // (GameFlowPits.cpp). A pit that is full fires its effect, refilling
    // first; a strike falls from the cell (11, 21) on the boss, or on the
    // pit without one.
    static constexpr int32_t kPitGold = 500;
    static constexpr int32_t kStrikeRow = 11, kStrikeColumn = 21;
    static constexpr const char* kHiddenStageKey = "hidden";
    static constexpr int32_t kHiddenStageAchievement = 30;
    static constexpr const char* kHiddenStageOpenKey = "$pit.hidden_stage";
    static constexpr const char* kPitGoldFormat = "+{0}G";
    static constexpr int32_t kDebugHighestType = 30;
    static constexpr const char* kDebugSpawnRoutine = "DebugSpawnLoop";
    static constexpr const char* kPreviewWaveRoutine = "PreviewWaveRoutes";
    void CreatePits();
    void TriggerPit(int32_t index);
    // The pit of the index, or null.
    SacrificialPit* GetPit(int32_t index);
    void StrikeAt(float x, float y);
    pravik::Routine PreviewWaveRoutes();
    void PreviewUnitRoutes(Tile* tile);
    pravik::Routine MarkRoutes(System::Collections::Generic::List<Route*>* ground,
                               System::Collections::Generic::List<Route*>* flying);
    void DebugUnitTypeUp();
    void DebugUnitTypeDown();
    void DebugIntervalUp();
    void DebugIntervalDown();
    void DebugToggleSpawner();
    void DebugToggleHealthBars();
    pravik::Routine DebugSpawnLoop();

    // Scene references.
    FieldManager* board;
    HudController* hud;
    FieldCamera* cameraRig;
    TavroEngine::Camera* hudCamera; // the tutorial's taps are cast through it
    // Stage key to tutorial selector, made at the first stage start.
    System::Collections::Generic::Dictionary<System::String*, int32_t>* tutorialStages;
    WaveController* waveController;
    TavroEngine::GameObject* nextWaveButton;
    px2dUIProgressBar* comboBar;
    TavroEngine::Behaviour* displayBehaviourA;
    TavroEngine::GameObject* displayObjectB;
    BoardOverlay* boardBackground;
    bool backgroundShown;
    px2dBaseSprite* screenOverlay; // the full-screen sprite flashes tint; may be null

    int32_t lives;
    int32_t gold;
    int32_t goldLedger[kGoldEntryCount];
    int32_t trapsBuilt;
    int32_t spellsCast;
    int32_t freeBarricades;
    bool battleStarted;
    float gameTime; // seconds of scaled time since the scene started
    bool showHealthBars;
    int32_t exp; // shown as the score
    bool stageEnded;
    bool awaitingFirstAction;
    int32_t combo;
    float lastKillTime;
    int32_t stageKills; // the invaders the player has killed this stage
    bool barricadeBuilt;
    bool achievementFlagB;
    bool achievementFlagC;
    int32_t earlyCalls;
    float intervalScale;
    float goldFactor;
    float difficultyScale;
    int32_t altBoard; // 1 when built from the stage's external folder
    int32_t pendingTrapKind;
    bool paused;
    bool slowMotion;
    float chosenSpeed;
    bool timeEaseRunning;
    float timeEaseStart, timeEaseTarget, timeEaseSeconds, timeEaseElapsed;
    int32_t spawnedCount;  // the living units
    bool underAttack;      // a defended object was hit
    bool boardChanged;     // a prop broke and opened its cell
    WaveInfo* previewWave; // the wave whose routes are shown; null for none
    SpellState* spellCooldown;
    System::Collections::Generic::List<SacrificialPit*>* pits; // in the layout's order
    TavroEngine::GameObject* pitStriker;                       // the beam a strike clones and fires
    bool debugSpawnOn;
    float debugSpawnInterval;
    int32_t debugUnitType;

    static GameFlowManager* Instance;

private:
    void InitResources();
    // The tutorial step a tutorial stage starts.
    void StartStageTutorial(StageInfo* stage);
    // The tile set's two-layer backdrop over the board, when it has one.
    void ShowBoardBackground(FieldManager* field);
    // The saved spell, unless it is locked; the spell tutorial's stage
    // equips the first spell until it is won.
    void EquipStartingSpell(StageInfo* stage);
    HudController* Hud();
    FieldManager* Board();
    WaveController* Waves();
    void EndCombo();
    void UpgradeRebuiltTrap(Trap* trap, int32_t kind, int32_t tier);
    void OnFirstAction();
    // Endless play, or the fixed-level mode: a run that ends scored.
    static bool IsScoredRun();
    static bool IsRuneOn(int32_t rune);
};

} // namespace game
