/*
 * Turns the bridge's asset path into the resource path a settings asset is loaded from: FolderOf
 * cuts out the folder, and ResourcePath puts the asset's name behind it.
 */
#include "game/plugins/platform/BridgeSettingsAsset.h"

#include <string>
#include <vector>

namespace game
{

PRAVIK_DEFINE_GAME_GENERIC(BridgeSettingsAssetDefinition, "", "BridgeSettingsAsset`1",
                           &pravik::ClassOf<TavroEngine::ScriptableObject>);

System::String* BridgeSettingsPaths::FolderOf(System::String* assetPath)
{
    // A null path is read as empty, yields no segments and ends in the logged error.
    std::string path = assetPath == nullptr ? std::string() : System::String::ToUtf8(assetPath);
    size_t start = path.find_first_not_of('/');
    path = start == std::string::npos ? std::string() : path.substr(start);
    std::vector<std::string> segments;
    size_t from = 0;
    while (!path.empty())
    {
        size_t slash = path.find('/', from);
        segments.push_back(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    if (segments.size() < 2)
    {
        TavroEngine::Debug::LogError(System::String::New(
            "The bridge's settings path names no resources folder; the settings asset is looked for at the "
            "resources' top."));
        return nullptr;
    }
    if (segments.size() == 2)
        return nullptr;
    // "Assets/Resources/PlatformBridge" has three segments, so the folder is "PlatformBridge"; a
    // fourth segment "Sub" would make it "PlatformBridge/Sub".
    std::string folder = segments[2];
    for (size_t i = 3; i < segments.size(); ++i)
        folder += "/" + segments[i];
    return System::String::New(folder);
}

System::String* BridgeSettingsPaths::ResourcePath(System::String* folder, System::String* name)
{
    // Null is FolderOf's answer for the resources' top, where the bare name is already the path.
    if (folder == nullptr)
        return name;
    return System::String::Concat(folder, System::String::New("/"), name);
}

} // namespace game
