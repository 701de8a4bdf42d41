/*
 * Resolves an asset name to bundle entries when a request is built, queuing the instance IDs to
 * load, and later turns those entries into objects of the requested type. Both result getters go
 * through one collecting function and differ in whether it stops at the first match.
 */
#include "runtime/persistence/assetbundle/AssetBundleRequest.h"

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/persistence/assetbundle/AssetBundleBuildInfo.h"

AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(const AssetBundle& bundle, const char* name,
                                                             void* requestedType)
    : m_RequestedType(requestedType)
{
    EngineString key(name != nullptr ? name : "");
    // Container paths are tried before the name index, and the first index with a match ends the
    // search. A key present in both therefore gives only the container's entries. A null name is
    // looked up as an empty key, and no match leaves the request without results.
    for (const AssetBundle::AssetMap* index : {&bundle.m_Container, &bundle.GetNameIndex()})
    {
        auto [first, last] = index->equal_range(key);
        if (first == last)
            continue;
        for (auto entry = first; entry != last; ++entry)
        {
            m_Results.insert(*entry);
            // The objects the asset needs come first, then the asset.
            bundle.GetPreloadRange(entry->second.asset.GetInstanceID(), GetInstanceIDs());
            GetInstanceIDs().push_back(entry->second.asset.GetInstanceID());
        }
        break;
    }
}

void CollectRequestedAssets(const AssetBundle::AssetMap& results, bool done, void* requestedType,
                            bool firstOnly, dynamic_array<Object*>& out)
{
    // Cleared before the done check, so an unfinished request cannot leave a caller with older
    // results.
    out.clear();
    if (!done)
        return;
    IAssetBundleBuildInfo& hooks = GetAssetBundleBuildInfo();
    for (const auto& [name, info] : results)
    {
        Object* object = InstanceIDToObject(info.asset.GetInstanceID());
        // Entries whose object is missing or has another wrapper type are passed over. If the
        // first of three entries has the wrong type, firstOnly returns the second and never
        // touches the third.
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
