// The stage's flow in the booted game (one launch: the program holds a
// single test), on the production HUD of stage 1 on the 480 x 270 screen,
// driven by flow-stage.txt (beside this file) and the test's own steps:
// the wave bar's icons, their taps and tooltips and their scroll as the
// waves come; a drag from a bar card that places on release; the area
// highlight of a zoomed-out view; a tapped hazard and a tapped unit in the
// selection window; an early call with 10 s left; a clear with one life left;
// and an unknown prefab kind.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/InputSupport.h"
#include "game/audio/GameSound.h"
#include "game/board/FieldCamera.h"
#include "game/board/FieldManager.h"
#include "game/board/PrefabLibrary.h"
#include "game/board/RollingHazard.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/WaveList.h"
#include "game/flow/GameFlowManager.h"
#include "game/hud/AreaHighlight.h"
#include "game/hud/HudController.h"
#include "game/hud/RangeIndicator.h"
#include "game/hud/SelectionInfoWindow.h"
#include "game/hud/TouchInput.h"
#include "game/hud/WaveRow.h"
#include "game/player/AchievementTracker.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserProgress.h"
#include "game/player/UserUnlocks.h"
#include "game/spells/SpellState.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/traps/Trap.h"
#include "game/tutorial/TutorialController.h"
#include "game/units/Unit.h"
#include "game/waves/WaveController.h"
#include "game/windows/TooltipWindow.h"
#include "managed/engine/core/GameObject.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/rendering/Material.h"
#include "managed/engine/rendering/Renderer.h"
#include "managed/engine/rendering/Screen.h"
#include "managed/engine/rendering/Shader.h"
#include "platform-ios/ShellClock.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitScreen.h"
#include "runtime/scene/LoadSceneOperation.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/Material.h"
#include "tests/Classes/support/ShellLaunch.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
using game::TrapType;

// The frames of the replay's touches and of the test's steps between them.
constexpr uint64_t kLoadFrame = 3;
constexpr uint64_t kIconsFrame = 50;      // the bar is made, nothing tapped yet
constexpr uint64_t kSecondIconFrame = 65; // after the tap on the second wave's icon
constexpr uint64_t kFirstIconFrame = 75;  // after the tap on the first wave's icon
constexpr uint64_t kClosedFrame = 85;     // after the first's second tap
constexpr uint64_t kGoldFrame = 90;       // enough gold for the drag's spikes
constexpr uint64_t kDragEndFrame = 116;   // the finger lets go on this frame
constexpr uint64_t kKeptFrame = 125;      // the spikes kept for another build
constexpr uint64_t kResetFrame = 140;     // after the reset key
constexpr uint64_t kHighlightFrame = 150; // a mortar, to be aimed anew in a zoomed-out view
constexpr uint64_t kAimedBy = 290;        // once it is ready
constexpr uint64_t kHazardFrame = 300;    // a rolling hazard on the board
constexpr uint64_t kHazardTapFrame = 310; // is tapped
constexpr uint64_t kBattleFrame = 320;    // the start button
constexpr uint64_t kLastFrame = 2400;

// The test's steps that wait for the battle (0 not reached yet).
struct Milestones
{
    uint64_t aimed = 0;
    uint64_t unitTap = 0;
    uint64_t earlyCall = 0;
    uint64_t secondWave = 0;
    uint64_t unitsGone = 0;
    uint64_t cleared = 0;
};

struct FlowSeen
{
    // The wave bar.
    int32_t waves = -1, icons = -1;
    std::vector<float> iconY;
    bool iconsUnderBar = false;
    std::vector<std::string> labels;
    // The icon taps.
    bool secondTooltip = false, secondSelected = false;
    int32_t secondTicket = -1, firstTicket = -1;
    bool firstSelected = false, closedTooltip = true, closedSelection = true;
    std::string tooltipTitle;
    // The tooltip's lines and frame as drawn: world y of their tops and bottoms.
    int32_t bodyLines = 0;
    float frameTop = 0.0f, frameBottom = 0.0f, titleTop = 0.0f, titleBottom = 0.0f, bodyTop = 0.0f,
          bodyBottom = 0.0f;
    // The drag.
    bool trapBeforeRelease = true, previewFollowed = false;
    int32_t placedKind = -1;
    bool keptPlacing = false, keptAfterReset = true;
    // The highlight.
    int32_t mortarKind = -1;
    bool retargeted = false, highlightShown = false;
    float zoom = 0.0f, windowWidth = 0.0f, windowHeight = 0.0f, labelDrop = 0.0f;
    int32_t frameWidth = 0;
    // The selections.
    bool hazardSelected = false, unitSelected = false;
    std::string hazardTitle, unitTitle, unitHealth;
    // The scroll.
    std::vector<float> barY, expectedBarY;
    // The early call.
    float cooldownBefore = 0.0f, cooldownAfter = 0.0f;
    bool achievementBefore = true, achievementAfter = false, savedAfter = false;
    int32_t earlyCalls = -1, waveCount = -1;
    std::string loopingSound;
    bool loopStopped = false;
    bool selectionKept = false, calledIconGone = false;
    // The clear.
    bool lastLifeBefore = true, lastLifeAfter = false, lastLifeSaved = false;
    bool stageEnded = false;
    // The library.
    std::string unknownKind, unknownTrap;
};

std::string Text(game::px2dTextMesh* text)
{
    return text != nullptr ? System::String::ToUtf8(text->GetText()) : "";
}

game::TouchInput* Touch()
{
    TavroEngine::GameObject* object = TavroEngine::GameObject::Find(System::String::New("Touch Input"));
    return object != nullptr ? object->GetComponent<game::TouchInput>() : nullptr;
}

bool TooltipShown(game::HudController* hud)
{
    return hud->tooltip->get_gameObject()->get_activeSelf();
}

TavroEngine::Bounds DrawnBounds(TavroEngine::Component* part)
{
    auto* renderer = part->get_gameObject()->GetComponent<TavroEngine::Renderer>();
    return renderer != nullptr ? renderer->get_bounds() : TavroEngine::Bounds();
}

float MaterialFloat(TavroEngine::Material* material, const char* name)
{
    if (!TavroEngine::Object::op_Implicit(material))
        return -1.0f;
    auto* native = reinterpret_cast<::Material*>(material->GetCachedPtr().m_value);
    return native->GetFloat(TavroEngine::Shader::PropertyToID(System::String::New(name)));
}

// The screen point that the touch input turns into the board point: the
// HUD's camera sees 2.7 units of the screen's height around its middle, and
// the board's root moves with the view.
TavroEngine::Vector3 ScreenOf(game::TouchInput* touch, TavroEngine::Vector2 board)
{
    const TavroEngine::Vector3 root = touch->boardRoot->get_transform()->get_localPosition();
    const float width = float(TavroEngine::Screen::get_width());
    const float height = float(TavroEngine::Screen::get_height());
    const float perUnit = height / 2.7f;
    // The view's zoom scales the screen around its middle.
    const float zoom = touch->cameraRig->get_Zoom() > 0.0f ? touch->cameraRig->get_Zoom() : 1.0f;
    return TavroEngine::Vector3((board.x - root.x) * perUnit * zoom + width / 2.0f,
                                (board.y - root.y) * perUnit * zoom + height / 2.0f, 0.0f);
}

void LoadStageOne(LoadSceneOperation*& load)
{
    using namespace game;
    UserDataManager::set_CurrentStage(DataRepository::GetStageInfo(System::String::New("crypt-1")));
    load = RequestSceneLoad("Stage", -1, kLoadSceneSingle, true);
}
} // namespace

TEST(PlayerFlow, TheWaveBarDragPlacementSelectionsEarlyCallAndClearWorkInTheStage)
{
    TemporaryFolder folder;
    ASSERT_EQ(std::system(
                  (std::string(TAVRO_DATA_BUILDER_PATH) + " " + (folder / "Data") + " > /dev/null").c_str()),
              0);
    setenv("HOME", folder.Path().c_str(), 1);
    UIKitSetMainScreen(480, 270, UIKitMainScreen()->scale);
    UIKitInputScript script;
    std::string error;
    ASSERT_TRUE(LoadInputScript(std::string(TAVRO_TEST_INPUT_DIR) + "/flow-stage.txt", script, error))
        << error;
    InputScriptDriver driver(std::move(script));

    ManualShellClock clock;
    SetTimeManagerClock(&RunLoopClockTime());
    PrepareShellLaunch("player_flow_tests", folder);
    ReportCapture log;
    TavroAppController controller;
    LoadSceneOperation* load = nullptr;
    FlowSeen seen;
    Milestones at;
    game::RollingHazard* hazard = nullptr;
    controller.SetFrameStartObserver(
        [&](uint64_t frame)
        {
            using namespace game;
            if (frame == kLoadFrame)
            {
                // Stage 1 after its tutorial (its between-waves window seen
                // too), a load-out of the spikes and the crossbow, and the
                // spell that casts anywhere.
                DataRepository::get_Instance();
                UserDataManager* data = UserDataManager::get_Instance();
                data->progress->TutorialStep = 17;
                data->progress->MarkTutorialShown(int32_t(TutorialKind::BattleView));
                auto* loadout = pravik::New<UserUnlocks::Loadout>();
                for (TrapType kind : {TrapType::Spikes, TrapType::Crossbow})
                    loadout->Add(kind);
                data->unlocks->SetLoadout(loadout);
                data->unlocks->SelectedSpell = int32_t(SpellType::Quake);
                DataRepository::GetSpellInfo(SpellType::Quake)->unlockCondition = nullptr;
                LoadStageOne(load);
            }
            HudController* hud = HudController::Instance;
            GameFlowManager* flow = GameFlowManager::Instance;
            if (hud == nullptr || flow == nullptr || frame <= kLoadFrame)
            {
                driver.DeliverFrame(frame);
                return;
            }
            WaveController* waves = flow->waveController;
            TouchInput* touch = Touch();
            if (frame == kIconsFrame)
            {
                seen.waves = waves->GetWaveCount();
                seen.icons = hud->waveIcons->get_Count();
                seen.iconsUnderBar = true;
                for (WaveRow* icon : *hud->waveIcons)
                {
                    seen.iconY.push_back(icon->get_transform()->get_localPosition().y);
                    seen.iconsUnderBar =
                        seen.iconsUnderBar && icon->get_transform()->get_parent() == hud->waveBar;
                    seen.labels.push_back(Text(icon->label));
                }
            }
            if (frame == kSecondIconFrame)
            {
                seen.secondTooltip = TooltipShown(hud);
                seen.secondTicket = hud->GetTooltipTicket();
                seen.secondSelected = flow->previewWave == waves->get_Waves()->waves->get_Item(1);
                seen.tooltipTitle = Text(hud->tooltip->titleText);
                const std::string body = Text(hud->tooltip->bodyText);
                seen.bodyLines = int32_t(std::count(body.begin(), body.end(), '\n')) + 1;
                seen.frameTop = DrawnBounds(hud->tooltip->frame).get_max().y;
                seen.frameBottom = DrawnBounds(hud->tooltip->frame).get_min().y;
                seen.titleTop = DrawnBounds(hud->tooltip->titleText).get_max().y;
                seen.titleBottom = DrawnBounds(hud->tooltip->titleText).get_min().y;
                seen.bodyTop = DrawnBounds(hud->tooltip->bodyText).get_max().y;
                seen.bodyBottom = DrawnBounds(hud->tooltip->bodyText).get_min().y;
            }
            if (frame == kFirstIconFrame)
            {
                seen.firstTicket = hud->GetTooltipTicket();
                seen.firstSelected = flow->previewWave == waves->get_Waves()->waves->get_Item(0);
            }
            if (frame == kClosedFrame)
            {
                seen.closedTooltip = TooltipShown(hud);
                seen.closedSelection = flow->previewWave != nullptr;
            }
            if (frame == kGoldFrame)
                flow->SetGold(1000);
            if (frame == kDragEndFrame)
            {
                Tile* target = FieldManager::Instance->GetTile(3, 8);
                seen.trapBeforeRelease = target->trap != nullptr;
                const TavroEngine::Vector3 ghost = hud->placementPreview->get_transform()->get_position();
                seen.previewFollowed = hud->IsPreviewShown() && hud->GetPlaceOnRelease() &&
                                       hud->GetPendingTile() == target &&
                                       std::abs(ghost.x - target->get_X()) < 0.001f &&
                                       std::abs(ghost.y - target->get_Y()) < 0.001f;
            }
            if (frame == kKeptFrame)
            {
                if (Trap* placed = FieldManager::Instance->GetTile(3, 8)->trap)
                    seen.placedKind = int32_t(placed->kind);
                seen.keptPlacing = hud->IsPlacing();
            }
            if (frame == kResetFrame)
                seen.keptAfterReset = hud->IsPlacing() || hud->IsPreviewShown();
            if (frame == kHighlightFrame)
            {
                // A mortar, aimed anew while the view is zoomed out to 0.8.
                flow->BuildTrap(3, 10, int32_t(TrapType::Mortar), 0);
                touch->zoom = 0.8f;
            }
            // The mortar aimed anew as soon as it is ready (its first
            // reload), and its highlight read a few frames later.
            if (at.aimed == 0 && frame > kHighlightFrame && frame < kAimedBy)
            {
                Trap* mortar = FieldManager::Instance->GetTile(3, 10)->trap;
                seen.mortarKind = mortar != nullptr ? int32_t(mortar->kind) : -1;
                if (mortar != nullptr && mortar->get_IsReady() &&
                    hud->BeginRetarget(FieldManager::Instance->GetTile(3, 10)))
                {
                    seen.retargeted = true;
                    at.aimed = frame;
                }
            }
            if (at.aimed != 0 && frame == at.aimed + 5)
            {
                AreaHighlight* highlight = hud->positionCursor;
                seen.highlightShown = highlight->IsShown();
                if (seen.highlightShown)
                {
                    seen.zoom = flow->cameraRig->get_Zoom();
                    seen.windowWidth = MaterialFloat(highlight->windowMaterial, AreaHighlight::kWindowWidth);
                    seen.windowHeight =
                        MaterialFloat(highlight->windowMaterial, AreaHighlight::kWindowHeight);
                    seen.labelDrop = highlight->label->get_transform()->get_position().y -
                                     MaterialFloat(highlight->windowMaterial, AreaHighlight::kWindowY);
                    seen.frameWidth = int32_t(highlight->frameSprite->GetDimensions().x);
                    highlight->Hide();
                }
            }
            if (frame == kAimedBy)
                touch->zoom = 1.0f;
            if (frame == kHazardFrame)
            {
                // An explosive hazard on the floor at row 3, column 9.
                auto* made = pravik::As<TavroEngine::GameObject>(TavroEngine::Object::Instantiate(
                    PrefabLibrary::GetHazardPrefab(RollingHazard::kExplosive)));
                made->SetActive(true);
                hazard = made->GetComponent<RollingHazard>();
                // It creeps along the row: a whole cell takes 24 s.
                hazard->speed = 0.01f;
                auto* course = pravik::New<System::Collections::Generic::List<GameBehaviour*>>();
                course->Add(FieldManager::Instance->GetTile(3, 9));
                course->Add(FieldManager::Instance->GetTile(3, 10));
                hazard->Init(course, RollingHazard::kExplosive);
            }
            if (frame == kHazardTapFrame)
            {
                touch->OnTap(ScreenOf(touch, hazard->get_Position()));
                seen.hazardSelected = hud->infoPanel->selectedHazard == hazard;
                seen.hazardTitle = Text(hud->infoPanel->titleText);
                TavroEngine::Object::Destroy(hazard->get_gameObject());
            }
            if (frame == kBattleFrame)
                hud->StartBattle();
            // A unit on the board, tapped.
            if (at.unitTap == 0 && frame > kBattleFrame + 120)
                for (Unit* unit : *TavroEngine::Object::FindObjectsOfType<Unit>())
                    if (TavroEngine::Object::op_Implicit(unit) && !unit->get_IsDead() && unit->side == 1)
                    {
                        at.unitTap = frame;
                        touch->OnTap(ScreenOf(touch, unit->get_Position()));
                        seen.unitSelected = hud->infoPanel->selectedUnit == unit;
                        seen.unitTitle = Text(hud->infoPanel->titleText);
                        seen.unitHealth = Text(hud->infoPanel->statLine3);
                        break;
                    }
            // Between the waves, with 10 s left: the first wave's icon
            // tapped, the spell cooling down for 60 s, and the next wave
            // called.
            if (at.earlyCall == 0 && frame > kBattleFrame && waves->IsBetweenWaves())
            {
                at.earlyCall = frame;
                hud->waveIcons->get_Item(0)->OnClicked();
                SpellState* cooldown = flow->get_SpellCooldown();
                cooldown->cooldown = 60.0f;
                cooldown->remaining = 60.0f;
                waves->countdown = 10.0f;
                seen.cooldownBefore = cooldown->remaining;
                seen.achievementBefore = AchievementTracker::IsUnlocked(int32_t(AchievementId::EarlyWaves));
                flow->StartBattle();
                seen.cooldownAfter = cooldown->remaining;
                seen.achievementAfter = AchievementTracker::IsUnlocked(int32_t(AchievementId::EarlyWaves));
                AchievementRecord* saved =
                    UserDataManager::get_Progress()->GetAchievement(int32_t(AchievementId::EarlyWaves));
                seen.savedAfter = saved != nullptr && saved->isUnlocked;
                seen.earlyCalls = flow->get_EarlyCalls();
                seen.waveCount = waves->GetWaveCount();
                seen.loopingSound = GameSound::loopingSfx != nullptr ? GameSound::loopingSfx->ToUtf8() : "";
            }
            // The called wave has come (the first is never announced: it
            // starts with the battle): its icon burst, the first wave's
            // selection stays (the tooltip carries that icon's ticket).
            if (at.earlyCall != 0 && at.secondWave == 0 && waves->get_WavesAnnounced() == 1)
            {
                at.secondWave = frame;
                seen.calledIconGone = !hud->waveIcons->get_Item(1)->get_gameObject()->get_activeSelf();
                seen.selectionKept = flow->previewWave == waves->get_Waves()->waves->get_Item(0);
            }
            // The bar, as the HUD placed it last frame, against the place the
            // announced wave and the running wave's time give now: it moves
            // down as the wave runs.
            if (at.secondWave != 0 && (frame == at.secondWave + 2 || frame == at.secondWave + 8))
            {
                const int32_t k = waves->get_WavesAnnounced();
                const float length = hud->waveIcons->get_Item(k)->timeLength;
                seen.barY.push_back(hud->waveBar->get_localPosition().y);
                seen.expectedBarY.push_back(-WaveRow::kRowStep * float(k) -
                                            WaveRow::kRowStep / length * waves->GetWaveProgressTime());
            }
            if (at.secondWave != 0 && frame == at.secondWave + 10)
            {
                seen.loopStopped = GameSound::loopingSfx == nullptr;
                // The rest of the battle is over at once.
                waves->StopWaves();
            }
            // Every unit removed; a removed unit still walks until its object
            // goes (the removal waits a frame) and may escape or die on the
            // way, where the random routes put it, so the one life left is
            // set once they are all gone.
            if (at.secondWave != 0 && frame >= at.secondWave + 10 && at.unitsGone == 0)
            {
                bool remaining = false;
                for (Unit* unit : *TavroEngine::Object::FindObjectsOfType<Unit>())
                    if (TavroEngine::Object::op_Implicit(unit) && !unit->get_IsDead())
                    {
                        remaining = true;
                        if (!unit->removed)
                            unit->Remove();
                    }
                if (!remaining)
                {
                    at.unitsGone = frame;
                    flow->SetLivingUnits(0);
                    flow->SetLives(1);
                    seen.lastLifeBefore = AchievementTracker::IsUnlocked(int32_t(AchievementId::LastLife));
                }
            }
            // The clear's sequence waits 3 s, then settles and reports.
            if (at.unitsGone != 0 && at.cleared == 0 && frame == at.unitsGone + 4 * 60)
            {
                at.cleared = frame;
                seen.stageEnded = flow->get_StageEnded();
                seen.lastLifeAfter = AchievementTracker::IsUnlocked(int32_t(AchievementId::LastLife));
                AchievementRecord* saved =
                    UserDataManager::get_Progress()->GetAchievement(int32_t(AchievementId::LastLife));
                seen.lastLifeSaved = saved != nullptr && saved->isUnlocked;
                seen.unknownKind = managed_tests::RaisedClass([] { PrefabLibrary::GetTilePrefab(99); });
                seen.unknownTrap = managed_tests::RaisedMessage(
                    [] { PrefabLibrary::GetTrapPrefab(TrapType(40)); }, "KeyNotFoundException");
            }
            driver.DeliverFrame(frame);
        });
    ASSERT_TRUE(LaunchAndRunFrames(controller, clock, kLastFrame, log));
    ASSERT_NE(load, nullptr);
    load->Release();
    EXPECT_EQ(driver.Delivered(), 13u);

    // An icon per wave, 0.4 apart up the bar, numbered.
    EXPECT_EQ(seen.waves, 2) << log.Console();
    EXPECT_EQ(seen.icons, 2);
    EXPECT_TRUE(seen.iconsUnderBar);
    EXPECT_EQ(seen.iconY, (std::vector<float>{0.0f, 0.4f}));
    EXPECT_EQ(seen.labels, (std::vector<std::string>{"1", "2"}));

    // The second wave's icon opened its tooltip and selected its wave; the
    // first's moved both to the first wave; its second tap closed them.
    EXPECT_TRUE(seen.secondTooltip);
    EXPECT_TRUE(seen.secondSelected);
    EXPECT_GE(seen.secondTicket, 0);
    EXPECT_NE(seen.tooltipTitle, "");
    // Its lines hang down inside the frame, the title above the body, and the
    // frame reaches below the body's last line.
    EXPECT_GE(seen.bodyLines, 3);
    EXPECT_LT(seen.titleTop, seen.frameTop);
    EXPECT_LE(seen.bodyTop, seen.titleBottom);
    EXPECT_GT(seen.bodyBottom, seen.frameBottom);
    EXPECT_GT(seen.firstTicket, seen.secondTicket);
    EXPECT_TRUE(seen.firstSelected);
    EXPECT_FALSE(seen.closedTooltip);
    EXPECT_FALSE(seen.closedSelection);

    // The card dragged onto the cell: the preview stood on it while the
    // finger held, the spikes came with the release and stayed chosen,
    // until the reset key.
    EXPECT_FALSE(seen.trapBeforeRelease);
    EXPECT_TRUE(seen.previewFollowed);
    EXPECT_EQ(seen.placedKind, int32_t(TrapType::Spikes));
    EXPECT_TRUE(seen.keptPlacing);
    EXPECT_FALSE(seen.keptAfterReset);

    // The highlight's window at a zoom of 0.8: three cells and a margin,
    // times the zoom; its label 0.44 times the zoom below the window; the
    // frame on the board keeps its three cells.
    EXPECT_EQ(seen.mortarKind, int32_t(TrapType::Mortar));
    EXPECT_TRUE(seen.retargeted);
    EXPECT_TRUE(seen.highlightShown);
    EXPECT_FLOAT_EQ(seen.zoom, 0.8f);
    EXPECT_FLOAT_EQ(seen.windowWidth, 0.8f * (0.24f * 3.0f + 0.03f));
    EXPECT_FLOAT_EQ(seen.windowHeight, 0.8f * (0.24f * 3.0f + 0.03f));
    EXPECT_NEAR(seen.labelDrop, 0.8f * -0.44f, 0.001f);
    EXPECT_EQ(seen.frameWidth, int32_t(3 * 0.24f * 100.0f + 6.5f));

    // The tapped hazard and the tapped unit in the selection window.
    EXPECT_TRUE(seen.hazardSelected);
    EXPECT_EQ(seen.hazardTitle, "Rolling bomb");
    EXPECT_TRUE(seen.unitSelected) << at.unitTap;
    EXPECT_NE(seen.unitTitle, "");
    EXPECT_GT(std::atoi(seen.unitHealth.c_str()), 0) << seen.unitHealth;

    // The bar a place down for the announced wave, and moving on down as
    // that wave runs.
    ASSERT_EQ(seen.barY.size(), 2u);
    for (size_t i = 0; i < seen.barY.size(); ++i)
        EXPECT_NEAR(seen.barY[i], seen.expectedBarY[i], 0.01f) << i;
    EXPECT_LT(seen.barY[1], seen.barY[0]);
    EXPECT_LE(seen.barY[0], -game::WaveRow::kRowStep);

    // The early call with 10 s left: the spell's 60 s cooldown down to 50,
    // the call of the stage's last wave (waves - 1 = 1) earned event 4 at
    // once, the loop played until the wave came; the called wave's icon
    // burst and the first wave's selection stayed.
    ASSERT_NE(at.earlyCall, 0u) << log.Console();
    EXPECT_FLOAT_EQ(seen.cooldownBefore, 60.0f);
    EXPECT_FLOAT_EQ(seen.cooldownAfter, 50.0f);
    EXPECT_EQ(seen.earlyCalls, 1);
    EXPECT_EQ(seen.waveCount, 2);
    EXPECT_FALSE(seen.achievementBefore);
    EXPECT_TRUE(seen.achievementAfter);
    EXPECT_TRUE(seen.savedAfter);
    EXPECT_EQ(seen.loopingSound, game::GameFlowManager::kCallLoopSound);
    ASSERT_NE(at.secondWave, 0u);
    EXPECT_TRUE(seen.calledIconGone);
    EXPECT_TRUE(seen.selectionKept);
    EXPECT_TRUE(seen.loopStopped);

    // Cleared with one life left: the tracker earned achievement 3.
    ASSERT_NE(at.unitsGone, 0u) << log.Console();
    ASSERT_NE(at.cleared, 0u) << log.Console();
    EXPECT_TRUE(seen.stageEnded);
    EXPECT_FALSE(seen.lastLifeBefore);
    EXPECT_TRUE(seen.lastLifeAfter);
    EXPECT_TRUE(seen.lastLifeSaved);

    // A kind outside a prefab table is its key-not-found error, named.
    EXPECT_EQ(seen.unknownKind, "KeyNotFoundException");
    EXPECT_NE(seen.unknownTrap.find("trap prefabs have no kind 40"), std::string::npos) << seen.unknownTrap;

    EndLaunchedApplication(controller);
    SetTimeManagerClock(nullptr);
}
