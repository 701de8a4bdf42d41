// A unit's life on a real board with real bodies: the start's scaling by
// difficulty and modes, the per-frame update's exits, falls and floor test,
// death with its one kill report, and the death presentation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/board/Route.h"
#include "game/board/Tile.h"
#include "game/data/TilesetInfo.h"
#include "game/player/PlayerOptions.h"
#include "game/player/UserDataManager.h"
#include "game/units/Condition.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "tests/game/data/LogCatcher.h"
#include "tests/game/units/UnitScene.h"

namespace UnitLifeTests
{
namespace
{
using game::Condition;
using game::ModeType;
using game::Unit;
using GameTests::RecordingDecorator;
using GameTests::RecordingFlow;
using TavroEngine::Vector2;

// A corridor: entrance a at the left, exit 7 at the right, a pit (2) in the middle row's far side.
const std::vector<std::string> kCorridor = {
    "11111111",
    "a0000007",
    "10002001",
    "11111111",
};
constexpr const char* kRoute = R"([["a", "7"]])";

class UnitLife : public UnitScene
{
protected:
    // A failed assertion in SetUp makes the test framework skip the test body, so no test runs
    // without its board.
    void SetUp() override
    {
        UnitScene::SetUp();
        ASSERT_TRUE(BuildBoard(kCorridor, kRoute));
        // A new manager for each test, so that modes switched on by an earlier one are gone.
        game::UserDataManager::Instance = pravik::New<game::UserDataManager>();
    }
    void TearDown() override
    {
        game::UserDataManager::Instance = nullptr;
        UnitScene::TearDown();
    }
    // Switches modes on and never off; starting again without them takes a new manager, and the
    // static Instance has to be set before the call.
    static void Modes(std::initializer_list<int> modes)
    {
        for (int mode : modes)
            game::UserDataManager::get_Unlocks()->SetModeActive(ModeType(mode), true);
    }
    static TavroEngine::Rigidbody2D* Body(Unit* unit)
    {
        return unit->GetComponent<TavroEngine::Rigidbody2D>();
    }
    // The centre of cell (row, column).
    static Vector2 Cell(int row, int col) { return Vector2((col + 0.5f) * 0.24f, (row + 0.5f) * 0.24f); }
};

// Rows count from the bottom of the drawing: row 2 is the line with the entrance and the exit, row
// 1 the one with the pit in column 4.
TEST_F(UnitLife, AnInvaderWalksTheFlowFieldOutThroughItsExitWithOneReport)
{
    Unit* unit = Spawn(Cell(2, 0).x, Cell(2, 0).y);
    EXPECT_EQ(unit->get_State(), Unit::kWalking);
    // The constructor gives 2.0, so this shows the cap being applied at the start.
    EXPECT_FLOAT_EQ(unit->baseSpeed, 1.2f) << "invaders never walk faster than 1.2";
    int frames = 0;
    // The way is seven cells, 1.68, or 1.4 s at full speed; 400 frames leave ample room and still
    // end the loop if the unit never gets out.
    while (!unit->get_IsDead() && frames < 400)
    {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(unit->get_IsDead()) << "still at " << unit->get_X() << ", " << unit->get_Y();
    ASSERT_EQ(RecordingFlow::s_Reports.size(), 1u);
    const GameTests::KillReport& report = RecordingFlow::s_Reports[0];
    EXPECT_EQ(report.reason, Unit::kEscaped);
    EXPECT_EQ(report.side, 1);
    EXPECT_EQ(report.kind, 30);
    // A death outside a pit reports -1, which cannot be taken for the index of a real pit.
    EXPECT_EQ(report.pit, -1);
    // No source has struck it, yet the report says 1.
    EXPECT_EQ(report.combo, 1);
    EXPECT_LT(Vector2::Distance(Vector2(report.x, report.y), Cell(2, 7)), 0.16f);
    EXPECT_EQ(RecordingDecorator::Count("vanish"), 1);
    // Dead: off the layers the queries search, and gone a frame later.
    EXPECT_EQ(unit->get_gameObject()->get_layer(), 0);
    // The object outlives its death for a moment, which lets the checks above read it. After these
    // frames it is gone, and the report count below shows that its removal reports nothing more.
    Frame();
    Frame();
    EXPECT_FALSE(Alive(unit));
    EXPECT_EQ(RecordingFlow::s_Reports.size(), 1u);
}

TEST_F(UnitLife, AnInvaderKnockedOverAPitSinksToItsFloorAndDiesWithReasonOneAndThePitsIndex)
{
    // Given a value of its own, so the report can be seen to take the index from the tile under
    // the unit.
    m_Board->GetTile(1, 4)->pitIndex = 3;
    // Column 3 is the last floor cell before the pit, so a push to the right carries the unit over
    // it.
    Unit* unit = Spawn(Cell(1, 3).x, Cell(1, 3).y);
    Frame();
    ASSERT_FALSE(unit->get_IsDead());
    EXPECT_FLOAT_EQ(unit->get_Height(), 0.0f) << "a ground unit rests on the floor ";
    unit->ApplyKnockback(1.0f, 0.0f, 60.0f, 0.0f);
    EXPECT_EQ(unit->get_State(), Unit::kKnocked);
    int frames = 0;
    while (!unit->get_IsDead() && frames < 200)
    {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(unit->get_IsDead());
    ASSERT_EQ(RecordingFlow::s_Reports.size(), 1u);
    EXPECT_EQ(RecordingFlow::s_Reports[0].reason, Unit::kFell);
    EXPECT_EQ(RecordingFlow::s_Reports[0].pit, 3);
    EXPECT_TRUE(unit->get_IsFalling());
    EXPECT_FLOAT_EQ(unit->get_Height(), unit->height);
    // Below the floor level of 0, so the unit sank before it died instead of dying at the pit's
    // edge.
    EXPECT_LT(unit->get_Height(), 0.0f);
}

TEST_F(UnitLife, AFallScattersNinePiecesOfTheTilesetsGoreOnlyWhereThePlayerShowsThem)
{
    // Pieces need both this text and the option below; the two passes further down take away one
    // at a time.
    SetTilesetText(game::TilesetInfo::kGoreKey, "pit_bits");
    game::PlayerOptions::displayFlagB = true;
    Unit* shown = Spawn(Cell(1, 3).x, Cell(1, 3).y);
    Frame();
    shown->ApplyKnockback(1.0f, 0.0f, 60.0f, 0.0f);
    for (int frames = 0; !shown->get_IsDead() && frames < 200; ++frames)
        Frame();
    ASSERT_TRUE(shown->get_IsDead());
    ASSERT_EQ(RecordingFlow::s_Reports.back().reason, Unit::kFell);
    // The whole recorded string is matched, so the tile set's name and the number of pieces are
    // checked together with the effect.
    ASSERT_EQ(
        std::count(RecordingDecorator::s_Shown.begin(), RecordingDecorator::s_Shown.end(), "fall pit_bits 9"),
        1);
    // At the unit's place and the pull of its picture toward the pit's middle.
    EXPECT_LT(Vector2::Distance(RecordingDecorator::s_FallDebrisAt, Cell(1, 4)), 0.12f);
    // Lets the dead unit be removed before the next one is put in the same cell.
    Frame();
    EXPECT_FALSE(Alive(shown));

    // The option off, or a tile set without gore: no pieces.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Pass 0 has the option off with the gore text still set; pass 1 has the option on and the
        // text emptied. So each condition is shown to be enough by itself to stop the pieces.
        game::PlayerOptions::displayFlagB = pass == 1;
        if (pass == 1)
            SetTilesetText(game::TilesetInfo::kGoreKey, "");
        // Drops what the earlier falls recorded, or the first unit's pieces would fail the check
        // below.
        RecordingDecorator::s_Shown.clear();
        Unit* hidden = Spawn(Cell(1, 3).x, Cell(1, 3).y);
        Frame();
        hidden->ApplyKnockback(1.0f, 0.0f, 60.0f, 0.0f);
        for (int frames = 0; !hidden->get_IsDead() && frames < 200; ++frames)
            Frame();
        ASSERT_TRUE(hidden->get_IsDead());
        EXPECT_EQ(RecordingFlow::s_Reports.back().reason, Unit::kFell);
        // rfind with position 0 tests for a prefix: 0 means that the text starts with "fall".
        // Other effects may appear.
        for (const std::string& shownEffect : RecordingDecorator::s_Shown)
            EXPECT_NE(shownEffect.rfind("fall", 0), 0u) << pass;
        Frame();
    }
}

TEST_F(UnitLife, DamageThroughResistanceAndConditionLeavesOneHitPointAndAHugeBlowGoreWithoutCorpse)
{
    // At a scale of 1 the difficulty adds nothing, so the pool is exactly the 10 that the sums
    // below need.
    m_Flow->difficultyScale = 1.0f;
    Unit* unit = Place(Cell(2, 2).x, Cell(2, 2).y);
    // Written between placing and starting, so that the start already sees it.
    unit->physicalResistance = 0.25f;
    Start(unit);
    EXPECT_FLOAT_EQ(unit->maxHP, 10.0f);
    auto* slow = pravik::New<Condition>(unit, 10, 0, 10.0f);
    slow->SetFactors(0.2f, 0.2f, 1.2f);
    unit->AddCondition(slow);
    EXPECT_FLOAT_EQ(unit->damageTakenFactor, 1.2f);

    // 10 * (1 - 0.25) * 1.2 = 9, which leaves 1 of 10. The tolerance allows for rounding in the
    // factors.
    EXPECT_FALSE(unit->TakeDamage(0, 0, -1, 10.0f));
    EXPECT_NEAR(unit->get_HP(), 1.0f, 1e-5f);

    EXPECT_TRUE(unit->TakeDamage(0, 0, 5, 1000.0f));
    // The blow comes to 1000 * 0.75 * 1.2 = 900, but the hit points stop at -10 and do not go to
    // -899.
    EXPECT_FLOAT_EQ(unit->get_HP(), -10.0f);
    ASSERT_EQ(RecordingFlow::s_Reports.size(), 1u);
    EXPECT_EQ(RecordingFlow::s_Reports[0].reason, Unit::kKilled);
    EXPECT_EQ(RecordingDecorator::Count("splat"), 1) << "gore";
    EXPECT_EQ(RecordingDecorator::Count("blood"), 1);
    EXPECT_EQ(RecordingDecorator::Count("burst"), 0);
    EXPECT_FALSE(unit->HasAnimation(6));
    Frame();
    Frame();
    EXPECT_FALSE(Alive(unit)) << "no corpse stays";
    EXPECT_EQ(RecordingFlow::s_Reports.size(), 1u);
}

TEST_F(UnitLife, FiveSourcesWithinTheWindowMakeAComboOfFiveAndASixthStillReportsFive)
{
    Unit* unit = Place(Cell(2, 2).x, Cell(2, 2).y);
    // Large enough for the six hits of 1 to leave the unit alive, so that the kill below is what
    // sends the report.
    unit->maxHP = 100.0f;
    Start(unit);
    for (int source = 0; source < 5; ++source)
    {
        unit->TakeDamage(2, 2, source, 1.0f);
        // Half a second between sources keeps them all inside the window of 3 s.
        m_Flow->gameTime += 0.5f;
    }
    EXPECT_EQ(unit->get_ComboCount(), 5);
    // Any id not seen before counts as another source. The unit's own count has no limit at five,
    // while the report stops there.
    unit->TakeDamage(2, 2, 2005, 1.0f);
    EXPECT_EQ(unit->get_ComboCount(), 6);
    unit->Kill(Unit::kKilled);
    ASSERT_EQ(RecordingFlow::s_Reports.size(), 1u);
    EXPECT_EQ(RecordingFlow::s_Reports[0].combo, 5);
    // A second kill changes nothing.
    unit->Kill(Unit::kKilled);
    // The first death is final, so code that kills twice cannot send two reports.
    EXPECT_EQ(RecordingFlow::s_Reports.size(), 1u);
}

TEST_F(UnitLife, TheComboWindowClosesThreeSecondsAfterTheLastNewSource)
{
    Unit* unit = Place(Cell(2, 2).x, Cell(2, 2).y);
    unit->maxHP = 100.0f;
    Start(unit);
    unit->TakeDamage(2, 2, 1, 1.0f);
    m_Flow->gameTime += 1.0f;
    unit->TakeDamage(2, 2, 2, 1.0f);
    // The second source came 1 s after the first and renewed the stamp, so 3 s from here is the
    // edge of the window and both sources still count.
    m_Flow->gameTime += 3.0f;
    EXPECT_EQ(unit->get_ComboCount(), 2) << "exactly 3 s is still inside";
    m_Flow->gameTime += 0.01f;
    EXPECT_EQ(unit->get_ComboCount(), 0);
    unit->TakeDamage(2, 2, 3, 1.0f);
    // Were the old sources kept, this would be 3. An expired set is emptied when the next source
    // arrives, not when the window closes.
    EXPECT_EQ(unit->get_ComboCount(), 1) << "an old set is cleared by the next source";
    // A known source keeps the stamp at no older than half the window.
    m_Flow->gameTime += 2.5f;
    unit->TakeDamage(2, 2, 3, 1.0f);
    // The stamp was 2.5 s old and moves up to 1.5 s old, so a repeated source leaves 1.5 s of the
    // window instead of a full 3 s.
    EXPECT_FLOAT_EQ(unit->comboStamp, m_Flow->gameTime - 1.5f);
    // Without a flow manager nothing is counted.
    game::GameFlowManager::Instance = nullptr;
    // The set still holds source 3, but without the manager there is no game time to measure it
    // against.
    EXPECT_EQ(unit->get_ComboCount(), 0);
}

// One row of the mode table: the case's name, the modes switched on, the unit's kind, and then the
// values expected after the start.
struct ModeCase
{
    const char* name;
    std::vector<int> modes;
    int kind;
    // The rows fill these by position and they are all floats, so changing their order here
    // without changing the rows would compare the wrong values and still compile.
    float maxHP, baseSpeed, mass, physicalDamage, cooldown, regeneration;
};

// Each row alters what its modes touch and expects the rest to stay as on the prefab. For example
// mode 4 gives 10.5 hit points and three times the mass, and mode 0 gives 9 and 0.85 even with the
// others on.
TEST_F(UnitLife, InvadersScaleByTheActiveModesAndWeakerInvadersExcludeTheOthers)
{
    // Prefab values: maxHP 10 (or 0.5), speed 1.0, mass 1, one attack of cooldown 3.
    const ModeCase cases[] = {
        {"none", {}, 30, 10.0f, 1.0f, 1.0f, 1.0f, 3.0f, 0.0f},
        {"faster", {2}, 30, 10.0f, 1.1f, 1.0f, 1.0f, 3.0f, 0.0f},
        {"tougher", {3}, 30, 12.0f, 1.0f, 1.0f, 1.0f, 3.0f, 0.0f},
        {"heavier", {4}, 30, 10.5f, 1.0f, 3.0f, 1.0f, 3.0f, 0.0f},
        {"harder hits, quicker attacks", {6}, 30, 10.0f, 1.0f, 1.0f, 1.1f, 1.5f, 0.0f},
        {"regenerating", {8}, 30, 10.0f, 1.0f, 1.0f, 1.0f, 3.0f, 0.049999997f * 10.0f},
        {"regenerating boss", {8}, 25, 10.0f, 1.0f, 1.0f, 1.0f, 3.0f, 0.0f},
        {"weaker over all others", {0, 2, 3, 4, 6, 8}, 30, 9.0f, 0.85f, 1.0f, 1.0f, 3.0f, 0.0f},
        {"unscaled kind 24", {2, 3, 4, 6, 8}, 24, 10.0f, 1.0f, 1.0f, 1.0f, 3.0f, 0.0f},
    };
    for (const ModeCase& row : cases)
    {
        // Modes can only be added by the helper, so each row needs a new manager to lose those of
        // the row before.
        game::UserDataManager::Instance = pravik::New<game::UserDataManager>();
        Modes({});
        for (int mode : row.modes)
            game::UserDataManager::get_Unlocks()->SetModeActive(ModeType(mode), true);
        Unit* unit = Place(Cell(2, 2).x, Cell(2, 2).y);
        // The values from here to the mass must be in place before Start, which scales what it
        // finds.
        unit->kind = row.kind;
        // 1.0 and not the default 2.0, which the cap of 1.2 would cut and so hide the factors 1.1
        // and 0.85.
        unit->baseSpeed = 1.0f;
        // With one attack in use, the second one in the list shows that unused attacks keep their
        // cooldown.
        unit->attackCount = 1;
        Body(unit)->set_mass(1.0f);
        Start(unit);
        EXPECT_NEAR(unit->maxHP, row.maxHP, 1e-5f) << row.name;
        // The current hit points are filled to the scaled maximum, not to the prefab's.
        EXPECT_FLOAT_EQ(unit->get_HP(), unit->maxHP) << row.name;
        EXPECT_NEAR(unit->baseSpeed, row.baseSpeed, 1e-6f) << row.name;
        EXPECT_NEAR(Body(unit)->get_mass(), row.mass, 1e-5f) << row.name;
        EXPECT_NEAR(unit->physicalDamage, row.physicalDamage, 1e-6f) << row.name;
        EXPECT_FLOAT_EQ(unit->attacks->get_Item(0)->cooldown, row.cooldown) << row.name;
        EXPECT_FLOAT_EQ(unit->attacks->get_Item(1)->cooldown, 3.0f) << row.name << ": only the used attacks";
        EXPECT_NEAR(unit->regeneration, row.regeneration, 1e-6f) << row.name;
        // Kind 30 gives 2030, so the ids of units as sources lie well above the small ones the
        // combo tests use.
        EXPECT_EQ(unit->get_SourceId(), row.kind + 2000) << row.name;
    }
}

TEST_F(UnitLife, DifficultyGrowsHitPointsSpeedAndMassAndSpeedStaysCapped)
{
    m_Flow->difficultyScale = 2.0f;
    Unit* unit = Place(Cell(2, 2).x, Cell(2, 2).y);
    unit->baseSpeed = 1.0f;
    Body(unit)->set_mass(1.0f);
    Start(unit);
    // The extra point goes on before the factor: (10 + 1) * 1.07 = 11.77, where the other order
    // would give 11.7.
    EXPECT_NEAR(unit->maxHP, 11.0f * 1.07f, 1e-5f);
    EXPECT_NEAR(unit->baseSpeed, 1.03f, 1e-6f);
    // For a mass of 1 the sum is 1.24.
    EXPECT_NEAR(Body(unit)->get_mass(), 0.1f + 1.14f, 1e-5f);
    // Weaker invaders: a small pool loses one point but never falls below 1 (a
    // pool of 0.5 would otherwise start dead).
    Modes({0});
    // Set back to 1, so that the two pools below change through the mode alone.
    m_Flow->difficultyScale = 1.0f;
    Unit* small = Place(Cell(2, 3).x, Cell(2, 3).y);
    small->maxHP = 0.5f;
    Start(small);
    // Taking a point from 0.5 would give -0.5; the floor lifts it to 1, above what the unit had.
    EXPECT_FLOAT_EQ(small->maxHP, 1.0f);
    EXPECT_FALSE(small->get_IsDead());
    Unit* large = Place(Cell(2, 4).x, Cell(2, 4).y);
    large->maxHP = 20.0f;
    Start(large);
    // A larger pool loses a tenth, here 2; for the pool of 10 in the mode table that tenth is the
    // single point.
    EXPECT_FLOAT_EQ(large->maxHP, 18.0f);
}

TEST_F(UnitLife, OnlyInvadersOfKindsOtherThan24StampTheLastInvaderUpdate)
{
    Unit* unit = Spawn(Cell(2, 1).x, Cell(2, 1).y);
    m_Flow->gameTime = 7.0f;
    Frame();
    // The clock moves on by the frame's 0.02 s before the unit updates, so the stamp is the new
    // time and not 7.0.
    EXPECT_FLOAT_EQ(Unit::LastInvaderUpdate, 7.02f);
    // Taken out of play, or it would stamp again in the next frame and hide what the second unit
    // does.
    unit->Kill(Unit::kReplaced);
    Unit* quiet = Place(Cell(2, 2).x, Cell(2, 2).y);
    quiet->kind = 24;
    Start(quiet);
    Frame();
    // Game time has moved on another frame, so an unchanged stamp shows that kind 24 left it
    // alone.
    EXPECT_FLOAT_EQ(Unit::LastInvaderUpdate, 7.02f);
}

TEST_F(UnitLife, AUnitOffTheBoardDiesAtOnceAndOneOffTheFloorOnItsTenthFrame)
{
    // A negative x lies left of the board, where there is no tile at all; that counts as a fall,
    // but with no pit to name.
    Unit* outside = Spawn(-1.0f, 0.5f);
    Frame();
    ASSERT_TRUE(outside->get_IsDead());
    EXPECT_EQ(RecordingFlow::s_Reports.back().reason, Unit::kFell);
    EXPECT_EQ(RecordingFlow::s_Reports.back().pit, -1);

    // A wall cell is neither floor nor pit.
    for (int kind : {30, 25})
    {
        // Row 0 is the wall along the bottom of the corridor.
        Unit* stuck = Place(Cell(0, 3).x, Cell(0, 3).y);
        stuck->kind = kind;
        Start(stuck);
        // Zeroed after the start, so that the unit cannot walk off the wall before the tenth
        // frame. Both speeds are written since nothing is recalculated here.
        stuck->baseSpeed = stuck->speed = 0.0f;
        Frames(9);
        EXPECT_FALSE(stuck->get_IsDead()) << kind;
        Frame();
        // Kind 25 is the exception and lives on where kind 30 dies on exactly this frame.
        EXPECT_EQ(stuck->get_IsDead(), kind != 25) << kind;
        if (kind != 25)
        {
            EXPECT_EQ(RecordingFlow::s_Reports.back().reason, Unit::kOffFloor);
        }
        // Clears away the survivor of kind 25; for the unit that is already dead a further kill
        // has no effect.
        stuck->Kill(Unit::kReplaced);
    }
}

TEST_F(UnitLife, AUnitWhoseRouteTheFieldLacksIsLoggedAndStands)
{
    Unit* unit = Place(Cell(2, 2).x, Cell(2, 2).y);
    unit->routeId = 9;
    // Has to exist before the start, which is when the missing route is logged.
    LogCatcher log;
    Start(unit);
    EXPECT_EQ(log.Count("route 9"), 1);
    EXPECT_EQ(unit->route, nullptr);
    EXPECT_FALSE(unit->routeHasLink);
    EXPECT_EQ(unit->get_State(), Unit::kWalking) << "no first state is set";
    const Vector2 before = unit->get_Position();
    Frames(20);
    EXPECT_FALSE(unit->get_IsDead());
    // Twenty frames are 0.4 s, enough for a walking unit to cover far more than this tolerance.
    EXPECT_LT(Vector2::Distance(unit->get_Position(), before), 1e-4f);
}

TEST_F(UnitLife, ShatteringGoldAndSilentDeathsTakePrecedenceOverGoreAndCorpse)
{
    // A known sum, so that each payment of 50 can be read off: 150 and then 200.
    m_Flow->gold = 100;
    Unit* shattered = Spawn(Cell(2, 1).x, Cell(2, 1).y);
    shattered->AddCondition(pravik::New<Condition>(shattered, 0, 1, 5.0f));
    shattered->Kill(Unit::kKilled);
    EXPECT_EQ(RecordingDecorator::Count("burst"), 1);
    EXPECT_EQ(RecordingDecorator::Count("scatter"), 1);
    EXPECT_EQ(RecordingDecorator::Count("splat"), 1);

    // From here the counts belong to the two golden units alone.
    RecordingDecorator::s_Shown.clear();
    Unit* golden = Spawn(Cell(2, 2).x, Cell(2, 2).y);
    golden->AddCondition(pravik::New<Condition>(golden, 9, 0, 5.0f));
    golden->Kill(Unit::kEscaped);
    EXPECT_EQ(m_Flow->gold, 150) << "a gold condition pays on any reason, escapes included";
    EXPECT_EQ(RecordingDecorator::Count("text"), 1);
    Unit* goldenKilled = Spawn(Cell(2, 3).x, Cell(2, 3).y);
    goldenKilled->AddCondition(pravik::New<Condition>(goldenKilled, 9, 0, 5.0f));
    goldenKilled->Kill(Unit::kKilled);
    EXPECT_EQ(m_Flow->gold, 200);
    // Both golden units paid, but the escaped one did not show this effect, so the count is 1 and
    // not 2.
    EXPECT_EQ(RecordingDecorator::Count("kind"), 1) << "the gold death";
    EXPECT_EQ(RecordingDecorator::Count("splat"), 0);

    RecordingDecorator::s_Shown.clear();
    Unit* silent = Spawn(Cell(2, 4).x, Cell(2, 4).y);
    // The first argument differs from the damage calls that show gore; the unit dies without a
    // single effect being recorded.
    silent->TakeDamage(3, 2, -1, 100.0f);
    EXPECT_TRUE(silent->get_IsDead());
    EXPECT_TRUE(RecordingDecorator::s_Shown.empty());
    // One report for each of the four deaths: a silent death leaves out the presentation but is
    // still reported.
    EXPECT_EQ(RecordingFlow::s_Reports.size(), 4u);
    Frames(2);
    for (Unit* unit : {shattered, golden, goldenKilled, silent})
        EXPECT_FALSE(Alive(unit));
}

TEST_F(UnitLife, ATypeElevenConditionRaisesUnitTwelveOnlyAfterAReasonZeroDeath)
{
    Unit* unit = Spawn(Cell(2, 2).x, Cell(2, 2).y);
    unit->AddCondition(pravik::New<Condition>(unit, 11, 0, 5.0f));
    unit->Kill(Unit::kKilled);
    // The unit was killed, not escaped, so this effect comes with the raising of the new unit.
    EXPECT_EQ(RecordingDecorator::Count("vanish"), 1);
    Unit* other = Spawn(Cell(2, 3).x, Cell(2, 3).y);
    other->AddCondition(pravik::New<Condition>(other, 11, 0, 5.0f));
    other->Kill(Unit::kReplaced);
    // Unchanged after the second death, whose reason is kReplaced, so that one raised nothing.
    EXPECT_EQ(RecordingDecorator::Count("vanish"), 1);
    // The raised unit is a fresh instance of prefab 12 where the first one died.
    int risen = 0;
    // The search also finds the prefab, itself a live object of the same name, so it is left out
    // of the count. The position then ties the risen unit to the first death in column 2 and not
    // to the second in column 3.
    for (Unit* any : *TavroEngine::Object::FindObjectsOfType<Unit>())
        if (any->get_gameObject()->get_name()->ToUtf8().starts_with("Risen") && any != Prefab(12))
        {
            ++risen;
            EXPECT_LT(Vector2::Distance(any->get_Position(), Cell(2, 2)), 1e-4f);
        }
    EXPECT_EQ(risen, 1);
}

} // namespace
} // namespace UnitLifeTests
