#include <gtest/gtest.h>

#include <string>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

#include "platform/uikit/ApplicationFolders.h"
#include "platform/uikit/DeviceFacts.h"
#include "tests/platform/uikit/UIKitReportCapture.h"
#include "tests/support/TemporaryFolder.h"

TEST(DeviceFacts, ComeFromTheSystem)
{
    struct utsname names;
    ASSERT_EQ(uname(&names), 0);
    EXPECT_EQ(std::string(UIKitSystemName()), names.sysname);
    EXPECT_EQ(std::string(UIKitSystemVersion()), names.release);
    EXPECT_EQ(std::string(UIKitMachineArchitecture()), names.machine);
    EXPECT_EQ(UIKitProcessorCount(), int(sysconf(_SC_NPROCESSORS_ONLN)));
    EXPECT_GT(UIKitPhysicalMemoryBytes(), 0u);
    int reachability = UIKitInternetReachability();
    EXPECT_TRUE(reachability == 0 || reachability == 2);
}

TEST(DeviceFacts, MachineModelCanBeInjected)
{
    UIKitSetMachineModelOverride("iPhone5,3");
    EXPECT_EQ(std::string(UIKitMachineModel()), "iPhone5,3");
    UIKitSetMachineModelOverride(nullptr);
    EXPECT_EQ(std::string(UIKitMachineModel()), std::string(UIKitMachineArchitecture()));
}

TEST(DeviceFacts, VendorIdentifierIsMadeOnceAndKept)
{
    TemporaryFolder scratch;
    UIKitSetFolderOverride(kUIKitFolderConfig, scratch.Path().c_str());
    std::string first(UIKitVendorIdentifier());
    ASSERT_EQ(first.size(), 36u);
    EXPECT_EQ(first[8], '-');
    EXPECT_EQ(first[14], '4');
    EXPECT_EQ(std::string(UIKitVendorIdentifier()), first);
    EXPECT_EQ(ReadTestFile(scratch / "VendorIdentifier"), first);

    // A damaged file is reported and replaced by a fresh identifier.
    WriteTestFile(scratch / "VendorIdentifier", "not an identifier");
    UIKitReportCapture reports;
    std::string fresh(UIKitVendorIdentifier());
    EXPECT_TRUE(reports.Contains("damaged"));
    EXPECT_NE(fresh, first);
    EXPECT_EQ(ReadTestFile(scratch / "VendorIdentifier"), fresh);
    UIKitSetFolderOverride(kUIKitFolderConfig, nullptr);
}

// The advertising framework answers only its own bundle path and class; its
// identifier is kept until the user resets it.
TEST(DeviceFacts, TheAdvertisingFrameworkKeepsItsIdentifierUntilReset)
{
    TemporaryFolder folder;
    UIKitSetFolderOverride(kUIKitFolderConfig, folder.Path().c_str());
    const char* kFramework = "/System/Library/Frameworks/AdSupport.framework";
    EXPECT_EQ(UIKitLoadAdSupportManager("/System/Library/Frameworks/iAd.framework", "ASIdentifierManager"),
              nullptr);
    EXPECT_EQ(UIKitLoadAdSupportManager(kFramework, "ADBannerView"), nullptr);
    UIKitASIdentifierManager* manager = UIKitLoadAdSupportManager(kFramework, "ASIdentifierManager");
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(UIKitLoadAdSupportManager(kFramework, "ASIdentifierManager"), manager) << "one shared manager";

    std::string identifier = manager->AdvertisingIdentifier();
    EXPECT_EQ(identifier.size(), 36u);
    EXPECT_EQ(manager->AdvertisingIdentifier(), identifier);
    EXPECT_NE(identifier, UIKitVendorIdentifier());
    UIKitResetAdvertisingIdentifier();
    EXPECT_NE(manager->AdvertisingIdentifier(), identifier);

    EXPECT_TRUE(manager->IsAdvertisingTrackingEnabled());
    UIKitSetAdvertisingTrackingEnabled(false);
    EXPECT_FALSE(manager->IsAdvertisingTrackingEnabled());
    UIKitSetAdvertisingTrackingEnabled(true);
    UIKitSetAdSupportInstalled(false);
    EXPECT_EQ(UIKitLoadAdSupportManager(kFramework, "ASIdentifierManager"), nullptr);
    UIKitSetAdSupportInstalled(true);
    UIKitSetFolderOverride(kUIKitFolderConfig, nullptr);
}

TEST(DeviceFacts, PreferredLanguagesFromTheLocale)
{
    struct Case
    {
        const char* language;
        const char* lang;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"de_AT:fr", "en_US.UTF-8", {"de-AT", "fr"}},
        {nullptr, "en_GB.UTF-8", {"en-GB"}},
        {"", "sr_RS@latin", {"sr-RS"}},
        {nullptr, "C.UTF-8", {}},
        {nullptr, "POSIX", {}},
    };
    std::string savedLanguage = std::getenv("LANGUAGE") ? std::getenv("LANGUAGE") : "";
    std::string savedLang = std::getenv("LANG") ? std::getenv("LANG") : "";
    std::string savedAll = std::getenv("LC_ALL") ? std::getenv("LC_ALL") : "";
    std::string savedMessages = std::getenv("LC_MESSAGES") ? std::getenv("LC_MESSAGES") : "";
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    for (const Case& c : cases)
    {
        if (c.language != nullptr)
            setenv("LANGUAGE", c.language, 1);
        else
            unsetenv("LANGUAGE");
        setenv("LANG", c.lang, 1);
        std::vector<std::string> languages = UIKitPreferredLanguages();
        std::vector<std::string> got;
        for (const std::string& language : languages)
            got.emplace_back(language);
        EXPECT_EQ(got, c.expected) << c.lang;
    }
    setenv("LANGUAGE", savedLanguage.c_str(), 1);
    setenv("LANG", savedLang.c_str(), 1);
    if (!savedAll.empty())
        setenv("LC_ALL", savedAll.c_str(), 1);
    if (!savedMessages.empty())
        setenv("LC_MESSAGES", savedMessages.c_str(), 1);
}

TEST(DeviceFacts, IdleTimer)
{
    EXPECT_FALSE(UIKitIdleTimerDisabled());
    UIKitSetIdleTimerDisabled(true);
    EXPECT_TRUE(UIKitIdleTimerDisabled());
    UIKitSetIdleTimerDisabled(false);
}
