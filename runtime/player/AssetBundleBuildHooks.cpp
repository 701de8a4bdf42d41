/*
 * Forwards the asset-bundle code's hash requests to the build settings through one static object,
 * so the installed pointer stays valid after the install call returns.
 */
#include "runtime/player/AssetBundleBuildHooks.h"

#include "runtime/persistence/assetbundle/AssetBundlePlayerHooks.h"
#include "runtime/player/BuildSettings.h"

namespace
{
class BuildSettingsBundleHooks : public AssetBundlePlayerHooks
{
public:
    // Before the global managers are loaded no hash is known.
    Hash128 GetRuntimeClassHash(int32_t classID) override
    {
        // Looked up on every call, so hooks installed before the settings exist begin to answer
        // once they do.
        BuildSettings* settings = GetBuildSettingsPtr();
        return settings != nullptr ? settings->GetRuntimeClassHash(classID) : Hash128();
    }
    Hash128 GetScriptHash(const Hash128& scriptID) override
    {
        BuildSettings* settings = GetBuildSettingsPtr();
        return settings != nullptr ? settings->GetScriptHash(scriptID) : Hash128();
    }
};

BuildSettingsBundleHooks g_BuildSettingsBundleHooks;
} // namespace

void InstallAssetBundleBuildHooks()
{
    SetAssetBundlePlayerHooks(&g_BuildSettingsBundleHooks);
}
