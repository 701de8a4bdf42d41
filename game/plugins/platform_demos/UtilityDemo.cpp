/*
 * Offers a button for each utility action and adds what came back, or why nothing was done, to the
 * demo's results. The display method lets the base draw first, fetches the utility once, then
 * tests the buttons from top to bottom and acts at once on a pressed one. The store page and the
 * rate prompt depend on the shared settings, while the badge number is a field set in the
 * constructor.
 */
#include "game/plugins/platform_demos/UtilityDemo.h"

#include "game/plugins/platform/PlatformBinding.h"
#include "game/plugins/platform/PlatformSettings.h"
#include "game/plugins/platform/PlatformUtility.h"
#include "game/plugins/platform/RateMyApp.h"
#include "game/plugins/platform/StringUtility.h"

namespace game
{

namespace
{
using System::String;

pravik::FieldInfo kUtilityDemoFields[] = {
    PRAVIK_FIELD(UtilityDemo, badgeNumber, pravik::kFieldPrivate),
};
pravik::MethodInfo kUtilityDemoMethods[] = {
    PRAVIK_CTOR(UtilityDemo, kPublicMethod),
};

// The value goes through GetPrintableString before it is joined; the two literals are used as they
// are, so they carry their own spaces and full stop.
String* UtilityBetween(const char* before, String* value, const char* after)
{
    return String::Concat(String::New(before), StringUtility::GetPrintableString(value), String::New(after));
}
} // namespace

PRAVIK_DEFINE_CLASS(UtilityDemo, {.image = kGameImage,
                                  .name = "UtilityDemo",
                                  .flags = pravik::kTypePublic | pravik::kTypeSealed,
                                  .fields = kUtilityDemoFields,
                                  .methods = kUtilityDemoMethods});

void UtilityDemo::Ctor()
{
    FeatureDemo::Ctor();
    badgeNumber = 2;
}

void UtilityDemo::Start()
{
    FeatureDemo::Start();
    // Filled after the base's Start, so that nothing done there can replace it. One slot for the
    // one line below.
    infoLines = pravik::Array<String*>::New(1);
    infoLines->Data()[0] = String::New("The store page and the rate prompt use the bridge's settings.");
}

void UtilityDemo::DisplayFeatureFunctionalities()
{
    FeatureDemo::DisplayFeatureFunctionalities();
    PlatformUtility* utility = pravik::NotNull(PlatformBinding::get_Utility());
    if (DrawFeatureButton("New identifier"))
        AddNewResult(UtilityBetween("A new identifier: ", utility->GetUUID(), "."));
    if (DrawFeatureButton("Store page"))
    {
        String* id = PlatformSettings::get_Application()->get_StoreIdentifier();
        // Added before the call, so the message is already listed if the store takes the player
        // out of the game.
        AddNewResult(UtilityBetween("Opening the store page of ", id, "."));
        utility->OpenStoreLink(id);
    }
    if (DrawFeatureButton("Rate the game"))
    {
        RateMyAppSettings* rate = PlatformSettings::get_Utility()->get_RateMyAppSettings();
        // Absent settings count as switched off, and the rate object is fetched only once they
        // allow the prompt.
        if (rate != nullptr && rate->IsEnabled)
            pravik::NotNull(utility->get_RateMyApp())->AskForReviewNow();
        else
            AddNewResult(String::New("The rate prompt is switched off in the bridge's settings."));
    }
    if (DrawFeatureButton("Set the icon badge"))
        utility->SetApplicationIconBadgeNumber(badgeNumber);
    if (DrawFeatureButton("Bundle version"))
        AddNewResult(UtilityBetween("The bundle's version is ", utility->GetBundleVersion(), "."));
    if (DrawFeatureButton("Bundle identifier"))
        AddNewResult(UtilityBetween("The bundle's identifier is ", utility->GetBundleIdentifier(), "."));
}

} // namespace game
