// The barracks on a 5 x 5 board with a route: the rally cell, raised units
// and their dismissal.
#include <gtest/gtest.h>

#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/player/AchievementTracker.h"
#include "game/traps/Trap.h"
#include "tests/game/traps/TrapScene.h"

namespace BarracksTests
{
namespace
{
using game::BarracksTrap;
using TavroEngine::Vector2;

// Fixture with a walled board and a unit library that the barracks can raise from. Each test
// places its barracks with PlaceBarracks and then steers it with Tap, the same input path a rally
// choice takes. The board strings run from the top row down to row 0, so the "1" in the second
// string is the wall at row 3, column 2.
class BarracksScene : public TrapScene
{
protected:
    void SetUp() override
    {
        TrapScene::SetUp();
        ASSERT_TRUE(BuildBoard({"00000", "00100", "a0007", "00000", "00000"}, R"([["a", "7"]])"));
        m_Soldier = MakeGameObject("Soldier", m_Library->get_gameObject());
        m_Soldier->AddComponent<GameTests::StillUnit>();
        // All twelve kinds share one prefab, so a test may set unitKind to any value from 0 to 11
        // and still get a unit.
        m_Library->unitPrefabs = pravik::Array<TavroEngine::GameObject*>::New(12);
        for (int32_t kind = 0; kind < 12; ++kind)
            m_Library->unitPrefabs->Data()[kind] = m_Soldier;
        MakeTrapPrefab<BarracksTrap>();
    }
    BarracksTrap* PlaceBarracks(int32_t row, int32_t col)
    {
        // The cast is unchecked. It holds because SetUp makes BarracksTrap the prefab that Place
        // builds from.
        auto* barracks = static_cast<BarracksTrap*>(Place(row, col));
        // This sets only the field. get_IsReady also needs a rally cell and room for another unit,
        // which is what the tests tell apart.
        barracks->isReady = true;
        return barracks;
    }
    void Tap(BarracksTrap* barracks, int32_t row, int32_t col)
    {
        // Passes a world position, not a cell, so the barracks has to find the tile itself.
        barracks->OnPositionInput(m_Board->GetTile(row, col)->get_Position());
    }

    TavroEngine::GameObject* m_Soldier = nullptr;
};

TEST_F(BarracksScene, ItRalliesOnOneOfItsEightNeighboursAndATappedRefusalKeepsTheOldCell)
{
    BarracksTrap* barracks = PlaceBarracks(2, 2);
    EXPECT_FALSE(barracks->get_IsReady()) << "no rally cell yet";
    Tap(barracks, 1, 1); // diagonal
    ASSERT_EQ(barracks->rallyTile, m_Board->GetTile(1, 1));
    EXPECT_EQ(m_Board->GetTile(1, 1)->rallyOwner, barracks);
    EXPECT_TRUE(barracks->get_IsReady());

    BarracksTrap* other = PlaceBarracks(0, 0);
    Tap(other, 1, 0);
    const struct
    {
        int32_t row, col;
        const char* what;
    } refused[] = {
        {2, 2, "its own cell"}, {0, 2, "two steps away"}, {3, 2, "a wall"}, {1, 0, "another's rally cell"}};
    // A refusal must change nothing, so after each one both sides of the link are checked: the
    // barracks' rallyTile and the tile's rallyOwner.
    for (const auto& r : refused)
    {
        Tap(barracks, r.row, r.col);
        EXPECT_EQ(barracks->rallyTile, m_Board->GetTile(1, 1)) << r.what;
        EXPECT_EQ(m_Board->GetTile(1, 1)->rallyOwner, barracks) << r.what << ": the old cell stays held";
    }
    EXPECT_EQ(m_Board->GetTile(1, 0)->rallyOwner, other);
    // An accepted move has to release the old tile as well as claim the new one; otherwise (1, 1)
    // would stay held.
    Tap(barracks, 2, 3);
    EXPECT_EQ(barracks->rallyTile, m_Board->GetTile(2, 3));
    EXPECT_EQ(m_Board->GetTile(1, 1)->rallyOwner, nullptr);
}

TEST_F(BarracksScene, ItRaisesUpToItsMaximumAndANewRallyDismissesThemAll)
{
    BarracksTrap* barracks = PlaceBarracks(2, 2);
    Tap(barracks, 2, 1);
    game::Unit* first = barracks->RaiseUnit();
    game::Unit* second = barracks->RaiseUnit();
    ASSERT_NE(first, nullptr);
    // The bound allows a unit to stand up to 0.08 off the cell's centre on each axis: the diagonal
    // is 0.08 * 1.4142 = 0.1131, just under 0.1132.
    EXPECT_LE((first->get_Position() - m_Board->GetTile(2, 1)->get_Position()).get_magnitude(),
              0.08f * 1.415f);
    EXPECT_EQ(barracks->GetUnitCount(), 2);
    EXPECT_FALSE(barracks->get_IsReady()) << "two alive";
    // The count is read with no frame in between, so the death must reach the barracks inside
    // Kill.
    first->Kill(game::Unit::kKilled);
    EXPECT_EQ(barracks->GetUnitCount(), 1) << "a dying unit tells its barracks";
    EXPECT_TRUE(barracks->get_IsReady());
    barracks->SetTier(1);
    barracks->SetTier(2);
    EXPECT_EQ(barracks->maxUnits, 3);

    // The second unit is still alive, so this makes two of a maximum of three. The new rally then
    // has more than one unit to dismiss.
    game::Unit* third = barracks->RaiseUnit();
    Tap(barracks, 1, 1);
    EXPECT_EQ(barracks->GetUnitCount(), 0);
    EXPECT_TRUE(second->get_IsDead());
    EXPECT_TRUE(third->get_IsDead());

    // Raising works again straight after the dismissal, without another tap, because the barracks
    // keeps its new rally cell.
    game::Unit* kept = barracks->RaiseUnit();
    m_Board->RemoveOccupant(2, 2);
    EXPECT_TRUE(kept->get_IsDead()) << "the barracks' removal dismisses its units";
    EXPECT_EQ(m_Board->GetTile(1, 1)->rallyOwner, nullptr);
}

TEST_F(BarracksScene, EveryRaisedUnitIsCountedAsSummonedByItsKind)
{
    using game::AchievementTracker;
    // The tracker is static and outlives a test, so it is cleared here and again at the end.
    AchievementTracker::Reset();
    BarracksTrap* barracks = PlaceBarracks(2, 2);
    Tap(barracks, 2, 1);
    barracks->unitKind = 11;
    // Room for three living units, so that the third raise is not held back by the maximum.
    barracks->maxUnits = 3;
    // Starting at 48 puts the two sides of the limit one raise apart: 49 stays locked, 50 unlocks.
    AchievementTracker::SummonCount = 48;
    ASSERT_NE(barracks->RaiseUnit(), nullptr);
    EXPECT_EQ(AchievementTracker::SummonCount, 49);
    EXPECT_FALSE(AchievementTracker::IsUnlocked(int32_t(game::AchievementId::Summons)));
    barracks->RaiseUnit();
    EXPECT_TRUE(AchievementTracker::IsUnlocked(int32_t(game::AchievementId::Summons))) << "the 50th";
    barracks->unitKind = 2;
    barracks->RaiseUnit();
    EXPECT_EQ(AchievementTracker::SummonCount, 50) << "other kinds are not counted";
    AchievementTracker::Reset();
}

} // namespace
} // namespace BarracksTests
