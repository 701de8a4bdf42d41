#pragma once
// BatchHeader: whom a batch of analytics events belongs to. Stored as the
// JSON file beside the batch's events (with the count of session-start
// events not yet confirmed by an upload) and sent as the header of every
// upload of the batch (without it). The batch's identifier is the name of
// its folder and is in neither form.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "platform/pravik/String.h"
#include "platform/pravik/collections/Dictionary.h"

namespace game
{

class BatchHeader final : public pravik::Object
{
    PRAVIK_OBJECT(BatchHeader, pravik::Object)
public:
    using Table = System::Collections::Generic::Dictionary<System::String*, pravik::Object*>;

    static constexpr const char* kClientVersion = "tavro-analytics-1.0";
    static constexpr const char* kAppIdKey = "appid";
    static constexpr const char* kUserIdKey = "userid";
    static constexpr const char* kSessionIdKey = "sessionid";
    static constexpr const char* kPlatformKey = "platform";
    static constexpr const char* kClientVersionKey = "client_version";
    static constexpr const char* kTestModeKey = "test_mode";
    static constexpr const char* kStartEventCountKey = "start_events";

    static BatchHeader* Create(System::String* appId, System::String* userId, int64_t sessionId,
                               System::String* platformName);

    BatchHeader* Clone();
    // The next batch of the same session: no identifier, no start events.
    void ResetForNextBatch()
    {
        BatchId = 0;
        StartEventCount = 0;
    }
    // Application, user, session, platform, client version, the test-mode
    // flag when set, then the start-event count when asked for.
    void WriteTo(Table* table, bool includeCount);
    // The header file's text; none when writing failed.
    System::String* ToJson();
    // False, never a failure, for anything but a header file's text.
    bool FromJson(System::String* json);
    // False at the first entry missing or of the wrong kind (the entries read
    // before it keep their new values).
    bool Load(Table* table);

    System::String* AppId = nullptr;
    System::String* UserId = nullptr;
    int64_t SessionId = 0;
    System::String* ClientVersion = nullptr;
    int64_t BatchId = 0;
    int64_t StartEventCount = 0;
    bool TestMode = false;
    System::String* PlatformName = nullptr;
};

class BatchHeaderFactory final : public pravik::Object
{
    PRAVIK_OBJECT(BatchHeaderFactory, pravik::Object)
public:
    BatchHeader* CreateEmpty() { return pravik::New<BatchHeader>(); }
    BatchHeader* Create(System::String* appId, System::String* userId, int64_t sessionId,
                        System::String* platformName)
    {
        return BatchHeader::Create(appId, userId, sessionId, platformName);
    }
};

} // namespace game
