#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/uikit/UIKitLocalNotification.h"
#include "platform/uikit/UIKitPropertyList.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/scripting/ScriptingTypes.h"

// The engine's side of local and remote notifications: a wrapper around one
// platform local notification, the record of a received remote notification,
// the queues of received ones, and the conversions between property-list
// objects and managed ones used for their custom data. Main thread only.

// The ticks (100 ns) of 1 January 2001 in the managed date-time's count.
constexpr int64_t kReferenceDateTicks = 631139040000000000;

class NativeLocalNotification
{
public:
    // Makes the platform object (none without the platform's class).
    NativeLocalNotification();
    // Wraps a copy of a platform notification.
    explicit NativeLocalNotification(const UIKitLocalNotification& notification);
    ~NativeLocalNotification();
    NativeLocalNotification(const NativeLocalNotification&) = delete;
    NativeLocalNotification& operator=(const NativeLocalNotification&) = delete;

    // Without a platform object every getter answers 0, false or null (the
    // repeat calendar: the device's current one) and every setter does nothing.
    double GetFireDate() const;
    void SetFireDate(double secondsSince2001);
    const char* GetTimeZone() const;
    void SetTimeZone(const char* name);
    uint32_t GetRepeatInterval() const;
    void SetRepeatInterval(uint32_t interval);
    int32_t GetRepeatCalendar() const;
    void SetRepeatCalendar(int32_t number);
    const char* GetAlertBody() const;
    void SetAlertBody(const char* text);
    const char* GetAlertAction() const;
    void SetAlertAction(const char* text);
    bool GetHasAction() const;
    void SetHasAction(bool hasAction);
    const char* GetAlertLaunchImage() const;
    void SetAlertLaunchImage(const char* name);
    int32_t GetApplicationIconBadgeNumber() const;
    void SetApplicationIconBadgeNumber(int32_t number);
    const char* GetSoundName() const;
    void SetSoundName(const char* name);
    static const char* GetDefaultSoundName();
    // The custom data as a managed hashtable (empty without any).
    ScriptingObjectPtr GetUserInfo() const;
    // A managed dictionary as the custom data.
    void SetUserInfo(ScriptingObjectPtr dictionary);

    UIKitLocalNotification* Platform() const { return m_Notification; }

private:
    UIKitLocalNotification* m_Notification = nullptr; // owned; null without the class
};

struct NativeRemoteNotification
{
    // Parses a payload: "aps" gives alert, badge and sound; every other
    // top-level key goes to the custom data.
    explicit NativeRemoteNotification(const UIKitPlist& payload);

    const char* GetAlertBody() const { return alertBody.c_str(); }
    const char* GetSoundName() const { return soundName.c_str(); }
    bool GetHasAction() const { return hasAction; }
    int32_t GetApplicationIconBadgeNumber() const { return applicationIconBadgeNumber; }
    ScriptingObjectPtr GetUserInfo() const;

    EngineString alertBody;
    bool hasAction = true;
    int32_t applicationIconBadgeNumber = 0;
    EngineString soundName;
    UIKitPlist userInfo; // a dictionary, or null
};

// What the application controller hands over.
void TavroQueueLaunchLocalNotification(const UIKitLocalNotification& notification);
void TavroQueueLaunchRemoteNotification(const UIKitPlist& payload);
void TavroSetDeviceToken(const std::vector<uint8_t>& token);
// null: "unknown error".
void TavroSetRemoteNotificationError(const char* localizedDescription);

const std::vector<NativeLocalNotification*>& GetReceivedLocalNotifications();
const std::vector<NativeRemoteNotification*>& GetReceivedRemoteNotifications();
const std::vector<uint8_t>& GetDeviceToken();
const EngineString& GetRemoteNotificationError();
// Empties the queues (tests).
void ClearReceivedNotificationsForTesting();

// The calendar numbers 0-10 and their platform identifiers; -1 / empty for
// what the table does not hold.
constexpr int32_t kCalendarCount = 11;
const char* CalendarIdentifierForNumber(int32_t number);
int32_t CalendarNumberForIdentifier(const std::string& identifier);

// The conversions; keys that are no strings and values of other kinds raise
// the managed "Invalid key/value type.".
ScriptingObjectPtr ConvertNSDictionaryToHashtable(const UIKitPlist& dictionary);
ScriptingObjectPtr ConvertNSObjectToManaged(const UIKitPlist& object);
UIKitPlist ConvertIDictionaryToNSDictionary(ScriptingObjectPtr dictionary);
UIKitPlist ConvertManagedToNSObject(ScriptingObjectPtr object);

// Registers the bindings of the managed iOS classes (local and remote
// notifications, the advertising views' destroy calls, the device).
void RegisterNotificationNatives();
