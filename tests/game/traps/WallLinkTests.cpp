// The wall-linked traps on wall cells of the 5 x 5 board: the depth-first
// chain, presses and their wear, relays, triggers and connector shapes.
#include <gtest/gtest.h>

#include <cmath>

#include "game/board/Tile.h"
#include "game/traps/WallLinkTraps.h"
#include "tests/game/traps/TrapScene.h"

namespace WallLinkTests
{
namespace
{
using game::WallConnectorTrap;
using game::WallLinkTrap;
using game::WallPressTrap;
using game::WallRelayTrap;
using game::WallTriggerTrap;

class WallLinkScene : public TrapScene
{
protected:
    template <typename T> T* PlaceOnWall(int32_t row, int32_t col, int32_t direction = 0)
    {
        m_Board->GetTile(row, col)->type = WallLinkTrap::kWallCell;
        MakeTrapPrefab<T>();
        return static_cast<T*>(Place(row, col, direction));
    }
    // Ends the activation as its clip's end would.
    void EndActivation(game::Trap* trap)
    {
        trap->OnAnimationCompleted(trap->animator,
                                   trap->animator->GetLibrary()->FindClip(System::String::New("activate")));
    }
};

TEST_F(WallLinkScene, AChainReachesEveryLinkedTrapOnceAroundARing)
{
    WallPressTrap* ring[4] = {PlaceOnWall<WallPressTrap>(1, 1), PlaceOnWall<WallPressTrap>(1, 2),
                              PlaceOnWall<WallPressTrap>(2, 2), PlaceOnWall<WallPressTrap>(2, 1)};
    // A press off the walls is not linked.
    MakeTrapPrefab<WallPressTrap>();
    auto* loose = static_cast<WallPressTrap*>(Place(1, 3));
    auto* visited = pravik::New<System::Collections::Generic::List<WallLinkTrap*>>();
    EXPECT_TRUE(ring[0]->PropagateChain(visited));
    ASSERT_EQ(visited->get_Count(), 4);
    // Depth-first: left, right, below, above from each.
    EXPECT_EQ(visited->get_Item(0), ring[0]);
    EXPECT_EQ(visited->get_Item(1), ring[1]);
    EXPECT_EQ(visited->get_Item(2), ring[2]);
    EXPECT_EQ(visited->get_Item(3), ring[3]);
    for (WallPressTrap* press : ring)
    {
        EXPECT_TRUE(press->isActivating);
        EXPECT_FLOAT_EQ(press->wear, 0.1f * press->damageBonus) << "struck once";
    }
    EXPECT_FALSE(loose->isActivating);
    EXPECT_FALSE(ring[2]->PropagateChain(visited)) << "already in the list";
}

// Two chains' lists in turn (as a relay resumes an older one): each keeps
// its own members.
TEST_F(WallLinkScene, ChainsWalkedInTurnEachKeepTheirOwnMembers)
{
    WallLinkTrap* ring[3] = {PlaceOnWall<WallLinkTrap>(1, 1), PlaceOnWall<WallLinkTrap>(1, 2),
                             PlaceOnWall<WallLinkTrap>(2, 2)};
    using Chain = System::Collections::Generic::List<WallLinkTrap*>;
    auto* older = pravik::New<Chain>();
    EXPECT_TRUE(ring[0]->PropagateChain(older));
    auto* newer = pravik::New<Chain>();
    EXPECT_TRUE(ring[2]->PropagateChain(newer));
    EXPECT_EQ(newer->get_Count(), 3);
    EXPECT_FALSE(ring[1]->PropagateChain(older)) << "still in the older list";
    WallLinkTrap* added = PlaceOnWall<WallLinkTrap>(2, 1);
    EXPECT_TRUE(added->PropagateChain(older));
    EXPECT_EQ(older->get_Count(), 4);
    EXPECT_TRUE(added->PropagateChain(newer)) << "new to the newer list";
    EXPECT_EQ(newer->get_Count(), 4);
    // A list emptied elsewhere is read again.
    older->Clear();
    EXPECT_TRUE(ring[0]->PropagateChain(older));
    EXPECT_EQ(older->get_Count(), 4);
}

// The chain reads the board's linked traps from a copy kept between chains:
// every change of the board's traps shows in the next chain.
TEST_F(WallLinkScene, TheNextChainSeesTrapsPlacedRemovedAndDestroyedSinceTheLast)
{
    using Chain = System::Collections::Generic::List<WallLinkTrap*>;
    WallLinkTrap* row[4] = {PlaceOnWall<WallLinkTrap>(1, 0), PlaceOnWall<WallLinkTrap>(1, 1),
                            PlaceOnWall<WallLinkTrap>(1, 2), PlaceOnWall<WallLinkTrap>(1, 3)};
    auto walk = [&](WallLinkTrap* from)
    {
        auto* visited = pravik::New<Chain>();
        from->PropagateChain(visited);
        return visited->get_Count();
    };
    EXPECT_EQ(walk(row[0]), 4);
    // Taken off the board: the row splits.
    m_Board->RemoveOccupant(1, 2);
    EXPECT_EQ(walk(row[0]), 2);
    EXPECT_EQ(walk(row[3]), 1);
    // A new one mends it, and one above joins.
    WallLinkTrap* mended = PlaceOnWall<WallLinkTrap>(1, 2);
    WallLinkTrap* above = PlaceOnWall<WallLinkTrap>(2, 2);
    EXPECT_EQ(walk(row[0]), 5);
    // Destroyed while still on its tile: passed over, as a dead trap is.
    TavroEngine::Object::Destroy(above->get_gameObject());
    EndFrame();
    EXPECT_EQ(walk(row[3]), 4);
    // A trap written onto a tile by hand is seen once the board is told.
    auto* byHand = static_cast<WallLinkTrap*>(Place(3, 2));
    m_Board->GetTile(3, 2)->trap = nullptr;
    m_Board->GetTile(2, 2)->type = WallLinkTrap::kWallCell;
    m_Board->GetTile(2, 2)->trap = byHand;
    byHand->tile = m_Board->GetTile(2, 2);
    game::FieldManager::NoteTrapCellsChanged();
    EXPECT_EQ(walk(mended), 5);
}

// A wall cell can hold a trap whose own tile is elsewhere: the chain takes
// it in there and goes on from the trap's own tile, not from the wall cell.
TEST_F(WallLinkScene, AChainGoesOnFromATrapsOwnTileWhenAWallCellHoldsItFromElsewhere)
{
    using Chain = System::Collections::Generic::List<WallLinkTrap*>;
    WallLinkTrap* start = PlaceOnWall<WallLinkTrap>(1, 0);
    auto* away = static_cast<WallLinkTrap*>(Place(3, 3)); // a floor cell
    m_Board->GetTile(1, 1)->type = WallLinkTrap::kWallCell;
    m_Board->GetTile(1, 1)->trap = away;
    game::FieldManager::NoteTrapCellsChanged();
    WallLinkTrap* besideTheWallCell = PlaceOnWall<WallLinkTrap>(1, 2);
    WallLinkTrap* besideItsTile = PlaceOnWall<WallLinkTrap>(3, 4);
    auto* visited = pravik::New<Chain>();
    EXPECT_TRUE(start->PropagateChain(visited));
    ASSERT_EQ(visited->get_Count(), 3);
    EXPECT_EQ(visited->get_Item(0), start);
    EXPECT_EQ(visited->get_Item(1), away);
    EXPECT_EQ(visited->get_Item(2), besideItsTile);
    EXPECT_NE(besideTheWallCell->chainMark, start->chainMark);
    // Its tile is no wall cell: a chain from beside it does not come back.
    auto* back = pravik::New<Chain>();
    EXPECT_TRUE(besideItsTile->PropagateChain(back));
    ASSERT_EQ(back->get_Count(), 1);
}

TEST_F(WallLinkScene, ATriggersActivationFiresThePressesAtOnceAndARelayDelaysTheFarOne)
{
    WallTriggerTrap* trigger = PlaceOnWall<WallTriggerTrap>(2, 0);
    WallPressTrap* nearPress = PlaceOnWall<WallPressTrap>(2, 1);
    WallRelayTrap* relay = PlaceOnWall<WallRelayTrap>(2, 2);
    WallPressTrap* farPress = PlaceOnWall<WallPressTrap>(2, 3);
    Frame(0.02); // loaded
    trigger->OnPositionInput(TavroEngine::Vector2(0.0f, 0.0f));
    EXPECT_TRUE(trigger->isActivating);
    trigger->OnAnimationEvent(nullptr, nullptr, 0);
    EXPECT_TRUE(nearPress->isActivating);
    EXPECT_TRUE(relay->busy);
    EXPECT_FALSE(farPress->isActivating);
    // A second chain while the relay waits is absorbed.
    EndActivation(nearPress);
    trigger->OnAnimationEvent(nullptr, nullptr, 0);
    Run(0.2, 0.05);
    EXPECT_FALSE(farPress->isActivating);
    Run(0.1, 0.05);
    EXPECT_TRUE(farPress->isActivating);
    EXPECT_FALSE(relay->busy);
    EXPECT_FLOAT_EQ(farPress->wear, 0.1f * farPress->damageBonus) << "reached once";
}

TEST_F(WallLinkScene, AChainStartedWhileARelayWaitsLeavesTheRelaysListAlone)
{
    WallTriggerTrap* trigger = PlaceOnWall<WallTriggerTrap>(2, 0);
    WallPressTrap* nearPress = PlaceOnWall<WallPressTrap>(2, 1);
    WallRelayTrap* relay = PlaceOnWall<WallRelayTrap>(2, 2);
    WallPressTrap* farPress = PlaceOnWall<WallPressTrap>(2, 3);
    WallPressTrap* apart = PlaceOnWall<WallPressTrap>(4, 4);
    Frame(0.02); // loaded
    trigger->OnAnimationEvent(nullptr, nullptr, 0);
    ASSERT_TRUE(relay->busy);
    EndActivation(nearPress);
    // Chains elsewhere, in turn, while the relay keeps the first one's list.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(apart->PropagateChain(nullptr)) << i;
        EndActivation(apart);
    }
    Run(0.3, 0.05);
    EXPECT_FALSE(relay->busy);
    EXPECT_TRUE(farPress->isActivating);
    EXPECT_FALSE(nearPress->isActivating) << "still in the kept list";
    EXPECT_FLOAT_EQ(nearPress->wear, 0.1f * nearPress->damageBonus) << "struck once";
}

TEST_F(WallLinkScene, TenChainedStrikesWearAPressToTwoThirdsAndRestRecoversIt)
{
    WallPressTrap* press = PlaceOnWall<WallPressTrap>(2, 2, 1);
    const float damage = press->damageBonus;
    ASSERT_FLOAT_EQ(damage, 20.0f) << "kind 5's 10 at research level 3";
    const float x = press->get_X(), y = press->get_Y();
    game::Unit* unit = MakeUnit(x - 0.2f, y);
    unit->maxHP = unit->hp = 1000.0f;
    float struck = 0.0f;
    for (int i = 0; i < 10; ++i)
    {
        const float before = unit->get_HP();
        press->PropagateChain(nullptr);
        EXPECT_TRUE(press->isActivating) << i;
        press->OnAnimationEvent(nullptr, nullptr, 0);
        struck += before - unit->get_HP();
        EndActivation(press);
        press->OnPositionInput(TavroEngine::Vector2(0.0f, 0.0f));
        EndActivation(press);
    }
    // Twenty presses, each a tenth of the way toward the full damage.
    EXPECT_NEAR(press->wear / damage, 1.0f - std::pow(0.9f, 20.0f), 1e-4f);
    EXPECT_GT(struck, 0.0f);

    WallPressTrap* chained = PlaceOnWall<WallPressTrap>(0, 0);
    for (int i = 0; i < 10; ++i)
    {
        chained->PropagateChain(nullptr);
        EndActivation(chained);
    }
    EXPECT_NEAR(chained->wear / chained->damageBonus, 0.6513f, 1e-3f);
    EXPECT_NEAR(chained->GetStrikeDamage(), chained->damageBonus * std::pow(0.9f, 10.0f), 1e-3f);

    // At rest: 0.05 a whole second.
    const float worn = chained->wear;
    Run(1.02, 0.01);
    EXPECT_NEAR(chained->wear, worn - 0.05f, 1e-5f);
    chained->Disable(5.0f);
    Run(2.0, 0.05);
    EXPECT_NEAR(chained->wear, worn - 0.05f, 1e-5f) << "no recovery while disabled";
}

TEST_F(WallLinkScene, ATrapThatPassesNoChainEndsItButStillStrikes)
{
    WallTriggerTrap* trigger = PlaceOnWall<WallTriggerTrap>(2, 0);
    WallPressTrap* stop = PlaceOnWall<WallPressTrap>(2, 1);
    stop->passesChain = false;
    WallPressTrap* beyond = PlaceOnWall<WallPressTrap>(2, 2);
    trigger->OnAnimationEvent(nullptr, nullptr, 0);
    EXPECT_TRUE(stop->isActivating);
    EXPECT_FALSE(beyond->isActivating);
}

TEST_F(WallLinkScene, AConnectorTakesTheShapeOfItsLinksWithoutBuyingATier)
{
    const struct
    {
        bool left, below, right, above;
        int32_t shape, turns;
    } cases[] = {
        {false, false, false, false, 0, 0}, {true, false, true, false, 3, 0},
        {false, true, false, true, 3, 1},   {true, false, false, false, 1, 0},
        {false, false, false, true, 1, 3},  {true, true, false, false, 2, 0},
        {true, true, true, false, 4, 0},    {true, true, true, true, 5, 0},
        {false, true, true, true, 4, 1},
    };
    for (const auto& c : cases)
    {
        const int32_t cells[4][3] = {{c.left, 2, 1}, {c.below, 1, 2}, {c.right, 2, 3}, {c.above, 3, 2}};
        for (const auto& cell : cells)
            if (cell[0])
                PlaceOnWall<WallPressTrap>(cell[1], cell[2]);
        WallConnectorTrap* connector = PlaceOnWall<WallConnectorTrap>(2, 2);
        const int32_t invested = connector->get_Invested();
        connector->UpdateLinkShape();
        EXPECT_EQ(connector->linkShape, c.shape) << c.left << c.below << c.right << c.above;
        EXPECT_EQ(connector->linkTurns, c.turns) << c.left << c.below << c.right << c.above;
        const float z = connector->get_transform()->get_localRotation().get_eulerDegrees().z;
        EXPECT_NEAR(std::fmod(z + 360.0f, 360.0f), 90.0f * float(c.turns), 1e-3f);
        EXPECT_EQ(connector->get_Tier(), 0);
        EXPECT_EQ(connector->get_Invested(), invested);
        for (int32_t row = 1; row <= 3; ++row)
            for (int32_t col = 1; col <= 3; ++col)
                m_Board->RemoveOccupant(row, col);
        EndFrame();
    }
}

TEST_F(WallLinkScene, ANewPieceReshapesTheConnectorsBesideIt)
{
    WallConnectorTrap* connector = PlaceOnWall<WallConnectorTrap>(2, 2);
    EXPECT_EQ(connector->linkShape, 0);
    PlaceOnWall<WallPressTrap>(2, 1);
    EXPECT_EQ(connector->linkShape, 1);
    PlaceOnWall<WallPressTrap>(2, 3);
    EXPECT_EQ(connector->linkShape, 3);
    EXPECT_EQ(connector->get_Tier(), 0);
    connector->PropagateChain(nullptr);
    EXPECT_EQ(connector->animator->GetActiveClip()->label->ToUtf8(), "activate");
}

} // namespace
} // namespace WallLinkTests
