/*
 * Turns two content documents, the stage list and the achievement table, into one settings asset
 * in the data file. Identifiers are gathered as plain strings first; then the asset is made and
 * its managed object filled with one record per identifier, holding the game's own name and its
 * device form. A document that does not read or has the wrong outer shape is refused before the
 * file is touched. The resources entry comes last, so a false return never leaves an index entry
 * behind.
 */
#include "tools/databuilder/game/BridgeSettings.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "game/player/LeaderboardManager.h"
#include "game/plugins/platform/BridgeSettingsAsset.h"
#include "game/plugins/platform/PlatformSettings.h"
#include "tools/databuilder/game/LiveFile.h"

namespace
{
using System::String;

bool ReadDocument(const std::string& path, nlohmann::json& document, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
    {
        error = path + ": cannot be read";
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // With exceptions turned off, malformed text, an empty file included, comes back as a
    // discarded value, which is tested next.
    document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded())
    {
        error = path + ": not a JSON document";
        return false;
    }
    return true;
}

game::PlatformValue::Values* OnTheDevice(const std::string& globalID)
{
    return game::PlatformValue::Values::New({pravik::New<game::PlatformValue>(
        game::PlatformValue::kRunningPlatform, String::New(BridgePlatformID(globalID)))});
}
} // namespace

std::string BridgePlatformID(const std::string& globalID)
{
    const std::string prefix = "tavro.";
    // Searching backwards from position 0 can match only at the very start: "tavro.x" becomes
    // "com.tavro.x", while "a.tavro.x" still gets the prefix and becomes "com.tavro.a.tavro.x".
    return "com." + (globalID.rfind(prefix, 0) == 0 ? globalID : prefix + globalID);
}

bool AddBridgeSettings(LiveFile& file, std::vector<std::pair<std::string, int64_t>>& resources,
                       const std::string& contentFolder, std::string& error)
{
    nlohmann::json stages, achievements;
    if (!ReadDocument(contentFolder + "/data/stages.json", stages, error) ||
        !ReadDocument(contentFolder + "/data/achievements.json", achievements, error))
        return false;
    if (!stages.is_array() || !achievements.is_object())
    {
        error = contentFolder + "/data: the stages are no list or the achievements no table";
        return false;
    }
    std::vector<std::string> boards{game::LeaderboardManager::kMainLeaderboard};
    // The main board keeps index 0 and the stages follow in document order. An entry without a
    // string uniqueID is skipped silently, and a repeated one is listed twice.
    for (const nlohmann::json& stage : stages)
        if (stage.is_object() && stage.contains("uniqueID") && stage["uniqueID"].is_string())
            boards.push_back(String::ToUtf8(game::LeaderboardManager::StageLeaderboardID(
                String::New(stage["uniqueID"].get<std::string>()))));
    std::vector<std::string> codenames;
    // The table's keys are not stored, but they set the order: the library's default object
    // iterates sorted by key, whatever order the document has.
    for (const auto& [name, record] : achievements.items())
        if (record.is_object() && record.contains("codename") && record["codename"].is_string())
            codenames.push_back(record["codename"].get<std::string>());

    const std::string name = pravik::ClassOf<game::PlatformSettings>()->decl.name;
    ::PravikBehaviour& asset = file.AddAssetOfClass(pravik::ClassOf<game::PlatformSettings>(), name.c_str());
    // The cast relies on the asset having just been made of this same class.
    auto* settings = reinterpret_cast<game::PlatformSettings*>(asset.GetInstance());
    if (settings == nullptr || settings->GameServices == nullptr)
    {
        error = "the platform settings' managed object was not made";
        return false;
    }
    auto* boardIDs = game::GameServicesSettings::Leaderboards::New(uint32_t(boards.size()));
    for (size_t i = 0; i < boards.size(); ++i)
    {
        auto* record = pravik::New<game::LeaderboardMetadata>();
        record->set_GlobalID(String::New(boards[i]));
        record->set_PlatformIDs(OnTheDevice(boards[i]));
        boardIDs->Data()[i] = record;
    }
    auto* achievementIDs = game::GameServicesSettings::Achievements::New(uint32_t(codenames.size()));
    for (size_t i = 0; i < codenames.size(); ++i)
    {
        auto* record = pravik::New<game::AchievementMetadata>();
        record->set_GlobalID(String::New(codenames[i]));
        record->set_PlatformIDs(OnTheDevice(codenames[i]));
        achievementIDs->Data()[i] = record;
    }
    settings->GameServices->set_LeaderboardIDs(boardIDs);
    settings->GameServices->set_AchievementIDs(achievementIDs);
    // The resources' index keeps its keys lower-cased: the engine looks a path
    // up that way.
    std::string path = String::ToUtf8(game::BridgeSettingsPaths::ResourcePath(
        game::BridgeSettingsPaths::FolderOf(String::New(game::BridgeSettingsPaths::kAssetPath)),
        String::New(name)));
    // Only the ASCII capitals change, so the bytes of longer UTF-8 characters pass through whole
    // under any locale.
    std::transform(path.begin(), path.end(), path.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; });
    resources.emplace_back(path, file.LocalOf(asset));
    return true;
}
