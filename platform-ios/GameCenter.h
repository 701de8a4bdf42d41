#pragma once

#include <cstdint>

#include "runtime/scripting/ScriptingTypes.h"

// The native side of the engine's Game Center platform: the managed
// GameCenterPlatform and GcLeaderboard classes call these bindings, and the
// results go back to static methods of GameCenterPlatform (and methods of a
// GcLeaderboard) by name. The game kit completes on threads of its own; every
// completion hops to the main thread before it touches managed objects or the
// counters, so data deliveries run in the frame's Game Center step, and
// completion signals follow one per frame. Without the kit every operation
// still answers: not authenticated, empty texts, placeholder images, failures.

// The records handed to managed code, laid out as the managed value types
// (GcUserProfileData, GcAchievementDescriptionData, GcAchievementData,
// GcScoreData).
struct GameCenterUserRecord
{
    ScriptingStringPtr userName;
    ScriptingStringPtr userID;
    int32_t isFriend;
    ScriptingObjectPtr image;
};

struct GameCenterAchievementDescriptionRecord
{
    ScriptingStringPtr identifier;
    ScriptingStringPtr title;
    ScriptingObjectPtr image;
    ScriptingStringPtr achievedDescription;
    ScriptingStringPtr unachievedDescription;
    int32_t hidden;
    int32_t points;
};

// Dates are whole seconds since 1970 as unsigned 32-bit values, so that they
// go on past 2038.
struct GameCenterAchievementRecord
{
    ScriptingStringPtr identifier;
    double percentComplete;
    int32_t completed;
    int32_t hidden;
    uint32_t lastReportedDate;
};

struct GameCenterScoreRecord
{
    ScriptingStringPtr leaderboardIdentifier;
    int32_t valueLow;
    int32_t valueHigh;
    uint32_t date;
    ScriptingStringPtr formattedValue;
    ScriptingStringPtr playerID;
    int32_t rank;
};

// Registers the bindings under their managed names.
void RegisterGameCenterNatives();

// The bindings.
void GameCenterPlatform_Internal_Authenticate();
int32_t GameCenterPlatform_Internal_Authenticated();
ScriptingStringPtr GameCenterPlatform_Internal_UserName();
ScriptingStringPtr GameCenterPlatform_Internal_UserID();
int32_t GameCenterPlatform_Internal_Underage();
ScriptingObjectPtr GameCenterPlatform_Internal_UserImage();
void GameCenterPlatform_Internal_LoadFriends();
void GameCenterPlatform_Internal_LoadAchievementDescriptions();
void GameCenterPlatform_Internal_LoadAchievements();
void GameCenterPlatform_Internal_ReportProgress(ScriptingStringPtr identifier, double progress);
void GameCenterPlatform_Internal_ReportScore(int64_t score, ScriptingStringPtr leaderboard);
void GameCenterPlatform_Internal_LoadScores(ScriptingStringPtr leaderboard);
void GameCenterPlatform_Internal_ShowAchievementsUI();
void GameCenterPlatform_Internal_ShowLeaderboardUI();
void GameCenterPlatform_Internal_ShowSpecificLeaderboardUI(ScriptingStringPtr leaderboard, int32_t timeScope);
void GameCenterPlatform_Internal_LoadUsers(ScriptingArrayPtr userIDs);
void GameCenterPlatform_Internal_ResetAllAchievements();
void GameCenterPlatform_Internal_ShowDefaultAchievementBanner(int32_t value);
void GcLeaderboard_Internal_LoadScores(ScriptingObjectPtr self, ScriptingStringPtr leaderboard, int32_t from,
                                       int32_t count, int32_t playerScope, int32_t timeScope);
void GcLeaderboard_Internal_LoadScoresWithUsers(ScriptingObjectPtr self, ScriptingStringPtr leaderboard,
                                                int32_t timeScope, ScriptingArrayPtr userIDs);
int32_t GcLeaderboard_Loading(ScriptingObjectPtr self);
void GcLeaderboard_Dispose(ScriptingObjectPtr self);

// Whether a Game Center view is on screen (the wrapper that shows it exists),
// and its closing by the player.
bool IsGameCenterViewShown();
void GameCenterViewControllerDidFinish();
// Back to the state of a fresh process (tests): no achievement cache, banner
// flag off, counters 0, no view, no stored image.
void ResetGameCenterForTesting();
