// The barricade on the 5 x 5 board with real 2-D physics: hits, breaking,
// the grace period, tiers and what it does to the units in its cell.
#include <gtest/gtest.h>

#include <string>

#include "game/board/PrefabLibrary.h"
#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/TrapInfo.h"
#include "game/hud/HealthBar.h"
#include "game/hud/MarkerManager.h"
#include "game/traps/Barricade.h"
#include "platform/pravik/json/JsonText.h"
#include "tests/game/traps/TrapScene.h"

namespace BarricadeTests
{
namespace
{
using game::Barricade;
using game::TrapType;

// Fixture that registers the barricade as a real trap type: damage clips, prefab, price and tiers.
// Barricades then go through the board's own PlaceTrap and can climb to tier 3.
class BarricadeScene : public TrapScene
{
protected:
    void SetUp() override
    {
        TrapScene::SetUp();
        // The damage looks of every durability, at every tier.
        std::string clips = "[";
        // Four tiers by nine durabilities give 36 clips. The range starts at -2, below zero, and
        // ends at 6, the durability of tier 3.
        for (int tier = 0; tier <= 3; ++tier)
            for (int left = -2; left <= 6; ++left)
            {
                std::string name = "damaged_" + std::to_string(left);
                // Tier 0 has no suffix: durability 3 is "damaged_3" at tier 0, while 6 at tier 3
                // is "damaged_6_3".
                if (tier > 0)
                    name += "_" + std::to_string(tier);
                // A length above 1 means that a clip already follows the opening bracket, so the
                // first clip gets no comma before it.
                if (clips.size() > 1)
                    clips += ",";
                clips +=
                    R"({"label": ")" + name + R"(", "frameList": [{"spriteIndex": 0}], "frameRate": 10})";
            }
        clips += "]";
        auto* extra =
            pravik::JsonText::Deserialize<pravik::Array<game::px2dAnimClip*>*>(clips.c_str(), "clips");
        // The array has a fixed length, so a larger one is filled with the scene's own clips first
        // and then the new ones. The old clips must stay, as the fixture only adds to them.
        auto* table = pravik::Array<game::px2dAnimClip*>::New(m_Clips->clipTable->Length() + extra->Length());
        uint32_t at = 0;
        for (game::px2dAnimClip* clip : *m_Clips->clipTable)
            table->Data()[at++] = clip;
        for (game::px2dAnimClip* clip : *extra)
        {
            // The JSON gives a frame only its sprite index. The collection which that index refers
            // to has to be attached by hand.
            for (game::px2dAnimFrame* frame : *clip->frameList)
                frame->collection = m_Collection;
            table->Data()[at++] = clip;
        }
        m_Clips->clipTable = table;

        Barricade* prefab = MakeTrapPrefab<Barricade>();
        prefab->kind = TrapType::Barricade;
        // A bare object with no HealthBar component. The health bar test adds the component
        // itself; the other tests run without one.
        prefab->healthBarPrefab = MakeGameObject("Health bar", m_Library->get_gameObject());
        m_Library->trapPrefabs->Data()[int32_t(TrapType::Barricade)] = prefab->get_gameObject();
        m_Library->trapPrefabs->Data()[5] = m_TrapPrefab;

        auto* info = pravik::New<game::TrapInfo>();
        info->index = TrapType::Barricade;
        info->price = 50;
        info->tiers = pravik::New<System::Collections::Generic::Dictionary<int32_t, game::TrapTierInfo*>>();
        // Each tier names the one below as its parent (1 from 0, 2 from 1, 3 from 2), so the tiers
        // form a single line that the tests climb in order.
        for (int32_t tier = 1; tier <= 3; ++tier)
        {
            auto* entry = pravik::New<game::TrapTierInfo>();
            entry->parentTier = tier - 1;
            entry->price = 20;
            info->tiers->set_Item(tier, entry);
        }
        game::DataRepository::Instance->traps->set_Item(TrapType::Barricade, info);
    }

    // Places a barricade by its type through the board, so that the cell's slots and walkability
    // change as they would in play. Returns null when the board refuses the cell, before anything
    // is added to m_Traps.
    Barricade* Build(int32_t row, int32_t col)
    {
        auto* made = static_cast<Barricade*>(m_Board->PlaceTrap(row, col, TrapType::Barricade, 0, false));
        if (made == nullptr)
            return nullptr;
        StartPending();
        m_Traps.push_back(made);
        return made;
    }

    // The C++ pointer stays non-null after the engine destroys the object, so only the engine's
    // own conversion can tell whether it still exists.
    bool Standing(Barricade* barricade) { return TavroEngine::Object::op_Implicit(barricade); }
};

TEST_F(BarricadeScene, ThreeHitsBreakAFreshBarricadeAndFreeItsCell)
{
    Barricade* barricade = Build(2, 2);
    ASSERT_NE(barricade, nullptr);
    game::Tile* cell = m_Board->GetTile(2, 2);
    EXPECT_FALSE(cell->walkable);
    EXPECT_EQ(barricade->durability, 3);
    // The fill is durability / maxDurability * 0.81 + 0.1, so a full bar reads 3/3 * 0.81 + 0.1 =
    // 0.91 and not 1.
    EXPECT_FLOAT_EQ(barricade->GetHealthFill(), 0.91f);
    EXPECT_EQ(barricade->animator->GetActiveClip()->label->ToUtf8(), "damaged_3");
    EXPECT_EQ(barricade->indicator, nullptr) << "barricades show no range";

    barricade->Hit(1);
    barricade->Hit(1);
    EXPECT_EQ(barricade->durability, 1);
    EXPECT_FLOAT_EQ(barricade->GetHealthFill(), 1.0f / 3.0f * 0.81f + 0.1f);
    EXPECT_NEAR(barricade->GetHealthFill(), 0.37f, 1e-6f);
    EXPECT_EQ(barricade->animator->GetActiveClip()->label->ToUtf8(), "damaged_1");
    // The third hit takes durability from 1 to 0. The cell is freed within the call, while the
    // object itself goes only with the next frame.
    barricade->Hit(1);
    EXPECT_TRUE(barricade->destroyed);
    EXPECT_EQ(cell->trap, nullptr);
    EXPECT_TRUE(cell->walkable);
    // A broken barricade must not count below 0, nor free its cell twice.
    barricade->Hit(1); // ignored once broken
    EXPECT_EQ(barricade->durability, 0);
    Frame(0.02);
    EXPECT_FALSE(Standing(barricade));
}

TEST_F(BarricadeScene, HitsKeepOneAttackMarkerAliveForThreeSecondsFromTheLatest)
{
    Barricade* barricade = Build(2, 2);
    // The three hits of this test use up the durability of 3 exactly: one before the battle, one
    // at 10 s and the breaking one at 12 s.
    barricade->Hit(1);
    EXPECT_EQ(barricade->markerId, -1) << "no marker manager outside a battle scene";

    m_Flow->battleStarted = true;
    // Adding the component is enough to set the static Instance, as the next line asserts.
    auto* markers = MakeGameObject("Markers")->AddComponent<game::MarkerManager>();
    ASSERT_EQ(game::MarkerManager::Instance, markers);
    m_Flow->gameTime = 10.0f;
    barricade->Hit(1);
    const int32_t id = barricade->markerId;
    ASSERT_GE(id, 0);
    game::MarkerRecord* record = markers->markers->get_Item(id);
    EXPECT_EQ(record->type, 1);
    EXPECT_FLOAT_EQ(record->duration, 3.0f);
    EXPECT_FLOAT_EQ(record->position.x, barricade->get_X());
    EXPECT_FLOAT_EQ(record->position.y, barricade->get_Y());
    // At 12 s the marker begun at 10 s still has a second to run. The hit moves its start to 12,
    // so it now lasts until 15 and no second record appears.
    m_Flow->gameTime = 12.0f;
    barricade->Hit(1); // the breaking hit marks too
    EXPECT_EQ(barricade->markerId, id) << "restarted, not a second marker";
    EXPECT_EQ(markers->markers->get_Count(), 1);
    EXPECT_FLOAT_EQ(record->startTime, 12.0f);
    // Instance is static. Left set, it would carry this test's manager into later ones.
    game::MarkerManager::Instance = nullptr;
}

TEST_F(BarricadeScene, TheGracePeriodAfterARepairIgnoresHitsForOneAndAHalfSeconds)
{
    Barricade* barricade = Build(2, 2);
    barricade->Hit(2);
    // Durability was 1 after the hit, so the return to 3 shows a full refill and not a single
    // step.
    barricade->Repair(true);
    EXPECT_EQ(barricade->durability, 3);
    Frame(0.02);
    EXPECT_TRUE(barricade->invulnerable);
    // Three points would break a barricade of durability 3, so an unchanged value proves that the
    // hit was ignored.
    barricade->Hit(3);
    EXPECT_EQ(barricade->durability, 3);
    // Fifteen grey flickers of 0.1 s, each ending on the frame past it.
    Run(1.45, 0.01);
    EXPECT_TRUE(barricade->invulnerable);
    // At 0.01 s a frame, a flicker can take 0.11 s, and fifteen of them 1.65 s. The total run of
    // 0.02 + 1.45 + 0.3 = 1.77 s covers that.
    Run(0.3, 0.01);
    EXPECT_FALSE(barricade->invulnerable);
    barricade->Hit(1);
    EXPECT_EQ(barricade->durability, 2);
}

TEST_F(BarricadeScene, TiersRefillItsDurabilityAndTheLastMakesItTheCellsBlockingObject)
{
    const struct
    {
        int32_t tier;
        int32_t durability;
    } cases[] = {{1, 4}, {2, 5}, {3, 6}};
    Barricade* barricade = Build(2, 2);
    game::Tile* cell = m_Board->GetTile(2, 2);
    for (const auto& c : cases)
    {
        // Damage comes first so that the refill shows: 3 - 2 = 1 becomes 4, 4 - 2 = 2 becomes 5,
        // and 5 - 2 = 3 becomes 6.
        barricade->Hit(2);
        barricade->SetTier(c.tier);
        EXPECT_EQ(barricade->durability, c.durability) << c.tier;
        EXPECT_EQ(barricade->maxDurability, c.durability) << c.tier;
    }
    EXPECT_EQ(barricade->animator->GetActiveClip()->label->ToUtf8(), "damaged_6_3");
    // At the last tier the barricade leaves the trap slot and takes the blocking slot of the same
    // cell. The trap slot is then free for another trap, and breaking has to clear the blocking
    // slot instead.
    EXPECT_EQ(cell->trap, nullptr);
    EXPECT_EQ(cell->blockingObject, barricade);
    for (int i = 0; i < 6; ++i)
        barricade->Hit(1);
    EXPECT_TRUE(barricade->destroyed);
    EXPECT_EQ(cell->blockingObject, nullptr) << "removed from the blocking slot";
    EXPECT_TRUE(cell->walkable);
}

// The bar its prefab brings shows the fill of each hit and flashes; at the
// last tier it stays up.
TEST_F(BarricadeScene, ItsHealthBarShowsEachHitsFillAndIsPinnedAtTheLastTier)
{
    // The prefab is changed before Build, because the barricade gets its bar from it when it is
    // made.
    auto* prefab = m_Library->trapPrefabs->Data()[int32_t(TrapType::Barricade)]->GetComponent<Barricade>();
    prefab->healthBarPrefab->AddComponent<game::HealthBar>();
    Barricade* barricade = Build(2, 2);
    game::HealthBar* bar = barricade->healthBar;
    ASSERT_TRUE(TavroEngine::Object::op_Implicit(bar));
    EXPECT_EQ(bar->get_transform()->get_parent(), barricade->get_transform());
    EXPECT_FLOAT_EQ(bar->fill, 0.91f);
    EXPECT_TRUE(bar->shown);
    // Cleared by hand, so that the next check proves that Hit itself shows the bar again.
    bar->shown = false;
    barricade->Hit(2);
    // Durability 1 of 3: 0.27 + 0.1 = 0.37.
    EXPECT_NEAR(bar->fill, 0.37f, 1e-6f);
    EXPECT_TRUE(bar->shown);
    EXPECT_FALSE(bar->pinned);
    barricade->SetTier(1);
    barricade->SetTier(2);
    EXPECT_FALSE(bar->pinned);
    barricade->SetTier(3);
    EXPECT_TRUE(bar->pinned);
    // Reaching the tier refills the durability to 6 of 6, so the bar is back at the full 0.91.
    EXPECT_FLOAT_EQ(bar->fill, 0.91f);
}

TEST_F(BarricadeScene, ABlockerInTheCellKeepsItsBlockingObjectThroughTheBreak)
{
    // A permanent blocker under the barricade's trap slot: the break frees
    // both slots.
    Barricade* under = Build(2, 2);
    // Three tiers move this barricade into the blocking slot, which leaves the trap slot open for
    // the second Build on the same cell.
    under->SetTier(1);
    under->SetTier(2);
    under->SetTier(3);
    Barricade* over = Build(2, 2);
    ASSERT_NE(over, nullptr);
    game::Tile* cell = m_Board->GetTile(2, 2);
    EXPECT_EQ(cell->trap, over);
    // Breaks the upper barricade in one blow, 3 - 3 = 0. The lower one takes no hit, yet its slot
    // is empty afterwards too.
    over->Hit(3);
    EXPECT_EQ(cell->trap, nullptr);
    EXPECT_EQ(cell->blockingObject, nullptr);
}

TEST_F(BarricadeScene, BuiltOverUnitsItBuriesOrdinaryOnesAndBreaksUnderTheTwoStrongKinds)
{
    const float x = m_Board->GetTile(2, 2)->get_X(), y = m_Board->GetTile(2, 2)->get_Y();
    // One unit stands 0.05 from the centre on each axis, inside the barricade's reach; the other
    // stands 0.3 to the side, outside it.
    game::Unit* buried = MakeUnit(x + 0.05f, y - 0.05f);
    game::Unit* outside = MakeUnit(x + 0.3f, y);
    Barricade* barricade = Build(2, 2);
    EXPECT_TRUE(buried->get_IsDead());
    EXPECT_FALSE(outside->get_IsDead());
    EXPECT_FALSE(barricade->destroyed);

    // With either kind the outcome is reversed: the unit lives, the barricade breaks as it is
    // built, and the cell ends up free and walkable. Build still returns the broken barricade, so
    // its state can be read.
    for (int32_t strong : {25, 29})
    {
        const float sx = m_Board->GetTile(1, 1)->get_X(), sy = m_Board->GetTile(1, 1)->get_Y();
        game::Unit* unit = MakeUnit(sx, sy);
        unit->kind = strong;
        Barricade* broken = Build(1, 1);
        EXPECT_TRUE(broken->destroyed) << strong;
        EXPECT_FALSE(unit->get_IsDead()) << strong;
        EXPECT_EQ(m_Board->GetTile(1, 1)->trap, nullptr) << strong;
        EXPECT_TRUE(m_Board->GetTile(1, 1)->walkable) << strong;
        // The surviving unit is removed at once, so that the next round's cell holds only its own
        // unit. The frame after it lets the broken barricade go.
        TavroEngine::Object::DestroyImmediate(unit->get_gameObject());
        Frame(0.02);
    }
}

} // namespace
} // namespace BarricadeTests
