/*
 * Passes the game's cloud store calls to the platform's store, turning managed strings into UTF-8
 * on the way in and back on the way out. A synchronisation collects the changed keys, and if there
 * are some, raises them as one event to the handlers in a class-wide list. Callers reach the store
 * through PlatformServices, which makes the device variant when none has been set. The tables at
 * the end describe the classes to the runtime.
 */
#include "game/plugins/platform/CloudKeyValueStore.h"

#include <string>
#include <vector>

#include "managed/engine/core/Debug.h"
#include "platform/uikit/LocalCloudStore.h"

namespace game
{

using System::String;
using System::Collections::Generic::List;

// Null until the first handler is added, so removing and raising both test for it.
List<CloudChangeHandler*>* CloudKeyValueStore::ChangedExternally = nullptr;
// Null means not made yet: after set_CloudStore(nullptr) the next get_CloudStore makes a fresh
// device store.
CloudKeyValueStore* PlatformServices::CloudStore = nullptr;

void CloudKeyValueStore::AddChangedExternally(CloudChangeHandler* handler)
{
    // A null handler is dropped here because the raise calls every entry without a test.
    if (handler == nullptr)
        return;
    if (ChangedExternally == nullptr)
        ChangedExternally = pravik::New<List<CloudChangeHandler*>>();
    // Adding the same handler twice leaves one entry, so it hears each change once and a single
    // removal is enough to silence it.
    if (!ChangedExternally->Contains(handler))
        ChangedExternally->Add(handler);
}

void CloudKeyValueStore::RemoveChangedExternally(CloudChangeHandler* handler)
{
    if (ChangedExternally != nullptr)
        ChangedExternally->Remove(handler);
}

void CloudKeyValueStore::RaiseChangedExternally(int32_t reason, pravik::Array<String*>* keys)
{
    if (ChangedExternally == nullptr)
        return;
    // A handler may leave the event while it runs.
    auto* handlers = pravik::New<List<CloudChangeHandler*>>();
    // The calls run over this copy: a handler removed during the raise is still called in this
    // round, and one added during it first hears the next change.
    for (CloudChangeHandler* handler : *ChangedExternally)
        handlers->Add(handler);
    for (CloudChangeHandler* handler : *handlers)
        handler->OnChangedExternally(reason, keys);
}

bool LocalCloudKeyValueStore::IsAvailable()
{
    return UIKitGetCloudStore().IsAvailable();
}

void LocalCloudKeyValueStore::Synchronise()
{
    const std::vector<std::string> changed = UIKitGetCloudStore().Synchronise();
    // No changed keys means no event, so handlers are not called with an empty array from here.
    if (changed.empty())
        return;
    // One array for the whole synchronisation, in the platform's order: two changed keys give one
    // event with two entries, not two events.
    auto* keys = pravik::Array<String*>::New(uint32_t(changed.size()));
    for (size_t i = 0; i < changed.size(); ++i)
        keys->Data()[i] = String::New(changed[i]);
    RaiseChangedExternally(UIKitLocalCloudStore::kChangeOnServer, keys);
}

// A null key is ignored, while a null value is handed on as empty text. The method returns
// nothing, so a write the platform refuses shows only as a logged error naming the key.
void LocalCloudKeyValueStore::SetString(String* key, String* value)
{
    if (key == nullptr)
        return;
    if (!UIKitGetCloudStore().SetString(key->ToUtf8(), value != nullptr ? value->ToUtf8() : std::string()))
        TavroEngine::Debug::LogError(String::Concat(String::New("The cloud store could not keep "), key));
}

String* LocalCloudKeyValueStore::GetString(String* key)
{
    std::string value;
    // The null test must come first, since the key is converted in the same condition. Null is the
    // answer both for a null key and for a failed read; a key found with empty text gives an empty
    // string instead.
    if (key == nullptr || !UIKitGetCloudStore().GetString(key->ToUtf8(), value))
        return nullptr;
    return String::New(value);
}

CloudKeyValueStore* PlatformServices::get_CloudStore()
{
    if (CloudStore == nullptr)
        CloudStore = pravik::New<LocalCloudKeyValueStore>();
    return CloudStore;
}

namespace
{
pravik::MethodInfo kHandlerMethods[] = {
    PRAVIK_CTOR(CloudChangeHandler, kPublicMethod),
    PRAVIK_METHOD(CloudChangeHandler, OnChangedExternally, kVirtualMethod | pravik::kMethodNewSlot),
};
pravik::FieldInfo kStoreFields[] = {
    PRAVIK_STATIC_FIELD(CloudKeyValueStore, ChangedExternally, pravik::kFieldPublic),
};
// The base introduces these virtual methods, hence the new-slot flag; kLocalStoreMethods leaves it
// out because its entries override them.
pravik::MethodInfo kStoreMethods[] = {
    PRAVIK_CTOR(CloudKeyValueStore, kPublicMethod),
    PRAVIK_METHOD(CloudKeyValueStore, IsAvailable, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(CloudKeyValueStore, Synchronise, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(CloudKeyValueStore, SetString, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(CloudKeyValueStore, GetString, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(CloudKeyValueStore, AddChangedExternally, kStaticMethod),
    PRAVIK_METHOD(CloudKeyValueStore, RemoveChangedExternally, kStaticMethod),
};
pravik::MethodInfo kLocalStoreMethods[] = {
    PRAVIK_CTOR(LocalCloudKeyValueStore, kPublicMethod),
    PRAVIK_METHOD(LocalCloudKeyValueStore, IsAvailable, kVirtualMethod),
    PRAVIK_METHOD(LocalCloudKeyValueStore, Synchronise, kVirtualMethod),
    PRAVIK_METHOD(LocalCloudKeyValueStore, SetString, kVirtualMethod),
    PRAVIK_METHOD(LocalCloudKeyValueStore, GetString, kVirtualMethod),
};
pravik::FieldInfo kCloudKeyValueStoreServicesFields[] = {
    PRAVIK_STATIC_FIELD(PlatformServices, CloudStore, pravik::kFieldPublic),
};
pravik::MethodInfo kCloudKeyValueStoreServicesMethods[] = {
    PRAVIK_METHOD(PlatformServices, get_CloudStore, kStaticAccessor),
    PRAVIK_METHOD(PlatformServices, set_CloudStore, kStaticAccessor),
};
} // namespace

PRAVIK_DEFINE_CLASS(CloudChangeHandler,
                    {.image = kGameImage, .name = "CloudChangeHandler", .methods = kHandlerMethods});
PRAVIK_DEFINE_CLASS(CloudKeyValueStore, {.image = kGameImage,
                                         .name = "CloudKeyValueStore",
                                         .fields = kStoreFields,
                                         .methods = kStoreMethods});
PRAVIK_DEFINE_CLASS(LocalCloudKeyValueStore,
                    {.image = kGameImage, .name = "LocalCloudKeyValueStore", .methods = kLocalStoreMethods});
// Abstract and sealed together is how the managed type system marks a static class, so the table
// has no constructor.
PRAVIK_DEFINE_CLASS(PlatformServices,
                    {.image = kGameImage,
                     .name = "PlatformServices",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .fields = kCloudKeyValueStoreServicesFields,
                     .methods = kCloudKeyValueStoreServicesMethods});

} // namespace game
