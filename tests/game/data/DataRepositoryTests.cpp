// The game data repository over the sample documents and over documents a
// test writes: loading with its defaults, the lookups, the player-level
// walks, the price rules and the refusal of broken documents.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "game/board/FieldManager.h"
#include "game/data/DataRepository.h"
#include "game/data/UpgradeLines.h"
#include "game/flow/GameFlowManager.h"
#include "game/player/UserDataManager.h"
#include "game/player/UserUnlocks.h"
#include "tests/game/data/GameDataScene.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/support/ReportCapture.h"

namespace DataRepositoryTests
{
namespace
{
using game::DataRepository;
using game::EntityType;
using game::FieldManager;
using game::GameFlowManager;
using game::ModeType;
using game::SpellType;
using game::TrapType;
using game::UserDataManager;
using System::String;

// The base for the tests here. A test edits m_Documents, which already holds the sample, and then
// calls Load. The price tests also need StartStage, because the price rules read the user's
// levels, the free barricades and the placed counts from the singletons it sets.
class DataRepositoryScene : public GameDataScene
{
protected:
    // Publishing comes first because get_Instance reads the documents during this call if no
    // repository is held yet. Edits to m_Documents after a successful Load do not reach the loaded
    // tables. A refused document gives null.
    DataRepository* Load()
    {
        Publish();
        return DataRepository::get_Instance();
    }

    // A stage under way: its flow manager, its board and the user's levels.
    void StartStage(int32_t freeBarricades = 0)
    {
        UserDataManager::Instance = pravik::New<UserDataManager>();
        TavroEngine::GameObject* stage = MakeGameObject("Stage");
        GameFlowManager::Instance = stage->AddComponent<GameFlowManager>();
        GameFlowManager::Instance->set_FreeBarricadeCount(freeBarricades);
        FieldManager::Instance = stage->AddComponent<FieldManager>();
        FieldManager::Instance->ResetTrapCounters();
    }
    // Writes the count straight into the board's map without building a trap, so a test can choose
    // any crowd size. StartStage must have run, as the board is reached through its Instance.
    void SetPlaced(TrapType kind, int32_t count)
    {
        FieldManager::Instance->placedCount->set_Item(kind, count);
    }
};

TEST_F(DataRepositoryScene, TheSampleDocumentsLoadWithTheirKeyDefaultsAndBackReferences)
{
    DataRepository* data = Load();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(DataRepository::get_Instance(), data);

    game::TrapInfo* spikes = DataRepository::GetTrapInfo(TrapType::Spikes);
    ASSERT_NE(spikes, nullptr);
    EXPECT_EQ(spikes->index, TrapType::Spikes);
    // A text built from the record's key has the form "$" + key + suffix, so the key Spikes gives
    // $Spikes_NAME and its tier 2 gives $Spikes_TIER2_NAME.
    EXPECT_EQ(spikes->name->ToUtf8(), "$Spikes_NAME");
    EXPECT_EQ(spikes->desc->ToUtf8(), "$Spikes_DESC");
    EXPECT_EQ(spikes->parentTrap, TrapType::None);
    EXPECT_EQ(spikes->tiers->get_Item(2)->name->ToUtf8(), "$Spikes_TIER2_NAME");
    // In the sample the Crossbow stands alone and the Arrow belongs to Turrets. The PricedTraps
    // documents turn this round, so the parent of a kind depends on which documents a test loads.
    EXPECT_EQ(DataRepository::GetTrapInfo(TrapType::Crossbow)->parentTrap, TrapType::None);
    EXPECT_EQ(DataRepository::GetTrapInfo(TrapType::Arrow)->parentTrap, TrapType::Turrets);
    EXPECT_LT(DataRepository::GetTrapInfo(TrapType::Turrets)->price, 0);
    // Plain maps keep document order.
    std::string order;
    for (auto entry : *DataRepository::GetTrapTable())
        order += game::EnumMemberName(entry.key)->ToUtf8() + " ";
    EXPECT_EQ(order, "Spikes Arrow Barricade Blast Turrets Crossbow Mortar Crusher Bounty Barracks Blade "
                     "SlowField Push ");

    EXPECT_EQ(DataRepository::GetSpellInfo(SpellType::Meteor)->bonus->ToUtf8(), "$SPELL_Meteor_BONUS");
    EXPECT_EQ(DataRepository::GetSpellUpgradeInfo(SpellType::Meteor)->maxLevel, 50);
    EXPECT_EQ(DataRepository::GetSpellUpgradeInfo(SpellType::Quake)->maxLevel, 30);
    EXPECT_EQ(DataRepository::GetSpellUpgradeInfo(SpellType::Quake)->ownerTrapIndex, SpellType::Quake);
    EXPECT_EQ(DataRepository::GetTrapUpgradeInfo(TrapType::Turrets)->ownerTrapIndex, TrapType::Turrets);

    game::EntityInfo* goblin = DataRepository::GetEntityInfo(EntityType::Goblin);
    ASSERT_EQ(goblin->name->Length(), 2u);
    EXPECT_EQ(goblin->name->Data()[1]->ToUtf8(), "$UNIT_Goblin_NAME_B");
    // The Bat and Boss texts do not follow the pattern built from the key that the Goblin shows,
    // so they prove that filling in defaults leaves such texts alone.
    EXPECT_EQ(DataRepository::GetEntityInfo(EntityType::Bat)->name->Data()[0]->ToUtf8(), "$UNIT_BAT_SMALL");
    EXPECT_EQ(DataRepository::GetEntityInfo(EntityType::Boss)->desc->ToUtf8(), "$UNIT_BOSS_TEXT");

    // Positions count from zero, so 1 is the second stage. An unknown stage name answers null,
    // whereas a position past the end raises, as the next test shows.
    game::StageInfo* second = DataRepository::GetStageInfoAt(1);
    EXPECT_EQ(second->name->ToUtf8(), "$crypt-2_NAME");
    EXPECT_EQ(DataRepository::GetStageInfo(String::New("crypt-3"))->prerequisite->ToUtf8(), "crypt-2");
    EXPECT_EQ(DataRepository::GetStageInfo(String::New("crypt-9")), nullptr);
    EXPECT_FALSE(second->HasAltKey());
    EXPECT_EQ(DataRepository::GetModeInfo(ModeType::Ironman)->name->ToUtf8(), "$Ironman_NAME");
    EXPECT_EQ(DataRepository::GetAchievementInfo(game::AchievementType::SacrificialPit)->desc->ToUtf8(),
              "$ACHIEVEMENT_SacrificialPit_DESC");
    EXPECT_NE(DataRepository::GetTilesetInfo(String::New("cavern")), nullptr);

    // The built-in tip comes last.
    auto* tips = DataRepository::GetTipList();
    ASSERT_EQ(tips->get_Count(), 5);
    EXPECT_EQ(tips->get_Item(4)->ToUtf8(), "$TIP_BARRICADES_REROUTE");
}

// Absent keys have two outcomes that callers must tell apart. Entities, modes, bonuses and upgrade
// lines answer null, while traps, spells, stage positions and tilesets raise. Changing a table
// from one to the other breaks callers that test for null or rely on the exception.
TEST_F(DataRepositoryScene, LookupsOfAbsentKeysFailOrAnswerNullAsEachTableDoes)
{
    // Before the load nothing answers, and nothing loads.
    EXPECT_EQ(DataRepository::GetTrapInfo(TrapType::Spikes), nullptr);
    EXPECT_EQ(DataRepository::GetStageList(), nullptr);
    EXPECT_EQ(DataRepository::GetRandomTip()->ToUtf8(), "");
    EXPECT_EQ(DataRepository::GetPlayerLevelForExp(5000), 1);
    EXPECT_EQ(DataRepository::GetPlayerLevelProgress(5000), 0.0f);
    // The static lookups above must not trigger a load as a side effect. They fall back to null,
    // an empty tip, level 1 or zero progress, and Instance stays null until get_Instance is
    // called.
    EXPECT_EQ(DataRepository::Instance, nullptr);

    ASSERT_NE(Load(), nullptr);
    EXPECT_EQ(DataRepository::GetEntityInfo(EntityType::Knight), nullptr);
    EXPECT_EQ(DataRepository::GetModeInfo(ModeType(40)), nullptr);
    EXPECT_EQ(DataRepository::GetBonusInfo(game::BonusType::ExtraLife), nullptr);
    // The Arrow's parent in the sample is Turrets, yet this lookup does not fall back to the
    // group's line. That fallback belongs to the price rules.
    EXPECT_EQ(DataRepository::GetTrapUpgradeInfo(TrapType::Arrow), nullptr);
    EXPECT_EQ(managed_tests::RaisedClass([] { DataRepository::GetTrapInfo(TrapType::Saw); }),
              "KeyNotFoundException");
    EXPECT_EQ(managed_tests::RaisedClass([] { DataRepository::GetSpellInfo(SpellType::Haste); }),
              "KeyNotFoundException");
    // Three main stages and five challenge stages.
    EXPECT_EQ(managed_tests::RaisedClass([] { DataRepository::GetStageInfoAt(8); }),
              "ArgumentOutOfRangeException");
    EXPECT_EQ(managed_tests::RaisedClass([] { DataRepository::GetTilesetInfo(String::New("lava")); }),
              "KeyNotFoundException");
}

TEST_F(DataRepositoryScene, TheRandomTipCanBeTheBuiltInOneWhenTheDocumentHasNone)
{
    // With an empty list the built-in tip is the sole candidate, which makes the random pick
    // predictable.
    m_Documents["data/tips"] = "[]";
    ASSERT_NE(Load(), nullptr);
    EXPECT_EQ(DataRepository::GetRandomTip()->ToUtf8(), "$TIP_BARRICADES_REROUTE");
}

// The exp of a level is the step from that level to the next, not a running total. Totals come
// from adding the steps below a level: level 3 starts at 1000 + 3500 = 4500.
TEST_F(DataRepositoryScene, PlayerLevelsFollowTheStepTableAndInheritTheirSlotCounts)
{
    ASSERT_NE(Load(), nullptr);
    const struct
    {
        // The steps do not rise throughout: level 20 asks 76000, less than the 78000 of level 19.
        // Code that walks the table must not assume sorted steps.
        int32_t level, step;
    } steps[] = {{1, 1000},   {2, 3500},   {3, 6000},   {5, 13000}, {10, 32500},
                 {18, 72500}, {19, 78000}, {20, 76000}, {21, 81000}};
    for (const auto& row : steps)
        EXPECT_EQ(DataRepository::GetPlayerLevelInfo(row.level)->exp, row.step) << "level " << row.level;
    EXPECT_EQ(DataRepository::GetPlayerLevelInfo(1)->points, 0);
    EXPECT_EQ(DataRepository::GetPlayerLevelInfo(7)->points, 7);

    const struct
    {
        // A level without a slot count of its own takes the one of the nearest lower level that
        // has one. The pairs sit on both sides of a change, such as 5 with 3 slots and 6 with 4,
        // and the last count carries on to level 1000, where the table ends.
        int32_t level, slots;
    } slots[] = {{1, 2}, {2, 2}, {3, 3}, {5, 3}, {6, 4}, {9, 4}, {10, 5}, {1000, 5}};
    for (const auto& row : slots)
        EXPECT_EQ(DataRepository::GetPlayerLevelInfo(row.level)->slotCount, row.slots)
            << "level " << row.level;
    EXPECT_EQ(managed_tests::RaisedClass([] { DataRepository::GetPlayerLevelInfo(1001); }),
              "KeyNotFoundException");

    const struct
    {
        // Reaching a total exactly already gives the next level, so 999 is level 1 and 1000 is
        // level 2. The next limits are 1000 + 3500 = 4500 and 4500 + 6000 = 10500.
        int32_t experience, level;
    } levels[] = {{0, 1}, {999, 1}, {1000, 2}, {4499, 2}, {4500, 3}, {10499, 3}, {10500, 4}};
    for (const auto& row : levels)
        EXPECT_EQ(DataRepository::GetPlayerLevelForExp(row.experience), row.level) << row.experience;
    EXPECT_FLOAT_EQ(DataRepository::GetPlayerLevelProgress(1000), 0.0f);
    // Progress is the share of the current step: 2750 is 1750 past the start of level 2, and 1750
    // / 3500 is 0.5.
    EXPECT_FLOAT_EQ(DataRepository::GetPlayerLevelProgress(2750), 0.5f);
    EXPECT_EQ(DataRepository::GetTotalExpForLevel(1), 0);
    EXPECT_EQ(DataRepository::GetTotalExpForLevel(3), 4500);
}

TEST_F(DataRepositoryScene, TheExperienceWalksStay64BitPastTheInt32RangeOfTheTable)
{
    ASSERT_NE(Load(), nullptr);
    // The table's sum passes the int32 range before level 420: the totals
    // saturate there instead of wrapping negative, and the walks still end.
    int32_t previous = 0;
    for (int32_t level = 2; level <= 1000; ++level)
    {
        int32_t total = DataRepository::GetTotalExpForLevel(level);
        // A sum that wrapped would turn up as a total smaller than the one before it. Equal
        // neighbours are allowed because saturated totals repeat.
        ASSERT_GE(total, previous) << "level " << level;
        previous = total;
    }
    EXPECT_EQ(previous, INT32_MAX);
    const int32_t top = DataRepository::GetPlayerLevelForExp(INT32_MAX);
    EXPECT_GT(top, 400);
    EXPECT_LT(top, 430);
    // The walk has to stop at a level whose real total fits in the experience given. If it
    // compared saturated totals instead, INT32_MAX would seem to reach every level up to the end
    // of the table.
    EXPECT_LT(DataRepository::GetTotalExpForLevel(top), INT32_MAX);
    EXPECT_GE(DataRepository::GetPlayerLevelProgress(INT32_MAX), 0.0f);
    EXPECT_LE(DataRepository::GetPlayerLevelProgress(INT32_MAX), 1.0f);
}

TEST_F(DataRepositoryScene, UnlockConditionsNeedTheLevelFirstAndThenAClearedStage)
{
    ASSERT_NE(Load(), nullptr);
    UserDataManager::Instance = pravik::New<UserDataManager>();
    game::UserProgress* progress = UserDataManager::get_Progress();
    // Builds a condition directly, without a document. A null and an empty stage name both mean
    // that no stage is required.
    auto condition = [](int32_t level, const char* stage)
    {
        auto* c = pravik::New<game::UnlockCondition>();
        c->level = level;
        c->stage = stage ? String::New(stage) : nullptr;
        return c;
    };
    EXPECT_TRUE(condition(0, nullptr)->IsMet());
    EXPECT_TRUE(condition(0, "")->IsMet());
    EXPECT_FALSE(condition(2, nullptr)->IsMet());
    progress->TotalExp = 4500; // level 3
    EXPECT_TRUE(condition(3, nullptr)->IsMet());
    EXPECT_FALSE(condition(4, nullptr)->IsMet());

    // The result is added before its gem is set, and the later change is seen through the same
    // object. Having a result is therefore not enough: the gem decides whether the stage counts as
    // cleared.
    auto* played = pravik::New<game::StageProgress>();
    progress->StageResults->Add(String::New("crypt-1"), played);
    EXPECT_FALSE(condition(3, "crypt-1")->IsMet()); // played without a gem
    played->gem = 1;
    EXPECT_TRUE(condition(3, "crypt-1")->IsMet());
    EXPECT_FALSE(condition(4, "crypt-1")->IsMet()); // the level comes first
    // Level 0 is met by anyone, so the refusal here comes from crypt-2 having no result at all.
    EXPECT_FALSE(condition(0, "crypt-2")->IsMet());
}

// The documents of one trap kind priced 250 with tiers 1 (100) and 3 (300),
// its upgrade line's price value, and a group member without a line of its own.
class PricedTraps : public DataRepositoryScene
{
protected:
    // The base fills m_Documents with the sample first, and the two texts then replace its trap
    // tables. Doing it the other way round would lose them. The price values show both forms: 0.05
    // is a fraction taken off per level, while 5 and 10 are whole gold.
    void SetUp() override
    {
        DataRepositoryScene::SetUp();
        m_Documents["data/traps"] = R"({
          "Spikes": {"price": 250, "tiers": {"1": {"price": 100}, "3": {"price": 300}}},
          "Barricade": {"price": 40, "tiers": {}},
          "Turrets": {"price": -1, "tiers": {}},
          "Crossbow": {"price": 200, "parentTrap": "Turrets", "tiers": {}},
          "Arrow": {"price": 10, "tiers": {}}
        })";
        m_Documents["data/trapupgrades"] = R"({
          "Spikes": {"values": {"price": 0.05}},
          "Barricade": {"values": {"price": 5}},
          "Turrets": {"values": {"price": 10}},
          "Arrow": {"values": {"price": 10}}
        })";
        ASSERT_NE(Load(), nullptr);
        StartStage();
    }
    // Sets the user's upgrade level for a kind. Level 1 is the starting point without any
    // discount, so a level of n counts n - 1 times in the price.
    void SetLevel(TrapType kind, int32_t level)
    {
        UserDataManager::get_Upgrades()->SetTrapLevel(kind, level);
    }
};

TEST_F(PricedTraps, BuildPricesTakeTheUpgradeFactorAndTheCrowdSurchargeOnTheBasePrice)
{
    SetLevel(TrapType::Spikes, 5);
    // Level 5 is four steps above level 1, so the factor is 1 - 4 x 0.05 = 0.8 and the price is
    // 250 x 0.8 = 200. A fractional value changes the factor and leaves the gold discount at 0.
    EXPECT_FLOAT_EQ(DataRepository::GetUpgradePriceFactor(TrapType::Spikes), 0.8f);
    EXPECT_EQ(DataRepository::GetUpgradeDiscount(TrapType::Spikes), 0);
    const struct
    {
        // The surcharge starts at the fifth placed trap and adds 10 % of the base price each time,
        // up to five times. With 8 placed it is 4 x 25 = 100, giving 300. From 9 on it stays at
        // 125. Taken from the upgraded price of 200, each step would be 20 instead of 25.
        int32_t placed, price;
    } rows[] = {{0, 200}, {4, 200}, {5, 225}, {6, 250}, {8, 300}, {9, 325}, {20, 325}};
    for (const auto& row : rows)
    {
        SetPlaced(TrapType::Spikes, row.placed);
        EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Spikes), row.price) << row.placed << " placed";
    }
    // What the latest one cost: one trap fewer counted.
    SetPlaced(TrapType::Spikes, 5);
    EXPECT_EQ(DataRepository::GetTrapPriceBefore(TrapType::Spikes), 200);
    // Five at 10 % of 250 is 25; halves round to even: 5 of a 45-gold kind add 4.5 -> 4.
    EXPECT_EQ(DataRepository::GetCrowdSurcharge(TrapType::Spikes, 45, 0), 4);
    // 10 % of 55 is 5.5, whose even neighbour is 6. Together with the 4 above, this rules out both
    // cutting off the fraction and rounding halves up.
    EXPECT_EQ(DataRepository::GetCrowdSurcharge(TrapType::Spikes, 55, 0), 6);
}

TEST_F(PricedTraps, WholeGoldValuesAreDiscountsAndAGroupMemberUsesItsGroupsLineWithItsOwnLevel)
{
    // The two levels differ so that a mix-up shows. The Turrets line gives 10 gold per level, and
    // the Crossbow's own level 5 makes that 4 x 10 = 40, so 200 becomes 160. With the group's
    // level 1 the price would stay 200.
    SetLevel(TrapType::Crossbow, 5);
    SetLevel(TrapType::Turrets, 1);
    EXPECT_FLOAT_EQ(DataRepository::GetUpgradePriceFactor(TrapType::Crossbow), 1.0f);
    EXPECT_EQ(DataRepository::GetUpgradeDiscount(TrapType::Crossbow), 40);
    EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Crossbow), 160);
    // A discount beyond the price never makes a trap pay the player.
    SetLevel(TrapType::Arrow, 9);
    EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Arrow), 0);
}

// A price is asked for on every card of every menu opening: each state it
// reads changes the next answer, however it is changed.
TEST_F(PricedTraps, APriceAskedAgainFollowsEachStateItReadsOnce)
{
    // The steps build on each other, so their order is part of the expected prices. This map
    // object is shared by the steps, which change its lines and the value maps inside them in
    // place.
    auto* lines = DataRepository::Instance->trapUpgrades;
    const struct
    {
        const char* change;
        std::function<void()> apply;
        int32_t price;
    } steps[] = {
        {"nothing yet, level 1", [] {}, 200},
        {"its level", [this] { SetLevel(TrapType::Crossbow, 3); }, 180},
        {"its record's base price", [] { DataRepository::GetTrapInfo(TrapType::Crossbow)->price = 300; },
         280},
        {"its group line's value",
         [lines] { lines->get_Item(TrapType::Turrets)->values->set_Item(String::New("price"), 30.0f); }, 240},
        {"its group line's values map replaced",
         [lines]
         {
             auto* values = pravik::New<System::Collections::Generic::Dictionary<String*, float>>();
             values->set_Item(String::New("price"), 20.0f);
             lines->get_Item(TrapType::Turrets)->values = values;
         },
         260},
        {"the replacing map's value",
         [lines] { lines->get_Item(TrapType::Turrets)->values->set_Item(String::New("price"), 30.0f); }, 240},
        {"the half-upgrades mode",
         [] { UserDataManager::get_Unlocks()->SetModeActive(ModeType::HalfUpgrades, true); }, 300},
        {"an override level",
         []
         {
             UserDataManager::OverrideKey = String::New("event");
             UserDataManager::OverrideUpgradeLevel = 4;
         },
         210},
        {"the count already built", [this] { SetPlaced(TrapType::Crossbow, 5); }, 240},
        {"the group line replaced by one without a value",
         [lines] { lines->set_Item(TrapType::Turrets, pravik::New<game::TrapUpgradeInfo>()); }, 330},
        {"the stage ended", [] { GameFlowManager::Instance = nullptr; }, 0},
    };
    SetLevel(TrapType::Crossbow, 1);
    const int32_t kinds[] = {int32_t(TrapType::Crossbow)};
    // This first read also makes the repository remember a price, so the first change has
    // something to make stale.
    int32_t before = DataRepository::GetTrapPrice(TrapType::Crossbow);
    // What the last answer saw, handed back with the same kind and price.
    DataRepository::RememberedPricesSeen seen{};
    for (const auto& step : steps)
    {
        step.apply();
        game::TrapInfo* infos[] = {DataRepository::GetTrapInfo(TrapType::Crossbow)};
        // The remembered price no longer answers for a price that moved,
        // whether or not the last answer is handed back.
        if (step.price != before)
        {
            EXPECT_FALSE(DataRepository::RememberedPricesAre(kinds, infos, &before, 1, &seen)) << step.change;
            EXPECT_FALSE(DataRepository::RememberedPricesAre(kinds, infos, &before, 1)) << step.change;
        }
        EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Crossbow), step.price) << step.change;
        EXPECT_TRUE(DataRepository::RememberedPricesAre(kinds, infos, &step.price, 1)) << step.change;
        EXPECT_TRUE(DataRepository::RememberedPricesAre(kinds, infos, &step.price, 1, &seen)) << step.change;
        EXPECT_TRUE(seen.held) << step.change;
        // The repeated call uses the state the call before it recorded, so it covers the quick way
        // through the check as well as the full one.
        EXPECT_TRUE(DataRepository::RememberedPricesAre(kinds, infos, &step.price, 1, &seen))
            << step.change << ", seen";
        before = step.price;
        EXPECT_EQ(DataRepository::GetTrapPriceFor(TrapType::Crossbow,
                                                  DataRepository::GetTrapInfo(TrapType::Crossbow)),
                  step.price)
            << step.change << ", asked again";
    }
    // Both are static and do not go away with the UserDataManager instance, so a later test would
    // otherwise price its traps with level 4.
    UserDataManager::OverrideKey = nullptr;
    UserDataManager::OverrideUpgradeLevel = 0;
}

// The kinds of a group share their group's upgrade line: the prices handed
// back stand until that line's values or a kind's own line's change.
TEST_F(PricedTraps, KindsSharingAGroupsLineFollowEachChangeOfItsValues)
{
    auto* lines = DataRepository::Instance->trapUpgrades;
    const int32_t kinds[] = {int32_t(TrapType::Crossbow), int32_t(TrapType::Turrets),
                             int32_t(TrapType::Spikes)};
    game::TrapInfo* infos[] = {DataRepository::GetTrapInfo(TrapType::Crossbow),
                               DataRepository::GetTrapInfo(TrapType::Turrets),
                               DataRepository::GetTrapInfo(TrapType::Spikes)};
    int32_t prices[3];
    // Asking for the prices is also what renews the remembered ones, so this has to run again
    // after each change before they can be accepted.
    auto price = [&]
    {
        for (int32_t i = 0; i < 3; ++i)
            prices[i] = DataRepository::GetTrapPrice(TrapType(kinds[i]));
    };
    price();
    DataRepository::RememberedPricesSeen seen{};
    ASSERT_TRUE(DataRepository::RememberedPricesAre(kinds, infos, prices, 3, &seen));
    ASSERT_TRUE(seen.held);
    // The Crossbow and the Turrets both read the Turrets line's values, so that map is recorded
    // once, and the Spikes line's map is the second.
    EXPECT_EQ(seen.mapCount, 2) << "the group's values once, the spikes' own";
    for (TrapType changed : {TrapType::Turrets, TrapType::Spikes, TrapType::Turrets})
    {
        EXPECT_TRUE(DataRepository::RememberedPricesAre(kinds, infos, prices, 3, &seen));
        // The value written is not the price, and the last round even writes the same 1.0 that is
        // already there. A write to the map is enough to refuse the remembered prices, although
        // the new ones come out equal.
        lines->get_Item(changed)->values->set_Item(String::New("damage"), 1.0f);
        EXPECT_FALSE(DataRepository::RememberedPricesAre(kinds, infos, prices, 3, &seen))
            << "a value of " << int32_t(changed) << "'s line";
        price();
        EXPECT_TRUE(DataRepository::RememberedPricesAre(kinds, infos, prices, 3, &seen));
        EXPECT_TRUE(seen.held);
    }
}

// A menu prices its cards in one run of reads: what every kind's price reads
// is checked once a run, what only one kind's reads on every read, and a
// price worked out inside the run (which may add a level entry) leaves the
// later reads of the run right.
TEST_F(PricedTraps, ARunOfPriceReadsAnswersAsSingleReadsDo)
{
    SetLevel(TrapType::Crossbow, 1);
    {
        // The run lasts as long as this object, so the braces mark its beginning and end. State
        // shared by all kinds, such as the levels, is therefore changed outside the braces here.
        DataRepository::PriceReadRun run;
        EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Crossbow), 200);
        EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Spikes), 250) << "worked out inside the run";
        EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Crossbow), 200);
        // The record belongs to this one kind, so the change has to show at the next read even
        // though the run is still open.
        DataRepository::GetTrapInfo(TrapType::Crossbow)->price = 300;
        EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Crossbow), 300) << "the kind's own record";
        {
            // A run inside another must leave the outer one in order when it ends. The read after
            // the inner block checks this.
            DataRepository::PriceReadRun nested;
            EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Spikes), 250);
        }
        EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Crossbow), 300);
    }
    // Between runs the shared state changes: the next run sees it.
    SetLevel(TrapType::Turrets, 3);
    SetLevel(TrapType::Spikes, 5);
    {
        DataRepository::PriceReadRun run;
        EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Spikes), 200);
        EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Crossbow), 300);
    }
    SetLevel(TrapType::Crossbow, 3);
    EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Crossbow), 280) << "outside a run";
}

TEST_F(PricedTraps, BarricadesAreFreeWhileFreeOnesRemainAndNeverCarryTheSurcharge)
{
    // Nine placed would add the highest surcharge to another kind, here 5 x 4 = 20 gold. The price
    // of 40 below shows that none is added. Level 3 then takes off 2 x 5 gold, giving 30.
    SetPlaced(TrapType::Barricade, 9);
    GameFlowManager::Instance->set_FreeBarricadeCount(1);
    EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Barricade), 0);
    GameFlowManager::Instance->set_FreeBarricadeCount(0);
    EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Barricade), 40);
    SetLevel(TrapType::Barricade, 3);
    EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Barricade), 30);
}

TEST_F(PricedTraps, HighTiersCostAHundredMorePerTrapAlreadyAtTierThreeOrAbove)
{
    SetLevel(TrapType::Spikes, 5);
    // Counts two Spikes as already at a high tier. Tier 3 then costs 300 x 0.8 = 240 plus 2 x 100,
    // which is 440, so the extra is not reduced by the upgrade factor. Tier 1 pays no extra: 100 x
    // 0.8 = 80.
    FieldManager::Instance->AddTierCount(TrapType::Spikes, 2);
    EXPECT_EQ(DataRepository::GetTrapTierPrice(TrapType::Spikes, 1), 80);
    EXPECT_EQ(DataRepository::GetTrapTierPrice(TrapType::Spikes, 3), 440);
    EXPECT_EQ(DataRepository::GetTrapTierPrice(TrapType::Spikes, -1), 0);
    // A tier the kind does not have costs nothing.
    EXPECT_EQ(DataRepository::GetTrapTierPrice(TrapType::Spikes, 2), 0);
}

TEST_F(PricedTraps, WithoutARunningStageOrRepositoryTrapsArePricedZeroAndTheMissingDataIsReported)
{
    // Having no stage is an ordinary state and gives 0 while the data is still loaded. Missing
    // data also gives 0 but is reported by each of the two calls below, even though no stage is
    // running.
    GameFlowManager::Instance = nullptr;
    EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Spikes), 0);
    DataRepository::Instance = nullptr;
    ReportCapture log;
    EXPECT_EQ(DataRepository::GetTrapPrice(TrapType::Spikes), 0);
    EXPECT_EQ(DataRepository::GetTrapTierPrice(TrapType::Spikes, 1), 0);
    EXPECT_EQ(log.CountContaining("the game data is not loaded"), 2);
}

TEST_F(DataRepositoryScene, ABrokenDocumentIsReportedWithItsNameAndPathAndNothingIsKept)
{
    // A copy of the sample text, cut in half below to get a document that breaks off in the
    // middle.
    const std::string traps = m_Documents["data/traps"];
    const struct
    {
        const char* path;
        std::string text;
        bool remove;
        // A piece of the report that must name the document, the path inside it or the offending
        // key, so that whoever edits the data can find the place.
        const char* expected;
    } cases[] = {
        {"data/traps", traps.substr(0, traps.size() / 2), false, "data/traps"},
        {"data/traps", R"({"Spikes": {"price": "cheap", "tiers": {}}})", false, "Spikes.price"},
        {"data/traps", R"({"Spikes": {"price": 1}})", false, "gives the trap kind Spikes no tiers"},
        {"data/traps", R"({"Lava": {"price": 1, "tiers": {}}})", false, "Lava"},
        {"data/stages", "null", false, "\"data/stages\" holds no records"},
        {"data/playerlevels", R"({"x": {"slotCount": 3}})", false, "data/playerlevels"},
        {"data/tips", "", true, "\"data/tips\" is missing"},
        {"data/modes", "[1, 2]", false, "data/modes"},
    };
    for (const auto& row : cases)
    {
        std::map<std::string, std::string> saved = m_Documents;
        if (row.remove)
            m_Documents.erase(row.path);
        else
            m_Documents[row.path] = row.text;
        // A fresh capture for each row, so the count of one report belongs to this document alone.
        ReportCapture log;
        EXPECT_EQ(Load(), nullptr) << row.path;
        // A repository kept half loaded would be handed out by the next get_Instance, and the
        // following rows would never read their own document.
        EXPECT_EQ(DataRepository::Instance, nullptr);
        EXPECT_EQ(log.CountContaining("The game data could not be loaded"), 1) << log.Console();
        EXPECT_TRUE(log.Contains(row.expected)) << row.expected << "\n" << log.Console();
        m_Documents = saved;
    }
    // The next call loads the mended documents whole.
    EXPECT_NE(Load(), nullptr);
}

} // namespace
} // namespace DataRepositoryTests
