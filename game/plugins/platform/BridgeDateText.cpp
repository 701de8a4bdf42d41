/*
 * Converts dates between text, DateTime and milliseconds since the Unix epoch. Native text first
 * goes through a fixed-position reader that yields UTC ticks; whatever it declines falls back to
 * ParseExact with the native format. Callers choose a UTC or a local result by the method they
 * call.
 */
#include "game/plugins/platform/BridgeDateText.h"

#include "platform/pravik/String.h"

namespace game
{

using System::DateTime;
using System::DateTimeKind;
using System::String;

namespace
{
pravik::MethodInfo kDateTextMethods[] = {
    PRAVIK_METHOD(BridgeDateText, ToUtcDate, kStaticMethod),
    PRAVIK_METHOD(BridgeDateText, ToLocalDate, kStaticMethod),
    PRAVIK_METHOD(BridgeDateText, NativeTextToUtcDate, kStaticMethod),
    PRAVIK_METHOD(BridgeDateText, NativeTextToLocalDate, kStaticMethod),
    PRAVIK_METHOD(BridgeDateText, ToNativeText, kStaticMethod),
    PRAVIK_METHOD(BridgeDateText, FromEpochMilliseconds, kStaticMethod),
    PRAVIK_METHOD(BridgeDateText, ToEpochMilliseconds, kStaticMethod),
};

// The native side's own text ("2016-05-01 13:45:00 +0200") read straight
// from its digits: every game-services answer carries dates, and the general
// pattern reader costs more than the rest of an answer's reads. Any other
// text goes to the pattern reader, which also reports what is wrong with it.
bool ReadNativeText(String* text, int64_t& utcTicks)
{
    // 19 units of date and time, a blank, a sign and four offset digits make 25. Checking this
    // first keeps the fixed indexes below, up to 24, inside the string.
    if (text == nullptr || text->get_Length() != 25)
        return false;
    const char16_t* c = text->Chars();
    // Accepts only the digits 0 to 9. On failure value may hold a partial number, so results count
    // only once every call has succeeded.
    auto digits = [c](int at, int count, int32_t& value)
    {
        value = 0;
        for (int i = at; i < at + count; ++i)
        {
            if (c[i] < u'0' || c[i] > u'9')
                return false;
            value = value * 10 + int32_t(c[i] - u'0');
        }
        return true;
    };
    int32_t year, month, day, hour, minute, second, offsetHours, offsetMinutes;
    if (!digits(0, 4, year) || c[4] != u'-' || !digits(5, 2, month) || c[7] != u'-' || !digits(8, 2, day) ||
        c[10] != u' ' || !digits(11, 2, hour) || c[13] != u':' || !digits(14, 2, minute) || c[16] != u':' ||
        !digits(17, 2, second) || c[19] != u' ' || (c[20] != u'+' && c[20] != u'-') ||
        !digits(21, 2, offsetHours) || !digits(23, 2, offsetMinutes))
        return false;
    // The first and last years go to the pattern reader, which clamps a
    // moment the local zone pushes past either end.
    if (year < 2 || year > 9998 || month < 1 || month > 12 || day < 1 ||
        day > DateTime::DaysInMonth(year, month) || hour > 23 || minute > 59 || second > 59 ||
        offsetHours > 14 || offsetMinutes > 59)
        return false;
    // The sign is left out until the last step, so an offset such as -0030, whose hours are zero,
    // keeps it. The offset is at most 14:59, too little to push years 2 to 9998 out of range.
    const int64_t offset = (int64_t(offsetHours) * 60 + offsetMinutes) * System::TimeSpan::kTicksPerMinute;
    const int64_t wall = DateTime::New(year, month, day, hour, minute, second).get_Ticks();
    // A plus offset means the wall clock is ahead of UTC: 13:45 +0200 becomes 11:45, and 13:45
    // -0330 becomes 17:15.
    utcTicks = c[20] == u'+' ? wall - offset : wall + offset;
    return true;
}

DateTime Epoch()
{
    return DateTime::FromTicks(DateTime::kUnixEpochTicks, DateTimeKind::Utc);
}
} // namespace

// Abstract and sealed together mark a static class in .NET metadata.
PRAVIK_DEFINE_CLASS(BridgeDateText,
                    {.image = kGameImage,
                     .name = "BridgeDateText",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .methods = kDateTextMethods});

DateTime BridgeDateText::ToUtcDate(String* text, String* format)
{
    // Null gives the default DateTime, with no conversion applied.
    if (text == nullptr)
        return DateTime{};
    return DateTime::ParseExact(text, format).ToUniversalTime();
}

DateTime BridgeDateText::ToLocalDate(String* text, String* format)
{
    if (text == nullptr)
        return DateTime{};
    return DateTime::ParseExact(text, format).ToLocalTime();
}

DateTime BridgeDateText::NativeTextToUtcDate(String* text)
{
    int64_t ticks = 0;
    if (ReadNativeText(text, ticks))
        return DateTime::FromTicks(ticks, DateTimeKind::Utc);
    // Null also lands here, since ReadNativeText declines it, and comes back as the default
    // DateTime.
    return ToUtcDate(text, String::New(kNativeFormat));
}

DateTime BridgeDateText::NativeTextToLocalDate(String* text)
{
    int64_t ticks = 0;
    // The ticks are UTC and must be marked so before ToLocalTime can shift them correctly.
    if (ReadNativeText(text, ticks))
        return DateTime::FromTicks(ticks, DateTimeKind::Utc).ToLocalTime();
    return ToLocalDate(text, String::New(kNativeFormat));
}

String* BridgeDateText::ToNativeText(DateTime date)
{
    String* written = date.ToString(String::New(kNativeFormat));
    // The colon of the offset is the third unit from the end.
    const int32_t length = written->get_Length();
    std::u16string_view units = written->View();
    // Joins what precedes the colon to the last two digits, turning +02:00 into +0200, the offset
    // shape ReadNativeText expects.
    std::u16string out(units.substr(0, static_cast<size_t>(length - 3)));
    out.append(units.substr(static_cast<size_t>(length - 2)));
    return String::NewUtf16(out.data(), static_cast<int32_t>(out.size()));
}

DateTime BridgeDateText::FromEpochMilliseconds(int64_t milliseconds)
{
    // The double is exact here: millisecond counts within DateTime's range stay far below 2^53.
    return Epoch().AddMilliseconds(static_cast<double>(milliseconds));
}

int64_t BridgeDateText::ToEpochMilliseconds(DateTime date)
{
    // Converting to UTC first gives a local date and its UTC equal the same count. Division drops
    // part milliseconds towards zero, so 1.5 ms before the epoch gives -1.
    return (date.ToUniversalTime().get_Ticks() - DateTime::kUnixEpochTicks) /
           System::TimeSpan::kTicksPerMillisecond;
}

} // namespace game
