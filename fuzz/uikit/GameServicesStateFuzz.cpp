// Reads arbitrary bytes as the game-services state file, as the bridge reads
// it at its first call: the state reads, or the file is kept aside whole as
// "<file>.damaged" and the service starts signed out and empty. The bridge's
// calls then run on what was read (the players, the friends, the pictures,
// the achievements and the leaderboards; a score report writes the file
// back), and each answers with an event of JSON. What the bridge holds reads
// again, from its own text and from the file it wrote, to the same state.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/uikit/ApplicationFolders.h"
#include "platform/uikit/UIKitGameServices.h"
#include "platform/uikit/UIKitReport.h"

namespace
{
void Quiet(const char*) {}

void CheckEvent(const char*, const char*, const char* payload)
{
    if (!nlohmann::json::accept(payload))
        std::abort();
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::filesystem::path& Folder()
{
    static const std::filesystem::path folder = []
    {
        std::filesystem::path made =
            std::filesystem::temp_directory_path() / ("tavro-fuzz-game-services-" + std::to_string(getpid()));
        std::filesystem::create_directories(made / "documents");
        UIKitSetFolderOverride(kUIKitFolderDocuments, (made / "documents").c_str());
        UIKitSetReportCallback(&Quiet);
        UIKitSetGameServicesEventCallback(&CheckEvent);
        return made;
    }();
    return folder;
}

// The calls that read what the file holds, and one that writes it back.
void RunCalls()
{
    NativeIsAvailable();
    NativeAuthenticatePlayer();
    NativeLoadFriendPlayers();
    NativeLoadPlayers(R"(["G:1", "G:local", "P1"])");
    NativeLoadPhoto(R"({"id": "G:local", "object-id": "p"})", 1);
    NativeLoadPhoto(R"({"id": "G:1", "object-id": "q"})", 1);
    NativeLoadAchievements();
    NativeLoadAchievementDescriptions();
    NativeLoadAchievementImage(R"({"id": "a", "object-id": "i"})");
    NativeReportAchievementProgress(R"({"id": "a", "object-id": "r"})", 50.0);
    for (const char* scope : {"0", "1", "2"})
        NativeLoadScores(
            (std::string(R"({"id": "high", "object-id": "s", "player-scope": 1, "time-scope": )") + scope +
             "}")
                .c_str());
    NativeReportScore(R"({"leaderboard-id": "high", "object-id": "t"})", 40);
    UIKitGameServicesWaitIdle();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path file = Folder() / "game-services.json";
    const std::filesystem::path aside = Folder() / "game-services.json.damaged";
    std::filesystem::remove(aside);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    UIKitSetGameServicesFile(file.c_str());
    if (UIKitGameServicesWasDamaged())
    {
        if (std::filesystem::exists(file) || ReadFile(aside) != bytes)
            std::abort();
    }
    else if (ReadFile(file) != bytes)
        std::abort();
    RunCalls();
    const std::string held = UIKitGameServicesStateText();
    UIKitSetGameServicesFile(file.c_str());
    if (UIKitGameServicesWasDamaged() || UIKitGameServicesStateText() != held)
        std::abort();
    std::string error;
    if (!UIKitGameServicesLoadState(held, error) || UIKitGameServicesStateText() != held)
        std::abort();
    return 0;
}
