// The game-services feature on the device end to end: the settings asset's
// identifiers, requests reaching the native side with their texts, the
// answers coming back by name on a later frame to the request that made
// them, the player-centred score pages, and what signed out does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/plugins/game_services/GameServicesIOS.h"
#include "game/plugins/platform/BridgePause.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "game/plugins/platform/PlatformSettings.h"
#include "managed/engine/core/Time.h"
#include "platform/uikit/UIKitGameServices.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/settings/TimeManager.h"
#include "tests/game/support/BridgeEvents.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/ReportCapture.h"

namespace GameServicesTests
{
namespace
{

using game::GameServices;
using game::PlatformBinding;
using game::PlatformValue;
using System::String;

String* S(const char* text)
{
    return String::New(text);
}

// Makes null printable, so that a callback's missing error shows up as "null" in the recorded
// text.
std::string Show(String* text)
{
    return text == nullptr ? "null" : text->ToUtf8();
}

// The binding and its features live in statics that outlast a test. The destroyed and quitting
// flags are put back along with the pointers, so that the next test starts as a fresh launch
// would.
void ForgetBinding()
{
    PlatformBinding::Instance = nullptr;
    PlatformBinding::s_Destroyed = false;
    PlatformBinding::s_Quitting = false;
    PlatformBinding::s_CloudServices = nullptr;
    PlatformBinding::s_GameServices = nullptr;
    PlatformBinding::s_UI = nullptr;
    PlatformBinding::s_Utility = nullptr;
}

// The value for platform 1 comes first on purpose: code that took the first entry instead of the
// one for platform 0 would send "other".
PlatformValue::Values* IosID(const char* id)
{
    return PlatformValue::Values::New(
        {pravik::New<PlatformValue>(1, S("other")), pravik::New<PlatformValue>(0, S(id))});
}

// The native side's state for most tests. The scores are in falling order, which puts the player
// "G:me" at rank 7 of 8; the score page test counts on that. The second description has 0 points
// for the test of refused steps.
constexpr const char* kAccount = R"({
  "localPlayer": {"player-id": "G:me", "alias": "Me"},
  "players": [{"player-id": "G:ann", "alias": "Ann"}],
  "descriptions": [{"id": "com.game.kill", "title": "Killer", "max-points": 10},
                   {"id": "com.game.zero", "title": "Nothing", "max-points": 0}],
  "achievements": [{"id": "com.game.kill", "percent-complete": 30}],
  "leaderboards": {"com.game.high": {"title": "High", "scores": [
      {"player-id": "G:a1", "value": 900}, {"player-id": "G:a2", "value": 800},
      {"player-id": "G:a3", "value": 700}, {"player-id": "G:a4", "value": 600},
      {"player-id": "G:a5", "value": 500}, {"player-id": "G:a6", "value": 400},
      {"player-id": "G:me", "value": 300}, {"player-id": "G:a8", "value": 200}]}}
})";

// Runs the feature against the native side loaded from JSON text. Requests are logged there and
// can be read with Calls, while answers wait until Frames delivers them, so a test decides when
// each callback may run.
class DeviceGameServices : public GameSceneTest
{
protected:
    void SetUp() override
    {
        GameSceneTest::SetUp();
        // The tests read and change the time scale, so a time manager is created and registered
        // before the first set_timeScale call below.
        m_Clock = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
        SetManagerPtrInTable(kManagerTimeManager, m_Clock);
        m_Clock->ResetTime(true);
        ForgetBinding();
        game::PlatformSettings::Instance = nullptr;
        game::BridgePause::IsPaused = false;
        TavroEngine::Time::set_timeScale(1.0f);
        // The settings asset the data builder writes: one leaderboard and
        // one achievement of ten steps.
        auto* settings = TavroEngine::ScriptableObject::CreateInstance<game::PlatformSettings>();
        auto* board = pravik::New<game::LeaderboardMetadata>();
        board->set_GlobalID(S("lb_high"));
        board->set_PlatformIDs(IosID("com.game.high"));
        auto* kill = pravik::New<game::AchievementMetadata>();
        kill->set_GlobalID(S("ach_kill"));
        kill->set_PlatformIDs(IosID("com.game.kill"));
        kill->set_NoOfSteps(10);
        auto* zero = pravik::New<game::AchievementMetadata>();
        zero->set_GlobalID(S("ach_zero"));
        zero->set_PlatformIDs(IosID("com.game.zero"));
        // The identifiers have to be in the asset before a test first asks for the services, since
        // the lookups answer from them.
        settings->GameServices->set_LeaderboardIDs(game::GameServicesSettings::Leaderboards::New({board}));
        settings->GameServices->set_AchievementIDs(
            game::GameServicesSettings::Achievements::New({kill, zero}));
        m_Settings = settings;
        Account(kAccount);
    }
    void TearDown() override
    {
        // The event source goes first, so that no late answer is delivered while the statics below
        // are being cleared.
        m_Events.reset();
        ForgetBinding();
        game::AchievementDescription::SetAchievementDescriptions(nullptr);
        GameServices::SetLeaderboardMetadataCollection(nullptr);
        GameServices::SetAchievementMetadataCollection(nullptr);
        game::PlatformSettings::Instance = nullptr;
        game::BridgePause::IsPaused = false;
        // Reset while the clock is still registered. The clock then leaves the manager table
        // before it is destroyed, so the table doesn't keep a pointer to a dead object.
        TavroEngine::Time::set_timeScale(1.0f);
        UIKitSetGameServicesFile(nullptr);
        game::BridgePause::SavedTimeScale = 1.0f;
        SetManagerPtrInTable(kManagerTimeManager, nullptr);
        DestroyObjectUnchecked(m_Clock);
        GameSceneTest::TearDown();
    }
    // An ASSERT returns from the function it is in, which must return void. On bad JSON this
    // helper ends and the test is marked failed, but the caller carries on.
    static void Account(const char* json)
    {
        std::string error;
        ASSERT_TRUE(UIKitGameServicesLoadState(json, error)) << error;
    }
    // Also checks that the binding made the device's implementation; the cast gives null for an
    // object of another type.
    GameServices* Services()
    {
        GameServices* services = PlatformBinding::get_GameServices();
        EXPECT_NE(pravik::As<game::GameServicesIOS>(services), nullptr);
        return services;
    }
    // Signs in and lets the answers (and the description load) arrive.
    GameServices* SignedIn()
    {
        GameServices* services = Services();
        bool answered = false;
        services->get_LocalUser()->Authenticate(pravik::NewDelegate<game::AuthenticationCompletion>(
            [&answered](bool success, String*) { answered = success; }));
        // Signing in takes two deliveries, one for the sign-in and one for the descriptions loaded
        // after it, so three frames are enough with one to spare.
        Frames(3);
        EXPECT_TRUE(answered);
        // Drops the calls made by signing in, so that a test's first Calls shows its own requests
        // alone.
        UIKitGameServicesCalls(true);
        return services;
    }
    // One Deliver stands for one frame. Answers that cause a further request need another frame
    // for the next answer, which is why the tests count frames exactly.
    int Frames(int count)
    {
        int delivered = 0;
        for (int i = 0; i < count; ++i)
            delivered += m_Events->Deliver();
        return delivered;
    }
    // Reading also empties the log, so a bare call to this is used to discard what came before.
    static std::vector<std::string> Calls() { return UIKitGameServicesCalls(true); }

    game::PlatformSettings* m_Settings = nullptr;
    TimeManager* m_Clock = nullptr;
    // Replaced in the middle of one test to throw away answers that have arrived but not been
    // delivered.
    std::unique_ptr<BridgeEvents> m_Events = std::make_unique<BridgeEvents>();
};

TEST_F(DeviceGameServices, TheSettingsAssetsIdentifiersAndStepsAreTheFeatures)
{
    // The result isn't needed; the call brings the feature up, so that the static lookups below
    // have the asset's identifiers.
    Services();
    EXPECT_EQ(Show(GameServices::GetLeaderboardID(S("lb_high"))), "com.game.high");
    EXPECT_EQ(Show(GameServices::GetAchievementID(S("ach_kill"))), "com.game.kill");
    EXPECT_EQ(Show(GameServices::GetAchievementGlobalID(S("com.game.kill"))), "ach_kill");
    EXPECT_EQ(GameServices::GetNoOfStepsForCompletingAchievement(S("ach_kill")), 10);
    // An unknown achievement gives -1, which can't be mistaken for a configured count such as the
    // 10 above.
    EXPECT_EQ(GameServices::GetNoOfStepsForCompletingAchievement(S("ach_x")), -1);
    // The banner setting was left at its default of true, and it has reached the native side
    // without a request from the test.
    EXPECT_TRUE(UIKitGameServicesShowsCompletionBanner());
}

TEST_F(DeviceGameServices, AScoreReportSendsItsTextAndAnswersAFrameLater)
{
    GameServices* services = SignedIn();
    std::vector<std::string> heard;
    services->ReportScoreWithGlobalID(S("lb_high"), 1234,
                                      pravik::NewDelegate<game::ReportScoreCompletion>(
                                          [&heard](bool success, String* error) {
                                              heard.push_back((success ? "true " : "false ") + Show(error));
                                          }));
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    // The request names the platform's identifier, not the "lb_high" passed in, followed by the
    // identifier of the score record that will receive the answer.
    const std::string prefix = R"(NativeReportScore {"leaderboard-id":"com.game.high","object-id":")";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It must hold before the text is cut up by fixed lengths below.
    ASSERT_EQ(calls[0].rfind(prefix, 0), 0u) << calls[0];
    // The record's identifier differs on every run, so it is cut out by its length of 22 and the
    // text on either side is compared exactly.
    const std::string id = calls[0].substr(prefix.size(), 22);
    EXPECT_EQ(calls[0].substr(prefix.size() + 22), R"("} 1234)");
    EXPECT_EQ(id.find_first_of("/="), std::string::npos);
    EXPECT_TRUE(heard.empty()) << "nothing in the call itself";
    Frames(1);
    EXPECT_EQ(heard, std::vector<std::string>{"true null"});
}

TEST_F(DeviceGameServices, APlayerCentredLoadAsksForTheRankThenThePageAroundIt)
{
    GameServices* services = SignedIn();
    game::Leaderboard* board = services->CreateLeaderboardWithGlobalID(S("lb_high"));
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->get_Title(), nullptr);
    EXPECT_EQ(board->get_UserScope(), 0);
    EXPECT_EQ(board->get_TimeScope(), 2);
    // Ten is an even page size with a half of 5, which the range worked out from the player's rank
    // depends on.
    board->set_MaxResults(10);
    std::vector<std::string> heard;
    auto* callback = pravik::NewDelegate<game::LoadScoresCompletion>(
        [&heard](game::Leaderboard::Scores* scores, game::Score* local, String* error)
        {
            heard.push_back(std::to_string(scores ? int(scores->Length()) : -1) + " " +
                            std::to_string(local ? local->get_Rank() : 0) + " " + Show(error));
        });
    // Shows the range as start and count. Only the device's own leaderboard class has it, hence
    // the cast.
    auto range = [&board]
    {
        const game::LeaderboardRange r = static_cast<game::LeaderboardIOS*>(board)->get_Range();
        return std::to_string(r.from) + "," + std::to_string(r.count);
    };
    board->LoadPlayerCenteredScores(callback);
    // The first request asks for a single entry. Its purpose is the player's own rank, which the
    // page's start is then computed from.
    EXPECT_EQ(range(), "1,1");
    Frames(1);
    // The start is 7 - 10 / 2 = 2. This second request was sent by the arrival of the first
    // answer, and the caller hears nothing yet.
    EXPECT_EQ(range(), "2,10") << "rank 7 less half a page";
    EXPECT_TRUE(heard.empty());
    Frames(1);
    // Ten entries from rank 2 would run to rank 11, but the account has 8 scores, so the page
    // holds 7 of them.
    EXPECT_EQ(heard, std::vector<std::string>{"7 7 null"}) << "ranks 2 to 8 and the player's own";
    EXPECT_EQ(board->get_EntryCount(), 8);
    Calls();

    // The range is set by hand to stand on the second page. The next page starts at 11 + 10 = 21,
    // beyond the account's 8 scores, and is requested all the same.
    static_cast<game::LeaderboardIOS*>(board)->set_Range({11, 10});
    board->LoadMoreScores(game::Leaderboard::kNextPage, callback);
    EXPECT_EQ(range(), "21,10");
    Frames(1);
    static_cast<game::LeaderboardIOS*>(board)->set_Range({1, 10});
    Calls();
    // The next-page load used the same callback, so its answer is cleared away before the failure
    // is checked.
    heard.clear();
    board->LoadMoreScores(game::Leaderboard::kPreviousPage, callback);
    EXPECT_TRUE(Calls().empty()) << "no page before the first";
    // The callback ran inside the call, with no frame in between; -1 and 0 are the callback's
    // texts for null scores and a null local score.
    EXPECT_EQ(heard,
              std::vector<std::string>{std::string("-1 0 ") + game::GameServicesIosTexts::kNoPreviousPage});
}

// The device's records as its payloads make them, and the requests they send
// with their keys in order.
TEST_F(DeviceGameServices, RecordsReadTheirPayloadsAndSendTheirKeysInOrder)
{
    GameServices* services = SignedIn();
    // Parses the text and narrows the result to a dictionary, the form in which the records'
    // constructors take a payload.
    auto data = [](const char* json)
    { return pravik::As<game::PlatformJson::Dictionary>(game::PlatformJson::Deserialize(S(json))); };

    auto* achievement = pravik::New<game::AchievementIOS>(data(
        R"({"id":"com.game.kill","percent-complete":120,"completed":true,"last-reported-date":"2016-05-01 13:45:00 +0200"})"));
    EXPECT_EQ(Show(achievement->get_GlobalIdentifier()), "ach_kill") << "found through the settings";
    // The payload says 120 percent, and the limit on progress applies to payloads too.
    EXPECT_EQ(achievement->get_PercentageCompleted(), 100.0);
    EXPECT_TRUE(achievement->get_Completed());
    // 13:45 at two hours ahead of UTC is 11:45 UTC. Comparing in universal time keeps the result
    // independent of the time zone of the machine running the test.
    EXPECT_EQ(achievement->get_LastReportedDate().ToUniversalTime().get_Ticks(),
              System::DateTime::New(2016, 5, 1, 11, 45, 0).get_Ticks());
    // Values of another kind convert where they can, else read as nothing,
    // rather than raising.
    auto* bare = pravik::New<game::AchievementIOS>(data(R"({"id":7,"percent-complete":"half"})"));
    // The number 7 converts to text, while "half" has no numeric value and reads as 0.
    EXPECT_EQ(Show(bare->get_Identifier()), "7");
    EXPECT_EQ(bare->get_PercentageCompleted(), 0.0);

    auto* score = pravik::New<game::ScoreIOS>(data(
        R"({"leaderboard-id":"com.game.high","value":55,"rank":3,"player":{"player-id":"G:ann","alias":"Ann"}})"));
    EXPECT_EQ(Show(score->get_LeaderboardGlobalID()), "lb_high");
    EXPECT_EQ(score->get_Value(), 55);
    EXPECT_EQ(score->get_Rank(), 3);
    ASSERT_NE(score->get_User(), nullptr);
    EXPECT_EQ(Show(score->get_User()->get_Alias()), "Ann");
    EXPECT_EQ(
        pravik::New<game::ScoreIOS>(data(R"({"leaderboard-id":"com.game.high","player":[1]})"))->get_User(),
        nullptr)
        << "a player that is no object is none";

    game::Leaderboard* board = services->CreateLeaderboardWithGlobalID(S("lb_high"));
    ASSERT_NE(board, nullptr);
    // Discards anything logged while the leaderboard was created, so the count of one below
    // belongs to the load.
    Calls();
    // A null callback is accepted, and the request is still sent.
    board->LoadTopScores(nullptr);
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    // With no page size set, the range starts at 1 and covers 100 entries. The text is compared
    // whole, so a change in the order of the keys fails here; the object identifier is the
    // leaderboard's own.
    EXPECT_EQ(calls[0],
              R"(NativeLoadScores {"id":"com.game.high","range-from":1,"range-length":100,"time-scope":2,)"
              R"("player-scope":0,"object-id":")" +
                  board->get_InstanceID()->ToUtf8() + R"("})");

    // The platform keeps its player signed in: signing out fails at once.
    std::vector<std::string> heard;
    services->get_LocalUser()->SignOut(pravik::NewDelegate<game::SignOutCompletion>(
        [&heard](bool success, String* error)
        { heard.push_back((success ? "true " : "false ") + Show(error)); }));
    EXPECT_EQ(heard, std::vector<std::string>{std::string("false ") +
                                              game::GameServicesIosTexts::kSignOutUnsupported});
    EXPECT_TRUE(Calls().empty());
}

TEST_F(DeviceGameServices, AnUnknownAchievementFailsWithoutACallAndZeroStepsFailToo)
{
    GameServices* services = SignedIn();
    ReportCapture reports;
    std::vector<std::string> heard;
    auto* callback = pravik::NewDelegate<game::ReportProgressCompletion>(
        [&heard](bool success, String* error)
        { heard.push_back((success ? "true " : "false ") + Show(error)); });
    // The identifier has no entry in the settings, so the request fails before the native side is
    // involved and the callback hears it at once.
    services->ReportProgressWithGlobalID(S("ach_x"), 50.0, callback);
    EXPECT_TRUE(Calls().empty());
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::string("false ") + game::GameServicesComponentTexts::kNoAchievement);

    // Steps count against the loaded descriptions; 0 of 0 is refused.
    services->LoadAchievementDescriptions(nullptr);
    Frames(1);
    Calls();
    heard.clear();
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    // The step functions are deprecated, so the warning is silenced around these two calls alone.
    // Of the pair, the first is refused and the second goes through.
    services->ReportProgressStepsWithGlobalID(S("ach_zero"), 0, callback);
    services->ReportProgressStepsWithGlobalID(S("ach_kill"), 3, callback);
#pragma GCC diagnostic pop
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].find(R"({"id":"com.game.kill","object-id":")"), std::string::npos);
    // 3 steps of 10 make 30 percent, and the percentage is the last part of the logged call.
    EXPECT_EQ(calls[0].substr(calls[0].size() - 3), " 30") << calls[0];
    // At this point only the refused request has answered, within its own call; the accepted one
    // needs a frame.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0], std::string("false ") + game::GameServicesComponentTexts::kNoSteps);
    Frames(1);
    EXPECT_EQ(heard.back(), "true null");
}

// Both answers come back under the same method name, so this checks that each finds its own
// request instead of the latest callback.
TEST_F(DeviceGameServices, TwoLoadsInFlightEachHearTheirOwnAnswer)
{
    GameServices* services = SignedIn();
    std::vector<std::string> heard;
    // Builds a callback labelled with its request, so that the recorded text tells which one was
    // answered and with how many achievements.
    auto load = [&heard](const char* who)
    {
        return pravik::NewDelegate<game::LoadAchievementsCompletion>(
            [&heard, who](pravik::Array<game::Achievement*>* achievements, String*) {
                heard.push_back(std::string(who) + " " +
                                std::to_string(achievements ? achievements->Length() : 0));
            });
    };
    services->LoadAchievements(load("first"));
    // The account changes between the two requests, giving them answers of different length. The
    // first keeps the single achievement that was there when it was made.
    Account(R"({"signedIn": true, "achievements": [{"id": "com.game.kill"}, {"id": "com.game.zero"}]})");
    services->LoadAchievements(load("second"));
    Frames(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"first 1", "second 2"}));
    game::Achievement* kill = nullptr;
    services->LoadAchievements(pravik::NewDelegate<game::LoadAchievementsCompletion>(
        [&kill](pravik::Array<game::Achievement*>* achievements, String*)
        { kill = achievements->Data()[0]; }));
    Frames(1);
    ASSERT_NE(kill, nullptr);
    // The answer carries just the platform's identifier; the global one is found through the
    // settings.
    EXPECT_EQ(Show(kill->get_GlobalIdentifier()), "ach_kill");
}

TEST_F(DeviceGameServices, SignedOutTheAchievementViewPausesResumesAndAnswersAtOnce)
{
    GameServices* services = Services();
    ReportCapture reports;
    // A scale other than 1 shows that resuming restores the game's own speed and not a fixed
    // default.
    TavroEngine::Time::set_timeScale(0.5f);
    std::vector<std::string> heard;
    // Starts at a value the time scale doesn't take here, so a callback that never ran can't pass
    // for a correct one.
    float scaleHeard = -1.0f;
    services->ShowAchievementsUI(pravik::NewDelegate<game::ViewClosedCompletion>(
        [&heard, &scaleHeard](String* error)
        {
            heard.push_back(Show(error));
            scaleHeard = TavroEngine::Time::get_timeScale();
        }));
    EXPECT_EQ(heard, std::vector<std::string>{game::GameServicesTexts::kNotAuthenticated});
    EXPECT_EQ(scaleHeard, 0.5f) << "resumed before the answer";
    EXPECT_EQ(TavroEngine::Time::get_timeScale(), 0.5f);
    EXPECT_TRUE(Calls().empty()) << "signed out, nothing reaches the platform";

    // Signed in, the view holds the game until it is closed.
    services = SignedIn();
    // With closesViews off, the view stays open until the test dismisses it, leaving time to look
    // at the paused state.
    Account(R"({"signedIn": true, "closesViews": false})");
    heard.clear();
    services->ShowLeaderboardUIWithGlobalID(S("lb_high"), 1,
                                            pravik::NewDelegate<game::ViewClosedCompletion>(
                                                [&heard](String* error) { heard.push_back(Show(error)); }));
    // The game stands still as soon as the view is requested, without waiting for a frame.
    EXPECT_EQ(TavroEngine::Time::get_timeScale(), 0.0f);
    // The 1 passed to the call is handed on and appears at the end of the shown view's text.
    EXPECT_EQ(UIKitGameServicesShownView(), "leaderboard com.game.high 1");
    UIKitGameServicesDismissView();
    Frames(1);
    EXPECT_EQ(heard, std::vector<std::string>{"null"});
    // The 0.5 set before the signed-out attempt is still what the game returns to after a second
    // pause.
    EXPECT_EQ(TavroEngine::Time::get_timeScale(), 0.5f);
}

TEST_F(DeviceGameServices, ASignInReportsOnlyOnceTheDescriptionsLoaded)
{
    GameServices* services = Services();
    std::vector<std::string> heard;
    auto* callback = pravik::NewDelegate<game::AuthenticationCompletion>(
        [&heard](bool success, String* error)
        { heard.push_back((success ? "true " : "false ") + Show(error)); });
    services->get_LocalUser()->Authenticate(callback);
    // The first frame brings the sign-in's answer, which starts the load of the descriptions; the
    // second brings the descriptions, and only then is the caller told.
    Frames(1);
    EXPECT_TRUE(heard.empty()) << "the descriptions are still loading";
    EXPECT_EQ(game::AchievementDescription::GetAchievementDescriptionWithGlobalID(S("ach_kill")), nullptr);
    Frames(1);
    EXPECT_EQ(heard, std::vector<std::string>{"true null"});
    game::AchievementDescription* kill =
        game::AchievementDescription::GetAchievementDescriptionWithGlobalID(S("ach_kill"));
    ASSERT_NE(kill, nullptr);
    EXPECT_EQ(kill->get_MaximumPoints(), 10);
    EXPECT_EQ(Show(services->get_LocalUser()->get_Alias()), "Me");

    // Makes one named native call fail. The sign-in as a whole is then reported as failed, with
    // the feature's own text in place of "offline".
    Account(R"({"errors": {"NativeLoadAchievementDescriptions": "offline"}})");
    heard.clear();
    services->get_LocalUser()->Authenticate(callback);
    Frames(2);
    EXPECT_EQ(heard, std::vector<std::string>{std::string("false ") +
                                              game::GameServicesTexts::kDescriptionLoadFailed});
}

TEST_F(DeviceGameServices, MalformedAnswersFailTheirRequestAndUnknownRecordsAreDropped)
{
    GameServices* services = SignedIn();
    ReportCapture reports;
    std::vector<std::string> heard;
    services->LoadAchievements(pravik::NewDelegate<game::LoadAchievementsCompletion>(
        [&heard](pravik::Array<game::Achievement*>* achievements, String* error) {
            heard.push_back(std::to_string(achievements ? int(achievements->Length()) : -1) + " " +
                            Show(error));
        }));
    // Waits until the native answer has been queued, so that replacing the event source discards
    // it. Without the wait it could arrive in the new one and answer the request before the test
    // does.
    UIKitGameServicesWaitIdle();
    m_Events.reset(); // the bridge's own answer is not delivered
    m_Events = std::make_unique<BridgeEvents>();
    // Sends the answer by method name, as the platform would. The text is valid JSON, but a list
    // where an object is expected.
    PlatformBinding::get_Current()->get_gameObject()->SendMessage(
        S("LoadAchievementsFinished"), S("[1, 2]"), TavroEngine::SendMessageOptions::RequireReceiver);
    // The request still gets its one answer: no achievements, shown as -1, and the error text. The
    // problem is logged once as well.
    EXPECT_EQ(heard,
              std::vector<std::string>{std::string("-1 ") + game::GameServicesComponentTexts::kNotAnObject});
    EXPECT_EQ(reports.CountContaining(game::GameServicesComponentTexts::kNotAnObjectLog), 1);

    // A list element that is no object is skipped; an answer for no record
    // changes nothing.
    heard.clear();
    services->LoadAchievements(pravik::NewDelegate<game::LoadAchievementsCompletion>(
        [&heard](pravik::Array<game::Achievement*>* achievements, String* error) {
            heard.push_back(std::to_string(achievements ? int(achievements->Length()) : -1) + " " +
                            Show(error));
        }));
    UIKitGameServicesWaitIdle();
    m_Events.reset();
    m_Events = std::make_unique<BridgeEvents>();
    auto* host = PlatformBinding::get_Current()->get_gameObject();
    // The 7 is dropped and the achievement beside it survives, so the list has length 1 and the
    // request counts as successful.
    host->SendMessage(S("LoadAchievementsFinished"), S(R"({"achievements": [7, {"id": "com.game.kill"}]})"),
                      TavroEngine::SendMessageOptions::RequireReceiver);
    // No record has this object identifier, so the answer finds nobody to tell and must pass
    // without an exception.
    host->SendMessage(S("ReportScoreFinished"), S(R"({"object-id": "AAAAAAAAAAAAAAAAAAAAAA"})"),
                      TavroEngine::SendMessageOptions::RequireReceiver);
    // This text can't be parsed and so names no record to fail. It leaves a single log message and
    // no callback.
    host->SendMessage(S("LoadScoresFinished"), S("not json at all"),
                      TavroEngine::SendMessageOptions::RequireReceiver);
    EXPECT_EQ(heard, std::vector<std::string>{"1 null"});
    EXPECT_EQ(reports.CountContaining(game::GameServicesIosTexts::kNotAnObjectLog), 1);
}

} // namespace
} // namespace GameServicesTests
