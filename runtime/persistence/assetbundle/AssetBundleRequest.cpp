#include "runtime/persistence/assetbundle/AssetBundleRequest.h"

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/persistence/assetbundle/AssetBundlePlayerHooks.h"

void CollectRequestedAssets(const AssetBundle::AssetMap& results, bool done, void* requestedType,
                            bool firstOnly, dynamic_array<Object*>& out)
{
    out.clear();
    if (!done)
        return;
    AssetBundlePlayerHooks& hooks = GetAssetBundlePlayerHooks();
    for (const auto& [name, info] : results)
    {
        Object* object = InstanceIDToObject(info.asset.GetInstanceID());
        if (object == nullptr || !hooks.HasWrapperOfType(*object, requestedType))
            continue;
        out.push_back(object);
        if (firstOnly)
            return;
    }
}

Object* GetRequestedAsset(const AssetBundle::AssetMap& results, bool done, void* requestedType)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    CollectRequestedAssets(results, done, requestedType, true, objects);
    return objects.empty() ? nullptr : objects.front();
}

dynamic_array<Object*> GetAllRequestedAssets(const AssetBundle::AssetMap& results, bool done,
                                             void* requestedType)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    CollectRequestedAssets(results, done, requestedType, false, objects);
    return objects;
}
