/*
 * Turns a batch's header into a key-value table or JSON text and reads it back. ToJson and the
 * upload body both go through WriteTo, while FromJson parses the text and hands the table to Load,
 * which takes its entries through Entry and the type check there. WriteTo and Load share the key
 * constants, so an entry made compulsory in Load must also be written by WriteTo, or stored
 * batches stop loading.
 */
#include "game/plugins/analytics/BatchHeader.h"

#include <string>

#include "game/plugins/analytics/AnalyticsJson.h"
#include "game/plugins/analytics/AnalyticsLog.h"
#include "platform/pravik/Boxing.h"
#include "platform/pravik/Cast.h"
#include "platform/pravik/Exception.h"

namespace game
{

PRAVIK_DEFINE_CLASS(BatchHeader, {.image = kGameImage, .name = "BatchHeader"});
PRAVIK_DEFINE_CLASS(BatchHeaderFactory, {.image = kGameImage, .name = "BatchHeaderFactory"});

namespace
{
System::String* Key(const char* text)
{
    return System::String::New(text);
}

// The entry's value when present and of the kind asked for.
template <typename T> bool Entry(BatchHeader::Table* table, const char* key, T* out)
{
    pravik::Object* value = nullptr;
    if (!table->TryGetValue(Key(key), &value))
        return false;
    if constexpr (std::is_pointer_v<T>)
    {
        // An entry that is present but null fails here too, so a header written with a null UserId
        // does not load again.
        auto* typed = pravik::As<std::remove_pointer_t<T>>(value);
        if (typed == nullptr)
            return false;
        *out = typed;
    }
    else
    {
        // The boxed class must be exactly T, with no numeric conversion: a start_events entry
        // boxed as a 32-bit integer is refused, not widened.
        if (value == nullptr || value->GetClass() != pravik::ClassOf<T>())
            return false;
        *out = pravik::Unbox<T>(value);
    }
    return true;
}
} // namespace

// BatchId and StartEventCount stay 0 and TestMode false; the caller sets the flag afterwards. The
// client version is stamped here and later read back from the file, so a stored batch keeps the
// one it was recorded with.
BatchHeader* BatchHeader::Create(System::String* appId, System::String* userId, int64_t sessionId,
                                 System::String* platformName)
{
    auto* header = pravik::New<BatchHeader>();
    header->AppId = appId;
    header->UserId = userId;
    header->SessionId = sessionId;
    header->PlatformName = platformName;
    header->ClientVersion = System::String::New(kClientVersion);
    return header;
}

// The strings are shared, not duplicated. BatchId and StartEventCount are copied as well, so a
// clone meant as a new batch needs ResetForNextBatch before it is saved.
BatchHeader* BatchHeader::Clone()
{
    auto* copy = pravik::New<BatchHeader>();
    copy->AppId = AppId;
    copy->UserId = UserId;
    copy->SessionId = SessionId;
    copy->ClientVersion = ClientVersion;
    copy->BatchId = BatchId;
    copy->StartEventCount = StartEventCount;
    copy->TestMode = TestMode;
    copy->PlatformName = PlatformName;
    return copy;
}

void BatchHeader::WriteTo(Table* table, bool includeCount)
{
    table->set_Item(Key(kAppIdKey), AppId);
    table->set_Item(Key(kUserIdKey), UserId);
    table->set_Item(Key(kSessionIdKey), pravik::Box(SessionId));
    table->set_Item(Key(kPlatformKey), PlatformName);
    table->set_Item(Key(kClientVersionKey), ClientVersion);
    // Written only when true; Load takes a missing entry as false.
    if (TestMode)
        table->set_Item(Key(kTestModeKey), pravik::Box(true));
    if (includeCount)
        table->set_Item(Key(kStartEventCountKey), pravik::Box(StartEventCount));
}

System::String* BatchHeader::ToJson()
{
    auto* table = pravik::New<Table>();
    WriteTo(table, true);
    return AnalyticsJson::Serialize(table);
}

bool BatchHeader::FromJson(System::String* json)
{
    if (json == nullptr)
        return false;
    if (AnalyticsLog::Enabled)
        AnalyticsLog::Debug(System::String::Concat(Key("Analytics: batch header "), json));
    try
    {
        // Valid JSON whose top level is not a table gives null here and so false, without an
        // exception.
        auto* table = pravik::As<Table>(AnalyticsJson::Deserialize(json));
        return table != nullptr && Load(table);
    }
    catch (const pravik::ManagedException&)
    {
        return false;
    }
}

bool BatchHeader::Load(Table* table)
{
    if (!Entry(table, kAppIdKey, &AppId) || !Entry(table, kUserIdKey, &UserId) ||
        !Entry(table, kSessionIdKey, &SessionId))
        return false;
    // Session 0 is only logged; the batch still loads.
    if (SessionId == 0 && AnalyticsLog::Enabled)
        AnalyticsLog::Error(System::String::New("Analytics: a stored batch has session 0 (app " +
                                                System::String::ToUtf8(AppId) + ", user " +
                                                System::String::ToUtf8(UserId) + ")"));
    if (!Entry(table, kPlatformKey, &PlatformName) || !Entry(table, kClientVersionKey, &ClientVersion))
        return false;
    // The last two entries are optional: a missing one gives the default, one of the wrong kind
    // fails the load. Without start_events the count is 0, but with the text "2" there the result
    // is false. The defaults are set first so that a reused header keeps no old values.
    pravik::Object* value = nullptr;
    TestMode = false;
    if (table->TryGetValue(Key(kTestModeKey), &value) && !Entry(table, kTestModeKey, &TestMode))
        return false;
    StartEventCount = 0;
    if (table->TryGetValue(Key(kStartEventCountKey), &value) &&
        !Entry(table, kStartEventCountKey, &StartEventCount))
        return false;
    return true;
}

} // namespace game
