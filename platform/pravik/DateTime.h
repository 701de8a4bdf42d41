#pragma once
// System.DateTime and System.TimeSpan: 100-nanosecond ticks; DateTime counts
// from 0001-01-01 00:00 with its kind in the top two bits.
#include <cstdint>

#include "platform/pravik/Registration.h"
#include "platform/pravik/String.h"

namespace System
{

struct TimeSpan
{
    int64_t m_Ticks;

    static constexpr int64_t kTicksPerMillisecond = 10000;
    static constexpr int64_t kTicksPerSecond = 10000000;
    static constexpr int64_t kTicksPerMinute = 600000000;
    static constexpr int64_t kTicksPerHour = 36000000000;
    static constexpr int64_t kTicksPerDay = 864000000000;

    static TimeSpan FromTicks(int64_t ticks) { return {ticks}; }
    // Rounded to the nearest millisecond, as the class library does;
    // out-of-range values raise OverflowException.
    static TimeSpan FromMilliseconds(double value);
    static TimeSpan FromSeconds(double value);
    static TimeSpan FromMinutes(double value);
    static TimeSpan FromHours(double value);
    static TimeSpan FromDays(double value);

    int64_t get_Ticks() const { return m_Ticks; }
    int32_t get_Days() const { return static_cast<int32_t>(m_Ticks / kTicksPerDay); }
    int32_t get_Hours() const { return static_cast<int32_t>(m_Ticks / kTicksPerHour % 24); }
    int32_t get_Minutes() const { return static_cast<int32_t>(m_Ticks / kTicksPerMinute % 60); }
    int32_t get_Seconds() const { return static_cast<int32_t>(m_Ticks / kTicksPerSecond % 60); }
    int32_t get_Milliseconds() const { return static_cast<int32_t>(m_Ticks / kTicksPerMillisecond % 1000); }
    double get_TotalDays() const { return static_cast<double>(m_Ticks) / kTicksPerDay; }
    double get_TotalHours() const { return static_cast<double>(m_Ticks) / kTicksPerHour; }
    double get_TotalMinutes() const { return static_cast<double>(m_Ticks) / kTicksPerMinute; }
    double get_TotalSeconds() const { return static_cast<double>(m_Ticks) / kTicksPerSecond; }
    double get_TotalMilliseconds() const { return static_cast<double>(m_Ticks) / kTicksPerMillisecond; }
    // "[-][d.]hh:mm:ss[.fffffff]"
    String* ToString() const;

    auto operator<=>(const TimeSpan&) const = default;
    TimeSpan operator+(TimeSpan o) const { return {m_Ticks + o.m_Ticks}; }
    TimeSpan operator-(TimeSpan o) const { return {m_Ticks - o.m_Ticks}; }
    int32_t GetHashCode() const { return static_cast<int32_t>(m_Ticks ^ (m_Ticks >> 32)); }
};
PRAVIK_VALUE_TYPE(TimeSpan);

enum class DateTimeKind : int32_t
{
    Unspecified = 0,
    Utc = 1,
    Local = 2
};
PRAVIK_ENUM(DateTimeKind);
enum class DayOfWeek : int32_t
{
    Sunday = 0,
    Monday,
    Tuesday,
    Wednesday,
    Thursday,
    Friday,
    Saturday
};
PRAVIK_ENUM(DayOfWeek);

struct DateTime
{
    uint64_t m_Data;

    static constexpr int64_t kMaxTicks = 3155378975999999999;      // 9999-12-31 23:59:59.9999999
    static constexpr int64_t kUnixEpochTicks = 621355968000000000; // 1970-01-01 00:00:00

    // Invalid components raise ArgumentOutOfRangeException.
    static DateTime New(int32_t year, int32_t month, int32_t day, int32_t hour = 0, int32_t minute = 0,
                        int32_t second = 0, int32_t millisecond = 0,
                        DateTimeKind kind = DateTimeKind::Unspecified);
    static DateTime FromTicks(int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    static DateTime get_Now();
    static DateTime get_UtcNow();
    static DateTime get_Today();
    static bool IsLeapYear(int32_t year);
    static int32_t DaysInMonth(int32_t year, int32_t month);
    static DateTime FromBinary(int64_t data);

    int64_t get_Ticks() const { return static_cast<int64_t>(m_Data & 0x3FFFFFFFFFFFFFFFull); }
    DateTimeKind get_Kind() const { return static_cast<DateTimeKind>(m_Data >> 62); }
    int32_t get_Year() const;
    int32_t get_Month() const;
    int32_t get_Day() const;
    int32_t get_DayOfYear() const;
    DayOfWeek get_DayOfWeek() const;
    int32_t get_Hour() const { return static_cast<int32_t>(get_Ticks() / TimeSpan::kTicksPerHour % 24); }
    int32_t get_Minute() const { return static_cast<int32_t>(get_Ticks() / TimeSpan::kTicksPerMinute % 60); }
    int32_t get_Second() const { return static_cast<int32_t>(get_Ticks() / TimeSpan::kTicksPerSecond % 60); }
    int32_t get_Millisecond() const
    {
        return static_cast<int32_t>(get_Ticks() / TimeSpan::kTicksPerMillisecond % 1000);
    }
    DateTime get_Date() const;
    TimeSpan get_TimeOfDay() const { return {get_Ticks() % TimeSpan::kTicksPerDay}; }

    // Results outside years 1-9999 raise ArgumentOutOfRangeException.
    DateTime AddTicks(int64_t ticks) const;
    DateTime Add(TimeSpan span) const { return AddTicks(span.m_Ticks); }
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const { return AddMilliseconds(value * 1000); }
    DateTime AddMinutes(double value) const { return AddMilliseconds(value * 60000); }
    DateTime AddHours(double value) const { return AddMilliseconds(value * 3600000); }
    DateTime AddDays(double value) const { return AddMilliseconds(value * 86400000); }
    DateTime AddMonths(int32_t months) const;
    DateTime AddYears(int32_t years) const { return AddMonths(years * 12); }
    TimeSpan Subtract(DateTime other) const { return {get_Ticks() - other.get_Ticks()}; }
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;
    int64_t ToBinary() const { return static_cast<int64_t>(m_Data); }

    // "MM/dd/yyyy HH:mm:ss" (invariant culture).
    String* ToString() const;
    // Custom format: yyyy yy MM M dd d HH H hh h mm m ss s fff ff f tt, the
    // local zone's offset as z (+2), zz (+02) and zzz (+02:00; +00:00 for a
    // UTC date), quoted literals and any other character as itself.
    String* ToString(String* format) const;
    // The text read with exactly that custom format (the invariant culture's
    // digits and marks): FormatException when it does not match. A text with
    // an offset gives that moment as a local date, one without a date of
    // unspecified kind; zzz reads "+02:00" and "+0200" alike.
    static DateTime ParseExact(String* text, String* format);

    // Comparison ignores the kind, as the class library does.
    bool operator==(const DateTime& o) const { return get_Ticks() == o.get_Ticks(); }
    auto operator<=>(const DateTime& o) const { return get_Ticks() <=> o.get_Ticks(); }
    TimeSpan operator-(const DateTime& o) const { return Subtract(o); }
    int32_t GetHashCode() const
    {
        int64_t t = get_Ticks();
        return static_cast<int32_t>(t ^ (t >> 32));
    }
};
PRAVIK_VALUE_TYPE(DateTime);

} // namespace System
