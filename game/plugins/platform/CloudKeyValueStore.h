#pragma once
// CloudKeyValueStore: the account's cloud key-value store as the game sees
// it. The base is the store of a device without one: unavailable, every
// read none, every write dropped. LocalCloudKeyValueStore is the device's
// store (a folder per account, platform/uikit). An outside change is raised
// class-wide, on the main thread, from the synchronisation that found it.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/Array.h"
#include "platform/pravik/Collections/List.h"
#include "platform/pravik/String.h"

namespace game
{

// Receives the store's outside changes: the platform's reason (0 change on
// the server, 1 initial synchronisation, 2 quota exceeded, 3 change of
// account) and the keys changed.
class CloudChangeHandler : public pravik::Object
{
    PRAVIK_OBJECT(CloudChangeHandler, pravik::Object)
public:
    void Ctor() {}
    virtual void OnChangedExternally(int32_t, pravik::Array<System::String*>*) {}
};

class CloudKeyValueStore : public pravik::Object
{
    PRAVIK_OBJECT(CloudKeyValueStore, pravik::Object)
public:
    void Ctor() {}

    virtual bool IsAvailable() { return false; }
    virtual void Synchronise() {}
    virtual void SetString(System::String*, System::String*) {}
    virtual System::String* GetString(System::String*) { return nullptr; }

    // The ChangedExternally event; a handler is added once.
    static void AddChangedExternally(CloudChangeHandler* handler);
    static void RemoveChangedExternally(CloudChangeHandler* handler);
    static void RaiseChangedExternally(int32_t reason, pravik::Array<System::String*>* keys);

    static System::Collections::Generic::List<CloudChangeHandler*>* ChangedExternally;
};

// The store of this device: UIKitGetCloudStore.
class LocalCloudKeyValueStore final : public CloudKeyValueStore
{
    PRAVIK_OBJECT(LocalCloudKeyValueStore, CloudKeyValueStore)
public:
    void Ctor() {}

    bool IsAvailable() override;
    // Changes another process made since the last synchronisation are raised
    // as reason 0.
    void Synchronise() override;
    void SetString(System::String* key, System::String* value) override;
    System::String* GetString(System::String* key) override;
};

class PlatformServices final : public pravik::Object
{
    PRAVIK_OBJECT(PlatformServices, pravik::Object)
public:
    // The device's store, made on first use; a test may put its own.
    static CloudKeyValueStore* get_CloudStore();
    static void set_CloudStore(CloudKeyValueStore* store) { CloudStore = store; }

    static CloudKeyValueStore* CloudStore;
};

} // namespace game
