// The internal calls of the managed iOS classes: local and remote
// notifications, the advertising views' destroy calls and the device. Each
// converts its arguments and calls one operation of the shell; the instance
// rows read the managed object's first field (the native holder) directly and
// raise nothing, so a destroyed object (field null) answers defaults.
#include "platform-ios/DeviceInfo.h"
#include "platform-ios/Notifications.h"
#include "platform/uikit/UIKitObject.h"
#include "runtime/scripting/InternalCallRegistration.h"
#include "runtime/scripting/ScriptingApi.h"

namespace
{
template <class T> T*& FirstField(ScriptingObjectPtr self)
{
    return *reinterpret_cast<T**>(reinterpret_cast<char*>(self) + 16);
}

NativeLocalNotification* Local(ScriptingObjectPtr self)
{
    return self != nullptr ? FirstField<NativeLocalNotification>(self) : nullptr;
}

NativeRemoteNotification* Remote(ScriptingObjectPtr self)
{
    return self != nullptr ? FirstField<NativeRemoteNotification>(self) : nullptr;
}

ScriptingStringPtr StringOrNull(const char* utf8)
{
    return utf8 != nullptr ? ScriptingNewString(utf8) : nullptr;
}

// A null managed string is an absent value.
EngineString Text(ScriptingStringPtr text, bool& present)
{
    present = text != nullptr;
    return ScriptingStringToStdString(text);
}

void ReleaseObject(void* object)
{
    static_cast<UIKitObject*>(object)->Release();
}

void ReleaseObjectIfSet(void* object)
{
    if (object != nullptr)
        ReleaseObject(object);
}

// One row per setter of a text: the holder's operation with the text or null.
template <void (NativeLocalNotification::*Set)(const char*)>
void SetText(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    NativeLocalNotification* holder = Local(self);
    if (holder == nullptr)
        return;
    bool present = false;
    const EngineString text = Text(value, present);
    (holder->*Set)(present ? text.c_str() : nullptr);
}

template <const char* (NativeLocalNotification::*Get)() const>
ScriptingStringPtr GetText(ScriptingObjectPtr self)
{
    NativeLocalNotification* holder = Local(self);
    return holder != nullptr ? StringOrNull((holder->*Get)()) : nullptr;
}
} // namespace

extern "C" void TavroReleaseObject(void* object)
{
    ReleaseObject(object);
}

extern "C" void TavroReleaseObjectIfSet(void* object)
{
    ReleaseObjectIfSet(object);
}

void ADBannerView_Native_DestroyBanner(void* banner)
{
    if (banner != nullptr)
        TavroReleaseObject(banner);
}

void ADInterstitialAd_Native_DestroyInterstitial(void* interstitial)
{
    TavroReleaseObjectIfSet(interstitial);
}

ScriptingStringPtr Device_get_vendorIdentifier()
{
    return ScriptingNewString(TavroGetVendorIdentifier());
}

void LocalNotification_InitWrapper(ScriptingObjectPtr self)
{
    if (self != nullptr)
        FirstField<NativeLocalNotification>(self) = new NativeLocalNotification;
}

void LocalNotification_Destroy(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    NativeLocalNotification*& holder = FirstField<NativeLocalNotification>(self);
    delete holder;
    holder = nullptr;
}

double LocalNotification_GetFireDate(ScriptingObjectPtr self)
{
    NativeLocalNotification* holder = Local(self);
    return holder != nullptr ? holder->GetFireDate() : 0.0;
}

void LocalNotification_SetFireDate(ScriptingObjectPtr self, double seconds)
{
    if (NativeLocalNotification* holder = Local(self))
        holder->SetFireDate(seconds);
}

uint32_t LocalNotification_get_repeatInterval(ScriptingObjectPtr self)
{
    NativeLocalNotification* holder = Local(self);
    return holder != nullptr ? holder->GetRepeatInterval() : 0;
}

void LocalNotification_set_repeatInterval(ScriptingObjectPtr self, uint32_t interval)
{
    if (NativeLocalNotification* holder = Local(self))
        holder->SetRepeatInterval(interval);
}

int32_t LocalNotification_get_repeatCalendar(ScriptingObjectPtr self)
{
    NativeLocalNotification* holder = Local(self);
    if (holder != nullptr)
        return holder->GetRepeatCalendar();
    // No platform object: the device's current calendar.
    NativeLocalNotification none(UIKitLocalNotification{});
    none.Platform()->repeatCalendar.reset();
    return none.GetRepeatCalendar();
}

void LocalNotification_set_repeatCalendar(ScriptingObjectPtr self, int32_t number)
{
    if (NativeLocalNotification* holder = Local(self))
        holder->SetRepeatCalendar(number);
}

int32_t LocalNotification_get_hasAction(ScriptingObjectPtr self)
{
    NativeLocalNotification* holder = Local(self);
    return holder != nullptr && holder->GetHasAction() ? 1 : 0;
}

void LocalNotification_set_hasAction(ScriptingObjectPtr self, int32_t hasAction)
{
    if (NativeLocalNotification* holder = Local(self))
        holder->SetHasAction(hasAction != 0);
}

int32_t LocalNotification_get_applicationIconBadgeNumber(ScriptingObjectPtr self)
{
    NativeLocalNotification* holder = Local(self);
    return holder != nullptr ? holder->GetApplicationIconBadgeNumber() : 0;
}

void LocalNotification_set_applicationIconBadgeNumber(ScriptingObjectPtr self, int32_t number)
{
    if (NativeLocalNotification* holder = Local(self))
        holder->SetApplicationIconBadgeNumber(number);
}

ScriptingStringPtr LocalNotification_get_defaultSoundName()
{
    return StringOrNull(NativeLocalNotification::GetDefaultSoundName());
}

ScriptingObjectPtr LocalNotification_get_userInfo(ScriptingObjectPtr self)
{
    NativeLocalNotification* holder = Local(self);
    return holder != nullptr && holder->Platform() != nullptr ? holder->GetUserInfo() : nullptr;
}

void LocalNotification_set_userInfo(ScriptingObjectPtr self, ScriptingObjectPtr dictionary)
{
    if (NativeLocalNotification* holder = Local(self))
        holder->SetUserInfo(dictionary);
}

ScriptingStringPtr RemoteNotification_get_alertBody(ScriptingObjectPtr self)
{
    NativeRemoteNotification* record = Remote(self);
    return record != nullptr && !record->alertBody.empty() ? ScriptingNewString(record->GetAlertBody())
                                                           : nullptr;
}

int32_t RemoteNotification_get_hasAction(ScriptingObjectPtr self)
{
    NativeRemoteNotification* record = Remote(self);
    return record != nullptr && record->GetHasAction() ? 1 : 0;
}

int32_t RemoteNotification_get_applicationIconBadgeNumber(ScriptingObjectPtr self)
{
    NativeRemoteNotification* record = Remote(self);
    return record != nullptr ? record->GetApplicationIconBadgeNumber() : 0;
}

ScriptingStringPtr RemoteNotification_get_soundName(ScriptingObjectPtr self)
{
    NativeRemoteNotification* record = Remote(self);
    return record != nullptr && !record->soundName.empty() ? ScriptingNewString(record->GetSoundName())
                                                           : nullptr;
}

ScriptingObjectPtr RemoteNotification_get_userInfo(ScriptingObjectPtr self)
{
    NativeRemoteNotification* record = Remote(self);
    return record != nullptr ? record->GetUserInfo() : nullptr;
}

void RemoteNotification_Destroy(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    NativeRemoteNotification*& record = FirstField<NativeRemoteNotification>(self);
    delete record;
    record = nullptr;
}

void RegisterNotificationNatives()
{
    struct Row
    {
        const char* name;
        const void* function;
    };
#define TAVRO_ROW(name, function)                                                                            \
    {                                                                                                        \
        name, reinterpret_cast<const void*>(&function)                                                       \
    }
    static const Row kRows[] = {
        TAVRO_ROW("TavroEngine.iOS.ADBannerView::Native_DestroyBanner", ADBannerView_Native_DestroyBanner),
        TAVRO_ROW("TavroEngine.iOS.ADInterstitialAd::Native_DestroyInterstitial",
                  ADInterstitialAd_Native_DestroyInterstitial),
        TAVRO_ROW("TavroEngine.iOS.Device::get_vendorIdentifier", Device_get_vendorIdentifier),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::InitWrapper", LocalNotification_InitWrapper),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::Destroy", LocalNotification_Destroy),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::GetFireDate", LocalNotification_GetFireDate),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::SetFireDate", LocalNotification_SetFireDate),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::get_timeZone",
                  GetText<&NativeLocalNotification::GetTimeZone>),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::set_timeZone",
                  SetText<&NativeLocalNotification::SetTimeZone>),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::get_repeatInterval",
                  LocalNotification_get_repeatInterval),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::set_repeatInterval",
                  LocalNotification_set_repeatInterval),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::get_repeatCalendar",
                  LocalNotification_get_repeatCalendar),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::set_repeatCalendar",
                  LocalNotification_set_repeatCalendar),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::get_alertBody",
                  GetText<&NativeLocalNotification::GetAlertBody>),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::set_alertBody",
                  SetText<&NativeLocalNotification::SetAlertBody>),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::get_alertAction",
                  GetText<&NativeLocalNotification::GetAlertAction>),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::set_alertAction",
                  SetText<&NativeLocalNotification::SetAlertAction>),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::get_hasAction", LocalNotification_get_hasAction),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::set_hasAction", LocalNotification_set_hasAction),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::get_alertLaunchImage",
                  GetText<&NativeLocalNotification::GetAlertLaunchImage>),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::set_alertLaunchImage",
                  SetText<&NativeLocalNotification::SetAlertLaunchImage>),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::get_applicationIconBadgeNumber",
                  LocalNotification_get_applicationIconBadgeNumber),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::set_applicationIconBadgeNumber",
                  LocalNotification_set_applicationIconBadgeNumber),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::get_soundName",
                  GetText<&NativeLocalNotification::GetSoundName>),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::set_soundName",
                  SetText<&NativeLocalNotification::SetSoundName>),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::get_defaultSoundName",
                  LocalNotification_get_defaultSoundName),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::get_userInfo", LocalNotification_get_userInfo),
        TAVRO_ROW("TavroEngine.iOS.LocalNotification::set_userInfo", LocalNotification_set_userInfo),
        TAVRO_ROW("TavroEngine.iOS.RemoteNotification::get_alertBody", RemoteNotification_get_alertBody),
        TAVRO_ROW("TavroEngine.iOS.RemoteNotification::get_hasAction", RemoteNotification_get_hasAction),
        TAVRO_ROW("TavroEngine.iOS.RemoteNotification::get_applicationIconBadgeNumber",
                  RemoteNotification_get_applicationIconBadgeNumber),
        TAVRO_ROW("TavroEngine.iOS.RemoteNotification::get_soundName", RemoteNotification_get_soundName),
        TAVRO_ROW("TavroEngine.iOS.RemoteNotification::get_userInfo", RemoteNotification_get_userInfo),
        TAVRO_ROW("TavroEngine.iOS.RemoteNotification::Destroy", RemoteNotification_Destroy),
    };
#undef TAVRO_ROW
    for (const Row& row : kRows)
        ScriptingAddInternalCall(row.name, row.function);
}
