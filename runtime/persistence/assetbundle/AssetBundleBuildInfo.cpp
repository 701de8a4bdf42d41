/*
 * Holds one process-wide pointer to the build-information provider, which falls back to a built-in
 * default object, so the getter can dereference it without a null check.
 */
#include "runtime/persistence/assetbundle/AssetBundleBuildInfo.h"

namespace
{
// Both are constant-initialised, so static constructors elsewhere can already use the getter.
constinit IAssetBundleBuildInfo g_NoAssetBundleBuildInfo;
constinit IAssetBundleBuildInfo* g_AssetBundleBuildInfo = &g_NoAssetBundleBuildInfo;
} // namespace

IAssetBundleBuildInfo::~IAssetBundleBuildInfo() = default;

Hash128 IAssetBundleBuildInfo::GetRuntimeClassHash(int32_t)
{
    return Hash128();
}

Hash128 IAssetBundleBuildInfo::GetScriptHash(const Hash128&)
{
    return Hash128();
}

bool IAssetBundleBuildInfo::HasWrapperOfType(Object&, void*)
{
    return false;
}

IAssetBundleBuildInfo& GetAssetBundleBuildInfo()
{
    return *g_AssetBundleBuildInfo;
}

void SetAssetBundleBuildInfo(IAssetBundleBuildInfo* assetBundleBuildInfo)
{
    g_AssetBundleBuildInfo =
        assetBundleBuildInfo != nullptr ? assetBundleBuildInfo : &g_NoAssetBundleBuildInfo;
}
