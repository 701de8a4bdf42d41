#pragma once

#include <cstdint>

#include "runtime/foundation/system/Hash128.h"

class Object;

// What the bundle code asks of the layers above it: the layout hashes the
// build settings hold and the scripting bridge's type test of a request's
// results. The player installs its implementation at start-up; until then the
// defaults answer: no hash is known (zeros) and no object has a managed
// wrapper.
class IAssetBundleBuildInfo
{
public:
    virtual ~IAssetBundleBuildInfo();

    // The layout hash the build expects of a run-time class or of a script
    // type (by its script identifier); zeros for a key it does not list.
    virtual Hash128 GetRuntimeClassHash(int32_t classID);
    virtual Hash128 GetScriptHash(const Hash128& scriptID);

    // Whether the object has a managed wrapper whose class is the requested
    // managed type or derives from it.
    virtual bool HasWrapperOfType(Object& object, void* requestedType);
};

IAssetBundleBuildInfo& GetAssetBundleBuildInfo();
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetAssetBundleBuildInfo(IAssetBundleBuildInfo* assetBundleBuildInfo);
