/*
 * Backs managed local and remote notifications with native objects. Most properties pass straight
 * through a Binding to the engine, with nothing cached on the managed side. The fire date is
 * converted on the way, between DateTime ticks and seconds from a UTC reference that
 * LocalNotification's static constructor works out. A local notification sets up its native side
 * through InitWrapper as it is constructed, while a remote one has a private constructor and
 * offers only getters. Both finalisers call Destroy and then the base finaliser.
 */
#include "managed/engine/platform/IosNotifications.h"

#include <cmath>

#include "managed/engine/core/Binding.h"
#include "managed/engine/core/EngineMetadata.h"
#include "platform/pravik/Exception.h"
#include "platform/pravik/String.h"

namespace TavroEngine::iOS
{

// Zero until the static constructor has run. Tick 0 is the start of year 1, so a conversion made
// too early would be off by 2000 years; both fire-date accessors therefore ensure construction
// first.
int64_t LocalNotification::m_NSReferenceDateTicks;

namespace
{
using System::String;
using System::Collections::Hashtable;

// A DateTime tick is 100 nanoseconds, so 1.5 seconds is 15,000,000 ticks. It is a double so that
// fractions of a second survive the conversion in both directions.
constexpr double kTicksPerSecond = 10000000.0;
constexpr uint16_t kNotificationCtor =
    pravik::kMethodPublic | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName;
// Used for RemoteNotification, so that managed code cannot create one with new.
constexpr uint16_t kPrivateCtor =
    pravik::kMethodPrivate | pravik::kMethodSpecialName | pravik::kMethodRTSpecialName;
// The special-name flag marks these methods as property accessors rather than ordinary methods.
constexpr uint16_t kNotificationAccessor = pravik::kMethodPublic | pravik::kMethodSpecialName;
constexpr uint16_t kNotificationFinalizer = pravik::kMethodFamily | pravik::kMethodVirtual;

// Adjacent string literals are joined when compiled, so TAVRO_LOCAL "Destroy()" becomes
// "TavroEngine.iOS.LocalNotification::Destroy()". Both macros are undefined again once the
// bindings are declared.
#define TAVRO_LOCAL "TavroEngine.iOS.LocalNotification::"
#define TAVRO_REMOTE "TavroEngine.iOS.RemoteNotification::"
// For an instance method the object comes first in the C++ signature, while the text lists only
// the managed parameters and so leaves it out.
Binding<void(LocalNotification*)> s_InitWrapper(TAVRO_LOCAL "InitWrapper()");
Binding<void(LocalNotification*)> s_LocalDestroy(TAVRO_LOCAL "Destroy()");
Binding<double(LocalNotification*)> s_GetFireDate(TAVRO_LOCAL "GetFireDate()");
Binding<void(LocalNotification*, double)> s_SetFireDate(TAVRO_LOCAL "SetFireDate(System.Double)");
Binding<String*(LocalNotification*)> s_GetTimeZone(TAVRO_LOCAL "get_timeZone()");
Binding<void(LocalNotification*, String*)> s_SetTimeZone(TAVRO_LOCAL "set_timeZone(System.String)");
Binding<int32_t(LocalNotification*)> s_GetRepeatInterval(TAVRO_LOCAL "get_repeatInterval()");
// Enums cross as int32_t although the text names the managed enum type; the accessors below do the
// casts.
Binding<void(LocalNotification*, int32_t)>
    s_SetRepeatInterval(TAVRO_LOCAL "set_repeatInterval(TavroEngine.iOS.CalendarUnit)");
Binding<int32_t(LocalNotification*)> s_GetRepeatCalendar(TAVRO_LOCAL "get_repeatCalendar()");
Binding<void(LocalNotification*, int32_t)>
    s_SetRepeatCalendar(TAVRO_LOCAL "set_repeatCalendar(TavroEngine.iOS.CalendarIdentifier)");
Binding<String*(LocalNotification*)> s_GetAlertBody(TAVRO_LOCAL "get_alertBody()");
Binding<void(LocalNotification*, String*)> s_SetAlertBody(TAVRO_LOCAL "set_alertBody(System.String)");
Binding<String*(LocalNotification*)> s_GetAlertAction(TAVRO_LOCAL "get_alertAction()");
Binding<void(LocalNotification*, String*)> s_SetAlertAction(TAVRO_LOCAL "set_alertAction(System.String)");
Binding<bool(LocalNotification*)> s_GetHasAction(TAVRO_LOCAL "get_hasAction()");
Binding<void(LocalNotification*, bool)> s_SetHasAction(TAVRO_LOCAL "set_hasAction(System.Boolean)");
Binding<String*(LocalNotification*)> s_GetAlertLaunchImage(TAVRO_LOCAL "get_alertLaunchImage()");
Binding<void(LocalNotification*, String*)> s_SetAlertLaunchImage(TAVRO_LOCAL
                                                                 "set_alertLaunchImage(System.String)");
Binding<int32_t(LocalNotification*)> s_GetBadge(TAVRO_LOCAL "get_applicationIconBadgeNumber()");
Binding<void(LocalNotification*, int32_t)> s_SetBadge(TAVRO_LOCAL
                                                      "set_applicationIconBadgeNumber(System.Int32)");
Binding<String*(LocalNotification*)> s_GetSoundName(TAVRO_LOCAL "get_soundName()");
Binding<void(LocalNotification*, String*)> s_SetSoundName(TAVRO_LOCAL "set_soundName(System.String)");
// The managed property is static, so this is the one LocalNotification binding without an object
// argument.
Binding<String*()> s_GetDefaultSoundName(TAVRO_LOCAL "get_defaultSoundName()");
Binding<Hashtable*(LocalNotification*)> s_GetUserInfo(TAVRO_LOCAL "get_userInfo()");
// The managed parameter is the IDictionary interface, carried in C++ as a plain object pointer,
// whereas the getter returns a concrete Hashtable.
Binding<void(LocalNotification*, pravik::Object*)>
    s_SetUserInfo(TAVRO_LOCAL "set_userInfo(System.Collections.IDictionary)");

Binding<String*(RemoteNotification*)> s_RemoteAlertBody(TAVRO_REMOTE "get_alertBody()");
Binding<bool(RemoteNotification*)> s_RemoteHasAction(TAVRO_REMOTE "get_hasAction()");
Binding<int32_t(RemoteNotification*)> s_RemoteBadge(TAVRO_REMOTE "get_applicationIconBadgeNumber()");
Binding<String*(RemoteNotification*)> s_RemoteSoundName(TAVRO_REMOTE "get_soundName()");
Binding<Hashtable*(RemoteNotification*)> s_RemoteUserInfo(TAVRO_REMOTE "get_userInfo()");
Binding<void(RemoteNotification*)> s_RemoteDestroy(TAVRO_REMOTE "Destroy()");
#undef TAVRO_LOCAL
#undef TAVRO_REMOTE

// Names for reflection, repeated by hand from the enum in the header; the two lists must be
// changed together. The values are single bits, so a combination such as Day with Hour, 16 + 32 =
// 48, has no name in this table.
const pravik::EnumValue kCalendarUnitNames[] = {
    {"Era", 2},     {"Year", 4},     {"Month", 8},  {"Day", 16},      {"Hour", 32},
    {"Minute", 64}, {"Second", 128}, {"Week", 256}, {"Weekday", 512}, {"WeekdayOrdinal", 1024},
};
// These values run from 0 to 10 without gaps and, unlike the calendar units, are not bits to be
// combined. They must match the header's enum as well.
const pravik::EnumValue kCalendarIdentifierNames[] = {
    {"GregorianCalendar", 0}, {"BuddhistCalendar", 1},        {"ChineseCalendar", 2},
    {"HebrewCalendar", 3},    {"IslamicCalendar", 4},         {"IslamicCivilCalendar", 5},
    {"JapaneseCalendar", 6},  {"RepublicOfChinaCalendar", 7}, {"PersianCalendar", 8},
    {"IndianCalendar", 9},    {"ISO8601Calendar", 10},
};

pravik::FieldInfo kLocalFields[] = {
    PRAVIK_FIELD(LocalNotification, m_Ptr, pravik::kFieldPrivate),
    PRAVIK_STATIC_FIELD(LocalNotification, m_NSReferenceDateTicks, pravik::kFieldPrivate),
};
// Mind the similar names: get_fireDate and set_fireDate are the public property in DateTime, while
// GetFireDate and SetFireDate are private and carry raw seconds.
pravik::MethodInfo kLocalMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &LocalNotification::Ctor, kNotificationCtor),
    PRAVIK_METHOD(LocalNotification, Finalize, kNotificationFinalizer),
    PRAVIK_METHOD(LocalNotification, get_fireDate, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, set_fireDate, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, GetFireDate, pravik::kMethodPrivate),
    PRAVIK_METHOD(LocalNotification, SetFireDate, pravik::kMethodPrivate),
    PRAVIK_METHOD(LocalNotification, get_timeZone, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, set_timeZone, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, get_repeatInterval, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, set_repeatInterval, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, get_repeatCalendar, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, set_repeatCalendar, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, get_alertBody, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, set_alertBody, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, get_alertAction, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, set_alertAction, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, get_hasAction, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, set_hasAction, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, get_alertLaunchImage, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, set_alertLaunchImage, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, get_applicationIconBadgeNumber, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, set_applicationIconBadgeNumber, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, get_soundName, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, set_soundName, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, get_defaultSoundName, kStaticAccessor),
    PRAVIK_METHOD(LocalNotification, get_userInfo, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, set_userInfo, kNotificationAccessor),
    PRAVIK_METHOD(LocalNotification, InitWrapper, pravik::kMethodPrivate),
    PRAVIK_METHOD(LocalNotification, Destroy, pravik::kMethodPrivate),
};
pravik::FieldInfo kRemoteFields[] = {
    PRAVIK_FIELD(RemoteNotification, m_Ptr, pravik::kFieldPrivate),
};
// There are no setter rows, so managed code can read a received notification but not change it
// through this class.
pravik::MethodInfo kRemoteMethods[] = {
    PRAVIK_METHOD_AS(".ctor", &RemoteNotification::Ctor, kPrivateCtor),
    PRAVIK_METHOD(RemoteNotification, Finalize, kNotificationFinalizer),
    PRAVIK_METHOD(RemoteNotification, get_alertBody, kNotificationAccessor),
    PRAVIK_METHOD(RemoteNotification, get_hasAction, kNotificationAccessor),
    PRAVIK_METHOD(RemoteNotification, get_applicationIconBadgeNumber, kNotificationAccessor),
    PRAVIK_METHOD(RemoteNotification, get_soundName, kNotificationAccessor),
    PRAVIK_METHOD(RemoteNotification, get_userInfo, kNotificationAccessor),
    PRAVIK_METHOD(RemoteNotification, Destroy, pravik::kMethodPrivate),
};
} // namespace

// The int32_t base matches the enum's underlying type in the header and the casts in the
// accessors.
PRAVIK_DEFINE_ENUM(CalendarUnit, {.image = kEngineImage,
                                  .nameSpace = "TavroEngine.iOS",
                                  .name = "CalendarUnit",
                                  .enumBase = &pravik::ClassOf<int32_t>,
                                  .enumValues = kCalendarUnitNames});
PRAVIK_DEFINE_ENUM(CalendarIdentifier, {.image = kEngineImage,
                                        .nameSpace = "TavroEngine.iOS",
                                        .name = "CalendarIdentifier",
                                        .enumBase = &pravik::ClassOf<int32_t>,
                                        .enumValues = kCalendarIdentifierNames});
// The static constructor entry is needed for the reference ticks; without it the fire-date
// accessors would work from zero.
PRAVIK_DEFINE_CLASS(LocalNotification, {.image = kEngineImage,
                                        .nameSpace = "TavroEngine.iOS",
                                        .name = "LocalNotification",
                                        .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                        .fields = kLocalFields,
                                        .methods = kLocalMethods,
                                        .staticConstructor = &LocalNotification::StaticConstructor,
                                        .needsFinalizer = true});
// This class has no static state and so no static constructor, but it still needs finalising to
// release its native copy.
PRAVIK_DEFINE_CLASS(RemoteNotification, {.image = kEngineImage,
                                         .nameSpace = "TavroEngine.iOS",
                                         .name = "RemoteNotification",
                                         .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                         .fields = kRemoteFields,
                                         .methods = kRemoteMethods,
                                         .needsFinalizer = true});

void LocalNotification::StaticConstructor()
{
    // Comes to 631,139,040,000,000,000 ticks: 730,485 days from the start of year 1, at
    // 864,000,000,000 ticks a day.
    m_NSReferenceDateTicks =
        System::DateTime::New(2001, 1, 1, 0, 0, 0, 0, System::DateTimeKind::Utc).get_Ticks();
}

void LocalNotification::Ctor()
{
    pravik::Object::Ctor();
    // Runs within the constructor so that the native side is set up before a script can read or
    // set a property.
    InitWrapper();
}

void LocalNotification::Finalize()
{
    // The base finaliser is the finally part, so it runs even if Destroy throws.
    pravik::TryFinally([this] { Destroy(); }, [this] { pravik::Object::Finalize(); });
}

// Reads seconds, scales them to ticks and adds the reference. With 1.5 seconds held natively, the
// result is 00:00:01.5 on 1 January 2001; a negative count gives a date before that day.
System::DateTime LocalNotification::get_fireDate()
{
    pravik::EnsureClassConstructed(pravik::ClassOf<LocalNotification>());
    // Truncated toward zero, so a date before the reference reads back as
    // the platform holds it.
    const double ticks = std::trunc(GetFireDate() * kTicksPerSecond);
    // The sum is made in int64_t because the reference, about 6.3e17, is beyond 2^53, where a
    // double can no longer hold every whole number. Only the smaller offset passes through
    // floating point.
    return System::DateTime::FromTicks(m_NSReferenceDateTicks + static_cast<int64_t>(ticks));
}

void LocalNotification::set_fireDate(System::DateTime value)
{
    pravik::EnsureClassConstructed(pravik::ClassOf<LocalNotification>());
    // The reference is in UTC, so the value must be too before subtracting. For a local 02:00 on 1
    // January 2001 at UTC+1, the universal time is 01:00 and the difference is 36,000,000,000
    // ticks.
    const int64_t ticks = value.ToUniversalTime().get_Ticks() - m_NSReferenceDateTicks;
    // Those 36,000,000,000 ticks become 3600.0 seconds. Subtracting first as integers keeps the
    // rounding of the double to the offset alone.
    SetFireDate(static_cast<double>(ticks) / kTicksPerSecond);
}

double LocalNotification::GetFireDate()
{
    return s_GetFireDate(this);
}
void LocalNotification::SetFireDate(double seconds)
{
    s_SetFireDate(this, seconds);
}
String* LocalNotification::get_timeZone()
{
    return s_GetTimeZone(this);
}
// The string goes on as given, null included; this side does no checking, and the other string
// setters work the same way.
void LocalNotification::set_timeZone(String* value)
{
    s_SetTimeZone(this, value);
}
CalendarUnit LocalNotification::get_repeatInterval()
{
    // The cast checks nothing: a number without a named unit, such as a combination of bits, comes
    // back as it is.
    return static_cast<CalendarUnit>(s_GetRepeatInterval(this));
}
void LocalNotification::set_repeatInterval(CalendarUnit value)
{
    s_SetRepeatInterval(this, static_cast<int32_t>(value));
}
CalendarIdentifier LocalNotification::get_repeatCalendar()
{
    return static_cast<CalendarIdentifier>(s_GetRepeatCalendar(this));
}
void LocalNotification::set_repeatCalendar(CalendarIdentifier value)
{
    // No range check happens here, so a value outside the named calendars still reaches the
    // binding.
    s_SetRepeatCalendar(this, static_cast<int32_t>(value));
}
String* LocalNotification::get_alertBody()
{
    return s_GetAlertBody(this);
}
void LocalNotification::set_alertBody(String* value)
{
    s_SetAlertBody(this, value);
}
String* LocalNotification::get_alertAction()
{
    return s_GetAlertAction(this);
}
void LocalNotification::set_alertAction(String* value)
{
    s_SetAlertAction(this, value);
}
bool LocalNotification::get_hasAction()
{
    return s_GetHasAction(this);
}
void LocalNotification::set_hasAction(bool value)
{
    s_SetHasAction(this, value);
}
String* LocalNotification::get_alertLaunchImage()
{
    return s_GetAlertLaunchImage(this);
}
void LocalNotification::set_alertLaunchImage(String* value)
{
    s_SetAlertLaunchImage(this, value);
}
int32_t LocalNotification::get_applicationIconBadgeNumber()
{
    return s_GetBadge(this);
}
void LocalNotification::set_applicationIconBadgeNumber(int32_t value)
{
    s_SetBadge(this, value);
}
String* LocalNotification::get_soundName()
{
    return s_GetSoundName(this);
}
void LocalNotification::set_soundName(String* value)
{
    s_SetSoundName(this, value);
}
// Needs no instance, and skips EnsureClassConstructed because it does not use the reference ticks.
String* LocalNotification::get_defaultSoundName()
{
    return s_GetDefaultSoundName();
}
// Since the table is built anew for each call, changing it does not change the notification; pass
// it to set_userInfo for that. Keep the result when reading several entries.
Hashtable* LocalNotification::get_userInfo()
{
    return s_GetUserInfo(this);
}
void LocalNotification::set_userInfo(pravik::Object* dictionary)
{
    s_SetUserInfo(this, dictionary);
}
void LocalNotification::InitWrapper()
{
    s_InitWrapper(this);
}
void LocalNotification::Destroy()
{
    // The engine receives the whole object here, not the bare pointer the ad classes pass. No code
    // on this side resets m_Ptr.
    s_LocalDestroy(this);
}

void RemoteNotification::Finalize()
{
    // Same order as for local notifications, but what is released here is the engine's copy of a
    // received notification.
    pravik::TryFinally([this] { Destroy(); }, [this] { pravik::Object::Finalize(); });
}
String* RemoteNotification::get_alertBody()
{
    return s_RemoteAlertBody(this);
}
bool RemoteNotification::get_hasAction()
{
    return s_RemoteHasAction(this);
}
int32_t RemoteNotification::get_applicationIconBadgeNumber()
{
    return s_RemoteBadge(this);
}
String* RemoteNotification::get_soundName()
{
    return s_RemoteSoundName(this);
}
// Goes through its own binding, separate from the local one, because the native method is
// registered under the RemoteNotification name.
Hashtable* RemoteNotification::get_userInfo()
{
    return s_RemoteUserInfo(this);
}
void RemoteNotification::Destroy()
{
    s_RemoteDestroy(this);
}

} // namespace TavroEngine::iOS
