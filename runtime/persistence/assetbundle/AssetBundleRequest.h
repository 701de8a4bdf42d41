#pragma once

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/assetbundle/AssetBundle.h"
#include "runtime/persistence/loading/PreloadManagerOperation.h"

class Object;

// A request for the assets a loaded bundle lists under one name (its
// container path, or its file name without folders and extension): the
// assets and the objects listed to load before them are read on the loading
// thread and integrated like any load; scripts then read the results
// through the getters below as an AssetBundleRequest. The requested type is
// the managed type object, which the runtime keeps for as long as its class.
class AssetBundleLoadAssetOperation final : public LoadOperation
{
public:
    AssetBundleLoadAssetOperation(const AssetBundle& bundle, const char* name, void* requestedType);

    const AssetBundle::AssetMap& GetResults() const { return m_Results; }
    void* GetRequestedType() const { return m_RequestedType; }

private:
    AssetBundle::AssetMap m_Results;
    void* m_RequestedType;
};

// The results of an asset request as scripts see them: the objects of the
// request's entries, in entry order, that exist and whose managed wrapper is
// of the requested managed type (or derives from it). Nothing before the
// request is done. Main thread; an entry's object is loaded when needed.
void CollectRequestedAssets(const AssetBundle::AssetMap& results, bool done, void* requestedType,
                            bool firstOnly, dynamic_array<Object*>& out);
// The first collected object, or null.
Object* GetRequestedAsset(const AssetBundle::AssetMap& results, bool done, void* requestedType);
// Every collected object (array label kMemTempAlloc).
dynamic_array<Object*> GetAllRequestedAssets(const AssetBundle::AssetMap& results, bool done,
                                             void* requestedType);
