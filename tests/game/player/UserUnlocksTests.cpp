// The loadout, its slots and the challenge-mode switches.
#include "game/data/DataRepository.h"
#include "game/flow/GameGlobals.h"
#include "platform/pravik/Exception.h"
#include "tests/game/player/PlayerDataScene.h"

namespace UserUnlocksTests
{
namespace
{
using game::ModeType;
using game::TrapType;
using game::UserDataManager;
using game::UserUnlocks;
using System::String;

// Tests of UserUnlocks on a fresh record. The slot count depends on GameGlobals::progressionLocks,
// so the globals are constructed before the record is made.
class UnlocksScene : public PlayerDataScene
{
protected:
    void SetUp() override
    {
        PlayerDataScene::SetUp();
        game::GameGlobals::EnsureConstructed();
        m_Unlocks = pravik::New<UserUnlocks>();
    }
    void TearDown() override
    {
        // The switch is global and outlives the test; left at false, it would give later tests
        // nine slots instead of SlotCount.
        game::GameGlobals::progressionLocks = true;
        PlayerDataScene::TearDown();
    }
    // Lists the kinds by number in slot order, with 24 for an empty slot. "null" and "" keep a
    // missing list apart from an empty one.
    static std::string Kinds(UserUnlocks::Loadout* list)
    {
        if (list == nullptr)
            return "null";
        std::string text;
        for (TrapType kind : *list)
            text += (text.empty() ? "" : " ") + std::to_string(int32_t(kind));
        return text;
    }
    UserUnlocks* m_Unlocks = nullptr;
};

TEST_F(UnlocksScene, ANewRecordHasFiveSlotsNoSpellAndEveryModeButTwelveOff)
{
    EXPECT_EQ(m_Unlocks->SlotCount, 5);
    // Spells are numbered 0 to 7, so 8 stands for none selected.
    EXPECT_EQ(m_Unlocks->SelectedSpell, 8);
    EXPECT_EQ(m_Unlocks->RetryLayout, nullptr);
    EXPECT_EQ(Kinds(m_Unlocks->get_Loadout()), "");
    EXPECT_EQ(m_Unlocks->ActiveModes->get_Count(), 12);
    for (int32_t mode = 0; mode < 12; ++mode)
        EXPECT_FALSE(m_Unlocks->ActiveModes->get_Item(mode)) << mode;
    // Modes 0 to 11 have an entry from the start; 12 has none, so it cannot be looked up like the
    // others.
    EXPECT_FALSE(m_Unlocks->ActiveModes->ContainsKey(12));
}

TEST_F(UnlocksScene, SlotsFollowTheLimitedModeThenTheGatingSwitch)
{
    EXPECT_EQ(m_Unlocks->GetSlotCount(), 5);
    m_Unlocks->SlotCount = 2;
    EXPECT_EQ(m_Unlocks->GetSlotCount(), 2);
    m_Unlocks->SetModeActive(ModeType::LimitedLoadout, true);
    // The limited mode fixes the count at 3, even above a SlotCount of 2, and goes before the
    // switch, which changes nothing while the mode is on.
    EXPECT_EQ(m_Unlocks->GetSlotCount(), 3);
    game::GameGlobals::progressionLocks = false;
    EXPECT_EQ(m_Unlocks->GetSlotCount(), 3);
    m_Unlocks->SetModeActive(ModeType::LimitedLoadout, false);
    // With the mode off and the locks lifted, the count is 9 and SlotCount is ignored.
    EXPECT_EQ(m_Unlocks->GetSlotCount(), 9);
}

TEST_F(UnlocksScene, StoringAListFillsItWithEmptySlots)
{
    auto* two = pravik::New<UserUnlocks::Loadout>();
    two->Add(TrapType::Spikes);
    two->Add(TrapType::Arrow);
    m_Unlocks->SetLoadout(two);
    EXPECT_EQ(Kinds(m_Unlocks->GetLoadout()), "0 1 24 24 24");
    // Null is stored as null and not turned into five empty slots, so get_Loadout can return null.
    m_Unlocks->SetLoadout(nullptr);
    EXPECT_EQ(m_Unlocks->get_Loadout(), nullptr);
}

TEST_F(UnlocksScene, AddingStopsAtTheSlotCountAndRemovingTakesTheFirst)
{
    // Six kinds for five slots: Frost comes last and is dropped without an error. A kind may
    // appear twice, as Spikes does.
    for (TrapType kind : {TrapType::Spikes, TrapType::Arrow, TrapType::Spikes, TrapType::Blast,
                          TrapType::Flame, TrapType::Frost})
        m_Unlocks->AddToLoadout(kind);
    EXPECT_EQ(Kinds(m_Unlocks->GetLoadout()), "0 1 0 3 5");
    // Removing closes the gap instead of leaving a 24, and the second Spikes stays.
    EXPECT_TRUE(m_Unlocks->RemoveFromLoadout(TrapType::Spikes));
    EXPECT_EQ(Kinds(m_Unlocks->GetLoadout()), "1 0 3 5");
    EXPECT_FALSE(m_Unlocks->RemoveFromLoadout(TrapType::Frost));
    m_Unlocks->ClearLoadout();
    EXPECT_EQ(Kinds(m_Unlocks->GetLoadout()), "");
}

TEST_F(UnlocksScene, TheLimitedModeWorksOnItsOwnList)
{
    m_Unlocks->AddToLoadout(TrapType::Spikes);
    m_Unlocks->SetModeActive(ModeType::LimitedLoadout, true);
    // The same list object, not a copy, so a change made through GetLoadout reaches the stored
    // list.
    EXPECT_EQ(m_Unlocks->GetLoadout(), m_Unlocks->get_LimitedLoadout());
    for (TrapType kind : {TrapType::Arrow, TrapType::Blast, TrapType::Flame, TrapType::Frost})
        m_Unlocks->AddToLoadout(kind);
    EXPECT_EQ(Kinds(m_Unlocks->GetLoadout()), "1 3 5");
    // Clearing affects the list of the current mode; the Spikes added before the switch are still
    // in the normal one.
    m_Unlocks->ClearLoadout();
    EXPECT_EQ(Kinds(m_Unlocks->get_LimitedLoadout()), "");
    EXPECT_EQ(Kinds(m_Unlocks->get_Loadout()), "0");
}

TEST_F(UnlocksScene, StageModesAreRememberedAsCopies)
{
    String* key = String::New("crypt-1");
    // A stage without saved modes is no error and leaves the modes off.
    m_Unlocks->LoadStageModes(key);
    EXPECT_FALSE(m_Unlocks->IsModeActive(ModeType::Swift));

    auto* stage = pravik::New<game::StageInfo>();
    stage->uniqueID = key;
    // SaveStageModes takes its key from the current stage, so the stage must be set before saving.
    UserDataManager::set_CurrentStage(stage);
    m_Unlocks->SetModeActive(ModeType::Swift, true);
    m_Unlocks->SetModeActive(ModeType::LimitedLoadout, true);
    m_Unlocks->SaveStageModes();
    // Changed after saving: if the saved map were shared with ActiveModes, Swift would come back
    // as off below.
    m_Unlocks->SetModeActive(ModeType::Swift, false);

    m_Unlocks->LoadStageModes(String::New("crypt-2"));
    // Loading a stage with nothing saved switches off what was on, so modes do not carry over from
    // one stage to the next.
    EXPECT_FALSE(m_Unlocks->IsModeActive(ModeType::LimitedLoadout));
    m_Unlocks->LoadStageModes(key);
    EXPECT_TRUE(m_Unlocks->IsModeActive(ModeType::Swift));
    EXPECT_TRUE(m_Unlocks->IsModeActive(ModeType::LimitedLoadout));
    // The loaded map is a copy too.
    m_Unlocks->SetModeActive(ModeType::Swift, false);
    m_Unlocks->LoadStageModes(key);
    EXPECT_TRUE(m_Unlocks->IsModeActive(ModeType::Swift));

    // Without a current stage nothing is stored.
    UserDataManager::set_CurrentStage(nullptr);
    m_Unlocks->SaveStageModes();
    // Only crypt-1 is there: loading crypt-2 added no entry either.
    EXPECT_EQ(m_Unlocks->StageModes->get_Count(), 1);
}

TEST_F(UnlocksScene, TheExperienceMultiplierIsTheProductOfTheActiveModes)
{
    // The document must be replaced before LoadGameData reads it.
    m_Documents["data/modes"] = R"({"Swift": {"expMultiplier": 1.5}, "Elite": {"expMultiplier": 2.0},
                                    "Lean": {"expMultiplier": 1.25}})";
    LoadGameData();
    EXPECT_EQ(m_Unlocks->GetExpMultiplier(), 1.0f);
    m_Unlocks->SetModeActive(ModeType::Swift, true);
    m_Unlocks->SetModeActive(ModeType::Elite, true);
    // 1.5 * 2.0 = 3.0, which floats hold exactly, so a plain comparison works. Lean has a record
    // but is not active and adds no factor.
    EXPECT_EQ(m_Unlocks->GetExpMultiplier(), 3.0f);
    // A mode without a record is an error.
    m_Unlocks->SetModeActive(ModeType::Fury, true);
    EXPECT_THROW(m_Unlocks->GetExpMultiplier(), pravik::ManagedException);
}

} // namespace
} // namespace UserUnlocksTests
