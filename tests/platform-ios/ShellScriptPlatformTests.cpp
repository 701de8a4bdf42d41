// The shell's side of the preference, touch and application natives: the
// user-defaults store behind the preference hooks, no touch before the touch
// layer publishes one, and the device's facts and URL requests answered by
// the shell instead of the player's neutral values.
#include <gtest/gtest.h>

#include <string>

#include "platform-ios/DeviceInfo.h"
#include "platform-ios/ShellScriptPlatform.h"
#include "platform-ios/SystemInfo.h"
#include "platform/uikit/ApplicationFolders.h"
#include "platform/uikit/DeviceFacts.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UserDefaults.h"
#include "runtime/bindings/scripting/ApplicationPlatform.h"
#include "runtime/bindings/scripting/PlayerPrefsStore.h"
#include "runtime/bindings/scripting/TouchSource.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
TEST(ShellScriptPlatform, PreferencesLiveInTheUserDefaultsAcrossAReopen)
{
    TemporaryFolder folder;
    // An already open store would keep its old folder, so it is closed before the override is set.
    UIKitUserDefaults::CloseStandard();
    UIKitSetFolderOverride(kUIKitFolderConfig, folder.Path().c_str());
    InstallShellScriptPlatform();
    // The same reference is used before and after the store is closed, so the preference object
    // has to reach the reopened store by itself.
    IPlayerPrefsStore& prefs = GetPlayerPrefsStore();
    EXPECT_TRUE(prefs.SetInt("a@b", 5));
    EXPECT_TRUE(prefs.SetString("empty", ""));
    prefs.Save();
    UIKitUserDefaults::CloseStandard();

    EXPECT_EQ(prefs.GetInt("a_b", 0), 5);
    EXPECT_EQ(prefs.GetFloat("a_b", 0.0f), 0.0f); // an integer is no float
    // An empty string is a stored value, not a missing one: the key exists and the caller's
    // default is not returned.
    EXPECT_TRUE(prefs.HasKey("empty"));
    EXPECT_EQ(prefs.GetString("empty", "default"), "");
    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("a@b"));

    ITouchSource& touches = GetTouchSource();
    EXPECT_EQ(touches.GetTouchCount(), 0u);
    unsigned char record[kScriptTouchRecordSize];
    // With a count of zero even index 0 is refused, and the record, which is never initialised
    // here, is not read.
    EXPECT_FALSE(touches.GetTouch(0, record));

    // Takes the shell's preference store and touch source out again, then closes the defaults
    // before the folder override goes, so later tests do not inherit them.
    SetPlayerPrefsStore(nullptr);
    SetTouchSource(nullptr);
    UIKitUserDefaults::CloseStandard();
    UIKitSetFolderOverride(kUIKitFolderConfig, nullptr);
}

TEST(ShellApplicationPlatform, DeviceFactsComeFromThePlatform)
{
    TemporaryFolder folder;
    UIKitSetFolderOverride(kUIKitFolderConfig, folder.Path().c_str());
    UIKitSetMachineModelOverride("iPhone7,2");
    // Device facts are cached, so the caches are emptied after the overrides are set; a model read
    // earlier would otherwise hide "iPhone7,2".
    ResetDeviceInfoCachesForTesting();
    InstallShellApplicationPlatform();
    IApplicationPlatform& hooks = GetApplicationPlatform();

    const std::string architecture = UIKitMachineArchitecture();
    struct Fact
    {
        const char* name;
        std::string answer;
        std::string expected;
    };
    // Numbers are turned into strings so that one table and one comparison serve all facts. Apart
    // from the overridden model, the expected values are asked of the platform functions, which
    // lets the test run on different machines. Memory is whole megabytes: 1073741824 bytes would
    // give 1024.
    const Fact facts[] = {
        {"operating system", std::string(hooks.GetOperatingSystem()),
         UIKitSystemName() + " " + UIKitSystemVersion()},
        {"processor type", std::string(hooks.GetProcessorType()),
         architecture.empty() ? "UNKNOWN" : architecture},
        {"device model", std::string(hooks.GetDeviceModel()), "iPhone7,2"},
        // The vendor identifier, kept in the config folder across runs.
        {"unique identifier", std::string(hooks.GetDeviceUniqueIdentifier()), UIKitVendorIdentifier()},
        {"memory", std::to_string(hooks.GetPhysicalMemoryMB()),
         std::to_string(UIKitPhysicalMemoryBytes() / (1024u * 1024u))},
        {"reachability", std::to_string(hooks.GetInternetReachability()),
         std::to_string(UIKitInternetReachability())},
        {"language", std::to_string(hooks.GetSystemLanguage()),
         std::to_string(SystemLanguageFromCode(TavroGetPreferredLanguage()))},
    };
    for (const Fact& fact : facts)
        EXPECT_EQ(fact.answer, fact.expected) << fact.name;
    // Two empty identifiers, or two zero memory sizes, would also have compared equal in the
    // table, so both are checked to hold something.
    EXPECT_FALSE(UIKitVendorIdentifier().empty());
    EXPECT_GT(hooks.GetPhysicalMemoryMB(), 0);

    // Without the engine's managers the player's answers stay neutral.
    EXPECT_EQ(hooks.GetScreenWidth(), 0);
    EXPECT_FALSE(hooks.SupportsRenderTextures());

    SetApplicationPlatform(nullptr);
    // The model override is still set at this point, so the empty answer shows that the shell's
    // platform is no longer asked.
    EXPECT_EQ(GetApplicationPlatform().GetDeviceModel(), "");
    EXPECT_EQ(GetApplicationPlatform().GetSystemLanguage(), IApplicationPlatform::kSystemLanguageUnknown);
    // The override goes first and the caches after it, so the next reader fetches the real model
    // instead of the cached one.
    UIKitSetMachineModelOverride(nullptr);
    ResetDeviceInfoCachesForTesting();
    UIKitSetFolderOverride(kUIKitFolderConfig, nullptr);
}

TEST(ShellApplicationPlatform, RequestedURLsAreRecordedInOrderAndNothingIsOpened)
{
    // The list is global and may hold requests from before this test.
    ClearShellOpenedURLs();
    InstallShellApplicationPlatform();
    IApplicationPlatform& hooks = GetApplicationPlatform();
    hooks.OpenURL("https://example.org/a?b=1");
    hooks.OpenURL("");
    // A null address is recorded as an empty string, not skipped, which is why four entries are
    // expected below.
    hooks.OpenURL(nullptr);
    hooks.OpenURL("mailto:someone@example.org");

    const ShellOpenedURLList& opened = GetShellOpenedURLs();
    // A fatal check, because the lines after it index the list up to 3.
    ASSERT_EQ(opened.size(), 4u);
    EXPECT_EQ(opened[0], "https://example.org/a?b=1");
    EXPECT_EQ(opened[1], "");
    EXPECT_EQ(opened[2], "");
    EXPECT_EQ(opened[3], "mailto:someone@example.org");
    // The platform stand-in saw the last request and opened nothing.
    EXPECT_EQ(UIKitLastOpenedURL(), "mailto:someone@example.org");

    ClearShellOpenedURLs();
    EXPECT_TRUE(GetShellOpenedURLs().empty());
    SetApplicationPlatform(nullptr);
    GetApplicationPlatform().OpenURL("ignored"); // the neutral answers record nothing
    EXPECT_TRUE(GetShellOpenedURLs().empty());
}
} // namespace
