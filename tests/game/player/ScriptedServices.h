/*
 * Declares a game services component together with the player, board, score and achievement
 * objects it hands out. Boards and scores keep a pointer back to the component, through which
 * their calls queue callbacks; the player and the achievements answer directly. The script values
 * and the records are static and shared, while the held callbacks belong to one instance. A test
 * installs the component, sets the script, runs game code and then releases what is held.
 */
#pragma once
// Game services whose answers the test scripts, on the platform binding's
// host as the game finds them: the sign-in, the platform's achievements and
// what was reported at once; leaderboard loads and score reports held until
// the test releases them, as the device's arrive on a later pass of the main
// loop.
#include <string>
#include <vector>

#include "game/plugins/game_services/GameServices.h"
#include "platform/pravik/collections/List.h"

namespace GameTests
{

// Declared early because boards and scores point back to the services that own the lists.
class ScriptedServices;

// The sign-in state lives in ScriptedServices::s_SignedIn and not in the object, so
// set_IsAuthenticated does nothing. The identifier and the names are null and cannot be set.
class ScriptedPlayer final : public game::LocalUser
{
    PRAVIK_OBJECT(ScriptedPlayer, game::LocalUser)
public:
    void Ctor() { game::LocalUser::Ctor(); }
    System::String* get_Identifier() override { return nullptr; }
    void set_Identifier(System::String*) override {}
    System::String* get_Alias() override { return nullptr; }
    void set_Alias(System::String*) override {}
    System::String* get_DisplayName() override { return nullptr; }
    void set_DisplayName(System::String*) override {}
    bool get_IsAuthenticated() override;
    void set_IsAuthenticated(bool) override {}
    Users* get_Friends() override { return friends; }
    void set_Friends(Users* value) override { friends = value; }
    void Authenticate(game::AuthenticationCompletion* callback) override;

    // Null until set_Friends is called; no script value fills it.
    Users* friends = nullptr;
};

class ScriptedBoard final : public game::Leaderboard
{
    PRAVIK_OBJECT(ScriptedBoard, game::Leaderboard)
public:
    void Ctor() { game::Leaderboard::Ctor(); }
    System::String* get_Identifier() override { return identifier; }
    void set_Identifier(System::String* value) override { identifier = value; }
    System::String* get_Title() override { return nullptr; }
    void set_Title(System::String*) override {}
    int32_t get_UserScope() override { return userScope; }
    void set_UserScope(int32_t value) override { userScope = value; }
    int32_t get_TimeScope() override { return timeScope; }
    void set_TimeScope(int32_t value) override { timeScope = value; }
    Scores* get_Scores() override { return scores; }
    void set_Scores(Scores* value) override { scores = value; }
    // Returns what set_LocalUserScore stored. Deliver and Answer pass the player's score to the
    // callback and do not put it here.
    game::Score* get_LocalUserScore() override { return local; }
    void set_LocalUserScore(game::Score* value) override { local = value; }
    int32_t get_EntryCount() override { return entryCount; }
    void set_EntryCount(int32_t value) override { entryCount = value; }
    void LoadPlayerCenteredScores(game::LoadScoresCompletion* callback) override;

    // Has to be set before a load, which uses it unchecked; CreateLeaderboard does so.
    ScriptedServices* services = nullptr;
    System::String* identifier = nullptr;
    int32_t userScope = 0;
    int32_t timeScope = 0;
    Scores* scores = nullptr;
    game::Score* local = nullptr;
    // 0 until it is set; Deliver and Answer write it just before they invoke the callback.
    int32_t entryCount = 0;
};

// Serves in two ways: CreateScore makes one for the game to fill and report, and Deliver and
// Answer make one as the player's record on a board.
class ScriptedScore final : public game::Score
{
    PRAVIK_OBJECT(ScriptedScore, game::Score)
public:
    void Ctor() { game::Score::Ctor(); }
    System::String* get_LeaderboardID() override { return leaderboardID; }
    void set_LeaderboardID(System::String* value) override { leaderboardID = value; }
    game::User* get_User() override { return nullptr; }
    void set_User(game::User*) override {}
    int64_t get_Value() override { return value; }
    void set_Value(int64_t v) override { value = v; }
    System::DateTime get_Date() override { return date; }
    void set_Date(System::DateTime v) override { date = v; }
    int32_t get_Rank() override { return rank; }
    void set_Rank(int32_t v) override { rank = v; }
    void ReportScore(game::ReportScoreCompletion* callback) override;

    ScriptedServices* services = nullptr;
    // Kept apart from LeaderboardGlobalID, which is the one ReportScore records. Answer does not
    // set it, so it is null on the score that method passes.
    System::String* leaderboardID = nullptr;
    int64_t value = 0;
    System::DateTime date;
    int32_t rank = 0;
};

class ScriptedAchievement final : public game::Achievement
{
    PRAVIK_OBJECT(ScriptedAchievement, game::Achievement)
public:
    void Ctor() { game::Achievement::Ctor(); }
    // Hands the one identifier to the base twice and derives completion from the percentage: 100.0
    // counts as completed, 99.9 does not.
    void Ctor(System::String* global, double percent, System::DateTime reported)
    {
        game::Achievement::Ctor(global, global, percent, percent >= 100.0, reported);
    }
    System::String* get_Identifier() override { return identifier; }
    void set_Identifier(System::String* value) override { identifier = value; }
    bool get_Completed() override { return completed; }
    void set_Completed(bool value) override { completed = value; }
    System::DateTime get_LastReportedDate() override { return reported; }
    void set_LastReportedDate(System::DateTime value) override { reported = value; }
    void ReportProgress(game::ReportProgressCompletion* callback) override;

    System::String* identifier = nullptr;
    bool completed = false;
    System::DateTime reported;
};

class ScriptedServices final : public game::GameServices
{
    PRAVIK_OBJECT(ScriptedServices, game::GameServices)
public:
    // A copy taken at the time of the report, so a later change to the score object does not alter
    // it.
    struct Report
    {
        std::string id;
        int64_t score;
    };

    void Ctor();
    // Empty, so that the base class's Awake does not run for this component.
    void Awake() override {}
    game::LocalUser* get_LocalUser() override { return player; }
    game::Leaderboard* CreateLeaderboard(System::String* globalID, System::String*) override;
    game::Achievement* CreateAchievement(System::String* globalID, System::String*) override;
    game::Score* CreateScore(System::String* globalID, System::String*) override;
    void LoadAchievements(game::LoadAchievementsCompletion* callback) override;
    void ShowLeaderboardUIWithID(System::String* id, int32_t scope,
                                 game::ViewClosedCompletion* callback) override;

    // Puts a new scripted feature on the binding's host (made when there is
    // none) in place of the platform's; the leaderboards' identifiers map to
    // themselves.
    static ScriptedServices* Install();
    // Takes it off again: the binding forgets its host.
    static void Uninstall();

    // Delivers every held load and report; the loads answer with the local
    // score (rank, value; none when `noLocalRecord`) and `error`.
    void Deliver();
    // Answers the oldest held load with the rank out of the entries.
    void Answer(int32_t rank, int32_t entries);

    // Neither Install nor Uninstall calls this, so a test that needs the defaults has to.
    static void ResetScript();
    static bool s_SignedIn;
    // Takes effect at the next Authenticate; until then s_SignedIn keeps its value.
    static bool s_SignInSucceeds;
    static int s_SignIns;
    // Empty means success. Loads read it when they are delivered, but a report settles its success
    // when it is made, so set it before the report that should fail.
    static std::string s_Error;
    // Rank, value and entry count are read when Deliver runs, so a test can still change them
    // after the load was requested. Answer takes its own.
    static int32_t s_Rank;
    static int64_t s_Value;
    static int32_t s_Entries;
    static bool s_NoLocalRecord;
    static std::vector<Report> s_Reports;
    static std::vector<std::string> s_Progress;
    static std::vector<std::string> s_Shown;
    // Counts requests, not deliveries; releasing a load does not lower it.
    static int s_Loads;
    static pravik::Array<game::Achievement*>* s_Platform;

    ScriptedPlayer* player = nullptr;
    // Entries at the same index of heldReports and heldSuccess belong together. Reports without a
    // callback are not held, so there can be fewer entries here than in s_Reports.
    System::Collections::Generic::List<game::ReportScoreCompletion*>* heldReports = nullptr;
    System::Collections::Generic::List<bool>* heldSuccess = nullptr;
    // Paired by index with heldLoads, where an entry may be null.
    System::Collections::Generic::List<game::Leaderboard*>* heldRequests = nullptr;
    System::Collections::Generic::List<game::LoadScoresCompletion*>* heldLoads = nullptr;
};

} // namespace GameTests
