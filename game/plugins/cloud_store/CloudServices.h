#pragma once
// CloudServices: the bridge's cloud key-value store feature, on the
// binding's host. The base stores nothing and answers every read with the
// default value; CloudServicesIos is the device's variant, over the
// platform's default cloud store. The two events are class-wide and stay
// subscribed when the component goes.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "managed/engine/core/PravikBehaviour.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Delegate.h"

namespace game
{

// The platform's reasons for an outside change.
enum class CloudKeyValueStoreChangeReason : int32_t
{
    ServerChange = 0,
    InitialSyncChange = 1,
    QuotaViolationChange = 2,
    AccountChange = 3,
};
PRAVIK_ENUM(CloudKeyValueStoreChangeReason);

class KeyValueStoreSynchronisedCallback final : public pravik::DelegateOf<void(bool)>
{
    PRAVIK_OBJECT(KeyValueStoreSynchronisedCallback, pravik::DelegateOf<void(bool)>)
};

class KeyValueStoreChangedCallback final
    : public pravik::DelegateOf<void(CloudKeyValueStoreChangeReason, pravik::Array<System::String*>*)>
{
    PRAVIK_OBJECT(KeyValueStoreChangedCallback,
                  pravik::DelegateOf<void(CloudKeyValueStoreChangeReason, pravik::Array<System::String*>*)>)
};

class CloudServices : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(CloudServices, TavroEngine::PravikBehaviour)
public:
    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // A synchronisation result sent as text: "true" or "false" in any
    // letter case, white space around it ignored.
    virtual void KeyValueStoreDidSynchronise(System::String* result);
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

    static void add_KeyValueStoreDidSynchroniseEvent(KeyValueStoreSynchronisedCallback* value);
    static void remove_KeyValueStoreDidSynchroniseEvent(KeyValueStoreSynchronisedCallback* value);
    static void add_KeyValueStoreDidChangeExternallyEvent(KeyValueStoreChangedCallback* value);
    static void remove_KeyValueStoreDidChangeExternallyEvent(KeyValueStoreChangedCallback* value);

    // Log the result under the bridge's tag, then tell the subscribers.
    static void OnKeyValueStoreDidSynchronise(bool success);
    static void OnKeyValueStoreDidChangeExternally(CloudKeyValueStoreChangeReason reason,
                                                   pravik::Array<System::String*>* changedKeys);
    // Raises for a number the platform does not use.
    static CloudKeyValueStoreChangeReason ConvertToChangeReason(int32_t reason);

    static inline KeyValueStoreSynchronisedCallback* KeyValueStoreDidSynchroniseEvent = nullptr;
    static inline KeyValueStoreChangedCallback* KeyValueStoreDidChangeExternallyEvent = nullptr;
};

// The device's store.
class CloudServicesIos final : public CloudServices
{
    PRAVIK_OBJECT(CloudServicesIos, CloudServices)
public:
    void Ctor() { CloudServices::Ctor(); }

    // The change event's payload: {"reason": n, "keys": [...]}.
    void CloudKeyValueStoreDidChangeExternally(System::String* message) override;
    // From now on the changes another device made are told at each
    // synchronisation.
    void Initialise() override { s_Observing = true; }
    bool IsAvailable() override;
    void SetBool(System::String* key, bool value) override;
    void SetLong(System::String* key, int64_t value) override;
    void SetDouble(System::String* key, double value) override;
    void SetString(System::String* key, System::String* value) override;
    // None, or a collection whose text is the JSON null, takes the value away.
    void SetList(System::String* key, pravik::Object* value) override;
    void SetDictionary(System::String* key, pravik::Object* value) override;
    bool GetBool(System::String* key) override;
    int64_t GetLong(System::String* key) override;
    double GetDouble(System::String* key) override;
    System::String* GetString(System::String* key) override;
    // None when the key holds no collection; one of the other kind is an
    // invalid cast.
    pravik::Object* GetList(System::String* key) override;
    pravik::Object* GetDictionary(System::String* key) override;
    // Always tells its result; outside changes it found come first, as the
    // change event, once Initialise has run.
    void Synchronise() override;
    void RemoveKey(System::String* key) override;

    // Once per process, as the platform's observer is.
    static inline bool s_Observing = false;
};

} // namespace game
