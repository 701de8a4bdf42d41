// The fortune trap on the 5 x 5 board: the draw table, the count to a roll
// and the outcomes carried out.
#include <gtest/gtest.h>

#include <vector>

#include "game/board/Tile.h"
#include "game/flow/GameFlowManager.h"
#include "game/traps/FortuneTrap.h"
#include "game/waves/WaveController.h"
#include "tests/game/traps/TrapScene.h"

namespace FortuneTests
{
namespace
{
using game::FortuneTrap;

// Adds nothing to TrapScene; the separate name gives these tests their own suite.
class FortuneScene : public TrapScene
{
};

TEST_F(FortuneScene, TheDrawTableBustsOnlyBelowTheBustChanceAndBonusesRaiseIt)
{
    // Each outcome is tried at the first and last draw of its range. With a bust chance of 5,
    // draws 0 to 4 bust and the storm begins at 5.
    const struct
    {
        int32_t draw;
        int32_t outcome;
        float bustAfter;
    } cases[] = {
        {0, FortuneTrap::kBust, 5.0f},        {4, FortuneTrap::kBust, 5.0f},
        {5, FortuneTrap::kStorm, 5.0f},       {149, FortuneTrap::kStorm, 5.0f},
        {150, FortuneTrap::kSmallGold, 5.0f}, {399, FortuneTrap::kSmallGold, 5.0f},
        {400, FortuneTrap::kBigGold, 6.0f},   {449, FortuneTrap::kBigGold, 6.0f},
        {450, FortuneTrap::kPoints, 6.0f},    {649, FortuneTrap::kPoints, 6.0f},
        {650, FortuneTrap::kBlank, 5.0f},     {999, FortuneTrap::kBlank, 5.0f},
    };
    for (const auto& c : cases)
    {
        // PickOutcome changes this by reference, so every case starts again from 5. Big gold and
        // points raise it to 6, and the others leave it alone.
        float bust = 5.0f;
        EXPECT_EQ(FortuneTrap::PickOutcome(c.draw, bust), c.outcome) << c.draw;
        EXPECT_EQ(bust, c.bustAfter) << c.draw;
    }
    float bust = 5.0f;
    // Draws 420 and 500 take turns as big gold and points, and each adds one: 5 + 10 = 15. The
    // bust range then eats into the storm's, so 14 busts and 15 is the first storm.
    for (int i = 0; i < 10; ++i)
        FortuneTrap::PickOutcome(i % 2 == 0 ? 420 : 500, bust);
    EXPECT_EQ(bust, 15.0f);
    EXPECT_EQ(FortuneTrap::PickOutcome(14, bust), FortuneTrap::kBust);
    EXPECT_EQ(FortuneTrap::PickOutcome(15, bust), FortuneTrap::kStorm);
}

TEST_F(FortuneScene, EveryThirtiethEventRollsAndARollCountOfZeroOrLessNever)
{
    MakeTrapPrefab<FortuneTrap>();
    auto* fortune = static_cast<FortuneTrap*>(Place(2, 2));
    // The second round shows that the counter went back to zero after the roll, so another full
    // thirty events are needed.
    for (int round = 0; round < 2; ++round)
    {
        for (int i = 1; i < 30; ++i)
            EXPECT_FALSE(fortune->CountAndRoll()) << i;
        EXPECT_TRUE(fortune->CountAndRoll());
        EXPECT_EQ(fortune->counter, 0.0f);
        // Ends any coroutine the trap has running, so that nothing from this roll reaches into the
        // next round.
        fortune->StopAllCoroutines();
    }
    // 2.5 lies between whole counts: going from 2 to 3 steps past it and still must not roll.
    for (float rollAt : {0.0f, -3.0f, 2.5f})
    {
        fortune->rollAt = rollAt;
        fortune->counter = 0.0f;
        for (int i = 0; i < 100; ++i)
            EXPECT_FALSE(fortune->CountAndRoll()) << rollAt;
    }
}

TEST_F(FortuneScene, OutcomesPayGoldStrikeTheAreaOrDestroyTheTrap)
{
    MakeTrapPrefab<FortuneTrap>();
    auto* fortune = static_cast<FortuneTrap*>(Place(2, 2));
    // Gold is compared with its value at the start, and the sums add up: 200 for the big prize,
    // then 50 more makes 250.
    const int32_t gold = m_Flow->get_Gold();
    // Setting the outcome by hand skips the draw, so each result can be tested alone.
    fortune->outcome = FortuneTrap::kBigGold;
    fortune->ApplyOutcome();
    EXPECT_EQ(m_Flow->get_Gold(), gold + 200);
    fortune->outcome = FortuneTrap::kSmallGold;
    fortune->ApplyOutcome();
    EXPECT_EQ(m_Flow->get_Gold(), gold + 250);

    // The storm: the first 20 units, kind 25 without the share of its HP.
    std::vector<game::Unit*> crowd;
    // Two units more than the storm may strike, 0.02 apart, the last one 0.44 below the trap.
    for (int i = 0; i < 22; ++i)
    {
        game::Unit* unit = MakeUnit(fortune->get_X(), fortune->get_Y() - 0.02f * float(i + 1));
        unit->maxHP = unit->hp = 200.0f;
        crowd.push_back(unit);
    }
    // Kind 25 takes only the flat damage. The others also lose a tenth of their 200 HP, which is
    // 20.
    crowd[0]->kind = 25;
    EXPECT_EQ(fortune->LightningStorm(), 20);
    int struck = 0;
    for (game::Unit* unit : crowd)
        struck += unit->get_HP() < 200.0f ? 1 : 0;
    EXPECT_EQ(struck, 20);
    const float damage = fortune->damageBonus;
    for (game::Unit* unit : crowd)
    {
        // Units beyond the first 20 keep exactly 200, so the exact comparison picks them out.
        if (unit->get_HP() == 200.0f)
            continue;
        EXPECT_FLOAT_EQ(unit->get_HP(), 200.0f - damage - (unit->kind == 25 ? 0.0f : 20.0f));
    }

    // The bust comes last because it takes the trap off its tile, and the trap is not used after
    // it.
    fortune->outcome = FortuneTrap::kBust;
    fortune->ApplyOutcome();
    EXPECT_EQ(m_Board->GetTile(2, 2)->trap, nullptr);
}

// Points go to the stage's counter; a stage that takes no more (its waves
// all done) or no stage refuses them, and a refusal raises the bust chance.
TEST_F(FortuneScene, PointsAddFiveHundredOrARefusalRaisesTheBustChanceByAHundred)
{
    MakeTrapPrefab<FortuneTrap>();
    auto* fortune = static_cast<FortuneTrap*>(Place(2, 2));
    const int32_t points = m_Flow->exp;
    const float bust = fortune->bustChance;
    fortune->outcome = FortuneTrap::kPoints;
    fortune->ApplyOutcome();
    EXPECT_EQ(m_Flow->exp, points + 500);
    // Accepted points leave the bust chance as it was; only a refusal raises it.
    EXPECT_EQ(fortune->bustChance, bust);

    auto* waves = MakeGameObject("Waves")->AddComponent<game::WaveController>();
    m_Flow->waveController = waves;
    waves->allWavesDone = true;
    // The outcome field still holds kPoints, so calling again tries the same payment, this time
    // against a stage whose waves are done.
    fortune->ApplyOutcome();
    EXPECT_EQ(m_Flow->exp, points + 500);
    EXPECT_EQ(fortune->bustChance, bust + 100.0f);

    // Stands for having no stage at all. The pointer is put back right after the call, so that
    // later code finds the manager again.
    game::GameFlowManager::Instance = nullptr;
    fortune->ApplyOutcome();
    game::GameFlowManager::Instance = m_Flow;
    EXPECT_EQ(m_Flow->exp, points + 500);
    // Each refusal adds its own 100, so the two together make 200.
    EXPECT_EQ(fortune->bustChance, bust + 200.0f);
}

} // namespace
} // namespace FortuneTests
