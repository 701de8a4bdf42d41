#pragma once
// PlatformUtility: the bridge's utility feature, on the binding's host: a
// fresh identifier text, the application's version and bundle identifier,
// its page in the store and the number on its icon; it owns the rate
// prompt when the bridge's settings enable it. The base's platform
// operations do nothing; PlatformUtilityIos is the device's.
#include "game/plugins/GameMetadata.h"
#include "game/plugins/platform/PlatformValue.h"
#include "managed/engine/core/PravikBehaviour.h"

namespace game
{

class RateMyApp;

class PlatformUtility : public TavroEngine::PravikBehaviour
{
    PRAVIK_OBJECT(PlatformUtility, TavroEngine::PravikBehaviour)
public:
    static constexpr const char* kNoStoreIdentifierText = "No store identifier for this platform.";

    void Ctor() { TavroEngine::PravikBehaviour::Ctor(); }

    // Adds the rate prompt when the bridge's settings have it switched on.
    virtual void Awake();
    // A new random identifier: 32 lower-case hexadecimal digits in groups of
    // 8, 4, 4, 4 and 12 joined by "-".
    virtual System::String* GetUUID();
    virtual void OpenStoreLink(System::String*) {}
    // The running platform's identifier of the list; none or empty: a
    // console line and no store page.
    void OpenStoreLink(PlatformValue::Values* identifiers);
    // 0 removes the badge.
    virtual void SetApplicationIconBadgeNumber(int32_t) {}
    // "CFBundleShortVersionString" of the bundle's information list.
    System::String* GetBundleVersion();
    System::String* GetBundleIdentifier();

    game::RateMyApp* get_RateMyApp() const { return rateMyApp; }
    void set_RateMyApp(game::RateMyApp* value) { rateMyApp = value; }

    game::RateMyApp* rateMyApp = nullptr;
};

class PlatformUtilityIos final : public PlatformUtility
{
    PRAVIK_OBJECT(PlatformUtilityIos, PlatformUtility)
public:
    using PlatformUtility::OpenStoreLink;

    static constexpr const char* kOpeningPrefix = "Opening the store page of ";
    // Systems older than this one (compared as versions) take the older page.
    static constexpr const char* kCurrentSystem = "iPhone OS 7.0";
    static constexpr const char* kOlderStorePage = "itms-apps://itunes.apple.com/app/id{0}";
    static constexpr const char* kCurrentStorePage = "itms-apps://apps.apple.com/app/id{0}";

    void Ctor() { PlatformUtility::Ctor(); }

    // Leaves the game for the store's page of the application.
    void OpenStoreLink(System::String* identifier) override;
    void SetApplicationIconBadgeNumber(int32_t number) override;
};

} // namespace game
