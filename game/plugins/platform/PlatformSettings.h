#pragma once
// PlatformSettings: the bridge's one settings asset, loaded from the
// resources on first use and kept for the process: the application's store
// identifiers and feature switches, the utility feature's rate prompt, the
// cloud feature's record, the game services' identifiers and a record for
// later additions. Enabling it
// switches the bridge's log tag on in debug builds only.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/console/ConsoleLog.h"
#include "game/plugins/game_services/GameServicesSettings.h"
#include "game/plugins/platform/BridgeSettingsAsset.h"

namespace game
{

class ApplicationIOSSettings final : public pravik::Object
{
    PRAVIK_OBJECT(ApplicationIOSSettings, pravik::Object)
public:
    void Ctor() {}
    System::String* get_StoreIdentifier() const { return StoreIdentifier; }
    System::String* StoreIdentifier = nullptr;
};

class ApplicationAndroidSettings final : public pravik::Object
{
    PRAVIK_OBJECT(ApplicationAndroidSettings, pravik::Object)
public:
    void Ctor() {}
    System::String* get_StoreIdentifier() const { return StoreIdentifier; }
    System::String* StoreIdentifier = nullptr;
};

// Stored with the asset for the editor; nothing here reads them.
class FeatureSwitches final : public pravik::Object
{
    PRAVIK_OBJECT(FeatureSwitches, pravik::Object)
public:
    void Ctor() {}
    bool get_UsesAddressBook() const { return UsesAddressBook; }
    bool get_UsesCloudServices() const { return UsesCloudServices; }
    bool get_UsesGameServices() const { return UsesGameServices; }
    bool get_UsesMediaLibrary() const { return UsesMediaLibrary; }
    bool get_UsesNetworkConnectivity() const { return UsesNetworkConnectivity; }
    bool get_UsesNotificationService() const { return UsesNotificationService; }
    bool get_UsesSharing() const { return UsesSharing; }
    bool get_UsesTwitter() const { return UsesTwitter; }
    bool get_UsesWebView() const { return UsesWebView; }

    bool UsesAddressBook = true;
    bool UsesCloudServices = true;
    bool UsesGameServices = true;
    bool UsesMediaLibrary = true;
    bool UsesNetworkConnectivity = true;
    bool UsesNotificationService = true;
    bool UsesSharing = true;
    bool UsesTwitter = true;
    bool UsesWebView = true;
};

// Outside services the game may add; both off unless the asset says so.
class AddonServiceSwitches final : public pravik::Object
{
    PRAVIK_OBJECT(AddonServiceSwitches, pravik::Object)
public:
    void Ctor() {}
    bool get_UsesGrowthService() const { return UsesGrowthService; }
    bool get_UsesPushService() const { return UsesPushService; }

    bool UsesGrowthService = false;
    bool UsesPushService = false;
};

class ApplicationSettings final : public pravik::Object
{
    PRAVIK_OBJECT(ApplicationSettings, pravik::Object)
public:
    void Ctor();

    ApplicationIOSSettings* get_IOS() const { return IOS; }
    ApplicationAndroidSettings* get_Android() const { return Android; }
    FeatureSwitches* get_SupportedFeatures() const { return SupportedFeatures; }
    AddonServiceSwitches* get_AddonServices() const { return AddonServices; }
    // The iOS store identifier; a none IOS raises NullReferenceException.
    System::String* get_StoreIdentifier() const;
    static bool get_IsDebugMode();

    ApplicationIOSSettings* IOS = nullptr;
    ApplicationAndroidSettings* Android = nullptr;
    FeatureSwitches* SupportedFeatures = nullptr;
    AddonServiceSwitches* AddonServices = nullptr;
};

class RateMyAppSettings final : public pravik::Object
{
    PRAVIK_OBJECT(RateMyAppSettings, pravik::Object)
public:
    static constexpr const char* kDefaultTitle = "Enjoying the game?";
    static constexpr const char* kDefaultMessage =
        "If you enjoy playing, would you mind taking a moment to rate it? Thanks for your support!";
    static constexpr const char* kDefaultRateButton = "Rate It Now";
    static constexpr const char* kDefaultRemindLaterButton = "Remind Me Later";
    static constexpr const char* kDefaultDontAskButton = "No, Thanks";

    void Ctor();

    bool IsEnabled = false;
    System::String* Title = nullptr;
    System::String* Message = nullptr;
    int32_t ShowFirstPromptAfterHours = 2;
    int32_t SuccessivePromptAfterHours = 6;
    int32_t PromptAfterLaunches = 5;
    System::String* RateButtonText = nullptr;
    System::String* RemindLaterButtonText = nullptr;
    System::String* DontAskButtonText = nullptr;
};

class UtilitySettings final : public pravik::Object
{
    PRAVIK_OBJECT(UtilitySettings, pravik::Object)
public:
    void Ctor() {}
    game::RateMyAppSettings* get_RateMyAppSettings() const { return RateMyAppSettings; }
    void set_RateMyAppSettings(game::RateMyAppSettings* value) { RateMyAppSettings = value; }

    game::RateMyAppSettings* RateMyAppSettings = nullptr;
};

class CloudServicesSettings final : public pravik::Object
{
    PRAVIK_OBJECT(CloudServicesSettings, pravik::Object)
public:
    void Ctor() {}
    pravik::Object* get_StoreOptions() const { return StoreOptions; }
    void set_StoreOptions(pravik::Object* value) { StoreOptions = value; }

    pravik::Object* StoreOptions = nullptr;
};

class AdditionalSettings final : public pravik::Object
{
    PRAVIK_OBJECT(AdditionalSettings, pravik::Object)
public:
    void Ctor() {}
};

class PlatformSettings final : public BridgeSettingsAsset<PlatformSettings>
{
    PRAVIK_OBJECT(PlatformSettings, BridgeSettingsAsset<PlatformSettings>)
public:
    void Ctor();

    // Each a NullReferenceException without the asset.
    static ApplicationSettings* get_Application();
    static UtilitySettings* get_Utility();
    static CloudServicesSettings* get_CloudServices();
    static GameServicesSettings* get_GameServices();
    static game::AdditionalSettings* get_AdditionalSettings();

    // Engine messages: once loaded (older assets' identifier records are
    // migrated then), then each time it is enabled.
    void Awake();
    void OnEnable();

    game::ConsoleTag* ConsoleTag = nullptr;
    ApplicationSettings* Application = nullptr;
    UtilitySettings* Utility = nullptr;
    CloudServicesSettings* CloudServices = nullptr;
    GameServicesSettings* GameServices = nullptr;
    game::AdditionalSettings* AdditionalSettings = nullptr;
};

} // namespace game
