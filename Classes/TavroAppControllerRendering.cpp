// The rendering half of the application controller: the rendering API chosen
// at launch, the graphics device's first call-back, the display link and its
// pacing, and the frame step around the engine's player loop.
#include <cmath>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/DisplayManager.h"
#include "Classes/tavro/GameControllers.h"
#include "Classes/tavro/GlesHelper.h"
#include "Classes/tavro/InputSupport.h"
#include "Classes/tavro/MetalHelper.h"
#include "Classes/tavro/MotionSensors.h"
#include "Classes/ui/OrientationSupport.h"
#include "Classes/ui/TavroView.h"
#include "platform-ios/PresentBlitProgram.h"
#include "platform-ios/TavroEngine.h"
#include "platform-ios/TavroShell.h"
#include "platform/eagl/EAGLContext.h"
#include "platform/uikit/DeviceFacts.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitAssert.h"
#include "platform/uikit/UIKitDeviceVersion.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "platform/uikit/UIKitScreen.h"

namespace
{
// One selection shared by the controller methods and the free functions below. SelectRenderingAPI
// fills either context or metalDevice, and selectedAPI says which one counts.
struct RenderingState
{
    int selectedAPI = kApiNone;
    EAGLContext* context = nullptr;
    MetalDevice* metalDevice = nullptr;
    // The target frame rate the display link was last timed for (0 before
    // the first).
    int pacedFrameRate = 0;
    // Recomputed on each frame rate change and read at the end of TavroRunFrame, where it decides
    // whether the run loop gets an extra pass.
    bool acceptInputEachFrame = false;
    bool inputDeadlineMade = false;
    double inputDeadline = 0.0;
};

RenderingState g_Rendering;

EAGLContext* CreateContext(int api)
{
    EAGLContextDesc desc;
    desc.api = api;
    return EAGLContextCreate(desc, nullptr);
}

} // namespace

// Turns a target rate into a number of 60 Hz ticks per frame, rounding down: 30 gives 2, 25 gives
// 2.4 and so 2, 45 gives 1. A rate of 120 gives 0.5, which truncates to 0 and is raised to 1. Zero
// and negative rates also give 1, which keeps the division away from zero.
int FrameIntervalForRate(int rate)
{
    if (rate < 1)
        return 1;
    const int interval = int(60.0f / float(rate));
    return interval < 1 ? 1 : interval;
}

// Walks the engine's preference list and keeps the first API whose context or device can be
// created. If none can, selectedAPI stays kApiNone and RenderingAPI will assert.
void TavroAppController::SelectRenderingAPI()
{
    if (g_Rendering.selectedAPI != kApiNone)
    {
        UIKitAssertionFailure("[TavroAppController selectRenderingApi] called twice");
        return;
    }
    int apis[3] = {};
    const int count = TavroGetPreferredRenderingAPIs(3, apis);
    for (int i = 0; i < count && g_Rendering.selectedAPI == kApiNone; ++i)
    {
        switch (apis[i])
        {
        case kApiOpenGLES2:
            if ((g_Rendering.context = CreateContext(kEAGLRenderingAPIOpenGLES2)) != nullptr)
                g_Rendering.selectedAPI = kApiOpenGLES2;
            break;
        case kApiOpenGLES3:
            // This break leaves the switch, not the loop, so a system that is too old moves on to
            // the next preference. With Metal, GLES 3, GLES 2 on system 7.0, Metal is passed over
            // and GLES 3 is tried next.
            if (!UIKitSystemVersionAtLeast(7, 0))
                break;
            if ((g_Rendering.context = CreateContext(kEAGLRenderingAPIOpenGLES3)) != nullptr)
                g_Rendering.selectedAPI = kApiOpenGLES3;
            break;
        case kApiMetal:
            if (!UIKitSystemVersionAtLeast(8, 0))
                break;
            if ((g_Rendering.metalDevice = LoadMetalAndCreateDevice()) != nullptr)
                g_Rendering.selectedAPI = kApiMetal;
            break;
        default:
            break;
        }
    }
}

int TavroAppController::RenderingAPI() const
{
    if (g_Rendering.selectedAPI == kApiNone)
        UIKitAssertionFailure(
            "[TavroAppController renderingAPI] called before [TavroAppController selectRenderingApi]");
    return g_Rendering.selectedAPI;
}

// The order matters: the API's own support is set up before graphics is marked ready, and the
// render delegate is attached before it is told of the main display's surface.
void TavroAppController::CallbackGfxInited()
{
    if (g_Rendering.selectedAPI == kApiMetal)
        InitMetalSurfaceSupport();
    else
        InitRenderingGLES();
    MarkGraphicsReady();
    ShouldAttachRenderDelegate();
    if (m_RenderDelegate != nullptr && m_MainDisplay != nullptr)
        m_RenderDelegate->MainDisplayInited(m_MainDisplay->Surface());
    if (m_TavroView != nullptr)
        m_TavroView->RecreateGLESSurface();
    // The surface is fetched again here because the view has just been asked to recreate it.
    if (m_MainDisplay != nullptr && m_MainDisplay->Surface() != nullptr)
        m_MainDisplay->Surface()->screenshotSource = 1;
}

// A suppressed or inactive present is not counted either, so the presented count can fall behind
// the frames run.
void TavroAppController::CallbackPresent(const TavroFrameStats&)
{
    if (SuppressPresent() || ResignedActive())
        return;
    DisplayManager::Instance()->Present();
    CountPresentedFrame();
}

void TavroAppController::CallbackFramerateChange(int rate)
{
    // The rate itself is stored, not the interval, because TavroRunFrame compares it with the
    // engine's target to notice a change.
    g_Rendering.pacedFrameRate = rate;
    const int interval = FrameIntervalForRate(rate);
    g_Rendering.acceptInputEachFrame = interval == 1 && UIKitProcessorCount() > 1;
    // The link may not exist yet. CreateDisplayLink calls this method again once it does, so the
    // interval still reaches it.
    if (m_DisplayLink != nullptr)
        m_DisplayLink->SetFrameInterval(interval);
}

void TavroAppController::CreateDisplayLink()
{
    m_DisplayLink = new UIKitDisplayLink([this] { RepaintDisplayLink(); });
    // The interval is set before the link joins the run loop, so the first tick is already paced.
    CallbackFramerateChange(TavroGetTargetFrameRate());
    m_DisplayLink->AddToRunLoop(UIKitRunLoop::Main());
}

void TavroAppController::RepaintDisplayLink()
{
    // The frame may itself run the main run loop to take in input. Pausing the link keeps that
    // nested pass from starting a second frame inside this one.
    m_DisplayLink->SetPaused(true);
    if (!ResignedActive())
        Repaint();
    m_DisplayLink->SetPaused(false);
}

// The surface is brought up to date before the frame draws into it. UI events are delivered even
// while the player is paused; only the frame is skipped.
void TavroAppController::Repaint()
{
    CheckOrientationRequest();
    if (m_TavroView != nullptr)
        m_TavroView->RecreateGLESSurfaceIfNeeded();
    TavroDeliverUIEvents();
    if (!TavroIsPlayerPaused())
        TavroRunFrame();
}

void TavroRunFrame()
{
    TavroAppController* controller = GetAppController();
    // The notice comes before TavroProcessFrameInput, so input delivered by a frame-start observer
    // can be handled in the same frame.
    if (controller != nullptr)
        controller->NotifyFrameStart();
    DisplayConnection* main = controller != nullptr ? controller->MainDisplay() : nullptr;
    TavroDisplaySurfaceBase* surface = main != nullptr ? main->Surface() : nullptr;
    // A local object, so it lasts until the function returns, through TavroEndFrame and the input
    // pass as well as the early return.
    ContextScope scope(surface);
    TavroProcessFrameInput();
    TavroStartFrame(surface != nullptr ? surface->engineColorBuffer : nullptr,
                    surface != nullptr ? surface->engineDepthBuffer : nullptr);
    TavroRunPlayerLoop();
    // The controller is looked up again because the local pointer keeps its old value after a quit
    // and must not be used then.
    if (GetAppController() == nullptr)
        return; // the game quit and its handler ended the controller
    // A target frame rate the game set during the frame re-times the display
    // link before its next tick.
    const int rate = TavroGetTargetFrameRate();
    // If the game drops from 60 to 30 in this frame, the interval goes from 1 to 2 here, and the
    // input pass below is already off for this same frame.
    if (controller != nullptr && rate != g_Rendering.pacedFrameRate)
        controller->CallbackFramerateChange(rate);
    DisplayManager::Instance()->EndFrameRendering();
    TavroEndFrame();
    if (controller != nullptr)
        controller->CountFrame();
    // The time is taken once, at the end of the first frame that gets here, and reused, so it is
    // already past for later frames.
    if (!g_Rendering.inputDeadlineMade)
    {
        g_Rendering.inputDeadline = UIKitNow();
        g_Rendering.inputDeadlineMade = true;
    }
    // Pending input is delivered between two frames without waiting: the
    // deadline lies in the past.
    if (g_Rendering.acceptInputEachFrame && !UIKitIsIgnoringInteractionEvents())
        UIKitRunLoop::Main().RunOnce(g_Rendering.inputDeadline);
}

bool TavroAcceptsInputEachFrame()
{
    return g_Rendering.acceptInputEachFrame;
}

// Unlike RenderingAPI, this does not assert: before a selection it simply returns kApiNone.
int TavroSelectedRenderingAPI()
{
    return g_Rendering.selectedAPI;
}

MetalDevice* TavroGetMetalDevice()
{
    return g_Rendering.metalDevice;
}

// Drops the context and device, then restores every default, so SelectRenderingAPI may run again.
// The paced rate returns to 0 and the input deadline will be taken afresh.
void TavroResetRenderingSelection()
{
    EAGLContextDestroy(g_Rendering.context);
    ReleaseMetalDevice(g_Rendering.metalDevice);
    g_Rendering = RenderingState();
}

// Takes a ready-made device in place of the selection loop. TavroResetRenderingSelection will
// later release it like one created here. A null device leaves no API selected.
void TavroAdoptMetalSelection(MetalDevice* device)
{
    g_Rendering.metalDevice = device;
    g_Rendering.selectedAPI = device != nullptr ? kApiMetal : kApiNone;
}

namespace
{
DisplayConnection* MainDisplayConnection()
{
    TavroAppController* controller = GetAppController();
    return controller != nullptr ? controller->MainDisplay() : nullptr;
}

// The lookup gives null when the controller, its main display or the surface is absent, so the
// buffer getters below can be asked at any stage.
TavroDisplaySurfaceBase* MainDisplaySurface()
{
    DisplayConnection* main = MainDisplayConnection();
    return main != nullptr ? main->Surface() : nullptr;
}

RenderSurfaceBase* MainDisplayColorBuffer()
{
    TavroDisplaySurfaceBase* surface = MainDisplaySurface();
    return surface != nullptr ? surface->engineColorBuffer : nullptr;
}

RenderSurfaceBase* MainDisplayDepthBuffer()
{
    TavroDisplaySurfaceBase* surface = MainDisplaySurface();
    return surface != nullptr ? surface->engineDepthBuffer : nullptr;
}
} // namespace

namespace
{
// The application as the engine's shell: the controller's rendering half, the
// display manager and the input support answer for it.
class AppShell final : public ITavroShell
{
public:
    void RequestQuit() override { TavroRequestQuit(); }
    int SelectedRenderingAPI() override { return TavroSelectedRenderingAPI(); }
    EAGLContext* GetEAGLContext() override { return g_Rendering.context; }
    EAGLContext* GetMainDisplayContextGLES() override { return TavroGetMainDisplayContextGLES(); }
    void InitMainScreenRendering() override
    {
        if (DisplayConnection* main = MainDisplayConnection())
            main->InitRendering();
    }
    void NotifyGfxInited() override
    {
        if (TavroAppController* controller = GetAppController())
            controller->CallbackGfxInited();
    }
    void NotifyPresent(const TavroFrameStats& stats) override
    {
        if (TavroAppController* controller = GetAppController())
            controller->CallbackPresent(stats);
    }
    void StartFrameRendering() override { DisplayManager::Instance()->StartFrameRendering(); }
    int DisplayCount() override { return int(DisplayManager::Instance()->DisplayCount()); }
    bool DisplayRenderingSize(int index, int32_t* width, int32_t* height) override
    {
        const std::vector<UIKitScreen*>& screens = UIKitScreens();
        // The index is checked against the screen list it is about to read, whatever DisplayCount
        // reported. When it is out of range, width and height are left untouched.
        if (index < 0 || size_t(index) >= screens.size())
            return false;
        return TavroGetDisplayRenderingSize(screens[size_t(index)], width, height);
    }
    void ReleaseDisplaySurfaces() override { TavroReleaseDisplaySurfaces(); }
    UIKitViewController* GetRootViewController() override { return TavroGetRootViewController(); }
    void AttemptRotationToDeviceOrientation() override { TavroAttemptRotationToDeviceOrientation(); }
    MetalDevice* GetMetalDevice() override { return TavroGetMetalDevice(); }
    MetalCommandQueue* GetMetalCommandQueue() override { return TavroGetMetalCommandQueue(); }
    RenderSurfaceBase* GetMainDisplayColorBuffer() override { return MainDisplayColorBuffer(); }
    RenderSurfaceBase* GetMainDisplayDepthBuffer() override { return MainDisplayDepthBuffer(); }
    UIKitView* GetGameView() override { return TavroGetGLView(); }
    void UpdateGameControllers() override { TavroUpdateGameControllers(); }
    void StartMotionSensors() override { TavroStartMotionSensors(); }
    void ReadMotionSensors() override { TavroReadMotionSensors(); }
};

// Static storage keeps the pointer given to TavroSetShell valid after InstallShell returns.
AppShell g_AppShell;
} // namespace

void InstallShell()
{
    TavroSetShell(&g_AppShell);
    InstallInputSupport();
}
