#include "platform-ios/ShellServices.h"

#include "platform-ios/AnalyticsNatives.h"
#include "platform-ios/DeviceInfo.h"
#include "platform-ios/GameCenter.h"
#include "platform-ios/LocalFileSystemIos.h"
#include "platform-ios/Notifications.h"
#include "platform-ios/ScreenManagerIos.h"
#include "platform-ios/SendMessage.h"
#include "platform-ios/ShellScriptPlatform.h"
#include "platform/uikit/UIKitDialogs.h"
#include "platform/uikit/UIKitGameServices.h"
#include "platform/uikit/UIKitReport.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/persistence/files/FileSystemShell.h"

namespace
{
// The application's local handler with its folder roots, its documents
// folder and its Library folder.
class ShellFileSystem final : public IFileSystemShell
{
public:
    LocalFileSystemHandler* CreateLocalHandler() override
    {
        return TavroNew<LocalFileSystemiPhone>(kMemFile);
    }
    bool DocumentsFolder(const char*& folder) override
    {
        folder = TavroGetDocumentsPath();
        return true;
    }
    bool LibraryFolder(const char*& folder) override
    {
        folder = TavroGetLibraryPath();
        return true;
    }
};

ShellFileSystem g_FileSystemShell;

void ReportFromPlatform(const char* message)
{
    ErrorString(message);
}
} // namespace

void RegisterShellServices()
{
    SetFileSystemShell(&g_FileSystemShell);
    UIKitSetReportCallback(&ReportFromPlatform);
    // The dialogs' close events reach the bridge's host through the message queue.
    UIKitSetDialogEventCallback(&TavroSendMessage);
    // So do the game services' answers, from the bridge's worker.
    UIKitSetGameServicesEventCallback(&TavroSendMessage);
    RegisterPlayerPlatform();
    InstallShellScriptPlatform();
    RegisterAnalyticsNatives();
    RegisterGameCenterNatives();
    RegisterNotificationNatives();
}
