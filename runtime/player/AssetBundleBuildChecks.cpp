#include "runtime/player/AssetBundleBuildChecks.h"

#include "runtime/foundation/object/Object.h"
#include "runtime/persistence/assetbundle/AssetBundleBuildInfo.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingWrappers.h"
#include "runtime/settings/BuildSettings.h"

namespace
{
class PlayerAssetBundleBuildInfo : public IAssetBundleBuildInfo
{
public:
    // Before the global managers are loaded no hash is known.
    Hash128 GetRuntimeClassHash(int32_t classID) override
    {
        BuildSettings* settings = GetBuildSettingsPtr();
        return settings != nullptr ? settings->GetRuntimeClassHash(classID) : Hash128();
    }
    Hash128 GetScriptHash(const Hash128& scriptID) override
    {
        BuildSettings* settings = GetBuildSettingsPtr();
        return settings != nullptr ? settings->GetScriptHash(scriptID) : Hash128();
    }
    // The requested type is a managed type object. A freshly loaded result
    // gets its wrapper here, as the script reading it would.
    bool HasWrapperOfType(Object& object, void* requestedType) override
    {
        ScriptingObjectPtr wrapper = ScriptingWrapperForObject(&object);
        ScriptingClassPtr requested =
            ScriptingClassFromTypeObject(static_cast<ScriptingObjectPtr>(requestedType));
        if (wrapper == nullptr || requested == nullptr)
            return false;
        ScriptingClassPtr klass = ScriptingObjectGetClass(wrapper);
        return klass == requested || ScriptingClassIsSubclassOf(klass, requested);
    }
};

PlayerAssetBundleBuildInfo g_PlayerAssetBundleHooks;
} // namespace

void InstallAssetBundleBuildChecks()
{
    SetAssetBundleBuildInfo(&g_PlayerAssetBundleHooks);
}
