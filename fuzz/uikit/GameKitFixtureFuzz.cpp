// Reads arbitrary bytes as the game kit's fixture, the account the kit
// serves: the fixture reads, or it is refused with its reason and the kit is
// missing. With a fixture every operation runs on what it holds (the local
// player, the players and their photos, friends, achievements and their
// pictures, leaderboards, scripted errors) and completes on the kit's
// threads; the players found are those asked for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/uikit/UIKitGameKit.h"
#include "platform/uikit/UIKitReport.h"

namespace
{
void Quiet(const char*) {}

void ExpectOnly(const std::vector<UIKitGKPlayer>& players, const std::vector<std::string>& asked)
{
    for (const UIKitGKPlayer& player : players)
    {
        bool found = false;
        for (const std::string& id : asked)
            found = found || id == player.playerID;
        if (!found)
            std::abort();
    }
}

void RunOperations()
{
    UIKitGKAuthenticate([](bool, const std::string&) {});
    const std::vector<std::string> asked{UIKitGKLocalPlayer().playerID, "P1", "P2"};
    for (const std::string& id : asked)
        UIKitGKLoadPhoto(id, [](const std::vector<uint8_t>&, const std::string&) {});
    UIKitGKLoadFriendPlayers([](const std::vector<UIKitGKPlayer>&, const std::string&) {});
    UIKitGKLoadPlayers(asked, [asked](const std::vector<UIKitGKPlayer>& players, const std::string&)
                       { ExpectOnly(players, asked); });
    UIKitGKLoadAchievementDescriptions(
        [](const std::vector<UIKitGKAchievementDescription>& descriptions, const std::string&)
        {
            for (const UIKitGKAchievementDescription& d : descriptions)
                UIKitGKLoadDescriptionImage(d.identifier,
                                            [](const std::vector<uint8_t>&, const std::string&) {});
        });
    UIKitGKLoadAchievements([](const std::vector<UIKitGKAchievement>&, const std::string&) {});
    UIKitGKAchievement progress;
    progress.identifier = "A";
    progress.percentComplete = 50.0;
    UIKitGKReportAchievement(progress, [](const std::string&) {});
    UIKitGKReportScore("top", 900, [](const std::string&) {});
    UIKitGKLeaderboard board;
    board.query.identifier = "top";
    board.query.rangeLength = 100;
    board.LoadScores([](const UIKitGKScores&, const std::string&) {});
    UIKitGKResetAchievements([](const std::string&) {});
    UIKitGameKitWaitForCompletions();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UIKitSetReportCallback(&Quiet);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const bool loaded = UIKitGameKitLoadFixture(text, error);
    if (loaded != UIKitGameKitAvailable() && !text.empty())
        std::abort();
    if (!loaded && error.empty())
        std::abort();
    if (loaded)
        RunOperations();
    return 0;
}
