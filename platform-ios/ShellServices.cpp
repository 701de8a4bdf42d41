#include "platform-ios/ShellServices.h"

#include "platform-ios/AnalyticsNatives.h"
#include "platform-ios/DeviceInfo.h"
#include "platform-ios/GameCenter.h"
#include "platform-ios/LocalFileSystemiPhone.h"
#include "platform-ios/Notifications.h"
#include "platform-ios/ScreenManagerIPhone.h"
#include "platform-ios/SendMessage.h"
#include "platform-ios/ShellScriptPlatform.h"
#include "platform/uikit/UIKitDialogs.h"
#include "platform/uikit/UIKitGameServices.h"
#include "platform/uikit/UIKitReport.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/persistence/files/LocalFileSystemHooks.h"

namespace
{
LocalFileSystemHandler* CreateShellLocalHandler()
{
    return TavroNew<LocalFileSystemiPhone>(kMemFile);
}

void ReportFromPlatform(const char* message)
{
    ErrorString(message);
}
} // namespace

void RegisterShellServices()
{
    LocalFileSystemHooks hooks;
    hooks.createLocalHandler = &CreateShellLocalHandler;
    hooks.documentsFolder = &TavroGetDocumentsPath;
    hooks.libraryFolder = &TavroGetLibraryPath;
    SetLocalFileSystemHooks(hooks);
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
