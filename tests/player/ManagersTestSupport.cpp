#include "tests/player/ManagersTestSupport.h"

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/RuntimeInitializeOnLoadManager.h"
#include "runtime/settings/InputManager.h"

// The previous platform is read before the body installs this one; the other way round, the object
// would remember itself and the destructor would reinstall it.
RecordingPlatform::RecordingPlatform() : m_Previous(&GetPlayerPlatform())
{
    SetPlayerPlatform(this);
}

RecordingPlatform::~RecordingPlatform()
{
    SetPlayerPlatform(m_Previous);
}

int32_t RecordingPlatform::GetPreferenceInt(const char* key, int32_t defaultValue)
{
    // Found by lookup rather than by operator[], so asking adds no entry, and a stored 0 is
    // returned as 0 instead of the default.
    auto found = preferences.find(key);
    return found != preferences.end() ? found->second : defaultValue;
}

namespace
{
template <class T> void AddEmptyManager(SerializedFileWriter& writer, int slot)
{
    T manager(kMemBaseObject, kCreateObjectFromNonMainThread);
    // The manager dies when this returns, before the caller turns the writer into bytes.
    AddGlobalManager(writer, slot, manager);
}
} // namespace

void FillSampleResourceManager(ResourceManager& manager)
{
    manager.m_Container.insert(
        {"prefabs/player", PPtr<Object>(FixtureReferences::Ref(0, kPlayerPrefabLocalID))});
    // The same path a second time: the container keeps both entries, so one path names the prefab
    // and its script.
    manager.m_Container.insert(
        {"prefabs/player", PPtr<Object>(FixtureReferences::Ref(0, kPlayerScriptLocalID))});
    manager.m_Container.insert({"ui/title", PPtr<Object>(FixtureReferences::Ref(0, kTitlePrefabLocalID))});
    ResourceManager::Dependency player;
    player.m_Object = PPtr<Object>(FixtureReferences::Ref(0, kPlayerPrefabLocalID));
    player.m_Dependencies.push_back(PPtr<Object>(FixtureReferences::Ref(0, kCursorTextureLocalID)));
    player.m_Dependencies.push_back(PPtr<Object>(FixtureReferences::Ref(0, kPlayerScriptLocalID)));
    manager.m_DependentAssets.push_back(player);
}

std::vector<uint8_t> WriteSampleManagersFile()
{
    FixtureReferences references;
    SerializedFileWriter writer{SerializedFileWriter::Settings()};

    PlayerSettings player(kMemBaseObject, kCreateObjectFromNonMainThread);
    FillSamplePlayerSettings(player);
    AddGlobalManager(writer, kManagerPlayerSettings, player);
    AddEmptyManager<InputManager>(writer, kManagerInputManager);
    AddEmptyManager<GraphicsSettings>(writer, kManagerGraphicsSettings);
    BuildSettings build(kMemBaseObject, kCreateObjectFromNonMainThread);
    FillSampleBuildSettings(build);
    AddGlobalManager(writer, kManagerBuildSettings, build);
    QualitySettings quality(kMemBaseObject, kCreateObjectFromNonMainThread);
    FillSampleQualitySettings(quality);
    AddGlobalManager(writer, kManagerQualitySettings, quality);
    ResourceManager resources(kMemBaseObject, kCreateObjectFromNonMainThread);
    FillSampleResourceManager(resources);
    AddGlobalManager(writer, kManagerResourceManager, resources);
    AddEmptyManager<RuntimeInitializeOnLoadManager>(writer, kManagerRuntimeInitializeOnLoadManager);

    // These local IDs must match the ones FillSampleResourceManager refers to, or its entries
    // would name objects the file does not hold.
    AddStandIn<TextureStandIn>(writer, kCursorTextureLocalID, "cursor");
    AddStandIn<MaterialStandIn>(writer, kTitlePrefabLocalID, "title");
    AddStandIn<MaterialStandIn>(writer, kPlayerPrefabLocalID, "player");
    AddStandIn<PravikScript>(writer, kPlayerScriptLocalID, "PlayerScript");

    return WrittenFile(writer);
}
