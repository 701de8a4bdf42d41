// The in-stage HUD on the trap scene's board: counters, the screen fit, the
// tile rules of a placement, upgrades and sales of placed traps, the speed
// button and the back key, and the small pieces the HUD drives (the unlock
// notice, the trap action buttons, the board overlay).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/BoardOverlay.h"
#include "game/data/DataRepository.h"
#include "game/data/GameRecords.h"
#include "game/data/TrapInfo.h"
#include "game/flow/GameGlobals.h"
#include "game/hud/BuildMenu.h"
#include "game/hud/HoldIndicator.h"
#include "game/hud/HudController.h"
#include "game/hud/HudMessageLabel.h"
#include "game/hud/RangeIndicator.h"
#include "game/hud/SlidingPanel.h"
#include "game/hud/TouchInput.h"
#include "game/hud/TrapActionButton.h"
#include "game/hud/UnlockNotice.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "game/player/UserUpgrades.h"
#include "game/spells/SpellState.h"
#include "game/text/TextLocalizer.h"
#include "game/toolkit2d/sprites/px2dSprite.h"
#include "game/toolkit2d/sprites/px2dTiledSprite.h"
#include "game/toolkit2d/text/px2dTextMesh.h"
#include "game/waves/WaveController.h"
#include "game/windows/PauseMenu.h"
#include "game/windows/UIPanel.h"
#include "managed/engine/core/RectTransform.h"
#include "managed/engine/core/Time.h"
#include "managed/engine/core/Transform.h"
#include "managed/engine/imgui/Touch.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "managed/engine/rendering/Canvas.h"
#include "managed/engine/rendering/MeshFilter.h"
#include "managed/engine/rendering/Renderer.h"
#include "managed/engine/rendering/Sprite.h"
#include "managed/engine/rendering/Texture2D.h"
#include "managed/ui/graphics/UIImage.h"
#include "managed/ui/graphics/VertexHelper.h"
#include "runtime/bindings/scripting/TouchSource.h"
#include "tests/game/traps/TrapScene.h"

#include <cstring>

namespace HudTests
{
namespace
{

using game::HudController;
using game::Tile;
using game::Trap;
using game::TrapInfo;
using game::TrapType;
using System::String;
using TavroEngine::Vector3;

// A HUD whose message lines are remembered, on the trap scene's HUD object.
class HudScene : public TrapScene
{
protected:
    static constexpr int32_t kFloorKind = 0;  // price 50
    static constexpr int32_t kWallKind = 8;   // facing wall kind, price 70
    static constexpr int32_t kTieredKind = 5; // the scene's kind: price 300, tiers 1-3

    void SetUp() override
    {
        TrapScene::SetUp();
        m_Hud = game::HudController::Instance;
        // Taps on placed traps open the panel through the HUD, so the HUD has to be given the
        // scene's panel.
        m_Hud->trapPanel = m_Panel;
        Record(kFloorKind, 50, false, false);
        Record(HudController::kBarricade, 20, false, false);
        Record(kWallKind, 70, true, true);
        // Adds the tiers above the first to the scene's own kind: tier 2 costs 200 and follows
        // tier 1, tier 3 costs 300 and follows tier 2. Tests also read tier 1, which is not made
        // here and has to come from the base scene.
        for (int32_t tier = 2; tier <= 3; ++tier)
        {
            auto* record = pravik::New<game::TrapTierInfo>();
            record->parentTier = tier - 1;
            record->price = 100 * tier;
            m_Info->tiers->set_Item(tier, record);
        }
        s_Lines.clear();
        // Three lines give the valid indices 0 to 2. The message test relies on index 3 being out
        // of range.
        m_Hud->messageLabels = pravik::Array<game::HudMessageLabel*>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            m_Hud->messageLabels->Data()[i] = Label(i);
    }

    void TearDown() override
    {
        // The overlay flag and the time scale are static and outlive the fixture. Without this
        // reset, a test that hides the overlays or stops time would change the ones that run after
        // it.
        game::GameGlobals::overlaysHidden = false;
        TavroEngine::Time::set_timeScale(1.0f);
        TrapScene::TearDown();
    }

    TrapInfo* Record(int32_t kind, int32_t price, bool wall, bool facing)
    {
        // Stores the record under its kind, replacing one that is already there. The tier
        // dictionary is empty but not null, so a kind without tiers can still be looked up.
        auto* info = pravik::New<TrapInfo>();
        info->index = TrapType(kind);
        info->price = price;
        info->wall = wall;
        info->direction = facing;
        info->tiers = pravik::New<System::Collections::Generic::Dictionary<int32_t, game::TrapTierInfo*>>();
        game::DataRepository::Instance->traps->set_Item(TrapType(kind), info);
        return info;
    }

    // A line whose two texts are real text meshes.
    game::HudMessageLabel* Label(int32_t index)
    {
        TavroEngine::GameObject* line = MakeGameObject(("Line" + std::to_string(index)).c_str());
        auto* label = line->AddComponent<game::HudMessageLabel>();
        label->texts = pravik::Array<game::px2dTextMesh*>::New(2);
        for (int32_t i = 0; i < 2; ++i)
            label->texts->Data()[i] = MakeGameObject("Text", line)->AddComponent<game::px2dTextMesh>();
        // Lines start hidden, which LineText reports as an empty string until a message switches
        // the line on.
        line->SetActive(false);
        return label;
    }

    std::string LineText(int32_t index)
    {
        // Reads the first of the line's two texts. An empty result means the line is hidden or its
        // text is empty.
        game::HudMessageLabel* label = m_Hud->messageLabels->Data()[index];
        if (!label->get_gameObject()->get_activeSelf())
            return "";
        return String::ToUtf8(label->texts->Data()[0]->GetText());
    }

    void Select(int32_t kind)
    {
        // Sets by hand the three things a chosen card leaves on the HUD: the record, the kind
        // number and a preview marker. The kind has to be in the repository already, and every
        // call makes a new marker object.
        m_Hud->selectedTrapInfo = game::DataRepository::GetTrapInfo(TrapType(kind));
        m_Hud->selectedTrap = kind;
        m_Hud->placementPreview = MakeGameObject("Preview")->AddComponent<game::PlacementMarker>();
    }

    // A trap of the scene's kind on the panel, as a tap on it opens it.
    Trap* OpenPanelOn(int32_t row, int32_t col)
    {
        // Place puts the trap down without spending gold: the upgrade test sets 1000 before this
        // call and still finds 1000 after a refused upgrade.
        Trap* trap = Place(row, col);
        m_Hud->OnOccupiedTileTap(m_Board->GetTile(row, col));
        return trap;
    }

    void SetUpgradeLevel(int32_t level)
    {
        // The level is set for the tiered kind alone, so tests that place other kinds are not
        // affected by it.
        game::UserDataManager::get_Upgrades()->SetTrapLevel(TrapType(kTieredKind), level);
    }

    // A hidden panel that opens and closes at once.
    game::UIPanel* Panel(const char* name)
    {
        TavroEngine::GameObject* object = MakeGameObject(name);
        auto* panel = object->AddComponent<game::UIPanel>();
        panel->body = MakeGameObject("Body", object);
        panel->animation = game::UIPanelAnimation::None;
        object->SetActive(false);
        return panel;
    }

    HudController* m_Hud = nullptr;
    static std::vector<std::string> s_Lines;
};

std::vector<std::string> HudScene::s_Lines;

// Counters and texts.

TEST(HudTexts, ScoresAboveNineHundredNinetyNineThousandShowThousandsAndTheSuffix)
{
    struct Case
    {
        int32_t score;
        const char* shown;
    };
    // The short form starts at exactly one million, so 999999 is still written out. Thousands are
    // cut, not rounded: 12345678 gives 12345K although 678 is left over.
    const Case cases[] = {{0, "0"}, {999999, "999999"}, {1000000, "1000K"}, {12345678, "12345K"}};
    for (const Case& c : cases)
        EXPECT_EQ(String::ToUtf8(HudController::FormatScore(c.score)), c.shown) << c.score;
}

TEST(HudTexts, TheScreenFitMovesInEvenStepsAgainstFourEightyByTwoSeventy)
{
    struct Case
    {
        int32_t width, height, g, h;
    };
    // g is the whole extra width and h is half the extra height, in units of the 480 by 270
    // reference. For 2436 x 1125 the height sets the scale, 1125 / 270 = 4.1667. The width is then
    // 584.64 units, 104.64 too many, which rounds up to 105 and then to the even 106. For 1024 x
    // 768 the width sets the scale, 2.1333, and the height comes to 360, 90 too many.
    const Case cases[] = {
        {1920, 1080, 0, 0},                       // the reference shape: nothing moves
        {1136, 640, 0, 1},                        // ceil(0.42) = 1, made even 2, half of it
        {2436, 1125, 106, 0}, {1024, 768, 0, 45}, // 4:3: ceil(90) = 90, half 45
        {0, 0, 0, 0},                             // no screen: no offsets
    };
    for (const Case& c : cases)
    {
        const auto [g, h] = HudController::FitOffsets(c.width, c.height);
        EXPECT_EQ(g, c.g) << c.width << " x " << c.height;
        EXPECT_EQ(h, c.h) << c.width << " x " << c.height;
    }
}

TEST_F(HudScene, GoldRollsToItsNewValueInAQuarterSecondOfUnscaledTime)
{
    m_Hud->goldText = MakeGameObject("Gold")->AddComponent<game::px2dTextMesh>();
    m_Hud->SetGold(100);
    // Lets the counter take up the first value before the second is set, so that there is a roll
    // from 100 to 180 to watch.
    m_Hud->Update();
    m_Hud->SetGold(180);
    SetTimeScale(0.0f); // the roll runs while the game is paused
    std::vector<int> shown;
    for (int i = 0; i < 8; ++i)
    {
        Frame(0.05);
        m_Hud->Update();
        shown.push_back(std::stoi(String::ToUtf8(m_Hud->goldText->GetText())));
    }
    // The first frame restarts the roll; 4t passes 0.95 at t = 0.25 and the
    // counter then holds the value.
    EXPECT_LT(shown[0], 180);
    EXPECT_GT(shown[1], shown[0]);
    // Index 5 is the sixth frame. Frame 0 restarts the roll, and five more steps of 0.05 s bring t
    // to 0.25 and 4t to 1.
    EXPECT_EQ(shown[5], 180);
    EXPECT_EQ(shown.back(), 180);
    // The counter may stand still between frames but must not run backwards on its way up.
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i], shown[i - 1]);
}

TEST_F(HudScene, MessagesGoToTheirLineAndNoneWhileTheOverlaysAreHidden)
{
    m_Hud->ShowElement(String::New("wave 3"), 0, TavroEngine::Color::get_yellow());
    EXPECT_EQ(LineText(0), "wave 3");
    EXPECT_EQ(LineText(1), "");
    game::GameGlobals::overlaysHidden = true;
    m_Hud->ShowElement(String::New("hidden"), 1, TavroEngine::Color::get_red());
    EXPECT_EQ(LineText(1), "");
    game::GameGlobals::overlaysHidden = false;
    // With the overlays back on, index 3 is one past the three labels made in SetUp, and the call
    // has to throw instead of dropping the message.
    EXPECT_ANY_THROW(m_Hud->ShowElement(String::New("no such line"), 3, TavroEngine::Color::get_red()));
}

// The tile rules of a placement.

TEST_F(HudScene, AFloorKindStandsOnOpenFloorOnlyAndAFacingWallKindNotOnAClosedWall)
{
    ASSERT_TRUE(BuildBoard({"11111", "11111", "11111", "10001", "11111"}));
    auto rule = [&](int32_t kind, int32_t row, int32_t col)
    {
        // Every check selects its kind afresh, so its result does not hang on what an earlier
        // HandleTap left selected.
        Select(kind);
        return m_Hud->HandleTap(m_Board->GetTile(row, col), 0.0f, 0.0f);
    };
    // The cells are found by type and neighbour mask instead of fixed coordinates. A later match
    // overwrites an earlier one, and -1 means that no such cell was met. A mask of 15 has all four
    // neighbour bits set (1 + 2 + 4 + 8), so that wall has no open side for a trap to face.
    int32_t floorRow = -1, floorCol = -1, openWallRow = -1, openWallCol = -1, closedRow = -1, closedCol = -1;
    for (int32_t r = 0; r < m_Board->get_Rows(); ++r)
        for (int32_t c = 0; c < m_Board->get_Columns(); ++c)
        {
            Tile* tile = m_Board->GetTile(r, c);
            if (tile->type == Tile::kFloor)
                floorRow = r, floorCol = c;
            else if (m_Board->GetNeighbourMask(r, c) == 15)
                closedRow = r, closedCol = c;
            else
                openWallRow = r, openWallCol = c;
        }
    // The refusal on a closed wall proves something only if the board has one, so the scan must
    // have found it before the rules are tried.
    ASSERT_GE(closedRow, 0);
    EXPECT_TRUE(rule(kFloorKind, floorRow, floorCol));
    EXPECT_FALSE(rule(kFloorKind, openWallRow, openWallCol));
    EXPECT_TRUE(rule(kWallKind, openWallRow, openWallCol));
    EXPECT_FALSE(rule(kWallKind, closedRow, closedCol)) << "walls on all four sides";
    EXPECT_FALSE(rule(kWallKind, floorRow, floorCol));
    // A tile holding a trap takes nothing.
    Place(floorRow, floorCol);
    EXPECT_FALSE(rule(kFloorKind, floorRow, floorCol));
}

TEST_F(HudScene, TheBarricadeIsRefusedWhereItCutsTheRouteOrAUnitStandsNear)
{
    ASSERT_TRUE(BuildBoard({"1111111", "a000007", "1000001", "1111111"}, R"([["a", "7"]])"));
    Select(HudController::kBarricade);
    // The corridor's only cell to the exit: blocking it cuts the route.
    Tile* cut = nullptr;
    // Two rows of floor lie side by side, so a cell in the middle can be walked round through the
    // other row. Next to an opening there may be no way past. CanBlockCell tells the two apart,
    // and the scan keeps the first cell of each sort.
    Tile* open = nullptr;
    for (int32_t r = 0; r < m_Board->get_Rows(); ++r)
        for (int32_t c = 0; c < m_Board->get_Columns(); ++c)
        {
            Tile* tile = m_Board->GetTile(r, c);
            // Walls and floor cells that cannot hold a trap are passed over. HandleTap could
            // refuse those for other reasons than the route, which would blur the result.
            if (tile->type != Tile::kFloor || !tile->CanHoldTrap())
                continue;
            if (m_Board->CanBlockCell(r, c))
                open = open != nullptr ? open : tile;
            else
                cut = cut != nullptr ? cut : tile;
        }
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(m_Hud->HandleTap(cut, 0.0f, 0.0f));
    EXPECT_TRUE(m_Hud->HandleTap(open, 0.0f, 0.0f));
    // A unit's collider within 0.192 of the cell refuses it too.
    MakeUnit(open->get_X() + 0.15f, open->get_Y(), 1, 23);
    // The unit stands 0.15 to the side at the same height, so it is inside the 0.192. A frame runs
    // first so that the stage has taken in the new unit when the tap is judged.
    Frame(0.02);
    EXPECT_FALSE(m_Hud->HandleTap(open, 0.0f, 0.0f));
}

TEST(HudTexts, PreviewDirectionsTurnIntoTheBoardsFacings)
{
    // The index is the preview's direction and the entry is the board's facing, so 0 becomes 1 and
    // 2 becomes 0. The four results are all different, so no two previews end in the same facing.
    const int32_t expected[4] = {1, 3, 0, 2};
    for (int32_t d = 0; d < 4; ++d)
        EXPECT_EQ(HudController::MapPreviewDirection(d), expected[d]);
    // A negative direction means none was chosen and passes through unchanged.
    EXPECT_EQ(HudController::MapPreviewDirection(-1), -1);
}

// Upgrades and sales.

TEST_F(HudScene, TheTopTierNeedsUpgradeLevelFifteenAndARefusalCountsNothing)
{
    // Gold is held in two places: the flow manager has the amount that is spent, and the HUD is
    // told its own figure through SetGold. Tests set both so that the two agree.
    m_Flow->gold = 1000;
    m_Hud->SetGold(1000);
    Trap* trap = OpenPanelOn(2, 2);
    ASSERT_NE(trap, nullptr);
    game::TrapTierInfo* tier3 = m_Info->tiers->get_Item(3);

    // Level 14 is one short of the 15 that tier 3 needs. With 1000 gold at hand, the refusal can
    // come from the level alone.
    SetUpgradeLevel(14);
    m_Hud->OnTrapAction(3, tier3);
    EXPECT_EQ(trap->get_Tier(), 0);
    EXPECT_EQ(m_Board->GetHighTierCount(TrapType(kTieredKind)), 0) << "a refused upgrade counts no top tier";
    EXPECT_EQ(LineText(1),
              game::TextLocalizer::Translate(String::New(HudController::kUpgradeLockedKey))->ToUtf8());
    EXPECT_EQ(m_Flow->gold, 1000);

    SetUpgradeLevel(15);
    // The price is asked of the repository and not written as a number, so the check on the gold
    // left over still holds if the scene's prices change.
    const int32_t price = game::DataRepository::GetTrapTierPrice(TrapType(kTieredKind), 3);
    m_Hud->OnTrapAction(3, tier3);
    EXPECT_EQ(trap->get_Tier(), 3);
    EXPECT_EQ(m_Flow->gold, 1000 - price);
    // The count was 0 after the refusal and is 1 now, so a top tier is counted once, when the
    // upgrade goes through.
    EXPECT_EQ(m_Board->GetHighTierCount(TrapType(kTieredKind)), 1);
    EXPECT_TRUE(m_Panel->closing);
    Frame(0.1); // the panel's close fades out first
    EXPECT_FALSE(m_Panel->IsOpen());
}

TEST_F(HudScene, UpgradeLevelsNeededRiseByFivePerTierUpToTierThree)
{
    // The need is 5 times the tier, with the tier capped at 3: tier 2 gives 10, and tiers 3, 4 and
    // 5 all give 15.
    const int32_t expected[] = {0, 5, 10, 15, 15, 15};
    for (int32_t tier = 0; tier < 6; ++tier)
        EXPECT_EQ(HudController::RequiredUpgradeLevel(tier), expected[tier]) << tier;
}

TEST_F(HudScene, AnUpgradeShortOfGoldSaysSoAndChangesNothing)
{
    // Level 20 is above the need of every tier, which leaves the 50 gold as the one reason to
    // refuse.
    SetUpgradeLevel(20);
    m_Flow->gold = 50;
    m_Hud->SetGold(50);
    Trap* trap = OpenPanelOn(1, 1);
    m_Hud->OnTrapAction(1, m_Info->tiers->get_Item(1));
    EXPECT_EQ(trap->get_Tier(), 0);
    EXPECT_EQ(m_Flow->gold, 50);
    EXPECT_EQ(LineText(1), game::TextLocalizer::Translate(String::New(HudController::kNoGoldKey))->ToUtf8());
    // A refusal leaves the panel open on the trap, while a successful upgrade closes it.
    EXPECT_TRUE(m_Panel->IsOpen());
}

TEST_F(HudScene, SellingRefundsTheTrapAndAFreeBarricadeComesBackBeforeTheBattleOnly)
{
    // Starting from no gold, the amount after the sale is the refund itself.
    m_Flow->gold = 0;
    Trap* trap = OpenPanelOn(3, 3);
    // The value is read before the sale, while the trap still stands on its tile.
    const int32_t refund = trap->GetSellValue();
    // Code -1 with no tier record is the sale; positive codes name the tier to upgrade to.
    m_Hud->OnTrapAction(-1, nullptr);
    EXPECT_EQ(m_Flow->gold, refund);
    EXPECT_EQ(m_Board->GetTile(3, 3)->trap, nullptr);

    for (bool battle : {false, true})
    {
        m_Flow->battleStarted = battle;
        m_Flow->freeBarricades = 1;
        m_Flow->gold = 0;
        // With no gold in hand, the free barricade pays for this one, so the count drops from 1 to
        // 0. The sale empties the tile again, which is why the second pass can build on the same
        // cell.
        Trap* barricade = m_Flow->BuildTrap(0, 0, HudController::kBarricade, 0);
        ASSERT_NE(barricade, nullptr);
        EXPECT_EQ(m_Flow->freeBarricades, 0);
        m_Hud->OnOccupiedTileTap(m_Board->GetTile(0, 0));
        m_Hud->OnTrapAction(-1, nullptr);
        // Sold before the battle, the barricade goes back into the free count, 0 to 1. Once the
        // battle has begun the count stays at 0 and the piece is lost.
        EXPECT_EQ(m_Flow->freeBarricades, battle ? 0 : 1) << (battle ? "in battle" : "before it");
        EXPECT_EQ(m_Flow->gold, 0) << "a free barricade sells for nothing";
    }
}

// Controls.

TEST_F(HudScene, TheSpeedButtonIsRefusedWhileTheTrapPanelIsShown)
{
    // The flow manager and the HUD each keep their own battle flag, so both have to be set.
    m_Flow->battleStarted = true;
    m_Hud->battleStarted = true;
    OpenPanelOn(2, 2);
    // The open panel eases the game into slow motion; the press changes
    // nothing of it.
    const float scale = TavroEngine::Time::get_timeScale();
    m_Hud->OnSpeedButton();
    EXPECT_EQ(TavroEngine::Time::get_timeScale(), scale);
    EXPECT_TRUE(m_Flow->get_SlowMotion());
    m_Panel->get_gameObject()->SetActive(false);
    m_Hud->OnSpeedButton();
    EXPECT_EQ(TavroEngine::Time::get_timeScale(), 2.0f);
    EXPECT_FALSE(LineText(0).empty());
    m_Hud->OnSpeedButton();
    EXPECT_EQ(TavroEngine::Time::get_timeScale(), 1.0f);
}

TEST_F(HudScene, TheBackKeyClosesThePauseMenuThatPausedTheStage)
{
    m_Flow->battleStarted = true;
    m_Hud->battleStarted = true;
    TavroEngine::GameObject* menuObject = MakeGameObject("PauseMenu");
    m_Hud->pauseMenu = menuObject->AddComponent<game::PauseMenu>();
    m_Hud->pauseMenu->hud = m_Hud;
    // The menu is wired by hand with a window to move and a dimmer sprite that needs its own
    // filter and renderer. The tip list is empty and not null, so there are no tip texts to fill.
    m_Hud->pauseMenu->windowTransform = MakeGameObject("Window", menuObject)->get_transform();
    TavroEngine::GameObject* dimmer = MakeGameObject("Dimmer", menuObject);
    dimmer->AddComponent<TavroEngine::MeshFilter>();
    dimmer->AddComponent<TavroEngine::MeshRenderer>();
    m_Hud->pauseMenu->dimmer = game::px2dBaseSprite::AttachSprite<game::px2dSprite>(dimmer, m_Collection, 0);
    m_Hud->pauseMenu->tipTexts = pravik::Array<game::px2dTextMesh*>::New(0);
    StartPending();
    // The menu has to be opened through the HUD so that the stage is paused along with it; the two
    // assertions below make sure of both before the key is tried.
    m_Hud->OpenPauseMenuFromHold();
    ASSERT_TRUE(m_Hud->IsPauseMenuOpen());
    ASSERT_TRUE(m_Flow->get_Paused());
    m_Hud->OnBackKey();
    EXPECT_FALSE(m_Hud->IsPauseMenuOpen()) << "the paused stage still takes the back key for its menu";
    EXPECT_FALSE(m_Flow->get_Paused());
    // A stage paused without the menu ignores the key.
    m_Flow->SetPaused(true);
    m_Hud->OnBackKey();
    EXPECT_FALSE(m_Hud->IsPauseMenuOpen());
}

TEST_F(HudScene, TheBackKeyClosesTheTopWindowFirst)
{
    m_Flow->battleStarted = true;
    m_Hud->battleStarted = true;
    // Options and help are open together, and one press closes one window, options first. The
    // options panel is asked whether it is shown, whereas the help window is a plain object judged
    // by its active flag.
    m_Hud->optionsPanel = Panel("Options");
    m_Hud->optionsPanel->Show(true);
    m_Hud->helpWindow = MakeGameObject("Help");
    m_Hud->OnBackKey();
    EXPECT_FALSE(m_Hud->optionsPanel->IsShown());
    EXPECT_TRUE(m_Hud->helpWindow->get_activeSelf());
    m_Hud->OnBackKey();
    EXPECT_FALSE(m_Hud->helpWindow->get_activeSelf());
    // The trap panel is opened once the other two are gone, so this third press is meant for it.
    // It fades out, so it is marked as closing first and counts as closed after a frame.
    OpenPanelOn(1, 1);
    m_Hud->OnBackKey();
    EXPECT_TRUE(m_Panel->closing);
    Frame(0.1);
    EXPECT_FALSE(m_Panel->IsOpen());
}

TEST_F(HudScene, TheBuildBarIsOpenWhileItsSlidingPanelIs)
{
    EXPECT_FALSE(m_Hud->IsBuildBarOpen()) << "no bar";
    TavroEngine::GameObject* row = MakeGameObject("BarRow");
    auto* bar = row->AddComponent<game::SlidingPanel>();
    bar->secondTransform = MakeGameObject("Second")->get_transform();
    // The HUD finds the sliding panel through the card row. Until this is set the answer is false,
    // and a row whose panel has not been opened gives false as well.
    m_Hud->cardRow = row->get_transform();
    EXPECT_FALSE(m_Hud->IsBuildBarOpen());
    bar->Open();
    EXPECT_TRUE(m_Hud->IsBuildBarOpen());
    // The sliding panel itself was not closed here: a row that is switched off counts as a closed
    // bar whatever its panel says.
    row->SetActive(false);
    EXPECT_FALSE(m_Hud->IsBuildBarOpen());
}

TEST_F(HudScene, ATapOnAnEntranceOrExitSelectsItsGate)
{
    ASSERT_TRUE(BuildBoard({"1111111", "a000007", "1111111"}, R"([["a", "7"]])"));
    for (int32_t r = 0; r < m_Board->get_Rows(); ++r)
        for (int32_t c = 0; c < m_Board->get_Columns(); ++c)
        {
            Tile* tile = m_Board->GetTile(r, c);
            // A negative number means the tile is no entrance or no exit. Tiles with neither
            // number, and cells without a tile, are skipped.
            if (tile == nullptr || (tile->startPointNumber < 0 && tile->endPointNumber < 0))
                continue;
            // A tap on a gate selects it and returns false, because nothing is placed. Where a
            // tile has a start number, that one is expected before the end number.
            EXPECT_FALSE(m_Hud->HandleTap(tile, tile->get_X(), tile->get_Y()));
            EXPECT_EQ(m_Hud->selectedGate,
                      tile->startPointNumber >= 0 ? tile->startPointNumber : tile->endPointNumber);
        }
}

// The unlock notice.

class UnlockNoticeScene : public HudScene
{
protected:
    void SetUp() override
    {
        HudScene::SetUp();
        TavroEngine::GameObject* object = MakeGameObject("Notice");
        // Height 1.0 is where the notice rests while hidden. Shown, it settles at 0.59, and the
        // tests measure both places in local coordinates.
        object->get_transform()->set_localPosition(Vector3(0.0f, 1.0f, 0.0f));
        m_Notice = object->AddComponent<game::UnlockNotice>();
        m_Notice->badge = MakeGameObject("Badge", object);
        m_Notice->hud = m_Hud;
        object->SetActive(false);
        StartPending();
    }

    float Y() { return m_Notice->get_transform()->get_localPosition().y; }

    game::UnlockNotice* m_Notice = nullptr;
};

TEST_F(UnlockNoticeScene, ItDropsFourTenthsOnceHowEverOftenItIsShown)
{
    m_Notice->Show(true);
    // 0.3 s is long enough for the drop to finish, so the height is read when the notice is at
    // rest.
    Run(0.3, 0.02);
    EXPECT_NEAR(Y(), 0.59f, 1e-5f);
    EXPECT_TRUE(m_Notice->badge->get_activeSelf());
    // The argument decides about the badge alone: true shows it and false hides it, and the notice
    // comes up either way.
    m_Notice->Show(false);
    Run(0.3, 0.02);
    EXPECT_NEAR(Y(), 0.59f, 1e-5f) << "a second show does not sink it further";
    EXPECT_FALSE(m_Notice->badge->get_activeSelf());
}

TEST_F(UnlockNoticeScene, AShowDuringTheLiftKeepsTheNoticeUp)
{
    m_Notice->Show(false);
    Run(0.3, 0.02);
    m_Notice->Hide();
    // One frame leaves the notice part of the way up. The new Show has to stop the running lift,
    // because a finished lift switches the object off.
    Frame(0.02);
    m_Notice->Show(true);
    Run(0.3, 0.02);
    // Read 0.3 s after the second Show, later than the interrupted lift would have ended, so a
    // lift left running would have hidden the notice by now.
    EXPECT_TRUE(m_Notice->get_gameObject()->get_activeSelf());
    EXPECT_NEAR(Y(), 0.59f, 1e-5f);
    m_Notice->Hide();
    Run(0.2, 0.02);
    EXPECT_FALSE(m_Notice->get_gameObject()->get_activeSelf());
    // The notice is back at its starting height, so the interrupted lift has not shifted the place
    // it returns to.
    EXPECT_NEAR(Y(), 1.0f, 1e-5f);
    m_Notice->Hide(); // hidden already: nothing
    EXPECT_FALSE(m_Notice->get_gameObject()->get_activeSelf());
}

TEST_F(UnlockNoticeScene, ATapAfterTheFirstPlacementDoesNothing)
{
    m_Hud->loadOutPanel = Panel("Loadout");
    m_Notice->Show(false);
    Run(0.3, 0.02);
    // The flag on the flow manager decides whether the tap counts. The same tap is made with it
    // off and then on, and the load-out opens the second time only.
    m_Flow->awaitingFirstAction = false;
    m_Notice->OnTapped();
    EXPECT_FALSE(m_Hud->loadOutPanel->IsShown());
    m_Flow->awaitingFirstAction = true;
    m_Notice->OnTapped();
    EXPECT_TRUE(m_Hud->loadOutPanel->IsShown());
}

// Trap action buttons.

class TrapActionButtons : public HudScene
{
protected:
    // Builds a button with both icons and both price texts, since it has fields for two of each.
    // The owner is the HUD, so a click ends in the HUD's trap action.
    game::TrapActionButton* MakeButton()
    {
        TavroEngine::GameObject* object = MakeGameObject("Button");
        auto* button = object->AddComponent<game::TrapActionButton>();
        button->icon =
            game::px2dBaseSprite::AttachSprite<game::px2dSprite>(MakeDrawn("Icon", object), m_Collection, 0);
        button->secondIcon =
            game::px2dBaseSprite::AttachSprite<game::px2dSprite>(MakeDrawn("Icon2", object), m_Collection, 0);
        button->priceText = MakeGameObject("Price", object)->AddComponent<game::px2dTextMesh>();
        button->secondPriceText = MakeGameObject("Price2", object)->AddComponent<game::px2dTextMesh>();
        button->set_Owner(m_Hud);
        return button;
    }

    TavroEngine::GameObject* MakeDrawn(const char* name, TavroEngine::GameObject* parent)
    {
        TavroEngine::GameObject* object = MakeGameObject(name, parent);
        object->AddComponent<TavroEngine::MeshFilter>();
        object->AddComponent<TavroEngine::MeshRenderer>();
        return object;
    }

    void SetUp() override
    {
        HudScene::SetUp();
        // The records made for tiers 2 and 3 in HudScene have no icon name, so one is filled in
        // for every tier before a button is set up from them.
        for (int32_t tier = 1; tier <= 3; ++tier)
            m_Info->tiers->get_Item(tier)->icon = String::New("a");
    }
};

TEST_F(TrapActionButtons, TopTiersNeedLevelFifteenAndRoomUnderTheLimit)
{
    struct Case
    {
        int32_t level;
        int32_t key;
        int32_t topTiersPlaced;
        bool usable;
    };
    // The level needed is 5 times the tier, up to 15, so 14 fails and 15 passes for tier 3. With
    // one top tier already placed, tier 3 is refused even at level 15, as the limit is 1. Tier 2
    // ignores that count and stays usable with 5 placed. Key 4 needs no more than tier 3 does.
    const Case cases[] = {
        {14, 3, 0, false}, {15, 3, 0, true}, {15, 3, 1, false}, {4, 1, 0, false},
        {5, 1, 0, true},   {10, 2, 5, true}, {9, 2, 0, false},  {30, 4, 0, true},
    };
    for (const Case& c : cases)
    {
        SetUpgradeLevel(c.level);
        // The count is written straight into the board, so no traps have to be built to reach the
        // limit.
        m_Board->highTierCount->set_Item(TrapType(kTieredKind), c.topTiersPlaced);
        game::TrapActionButton* button = MakeButton();
        // Records end at tier 3, so key 4 is given the record of tier 3.
        button->Setup(kTieredKind, c.key, m_Info->tiers->get_Item(std::min(c.key, 3)), nullptr);
        EXPECT_EQ(button->get_Usable(), c.usable) << "level " << c.level << " tier " << c.key;
        EXPECT_EQ(button->priceText->get_gameObject()->get_activeSelf(), c.usable);
    }
}

TEST_F(TrapActionButtons, EndlessPlayRaisesTheTopTierLimitEveryTenWaves)
{
    auto* waves = MakeGameObject("Waves")->AddComponent<game::WaveController>();
    // TopTierLimit takes no arguments and finds the waves through the flow manager. Outside
    // endless play the limit is 1.
    m_Flow->waveController = waves;
    EXPECT_EQ(game::TrapActionButton::TopTierLimit(), 1);
    waves->endless = true;
    waves->wavesAnnounced = 19;
    // The two endless results fit 1 + (announced + 1) / 10 in whole numbers: 19 gives 1 + 20 / 10
    // = 3, and 8 gives 1 + 9 / 10 = 1.
    EXPECT_EQ(game::TrapActionButton::TopTierLimit(), 3);
    waves->wavesAnnounced = 8;
    EXPECT_EQ(game::TrapActionButton::TopTierLimit(), 1);
}

TEST_F(TrapActionButtons, GreyedButtonsShowRedPricesAndIgnoreClicks)
{
    SetUpgradeLevel(20);
    // The HUD's action receives a code and a tier but no trap, so the panel has to be open on this
    // trap for the click at the end to reach it.
    Trap* trap = OpenPanelOn(2, 2);
    game::TrapActionButton* tier1 = MakeButton();
    tier1->Setup(kTieredKind, 1, m_Info->tiers->get_Item(1), trap);
    game::TrapActionButton* sell = MakeButton();
    sell->Setup(kTieredKind, -1, nullptr, trap);
    // A sale costs nothing, so its button stays bright even when the gold is 0.
    EXPECT_EQ(sell->get_Price(), 0);
    // One gold short is enough to grey the button: the icon is darkened to 0.15 and the price
    // loses its green. Exactly the price, tried further down, makes it bright again.
    tier1->RefreshAffordability(tier1->get_Price() - 1);
    sell->RefreshAffordability(0);
    EXPECT_EQ(tier1->icon->GetColor().r, 0.15f);
    EXPECT_EQ(tier1->priceText->GetColor().g, 0.0f);
    EXPECT_EQ(sell->icon->GetColor().r, 1.0f);
    tier1->RefreshAffordability(tier1->get_Price());
    EXPECT_EQ(tier1->icon->GetColor().r, 1.0f);

    // Not usable: a click does nothing.
    SetUpgradeLevel(1);
    // There is plenty of gold, so only the upgrade level can hold the click back.
    m_Flow->gold = 10000;
    m_Hud->SetGold(10000);
    tier1->Setup(kTieredKind, 1, m_Info->tiers->get_Item(1), trap);
    tier1->OnClick();
    EXPECT_EQ(trap->get_Tier(), 0);
    SetUpgradeLevel(20);
    // The button works out whether it is usable during Setup, so it is set up again after the
    // level has changed.
    tier1->Setup(kTieredKind, 1, m_Info->tiers->get_Item(1), trap);
    tier1->OnClick();
    EXPECT_EQ(trap->get_Tier(), 1);
}

// The board overlay.

TEST_F(HudScene, TheBoardOverlayCoversTenByEightCellsCentredOnThem)
{
    TavroEngine::GameObject* object = MakeGameObject("Overlay");
    auto* overlay = object->AddComponent<game::BoardOverlay>();
    overlay->layerA = MakeGameObject("A", object);
    overlay->layerB = MakeGameObject("B", object);
    game::px2dTiledSprite* a =
        game::px2dBaseSprite::AttachSprite<game::px2dTiledSprite>(DrawnPrefab("TiledA"), m_Collection, 0);
    game::px2dTiledSprite* b =
        game::px2dBaseSprite::AttachSprite<game::px2dTiledSprite>(DrawnPrefab("TiledB"), m_Collection, 0);
    // The layers have to be the objects that carry the tiled sprites, since the sizes are read
    // back from those sprites.
    overlay->layerA = a->get_gameObject();
    overlay->layerB = b->get_gameObject();
    object->get_transform()->set_localPosition(Vector3(0.0f, 0.0f, 3.0f));
    // A cell is 24 units of sprite size and 0.24 of board space, so 10 by 8 cells make 240 by 192.
    // The middle lies at 10 x 0.24 / 2 = 1.2 and 8 x 0.24 / 2 = 0.96. The depth of 3 has to
    // survive the move.
    overlay->SetSize(10.0f, 8.0f);
    EXPECT_NEAR(a->GetDimensions().x, 240.0f, 1e-3f);
    EXPECT_NEAR(b->GetDimensions().y, 192.0f, 1e-3f);
    const Vector3 at = object->get_transform()->get_localPosition();
    EXPECT_NEAR(at.x, 1.2f, 1e-5f);
    EXPECT_NEAR(at.y, 0.96f, 1e-5f);
    EXPECT_EQ(at.z, 3.0f);
    // At time scale 0 the layers stand still.
    overlay->Start();
    SetTimeScale(0.0f);
    Frame(0.05);
    overlay->Update();
    EXPECT_EQ(overlay->scrollA, 0.0f);
    SetTimeScale(1.0f);
    Frame(0.05);
    overlay->Update();
    EXPECT_GT(overlay->scrollA, 0.0f);
    // The bound allows 1.2 / 6 = 0.2 per second, which is 0.01 for this frame of 0.05 s, plus a
    // little for rounding.
    EXPECT_LT(overlay->scrollA, 0.05f * 1.2f / 6.0f + 1e-6f);
}

// Touch input, driven by scripted touches: the board point is the screen
// point here (the scene has no camera).

class ScriptedTouches final : public ITouchSource
{
public:
    uint32_t GetTouchCount() override { return uint32_t(touches.size()); }
    // Copies one scripted touch into the caller's record, which must have room for a whole Touch.
    // An index past the end returns false and leaves the record as it was.
    bool GetTouch(uint32_t index, void* record) override
    {
        if (index >= touches.size())
            return false;
        std::memcpy(record, &touches[index], sizeof(TavroEngine::Touch));
        return true;
    }
    bool IsMultiTouchEnabled() override { return true; }
    std::vector<TavroEngine::Touch> touches;
};

class TouchScene : public HudScene
{
protected:
    static constexpr int32_t kSpell = 0;
    static constexpr float kFrame = 0.02f;

    void SetUp() override
    {
        HudScene::SetUp();
        // The source is installed globally and points at a member of this fixture, so TearDown has
        // to take it out again.
        SetTouchSource(&m_Touches);
        m_Hud->buildMenu = MakeGameObject("BuildMenu")->AddComponent<game::BuildMenu>();
        m_Hud->buildMenu->get_gameObject()->SetActive(false);
        // The build menu offers the floor kind of the load-out.
        auto* loadout = pravik::New<game::UserUnlocks::Loadout>();
        loadout->Add(game::TrapType(kFloorKind));
        game::UserDataManager::get_Unlocks()->SetLoadout(loadout);
        m_Hud->goldText = MakeGameObject("Gold")->AddComponent<game::px2dTextMesh>();
        TavroEngine::GameObject* object = MakeGameObject("Touch");
        m_Input = object->AddComponent<game::TouchInput>();
        m_Input->flowManager = m_Flow;
        m_Input->hud = m_Hud;
        m_Input->holdIndicator = MakeGameObject("Indicator")->AddComponent<game::HoldIndicator>();
        m_Input->holdIndicator->get_gameObject()->SetActive(false);
        game::FieldManager::Instance = m_Board;
        // The spell: placed on a free floor cell as the board's attached
        // object 0, 10 s of cooldown.
        auto* spell = pravik::New<game::SpellInfo>();
        spell->index = game::SpellType(kSpell);
        spell->cooldown = 10.0f;
        spell->actionType = 0;
        // The record goes in before the spell is selected and its cooldown created, so both find a
        // known spell.
        game::DataRepository::Instance->spells->set_Item(game::SpellType(kSpell), spell);
        game::UserDataManager::get_Unlocks()->set_SelectedSpell(kSpell);
        m_Flow->CreateSpellCooldown(kSpell);
        // The tests count from these 200: a floor trap leaves 150 and a wall trap leaves 130.
        m_Flow->gold = 200;
        m_Hud->SetGold(200);
        StartPending();
    }

    void TearDown() override
    {
        // Removed first, while m_Touches still exists; left installed, the pointer would dangle
        // once the fixture is gone.
        SetTouchSource(nullptr);
        HudScene::TearDown();
    }

    // Finger 0 at a board cell's centre.
    void Finger(int32_t phase, Tile* tile, float pressure = 1.0f, int32_t finger = 0)
    {
        TavroEngine::Touch touch{};
        touch.m_FingerId = finger;
        touch.m_Position = TavroEngine::Vector2(tile->get_X(), tile->get_Y());
        touch.m_Phase = phase;
        touch.m_Pressure = pressure;
        Put(touch);
    }

    void Put(const TavroEngine::Touch& touch)
    {
        // Keeps one entry per finger: a touch with a known id replaces the old one, and a new id
        // is appended. This is how Tap turns a finger that is down into one that is lifting.
        for (TavroEngine::Touch& known : m_Touches.touches)
            if (known.m_FingerId == touch.m_FingerId)
            {
                known = touch;
                return;
            }
        m_Touches.touches.push_back(touch);
    }

    // One frame of the stage: the touch input, the HUD, the routines.
    void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            // The clock moves first, then the input, then the HUD, so a tap is seen by the HUD in
            // the same step. The updates are called by hand, and the build menu gets one only
            // while it is open.
            Frame(kFrame);
            m_Input->Update();
            m_Hud->Update();
            if (m_Hud->buildMenu->IsOpen())
                m_Hud->buildMenu->Update();
            // A touch may begin in one frame only. Left at phase 0, a resting finger would start a
            // new touch on every step and no hold could build up.
            for (TavroEngine::Touch& touch : m_Touches.touches)
                if (touch.m_Phase == 0)
                    touch.m_Phase = 2; // began -> stationary
            // Ended and cancelled touches, phases 3 and 4, have been seen for one frame by now and
            // are dropped, as a lifted finger is no longer reported.
            std::erase_if(m_Touches.touches, [](const TavroEngine::Touch& t) { return t.m_Phase >= 3; });
        }
    }

    // The finger is down for one frame of 0.02 s and lifts in the next, far too short to become a
    // hold.
    void Tap(Tile* tile)
    {
        Finger(0, tile);
        Step();
        Finger(3, tile);
        Step();
    }

    int32_t ShownGold() { return std::stoi(String::ToUtf8(m_Hud->goldText->GetText())); }

    ScriptedTouches m_Touches;
    game::TouchInput* m_Input = nullptr;
};

TEST_F(TouchScene, ATapOnOpenFloorOpensTheBuildMenuAndItsCardBuildsAndPays)
{
    Tile* tile = m_Board->GetTile(2, 2);
    Tap(tile);
    ASSERT_TRUE(m_Hud->IsBuildMenuOpen());
    EXPECT_EQ(m_Hud->get_BuildMenuTile(), tile);

    // The tile is read from the HUD at the moment of the call, because the choice clears it, as
    // checked below.
    m_Hud->OnBuildCardChosen(kFloorKind, m_Hud->get_BuildMenuTile());
    ASSERT_NE(tile->trap, nullptr);
    EXPECT_EQ(int32_t(tile->trap->kind), kFloorKind);
    EXPECT_EQ(m_Flow->gold, 150);
    EXPECT_EQ(m_Hud->get_BuildMenuTile(), nullptr);
    Step(4); // the menu's close fades out first
    EXPECT_FALSE(m_Hud->IsBuildMenuOpen());
    // Only 0.08 s have passed, so the counter is still rolling from 200 down to 150, although the
    // gold itself was taken at once.
    EXPECT_GT(ShownGold(), 150);
    Step(10); // 0.28 s of frames in all
    EXPECT_EQ(ShownGold(), 150);
}

// A facing kind's card hands the tile to the menu's direction choice: a wall
// open on one side only takes the trap facing it at once; a wall open all
// round waits for an arrow.
TEST_F(TouchScene, AFacingKindsCardTurnsTheMenuToTheDirectionChoice)
{
    struct Case
    {
        std::vector<std::string> rows;
        int32_t row, col;
        bool builtAtOnce;
    };
    // Cell 2,2 is the middle of the board both times. In the first board it is a wall that touches
    // floor on one side, which leaves a single facing. In the second it is a lone wall with floor
    // all round, so four facings are possible.
    const Case cases[] = {
        {{"11111", "11111", "11111", "10001", "11111"}, 2, 2, true},
        {{"11111", "10001", "10101", "10001", "11111"}, 2, 2, false},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(BuildBoard(c.rows));
        // Each case starts again from 200, so both end at 200 - 70 = 130.
        m_Flow->gold = 200;
        Tile* tile = m_Board->GetTile(c.row, c.col);
        ASSERT_NE(tile, nullptr);
        m_Hud->OnBuildCardChosen(kWallKind, tile);
        if (c.builtAtOnce)
        {
            ASSERT_NE(tile->trap, nullptr);
            EXPECT_EQ(int32_t(tile->trap->kind), kWallKind);
            EXPECT_EQ(m_Flow->gold, 130);
        }
        else
        {
            // Nothing is built and nothing paid yet: the menu stays up and keeps the kind in
            // PendingKind until a direction arrives.
            EXPECT_EQ(tile->trap, nullptr);
            EXPECT_TRUE(m_Hud->buildMenu->get_gameObject()->get_activeSelf());
            EXPECT_EQ(m_Hud->buildMenu->PendingKind, kWallKind);
            m_Hud->buildMenu->PlaceWithDirection(1);
            ASSERT_NE(tile->trap, nullptr);
            EXPECT_EQ(m_Flow->gold, 130);
        }
        // Gives the menu 0.2 s to finish closing before the next case replaces the board.
        Step(10);
    }
}

TEST_F(TouchScene, AStillFingerCastsTheSpellAfterTheHoldAndTheFill)
{
    Tile* tile = m_Board->GetTile(1, 3);
    Finger(0, tile);
    Step(12); // 0.24 s: the indicator runs
    EXPECT_TRUE(m_Input->holdIndicator->get_gameObject()->get_activeSelf());
    // The hold has begun and the indicator is up, but the spell waits until the ring is full.
    EXPECT_EQ(tile->spellObject, nullptr);
    Step(17); // 0.34 s more: filled and cast
    EXPECT_NE(tile->spellObject, nullptr);
    // The cast starts the cooldown at the full 10 s of the spell's record.
    EXPECT_FLOAT_EQ(m_Flow->get_SpellCooldown()->remaining, 10.0f);
    Finger(3, tile);
    Step();
    EXPECT_FALSE(m_Hud->IsBuildMenuOpen()) << "the hold used the touch: its release is no tap";
}

TEST_F(TouchScene, AHoldInTheCooldownSaysSoInRedAndItsReleaseIsNoTap)
{
    // The spell is put on cooldown before the finger lands, so the hold finds it not ready.
    m_Flow->get_SpellCooldown()->StartCooldown();
    Tile* tile = m_Board->GetTile(3, 1);
    Finger(0, tile);
    Step(15);
    EXPECT_EQ(LineText(1),
              game::TextLocalizer::Translate(String::New(HudController::kSpellNotReadyKey))->ToUtf8());
    // Green at 0 tells red from the yellow used for other messages.
    EXPECT_EQ(m_Hud->messageLabels->Data()[1]->texts->Data()[0]->GetColor().g, 0.0f);
    Finger(3, tile);
    Step();
    // The refused hold has still used up the touch, so lifting the finger opens no menu.
    EXPECT_FALSE(m_Hud->IsBuildMenuOpen());
    EXPECT_EQ(tile->spellObject, nullptr);
}

TEST_F(TouchScene, AFirmPressCastsAtTheHoldWithoutTheIndicator)
{
    Tile* tile = m_Board->GetTile(1, 1);
    Finger(0, tile, 2.0f);
    // 0.22 s at pressure 2 is enough to cast. At the usual pressure of 1 the ring would still have
    // to fill, and the spell is not out after 0.24 s.
    Step(11);
    EXPECT_NE(tile->spellObject, nullptr);
    EXPECT_FALSE(m_Input->holdIndicator->get_gameObject()->get_activeSelf());
}

TEST_F(TouchScene, LiftingBeforeTheFillEndsCancelsTheSpellAndEatsTheTap)
{
    Tile* tile = m_Board->GetTile(2, 1);
    Finger(0, tile);
    // 0.3 s lies between the start of the hold, which is under way at 0.24 s, and the cast, which
    // comes by 0.58 s.
    Step(15);
    Finger(3, tile);
    Step();
    EXPECT_EQ(tile->spellObject, nullptr);
    EXPECT_FALSE(m_Hud->IsBuildMenuOpen());
    // The ring is emptied when the hold is given up, so the next one starts from nothing.
    EXPECT_EQ(m_Input->holdIndicator->get_fillAmount(), 0.0f);
}

TEST_F(TouchScene, TouchesInAnyOrderKeepTheStateSane)
{
    Tile* tile = m_Board->GetTile(2, 2);
    struct Case
    {
        const char* name;
        std::vector<std::vector<TavroEngine::Touch>> frames;
    };
    auto touch = [&](int32_t finger, int32_t phase, float x, float y)
    {
        TavroEngine::Touch t{};
        t.m_FingerId = finger;
        t.m_Phase = phase;
        t.m_Position = TavroEngine::Vector2(x, y);
        return t;
    };
    const float x = tile->get_X(), y = tile->get_Y();
    // Each case is a list of frames, and each frame a list of the touches reported in it. The
    // pinch ends with finger 1 vanishing without an end of its own.
    const Case cases[] = {
        {"an end without a beginning", {{touch(0, 3, x, y)}}},
        {"a cancel without a beginning", {{touch(0, 4, x, y)}}},
        {"five fingers at once",
         {{touch(0, 0, x, y), touch(1, 0, x, y), touch(2, 0, x, y), touch(3, 0, x, y), touch(4, 0, x, y)},
          {touch(0, 3, x, y), touch(1, 3, x, y), touch(2, 3, x, y), touch(3, 3, x, y), touch(4, 3, x, y)}}},
        {"off the screen", {{touch(0, 0, -500.0f, 9000.0f)}, {touch(0, 3, -500.0f, 9000.0f)}}},
        {"a pinch whose fingers leave in turn",
         {{touch(0, 0, x, y), touch(1, 0, x + 0.3f, y)},
          {touch(0, 1, x, y), touch(1, 1, x + 0.5f, y)},
          {touch(0, 3, x, y)}}},
    };
    for (const Case& c : cases)
    {
        for (const auto& frame : c.frames)
        {
            // The list is replaced as a whole, without Put or Step, so the phases reach the input
            // exactly as written. All cases run on one scene, so whatever a case leaves behind is
            // met by the next.
            m_Touches.touches = frame;
            Frame(kFrame);
            m_Input->Update();
        }
        // A last frame without touches: by then the input must have let go of every finger,
        // including those whose end was not reported.
        m_Touches.touches.clear();
        Frame(kFrame);
        m_Input->Update();
        EXPECT_FALSE(m_Input->touchingField) << c.name;
        EXPECT_FALSE(m_Input->holding) << c.name;
        EXPECT_FALSE(m_Hud->IsBuildMenuOpen()) << c.name << ": no tap came of it";
        EXPECT_EQ(tile->trap, nullptr) << c.name;
        // The zoom has to stay between 0.75 and 1.3, even after the pinch has spread the fingers
        // from 0.3 to 0.5.
        EXPECT_GE(m_Input->get_Zoom(), 0.75f) << c.name;
        EXPECT_LE(m_Input->get_Zoom(), 1.3f) << c.name;
    }
}

TEST_F(TouchScene, AnOverZoomSpringsBackAndAnUnderZoomStays)
{
    // 1.3 is the upper end of the zoom range. After 60 frames, or 1.2 s, it has eased back to
    // about 1.
    m_Input->zoom = 1.3f;
    Step(60);
    EXPECT_NEAR(m_Input->get_Zoom(), 1.0f, 0.01f);
    m_Input->zoom = 0.5f;
    Step(5);
    // 0.5 is below the range and is lifted to 0.75, but it is not drawn on towards 1 as the large
    // zoom was.
    EXPECT_FLOAT_EQ(m_Input->get_Zoom(), 0.75f);
}

// The indicator's ring is a filled image swept from the top: while the
// finger rests, each quarter the fill has reached is drawn.
TEST_F(TouchScene, AHoldFillsTheRingsImageQuarterByQuarter)
{
    // The canvas and the ring are created with a RectTransform from the start, because the ring's
    // size is set through one.
    auto* types = pravik::Array<System::Type*>::New(1);
    types->Data()[0] = pravik::Typeof<TavroEngine::RectTransform>();
    auto* canvasObject = pravik::New<TavroEngine::GameObject>(String::New("Canvas"), types);
    canvasObject->AddComponent<TavroEngine::Canvas>();
    auto* ringObject = pravik::New<TavroEngine::GameObject>(String::New("Ring"), types);
    ringObject->get_transform()->SetParent(canvasObject->get_transform(), false);
    pravik::As<TavroEngine::RectTransform>(ringObject->get_transform())
        ->set_sizeDelta(TavroEngine::Vector2(100.0f, 100.0f));
    auto* texture = pravik::New<TavroEngine::Texture2D>(64, 64);
    TavroEngine::Sprite* sprite = TavroEngine::Sprite::Create(texture, TavroEngine::Rect(0, 0, 64, 64),
                                                              TavroEngine::Vector2(0.5f, 0.5f), 100.0f);
    auto* ring = ringObject->AddComponent<TavroEngine::UI::UIImage>();
    ring->set_mainSprite(sprite);
    ring->set_drawMode(TavroEngine::UI::ImageDrawMode::Filled);
    ring->set_fillKind(TavroEngine::UI::ImageFillKind::Sweep360);
    // From here on the indicator passes its fill to this image, which the loop checks frame by
    // frame.
    m_Input->holdIndicator->image = ring;
    auto* vertices = pravik::New<TavroEngine::UI::VertexHelper>();
    auto quadsDrawn = [&]
    {
        ring->PopulateGeometry(vertices);
        // Each quad has 4 vertices and 6 indices for its two triangles, so the vertex count
        // divided by 4 is the number of quads.
        EXPECT_EQ(vertices->get_indexCount(), vertices->get_vertexCount() / 4 * 6);
        return vertices->get_vertexCount() / 4;
    };

    Tile* tile = m_Board->GetTile(1, 3);
    Finger(0, tile);
    std::vector<int32_t> quarters;
    // Forty frames are 0.8 s, more than the hold and the fill take together. The limit keeps a
    // spell that is not cast from looping for ever; the check on spellObject after the loop then
    // fails.
    for (int32_t frame = 0; frame < 40 && tile->spellObject == nullptr; ++frame)
    {
        Step();
        if (!m_Input->holdIndicator->get_gameObject()->get_activeSelf())
            continue; // the hold has not begun
        const float fill = m_Input->holdIndicator->get_fillAmount();
        ASSERT_EQ(ring->get_fillFraction(), fill) << "frame " << frame;
        // Empty and full rings are left out, so the quarter count is compared for partial fills
        // alone.
        if (fill <= 0.0f || fill >= 1.0f)
            continue;
        int32_t reached = 0;
        // Counts the quarters the fill has entered. A fill of 0.3 is 1.2 quarters: 1.2 and 0.2
        // pass, -0.8 and -1.8 do not, so two quads are expected. The 0.001 ignores a sliver too
        // thin to be drawn.
        for (int32_t quarter = 0; quarter < 4; ++quarter)
            reached += fill * 4.0f - static_cast<float>(quarter) >= 0.001f ? 1 : 0;
        EXPECT_EQ(quadsDrawn(), reached) << "fill " << fill;
        // Notes a quarter only when the count changes, so the list shows the order in which they
        // were reached. Every quarter has to last at least one frame to appear in it.
        if (quarters.empty() || quarters.back() != reached)
            quarters.push_back(reached);
    }
    EXPECT_EQ(quarters, (std::vector<int32_t>{1, 2, 3, 4})) << "the ring filled through every quarter";
    ASSERT_NE(tile->spellObject, nullptr);
    EXPECT_EQ(ring->get_fillFraction(), 0.0f) << "emptied once the spell is cast";
    EXPECT_EQ(quadsDrawn(), 0);
    Finger(3, tile);
    Step();
    // These objects were made directly and not through the scene's helper, so the test destroys
    // them itself. The ring goes with its parent canvas, and the sprite goes before the texture it
    // was cut from.
    TavroEngine::Object::DestroyImmediate(canvasObject);
    TavroEngine::Object::DestroyImmediate(sprite);
    TavroEngine::Object::DestroyImmediate(texture);
}

TEST_F(TouchScene, TheHoldFillIsRedrawnOnlyWhenItChanges)
{
    game::HoldIndicator* fill = m_Input->holdIndicator;
    // The count is compared with its value before the calls, as earlier redraws may already be in
    // it. Going to 2 is clamped to 1 and redraws once; 1.5 is clamped to the same 1 and adds
    // nothing.
    const int32_t before = fill->get_Redraws();
    fill->SetFillAmount(2.0f);
    fill->SetFillAmount(1.5f); // clamped to the same 1
    EXPECT_EQ(fill->get_fillAmount(), 1.0f);
    EXPECT_EQ(fill->get_Redraws(), before + 1);
    fill->SetFillAmount(-1.0f);
    EXPECT_EQ(fill->get_fillAmount(), 0.0f);
}

} // namespace
} // namespace HudTests
