#pragma once
// GameServices: the platform's game services as the game sees them: the
// player's sign-in, score reports, leaderboard requests (two query settings,
// a score load, the entry count), the platform's leaderboard view and an
// alert dialog. Completion handlers run on the main thread, from the
// engine's message dispatch, never inside the call that started them.
//
// The base is the service of a device without game services: never signed
// in; a report or a load completes with an error. The device's service
// overrides every operation.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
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

class GameServices : public pravik::Object
{
    PRAVIK_OBJECT(GameServices, pravik::Object)
public:
    static constexpr const char* kUnavailable = "Game services are not available";

    void Ctor() {}

    // The installed service; null when there is none.
    static GameServices* get_Instance() { return Instance; }
    static void set_Instance(GameServices* service) { Instance = service; }

    virtual bool IsSignedIn() { return false; }
    virtual void ReportScore(System::String* leaderboardID, int64_t score, ScoreReportHandler* handler);
    virtual LeaderboardRequest* CreateLeaderboard(System::String* leaderboardID);
    virtual void ShowLeaderboard(System::String*, int32_t) {}
    virtual void ShowAlert(System::String*, System::String*, System::String*) {}

    static GameServices* Instance;
};

} // namespace game
