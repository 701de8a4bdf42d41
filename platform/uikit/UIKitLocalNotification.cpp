#include "platform/uikit/UIKitLocalNotification.h"

#include <unicode/ucal.h>
#include <unicode/uloc.h>

#include <atomic>
#include <cstring>

namespace
{
std::atomic<bool> g_LocalNotificationClass{true};

struct CalendarType
{
    const char* icuType;
    const char* identifier;
};

const CalendarType kCalendarTypes[] = {
    {"gregorian", "NSGregorianCalendar"}, {"buddhist", "NSBuddhistCalendar"},
    {"chinese", "NSChineseCalendar"},     {"hebrew", "NSHebrewCalendar"},
    {"islamic", "NSIslamicCalendar"},     {"islamic-civil", "NSIslamicCivilCalendar"},
    {"japanese", "NSJapaneseCalendar"},   {"roc", "NSRepublicOfChinaCalendar"},
    {"persian", "NSPersianCalendar"},     {"indian", "NSIndianCalendar"},
    {"iso8601", "NSISO8601Calendar"},
};
} // namespace

bool UIKitLocalNotificationClassAvailable()
{
    return g_LocalNotificationClass.load(std::memory_order_relaxed);
}

void UIKitSetLocalNotificationClassAvailable(bool available)
{
    g_LocalNotificationClass.store(available, std::memory_order_relaxed);
}

UIKitLocalNotification* UIKitNewLocalNotification()
{
    return UIKitLocalNotificationClassAvailable() ? new UIKitLocalNotification : nullptr;
}

const char* UIKitDefaultNotificationSoundName()
{
    return "UILocalNotificationDefaultSoundName";
}

std::string UIKitCalendarIdentifierForType(const char* icuType)
{
    if (icuType != nullptr)
        for (const CalendarType& type : kCalendarTypes)
            if (std::strcmp(type.icuType, icuType) == 0)
                return type.identifier;
    return std::string();
}

std::string UIKitCurrentCalendarIdentifier()
{
    UErrorCode status = U_ZERO_ERROR;
    UCalendar* calendar = ucal_open(nullptr, 0, uloc_getDefault(), UCAL_DEFAULT, &status);
    std::string identifier;
    if (U_SUCCESS(status))
    {
        const char* type = ucal_getType(calendar, &status);
        if (U_SUCCESS(status))
            identifier = UIKitCalendarIdentifierForType(type);
    }
    if (calendar != nullptr)
        ucal_close(calendar);
    return identifier.empty() ? std::string("NSGregorianCalendar") : identifier;
}
