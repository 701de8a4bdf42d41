/*
 * Tests the Game Center natives against a simulated GameKit described by a JSON fixture. Managed
 * classes defined here note each call in one shared list, which the tests compare as text.
 * Requests complete on the kit's threads, and their completions then run on the main thread; some
 * results call managed code there directly, while closing signals wait in a queue that hands out
 * one per frame. Settle runs the first part, Frame delivers one queued signal, and tests check
 * which of the two a result comes through. Changing the fixture requires the earlier work to be
 * settled and drained first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform-ios/GameCenter.h"
#include "platform-ios/GameCenterCallbacks.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"
#include "platform/uikit/UIKitGameKit.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/ScriptingApi.h"
#include "tests/support/ReportCapture.h"

// The managed side as the natives see it: the Game Center platform's static
// callbacks and a leaderboard handle, each noting what it was given.
namespace TavroEngine::SocialPlatforms::GameCenter
{
// One list for the whole process, in call order. Load and TearDown empty it, so a test sees only
// its own calls.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

namespace
{
std::string Text(System::String* s)
{
    // A null string is written as "<null>", which keeps it apart from an empty one in the expected
    // texts.
    return s != nullptr ? System::String::ToUtf8(s) : "<null>";
}
void Note(const std::string& call)
{
    Calls().push_back(call);
}
} // namespace

// Passed by value from native code. With sequential layout, field order and widths are the
// agreement between both sides; reordering fields changes what each of them reads.
struct GcUserProfileData
{
    System::String* userName;
    System::String* userID;
    int32_t isFriend;
    pravik::Object* image;
};
PRAVIK_VALUE_TYPE(GcUserProfileData);

struct GcAchievementDescriptionData
{
    System::String* m_Identifier;
    System::String* m_Title;
    pravik::Object* m_Image;
    System::String* m_AchievedDescription;
    System::String* m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;
};
PRAVIK_VALUE_TYPE(GcAchievementDescriptionData);

struct GcAchievementData
{
    System::String* m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    // Unsigned, so seconds past 2147483647 fit: the fixture's 4000000000 would turn negative in a
    // signed field.
    uint32_t m_LastReportedDate;
};
PRAVIK_VALUE_TYPE(GcAchievementData);

struct GcScoreData
{
    System::String* m_Category;
    // A 64-bit score travels as two 32-bit halves, which Describe puts together again.
    int32_t m_ValueLow;
    int32_t m_ValueHigh;
    uint32_t m_Date;
    System::String* m_FormattedValue;
    System::String* m_PlayerID;
    int32_t m_Rank;
};
PRAVIK_VALUE_TYPE(GcScoreData);

// Gives the text compared in score expectations, such as "top P1 900 rank 1 date 0". The formatted
// value is left out, so no expectation covers it.
std::string Describe(const GcScoreData& s)
{
    // The low half goes through uint32_t first; a negative one would otherwise spread its sign
    // bits over the high half. High 1 and low 5 give 4294967296 + 5 = 4294967301.
    const uint64_t value = (uint64_t(uint32_t(s.m_ValueHigh)) << 32) | uint32_t(s.m_ValueLow);
    return Text(s.m_Category) + " " + Text(s.m_PlayerID) + " " + std::to_string(value) + " rank " +
           std::to_string(s.m_Rank) + " date " + std::to_string(s.m_Date);
}

// Callbacks without an instance, registered through the method table below. Each writes its name
// and the arguments the tests compare.
class GameCenterPlatform : public pravik::Object
{
    PRAVIK_OBJECT(GameCenterPlatform, pravik::Object)
public:
    static void AuthenticateCallbackWrapper(int32_t result)
    {
        Note("Authenticate " + std::to_string(result));
    }
    static void ClearFriends(int32_t count) { Note("ClearFriends " + std::to_string(count)); }
    static void ClearUsers(int32_t count) { Note("ClearUsers " + std::to_string(count)); }
    static void SetFriends(GcUserProfileData d, int32_t i) { NoteProfile("SetFriends", d, i); }
    static void SetUser(GcUserProfileData d, int32_t i) { NoteProfile("SetUser", d, i); }
    // Only the index is noted; the image object is ignored, so the tests cannot tell a real photo
    // from none.
    static void SetFriendImage(pravik::Object*, int32_t i) { Note("SetFriendImage " + std::to_string(i)); }
    static void SetUserImage(pravik::Object*, int32_t i) { Note("SetUserImage " + std::to_string(i)); }
    static void TriggerFriendsCallbackWrapper(int32_t r) { Note("TriggerFriends " + std::to_string(r)); }
    static void TriggerUsersCallbackWrapper() { Note("TriggerUsers"); }
    static void ClearAchievementDescriptions(int32_t n) { Note("ClearDescriptions " + std::to_string(n)); }
    static void SetAchievementDescription(GcAchievementDescriptionData d, int32_t i)
    {
        Note("SetDescription " + std::to_string(i) + " " + Text(d.m_Identifier) + " " + Text(d.m_Title) +
             " " + std::to_string(d.m_Points));
    }
    static void SetAchievementDescriptionImage(pravik::Object*, int32_t i)
    {
        Note("SetDescriptionImage " + std::to_string(i));
    }
    static void TriggerAchievementDescriptionCallback() { Note("TriggerDescriptions"); }
    static void AchievementCallbackWrapper(System::Array* records)
    {
        // A null array and an empty one give the same text, the bare word "Achievements".
        std::string text = "Achievements";
        for (uint32_t i = 0; records != nullptr && i < records->Length(); ++i)
        {
            // The array stores the records themselves, not references, so the element's address is
            // the record.
            const auto* a = static_cast<GcAchievementData*>(records->ElementAddress(i));
            // The percentage is cut to a whole number, so 50.0 reads as "50" in the expected text.
            text += " " + Text(a->m_Identifier) + ":" + std::to_string(int(a->m_PercentCompleted)) + ":" +
                    std::to_string(a->m_LastReportedDate);
        }
        Note(text);
    }
    static void ProgressCallbackWrapper(int32_t r) { Note("Progress " + std::to_string(r)); }
    static void TriggerResetAchievementCallback(int32_t r) { Note("Reset " + std::to_string(r)); }
    static void ScoreCallbackWrapper(int32_t r) { Note("Score " + std::to_string(r)); }
    static void ScoreLoaderCallbackWrapper(System::Array* records)
    {
        // A null array is noted as length 0, the same as an empty one.
        std::string text = "ScoreLoader " + std::to_string(records != nullptr ? records->Length() : 0);
        for (uint32_t i = 0; records != nullptr && i < records->Length(); ++i)
            text += " [" + Describe(*static_cast<GcScoreData*>(records->ElementAddress(i))) + "]";
        Note(text);
    }
    static void LeaderboardCallbackWrapper(int32_t r) { Note("Leaderboard " + std::to_string(r)); }

private:
    // Shared by friends and users; gives texts like "SetFriends 0 Ann P1 1", where the last number
    // is the friend flag.
    static void NoteProfile(const char* name, const GcUserProfileData& d, int32_t i)
    {
        Note(std::string(name) + " " + std::to_string(i) + " " + Text(d.userName) + " " + Text(d.userID) +
             " " + std::to_string(d.isFriend));
    }
};

// The managed handle of one leaderboard. Unlike the platform's callbacks, its methods run on an
// instance, so results reach the handle that asked for them.
class GcLeaderboard : public pravik::Object
{
    PRAVIK_OBJECT(GcLeaderboard, pravik::Object)
public:
    void SetScores(System::Array* records)
    {
        std::string text = "SetScores " + std::to_string(records != nullptr ? records->Length() : 0);
        for (uint32_t i = 0; records != nullptr && i < records->Length(); ++i)
            text += " [" + Describe(*static_cast<GcScoreData*>(records->ElementAddress(i))) + "]";
        Note(text);
    }
    void SetLocalScore(GcScoreData record) { Note("SetLocalScore " + Describe(record)); }
    void SetMaxRange(uint32_t range) { Note("SetMaxRange " + std::to_string(range)); }
    void SetTitle(System::String* title) { Note("SetTitle " + Text(title)); }

    // Holds the native loader while one is attached: set by a load, null again after Dispose.
    pravik::IntPtr m_InternalLeaderboard;
    pravik::Object* m_GenericLeaderboard;
};

namespace
{
constexpr const char* kImage = "TavroEngine.dll";
constexpr const char* kNamespace = "TavroEngine.SocialPlatforms.GameCenter";
constexpr uint16_t kStatic = pravik::kMethodPublic | pravik::kMethodStatic;
constexpr uint32_t kStructFlags = pravik::kTypePublic | pravik::kTypeSequentialLayout;

// A callback added to the class has to be listed here as well, since registration takes the
// methods from this table.
pravik::MethodInfo kPlatformMethods[] = {
    PRAVIK_METHOD(GameCenterPlatform, AuthenticateCallbackWrapper, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, ClearFriends, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, ClearUsers, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, SetFriends, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, SetUser, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, SetFriendImage, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, SetUserImage, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, TriggerFriendsCallbackWrapper, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, TriggerUsersCallbackWrapper, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, ClearAchievementDescriptions, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, SetAchievementDescription, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, SetAchievementDescriptionImage, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, TriggerAchievementDescriptionCallback, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, AchievementCallbackWrapper, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, ProgressCallbackWrapper, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, TriggerResetAchievementCallback, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, ScoreCallbackWrapper, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, ScoreLoaderCallbackWrapper, kStatic),
    PRAVIK_METHOD(GameCenterPlatform, LeaderboardCallbackWrapper, kStatic),
};
pravik::MethodInfo kLeaderboardMethods[] = {
    PRAVIK_METHOD(GcLeaderboard, SetScores, pravik::kMethodPublic),
    PRAVIK_METHOD(GcLeaderboard, SetLocalScore, pravik::kMethodPublic),
    PRAVIK_METHOD(GcLeaderboard, SetMaxRange, pravik::kMethodPublic),
    PRAVIK_METHOD(GcLeaderboard, SetTitle, pravik::kMethodPublic),
};
// Listed although private, so that the fields are part of the registered class.
pravik::FieldInfo kLeaderboardFields[] = {
    PRAVIK_FIELD(GcLeaderboard, m_InternalLeaderboard, pravik::kFieldPrivate),
    PRAVIK_FIELD(GcLeaderboard, m_GenericLeaderboard, pravik::kFieldPrivate),
};
} // namespace

// Image and namespace must match what the scripting manager is given: SetUp loads the assembly of
// this same name.
PRAVIK_DEFINE_VALUE_TYPE(GcUserProfileData, {.image = kImage,
                                             .nameSpace = kNamespace,
                                             .name = "GcUserProfileData",
                                             .flags = kStructFlags});
PRAVIK_DEFINE_VALUE_TYPE(GcAchievementDescriptionData, {.image = kImage,
                                                        .nameSpace = kNamespace,
                                                        .name = "GcAchievementDescriptionData",
                                                        .flags = kStructFlags});
PRAVIK_DEFINE_VALUE_TYPE(GcAchievementData, {.image = kImage,
                                             .nameSpace = kNamespace,
                                             .name = "GcAchievementData",
                                             .flags = kStructFlags});
PRAVIK_DEFINE_VALUE_TYPE(
    GcScoreData, {.image = kImage, .nameSpace = kNamespace, .name = "GcScoreData", .flags = kStructFlags});
PRAVIK_DEFINE_CLASS(GameCenterPlatform, {.image = kImage,
                                         .nameSpace = kNamespace,
                                         .name = "GameCenterPlatform",
                                         .methods = kPlatformMethods});
PRAVIK_DEFINE_CLASS(GcLeaderboard, {.image = kImage,
                                    .nameSpace = kNamespace,
                                    .name = "GcLeaderboard",
                                    .fields = kLeaderboardFields,
                                    .methods = kLeaderboardMethods});
} // namespace TavroEngine::SocialPlatforms::GameCenter

namespace
{
using TavroEngine::SocialPlatforms::GameCenter::Calls;
using Strings = std::vector<std::string>;

// The values are picked for edge cases. P1 to P3 are friends and P4 is not; P2's photo and B's
// image fail to load. A's date and the local player's date exceed a signed 32-bit number, and the
// local score of 4294967301 needs both of its halves. Fields left out, such as B's points and P1's
// score date, are expected as 0.
const char* const kFixture = R"({
  "localPlayer": {"playerID": "P0", "alias": "Me", "underage": true},
  "players": [{"playerID": "P1", "alias": "Ann"}, {"playerID": "P2", "alias": "Bo", "photoError": "offline"},
              {"playerID": "P3", "alias": "Cy"}, {"playerID": "P4", "alias": "Di"}],
  "friends": ["P1", "P2", "P3"],
  "achievementDescriptions": [{"identifier": "A", "title": "First", "maximumPoints": 10},
                              {"identifier": "B", "title": "Second", "imageError": "gone"}],
  "achievements": [{"identifier": "A", "percentComplete": 50, "lastReportedDate": 4000000000},
                   {"identifier": "B", "percentComplete": 100, "completed": true}],
  "leaderboards": {"top": {"title": "Top", "maxRange": 40,
      "localPlayerScore": {"playerID": "P0", "value": 4294967301, "rank": 7, "date": 3000000000},
      "scores": [{"playerID": "P1", "value": 900, "rank": 1, "formattedValue": "900"},
                 {"playerID": "P2", "value": 800, "rank": 2}, {"playerID": "P3", "value": 700, "rank": 11}]}}
})";

// The kit with the fixture (signed in), the natives fresh, nothing queued,
// and a scripting manager over the engine's image, where the fixture's
// managed classes are.
class GameCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept so that TearDown can put back whatever manager the test program had.
        m_Previous = GetManagerPtrFromTable(kManagerPravikManager);
        // Named before OnLoaded, which loads the assemblies on this list.
        m_Manager.GetAssemblyNames().push_back(EngineString("TavroEngine.dll"));
        {
            ReportCapture quiet; // the engine classes this image lacks
            m_Manager.OnLoaded(0);
        }
        // Entered in the table only after loading has finished, so lookups through the table meet
        // a loaded manager.
        SetManagerPtrInTable(kManagerPravikManager, &m_Manager);
        Load(kFixture);
    }
    void TearDown() override
    {
        SetManagerPtrInTable(kManagerPravikManager, m_Previous);
        // Work still running is finished and its signals delivered before the kit and the natives
        // are reset. The list is cleared last because these steps may add calls to it.
        Settle();
        Drain();
        std::string error;
        UIKitGameKitLoadFixture("", error);
        ResetGameCenterForTesting();
        Calls().clear();
    }
    // Swaps the fixture under fresh natives, which also means signed out. Old work is finished
    // first, so that no completion from the previous fixture turns up in the new one.
    void Load(const std::string& fixture)
    {
        Settle();
        Drain();
        std::string error;
        // A failed assertion here leaves Load only, not the test that called it.
        ASSERT_TRUE(UIKitGameKitLoadFixture(fixture, error)) << error;
        ResetGameCenterForTesting();
        Calls().clear();
    }
    // The kit's threads finish; their completions wait for the main thread.
    static void Settle()
    {
        // A completion run on the main thread may start another request, as when loaded players
        // lead to loading scores, so one pass is not enough. Eight rounds cover the chains used
        // here and keep the loop finite.
        for (int round = 0; round < 8; ++round)
        {
            UIKitGameKitWaitForCompletions();
            RunGameCenterMainThreadWork();
        }
    }
    static void Drain()
    {
        // Each delivery takes one signal, so the loop goes on until the queue is empty.
        while (GetPendingGameCenterCallbackCount() > 0)
            DeliverPendingGameCenterCallback();
    }
    void SignIn()
    {
        // Signs in, then clears the notes of it, so the test that follows compares only its own
        // calls.
        GameCenterPlatform_Internal_Authenticate();
        Settle();
        Drain();
        Calls().clear();
    }
    PravikManager m_Manager{kMemBaseObject, kCreateObjectFromNonMainThread};
    Object* m_Previous = nullptr;

    // One frame's Game Center step: the hops, then one signal.
    static Strings Frame()
    {
        // The length from before the step marks where its calls begin; notes made earlier, during
        // Settle for example, are not returned.
        const size_t before = Calls().size();
        DeliverPendingGameCenterCallback();
        return Strings(Calls().begin() + long(before), Calls().end());
    }
};
} // namespace

TEST_F(GameCenterTest, WithoutTheKitEveryCallAnswersAtOnce)
{
    std::string error;
    // An empty fixture text takes the kit away and counts as success.
    ASSERT_TRUE(UIKitGameKitLoadFixture("", error));
    ResetGameCenterForTesting();
    GameCenterPlatform_Internal_Authenticate();
    GameCenterPlatform_Internal_LoadFriends();
    // Read without Settle or Frame: with no kit, the failure is reported inside the call itself
    // and nothing is queued.
    EXPECT_EQ(Calls(), (Strings{"Authenticate 0", "TriggerFriends 0"}));
    EXPECT_EQ(GameCenterPlatform_Internal_Authenticated(), 0);
    // With nobody signed in, the name is an empty string rather than null.
    EXPECT_EQ(System::String::ToUtf8(static_cast<System::String*>(GameCenterPlatform_Internal_UserName())),
              "");
    EXPECT_EQ(GameCenterPlatform_Internal_Underage(), 0);
    EXPECT_EQ(GetPendingGameCenterCallbackCount(), 0);
}

TEST_F(GameCenterTest, AuthenticationReportsThroughTheQueueThenAtOnce)
{
    GameCenterPlatform_Internal_Authenticate();
    EXPECT_TRUE(Calls().empty());
    Settle();
    EXPECT_TRUE(Calls().empty()); // queued, not called
    EXPECT_EQ(Frame(), (Strings{"Authenticate 1"}));
    EXPECT_EQ(GameCenterPlatform_Internal_Authenticated(), 1);
    EXPECT_EQ(System::String::ToUtf8(static_cast<System::String*>(GameCenterPlatform_Internal_UserID())),
              "P0");
    EXPECT_EQ(GameCenterPlatform_Internal_Underage(), 1);
    GameCenterPlatform_Internal_Authenticate();
    EXPECT_EQ(Calls().back(), "Authenticate 1"); // already signed in: before the call returns
    EXPECT_EQ(GetPendingGameCenterCallbackCount(), 0);

    // This fixture's player refuses to authenticate; the failure goes through the queue just as
    // the success did.
    Load(R"({"localPlayer": {"playerID": "P0", "authenticates": false}})");
    GameCenterPlatform_Internal_Authenticate();
    Settle();
    EXPECT_EQ(Frame(), (Strings{"Authenticate 0"}));
}

TEST_F(GameCenterTest, ThreeFriendsArriveWithOneTriggerAfterTheThirdPhoto)
{
    SignIn();
    GameCenterPlatform_Internal_LoadFriends();
    Settle();
    // One clearing, three profiles and three images are delivered during Settle; only the closing
    // trigger is held in the queue.
    ASSERT_EQ(Calls().size(), 7u);
    EXPECT_EQ(
        Strings(Calls().begin(), Calls().begin() + 4),
        (Strings{"ClearFriends 3", "SetFriends 0 Ann P1 1", "SetFriends 1 Bo P2 1", "SetFriends 2 Cy P3 1"}));
    // Photos in the order they arrive, the failed one included.
    Strings images(Calls().begin() + 4, Calls().end());
    // Photos load on the kit's threads and may finish in any order, so they are sorted before
    // comparing. P2's failed photo still produces its call, at index 1.
    std::sort(images.begin(), images.end());
    EXPECT_EQ(images, (Strings{"SetFriendImage 0", "SetFriendImage 1", "SetFriendImage 2"}));
    EXPECT_EQ(GetPendingGameCenterCallbackCount(), 1);
    EXPECT_EQ(Frame(), (Strings{"TriggerFriends 1"}));
    // The trigger is sent once, not once per photo.
    EXPECT_TRUE(Frame().empty());
}

TEST_F(GameCenterTest, UsersAreMarkedFriendsByTheFriendList)
{
    SignIn();
    // P1 is in the fixture's friend list and P4 is not, so the last number noted for them is 1 and
    // 0.
    const char* ids[] = {"P1", "P4"};
    ScriptingArrayPtr array = ScriptingNewArray(ScriptingFindClass("mscorlib.dll", "System", "String"), 8, 2);
    for (uint32_t i = 0; i < 2; ++i)
        ScriptingArraySetPointer(array, i, ScriptingNewString(ids[i]));
    GameCenterPlatform_Internal_LoadUsers(array);
    Settle();
    // Image calls may follow the first three, so only those three are compared.
    ASSERT_GE(Calls().size(), 3u);
    EXPECT_EQ(Strings(Calls().begin(), Calls().begin() + 3),
              (Strings{"ClearUsers 2", "SetUser 0 Ann P1 1", "SetUser 1 Di P4 0"}));
    EXPECT_EQ(Frame().back(), "TriggerUsers");

    // An empty id list clears nothing and sets nobody, but the trigger still comes, so a waiting
    // caller gets its answer.
    Calls().clear();
    GameCenterPlatform_Internal_LoadUsers(
        ScriptingNewArray(ScriptingFindClass("mscorlib.dll", "System", "String"), 8, 0));
    Settle();
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Frame(), (Strings{"TriggerUsers"}));
}

TEST_F(GameCenterTest, ProgressIsSentOnlyAboveTheCacheAndSignalsOnePerFrame)
{
    SignIn();
    GameCenterPlatform_Internal_ShowDefaultAchievementBanner(1);
    struct Case
    {
        const char* id;
        double progress;
        int32_t result;
        const char* sent; // null: nothing reaches the kit
    };
    // The fixture has A at 50 and B complete. Progress must be strictly above the cached value to
    // be sent; otherwise the caller still gets a signal, with result 0. The rows share one kit and
    // one cache, so their order matters: the row that raises A comes after those that count on 50.
    const Case cases[] = {
        {"A", 40.0, 0, nullptr},  // below the cached 50
        {"A", 50.0, 0, nullptr},  // not above it
        {"B", 100.0, 0, nullptr}, // already complete
        {"A", 75.0, 1, "reportAchievement A 75 banner"},
        {"C", 10.0, 1, "reportAchievement C 10 banner"}, // not cached: made and reported
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.progress));
        // The journal grows through the whole test; its length here separates this row's entries
        // from earlier ones.
        const size_t journal = UIKitGameKitJournal().size();
        GameCenterPlatform_Internal_ReportProgress(ScriptingNewString(c.id), c.progress);
        Settle();
        const Strings after = UIKitGameKitJournal();
        // The first report loads the achievements to build the cache.
        Strings sent;
        // Other entries, such as the loading of achievements, are skipped, so only actual reports
        // are compared.
        for (size_t i = journal; i < after.size(); ++i)
            if (after[i].rfind("reportAchievement", 0) == 0)
                sent.push_back(after[i]);
        // With no expected text, the list must be empty, which proves that the kit was not asked
        // at all.
        EXPECT_EQ(sent, c.sent != nullptr ? Strings{c.sent} : Strings{});
        EXPECT_EQ(Frame(), (Strings{"Progress " + std::to_string(c.result)}));
    }

    // Two signals queued in one frame come out on two frames, in order.
    GameCenterPlatform_Internal_ReportScore(5, ScriptingNewString("top"));
    GameCenterPlatform_Internal_ResetAllAchievements();
    Settle();
    const Strings first = Frame(), second = Frame();
    // Checks the total and that the two frames differ; it does not fix which of the two signals
    // comes first.
    EXPECT_EQ(first.size() + second.size(), 2u);
    EXPECT_NE(first, second);
}

TEST_F(GameCenterTest, AchievementsCarryDatesPast2038AndFailuresGiveAnEmptyArray)
{
    SignIn();
    GameCenterPlatform_Internal_LoadAchievements();
    Settle();
    // Called straight from the completion, without a queued signal. B has no date in the fixture,
    // so it shows 0.
    EXPECT_EQ(Calls(), (Strings{"Achievements A:50:4000000000 B:100:0"}));

    // Both loads are made to fail; the fixture names no player and nobody signs in.
    Load(R"({"errors": {"loadAchievements": "offline", "loadAchievementDescriptions": "offline"}})");
    GameCenterPlatform_Internal_LoadAchievements();
    GameCenterPlatform_Internal_ReportProgress(ScriptingNewString("A"), 20.0);
    GameCenterPlatform_Internal_LoadAchievementDescriptions();
    Settle();
    // The failed load still calls back, with no records, so the caller is not left waiting.
    EXPECT_EQ(Calls(), (Strings{"Achievements"}));
    // A progress report whose load failed says nothing; the descriptions'
    // failure empties them and ends their delivery.
    EXPECT_EQ(Frame(), (Strings{"ClearDescriptions 0"}));
    EXPECT_EQ(Frame(), (Strings{"TriggerDescriptions"}));
    EXPECT_TRUE(Frame().empty());
}

TEST_F(GameCenterTest, DescriptionsEndAfterEveryImageFailedOrNot)
{
    SignIn();
    GameCenterPlatform_Internal_LoadAchievementDescriptions();
    Settle();
    ASSERT_GE(Calls().size(), 3u);
    // B has no points in the fixture, so it is noted with 0.
    EXPECT_EQ(Strings(Calls().begin(), Calls().begin() + 3),
              (Strings{"ClearDescriptions 2", "SetDescription 0 A First 10", "SetDescription 1 B Second 0"}));
    // Only A's image loads; B's failure still counts towards the end.
    EXPECT_EQ(Strings(Calls().begin() + 3, Calls().end()), (Strings{"SetDescriptionImage 0"}));
    // The trigger is queued once both images are accounted for, the missing one included;
    // otherwise the caller would wait for ever on B.
    EXPECT_EQ(Frame(), (Strings{"TriggerDescriptions"}));
}

TEST_F(GameCenterTest, TheTopScoreAndLeaderboardQueriesSplitValuesAndReachTheirHandle)
{
    SignIn();
    GameCenterPlatform_Internal_LoadScores(ScriptingNewString("top"));
    Settle();
    // The platform's own query asks for one score starting at rank 1, shown as "range 1+1" in the
    // journal, so only P1 arrives.
    EXPECT_EQ(Calls(), (Strings{"ScoreLoader 1 [top P1 900 rank 1 date 0]"}));
    EXPECT_EQ(UIKitGameKitJournal().back(), "loadScores top scope 0 time 2 range 1+1 players 0");

    Calls().clear();
    auto* handle = pravik::New<TavroEngine::SocialPlatforms::GameCenter::GcLeaderboard>();
    // The natives take an opaque object pointer, so the handle is first converted to its object
    // base and only then reinterpreted.
    auto* self = reinterpret_cast<ScriptingObjectPtr>(static_cast<pravik::Object*>(handle));
    ScriptingArrayPtr users = ScriptingNewArray(ScriptingFindClass("mscorlib.dll", "System", "String"), 8, 1);
    ScriptingArraySetPointer(users, 0, ScriptingNewString("P2"));
    GcLeaderboard_Internal_LoadScoresWithUsers(self, ScriptingNewString("top"), 1, users);
    // The loader is attached to the handle during the call, before any answer has come.
    EXPECT_NE(handle->m_InternalLeaderboard.m_value, nullptr);
    EXPECT_EQ(UIKitGameKitJournal().back(), "loadPlayers 1") << "the players are loaded first";
    Settle();
    // Only after the players arrive is the score request sent, now limited to that one player and
    // to ten ranks from 1.
    EXPECT_EQ(UIKitGameKitJournal().back(), "loadScores top scope 0 time 1 range 1+10 players 1");
    // The local score 4294967301 does not fit in 32 bits and arrives whole from its halves, 1 and
    // 5. The handle's setters run during Settle; the closing "Leaderboard 1" waits for the next
    // frame.
    EXPECT_EQ(Calls(), (Strings{"SetScores 1 [top P2 800 rank 2 date 0]",
                                "SetLocalScore top P0 4294967301 rank 7 date 3000000000", "SetMaxRange 40",
                                "SetTitle Top"}));
    EXPECT_EQ(GcLeaderboard_Loading(self), 0);
    EXPECT_EQ(Frame(), (Strings{"Leaderboard 1"}));

    // Loading again frees the old loader; a disposed handle hears nothing.
    Calls().clear();
    GcLeaderboard_Internal_LoadScores(self, ScriptingNewString("top"), 1, 10, 1, 2);
    // The second load replaces a loader whose request has not been settled, and Dispose then drops
    // the second one in the same state. Neither may call the handle later.
    GcLeaderboard_Internal_LoadScores(self, ScriptingNewString("top"), 2, 5, 1, 2);
    GcLeaderboard_Dispose(self);
    EXPECT_EQ(handle->m_InternalLeaderboard.m_value, nullptr);
    // Disposing again finds the pointer already null and does nothing more.
    GcLeaderboard_Dispose(self);
    Settle();
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(GetPendingGameCenterCallbackCount(), 0);
}

// Players that cannot be loaded leave a leaderboard of everyone, and say so.
TEST_F(GameCenterTest, APlayerLoadThatFailsLoadsTheLeaderboardForEveryone)
{
    // Signing in works with this fixture and loading players fails, so only the player step of the
    // leaderboard goes wrong.
    Load(R"({"localPlayer": {"playerID": "P0", "alias": "Me", "authenticates": true},
             "errors": {"loadPlayers": "offline"}})");
    SignIn();
    auto* handle = pravik::New<TavroEngine::SocialPlatforms::GameCenter::GcLeaderboard>();
    auto* self = reinterpret_cast<ScriptingObjectPtr>(static_cast<pravik::Object*>(handle));
    ScriptingArrayPtr users = ScriptingNewArray(ScriptingFindClass("mscorlib.dll", "System", "String"), 8, 1);
    ScriptingArraySetPointer(users, 0, ScriptingNewString("P2"));
    ReportCapture log;
    GcLeaderboard_Internal_LoadScoresWithUsers(self, ScriptingNewString("top"), 1, users);
    Settle();
    EXPECT_TRUE(log.ConsoleContains("Failed to init leaderboard with player ids offline"));
    // "players 0" means that the request names no players; the range stays at ten ranks from 1.
    EXPECT_EQ(UIKitGameKitJournal().back(), "loadScores top scope 0 time 1 range 1+10 players 0");
    GcLeaderboard_Dispose(self);
    // Delivers signals still queued by the load, so none is left for later.
    Drain();
}

TEST(GameKitFixtureTest, DamagedFixturesLeaveTheKitMissingAndSayWhy)
{
    // In order: cut-off text, a root that is not an object, an object in place of a list, a number
    // as a player id, a negative date, a date of 2^32, which is one more than 32 unsigned bits
    // hold, a number as an error text, and lists nested too deeply.
    const char* const damaged[] = {
        "{",
        "[]",
        R"({"players": {"a": 1}})",
        R"({"players": [{"playerID": 7}]})",
        R"({"achievements": [{"lastReportedDate": -1}]})",
        R"({"achievements": [{"lastReportedDate": 4294967296}]})",
        R"({"errors": {"loadScores": 3}})",
        R"({"a": [[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]})",
    };
    for (const char* text : damaged)
    {
        std::string error;
        EXPECT_FALSE(UIKitGameKitLoadFixture(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // A rejected text leaves no kit behind, not one filled in part.
        EXPECT_FALSE(UIKitGameKitAvailable()) << text;
    }
    std::string error;
    // An empty text is no damage: it loads successfully and leaves the kit absent for the tests
    // that follow.
    EXPECT_TRUE(UIKitGameKitLoadFixture("", error));
}
