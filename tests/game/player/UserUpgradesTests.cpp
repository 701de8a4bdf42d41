// Stored and effective upgrade levels and the gems they cost.
#include <cstdint>

#include "game/data/DataRepository.h"
#include "tests/game/player/PlayerDataScene.h"

namespace UserUpgradesTests
{
namespace
{
using game::ModeType;
using game::SpellType;
using game::TrapType;
using game::UserDataManager;
using game::UserUpgrades;
using System::String;

// Checks stored upgrade levels, the effective levels derived from them and the gems they cost,
// over small upgrade documents written here. The setters change stored levels; the plain getters
// then apply the halving mode and, for traps, the override, while the gem sum goes back to the
// stored levels. The documents must be in place before the game data loads, and the manager starts
// after that.
class UpgradesScene : public PlayerDataScene
{
protected:
    void SetUp() override
    {
        PlayerDataScene::SetUp();
        // Upgrade lines for trap kinds 0 and 1 (not 2), the first two
        // spells and the first bonus.
        m_Documents["data/trapupgrades"] = R"({"Spikes": {"values": {"price": 0.05},
                                                          "perks": [{"unlockLevel": 5}, {"unlockLevel": 2}]},
                                               "Arrow": {"values": {}, "maxLevel": 12}})";
        m_Documents["data/spellupgrades"] = R"({"Fireball": {"values": {}}, "Frost": {"values": {}}})";
        m_Documents["data/bonuses"] = R"({"StartGold": {"intValue": 50}})";
        LoadGameData();
        m_Manager = Start();
        m_Upgrades = m_Manager->upgrades;
    }
    UserDataManager* m_Manager = nullptr;
    UserUpgrades* m_Upgrades = nullptr;
};

TEST_F(UpgradesScene, ANewRecordHasEveryLevelAtOneAndNothingSpent)
{
    auto* fresh = pravik::New<UserUpgrades>();
    EXPECT_EQ(fresh->TrapLevels->get_Count(), 24);
    EXPECT_EQ(fresh->SpellLevels->get_Count(), 8);
    EXPECT_EQ(fresh->BonusLevels->get_Count(), 2);
    for (int32_t kind = 0; kind < 24; ++kind)
    {
        EXPECT_EQ(fresh->GetStoredTrapLevel(TrapType(kind)), 1);
        EXPECT_EQ(fresh->GetUpgradeLevel(TrapType(kind)), 1);
    }
    EXPECT_EQ(fresh->GetSpellLevel(SpellType::Meteor), 1);
    EXPECT_EQ(fresh->GetBonusLevel(1), 1);
    EXPECT_EQ(fresh->GetSpentGems(), 0);
}

TEST_F(UpgradesScene, AMissingEntryIsAddedAtOne)
{
    // A read can change the map: the getter adds the absent key at 1.
    m_Upgrades->TrapLevels->Remove(TrapType::Blast);
    EXPECT_EQ(m_Upgrades->GetStoredTrapLevel(TrapType::Blast), 1);
    EXPECT_TRUE(m_Upgrades->TrapLevels->ContainsKey(TrapType::Blast));
    // With no map at all the getter gives 0 instead of 1, while the setter has to supply a map, as
    // the 3 reads back.
    m_Upgrades->BonusLevels = nullptr;
    EXPECT_EQ(m_Upgrades->GetStoredBonusLevel(0), 0); // an error reads 0
    m_Upgrades->SetBonusLevel(0, 3);
    EXPECT_EQ(m_Upgrades->GetStoredBonusLevel(0), 3);
}

TEST_F(UpgradesScene, UpgradeLinesCostTheirLevelPerStepUpToTheirMaximum)
{
    game::TrapUpgradeInfo* spikes = game::DataRepository::GetTrapUpgradeInfo(TrapType::Spikes);
    // Spikes names no maxLevel in its document and falls back to 50; Arrow's 12 is taken as
    // written.
    EXPECT_EQ(spikes->maxLevel, 50);
    EXPECT_EQ(game::DataRepository::GetTrapUpgradeInfo(TrapType::Arrow)->maxLevel, 12);
    EXPECT_EQ(spikes->GetUpgradeCost(7), 7);
    EXPECT_EQ(game::DataRepository::GetBonusInfo(game::BonusType::StartGold)->GetUpgradeCost(4), 4);
    EXPECT_EQ(UserUpgrades::CostToLevel(1), 0);
    // A step costs the level it starts from, so going from level 1 to 5 takes 1 + 2 + 3 + 4 = 10
    // gems.
    EXPECT_EQ(UserUpgrades::CostToLevel(5), 10);
    EXPECT_EQ(UserUpgrades::CostToLevel(0), 0);
}

TEST_F(UpgradesScene, ThePerksBelowALevelComeAsANewList)
{
    game::TrapUpgradeInfo* spikes = game::DataRepository::GetTrapUpgradeInfo(TrapType::Spikes);
    EXPECT_EQ(spikes->GetPerksBelowLevel(1)->get_Count(), 0);
    // The comparison is strict: the perk unlocked at 2 is still absent for level 2 and first
    // appears for level 3.
    EXPECT_EQ(spikes->GetPerksBelowLevel(2)->get_Count(), 0);
    auto* three = spikes->GetPerksBelowLevel(3);
    ASSERT_EQ(three->get_Count(), 1);
    EXPECT_EQ(three->get_Item(0)->unlockLevel, 2);
    auto* six = spikes->GetPerksBelowLevel(6);
    ASSERT_EQ(six->get_Count(), 2);
    EXPECT_EQ(six->get_Item(0)->unlockLevel, 5); // in the record's order
    // Clearing the returned list must leave the record alone; were the list shared, the next call
    // would find no perks.
    six->Clear();
    EXPECT_EQ(spikes->GetPerksBelowLevel(6)->get_Count(), 2);
    EXPECT_EQ(game::DataRepository::GetTrapUpgradeInfo(TrapType::Arrow)->GetPerksBelowLevel(9)->get_Count(),
              0);
}

TEST_F(UpgradesScene, SpentGemsAddTheCostOfEveryUpgradableItem)
{
    m_Upgrades->SetTrapLevel(TrapType::Spikes, 3);
    m_Upgrades->SetTrapLevel(TrapType::Arrow, 3);
    m_Upgrades->SetSpellLevel(SpellType::Frost, 4);
    m_Upgrades->SetBonusLevel(0, 2);
    // Spikes and Arrow at 3 cost 1 + 2 each, Frost at 4 costs 1 + 2 + 3 and the bonus at 2 costs
    // 1.
    EXPECT_EQ(m_Upgrades->GetSpentGems(), 3 + 3 + 6 + 1);
    // Items without an upgrade line add nothing.
    m_Upgrades->SetTrapLevel(TrapType::Barricade, 5);
    m_Upgrades->SetSpellLevel(SpellType::Meteor, 5);
    m_Upgrades->SetBonusLevel(1, 5);
    // Level 5 costs 10 on an upgradable item, so counting even one of these three would raise the
    // total to 23.
    EXPECT_EQ(m_Upgrades->GetSpentGems(), 13);
    // Levels no purchase reaches stop the sum at the 32-bit maximum.
    m_Upgrades->SetTrapLevel(TrapType::Spikes, INT32_MAX);
    // At this level one item alone costs about 2.3e18 gems, so a plain 32-bit sum would wrap
    // around.
    m_Upgrades->SetTrapLevel(TrapType::Arrow, INT32_MAX);
    EXPECT_EQ(m_Upgrades->GetSpentGems(), INT32_MAX);
}

TEST_F(UpgradesScene, ModeTenHalvesTrapSpellAndBonusLevelsOnlyDuringAStage)
{
    m_Manager->unlocks->SetModeActive(ModeType::HalfUpgrades, true);
    m_Upgrades->SetTrapLevel(TrapType::Spikes, 9);
    EXPECT_EQ(m_Upgrades->GetUpgradeLevel(TrapType::Spikes), 9); // a menu
    StartStage();
    struct Case
    {
        int32_t stored;
        int32_t effective;
    };
    // Halving rounds down but stops at 1: 9 gives 4 and 3 gives 1, while 1 would give 0 and is
    // held at 1.
    for (Case c : {Case{9, 4}, Case{1, 1}, Case{3, 1}, Case{2, 1}, Case{4, 2}, Case{10, 5}, Case{50, 25}})
    {
        m_Upgrades->SetTrapLevel(TrapType::Spikes, c.stored);
        EXPECT_EQ(m_Upgrades->GetUpgradeLevel(TrapType::Spikes), c.effective) << c.stored;
        EXPECT_EQ(m_Upgrades->GetStoredTrapLevel(TrapType::Spikes), c.stored);
    }
    m_Upgrades->SetSpellLevel(SpellType::Frost, 7);
    m_Upgrades->SetBonusLevel(0, 6);
    EXPECT_EQ(m_Upgrades->GetSpellLevel(SpellType::Frost), 3);
    EXPECT_EQ(m_Upgrades->GetBonusLevel(0), 3);
    // A mode map without mode 10 is an error: 0.
    m_Manager->unlocks->ActiveModes->Remove(int32_t(ModeType::HalfUpgrades));
    // The stored level is still 50 from the last case, so the 0 comes from the missing entry and
    // not from halving.
    EXPECT_EQ(m_Upgrades->GetUpgradeLevel(TrapType::Spikes), 0);
}

TEST_F(UpgradesScene, AnOverrideForcesEveryTrapLevelButNotSpellsOrBonuses)
{
    m_Upgrades->SetTrapLevel(TrapType::Spikes, 9);
    m_Upgrades->SetSpellLevel(SpellType::Frost, 4);
    UserDataManager::OverrideUpgradeLevel = 6;
    EXPECT_EQ(m_Upgrades->GetUpgradeLevel(TrapType::Spikes), 9); // no key, no override
    UserDataManager::OverrideKey = String::New("challenge");
    StartStage();
    m_Manager->unlocks->SetModeActive(ModeType::HalfUpgrades, true);
    // The override wins over the stored 9 and the halved 4, and Magnet, whose level was not
    // raised, reads 6 as well. Frost follows the mode alone: 4 / 2 = 2.
    EXPECT_EQ(m_Upgrades->GetUpgradeLevel(TrapType::Spikes), 6);
    EXPECT_EQ(m_Upgrades->GetUpgradeLevel(TrapType::Magnet), 6);
    EXPECT_EQ(m_Upgrades->GetSpellLevel(SpellType::Frost), 2);
    // A level of 0 turns the override off even with the key set, and halving applies again: 9 / 2
    // = 4.
    UserDataManager::OverrideUpgradeLevel = 0;
    EXPECT_EQ(m_Upgrades->GetUpgradeLevel(TrapType::Spikes), 4);
}

TEST_F(UpgradesScene, SpentGemsReadTheStoredLevelsWhateverOverridesOrModesSay)
{
    m_Upgrades->SetTrapLevel(TrapType::Spikes, 9); // 36 gems paid
    StartStage();
    m_Manager->unlocks->SetModeActive(ModeType::HalfUpgrades, true);
    // Effective levels would give other sums: the halved 4 costs 6, and the override's 20 further
    // down costs 190.
    EXPECT_EQ(m_Upgrades->GetSpentGems(), 36);
    UserDataManager::OverrideKey = String::New("challenge");
    UserDataManager::OverrideUpgradeLevel = 20;
    EXPECT_EQ(m_Upgrades->GetSpentGems(), 36);
}

TEST_F(UpgradesScene, ResettingPutsEveryLevelBackToOne)
{
    m_Upgrades->SetTrapLevel(TrapType::Spikes, 9);
    m_Upgrades->SetSpellLevel(SpellType::Frost, 4);
    m_Upgrades->SetBonusLevel(1, 3);
    m_Upgrades->ResetLevels();
    EXPECT_EQ(m_Upgrades->GetStoredTrapLevel(TrapType::Spikes), 1);
    EXPECT_EQ(m_Upgrades->GetStoredSpellLevel(SpellType::Frost), 1);
    EXPECT_EQ(m_Upgrades->GetStoredBonusLevel(1), 1);
    EXPECT_EQ(m_Upgrades->GetSpentGems(), 0);
}

} // namespace
} // namespace UserUpgradesTests
