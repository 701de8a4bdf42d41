// The stage's flow on a built board: resources at the start, kills, combos,
// exits, the early call, the clear and its rewards, defeats and scored ends.
#include <gtest/gtest.h>

#include "game/board/LayoutEntry.h"
#include "game/data/DataRepository.h"
#include "game/data/PlayerLevelInfo.h"
#include "game/flow/GameGlobals.h"
#include "game/player/AchievementTracker.h"
#include "game/player/LeaderboardManager.h"
#include "game/player/PlayerOptions.h"
#include "game/player/UserDataManager.h"
#include "game/text/TextLocalizer.h"
#include "managed/engine/core/Time.h"
#include "tests/game/flow/StageFlowScene.h"
#include "tests/support/ReportCapture.h"

using game::GameFlowManager;
using game::ModeType;
using game::UserDataManager;

namespace GameFlowTests
{
namespace
{
class GameFlowTest : public StageFlowScene
{
};

// Follows one won stage from its starting gold to the saved progress. The checks build on each
// other: 100 exp from ten kills become 155 with the combo and 255 with the stage's own 100, so a
// changed kill reward shifts every later sum.
TEST_F(GameFlowTest, AFreshSavePlaysAStageToItsRewards)
{
    MakeStage(100, 3);
    game::UserProgress* progress = UserDataManager::get_Progress();
    const int32_t totalBefore = progress->get_TotalExp();
    const int32_t gemsBefore = progress->Gems;
    StartFlow();
    EXPECT_EQ(m_Stage->get_Gold(), 200); // 100 + 50 for each level above 1
    EXPECT_EQ(m_Stage->get_Lives(), 20);
    EXPECT_EQ(m_Hud->shownGold, 200);
    EXPECT_EQ(m_Hud->shownLives, 20);

    ASSERT_TRUE(m_Stage->StartBattle());
    EXPECT_TRUE(m_Waves->running);
    m_Stage->SetLivingUnits(10);
    for (int i = 0; i < 10; ++i)
    {
        Kill();
        Step(0.2);
    }
    EXPECT_EQ(m_Stage->get_Gold(), 250);
    EXPECT_EQ(m_Hud->shownScore, 100);
    EXPECT_EQ(m_Stage->get_Combo(), 10);

    // The last kill is already 0.2 s old, so this makes 2.4 s and closes the combo window of 2 s.
    // The ten kills then pay one more gold each: 250 + 10 = 260.
    RunFor(2.2);
    EXPECT_EQ(m_Stage->get_Combo(), 0);
    EXPECT_EQ(m_Stage->get_Exp(), 155); // the bonus of 55 is not shown yet
    EXPECT_EQ(m_Hud->shownScore, 100);
    EXPECT_EQ(m_Stage->get_Gold(), 260);
    ASSERT_FALSE(m_Hud->lines.empty());
    EXPECT_EQ(m_Hud->lines.back().first, 2);

    m_Waves->allWavesDone = true;
    Step(0.1);
    EXPECT_TRUE(m_Stage->get_StageEnded());
    RunFor(2.8);
    EXPECT_TRUE(m_Hud->results.empty()) << "the result waits 3 s";
    RunFor(0.3);
    ASSERT_EQ(m_Hud->results.size(), 1u);
    const GameTests::ResultShown& result = m_Hud->results[0];
    EXPECT_TRUE(result.won);
    EXPECT_EQ(result.stars, 3);
    EXPECT_EQ(result.exp, 255);
    EXPECT_EQ(result.previousBest, 0);
    EXPECT_TRUE(result.firstClear);

    game::StageProgress* saved = progress->GetStageProgress(System::String::New("s1"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->maxEXP, 281); // 255 x 1.1 for three stars
    EXPECT_EQ(saved->gem, 3);
    EXPECT_EQ(progress->get_TotalExp(), totalBefore + 281);
    int32_t levelGems = 0; // the gems of levels the run reached
    // The stage was made for a player of level 3, so the first level to gain is 4. Reading the
    // rewards from the repository keeps the sum right however many levels the exp brings.
    for (int32_t l = 4; l <= progress->GetPlayerLevel(); ++l)
        levelGems += game::DataRepository::GetPlayerLevelInfo(l)->get_GemReward();
    EXPECT_EQ(progress->Gems, gemsBefore + 5 + levelGems); // two of the first clear, three stars
    ASSERT_EQ(GameTests::ScriptedServices::s_Reports.size(), 2u);
    EXPECT_EQ(GameTests::ScriptedServices::s_Reports[0].id, game::LeaderboardManager::kMainLeaderboard);
    EXPECT_EQ(GameTests::ScriptedServices::s_Reports[0].score, totalBefore + 281);
    EXPECT_EQ(GameTests::ScriptedServices::s_Reports[1].id, "stage_s1");
    EXPECT_EQ(GameTests::ScriptedServices::s_Reports[1].score, 281);
}

// One trap kill, one fall and 197 plain kills make 199. The five exits that follow must leave that
// count alone, so the unlock at the next kill shows that falls count and escapes do not.
TEST_F(GameFlowTest, EveryRemovalReachesTheTrackerWithItsReasonAndEveryKillWithTheRunningCount)
{
    using game::AchievementId;
    using game::AchievementTracker;
    MakeStage(0, 1);
    StartFlow();
    m_Stage->StartBattle();
    m_Stage->SetLivingUnits(400);
    // An achievement already unlocked at the start would let the checks below pass without any
    // removal reaching the tracker.
    for (AchievementId id : {AchievementId::TrapKill, AchievementId::FellOff, AchievementId::StageKills})
        ASSERT_FALSE(AchievementTracker::IsUnlocked(int32_t(id)));
    Kill(3); // an instant trap kill
    EXPECT_TRUE(AchievementTracker::IsUnlocked(int32_t(AchievementId::TrapKill)));
    Kill(GameFlowManager::kRemovedInPit);
    EXPECT_TRUE(AchievementTracker::IsUnlocked(int32_t(AchievementId::FellOff)));
    for (int i = 0; i < 197; ++i)
        Kill(0);
    for (int i = 0; i < 5; ++i)
        Kill(GameFlowManager::kRemovedAtExit); // escapes are no kills
    EXPECT_FALSE(AchievementTracker::IsUnlocked(int32_t(AchievementId::StageKills))) << "199 kills";
    Kill(0);
    EXPECT_TRUE(AchievementTracker::IsUnlocked(int32_t(AchievementId::StageKills))) << "the 200th";
}

// The paying cases fit kills x (5 + kills / 20), cut to a whole number: 25 x 6.25 = 156.25 pays
// 156. Nine kills would give 49 by the same rule, so their 0 shows that a combo pays from ten on.
TEST_F(GameFlowTest, ComboBonusesFollowTheirSize)
{
    struct Case
    {
        int32_t kills;
        int32_t bonus;
    };
    for (Case c :
         {Case{9, 0}, Case{10, 55}, Case{25, 156}, Case{100, 1000}, Case{200, 3000}, Case{400, 10000}})
    {
        MakeStage(0, 1);
        StartFlow();
        m_Stage->StartBattle();
        for (int i = 0; i < c.kills; ++i)
            Kill();
        // Read after the kills have paid their own reward and before the window closes, so the
        // differences below hold just what the end of the combo adds.
        const int32_t exp = m_Stage->get_Exp();
        const int32_t gold = m_Stage->get_Gold();
        RunFor(2.5);
        EXPECT_EQ(m_Stage->get_Combo(), 0) << c.kills;
        EXPECT_EQ(m_Stage->get_Exp() - exp, c.bonus) << c.kills;
        EXPECT_EQ(m_Stage->get_Gold() - gold, c.bonus > 0 ? c.kills : 0) << c.kills;
        game::DataRepository::Instance->stages->Remove(m_StageInfo);
    }
}

// The window counts from the latest kill. The second kill comes 1.9 s after the first, and another
// 1.9 s later the combo still stands although the first kill is 3.8 s old; 0.3 s more puts the
// second at 2.2 s and ends it.
TEST_F(GameFlowTest, AComboEndsOnlyAfterMoreThanTwoSeconds)
{
    MakeStage(0, 1);
    StartFlow();
    m_Stage->StartBattle();
    Step(0.5);
    Kill();
    RunFor(1.9, 0.1);
    EXPECT_EQ(m_Stage->get_Combo(), 1) << "within 2 s the combo continues";
    Kill();
    RunFor(1.9);
    EXPECT_EQ(m_Stage->get_Combo(), 2) << "a kill opens the window again";
    RunFor(0.3);
    EXPECT_EQ(m_Stage->get_Combo(), 0);
}

// The modes go on before the stage starts because they shape its starting values. Level 3 would
// add 100 gold, of which half remains, and the interval scale is the product of two factors, 1.3 x
// 0.9 = 1.17.
TEST_F(GameFlowTest, RunesSetTheStartingLivesGoldAndPace)
{
    game::UserUnlocks* unlocks = UserDataManager::get_Unlocks();
    unlocks->SetModeActive(ModeType::Casual, true);
    unlocks->SetModeActive(ModeType::Hardy, true);
    unlocks->SetModeActive(ModeType::Lean, true);
    unlocks->SetModeActive(ModeType::HalfUpgrades, true);
    MakeStage(100, 3);
    StartFlow();
    EXPECT_EQ(m_Stage->get_Lives(), 40);
    EXPECT_EQ(m_Stage->get_Gold(), 150); // half of 100 for the levels
    EXPECT_FLOAT_EQ(m_Stage->get_IntervalScale(), 1.3f * 0.9f);
    EXPECT_FLOAT_EQ(m_Stage->get_GoldFactor(), 0.9f);

    m_Stage->StartBattle();
    Kill(); // trunc(5 x 0.9 + 0.5) = 5
    EXPECT_EQ(m_Stage->get_Gold(), 155);
}

TEST_F(GameFlowTest, OneLifeRunesOverrideEveryBonus)
{
    UserDataManager::get_Unlocks()->SetModeActive(ModeType::Swarm, true);
    MakeStage(0, 1);
    StartFlow();
    EXPECT_EQ(m_Stage->get_Lives(), 1);
}

// An exit takes one life and one living unit. The boss takes the remaining 19 lives in a single
// report, and the defeat shows its result inside that call, with no frame stepped and none of the
// 3 s wait that follows a clear.
TEST_F(GameFlowTest, AnExitCostsALifeAndTheBossEveryLife)
{
    MakeStage(0, 1);
    StartFlow();
    m_Stage->StartBattle();
    m_Stage->SetLivingUnits(3);
    const int32_t gold = m_Stage->get_Gold();
    Kill(GameFlowManager::kRemovedAtExit);
    EXPECT_EQ(m_Stage->get_Lives(), 19);
    EXPECT_EQ(m_Stage->get_Gold(), gold) << "an exit pays nothing";
    EXPECT_EQ(m_Stage->get_LivingUnits(), 2);
    EXPECT_TRUE(m_Hud->results.empty());

    m_Stage->ReportKill(GameFlowManager::kBossType, 1, GameFlowManager::kRemovedAtExit, -1, 1,
                        TavroEngine::Vector2(0, 0));
    EXPECT_EQ(m_Stage->get_Lives(), 0);
    EXPECT_EQ(m_Stage->get_LivingUnits(), 0);
    EXPECT_FALSE(m_Waves->running);
    ASSERT_EQ(m_Hud->results.size(), 1u);
    EXPECT_FALSE(m_Hud->results[0].won);
    EXPECT_TRUE(m_Stage->get_Paused());
    EXPECT_EQ(TavroEngine::Time::get_timeScale(), 0.0f);
    EXPECT_FALSE(m_Stage->get_StageEnded()) << "a plain defeat settles nothing";
}

// Two invaders reach the exit in one frame at the last life: the run ends
// (and is accounted) once.
TEST_F(GameFlowTest, TheLastLifeLostTwiceInAFrameEndsTheRunOnce)
{
    MakeStage(0, 1);
    StartFlow();
    m_Stage->StartBattle();
    m_Stage->SetLivingUnits(3);
    // With one life left the first exit already ends the run. Two units still count as living
    // then, so the second exit is a full report that meets a finished run.
    m_Stage->SetLives(1);
    ReportCapture capture;
    Kill(GameFlowManager::kRemovedAtExit);
    Kill(GameFlowManager::kRemovedAtExit);
    // The narrow count pins the outcome and the lives; the broad one also catches a second account
    // with other values, such as lives below zero.
    EXPECT_EQ(capture.CountContaining("Run account: stage s1 lost, lives 0"), 1);
    EXPECT_EQ(capture.CountContaining("Run account"), 1);
}

// Once the stage is settled, reaching zero lives neither pauses it nor turns the pending result
// into a defeat. The lives go between the clear and the result 3 s later, where both outcomes
// could meet.
TEST_F(GameFlowTest, LivesLostInTheClearWaitLeaveTheWinStanding)
{
    MakeStage(0, 1);
    StartFlow();
    m_Stage->StartBattle();
    m_Waves->allWavesDone = true;
    Step(0.1);
    ASSERT_TRUE(m_Stage->get_StageEnded());
    m_Stage->SetLives(0);
    EXPECT_FALSE(m_Stage->get_Paused());
    RunFor(3.2);
    ASSERT_EQ(m_Hud->results.size(), 1u);
    EXPECT_TRUE(m_Hud->results[0].won);
}

// The run ends inside SetLives, without a frame, so the second call meets a finished run. Three
// kills of 10 exp are too few for a combo bonus: 30 + 100 = 130, shown as a score result and not
// as a win or defeat.
TEST_F(GameFlowTest, AScoredRunEndsOnceAtItsLastLife)
{
    UserDataManager::get_Unlocks()->SetModeActive(ModeType::Endless, true);
    MakeStage(0, 1);
    StartFlow();
    EXPECT_TRUE(m_Waves->endless);
    m_Stage->StartBattle();
    for (int i = 0; i < 3; ++i)
        Kill();
    m_Stage->SetLives(0);
    m_Stage->SetLives(0);
    ASSERT_EQ(m_Hud->scoreResults.size(), 1u);
    EXPECT_EQ(m_Hud->scoreResults[0].first, 130); // 30 + the stage's 100
    EXPECT_TRUE(m_Hud->results.empty());
    game::StageProgress* saved = UserDataManager::get_Progress()->GetStageProgress(System::String::New("s1"));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->maxEndlessEXP, int32_t(130 * UserDataManager::get_Unlocks()->GetExpMultiplier() + 0.5f))
        << "no 1.1 in endless play";
}

// Two units stay alive, so finished waves alone do not settle the stage; the time since a trap
// last fired does. 390 steps of 0.1 s make 39 s, and 1.5 s more make 40.5, past the limit of 40.
TEST_F(GameFlowTest, TheClearWaitsForQuietAfterTheLastWave)
{
    MakeStage(0, 1);
    StartFlow();
    m_Stage->StartBattle();
    m_Stage->SetLivingUnits(2);
    m_Waves->allWavesDone = true;
    game::Unit::LastInvaderUpdate = 0.0f;
    game::Trap::lastActivationTime = 0.0f;
    // Units still move: stamp them every frame.
    for (int i = 0; i < 390; ++i)
    {
        Step(0.1);
        // Stamped after the step, so it carries the time the frame has just reached. The trap's
        // time stays at 0 and is the one that grows old.
        game::Unit::LastInvaderUpdate = m_Stage->get_GameTime();
    }
    EXPECT_FALSE(m_Stage->get_StageEnded()) << "39 s without a trap firing";
    RunFor(1.5);
    EXPECT_TRUE(m_Stage->get_StageEnded()) << "no trap fired for 40 s";
}

// BuildTrap answers a refusal with null and must then leave the gold, the free barricades and the
// trap count as they were. The successful build comes first because it takes the cell that makes
// the second one fail.
TEST_F(GameFlowTest, ARefusedBuildCostsNothing)
{
    MakeStage(1000, 1);
    StartFlow();
    m_Stage->SetFreeBarricades(1);
    const int32_t gold = m_Stage->get_Gold();
    game::Trap* first = m_Stage->BuildTrap(1, 1, GameFlowManager::kBarricade, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(m_Stage->get_FreeBarricades(), 0);
    EXPECT_EQ(m_Stage->get_Gold(), gold) << "the free barricade costs nothing";
    EXPECT_EQ(m_Stage->get_TrapsBuilt(), 1);
    EXPECT_FALSE(m_Stage->get_AwaitingFirstAction());

    m_Stage->SetFreeBarricades(1);
    EXPECT_EQ(m_Stage->BuildTrap(1, 1, GameFlowManager::kBarricade, 0), nullptr) << "the cell is taken";
    EXPECT_EQ(m_Stage->get_FreeBarricades(), 1);
    EXPECT_EQ(m_Stage->get_TrapsBuilt(), 1);
    EXPECT_EQ(m_Stage->get_Gold(), gold);

    m_Stage->SetGold(0);
    EXPECT_EQ(m_Stage->BuildTrap(2, 2, 5, 0), nullptr) << "kind 5 costs 300";
    EXPECT_EQ(m_Stage->get_Gold(), 0);
}

// StartBattle answers in three ways: it starts the first battle, refuses while a wave runs, and
// between waves counts an early call worth 50 gold. The first start is no early call, so the count
// ends at 1.
TEST_F(GameFlowTest, AWaveCalledEarlyPaysAndWaitsForTheWave)
{
    MakeStage(0, 1);
    StartFlow();
    ASSERT_TRUE(m_Stage->StartBattle());
    EXPECT_FALSE(m_Stage->StartBattle()) << "no wave to call during a wave";
    m_Waves->betweenWaves = true;
    const int32_t gold = m_Stage->get_Gold();
    ASSERT_TRUE(m_Stage->StartBattle());
    Step(0.1);
    EXPECT_EQ(m_Stage->get_Gold(), gold + 50);
    EXPECT_EQ(m_Stage->get_EarlyCalls(), 1);
    EXPECT_TRUE(m_Waves->requestPending);
}
TEST_F(GameFlowTest, AFirstStageStartStoresTheDefaultOptionsAndTheDevicesLanguage)
{
    m_Documents[game::TextLocalizer::kTablePath] =
        R"({"English": {"HELLO": "Hello"}, "Chinese": {"HELLO": "Ni hao"}})";
    m_Resources.language = 40; // simplified Chinese
    MakeStage(0, 1);
    // Emptied after the stage is made, so the keys found below must have been written by the start
    // of the flow.
    m_Preferences.values.clear();
    StartFlow();
    using Value = TypedMemoryPreferences::Value;
    // Two variants are equal when both kind and value match, so a volume stored as the integer 1
    // would fail against 1.0f. A missing key makes at() throw, which fails the test too.
    EXPECT_EQ(m_Preferences.values.at(game::PlayerOptions::kMusicMutedKey), Value(0));
    EXPECT_EQ(m_Preferences.values.at(game::PlayerOptions::kMusicVolumeKey), Value(1.0f));
    EXPECT_EQ(m_Preferences.values.at(game::PlayerOptions::kSfxMutedKey), Value(0));
    EXPECT_EQ(m_Preferences.values.at(game::PlayerOptions::kSfxVolumeKey), Value(1.0f));
    EXPECT_EQ(m_Preferences.values.at(game::PlayerOptions::kGoreKey), Value(2));
    EXPECT_EQ(m_Preferences.values.at(game::PlayerOptions::kTrayHintKey), Value(1));
    EXPECT_EQ(m_Preferences.values.count(game::PlayerOptions::kKeyBindingsKey), 1u);
    EXPECT_EQ(game::PlayerOptions::GetBoundKey(4, 9), 48);
    EXPECT_EQ(game::TextLocalizer::get_CurrentLanguage(), 3);
    EXPECT_EQ(m_Preferences.values.at(game::TextLocalizer::kLanguageKey), Value(3));
    EXPECT_EQ(System::String::ToUtf8(game::TextLocalizer::Get(System::String::New("HELLO"))), "Ni hao");
}
// The battle's start writes the layout in the order of building. BuildTrap takes row, column, kind
// and direction, so the call with 1, 2, 5, 3 comes back as kind 5 at row 1, column 2, facing 3.
TEST_F(GameFlowTest, TheBattleStartKeepsThePlayersLayoutForARetry)
{
    MakeStage(1000, 1);
    StartFlow();
    ASSERT_NE(m_Stage->BuildTrap(1, 2, 5, 3), nullptr);
    ASSERT_NE(m_Stage->BuildTrap(3, 0, GameFlowManager::kBarricade, 0), nullptr);
    EXPECT_FALSE(m_Stage->CanRebuildLayout()) << "the field holds traps";
    m_Stage->StartBattle();
    auto* layout = UserDataManager::get_Unlocks()->get_RetryLayout();
    ASSERT_NE(layout, nullptr);
    ASSERT_EQ(layout->get_Count(), 2);
    game::LayoutEntry* first = layout->get_Item(0);
    EXPECT_EQ(first->kind, 5);
    EXPECT_EQ(first->row, 1);
    EXPECT_EQ(first->column, 2);
    EXPECT_EQ(first->direction, 3);
    EXPECT_EQ(layout->get_Item(1)->kind, GameFlowManager::kBarricade);
    EXPECT_EQ(layout->get_Item(1)->row, 3);
}

// An empty list is not null, and gold and a free field are both given, so it is the entry count
// that has to refuse the rebuild.
TEST_F(GameFlowTest, TheEmptyLayoutOfABattleStartedOnAnEmptyBoardOffersNoRebuild)
{
    UserDataManager::get_Unlocks()->set_RetryLayout(
        pravik::New<System::Collections::Generic::List<game::LayoutEntry*>>());
    MakeStage(1000, 1);
    StartFlow();
    EXPECT_FALSE(m_Stage->CanRebuildLayout());
}

// Entries are paid in list order: 800 less 300 and 100 for the tier leaves 400, the second trap
// leaves 100, and the third at 300 is passed over without going into debt.
TEST_F(GameFlowTest, ARebuildPaysEachTrapAndItsTiersAndSkipsWhatItCannotAfford)
{
    auto* layout = pravik::New<System::Collections::Generic::List<game::LayoutEntry*>>();
    for (auto [row, tier] : {std::pair{0, 1}, {2, 0}, {4, 0}})
    {
        auto* entry = pravik::New<game::LayoutEntry>();
        entry->kind = 5;
        entry->row = row;
        entry->column = 1;
        entry->tier = tier;
        layout->Add(entry);
    }
    UserDataManager::get_Unlocks()->set_RetryLayout(layout);
    MakeStage(800, 1);
    StartFlow();
    ASSERT_TRUE(m_Stage->CanRebuildLayout());
    m_Stage->RebuildLayout();
    // 300 and its tier for 100, then 300; the third no longer fits.
    EXPECT_EQ(m_Stage->get_Gold(), 100);
    ASSERT_NE(m_Board->GetTile(0, 1)->trap, nullptr);
    EXPECT_EQ(m_Board->GetTile(0, 1)->trap->get_Tier(), 1);
    EXPECT_NE(m_Board->GetTile(2, 1)->trap, nullptr);
    EXPECT_EQ(m_Board->GetTile(4, 1)->trap, nullptr);
    EXPECT_EQ(m_Stage->get_TrapsBuilt(), 2);
    EXPECT_FALSE(m_Stage->get_AwaitingFirstAction());
    EXPECT_FALSE(m_Stage->CanRebuildLayout());
}

} // namespace
} // namespace GameFlowTests
