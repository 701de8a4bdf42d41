#pragma once
// The game-services bridge's native side: the plain C calls the game's
// iOS game-services component makes, and the named events that answer them.
// The account it serves (the local player, other players, achievement
// descriptions with their pictures, achievements, ranked leaderboards) lives
// in one JSON state file:
//   {"available": true, "signInAllowed": true, "signedIn": false, "underage": false,
//    "closesViews": true,
//    "localPlayer": {"player-id": "G:1", "alias": "Me", "display-name": "Me", "photo": "<png>"},
//    "players": [{"player-id", "alias", "display-name", "photo"}],
//    "friends": ["<player-id>"],
//    "descriptions": [{"id", "title", "achieved-desc", "unachieved-desc", "max-points",
//                      "hidden", "replayable", "image": "<png>"}],
//    "achievements": [{"id", "percent-complete", "completed", "last-reported-date": <unix s>}],
//    "leaderboards": {"<id>": {"title", "scores": [{"player-id", "value", "date": <unix s>}]}},
//    "errors": {"<call name>": "<error text>"}}
// "errors" makes a call fail with that text (NativeReportScore, ...). An
// achievement is known when it has a description or a progress entry;
// progress only rises. A score report keeps the player's best per
// leaderboard. Sign-ins, progress and scores are written back through a
// temporary file and a rename. A state file that does not read is kept
// aside as "<file>.damaged" and the service starts signed out and empty.
//
// Every call returns at once; the work and its event run on the bridge's
// worker thread, in call order, and each event goes to the bridge's host
// object by name through the event callback (the shell's message queue).
// Saved pictures go to the documents folder, named from a fixed prefix and
// the record's identifier with every character outside [A-Za-z0-9_-]
// replaced by "_", so an identifier can never name a path elsewhere.
#include <cstdint>
#include <string>
#include <vector>

extern "C"
{
    bool NativeIsAvailable();
    bool NativeIsAuthenticated();
    void NativeAuthenticatePlayer();
    void NativeLoadFriendPlayers();
    // A JSON array of player identifiers.
    void NativeLoadPlayers(const char* identifiersJson);
    void NativeLoadPhoto(const char* requestJson, int32_t size);
    void NativeLoadAchievements();
    void NativeReportAchievementProgress(const char* requestJson, double percent);
    void NativeLoadAchievementDescriptions();
    void NativeLoadAchievementImage(const char* requestJson);
    void NativeLoadScores(const char* requestJson);
    void NativeReportScore(const char* requestJson, int64_t value);
    void NativeShowAchievementView();
    void NativeShowLeaderboardView(const char* leaderboardID, int32_t timeScope);
    void NativeSetShowsCompletionBanner(bool shows);
}

// The texts the bridge itself answers with.
inline constexpr const char* kUIKitPlayerNotFound =
    "The operation could not be completed because player info could not be found.";
inline constexpr const char* kUIKitDescriptionNotFound =
    "The operation could not be completed because achievement description could not be found.";

// Receives each event: the host object's name, the event's name and its
// payload; any thread. Answers the callback it replaces; without one the
// events are lost.
using UIKitGameServicesEventCallback = void (*)(const char* objectName, const char* eventName,
                                                const char* payload);
UIKitGameServicesEventCallback UIKitSetGameServicesEventCallback(UIKitGameServicesEventCallback callback);

// The state file: "game-services.json" in the library folder, or the file in
// $TAVRO_GAME_SERVICES_FILE; another file here (null: back to the default,
// read on the next call). Waits for the work in flight first.
void UIKitSetGameServicesFile(const char* path);
// The state from a text, kept in memory only (tests, tools); false, with the
// reason, when it does not read (the service is then signed out and empty).
bool UIKitGameServicesLoadState(const std::string& json, std::string& error);
// The state as the file would hold it.
std::string UIKitGameServicesStateText();
// The last state read had to be kept aside.
bool UIKitGameServicesWasDamaged();

// Holds finished events back (true) or sends the held ones in order (false),
// as a slow network would.
void UIKitGameServicesHoldEvents(bool hold);
// Returns once every call made so far has finished its work (its event sent
// or held).
void UIKitGameServicesWaitIdle();
// The calls made, in order ("NativeReportScore {...} 1234"); clearing them
// too when asked.
std::vector<std::string> UIKitGameServicesCalls(bool clear = false);
// The view on screen: "", "achievements" or "leaderboard <id> <time scope>";
// dismissing it sends its finished event.
std::string UIKitGameServicesShownView();
void UIKitGameServicesDismissView();
// Whether later progress reports show the completion banner.
bool UIKitGameServicesShowsCompletionBanner();
