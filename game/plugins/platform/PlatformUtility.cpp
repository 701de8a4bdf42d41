/*
 * Offers small application services: a rate prompt, store pages, unique identifiers, bundle
 * details and the icon badge. Awake adds the prompt component when the settings enable it. A store
 * link given as a list is first reduced to the current platform's identifier and then passed to
 * the virtual overload, which PlatformUtilityIos overrides to choose and open the page.
 */
#include "game/plugins/platform/PlatformUtility.h"

#include <cstdio>
#include <random>

#include "game/plugins/console/DebugConsole.h"
#include "game/plugins/platform/BridgeSingleton.h"
#include "game/plugins/platform/PlatformSettings.h"
#include "game/plugins/platform/RateMyApp.h"
#include "game/plugins/platform/VersionText.h"
#include "game/plugins/web/URL.h"
#include "managed/engine/core/Application.h"
#include "managed/engine/rendering/SystemInfo.h"
#include "platform/pravik/Exception.h"
#include "platform/uikit/UIKitApplication.h"

namespace game
{

namespace
{
using System::String;

using OpenById = void (PlatformUtility::*)(String*);
using OpenByList = void (PlatformUtility::*)(PlatformValue::Values*);
using OpenByIdIos = void (PlatformUtilityIos::*)(String*);

pravik::FieldInfo kUtilityFields[] = {
    PRAVIK_FIELD(PlatformUtility, rateMyApp, pravik::kFieldPrivate),
};
// OpenStoreLink has two overloads, so each row uses a cast to pick one. Only the string version is
// virtual; the list version ends by calling it.
pravik::MethodInfo kUtilityMethods[] = {
    PRAVIK_CTOR(PlatformUtility, kPublicMethod),
    PRAVIK_METHOD(PlatformUtility, Awake, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(PlatformUtility, GetUUID, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD_AS("OpenStoreLink", static_cast<OpenById>(&PlatformUtility::OpenStoreLink),
                     kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD_AS("OpenStoreLink", static_cast<OpenByList>(&PlatformUtility::OpenStoreLink),
                     kPublicMethod),
    PRAVIK_METHOD(PlatformUtility, get_RateMyApp, kPublicMethod),
    PRAVIK_METHOD(PlatformUtility, set_RateMyApp, kPublicMethod),
    PRAVIK_METHOD(PlatformUtility, SetApplicationIconBadgeNumber, kVirtualMethod | pravik::kMethodNewSlot),
    PRAVIK_METHOD(PlatformUtility, GetBundleVersion, kPublicMethod),
    PRAVIK_METHOD(PlatformUtility, GetBundleIdentifier, kPublicMethod),
};
// These rows omit the new-slot flag because they override the base's methods. Awake and GetUUID
// are inherited unchanged.
pravik::MethodInfo kPlatformUtilityIosMethods[] = {
    PRAVIK_CTOR(PlatformUtilityIos, kPublicMethod),
    PRAVIK_METHOD_AS("OpenStoreLink", static_cast<OpenByIdIos>(&PlatformUtilityIos::OpenStoreLink),
                     kVirtualMethod),
    PRAVIK_METHOD(PlatformUtilityIos, SetApplicationIconBadgeNumber, kVirtualMethod),
};
} // namespace

PRAVIK_DEFINE_CLASS(PlatformUtility, {.image = kGameImage,
                                      .name = "PlatformUtility",
                                      .fields = kUtilityFields,
                                      .methods = kUtilityMethods});
PRAVIK_DEFINE_CLASS(PlatformUtilityIos, {.image = kGameImage,
                                         .name = "PlatformUtilityIos",
                                         .methods = kPlatformUtilityIosMethods});

void PlatformUtility::Awake()
{
    // Data without the bridge's settings, or without the prompt's, has no
    // prompt: every start of the bridge would fail otherwise.
    PlatformSettings* asset = PlatformSettings::get_Current();
    // The asset is tested here instead of through PlatformSettings::get_Utility, which raises when
    // there is none.
    if (!TavroEngine::Object::op_Implicit(asset) || asset->Utility == nullptr)
        return;
    RateMyAppSettings* prompt = asset->Utility->RateMyAppSettings;
    // Otherwise rateMyApp is not set here, so users of get_RateMyApp must allow for a null result.
    if (prompt != nullptr && prompt->IsEnabled)
        rateMyApp = get_gameObject()->AddComponent<game::RateMyApp>();
}

void PlatformUtility::OpenStoreLink(PlatformValue::Values* identifiers)
{
    String* identifier = PlatformValue::GetCurrentPlatformValue(identifiers);
    // A list with no usable value for this platform ends here with a log line, and no page is
    // opened.
    if (String::IsNullOrEmpty(identifier))
    {
        DebugConsole::Log(String::New(BridgeSingletonTexts::kLogTag), String::New(kNoStoreIdentifierText),
                          nullptr);
        return;
    }
    // A virtual call: on a PlatformUtilityIos object it runs the iOS version.
    OpenStoreLink(identifier);
}

String* PlatformUtility::GetUUID()
{
    // A random (version 4) identifier, as the class library's new one is.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // Two 64-bit draws fill the 16 bytes, lowest byte first: a first word of 0x1122334455667788
    // puts 0x88 in bytes[0] and 0x11 in bytes[7].
    uint8_t bytes[16];
    for (int i = 0; i < 16; i += 8)
    {
        const uint64_t word = random();
        for (int b = 0; b < 8; ++b)
            bytes[i + b] = uint8_t(word >> (8 * b));
    }
    // The high half of byte 6 becomes the version: 0xAB turns into 0x4B, so the third group of the
    // text starts with 4.
    bytes[6] = uint8_t((bytes[6] & 0x0F) | 0x40);
    // The top two bits of byte 8 become binary 10: 0xFF turns into 0xBF, so the fourth group
    // starts with 8, 9, a or b.
    bytes[8] = uint8_t((bytes[8] & 0x3F) | 0x80);
    // 32 hexadecimal digits, 4 hyphens and the closing zero make 37.
    char text[37];
    std::snprintf(text, sizeof(text), "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x",
                  bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                  bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return String::New(text);
}

String* PlatformUtility::GetBundleVersion()
{
    return BridgeBundleInfo::GetBundleVersion();
}

String* PlatformUtility::GetBundleIdentifier()
{
    return BridgeBundleInfo::GetBundleIdentifier();
}

void PlatformUtilityIos::OpenStoreLink(String* identifier)
{
    // Only the list overload filters out an empty identifier; a direct caller must do so itself.
    DebugConsole::Log(String::New(BridgeSingletonTexts::kLogTag),
                      String::Concat(String::New(kOpeningPrefix), identifier), nullptr);
    String* system = pravik::NotNull(TavroEngine::SystemInfo::get_operatingSystem());
    // As versions: as texts "iPhone OS 10.0" would sort before "iPhone OS 7.0".
    const bool older = VersionText::Compare(system, String::New(kCurrentSystem)) < 0;
    // An equal version compares as 0 and so gets the current page; only a strictly lower one gets
    // the older page.
    TavroEngine::Application::OpenURL(
        String::Format(older ? kOlderStorePage : kCurrentStorePage, identifier));
}

void PlatformUtilityIos::SetApplicationIconBadgeNumber(int32_t number)
{
    // The number replaces the badge and is not added to it; on iOS, 0 removes the badge.
    UIKitSetApplicationIconBadgeNumber(number);
}

} // namespace game
