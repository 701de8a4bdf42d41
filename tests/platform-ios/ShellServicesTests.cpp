/*
 * Checks what the iOS shell hands the engine once its services are registered: folder paths,
 * platform reports and the screen manager. The fixture installs process-wide hooks before each
 * test and clears them afterwards. The folder tests also change process-wide overrides, so they
 * follow a fixed order: set the override, drop the cached paths, query, then undo both.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform-ios/DeviceInfo.h"
#include "platform-ios/ScreenManagerIos.h"
#include "platform-ios/ShellServices.h"
#include "platform/uikit/ApplicationFolders.h"
#include "platform/uikit/UIKitReport.h"
#include "runtime/persistence/assetbundle/CachingManager.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileSystemShell.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/player/PlayerPlatform.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

namespace
{
// The shell's services for one test; the file system is made again on both
// ends so that it takes the local handler in force.
class ShellServicesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterShellServices();
        DestroyFileSystem();
        CreateFileSystem();
    }
    void TearDown() override
    {
        // The hooks are cleared before the file system is rebuilt; rebuilt first, it would still
        // pick up the shell's handler.
        SetFileSystemShell(nullptr);
        UIKitSetReportCallback(nullptr);
        SetPlayerPlatform(nullptr);
        DestroyFileSystem();
        CreateFileSystem();
    }
};
} // namespace

TEST_F(ShellServicesTest, TheFileSystemTakesTheShellsFoldersAndDocuments)
{
    TemporaryFolder folder;
    UIKitSetFolderOverride(kUIKitFolderDocuments, (folder / "docs/inner").c_str());
    ResetDeviceInfoCachesForTesting();
    // The test never creates docs/inner, two levels below the temporary folder; the next check
    // expects it to exist once the path has been asked for.
    EXPECT_EQ(std::string(GetPersistentDataPath()), folder / "docs/inner");
    EXPECT_TRUE(DirectoryExistsAtPath((folder / "docs/inner").c_str()));
    EXPECT_EQ(std::string(GetApplicationContentsPath()), std::string(TavroGetBundlePath()));
    EXPECT_EQ(std::string(GetDataPath()), std::string(TavroGetBundlePath()) + "/Data");
    // The override names a folder that ends with this scope, so it and the paths cached from it
    // must go before the test returns.
    UIKitSetFolderOverride(kUIKitFolderDocuments, nullptr);
    ResetDeviceInfoCachesForTesting();
}

TEST_F(ShellServicesTest, TheDownloadCacheLivesInTheShellsLibrary)
{
    TemporaryFolder folder;
    UIKitSetFolderOverride(kUIKitFolderLibrary, (folder / "Library").c_str());
    ResetDeviceInfoCachesForTesting();
    EXPECT_EQ(std::string(GetCachingRoot()), folder / "Library/TavroCache");
    UIKitSetFolderOverride(kUIKitFolderLibrary, nullptr);
    ResetDeviceInfoCachesForTesting();
}

TEST_F(ShellServicesTest, ThePlatformsReportsReachTheEngineLog)
{
    ReportCapture log;
    UIKitReport("User defaults: could not read '%s'", "prefs");
    EXPECT_EQ(log.CountContaining("User defaults: could not read 'prefs'"), 1);
}

TEST_F(ShellServicesTest, ThePlayersScreenManagerIsThePhones)
{
    CreateScreenManager();
    // The cast gives null both for a missing manager and for one of another type, so one check
    // covers both.
    EXPECT_NE(dynamic_cast<ScreenManagerIPhone*>(GetScreenManager()), nullptr);
    ReleaseScreenManager();
}
