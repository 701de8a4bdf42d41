// The game-services bridge's native side: answers in call order from its
// worker, the account's sign-in, progress and ranked scores kept in the
// state file, pictures saved only inside the documents folder, and a state
// file or request that does not read.
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/uikit/ApplicationFolders.h"
#include "platform/uikit/UIKitGameServices.h"
#include "platform/uikit/UIKitReport.h"

namespace
{

using Json = nlohmann::json;

// The tests call the bridge's native functions and check the events its worker sends back. Collect
// stores each event in g_Events under g_Mutex; Events waits until the bridge is idle and takes
// them all, and Only does the same where exactly one is expected. Write plants a state file and
// points the bridge at it. Callbacks, state file and folder override belong to the whole process,
// so the fixture sets them for each test and puts them back afterwards.
std::mutex g_Mutex;
std::vector<std::pair<std::string, Json>> g_Events;

// Copies the name and parses the payload at once, so neither pointer is needed after the callback
// returns.
void Collect(const char*, const char* event, const char* payload)
{
    std::lock_guard<std::mutex> lock(g_Mutex);
    g_Events.emplace_back(event, Json::parse(payload));
}

// Swallows the reports that the damage tests provoke on purpose.
void Quiet(const char*) {}

class GameServicesBridge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder = std::filesystem::temp_directory_path() /
                   ("tavro-bridge-" + std::to_string(getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder / "documents");
        UIKitSetFolderOverride(kUIKitFolderDocuments, (m_Folder / "documents").c_str());
        m_File = (m_Folder / "state.json").string();
        m_Previous = UIKitSetGameServicesEventCallback(&Collect);
        m_Report = UIKitSetReportCallback(&Quiet);
        std::lock_guard<std::mutex> lock(g_Mutex);
        g_Events.clear();
    }
    // The order matters: held answers are released first, then the worker is waited for, so they
    // still reach Collect and not the callback put back after it. The folder goes last, once the
    // bridge no longer points into it.
    void TearDown() override
    {
        UIKitGameServicesHoldEvents(false);
        UIKitGameServicesWaitIdle();
        UIKitSetGameServicesEventCallback(m_Previous);
        UIKitSetReportCallback(m_Report);
        UIKitSetGameServicesFile(nullptr);
        UIKitSetFolderOverride(kUIKitFolderDocuments, nullptr);
        std::filesystem::remove_all(m_Folder);
    }
    // The stream closes at the end of its statement, so the text is complete before the bridge is
    // told of the file. Naming the same path again makes the bridge read it afresh.
    void Write(const std::string& text)
    {
        std::ofstream(m_File, std::ios::binary) << text;
        UIKitSetGameServicesFile(m_File.c_str());
    }
    static std::vector<std::pair<std::string, Json>> Events()
    {
        // The wait has to come before the lock: Collect needs the same mutex, so waiting while
        // holding it would block the worker for good.
        UIKitGameServicesWaitIdle();
        std::lock_guard<std::mutex> lock(g_Mutex);
        std::vector<std::pair<std::string, Json>> events;
        // Taking the events also empties the list, so each call gives only what arrived since the
        // one before.
        events.swap(g_Events);
        return events;
    }
    static Json Only(const char* name)
    {
        auto events = Events();
        EXPECT_EQ(events.size(), 1u);
        // EXPECT_EQ does not stop the test, so an empty list must not be indexed; the caller gets
        // a null value.
        if (events.empty())
            return Json();
        EXPECT_EQ(events[0].first, name);
        return events[0].second;
    }

    std::filesystem::path m_Folder;
    std::string m_File;
    UIKitGameServicesEventCallback m_Previous = nullptr;
    UIKitReportCallback m_Report = nullptr;
};

TEST_F(GameServicesBridge, TheSignInFollowsTheAccountAndIsKeptInTheStateFile)
{
    Write(R"({"signInAllowed": false, "localPlayer": {"player-id": "G:1", "alias": "Me"}})");
    NativeAuthenticatePlayer();
    Json answer = Only("AuthenticationFinished");
    EXPECT_FALSE(answer["player-info"]["authenticated"].get<bool>());
    EXPECT_TRUE(answer.contains("error"));
    EXPECT_FALSE(NativeIsAuthenticated());

    Write(R"({"localPlayer": {"player-id": "G:1", "alias": "Me"}})");
    NativeAuthenticatePlayer();
    answer = Only("AuthenticationFinished");
    // The file gives only the id and the alias; the bridge adds "authenticated" and "underage"
    // itself.
    EXPECT_EQ(answer["player-info"], Json::parse(R"({"player-id": "G:1", "alias": "Me", "authenticated": true,
                                                     "underage": false})"));
    EXPECT_FALSE(answer.contains("error"));
    // Naming the file again drops what the bridge holds in memory, so the next answer shows that
    // the sign-in was saved.
    UIKitSetGameServicesFile(m_File.c_str());
    EXPECT_TRUE(NativeIsAuthenticated()) << "read back from the file";
}

TEST_F(GameServicesBridge, ProgressOnlyRisesAndOnlyForKnownAchievements)
{
    Write(R"({"signedIn": true, "descriptions": [{"id": "a.new", "max-points": 5}],
              "achievements": [{"id": "a.half", "percent-complete": 50}]})");
    // Three reports with three outcomes: 20 is below the stored 50 and leaves it, 150 is cut to
    // 100 and completes the achievement, and an unknown id gets an error. "a.new" is known only by
    // its description and has no progress yet.
    NativeReportAchievementProgress(R"({"id": "a.half", "object-id": "r1"})", 20.0);
    NativeReportAchievementProgress(R"({"id": "a.new", "object-id": "r2"})", 150.0);
    NativeReportAchievementProgress(R"({"id": "a.unknown", "object-id": "r3"})", 10.0);
    const auto events = Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].second["object-id"], "r1") << "in call order";
    EXPECT_EQ(events[0].second["achievement-info"]["percent-complete"], 50.0) << "never lowered";
    EXPECT_EQ(events[1].second["achievement-info"]["percent-complete"], 100.0);
    EXPECT_TRUE(events[1].second["achievement-info"]["completed"].get<bool>());
    EXPECT_TRUE(events[1].second["achievement-info"].contains("last-reported-date"));
    // A failed request is answered too and carries its "object-id", by which the caller matches
    // the answer to the call.
    EXPECT_EQ(events[2].second["object-id"], "r3");
    EXPECT_TRUE(events[2].second.contains("error"));
    EXPECT_FALSE(events[2].second.contains("achievement-info"));

    UIKitSetGameServicesFile(m_File.c_str());
    NativeLoadAchievements();
    const Json loaded = Only("LoadAchievementsFinished");
    // "a.half" and the newly reported "a.new"; the refused report left no entry behind.
    ASSERT_EQ(loaded["achievements"].size(), 2u);
    EXPECT_EQ(loaded["achievements"][1]["id"], "a.new");
}

TEST_F(GameServicesBridge, ScoresAreRankedAndTheBestOfThePlayerIsKept)
{
    Write(R"({"signedIn": true, "localPlayer": {"player-id": "G:me"}, "friends": ["G:b"],
              "players": [{"player-id": "G:b", "alias": "Bea"}],
              "leaderboards": {"high": {"title": "High", "scores": [
                 {"player-id": "G:a", "value": 50}, {"player-id": "G:b", "value": 30}]}}})");
    NativeReportScore(R"({"leaderboard-id": "high", "object-id": "s1"})", 40);
    EXPECT_EQ(Only("ReportScoreFinished")["score-info"]["value"], 40);
    NativeReportScore(R"({"leaderboard-id": "high", "object-id": "s2"})", 10);
    // Takes the second report's answer off the list, since Only below expects a single event.
    Events();
    // The scores are 50, 40 and 30. Starting at rank 2 with a length of 2 gives 40 and 30, while
    // "entry-count" still counts all three.
    NativeLoadScores(R"({"id": "high", "range-from": 2, "range-length": 2, "time-scope": 2, "player-scope": 0,
                         "object-id": "L"})");
    Json info = Only("LoadScoresFinished")["leaderboard-info"];
    EXPECT_EQ(info["entry-count"], 3);
    ASSERT_EQ(info["scores"].size(), 2u);
    EXPECT_EQ(info["scores"][0]["rank"], 2);
    EXPECT_EQ(info["scores"][0]["value"], 40) << "the lower later report left the best";
    EXPECT_EQ(info["scores"][1]["player"]["alias"], "Bea");
    EXPECT_EQ(info["local-score"]["rank"], 2);

    // Among friends only the player with 40 and G:b with 30 remain, so ranks are counted within
    // the chosen group and the player moves from 2 to 1. A range longer than the list gives what
    // there is.
    NativeLoadScores(
        R"({"id": "high", "range-from": 1, "range-length": 10, "time-scope": 2, "player-scope": 1,
                         "object-id": "F"})");
    info = Only("LoadScoresFinished")["leaderboard-info"];
    EXPECT_EQ(info["entry-count"], 2) << "friends and the player";
    EXPECT_EQ(info["local-score"]["rank"], 1);
}

TEST_F(GameServicesBridge, PicturesAreSavedInTheDocumentsFolderUnderASafeName)
{
    const std::string picture = (m_Folder / "kill.png").string();
    std::ofstream(picture, std::ios::binary) << "\x89PNG fake";
    Write(R"({"signedIn": true, "descriptions": [{"id": "../../escape/kill", "image": ")" + picture +
          R"("}]})");
    NativeLoadAchievementImage(R"({"id": "../../escape/kill", "object-id": "d1"})");
    const Json answer = Only("RequestForAchievementImageFinished");
    ASSERT_TRUE(answer.contains("image-path")) << answer.dump();
    const std::filesystem::path saved = answer["image-path"].get<std::string>();
    // The parent must be the documents folder itself, so the "../" parts of the id neither lead
    // out of it nor create folders below it.
    EXPECT_EQ(saved.parent_path(), m_Folder / "documents");
    // The first and the last dot are the same one, so no ".." from the id is left in the file
    // name.
    EXPECT_EQ(saved.filename().string().find('.'), saved.filename().string().rfind('.')) << saved;
    EXPECT_TRUE(std::filesystem::exists(saved));

    NativeLoadAchievementImage(R"({"id": "missing", "object-id": "d2"})");
    EXPECT_EQ(Only("RequestForAchievementImageFinished")["error"], kUIKitDescriptionNotFound);
    NativeLoadPhoto(R"({"player-id": "G:nobody", "object-id": "u1"})", 0);
    EXPECT_EQ(Only("RequestForUserImageFinished")["error"], kUIKitPlayerNotFound);
}

TEST_F(GameServicesBridge, ADamagedStateFileIsKeptAsideAndABadRequestIsAnswered)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    // The last text is well-formed JSON, but 1e999 is beyond the range of a double.
    const Case cases[] = {
        {"truncated", R"({"signedIn": true, "achievements": [{"id": "a")"},
        {"not an object", "[1, 2, 3]"},
        {"a wrong kind", R"({"signedIn": "yes"})"},
        {"a non-finite number", R"({"achievements": [{"id": "a", "percent-complete": 1e999}]})"},
    };
    for (const Case& c : cases)
    {
        // Removes the copy of the round before, so the check below can only find the one this text
        // produced.
        std::filesystem::remove(m_File + ".damaged");
        Write(c.text);
        EXPECT_FALSE(NativeIsAuthenticated()) << c.name;
        EXPECT_TRUE(UIKitGameServicesWasDamaged()) << c.name;
        EXPECT_TRUE(std::filesystem::exists(m_File + ".damaged")) << c.name;
        std::ifstream kept(m_File + ".damaged", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), c.text)
            << "nothing lost: " << c.name;
    }
    // A sound, signed-in state, so that the errors below come from the requests and not from the
    // account.
    Write(R"({"signedIn": true})");
    NativeReportScore("not json", 5);
    NativeLoadScores(nullptr);
    const auto events = Events();
    // Each unreadable request, the null one included, still gets exactly one answer, so a caller
    // waiting for it is not left hanging.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_TRUE(events[0].second.contains("error"));
    EXPECT_TRUE(events[1].second.contains("error"));
}

// Paths the state file names, and the state file itself, may name no file: a
// folder or a device is refused with the rest of the damage, never read.
TEST_F(GameServicesBridge, AFolderOrADeviceNamedAsAFileIsRefused)
{
    // Makes a folder at the state file's own path. Write cannot be used for this, as a stream
    // cannot open a folder for writing.
    std::filesystem::create_directories(m_File);
    UIKitSetGameServicesFile(m_File.c_str());
    EXPECT_FALSE(NativeIsAuthenticated());
    EXPECT_TRUE(UIKitGameServicesWasDamaged());
    // The folder was moved and not copied, which frees the path for the writes below.
    EXPECT_TRUE(std::filesystem::is_directory(m_File + ".damaged")) << "kept aside as it was";

    // A folder gives no bytes at all and /dev/zero never runs out of them, so a plain read to the
    // end would fail on one and never finish on the other.
    for (const std::string& picture : {m_Folder.string(), std::string("/dev/zero")})
    {
        Write(R"({"signedIn": true, "descriptions": [{"id": "a", "image": ")" + picture + R"("}],
                  "localPlayer": {"player-id": "G:me", "photo": ")" +
              picture + R"("}})");
        NativeLoadAchievementImage(R"({"id": "a", "object-id": "d"})");
        EXPECT_EQ(Only("RequestForAchievementImageFinished")["error"], "The picture could not be loaded.")
            << picture;
        NativeLoadPhoto(R"({"player-id": "G:me", "object-id": "p"})", 1);
        EXPECT_EQ(Only("RequestForUserImageFinished")["error"], "The picture could not be loaded.")
            << picture;
    }
}

// A date in the file as far back as a number goes is long past, not in the
// future of a day's scores.
TEST_F(GameServicesBridge, AScoreFromTheFarPastIsNotAmongTodays)
{
    const std::string now = std::to_string(time(nullptr));
    // The first date is the lowest value of a signed 64-bit integer. Subtracting it from the
    // present time overflows, so an age worked out that way could come out negative and pass for
    // recent.
    Write(R"({"signedIn": true, "leaderboards": {"high": {"scores": [
             {"player-id": "G:a", "value": 50, "date": -9223372036854775808},
             {"player-id": "G:b", "value": 30, "date": )" +
          now + "}]}}}");
    // The request names neither a range nor a player scope, so the bridge has to fill these in.
    NativeLoadScores(R"({"id": "high", "time-scope": 0, "object-id": "T"})");
    const Json info = Only("LoadScoresFinished")["leaderboard-info"];
    EXPECT_EQ(info["entry-count"], 1);
    ASSERT_EQ(info["scores"].size(), 1u);
    EXPECT_EQ(info["scores"][0]["value"], 30);
}

TEST_F(GameServicesBridge, HeldAnswersGoOutInOrderWhenReleasedAndScriptedErrorsFail)
{
    // "errors" gives a native call, by its name, the error text it is to answer with.
    Write(R"({"signedIn": true, "errors": {"NativeLoadAchievements": "offline"}})");
    UIKitGameServicesHoldEvents(true);
    NativeLoadAchievements();
    NativeLoadAchievementDescriptions();
    // Events returns although two answers are held back, so held answers do not keep the bridge
    // from counting as idle.
    EXPECT_TRUE(Events().empty());
    UIKitGameServicesHoldEvents(false);
    const auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].first, "LoadAchievementsFinished");
    EXPECT_EQ(events[0].second["error"], "offline");
    EXPECT_EQ(events[1].first, "LoadAchievementDescriptionsFinished");
    // The scripted error touches only the call it names.
    EXPECT_FALSE(events[1].second.contains("error"));
    // Calls are recorded in order, the failing one included, and those of earlier tests are not in
    // the list.
    EXPECT_EQ(UIKitGameServicesCalls(),
              (std::vector<std::string>{"NativeLoadAchievements", "NativeLoadAchievementDescriptions"}));
}

} // namespace
