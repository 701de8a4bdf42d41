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
    return ToUtcDate(text, String::New(kNativeFormat));
}

DateTime BridgeDateText::NativeTextToLocalDate(String* text)
{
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
