#include "game/plugins/platform_formats/BridgeDateText.h"

#include <algorithm>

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
// pattern reader costs more than the rest of an answer's reads. The fields
// are taken in one pass, each digit place checked and read where it stands,
// and the moment counted from them directly. Any other text goes to the
// pattern reader, which also reports what is wrong with it.
bool ReadNativeText(String* text, int64_t& utcTicks)
{
    if (text == nullptr || text->get_Length() != 25)
        return false;
    const char16_t* c = text->Chars();
    // A digit's value; anything else comes out above 9 (below '0' wraps).
    auto digit = [c](int at) { return uint32_t(c[at]) - uint32_t(u'0'); };
    // Written out place by place: a loop over the places was not unrolled,
    // and cost more than the rest of the read.
    const uint32_t largest = std::max({digit(0), digit(1), digit(2), digit(3), digit(5), digit(6), digit(8),
                                       digit(9), digit(11), digit(12), digit(14), digit(15), digit(17),
                                       digit(18), digit(21), digit(22), digit(23), digit(24)});
    if (largest > 9 || c[4] != u'-' || c[7] != u'-' || c[10] != u' ' || c[13] != u':' || c[16] != u':' ||
        c[19] != u' ' || (c[20] != u'+' && c[20] != u'-'))
        return false;
    auto two = [&digit](int at) { return int32_t(digit(at) * 10 + digit(at + 1)); };
    const int32_t year = two(0) * 100 + two(2), month = two(5), day = two(8);
    const int32_t hour = two(11), minute = two(14), second = two(17);
    const int32_t offsetHours = two(21), offsetMinutes = two(23);
    // The first and last years go to the pattern reader, which clamps a
    // moment the local zone pushes past either end.
    if (year < 2 || year > 9998 || month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 ||
        second > 59 || offsetHours > 14 || offsetMinutes > 59)
        return false;
    static constexpr int32_t kMonthStarts[2][13] = {
        {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
        {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366}};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const int32_t* starts = kMonthStarts[leap ? 1 : 0];
    if (day > starts[month] - starts[month - 1])
        return false;
    const int64_t before = year - 1;
    const int64_t days =
        before * 365 + before / 4 - before / 100 + before / 400 + starts[month - 1] + day - 1;
    const int64_t wall = days * System::TimeSpan::kTicksPerDay +
                         (int64_t(hour) * 3600 + minute * 60 + second) * System::TimeSpan::kTicksPerSecond;
    const int64_t offset = (int64_t(offsetHours) * 60 + offsetMinutes) * System::TimeSpan::kTicksPerMinute;
    utcTicks = c[20] == u'+' ? wall - offset : wall + offset;
    return true;
}

DateTime Epoch()
{
    return DateTime::FromTicks(DateTime::kUnixEpochTicks, DateTimeKind::Utc);
}
} // namespace

PRAVIK_DEFINE_CLASS(BridgeDateText,
                    {.image = kGameImage,
                     .name = "BridgeDateText",
                     .flags = pravik::kTypePublic | pravik::kTypeAbstract | pravik::kTypeSealed,
                     .methods = kDateTextMethods});

DateTime BridgeDateText::ToUtcDate(String* text, String* format)
{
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
    return ToUtcDate(text, String::New(kNativeFormat));
}

DateTime BridgeDateText::NativeTextToLocalDate(String* text)
{
    int64_t ticks = 0;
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
    std::u16string out(units.substr(0, static_cast<size_t>(length - 3)));
    out.append(units.substr(static_cast<size_t>(length - 2)));
    return String::NewUtf16(out.data(), static_cast<int32_t>(out.size()));
}

DateTime BridgeDateText::FromEpochMilliseconds(int64_t milliseconds)
{
    return Epoch().AddMilliseconds(static_cast<double>(milliseconds));
}

int64_t BridgeDateText::ToEpochMilliseconds(DateTime date)
{
    return (date.ToUniversalTime().get_Ticks() - DateTime::kUnixEpochTicks) /
           System::TimeSpan::kTicksPerMillisecond;
}

} // namespace game
