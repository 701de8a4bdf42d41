#pragma once

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/assetbundle/AssetBundle.h"

class Object;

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
