#pragma once
// TavroEngine.iOS.LocalNotification and RemoteNotification: handles of one
// platform local notification (made by the script) and of one received push
// notification (made by the engine). Every value lives natively; the managed
// side turns the platform's seconds since 1 January 2001 into date-times and
// back, and its finalisers release the native objects.
#include <cstddef>

#include "platform/pravik/DateTime.h"
#include "platform/pravik/Primitives.h"
#include "platform/pravik/collections/ArrayList.h"

namespace TavroEngine::iOS
{

// The platform's calendar-unit bits, passed through unchanged.
enum class CalendarUnit : int32_t
{
    Era = 2,
    Year = 4,
    Month = 8,
    Day = 16,
    Hour = 32,
    Minute = 64,
    Second = 128,
    Week = 256,
    Weekday = 512,
    WeekdayOrdinal = 1024,
};
PRAVIK_ENUM(CalendarUnit);

// An index into the engine's calendar table; values outside it are ignored
// when set.
enum class CalendarIdentifier : int32_t
{
    GregorianCalendar = 0,
    BuddhistCalendar = 1,
    ChineseCalendar = 2,
    HebrewCalendar = 3,
    IslamicCalendar = 4,
    IslamicCivilCalendar = 5,
    JapaneseCalendar = 6,
    RepublicOfChinaCalendar = 7,
    PersianCalendar = 8,
    IndianCalendar = 9,
    ISO8601Calendar = 10,
};
PRAVIK_ENUM(CalendarIdentifier);

class LocalNotification final : public pravik::Object
{
    PRAVIK_OBJECT(LocalNotification, pravik::Object)
public:
    void Ctor();
    void Finalize() override;

    // The reference ticks plus the platform's seconds, truncated toward zero,
    // of unspecified kind.
    System::DateTime get_fireDate();
    // Taken as universal time (local and unspecified kinds as local time).
    void set_fireDate(System::DateTime value);
    double GetFireDate();
    void SetFireDate(double secondsSinceReference);
    System::String* get_timeZone();
    void set_timeZone(System::String* value);
    CalendarUnit get_repeatInterval();
    void set_repeatInterval(CalendarUnit value);
    CalendarIdentifier get_repeatCalendar();
    void set_repeatCalendar(CalendarIdentifier value);
    System::String* get_alertBody();
    void set_alertBody(System::String* value);
    System::String* get_alertAction();
    void set_alertAction(System::String* value);
    bool get_hasAction();
    void set_hasAction(bool value);
    System::String* get_alertLaunchImage();
    void set_alertLaunchImage(System::String* value);
    int32_t get_applicationIconBadgeNumber();
    void set_applicationIconBadgeNumber(int32_t value);
    System::String* get_soundName();
    void set_soundName(System::String* value);
    static System::String* get_defaultSoundName();
    // A new hash table each time.
    System::Collections::Hashtable* get_userInfo();
    void set_userInfo(pravik::Object* dictionary);

    void InitWrapper();
    void Destroy();
    static void StaticConstructor();

    static int64_t m_NSReferenceDateTicks;

    pravik::IntPtr m_Ptr; // the native wrapper; 0 once destroyed
};

static_assert(offsetof(LocalNotification, m_Ptr) == 16);

class RemoteNotification final : public pravik::Object
{
    PRAVIK_OBJECT(RemoteNotification, pravik::Object)
public:
    void Ctor() { pravik::Object::Ctor(); }
    void Finalize() override;

    System::String* get_alertBody();
    bool get_hasAction();
    int32_t get_applicationIconBadgeNumber();
    System::String* get_soundName();
    System::Collections::Hashtable* get_userInfo();
    void Destroy();

    pravik::IntPtr m_Ptr; // the engine's copy of the notification
};

static_assert(offsetof(RemoteNotification, m_Ptr) == 16);

} // namespace TavroEngine::iOS
