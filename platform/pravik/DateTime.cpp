/*
 * Builds, converts, prints and parses calendar dates and durations, both held as counts of
 * 100-nanosecond ticks. A date packs its ticks, counted from 0001-01-01, and its kind into the one
 * 64-bit m_Data; FromTicks checks the range and does the packing, and New, the arithmetic and the
 * zone conversions all end there. Going back, SplitDays turns a day number into calendar parts for
 * the getters, AddMonths and ToString. ToString and ParseExact walk a format in runs of equal
 * characters and know the same letters. Zone offsets are looked up by Unix seconds.
 */
#include "platform/pravik/DateTime.h"

#include <chrono>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/pravik/LocalZone.h"

namespace System
{

namespace
{

// Entry m - 1 holds the days before month m, and entry 12 the length of the year, which is what
// ends the month search in SplitDays.
constexpr int32_t kDaysToMonth365[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int32_t kDaysToMonth366[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

// Days from 0001-01-01 to January 1 of `year`. Leap days are counted for the years before it
// alone, so year 1 gives 0 and 2001 gives 2000 * 365 + 500 - 20 + 5 = 730485.
int64_t DaysToYear(int32_t year)
{
    int64_t y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

// Year, month (1-12) and day (1-31) of a day number counted from 0001-01-01.
void SplitDays(int64_t days, int32_t* year, int32_t* month, int32_t* day, int32_t* dayOfYear)
{
    int64_t y400 = days / 146097;
    days -= y400 * 146097;
    int64_t y100 = days / 36524;
    // The fourth century of a 400-year cycle is one day longer than 36524, so the cycle's last
    // day, 146096, divides to 4 and has to stay in century 3.
    if (y100 == 4)
        y100 = 3;
    days -= y100 * 36524;
    int64_t y4 = days / 1461;
    days -= y4 * 1461;
    int64_t y1 = days / 365;
    // The same for the leap day that ends a four-year group. Day 1460 divides to 4; held at 3 it
    // leaves 365 days in year 4, which the leap table turns into December 31 instead of January 1
    // of year 5.
    if (y1 == 4)
        y1 = 3;
    days -= y1 * 365;
    int32_t y = static_cast<int32_t>(y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1);
    const int32_t* table = DateTime::IsLeapYear(y) ? kDaysToMonth366 : kDaysToMonth365;
    int32_t m = 1;
    while (days >= table[m])
        ++m;
    // A caller passes null for each part it does not want.
    if (year)
        *year = y;
    if (month)
        *month = m;
    if (day)
        *day = static_cast<int32_t>(days - table[m - 1] + 1);
    if (dayOfYear)
        *dayOfYear = static_cast<int32_t>(days + 1);
}

[[noreturn]] void BadDate()
{
    pravik::ThrowArgumentOutOfRange(nullptr,
                                    "Year, Month, and Day parameters describe an un-representable DateTime.");
}

// Seconds east of UTC for a moment given as Unix seconds.
int64_t LocalOffsetSeconds(int64_t unixSeconds)
{
    return pravik::LocalZoneOffsetSeconds(unixSeconds);
}

// Fills with zeros on the left but never cuts: Pad(7, 2) is "07" and Pad(2024, 3) stays "2024".
// The value must not be negative, or the zeros would land before its sign.
std::string Pad(int64_t v, int width)
{
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width)
        s = "0" + s;
    return s;
}

const pravik::EnumValue kKindNames[] = {{"Unspecified", 0}, {"Utc", 1}, {"Local", 2}};
// get_DayOfWeek casts a remainder of a division by seven straight to this type, so the numbers
// have to run from 0 for Sunday to 6.
const pravik::EnumValue kDayNames[] = {{"Sunday", 0},   {"Monday", 1}, {"Tuesday", 2}, {"Wednesday", 3},
                                       {"Thursday", 4}, {"Friday", 5}, {"Saturday", 6}};

pravik::FieldInfo kTimeSpanFields[] = {PRAVIK_FIELD(TimeSpan, m_Ticks, pravik::kFieldPrivate)};
pravik::FieldInfo kDateTimeFields[] = {PRAVIK_FIELD(DateTime, m_Data, pravik::kFieldPrivate)};
constexpr uint16_t kGetter = pravik::kMethodPublic | pravik::kMethodSpecialName;
pravik::MethodInfo kDateTimeMethods[] = {
    PRAVIK_METHOD(DateTime, get_Now, kGetter),
    PRAVIK_METHOD(DateTime, get_UtcNow, kGetter),
    PRAVIK_METHOD(DateTime, get_Ticks, kGetter),
    PRAVIK_METHOD(DateTime, get_Year, kGetter),
    PRAVIK_METHOD(DateTime, get_Month, kGetter),
    PRAVIK_METHOD(DateTime, get_Day, kGetter),
    PRAVIK_METHOD(DateTime, AddSeconds, pravik::kMethodPublic),
};
pravik::MethodInfo kTimeSpanMethods[] = {
    PRAVIK_METHOD(TimeSpan, FromSeconds, pravik::kMethodPublic),
    PRAVIK_METHOD(TimeSpan, get_TotalSeconds, kGetter),
};

} // namespace

PRAVIK_DEFINE_VALUE_TYPE(TimeSpan, {.nameSpace = "System",
                                    .name = "TimeSpan",
                                    .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                    .fields = kTimeSpanFields,
                                    .methods = kTimeSpanMethods});
PRAVIK_DEFINE_VALUE_TYPE(DateTime, {.nameSpace = "System",
                                    .name = "DateTime",
                                    .flags = pravik::kTypePublic | pravik::kTypeSerializable,
                                    .fields = kDateTimeFields,
                                    .methods = kDateTimeMethods});
PRAVIK_DEFINE_ENUM(DateTimeKind, {.nameSpace = "System",
                                  .name = "DateTimeKind",
                                  .enumBase = &pravik::ClassOf<int32_t>,
                                  .enumValues = kKindNames});
PRAVIK_DEFINE_ENUM(DayOfWeek, {.nameSpace = "System",
                               .name = "DayOfWeek",
                               .enumBase = &pravik::ClassOf<int32_t>,
                               .enumValues = kDayNames});

// ---- TimeSpan -----------------------------------------------------------------

namespace
{
// Common to the From... factories: `scale` is the unit's length in ticks. The result is rounded to
// a whole millisecond, halves away from zero, so 2.5 ms becomes 3 ms and -2.5 ms becomes -3 ms.
TimeSpan Interval(double value, int64_t scale)
{
    // NaN needs its own test, because both range comparisons below are false for it and the cast
    // to an integer would then be undefined. Infinities do fail the range test.
    if (std::isnan(value))
        pravik::ThrowArgument("TimeSpan does not accept floating point Not-a-Number values.");
    double ms = value * (static_cast<double>(scale) / TimeSpan::kTicksPerMillisecond);
    double rounded = ms + (ms >= 0 ? 0.5 : -0.5);
    // The bound is the largest count of whole milliseconds whose ticks still fit in 64 bits, so
    // the multiplication below cannot overflow.
    if (rounded > 922337203685477.0 || rounded < -922337203685477.0)
    {
        pravik::ThrowOverflow("TimeSpan overflowed because the duration is too long.");
    }
    return {static_cast<int64_t>(rounded) * TimeSpan::kTicksPerMillisecond};
}
} // namespace

TimeSpan TimeSpan::FromMilliseconds(double value)
{
    return Interval(value, kTicksPerMillisecond);
}
TimeSpan TimeSpan::FromSeconds(double value)
{
    return Interval(value, kTicksPerSecond);
}
TimeSpan TimeSpan::FromMinutes(double value)
{
    return Interval(value, kTicksPerMinute);
}
TimeSpan TimeSpan::FromHours(double value)
{
    return Interval(value, kTicksPerHour);
}
TimeSpan TimeSpan::FromDays(double value)
{
    return Interval(value, kTicksPerDay);
}

// Writes [-][days.]hh:mm:ss[.fffffff], leaving out the days and the fraction when they are zero.
// 90061.5 seconds comes out as "1.01:01:01.5000000".
String* TimeSpan::ToString() const
{
    int64_t t = m_Ticks;
    std::string out;
    if (t < 0)
    {
        out += '-';
        t = -t; // the minimum value is out of any game's range
    }
    int64_t days = t / kTicksPerDay;
    if (days)
        out += std::to_string(days) + ".";
    out += Pad(t / kTicksPerHour % 24, 2) + ":" + Pad(t / kTicksPerMinute % 60, 2) + ":" +
           Pad(t / kTicksPerSecond % 60, 2);
    if (t % kTicksPerSecond)
        out += "." + Pad(t % kTicksPerSecond, 7);
    return String::New(out);
}

// ---- DateTime -----------------------------------------------------------------

bool DateTime::IsLeapYear(int32_t year)
{
    if (year < 1 || year > 9999)
        pravik::ThrowArgumentOutOfRange("year", "Year must be between 1 and 9999.");
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int32_t DateTime::DaysInMonth(int32_t year, int32_t month)
{
    if (month < 1 || month > 12)
        pravik::ThrowArgumentOutOfRange("month", "Month must be between one and twelve.");
    const int32_t* table = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    // Neighbouring entries differ by the month's length: February of a leap year is 60 - 31 = 29.
    return table[month] - table[month - 1];
}

// The kind goes into the top two bits and the ticks below them. The range check keeps the ticks
// from spilling into the kind, so code that makes a date from computed ticks should come through
// here.
DateTime DateTime::FromTicks(int64_t ticks, DateTimeKind kind)
{
    if (ticks < 0 || ticks > kMaxTicks)
        pravik::ThrowArgumentOutOfRange("ticks");
    return {static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62)};
}

DateTime DateTime::FromBinary(int64_t data)
{
    DateTime d{static_cast<uint64_t>(data)};
    // The data is taken as packed by FromTicks, so both halves are checked here: the ticks against
    // the maximum, and the kind against 3, which no DateTimeKind value has.
    if (d.get_Ticks() > kMaxTicks || (d.m_Data >> 62) == 3)
        pravik::ThrowArgument(
            "The binary data must result in a DateTime with ticks between MinValue and MaxValue.");
    return d;
}

DateTime DateTime::New(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                       int32_t millisecond, DateTimeKind kind)
{
    // Year and month come first, since DaysInMonth below would raise its own exception for them
    // with another message.
    if (year < 1 || year > 9999 || month < 1 || month > 12)
        BadDate();
    if (day < 1 || day > DaysInMonth(year, month))
        BadDate();
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    {
        pravik::ThrowArgumentOutOfRange(
            nullptr, "Hour, Minute, and Second parameters describe an un-representable DateTime.");
    }
    if (millisecond < 0 || millisecond > 999)
        pravik::ThrowArgumentOutOfRange("millisecond");
    const int32_t* table = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    // Whole days before the date, so `day` counts from 0 here. For 2000-03-01 that is 730119 + 60
    // + 1 - 1 = 730179.
    int64_t days = DaysToYear(year) + table[month - 1] + day - 1;
    int64_t ticks = days * TimeSpan::kTicksPerDay + hour * TimeSpan::kTicksPerHour +
                    minute * TimeSpan::kTicksPerMinute + second * TimeSpan::kTicksPerSecond +
                    millisecond * TimeSpan::kTicksPerMillisecond;
    return FromTicks(ticks, kind);
}

DateTime DateTime::get_UtcNow()
{
    auto since = std::chrono::system_clock::now().time_since_epoch();
    // Casting to nanoseconds first makes the division by 100 right whatever unit the system clock
    // counts in. The clock starts at 1970, hence the added epoch ticks.
    int64_t ticks =
        std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() / 100 + kUnixEpochTicks;
    return FromTicks(ticks, DateTimeKind::Utc);
}

DateTime DateTime::get_Now()
{
    return get_UtcNow().ToLocalTime();
}

DateTime DateTime::get_Today()
{
    DateTime now = get_Now();
    return FromTicks(now.get_Date().get_Ticks(), DateTimeKind::Local);
}

int32_t DateTime::get_Year() const
{
    int32_t y;
    SplitDays(get_Ticks() / TimeSpan::kTicksPerDay, &y, nullptr, nullptr, nullptr);
    return y;
}
int32_t DateTime::get_Month() const
{
    int32_t m;
    SplitDays(get_Ticks() / TimeSpan::kTicksPerDay, nullptr, &m, nullptr, nullptr);
    return m;
}
int32_t DateTime::get_Day() const
{
    int32_t d;
    SplitDays(get_Ticks() / TimeSpan::kTicksPerDay, nullptr, nullptr, &d, nullptr);
    return d;
}
int32_t DateTime::get_DayOfYear() const
{
    int32_t d;
    SplitDays(get_Ticks() / TimeSpan::kTicksPerDay, nullptr, nullptr, nullptr, &d);
    return d;
}
DayOfWeek DateTime::get_DayOfWeek() const
{
    return static_cast<DayOfWeek>((get_Ticks() / TimeSpan::kTicksPerDay + 1) % 7); // 0001-01-01 was a Monday
}
DateTime DateTime::get_Date() const
{
    int64_t t = get_Ticks();
    return FromTicks(t - t % TimeSpan::kTicksPerDay, get_Kind());
}

DateTime DateTime::AddTicks(int64_t ticks) const
{
    int64_t t = get_Ticks();
    // Compares against the room left on either side instead of testing the sum, which could
    // overflow for a large argument. As t lies between 0 and kMaxTicks, neither bound can
    // overflow.
    if (ticks > kMaxTicks - t || ticks < -t)
    {
        pravik::ThrowArgumentOutOfRange(
            "value", "The added or subtracted value results in an un-representable DateTime.");
    }
    return FromTicks(t + ticks, get_Kind());
}

DateTime DateTime::AddMilliseconds(double value) const
{
    // Rounds to a whole millisecond, halves away from zero, so adding 0.4 changes nothing.
    double ms = value + (value >= 0 ? 0.5 : -0.5);
    // Written as a negated "inside" test so that NaN is refused too. The limits keep the cast and
    // the multiplication within 64 bits; AddTicks then checks the exact result.
    if (!(ms > -315537897600000.0 && ms < 315537897600000.0))
    {
        pravik::ThrowArgumentOutOfRange(
            "value", "The added or subtracted value results in an un-representable DateTime.");
    }
    return AddTicks(static_cast<int64_t>(ms) * TimeSpan::kTicksPerMillisecond);
}

DateTime DateTime::AddMonths(int32_t months) const
{
    // The limit of 10000 years either way spans the whole calendar and keeps the sums below far
    // from overflow.
    if (months < -120000 || months > 120000)
        pravik::ThrowArgumentOutOfRange("months");
    int32_t y, m, d;
    SplitDays(get_Ticks() / TimeSpan::kTicksPerDay, &y, &m, &d, nullptr);
    int32_t index = m - 1 + months;
    // Division rounds toward zero, so a negative index is shifted by 11 to round down. One month
    // before January has index -1, which gives -12 / 12 = -1 year and month -1 + 12 + 1 = 12.
    int32_t years = index >= 0 ? index / 12 : (index - 11) / 12;
    y += years;
    m = index - years * 12 + 1;
    if (y < 1 || y > 9999)
        pravik::ThrowArgumentOutOfRange("months");
    int32_t dim = DaysInMonth(y, m);
    // A day the target month lacks becomes its last day: January 31 plus one month is February 28,
    // or 29 in a leap year.
    if (d > dim)
        d = dim;
    // New gives midnight of the new date; the old time of day and the kind are carried over.
    return FromTicks(New(y, m, d).get_Ticks() + get_Ticks() % TimeSpan::kTicksPerDay, get_Kind());
}

// A date of unspecified kind is taken as local time, just like a Local one.
DateTime DateTime::ToUniversalTime() const
{
    if (get_Kind() == DateTimeKind::Utc)
        return *this;
    int64_t unix = (get_Ticks() - kUnixEpochTicks) / TimeSpan::kTicksPerSecond;
    // The offset depends on the UTC moment, which is not known yet, so the first lookup reads the
    // local time as if it were UTC and the second uses the moment corrected by it. Say the offset
    // goes from +1 to +2 hours at 01:00 UTC: for 01:30 local the first lookup gives +2, the
    // second, at 23:30, gives the right +1.
    int64_t offset = LocalOffsetSeconds(unix - LocalOffsetSeconds(unix));
    int64_t t = get_Ticks() - offset * TimeSpan::kTicksPerSecond;
    // Near the ends of the calendar the result is held at the first or last tick, where FromTicks
    // would otherwise raise.
    return FromTicks(t < 0 ? 0 : (t > kMaxTicks ? kMaxTicks : t), DateTimeKind::Utc);
}

// A date of unspecified kind is taken as UTC here, the reverse of ToUniversalTime. The ticks
// already name a UTC moment, so one offset lookup is enough.
DateTime DateTime::ToLocalTime() const
{
    if (get_Kind() == DateTimeKind::Local)
        return *this;
    int64_t unix = (get_Ticks() - kUnixEpochTicks) / TimeSpan::kTicksPerSecond;
    int64_t t = get_Ticks() + LocalOffsetSeconds(unix) * TimeSpan::kTicksPerSecond;
    return FromTicks(t < 0 ? 0 : (t > kMaxTicks ? kMaxTicks : t), DateTimeKind::Local);
}

String* DateTime::ToString() const
{
    return ToString(pravik::Str("MM/dd/yyyy HH:mm:ss"));
}

// A null format means the default one. One-letter formats have no special meaning: "d" gives just
// the day number.
String* DateTime::ToString(String* format) const
{
    if (!format)
        return ToString();
    std::u16string f(format->View());
    int32_t y, mo, d;
    SplitDays(get_Ticks() / TimeSpan::kTicksPerDay, &y, &mo, &d, nullptr);
    int32_t h = get_Hour(), mi = get_Minute(), s = get_Second();
    int64_t fraction = get_Ticks() % TimeSpan::kTicksPerSecond;
    std::string out;
    for (size_t i = 0; i < f.size();)
    {
        char16_t c = f[i];
        size_t run = 1;
        while (i + run < f.size() && f[i + run] == c)
            ++run;
        switch (c)
        {
        case u'y':
            // One or two letters give the year within its century, more give the full year: 2005
            // is "5", "05" and "2005" for y, yy and yyyy.
            out += run <= 2 ? Pad(y % 100, static_cast<int>(run)) : Pad(y, static_cast<int>(run));
            break;
        case u'M':
            out += Pad(mo, run >= 2 ? 2 : 1);
            break;
        case u'd':
            out += Pad(d, run >= 2 ? 2 : 1);
            break;
        case u'H':
            out += Pad(h, run >= 2 ? 2 : 1);
            break;
        case u'h':
            // Hours 0 and 12 both show as 12, and 13 shows as 1.
            out += Pad(h % 12 == 0 ? 12 : h % 12, run >= 2 ? 2 : 1);
            break;
        case u'm':
            out += Pad(mi, run >= 2 ? 2 : 1);
            break;
        case u's':
            out += Pad(s, run >= 2 ? 2 : 1);
            break;
        case u'f':
        {
            size_t digits = run > 7 ? 7 : run;
            // The fraction is cut, not rounded: 1299999 ticks under "ff" give "12".
            out += Pad(fraction, 7).substr(0, digits);
            break;
        }
        case u't':
            out += run >= 2 ? (h < 12 ? "AM" : "PM") : (h < 12 ? "A" : "P");
            break;
        case u'z':
        {
            // The local zone's offset at this moment; none for a UTC date.
            int64_t offset = 0;
            if (get_Kind() != DateTimeKind::Utc)
            {
                int64_t unix = (get_Ticks() - kUnixEpochTicks) / TimeSpan::kTicksPerSecond;
                // These ticks are local time, so the offset takes the same two lookups as in
                // ToUniversalTime.
                offset = LocalOffsetSeconds(unix - LocalOffsetSeconds(unix));
            }
            out += offset < 0 ? '-' : '+';
            // The sign is already written, so the rest works on the absolute value. An offset of
            // 19800 seconds is 330 minutes, which "zzz" prints as "+05:30".
            int64_t minutes = (offset < 0 ? -offset : offset) / 60;
            out += Pad(minutes / 60, run >= 2 ? 2 : 1);
            if (run >= 3)
                out += ":" + Pad(minutes % 60, 2);
            break;
        }
        case u'\'':
        case u'"':
        {
            size_t end = f.find(c, i + 1);
            if (end == std::u16string::npos)
                pravik::ThrowFormat("Cannot find a matching quote character for the character.");
            out += pravik::Utf16ToUtf8(std::u16string_view(f).substr(i + 1, end - i - 1));
            // Replaces the run length so that the step at the end of the loop passes the whole
            // quoted part with both quotes.
            run = end - i + 1;
            break;
        }
        default:
            out += pravik::Utf16ToUtf8(std::u16string_view(f).substr(i, run));
            break;
        }
        i += run;
    }
    return String::New(out);
}

namespace
{
[[noreturn]] void NotADate()
{
    pravik::ThrowFormat("String was not recognized as a valid DateTime.");
}

// Reads between min and max decimal digits at text[at...].
int32_t ReadDigits(std::u16string_view text, size_t& at, size_t min, size_t max)
{
    int32_t value = 0;
    size_t n = 0;
    // Stops at `max` digits even if more follow, which lets fields stand side by side as in
    // "yyyyMMdd". `at` is left behind the last digit read.
    while (n < max && at < text.size() && text[at] >= u'0' && text[at] <= u'9')
    {
        value = value * 10 + (text[at] - u'0');
        ++at;
        ++n;
    }
    if (n < min)
        NotADate();
    return value;
}
} // namespace

DateTime DateTime::ParseExact(String* text, String* format)
{
    if (text == nullptr)
        pravik::ThrowArgumentNull("s");
    if (format == nullptr)
        pravik::ThrowArgumentNull("format");
    std::u16string_view t = text->View();
    std::u16string_view f = format->View();
    if (f.empty())
        pravik::ThrowFormat("Input string was not in a correct format.");
    // Parts the format does not name keep these values, so a time alone falls on 0001-01-01.
    int32_t year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    int64_t fraction = 0;
    bool pm = false, meridiem = false, offsetRead = false;
    int64_t offsetMinutes = 0;
    // `at` moves only past text that has been matched, so it never exceeds the text's length and
    // the substr calls below stay in range.
    size_t at = 0;
    for (size_t i = 0; i < f.size();)
    {
        char16_t c = f[i];
        size_t run = 1;
        while (i + run < f.size() && f[i + run] == c)
            ++run;
        // A doubled letter demands two digits, while a single one takes one or two.
        const size_t wide = run >= 2 ? 2 : 1;
        switch (c)
        {
        case u'y':
            // Two-digit years all fall in the 2000s: "99" is 2099. Three letters accept three or
            // four digits, and four or more demand exactly that many.
            year = run <= 2 ? 2000 + ReadDigits(t, at, 2, 2) : ReadDigits(t, at, run, run > 4 ? run : 4);
            break;
        case u'M':
            month = ReadDigits(t, at, wide, 2);
            break;
        case u'd':
            day = ReadDigits(t, at, wide, 2);
            break;
        case u'H':
            hour = ReadDigits(t, at, wide, 2);
            break;
        case u'h':
            // Turns 12 into 0 so that adding 12 for PM works for each hour: 12 AM is 0, 12 PM is
            // 12 and 1 PM is 13.
            hour = ReadDigits(t, at, wide, 2) % 12;
            meridiem = true;
            break;
        case u'm':
            minute = ReadDigits(t, at, wide, 2);
            break;
        case u's':
            second = ReadDigits(t, at, wide, 2);
            break;
        case u'f':
        {
            if (run > 7)
                NotADate();
            fraction = ReadDigits(t, at, run, run);
            // Scales the digits to ticks: "123" under "fff" becomes 1230000.
            for (size_t k = run; k < 7; ++k)
                fraction *= 10;
            break;
        }
        case u't':
        {
            std::u16string_view word = run >= 2 ? t.substr(at, 2) : t.substr(at, 1);
            if (word == u"AM" || word == u"A")
                pm = false;
            else if (word == u"PM" || word == u"P")
                pm = true;
            else
                NotADate();
            at += word.size();
            meridiem = true;
            break;
        }
        case u'z':
        {
            if (at >= t.size() || (t[at] != u'+' && t[at] != u'-'))
                NotADate();
            const bool negative = t[at++] == u'-';
            int64_t hours = ReadDigits(t, at, run >= 2 ? 2 : 1, 2);
            int64_t minutes = 0;
            // The minutes may follow the hours with or without a colon.
            if (run >= 3)
            {
                if (at < t.size() && t[at] == u':')
                    ++at;
                minutes = ReadDigits(t, at, 2, 2);
            }
            if (hours > 14 || minutes > 59)
                NotADate();
            // The sign covers the minutes as well: "-05:30" is -330.
            offsetMinutes = (negative ? -1 : 1) * (hours * 60 + minutes);
            offsetRead = true;
            break;
        }
        case u'\'':
        case u'"':
        {
            size_t end = f.find(c, i + 1);
            if (end == std::u16string_view::npos)
                pravik::ThrowFormat("Cannot find a matching quote character for the character.");
            std::u16string_view literal = f.substr(i + 1, end - i - 1);
            if (t.substr(at, literal.size()) != literal)
                NotADate();
            at += literal.size();
            run = end - i + 1;
            break;
        }
        default:
            for (size_t k = 0; k < run; ++k)
            {
                if (at >= t.size() || t[at] != c)
                    NotADate();
                ++at;
            }
            break;
        }
        i += run;
    }
    // Text left over after the format is used up is an error.
    if (at != t.size())
        NotADate();
    if (meridiem && pm)
        hour += 12;
    // Checked here although New checks too, so that bad text raises a format exception and not an
    // out-of-range one. The month test has to come before DaysInMonth, which raises for a bad
    // month.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59)
        NotADate();
    // The fraction is added apart, because New takes nothing finer than milliseconds.
    int64_t ticks = New(year, month, day, hour, minute, second).get_Ticks() + fraction;
    if (!offsetRead)
        return FromTicks(ticks, DateTimeKind::Unspecified);
    // A moment with its offset is that moment in the local zone.
    int64_t utc = ticks - offsetMinutes * TimeSpan::kTicksPerMinute;
    // Taking off the offset can leave the calendar at either end; this reports it as bad text
    // before FromTicks would raise.
    if (utc < 0 || utc > kMaxTicks)
        NotADate();
    return FromTicks(utc, DateTimeKind::Utc).ToLocalTime();
}

} // namespace System
