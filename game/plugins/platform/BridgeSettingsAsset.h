#pragma once
// BridgeSettingsAsset<T>: the bridge's settings asset, loaded on the first
// read of Current from the resources folder that the bridge's asset path
// names (named after T), or registered by the asset itself when the engine
// enables it first. A destroyed asset reads as none and is loaded again.
#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/Debug.h"
#include "managed/engine/core/Resources.h"
#include "managed/engine/core/ScriptableObject.h"

namespace game
{

pravik::ClassInfo* BridgeSettingsAssetDefinition();

struct BridgeSettingsPaths
{
    // Where the bridge's settings asset lies in the project: the asset root,
    // the resources folder, then the folder inside the resources.
    static constexpr const char* kAssetPath = "Assets/Resources/PlatformBridge";

    // The resources folder of an asset path: the segments after the first
    // two (leading '/' ignored), joined by '/'; none for two segments; none,
    // logged as an error, for fewer.
    static System::String* FolderOf(System::String* assetPath);
    // The resource path of an asset named `name` in the folder.
    static System::String* ResourcePath(System::String* folder, System::String* name);
};

template <typename T> class BridgeSettingsAsset : public TavroEngine::ScriptableObject
{
public:
    using PravikBase = TavroEngine::ScriptableObject;
    friend pravik::ClassInfo* PravikClassOf(BridgeSettingsAsset const*) { return StaticClass(); }

    void Ctor() { TavroEngine::ScriptableObject::Ctor(); }

    static T* get_Current()
    {
        if (!TavroEngine::Object::op_Implicit(Instance))
            Instance = Load(System::String::New(pravik::ClassOf<T>()->decl.name));
        return Instance;
    }
    // None when nothing lies there; InvalidCastException when it is no T.
    static T* Load(System::String* name)
    {
        return TavroEngine::Resources::Load<T>(BridgeSettingsPaths::ResourcePath(Folder(), name));
    }
    // The enable handler's first step.
    void Register()
    {
        if (!TavroEngine::Object::op_Implicit(Instance))
            Instance = pravik::Cast<T>(this);
    }
    virtual void OnSettingsEnabled() {}
    virtual void OnSettingsDisabled() {}
    virtual void OnSettingsChanged() {}
    virtual void OnSettingsReset() {}

    static System::String* Folder()
    {
        // Once per T, as its class initialisation does.
        static System::String* folder =
            BridgeSettingsPaths::FolderOf(System::String::New(BridgeSettingsPaths::kAssetPath));
        return folder;
    }

    static pravik::ClassInfo* StaticClass()
    {
        using S = BridgeSettingsAsset<T>;
        static pravik::MethodInfo methods[] = {
            PRAVIK_CTOR(S, kPublicMethod),
            PRAVIK_METHOD(S, get_Current, kStaticAccessor),
            PRAVIK_METHOD(S, Load, kStaticMethod),
            PRAVIK_METHOD(S, Register, kPublicMethod),
        };
        return GenericInstanceClass<S, T>(&BridgeSettingsAssetDefinition,
                                          &pravik::ClassOf<TavroEngine::ScriptableObject>, methods);
    }

    static inline T* Instance = nullptr; // static data the collector scans
};

} // namespace game
