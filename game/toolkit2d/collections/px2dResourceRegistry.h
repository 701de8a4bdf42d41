#pragma once
// px2dResourceRegistry: the toolkit's one settings asset in the resources.
// It names the asset platforms (texture-resolution variants), holds the
// current platform that collections and fonts pick their variant by, and
// maps resource names to the keys of holder assets
// (px2dResourceHandle, stored under kHandlePrefix + key), so that a variant
// loads by name at run time.
#include "game/plugins/GameMetadata.h"
#include "game/toolkit2d/collections/px2dToolkitRecords.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/ScriptableObject.h"

namespace game
{

class px2dResourceEntry final : public pravik::Object
{
    PRAVIK_OBJECT(px2dResourceEntry, pravik::Object)
public:
    void Ctor();

    System::String* editorText; // the editor's, not read at run time
    System::String* resourceName;
    System::String* resourceKey;
};

// The holder of one loadable asset: its one reference is the real asset.
class px2dResourceHandle final : public TavroEngine::ScriptableObject
{
    PRAVIK_OBJECT(px2dResourceHandle, TavroEngine::ScriptableObject)
public:
    void Ctor() { TavroEngine::ScriptableObject::Ctor(); }

    TavroEngine::Object* storedObject;
};

class px2dResourceRegistry final : public TavroEngine::ScriptableObject
{
    PRAVIK_OBJECT(px2dResourceRegistry, TavroEngine::ScriptableObject)
public:
    // The three default platforms (scales 1, 2 and 4) and no resources.
    void Ctor();

    // Loaded from the resources at kRegistryPath, else made empty; kept for
    // the run and across scene loads.
    static px2dResourceRegistry* get_Instance();
    // The registry when one is cached or can be loaded (never made).
    static px2dResourceRegistry* get_LoadedInstance();
    // Empty until set.
    static System::String* GetCurrentPlatform();
    // Already resolved collections and fonts keep their variant.
    static void SetCurrentPlatform(System::String* name);
    static bool UsesBuildMaterialOverride() { return false; }
    static px2dPlatformScale* PlatformByName(System::String* name);

    // The resource the first entry of that name (ordinal) holds, as a T.
    template <typename T> static T* LoadNamed(System::String* name)
    {
        return get_Instance()->ResolveNamed<T>(name);
    }
    template <typename T> static T* LoadById(System::String* key)
    {
        get_Instance();
        return LoadHandleObject<T>(key);
    }
    template <typename T> T* ResolveNamed(System::String* name)
    {
        if (resourceTable != nullptr)
            for (px2dResourceEntry* entry : *resourceTable)
                if (entry != nullptr && System::String::Equals(entry->resourceName, name))
                    return LoadHandleObject<T>(entry->resourceKey);
        return nullptr;
    }
    // None without a holder or when it holds none; a held object that is not
    // a T raises InvalidCastException naming both types.
    template <typename T> static T* LoadHandleObject(System::String* key)
    {
        px2dResourceHandle* handle = TavroEngine::Resources::Load<px2dResourceHandle>(
            System::String::Concat(System::String::New(kHandlePrefix), key));
        if (!TavroEngine::Object::op_Implicit(handle) ||
            !TavroEngine::Object::op_Implicit(handle->storedObject))
            return nullptr;
        return pravik::Cast<T>(handle->storedObject);
    }

    static constexpr const char* kRegistryPath = "px2d/ResourceRegistry";
    static constexpr const char* kHandlePrefix = "px2d/handles/";

    pravik::Array<px2dPlatformScale*>* platformList;
    pravik::Array<px2dResourceEntry*>* resourceTable;

    static px2dResourceRegistry* s_CachedInstance;
    static System::String* s_CurrentPlatform;
};

} // namespace game
