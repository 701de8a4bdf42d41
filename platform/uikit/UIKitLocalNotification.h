#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/uikit/UIKitPropertyList.h"

// One local notification as the platform keeps it: every value optional, as
// the platform's object answers nil for what was never set. Main thread only.
struct UIKitLocalNotification
{
    std::optional<double> fireDate; // seconds since 1 January 2001 UTC
    std::optional<std::string> timeZone;
    uint32_t repeatInterval = 0;               // calendar-unit bits
    std::optional<std::string> repeatCalendar; // a calendar identifier
    std::optional<std::string> alertBody;
    std::optional<std::string> alertAction;
    bool hasAction = true;
    std::optional<std::string> alertLaunchImage;
    int32_t applicationIconBadgeNumber = 0;
    std::optional<std::string> soundName;
    UIKitPlist userInfo; // a dictionary, or null
};

// Whether the platform has the local-notification class (true unless a test
// turns it off); without it no notification can be made.
bool UIKitLocalNotificationClassAvailable();
void UIKitSetLocalNotificationClassAvailable(bool available);
// A new notification, or null without the class.
UIKitLocalNotification* UIKitNewLocalNotification();

// The platform's name of the default notification sound.
const char* UIKitDefaultNotificationSoundName();

// The identifier of the device's current calendar ("NSGregorianCalendar", ...),
// from the calendar type of the user's locale through ICU.
std::string UIKitCurrentCalendarIdentifier();
// The identifier for one of ICU's calendar types ("gregorian", "buddhist",
// ...); empty for a type without one.
std::string UIKitCalendarIdentifierForType(const char* icuType);
