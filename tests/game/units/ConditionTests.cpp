// Conditions on real units: ageing with its last frame at exactly zero, the
// damage ticks and their interval, spreading on layer 15 with the decaying
// chain of copies, and the numbering of every condition made.
#include <gtest/gtest.h>

#include <vector>

#include "game/units/Condition.h"
#include "tests/game/units/UnitScene.h"

namespace ConditionTests
{
namespace
{
using game::Condition;
using game::Unit;
using TavroEngine::Vector3;

// One long corridor of floor.
const std::vector<std::string> kHall = {"111111111111", "a00000000007", "111111111111"};

// Puts real units on a strip of floor one cell high. A test either steps Update by hand or
// attaches conditions to units and lets whole frames run.
class Conditions : public UnitScene
{
protected:
    void SetUp() override
    {
        UnitScene::SetUp();
        ASSERT_TRUE(BuildBoard(kHall, R"([["a", "7"]])"));
    }
    // A unit that stays where it is put.
    Unit* Still(float x)
    {
        Unit* unit = Place(x, 0.36f);
        unit->maxHP = 100.0f;
        Start(unit);
        // The base speed alone is not enough: the recalculation after it brings the zero into the
        // speed in use.
        unit->baseSpeed = 0.0f;
        unit->RecalculateConditionModifiers();
        return unit;
    }
};

TEST_F(Conditions, AConditionLastsThroughAFrameThatLeavesExactlyZeroAndEndsBelowIt)
{
    // 0.5 - 0.25 - 0.25 is exactly 0 in binary floats, so no tolerance is needed. The condition
    // ends on the third frame, at -0.25.
    Unit* unit = Still(0.6f);
    auto* condition = pravik::New<Condition>(unit, 1, 0, 0.5f);
    AdvanceClock(0.25f);
    EXPECT_TRUE(condition->Update());
    AdvanceClock(0.25f);
    EXPECT_TRUE(condition->Update());
    EXPECT_EQ(condition->Remaining, 0.0f);
    AdvanceClock(0.25f);
    EXPECT_FALSE(condition->Update());

    auto* instant = pravik::New<Condition>(unit, 1, 0, 0.0f);
    AdvanceClock(0.02f);
    EXPECT_FALSE(instant->Update());
    // A paused game freezes it.
    auto* paused = pravik::New<Condition>(unit, 1, 0, 0.0f);
    // At scale 0 the frame takes no game time, so Remaining stays at 0 and the condition lives,
    // unlike the instant one above.
    SetTimeScale(0.0f);
    AdvanceClock(0.1f);
    EXPECT_TRUE(paused->Update());
    SetTimeScale(1.0f);
}

TEST_F(Conditions, TicksComeOncePerIntervalAtMostAndDropTheOvershoot)
{
    Unit* unit = Still(0.6f);
    auto* condition = pravik::New<Condition>(unit, 1, 0, 10.0f);
    // The arguments are source id, interval and damage. The timer starts at a full interval, so
    // the first frame, 0.2 - 0.125, leaves 0.075 and does no damage.
    condition->SetTick(7, 0.2f, 0.5f);
    EXPECT_FLOAT_EQ(condition->TickTimer, 0.2f);
    const int frames[] = {1, 2, 3, 4, 5, 6, 7};
    std::vector<float> hp;
    for (int frame : frames)
    {
        (void)frame;
        AdvanceClock(0.125f);
        condition->Update();
        hp.push_back(unit->get_HP());
    }
    // Below zero at the second frame (0.2 - 0.25), then 0.2 again: every second frame.
    EXPECT_EQ(hp, (std::vector<float>{100.0f, 99.5f, 99.5f, 99.0f, 99.0f, 98.5f, 98.5f}));
    EXPECT_EQ(unit->lastDamageType, 1) << "ticks are magic";

    // A frame longer than the interval still ticks once.
    AdvanceClock(1.0f);
    // The seventh frame left 0.075 on the timer, so this one takes it to -0.925. Only one tick of
    // 0.5 is paid, 98.5 to 98, and the timer restarts at 0.2.
    condition->Update();
    EXPECT_FLOAT_EQ(unit->get_HP(), 98.0f);
    EXPECT_FLOAT_EQ(condition->TickTimer, 0.2f);

    // No damage, no ticks; a dead target takes none.
    auto* dry = pravik::New<Condition>(unit, 1, 0, 10.0f);
    // Its timer runs out too, but SetTick was not called, so the tick damage keeps its default.
    dry->TickInterval = dry->TickTimer = 0.01f;
    AdvanceClock(0.5f);
    dry->Update();
    EXPECT_FLOAT_EQ(unit->get_HP(), 98.0f);
    // Death stops the damage, not the ageing: of its 10 seconds the condition has used under 3, so
    // Update still returns true.
    unit->Kill(Unit::kReplaced);
    AdvanceClock(1.0f);
    EXPECT_TRUE(condition->Update());
    EXPECT_FLOAT_EQ(unit->get_HP(), 98.0f);
}

TEST_F(Conditions, ASpreaderHandsEachNeighbourADecayingCopyUntilOneNoLongerSpreads)
{
    // Eight units 0.15 apart: each reaches only its neighbours with a radius of 0.17.
    std::vector<Unit*> line;
    for (int i = 0; i < 8; ++i)
        line.push_back(Still(0.4f + 0.15f * float(i)));
    Frame();
    auto* first = pravik::New<Condition>(line[0], 4, 0, 4.0f, Vector3(0.15f, 0.05f, 0.0f));
    // The arguments are timer, radius, factor and least duration. The first copy lasts 4 * 0.75 =
    // 3; a copy falls back to the default factor 0.8, so the next lasts 3 * 0.8 = 2.4, and so on.
    first->SetSpread(1.0f, 0.17f, 0.75f, 1.0f);
    line[0]->AddCondition(first);

    // -1 means not reached yet. Only the first sighting is stored, so later copies cannot change
    // the record.
    std::vector<float> received(line.size(), -1.0f);
    for (int frame = 0; frame < 600; ++frame)
    {
        Frame();
        for (size_t i = 0; i < line.size(); ++i)
            if (received[i] < 0.0f && line[i]->HasCondition(4))
                received[i] = line[i]->conditions->Data()[4]->Duration;
    }
    // 1.2288 * 0.8 = 0.98304 is below the least duration of 1, so unit 6 carries its copy without
    // passing it on.
    const float expected[] = {4.0f, 3.0f, 2.4f, 1.92f, 1.536f, 1.2288f, 0.98304f};
    for (size_t i = 0; i < 7; ++i)
        EXPECT_NEAR(received[i], expected[i], 1e-5f) << "unit " << i;
    EXPECT_EQ(received[7], -1.0f) << "the last copy lasts less than its minimum and keeps to itself";
}

TEST_F(Conditions, ASpreadCopyCarriesTheSpreadingValuesAndTheDefaultsOfTheRest)
{
    Unit* a = Still(0.6f);
    Unit* b = Still(1.2f);
    auto* source = pravik::New<Condition>(a, 8, 2, 4.0f, Vector3(0.15f, 0.3f, 0.0f));
    source->SetFactors(0.5f, 0.25f, 1.5f);
    source->SetTick(2003, 0.333f, 0.333f);
    source->SetSpread(1.0f, 0.17f, 0.75f, 2.0f);
    source->Reverse = true;
    source->Source = a;
    // Called directly, so the distance does not matter: b stands 0.6 away with a radius of 0.17.
    // The 0.5 given here sets the length, 4 * 0.5 = 2, in place of the spread factor.
    Condition* copy = source->CreateSpreadCopy(b, 0.5f);
    EXPECT_EQ(copy->Target, b);
    EXPECT_EQ(copy->Type, 8);
    EXPECT_EQ(copy->get_Level(), 0);
    EXPECT_FLOAT_EQ(copy->Duration, 2.0f);
    EXPECT_FLOAT_EQ(copy->Remaining, 2.0f);
    EXPECT_FLOAT_EQ(copy->SpeedFactor, 0.5f);
    EXPECT_FLOAT_EQ(copy->ActionFactor, 0.25f);
    EXPECT_FLOAT_EQ(copy->DamageTakenFactor, 1.0f);
    EXPECT_TRUE(copy->Reverse);
    EXPECT_FLOAT_EQ(copy->Tint.y, 0.3f);
    EXPECT_FLOAT_EQ(copy->TickTimer, 0.333f);
    EXPECT_FLOAT_EQ(copy->TickDamage, 0.333f);
    EXPECT_FLOAT_EQ(copy->SpreadTimer, 1.0f);
    EXPECT_FLOAT_EQ(copy->SpreadRadius, 0.17f);
    // The factor and the least duration are defaults, not the source's 0.75 and 2.
    EXPECT_FLOAT_EQ(copy->SpreadFactor, 0.8f);
    EXPECT_FLOAT_EQ(copy->SpreadMinDuration, 1.0f);
    EXPECT_EQ(copy->Source, nullptr);
    EXPECT_EQ(copy->SourceId, 2003);
    EXPECT_EQ(copy->get_Id(), source->get_Id() + 1);
    auto* next = pravik::New<Condition>(a, 0, 0, 1.0f);
    EXPECT_EQ(next->get_Id(), copy->get_Id() + 1);
    EXPECT_EQ(Condition::NextId, next->get_Id() + 1);
}

TEST_F(Conditions, SpreadingSkipsTheCarrierAndUnitsThatAlreadyCarryTheType)
{
    Unit* carrier = Still(0.6f);
    Unit* taken = Still(0.7f);
    Frame();
    // Level 5 and 9 seconds differ from what a copy would bring, level 0 and 4 * 0.75 = 3 seconds,
    // so a replacement would show.
    taken->AddCondition(pravik::New<Condition>(taken, 3, 5, 9.0f));
    auto* spreader = pravik::New<Condition>(carrier, 3, 0, 4.0f);
    spreader->SetSpread(0.01f, 0.17f, 0.75f, 1.0f);
    carrier->AddCondition(spreader);
    Frames(3);
    EXPECT_EQ(carrier->conditions->Data()[3], spreader);
    EXPECT_EQ(taken->conditions->Data()[3]->get_Level(), 5);
    EXPECT_FLOAT_EQ(taken->conditions->Data()[3]->Duration, 9.0f);
}

} // namespace
} // namespace ConditionTests
