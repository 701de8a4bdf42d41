#pragma once

#include <vector>

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <string>

#include "Classes/tavro/DisplaySurface.h"
#include "platform/uikit/UIKitApplication.h"

class DisplayConnection;
class TavroView;
class TavroViewControllerBase;
class UIKitDisplayLink;
class RenderPluginDelegate;
class UIKitView;
class UIKitViewController;
class UIKitWindow;
struct EAGLContext;
struct TavroFrameStats;

// The application delegate: owns the window, the game view, the root view
// controller, the display link and the main display connection; starts the
// engine in two stages (without graphics at launch, with graphics at the first
// activation) and turns the life-cycle events into engine calls. Its rendering
// half (API selection, display link, frame step) is in
// TavroAppControllerRendering.cpp, the views and orientation in
// UI/TavroAppControllerViewHandling.cpp. Main thread only.
class TavroAppController : public UIKitApplicationDelegate
{
public:
    TavroAppController();
    ~TavroAppController() override;

    // Life cycle.
    bool WillFinishLaunching(const UIKitLaunchOptions& options) override;
    bool DidFinishLaunching(const UIKitLaunchOptions& options) override;
    void DidBecomeActive() override;
    void WillResignActive() override;
    void DidEnterBackground() override;
    void WillEnterForeground() override;
    void WillTerminate() override;
    void DidReceiveMemoryWarning() override;
    unsigned SupportedInterfaceOrientationsForWindow() const { return 30; }

    // Notifications and URLs, posted for plug-ins.
    void DidReceiveLocalNotification(const void* notification);
    void DidReceiveRemoteNotification(const void* payload);
    void DidReceiveRemoteNotificationWithHandler(const void* payload,
                                                 const std::function<void(int)>& completion);
    void DidRegisterForRemoteNotifications(const void* token);
    void DidFailToRegisterForRemoteNotifications(const void* error);
    bool OpenURL(const char* url, const char* sourceApplication, const void* annotation);

    // The second start-up stage, scheduled by the first activation.
    void StartTavro();
    // Hooks for subclasses.
    virtual void PreStartTavro() {}
    virtual void ShouldAttachRenderDelegate() {}

    bool Paused() const;
    void SetPaused(bool paused);

    // Rendering (TavroAppControllerRendering.cpp).
    void SelectRenderingAPI();
    int RenderingAPI() const;
    void CallbackGfxInited();
    void CallbackPresent(const TavroFrameStats& stats);
    void CallbackFramerateChange(int rate);
    void CreateDisplayLink();
    void RepaintDisplayLink();
    void Repaint();
    UIKitDisplayLink* DisplayLink() const { return m_DisplayLink; }

    // Views and orientation (UI/TavroAppControllerViewHandling.cpp).
    virtual TavroView* CreateTavroView();
    virtual TavroViewControllerBase* CreateAutorotatingTavroViewController();
    virtual TavroViewControllerBase* CreateTavroViewControllerForOrientation(int orientation);
    TavroViewControllerBase* CreateRootViewControllerForOrientation(int orientation);
    TavroViewControllerBase* CreateRootViewController();
    void WillStartWithViewController(UIKitViewController* controller);
    void TransitionToViewController(UIKitViewController* controller);
    void UpdateAppOrientation(int orientation);
    void InterfaceWillChangeOrientationTo(int orientation);
    void InterfaceDidChangeOrientationFrom(int orientation);
    void OrientInterface(int orientation);
    void OrientTavro(int orientation) { OrientInterface(orientation); }
    void CheckOrientationRequest();
    UIKitViewController* TopMostController() const;
    void CreateUI();
    void ShowGameUI();

    UIKitWindow* Window() const { return m_Window; }
    TavroView* GetTavroView() const { return m_TavroView; }
    UIKitView* RootView() const { return m_RootView; }
    UIKitViewController* RootViewController() const { return m_RootController; }
    DisplayConnection* MainDisplay() const { return m_MainDisplay; }
    int InterfaceOrientation() const { return int(m_CurOrientation); }
    RenderPluginDelegate* GetRenderDelegate() const { return m_RenderDelegate; }
    void SetRenderDelegate(RenderPluginDelegate* delegate) { m_RenderDelegate = delegate; }
    void SetQuitHandler(std::function<void()> handler) { m_QuitHandler = std::move(handler); }
    const std::function<void()>& QuitHandler() const { return m_QuitHandler; }
    bool HasSnapshotView() const { return m_SnapshotView != nullptr; }
    // Frames the frame step ran since launch.
    uint64_t FramesRun() const { return m_FramesRun; }
    void CountFrame()
    {
        ++m_FramesRun;
        if (m_FrameEndObserver)
            m_FrameEndObserver(m_FramesRun);
    }
    // Called before each frame step with the number of the frame about to
    // run, from 1 (the host's scripted input).
    void SetFrameStartObserver(std::function<void(uint64_t)> observer)
    {
        m_FrameStartObserver = std::move(observer);
    }
    void NotifyFrameStart()
    {
        if (m_FrameStartObserver)
            m_FrameStartObserver(m_FramesRun + 1);
    }
    // Called after each frame step with the frames run so far (the host's
    // bookkeeping).
    void SetFrameEndObserver(std::function<void(uint64_t)> observer)
    {
        m_FrameEndObserver = std::move(observer);
    }

    // Process-wide shell state.
    static bool EngineReady();
    static bool ResignedActive();
    static void SetResignedActive(bool resigned);
    static bool GraphicsReady();
    static bool SuppressPresent();
    static void SetSuppressPresent(bool suppress);
    static bool StartScheduled();
    static int PresentedFrames();
    static void MarkGraphicsReady();
    static void MarkEngineReady();
    static void CountPresentedFrame();
    // Back to the state of a new process (at termination).
    static void ResetShellState();

private:
    void RemoveSnapshotView();
    UIKitView* CreateSnapshotView();

    TavroView* m_TavroView = nullptr;
    UIKitDisplayLink* m_DisplayLink = nullptr;
    UIKitWindow* m_Window = nullptr;
    UIKitView* m_RootView = nullptr;
    UIKitViewController* m_RootController = nullptr;
    UIKitView* m_SnapshotView = nullptr;
    DisplayConnection* m_MainDisplay = nullptr;
    TavroViewControllerBase* m_ViewControllerForOrientation[5] = {};
    int64_t m_CurOrientation = 0;
    RenderPluginDelegate* m_RenderDelegate = nullptr;
    std::function<void()> m_QuitHandler;
    uint64_t m_FramesRun = 0;
    std::function<void(uint64_t)> m_FrameEndObserver;
    std::function<void(uint64_t)> m_FrameStartObserver;

    friend void TavroRunFrame();
};

TavroAppController* GetAppController();

// The shell's C interface for the engine and native plug-ins.
void TavroRequestQuit();
[[noreturn]] void TavroCrashTrap();
UIKitViewController* TavroGetRootViewController();
TavroView* TavroGetGLView();
int TavroGetViewContentOrientation();
void TavroPostViewControllerNotification(const char* name);
// Listener registries: a listener answers which of its operations it has.
class TavroViewControllerListener
{
public:
    virtual ~TavroViewControllerListener() = default;
    // Bit i set: responds to the i-th name of the view-controller table.
    virtual unsigned RespondsTo() const = 0;
    virtual void OnViewControllerNotification(const char* name) = 0;
};
class LifeCycleListener
{
public:
    virtual ~LifeCycleListener() = default;
    // Bit i set: responds to the i-th life-cycle notification.
    virtual unsigned RespondsTo() const = 0;
    virtual void OnLifeCycleNotification(const char* name) = 0;
};

// Optional rendering plug-in hooks around the main display surface. Told of
// the main display, the delegate listens to the application's life cycle.
class RenderPluginDelegate : public LifeCycleListener
{
public:
    ~RenderPluginDelegate() override;
    virtual void MainDisplayInited(TavroDisplaySurfaceBase* surface);
    virtual void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams&) {}
    virtual void OnAfterMainDisplaySurfaceRecreate() {}
    virtual void OnFrameResolved() {}
    TavroDisplaySurfaceBase* MainDisplaySurface() const { return m_MainDisplaySurface; }

    // The base answers no life-cycle notification.
    unsigned RespondsTo() const override { return 0; }
    void OnLifeCycleNotification(const char*) override {}
    // Registered as a life-cycle listener of its own (once told of the display).
    bool IsListening() const { return m_Listening; }

private:
    TavroDisplaySurfaceBase* m_MainDisplaySurface = nullptr;
    bool m_Listening = false;
};

// Several plug-ins' delegates behind one: every hook and life-cycle
// notification goes on to each of them that answers it, in array order; a
// delegate that listens to the life cycle itself is not told twice.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    void MainDisplayInited(TavroDisplaySurfaceBase* surface) override;
    void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams& params) override;
    void OnAfterMainDisplaySurfaceRecreate() override;
    void OnFrameResolved() override;
    unsigned RespondsTo() const override;
    void OnLifeCycleNotification(const char* name) override;

    // Not owned; the caller keeps them alive while they are listed.
    std::vector<RenderPluginDelegate*> delegateArray;
};
void TavroAddViewControllerListener(TavroViewControllerListener* listener);
void TavroRemoveViewControllerListener(TavroViewControllerListener* listener);
void TavroAddLifeCycleListener(LifeCycleListener* listener);
void TavroRemoveLifeCycleListener(LifeCycleListener* listener);
extern const char* const kViewControllerNotificationNames[7];
extern const char* const kLifeCycleNotificationNames[6];

// The frame step (the only place the player loop runs).
void TavroRunFrame();

// The shell's rendering functions for the engine.
int TavroSelectedRenderingAPI();
// The display-link frame interval for a target frame rate: max(1, 60 / rate).
int FrameIntervalForRate(int rate);
// Installs the application as the engine's shell (at launch).
void InstallShell();
// Whether the frame step gives the run loop a pass for input after each frame.
bool TavroAcceptsInputEachFrame();
// Forgets the API chosen at launch and its context (tests).
void TavroResetRenderingSelection();
// Takes a Metal device as if selection had made it (tests of the Metal path).
struct MetalDevice;
void TavroAdoptMetalSelection(MetalDevice* device);

// Process entry (main's steps, for the program and for tests).
void TavroShellInit();
void TavroSetBuildFeatures();
// The gyroscope build feature (off in this program; tests turn it on).
bool TavroIsGyroscopeEnabled();
void TavroSetGyroscopeEnabled(bool enabled);
// The system log: standard error here.
bool TavroLogToSystemLog(int logType, const char* format, va_list arguments);
// The shell's uncaught-exception handler: it logs the exception's name,
// reason and call stack, then passes the exception on to the handler that
// was installed before it.
struct UIKitException;
void TavroInstallUncaughtExceptionHandler();
void TavroUncaughtExceptionHandler(const UIKitException& exception);
