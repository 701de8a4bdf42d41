#pragma once
// StageSelectScreen: the stage map between stages. It draws a button for
// every stage the player may enter and a path from each to the stage that
// opened it, reveals newly opened stages one at a time (bringing each into
// view), runs the experience gained in the last stage into the level bar,
// and picks stages, handing the pick to the stage panel or, for the first
// stage during the tutorial, straight to its scene. It also carries the
// map's menu buttons, the back key and the level tooltip.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Routine.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace TavroEngine
{
class GameObject;
class Transform;
} // namespace TavroEngine

namespace game
{

class ExpBar;
class GemCounter;
class MapPanZoom;
class StageButton;
class StageInfo;
class StageMapPanel;
class StageWindow;
class TooltipWindow;
class UIPanel;
class px2dBaseSprite;
class px2dTextMesh;
class px2dTiledSprite;

class StageSelectScreen : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(StageSelectScreen, TavroEngine::PravikBehaviour)
public:
    template <typename T> using List = System::Collections::Generic::List<T>;
    using StageIndex = System::Collections::Generic::Dictionary<System::String*, StageInfo*>;

    static constexpr const char* kFirstStageId = "crypt-1";
    static constexpr const char* kFirstStageScene = "Stage";
    static constexpr const char* kMapScene = "StageSelect";
    static constexpr const char* kSceneButtonScene = "TrapLoadout";
    static constexpr const char* kStartSprite = "map_start";
    static constexpr const char* kLevelUpSound = "level_up";
    static constexpr const char* kClickSound = "click";
    static constexpr const char* kSecondClickSound = "click_soft";
    static constexpr const char* kNoticeSound = "notice";
    static constexpr const char* kLevelCaptionKey = "$map.level";
    static constexpr const char* kLevelBonusKey = "$map.levelBonus";
    static constexpr const char* kLevelBonusSuffix = "%";
    static constexpr const char* kTotalExpKey = "$map.totalExp";
    static constexpr const char* kNumberFormat = "N0";
    static constexpr const char* kQuitQuestionKey = "$map.quit";
    static constexpr const char* kWebQuestionKey = "$map.webLink";
    static constexpr const char* kWebQuestionTwoKey = "$map.webLinkTwo";
    static constexpr const char* kWebPageOne = "https://example.org/tavro/guide";
    static constexpr const char* kWebPageTwo = "https://example.org/tavro/news";
    static constexpr const char* kCaptionKeyPattern = "$map.caption{0}";
    static constexpr const char* kShowExpGainRoutine = "ShowExpGain";
    static constexpr const char* kRevealRoutine = "RevealNewStages";
    static constexpr const char* kPulseRoutine = "Pulse";
    static constexpr const char* kMilestoneOneKey = "map.notice.first";
    static constexpr const char* kMilestoneTwoKey = "map.notice.second";
    static constexpr const char* kMilestoneOneStage = "crypt-3";
    static constexpr const char* kMilestoneTwoStage = "crypt-6";
    static constexpr const char* kMilestoneOneTextKey = "$map.noticeFirst";
    static constexpr const char* kMilestoneTwoTextKey = "$map.noticeSecond";
    static constexpr const char* kCloudNoSaveKey = "$map.cloudNone";
    static constexpr const char* kCloudOverwriteKey = "$map.cloudOverwrite";
    static constexpr const char* kRestoreQuestionKey = "$map.restoreQuestion";
    static constexpr const char* kRestoreNoneKey = "$map.restoreNone";
    static constexpr const char* kUnbuiltStageKey = "$map.stageUnbuilt";
    static constexpr const char* kUnbuiltStageShownText = "The stage map shows why the stage was left: ";
    static constexpr float kCloudDialogWidth = 400.0f;
    static constexpr float kCloudDialogHeight = 160.0f;
    static constexpr float kUnbuiltDialogWidth = 440.0f;
    static constexpr float kUnbuiltDialogHeight = 200.0f;
    static constexpr int32_t kBackKey = 27;
    static constexpr float kPathDrop = 0.08f;
    static constexpr float kRevealZoom = 1.5f;

    void Ctor();

    void Start();
    void Update();
    void LateUpdate();

    void SelectStage(StageInfo* stage);
    static void RequestRevealAll() { revealAll = true; }
    // The progress import's name for the same flag: the next start shows the
    // level at once instead of animating the gain.
    static void SkipExpAnimation() { RequestRevealAll(); }
    void SetRevealAll() { revealAll = true; }
    void SetLabelsShown(bool shown);
    int32_t GetTooltipAnswer(System::String* text, int32_t ticket);

    // Whether the map shows the stage when it is built (the locks, the
    // results, the tutorial step and the revealed mark).
    bool IsShownAtStart(StageInfo* stage, StageIndex* index);
    // Whether the stage has newly become open: shown by the reveal.
    bool IsNewlyOpen(StageInfo* stage, StageIndex* index);
    // The path segment from the stage to its prerequisite, or null.
    px2dTiledSprite* DrawPath(StageInfo* stage, StageInfo* prerequisite);
    StageButton* MakeButton(StageInfo* stage);
    StageButton* FindButton(System::String* stageId);

    pravik::Routine ShowExpGain();
    pravik::Routine RevealNewStages();
    pravik::Routine RevealStage(StageInfo* stage, StageInfo* prerequisite);
    pravik::Routine RevealPath(StageInfo* stage, StageInfo* prerequisite);
    pravik::Routine RevealButton(StageInfo* stage);
    pravik::Routine AnimateBarFill(float target);
    pravik::Routine Pulse(TavroEngine::Transform* target);
    pravik::Routine FollowStageButton(TavroEngine::GameObject* follower, System::String* stageId, float dx,
                                      float dy);
    void OnLevelUpClosed();

    void ShowTutorialPointer();
    void HideTutorialPointer();
    void ShowLevelTip();
    void HideLevelTip();
    void ShowFirstNotices();
    void ShowUnbuiltStage();
    void ShowQuitConfirm();
    void ShowLevelTooltip();
    void HideLevelTooltip();

    // Button handlers, wired by name in the scene.
    void OnMenuButton1();
    void OnMenuButton2();
    void OnMenuButton3();
    void OnMenuButton4();
    void OnMenuButton5();
    void OnMenuButton6();
    void OnMenuButton7();
    void OnPlainClick();
    void OnTutorialButton();
    void OnSceneButton();
    void OnLeaderboardButton();
    // The cloud: the import window when a cloud slot holds a copy, an upload
    // of this device's progress to the manual slot (asked first when that
    // slot holds one), and a restore of the device's own backup.
    void OnCloudButton();
    void OnSaveToCloudButton();
    void OnRestoreButton();
    void UploadToManualSlot();
    void RestoreBackup();
    void OnWebLink1();
    void OnWebLink2();
    void OnCaptionButton(int32_t index);
    void OnLevelBarPress() { ShowLevelTooltip(); }
    void OnLevelBarRelease() { HideLevelTooltip(); }
    static void QuitGame();
    void OnQuitCancelled();
    void OnMilestoneOne();
    void OnMilestoneTwo();

    TavroEngine::GameObject* stageButtonPrefab;
    TavroEngine::GameObject* pathPrefab;
    TavroEngine::Transform* pathParent;
    TavroEngine::Transform* buttonParent;
    List<StageButton*>* stageButtons;
    StageWindow* stagePanel;
    px2dTextMesh* levelText;
    UIPanel* sidePanel;
    ExpBar* levelBar;
    px2dTextMesh* infoText;
    TavroEngine::GameObject* expPanel;
    StageInfo* selectedStage;
    TooltipWindow* tooltip;
    UIPanel* menuPanel1;
    StageMapPanel* extraPanel;
    TavroEngine::GameObject* hiddenObject1;
    UIPanel* menuPanel2;
    UIPanel* menuPanel3;
    UIPanel* menuPanel4;
    GemCounter* gemCounter;
    UIPanel* menuPanel5;
    UIPanel* menuPanel6;
    UIPanel* cloudPanel;
    TavroEngine::GameObject* hiddenObject2;
    TavroEngine::GameObject* hiddenObject3;
    MapPanZoom* mapPanZoom;
    TavroEngine::GameObject* currentStageMarker;
    StageInfo* focusStage;
    TavroEngine::GameObject* levelTip;
    TavroEngine::GameObject* tutorialPointer;
    List<px2dBaseSprite*>* startSprites;
    bool revealingButton;
    bool revealingPath;
    pravik::Object* quitPopup;
    int32_t tooltipAnswer;
    int32_t levelTooltipTicket;
    pravik::Array<bool>* captionShown;
    bool labelsShown;
    bool waitingForLevelUp;

    static bool revealAll;
    static void ResetForNewRun() { revealAll = false; }
    // A stage whose board could not be built comes back here, and the map's
    // start shows why (its fault as logged) in a notice.
    static void NoteUnbuiltStage(System::String* fault) { unbuiltStageFault = fault; }
    static System::String* unbuiltStageFault; // null when none waits

private:
    StageIndex* BuildIndex();
    // The bar at a level: its fill and the level's experience step.
    void ShowBarLevel(int32_t level, float fill);
    // The bar's count: the experience gained within the level.
    void ShowBarCount(int32_t total, int32_t level);
    void FocusOn(StageInfo* stage);
    void ShowPanel(UIPanel* panel);
};

} // namespace game
