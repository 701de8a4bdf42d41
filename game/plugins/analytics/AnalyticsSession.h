#pragma once
// AnalyticsSession: the heart of the analytics client. On the first start
// it builds the client's parts over the data folder of the application,
// works out the device identifier, continues the last session when the
// application was active within the time-out or starts a new one, records
// the session, running-time, level and device events, and takes the game's
// user properties, transactions and custom events (each checked against
// the settings' limits, answered with an AnalyticsResult).
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "game/plugins/analytics/AnalyticsHost.h"
#include "game/plugins/analytics/AnalyticsPlatform.h"
#include "game/plugins/analytics/AnalyticsSettings.h"
#include "game/plugins/analytics/EventBuffer.h"
#include "game/plugins/analytics/UploadDispatcher.h"
#include "platform/pravik/Decimal.h"

namespace game
{

enum class AnalyticsResult : int32_t
{
    Success = 0,
    NotStarted = 1,
    Disabled = 2,
    TooManyParameters = 3,
    TooLarge = 4,
    RateLimited = 5,
    InvalidArgument = 6,
};
PRAVIK_ENUM(AnalyticsResult);

enum class AnalyticsSessionState : int32_t
{
    NotStarted = 0,
    Running = 1,
    Paused = 2,
};
PRAVIK_ENUM(AnalyticsSessionState);

class UserInfoEvent final : public AnalyticsEvent
{
    PRAVIK_OBJECT(UserInfoEvent, AnalyticsEvent)
public:
    void Ctor(const char* key, pravik::Object* value);
    System::String* EventTypeName() override;
};

class TransactionEvent final : public AnalyticsEvent
{
    PRAVIK_OBJECT(TransactionEvent, AnalyticsEvent)
public:
    void Ctor(System::String* productId, System::Decimal amount, System::String* currency,
              System::String* receipt, System::String* signature, int64_t number);
    System::String* EventTypeName() override;
};

// The state file's keys, which are also the names of the events' values.
struct AnalyticsStateKeys
{
    static constexpr const char* kLastActiveTime = "last_active";
    static constexpr const char* kSessionId = "session_id";
    static constexpr const char* kDeviceId = "device_id";
    static constexpr const char* kRunningSeconds = AnalyticsKeys::kDuration;
    static constexpr const char* kSecondCounter = AnalyticsKeys::kSeconds;
    static constexpr const char* kInputCount = AnalyticsKeys::kInputs;
    static constexpr const char* kOs = AnalyticsKeys::kOperatingSystem;
    static constexpr const char* kAppVersion = AnalyticsKeys::kAppVersion;
    static constexpr const char* kLibraryVersion = AnalyticsKeys::kClientVersion;
    static constexpr const char* kUtcOffset = AnalyticsKeys::kUtcOffset;
    static constexpr const char* kUserId = AnalyticsKeys::kUserId;
    static constexpr const char* kGender = "gender";
    static constexpr const char* kBirthYear = "birth_year";
    static constexpr const char* kTransactionCount = "transaction";
    static constexpr const char* kHourWindowStart = "hour_start";
    static constexpr const char* kHourEventCount = "hour_events";
};

class AnalyticsSession final : public pravik::Object, public IAnalyticsHostListener
{
    PRAVIK_OBJECT(AnalyticsSession, pravik::Object)
public:
    using Parameters = System::Collections::Generic::Dictionary<System::String*, pravik::Object*>;

    static constexpr const char* kFolderName = "TavroAnalytics";
    static constexpr const char* kStateFile = "state.json";
    static constexpr const char* kSettingsFile = "settings.json";
    static constexpr const char* kLevelLoadedEvent = "level_loaded";

    // `runner` and `fileSystem` are managed objects implementing
    // IAnalyticsCoroutineRunner and AnalyticsFileSystem.
    void Ctor(AnalyticsPlatform* platform, pravik::Object* runner, pravik::Object* fileSystem);

    AnalyticsResult StartSession(System::String* appId);
    AnalyticsResult SetUserId(System::String* id);
    AnalyticsResult SetUserGender(System::String* gender);
    AnalyticsResult SetUserBirthYear(int32_t year);
    AnalyticsResult Transaction(System::String* productId, System::Decimal amount, System::String* currency,
                                System::String* receipt, System::String* signature);
    AnalyticsResult CustomEvent(System::String* name, Parameters* parameters);

    void Pause() override;
    void Resume() override;
    void UserInput() override { ++InputCount; }
    void LevelLoaded(int32_t level) override;

    // The data folder of an application under a data path.
    static System::String* DataFolder(System::String* persistentDataPath, System::String* appId);

    AnalyticsPlatform* Platform = nullptr;
    pravik::Object* CoroutineRunner = nullptr;
    UploadDispatcher* Dispatcher = nullptr;
    BatchHeaderFactory* HeaderFactory = nullptr;
    EventQueueFactory* QueueFactory = nullptr;
    EventBuffer* Buffer = nullptr;
    BatchStore* Batches = nullptr;
    AnalyticsSettings* Settings = nullptr;
    PersistentDictionary* StateStore = nullptr;
    AnalyticsDirectory* Directory = nullptr;
    pravik::Object* FileSystem = nullptr;
    AnalyticsRequestSender* Sender = nullptr;
    System::String* DeviceId = nullptr;
    System::String* AppId = nullptr;
    int64_t LastActiveTime = 0;
    int64_t LastRunningUpdate = 0;
    int64_t RunningSeconds = 0;
    int64_t SecondCounter = 0;
    int64_t InputCount = 0;
    AnalyticsSessionState State = AnalyticsSessionState::NotStarted;

private:
    AnalyticsResult Initialize();
    System::String* GetDeviceId();
    bool IsSessionExpired();
    void StartOrContinueSession(bool isNew);
    void AddEvent(AnalyticsEvent* event);
    void AddRunningTime(int64_t seconds);
    void UpdateRunningTime();
    void SaveCounters();
    void LoadCounters();
    void Suspend();
    void CheckDeviceInfo();
    int64_t ElapsedSeconds();
    bool TryCountCustomEvent(int64_t limit);
    int64_t ReadInt64(const char* key, int64_t fallback);
    System::String* ReadText(const char* key, System::String* fallback);
    AnalyticsResult SetUserText(System::String* value, const char* key);
};

} // namespace game
