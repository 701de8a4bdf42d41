// The leaderboards through scripted game services: sign-in, delayed and
// failing answers, the five-minute cache on a stepped clock, and the report
// of a score the leaderboard does not show yet.
#include <gtest/gtest.h>

#include "game/player/LeaderboardManager.h"
#include "game/player/UserDataManager.h"
#include "platform/uikit/UIKitDialogs.h"
#include "tests/game/flow/StageFlowScene.h"

using game::LeaderboardManager;
using GameTests::ScriptedServices;

namespace LeaderboardTests
{
namespace
{
// The time the manager sees. It moves only when a test adds to it, so the age of a cached entry is
// exact.
int64_t s_Ticks = 0;
int64_t SteppedClock()
{
    return s_Ticks;
}
// 600,000,000 ticks to the minute make one tick 100 nanoseconds.
constexpr int64_t kTicksPerMinute = 600000000;

class LeaderboardTest : public StageFlowScene
{
protected:
    void SetUp() override
    {
        StageFlowScene::SetUp();
        // A static keeps its value between tests, so the clock is put back to the same start
        // before each one.
        s_Ticks = 638000000000000000;
        LeaderboardManager::s_ClockOverride = &SteppedClock;
    }

    // The saved best of stage s1.
    void Save(int32_t gems, int32_t exp)
    {
        game::UserDataManager::get_Progress()->RecordStageResult(Key(), gems, exp, 0, false);
    }
    static System::String* Key() { return System::String::New("s1"); }
    static int32_t Rank() { return LeaderboardManager::GetStageRank(Key()); }
    // The scripted answer of the next delivery.
    void Answer(int32_t rank, int64_t value, int32_t entries)
    {
        ScriptedServices::s_Rank = rank;
        ScriptedServices::s_Value = value;
        ScriptedServices::s_Entries = entries;
    }
};

TEST_F(LeaderboardTest, SignedOutNothingIsReportedOrLoaded)
{
    ScriptedServices::s_SignedIn = false;
    // With a score saved, the result below comes from the missing sign-in and not from a stage
    // without a clear.
    Save(3, 500);
    EXPECT_EQ(Rank(), LeaderboardManager::kNotSignedIn);
    LeaderboardManager::ReportTotalScore(10);
    LeaderboardManager::ReportStageScore(Key(), 10, nullptr);
    EXPECT_TRUE(ScriptedServices::s_Reports.empty());
    EXPECT_EQ(ScriptedServices::s_Loads, 0);
    LeaderboardManager::ShowMainLeaderboard();
    ASSERT_EQ(ScriptedServices::s_Shown.size(), 1u) << "the view asks nothing of the sign-in";
    EXPECT_EQ(ScriptedServices::s_Shown[0], std::string(LeaderboardManager::kMainLeaderboard) + " 2");
}

TEST_F(LeaderboardTest, AStageNeverClearedHasNoRank)
{
    EXPECT_EQ(Rank(), LeaderboardManager::kNotCleared);
    // A recorded result of zero gems and zero exp still counts as not cleared, and no request is
    // spent on it.
    Save(0, 0);
    EXPECT_EQ(Rank(), LeaderboardManager::kNotCleared);
    EXPECT_EQ(ScriptedServices::s_Loads, 0);
}

TEST_F(LeaderboardTest, ALoadAnswersLaterAndIsCachedForFiveMinutes)
{
    Save(3, 500);
    EXPECT_EQ(Rank(), LeaderboardManager::kLoading);
    // The first look-up started the load and left a mark. This one finds the mark and returns
    // without a second request, which is why the load count stays at 1.
    EXPECT_EQ(Rank(), LeaderboardManager::kLoading) << "asked again while loading";
    EXPECT_EQ(ScriptedServices::s_Loads, 1);
    ASSERT_EQ(m_Services->heldRequests->get_Count(), 1);
    game::Leaderboard* request = m_Services->heldRequests->get_Item(0);
    EXPECT_EQ(System::String::ToUtf8(request->get_GlobalIdentifier()), "stage_s1");
    EXPECT_EQ(request->get_TimeScope(), game::Leaderboard::kTimeScopeAllTime);
    EXPECT_EQ(request->get_UserScope(), game::Leaderboard::kUserScopeGlobal);

    Answer(7, 500, 40);
    m_Services->Deliver();
    EXPECT_EQ(Rank(), 7);
    EXPECT_EQ(LeaderboardManager::GetStageTotal(Key()), 40);
    // Four minutes after the answer the entry is still used. The two minutes added further down
    // bring its age to six, past the limit of five, and the look-up loads again.
    s_Ticks += 4 * kTicksPerMinute;
    EXPECT_EQ(Rank(), 7);
    EXPECT_EQ(ScriptedServices::s_Loads, 1);

    s_Ticks += 2 * kTicksPerMinute;
    EXPECT_EQ(Rank(), LeaderboardManager::kLoading) << "older than five minutes";
    EXPECT_EQ(ScriptedServices::s_Loads, 2);
}

TEST_F(LeaderboardTest, ABetterSavedScoreLoadsAgainAndALowerAnswerChangesNothing)
{
    Save(3, 500);
    // Called for its effect: the look-up starts the load that the next delivery answers.
    Rank();
    Answer(7, 500, 40);
    m_Services->Deliver();
    // The clock has not moved, so age plays no part here. The saved 600 is above the cached 500,
    // and that alone makes the entry stale.
    Save(3, 600);
    EXPECT_EQ(Rank(), LeaderboardManager::kLoading) << "the cached score is below the saved one";
    // 400 is below the cached 500, so nothing of this answer is taken: neither rank 3 nor the 50
    // entries.
    Answer(3, 400, 50);
    m_Services->Deliver();
    EXPECT_EQ(LeaderboardManager::GetStageTotal(Key()), 40) << "a lower value leaves the entry";
    // The entry is read from the cache directly. The saved 600 is still above its 500, so a
    // look-up would not give the cached rank.
    game::StageRankEntry* entry = LeaderboardManager::rankCache->get_Item(Key());
    EXPECT_EQ(entry->rank, 7);
    EXPECT_EQ(entry->leaderboardScore, 500);
}

TEST_F(LeaderboardTest, AScoreTheBoardLacksIsReportedOnce)
{
    Save(3, 500);
    Rank();
    // The board answers with a value of 0 while 500 is saved. The manager sends the saved score
    // during this same delivery, without another call from the test.
    Answer(0, 0, 40);
    m_Services->Deliver();
    ASSERT_EQ(ScriptedServices::s_Reports.size(), 1u);
    EXPECT_EQ(ScriptedServices::s_Reports[0].id, "stage_s1");
    EXPECT_EQ(ScriptedServices::s_Reports[0].score, 500);
    EXPECT_EQ(Rank(), LeaderboardManager::kNoEntry);

    m_Services->Deliver(); // the report completes: look again
    EXPECT_EQ(Rank(), LeaderboardManager::kLoading);
    // The board now shows 500, equal to the saved score, so the answer is cached and no second
    // report goes out.
    Answer(12, 500, 41);
    m_Services->Deliver();
    EXPECT_EQ(Rank(), 12);
    EXPECT_EQ(ScriptedServices::s_Reports.size(), 1u);
}

TEST_F(LeaderboardTest, AFailedOrEmptyAnswerClearsItsMark)
{
    Save(3, 500);
    Rank();
    // The error has to be set before the delivery that should fail.
    ScriptedServices::s_Error = "network down";
    m_Services->Deliver();
    EXPECT_EQ(Rank(), LeaderboardManager::kLoading) << "an error lets the next look-up load";
    // The count carries the proof. A mark left behind would also return kLoading, but the loads
    // would stay at 1.
    EXPECT_EQ(ScriptedServices::s_Loads, 2);
    // The failed answer left no entry behind, and a stage without one has a total of 0.
    EXPECT_EQ(LeaderboardManager::GetStageTotal(Key()), 0);

    ScriptedServices::s_Error.clear();
    ScriptedServices::s_NoLocalRecord = true;
    m_Services->Deliver();
    EXPECT_EQ(Rank(), LeaderboardManager::kLoading) << "no player record still ends the load";
    EXPECT_EQ(ScriptedServices::s_Loads, 3);
}

TEST_F(LeaderboardTest, AFailedTotalReportShowsTheError)
{
    ScriptedServices::s_Error = "not allowed";
    LeaderboardManager::ReportTotalScore(900);
    ASSERT_EQ(ScriptedServices::s_Reports.size(), 1u);
    EXPECT_EQ(ScriptedServices::s_Reports[0].id, LeaderboardManager::kMainLeaderboard);
    // Dialogs are cleared between the report and its answer, so the alert found after Deliver can
    // only come from that answer.
    UIKitResetDialogs();
    EXPECT_EQ(UIKitPresentedDialog(), nullptr) << "the answer comes later";
    m_Services->Deliver();
    ASSERT_NE(UIKitPresentedDialog(), nullptr) << "an alert through the platform's dialogs";
    EXPECT_EQ(UIKitPresentedDialog()->message, "not allowed");
    EXPECT_EQ(UIKitPresentedDialog()->buttons.size(), 1u);
    // Closes the alert. Left open, it would still be presented when the second report is checked
    // for showing nothing.
    ASSERT_TRUE(UIKitPressDialogButton(0, {}));

    ScriptedServices::s_Error.clear();
    LeaderboardManager::ReportTotalScore(901);
    m_Services->Deliver();
    EXPECT_EQ(UIKitPresentedDialog(), nullptr) << "a report that went through shows nothing";
    UIKitResetDialogs();
}

// The identifier is split at its underscores and the second piece is the key: "a_b_c" gives "b".
// Only a key without an underscore survives the way there and back.
TEST_F(LeaderboardTest, TheStageKeyIsTheIdentifiersSecondPart)
{
    EXPECT_EQ(System::String::ToUtf8(LeaderboardManager::StageLeaderboardID(Key())), "stage_s1");
    EXPECT_EQ(System::String::ToUtf8(LeaderboardManager::StageKeyOf(System::String::New("stage_s1"))), "s1");
    EXPECT_EQ(System::String::ToUtf8(LeaderboardManager::StageKeyOf(System::String::New("a_b_c"))), "b");
}
} // namespace
} // namespace LeaderboardTests
