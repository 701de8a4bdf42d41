#pragma once
// LeaderboardManager: the game's only front to the platform leaderboards.
// At a stage's end it reports the player's total to the main leaderboard and
// the stage's score to that stage's own; a stage window polls the player's
// rank and the entry count of a stage's leaderboard; the stage map opens the
// platform's view of the main leaderboard. Signed out, reports do nothing
// and a rank look-up answers kNotSignedIn; nothing is queued for later.
//
// Rank look-ups are cached per stage for five minutes. When a load shows
// that the player has no entry yet, the saved stage score is reported at
// once so that a later look-up finds a rank.
#include <cstdint>

#include "game/plugins/game_services/GameServices.h"
#include "platform/pravik/DateTime.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

// The player's standing on one stage's leaderboard; never removed.
class StageRankEntry final : public pravik::Object
{
    PRAVIK_OBJECT(StageRankEntry, pravik::Object)
public:
    void Ctor() { Ctor(System::String::Empty()); }
    void Ctor(System::String* key);

    // The stage score reported: look again on the next request.
    void OnReported(bool success, System::String* error);

    System::String* stageKey;
    int64_t leaderboardScore;
    int32_t reportedScore;
    int32_t rank; // -1 not loaded, 0 the player has no entry
    int32_t total;
    System::DateTime updated;
};

class LeaderboardManager final : public pravik::Object
{
    PRAVIK_OBJECT(LeaderboardManager, pravik::Object)
public:
    static constexpr int32_t kNotSignedIn = -100;
    static constexpr int32_t kNotCleared = -99;
    static constexpr int32_t kNoEntry = 0;
    static constexpr int32_t kLoading = -1;
    static constexpr double kCacheMinutes = 5.0;
    static constexpr const char* kMainLeaderboard = "tavro.total";
    // The stage key follows the first underscore (stage keys hold none).
    static constexpr const char* kStageLeaderboardFormat = "stage_{0}";
    static constexpr const char* kAlertTitle = "$leaderboard.error_title";
    static constexpr const char* kAlertButton = "$leaderboard.error_button";

    static void ReportTotalScore(int32_t score);
    static void ReportStageScore(System::String* stageKey, int32_t score, ReportScoreCompletion* callback);
    // A rank > 0, or kNotSignedIn, kNotCleared, kNoEntry, kLoading.
    static int32_t GetStageRank(System::String* stageKey);
    // 0 until a load has answered.
    static int32_t GetStageTotal(System::String* stageKey);
    static void ShowMainLeaderboard();
    // A stage load has answered; the key is the stage the load was for, so
    // the pending mark goes whatever the answer holds.
    static void OnStageScoresLoaded(System::String* stageKey, Leaderboard::Scores* scores, Score* local,
                                    System::String* error);
    static void OnTotalScoreReported(bool success, System::String* error);

    static System::String* StageLeaderboardID(System::String* stageKey);
    // The stage key of a stage leaderboard's identifier: its second
    // underscore-separated part.
    static System::String* StageKeyOf(System::String* leaderboardID);

    // Local time; a test may step it.
    static System::DateTime Now();
    static int64_t (*s_ClockOverride)(); // ticks, or null for the device's clock
    // Forgets every cached rank and pending load (a fresh run).
    static void ResetForNewRun();

    static System::Collections::Generic::Dictionary<System::String*, StageRankEntry*>* rankCache;
    static System::Collections::Generic::Dictionary<System::String*, Leaderboard*>* pendingLoads;
    static ReportScoreCompletion* totalReportHandler;
};

} // namespace game
