/*
 * Takes the application from launch to termination and offers the shell's functions to the engine
 * and plug-ins. Launch starts the engine without graphics and builds the window; the first
 * activation schedules StartTavro, which adds graphics, the first scene and the display link. The
 * flags in g_Shell record how far this has come and whether the application is active, and
 * g_Controller lets free functions find the current controller. Listeners subscribe through a bit
 * mask whose bits index the two name tables. TavroShellInit prepares process-wide logging,
 * exception and signal handling.
 */
#include "Classes/TavroAppController.h"

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Classes/tavro/DisplayManager.h"
#include "Classes/tavro/MotionSensors.h"
#include "Classes/ui/KeyboardDelegate.h"
#include "Classes/ui/TavroView.h"
#include "Classes/ui/TavroViewControllerBaseIos.h"
#include "platform-ios/ScreenManagerIos.h"
#include "platform-ios/TavroEngine.h"
#include "platform/uikit/UIKitAssert.h"
#include "platform/uikit/UIKitDeviceVersion.h"
#include "platform/uikit/UIKitException.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitNotificationCenter.h"
#include "platform/uikit/UIKitReport.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "platform/uikit/UIKitScreen.h"
#include "platform/uikit/UIKitView.h"

// The position in the table is the bit number in a view controller listener's RespondsTo mask, so
// reordering the names changes what existing listeners hear.
const char* const kViewControllerNotificationNames[7] = {
    "kTavroViewDidLayoutSubviews",
    "kTavroViewDidDisappear",
    "kTavroViewWillDisappear",
    "kTavroViewDidAppear",
    "kTavroViewWillAppear",
    "kTavroInterfaceWillChangeOrientation",
    "kTavroInterfaceDidChangeOrientation",
};

// Indexed by the bits of a life-cycle listener's RespondsTo mask; the order is part of that
// contract.
const char* const kLifeCycleNotificationNames[6] = {
    kUIApplicationDidFinishLaunchingNotification,  kUIApplicationDidBecomeActiveNotification,
    kUIApplicationWillResignActiveNotification,    kUIApplicationDidEnterBackgroundNotification,
    kUIApplicationWillEnterForegroundNotification, kUIApplicationWillTerminateNotification,
};

namespace
{
// The process-wide shell state: bytes, false at start.
struct ShellState
{
    bool engineReady = false;
    // Whether the player was already paused when the application lost activity. DidBecomeActive
    // leaves such a pause alone.
    bool pausedBeforeResign = false;
    bool resignedActive = false;
    // Set by the first activation, so that another one arriving before StartTavro has run does not
    // schedule it twice.
    bool startScheduled = false;
    bool graphicsReady = false;
    bool suppressPresent = false;
    int presentedFrames = 0;
};

ShellState g_Shell;
TavroAppController* g_Controller = nullptr;
// Build features, cleared at start.
bool g_GyroscopeEnabled = false;
bool g_StylusTouchDetails = false;

// Flushes after each line, so the output is not held back in the buffer if the process ends
// abruptly.
void Print(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void Post(const char* name, const void* object, const void* userInfo)
{
    UIKitNotificationCenter::Default().Post(name, object, userInfo);
}
} // namespace

// The notification centre's callbacks hold a raw pointer to the delegate, so a registered one must
// be removed before it goes.
RenderPluginDelegate::~RenderPluginDelegate()
{
    if (m_Listening)
        TavroRemoveLifeCycleListener(this);
}

void RenderPluginDelegate::MainDisplayInited(TavroDisplaySurfaceBase* surface)
{
    // The surface is updated on each call, but registration happens once; a repeated call must not
    // double the notifications.
    m_MainDisplaySurface = surface;
    if (!m_Listening)
    {
        TavroAddLifeCycleListener(this);
        m_Listening = true;
    }
}

void RenderPluginArrayDelegate::MainDisplayInited(TavroDisplaySurfaceBase* surface)
{
    // Registers the array itself first. A listed delegate that uses the base implementation then
    // registers on its own as well, and OnLifeCycleNotification leaves it out.
    RenderPluginDelegate::MainDisplayInited(surface);
    for (RenderPluginDelegate* delegate : delegateArray)
        delegate->MainDisplayInited(surface);
}

void RenderPluginArrayDelegate::OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams& params)
{
    for (RenderPluginDelegate* delegate : delegateArray)
        delegate->OnBeforeMainDisplaySurfaceRecreate(params);
}

void RenderPluginArrayDelegate::OnAfterMainDisplaySurfaceRecreate()
{
    for (RenderPluginDelegate* delegate : delegateArray)
        delegate->OnAfterMainDisplaySurfaceRecreate();
}

void RenderPluginArrayDelegate::OnFrameResolved()
{
    for (RenderPluginDelegate* delegate : delegateArray)
        delegate->OnFrameResolved();
}

// The value is 63, bits 0 to 5, one for each life-cycle name. A longer table needs this shift and
// the loops that count to 6 changed together.
unsigned RenderPluginArrayDelegate::RespondsTo() const
{
    // Registered once, before the array may change: it hears every
    // notification and passes each on to whoever answers it.
    return (1u << 6) - 1;
}

// Compares the text of the name, not its address, to find the bit. For the resign-active name the
// index is 2, so a delegate is told when its mask contains 4 and it is not listening by itself. A
// delegate listed after the display was announced is therefore still reached.
void RenderPluginArrayDelegate::OnLifeCycleNotification(const char* name)
{
    for (int i = 0; i < 6; ++i)
        if (std::strcmp(name, kLifeCycleNotificationNames[i]) == 0)
            for (RenderPluginDelegate* delegate : delegateArray)
                if ((delegate->RespondsTo() & (1u << i)) != 0 && !delegate->IsListening())
                    delegate->OnLifeCycleNotification(name);
}

TavroAppController* GetAppController()
{
    return g_Controller;
}

bool TavroAppController::EngineReady()
{
    return g_Shell.engineReady;
}

bool TavroAppController::ResignedActive()
{
    return g_Shell.resignedActive;
}

void TavroAppController::SetResignedActive(bool resigned)
{
    g_Shell.resignedActive = resigned;
}

bool TavroAppController::GraphicsReady()
{
    return g_Shell.graphicsReady;
}

bool TavroAppController::SuppressPresent()
{
    return g_Shell.suppressPresent;
}

void TavroAppController::SetSuppressPresent(bool suppress)
{
    g_Shell.suppressPresent = suppress;
}

bool TavroAppController::StartScheduled()
{
    return g_Shell.startScheduled;
}

int TavroAppController::PresentedFrames()
{
    return g_Shell.presentedFrames;
}

void TavroAppController::MarkGraphicsReady()
{
    g_Shell.graphicsReady = true;
}

void TavroAppController::MarkEngineReady()
{
    g_Shell.engineReady = true;
}

void TavroAppController::CountPresentedFrame()
{
    ++g_Shell.presentedFrames;
}

void TavroAppController::ResetShellState()
{
    g_Shell = ShellState();
}

// The controller constructed last is the one GetAppController returns.
TavroAppController::TavroAppController()
{
    g_Controller = this;
}

// The display link is deleted first, before the views and displays that frames draw to. The global
// is cleared at the end, and only if it still names this controller, so a newer one is not lost.
TavroAppController::~TavroAppController()
{
    delete m_DisplayLink;
    for (TavroViewControllerBase*& controller : m_ViewControllerForOrientation)
    {
        delete controller;
        controller = nullptr;
    }
    DisplayManager::Destroy();
    delete m_TavroView;
    delete m_Window;
    if (g_Controller == this)
        g_Controller = nullptr;
}

bool TavroAppController::Paused() const
{
    return TavroIsPlayerPaused();
}

void TavroAppController::SetPaused(bool paused)
{
    TavroSetPlayerPaused(paused ? 1 : 0);
}

bool TavroAppController::WillFinishLaunching(const UIKitLaunchOptions&)
{
    return true;
}

bool TavroAppController::DidFinishLaunching(const UIKitLaunchOptions& options)
{
    Print("-> applicationDidFinishLaunching()");
    if (options.localNotification != nullptr || options.remoteNotification != nullptr)
    {
        // Notifications have no stand-in store here: launch notifications are
        // posted for plug-ins only.
    }
    if (!UIKitIsGeneratingDeviceOrientationNotifications())
        UIKitBeginGeneratingDeviceOrientationNotifications();
    // The shell is installed before the engine's first stage, which may already call into it.
    InstallShell();
    TavroStartEngineWithoutGraphics(UIKitGetBundlePath().c_str());
    SelectRenderingAPI();
    // Needs the API chosen by the line above, and must come before CreateTavroView makes a view
    // for that API.
    TavroRenderingView::InitializeForAPI(RenderingAPI());
    UIKitScreen* screen = UIKitMainScreen();
    m_Window = new UIKitWindow(UIKitRect{0.0, 0.0, screen->width, screen->height});
    m_TavroView = CreateTavroView();
    DisplayManager* displays = DisplayManager::Initialize();
    m_MainDisplay = displays->MainDisplay();
    // The main display takes the window and the view, so both exist before this call; the UI is
    // built after it.
    m_MainDisplay->CreateWithWindowAndView(m_Window, m_TavroView);
    CreateUI();
    PreStartTavro();
    KeyboardDelegate::Initialize();
    return true;
}

// Before the engine is ready, this only schedules the second start-up stage. Afterwards it resumes
// the player and returns the focus.
void TavroAppController::DidBecomeActive()
{
    Print("-> applicationDidBecomeActive()");
    RemoveSnapshotView();
    if (g_Shell.engineReady)
    {
        // Undoes only the pause made by WillResignActive. If the game was paused before activity
        // was lost, pausedBeforeResign is true and it stays paused.
        if (TavroIsPlayerPaused() && !g_Shell.pausedBeforeResign)
        {
            TavroNotifyWillResume();
            TavroSetPlayerPaused(0);
        }
        TavroSetPlayerFocus(true);
    }
    else if (!g_Shell.startScheduled)
    {
        g_Shell.startScheduled = true;
        // The start runs from the run loop, after this callback has returned.
        UIKitRunLoop::Main().PerformAfterDelay(0.0, [this] { StartTavro(); });
    }
    g_Shell.resignedActive = false;
}

// Graphics come first, then the display list and the first scene. The display link is created
// after the scene and the UI, so display-link frames begin with both in place. A call once the
// engine is ready reports an assertion failure and changes nothing.
void TavroAppController::StartTavro()
{
    if (g_Shell.engineReady)
    {
        UIKitAssertionFailure("[TavroAppController startTavro:] called after Tavro has been initialized");
        return;
    }
    TavroStartEngineGraphics();
    DisplayManager::Instance()->UpdateDisplayListInTavro();
    TavroLoadFirstScene();
    ShowGameUI();
    CreateDisplayLink();
    TavroSetPlayerFocus(true);
}

// With background behaviour 0 or 1 the player is paused; with 2 it only loses focus, and so with
// -1, which is 4294967295 as unsigned.
void TavroAppController::WillResignActive()
{
    Print("-> applicationWillResignActive()");
    if (g_Shell.engineReady)
    {
        TavroSetPlayerFocus(false);
        // Read before the pause below, otherwise the shell's own pause would look like the game's
        // and never be lifted.
        g_Shell.pausedBeforeResign = TavroIsPlayerPaused();
        // Compared unsigned: any other value, negative ones too, keeps running.
        if (!g_Shell.pausedBeforeResign && unsigned(TavroGetBehaviourInBackground()) <= 1u)
        {
            TavroNotifyWillPause();
            // Repaints between the pause notice and the pause itself, while the player still
            // counts as running.
            Repaint();
            TavroSetPlayerPaused(1);
            UIKitRunLoop::Main().DispatchAsync(
                [this]
                {
                    // The application may have become active again before this block runs; a
                    // snapshot added then would cover the running game.
                    if (!g_Shell.resignedActive)
                        return;
                    RemoveSnapshotView();
                    m_SnapshotView = CreateSnapshotView();
                    if (m_SnapshotView != nullptr && m_RootView != nullptr)
                        m_RootView->AddSubview(m_SnapshotView);
                });
        }
    }
    // Set even when the engine is not ready, and before the queued block above can run, which
    // relies on it.
    g_Shell.resignedActive = true;
}

void TavroAppController::DidEnterBackground()
{
    Print("-> applicationDidEnterBackground()");
}

void TavroAppController::WillEnterForeground()
{
    Print("-> applicationWillEnterForeground()");
    if (g_Shell.engineReady && m_TavroView != nullptr)
        m_TavroView->RecreateGLESSurfaceIfNeeded();
}

void TavroAppController::WillTerminate()
{
    Print("-> applicationWillTerminate()");
    // Shuts the engine down before the sensors and the keyboard, so they still exist while it
    // stops.
    TavroShutdownEngine();
    TavroStopMotionSensors();
    KeyboardDelegate::Destroy();
    // The engine is gone: a later launch in the process starts it anew, on
    // the screen as the system reports it, without the ended game's request.
    ResetShellState();
    GetIPhoneScreenRecord() = IPhoneScreenRecord();
}

void TavroAppController::DidReceiveMemoryWarning()
{
    Print("WARNING -> applicationDidReceiveMemoryWarning()");
}

void TavroAppController::DidReceiveLocalNotification(const void* notification)
{
    Post("kTavroDidReceiveLocalNotification", this, notification);
}

void TavroAppController::DidReceiveRemoteNotification(const void* payload)
{
    Post("kTavroDidReceiveRemoteNotification", this, payload);
}

// Calls the completion before returning, after the payload has been posted. An empty function is
// skipped.
void TavroAppController::DidReceiveRemoteNotificationWithHandler(const void* payload,
                                                                 const std::function<void(int)>& completion)
{
    Post("kTavroDidReceiveRemoteNotification", this, payload);
    if (completion)
        completion(1); // no new data
}

void TavroAppController::DidRegisterForRemoteNotifications(const void* token)
{
    Post("kTavroDidRegisterForRemoteNotificationsWithDeviceToken", this, token);
}

void TavroAppController::DidFailToRegisterForRemoteNotifications(const void* error)
{
    Post("kTavroDidFailToRegisterForRemoteNotificationsWithError", this, error);
}

// The user info of "kTavroOnOpenURL": each key only when its value is given.
struct OpenURLInfo
{
    const char* url;
    const char* sourceApplication;
    const void* annotation;
};

bool TavroAppController::OpenURL(const char* url, const char* sourceApplication, const void* annotation)
{
    // Lives on the stack until OpenURL returns, so an observer that needs the values later must
    // copy them.
    OpenURLInfo info{url, sourceApplication, annotation};
    Post("kTavroOnOpenURL", this, &info);
    return true;
}

// Returns null on systems before 8.0 or without a root view. The caller owns the view, which
// RemoveSnapshotView later deletes.
UIKitView* TavroAppController::CreateSnapshotView()
{
    if (!UIKitSystemVersionAtLeast(8, 0) || m_RootView == nullptr)
        return nullptr;
    return new UIKitView(m_RootView->Bounds());
}

// Does nothing without a snapshot, so it can be called before adding one and at each activation.
void TavroAppController::RemoveSnapshotView()
{
    if (m_SnapshotView == nullptr)
        return;
    m_SnapshotView->RemoveFromSuperview();
    delete m_SnapshotView;
    m_SnapshotView = nullptr;
}

// Marks the application as resigned before anything else, so the handler already sees that state.
// Without a controller or handler the process exits with status 0.
void TavroRequestQuit()
{
    g_Shell.resignedActive = true;
    TavroAppController* controller = GetAppController();
    if (controller != nullptr && controller->QuitHandler())
        controller->QuitHandler()();
    else
        std::exit(0);
}

void TavroCrashTrap()
{
    __builtin_trap();
}

UIKitViewController* TavroGetRootViewController()
{
    return g_Controller != nullptr ? g_Controller->RootViewController() : nullptr;
}

TavroView* TavroGetGLView()
{
    return g_Controller != nullptr ? g_Controller->GetTavroView() : nullptr;
}

// Gives 0 when there is no controller or no view.
int TavroGetViewContentOrientation()
{
    TavroView* view = TavroGetGLView();
    return view != nullptr ? view->ContentOrientation() : 0;
}

void TavroPostViewControllerNotification(const char* name)
{
    // The root view controller goes along as the sender; it is null when no controller exists.
    Post(name, TavroGetRootViewController(), nullptr);
}

void TavroAddViewControllerListener(TavroViewControllerListener* listener)
{
    // The mask is read once, so a later change of the listener's answer has no effect until it is
    // added again. A mask of 9, bits 0 and 3, subscribes to the did-layout and did-appear names.
    // The callbacks keep a raw pointer, so the listener must be removed before it is destroyed.
    const unsigned responds = listener->RespondsTo();
    for (int i = 0; i < 7; ++i)
    {
        if ((responds & (1u << i)) == 0)
            continue;
        const char* name = kViewControllerNotificationNames[i];
        UIKitNotificationCenter::Default().AddObserver(listener, name,
                                                       [listener, name](const UIKitNotification&)
                                                       { listener->OnViewControllerNotification(name); });
    }
}

void TavroRemoveViewControllerListener(TavroViewControllerListener* listener)
{
    // Goes through the whole table instead of the mask, so nothing stays behind if the mask has
    // changed since registration.
    for (const char* name : kViewControllerNotificationNames)
        UIKitNotificationCenter::Default().RemoveObserver(listener, name);
}

// Works like the view controller registry, with the six life-cycle names; the mask is again read
// only here.
void TavroAddLifeCycleListener(LifeCycleListener* listener)
{
    const unsigned responds = listener->RespondsTo();
    for (int i = 0; i < 6; ++i)
    {
        if ((responds & (1u << i)) == 0)
            continue;
        const char* name = kLifeCycleNotificationNames[i];
        UIKitNotificationCenter::Default().AddObserver(listener, name,
                                                       [listener, name](const UIKitNotification&)
                                                       { listener->OnLifeCycleNotification(name); });
    }
}

void TavroRemoveLifeCycleListener(LifeCycleListener* listener)
{
    for (const char* name : kLifeCycleNotificationNames)
        UIKitNotificationCenter::Default().RemoveObserver(listener, name);
}

bool TavroLogToSystemLog(int, const char* format, va_list arguments)
{
    // Uses up the argument list, so the caller must not read from it again without restarting it.
    std::vfprintf(stderr, format, arguments);
    return true;
}

void TavroSetBuildFeatures()
{
    g_GyroscopeEnabled = false;
    g_StylusTouchDetails = false;
}

bool TavroIsGyroscopeEnabled()
{
    return g_GyroscopeEnabled;
}

void TavroSetGyroscopeEnabled(bool enabled)
{
    g_GyroscopeEnabled = enabled;
}

namespace
{
// The handler found at installation, called after the exception is logged; null when there was
// none.
UIKitUncaughtExceptionHandler g_PreviousUncaughtHandler = nullptr;
} // namespace

void TavroUncaughtExceptionHandler(const UIKitException& exception)
{
    // Puts each frame on its own indented line with commas between them, all in one pair of
    // parentheses. An empty call stack gives just the parentheses.
    std::string symbols = "(";
    for (size_t i = 0; i < exception.callStackSymbols.size(); ++i)
        symbols += (i == 0 ? "\n    " : ",\n    ") + exception.callStackSymbols[i];
    symbols += "\n)";
    UIKitReport("Uncaught exception: %s: %s\n%s", exception.name.c_str(), exception.reason.c_str(),
                symbols.c_str());
    // Comes after the report, because the earlier handler may end the process.
    if (g_PreviousUncaughtHandler != nullptr)
        g_PreviousUncaughtHandler(exception);
}

void TavroInstallUncaughtExceptionHandler()
{
    // Has to be read before the new handler is set, otherwise the chain would lead back to the
    // shell's own handler.
    g_PreviousUncaughtHandler = UIKitGetUncaughtExceptionHandler();
    UIKitSetUncaughtExceptionHandler(&TavroUncaughtExceptionHandler);
}

void TavroShellInit()
{
    TavroInstallUncaughtExceptionHandler();
    UIKitComputeSystemVersionFlags();
    std::fputc('\n', stdout);
    std::fflush(stdout);
    // ftell fails on a stream that cannot seek, such as a pipe or a terminal, and the log then
    // goes to standard error. With output redirected to a regular file the position is valid and
    // the log handler is left as it is.
    if (std::ftell(stdout) < 0)
        TavroSetLogHandler(&TavroLogToSystemLog);
    // Writing to a closed socket or pipe now returns an error to the writer, where the default
    // action would end the process.
    signal(SIGPIPE, SIG_IGN);
}
