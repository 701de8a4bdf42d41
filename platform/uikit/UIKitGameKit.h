#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// The game network's kit, loaded at run time: here it is present only when a
// fixture describes the account it serves (a JSON document the host names in
// $TAVRO_GAMEKIT_FIXTURE, or that a test loads). Every operation completes on
// a worker thread of its own, as the kit chooses its threads; a completion
// carries an error text (empty: none). The fixture:
//   {"localPlayer": {"playerID": "P0", "alias": "Me", "underage": false,
//                    "authenticates": true, "showsView": false, "photo": "<png file>"},
//    "players": [{"playerID": "P1", "alias": "Ann", "isFriend": true, "photo": "<png file>",
//                 "photoError": "<text>"}],
//    "friends": ["P1"],
//    "achievementDescriptions": [{"identifier", "title", "achievedDescription",
//        "unachievedDescription", "hidden", "maximumPoints", "image", "imageError"}],
//    "achievements": [{"identifier", "percentComplete", "completed", "hidden", "lastReportedDate"}],
//    "leaderboards": {"<id>": {"title", "maxRange", "localPlayerScore": {...},
//        "scores": [{"playerID", "value", "date", "formattedValue", "rank"}]}},
//    "errors": {"<operation>": "<text>"}}
// The operations that "errors" can fail: "authenticate", "loadFriends",
// "loadPlayers", "loadAchievementDescriptions", "loadAchievements",
// "reportAchievement", "resetAchievements", "reportScore", "loadScores".
// Depth, sizes and kinds are checked; a fixture that does not read leaves the
// kit missing and says why.

struct UIKitGKPlayer
{
    std::string playerID;
    std::string alias;
    bool isFriend = false;
};

struct UIKitGKAchievementDescription
{
    std::string identifier, title, achievedDescription, unachievedDescription;
    bool hidden = false;
    int32_t maximumPoints = 0;
};

struct UIKitGKAchievement
{
    std::string identifier;
    double percentComplete = 0.0;
    bool completed = false;
    bool hidden = false;
    uint32_t lastReportedDate = 0; // seconds since 1970
    bool showsCompletionBanner = false;
};

struct UIKitGKScore
{
    std::string leaderboardIdentifier;
    int64_t value = 0;
    uint32_t date = 0; // seconds since 1970
    std::string formattedValue;
    std::string playerID;
    int32_t rank = 0;
};

struct UIKitGKLeaderboardQuery
{
    std::string identifier;
    int32_t timeScope = 0;
    int32_t playerScope = 0;
    int32_t rangeStart = 1;
    int32_t rangeLength = 10;
    std::vector<std::string> playerIDs; // empty: everyone
};

struct UIKitGKScores
{
    std::vector<UIKitGKScore> scores;
    bool hasLocalPlayerScore = false;
    UIKitGKScore localPlayerScore;
    int32_t maxRange = 0;
    std::string title;
};

using UIKitGKErrorCompletion = std::function<void(const std::string& error)>;

// False without a fixture (the kit's bundle is missing).
bool UIKitGameKitAvailable();
// Replaces the fixture (empty text: the kit is missing); false, with the
// reason, when the text is no fixture.
bool UIKitGameKitLoadFixture(const std::string& json, std::string& error);
// Waits for every completion started so far, and those they start (tests).
void UIKitGameKitWaitForCompletions();
// The operations the kit has run, in order ("reportAchievement A 50", ...).
std::vector<std::string> UIKitGameKitJournal();

// The local player.
bool UIKitGKLocalPlayerIsAuthenticated();
UIKitGKPlayer UIKitGKLocalPlayer();
bool UIKitGKLocalPlayerIsUnderage();
// Completes with whether a view must be shown first; after the view the kit
// completes again (without one), authenticated as the fixture says.
void UIKitGKAuthenticate(std::function<void(bool needsView, const std::string& error)> completion);
// The player's photo as PNG bytes (empty when it has none).
void UIKitGKLoadPhoto(
    const std::string& playerID,
    std::function<void(const std::vector<uint8_t>& png, const std::string& error)> completion);
void UIKitGKLoadFriendPlayers(
    std::function<void(const std::vector<UIKitGKPlayer>& players, const std::string& error)> completion);
void UIKitGKLoadPlayers(
    const std::vector<std::string>& identifiers,
    std::function<void(const std::vector<UIKitGKPlayer>& players, const std::string& error)> completion);

void UIKitGKLoadAchievementDescriptions(
    std::function<void(const std::vector<UIKitGKAchievementDescription>&, const std::string& error)>
        completion);
void UIKitGKLoadDescriptionImage(
    const std::string& identifier,
    std::function<void(const std::vector<uint8_t>& png, const std::string& error)> completion);
void UIKitGKLoadAchievements(
    std::function<void(const std::vector<UIKitGKAchievement>&, const std::string& error)> completion);
void UIKitGKReportAchievement(const UIKitGKAchievement& achievement, UIKitGKErrorCompletion completion);
void UIKitGKResetAchievements(UIKitGKErrorCompletion completion);
void UIKitGKReportScore(const std::string& leaderboardIdentifier, int64_t value,
                        UIKitGKErrorCompletion completion);

// A leaderboard load in progress; loading until its completion has run.
class UIKitGKLeaderboard
{
public:
    UIKitGKLeaderboardQuery query;
    bool IsLoading() const;
    void LoadScores(std::function<void(const UIKitGKScores& scores, const std::string& error)> completion);

private:
    std::shared_ptr<std::atomic<int>> m_Loading = std::make_shared<std::atomic<int>>(0);
};
