#pragma once
// HudController: what is drawn over the board while a stage is played, and
// the actions taps start there. The flow manager pushes every counter into
// it (gold, lives, experience, combo, free barricades); per frame it rolls
// the gold counter toward its new value, re-colours prices after a gold
// change and scrolls the wave bar. The touch input asks it first about every
// tap (HandleTap): while a trap kind is being placed it answers whether the
// kind may stand on the tile. It upgrades, sells and re-aims placed traps
// (OnTrapAction), casts the equipped spell (CastSpell), shows short coloured
// messages on three lines (0 waves and speed, 1 refusals, 2 rewards), and
// owns the speed, pause and menu controls and the back key.
//
// The help window and the placement preview are held as their game
// objects: each is shown while its object is active.
//
// The recording HUDs of the flow's tests derive from it and override the
// counters and lines.
#include <cstdint>

#include "managed/engine/core/PravikBehaviour.h"
#include "managed/engine/math/Color.h"
#include "managed/engine/math/Vector2.h"
#include "managed/engine/math/Vector3.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class GameObject;
class Transform;
} // namespace TavroEngine

namespace game
{

class AreaHighlight;
class BuildCard;
class BuildMenu;
class DerivedTrapBar;
class GameOverWindow;
class PauseMenu;
class PlacementMarker;
class TooltipWindow;
class UIPanel;
class FieldCamera;
class GameFlowManager;
class HudMessageLabel;
class SelectionInfoWindow;
class SpellInfo;
class Tile;
class Trap;
class TrapInfo;
class TrapPanel;
class TrapTierInfo;
class UnlockNotice;
class WaveInfo;
class WaveList;
class WaveRow;
class px2dTextMesh;
class px2dUIToggleButton;

class HudController : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(HudController, TavroEngine::PravikBehaviour)
public:
    static constexpr int32_t kMessageLines = 3; // 0 waves and speed, 1 refusals, 2 rewards
    static constexpr int32_t kNoTrap = 24;
    static constexpr int32_t kNoSpell = 8;
    static constexpr int32_t kBarricade = 2;
    static constexpr int32_t kTapTrapKind = 12; // the kind a tap sets off
    static constexpr int32_t kBarSlots = 9;
    static constexpr float kGoldRollSeconds = 0.25f;
    static constexpr float kMenuHoldSeconds = 0.5f;
    static constexpr float kFastSpeed = 2.0f;
    static constexpr float kFastPitch = 1.5f;
    static constexpr int32_t kBackKey = 27;
    static constexpr int32_t kScoreSuffixFrom = 999999;
    static constexpr float kBarricadeClearance = 0.192f; // 0.8 cell widths
    static constexpr int32_t kUnitLayerMask = 1 << 23;
    static constexpr float kHighlightTapRadius = 0.03f;
    static constexpr float kSelectRadius = 0.1f; // how near a tap must be to what it selects
    static constexpr int32_t kTierAchievement = 16;
    // Texts, sounds and formats.
    static constexpr const char* kThousandsSuffix = "K";
    static constexpr const char* kNoGoldKey = "$hud.not_enough_gold";
    static constexpr const char* kUpgradeLockedKey = "$hud.upgrade_locked";
    static constexpr const char* kSpellNotReadyKey = "$hud.spell_not_ready";
    static constexpr const char* kFastSpeedKey = "$hud.speed_fast";
    static constexpr const char* kNormalSpeedKey = "$hud.speed_normal";
    static constexpr const char* kUpgradeFormat = "-{0}";
    static constexpr const char* kSellFormat = "+{0}";
    static constexpr const char* kSpeedSound = "speed";
    static constexpr const char* kStartSound = "start";
    static constexpr const char* kGoSound = "go";
    static constexpr const char* kClickSound = "button_click";
    static constexpr const char* kUpgradeSound = "upgrade";
    static constexpr const char* kCoinSound = "coin";
    static constexpr const char* kTapSound = "tap";
    static constexpr const char* kFlashRoutine = "StartFlash";
    static constexpr const char* kMapScene = "StageSelect";
    static constexpr const char* kStageScene = "Stage";
    static constexpr const char* kPauseLeaveScene = "StageSelect";
    static constexpr const char* kFixedModeScene = "StageSelect";
    static constexpr const char* kMusicVolumeKey = "options.music_volume";
    static constexpr const char* kConfirmLeaveKey = "$hud.confirm_leave";
    static constexpr const char* kLeaveLabelKey = "$hud.leave";
    static constexpr const char* kStayLabelKey = "$hud.stay";
    static constexpr const char* kPopupRootName = "PopupRoot";
    static constexpr const char* kEntranceTitleKey = "$hud.entrance";
    static constexpr const char* kExitTitleKey = "$hud.exit";
    static constexpr const char* kPitTitleKey = "$hud.pit";
    static constexpr const char* kPitHiddenTextKey = "$hud.pit_hidden";
    static constexpr const char* kPitGoldTextKey = "$hud.pit_gold";
    static constexpr const char* kPitStrikeTextKey = "$hud.pit_strike";
    static constexpr const char* kCardNameFormat = "Card_{0}";
    static constexpr const char* kFillerNameFormat = "Empty_{0}";
    static constexpr const char* kAssignSound = "card_assign";
    // The stage that never opens the load-out panel at its start (the
    // tutorial's first battle).
    static constexpr const char* kNoLoadoutStage = "crypt-1";
    static constexpr float kCardStep = 0.28f;
    static constexpr float kFirstCardX = -1.12f;
    // The tutorial's step that ends once the bar's first two cards hold kinds.
    static constexpr int32_t kTwoSlotsStep = 9;

    void Ctor();

    // Engine messages: the set-up before the first frame, the frame, and
    // the back key (its own late message).
    void Start();
    void Update();
    void LateUpdate() { HandleBackKey(); }

    TrapPanel* get_TrapPanel() { return trapPanel; }

    // Counters.
    virtual void SetLivesText(int32_t lives);
    virtual void SetGold(int32_t gold);
    // Above 999,999 the thousands with the suffix.
    virtual void SetScoreText(int32_t score);
    virtual void SetFreeBarricades(int32_t count);
    virtual void SetKillText(int32_t kills);
    virtual void ShowFreeBarricadeCard(bool shown);
    // Nothing while the overlays are hidden; a line outside 0..2 raises the
    // index error.
    void ShowElement(System::String* text, int32_t index, TavroEngine::Color colour);
    // The score's text: the value, or value / 1000 and the suffix above
    // 999,999.
    static System::String* FormatScore(int32_t score);

    // The result windows: a clear or a defeat, and a scored end.
    virtual void ShowResult(bool win, int32_t stars, int32_t exp, int32_t best, bool firstClear);
    virtual void ShowScoreResult(int32_t score, int32_t best);
    // Leaving the stage: for the map, or (second) by the pause menu's way;
    // a fixed-level mode leaves through the fader.
    static void LeaveStage(bool second);
    void OnResultLeave();
    void OnPauseLeave();
    void OnPauseRetry();
    void ConfirmLeave();

    // Speed, pause, menu, back key.
    virtual void RefreshSpeedToggle();
    virtual void ToggleMenuDrawer();
    virtual void SetMenuDrawerVisible(bool visible);
    bool get_PausedByButton() { return pausedByButton; }
    bool GetPausedByButton() { return pausedByButton; }
    virtual void SetPausedByButton(bool paused) { pausedByButton = paused; }
    bool GetPlaceOnRelease() { return placeOnRelease; }
    Tile* GetPendingTile() { return pendingTile; }
    void StartBattle();
    void OnSpeedButton();
    void TogglePause();
    void OnMenuButtonDown();
    void OnMenuButtonUp();
    void OpenPauseMenuFromHold();
    void OpenOptions();
    void HandleBackKey();
    // The back key's choice, for a press read elsewhere.
    void OnBackKey();
    // Whether the pause menu is open.
    bool IsPauseMenuOpen();

    // The build bar: its cards in bar order, made at the start from the
    // load-out; the editing while the load-out panel is open.
    System::Collections::Generic::List<BuildCard*>* GetCardList() { return trapCards; }
    void BuildBar();
    void ClearBuildBar();
    bool IsInBuildBar(int32_t kind);
    void ToggleBuildBarTrap(int32_t kind);
    void RemoveFromBuildBar(int32_t kind);
    void SetSpellCard(int32_t spell);
    void SaveLoadout();
    bool IsLoadoutShown();
    // The kind of a saved load-out entry as the bar shows it: 24 outside
    // 0-24, and 24 for a locked kind unless it unlocks in this stage.
    static int32_t BarKind(int32_t saved);

    // The build bar is open (barricades show their health meanwhile).
    bool IsBuildBarOpen();

    // Building and the battle's start.
    virtual void SelectTrapKind(int32_t kind);
    virtual void HideUnlockNotice();
    virtual void ShowStartPrompt();
    virtual void HideRebuildButton();
    virtual void SetBattleStarted() { battleStarted = true; }
    virtual void OpenExtraPanel();
    // Closes the trap info panel and the build menu without restoring the
    // speed, then the tooltip: the clear sequence's first step.
    virtual void ClosePanelsForResult();
    // Opens the load-out panel animated after the delay (the unlock
    // notice's tap).
    virtual void OpenLoadout(float delay);

    // Tooltips: each showing returns its ticket (-1: none shown). The
    // tooltip window comes with the menus; until then nothing is shown.
    virtual int32_t ShowTrapTooltip(int32_t kind, TavroEngine::Vector3 at);
    virtual int32_t ShowSpellTooltip(int32_t spell, TavroEngine::Vector3 at);
    virtual int32_t ShowTextTooltip(System::String* title, System::String* text, int32_t autoWidth,
                                    TavroEngine::Vector3 at);
    // A wave icon's tooltip (the passed flag is the icon's; the window shows
    // the wave alike), beside the tooltip anchor.
    virtual int32_t ShowWaveTooltip(WaveInfo* wave, int32_t number, bool passed);
    // A tier's tooltip in the secondary window.
    virtual int32_t ShowTierTooltip(TrapTierInfo* tier, int32_t tierKey, int32_t kind,
                                    TavroEngine::Vector3 at);
    bool HideTooltipTicket(int32_t ticket);
    // Ends the wave-route preview and hides the tooltip; whether it was shown.
    virtual bool HideTooltip();
    // The ticket of the tooltip's current showing, -1 when hidden.
    virtual int32_t GetTooltipTicket();
    virtual void HideSelectionInfo();

    // The wave bar (HudWaveBar.cpp): an icon per loaded or generated wave,
    // one more endless wave, and the between-waves state (the icon of the
    // wave that starts leaves the bar).
    virtual void SetWaves(WaveList* waves);
    virtual void SetEndlessWaves(WaveList* waves);
    virtual void AddWave(WaveInfo* wave);
    virtual void SetBetweenWaves(bool on);
    // The bar's place for the waves announced and the running wave's time.
    void ScrollWaveBar();
    // The seconds an icon stands for: the wave's spawning time at the
    // stage's interval scale and the pause after it (at least 15 s).
    static float WaveLength(WaveInfo* wave, float intervalScale);
    // A tapped entrance or exit: the icons of the waves using it pulse.
    void OnEntranceTapped(Tile* tile);
    void OnExitTapped(Tile* tile);
    // The camera rig's pan toward a board point (a spawn warning's route).
    // Moves the stage's camera to the point (a spawn warning's entrance).
    virtual void PanCameraTo(TavroEngine::Vector2 point);

    // Build and trap actions.
    bool IsPlacing();
    bool IsAimingSpell();
    bool IsPositioning();
    // The HUD's first look at a tap on the tile (may be null) at the board
    // point; true ends the touch input's handling.
    bool HandleTap(Tile* tile, float x, float y);
    // Whether the kind may stand on the tile: a buildable tile; a wall kind
    // on a wall (a facing wall kind not closed on all four sides), a floor
    // kind on open floor; the barricade where the route stays open and no
    // unit stands within 0.192.
    bool CanPlaceOn(TrapInfo* info, int32_t kind, Tile* tile);
    bool CancelSelection();
    void OnOccupiedTileTap(Tile* tile);
    // A tap at the board point on a unit, a defended structure or a rolling
    // hazard selects it in the info panel; whether one was there.
    bool SelectBoardObjectAt(float x, float y);
    // Action >= 0 with a tier: upgrade to that tier; -2: a new target point;
    // -1, or no tier: sell.
    virtual void OnTrapAction(int32_t action, TrapTierInfo* tier);
    // A build card's press: its kind on its tile (OnBuildCardChosen).
    virtual void BuildTrapOnTile(int32_t kind, Tile* tile) { OnBuildCardChosen(kind, tile); }
    bool BeginRetarget(Tile* tile);
    void CastSpell(Tile* tile);
    // Drag placement with the preview: pressed while placing, a release
    // places the kind on the pending tile (the direction choice opens for a
    // facing kind without a chosen side).
    void OnPreviewPressed();
    void OnPreviewReleased();
    // The preview follows the finger: the tile under it becomes the pending
    // tile, the preview stands there tinted by whether the kind may.
    void MovePreview(Tile* tile);
    bool IsPreviewShown();
    // A bar card's press: a drag off it onto the board takes its kind
    // (StartCardDrag) as if the preview were pressed.
    void BeginCardDrag(int32_t kind);
    bool HasCardDrag() { return dragCardKind != kNoTrap; }
    void StartCardDrag();
    void CancelCardDrag() { dragCardKind = kNoTrap; }
    // The upgrade level a tier needs: 5 per tier, the top tiers as tier 3.
    static int32_t RequiredUpgradeLevel(int32_t tier);
    // The board's facing for a preview direction: 0 -> 1, 1 -> 3, 2 -> 0,
    // 3 -> 2; others unchanged.
    static int32_t MapPreviewDirection(int32_t direction);

    // The count of the waves still to come, when it changed.
    void ShowWavesLeft(GameFlowManager* flow);

    // The screen fit against the design screen (even steps of 0.01).
    void FitToScreen();
    // The fit's horizontal and vertical shifts in 0.01 units for a screen.
    static std::pair<int32_t, int32_t> FitOffsets(int32_t width, int32_t height);

    pravik::Routine StartFlash();

    // Scene references.
    FieldCamera* cameraRig;
    bool battleStarted;
    TavroEngine::Component* viewCenter;
    TavroEngine::GameObject* trapCardPrefab;
    TavroEngine::GameObject* spellCardPrefab;
    TavroEngine::GameObject* emptySlotPrefab;
    TavroEngine::Component* cardRow;
    System::Collections::Generic::List<BuildCard*>* trapCards;
    System::Collections::Generic::List<BuildCard*>* spellCards;
    DerivedTrapBar* variantPicker;
    px2dUIToggleButton* speedToggle;
    TavroEngine::GameObject* flashObject;
    px2dTextMesh* goldText;
    int32_t gold;
    float goldRollTime;
    int32_t goldFrom;
    bool goldDirty;
    TavroEngine::GameObject* rebuildLayoutButton;
    TavroEngine::Component* spellCardRow;
    SelectionInfoWindow* infoPanel;
    TavroEngine::Transform* layoutRoot;
    px2dTextMesh* scoreText;
    px2dTextMesh* livesText;
    px2dTextMesh* killText;
    px2dTextMesh* wavesText; // the waves still to come; may be null
    TavroEngine::GameObject* waveIconPrefab;
    TavroEngine::Transform* tooltipAnchor;
    TavroEngine::Transform* waveBar;
    System::Collections::Generic::List<WaveRow*>* waveIcons;
    int32_t iconsCalledEarly; // the early calls whose icons have burst
    pravik::Array<HudMessageLabel*>* messageLabels;
    UIPanel* loadOutPanel; // the LoadoutPanel
    UnlockNotice* unlockNotice;
    PauseMenu* pauseMenu;
    GameOverWindow* gameOverWindow;
    TooltipWindow* tooltip;
    TooltipWindow* secondaryTooltip;
    TavroEngine::GameObject* menuDrawer;
    UIPanel* optionsPanel;
    TavroEngine::GameObject* startPrompt;
    TavroEngine::GameObject* helpWindow;
    PlacementMarker* placementPreview; // the ghost of the kind being placed
    int32_t dragCardKind;              // a pressed bar card's kind a drag may take; 24 none
    Tile* previewTile; // where the last build was placed: a reselected kind's preview stands there
    BuildMenu* buildMenu;
    AreaHighlight* positionCursor;
    TrapPanel* trapPanel; // the trap info panel
    BuildCard* freeBarricadeCard;
    px2dTextMesh* freeBarricadeText;
    TavroEngine::GameObject* extraPanel;
    int32_t selectedGate;
    int32_t selectedTrap;
    TrapInfo* selectedTrapInfo;
    int32_t selectedSpell;
    SpellInfo* selectedSpellInfo;
    bool firstWaveTutorialPending;
    float menuHoldTime;
    bool menuHeld;
    bool pausedByButton;
    bool placeOnRelease;
    Tile* pendingTile;
    Tile* buildMenuTile; // the tile the build menu is open around
    // What the counters were last told.
    int32_t shownLives;
    int32_t shownGold;
    int32_t shownScore;
    int32_t shownFreeBarricades;
    int32_t shownKills;
    int32_t shownWavesLeft;

    static HudController* Instance;

    // What ShowElement shows on a line.
    virtual void ShowLine(System::String* text, int32_t index, TavroEngine::Color colour);
    // The build bar's cards light up (a spell became ready).
    virtual void FlashBuildCards();
    // The HUD's health-bar toggle: the flow manager's switch of the units'
    // bars.
    virtual bool AreHealthBarsShown();

    // The build menu around a tile and the trap info panel.
    bool IsBuildMenuOpen();
    void OpenBuildMenu(Tile* tile, int32_t gold);
    Tile* get_BuildMenuTile() { return buildMenuTile; }
    // With the restore, the slow motion of the open menu ends.
    void CloseBuildMenu(bool restoreSpeed);
    bool IsTrapPanelShown();
    void HideTrapPanel();
    // A card of the build menu around the tile was pressed.
    void OnBuildCardChosen(int32_t kind, Tile* tile);

private:
    void MakeWaveIcons(WaveList* waves, bool endless);
    void AddWaveIcon(WaveInfo* wave, bool endless);
    void ToggleBuildBarKind(int32_t kind);
    void HidePreview();
    void ShowVariants(int32_t kind);
    TrapInfo* TakeableTrap(int32_t kind);
    bool IsVariantPickerShown();
    void HideVariantPicker();
    void ClearTrapSelection();
    void Refuse(const char* key);
    void UpgradeTrap(Trap* trap, int32_t tier, TrapTierInfo* info);
    void SellTrap(Trap* trap);
};

} // namespace game
