// The whirling blade on the 5 x 5 board with real 2-D physics: contacts,
// cuts and their cost, the sequence and its end when disabled.
#include <gtest/gtest.h>

#include "game/traps/WhirlingBladeTrap.h"
#include "managed/engine/physics/Physics2DComponents.h"
#include "tests/game/traps/TrapScene.h"

namespace WhirlingBladeTests
{
namespace
{
using game::WhirlingBladeTrap;

class WhirlingBladeScene : public TrapScene
{
protected:
    // The unchecked cast holds because the prefab made just before it is a blade.
    WhirlingBladeTrap* PlaceBlade()
    {
        MakeTrapPrefab<WhirlingBladeTrap>();
        return static_cast<WhirlingBladeTrap*>(Place(2, 2));
    }
    // Puts a unit at the blade's own height on the board, dx to its side, with 100 hit points, so
    // any reading below 100 means it was cut.
    game::Unit* Touching(WhirlingBladeTrap* blade, float dx)
    {
        game::Unit* unit = MakeUnit(blade->get_X() + dx, blade->get_Y());
        unit->maxHP = unit->hp = 100.0f;
        unit->body = unit->get_gameObject()->AddComponent<TavroEngine::Rigidbody2D>();
        return unit;
    }
};

TEST_F(WhirlingBladeScene, EachCutCostsTheBladeSpeedAndHighUnitsAreNotTouched)
{
    WhirlingBladeTrap* blade = PlaceBlade();
    game::Unit* first = Touching(blade, 0.05f);
    game::Unit* second = Touching(blade, -0.05f);
    game::Unit* high = Touching(blade, 0.0f);
    // This unit stands exactly on the blade's position, so only its height can spare it.
    high->height = 0.5f;
    // Set by hand, so the contact check runs without the sequence; one cut takes 1000, leaving
    // 200.
    blade->spin = 1200.0f;
    blade->CheckContacts();
    // Either unit may be the one cut, so the test counts cuts instead of naming the victim; both
    // are knocked regardless.
    const int cut = (first->get_HP() < 100.0f ? 1 : 0) + (second->get_HP() < 100.0f ? 1 : 0);
    EXPECT_EQ(cut, 1) << "a full blade cuts once, then is below the cut speed";
    EXPECT_FLOAT_EQ(blade->spin, 200.0f);
    EXPECT_EQ(first->get_State(), game::Unit::kKnocked);
    EXPECT_EQ(second->get_State(), game::Unit::kKnocked);
    EXPECT_FLOAT_EQ(high->get_HP(), 100.0f);
    EXPECT_NE(high->get_State(), game::Unit::kKnocked);

    // Tier 3 cuts from 300 and spins up faster.
    blade->SetTier(1);
    blade->SetTier(2);
    blade->SetTier(3);
    EXPECT_EQ(blade->cutSpeed, 300.0f);
    EXPECT_EQ(blade->spinUp, 3600.0f);
    // Just above the new cut speed of 300, so a cut must still happen.
    blade->spin = 350.0f;
    const float before = first->get_HP() + second->get_HP();
    blade->CheckContacts();
    EXPECT_LT(first->get_HP() + second->get_HP(), before);
}

TEST_F(WhirlingBladeScene, DisabledMidSpinItSinksAndIsReadyOnlyAfterTheSequence)
{
    WhirlingBladeTrap* blade = PlaceBlade();
    // Forced on first, so that the later false reading comes from the started sequence.
    blade->isReady = true;
    blade->StartSequence(nullptr, nullptr, 0);
    EXPECT_TRUE(blade->busy);
    EXPECT_FALSE(blade->get_IsReady());
    Run(0.5, 0.02);
    EXPECT_TRUE(blade->spinning);
    EXPECT_GT(blade->spin, 0.0f);
    blade->Disable(0.1f);
    Run(0.1, 0.02);
    EXPECT_TRUE(blade->busy) << "still sinking";
    // With frames of 0.02 s each step lasts three frames, 0.06 s, so ten take about 0.6 s and fit
    // within this run.
    Run(1.0, 0.02); // ten steps of 0.05 s, each ending on the frame past it
    EXPECT_FALSE(blade->spinning);
    EXPECT_FALSE(blade->busy);
    EXPECT_EQ(blade->spin, 0.0f);
}

} // namespace
} // namespace WhirlingBladeTests
