#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform-ios/DeviceInfo.h"
#include "platform-ios/SystemInfo.h"
#include "platform/uikit/ApplicationFolders.h"
#include "platform/uikit/DeviceFacts.h"
#include "tests/support/TemporaryFolder.h"

TEST(DeviceInfo, GenerationAndDPIByModel)
{
    struct Case
    {
        const char* model;
        int generation;
        float dpi;
    };
    const Case cases[] = {
        {"iPhone2,1", 3, 163},
        {"iPhone2,2", 10001, 326},
        {"iPhone3,3", 8, 326},
        {"iPhone4,1", 11, 326},
        {"iPhone5,1", 13, 326},
        {"iPhone5,2", 13, 326},
        {"iPhone5,3", 17, 326},
        {"iPhone6,2", 18, 326},
        {"iPhone7,2", 21, 326},
        {"iPhone7,1", 22, 401},
        {"iPhone8,1", 25, 326},
        {"iPhone8,2", 26, 401},
        {"iPhone8,4", 29, 326},
        {"iPod4,1", 9, 326},
        {"iPod4,2", 10003, 326},
        {"iPod5,1", 14, 326},
        {"iPad2,4", 10, 132},
        {"iPad2,5", 15, 163},
        {"iPad3,3", 12, 264},
        {"iPad3,4", 16, 264},
        {"iPad4,3", 19, 264},
        {"iPad4,4", 20, 326},
        {"iPad4,6", 20, 326},
        {"iPad4,7", 23, 326},
        {"iPad5,1", 28, 326},
        {"iPad5,2", 28, 326},
        {"iPad5,3", 24, 264},
        {"iPad5,0", 10002, 264},
        {"iPad6,7", 27, 264},
        {"iPad6,8", 27, 264},
        {"iPad6,3", 30, 264},
        {"iPad6,4", 30, 264},
        {"iPad6,1", 10002, 264},
        {"x86_64", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases)
    {
        int generation = DeviceGenerationFromModel(c.model);
        EXPECT_EQ(generation, c.generation) << c.model;
        EXPECT_EQ(DeviceDPIFromGeneration(generation), c.dpi) << c.model;
    }
}

TEST(DeviceInfo, InjectedModelDrivesTheCachedAnswers)
{
    UIKitSetMachineModelOverride("iPad6,7");
    ResetDeviceInfoCachesForTesting();
    EXPECT_STREQ(TavroGetDeviceModel(), "iPad6,7");
    EXPECT_EQ(TavroGetDeviceGeneration(), 27);
    EXPECT_TRUE(TavroDeviceIsIPadPro());
    EXPECT_EQ(TavroGetDeviceDPI(), 264.0f);
    EXPECT_EQ(std::string(GetDeviceModel()), "iPad6,7");

    UIKitSetMachineModelOverride(nullptr);
    ResetDeviceInfoCachesForTesting();
    EXPECT_EQ(TavroGetDeviceGeneration(), 0); // a Linux machine name
    EXPECT_FALSE(TavroDeviceIsIPadPro());
    EXPECT_EQ(TavroGetDeviceDPI(), 0.0f);
}

TEST(DeviceInfo, SystemLanguageByCode)
{
    struct Case
    {
        const char* code;
        int language;
    };
    const Case cases[] = {
        {"en-GB", 10}, {"zh-Hant-TW", 6}, {"zh-Hant", 41}, {"zh-Hans", 40}, {"zh-HK", 41},
        {"iw", 17},    {"in", 20},        {"nb", 26},      {"hr", 31},      {"af", 0},
        {"xx", 42},    {"", 42},          {"e", 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemLanguageFromCode(c.code), c.language) << c.code;
    EXPECT_EQ(SystemLanguageFromCode(nullptr), 42);
}

TEST(DeviceInfo, BackupFlagRules)
{
    TemporaryFolder scratch;
    std::string path = scratch / "file";
    WriteTestFile(path, "x");
    if (!UIKitSetExcludedFromBackup(path.c_str(), false) && (errno == ENOTSUP || errno == EOPNOTSUPP))
    {
        GTEST_SKIP() << "extended attributes are not supported here";
    }

    // Mask 1 with values 0 changes nothing and succeeds; no exclusion bit in the mask: nothing.
    EXPECT_TRUE(SetFileBackupFlags(path.c_str(), 1, 0));
    EXPECT_FALSE(UIKitIsExcludedFromBackup(path.c_str()));
    EXPECT_TRUE(SetFileBackupFlags(path.c_str(), 2, 2));
    EXPECT_FALSE(UIKitIsExcludedFromBackup(path.c_str()));
    // Mask 10, values 10: excluded.
    EXPECT_TRUE(SetFileBackupFlags(path.c_str(), 10, 10));
    EXPECT_TRUE(UIKitIsExcludedFromBackup(path.c_str()));
    // Mask 1 only and values 0 leaves the attribute as it was.
    EXPECT_TRUE(SetFileBackupFlags(path.c_str(), 1, 0));
    EXPECT_TRUE(UIKitIsExcludedFromBackup(path.c_str()));
    // Mask 8 with values 0: included again.
    EXPECT_TRUE(SetFileBackupFlags(path.c_str(), 8, 0));
    EXPECT_FALSE(UIKitIsExcludedFromBackup(path.c_str()));
    EXPECT_TRUE(SetFileBackupFlags(path.c_str(), 1, 1));
    EXPECT_TRUE(UIKitIsExcludedFromBackup(path.c_str()));
}

// The advertising identifier comes from the framework loaded at every call;
// the copy handed out changes only when the identifier does, and stays once
// the framework is gone.
TEST(DeviceInfo, TheAdvertisingIdentifierFollowsTheLoadedFramework)
{
    TemporaryFolder scratch;
    UIKitSetFolderOverride(kUIKitFolderConfig, (scratch / "config").c_str());
    ASSERT_NE(TavroGetAdSupportManager(), nullptr);
    const char* first = TavroGetAdvertisingIdentifier();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::strlen(first), 36u);
    EXPECT_EQ(ReadTestFile(scratch / "config/AdvertisingIdentifier"), std::string(first));
    EXPECT_EQ(TavroGetAdvertisingIdentifier(), first) << "an unchanged identifier keeps its copy";
    const std::string firstText = first;

    UIKitResetAdvertisingIdentifier();
    std::string renewed = TavroGetAdvertisingIdentifier();
    EXPECT_NE(renewed, firstText);
    EXPECT_EQ(renewed, ReadTestFile(scratch / "config/AdvertisingIdentifier"));

    EXPECT_TRUE(TavroIsAdvertisingTrackingEnabled());
    UIKitSetAdvertisingTrackingEnabled(false);
    TavroAdvertisingInfo info;
    EXPECT_TRUE(TavroGetAdvertisingInfo(&info));
    EXPECT_EQ(std::string(info.identifier), renewed);
    EXPECT_FALSE(info.trackingEnabled);
    UIKitSetAdvertisingTrackingEnabled(true);

    UIKitSetAdSupportInstalled(false);
    EXPECT_EQ(TavroGetAdSupportManager(), nullptr);
    EXPECT_FALSE(TavroIsAdvertisingTrackingEnabled());
    EXPECT_EQ(std::string(TavroGetAdvertisingIdentifier()), renewed) << "the last copy stays";
    UIKitSetAdSupportInstalled(true);
    UIKitSetFolderOverride(kUIKitFolderConfig, nullptr);
}

TEST(DeviceInfo, FoldersAndSystemAnswers)
{
    TemporaryFolder scratch;
    UIKitSetFolderOverride(kUIKitFolderDocuments, (scratch / "docs").c_str());
    UIKitSetFolderOverride(kUIKitFolderConfig, (scratch / "config").c_str());
    ResetDeviceInfoCachesForTesting();
    EXPECT_EQ(std::string(TavroGetDocumentsPath()), scratch / "docs");
    EXPECT_EQ(std::string(GetDocumentsPath()), scratch / "docs");
    EXPECT_NE(TavroGetBundlePath(), nullptr);
    EXPECT_NE(TavroGetCachesPath(), nullptr);
    EXPECT_NE(TavroGetLibraryPath(), nullptr);
    // The unique identifier is the vendor identifier, kept across runs.
    ASSERT_NE(TavroGetVendorIdentifier(), nullptr);
    EXPECT_STREQ(TavroGetDeviceUniqueIdentifier(), TavroGetVendorIdentifier());
    EXPECT_EQ(ReadTestFile(scratch / "config/VendorIdentifier"), std::string(TavroGetVendorIdentifier()));

    EXPECT_EQ(std::string(GetOperatingSystemName()),
              std::string(GetSystemName()) + " " + std::string(GetSystemVersion()));
    EXPECT_EQ(GetProcessorCount(), UIKitProcessorCount());
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
    EXPECT_EQ(GetProcessorFrequencyMHz(), 0);
    EXPECT_FALSE(std::string(GetProcessorTypeName()).empty());

    const char** fonts = TavroGetFallbackFontNames();
    int count = 0;
    while (fonts[count] != nullptr)
        ++count;
    EXPECT_EQ(count, 16);
    EXPECT_STREQ(fonts[0], "Hiragino Kaku Gothic ProN");
    EXPECT_STREQ(fonts[15], ".LastResort");

    EXPECT_TRUE(GetIdleTimerEnabled());
    SetIdleTimerEnabled(false);
    EXPECT_FALSE(GetIdleTimerEnabled());
    SetIdleTimerEnabled(true);

    UIKitSetFolderOverride(kUIKitFolderDocuments, nullptr);
    UIKitSetFolderOverride(kUIKitFolderConfig, nullptr);
    ResetDeviceInfoCachesForTesting();
}
