/*
 * Reports scores to the platform leaderboards and answers rank look-ups from a per-stage cache
 * filled by asynchronous loads. GetStageRank serves a fresh cached rank or starts one load per
 * stage and answers kLoading; OnStageScoresLoaded later stores the result for the next poll. If
 * the load shows rank 0, the saved score is reported, and StageRankEntry::OnReported resets the
 * rank to -1 so that the next poll loads again. The static tables rankCache and pendingLoads carry
 * this state between calls and are created on first use.
 */
#include "game/player/LeaderboardManager.h"

#include "game/player/UserDataManager.h"
#include "game/plugins/Live.h"
#include "game/plugins/dialogs/DialogServices.h"
#include "game/plugins/platform/PlatformBinding.h"
#include "game/text/TextLocalizer.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Throw.h"

namespace game
{

using System::String;

System::Collections::Generic::Dictionary<String*, StageRankEntry*>* LeaderboardManager::rankCache = nullptr;
System::Collections::Generic::Dictionary<String*, Leaderboard*>* LeaderboardManager::pendingLoads = nullptr;
ReportScoreCompletion* LeaderboardManager::totalReportHandler = nullptr;
int64_t (*LeaderboardManager::s_ClockOverride)() = nullptr;

namespace
{
void TotalReported(bool success, String* error)
{
    LeaderboardManager::OnTotalScoreReported(success, error);
}

// Has to run before either table is touched, since both are null at first and again after
// ResetForNewRun.
void LeaderboardManagerEnsureTables()
{
    if (LeaderboardManager::rankCache == nullptr)
        LeaderboardManager::rankCache =
            pravik::New<System::Collections::Generic::Dictionary<String*, StageRankEntry*>>();
    if (LeaderboardManager::pendingLoads == nullptr)
        LeaderboardManager::pendingLoads =
            pravik::New<System::Collections::Generic::Dictionary<String*, Leaderboard*>>();
}

// Services that are not Live come back as null, so callers need a single null test.
GameServices* LeaderboardServices()
{
    GameServices* services = PlatformBinding::get_GameServices();
    return Live(services) ? services : nullptr;
}

// True implies that LeaderboardServices() is not null, which is why the methods that test this
// first use the services without another check.
bool SignedIn()
{
    GameServices* services = LeaderboardServices();
    LocalUser* player = services != nullptr ? services->get_LocalUser() : nullptr;
    return player != nullptr && player->get_IsAuthenticated();
}

// Null when there is no user progress at all; callers treat that like a stage without a record.
StageProgress* SavedProgress(String* stageKey)
{
    UserProgress* progress = UserDataManager::get_Progress();
    return progress != nullptr ? progress->GetStageProgress(stageKey) : nullptr;
}

// The saved record's clear count and score: the gems and the best
// experience.
int32_t ClearCount(StageProgress* saved)
{
    return saved->gem;
}
int32_t StageScore(StageProgress* saved)
{
    return saved->maxEXP;
}
} // namespace

void StageRankEntry::Ctor(String* key)
{
    stageKey = key;
    // Starts at -1 rather than 0, because GetStageRank would answer 0 as kNoEntry without loading.
    rank = -1;
    updated = LeaderboardManager::Now();
}

// Success and failure are handled alike. After a failed report the next look-up loads again, and
// if the rank is still 0 the cleared reportedScore lets the score be sent once more.
void StageRankEntry::OnReported(bool, String*)
{
    reportedScore = 0;
    rank = -1;
}

System::DateTime LeaderboardManager::Now()
{
    // The override's ticks are taken as local time, the same kind get_Now returns, so cache ages
    // compare like with like.
    if (s_ClockOverride != nullptr)
        return System::DateTime::FromTicks(s_ClockOverride(), System::DateTimeKind::Local);
    return System::DateTime::get_Now();
}

// A load still under way may answer after this; OnStageScoresLoaded then builds new tables and
// finds no pending request. The clock override is kept.
void LeaderboardManager::ResetForNewRun()
{
    rankCache = nullptr;
    pendingLoads = nullptr;
    totalReportHandler = nullptr;
}

String* LeaderboardManager::StageLeaderboardID(String* stageKey)
{
    return String::Format(kStageLeaderboardFormat, stageKey);
}

// Takes the text between the first two underscores, or up to the end if there is only one:
// "stage_a3_x" has them at 5 and 8, so two characters from 6 give "a3". An identifier without an
// underscore raises the index error.
String* LeaderboardManager::StageKeyOf(String* leaderboardID)
{
    const std::string id = String::ToUtf8(leaderboardID);
    const size_t first = id.find('_');
    if (first == std::string::npos)
        pravik::ThrowIndexOutOfRange();
    const size_t second = id.find('_', first + 1);
    return String::New(
        id.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1));
}

void LeaderboardManager::ReportTotalScore(int32_t score)
{
    if (!SignedIn())
        return;
    // One delegate is kept and reused for each total report; it is made again after
    // ResetForNewRun.
    if (totalReportHandler == nullptr)
        totalReportHandler = pravik::NewDelegate<ReportScoreCompletion, &TotalReported>();
    LeaderboardServices()->ReportScoreWithGlobalID(String::New(kMainLeaderboard), score, totalReportHandler);
}

// When signed out the callback is not called, so a caller must not wait for it.
void LeaderboardManager::ReportStageScore(String* stageKey, int32_t score, ReportScoreCompletion* callback)
{
    if (!SignedIn())
        return;
    LeaderboardServices()->ReportScoreWithGlobalID(StageLeaderboardID(stageKey), score, callback);
}

int32_t LeaderboardManager::GetStageRank(String* stageKey)
{
    if (!SignedIn())
        return kNotSignedIn;
    StageProgress* saved = SavedProgress(stageKey);
    if (saved == nullptr || ClearCount(saved) == 0)
        return kNotCleared;
    LeaderboardManagerEnsureTables();
    StageRankEntry* entry = nullptr;
    if (rankCache->TryGetValue(stageKey, &entry))
    {
        // A stored 0 is answered whatever its age and starts no load; it has to be set back to -1
        // before the stage is looked up again.
        if (entry->rank == 0)
            return kNoEntry;
        const double minutes = (Now() - entry->updated).get_TotalMinutes();
        // The cached rank must also cover the saved best: with 1000 cached and 1200 saved, the
        // stage reloads even after one minute. With 1200 cached it is served until the age reaches
        // five minutes.
        if (entry->rank > 0 && entry->leaderboardScore >= StageScore(saved) && minutes < kCacheMinutes)
            return entry->rank;
    }
    // Polling during a load must not start another. An expired rank is not shown meanwhile; the
    // answer is kLoading.
    if (pendingLoads->ContainsKey(stageKey))
        return kLoading;
    Leaderboard* request = LeaderboardServices()->CreateLeaderboardWithGlobalID(StageLeaderboardID(stageKey));
    if (request == nullptr)
        return kNoEntry; // no such leaderboard is configured: there is no rank to show
    request->set_TimeScope(Leaderboard::kTimeScopeAllTime);
    request->set_UserScope(Leaderboard::kUserScopeGlobal);
    // Marked before the load starts, so that a load answering at once
    // clears its own mark.
    pendingLoads->set_Item(stageKey, request);
    // The key is captured because the load's answer does not name its stage.
    request->LoadPlayerCenteredScores(pravik::NewDelegate<LoadScoresCompletion>(
        [stageKey](Leaderboard::Scores* scores, Score* local, String* error)
        { LeaderboardManager::OnStageScoresLoaded(stageKey, scores, local, error); }));
    return kLoading;
}

void LeaderboardManager::OnStageScoresLoaded(String* stageKey, Leaderboard::Scores*, Score* local,
                                             String* error)
{
    LeaderboardManagerEnsureTables();
    int32_t total = 0;
    Leaderboard* request = nullptr;
    if (pendingLoads->TryGetValue(stageKey, &request))
    {
        // The entry count is read from the request kept in pendingLoads, as it is not among the
        // callback's arguments. Without a pending request the total stays 0.
        total = request->get_EntryCount();
        pendingLoads->Remove(stageKey);
    }
    // A failed load or a missing local score leaves the cache as it was, so the next look-up may
    // load again. Having no entry is recognised by a local rank of 0, not by a null score.
    if (!String::IsNullOrEmpty(error) || local == nullptr)
        return;
    StageRankEntry* entry = nullptr;
    if (!rankCache->TryGetValue(stageKey, &entry))
    {
        entry = pravik::New<StageRankEntry>(stageKey);
        rankCache->set_Item(stageKey, entry);
    }
    // A lower score than the one held changes nothing, while an equal one renews the rank, time
    // and total: with 1000 held, 1000 is taken and 900 is not.
    if (local->get_Value() >= entry->leaderboardScore)
    {
        entry->leaderboardScore = local->get_Value();
        entry->rank = local->get_Rank();
        entry->updated = Now();
        entry->total = total;
    }
    if (entry->rank != 0)
        return;
    StageProgress* saved = SavedProgress(stageKey);
    if (saved == nullptr || ClearCount(saved) < 1 || StageScore(saved) < 1)
        return;
    // This score has already been sent, so it is not sent twice; -1 makes the next look-up load.
    if (entry->reportedScore >= StageScore(saved))
    {
        entry->rank = -1;
        return;
    }
    // Set before the report goes out, because OnReported may answer at once and clear it; setting
    // it afterwards would leave a finished report marked as sent.
    entry->reportedScore = StageScore(saved);
    ReportStageScore(stageKey, StageScore(saved),
                     pravik::NewDelegate<ReportScoreCompletion, &StageRankEntry::OnReported>(entry));
}

// Only a failure is shown. The error text appears as received, while the title and button are
// localised; without a dialog service the failure passes silently.
void LeaderboardManager::OnTotalScoreReported(bool success, String* error)
{
    if (success)
        return;
    if (DialogServices* ui = PlatformBinding::get_UI())
        ui->ShowAlertDialogWithMultipleButtons(
            TextLocalizer::Get(String::New(kAlertTitle)), error,
            pravik::Array<String*>::New({TextLocalizer::Get(String::New(kAlertButton))}), nullptr);
}

// Reads the cache only: it starts no load and ignores the entry's age, so GetStageRank has to be
// polled to fill it.
int32_t LeaderboardManager::GetStageTotal(String* stageKey)
{
    LeaderboardManagerEnsureTables();
    StageRankEntry* entry = nullptr;
    return rankCache->TryGetValue(stageKey, &entry) ? entry->total : 0;
}

// Needs the services but, unlike the reports, does not ask for a signed-in player.
void LeaderboardManager::ShowMainLeaderboard()
{
    if (GameServices* services = LeaderboardServices())
        services->ShowLeaderboardUIWithGlobalID(String::New(kMainLeaderboard), Leaderboard::kTimeScopeAllTime,
                                                nullptr);
}

namespace
{
pravik::FieldInfo kLeaderboardManagerEntryFields[] = {
    PRAVIK_FIELD(StageRankEntry, stageKey, pravik::kFieldPublic),
    PRAVIK_FIELD(StageRankEntry, leaderboardScore, pravik::kFieldPublic),
    PRAVIK_FIELD(StageRankEntry, reportedScore, pravik::kFieldPublic),
    PRAVIK_FIELD(StageRankEntry, rank, pravik::kFieldPublic),
    PRAVIK_FIELD(StageRankEntry, total, pravik::kFieldPublic),
    PRAVIK_FIELD(StageRankEntry, updated, pravik::kFieldPublic),
};
pravik::MethodInfo kLeaderboardManagerEntryMethods[] = {
    PRAVIK_CTOR(StageRankEntry, kPublicMethod),
    PRAVIK_METHOD(StageRankEntry, OnReported, kPublicMethod),
};
// The tables are registered as private although the C++ class declares them public;
// s_ClockOverride is not registered.
pravik::FieldInfo kLeaderboardManagerFields[] = {
    PRAVIK_STATIC_FIELD(LeaderboardManager, rankCache, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(LeaderboardManager, pendingLoads, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(LeaderboardManager, totalReportHandler, pravik::kFieldPrivate),
};
pravik::MethodInfo kLeaderboardManagerMethods[] = {
    PRAVIK_METHOD(LeaderboardManager, ReportTotalScore, kStaticMethod),
    PRAVIK_METHOD(LeaderboardManager, ReportStageScore, kStaticMethod),
    PRAVIK_METHOD(LeaderboardManager, GetStageRank, kStaticMethod),
    PRAVIK_METHOD(LeaderboardManager, GetStageTotal, kStaticMethod),
    PRAVIK_METHOD(LeaderboardManager, ShowMainLeaderboard, kStaticMethod),
    PRAVIK_METHOD(LeaderboardManager, OnStageScoresLoaded, kStaticMethod),
    PRAVIK_METHOD(LeaderboardManager, OnTotalScoreReported, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(StageRankEntry, {.image = kGameImage,
                                     .name = "StageRankEntry",
                                     .fields = kLeaderboardManagerEntryFields,
                                     .methods = kLeaderboardManagerEntryMethods});
// Abstract and sealed together mark a static class in managed metadata: it can be neither
// instantiated nor derived from.
PRAVIK_DEFINE_CLASS(LeaderboardManager,
                    {.image = kGameImage,
                     .name = "LeaderboardManager",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .fields = kLeaderboardManagerFields,
                     .methods = kLeaderboardManagerMethods});

} // namespace game
