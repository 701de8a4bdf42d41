// A trap's life on a 5 x 5 board: its virtual operations in order, start,
// research, tiers, sale value, speed boosts, disabling and its range
// indicator.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/board/Tile.h"
#include "game/data/DataRepository.h"
#include "game/data/TrapInfo.h"
#include "game/player/UserDataManager.h"
#include "game/toolkit2d/sprites/px2dSlicedSprite.h"
#include "game/traps/Trap.h"
#include "tests/game/traps/TrapScene.h"
#include "tests/managed/engine/TestHelpers.h"

namespace TrapLifeTests
{
namespace
{
using game::Trap;
using game::TrapType;
using TavroEngine::Vector2;

TEST(TrapClass, AddsItsNineteenVirtualOperationsInSlotOrderAfterThePosition)
{
    // Collects the virtual methods in the order in which the class declares them, skipping the
    // others, so the comparison is about slot order alone.
    std::vector<std::string> added;
    const pravik::ClassInfo* trapClass = pravik::ClassOf<Trap>();
    for (const pravik::MethodInfo& method : trapClass->decl.methods)
        if ((method.flags & pravik::kMethodVirtual) != 0)
            added.push_back(method.name);
    const std::vector<std::string> slots = {"Start",
                                            "ApplyUpgrades",
                                            "Update",
                                            "CanReceivePositionInput",
                                            "get_IsReady",
                                            "HasTargetInArea",
                                            "GetTargetsInArea",
                                            "Reload",
                                            "OnAnimationCompleted",
                                            "OnAnimationEvent",
                                            "AfterPlaced",
                                            "OnPositionInput",
                                            "OnPlaced",
                                            "SpawnProjectile",
                                            "OnTierChanged",
                                            "OnDestroy",
                                            "RefreshArea",
                                            "SpeedBoost",
                                            "Disable"};
    // Guards the iterator arithmetic below, which would run past the end of a shorter list.
    // Further virtual methods may follow the nineteen, but one inserted among them shifts the rest
    // and fails.
    ASSERT_GE(added.size(), slots.size());
    EXPECT_EQ(std::vector<std::string>(added.begin(), added.begin() + 19), slots);
}

class TrapLife : public TrapScene
{
};

TEST_F(TrapLife, ResearchScalesTheStartAndATierAddsItsBonusesPriceAndReadiness)
{
    Trap* trap = Place(2, 2);
    ASSERT_NE(trap, nullptr);
    // Level 3: cooldown x clamp01(1 - 2 x 0.1), damage x (1 + 2 x 0.5).
    EXPECT_FLOAT_EQ(trap->cooldown, 2.4f);
    // The base damage is 10 and level 3 counts two steps of 0.5: 10 x (1 + 2 x 0.5) = 20.
    EXPECT_FLOAT_EQ(trap->damageBonus, 20.0f);
    EXPECT_EQ(trap->get_Invested(), 300);
    EXPECT_EQ(trap->sourceKind, 5);
    EXPECT_TRUE(trap->upgradesApplied);

    // Puts the trap in the middle of a reload, so that the readiness found after SetTier is the
    // tier's doing.
    trap->isReady = false;
    trap->isActivating = true;
    trap->SetTier(1);
    // The timer is reloaded before the tier's 0.5 s comes off the cooldown, so it shows 2.4 while
    // the cooldown is already 1.9.
    EXPECT_FLOAT_EQ(trap->cooldownTimer, 2.4f) << "the cooldown before the tier's bonus";
    EXPECT_FLOAT_EQ(trap->cooldown, 1.9f);
    EXPECT_FLOAT_EQ(trap->damageBonus, 22.0f) << "tier bonuses are not scaled";
    EXPECT_EQ(trap->get_Invested(), 400);
    EXPECT_TRUE(trap->get_IsReady());
    EXPECT_FALSE(trap->isActivating);
    EXPECT_EQ(trap->get_Tier(), 1);
    EXPECT_EQ(trap->animator->GetActiveClip()->label->ToUtf8(), "idle_1") << "each tier has its own clips";

    // Before the battle a sale returns the full 400 invested. Once it has started, this kind loses
    // 100.
    EXPECT_EQ(trap->GetSellValue(), 400);
    m_Flow->battleStarted = true;
    EXPECT_EQ(trap->GetSellValue(), 300);

    // The same tier twice adds it twice; research ran once.
    trap->SetTier(1);
    // Only the tier's amounts are added again: 1.9 - 0.5 = 1.4 and 22 + 2 = 24. A second pass of
    // research would have scaled both values.
    EXPECT_FLOAT_EQ(trap->cooldown, 1.4f);
    EXPECT_FLOAT_EQ(trap->damageBonus, 24.0f);
    EXPECT_EQ(trap->get_Invested(), 500);
}

TEST_F(TrapLife, SaleValuesFollowTheKindAndTheBattle)
{
    Trap* trap = Place(1, 1);
    // During a battle a fixed amount is taken off and the result stops at 0. Kind 5 loses 100, so
    // 300 gives 200 and 50 gives 0; kinds 2 and 6 lose 400, so 650 gives 250 and 401 gives 1.
    // Outside a battle nothing is lost.
    const struct
    {
        int32_t kind, invested;
        bool battle;
        int32_t value;
    } cases[] = {
        {5, 300, false, 300}, {5, 300, true, 200}, {2, 300, true, 0}, {2, 650, true, 250},
        {6, 400, true, 0},    {6, 401, true, 1},   {5, 50, true, 0},  {2, 650, false, 650},
    };
    for (const auto& c : cases)
    {
        // One trap serves for all the cases, because the value is worked out at the call from the
        // kind, the sum invested and the state of the battle.
        trap->kind = TrapType(c.kind);
        trap->set_Invested(c.invested);
        m_Flow->battleStarted = c.battle;
        EXPECT_EQ(trap->GetSellValue(), c.value) << c.kind << " " << c.invested << " " << c.battle;
    }
}

TEST_F(TrapLife, ALevelPlacedTrapStartsFreeAndResearchRunsInItsFirstTier)
{
    Trap* trap = Place(1, 1, 0, false);
    trap->MarkFree();
    trap->SetTier(1); // before start: the record is fetched and research runs first
    // Research comes before the tier's bonus: 3 x 0.8 - 0.5 = 1.9. Taking the bonus off first
    // would give 2.5 x 0.8 = 2.0.
    EXPECT_FLOAT_EQ(trap->cooldown, 1.9f);
    EXPECT_FLOAT_EQ(trap->damageBonus, 22.0f);
    // The start finds research already applied and skips it, but it still clears the money for a
    // trap marked as free.
    StartPending();
    EXPECT_EQ(trap->get_Invested(), 0) << "placement and tier prices are dropped at start";
    EXPECT_FLOAT_EQ(trap->cooldown, 1.9f) << "research is not applied twice";
    trap->SetTier(1);
    EXPECT_EQ(trap->get_Invested(), 100) << "tier prices after the start count";
}

TEST_F(TrapLife, BonusesNeverDriveTheCooldownBelowZeroAndTheFractionNeverDividesByIt)
{
    game::UserDataManager::get_Upgrades()->SetTrapLevel(TrapType(5), 1);
    // With a bonus of 2 s the 3 s cooldown falls to 1 and would then reach -1, which makes the
    // lower limit visible in two steps.
    m_Info->tiers->get_Item(1)->cooldownBonus = 2.0f;
    Trap* trap = Place(1, 1);
    EXPECT_FLOAT_EQ(trap->cooldown, 3.0f) << "level 1 changes nothing";
    trap->SetTier(1);
    EXPECT_FLOAT_EQ(trap->cooldown, 1.0f);
    trap->SetTier(1);
    EXPECT_EQ(trap->cooldown, 0.0f) << "kept at 0, not -1";
    // The fraction is the timer over the cooldown, here 0.5 / 0, which has to come out as 0 and
    // not as infinity. With a cooldown of 2 the same timer gives 0.25.
    trap->cooldownTimer = 0.5f;
    EXPECT_EQ(trap->GetCooldownFraction(), 0.0f);
    trap->cooldown = 2.0f;
    EXPECT_FLOAT_EQ(trap->GetCooldownFraction(), 0.25f);
    trap->cooldownTimer = 0.0f;
    EXPECT_EQ(trap->GetCooldownFraction(), 0.0f);
    trap->cooldownTimer = -1.0f;
    EXPECT_EQ(trap->GetCooldownFraction(), 0.0f) << "never negative";

    // Research past the whole cooldown: 0, never negative.
    game::UserDataManager::get_Upgrades()->SetTrapLevel(TrapType(5), 3);
    // At level 3 the factor is 1 - 2 x 0.6 = -0.2, which is clamped to 0 before it multiplies the
    // cooldown.
    game::DataRepository::GetTrapUpgradeInfo(TrapType(5))
        ->values->set_Item(System::String::New("cooldown"), 0.6f);
    // A new trap is needed, since the first one has had its research applied and would not pick up
    // the changed values.
    Trap* researched = Place(3, 3);
    EXPECT_EQ(researched->cooldown, 0.0f);
}

TEST_F(TrapLife, OddRecordsChangeNothingOrRaiseTheManagedErrorNeverANativeFault)
{
    Trap* trap = Place(1, 1);
    const float cooldown = trap->cooldown, damage = trap->damageBonus;
    // A tier the kind does not have: ready, timer reset, nothing added.
    trap->SetTier(3);
    EXPECT_EQ(trap->cooldown, cooldown);
    EXPECT_EQ(trap->damageBonus, damage);
    EXPECT_EQ(trap->get_Invested(), 300);
    // The price lookup answers 0 for a tier without a record, so adding it to the sum invested is
    // harmless.
    EXPECT_EQ(game::DataRepository::GetTrapTierPrice(TrapType(5), 3), 0);
    // No tier table at all.
    m_Info->tiers = nullptr;
    trap->SetTier(1);
    EXPECT_EQ(trap->cooldown, cooldown);
    EXPECT_EQ(trap->get_Invested(), 300);
    // A bonus that is not a number leaves a cooldown of 0, not NaN.
    auto* tiers = pravik::New<System::Collections::Generic::Dictionary<int32_t, game::TrapTierInfo*>>();
    auto* odd = pravik::New<game::TrapTierInfo>();
    odd->cooldownBonus = std::numeric_limits<float>::quiet_NaN();
    odd->price = -50;
    tiers->set_Item(2, odd);
    m_Info->tiers = tiers;
    trap->SetTier(2);
    // Subtracting NaN from the cooldown gives NaN, and comparisons with NaN are false. The lower
    // limit therefore has to be written so that such a value ends at 0 too.
    EXPECT_EQ(trap->cooldown, 0.0f);
    EXPECT_EQ(trap->get_Invested(), 300) << "a negative price adds nothing";

    // A kind whose record is missing: the managed null-reference error; one
    // the table lacks: the table's key error.
    Trap* orphan = Place(3, 3, 0, false);
    // The kind is changed while the start is still held back, before the trap has fetched a
    // record, so the calls below look up kind 7.
    orphan->kind = TrapType(7);
    // An entry holding null and an absent entry are different cases: the lookup succeeds for the
    // first and the error comes from using the result, while for the second the lookup itself
    // fails.
    game::DataRepository::Instance->traps->set_Item(TrapType(7), nullptr);
    EXPECT_EQ(managed_tests::RaisedClass([&] { orphan->SetTier(1); }), "NullReferenceException");
    EXPECT_EQ(managed_tests::RaisedClass([&] { orphan->get_UsesPositionInput(); }), "NullReferenceException");
    game::DataRepository::Instance->traps->Remove(TrapType(7));
    EXPECT_EQ(managed_tests::RaisedClass([&] { orphan->SetTier(1); }), "KeyNotFoundException");
}

TEST_F(TrapLife, PlacementByThePlayerRaisesDustAndALevelPlacementDoesNot)
{
    Place(1, 1);
    EXPECT_EQ(m_Decorator->dustCount, 1);
    // Calls the board directly, with the last argument marking a placement by the level. The dust
    // count has to stay at the 1 left by the player's trap.
    Trap* prebuilt = m_Board->PlaceTrap(3, 3, TrapType(5), 0, true);
    ASSERT_NE(prebuilt, nullptr);
    EXPECT_EQ(m_Decorator->dustCount, 1);
    EXPECT_EQ(prebuilt->tile, m_Board->GetTile(3, 3));
}

TEST_F(TrapLife, ASecondBoostOnlyRestartsItsTimer)
{
    Trap* trap = Place(1, 1);
    // A reload with 2 s to go, so that the timer reading 0 afterwards is an effect of the boost.
    trap->isReady = false;
    trap->cooldownTimer = 2.0f;
    trap->SpeedBoost(0.5f, 5.0f);
    EXPECT_EQ(trap->cooldownTimer, 0.0f);
    EXPECT_EQ(trap->get_CooldownScale(), 0.5f);
    Run(3.0);
    trap->SpeedBoost(0.25f, 5.0f);
    EXPECT_EQ(trap->get_CooldownScale(), 0.5f) << "the running boost keeps its scale";
    // Now 7.5 s after the first boost and 4.5 s after the second. Had the first one's end still
    // counted, the scale would have returned to 1 at 5 s.
    Run(4.5);
    EXPECT_EQ(trap->get_CooldownScale(), 0.5f) << "the first boost's end no longer counts";
    Run(0.6);
    EXPECT_EQ(trap->get_CooldownScale(), 1.0f) << "five seconds after the second call";
    // The effective cooldown is the cooldown times the scale, so at a scale of 1 it is the
    // researched 2.4 s again.
    EXPECT_FLOAT_EQ(trap->GetEffectiveCooldown(), 2.4f);
}

TEST_F(TrapLife, ADisabledTrapOnlyCountsDownAndIsReadyAfterwards)
{
    Trap* trap = Place(1, 1);
    trap->isReady = false;
    trap->cooldownTimer = 1.0f;
    trap->Disable(1.0f);
    EXPECT_TRUE(trap->get_IsDisabled());
    EXPECT_TRUE(trap->get_IsReady()) << "disabling reloads";
    EXPECT_EQ(m_Decorator->disabledCount, 1);
    trap->Disable(0.0f);
    EXPECT_EQ(m_Decorator->disabledCount, 1) << "no effect for no time";
    // The later call replaces the time left even though it is shorter. The trap is free after 0.6
    // s, while the first call's 1 s would still hold it.
    trap->Disable(0.5f);
    // An invader waits in the area all along, so being disabled is what keeps the trap from
    // firing. It fires by itself soon after that ends, with no further call.
    MakeUnit(trap->get_X(), trap->get_Y() - 0.2f);
    Run(0.4);
    EXPECT_TRUE(trap->get_IsDisabled());
    EXPECT_FALSE(trap->isActivating) << "a disabled trap does not fire";
    Run(0.2);
    EXPECT_FALSE(trap->get_IsDisabled());
    EXPECT_TRUE(trap->isActivating);
}

TEST_F(TrapLife, TheIndicatorFitsTheRangeAndShowsOnlyWhileThePanelIsOpenOnItsTrap)
{
    Trap* trap = Place(2, 2);
    game::RangeIndicator* indicator = trap->indicator;
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(trap->rangeCornerA, Vector2(-0.5f, -0.25f));
    EXPECT_EQ(indicator->sprite->GetDimensions(), Vector2(104.0f, 54.0f));
    const TavroEngine::Vector3 at = indicator->get_transform()->get_localPosition();
    EXPECT_FLOAT_EQ(at.x, trap->get_X());
    EXPECT_FLOAT_EQ(at.y, trap->get_Y());
    // The indicator hangs beside the trap under the same parent, not below it. Its local position
    // therefore equals the trap's, and turning the trap does not turn it.
    EXPECT_EQ(indicator->get_transform()->get_parent(), trap->get_transform()->get_parent());
    EXPECT_FALSE(indicator->IsShown());
    EXPECT_FALSE(indicator->marker->get_gameObject()->get_activeSelf()) << "no rally cell but a barracks'";

    Frame(0.02);
    EXPECT_FALSE(indicator->IsShown());
    // An open panel is not enough: it also has to point at this trap, as the switch to another one
    // shows below.
    m_Panel->get_gameObject()->SetActive(true);
    m_Panel->SetTrap(trap);
    Frame(0.02);
    EXPECT_TRUE(indicator->IsShown());
    m_Panel->SetTrap(Place(0, 0));
    Frame(0.02);
    EXPECT_FALSE(indicator->IsShown());
    // The indicator was hidden by the last update, so pointing the panel back at the trap would
    // show it again if hideIndicator did not stop the updates.
    m_Panel->SetTrap(trap);
    trap->hideIndicator = true;
    Frame(0.02);
    EXPECT_FALSE(indicator->IsShown()) << "a hidden indicator is never updated";

    // Removal destroys it; a second removal call is harmless.
    trap->OnDestroy();
    trap->OnDestroy();
    EndFrame();
    // The C++ pointer is still not null, so the engine's own conversion is used to ask whether the
    // object is alive. It is asked after the frame's end, when the destruction has taken effect.
    EXPECT_FALSE(TavroEngine::Object::op_Implicit(indicator));
}

TEST_F(TrapLife, BarricadesAndFortunesHaveNoIndicator)
{
    for (int32_t kind : {2, 12})
    {
        // The two kinds use different cells, so both traps can stand at once. The start is held
        // back because the kind decides there whether an indicator is made.
        Trap* trap = Place(1, kind == 2 ? 1 : 3, 0, false);
        trap->kind = TrapType(kind);
        // The table gets the test's record under the new kind too, so that the start finds one
        // when it looks the trap up.
        game::DataRepository::Instance->traps->set_Item(TrapType(kind), m_Info);
        StartPending();
        EXPECT_EQ(trap->indicator, nullptr) << kind;
    }
}

} // namespace
} // namespace TrapLifeTests
