#include "platform-ios/Notifications.h"

#include <cmath>
#include <limits>

#include "platform-ios/DeviceInfo.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/DateTime.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/ArrayList.h"
#include "runtime/scripting/ScriptingApi.h"
#include "runtime/scripting/ScriptingInvocation.h"

namespace
{
using System::Collections::ArrayList;
using System::Collections::Hashtable;

const char* const kCalendarIdentifiers[kCalendarCount] = {
    "NSGregorianCalendar", "NSBuddhistCalendar",     "NSChineseCalendar",  "NSHebrewCalendar",
    "NSIslamicCalendar",   "NSIslamicCivilCalendar", "NSJapaneseCalendar", "NSRepublicOfChinaCalendar",
    "NSPersianCalendar",   "NSIndianCalendar",       "NSISO8601Calendar",
};

constexpr double kTicksPerSecond = 10000000.0;

// Received notifications and the registration results stay for the process.
struct ReceivedNotifications
{
    std::vector<NativeLocalNotification*> local;
    std::vector<NativeRemoteNotification*> remote;
    std::vector<uint8_t> deviceToken;
    EngineString registrationError;
};

ReceivedNotifications& Received()
{
    static ReceivedNotifications* received = new ReceivedNotifications;
    return *received;
}

[[noreturn]] void InvalidType()
{
    ScriptingRaiseEngineException("Invalid key/value type.");
}

pravik::Object* AsPravik(ScriptingObjectPtr object)
{
    return reinterpret_cast<pravik::Object*>(object);
}

ScriptingObjectPtr AsScripting(pravik::Object* object)
{
    return reinterpret_cast<ScriptingObjectPtr>(object);
}

pravik::Object* ToManaged(const UIKitPlist& value);

Hashtable* ToHashtable(const UIKitPlistValue& dictionary)
{
    auto* table = pravik::New<Hashtable>();
    table->Ctor();
    for (const auto& entry : dictionary.entries)
    {
        if (entry.first == nullptr || entry.first->kind != UIKitPlistKind::kString)
            InvalidType();
        pravik::Object* value = ToManaged(entry.second);
        if (value != nullptr)
            table->Add(System::String::New(entry.first->text), value);
    }
    return table;
}

// Seconds after the reference date as date-time ticks, truncated toward zero;
// dates outside what the managed date can hold raise its range failure.
int64_t TicksOf(double secondsSince2001)
{
    const double ticks = std::trunc(secondsSince2001 * kTicksPerSecond);
    const double limit = double(System::DateTime::kMaxTicks);
    if (!(ticks >= -double(kReferenceDateTicks)) || ticks > limit)
        return -1;
    return int64_t(ticks) + kReferenceDateTicks;
}

pravik::Object* ToManaged(const UIKitPlist& value)
{
    if (value == nullptr)
        return nullptr;
    switch (value->kind)
    {
    case UIKitPlistKind::kDictionary:
        return ToHashtable(*value);
    case UIKitPlistKind::kArray:
    {
        auto* list = pravik::New<ArrayList>();
        list->Ctor();
        for (const UIKitPlist& item : value->items)
            if (pravik::Object* converted = ToManaged(item))
                list->Add(converted);
        return list;
    }
    case UIKitPlistKind::kString:
        return System::String::New(value->text);
    case UIKitPlistKind::kData:
    {
        auto* list = pravik::New<ArrayList>();
        list->Ctor();
        for (uint8_t byte : value->bytes)
            list->Add(pravik::Box(byte));
        return list;
    }
    case UIKitPlistKind::kDate:
        return pravik::Box(System::DateTime::FromTicks(TicksOf(value->seconds)));
    case UIKitPlistKind::kNumber:
        switch (value->encoding)
        {
        case 'c':
            return pravik::Box(value->integer != 0);
        case 'd':
            return pravik::Box(value->real);
        case 'f':
            return pravik::Box(float(value->real));
        case 'i':
            return pravik::Box(int32_t(value->integer));
        case 'q':
            return pravik::Box(int64_t(value->integer));
        default:
            return nullptr;
        }
    default:
        InvalidType();
    }
}

bool IsBoxed(pravik::Object* object, pravik::ClassInfo* klass)
{
    return object != nullptr && object->GetClass() == klass;
}

// The class library's collection interfaces, looked up by name.
ScriptingClassPtr CollectionInterface(const char* name)
{
    return ScriptingFindClass("mscorlib.dll", "System.Collections", name);
}

// A method of the object's class (or a base) by name and parameter count,
// else by the name of its explicit implementation; null when there is none.
ScriptingMethodPtr FindMethod(pravik::Object* object, const char* name, int argCount,
                              const char* explicitName = nullptr)
{
    ScriptingClassPtr klass = ScriptingObjectGetClass(AsScripting(object));
    ScriptingMethodPtr method = ScriptingFindMethod(klass, name, argCount);
    if (method == nullptr && explicitName != nullptr)
        method = ScriptingFindMethod(klass, explicitName, argCount);
    return method != nullptr ? ScriptingObjectGetVirtualMethod(AsScripting(object), method) : nullptr;
}

// Calls the method on the object; a managed exception goes on to the
// managed caller of the conversion.
pravik::Object* Call(pravik::Object* object, ScriptingMethodPtr method, ManagedCallArguments& arguments)
{
    if (method == nullptr)
        InvalidType();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = ScriptingMethodInvoke(method, AsScripting(object), arguments, &exception);
    if (exception != nullptr)
        pravik::Throw(pravik::Cast<System::Exception>(AsPravik(exception)));
    return AsPravik(result);
}

pravik::Object* Call(pravik::Object* object, ScriptingMethodPtr method)
{
    ManagedCallArguments none;
    return Call(object, method, none);
}

bool CallMoveNext(pravik::Object* enumerator, ScriptingMethodPtr moveNext)
{
    return pravik::Unbox<bool>(Call(enumerator, moveNext));
}

UIKitPlist ToPlatform(pravik::Object* object);

UIKitPlist DictionaryToPlatform(pravik::Object* dictionary)
{
    pravik::Object* enumerator = Call(dictionary, FindMethod(dictionary, "GetEnumerator", 0));
    if (enumerator == nullptr)
        InvalidType();
    ScriptingMethodPtr moveNext = FindMethod(enumerator, "MoveNext", 0);
    ScriptingMethodPtr getKey =
        FindMethod(enumerator, "get_Key", 0, "System.Collections.IDictionaryEnumerator.get_Key");
    ScriptingMethodPtr getValue =
        FindMethod(enumerator, "get_Value", 0, "System.Collections.IDictionaryEnumerator.get_Value");
    std::vector<std::pair<UIKitPlist, UIKitPlist>> entries;
    while (CallMoveNext(enumerator, moveNext))
    {
        auto* key = pravik::As<System::String>(Call(enumerator, getKey));
        if (key == nullptr)
            InvalidType();
        UIKitPlist converted = ToPlatform(Call(enumerator, getValue));
        if (converted != nullptr)
            entries.emplace_back(UIKitPlistString(key->ToUtf8()), converted);
    }
    return UIKitPlistDictionary(std::move(entries));
}

UIKitPlist ListToPlatform(pravik::Object* list)
{
    ScriptingMethodPtr getCount =
        FindMethod(list, "get_Count", 0, "System.Collections.Generic.ICollection`1.get_Count");
    ScriptingMethodPtr getItem =
        FindMethod(list, "get_Item", 1, "System.Collections.Generic.IList`1.get_Item");
    ScriptingMethodPtr getEnumerator =
        FindMethod(list, "GetEnumerator", 0, "System.Collections.Generic.IEnumerable`1.GetEnumerator");
    const int32_t count = pravik::Unbox<int32_t>(Call(list, getCount));
    pravik::Object* first = nullptr;
    if (count > 0)
    {
        ManagedCallArguments index;
        index.AddInt(0);
        first = Call(list, getItem, index);
    }
    pravik::Object* enumerator = Call(list, getEnumerator);
    if (enumerator == nullptr)
        InvalidType();
    ScriptingMethodPtr moveNext = FindMethod(enumerator, "MoveNext", 0);
    ScriptingMethodPtr getCurrent = FindMethod(enumerator, "get_Current", 0);
    // A list of bytes is data; an empty list is an array.
    if (IsBoxed(first, pravik::ClassOf<uint8_t>()))
    {
        std::vector<uint8_t> bytes;
        bytes.reserve(size_t(count));
        while (CallMoveNext(enumerator, moveNext))
        {
            pravik::Object* item = Call(enumerator, getCurrent);
            if (!IsBoxed(item, pravik::ClassOf<uint8_t>()))
                InvalidType();
            bytes.push_back(pravik::Unbox<uint8_t>(item));
        }
        return UIKitPlistData(std::move(bytes));
    }
    std::vector<UIKitPlist> items;
    while (CallMoveNext(enumerator, moveNext))
        if (UIKitPlist converted = ToPlatform(Call(enumerator, getCurrent)))
            items.push_back(converted);
    return UIKitPlistArray(std::move(items));
}

bool Implements(pravik::Object* object, const char* interfaceName)
{
    ScriptingClassPtr klass = ScriptingObjectGetClass(AsScripting(object));
    ScriptingClassPtr collection = CollectionInterface(interfaceName);
    return collection != nullptr && ScriptingClassIsSubclassOf(klass, collection);
}

UIKitPlist ToPlatform(pravik::Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (Implements(object, "IDictionary"))
        return DictionaryToPlatform(object);
    if (Implements(object, "IList"))
        return ListToPlatform(object);
    if (auto* text = pravik::As<System::String>(object))
        return UIKitPlistString(text->ToUtf8());
    if (IsBoxed(object, pravik::ClassOf<System::DateTime>()))
    {
        const int64_t ticks = pravik::Unbox<System::DateTime>(object).ToUniversalTime().get_Ticks();
        return UIKitPlistDate(double(ticks - kReferenceDateTicks) / kTicksPerSecond);
    }
    if (IsBoxed(object, pravik::ClassOf<int32_t>()))
        return UIKitPlistInteger('i', pravik::Unbox<int32_t>(object));
    if (IsBoxed(object, pravik::ClassOf<int64_t>()))
        return UIKitPlistInteger('q', pravik::Unbox<int64_t>(object));
    if (IsBoxed(object, pravik::ClassOf<float>()))
        return UIKitPlistReal('f', pravik::Unbox<float>(object));
    if (IsBoxed(object, pravik::ClassOf<double>()))
        return UIKitPlistReal('d', pravik::Unbox<double>(object));
    if (IsBoxed(object, pravik::ClassOf<bool>()))
        return UIKitPlistInteger('c', pravik::Unbox<bool>(object) ? 1 : 0);
    InvalidType();
}

const char* OptionalText(const std::optional<std::string>& text)
{
    return text.has_value() ? text->c_str() : nullptr;
}

std::optional<std::string> TextOrNone(const char* text)
{
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}
} // namespace

const char* CalendarIdentifierForNumber(int32_t number)
{
    return number >= 0 && number < kCalendarCount ? kCalendarIdentifiers[number] : nullptr;
}

int32_t CalendarNumberForIdentifier(const std::string& identifier)
{
    for (int32_t i = 0; i < kCalendarCount; ++i)
        if (identifier == kCalendarIdentifiers[i])
            return i;
    return -1;
}

ScriptingObjectPtr ConvertNSDictionaryToHashtable(const UIKitPlist& dictionary)
{
    if (dictionary == nullptr || !dictionary->IsDictionary())
    {
        auto* table = pravik::New<Hashtable>();
        table->Ctor();
        return AsScripting(table);
    }
    return AsScripting(ToHashtable(*dictionary));
}

ScriptingObjectPtr ConvertNSObjectToManaged(const UIKitPlist& object)
{
    return AsScripting(ToManaged(object));
}

UIKitPlist ConvertIDictionaryToNSDictionary(ScriptingObjectPtr dictionary)
{
    pravik::Object* object = AsPravik(dictionary);
    if (object != nullptr && !Implements(object, "IDictionary"))
        InvalidType();
    return ToPlatform(object);
}

UIKitPlist ConvertManagedToNSObject(ScriptingObjectPtr object)
{
    return ToPlatform(AsPravik(object));
}

NativeLocalNotification::NativeLocalNotification() : m_Notification(UIKitNewLocalNotification()) {}

NativeLocalNotification::NativeLocalNotification(const UIKitLocalNotification& notification)
    : m_Notification(new UIKitLocalNotification(notification))
{
}

NativeLocalNotification::~NativeLocalNotification()
{
    delete m_Notification;
}

double NativeLocalNotification::GetFireDate() const
{
    return m_Notification != nullptr && m_Notification->fireDate.has_value() ? *m_Notification->fireDate
                                                                             : 0.0;
}

void NativeLocalNotification::SetFireDate(double secondsSince2001)
{
    if (m_Notification != nullptr)
        m_Notification->fireDate = secondsSince2001;
}

const char* NativeLocalNotification::GetTimeZone() const
{
    return m_Notification != nullptr ? OptionalText(m_Notification->timeZone) : nullptr;
}

void NativeLocalNotification::SetTimeZone(const char* name)
{
    if (m_Notification != nullptr)
        m_Notification->timeZone = TextOrNone(name);
}

uint32_t NativeLocalNotification::GetRepeatInterval() const
{
    return m_Notification != nullptr ? m_Notification->repeatInterval : 0;
}

void NativeLocalNotification::SetRepeatInterval(uint32_t interval)
{
    if (m_Notification != nullptr)
        m_Notification->repeatInterval = interval;
}

int32_t NativeLocalNotification::GetRepeatCalendar() const
{
    const std::string identifier = m_Notification != nullptr && m_Notification->repeatCalendar.has_value()
                                       ? *m_Notification->repeatCalendar
                                       : UIKitCurrentCalendarIdentifier();
    const int32_t number = CalendarNumberForIdentifier(identifier);
    return number >= 0 ? number : 0;
}

void NativeLocalNotification::SetRepeatCalendar(int32_t number)
{
    const char* identifier = CalendarIdentifierForNumber(number);
    if (m_Notification != nullptr && identifier != nullptr)
        m_Notification->repeatCalendar = identifier;
}

const char* NativeLocalNotification::GetAlertBody() const
{
    return m_Notification != nullptr ? OptionalText(m_Notification->alertBody) : nullptr;
}

void NativeLocalNotification::SetAlertBody(const char* text)
{
    if (m_Notification != nullptr)
        m_Notification->alertBody = TextOrNone(text);
}

const char* NativeLocalNotification::GetAlertAction() const
{
    return m_Notification != nullptr ? OptionalText(m_Notification->alertAction) : nullptr;
}

void NativeLocalNotification::SetAlertAction(const char* text)
{
    if (m_Notification != nullptr)
        m_Notification->alertAction = TextOrNone(text);
}

bool NativeLocalNotification::GetHasAction() const
{
    return m_Notification != nullptr && m_Notification->hasAction;
}

void NativeLocalNotification::SetHasAction(bool hasAction)
{
    if (m_Notification != nullptr)
        m_Notification->hasAction = hasAction;
}

const char* NativeLocalNotification::GetAlertLaunchImage() const
{
    return m_Notification != nullptr ? OptionalText(m_Notification->alertLaunchImage) : nullptr;
}

void NativeLocalNotification::SetAlertLaunchImage(const char* name)
{
    if (m_Notification != nullptr)
        m_Notification->alertLaunchImage = TextOrNone(name);
}

int32_t NativeLocalNotification::GetApplicationIconBadgeNumber() const
{
    return m_Notification != nullptr ? m_Notification->applicationIconBadgeNumber : 0;
}

void NativeLocalNotification::SetApplicationIconBadgeNumber(int32_t number)
{
    if (m_Notification != nullptr)
        m_Notification->applicationIconBadgeNumber = number;
}

const char* NativeLocalNotification::GetSoundName() const
{
    return m_Notification != nullptr ? OptionalText(m_Notification->soundName) : nullptr;
}

void NativeLocalNotification::SetSoundName(const char* name)
{
    if (m_Notification != nullptr)
        m_Notification->soundName = TextOrNone(name);
}

const char* NativeLocalNotification::GetDefaultSoundName()
{
    return UIKitDefaultNotificationSoundName();
}

ScriptingObjectPtr NativeLocalNotification::GetUserInfo() const
{
    return ConvertNSDictionaryToHashtable(m_Notification != nullptr ? m_Notification->userInfo : nullptr);
}

void NativeLocalNotification::SetUserInfo(ScriptingObjectPtr dictionary)
{
    if (m_Notification != nullptr)
        m_Notification->userInfo = ConvertIDictionaryToNSDictionary(dictionary);
}

NativeRemoteNotification::NativeRemoteNotification(const UIKitPlist& payload)
{
    if (payload == nullptr || !payload->IsDictionary())
        return;
    std::vector<std::pair<UIKitPlist, UIKitPlist>> custom;
    for (const auto& entry : payload->entries)
    {
        const bool isAps = entry.first != nullptr && entry.first->kind == UIKitPlistKind::kString &&
                           entry.first->text == "aps";
        if (!isAps)
        {
            custom.push_back(entry);
            continue;
        }
        const UIKitPlistValue* aps = entry.second.get();
        if (aps == nullptr || !aps->IsDictionary())
            continue;
        if (const UIKitPlistValue* alert = aps->Find("alert"))
        {
            if (alert->IsDictionary())
            {
                if (const UIKitPlistValue* body = alert->Find("body");
                    body != nullptr && body->kind == UIKitPlistKind::kString)
                    alertBody = body->text.c_str();
                if (const UIKitPlistValue* showView = alert->Find("show-view"))
                    hasAction = showView->BoolValue();
            }
            else if (alert->kind == UIKitPlistKind::kString)
                alertBody = alert->text.c_str();
        }
        if (const UIKitPlistValue* badge = aps->Find("badge"))
        {
            const int64_t value = badge->IntegerValue();
            applicationIconBadgeNumber = int32_t(std::clamp<int64_t>(
                value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
        }
        if (const UIKitPlistValue* sound = aps->Find("sound");
            sound != nullptr && sound->kind == UIKitPlistKind::kString)
            soundName = sound->text.c_str();
    }
    if (!custom.empty())
        userInfo = UIKitPlistDictionary(std::move(custom));
}

ScriptingObjectPtr NativeRemoteNotification::GetUserInfo() const
{
    return ConvertNSDictionaryToHashtable(userInfo);
}

void TavroQueueLaunchLocalNotification(const UIKitLocalNotification& notification)
{
    Received().local.push_back(new NativeLocalNotification(notification));
}

void TavroQueueLaunchRemoteNotification(const UIKitPlist& payload)
{
    Received().remote.push_back(new NativeRemoteNotification(payload));
}

void TavroSetDeviceToken(const std::vector<uint8_t>& token)
{
    Received().deviceToken = token;
}

void TavroSetRemoteNotificationError(const char* localizedDescription)
{
    Received().registrationError = localizedDescription != nullptr ? localizedDescription : "unknown error";
}

const std::vector<NativeLocalNotification*>& GetReceivedLocalNotifications()
{
    return Received().local;
}

const std::vector<NativeRemoteNotification*>& GetReceivedRemoteNotifications()
{
    return Received().remote;
}

const std::vector<uint8_t>& GetDeviceToken()
{
    return Received().deviceToken;
}

const EngineString& GetRemoteNotificationError()
{
    return Received().registrationError;
}

void ClearReceivedNotificationsForTesting()
{
    ReceivedNotifications& r = Received();
    for (NativeLocalNotification* n : r.local)
        delete n;
    for (NativeRemoteNotification* n : r.remote)
        delete n;
    r = ReceivedNotifications{};
}
