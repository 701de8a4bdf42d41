#pragma once
// AnalyticsSettings: every tunable value of the analytics client, from the
// built-in defaults, then the settings file in its data folder, then the
// service's configuration for the application, asked for at every start
// and, when it changed (its tag differs), written over the settings file
// and applied at once.
//
// A value below 1 and an empty list in a settings document keep what was
// there: a remote document can slow the client down but not stop its
// uploads. The two service addresses are settings of the game (over https
// by default); a document may move the events address only to https on a
// host of those addresses, and plain http is taken only for this machine.
#include <cstdint>

#include "game/plugins/GameMetadata.h"
#include "game/plugins/analytics/AnalyticsDirectory.h"
#include "game/plugins/analytics/AnalyticsWeb.h"
#include "game/plugins/analytics/PersistentDictionary.h"

namespace game
{

class AnalyticsSettings final : public pravik::Object
{
    PRAVIK_OBJECT(AnalyticsSettings, pravik::Object)
public:
    using Table = PersistentDictionary::Values;

    static constexpr const char* kRootKey = "analytics";
    static constexpr const char* kTagKey = "config_tag";
    static constexpr const char* kTagHeader = "ETag";
    static constexpr const char* kIfTagHeader = "If-None-Match";
    static constexpr const char* kPlatformHeader = "X-Tavro-Platform";
    static constexpr const char* kClientVersionHeader = "X-Tavro-Client-Version";
    static constexpr const char* kDeviceIdHeader = "X-Tavro-Device-Id";

    // The service's addresses unless the game sets its own.
    static constexpr const char* kDefaultEventsUrl = "https://analytics.tavro.invalid/v1/events";
    static constexpr const char* kDefaultConfigUrl = "https://analytics.tavro.invalid/v1/apps";
    // The game's addresses: false, and the addresses kept, when either is
    // neither https nor plain http to this machine.
    static bool SetServiceAddresses(System::String* eventsUrl, System::String* configUrl);
    // Whether an address may be used: https anywhere (from a document: only
    // on the hosts of the service's addresses), http only to this machine.
    static bool IsAllowedAddress(System::String* url, bool fromDocument);

    // Defaults, the settings file, then the request for the configuration.
    void Ctor(System::String* platformName, bool webPlatform, System::String* appId,
              PersistentDictionary* state, AnalyticsDirectory* directory, System::String* settingsFileName,
              AnalyticsRequestSender* sender, System::String* deviceId);

    // The settings under the root key of a document; a member of the wrong
    // kind raises InvalidCastException there, what came before it applied.
    void Apply(Table* settings);
    void LoadSettingsFile();
    void RequestRemoteConfiguration();
    void OnConfigurationResponse(WebResponse* response);

    bool Enabled = true;
    pravik::Array<System::String*>* AllowedPlatforms = nullptr;
    System::String* EventsUrl = nullptr;
    System::String* ConfigUrl = nullptr;
    int64_t MinLinesForImmediatePost = 1;
    int64_t MaxLinesPerPost = 30;
    int64_t MaxDeferrals = 300;
    int64_t MaxEventsPerBatch = 300;
    int64_t SessionTimeoutMs = 1800000;
    pravik::Array<int64_t>* RetryDelaysSeconds = nullptr;
    int64_t MaxAppIdLength = 100;
    int64_t MaxUserIdLength = 100;
    int64_t MaxCurrencyLength = 20;
    int64_t MaxProductIdLength = 100;
    int64_t MaxEventNameLength = 100;
    int64_t MaxCustomEventsPerHour = 100;
    int64_t MaxEventParameters = 10;
    int64_t MaxEventParametersSize = 500;
    System::String* PlatformName = nullptr;
    bool WebPlatform = false;
    System::String* AppId = nullptr;
    AnalyticsDirectory* Directory = nullptr;
    System::String* SettingsFileName = nullptr;
    PersistentDictionary* State = nullptr;
    AnalyticsRequestSender* Sender = nullptr;
    System::String* DeviceId = nullptr;
    bool TestMode = false;

    static inline System::String* s_EventsUrl = nullptr; // static data the collector scans
    static inline System::String* s_ConfigUrl = nullptr;
};

} // namespace game
