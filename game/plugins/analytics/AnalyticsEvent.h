#pragma once
// What the analytics client reports: events, each a flat table of named
// values with its type name and creation time, stored as one line of its
// batch: the JSON object, after a flag prefix ('@', the flags in hex, '|')
// when the event carries flags. The marker and the delimiter can begin no
// JSON object, so a line without flags reads back with flags 0.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/DateTime.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/Dictionary.h"
#include "platform/pravik/collections/List.h"

namespace game
{

// The keys the events and the session's stored values share.
struct AnalyticsKeys
{
    static constexpr const char* kType = "type";
    static constexpr const char* kTime = "t";
    static constexpr const char* kName = "name";
    static constexpr const char* kCustomParameters = "custom_params";
    static constexpr const char* kDuration = "duration";
    static constexpr const char* kSeconds = "seconds";
    static constexpr const char* kInputs = "inputs";
    static constexpr const char* kPlatform = "platform";
    static constexpr const char* kDeviceModel = "model";
    static constexpr const char* kProcessorType = "cpu";
    static constexpr const char* kSystemMemory = "memory_mb";
    static constexpr const char* kEngineVersion = "engine_version";
    static constexpr const char* kBundleIdentifier = "bundle_id";
    static constexpr const char* kOperatingSystem = "os";
    static constexpr const char* kUtcOffset = "utc_offset";
    static constexpr const char* kUserId = "user_id";
    static constexpr const char* kAppVersion = "app_version";
    static constexpr const char* kChangedKeys = "changed";
    static constexpr const char* kClientVersion = "client_version";
};

class AnalyticsTimeStamp final : public pravik::Object
{
    PRAVIK_OBJECT(AnalyticsTimeStamp, pravik::Object)
public:
    void Ctor(System::DateTime time) { Milliseconds = ToMilliseconds(time); }

    // Milliseconds since 1970-01-01 00:00:00, truncated toward zero; the
    // kind is not looked at (callers pass UTC).
    static int64_t ToMilliseconds(System::DateTime time);
    static System::DateTime UtcNow();
    static AnalyticsTimeStamp* Now() { return pravik::New<AnalyticsTimeStamp>(UtcNow()); }
    // The time zone's offset now, asked afresh on every call.
    static System::TimeSpan UtcOffset();
    // "+5:30", "+2", "-3:30", "-0:30": the offset's sign, its whole hours,
    // and its minutes after ':' when there are any.
    static System::String* UtcOffsetText();
    static System::String* OffsetText(System::TimeSpan offset);
    System::String* ToString() override;

    int64_t Milliseconds = 0;

    // Test hooks: a fixed "now" and a fixed offset text.
    static inline bool s_FrozenNowSet = false;
    static inline System::DateTime s_FrozenNow{};
    static inline bool s_FixedUtcOffsetTextSet = false;
    static inline System::String* s_FixedUtcOffsetText = nullptr; // static data the collector scans
};

class AnalyticsEvent : public pravik::Object
{
    PRAVIK_OBJECT(AnalyticsEvent, pravik::Object)
public:
    using Table = System::Collections::Generic::Dictionary<System::String*, pravik::Object*>;
    static constexpr int32_t SessionStartFlag = 1;
    static constexpr int32_t DeviceInfoFlag = 2;
    static constexpr char16_t kMarker = u'@';
    static constexpr char16_t kDelimiter = u'|';

    // The time stamp, an empty table, then the type and time entries.
    void Ctor();
    virtual System::String* EventTypeName() = 0;

    void AddParameter(System::String* key, pravik::Object* value);
    void AddParameter(const char* key, pravik::Object* value);
    // The table's JSON, after the flag prefix when there are flags.
    System::String* ToLine();
    // The JSON of a stored line, its flags set from the prefix (0 without
    // one). A prefix whose flags are no hexadecimal number (a damaged file)
    // gives none, with flags 0, and is logged as an error.
    static System::String* ParseLine(System::String* line, int32_t* flags);

    bool IsSessionStart() const { return (Flags & SessionStartFlag) != 0; }
    bool IsDeviceInfo() const { return (Flags & DeviceInfoFlag) != 0; }

    Table* Parameters = nullptr;
    int32_t Flags = 0;
    AnalyticsTimeStamp* TimeStamp = nullptr;
};

class SessionStartEvent final : public AnalyticsEvent
{
    PRAVIK_OBJECT(SessionStartEvent, AnalyticsEvent)
public:
    void Ctor();
    System::String* EventTypeName() override;
};

class AppRunningEvent final : public AnalyticsEvent
{
    PRAVIK_OBJECT(AppRunningEvent, AnalyticsEvent)
public:
    // The input count and second count only when 1 or more, the duration always.
    void Ctor(int64_t durationSeconds, int64_t secondCount, int64_t inputCount);
    System::String* EventTypeName() override;
};

class CustomEvent final : public AnalyticsEvent
{
    PRAVIK_OBJECT(CustomEvent, AnalyticsEvent)
public:
    void Ctor(System::String* name);
    System::String* EventTypeName() override;
    // The caller's table nested under its own key; none adds nothing.
    void SetParameters(Table* parameters);
};

class DeviceInfoEvent final : public AnalyticsEvent
{
    PRAVIK_OBJECT(DeviceInfoEvent, AnalyticsEvent)
public:
    void Ctor();
    System::String* EventTypeName() override;

    void SetPlatform(System::String* value) { AddParameter(AnalyticsKeys::kPlatform, value); }
    void SetDeviceModel(System::String* value) { AddParameter(AnalyticsKeys::kDeviceModel, value); }
    void SetProcessorType(System::String* value) { AddParameter(AnalyticsKeys::kProcessorType, value); }
    void SetSystemMemorySize(int32_t megabytes);
    void SetEngineVersion(System::String* value) { AddParameter(AnalyticsKeys::kEngineVersion, value); }
    void SetBundleIdentifier(System::String* value)
    {
        if (value != nullptr)
            AddParameter(AnalyticsKeys::kBundleIdentifier, value);
    }
    void SetOperatingSystem(System::String* value) { AddParameter(AnalyticsKeys::kOperatingSystem, value); }
    void SetUtcOffset(System::String* value) { AddParameter(AnalyticsKeys::kUtcOffset, value); }
    void SetUserId(System::String* value) { AddParameter(AnalyticsKeys::kUserId, value); }
    void SetAppVersion(System::String* value)
    {
        if (value != nullptr)
            AddParameter(AnalyticsKeys::kAppVersion, value);
    }
    void SetChangedKeys(System::Collections::Generic::List<System::String*>* keys)
    {
        AddParameter(AnalyticsKeys::kChangedKeys, keys);
    }
};

} // namespace game
