#pragma once
// The game services' demo: the local player's sign-in, friends and details,
// the leaderboards and achievements named in the bridge's settings (one of
// each selected at a time, stepping round at either end), scores, progress
// and the platform's views, each answer listed as a result.
#include <cstdint>

#include "game/plugins/game_services/GameServicesRecords.h"
#include "game/plugins/platform_demos/FeatureDemo.h"

namespace game
{

class GameServices;

class GameServicesDemo final : public FeatureDemo
{
    PRAVIK_OBJECT(GameServicesDemo, FeatureDemo)
public:
    void Ctor();
    void Start() override;
    void OnEnable() override;
    void DisplayFeatureFunctionalities() override;

    // Selection among the settings' identifiers.
    void SelectNextLeaderboard();
    void SelectPreviousLeaderboard();
    void SelectNextAchievement();
    void SelectPreviousAchievement();

    // The requests' completions.
    void OnSignedIn(bool success, System::String* error);
    void OnSignedOut(bool success, System::String* error);
    void OnFriendsLoaded(pravik::Array<User*>* users, System::String* error);
    void OnUsersLoaded(pravik::Array<User*>* users, System::String* error);
    void OnScoresLoaded(pravik::Array<Score*>* scores, Score* localUserScore, System::String* error);
    void OnDescriptionsLoaded(pravik::Array<AchievementDescription*>* descriptions, System::String* error);
    void OnAchievementsLoaded(pravik::Array<Achievement*>* achievements, System::String* error);
    void OnScoreReported(System::String* leaderboardID, int64_t score, bool success, System::String* error);
    void OnProgressReported(System::String* achievementID, double percentage, bool success,
                            System::String* error);
    void OnViewClosed(System::String* error);

    // Scores drawn for a report are below this.
    static constexpr int32_t kScoreLimit = 100;
    static constexpr const char* kNoLeaderboard = "Create a leaderboard first.";

    int32_t timeScope; // of the leaderboard view: 0 today
    int32_t maxResults;
    Leaderboard* currentLeaderboard; // may be null
    System::String* currentLeaderboardID;
    int32_t currentLeaderboardIndex; // -1 before the first selection
    pravik::Array<System::String*>* leaderboardIDs;
    System::String* currentAchievementID;
    int32_t currentAchievementIndex;
    pravik::Array<System::String*>* achievementIDs;

private:
    void DrawSignedInControls(GameServices* services);
    void DrawLeaderboardControls(GameServices* services);
    void DrawAchievementControls(GameServices* services);
    // The current leaderboard, or none with the note as the result.
    Leaderboard* CurrentLeaderboardOrNote();
};

} // namespace game
