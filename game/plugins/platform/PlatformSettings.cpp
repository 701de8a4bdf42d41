/*
 * Registers the settings records with the runtime, gives new ones their defaults and prepares the
 * loaded asset for use. The tables at the top describe each record's fields and editor attributes,
 * and the class definitions below tie them to their types. PlatformSettings owns the tree of
 * records, and its static accessors reach them through the current asset. On load Awake fills
 * empty identifier collections from the legacy records, and each OnEnable registers the asset and
 * sets whether the bridge's log lines are shown.
 */
#include "game/plugins/platform/PlatformSettings.h"

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/platform/BridgeSingleton.h"
#include "game/plugins/platform/InspectorAttributes.h"

namespace game
{

using System::String;

namespace
{
using TavroEngine::TooltipTextAttribute;

// Used for the fields that belong to the asset's data. ConsoleTag is registered as private
// instead, and Awake builds it anew.
constexpr uint16_t kSettingsStored = pravik::kFieldPublic;
// The nested records carry the serializable flag because they are held inside the asset;
// PlatformSettings itself is registered without it.
constexpr uint32_t kSettingsRecord = pravik::kTypePublic | pravik::kTypeSerializable;

// A switch's tooltip and the note that a change needs the native files built again.
#define SWITCH_ATTRIBUTES(name, text)                                                                        \
    const pravik::AttributeDecl name[] = {                                                                   \
        PRAVIK_ATTRIBUTE(TooltipTextAttribute, String::New(text)),                                           \
        PRAVIK_ATTRIBUTE(RebuildNoteAttribute),                                                              \
    }
// Each use of the macro makes a two-entry array, tooltip first and rebuild note second, which the
// field tables below attach by name. A new switch needs its array here, a bool member in the
// header and a row in its field table.
SWITCH_ATTRIBUTES(kAddressBookSwitch,
                  "If enabled, Address Book feature will be active within your application.");
SWITCH_ATTRIBUTES(kCloudServicesSwitch,
                  "If enabled, Cloud Services feature will be active within your application.");
SWITCH_ATTRIBUTES(kGameServicesSwitch,
                  "If enabled, Game Services feature will be active within your application.");
SWITCH_ATTRIBUTES(kMediaLibrarySwitch,
                  "If enabled, Media Library feature will be active within your application.");
SWITCH_ATTRIBUTES(kNetworkConnectivitySwitch,
                  "If enabled, Network Connectivity feature will be active within your application.");
SWITCH_ATTRIBUTES(kNotificationServiceSwitch,
                  "If enabled, Notification Service feature will be active within your application.");
SWITCH_ATTRIBUTES(kSharingSwitch, "If enabled, Sharing feature will be active within your application.");
SWITCH_ATTRIBUTES(kTwitterSwitch, "If enabled, Twitter feature will be active within your application.");
SWITCH_ATTRIBUTES(kWebViewSwitch, "If enabled, WebView feature will be active within your application.");
// This switch and the next belong to AddonServiceSwitches, not FeatureSwitches, and start out
// false where the feature switches start out true.
SWITCH_ATTRIBUTES(kGrowthServiceSwitch,
                  "If enabled, Soomla Grow service will be active within your application.");
SWITCH_ATTRIBUTES(kPushServiceSwitch,
                  "If enabled, One Signal service will be active within your application.");
#undef SWITCH_ATTRIBUTES

const pravik::AttributeDecl kAndroidStoreIdentifierTooltip[] = {PRAVIK_ATTRIBUTE(
    TooltipTextAttribute, String::New("The string that identifies your app in Google Play Store."))};

// The editor's game-services buttons: refresh the simulator's data, reset its achievements.
pravik::Array<String*>* GameServicesCommands()
{
    // The length has to match the slots filled below: a third command needs a length of 3 as well
    // as its own entry.
    auto* commands = pravik::Array<String*>::New(2u);
    // A command is one string of three parts divided by semicolons: the label "Refresh Simulator",
    // a sentence on what it does, and the name RefreshEditorGameCenter. A semicolon inside the
    // sentence would therefore add a part.
    commands->Data()[0] = String::New(
        "Refresh Simulator;Updates simulator data with current config values.;RefreshEditorGameCenter");
    commands->Data()[1] =
        String::New("Reset Achievements;Resets all achievement progress.;ResetEditorGameCenterAchievements");
    return commands;
}
// Attached to the GameServices field in kSettingsAssetFields, so the buttons go with that record
// in the editor.
const pravik::AttributeDecl kGameServicesCommands[] = {
    PRAVIK_ATTRIBUTE(CommandButtonsAttribute, 1, GameServicesCommands())};

pravik::FieldInfo kSettingsIosFields[] = {
    PRAVIK_FIELD(ApplicationIOSSettings, StoreIdentifier, kSettingsStored)};
// Only the Android identifier has a tooltip; the iOS field above is registered without attributes.
pravik::FieldInfo kSettingsAndroidFields[] = {PRAVIK_FIELD_ATTR(
    ApplicationAndroidSettings, StoreIdentifier, kSettingsStored, kAndroidStoreIdentifierTooltip)};
// The defaults are not part of this table. They come from the member initialisers in the header,
// so a newly made record has all nine switches on.
pravik::FieldInfo kSettingsSwitchFields[] = {
    PRAVIK_FIELD_ATTR(FeatureSwitches, UsesAddressBook, kSettingsStored, kAddressBookSwitch),
    PRAVIK_FIELD_ATTR(FeatureSwitches, UsesCloudServices, kSettingsStored, kCloudServicesSwitch),
    PRAVIK_FIELD_ATTR(FeatureSwitches, UsesGameServices, kSettingsStored, kGameServicesSwitch),
    PRAVIK_FIELD_ATTR(FeatureSwitches, UsesMediaLibrary, kSettingsStored, kMediaLibrarySwitch),
    PRAVIK_FIELD_ATTR(FeatureSwitches, UsesNetworkConnectivity, kSettingsStored, kNetworkConnectivitySwitch),
    PRAVIK_FIELD_ATTR(FeatureSwitches, UsesNotificationService, kSettingsStored, kNotificationServiceSwitch),
    PRAVIK_FIELD_ATTR(FeatureSwitches, UsesSharing, kSettingsStored, kSharingSwitch),
    PRAVIK_FIELD_ATTR(FeatureSwitches, UsesTwitter, kSettingsStored, kTwitterSwitch),
    PRAVIK_FIELD_ATTR(FeatureSwitches, UsesWebView, kSettingsStored, kWebViewSwitch),
};
pravik::FieldInfo kSettingsAddonFields[] = {
    PRAVIK_FIELD_ATTR(AddonServiceSwitches, UsesGrowthService, kSettingsStored, kGrowthServiceSwitch),
    PRAVIK_FIELD_ATTR(AddonServiceSwitches, UsesPushService, kSettingsStored, kPushServiceSwitch),
};
// These fields are references to further records, which ApplicationSettings::Ctor creates.
pravik::FieldInfo kSettingsApplicationFields[] = {
    PRAVIK_FIELD(ApplicationSettings, IOS, kSettingsStored),
    PRAVIK_FIELD(ApplicationSettings, Android, kSettingsStored),
    PRAVIK_FIELD(ApplicationSettings, SupportedFeatures, kSettingsStored),
    PRAVIK_FIELD(ApplicationSettings, AddonServices, kSettingsStored),
};
// A new record has IsEnabled false, a first prompt after 2 hours, later ones after 6 and a launch
// count of 5. The numbers come from the header's initialisers, the texts from Ctor.
pravik::FieldInfo kSettingsRateFields[] = {
    PRAVIK_FIELD(RateMyAppSettings, IsEnabled, kSettingsStored),
    PRAVIK_FIELD(RateMyAppSettings, Title, kSettingsStored),
    PRAVIK_FIELD(RateMyAppSettings, Message, kSettingsStored),
    PRAVIK_FIELD(RateMyAppSettings, ShowFirstPromptAfterHours, kSettingsStored),
    PRAVIK_FIELD(RateMyAppSettings, SuccessivePromptAfterHours, kSettingsStored),
    PRAVIK_FIELD(RateMyAppSettings, PromptAfterLaunches, kSettingsStored),
    PRAVIK_FIELD(RateMyAppSettings, RateButtonText, kSettingsStored),
    PRAVIK_FIELD(RateMyAppSettings, RemindLaterButtonText, kSettingsStored),
    PRAVIK_FIELD(RateMyAppSettings, DontAskButtonText, kSettingsStored),
};
// UtilitySettings creates no prompt record of its own, so this field is null until the asset's
// data or the setter supplies one. PlatformUtility::Awake tests for that.
pravik::FieldInfo kSettingsUtilityFields[] = {
    PRAVIK_FIELD(UtilitySettings, RateMyAppSettings, kSettingsStored)};
// Declared as a plain object and null by default, so a reader has to check both its presence and
// its type.
pravik::FieldInfo kSettingsCloudFields[] = {
    PRAVIK_FIELD(CloudServicesSettings, StoreOptions, kSettingsStored)};
// The names here are the C++ member names, so renaming a member also changes the name under which
// its field is registered.
pravik::FieldInfo kSettingsAssetFields[] = {
    PRAVIK_FIELD(PlatformSettings, ConsoleTag, pravik::kFieldPrivate),
    PRAVIK_FIELD(PlatformSettings, Application, kSettingsStored),
    PRAVIK_FIELD(PlatformSettings, Utility, kSettingsStored),
    PRAVIK_FIELD(PlatformSettings, CloudServices, kSettingsStored),
    PRAVIK_FIELD_ATTR(PlatformSettings, GameServices, kSettingsStored, kGameServicesCommands),
    PRAVIK_FIELD(PlatformSettings, AdditionalSettings, kSettingsStored),
};
// The header's inline getters are left out of this table; code that looks methods up through the
// class information finds only these entries.
pravik::MethodInfo kSettingsApplicationMethods[] = {
    PRAVIK_CTOR(ApplicationSettings, kPublicMethod),
    PRAVIK_METHOD(ApplicationSettings, get_StoreIdentifier, kPublicMethod),
    PRAVIK_METHOD(ApplicationSettings, get_IsDebugMode, kStaticAccessor),
};
pravik::MethodInfo kSettingsRateMethods[] = {PRAVIK_CTOR(RateMyAppSettings, kPublicMethod)};
// Awake and OnEnable are messages from the engine. They are registered as private although the C++
// class declares them public.
pravik::MethodInfo kSettingsAssetMethods[] = {
    PRAVIK_CTOR(PlatformSettings, kPublicMethod),
    PRAVIK_METHOD(PlatformSettings, get_Application, kStaticAccessor),
    PRAVIK_METHOD(PlatformSettings, get_Utility, kStaticAccessor),
    PRAVIK_METHOD(PlatformSettings, get_CloudServices, kStaticAccessor),
    PRAVIK_METHOD(PlatformSettings, get_GameServices, kStaticAccessor),
    PRAVIK_METHOD(PlatformSettings, get_AdditionalSettings, kStaticAccessor),
    PRAVIK_METHOD(PlatformSettings, Awake, kPrivateMethod),
    PRAVIK_METHOD(PlatformSettings, OnEnable, kPrivateMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(ApplicationIOSSettings, {.image = kGameImage,
                                             .name = "ApplicationIOSSettings",
                                             .flags = kSettingsRecord,
                                             .fields = kSettingsIosFields});
PRAVIK_DEFINE_CLASS(ApplicationAndroidSettings, {.image = kGameImage,
                                                 .name = "ApplicationAndroidSettings",
                                                 .flags = kSettingsRecord,
                                                 .fields = kSettingsAndroidFields});
PRAVIK_DEFINE_CLASS(FeatureSwitches, {.image = kGameImage,
                                      .name = "FeatureSwitches",
                                      .flags = kSettingsRecord,
                                      .fields = kSettingsSwitchFields});
PRAVIK_DEFINE_CLASS(AddonServiceSwitches, {.image = kGameImage,
                                           .name = "AddonServiceSwitches",
                                           .flags = kSettingsRecord,
                                           .fields = kSettingsAddonFields});
PRAVIK_DEFINE_CLASS(ApplicationSettings, {.image = kGameImage,
                                          .name = "ApplicationSettings",
                                          .flags = kSettingsRecord,
                                          .fields = kSettingsApplicationFields,
                                          .methods = kSettingsApplicationMethods});
PRAVIK_DEFINE_CLASS(RateMyAppSettings, {.image = kGameImage,
                                        .name = "RateMyAppSettings",
                                        .flags = kSettingsRecord,
                                        .fields = kSettingsRateFields,
                                        .methods = kSettingsRateMethods});
PRAVIK_DEFINE_CLASS(UtilitySettings, {.image = kGameImage,
                                      .name = "UtilitySettings",
                                      .flags = kSettingsRecord,
                                      .fields = kSettingsUtilityFields});
PRAVIK_DEFINE_CLASS(CloudServicesSettings, {.image = kGameImage,
                                            .name = "CloudServicesSettings",
                                            .flags = kSettingsRecord,
                                            .fields = kSettingsCloudFields});
// Registered with neither fields nor methods, as the record is still empty. A first field would
// need a table of its own, named here.
PRAVIK_DEFINE_CLASS(AdditionalSettings,
                    {.image = kGameImage, .name = "AdditionalSettings", .flags = kSettingsRecord});
PRAVIK_DEFINE_CLASS(PlatformSettings, {.image = kGameImage,
                                       .name = "PlatformSettings",
                                       .fields = kSettingsAssetFields,
                                       .methods = kSettingsAssetMethods});

void ApplicationSettings::Ctor()
{
    // A new record has all four parts in place, so get_StoreIdentifier does not raise on it. The
    // identifier strings inside stay null until they are set.
    IOS = pravik::New<ApplicationIOSSettings>();
    Android = pravik::New<ApplicationAndroidSettings>();
    SupportedFeatures = pravik::New<FeatureSwitches>();
    AddonServices = pravik::New<AddonServiceSwitches>();
}

String* ApplicationSettings::get_StoreIdentifier() const
{
    // Reads the iOS record on whatever platform the game runs; the Android identifier is reached
    // through Android. NotNull guards the record only, so an identifier that was not set comes
    // back as null.
    return pravik::NotNull(IOS)->StoreIdentifier;
}

bool ApplicationSettings::get_IsDebugMode()
{
    // The answer comes from the engine's build flag and not from the asset, so it is available
    // before any settings are loaded.
    return TavroEngine::Debug::get_isDebugBuild();
}

void RateMyAppSettings::Ctor()
{
    // The header keeps the default texts as plain character constants, so the managed strings are
    // made here. A text left out of this list would stay null, unlike the numbers, which have
    // initialisers of their own.
    Title = String::New(kDefaultTitle);
    Message = String::New(kDefaultMessage);
    RateButtonText = String::New(kDefaultRateButton);
    RemindLaterButtonText = String::New(kDefaultRemindLaterButton);
    DontAskButtonText = String::New(kDefaultDontAskButton);
}

void PlatformSettings::Ctor()
{
    // The base constructor runs before the records are added. After this method the five records
    // exist, but Utility->RateMyAppSettings and CloudServices->StoreOptions are still null.
    BridgeSettingsAsset<PlatformSettings>::Ctor();
    Application = pravik::New<ApplicationSettings>();
    Utility = pravik::New<UtilitySettings>();
    CloudServices = pravik::New<CloudServicesSettings>();
    GameServices = pravik::New<GameServicesSettings>();
    // The game:: prefix is needed because inside this class AdditionalSettings names the field,
    // not the type. ConsoleTag in Awake needs it for the same reason.
    AdditionalSettings = pravik::New<game::AdditionalSettings>();
}

ApplicationSettings* PlatformSettings::get_Application()
{
    // get_Current loads the asset on first use, so the first accessor call may carry that cost.
    // Code that has to run without an asset calls get_Current itself and tests the result, as
    // PlatformUtility::Awake does.
    return pravik::NotNull(get_Current())->Application;
}

UtilitySettings* PlatformSettings::get_Utility()
{
    // NotNull covers the asset, not the record: Utility may itself be null, and then null is what
    // the caller gets.
    return pravik::NotNull(get_Current())->Utility;
}

CloudServicesSettings* PlatformSettings::get_CloudServices()
{
    return pravik::NotNull(get_Current())->CloudServices;
}

GameServicesSettings* PlatformSettings::get_GameServices()
{
    return pravik::NotNull(get_Current())->GameServices;
}

game::AdditionalSettings* PlatformSettings::get_AdditionalSettings()
{
    // As with the other accessors, callers share the asset's own record, so a change made through
    // the pointer is seen by every later reader.
    return pravik::NotNull(get_Current())->AdditionalSettings;
}

void PlatformSettings::Awake()
{
    ConsoleTag = pravik::New<game::ConsoleTag>(String::New(BridgeSingletonTexts::kLogTag));
    // Older assets kept only the plain records; a collection already there
    // is left as it is.
    GameServicesSettings* services = pravik::NotNull(GameServices);
    // Null and zero length both count as empty. With three legacy achievements and no new ones,
    // the converted result is stored; with even one new entry, the legacy ones are ignored and
    // nothing is merged. This also keeps a repeated load from converting twice once the collection
    // has entries.
    if (services->AchievementIDs == nullptr || services->AchievementIDs->Length() == 0)
        services->AchievementIDs =
            GameServicesSettings::ConvertLegacyAchievements(services->LegacyAchievements);
    // Decided apart from the achievements, so an asset may keep its new achievements and still
    // have its leaderboards converted.
    if (services->LeaderboardIDs == nullptr || services->LeaderboardIDs->Length() == 0)
        services->LeaderboardIDs =
            GameServicesSettings::ConvertLegacyLeaderboards(services->LegacyLeaderboards);
}

void PlatformSettings::OnEnable()
{
    // Runs on each enable, not just on the first load, so the asset is registered again after
    // having been disabled.
    Register();
    // The bridge's lines are for developers: a release build shows none.
    pravik::NotNull(Application);
    // The check of Application above matters only for its exception, since get_IsDebugMode is
    // static and reads no record. Both branches set the tag outright, so its state does not depend
    // on what was chosen before. PlatformUtility logs its store-link lines under the same tag, so
    // they follow this choice too.
    if (ApplicationSettings::get_IsDebugMode())
        DebugConsole::ActivateTag(String::New(BridgeSingletonTexts::kLogTag));
    else
        DebugConsole::IgnoreTag(String::New(BridgeSingletonTexts::kLogTag));
}

} // namespace game
