/*
 * Answers the game's platform calls from static script values and records what was asked. Sign-in,
 * achievement progress and achievement loads are answered inside the call, while leaderboard loads
 * and score reports wait in lists on the ScriptedServices that made the board or score. Deliver
 * empties those lists in one pass, and Answer takes a single load from the front. Install has to
 * run first, because it puts the component and the leaderboard metadata where the game looks for
 * them. Uninstall undoes that but leaves most script values for ResetScript to clear.
 */
#include "tests/game/player/ScriptedServices.h"

#include "game/plugins/platform/PlatformBinding.h"
#include "managed/engine/core/GameObject.h"

namespace GameTests
{

using System::String;

// Static, so that a test can set the script without an instance and ScriptedPlayer, which has no
// pointer to the services, can read the sign-in state. The initial values are the ones ResetScript
// goes back to.
bool ScriptedServices::s_SignedIn = true;
bool ScriptedServices::s_SignInSucceeds = true;
int ScriptedServices::s_SignIns = 0;
std::string ScriptedServices::s_Error;
int32_t ScriptedServices::s_Rank = 0;
int64_t ScriptedServices::s_Value = 0;
int32_t ScriptedServices::s_Entries = 0;
bool ScriptedServices::s_NoLocalRecord = false;
std::vector<ScriptedServices::Report> ScriptedServices::s_Reports;
std::vector<std::string> ScriptedServices::s_Progress;
std::vector<std::string> ScriptedServices::s_Shown;
int ScriptedServices::s_Loads = 0;
pravik::Array<game::Achievement*>* ScriptedServices::s_Platform = nullptr;

bool ScriptedPlayer::get_IsAuthenticated()
{
    return ScriptedServices::s_SignedIn;
}

// The outcome is stored before the callback runs, so a callback that asks get_IsAuthenticated sees
// the new state. A failed attempt also signs out a player who was signed in.
void ScriptedPlayer::Authenticate(game::AuthenticationCompletion* callback)
{
    ++ScriptedServices::s_SignIns;
    ScriptedServices::s_SignedIn = ScriptedServices::s_SignInSucceeds;
    if (callback != nullptr)
        callback->Invoke(ScriptedServices::s_SignInSucceeds, nullptr);
}

// The board and its callback go in at the same index of two lists. A null callback is added too,
// since leaving it out would pair later callbacks with the wrong board; Deliver and Answer check
// for null.
void ScriptedBoard::LoadPlayerCenteredScores(game::LoadScoresCompletion* callback)
{
    ++ScriptedServices::s_Loads;
    services->heldRequests->Add(this);
    services->heldLoads->Add(callback);
}

// The report is recorded at once, with or without a callback. A callback is held together with its
// success, which s_Error settles here and not at delivery. Nulls are kept out because Deliver
// invokes these callbacks without a check.
void ScriptedScore::ReportScore(game::ReportScoreCompletion* callback)
{
    ScriptedServices::s_Reports.push_back({String::ToUtf8(get_LeaderboardGlobalID()), value});
    if (callback != nullptr)
    {
        services->heldReports->Add(callback);
        services->heldSuccess->Add(ScriptedServices::s_Error.empty());
    }
}

// Recorded as the identifier, a space and the percentage cut to a whole number, so 33.9 is listed
// as 33. The answer is success whatever s_Error holds.
void ScriptedAchievement::ReportProgress(game::ReportProgressCompletion* callback)
{
    ScriptedServices::s_Progress.push_back(String::ToUtf8(get_GlobalIdentifier()) + " " +
                                           std::to_string(int(get_PercentageCompleted())));
    if (callback != nullptr)
        callback->Invoke(true, nullptr);
}

void ScriptedServices::Ctor()
{
    game::GameServices::Ctor();
    player = pravik::New<ScriptedPlayer>();
    heldReports = pravik::New<System::Collections::Generic::List<game::ReportScoreCompletion*>>();
    heldSuccess = pravik::New<System::Collections::Generic::List<bool>>();
    heldRequests = pravik::New<System::Collections::Generic::List<game::Leaderboard*>>();
    heldLoads = pravik::New<System::Collections::Generic::List<game::LoadScoresCompletion*>>();
}

// Resets the static script only. Callbacks held by an instance stay held, and an installed
// instance stays installed.
void ScriptedServices::ResetScript()
{
    s_SignedIn = true;
    s_SignInSucceeds = true;
    s_SignIns = 0;
    s_Error.clear();
    s_Rank = 0;
    s_Value = 0;
    s_Entries = 0;
    s_NoLocalRecord = false;
    s_Reports.clear();
    s_Progress.clear();
    s_Shown.clear();
    s_Loads = 0;
    s_Platform = nullptr;
}

// The back pointer lets the board's load reach the held lists. The second identifier is ignored,
// and both identifier fields take the global one.
game::Leaderboard* ScriptedServices::CreateLeaderboard(String* globalID, String*)
{
    auto* board = pravik::New<ScriptedBoard>();
    board->services = this;
    board->identifier = globalID;
    board->GlobalIdentifier = globalID;
    return board;
}

game::Achievement* ScriptedServices::CreateAchievement(String* globalID, String*)
{
    return pravik::New<ScriptedAchievement>(globalID, 0.0, System::DateTime::get_Now());
}

// Both identifiers are set because they are read in different places: ReportScore records the
// global one, and get_LeaderboardID returns the other.
game::Score* ScriptedServices::CreateScore(String* globalID, String*)
{
    auto* score = pravik::New<ScriptedScore>();
    score->services = this;
    score->LeaderboardGlobalID = globalID;
    score->leaderboardID = globalID;
    return score;
}

// Until a test sets s_Platform, the callback receives a null array and no error.
void ScriptedServices::LoadAchievements(game::LoadAchievementsCompletion* callback)
{
    if (callback != nullptr)
        callback->Invoke(s_Platform, nullptr);
}

// Noted as the identifier, a space and the scope. The close callback is dropped, so nothing tells
// the caller that the view was closed.
void ScriptedServices::ShowLeaderboardUIWithID(String* id, int32_t scope, game::ViewClosedCompletion*)
{
    s_Shown.push_back(String::ToUtf8(id) + " " + std::to_string(scope));
}

namespace
{
// Clears the cached features and both life-cycle flags along with the instance, so that nothing of
// an earlier host is carried into the next use of the binding.
void ForgetBinding()
{
    game::PlatformBinding::Instance = nullptr;
    game::PlatformBinding::s_Destroyed = false;
    game::PlatformBinding::s_Quitting = false;
    game::PlatformBinding::s_CloudServices = nullptr;
    game::PlatformBinding::s_GameServices = nullptr;
    game::PlatformBinding::s_UI = nullptr;
    game::PlatformBinding::s_Utility = nullptr;
}

game::LeaderboardMetadata* SameID(const char* id)
{
    auto* metadata = pravik::New<game::LeaderboardMetadata>();
    metadata->GlobalID = String::New(id);
    auto* value = pravik::New<game::PlatformValue>(0, String::New(id));
    metadata->PlatformIDs = pravik::Array<game::PlatformValue*>::New({value});
    return metadata;
}
} // namespace

// The binding is cleared before get_Current is asked, so the component does not land on a host
// that an earlier test left behind. Metadata is set for just the two leaderboards named below; a
// test that uses another one needs an entry here. The achievement metadata is an empty array, not
// null.
ScriptedServices* ScriptedServices::Install()
{
    ForgetBinding();
    game::PlatformBinding* host = game::PlatformBinding::get_Current();
    auto* scripted = host->get_gameObject()->AddComponent<ScriptedServices>();
    game::PlatformBinding::s_GameServices = scripted;
    game::GameServices::SetLeaderboardMetadataCollection(
        pravik::Array<game::LeaderboardMetadata*>::New({SameID("tavro.total"), SameID("stage_s1")}));
    game::GameServices::SetAchievementMetadataCollection(pravik::Array<game::AchievementMetadata*>::New(0));
    return scripted;
}

void ScriptedServices::Uninstall()
{
    ForgetBinding();
    game::GameServices::SetLeaderboardMetadataCollection(nullptr);
    game::GameServices::SetAchievementMetadataCollection(nullptr);
    s_Platform = nullptr;
}

// The four lists are taken and replaced before the first callback runs. A callback that loads or
// reports again therefore adds to the new lists and waits for the next call, and does not lengthen
// the loops below. Loads are answered before reports, each in the order they were made.
void ScriptedServices::Deliver()
{
    auto* requests = heldRequests;
    auto* loads = heldLoads;
    auto* reports = heldReports;
    auto* success = heldSuccess;
    heldReports = pravik::New<System::Collections::Generic::List<game::ReportScoreCompletion*>>();
    heldSuccess = pravik::New<System::Collections::Generic::List<bool>>();
    heldRequests = pravik::New<System::Collections::Generic::List<game::Leaderboard*>>();
    heldLoads = pravik::New<System::Collections::Generic::List<game::LoadScoresCompletion*>>();
    for (int32_t i = 0; i < requests->get_Count(); ++i)
    {
        game::Leaderboard* request = requests->get_Item(i);
        // Set before the callback, which may read the count from its board.
        request->set_EntryCount(s_Entries);
        // A new score for each load, so callbacks do not share one object. Left null, it stands
        // for a player without a record.
        ScriptedScore* local = nullptr;
        if (!s_NoLocalRecord)
        {
            local = pravik::New<ScriptedScore>();
            local->services = this;
            local->leaderboardID = request->get_Identifier();
            local->value = s_Value;
            local->rank = s_Rank;
        }
        // Error and local score are independent: with s_Error set and s_NoLocalRecord false, the
        // callback gets both.
        if (game::LoadScoresCompletion* callback = loads->get_Item(i))
            callback->Invoke(nullptr, local, s_Error.empty() ? nullptr : String::New(s_Error));
    }
    // Success was fixed when the report was made, but the text is read now. If s_Error was cleared
    // in between, the report still fails, with an empty text.
    for (int32_t i = 0; i < reports->get_Count(); ++i)
        reports->get_Item(i)->Invoke(success->get_Item(i),
                                     success->get_Item(i) ? nullptr : String::New(s_Error));
}

// Needs at least one held load. Both front entries are removed before the callback runs, so a load
// started by the callback joins the end of the lists. With two loads held, the first call answers
// the older one and the next call the other. The score value is fixed; s_Value, s_Error and
// s_NoLocalRecord play no part.
void ScriptedServices::Answer(int32_t rank, int32_t entries)
{
    game::LoadScoresCompletion* callback = heldLoads->get_Item(0);
    game::Leaderboard* request = heldRequests->get_Item(0);
    heldLoads->RemoveAt(0);
    heldRequests->RemoveAt(0);
    request->set_EntryCount(entries);
    auto* local = pravik::New<ScriptedScore>();
    local->services = this;
    local->rank = rank;
    local->value = 1000000;
    if (callback != nullptr)
        callback->Invoke(nullptr, local, nullptr);
}

namespace
{
// These tables list the fields that refer to managed objects. Numbers, flags and dates, such as
// entryCount or completed, are left out.
pravik::FieldInfo kScriptedServicesFields[] = {
    PRAVIK_FIELD(ScriptedServices, player, pravik::kFieldPublic),
    PRAVIK_FIELD(ScriptedServices, heldReports, pravik::kFieldPublic),
    PRAVIK_FIELD(ScriptedServices, heldSuccess, pravik::kFieldPublic),
    PRAVIK_FIELD(ScriptedServices, heldRequests, pravik::kFieldPublic),
    PRAVIK_FIELD(ScriptedServices, heldLoads, pravik::kFieldPublic),
};
// ScriptedServices is the one class here with a constructor entry, and the one created through
// AddComponent; the others are made with pravik::New.
pravik::MethodInfo kScriptedServicesMethods[] = {PRAVIK_CTOR(ScriptedServices, game::kPublicMethod)};
pravik::FieldInfo kScriptedPlayerFields[] = {PRAVIK_FIELD(ScriptedPlayer, friends, pravik::kFieldPublic)};
pravik::FieldInfo kScriptedBoardFields[] = {
    PRAVIK_FIELD(ScriptedBoard, services, pravik::kFieldPublic),
    PRAVIK_FIELD(ScriptedBoard, identifier, pravik::kFieldPublic),
    PRAVIK_FIELD(ScriptedBoard, scores, pravik::kFieldPublic),
    PRAVIK_FIELD(ScriptedBoard, local, pravik::kFieldPublic),
};
pravik::FieldInfo kScriptedScoreFields[] = {
    PRAVIK_FIELD(ScriptedScore, services, pravik::kFieldPublic),
    PRAVIK_FIELD(ScriptedScore, leaderboardID, pravik::kFieldPublic),
};
pravik::FieldInfo kScriptedAchievementFields[] = {
    PRAVIK_FIELD(ScriptedAchievement, identifier, pravik::kFieldPublic),
};
} // namespace

PRAVIK_DEFINE_CLASS(ScriptedServices, {.image = game::kGameImage,
                                       .nameSpace = "GameTests",
                                       .name = "ScriptedServices",
                                       .fields = kScriptedServicesFields,
                                       .methods = kScriptedServicesMethods});
PRAVIK_DEFINE_CLASS(ScriptedPlayer, {.image = game::kGameImage,
                                     .nameSpace = "GameTests",
                                     .name = "ScriptedPlayer",
                                     .fields = kScriptedPlayerFields});
PRAVIK_DEFINE_CLASS(ScriptedBoard, {.image = game::kGameImage,
                                    .nameSpace = "GameTests",
                                    .name = "ScriptedBoard",
                                    .fields = kScriptedBoardFields});
PRAVIK_DEFINE_CLASS(ScriptedScore, {.image = game::kGameImage,
                                    .nameSpace = "GameTests",
                                    .name = "ScriptedScore",
                                    .fields = kScriptedScoreFields});
PRAVIK_DEFINE_CLASS(ScriptedAchievement, {.image = game::kGameImage,
                                          .nameSpace = "GameTests",
                                          .name = "ScriptedAchievement",
                                          .fields = kScriptedAchievementFields});

} // namespace GameTests
