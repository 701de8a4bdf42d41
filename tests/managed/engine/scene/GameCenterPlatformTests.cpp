// The social data classes and the Game Center platform over recording
// natives: defaults and text forms, the transfer records' conversions and
// native forms, refusals that never reach the engine, one callback slot per
// kind, fresh result arrays per load and the leaderboard handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "managed/engine/platform/GameCenterPlatform.h"
#include "managed/engine/rendering/Texture2D.h"
#include "platform/pravik/Delegate.h"
#include "platform/pravik/Interop.h"
#include "platform/pravik/Pravik.h"
#include "tests/managed/engine/TestHelpers.h"
#include "tests/managed/engine/scene/SceneTestSupport.h"
#include "tests/support/ReportCapture.h"

namespace GameCenterPlatformTests
{
namespace
{
using namespace TavroEngine::SocialPlatforms;
using namespace TavroEngine::SocialPlatforms::GameCenter;
using System::String;
using Strings = std::vector<std::string>;

// What the engine side would be: signed in or not, and each call noted.
struct Engine
{
    // Answers the sign-in query. That query is not noted in the calls, so tests can compare the
    // call list exactly however often it is asked.
    bool authenticated = false;
    Strings calls;
    // Answers the loading query for every handle alike, so a test sets it for the moment it is in
    // and not for one leaderboard.
    bool loading = false;
    TavroEngine::Texture2D* image = nullptr;
};

// The natives are plain functions without a context argument, so they share this one object. SetUp
// replaces its contents for each test.
Engine& TheEngine()
{
    static Engine engine;
    return engine;
}

void Note(const std::string& call)
{
    TheEngine().calls.push_back(call);
}

std::string Text(String* s)
{
    // A null string gets its own text, so a failed comparison tells it apart from an empty one.
    return s != nullptr ? s->ToUtf8() : "<null>";
}

void Authenticate()
{
    Note("Authenticate");
}
int32_t Authenticated()
{
    return TheEngine().authenticated ? 1 : 0;
}
String* UserName()
{
    Note("UserName");
    return String::New("Me");
}
String* UserID()
{
    Note("UserID");
    return String::New("P0");
}
// Answers 1 so that a filled user differs from a fresh one in this field too.
int32_t Underage()
{
    Note("Underage");
    return 1;
}
TavroEngine::Texture2D* UserImage()
{
    Note("UserImage");
    return TheEngine().image;
}
void LoadFriends()
{
    Note("LoadFriends");
}
void LoadAchievements()
{
    Note("LoadAchievements");
}
void ReportProgress(String* id, double progress)
{
    // The progress is cut to a whole number to keep the noted text short and exact.
    Note("ReportProgress " + Text(id) + " " + std::to_string(int(progress)));
}
void HandleLoadScores(GcLeaderboard* handle, String* id, int32_t from, int32_t count, int32_t players,
                      int32_t period)
{
    // A made-up non-null value that marks the handle as in use. It is compared with null and not
    // followed as a pointer.
    handle->m_InternalLeaderboard.m_value = reinterpret_cast<void*>(0x40);
    Note("LoadScores " + Text(id) + " " + std::to_string(from) + " " + std::to_string(count) + " " +
         std::to_string(players) + " " + std::to_string(period));
}
// This form carries no range and no player scope. The note keeps the number of user IDs, which
// tells a filtered load from a plain one.
void HandleLoadScoresWithUsers(GcLeaderboard* handle, String* id, int32_t period,
                               pravik::Array<String*>* users)
{
    handle->m_InternalLeaderboard.m_value = reinterpret_cast<void*>(0x41);
    Note("LoadScoresWithUsers " + Text(id) + " " + std::to_string(period) + " " +
         std::to_string(users->Length()));
}
int32_t HandleLoading(GcLeaderboard*)
{
    return TheEngine().loading ? 1 : 0;
}
void HandleDispose(GcLeaderboard* handle)
{
    // Noted before the slot is emptied, because the text depends on whether the handle still held
    // something.
    Note(handle->m_InternalLeaderboard.m_value != nullptr ? "Dispose" : "Dispose nothing");
    handle->m_InternalLeaderboard.m_value = nullptr;
}

// The prefix and the name are joined as adjacent string literals, so the name has to be a literal.
// The function is stored without its signature, which must match the managed declaration by hand.
#define GC_ROW(name, function)                                                                               \
    managed_tests::NativeRow                                                                                 \
    {                                                                                                        \
        "TavroEngine.SocialPlatforms.GameCenter." name, reinterpret_cast<const void*>(&function)             \
    }
const managed_tests::NativeRow kRows[] = {
    GC_ROW("GameCenterPlatform::Internal_Authenticate", Authenticate),
    GC_ROW("GameCenterPlatform::Internal_Authenticated", Authenticated),
    GC_ROW("GameCenterPlatform::Internal_UserName", UserName),
    GC_ROW("GameCenterPlatform::Internal_UserID", UserID),
    GC_ROW("GameCenterPlatform::Internal_Underage", Underage),
    GC_ROW("GameCenterPlatform::Internal_UserImage", UserImage),
    GC_ROW("GameCenterPlatform::Internal_LoadFriends", LoadFriends),
    GC_ROW("GameCenterPlatform::Internal_LoadAchievements", LoadAchievements),
    GC_ROW("GameCenterPlatform::Internal_ReportProgress", ReportProgress),
    GC_ROW("GcLeaderboard::Internal_LoadScores", HandleLoadScores),
    GC_ROW("GcLeaderboard::Internal_LoadScoresWithUsers", HandleLoadScoresWithUsers),
    GC_ROW("GcLeaderboard::Loading", HandleLoading),
    GC_ROW("GcLeaderboard::Dispose", HandleDispose),
};
#undef GC_ROW

// What the script callbacks were given.
Strings& Answers()
{
    static Strings answers;
    return answers;
}
// The callbacks leave a line in Answers, so a test can check how often, in what order and with
// what value the platform answered.
void AnswerBool(bool value)
{
    Answers().push_back(value ? "true" : "false");
}
void AnswerOtherBool(bool value)
{
    // The prefix tells this callback from AnswerBool when a test needs to know which of two was
    // kept.
    Answers().push_back(std::string("other ") + (value ? "true" : "false"));
}
// The last array given to the achievements callback, kept so a test can look inside it. SetUp sets
// it back to null.
pravik::Array<Achievement*>* g_Achievements = nullptr;
void AnswerAchievements(pravik::Array<Achievement*>* achievements)
{
    g_Achievements = achievements;
    Answers().push_back("achievements " + std::to_string(achievements->Length()));
}

BoolCallback* BoolAnswer()
{
    // Makes a new delegate at each call, so two requests do not share one object.
    return pravik::NewDelegate<BoolCallback, &AnswerBool>();
}

class GameCenterPlatformTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // Static because every test has its own fixture object, while the native table is shared
        // by the whole process.
        static bool added = false;
        if (!added)
            managed_tests::AddNativeRows(kRows);
        added = true;
        TheEngine() = Engine{};
        Answers().clear();
        g_Achievements = nullptr;
        // The platform's slots are static: each test starts from none.
        GameCenterPlatform::s_AuthenticateCallback = nullptr;
        GameCenterPlatform::s_FriendsCallback = nullptr;
        GameCenterPlatform::s_AchievementsCallback = nullptr;
        GameCenterPlatform::s_ProgressCallback = nullptr;
        GameCenterPlatform::s_LeaderboardCallback = nullptr;
        GameCenterPlatform::s_LocalUser = nullptr;
        GameCenterPlatform::s_Friends = nullptr;
        // The handle list may not exist yet in the first test. An existing one is emptied, so that
        // handles from an earlier test are not found or disposed.
        if (GameCenterPlatform::s_LeaderboardHandles != nullptr)
            GameCenterPlatform::s_LeaderboardHandles->Clear();
        m_Platform = pravik::New<GameCenterPlatform>();
    }
    // Signed in, and the local user filled (which the first check does).
    void SignIn()
    {
        TheEngine().authenticated = true;
        // The first check while signed in asks the engine for name, ID, age flag and image. Doing
        // it here keeps those four calls out of the tests.
        m_Platform->get_localUser();
        // Drops the calls made while filling the user, so a test's list starts with its own first
        // request.
        TheEngine().calls.clear();
    }
    GameCenterPlatform* m_Platform = nullptr;
};

using SocialData = SceneTest;

TEST_F(SocialData, NewObjectsStartFromTheirDefaults)
{
    auto* board = pravik::New<Leaderboard>();
    EXPECT_EQ(board->get_range().from, 1);
    EXPECT_EQ(board->get_range().count, 10);
    EXPECT_EQ(board->get_userScope(), PlayerScope::Global);
    EXPECT_EQ(board->get_timeScope(), TimeScope::AllTime);
    EXPECT_EQ(board->m_MaxRange, 0u);
    EXPECT_EQ(board->m_Scores->Length(), 0u);
    EXPECT_EQ(board->GetUserFilter()->Length(), 0u);
    // A new leaderboard uses its unset ID as its title as well, and its local score refers to that
    // same ID.
    EXPECT_EQ(Text(board->m_Title), Text(board->get_id()));
    EXPECT_EQ(Text(board->m_LocalUserScore->get_leaderboardID()), Text(board->get_id()));

    // The score takes the current time when it is made. The exact moment cannot be known, so it is
    // bracketed by a reading before and one after.
    const int64_t before = System::DateTime::get_Now().get_Ticks();
    auto* score = pravik::New<Score>(String::New("top"), int64_t(5));
    EXPECT_EQ(score->m_Rank, -1);
    EXPECT_EQ(Text(score->m_FormattedValue), "");
    EXPECT_EQ(Text(score->m_UserID), kPlaceholderPlayerID);
    EXPECT_GE(score->m_Date.get_Ticks(), before);
    EXPECT_LE(score->m_Date.get_Ticks(), System::DateTime::get_Now().get_Ticks());

    auto* achievement = pravik::New<Achievement>(String::New("A"), 50.0);
    EXPECT_FALSE(achievement->get_completed());
    EXPECT_FALSE(achievement->get_hidden());
    EXPECT_EQ(achievement->get_lastReportedDate().get_Ticks(), 0);

    auto* user = pravik::New<LocalUser>();
    EXPECT_FALSE(user->get_authenticated());
    EXPECT_EQ(user->m_Friends->Length(), 0u);
    ASSERT_NE(user->get_image(), nullptr);
    EXPECT_EQ(user->get_image()->get_width(), 32);
    EXPECT_EQ(user->get_image()->get_height(), 32);
    EXPECT_EQ(user->get_state(), PlayerPresence::Offline);
    EXPECT_EQ(Text(user->ToString()),
              std::string(kPlaceholderPlayerID) + " - " + kPlaceholderUserName + " - False - Offline");
    // A find result of 0 means the text starts this way. Whatever follows the filter count is left
    // open.
    EXPECT_EQ(Text(board->ToString())
                  .find("board unset-leaderboard, title unset-leaderboard, loading False, from 1,"
                        " count 10, max 0, scores 0, players Global, period AllTime, filtered 0"),
              0u);

    // The text includes the number of scores, so a leaderboard whose score array is null raises
    // instead of printing zero.
    board->m_Scores = nullptr;
    EXPECT_EQ(managed_tests::RaisedClass([&] { board->ToString(); }), "NullReferenceException");
}

TEST_F(SocialData, RecordsConvertTheirNumbersAndDates)
{
    // The two halves join as high * 2^32 plus the low half read as unsigned. INT32_MIN as a low
    // half counts 2147483648, so with a high half of 1 the sum is 4294967296 + 2147483648 =
    // 6442450944. A signed low half would give 2147483648 instead.
    struct Value
    {
        int32_t low, high;
        int64_t value;
    } const values[] = {
        {INT32_MIN, 1, 6442450944}, {-1, -1, -1}, {INT32_MAX, 0, INT32_MAX},
        {0, 1, int64_t(1) << 32},   {5, 0, 5},
    };
    for (const Value& v : values)
    {
        GcScoreData record{String::New("top"), v.low, v.high, 0, String::New("f"), String::New("P"), 3};
        EXPECT_EQ(record.ToScore()->get_value(), v.value) << v.low << " " << v.high;
    }
    // Seconds count from the start of 1970 and are unsigned. 86400 is one day, so it lands on 2
    // January. 4000000000 does not fit a signed 32-bit number, where it would turn negative and
    // give a date before 1970.
    struct Date
    {
        uint32_t seconds;
        int32_t year, month, day, hour;
    } const dates[] = {{0, 1970, 1, 1, 0}, {86400, 1970, 1, 2, 0}, {4000000000u, 2096, 10, 2, 7}};
    for (const Date& d : dates)
    {
        GcAchievementData record{String::New("A"), 50.0, 0, 0, d.seconds};
        const System::DateTime date = record.ToAchievement()->get_lastReportedDate();
        EXPECT_EQ(date.get_Year(), d.year) << d.seconds;
        EXPECT_EQ(date.get_Month(), d.month) << d.seconds;
        EXPECT_EQ(date.get_Day(), d.day) << d.seconds;
        EXPECT_EQ(date.get_Hour(), d.hour) << d.seconds;
    }

    // The friend flag has to be exactly 1: a 2 does not make a friend. The hidden flags below
    // behave differently, as a 2 there does mean hidden.
    EXPECT_FALSE(
        (GcUserProfileData{String::New("n"), String::New("i"), 2, nullptr}).ToUserProfile()->get_isFriend());
    EXPECT_TRUE(
        (GcUserProfileData{String::New("n"), String::New("i"), 1, nullptr}).ToUserProfile()->get_isFriend());
    EXPECT_TRUE((GcAchievementData{String::New("A"), 0.0, 0, 2, 0}).ToAchievement()->get_hidden());
    GcAchievementDescriptionData description{
        String::New("D"), String::New("T"), nullptr, String::New("a"), String::New("u"), 2, 10};
    EXPECT_TRUE(description.ToAchievementDescription()->get_hidden());
    // Every conversion makes a new object, so changing one result does not touch another.
    EXPECT_NE(description.ToAchievementDescription(), description.ToAchievementDescription());

    auto* profiles = pravik::Array<UserProfile*>::New(2);
    ReportCapture reports;
    // The array has places 0 and 1. Both 2 and -1 are refused with a report each and no exception,
    // and the array stays as it was.
    GcUserProfileData{String::New("n"), String::New("i"), 1, nullptr}.AddToArray(profiles, 2);
    GcUserProfileData{String::New("n"), String::New("i"), 1, nullptr}.AddToArray(profiles, -1);
    EXPECT_EQ(profiles->Data()[0], nullptr);
    EXPECT_EQ(profiles->Data()[1], nullptr);
    EXPECT_EQ(reports.CountContaining("outside the list"), 2);
    GcUserProfileData{String::New("n"), String::New("i"), 1, nullptr}.AddToArray(profiles, 1);
    EXPECT_NE(profiles->Data()[1], nullptr);
}

TEST_F(SocialData, OnlyRecordsWithoutObjectReferencesHaveANativeForm)
{
    // Mirrors the native layout of GcScoreData. Order and types of the fields must follow the
    // record, with strings as char pointers, or the conversion writes into the wrong places.
    struct NativeScore
    {
        char* category;
        int32_t low, high;
        uint32_t date;
        char* formatted;
        char* player;
        int32_t rank;
    } native{};
    // The date is above the signed 32-bit range, so it also shows that the value passes through
    // the native form unchanged.
    GcScoreData score{String::New("top"), 7, 1, 4000000000u, String::New("7"), String::New("P1"), 2};
    pravik::StructureToNative(score, &native);
    EXPECT_STREQ(native.category, "top");
    EXPECT_EQ(native.date, 4000000000u);
    EXPECT_STREQ(native.player, "P1");
    GcScoreData back{};
    // Reads the native form back into an empty record, so the fields checked below can only come
    // from the conversion.
    pravik::StructureFromNative(&native, back);
    EXPECT_EQ(Text(back.m_FormattedValue), "7");
    EXPECT_EQ(back.m_Rank, 2);
    // Comes after the last read of the native strings and after the record was read back from
    // them.
    pravik::StructureCleanup(pravik::ClassOf<GcScoreData>(), &native);

    // Classes with a field that refers to an object, and the message that names the field standing
    // in the way.
    struct Case
    {
        pravik::ClassInfo* klass;
        const char* message;
    } const cases[] = {
        {pravik::ClassOf<GcUserProfileData>(), "Cannot marshal field 'image' of type 'GcUserProfileData': "
                                               "Reference type field marshaling is not supported."},
        {pravik::ClassOf<GcAchievementDescriptionData>(),
         "Cannot marshal field 'm_Image' of type 'GcAchievementDescriptionData': Reference type field "
         "marshaling is "
         "not supported."},
        {pravik::ClassOf<GcLeaderboard>(), "Cannot marshal field 'm_GenericLeaderboard' of type "
                                           "'GcLeaderboard': Reference type field marshaling is not "
                                           "supported."},
    };
    // Asking for the native size is enough to raise, before any record is converted.
    for (const Case& c : cases)
        EXPECT_EQ(
            managed_tests::RaisedMessage([&] { pravik::NativeSizeOf(c.klass); }, "MarshalDirectiveException"),
            c.message);
}

TEST_F(GameCenterPlatformTest, RefusalsAnswerAtOnceAndNothingReachesTheEngine)
{
    ReportCapture reports;
    // Signed out, the callback is still run, at once and with an empty array, so a script does not
    // have to expect null.
    m_Platform->LoadAchievements(pravik::NewDelegate<AchievementsCallback, &AnswerAchievements>());
    m_Platform->ReportProgress(String::New("A"), 10.0, BoolAnswer());
    EXPECT_EQ(Answers(), (Strings{"achievements 0", "false"}));
    EXPECT_EQ(TheEngine().calls, Strings{});
    EXPECT_EQ(reports.CountContaining(GameCenterPlatform::kNotAuthenticatedText), 2);
    EXPECT_EQ(GameCenterPlatform::s_ProgressCallback, nullptr) << "a refused callback is not kept";
    // The refusal runs the callback without a null check. A request without a callback therefore
    // raises here instead of being dropped.
    EXPECT_EQ(managed_tests::RaisedClass([&] { m_Platform->ReportProgress(String::New("A"), 1.0, nullptr); }),
              "NullReferenceException");
    // No load was started for this leaderboard, so there is no handle to ask and the answer is
    // false.
    EXPECT_FALSE(m_Platform->GetLoading(m_Platform->CreateLeaderboard()));
}

TEST_F(GameCenterPlatformTest, OneSlotPerKindAndOnlyAuthenticationClearsIts)
{
    TheEngine().authenticated = true;
    m_Platform->ReportProgress(String::New("A"), 10.0, BoolAnswer());
    // Replaces the first callback, although its request has not been answered yet.
    m_Platform->ReportProgress(String::New("B"), 20.0, pravik::NewDelegate<BoolCallback, &AnswerOtherBool>());
    // The wrappers are what the engine calls with its results. The tests call them directly to
    // play its part. The progress slot keeps its callback, so two answers both arrive.
    GameCenterPlatform::ProgressCallbackWrapper(true);
    GameCenterPlatform::ProgressCallbackWrapper(false);
    EXPECT_EQ(Answers(), (Strings{"other true", "other false"})) << "both answers go to the newer callback";

    Answers().clear();
    m_Platform->Authenticate(m_Platform->get_localUser(), BoolAnswer());
    // Success has to be exactly 1, so 2 is passed on as false. This answer also empties the slot,
    // and the 1 on the next line finds no callback to run.
    GameCenterPlatform::AuthenticateCallbackWrapper(2);
    GameCenterPlatform::AuthenticateCallbackWrapper(1);
    EXPECT_EQ(Answers(), (Strings{"false"})) << "the slot was cleared by the first answer";
    // A new request fills the slot again, which shows that the clearing ended one request and not
    // the feature.
    m_Platform->Authenticate(m_Platform->get_localUser(), BoolAnswer());
    GameCenterPlatform::AuthenticateCallbackWrapper(1);
    EXPECT_EQ(Answers(), (Strings{"false", "true"}));
}

TEST_F(GameCenterPlatformTest, TheLocalUserIsFilledOnceSignedIn)
{
    LocalUser* user = m_Platform->get_localUser();
    // The local user is one object that is filled in later, so a script may keep the reference it
    // got before signing in.
    EXPECT_EQ(m_Platform->get_localUser(), user);
    EXPECT_EQ(Text(user->get_id()), kPlaceholderPlayerID) << "signed out: nothing asked";
    EXPECT_EQ(TheEngine().calls, Strings{});

    TheEngine().authenticated = true;
    // Its size differs from the 32 x 32 image of a fresh user, and the check below compares the
    // object itself, so the default cannot pass for it.
    TheEngine().image = pravik::New<TavroEngine::Texture2D>(76, 76);
    EXPECT_EQ(m_Platform->get_localUser(), user);
    // The list is compared with its order. The sign-in query itself leaves no note and so does not
    // appear.
    EXPECT_EQ(TheEngine().calls, (Strings{"UserName", "UserID", "Underage", "UserImage"}));
    EXPECT_TRUE(user->get_authenticated());
    EXPECT_TRUE(user->m_Underage);
    EXPECT_EQ(Text(user->get_userName()), "Me");
    EXPECT_EQ(user->get_image(), TheEngine().image);
    TheEngine().calls.clear();
    m_Platform->get_localUser();
    EXPECT_EQ(TheEngine().calls, Strings{}) << "filled users are not asked again";
}

TEST_F(GameCenterPlatformTest, EveryFriendLoadFillsAFreshArray)
{
    SignIn();
    m_Platform->LoadFriends(m_Platform->get_localUser(), BoolAnswer());
    // The engine announces the number of friends first. This makes an array of three empty places,
    // which SetFriends then fills by number.
    GameCenterPlatform::ClearFriends(3);
    pravik::Array<UserProfile*>* first = GameCenterPlatform::s_Friends;
    ASSERT_EQ(first->Length(), 3u);
    for (int32_t i = 0; i < 3; ++i)
        GameCenterPlatform::SetFriends(GcUserProfileData{String::New("F" + std::to_string(i)),
                                                         String::New("P" + std::to_string(i)), 1, nullptr},
                                       i);
    auto* photo = pravik::New<TavroEngine::Texture2D>(4, 4);
    ReportCapture reports;
    // Number 5 lies outside the three places. This single call makes two reports and does not
    // raise.
    GameCenterPlatform::SetFriendImage(photo, 5);
    EXPECT_EQ(reports.Count(), 2u);
    for (uint32_t i = 0; i < 3; ++i)
        EXPECT_EQ(first->Data()[i]->get_image(), nullptr) << "an unknown number changes nothing";
    GameCenterPlatform::SetFriendImage(photo, 1);
    EXPECT_EQ(first->Data()[1]->get_image(), photo);
    // Ends the load: the collected array becomes the local user's friend list, and the callback
    // gets true for 1.
    GameCenterPlatform::TriggerFriendsCallbackWrapper(1);
    EXPECT_EQ(Answers(), (Strings{"true"}));
    EXPECT_EQ(m_Platform->get_localUser()->m_Friends, first);
    EXPECT_EQ(Text(first->Data()[2]->get_userName()), "F2");

    // A second load of the same size: the script's array from the first
    // load keeps what it had.
    GameCenterPlatform::ClearFriends(3);
    EXPECT_NE(GameCenterPlatform::s_Friends, first);
    // Written into the new array. The old one still shows "F0" at the same place, so results a
    // script already holds do not change under it.
    GameCenterPlatform::SetFriends(GcUserProfileData{String::New("New"), String::New("P9"), 1, nullptr}, 0);
    EXPECT_EQ(Text(first->Data()[0]->get_userName()), "F0");
    // A failed load answers false through the same callback as before, since the friends slot is
    // not cleared by an answer.
    GameCenterPlatform::TriggerFriendsCallbackWrapper(0);
    EXPECT_EQ(Answers(), (Strings{"true", "false"}));
}

TEST_F(GameCenterPlatformTest, AchievementResultsConvertIntoANewArray)
{
    SignIn();
    m_Platform->LoadAchievements(pravik::NewDelegate<AchievementsCallback, &AnswerAchievements>());
    EXPECT_EQ(TheEngine().calls, (Strings{"LoadAchievements"}));
    // The engine delivers plain records. The wrapper turns them into managed objects in a new
    // array before the script's callback sees them.
    auto* records = pravik::Array<GcAchievementData>::New(2);
    records->Data()[0] = GcAchievementData{String::New("A"), 50.0, 0, 0, 86400};
    records->Data()[1] = GcAchievementData{String::New("B"), 100.0, 1, 0, 0};
    GameCenterPlatform::AchievementCallbackWrapper(records);
    ASSERT_NE(g_Achievements, nullptr);
    ASSERT_EQ(g_Achievements->Length(), 2u);
    EXPECT_TRUE(g_Achievements->Data()[1]->get_completed());
    // 86400 seconds is one day after the start of 1970, hence day 2.
    EXPECT_EQ(g_Achievements->Data()[0]->get_lastReportedDate().get_Day(), 2);

    ReportCapture reports;
    // An empty result is reported but still answered, with an empty array, so the script's
    // callback runs. A null array raises instead.
    GameCenterPlatform::AchievementCallbackWrapper(pravik::Array<GcAchievementData>::New(0));
    EXPECT_EQ(reports.CountContaining("no achievements"), 1);
    EXPECT_EQ(Answers().back(), "achievements 0");
    EXPECT_EQ(managed_tests::RaisedClass([] { GameCenterPlatform::AchievementCallbackWrapper(nullptr); }),
              "NullReferenceException");

    // Makes room for one description, so place 0 is the last valid one. Writing to place 1 raises,
    // unlike the friend records, which report a bad number and go on.
    GameCenterPlatform::ClearAchievementDescriptions(1);
    EXPECT_EQ(
        managed_tests::RaisedClass(
            []
            {
                GameCenterPlatform::SetAchievementDescription(
                    GcAchievementDescriptionData{String::New("D"), nullptr, nullptr, nullptr, nullptr, 0, 0},
                    1);
            }),
        "IndexOutOfRangeException");
}

TEST_F(GameCenterPlatformTest, LeaderboardLoadsGoThroughTheirNewestHandle)
{
    SignIn();
    Leaderboard* board = m_Platform->CreateLeaderboard();
    board->set_id(String::New("top"));
    board->set_range(Range(5, 20));
    board->set_userScope(PlayerScope::FriendsOnly);
    board->set_timeScope(TimeScope::Week);
    // Set before the load because GetLoading asks the handle, which answers from this flag.
    TheEngine().loading = true;
    m_Platform->LoadScores(static_cast<ILeaderboard*>(board), BoolAnswer());
    // The numbers are first place 5, count 20, then 1 for friends only and 1 for the week, all
    // taken from the leaderboard.
    EXPECT_EQ(TheEngine().calls, (Strings{"LoadScores top 5 20 1 1"}));
    EXPECT_TRUE(m_Platform->GetLoading(board));
    ASSERT_EQ(GameCenterPlatform::s_LeaderboardHandles->get_Count(), 1);
    GcLeaderboard* handle = GameCenterPlatform::s_LeaderboardHandles->get_Item(0);
    // A handle is tied to one leaderboard object. Another new leaderboard does not match it.
    EXPECT_TRUE(handle->Contains(board));
    EXPECT_FALSE(handle->Contains(m_Platform->CreateLeaderboard()));

    auto* records = pravik::Array<GcScoreData>::New(2);
    records->Data()[0] = GcScoreData{String::New("top"), 900, 0, 0, String::New("900"), String::New("P1"), 1};
    records->Data()[1] = GcScoreData{String::New("top"), 800, 0, 0, String::New("800"), String::New("P2"), 2};
    // From here to the title, the calls play the engine filling the handle. The handle passes each
    // result on to the leaderboard it was made for.
    handle->SetScores(records);
    // Low half 5 and high half 1 give 4294967296 + 5, so the local score uses the same joining of
    // halves as the listed ones.
    handle->SetLocalScore(GcScoreData{String::New("top"), 5, 1, 0, String::New("x"), String::New("P0"), 7});
    handle->SetMaxRange(40);
    handle->SetTitle(String::New("Top"));
    // The load has to count as finished here, since the second load below lets go of handles that
    // are no longer loading.
    TheEngine().loading = false;
    GameCenterPlatform::LeaderboardCallbackWrapper(true);
    EXPECT_EQ(Answers(), (Strings{"true"}));
    ASSERT_EQ(board->m_Scores->Length(), 2u);
    EXPECT_EQ(board->m_Scores->Data()[1]->get_value(), 800);
    EXPECT_EQ(board->m_LocalUserScore->get_value(), (int64_t(1) << 32) + 5);
    EXPECT_EQ(board->m_MaxRange, 40u);
    EXPECT_EQ(Text(board->m_Title), "Top");

    // A second load: the finished first handle lets its loader go, and the
    // new one answers GetLoading.
    TheEngine().calls.clear();
    // A non-empty user list switches the next load to the native that takes users, which is why
    // its note has no range.
    board->m_UserIDs = pravik::Array<String*>::New(2);
    board->m_UserIDs->Data()[0] = String::New("P1");
    board->m_UserIDs->Data()[1] = String::New("P2");
    m_Platform->LoadScores(static_cast<ILeaderboard*>(board), BoolAnswer());
    // The old handle is disposed before the new load starts. The list then holds one handle again,
    // so finished loads do not pile up.
    EXPECT_EQ(TheEngine().calls, (Strings{"Dispose", "LoadScoresWithUsers top 1 2"}));
    ASSERT_EQ(GameCenterPlatform::s_LeaderboardHandles->get_Count(), 1);
    TheEngine().loading = true;
    EXPECT_TRUE(m_Platform->GetLoading(board));

    // A handle without a leaderboard takes results and drops them.
    pravik::New<GcLeaderboard>(static_cast<Leaderboard*>(nullptr))->SetTitle(String::New("ignored"));
}

// A leaderboard of the script's own making, which the platform cannot load.
class OtherBoard final : public pravik::Object, public ILeaderboard
{
    // Implements the interface with fixed answers and shares no base with Leaderboard apart from
    // the object class, so a cast to Leaderboard must fail.
    PRAVIK_OBJECT(OtherBoard, pravik::Object)
public:
    String* get_id() override { return String::New("x"); }
    PlayerScope get_userScope() override { return PlayerScope::Global; }
    Range get_range() override { return Range(1, 1); }
    TimeScope get_timeScope() override { return TimeScope::Today; }
};
// The managed type system knows the interface from this list, not from the C++ base class.
const pravik::ClassGetter kOtherBoardInterfaces[] = {&pravik::ClassOf<ILeaderboard>};

TEST_F(GameCenterPlatformTest, AnotherLeaderboardKindIsRefusedByCast)
{
    // Signed in first, so that the refusal cannot come from a missing sign-in.
    SignIn();
    auto* other = pravik::New<OtherBoard>();
    EXPECT_EQ(managed_tests::RaisedClass(
                  [&] { m_Platform->LoadScores(static_cast<ILeaderboard*>(other), BoolAnswer()); }),
              "InvalidCastException");
    // The cast fails before any native is called, so no load is left half started.
    EXPECT_EQ(TheEngine().calls, Strings{});
}

} // namespace

// Ties the C++ class to its managed description. It stands outside the unnamed namespace, in the
// namespace that the description names.
PRAVIK_DEFINE_CLASS(OtherBoard, {.image = "Tests.dll",
                                 .nameSpace = "GameCenterPlatformTests",
                                 .name = "OtherBoard",
                                 .interfaces = kOtherBoardInterfaces});

} // namespace GameCenterPlatformTests
