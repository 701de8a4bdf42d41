// The engine's side of the shell interface: start-up, shutdown, the frame
// functions, focus and pause, and the player settings the shell reads.
#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform-ios/AssetCatalogFileSystemHandler.h"
#include "platform-ios/DeferredEvents.h"
#include "platform-ios/GameCenterCallbacks.h"
#include "platform-ios/NativeTouchScreenKeyboard.h"
#include "platform-ios/PlatformInputDelivery.h"
#include "platform-ios/ScreenManagerIos.h"
#include "platform-ios/SendMessage.h"
#include "platform-ios/ShellScriptPlatform.h"
#include "platform-ios/ShellServices.h"
#include "platform-ios/TavroEngine.h"
#include "platform-ios/TavroShell.h"
#include "platform-ios/TouchInput.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "runtime/bindings/scripting/ScreenKeyboards.h"
#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/launch/PlayerStartup.h"
#include "runtime/player/FrameModules.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/PlayerPause.h"
#include "runtime/player/PlayerPlatform.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/PlayerSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/ScreenManager.h"

// Defined with the rendering glue: the device, its shell interface and its end.
bool TavroCreateGraphicsDevice();
void TavroDestroyGraphicsDevice();

namespace
{
// Set by the two TavroNotifyWill functions and used up by the next TavroSetPlayerPaused. While it
// is set, the pause message is left to the posted application event and is not sent a second time.
bool g_PauseMessageDeferred = false;
// Turns a second TavroShutdownEngine into a no-op, for instance after a quit from the player loop
// has already ended the engine. TavroStartEngineWithoutGraphics clears it, so that a later engine
// can be ended too.
bool g_EngineShutDown = false;
TavroLogHandler g_LogHandler = nullptr;

// Build-settings graphics API identifiers this platform starts.
struct ApiMapping
{
    int32_t identifier;
    int api;
};
// Each identifier has one row, so a listed API adds at most one entry to the answer of
// TavroGetPreferredRenderingAPIs. An identifier without a row is passed over there.
const ApiMapping kApiMappings[] = {
    {16, kApiMetal},
    {11, kApiOpenGLES3},
    {8, kApiOpenGLES2},
};

// The player setting's default orientation, requested at start.
const int kDefaultOrientationRequests[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft};

// Does not return, so the callers need no way out of their own after it.
[[noreturn]] void FailStartUp(const char* what)
{
    ConsolePrintf("   %s\n", what);
    // When the runtime is already up, the engine is taken down in the same order as in
    // TavroShutdownEngine before the process exits.
    if (IsRuntimeInitialized())
    {
        PlayerCleanup(true);
        TavroDestroyGraphicsDevice();
        RuntimeCleanup();
    }
    std::exit(1);
}

// Returns 1 to let the engine write the text and 0 to hold it back. Only a handler that answers
// false gives 0; having no handler counts as a yes.
int ForwardToLogHandler(int consoleType, const char* format, va_list arguments)
{
    // A handler that answers true lets the engine write the text as well.
    return g_LogHandler != nullptr && !g_LogHandler(consoleType, format, arguments) ? 0 : 1;
}

// What the frame asks of the shell: the queued platform events, native
// messages and Game Center callbacks.
class ShellFrame final : public IPlayerShell
{
public:
    void DeliverDeferredEvents() override { DispatchDeferredPlatformEvents(); }
    void DispatchNativeMessages() override { GetSendMessageQueue().DispatchAll(); }
    void DeliverGameCenterCallback() override { DeliverPendingGameCenterCallback(); }
};

ShellFrame g_ShellFrame;

// The shell's row of the start-up, last: its services before the classes are
// registered, and once they are initialized the application platform over
// the player's and the frame's shell.
void InstallShellPlatform()
{
    InstallShellApplicationPlatform();
    SetPlayerShell(&g_ShellFrame);
}

EngineLibraryStartUp ShellStartUp()
{
    return EngineLibraryStartUp{EngineLibrary::kShell, &RegisterShellServices, &InstallShellPlatform};
}

void SendPauseMessageNow(bool paused)
{
    MessageData data;
    data.type = MessageIdentifier::kBoolParameter;
    data.boolValue = paused;
    SendMessageToEveryActiveGameObject(kOnApplicationPause, data);
}
} // namespace

// First step of a start: the shell's row goes in with the runtime's own start-up. A failure leaves
// no engine to clean up, so the process exits at once.
void TavroParseCommandLine(int argc, char** argv)
{
    if (!RuntimeInitialize(argc, argv, ShellStartUp()))
    {
        ConsolePrintf("   %s\n", "engine intialization failed");
        std::exit(1);
    }
}

// Starts scripting first, then the engine without a device, and last hands the project's
// orientation settings to the screen manager. For a bundle at /Game.app the data folder is
// /Game.app/Data and scripting starts from /Game.app/Data/Managed.
void TavroStartEngineWithoutGraphics(const char* bundlePath)
{
    g_EngineShutDown = false;
    // The last engine's quit left the player paused, so that no frame ran into
    // the ended engine while its application lived on: this engine runs.
    SetPlayerPauseStateDirect(PlayerPauseState::kRunning);
    EngineString data = PathAppend(bundlePath, "Data");
    EngineString managed = PathAppend(data.c_str(), "Managed");
    if (!StartPlayerScriptingRuntime(managed.c_str()))
        FailStartUp("PRAVIK intialization failed");
    RegisterAssetCatalogFileSystemHandler();
    if (!PlayerInitEngineNoGraphics(data.c_str(), bundlePath))
        FailStartUp("engine intialization failed");

    ScreenManager* screen = GetScreenManager();
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (screen == nullptr || settings == nullptr)
        return;
    // The allowed set is filled before an orientation is requested, so that a request for
    // autorotation already finds the project's own choices.
    screen->SetAllowedOrientation(kAllowPortrait, settings->allowedAutorotateToPortrait);
    screen->SetAllowedOrientation(kAllowPortraitUpsideDown, settings->allowedAutorotateToPortraitUpsideDown);
    screen->SetAllowedOrientation(kAllowLandscapeRight, settings->allowedAutorotateToLandscapeRight);
    screen->SetAllowedOrientation(kAllowLandscapeLeft, settings->allowedAutorotateToLandscapeLeft);
    // Values 0 to 3 index the request table, so 2 asks for kLandscapeRight, and 4 asks for
    // autorotation. Any other value makes no request.
    const int32_t orientation = settings->defaultScreenOrientation;
    if (orientation == 4)
        screen->RequestOrientation(kAutoRotation);
    else if (orientation >= 0 && orientation < 4)
        screen->RequestOrientation(kDefaultOrientationRequests[orientation]);
}

// The device has to exist before the shell hears of it and before the engine's graphics start.
// InitTouchInput comes last and drops the touches and acceleration samples gathered up to then.
void TavroStartEngineGraphics()
{
    if (!TavroCreateGraphicsDevice())
        FailStartUp("gfx device intialization failed");
    TavroGetShell().NotifyGfxInited();
    if (!PlayerInitEngineGraphics())
        FailStartUp("gfx intialization failed");
    TavroGetShell().StartMotionSensors();
    InitTouchInput();
}

void TavroLoadFirstScene()
{
    if (!PlayerStartFirstScene())
        FailStartUp("first scene load failed");
    if (GfxDeviceExists())
        GetGfxDevice().ResetFrameStats();
}

void TavroShutdownEngine()
{
    if (g_EngineShutDown || !IsRuntimeInitialized())
        return;
    g_EngineShutDown = true;
    // The player is cleaned up while its device still exists, the device goes next, and the
    // runtime beneath both goes last.
    PlayerCleanup(true);
    TavroDestroyGraphicsDevice();
    RuntimeCleanup();
}

bool TavroEngineInitHook()
{
    return true;
}

void TavroDeliverUIEvents()
{
    // Keyboards the collector let go of on its own thread are freed here.
    ReleaseQueuedKeyboardRecords();
    NativeTouchScreenKeyboard::ShowDeferredKeyboard();
    DeliverHostWindowInput();
}

// While the player is not running the touch frame stands still: the published touches stay as they
// are, and events that arrive meanwhile fold into one and the same frame.
void TavroProcessFrameInput()
{
    if (GetPlayerPause() != PlayerPauseState::kRunning)
        return;
    TavroGetShell().ReadMotionSensors();
    UpdateTouchesForFrame();
}

void TavroRunPlayerLoop()
{
    PlayerLoop(false, true, nullptr);
    InputManager* input = GetInputManagerPtr();
    // The request is read after the loop has returned, so the engine is not taken down inside its
    // own frame. The input pointer must not be used once TavroShutdownEngine has run.
    if (input != nullptr && input->GetQuitRequested())
    {
        TavroShutdownEngine();
        TavroGetShell().RequestQuit();
    }
}

void TavroCommitMetalCommandBuffer();

void TavroEndFrame()
{
    // OpenGL ES has nothing to commit.
    if (TavroGetShell().SelectedRenderingAPI() == kApiMetal)
        TavroCommitMetalCommandBuffer();
}

void TavroSetPlayerFocus(bool focus)
{
    SetPlayerFocus(focus);
}

bool TavroIsPlayerPaused()
{
    return GetPlayerPause() == PlayerPauseState::kPaused;
}

void TavroSetPlayerPaused(int paused)
{
    // The flag is good for one call. After it is cleared below, a pause change that was not
    // announced sends its message from here again.
    if (!g_PauseMessageDeferred)
        SendPauseMessageNow(paused == 1);
    g_PauseMessageDeferred = false;
    SetPlayerPause(paused != 0 ? PlayerPauseState::kPaused : PlayerPauseState::kRunning, true);
    // Runs on pause and resume alike. iOS may end a suspended application without another call, so
    // a pause is the last sure moment to save.
    GetPlayerPlatform().SavePreferences();
}

void TavroNotifyWillPause()
{
    g_PauseMessageDeferred = true;
    TavroPostApplicationPause();
}

void TavroNotifyWillResume()
{
    g_PauseMessageDeferred = true;
    TavroPostApplicationResume();
}

// Translates the build's list in its own order: 16 and 8 with a maximum of 4 give kApiMetal and
// kApiOpenGLES2, and the result is 2. The maximum limits the entries looked at, so unknown
// identifiers use up places as well.
int TavroGetPreferredRenderingAPIs(int maximum, int* apis)
{
    int count = 0;
    if (BuildSettings* build = GetBuildSettingsPtr(); build != nullptr && maximum > 0)
    {
        const int walk = std::min<int>(maximum, int(build->m_GraphicsAPIs.size()));
        for (int i = 0; i < walk; ++i)
        {
            for (const ApiMapping& mapping : kApiMappings)
            {
                if (mapping.identifier == build->m_GraphicsAPIs[size_t(i)])
                    apis[count++] = mapping.api;
            }
        }
    }
    // Reached without build settings or when no entry looked at has a row in the table. The shell
    // then gets OpenGL ES 2 as its single choice.
    if (count == 0)
    {
        apis[0] = kApiOpenGLES2;
        count = 1;
    }
    return count;
}

// Width and height fall back separately: a requested side of 0 or less gives the current size of
// that side.
void TavroGetRenderingResolution(int32_t* width, int32_t* height)
{
    const IPhoneScreenRecord& record = GetIPhoneScreenRecord();
    *width = record.requestedWidth > 0 ? record.requestedWidth : record.currentWidth;
    *height = record.requestedHeight > 0 ? record.requestedHeight : record.currentHeight;
}

bool TavroShouldAutorotate(int orientation)
{
    ScreenManager* screen = GetScreenManager();
    if (screen == nullptr || orientation < 1 || orientation > 4)
        return false;
    // Orientations 1 to 4 stand for bits 0 to 3, so 3 tests 1 << 2, which is 4. The range check
    // above keeps the shift count valid.
    return (screen->GetAllowedOrientations() & (1u << (orientation - 1))) != 0;
}

int TavroGetRequestedOrientation()
{
    return ScreenManagerIPhone::GetEffectiveRequestedOrientation();
}

bool TavroIsAutorotating()
{
    return ScreenManagerIPhone::IsAutorotationRequested();
}

int TavroSetSurfaceSize(uint32_t width, uint32_t height, int contentOrientation)
{
    return ScreenManagerIPhone::UpdateSystemResolution(int32_t(width), int32_t(height), contentOrientation);
}

bool TavroGetDisableDepthAndStencil()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->disableDepthAndStencilBuffers;
}

bool TavroGetUseAnimatedAutorotation()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->useOSAutorotation;
}

int TavroGetAccelerometerFrequency()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->accelerometerFrequency : 0;
}

int TavroGetBehaviourInBackground()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->iosAppInBackgroundBehavior : 0;
}

// The default counts only when there are no quality settings. Either value is held within 0 to 4,
// so 8 becomes 4.
int TavroGetMSAASampleCount(int defaultCount)
{
    int count = defaultCount;
    if (QualitySettings* quality = GetQualitySettingsPtr())
        count = quality->GetCurrent().antiAliasing;
    return std::clamp(count, 0, 4);
}

bool TavroUsesLinearColorSpace()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetDesiredColorSpace() == 1;
}

// For example 0 and -1 become 30, 45 stays 45 and 120 becomes 60.
int TavroClampTargetFrameRate(int rate)
{
    if (rate < 1)
        return 30;
    return rate > 60 ? 60 : rate;
}

int TavroGetTargetFrameRate()
{
    return TavroClampTargetFrameRate(GetTargetFrameRate());
}

void TavroSetLogHandler(TavroLogHandler handler)
{
    // Stored before the hook is installed, so the hook finds the new handler from its first call
    // on.
    g_LogHandler = handler;
    SetConsoleOutputHook(handler != nullptr ? &ForwardToLogHandler : nullptr);
}

void TavroOpenURL(const char* url)
{
    UIKitOpenURL(url);
}

bool TavroComputeMD5(const void* bytes, size_t size, uint8_t digest[16])
{
    unsigned int length = 0;
    EVP_Digest(bytes, size, digest, &length, EVP_md5(), nullptr);
    return true;
}
