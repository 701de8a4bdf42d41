#pragma once
// Loading work the engine does over several frames, as a routine can yield
// or poll it. Each operation holds one reference to the engine's operation,
// whose address is its first field (the routine scheduler reads it there),
// from its creation by the engine until the finaliser gives it back.
#include <cstddef>

#include "managed/engine/core/YieldDirective.h"
#include "platform/pravik/Type.h"

namespace TavroEngine
{

class AssetBundle;

class AsyncOperation : public YieldDirective
{
    PRAVIK_OBJECT(AsyncOperation, YieldDirective)
public:
    void Ctor() { YieldDirective::Ctor(); }

    void InternalDestroy();
    // InternalDestroy, then the base finaliser also when that raised; its
    // exception is raised again afterwards.
    void Finalize() override;

    bool get_isDone();
    float get_progress();
    int32_t get_priority();
    // A negative value is reported and 0 used.
    void set_priority(int32_t value);
    bool get_allowSceneActivation();
    void set_allowSceneActivation(bool value);

    pravik::IntPtr m_Ptr; // the engine's operation; 0 raises "GetRef" in every binding
};

class AssetBundleCreateRequest final : public AsyncOperation
{
    PRAVIK_OBJECT(AssetBundleCreateRequest, AsyncOperation)
public:
    void Ctor() { AsyncOperation::Ctor(); }

    TavroEngine::Object* get_assetBundle();
    void DisableCompatibilityChecks();
};

class AssetBundleRequest final : public AsyncOperation
{
    PRAVIK_OBJECT(AssetBundleRequest, AsyncOperation)
public:
    void Ctor() { AsyncOperation::Ctor(); }

    // The first loaded asset, or null.
    TavroEngine::Object* get_asset();
    // A new array with every loaded asset.
    pravik::Array<TavroEngine::Object*>* get_allAssets();
};

// An asset of the build's resources asked for by path: read synchronously
// at every read of `asset` (nothing is kept on this side).
class ResourceRequest final : public AsyncOperation
{
    PRAVIK_OBJECT(ResourceRequest, AsyncOperation)
public:
    void Ctor() { AsyncOperation::Ctor(); }

    TavroEngine::Object* get_asset();

    System::String* m_Path;
    System::Type* m_Type;
};

static_assert(offsetof(AsyncOperation, m_Ptr) == 16);

} // namespace TavroEngine
