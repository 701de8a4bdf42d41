/*
 * Builds analytics events as tables of named values and turns them into text lines and back. The
 * Ctor of a concrete event runs AnalyticsEvent::Ctor first, which creates the table and fills in
 * type and time, and then adds its own parameters or flags. ToLine writes the table as JSON,
 * behind a short prefix when flags are set, and ParseLine takes that prefix off again. The clock
 * and the offset text can be pinned through static fields.
 */
#include "game/plugins/analytics/AnalyticsEvent.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "game/plugins/analytics/AnalyticsJson.h"
#include "game/plugins/analytics/AnalyticsLog.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/LocalZone.h"

namespace game
{

PRAVIK_DEFINE_CLASS(AnalyticsTimeStamp, {.image = kGameImage, .name = "AnalyticsTimeStamp"});
PRAVIK_DEFINE_CLASS(AnalyticsEvent, {.image = kGameImage,
                                     .name = "AnalyticsEvent",
                                     .flags = pravik::kTypePublic | pravik::kTypeAbstract});
PRAVIK_DEFINE_CLASS(SessionStartEvent, {.image = kGameImage, .name = "SessionStartEvent"});
PRAVIK_DEFINE_CLASS(AppRunningEvent, {.image = kGameImage, .name = "AppRunningEvent"});
PRAVIK_DEFINE_CLASS(CustomEvent, {.image = kGameImage, .name = "CustomEvent"});
PRAVIK_DEFINE_CLASS(DeviceInfoEvent, {.image = kGameImage, .name = "DeviceInfoEvent"});

namespace
{
constexpr int64_t kEpochTicks = 621355968000000000; // 1970-01-01 00:00:00

System::String* Text(const char* utf8)
{
    return System::String::New(utf8);
}
} // namespace

int64_t AnalyticsTimeStamp::ToMilliseconds(System::DateTime time)
{
    // Ticks are 100 ns, 10000 to the millisecond, and the division drops the remainder: 25000
    // ticks past the epoch give 2.
    return (time.get_Ticks() - kEpochTicks) / System::TimeSpan::kTicksPerMillisecond;
}

System::DateTime AnalyticsTimeStamp::UtcNow()
{
    // A separate flag marks the frozen time as set, so no DateTime value has to be reserved to
    // mean "not frozen".
    return s_FrozenNowSet ? s_FrozenNow : System::DateTime::get_UtcNow();
}

System::TimeSpan AnalyticsTimeStamp::UtcOffset()
{
    // The offset is looked up for the present moment on each call, so a daylight-saving change is
    // picked up while the game runs.
    return System::TimeSpan::FromTicks(pravik::LocalZoneOffsetSeconds(std::time(nullptr)) *
                                       System::TimeSpan::kTicksPerSecond);
}

System::String* AnalyticsTimeStamp::OffsetText(System::TimeSpan offset)
{
    // The sign belongs to the whole offset: -3:30 is three and a half hours
    // behind, not "-3" with its minutes lost.
    int64_t minutes = offset.get_Ticks() / System::TimeSpan::kTicksPerMinute;
    std::string text = minutes < 0 ? "-" : "+";
    // The sign is already written, so the digits come from the magnitude: -210 minutes give "-",
    // then 210 / 60 = 3 and 210 % 60 = 30, hence "-3:30". Whole hours get no minutes part: 120
    // gives "+2".
    int64_t magnitude = std::llabs(minutes);
    text += std::to_string(magnitude / 60);
    if (magnitude % 60 >= 1)
        text += ":" + std::to_string(magnitude % 60);
    return System::String::New(text);
}

System::String* AnalyticsTimeStamp::UtcOffsetText()
{
    if (s_FixedUtcOffsetTextSet)
        return s_FixedUtcOffsetText;
    return OffsetText(UtcOffset());
}

System::String* AnalyticsTimeStamp::ToString()
{
    return System::String::New(std::to_string(Milliseconds));
}

void AnalyticsEvent::Ctor()
{
    // The order matters: the table must exist before AddParameter, and the time entry is taken
    // from the stamp just stored, so field and table agree. EventTypeName is supplied by the
    // concrete event.
    TimeStamp = AnalyticsTimeStamp::Now();
    Parameters = pravik::New<Table>();
    AddParameter(AnalyticsKeys::kType, EventTypeName());
    AddParameter(AnalyticsKeys::kTime, pravik::Box(TimeStamp->Milliseconds));
}

void AnalyticsEvent::AddParameter(System::String* key, pravik::Object* value)
{
    Parameters->set_Item(key, value);
}

void AnalyticsEvent::AddParameter(const char* key, pravik::Object* value)
{
    AddParameter(Text(key), value);
}

System::String* AnalyticsEvent::ToLine()
{
    System::String* json = AnalyticsJson::Serialize(Parameters);
    // An event without flags is stored as bare JSON, with no prefix for ParseLine to find.
    if (Flags == 0)
        return json;
    // The longest prefix is marker, eight hex digits, delimiter and terminator, 11 bytes, so 16
    // are enough. Flags of 26 are written as "1A".
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%c%X%c", static_cast<char>(kMarker), static_cast<unsigned>(Flags),
                  static_cast<char>(kDelimiter));
    return json == nullptr ? Text(prefix) : System::String::Concat(Text(prefix), json);
}

// Reverses ToLine's prefix. A line without the marker or without a delimiter comes back unchanged
// with flags 0, and null is returned for a null line or a damaged prefix, so callers must check
// for it.
System::String* AnalyticsEvent::ParseLine(System::String* line, int32_t* flags)
{
    *flags = 0;
    if (line == nullptr || line->get_Length() == 0 || line->Chars()[0] != kMarker)
        return line;
    int32_t delimiter = line->IndexOf(kDelimiter);
    if (delimiter < 0)
        return line;
    uint32_t value = 0;
    // One to eight digits between marker and delimiter are accepted, which is what fits in 32
    // bits.
    bool hex = delimiter > 1 && delimiter <= 9;
    for (int32_t i = 1; hex && i < delimiter; ++i)
    {
        char16_t c = line->Chars()[i];
        int digit = c >= u'0' && c <= u'9'   ? c - u'0'
                    : c >= u'a' && c <= u'f' ? c - u'a' + 10
                    : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                             : -1;
        // A bad digit ends the loop through the condition, and the value spoiled by the -1 is then
        // never used. For "1A" the value goes 1, then 1 * 16 + 10 = 26.
        hex = digit >= 0;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    if (!hex)
    {
        AnalyticsLog::Error(System::String::Concat(
            Text("Analytics: a stored event line with a damaged prefix is dropped: "), line));
        return nullptr;
    }
    *flags = static_cast<int32_t>(value);
    System::String* rest = delimiter + 1 < line->get_Length() ? line->Substring(delimiter + 1) : line;
    if (AnalyticsLog::Enabled)
        AnalyticsLog::Debug(System::String::Concat(
            Text(("Analytics: line flags " + std::to_string(*flags) + ": ").c_str()), rest));
    return rest;
}

void SessionStartEvent::Ctor()
{
    AnalyticsEvent::Ctor();
    Flags = SessionStartFlag;
}

System::String* SessionStartEvent::EventTypeName()
{
    return Text("session_start");
}

void AppRunningEvent::Ctor(int64_t durationSeconds, int64_t secondCount, int64_t inputCount)
{
    AnalyticsEvent::Ctor();
    // Counts below 1 are left out, while the duration is written even when it is 0: a duration of
    // 60 with 0 seconds and 3 inputs stores only inputs and duration.
    if (inputCount >= 1)
        AddParameter(AnalyticsKeys::kInputs, pravik::Box(inputCount));
    if (secondCount >= 1)
        AddParameter(AnalyticsKeys::kSeconds, pravik::Box(secondCount));
    AddParameter(AnalyticsKeys::kDuration, pravik::Box(durationSeconds));
}

System::String* AppRunningEvent::EventTypeName()
{
    return Text("app_running");
}

void CustomEvent::Ctor(System::String* name)
{
    AnalyticsEvent::Ctor();
    AddParameter(AnalyticsKeys::kName, name);
}

System::String* CustomEvent::EventTypeName()
{
    return Text("custom");
}

void CustomEvent::SetParameters(Table* parameters)
{
    // The caller's table is nested under a single key, so its names cannot overwrite the event's
    // own type, time or name.
    if (parameters != nullptr)
        AddParameter(AnalyticsKeys::kCustomParameters, parameters);
}

void DeviceInfoEvent::Ctor()
{
    AnalyticsEvent::Ctor();
    Flags = DeviceInfoFlag;
}

System::String* DeviceInfoEvent::EventTypeName()
{
    return Text("device_info");
}

void DeviceInfoEvent::SetSystemMemorySize(int32_t megabytes)
{
    // The size is stored as text, not as a boxed number: 2048 becomes "2048".
    AddParameter(AnalyticsKeys::kSystemMemory, Text(std::to_string(megabytes).c_str()));
}

} // namespace game
