/*
 * Keeps the process's current hooks behind a pointer that starts at a built-in default object,
 * whose answers are a default-constructed hash and false.
 */
#include "runtime/persistence/assetbundle/AssetBundlePlayerHooks.h"

namespace
{
AssetBundlePlayerHooks g_DefaultHooks;
AssetBundlePlayerHooks* g_Hooks = &g_DefaultHooks;
} // namespace

AssetBundlePlayerHooks::~AssetBundlePlayerHooks() = default;

Hash128 AssetBundlePlayerHooks::GetRuntimeClassHash(int32_t)
{
    return Hash128();
}

Hash128 AssetBundlePlayerHooks::GetScriptHash(const Hash128&)
{
    return Hash128();
}

bool AssetBundlePlayerHooks::HasWrapperOfType(Object&, void*)
{
    return false;
}

AssetBundlePlayerHooks& GetAssetBundlePlayerHooks()
{
    return *g_Hooks;
}

void SetAssetBundlePlayerHooks(AssetBundlePlayerHooks* hooks)
{
    // Null restores the default, so the getter has an object to return. Only the pointer is
    // stored: the caller keeps the hooks alive while they are set.
    g_Hooks = hooks != nullptr ? hooks : &g_DefaultHooks;
}
