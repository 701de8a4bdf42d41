#pragma once
// GameServices: the platform's game services as the game sees them: the
// player's sign-in, score reports, leaderboard requests (two query settings,
// a score load, the entry count), the platform's leaderboard view and an
// alert dialog. Completion handlers run on the main thread, from the
// engine's message dispatch, never inside the call that started them.
//
// It is the platform binding's game-services component, on the binding's
// host. The base is the service of a device without game services: never
// signed in; a report or a load completes with an error. The device's variant
// (GameServicesIOS) overrides every operation.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Collections/List.h"
#include "platform/pravik/DateTime.h"
#include "platform/pravik/String.h"

namespace game
{

// A report's completion: success, or the error text.
class ScoreReportHandler : public pravik::Object
{
    PRAVIK_OBJECT(ScoreReportHandler, pravik::Object)
public:
    void Ctor() {}
    virtual void OnReported(bool, System::String*) {}
};

// The local player's standing on a leaderboard; rank 0 without an entry.
class LocalPlayerScore final : public pravik::Object
{
    PRAVIK_OBJECT(LocalPlayerScore, pravik::Object)
public:
    void Ctor() {}

    System::String* leaderboardID;
    int64_t value;
    int32_t rank;
};

// A load's completion: the loaded scores (unused by the game), the local
// player's record (may be null) and the error text (empty on success).
class ScoresLoadedHandler : public pravik::Object
{
    PRAVIK_OBJECT(ScoresLoadedHandler, pravik::Object)
public:
    void Ctor() {}
    virtual void OnLoaded(pravik::Object*, LocalPlayerScore*, System::String*) {}
};

class LeaderboardRequest : public pravik::Object
{
    PRAVIK_OBJECT(LeaderboardRequest, pravik::Object)
public:
    void Ctor() {}

    virtual void LoadScores(ScoresLoadedHandler* handler);
    int32_t get_EntryCount() { return entryCount; }

    System::String* identifier;
    int32_t playerScope; // first query setting
    int32_t timeScope;   // second query setting
    int32_t entryCount;  // after a load
};

// One of the player's achievements as the platform keeps it.
class GameAchievement final : public pravik::Object
{
    PRAVIK_OBJECT(GameAchievement, pravik::Object)
public:
    void Ctor() {}

    System::String* identifier;
    double percentComplete;            // 0 to 100
    System::DateTime lastReportedDate; // when the progress was last raised
};

// A sign-in's completion: whether the local player is now authenticated.
class SignInHandler : public pravik::Object
{
    PRAVIK_OBJECT(SignInHandler, pravik::Object)
public:
    void Ctor() {}
    virtual void OnSignInFinished(bool) {}
};

// An achievement load's completion: the player's achievements, null when the
// load failed.
class AchievementsLoadedHandler : public pravik::Object
{
    PRAVIK_OBJECT(AchievementsLoadedHandler, pravik::Object)
public:
    void Ctor() {}
    virtual void OnAchievementsLoaded(System::Collections::Generic::List<GameAchievement*>*) {}
};

// An achievement report's completion: success or failure.
class AchievementReportHandler : public pravik::Object
{
    PRAVIK_OBJECT(AchievementReportHandler, pravik::Object)
public:
    void Ctor() {}
    virtual void OnReportFinished(bool) {}
};

class GameServices : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(GameServices, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kUnavailable = "Game services are not available";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // The game's service, cached; null until installed.
    static GameServices* get_Instance() { return Instance; }
    static void set_Instance(GameServices* service) { Instance = service; }
    // At start-up: the platform binding's component becomes the game's
    // service, unless the game already has its own.
    static GameServices* InstallFromBinding();

    virtual bool IsSignedIn() { return false; }
    virtual void ReportScore(System::String* leaderboardID, int64_t score, ScoreReportHandler* handler);
    virtual LeaderboardRequest* CreateLeaderboard(System::String* leaderboardID);
    virtual void ShowLeaderboard(System::String*, int32_t) {}

    // Asks the platform to authenticate the local player.
    virtual void Authenticate(SignInHandler* handler);
    // The local player's achievements with their progress.
    virtual void LoadAchievements(AchievementsLoadedHandler* handler);
    // Raises an achievement's progress to the percent (0 to 100); an
    // identifier the platform does not know fails.
    virtual void ReportAchievement(System::String* identifier, double percent,
                                   AchievementReportHandler* handler);

    static GameServices* Instance;
};

} // namespace game
