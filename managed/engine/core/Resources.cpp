/*
 * Forwards asset loading and unloading to the engine through bindings named by full managed
 * signature, and describes the class to the runtime. Both Load overloads end in one binding,
 * because the one-argument form supplies a type and calls the other.
 */
#include "managed/engine/core/Resources.h"

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"

namespace TavroEngine
{

namespace
{
Binding<TavroEngine::Object*(System::String*, System::Type*)>
    s_Load("TavroEngine.Resources::Load(System.String,System.Type)");
Binding<void(TavroEngine::Object*)> s_UnloadAsset("TavroEngine.Resources::UnloadAsset(TavroEngine.Object)");

// Two rows share the name Load, so each static_cast picks its overload by parameter list; a bare
// &Resources::Load would be ambiguous.
pravik::MethodInfo kResourcesMethods[] = {
    PRAVIK_METHOD_AS("Load",
                     static_cast<TavroEngine::Object* (*)(System::String*, System::Type*)>(&Resources::Load),
                     kStaticMethod),
    PRAVIK_METHOD_AS("Load", static_cast<TavroEngine::Object* (*)(System::String*)>(&Resources::Load),
                     kStaticMethod),
    PRAVIK_METHOD(Resources, UnloadAsset, kStaticMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(Resources, {.image = kEngineImage,
                                .nameSpace = "TavroEngine",
                                .name = "Resources",
                                .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                .methods = kResourcesMethods});

TavroEngine::Object* Resources::Load(System::String* path, System::Type* systemTypeInstance)
{
    return s_Load(path, systemTypeInstance);
}

TavroEngine::Object* Resources::Load(System::String* path)
{
    // The base type of engine objects narrows nothing, so the caller gets the asset without a
    // filter by kind.
    return Load(path, System::Type::Of<TavroEngine::Object>());
}

void Resources::UnloadAsset(TavroEngine::Object* assetToUnload)
{
    s_UnloadAsset(assetToUnload);
}

} // namespace TavroEngine
