#pragma once
// CloudServices: the bridge's cloud key-value store feature, on the
// binding's host. The base stores nothing and answers every read with the
// default value; CloudServicesIos is the device's variant, over the
// platform's default cloud store.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class CloudServices : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(CloudServices, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    virtual void CloudKeyValueStoreDidChangeExternally(System::String*) {}
    virtual void Initialise() {}
    virtual bool IsAvailable() { return false; }
    virtual void SetBool(System::String*, bool) {}
    virtual void SetLong(System::String*, int64_t) {}
    virtual void SetDouble(System::String*, double) {}
    virtual void SetString(System::String*, System::String*) {}
    // Lists and dictionaries as the bridge's JSON reader makes them.
    virtual void SetList(System::String*, pravik::Object*) {}
    virtual void SetDictionary(System::String*, pravik::Object*) {}
    virtual bool GetBool(System::String*) { return false; }
    virtual int64_t GetLong(System::String*) { return 0; }
    virtual double GetDouble(System::String*) { return 0.0; }
    virtual System::String* GetString(System::String*) { return nullptr; }
    virtual pravik::Object* GetList(System::String*) { return nullptr; }
    virtual pravik::Object* GetDictionary(System::String*) { return nullptr; }
    // No event from the base.
    virtual void Synchronise() {}
    virtual void RemoveKey(System::String*) {}
};

// The device's store; its operations over the platform's cloud store come
// with the store's own bridge.
class CloudServicesIos final : public CloudServices
{
    PRAVIK_OBJECT(CloudServicesIos, CloudServices)
public:
    void Ctor() { CloudServices::Ctor(); }
};

} // namespace game
