/*
 * Passes calls on loading operations to the engine and registers the four operation classes with
 * the runtime. Nearly every method is one call through a binding that hands over the object
 * itself; the engine finds its operation through m_Ptr, and no result is kept here. The asset of a
 * ResourceRequest is different, as it comes from Resources::Load with the stored path and type.
 * The finaliser ends an operation's life by giving the engine's reference back through
 * InternalDestroy.
 */
#include "managed/engine/core/AsyncOperation.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "managed/engine/core/Resources.h"
#include "platform/pravik/Exception.h"

namespace TavroEngine
{

namespace
{
// Each string names the engine's function with managed parameter types, so int32_t appears as
// System.Int32; the object itself and the result type are not in it. A change to a C++ signature
// here needs its string checked too.
Binding<void(AsyncOperation*)> s_InternalDestroy("TavroEngine.AsyncOperation::InternalDestroy()");
Binding<bool(AsyncOperation*)> s_IsDone("TavroEngine.AsyncOperation::get_isDone()");
Binding<float(AsyncOperation*)> s_Progress("TavroEngine.AsyncOperation::get_progress()");
Binding<int32_t(AsyncOperation*)> s_GetOperationPriority("TavroEngine.AsyncOperation::get_priority()");
Binding<void(AsyncOperation*, int32_t)>
    s_SetOperationPriority("TavroEngine.AsyncOperation::set_priority(System.Int32)");
Binding<bool(AsyncOperation*)>
    s_GetAllowSceneActivation("TavroEngine.AsyncOperation::get_allowSceneActivation()");
Binding<void(AsyncOperation*, bool)>
    s_SetAllowSceneActivation("TavroEngine.AsyncOperation::set_allowSceneActivation(System.Boolean)");
Binding<TavroEngine::Object*(AssetBundleCreateRequest*)>
    s_AssetBundle("TavroEngine.AssetBundleCreateRequest::get_assetBundle()");
Binding<void(AssetBundleCreateRequest*)>
    s_DisableCompatibilityChecks("TavroEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()");
Binding<TavroEngine::Object*(AssetBundleRequest*)> s_Asset("TavroEngine.AssetBundleRequest::get_asset()");
Binding<pravik::Array<TavroEngine::Object*>*(AssetBundleRequest*)>
    s_AllAssets("TavroEngine.AssetBundleRequest::get_allAssets()");

constexpr uint16_t kPublicAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;
// Sequential layout keeps the managed fields in declared order, which matters because m_Ptr is
// read at a fixed place in the object.
constexpr uint32_t kSequential = pravik::kTypePublic | pravik::kTypeSequentialLayout;
constexpr uint32_t kSealedSequential = kSequential | pravik::kTypeSealed;

// Only the base lists m_Ptr; the derived classes inherit it and must not declare it again.
pravik::FieldInfo kAsyncOperationFields[] = {PRAVIK_FIELD(AsyncOperation, m_Ptr, pravik::kFieldAssembly)};
pravik::MethodInfo kAsyncOperationMethods[] = {
    PRAVIK_CTOR(AsyncOperation, pravik::kMethodPublic),
    PRAVIK_METHOD(AsyncOperation, InternalDestroy, pravik::kMethodPrivate),
    PRAVIK_METHOD(AsyncOperation, Finalize, pravik::kMethodFamily | pravik::kMethodVirtual),
    PRAVIK_METHOD(AsyncOperation, get_isDone, kPublicAccessor),
    PRAVIK_METHOD(AsyncOperation, get_progress, kPublicAccessor),
    PRAVIK_METHOD(AsyncOperation, get_priority, kPublicAccessor),
    PRAVIK_METHOD(AsyncOperation, set_priority, kPublicAccessor),
    PRAVIK_METHOD(AsyncOperation, get_allowSceneActivation, kPublicAccessor),
    PRAVIK_METHOD(AsyncOperation, set_allowSceneActivation, kPublicAccessor),
};
pravik::MethodInfo kAssetBundleCreateRequestMethods[] = {
    PRAVIK_CTOR(AssetBundleCreateRequest, pravik::kMethodPublic),
    PRAVIK_METHOD(AssetBundleCreateRequest, get_assetBundle, kPublicAccessor),
    PRAVIK_METHOD(AssetBundleCreateRequest, DisableCompatibilityChecks, pravik::kMethodPublic),
};
pravik::MethodInfo kAssetBundleRequestMethods[] = {
    PRAVIK_CTOR(AssetBundleRequest, pravik::kMethodPublic),
    PRAVIK_METHOD(AssetBundleRequest, get_asset, kPublicAccessor),
    PRAVIK_METHOD(AssetBundleRequest, get_allAssets, kPublicAccessor),
};
pravik::FieldInfo kResourceRequestFields[] = {
    PRAVIK_FIELD(ResourceRequest, m_Path, pravik::kFieldAssembly),
    PRAVIK_FIELD(ResourceRequest, m_Type, pravik::kFieldAssembly),
};
pravik::MethodInfo kResourceRequestMethods[] = {
    PRAVIK_CTOR(ResourceRequest, pravik::kMethodPublic),
    PRAVIK_METHOD(ResourceRequest, get_asset, kPublicAccessor),
};
} // namespace

// Not sealed, unlike the three classes below, because they derive from it.
PRAVIK_DEFINE_CLASS(AsyncOperation, {.image = kEngineImage,
                                     .nameSpace = "TavroEngine",
                                     .name = "AsyncOperation",
                                     .flags = kSequential,
                                     .fields = kAsyncOperationFields,
                                     .methods = kAsyncOperationMethods,
                                     .needsFinalizer = true});
// No fields entry, since this class adds none. The finaliser flag is set again on each derived
// class, although Finalize itself is declared only in the base.
PRAVIK_DEFINE_CLASS(AssetBundleCreateRequest, {.image = kEngineImage,
                                               .nameSpace = "TavroEngine",
                                               .name = "AssetBundleCreateRequest",
                                               .flags = kSealedSequential,
                                               .methods = kAssetBundleCreateRequestMethods,
                                               .needsFinalizer = true});
PRAVIK_DEFINE_CLASS(AssetBundleRequest, {.image = kEngineImage,
                                         .nameSpace = "TavroEngine",
                                         .name = "AssetBundleRequest",
                                         .flags = kSealedSequential,
                                         .methods = kAssetBundleRequestMethods,
                                         .needsFinalizer = true});
PRAVIK_DEFINE_CLASS(ResourceRequest, {.image = kEngineImage,
                                      .nameSpace = "TavroEngine",
                                      .name = "ResourceRequest",
                                      .flags = kSealedSequential,
                                      .fields = kResourceRequestFields,
                                      .methods = kResourceRequestMethods,
                                      .needsFinalizer = true});

void AsyncOperation::InternalDestroy()
{
    s_InternalDestroy(this);
}

void AsyncOperation::Finalize()
{
    // With m_Ptr at 0 the binding raises, so the base call sits in the second function, which runs
    // either way; as a plain statement after InternalDestroy it would be skipped. The qualified
    // name makes that call non-virtual, as a virtual one would come straight back here.
    pravik::TryFinally([this] { InternalDestroy(); }, [this] { YieldDirective::Finalize(); });
}

bool AsyncOperation::get_isDone()
{
    // Asked anew at each call, so a polling loop sees the engine's current state.
    return s_IsDone(this);
}

float AsyncOperation::get_progress()
{
    return s_Progress(this);
}

int32_t AsyncOperation::get_priority()
{
    return s_GetOperationPriority(this);
}

void AsyncOperation::set_priority(int32_t value)
{
    // The value goes over unchanged: for -1 the engine receives -1, and the replacement by 0
    // happens behind the binding.
    s_SetOperationPriority(this, value);
}

bool AsyncOperation::get_allowSceneActivation()
{
    return s_GetAllowSceneActivation(this);
}

void AsyncOperation::set_allowSceneActivation(bool value)
{
    s_SetAllowSceneActivation(this, value);
}

TavroEngine::Object* AssetBundleCreateRequest::get_assetBundle()
{
    return s_AssetBundle(this);
}

void AssetBundleCreateRequest::DisableCompatibilityChecks()
{
    s_DisableCompatibilityChecks(this);
}

// Not an override: AsyncOperation has no get_asset, and ResourceRequest declares its own, so a
// caller needs the concrete type.
TavroEngine::Object* AssetBundleRequest::get_asset()
{
    return s_Asset(this);
}

pravik::Array<TavroEngine::Object*>* AssetBundleRequest::get_allAssets()
{
    return s_AllAssets(this);
}

TavroEngine::Object* ResourceRequest::get_asset()
{
    // Uses m_Path and m_Type instead of m_Ptr. Ctor sets neither, so both must be filled in before
    // the first read. A caller that needs the asset more than once should keep the result, as each
    // read loads again.
    return Resources::Load(m_Path, m_Type);
}

} // namespace TavroEngine
