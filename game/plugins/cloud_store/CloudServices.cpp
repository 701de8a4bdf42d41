/*
 * Implements the cloud key-value feature over the UIKit store and passes its news to class-wide
 * subscribers. Setters turn managed keys and values into UTF-8, collections going as JSON text,
 * and log an error when the store does not keep one; getters turn the stored form back.
 * Synchronise wraps the changed keys it finds in the same JSON payload a platform message has, so
 * both kinds of change go through one parser before the event, and then tells the result. The
 * tables at the end describe the classes to the runtime and have to stay in step with the header.
 */
#include "game/plugins/cloud_store/CloudServices.h"

#include <string>
#include <vector>

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/platform/BridgeSingleton.h"
#include "game/plugins/platform_formats/PlatformJson.h"
#include "managed/engine/core/Debug.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/Throw.h"
#include "platform/uikit/LocalCloudStore.h"

namespace game
{

using System::String;

namespace
{

void LogLine(const std::string& line)
{
    DebugConsole::Log(String::New(BridgeSingletonTexts::kLogTag), String::New(line), nullptr);
}

// A fixed set rather than all Unicode white space: a space such as U+3000 is not trimmed, so
// ParseBoolean rejects text that ends in it.
bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x00A0 ||
           c == 0x2028 || c == 0x2029 || c == 0xFEFF;
}

// The word between [begin, end) in any letter case.
bool IsWord(const char16_t* begin, const char16_t* end, const char* word)
{
    for (; *word != 0; ++word, ++begin)
    {
        if (begin == end)
            return false;
        char16_t c = *begin;
        // Folds only A to Z and only in the text, so the word passed in has to be lower case
        // already.
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
        if (c != char16_t(*word))
            return false;
    }
    // The text must end with the word: "trueish" matches all four letters of "true" but has
    // characters left, so it fails.
    return begin == end;
}

// Trims both ends by moving two pointers, without a new string: " True\n" narrows to "True" and
// gives true. Null raises an argument error; empty or all-space text matches neither word and
// raises a format error.
bool ParseBoolean(String* text)
{
    if (text == nullptr)
        pravik::ThrowArgumentNull("value");
    const char16_t* begin = text->Chars();
    const char16_t* end = begin + text->get_Length();
    while (begin != end && IsSpace(*begin))
        ++begin;
    // Text of spaces alone has already brought begin up to end, so this loop does not run and
    // end[-1] stays inside the text.
    while (end != begin && IsSpace(end[-1]))
        --end;
    if (IsWord(begin, end, "true"))
        return true;
    if (IsWord(begin, end, "false"))
        return false;
    pravik::ThrowFormat("String was not recognized as a valid Boolean.");
}

// The payload's value under the key as T, or T's default when the key is
// missing; a value of another kind is an invalid cast.
template <typename T> T* ReferenceIfAvailable(PlatformJson::Dictionary* payload, const char* key)
{
    pravik::Object* value = nullptr;
    if (!payload->TryGetValue(String::New(key), &value))
        return nullptr;
    // The cast lets a null through, so a JSON null under the key reads the same as a missing key.
    return pravik::Cast<T>(value);
}

// A missing key gives 0, which as a change reason means ServerChange. The value is unboxed as
// int64_t, so a payload built in code has to box that exact type, as Synchronise does.
int64_t IntegerIfAvailable(PlatformJson::Dictionary* payload, const char* key)
{
    pravik::Object* value = nullptr;
    if (!payload->TryGetValue(String::New(key), &value))
        return 0;
    return pravik::Unbox<int64_t>(value);
}

} // namespace

// The text is parsed before anything is told, so unreadable text raises with no log line and no
// event.
void CloudServices::KeyValueStoreDidSynchronise(String* result)
{
    OnKeyValueStoreDidSynchronise(ParseBoolean(result));
}

// Combine gives back a delegate holding the old handlers and the new one, which replaces the
// field; a handler added twice is called twice and has to be removed twice.
void CloudServices::add_KeyValueStoreDidSynchroniseEvent(KeyValueStoreSynchronisedCallback* value)
{
    KeyValueStoreDidSynchroniseEvent = pravik::Cast<KeyValueStoreSynchronisedCallback>(
        System::Delegate::Combine(KeyValueStoreDidSynchroniseEvent, value));
}

// Removing the last handler leaves null in the field, the state OnKeyValueStoreDidSynchronise
// tests for before invoking.
void CloudServices::remove_KeyValueStoreDidSynchroniseEvent(KeyValueStoreSynchronisedCallback* value)
{
    KeyValueStoreDidSynchroniseEvent = pravik::Cast<KeyValueStoreSynchronisedCallback>(
        System::Delegate::Remove(KeyValueStoreDidSynchroniseEvent, value));
}

void CloudServices::add_KeyValueStoreDidChangeExternallyEvent(KeyValueStoreChangedCallback* value)
{
    KeyValueStoreDidChangeExternallyEvent = pravik::Cast<KeyValueStoreChangedCallback>(
        System::Delegate::Combine(KeyValueStoreDidChangeExternallyEvent, value));
}

void CloudServices::remove_KeyValueStoreDidChangeExternallyEvent(KeyValueStoreChangedCallback* value)
{
    KeyValueStoreDidChangeExternallyEvent = pravik::Cast<KeyValueStoreChangedCallback>(
        System::Delegate::Remove(KeyValueStoreDidChangeExternallyEvent, value));
}

void CloudServices::OnKeyValueStoreDidSynchronise(bool success)
{
    LogLine(success ? "The cloud store synchronised." : "The cloud store could not synchronise.");
    // Invokes the delegate read once here, so a handler that subscribes or unsubscribes during the
    // call changes the field for the next event, not the list being run.
    if (KeyValueStoreSynchronisedCallback* handlers = KeyValueStoreDidSynchroniseEvent)
        handlers->Invoke(success);
}

// A null changedKeys means the payload named no key list, while an empty array means a list
// without entries; the log tells them apart as "no keys" and "0 keys". Subscribers get the null as
// it is and have to allow for it.
void CloudServices::OnKeyValueStoreDidChangeExternally(CloudKeyValueStoreChangeReason reason,
                                                       pravik::Array<String*>* changedKeys)
{
    LogLine("The cloud store changed elsewhere (reason " + std::to_string(int32_t(reason)) + ", " +
            (changedKeys != nullptr ? std::to_string(changedKeys->Length()) + " keys)." : "no keys)."));
    if (KeyValueStoreChangedCallback* handlers = KeyValueStoreDidChangeExternallyEvent)
        handlers->Invoke(reason, changedKeys);
}

// The bounds mirror the enum's values, 0 to 3, so a new reason needs a change here, in the enum
// and in kReasonNames. A number such as 4 raises instead of becoming an unnamed enum value.
CloudKeyValueStoreChangeReason CloudServices::ConvertToChangeReason(int32_t reason)
{
    if (reason < 0 || reason > 3)
        pravik::ThrowManaged(pravik::New<System::Exception>(
            String::New("The cloud store sent a change reason it does not have.")));
    return CloudKeyValueStoreChangeReason(reason);
}

// Everything in the payload is read and converted before the event is raised, so a message with a
// bad reason or a key that is not text raises without any subscriber seeing part of it.
void CloudServicesIos::CloudKeyValueStoreDidChangeExternally(String* message)
{
    auto* payload = pravik::Cast<PlatformJson::Dictionary>(PlatformJson::Deserialize(message));
    // A message of JSON null passes the cast as null and is stopped here, before the lookups use
    // it.
    pravik::NotNull(payload);
    auto* keys = ReferenceIfAvailable<PlatformJson::List>(payload, "keys");
    const CloudKeyValueStoreChangeReason reason =
        ConvertToChangeReason(int32_t(IntegerIfAvailable(payload, "reason")));
    // Stays null when the payload has no "keys", which subscribers can tell from an empty list.
    pravik::Array<String*>* changed = nullptr;
    if (keys != nullptr)
    {
        changed = pravik::Array<String*>::New(uint32_t(keys->get_Count()));
        for (int32_t i = 0; i < keys->get_Count(); ++i)
            changed->Data()[i] = pravik::Cast<String>(keys->get_Item(i));
    }
    OnKeyValueStoreDidChangeExternally(reason, changed);
}

bool CloudServicesIos::IsAvailable()
{
    return UIKitGetCloudStore().IsAvailable();
}

namespace
{

// Callers convert the key before they call the store, so a null key raises before anything is
// written or removed.
std::string CloudKeyText(String* key)
{
    if (key == nullptr)
        pravik::ThrowArgumentNull("aKey");
    return key->ToUtf8();
}

// A value the store does not keep is logged, not raised; the setters return nothing, so the log is
// the only sign of it.
void CloudReportUnkept(bool kept, String* key)
{
    if (!kept)
        TavroEngine::Debug::LogError(String::Concat(String::New("The cloud store could not keep "), key));
}

// A collection's text as the bridge takes it: none for none or "null".
String* CloudCollectionText(pravik::Object* value)
{
    if (value == nullptr)
        return nullptr;
    // The serialised text is tested as well as the pointer, since a value that is not null can
    // still serialise to the JSON null, which counts as no value.
    String* text = PlatformJson::Serialize(value);
    return PlatformJson::IsNullLiteral(text) ? nullptr : text;
}

// Shared by SetList and SetDictionary. The flag only picks the store call, and the value's own
// kind is not checked here, so a mismatch is left to the store.
void CloudSetCollection(String* key, pravik::Object* value, bool array)
{
    // Comes before the look at the value, so a null key raises even when the call would only
    // remove.
    const std::string name = CloudKeyText(key);
    String* text = CloudCollectionText(value);
    if (text == nullptr)
    {
        UIKitGetCloudStore().RemoveKey(name);
        return;
    }
    UIKitLocalCloudStore& store = UIKitGetCloudStore();
    CloudReportUnkept(
        array ? store.SetArray(name, text->ToUtf8()) : store.SetDictionary(name, text->ToUtf8()), key);
}

// Returns whichever kind of collection is stored and leaves the kind check to the caller's cast.
// Each read parses the text anew, so changes to the returned collection reach the store only when
// it is set again.
pravik::Object* CloudGetCollection(String* key)
{
    std::string json;
    // Reads treat a null key as one that is absent, where the setters raise.
    if (key == nullptr || !UIKitGetCloudStore().GetCollection(key->ToUtf8(), json))
        return nullptr;
    return PlatformJson::Deserialize(String::New(json));
}

} // namespace

void CloudServicesIos::SetBool(String* key, bool value)
{
    CloudReportUnkept(UIKitGetCloudStore().SetBool(CloudKeyText(key), value), key);
}

void CloudServicesIos::SetLong(String* key, int64_t value)
{
    CloudReportUnkept(UIKitGetCloudStore().SetLong(CloudKeyText(key), value), key);
}

void CloudServicesIos::SetDouble(String* key, double value)
{
    CloudReportUnkept(UIKitGetCloudStore().SetDouble(CloudKeyText(key), value), key);
}

void CloudServicesIos::SetList(String* key, pravik::Object* value)
{
    CloudSetCollection(key, value, true);
}

void CloudServicesIos::SetDictionary(String* key, pravik::Object* value)
{
    CloudSetCollection(key, value, false);
}

// A null key gives false, the same answer as the base class; GetLong and GetDouble likewise give
// zero.
bool CloudServicesIos::GetBool(String* key)
{
    return key != nullptr && UIKitGetCloudStore().GetBool(key->ToUtf8());
}

int64_t CloudServicesIos::GetLong(String* key)
{
    return key != nullptr ? UIKitGetCloudStore().GetLong(key->ToUtf8()) : 0;
}

double CloudServicesIos::GetDouble(String* key)
{
    return key != nullptr ? UIKitGetCloudStore().GetDouble(key->ToUtf8()) : 0.0;
}

pravik::Object* CloudServicesIos::GetList(String* key)
{
    return pravik::Cast<PlatformJson::List>(CloudGetCollection(key));
}

pravik::Object* CloudServicesIos::GetDictionary(String* key)
{
    return pravik::Cast<PlatformJson::Dictionary>(CloudGetCollection(key));
}

// The key is checked before the value, so a null key raises even with a null value. Only null
// removes: an empty string goes to the store as a value.
void CloudServicesIos::SetString(String* key, String* value)
{
    if (key == nullptr)
        pravik::ThrowArgumentNull("aKey");
    // The platform keeps no null text: setting one takes the value away.
    if (value == nullptr)
    {
        UIKitGetCloudStore().RemoveKey(key->ToUtf8());
        return;
    }
    if (!UIKitGetCloudStore().SetString(key->ToUtf8(), value->ToUtf8()))
        TavroEngine::Debug::LogError(String::Concat(String::New("The cloud store could not keep "), key));
}

// Null means no text was found, which keeps an absent key apart from a stored empty string.
String* CloudServicesIos::GetString(String* key)
{
    std::string value;
    if (key == nullptr || !UIKitGetCloudStore().GetString(key->ToUtf8(), value))
        return nullptr;
    return String::New(value);
}

// The result told at the end is the store's availability, read before the store synchronises; the
// call itself gives back only the changed keys. Changes found before Initialise has run are not
// told and not held here for a later call.
void CloudServicesIos::Synchronise()
{
    UIKitLocalCloudStore& store = UIKitGetCloudStore();
    const bool synchronised = store.IsAvailable();
    const std::vector<std::string> changed = store.Synchronise();
    // The platform's observer tells outside changes as the change event's
    // payload; this system's store finds them here.
    if (s_Observing && !changed.empty())
    {
        auto* keys = pravik::New<PlatformJson::List>();
        for (const std::string& key : changed)
            keys->Add(String::New(key));
        auto* payload = pravik::New<PlatformJson::Dictionary>();
        // Boxed as int64_t because IntegerIfAvailable unboxes that type when the payload is read
        // back. The number also has to lie within ConvertToChangeReason's range, or the call below
        // raises.
        payload->Add(String::New("reason"), pravik::Box(int64_t(UIKitLocalCloudStore::kChangeOnServer)));
        payload->Add(String::New("keys"), keys);
        CloudKeyValueStoreDidChangeExternally(PlatformJson::Serialize(payload));
    }
    OnKeyValueStoreDidSynchronise(synchronised);
}

void CloudServicesIos::RemoveKey(String* key)
{
    if (key == nullptr)
        pravik::ThrowArgumentNull("aKey");
    UIKitGetCloudStore().RemoveKey(key->ToUtf8());
}

namespace
{
// Marks the methods that first declare a virtual slot. The device class lists its overrides with
// kVirtualMethod alone, so they take over the base's slots instead of opening new ones.
constexpr uint32_t kSlot = kVirtualMethod | pravik::kMethodNewSlot;
// Names and numbers repeat the C++ enum by hand and have to change together with it.
const pravik::EnumValue kReasonNames[] = {
    {"ServerChange", 0},
    {"InitialSyncChange", 1},
    {"QuotaViolationChange", 2},
    {"AccountChange", 3},
};
// The metadata calls both delegate fields private although they are public in C++; managed code is
// meant to come in through the add and remove methods.
pravik::FieldInfo kCloudFields[] = {
    PRAVIK_STATIC_FIELD(CloudServices, KeyValueStoreDidSynchroniseEvent, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(CloudServices, KeyValueStoreDidChangeExternallyEvent, pravik::kFieldPrivate),
};
// Instance virtuals carry kSlot, and the event accessors, the two On methods and the reason
// conversion are static. A new virtual needs a row here, and one in kIosMethods if the device
// class overrides it.
pravik::MethodInfo kCloudMethods[] = {
    PRAVIK_CTOR(CloudServices, kPublicMethod),
    PRAVIK_METHOD(CloudServices, KeyValueStoreDidSynchronise, kSlot),
    PRAVIK_METHOD(CloudServices, CloudKeyValueStoreDidChangeExternally, kSlot),
    PRAVIK_METHOD(CloudServices, Initialise, kSlot),
    PRAVIK_METHOD(CloudServices, IsAvailable, kSlot),
    PRAVIK_METHOD(CloudServices, SetBool, kSlot),
    PRAVIK_METHOD(CloudServices, SetLong, kSlot),
    PRAVIK_METHOD(CloudServices, SetDouble, kSlot),
    PRAVIK_METHOD(CloudServices, SetString, kSlot),
    PRAVIK_METHOD(CloudServices, SetList, kSlot),
    PRAVIK_METHOD(CloudServices, SetDictionary, kSlot),
    PRAVIK_METHOD(CloudServices, GetBool, kSlot),
    PRAVIK_METHOD(CloudServices, GetLong, kSlot),
    PRAVIK_METHOD(CloudServices, GetDouble, kSlot),
    PRAVIK_METHOD(CloudServices, GetString, kSlot),
    PRAVIK_METHOD(CloudServices, GetList, kSlot),
    PRAVIK_METHOD(CloudServices, GetDictionary, kSlot),
    PRAVIK_METHOD(CloudServices, Synchronise, kSlot),
    PRAVIK_METHOD(CloudServices, RemoveKey, kSlot),
    PRAVIK_METHOD(CloudServices, add_KeyValueStoreDidSynchroniseEvent, kStaticMethod),
    PRAVIK_METHOD(CloudServices, remove_KeyValueStoreDidSynchroniseEvent, kStaticMethod),
    PRAVIK_METHOD(CloudServices, add_KeyValueStoreDidChangeExternallyEvent, kStaticMethod),
    PRAVIK_METHOD(CloudServices, remove_KeyValueStoreDidChangeExternallyEvent, kStaticMethod),
    PRAVIK_METHOD(CloudServices, OnKeyValueStoreDidSynchronise, kStaticMethod),
    PRAVIK_METHOD(CloudServices, OnKeyValueStoreDidChangeExternally, kStaticMethod),
    PRAVIK_METHOD(CloudServices, ConvertToChangeReason, kStaticMethod),
};
pravik::FieldInfo kIosFields[] = {
    PRAVIK_STATIC_FIELD(CloudServicesIos, s_Observing, pravik::kFieldPrivate),
};
// Holds the constructor and the overrides. KeyValueStoreDidSynchronise has no row because the
// device class inherits the base's version.
pravik::MethodInfo kIosMethods[] = {
    PRAVIK_CTOR(CloudServicesIos, kPublicMethod),
    PRAVIK_METHOD(CloudServicesIos, CloudKeyValueStoreDidChangeExternally, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, Initialise, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, IsAvailable, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, SetBool, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, SetLong, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, SetDouble, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, SetString, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, SetList, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, SetDictionary, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, GetBool, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, GetLong, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, GetDouble, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, GetString, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, GetList, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, GetDictionary, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, Synchronise, kVirtualMethod),
    PRAVIK_METHOD(CloudServicesIos, RemoveKey, kVirtualMethod),
};
} // namespace

// The base type has to match the enum's declared underlying type, int32_t.
PRAVIK_DEFINE_ENUM(CloudKeyValueStoreChangeReason, {.image = kGameImage,
                                                    .name = "CloudKeyValueStoreChangeReason",
                                                    .enumBase = &pravik::ClassOf<int32_t>,
                                                    .enumValues = kReasonNames});
PRAVIK_DEFINE_CLASS(KeyValueStoreSynchronisedCallback, {.image = kGameImage,
                                                        .name = "KeyValueStoreSynchronisedCallback",
                                                        .flags = pravik::kTypePublic | pravik::kTypeSealed});
PRAVIK_DEFINE_CLASS(KeyValueStoreChangedCallback, {.image = kGameImage,
                                                   .name = "KeyValueStoreChangedCallback",
                                                   .flags = pravik::kTypePublic | pravik::kTypeSealed});
// Ties the base class to its tables; a member left out of them still compiles but is not in this
// description.
PRAVIK_DEFINE_CLASS(CloudServices, {.image = kGameImage,
                                    .name = "CloudServices",
                                    .fields = kCloudFields,
                                    .methods = kCloudMethods});
PRAVIK_DEFINE_CLASS(CloudServicesIos, {.image = kGameImage,
                                       .name = "CloudServicesIos",
                                       .fields = kIosFields,
                                       .methods = kIosMethods});

} // namespace game
