// What the editor reads of the plug-ins' records: the tooltips and notes on
// the settings' fields, the game services' command buttons, the pool item's
// menu entry, and the feature records' defaults.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/plugins/game_services/GameServicesSettings.h"
#include "game/plugins/platform/FeatureSettings.h"
#include "game/plugins/platform/InspectorAttributes.h"
#include "game/plugins/platform/PlatformSettings.h"
#include "game/plugins/pooling/SpawnReserve.h"
#include "managed/engine/core/Attributes.h"
#include "platform/pravik/Reflection.h"

namespace SettingsMetadataTests
{
namespace
{
using System::String;

// A null string turns into visible text, so a missing value shows up as a failed comparison and
// does not crash the test.
std::string Utf8(String* text)
{
    return text != nullptr ? text->ToUtf8() : std::string("(none)");
}

// Searches the class's own field table and not its bases, so a case must name the class that
// declares the field. A miss records a non-fatal failure and returns null, which is why callers
// assert on the result before using it. The loop variable has to stay a reference, because the
// returned address must point into the table and not at a local copy.
const pravik::FieldInfo* FieldOf(pravik::ClassInfo* klass, const char* name)
{
    for (const pravik::FieldInfo& field : pravik::Linked(klass)->decl.fields)
        if (std::strcmp(field.name, name) == 0)
            return &field;
    ADD_FAILURE() << "no field " << name;
    return nullptr;
}

// Builds the attributes of one class that are attached to a field. The cast is valid only while
// the class requested and the array's element type are the same, so both are taken from the one
// template parameter.
template <class Attribute> pravik::Array<Attribute*>* AttributesOf(const pravik::FieldInfo* field)
{
    return reinterpret_cast<pravik::Array<Attribute*>*>(
        pravik::CreateAttributes(field->attributes, pravik::ClassOf<Attribute>()));
}

// Compares whole tooltip texts, so any change of wording in a settings record has to be repeated
// in this table.
TEST(SettingsMetadata, FieldsCarryTheirTooltipsAndRebuildNotes)
{
    struct Case
    {
        pravik::ClassInfo* klass;
        const char* field;
        // Null means that the field must carry no tooltip at all, which differs from a tooltip
        // with empty text.
        const char* tooltip;
        bool rebuildNote;
    };
    const Case cases[] = {
        {pravik::ClassOf<game::AchievementMetadata>(), "GlobalID",
         "String used to uniquely identify achievement across all the platforms.", false},
        {pravik::ClassOf<game::AchievementMetadata>(), "PlatformIDs",
         "Collection of identifiers, where each identifier is used to identify achievement in a specific "
         "platform game server.",
         false},
        {pravik::ClassOf<game::AchievementMetadata>(), "NoOfSteps",
         "The number of steps required to complete an achievement. Must be greater than 0.", false},
        {pravik::ClassOf<game::GameServicesSettings>(), "LeaderboardIDs",
         "Store additional information about all the leaderboards that are used.", false},
        {pravik::ClassOf<game::GameServicesSettings>(), "AchievementIDs",
         "Store additional information about all the achievements that are used.", false},
        {pravik::ClassOf<game::GameServicesIOSSettings>(), "ShowDefaultAchievementCompletionBanner",
         "If checked, a banner is displayed when an achievement is completed.", false},
        {pravik::ClassOf<game::GameServicesAndroidSettings>(), "ApplicationID",
         "Your application id in Google Play services.", true},
        {pravik::ClassOf<game::GameServicesAndroidSettings>(), "CompletedDescriptionFormats",
         "String formats used to derive completed achievement description. Note: Achievement title will be "
         "inserted in place of token '#'.",
         false},
        {pravik::ClassOf<game::ApplicationAndroidSettings>(), "StoreIdentifier",
         "The string that identifies your app in Google Play Store.", false},
        {pravik::ClassOf<game::FeatureSwitches>(), "UsesAddressBook",
         "If enabled, Address Book feature will be active within your application.", true},
        {pravik::ClassOf<game::FeatureSwitches>(), "UsesNetworkConnectivity",
         "If enabled, Network Connectivity feature will be active within your application.", true},
        {pravik::ClassOf<game::FeatureSwitches>(), "UsesWebView",
         "If enabled, WebView feature will be active within your application.", true},
        {pravik::ClassOf<game::AddonServiceSwitches>(), "UsesGrowthService",
         "If enabled, Soomla Grow service will be active within your application.", true},
        {pravik::ClassOf<game::AddonServiceSwitches>(), "UsesPushService",
         "If enabled, One Signal service will be active within your application.", true},
        {pravik::ClassOf<game::YouTubeSettings>(), "DeveloperKey",
         "Youtube API key assigned to your application.", false},
        {pravik::ClassOf<game::NetworkConnectivitySettings>(), "HostIPAddress", "The host IP address.",
         false},
        {pravik::ClassOf<game::NetworkConnectivityAndroidSettings>(), "Port",
         "The connection port of the host. For DNS IP, it will be 53 or else 80.", false},
        {pravik::ClassOf<game::NetworkConnectivityIosSettings>(), "TimeOutPeriod",
         "The number of seconds to wait before the request times out.", false},
        {pravik::ClassOf<game::NetworkConnectivityIosSettings>(), "MaxRetryCount",
         "The number of retry attempts, when a response is not received from the host.", false},
        {pravik::ClassOf<game::NetworkConnectivityAndroidSettings>(), "TimeGapBetweenPolling",
         "The time interval between consecutive poll.", false},
        {pravik::ClassOf<game::NotificationServiceAndroidSettings>(), "WhiteSmallIcon", nullptr, true},
    };
    for (const Case& c : cases)
    {
        // Adds the field's name to any failure inside the loop, since the assertions are the same
        // for every row.
        SCOPED_TRACE(c.field);
        const pravik::FieldInfo* field = FieldOf(c.klass, c.field);
        // A fatal assertion returns from the whole test, so the rows after a missing field are not
        // checked in that run.
        ASSERT_NE(field, nullptr);
        auto* tooltips = AttributesOf<TavroEngine::TooltipTextAttribute>(field);
        if (c.tooltip != nullptr)
        {
            // The count is asserted before the first element is read, which keeps the index valid
            // and also catches a tooltip attached twice.
            ASSERT_EQ(tooltips->Length(), 1u);
            EXPECT_EQ(Utf8(tooltips->Data()[0]->tooltip), c.tooltip);
        }
        else
            EXPECT_EQ(tooltips->Length(), 0u);
        auto* notes = AttributesOf<game::RebuildNoteAttribute>(field);
        // Both directions are checked: a marked field has exactly one note and an unmarked one has
        // none. A note added to a settings field therefore needs its row changed here.
        ASSERT_EQ(notes->Length(), c.rebuildNote ? 1u : 0u);
        if (c.rebuildNote)
        {
            EXPECT_EQ(Utf8(notes->Data()[0]->Text), game::RebuildNoteAttribute::kText);
            // The note has to remain a kind of inspector property attribute. Finding it by its own
            // class would not reveal a changed base, so the relation is checked separately.
            EXPECT_TRUE(pravik::IsAssignableFrom(pravik::ClassOf<TavroEngine::InspectorPropertyAttribute>(),
                                                 pravik::ClassOf<game::RebuildNoteAttribute>()));
        }
    }
}

// The buttons hang on the field of the platform settings that holds the game services record, so
// the lookup goes through PlatformSettings and not through GameServicesSettings.
TEST(SettingsMetadata, TheGameServicesSettingsCarryTheSimulatorsTwoCommands)
{
    const pravik::FieldInfo* field = FieldOf(pravik::ClassOf<game::PlatformSettings>(), "GameServices");
    ASSERT_NE(field, nullptr);
    auto* buttons = AttributesOf<game::CommandButtonsAttribute>(field);
    ASSERT_EQ(buttons->Length(), 1u);
    game::CommandButtonsAttribute* commands = buttons->Data()[0];
    EXPECT_EQ(commands->Option, 1);
    // Guards the loop below, which indexes exactly two entries.
    ASSERT_EQ(commands->Commands->Length(), 2u);
    struct Expected
    {
        const char *label, *description, *method;
    };
    // Matched by position, so the order of the commands is part of what is tested. The method
    // names are compared as plain strings; nothing here calls the methods.
    const Expected expected[] = {
        {"Refresh Simulator", "Updates simulator data with current config values.",
         "RefreshEditorGameCenter"},
        {"Reset Achievements", "Resets all achievement progress.", "ResetEditorGameCenterAchievements"},
    };
    for (uint32_t i = 0; i < 2; ++i)
    {
        game::CommandButton* button = commands->Commands->Data()[i];
        EXPECT_EQ(Utf8(button->Label), expected[i].label);
        EXPECT_EQ(Utf8(button->Description), expected[i].description);
        EXPECT_EQ(Utf8(button->MethodName), expected[i].method);
    }
}

TEST(SettingsMetadata, ThePoolItemIsInTheComponentMenu)
{
    // These attributes sit on the class declaration and not on a field, so AttributesOf cannot be
    // used. As in that helper, the class requested and the cast's element type must agree.
    auto* menus = reinterpret_cast<pravik::Array<TavroEngine::ComponentMenuPath*>*>(
        pravik::CreateAttributes(pravik::Linked(pravik::ClassOf<game::PreRuntimePoolItem>())->decl.attributes,
                                 pravik::ClassOf<TavroEngine::ComponentMenuPath>()));
    ASSERT_EQ(menus->Length(), 1u);
    EXPECT_EQ(Utf8(menus->Data()[0]->m_MenuPath), "Pre-Runtime Pool Item");
}

// Creates each record directly, with no saved data, so the values seen are those the records give
// themselves.
TEST(SettingsMetadata, NewFeatureRecordsHoldTheirDefaults)
{
    auto* media = pravik::New<game::MediaLibrarySettings>();
    // The YouTube record is absent until something supplies it, unlike the per-platform records
    // below, which come with their parent.
    EXPECT_EQ(media->get_YouTube(), nullptr);
    auto* network = pravik::New<game::NetworkConnectivitySettings>();
    EXPECT_EQ(Utf8(network->HostIPAddress), game::NetworkConnectivitySettings::kDefaultHostAddress);
    // The nested records are read without a null check, so this also depends on the parent having
    // created both of them.
    EXPECT_EQ(network->IOS->TimeOutPeriod, 60);
    EXPECT_EQ(network->IOS->MaxRetryCount, 2);
    // An exact comparison is fine for this float, because 2.0 has an exact binary form.
    EXPECT_EQ(network->IOS->TimeGapBetweenPolling, 2.0f);
    EXPECT_EQ(network->Android->Port, 53);
    EXPECT_EQ(network->Android->TimeOutPeriod, 60);
    auto* notifications = pravik::New<game::NotificationServiceSettings>();
    // Ties the two platforms' keys to each other and not to a literal, so the shared default can
    // change as long as both sides change together.
    EXPECT_EQ(Utf8(notifications->IOS->UserInfoKey), Utf8(notifications->Android->UserInfoKey));
    // An empty list is expected, not a null one, so code that reads the length needs no check
    // first.
    EXPECT_EQ(notifications->Android->SenderIDs->Length(), 0u);
    EXPECT_FALSE(notifications->Android->NeedsBigStyle);
    EXPECT_TRUE(notifications->Android->AllowVibration);
    EXPECT_EQ(notifications->Android->WhiteSmallIcon, nullptr);
    EXPECT_NE(notifications->Android->TagKey, nullptr);
    auto* application = pravik::New<game::ApplicationSettings>();
    EXPECT_EQ(application->get_StoreIdentifier(), nullptr);
    // The feature switch starts on while the add-on service starts off. Both getters are reached
    // through records that the new settings object already holds.
    EXPECT_TRUE(application->get_SupportedFeatures()->get_UsesWebView());
    EXPECT_FALSE(application->get_AddonServices()->get_UsesPushService());
}
} // namespace
} // namespace SettingsMetadataTests
