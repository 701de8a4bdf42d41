/*
 * Holds the one shared registry and the current platform name in two statics, and finds platforms
 * by name. Both accessors fill the same cache, but only get_Instance makes an empty registry when
 * none loads; once it has, get_LoadedInstance returns that one too. The platform name does not
 * depend on the registry and can be set before one is loaded.
 */
#include "game/toolkit2d/collections/px2dResourceRegistry.h"

namespace game
{

namespace
{
using System::String;

pravik::FieldInfo kResourceRegistryEntryFields[] = {
    PRAVIK_FIELD(px2dResourceEntry, editorText, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dResourceEntry, resourceName, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dResourceEntry, resourceKey, pravik::kFieldPublic),
};
pravik::MethodInfo kResourceRegistryEntryMethods[] = {PRAVIK_CTOR(px2dResourceEntry, kPublicMethod)};
pravik::FieldInfo kHandleFields[] = {PRAVIK_FIELD(px2dResourceHandle, storedObject, pravik::kFieldPublic)};
pravik::MethodInfo kHandleMethods[] = {PRAVIK_CTOR(px2dResourceHandle, kPublicMethod)};
pravik::FieldInfo kRegistryFields[] = {
    PRAVIK_FIELD(px2dResourceRegistry, platformList, pravik::kFieldPublic),
    PRAVIK_FIELD(px2dResourceRegistry, resourceTable, pravik::kFieldPublic),
    PRAVIK_STATIC_FIELD(px2dResourceRegistry, s_CachedInstance, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(px2dResourceRegistry, s_CurrentPlatform, pravik::kFieldPrivate),
};
pravik::MethodInfo kRegistryMethods[] = {
    PRAVIK_CTOR(px2dResourceRegistry, kPublicMethod),
    PRAVIK_METHOD(px2dResourceRegistry, get_Instance, kStaticAccessor),
    PRAVIK_METHOD(px2dResourceRegistry, get_LoadedInstance, kStaticAccessor),
    PRAVIK_METHOD(px2dResourceRegistry, GetCurrentPlatform, kStaticMethod),
    PRAVIK_METHOD(px2dResourceRegistry, SetCurrentPlatform, kStaticMethod),
    PRAVIK_METHOD(px2dResourceRegistry, UsesBuildMaterialOverride, kStaticMethod),
    PRAVIK_METHOD(px2dResourceRegistry, PlatformByName, kStaticMethod),
};

// The one load path for both accessors. The result can be empty, and each caller tests it before
// caching.
px2dResourceRegistry* LoadRegistry()
{
    return TavroEngine::Resources::Load<px2dResourceRegistry>(
        String::New(px2dResourceRegistry::kRegistryPath));
}
} // namespace

PRAVIK_DEFINE_CLASS(px2dResourceEntry, {.image = kGameImage,
                                        .name = "px2dResourceEntry",
                                        .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                        .fields = kResourceRegistryEntryFields,
                                        .methods = kResourceRegistryEntryMethods});
PRAVIK_DEFINE_CLASS(px2dResourceHandle, {.image = kGameImage,
                                         .name = "px2dResourceHandle",
                                         .fields = kHandleFields,
                                         .methods = kHandleMethods});
PRAVIK_DEFINE_CLASS(px2dResourceRegistry, {.image = kGameImage,
                                           .name = "px2dResourceRegistry",
                                           .fields = kRegistryFields,
                                           .methods = kRegistryMethods});

px2dResourceRegistry* px2dResourceRegistry::s_CachedInstance = nullptr;
// Null stands for not set. GetCurrentPlatform turns it into an empty string, so callers never have
// to test for null before the first SetCurrentPlatform.
String* px2dResourceRegistry::s_CurrentPlatform = nullptr;

void px2dResourceEntry::Ctor()
{
    // Empty strings instead of null, so an entry not filled in yet has a name that ResolveNamed
    // can compare.
    editorText = String::Empty();
    resourceName = String::Empty();
    resourceKey = String::Empty();
}

void px2dResourceRegistry::Ctor()
{
    TavroEngine::ScriptableObject::Ctor();
    platformList = pravik::Array<px2dPlatformScale*>::New({
        pravik::New<px2dPlatformScale>(String::New("1x"), 1.0f),
        pravik::New<px2dPlatformScale>(String::New("2x"), 2.0f),
        pravik::New<px2dPlatformScale>(String::New("4x"), 4.0f),
    });
    // An empty table rather than none: ResolveNamed walks it, finds no entry and returns null.
    resourceTable = pravik::Array<px2dResourceEntry*>::New(0);
}

px2dResourceRegistry* px2dResourceRegistry::get_Instance()
{
    // When the cached reference tests false, the code below runs again and replaces it.
    if (TavroEngine::Object::op_Implicit(s_CachedInstance))
        return s_CachedInstance;
    px2dResourceRegistry* registry = LoadRegistry();
    // With no asset at the path, an instance with the default platforms takes its place, so
    // callers such as LoadNamed can use the result without a test.
    if (!TavroEngine::Object::op_Implicit(registry))
        registry = TavroEngine::ScriptableObject::CreateInstance<px2dResourceRegistry>();
    s_CachedInstance = registry;
    // An asset outlives scene loads unless the unused-asset collection takes
    // it (keeping across loads is for game objects): it is kept from that.
    int32_t flags = static_cast<int32_t>(registry->get_hideFlags()) |
                    static_cast<int32_t>(TavroEngine::HideFlags::DontUnloadUnusedAsset);
    registry->set_hideFlags(static_cast<TavroEngine::HideFlags>(flags));
    return registry;
}

px2dResourceRegistry* px2dResourceRegistry::get_LoadedInstance()
{
    if (!TavroEngine::Object::op_Implicit(s_CachedInstance))
    {
        px2dResourceRegistry* registry = LoadRegistry();
        // Only a successful load is cached. While the asset is missing, each call tries the load
        // again and leaves the cache alone.
        if (TavroEngine::Object::op_Implicit(registry))
            s_CachedInstance = registry;
    }
    // Turns a reference that tests false into a plain null, so that PlatformByName can compare
    // with nullptr.
    return TavroEngine::Object::op_Implicit(s_CachedInstance) ? s_CachedInstance : nullptr;
}

String* px2dResourceRegistry::GetCurrentPlatform()
{
    return s_CurrentPlatform != nullptr ? s_CurrentPlatform : String::Empty();
}

void px2dResourceRegistry::SetCurrentPlatform(String* name)
{
    // The comparison is ordinal, so "2x" and "2X" are different platforms. An equal name keeps the
    // string object already stored.
    if (String::CompareOrdinal(GetCurrentPlatform(), name) != 0)
        s_CurrentPlatform = name;
}

px2dPlatformScale* px2dResourceRegistry::PlatformByName(String* name)
{
    // Uses the accessor that never makes a registry, so a mere lookup has no lasting effect beyond
    // caching a loaded one. Without a registry or a list the answer is null.
    px2dResourceRegistry* registry = get_LoadedInstance();
    if (registry == nullptr || registry->platformList == nullptr)
        return nullptr;
    // Empty slots are skipped and the first equal name wins. In the default list "2x" finds the
    // platform of scale 2; an unlisted name gives null.
    for (px2dPlatformScale* platform : *registry->platformList)
        if (platform != nullptr && String::Equals(platform->platformName, name))
            return platform;
    return nullptr;
}

} // namespace game
