// The game-services records' own rules, on small variants that keep what
// the platform's would: identifiers, value limits, callbacks and pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "game/plugins/game_services/GameServicesRecords.h"
#include "tests/game/support/GameSceneTest.h"
#include "tests/support/RaisedFailure.h"

namespace GameServicesRecordsTests
{

using System::String;

// A record with plain public fields behind the accessors, so a test can read what the base class
// stored without going through the getters. The identifier held here is the platform's; the
// record's own identifier and the global one come from the base class.
class KeptAchievement final : public game::Achievement
{
    PRAVIK_OBJECT(KeptAchievement, game::Achievement)
public:
    String* get_Identifier() override { return platformId; }
    void set_Identifier(String* value) override { platformId = value; }
    bool get_Completed() override { return completed; }
    void set_Completed(bool value) override { completed = value; }
    System::DateTime get_LastReportedDate() override { return date; }
    void set_LastReportedDate(System::DateTime value) override { date = value; }
    String* platformId = nullptr;
    bool completed = false;
    System::DateTime date{};
};

// The identifier has no setter in this record, so the test writes platformId directly. Title and
// texts stay null and the points are fixed at 10, since the lookups under test use the two
// identifiers alone.
class KeptDescription final : public game::AchievementDescription
{
    PRAVIK_OBJECT(KeptDescription, game::AchievementDescription)
public:
    String* get_Identifier() override { return platformId; }
    String* get_Title() override { return nullptr; }
    String* get_AchievedDescription() override { return nullptr; }
    String* get_UnachievedDescription() override { return nullptr; }
    int32_t get_MaximumPoints() override { return 10; }
    bool get_IsHidden() override { return false; }
    String* platformId = nullptr;
};

class KeptScore final : public game::Score
{
    PRAVIK_OBJECT(KeptScore, game::Score)
public:
    String* get_LeaderboardID() override { return board; }
    void set_LeaderboardID(String* value) override { board = value; }
    game::User* get_User() override { return user; }
    void set_User(game::User* value) override { user = value; }
    int64_t get_Value() override { return value; }
    void set_Value(int64_t v) override { value = v; }
    System::DateTime get_Date() override { return date; }
    void set_Date(System::DateTime v) override { date = v; }
    int32_t get_Rank() override { return rank; }
    void set_Rank(int32_t v) override { rank = v; }
    String* board = nullptr;
    game::User* user = nullptr;
    int64_t value = 0;
    System::DateTime date{};
    // The four-argument construction is expected to leave rank 0. Starting from -1 proves that 0
    // was written through set_Rank after this initialiser ran, and isn't just a field's default.
    int32_t rank = -1;
};

// Besides holding its values, this leaderboard logs in order which of the two result setters ran.
// That lets a test check the sequence in which a finished load stores its scores and the player's
// own score.
class KeptLeaderboard final : public game::Leaderboard
{
    PRAVIK_OBJECT(KeptLeaderboard, game::Leaderboard)
public:
    String* get_Identifier() override { return platformId; }
    void set_Identifier(String* v) override { platformId = v; }
    String* get_Title() override { return title; }
    void set_Title(String* v) override { title = v; }
    int32_t get_UserScope() override { return userScope; }
    void set_UserScope(int32_t v) override { userScope = v; }
    int32_t get_TimeScope() override { return timeScope; }
    void set_TimeScope(int32_t v) override { timeScope = v; }
    Scores* get_Scores() override { return scores; }
    void set_Scores(Scores* v) override
    {
        // The value is stored before the log entry is added; the log says "scores" here and
        // "local" in the setter for the player's own score.
        scores = v;
        order.push_back("scores");
    }
    game::Score* get_LocalUserScore() override { return local; }
    void set_LocalUserScore(game::Score* v) override
    {
        local = v;
        order.push_back("local");
    }
    int32_t get_EntryCount() override { return 0; }
    // The count is dropped and the getter answers 0, so no test on this class can rely on the
    // number of entries.
    void set_EntryCount(int32_t) override {}
    String* platformId = nullptr;
    String* title = nullptr;
    // Both scopes start at -1, a value the test doesn't pass, so a scope the constructor failed to
    // set would show up as -1.
    int32_t userScope = -1;
    int32_t timeScope = -1;
    Scores* scores = nullptr;
    game::Score* local = nullptr;
    std::vector<std::string> order;
};

// A player whose sign-in state and friends are plain fields that a test may set directly. Names
// other than the alias read as null, and their setters ignore what they are given.
class KeptLocalUser final : public game::LocalUser
{
    PRAVIK_OBJECT(KeptLocalUser, game::LocalUser)
public:
    String* get_Identifier() override { return nullptr; }
    void set_Identifier(String*) override {}
    String* get_Alias() override { return String::New("Keeper"); }
    void set_Alias(String*) override {}
    String* get_DisplayName() override { return nullptr; }
    void set_DisplayName(String*) override {}
    // Nothing is fetched here. The count shows whether the base class asked the platform, and the
    // test itself plays the answer by calling RequestForImageFinished.
    void RequestForImage() override { ++imageRequests; }
    bool get_IsAuthenticated() override { return authenticated; }
    void set_IsAuthenticated(bool v) override { authenticated = v; }
    Users* get_Friends() override { return friends; }
    void set_Friends(Users* v) override { friends = v; }
    bool authenticated = false;
    Users* friends = nullptr;
    int imageRequests = 0;
};

// The class name is turned into text by the preprocessor, so the registered name can't drift from
// the C++ one. The namespace text is written by hand and has to follow the enclosing namespace if
// that is renamed.
#define RECORDS_TEST_CLASS(Name)                                                                             \
    PRAVIK_DEFINE_CLASS(Name,                                                                                \
                        {.image = game::kGameImage, .nameSpace = "GameServicesRecordsTests", .name = #Name})
// Each type declared above with PRAVIK_OBJECT gets its definition here; a new record variant needs
// a line in this list as well.
RECORDS_TEST_CLASS(KeptAchievement);
RECORDS_TEST_CLASS(KeptDescription);
RECORDS_TEST_CLASS(KeptScore);
RECORDS_TEST_CLASS(KeptLeaderboard);
RECORDS_TEST_CLASS(KeptLocalUser);
#undef RECORDS_TEST_CLASS

namespace
{

String* S(const char* text)
{
    return String::New(text);
}

// Fifty records are made in one run so that a repeated identifier would be noticed, and each one
// is looked up while the earlier ones are registered too.
TEST(GameServicesRecords, EachRecordHasItsOwnShortIdentifierUnderWhichItIsFound)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i)
    {
        auto* record = pravik::New<KeptAchievement>();
        // The qualified call bypasses the override in KeptAchievement, which would return
        // platformId, still null here. What is read is the base class's own identifier for this
        // instance.
        const std::string instance = record->GameServiceObject::get_Identifier()->ToUtf8();
        ASSERT_EQ(instance.size(), 22u) << instance;
        EXPECT_EQ(instance.find('/'), std::string::npos);
        EXPECT_EQ(instance.find('='), std::string::npos);
        seen.insert(instance);
        // The lookup gets a string built again from the text, and must return the very same
        // object, not an equal one.
        EXPECT_EQ(game::GameServiceObject::Lookup<KeptAchievement>(S(instance.c_str())), record);
    }
    // A set drops duplicates, so a size of 50 means that no two records shared an identifier.
    EXPECT_EQ(seen.size(), 50u);
}

TEST(GameServicesRecords, ProgressAndPageSizesStayWithinTheirLimits)
{
    // The arguments are the global identifier, the platform's identifier and the starting
    // percentage. The second one arrives in platformId, which shows that construction goes through
    // the virtual setter.
    auto* achievement = pravik::New<KeptAchievement>(S("ach_kill"), S("com.game.kill"), 20.0);
    EXPECT_EQ(achievement->get_GlobalIdentifier()->ToUtf8(), "ach_kill");
    EXPECT_EQ(achievement->platformId->ToUtf8(), "com.game.kill");
    EXPECT_FALSE(achievement->completed);
    struct Progress
    {
        double given;
        double kept;
    };
    // The order of the cases matters. NaN is expected to leave the stored value alone, so it reads
    // 42.5 only because the case before it stored 42.5. Infinity is treated like any value above
    // the limit and becomes 100.
    for (const Progress& c : {Progress{150, 100}, Progress{-5, 0}, Progress{42.5, 42.5},
                              Progress{std::numeric_limits<double>::quiet_NaN(), 42.5},
                              Progress{std::numeric_limits<double>::infinity(), 100}})
    {
        SCOPED_TRACE(c.given);
        achievement->set_PercentageCompleted(c.given);
        // Exact comparison is fine for these doubles, as 0, 42.5 and 100 have exact binary
        // representations.
        EXPECT_EQ(achievement->get_PercentageCompleted(), c.kept);
    }
    // The percentage stands at 100 after the last case, yet the points still read 0. Writing them
    // raises an exception instead of storing the 3.
    EXPECT_EQ(achievement->get_PointsScored(), 0);
    EXPECT_EQ(RaisedFailure([achievement] { achievement->set_PointsScored(3); }), "NotSupportedException");

    auto* board = pravik::New<KeptLeaderboard>();
    // The page size is held between 1 and 100: 0 and -7 both become 1, 500 becomes 100, and 10
    // passes unchanged.
    for (auto [given, kept] : {std::pair{0, 1}, std::pair{500, 100}, std::pair{10, 10}, std::pair{-7, 1}})
    {
        board->set_MaxResults(given);
        EXPECT_EQ(board->get_MaxResults(), kept) << given;
    }
}

TEST(GameServicesRecords, ALeaderboardsLoadKeepsTheScoresBeforeItsCallbackHearsOfThem)
{
    // The last numbers are user scope 0, time scope 2 and a page size of 250. The constructor
    // applies the same limit as set_MaxResults, so 250 is kept as 100.
    auto* board = pravik::New<KeptLeaderboard>(S("lb_high"), S("com.game.high"), S("High"), 0, 2, 250,
                                               nullptr, nullptr);
    EXPECT_EQ(board->get_MaxResults(), 100);
    EXPECT_EQ(board->timeScope, 2);
    auto* mine = pravik::New<KeptScore>(S("lb_high"), S("com.game.high"), nullptr, 1234);
    EXPECT_EQ(mine->get_Rank(), 0);
    EXPECT_EQ(mine->get_LeaderboardGlobalID()->ToUtf8(), "lb_high");
    std::vector<std::string> heard;
    // Emptied so that setter calls made during construction can't mix with those of the load.
    board->order.clear();
    // The callback compares the local score it is handed with the one already stored in the board.
    // Were it called before set_LocalUserScore, the two would differ and " local kept" would be
    // missing from the text.
    board->LoadPlayerCenteredScores(pravik::NewDelegate<game::LoadScoresCompletion>(
        [&heard, board](game::Leaderboard::Scores* scores, game::Score* local, String* error)
        {
            heard.push_back(std::to_string(scores->Length()) + (local == board->local ? " local kept" : "") +
                            (error == nullptr ? "" : " error"));
        }));
    // Nothing in this test answers the load, so the test plays the platform and hands over one
    // score, which is also the player's own.
    board->LoadScoresFinished(game::Leaderboard::Scores::New({mine}), mine, nullptr);
    EXPECT_EQ(board->order, (std::vector<std::string>{"scores", "local"}));
    EXPECT_EQ(heard, std::vector<std::string>{"1 local kept"});
}

TEST(GameServicesRecords, ScoresReadTheSameOnEveryDevice)
{
    auto* score = pravik::New<KeptScore>();
    // Digits are grouped in threes with commas whatever the device's language. The smallest 64-bit
    // value is included because its magnitude doesn't fit in int64_t, so a formatter that simply
    // negated the number would overflow.
    for (auto [value, text] : {std::pair<int64_t, const char*>{0, "0"},
                               {999, "999"},
                               {1234, "1,234"},
                               {-1234567, "-1,234,567"},
                               {std::numeric_limits<int64_t>::min(), "-9,223,372,036,854,775,808"}})
    {
        score->set_Value(value);
        EXPECT_EQ(score->get_FormattedValue()->ToUtf8(), text);
    }
}

// The loaded descriptions are static and would outlive a test, so they are cleared after each one,
// before the base fixture takes down what it set up.
class Records : public GameSceneTest
{
protected:
    void TearDown() override
    {
        game::AchievementDescription::SetAchievementDescriptions(nullptr);
        GameSceneTest::TearDown();
    }
};

TEST_F(Records, DescriptionsAreFoundOnlyOnceLoadedAndByEitherIdentifier)
{
    // Cleared first, so that the null result below means that nothing is loaded, whatever ran
    // earlier.
    game::AchievementDescription::SetAchievementDescriptions(nullptr);
    EXPECT_EQ(game::AchievementDescription::GetAchievementDescription(S("com.game.kill")), nullptr);
    auto* kill = pravik::New<KeptDescription>();
    kill->platformId = S("com.game.kill");
    kill->set_GlobalIdentifier(S("ach_kill"));
    game::AchievementDescription::SetAchievementDescriptions(
        game::AchievementDescription::Descriptions::New({kill}));
    EXPECT_EQ(game::AchievementDescription::GetAchievementDescription(S("com.game.kill")), kill);
    EXPECT_EQ(game::AchievementDescription::GetAchievementDescriptionWithGlobalID(S("ach_kill")), kill);
    // The two lookups don't fall back on each other: a platform identifier given to the global
    // lookup finds nothing, even though its description is loaded.
    EXPECT_EQ(game::AchievementDescription::GetAchievementDescriptionWithGlobalID(S("com.game.kill")),
              nullptr);
}

TEST_F(Records, ThePlayerAnswersFromWhatItKnowsAndReportsItsSignInOnce)
{
    auto* player = pravik::New<KeptLocalUser>();
    std::vector<std::string> heard;
    // The player isn't authenticated, so the callback runs inside this call, with no friends and
    // the fixed error text.
    player->LoadFriends(pravik::NewDelegate<game::LoadFriendsCompletion>(
        [&heard](game::LocalUser::Users* friends, String* error) {
            heard.push_back(std::string(friends ? "friends" : "none") + " " +
                            (error ? error->ToUtf8() : "-"));
        }));
    EXPECT_EQ(heard,
              std::vector<std::string>{std::string("none ") + game::GameServicesTexts::kNotAuthenticated});

    heard.clear();
    // An empty list rather than null, so that finding null after the answer proves that the answer
    // cleared it.
    player->friends = game::LocalUser::Users::New(uint32_t(0));
    player->Authenticate(pravik::NewDelegate<game::AuthenticationCompletion>(
        [&heard](bool success, String*) { heard.push_back(success ? "signed in" : "refused"); }));
    // One Authenticate call is followed by two reported answers, and both reach the same callback:
    // it isn't dropped after the first one.
    player->ReportAuthenticationResult(false, S("cancelled"));
    EXPECT_EQ(player->friends, nullptr) << "friends are forgotten with every answer";
    player->ReportAuthenticationResult(true, nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"refused", "signed in"}));

    heard.clear();
    auto* onImage = pravik::NewDelegate<game::TextureDownloadCompletion>(
        [&heard](TavroEngine::Texture2D* t, String* e)
        { heard.push_back(std::string(t ? "picture" : "none") + (e ? " error" : "")); });
    player->GetImageAsync(onImage);
    EXPECT_EQ(player->imageRequests, 1);
    EXPECT_TRUE(heard.empty());
    // The callback waits from GetImageAsync until this answer, and then hears a null picture
    // together with the error.
    player->RequestForImageFinished(nullptr, S("no picture"));
    EXPECT_EQ(heard, std::vector<std::string>{"none error"});
    // With a picture in place the callback runs within GetImageAsync itself, and the request count
    // stays at 1.
    player->Image = pravik::New<TavroEngine::Texture2D>(2, 2);
    player->GetImageAsync(onImage);
    EXPECT_EQ(player->imageRequests, 1) << "a known picture asks the platform nothing";
    EXPECT_EQ(heard.back(), "picture");
}

} // namespace
} // namespace GameServicesRecordsTests
