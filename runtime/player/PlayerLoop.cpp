#include "runtime/player/PlayerLoop.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "runtime/foundation/jobs/BackgroundJobQueue.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/statics/MainThreadMessageQueue.h"
#include "runtime/gfxdevice/DynamicVBO.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/player/AsyncUploadSettings.h"
#include "runtime/player/GUIEventManager.h"
#include "runtime/player/ModuleInterfaces.h"
#include "runtime/player/PlayerLoopHooks.h"
#include "runtime/player/PlayerRendering.h"
#include "runtime/scene/BehaviourManager.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scripting/EngineScriptingClassTable.h"
#include "runtime/scripting/ScriptingInvocation.h"
#include "runtime/scripting/ScriptingManager.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/InputManager.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/ProceduralMaterialModule.h"
#include "runtime/shaders/Shader.h"

namespace
{
constexpr uint32_t kDelayedCallFrameStart = 4;
constexpr uint32_t kDelayedCallFixedStep = 1;
constexpr int32_t kTemporaryTextureMaximumAge = 15;
constexpr float kZeroTimeScale = 0.000001f;

PlayerLoopHooks g_LoopHooks;
PlayerLoopServices g_Services;
FrameTimingTotals g_Totals;
bool g_InsidePlayerLoop = false;
bool g_FrameRendered = false;
bool g_PresentedOnce = false;
int32_t g_TargetFrameRate = -1;

uint64_t Ticks()
{
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Adds the duration of its scope to one field of the totals.
class TimedInto
{
public:
    explicit TimedInto(uint64_t& total) : m_Total(total), m_Start(Ticks()) {}
    ~TimedInto() { m_Total += Ticks() - m_Start; }

private:
    uint64_t& m_Total;
    uint64_t m_Start;
};

inline void Call(PlayerLoopHooks::Hook hook)
{
    if (hook != nullptr)
        hook();
}

void RunDelayedCalls(uint32_t mode)
{
    TimedInto timed(g_Totals.delayedCallTicks);
    if (DelayedCallManager* delayed = GetDelayedCallManager())
        delayed->Update(mode);
}

bool DeviceCanRender()
{
    return GfxDeviceExists() && GetGfxDevice().IsReadyToRender();
}

void SetBackBufferActive()
{
    RenderTexture::SetActive(nullptr);
}

// The managed mouse-event sender, when scripting runs and its class is there.
void SendMouseEvents()
{
    if (GetScriptingManagerPtr() == nullptr || !HasEngineScriptingClassTable())
        return;
    ScriptingMethodHandle method = GetEngineScriptingClassTable().sendMouseEventsDoSendMouseEvents;
    if (!method)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddInt(1);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// The legacy network manager, then the master server, when their slots hold one.
void UpdateLegacyNetworking()
{
    for (int slot : {int(kManagerNetworkManager), int(kManagerMasterServerInterface)})
        if (GameManager* manager = dynamic_object_cast<GameManager>(GetManagerFromTable(slot)))
            manager->NetworkUpdate();
}

// The renderers whose transforms changed since the frame's first renderer
// updates recompute their bounds.
void UpdateTransformedRenderers()
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->UpdateDirtyBounds();
}

void UpdateGameTime(bool render, IPlayerFrameObserver* frameObserver)
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    IFrameTimingOverride* timing = GetFrameTimingOverride();
    if (timing == nullptr || timing->ShouldUpdateTime(render, frameObserver) ||
        timing->ShouldUpdateTimeFallback() != 0)
        time->Update();
}

void CheckMouseInsideScreen()
{
    ScreenManager* screen = GetScreenManager();
    InputManager* input = GetInputManagerPtr();
    if (screen == nullptr || input == nullptr)
        return;
    float x = input->GetMouseX(), y = input->GetMouseY();
    screen->SetCursorInside(x >= 0.0f && y >= 0.0f && x <= float(screen->GetWidth()) &&
                            y <= float(screen->GetHeight()));
}

void ResetDeviceFrameStats()
{
    if (GfxDeviceExists())
        GetGfxDevice().ResetFrameStats();
}

void RunFixedSteps(bool playing)
{
    TimeManager* time = GetTimeManagerPtr();
    uint32_t steps = 0;
    while (time != nullptr && time->StepFixedTime())
    {
        if (playing)
        {
            Call(g_LoopHooks.directorBeginFixedStep);
            if (steps == 0)
                Call(g_LoopHooks.physicsFirstFixedStep);
            if (IAudioModule* audio = GetAudioModule())
                audio->FixedUpdate();
            {
                TimedInto timed(g_Totals.fixedBehaviourTicks);
                GetFixedBehaviourManager().Update();
                Call(g_LoopHooks.directorAfterFixedUpdate);
            }
            {
                TimedInto timed(g_Totals.animationTicks);
                Call(g_LoopHooks.animationStepHook);
            }
            Call(g_LoopHooks.beforeFixedPhysicsHook);
            {
                TimedInto timed(g_Totals.physicsTicks);
                Call(g_LoopHooks.physicsSimulate);
                Call(g_LoopHooks.physics2DSimulate);
            }
            Call(g_LoopHooks.directorEndFixedStep);
            RunDelayedCalls(kDelayedCallFixedStep);
        }
        ++steps;
    }
    g_Totals.fixedStepCount = steps;
}

// Everything between the recursion guard and the end of the frame.
void RunFrameInsideGuard(bool skipPresent, bool render, IPlayerFrameObserver* frameObserver)
{
    const bool playing = IsPlayModeActive();
    Call(g_LoopHooks.afterGuardHook);

    int state = GfxDeviceExists() && GetGfxDevice().IsValidState() ? 1 : 0;
    Call(g_LoopHooks.afterDeviceStateHook1);
    Call(g_LoopHooks.afterDeviceStateHook2);

    ProcessMainThreadMessages();
    if (!skipPresent)
        CheckMouseInsideScreen();
    if (state == 0)
    {
        if (!skipPresent && g_FrameRendered)
            PresentFrame();
        ResetDeviceFrameStats();
    }

    Call(g_Services.updateStreamedBundles);
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->UpdatePreloading();
    if (render)
        ApplyRendererUpdates();
    if (RenderTextureTempPool* pool = GetRenderTextureTempPool())
        pool->CollectUnused(kTemporaryTextureMaximumAge);

    Call(g_LoopHooks.textCachePurge);
    Call(g_LoopHooks.canvasUpdate);
    InputManager* input = GetInputManagerPtr();
    if (playing && input != nullptr)
        input->UpdateInputAxes();
    RunDelayedCalls(kDelayedCallFrameStart);
    TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr && std::fabs(time->GetTimeScale()) <= kZeroTimeScale)
        Call(g_LoopHooks.physicsOnZeroTimeScale);
    Call(g_Services.deliverDeferredEvents);
    ProcessCompletedBackgroundObjects();
    Call(g_LoopHooks.directorBeginFrame);

    RunFixedSteps(playing);
    if (playing)
    {
        Call(g_LoopHooks.physicsInterpolate);
        Call(g_LoopHooks.physics2DInterpolate);
    }

    bool textFieldInputBefore = input != nullptr && input->GetTextFieldInput();
    Call(g_LoopHooks.imguiProcessEvents);
    BuildSettings* build = GetBuildSettingsPtr();
    if (playing && build != nullptr && build->usesOnMouseEvents)
        SendMouseEvents();
    Call(g_LoopHooks.afterMouseEventsHook);
    Call(g_LoopHooks.windZonesUpdate);
    {
        TimedInto timed(g_Totals.behaviourTicks);
        GetBehaviourManager().Update();
        Call(g_LoopHooks.directorAfterUpdate);
    }
    RunDelayedCalls(kDelayedCallAfterUpdate);
    Call(g_LoopHooks.afterUpdateCallsHook);
    if (playing)
    {
        {
            TimedInto timed(g_Totals.animationTicks);
            Call(g_LoopHooks.directorStage3);
            Call(g_LoopHooks.animationStepHook);
            Call(g_LoopHooks.directorStage4);
        }
        UpdateLegacyNetworking();
        Call(g_LoopHooks.afterNetworkingHook);
    }
    Call(g_LoopHooks.particlesBeginUpdate);
    {
        TimedInto timed(g_Totals.behaviourTicks);
        GetLateBehaviourManager().Update();
        Call(g_LoopHooks.afterLateUpdateHook1);
        Call(g_LoopHooks.afterLateUpdateHook2);
        Call(g_LoopHooks.directorAfterLateUpdate);
    }
    RunDelayedCalls(kDelayedCallAfterUpdate);
    Call(g_LoopHooks.canvasUpdate);
    Call(g_LoopHooks.canvasUpdateCameraCanvases);
    Call(g_LoopHooks.canvasWillRender);
    IAudioModule* audio = GetAudioModule();
    if (audio != nullptr)
        audio->Update();
    Call(g_LoopHooks.legacyParticlesUpdate);
    if (render && DeviceCanRender())
        Call(g_LoopHooks.physicsBeforeRender);
    Call(g_LoopHooks.particlesEndUpdate);
    if (IProceduralMaterialModule* procedural = GetProceduralMaterialModule())
        procedural->Update();
    UpdateTransformedRenderers();
    Call(g_LoopHooks.realtimeGIUpdate);
    if (frameObserver != nullptr)
        frameObserver->OnFrameStep();
    if (render && DeviceCanRender())
    {
        TimedInto timed(g_Totals.skinningTicks);
        Call(g_Services.updateSkinning);
    }
    Call(g_Services.dispatchNativeMessages);
    GetUpdateManager().Update();
    if (frameObserver != nullptr)
        frameObserver->OnFrameStep();
    if (render && DeviceCanRender())
    {
        if (audio != nullptr)
            audio->BeforeRender();
        Call(g_LoopHooks.directorBeforeRender);
    }
    Call(g_LoopHooks.canvasPrepareWorldCanvases);
    ExecuteOneMainThreadJob();
    Call(g_LoopHooks.canvasPrepareCameraCanvases);

    if (render)
    {
        TimedInto timed(g_Totals.renderTicks);
        if (!skipPresent)
            RenderDisplays(false);
        else
            ReleaseIntermediateRenderers();
        RunEndOfFrameCalls();
        if (!skipPresent)
        {
            if (GfxDeviceExists() && GetGfxDevice().IsInsideFrame())
                GetGfxDevice().EndFrame();
            PresentFrameIfNeeded(state);
        }
    }
    ReleaseIntermediateRenderers();

    ScreenManager* screen = GetScreenManager();
    if (screen != nullptr && screen->UpdatePendingResolution())
    {
        g_FrameRendered = false;
        g_PresentedOnce = false;
    }
    if (input != nullptr)
        input->InputEndOfFrame();
    GetGUIEventManager().ClearEvents();
    Shader::ProcessPendingShaderChanges();
    if (input != nullptr && !textFieldInputBefore && input->GetTextFieldInput())
        input->ResetInputState();
    GetMemoryManager().FrameMaintenance(false);
    Call(g_Services.deliverGameCenterCallback);
    if (GfxDeviceExists())
    {
        uint32_t endedFrame = AdvanceDynamicVBOFrame();
        GetGfxDevice().DynamicVBOFrameEnd(uint16_t(endedFrame));
    }
    if (state == 1)
        ResetDeviceFrameStats();
}
} // namespace

PlayerLoopHooks& GetPlayerLoopHooks()
{
    return g_LoopHooks;
}

void SetPlayerLoopServices(const PlayerLoopServices& services)
{
    g_Services = services;
}

const PlayerLoopServices& GetPlayerLoopServices()
{
    return g_Services;
}

void PlayerLoop(bool skipPresent, bool render, IPlayerFrameObserver* frameObserver)
{
    // Work finished off the main thread (a finalised culling group, for one)
    // is completed here before the frame reads any of it.
    BackgroundJobQueue::Get().ExecuteMainThreadCallbacks();
    UpdateGameTime(render, frameObserver);
    ApplyAsyncUploadQualitySettings();
    Call(g_LoopHooks.frameStartHook2);
    Call(g_LoopHooks.frameStartHook1);
    if (g_InsidePlayerLoop)
    {
        ErrorString(
            "An abnormal situation has occurred: the PlayerLoop internal function has been called "
            "recursively. Please contact Customer Support with a sample project so that we can reproduce "
            "the problem and troubleshoot it.");
        return;
    }
    g_InsidePlayerLoop = true;
    RunFrameInsideGuard(skipPresent, render, frameObserver);
    g_InsidePlayerLoop = false;
}

const FrameTimingTotals& GetFrameTimingTotals()
{
    return g_Totals;
}

int32_t GetTargetFrameRate()
{
    return g_TargetFrameRate;
}

void SetTargetFrameRate(int32_t rate)
{
    g_TargetFrameRate = rate;
    if (g_Services.notifyFramerateChange != nullptr)
        g_Services.notifyFramerateChange(rate);
}

void SleepTenMilliseconds()
{
    timespec wait{0, 10000000};
    nanosleep(&wait, nullptr);
}

void RenderDisplays(bool presentAfterwards)
{
    if (!GfxDeviceExists())
        return;
    GfxDevice& device = GetGfxDevice();
    // One recovery attempt per frame: a device that claims to recover but
    // stays unready must not hold the frame forever.
    if (!device.IsReadyToRender() && (!device.HandleInvalidState() || !device.IsReadyToRender()))
    {
        LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
        return;
    }
    RenderOffscreenCameras();
    SetBackBufferActive();
    if (!device.IsInsideFrame())
        device.BeginFrame();

    ScreenManager* screen = GetScreenManager();
    int displays = g_Services.displayCount != nullptr ? g_Services.displayCount() : 1;
    for (int display = 0; display < displays; ++display)
    {
        if (display != 0) // the main display, the only one rendered here
            continue;
        if (screen != nullptr)
            screen->SelectDisplay(display);
        device.SetActiveDisplay(display);
        RenderDisplayCameras(display);
        if (g_LoopHooks.canvasRenderOverlays != nullptr)
            g_LoopHooks.canvasRenderOverlays(display);
        RenderDisplayOverlays(display);
        if (screen != nullptr && screen->IsStereoEnabled())
        {
            device.SetStereoTarget(1);
            RenderDisplayOverlays(display);
            device.SetStereoTarget(0);
        }
    }
    device.EndAllGeometryJobs();
    SetBackBufferActive();
    g_FrameRendered = true;
    if (presentAfterwards)
    {
        if (device.IsInsideFrame())
            device.EndFrame();
        device.SetInvertProjection(false);
        device.PresentFrame();
        g_FrameRendered = false;
    }
    if (screen != nullptr)
        screen->SelectDisplay(0);
}

void RenderDisplayOverlays(int displayIndex)
{
    GfxDevice* device = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    bool srgb = device != nullptr && device->GetSRGBWrite();
    if (device != nullptr)
        device->SetSRGBWrite(false);
    if (g_LoopHooks.imguiRepaintDisplay != nullptr)
        g_LoopHooks.imguiRepaintDisplay(displayIndex);
    Call(g_Services.drawSplashScreen);
    if (device != nullptr)
        device->SetSRGBWrite(srgb);
}

void PresentFrame()
{
    if (g_Services.presentNotification != nullptr)
        g_Services.presentNotification(1);
    if (GfxDeviceExists())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetInvertProjection(false);
        device.PresentFrame();
    }
    g_FrameRendered = false;
    if (g_Services.presentNotification != nullptr)
        g_Services.presentNotification(0);
    g_Totals = FrameTimingTotals();
}

void PresentFrameIfNeeded(int deviceState)
{
    if (deviceState == 1 || (deviceState == 0 && !g_PresentedOnce))
        PresentFrame();
    g_PresentedOnce = true;
}

void RunEndOfFrameCalls()
{
    RunDelayedCalls(kDelayedCallEndOfFrame);
    Call(g_LoopHooks.endOfFrameHook);
}

bool IsFrameRendered()
{
    return g_FrameRendered;
}

bool WasPresentedOnce()
{
    return g_PresentedOnce;
}

void ResetPlayerLoopState()
{
    g_InsidePlayerLoop = false;
    g_FrameRendered = false;
    g_PresentedOnce = false;
    g_Totals = FrameTimingTotals();
}
