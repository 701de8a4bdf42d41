/*
 * Runs one frame of the player as a walk over two ordered tables of steps, one for the frame and
 * one for a fixed step. PlayerLoop advances time, takes the recursion guard and hands kFrameSteps
 * to RunSteps, which checks the condition of a step, runs it and may add its duration to the
 * timing totals. The fixedSteps entry runs the second table from inside the first, once for each
 * fixed step that is due while playing. Steps pass values to later ones through a FrameState that
 * lives for one frame, while the file's globals remember across frames whether an image is waiting
 * and whether one was presented. Table order is the contract: rendering, end-of-frame calls and
 * presenting are separate steps that rely on following one another.
 */
#include "runtime/player/PlayerLoop.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "runtime/animation/DirectorManager.h"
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
#include "runtime/gi/TreeWind.h"
#include "runtime/gi/realtime/RealtimeGIModule.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/graphics/renderers/SkinnedMeshRenderer.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/network/web/StreamedBundleRegistry.h"
#include "runtime/particles/LegacyParticles.h"
#include "runtime/particles/ParticleSystemManager.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/physics/Physics2DManager.h"
#include "runtime/physics/PhysicsLoop.h"
#include "runtime/player/AsyncUploadSettings.h"
#include "runtime/player/FrameModules.h"
#include "runtime/player/FrameSteps.h"
#include "runtime/player/GUIEventManager.h"
#include "runtime/player/ModuleInterfaces.h"
#include "runtime/player/PlayerRendering.h"
#include "runtime/player/PlayerSplash.h"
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
// Modes handed to DelayedCallManager::Update, one at a time, to tell it which point of the frame
// has been reached. The modes for after Update and for the end of the frame come from the headers.
constexpr uint32_t kDelayedCallFrameStart = 4;
constexpr uint32_t kDelayedCallFixedStep = 1;
constexpr int32_t kTemporaryTextureMaximumAge = 15;
// Time scales up to this size, of either sign, count as stopped. 0.000001 is still zero to
// PhysicsOnZeroTimeScale, 0.00001 is not.
constexpr float kZeroTimeScale = 0.000001f;

// Added up by RunSteps and cleared by PresentFrame, so the tick sums run from one present to the
// next and can span several frames when presents are skipped.
FrameTimingTotals g_Totals;
// True while the steps run; it is what lets PlayerLoop refuse a call made from inside a step.
bool g_InsidePlayerLoop = false;
// An image has been drawn and not yet presented. RenderDisplays sets it; presenting or a
// resolution change clears it.
bool g_FrameRendered = false;
// Lets PresentFrameIfNeeded show one image even when the device state is 0. A resolution change
// clears it, which grants one such present again.
bool g_PresentedOnce = false;
int32_t g_TargetFrameRate = -1;
int g_RenderedDisplayCount = 1;

// Ticks are in the steady clock's own period, so only differences between two readings mean
// anything. The clock never runs backwards, which keeps the unsigned subtraction in RunSteps from
// wrapping.
uint64_t Ticks()
{
    return uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
}

void RunDelayedCalls(uint32_t mode)
{
    if (DelayedCallManager* delayed = GetDelayedCallManager())
        delayed->Update(mode);
}

// The existence test comes first because GetGfxDevice is only called here once a device is known
// to be there. The answer is for this moment and may differ from FrameState::deviceState, which is
// read at the start of the frame.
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
    // The table is fetched only after the test above has found it; the method itself may still be
    // missing from it, which the next test covers.
    ScriptingMethodHandle method = GetEngineScriptingClassTable().sendMouseEventsDoSendMouseEvents;
    if (!method)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddInt(1);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

void UpdateGameTime(bool render, IPlayerFrameObserver* frameObserver)
{
    TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    // Without an override time moves on in each call. With one, time stands still only if both
    // questions are answered no; the fallback is not asked when the first answer is yes.
    IFrameTimingOverride* timing = GetFrameTimingOverride();
    if (timing == nullptr || timing->ShouldUpdateTime(render, frameObserver) ||
        timing->ShouldUpdateTimeFallback() != 0)
        time->Update();
}

void ResetDeviceFrameStats()
{
    if (GfxDeviceExists())
        GetGfxDevice().ResetFrameStats();
}

// The frame's steps, in the order of kFrameSteps below; each reads what it
// needs of the frame's state.
void RunSteps(std::span<const FrameStep> steps, FrameState& frame);

namespace step
{

// Taken once as the first step, so that PresentWithoutDevice, Present and DeviceStatistics agree
// on one value for the whole frame, even if the device changes in between. A missing device gives
// 0, the same as an invalid one.
void DeviceFrameState(FrameState& frame)
{
    frame.deviceState = GfxDeviceExists() && GetGfxDevice().IsValidState() ? 1 : 0;
}

void MainThreadMessages(FrameState&)
{
    ProcessMainThreadMessages();
}

void MouseInsideScreen(FrameState& frame)
{
    ScreenManager* screen = GetScreenManager();
    InputManager* input = GetInputManagerPtr();
    // When the present is skipped the screen manager keeps the flag from the last frame that was
    // not skipped.
    if (frame.skipPresent || screen == nullptr || input == nullptr)
        return;
    float x = input->GetMouseX(), y = input->GetMouseY();
    // Both edges count as inside. On a screen 1920 wide, x = 0 and x = 1920 are inside, while -1
    // and 1921 are outside.
    screen->SetCursorInside(x >= 0.0f && y >= 0.0f && x <= float(screen->GetWidth()) &&
                            y <= float(screen->GetHeight()));
}

// A device that cannot render this frame still shows the last rendered one.
void PresentWithoutDevice(FrameState& frame)
{
    if (frame.deviceState != 0)
        return;
    // The flag is true only if an image was drawn and never presented, so an image already shown
    // is not presented a second time here.
    if (!frame.skipPresent && g_FrameRendered)
        PresentFrame();
    // State 0 resets the statistics here and state 1 resets them in DeviceStatistics at the end of
    // the frame, so the two steps together do it once a frame.
    ResetDeviceFrameStats();
}

void StreamedBundles(FrameState&)
{
    StreamedBundleRegistry::Update();
}

void Preloading(FrameState&)
{
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->UpdatePreloading();
}

void RendererUpdates(FrameState&)
{
    ApplyRendererUpdates();
}

void TemporaryRenderTextures(FrameState&)
{
    if (RenderTextureTempPool* pool = GetRenderTextureTempPool())
        pool->CollectUnused(kTemporaryTextureMaximumAge);
}

void TextCachePurge(FrameState&)
{
    GetTextFrame().PurgeStaleMeshes();
}

// Listed twice in kFrameSteps: early in the frame, and again after the delayed calls that follow
// LateUpdate, so that canvas changes made by scripts in between reach the rendering of the same
// frame.
void CanvasUpdate(FrameState&)
{
    GetCanvasFrame().Update();
}

void InputAxes(FrameState&)
{
    if (InputManager* input = GetInputManagerPtr())
        input->UpdateInputAxes();
}

void DelayedCallsAtFrameStart(FrameState&)
{
    RunDelayedCalls(kDelayedCallFrameStart);
}

void PhysicsOnZeroTimeScale(FrameState&)
{
    TimeManager* time = GetTimeManagerPtr();
    // The absolute value makes a tiny negative scale count as zero too. Without a time manager the
    // physics is not told of a pause.
    if (time != nullptr && std::fabs(time->GetTimeScale()) <= kZeroTimeScale)
        PhysicsPaused();
}

void DeferredEvents(FrameState&)
{
    GetPlayerShell().DeliverDeferredEvents();
}

void BackgroundCompletions(FrameState&)
{
    ProcessCompletedBackgroundObjects();
}

void DirectorBeginFrame(FrameState&)
{
    const TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr)
        GetDirectorManager().AdvanceFrameGraphs(time->GetDeltaTime(), time->GetUnscaledDeltaTime(),
                                                time->GetTimeScale());
}

// As many fixed steps as the fixed time step asks for; while the player is
// not running they are only counted.
void FixedSteps(FrameState& frame)
{
    TimeManager* time = GetTimeManagerPtr();
    uint32_t steps = 0;
    // StepFixedTime both answers whether another step is due and moves the fixed time on, so it
    // has to be called exactly once per turn, also when the player is not running. If it says yes
    // three times, the fixed table runs with fixedStep 0, 1 and 2 and the count ends at 3.
    while (time != nullptr && time->StepFixedTime())
    {
        if (frame.playing)
        {
            // Set before the table runs, because StepRuns compares it with 0 to let
            // kFirstFixedStep entries through in the first step only.
            frame.fixedStep = steps;
            // The table is reached through the accessor, as kFixedSteps is defined further down.
            // The enclosing fixedSteps entry has no total of its own, so the time measured inside
            // is not counted twice.
            RunSteps(GetFixedStepSteps(), frame);
        }
        ++steps;
    }
    // Assigned and not added: the number is that of the latest frame, unlike the tick totals
    // beside it. It is 0 when no step was due.
    g_Totals.fixedStepCount = steps;
}

void DirectorBeginFixedStep(FrameState&)
{
    const TimeManager* time = GetTimeManagerPtr();
    if (time != nullptr)
        GetDirectorManager().AdvanceFixedGraphs(time->GetFixedDeltaTime(), time->GetTimeScale());
}

void PhysicsFirstFixedStep(FrameState&)
{
    PhysicsBeforeFixedSteps();
}

void AudioFixedUpdate(FrameState&)
{
    if (IAudioModule* audio = GetAudioModule())
        audio->FixedUpdate();
}

// Comes before both physics simulations in kFixedSteps, so what behaviours change here is in place
// when the same step is simulated.
void FixedUpdate(FrameState&)
{
    GetFixedBehaviourManager().Update();
}

// A step is a plain function pointer without arguments of its own, so the phase is baked in as a
// template argument and each phase becomes a separate function. Phases 0 and 1 belong to the fixed
// table, 2 to 6 to the frame table.
template <int Phase> void DirectorPhase(FrameState&)
{
    GetDirectorManager().RunPhase(Phase);
}

void PhysicsSimulate(FrameState&)
{
    PhysicsFixedStep();
}

void Physics2DSimulate(FrameState&)
{
    Physics2DFixedStep();
}

void DelayedCallsAfterFixedStep(FrameState&)
{
    RunDelayedCalls(kDelayedCallFixedStep);
}

// Stands after the fixedSteps entry in the frame table, so it runs once per playing frame, whether
// no fixed step was due or several were.
void PhysicsInterpolate(FrameState&)
{
    PhysicsAfterFixedSteps();
}

void Physics2DInterpolate(FrameState&)
{
    Physics2DAfterFixedSteps();
}

// Has to stay ahead of GUIProcessEvents, which may open a text field. InputAfterTextField compares
// this value with the one at the end of the frame; taken any later, the change could go unnoticed.
void RememberTextFieldInput(FrameState& frame)
{
    InputManager* input = GetInputManagerPtr();
    frame.textFieldInputBefore = input != nullptr && input->GetTextFieldInput();
}

void GUIProcessEvents(FrameState&)
{
    GetGUIFrame().ProcessEvents();
}

void MouseEvents(FrameState&)
{
    BuildSettings* build = GetBuildSettingsPtr();
    // The build flag spares the managed call altogether in a build that has no use for mouse
    // events. Missing build settings count as no use.
    if (build != nullptr && build->usesOnMouseEvents)
        SendMouseEvents();
}

void WindZones(FrameState&)
{
    UpdateWindZones();
}

void Update(FrameState&)
{
    GetBehaviourManager().Update();
}

// Used by two table entries, after Update and after LateUpdate, with the same mode both times.
// Calls that come due during LateUpdate can therefore still run in this frame.
void DelayedCallsAfterUpdate(FrameState&)
{
    RunDelayedCalls(kDelayedCallAfterUpdate);
}

// The legacy network manager, then the master server, when their slots hold one.
void LegacyNetworking(FrameState&)
{
    for (int slot : {int(kManagerNetworkManager), int(kManagerMasterServerInterface)})
        if (GameManager* manager = dynamic_object_cast<GameManager>(GetManagerFromTable(slot)))
            manager->NetworkUpdate();
}

// Opens the particle work that ParticlesEndUpdate closes further down the table. Both entries are
// kAlways, so one is not run without the other; give them the same condition if that changes.
void ParticlesBeginUpdate(FrameState&)
{
    BeginUpdateAll();
}

void LateUpdate(FrameState&)
{
    GetLateBehaviourManager().Update();
}

void CanvasUpdateCameraCanvases(FrameState&)
{
    GetCanvasFrame().UpdateCameraCanvases();
}

void CanvasWillRender(FrameState&)
{
    GetCanvasFrame().WillRender();
}

void AudioUpdate(FrameState&)
{
    if (IAudioModule* audio = GetAudioModule())
        audio->Update();
}

void LegacyParticlesUpdate(FrameState&)
{
    UpdateLegacyParticles();
}

void PhysicsBeforeRender(FrameState&)
{
    PhysicsPreRender();
}

void ParticlesEndUpdate(FrameState&)
{
    EndUpdateAll();
}

void ProceduralMaterials(FrameState&)
{
    if (IProceduralMaterialModule* procedural = GetProceduralMaterialModule())
        procedural->Update();
}

// The renderers whose transforms changed since the frame's first renderer
// updates recompute their bounds.
void TransformedRenderers(FrameState&)
{
    if (RendererScene* scene = GetRendererScenePtr())
        scene->UpdateDirtyBounds();
}

void RealtimeGI(FrameState&)
{
    RealtimeGIUpdateHook();
}

// Runs at two places, before skinning and after the update manager, so an observer is called twice
// in a frame.
void FrameObserver(FrameState& frame)
{
    if (frame.frameObserver != nullptr)
        frame.frameObserver->OnFrameStep();
}

// Placed after LateUpdate and the director's phases 2 to 5, so the poses they leave behind are the
// ones skinned for this frame.
void Skinning(FrameState&)
{
    SkinnedMeshRenderer::UpdateAllSkinning(1, nullptr);
}

void NativeMessages(FrameState&)
{
    GetPlayerShell().DispatchNativeMessages();
}

void UpdateManager(FrameState&)
{
    GetUpdateManager().Update();
}

void AudioBeforeRender(FrameState&)
{
    if (IAudioModule* audio = GetAudioModule())
        audio->BeforeRender();
}

void CanvasPrepareWorldCanvases(FrameState&)
{
    GetCanvasFrame().PrepareWorldCanvases();
}

void MainThreadJob(FrameState&)
{
    ExecuteOneMainThreadJob();
}

void CanvasPrepareCameraCanvases(FrameState&)
{
    GetCanvasFrame().PrepareCameraCanvases();
}

// With the present skipped, the renderers' temporary geometry is let go
// without drawing.
void Displays(FrameState& frame)
{
    // Passing false leaves the device's frame open and the image unpresented, so that the
    // end-of-frame calls run in between; the Present step then ends and shows the frame.
    if (!frame.skipPresent)
        RenderDisplays(false);
    else
        ReleaseIntermediateRenderers();
}

// Depends on render alone: the calls run even if the present is skipped and nothing was drawn, but
// not in a frame that does not render.
void EndOfFrameCalls(FrameState&)
{
    RunEndOfFrameCalls();
}

void Present(FrameState& frame)
{
    if (frame.skipPresent)
        return;
    // The frame may not be open, since RenderDisplays returns before BeginFrame when the device is
    // missing or lost. EndFrame is called only to match a frame that was begun.
    if (GfxDeviceExists() && GetGfxDevice().IsInsideFrame())
        GetGfxDevice().EndFrame();
    PresentFrameIfNeeded(frame.deviceState);
}

void IntermediateRenderers(FrameState&)
{
    ReleaseIntermediateRenderers();
}

void ResolutionChange(FrameState&)
{
    ScreenManager* screen = GetScreenManager();
    // After a change, an image drawn for the old size is no longer offered to
    // PresentWithoutDevice, and the new size gets its one present even with device state 0.
    if (screen != nullptr && screen->UpdatePendingResolution())
    {
        g_FrameRendered = false;
        g_PresentedOnce = false;
    }
}

void InputEndOfFrame(FrameState&)
{
    if (InputManager* input = GetInputManagerPtr())
        input->InputEndOfFrame();
}

void GUIEventsEndOfFrame(FrameState&)
{
    GetGUIEventManager().ClearEvents();
}

void ShaderChanges(FrameState&)
{
    Shader::ProcessPendingShaderChanges();
}

// A text field the GUI opened this frame starts from a clean input state.
void InputAfterTextField(FrameState& frame)
{
    InputManager* input = GetInputManagerPtr();
    // Only the change from off to on resets the input. A field that was already open at the start
    // of GUI processing keeps its state, so typing is not interrupted frame after frame.
    if (input != nullptr && !frame.textFieldInputBefore && input->GetTextFieldInput())
        input->ResetInputState();
}

void MemoryMaintenance(FrameState&)
{
    GetMemoryManager().FrameMaintenance(false);
}

void GameCenterCallback(FrameState&)
{
    GetPlayerShell().DeliverGameCenterCallback();
}

void DynamicVertexBuffer(FrameState&)
{
    if (!GfxDeviceExists())
        return;
    // Advances the counter and yields the number of the frame just finished, so it has to come
    // after the frame's drawing. Without a device the counter stands still.
    uint32_t endedFrame = AdvanceDynamicVBOFrame();
    // The device gets the low 16 bits only: frame 65535 is passed as 65535, frame 65536 as 0.
    // Compare such numbers with wrap-around in mind.
    GetGfxDevice().DynamicVBOFrameEnd(uint16_t(endedFrame));
}

void DeviceStatistics(FrameState& frame)
{
    if (frame.deviceState == 1)
        ResetDeviceFrameStats();
}
} // namespace step

using When = FrameStepWhen;
using Totals = FrameTimingTotals;

// One frame from the recursion guard on. Steps filled by a module above the
// loop go through its interface (FrameModules.h); the rest call the library
// that does the work.
// clang-format off
constexpr FrameStep kFrameSteps[] = {
    {"deviceFrameState",            "graphics device",     When::kAlways,          nullptr,                  &step::DeviceFrameState},
    {"mainThreadMessages",          "the loop",            When::kAlways,          nullptr,                  &step::MainThreadMessages},
    {"mouseInsideScreen",           "screen",              When::kAlways,          nullptr,                  &step::MouseInsideScreen},
    {"presentWithoutDevice",        "the loop",            When::kAlways,          nullptr,                  &step::PresentWithoutDevice},
    {"streamedBundles",             "web requests",        When::kAlways,          nullptr,                  &step::StreamedBundles},
    {"preloading",                  "persistence",         When::kAlways,          nullptr,                  &step::Preloading},
    {"rendererUpdates",             "renderers",           When::kRendering,       nullptr,                  &step::RendererUpdates},
    {"temporaryRenderTextures",     "render textures",     When::kAlways,          nullptr,                  &step::TemporaryRenderTextures},
    {"textCachePurge",              "text",                When::kAlways,          nullptr,                  &step::TextCachePurge},
    {"canvasUpdate",                "canvas",              When::kAlways,          nullptr,                  &step::CanvasUpdate},
    {"inputAxes",                   "input",               When::kPlaying,         nullptr,                  &step::InputAxes},
    {"delayedCallsAtFrameStart",    "delayed calls",       When::kAlways,          &Totals::delayedCallTicks, &step::DelayedCallsAtFrameStart},
    {"physicsOnZeroTimeScale",      "3-D physics",         When::kAlways,          nullptr,                  &step::PhysicsOnZeroTimeScale},
    {"deferredEvents",              "shell",               When::kAlways,          nullptr,                  &step::DeferredEvents},
    {"backgroundCompletions",       "the loop",            When::kAlways,          nullptr,                  &step::BackgroundCompletions},
    {"directorBeginFrame",          "director",            When::kAlways,          nullptr,                  &step::DirectorBeginFrame},
    {"fixedSteps",                  "the loop",            When::kAlways,          nullptr,                  &step::FixedSteps},
    {"physicsInterpolate",          "3-D physics",         When::kPlaying,         nullptr,                  &step::PhysicsInterpolate},
    {"physics2DInterpolate",        "2-D physics",         When::kPlaying,         nullptr,                  &step::Physics2DInterpolate},
    {"rememberTextFieldInput",      "input",               When::kAlways,          nullptr,                  &step::RememberTextFieldInput},
    {"imguiProcessEvents",          "immediate-mode GUI",  When::kAlways,          nullptr,                  &step::GUIProcessEvents},
    {"mouseEvents",                 "scripting",           When::kPlaying,         nullptr,                  &step::MouseEvents},
    {"windZonesUpdate",             "wind zones",          When::kAlways,          nullptr,                  &step::WindZones},
    {"Update",                      "behaviours",          When::kAlways,          &Totals::behaviourTicks,   &step::Update},
    {"directorAfterUpdate",         "director",            When::kAlways,          &Totals::behaviourTicks,   &step::DirectorPhase<2>},
    {"delayedCallsAfterUpdate",     "delayed calls",       When::kAlways,          &Totals::delayedCallTicks, &step::DelayedCallsAfterUpdate},
    {"directorStage3",              "director",            When::kPlaying,         &Totals::animationTicks,   &step::DirectorPhase<3>},
    {"directorStage4",              "director",            When::kPlaying,         &Totals::animationTicks,   &step::DirectorPhase<4>},
    {"legacyNetworking",            "networking",          When::kPlaying,         nullptr,                  &step::LegacyNetworking},
    {"particlesBeginUpdate",        "particles",           When::kAlways,          nullptr,                  &step::ParticlesBeginUpdate},
    {"LateUpdate",                  "behaviours",          When::kAlways,          &Totals::behaviourTicks,   &step::LateUpdate},
    {"directorAfterLateUpdate",     "director",            When::kAlways,          &Totals::behaviourTicks,   &step::DirectorPhase<5>},
    {"delayedCallsAfterLateUpdate", "delayed calls",       When::kAlways,          &Totals::delayedCallTicks, &step::DelayedCallsAfterUpdate},
    {"canvasUpdate",                "canvas",              When::kAlways,          nullptr,                  &step::CanvasUpdate},
    {"canvasUpdateCameraCanvases",  "canvas",              When::kAlways,          nullptr,                  &step::CanvasUpdateCameraCanvases},
    {"canvasWillRender",            "canvas",              When::kAlways,          nullptr,                  &step::CanvasWillRender},
    {"audioUpdate",                 "audio",               When::kAlways,          nullptr,                  &step::AudioUpdate},
    {"legacyParticlesUpdate",       "legacy particles",    When::kAlways,          nullptr,                  &step::LegacyParticlesUpdate},
    {"physicsBeforeRender",         "3-D physics",         When::kDeviceCanRender, nullptr,                  &step::PhysicsBeforeRender},
    {"particlesEndUpdate",          "particles",           When::kAlways,          nullptr,                  &step::ParticlesEndUpdate},
    {"proceduralMaterials",         "procedural materials", When::kAlways,         nullptr,                  &step::ProceduralMaterials},
    {"transformedRenderers",        "renderers",           When::kAlways,          nullptr,                  &step::TransformedRenderers},
    {"realtimeGIUpdate",            "realtime GI",         When::kAlways,          nullptr,                  &step::RealtimeGI},
    {"frameObserver",               "the loop's caller",   When::kAlways,          nullptr,                  &step::FrameObserver},
    {"skinning",                    "skinned meshes",      When::kDeviceCanRender, &Totals::skinningTicks,    &step::Skinning},
    {"nativeMessages",              "shell",               When::kAlways,          nullptr,                  &step::NativeMessages},
    {"updateManager",               "behaviours",          When::kAlways,          nullptr,                  &step::UpdateManager},
    {"frameObserver",               "the loop's caller",   When::kAlways,          nullptr,                  &step::FrameObserver},
    {"audioBeforeRender",           "audio",               When::kDeviceCanRender, nullptr,                  &step::AudioBeforeRender},
    {"directorBeforeRender",        "director",            When::kDeviceCanRender, nullptr,                  &step::DirectorPhase<6>},
    {"canvasPrepareWorldCanvases",  "canvas",              When::kAlways,          nullptr,                  &step::CanvasPrepareWorldCanvases},
    {"mainThreadJob",               "job queue",           When::kAlways,          nullptr,                  &step::MainThreadJob},
    {"canvasPrepareCameraCanvases", "canvas",              When::kAlways,          nullptr,                  &step::CanvasPrepareCameraCanvases},
    {"renderDisplays",              "the loop",            When::kRendering,       &Totals::renderTicks,      &step::Displays},
    {"endOfFrameCalls",             "delayed calls",       When::kRendering,       &Totals::renderTicks,      &step::EndOfFrameCalls},
    {"present",                     "the loop",            When::kRendering,       &Totals::renderTicks,      &step::Present},
    {"releaseIntermediateRenderers", "renderers",          When::kAlways,          nullptr,                  &step::IntermediateRenderers},
    {"resolutionChange",            "screen",              When::kAlways,          nullptr,                  &step::ResolutionChange},
    {"inputEndOfFrame",             "input",               When::kAlways,          nullptr,                  &step::InputEndOfFrame},
    {"guiEventsEndOfFrame",         "GUI event queue",     When::kAlways,          nullptr,                  &step::GUIEventsEndOfFrame},
    {"shaderChanges",               "shaders",             When::kAlways,          nullptr,                  &step::ShaderChanges},
    {"inputAfterTextField",         "input",               When::kAlways,          nullptr,                  &step::InputAfterTextField},
    {"memoryMaintenance",           "memory manager",      When::kAlways,          nullptr,                  &step::MemoryMaintenance},
    {"gameCenterCallback",          "shell",               When::kAlways,          nullptr,                  &step::GameCenterCallback},
    {"dynamicVertexBuffer",         "graphics device",     When::kAlways,          nullptr,                  &step::DynamicVertexBuffer},
    {"deviceStatistics",            "graphics device",     When::kAlways,          nullptr,                  &step::DeviceStatistics},
};

// One fixed step, in its order.
constexpr FrameStep kFixedSteps[] = {
    {"directorBeginFixedStep",      "director",            When::kAlways,          nullptr,                       &step::DirectorBeginFixedStep},
    {"physicsFirstFixedStep",       "3-D physics",         When::kFirstFixedStep,  nullptr,                       &step::PhysicsFirstFixedStep},
    {"audioFixedUpdate",            "audio",               When::kAlways,          nullptr,                       &step::AudioFixedUpdate},
    {"FixedUpdate",                 "behaviours",          When::kAlways,          &Totals::fixedBehaviourTicks,   &step::FixedUpdate},
    {"directorAfterFixedUpdate",    "director",            When::kAlways,          &Totals::fixedBehaviourTicks,   &step::DirectorPhase<0>},
    {"physicsSimulate",             "3-D physics",         When::kAlways,          &Totals::physicsTicks,          &step::PhysicsSimulate},
    {"physics2DSimulate",           "2-D physics",         When::kAlways,          &Totals::physicsTicks,          &step::Physics2DSimulate},
    {"directorEndFixedStep",        "director",            When::kAlways,          nullptr,                       &step::DirectorPhase<1>},
    {"delayedCallsAfterFixedStep",  "delayed calls",       When::kAlways,          &Totals::delayedCallTicks,      &step::DelayedCallsAfterFixedStep},
};
// clang-format on

bool StepRuns(const FrameStep& step, const FrameState& frame)
{
    switch (step.when)
    {
    case When::kAlways:
        return true;
    case When::kPlaying:
        return frame.playing;
    case When::kRendering:
        return frame.render;
    case When::kDeviceCanRender:
        // Asked anew for each entry, so a device lost halfway through the frame stops the later
        // steps of this kind. With render false the device is not asked at all.
        return frame.render && DeviceCanRender();
    case When::kFirstFixedStep:
        return frame.fixedStep == 0;
    }
    // Reached only by a value outside the enumeration; such a step does not run.
    return false;
}

void RunSteps(std::span<const FrameStep> steps, FrameState& frame)
{
    for (const FrameStep& step : steps)
    {
        // The condition is tested right before its step and not for the whole table beforehand, so
        // an earlier step can still influence whether a later one runs.
        if (!StepRuns(step, frame))
            continue;
        if (step.timedInto == nullptr)
        {
            step.run(frame);
            continue;
        }
        const uint64_t start = Ticks();
        step.run(frame);
        // Added after the step has returned. The present step clears the totals while it runs, so
        // its own duration becomes the first entry of the fresh totals.
        g_Totals.*step.timedInto += Ticks() - start;
    }
}

// Everything between the recursion guard and the end of the frame.
void RunFrameInsideGuard(bool skipPresent, bool render, IPlayerFrameObserver* frameObserver)
{
    FrameState frame;
    frame.skipPresent = skipPresent;
    frame.render = render;
    frame.frameObserver = frameObserver;
    // Read once, so all steps of a frame see the same answer; a step that starts or stops play
    // mode takes effect in the tables from the next frame.
    frame.playing = IsPlayModeActive();
    RunSteps(kFrameSteps, frame);
}
} // namespace

// The span looks at a constant table with static storage, so it stays valid for the life of the
// program and can be kept.
std::span<const FrameStep> GetFrameSteps()
{
    return kFrameSteps;
}

std::span<const FrameStep> GetFixedStepSteps()
{
    return kFixedSteps;
}

void PlayerLoop(bool skipPresent, bool render, IPlayerFrameObserver* frameObserver)
{
    // Work finished off the main thread (a finalised culling group, for one)
    // is completed here before the frame reads any of it.
    BackgroundJobQueue::Get().ExecuteMainThreadCallbacks();
    // Time has to move before the steps run, as the director's and the fixed-step entries read
    // their deltas from the time manager.
    UpdateGameTime(render, frameObserver);
    ApplyAsyncUploadQualitySettings();
    // A step that calls PlayerLoop again ends up here: the nested call logs and returns without
    // running any step, and the outer frame carries on with the flag still set.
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

// The reference is to the live totals, which go on changing during the frame and are zeroed by
// PresentFrame. Copy them to keep a frame's figures.
const FrameTimingTotals& GetFrameTimingTotals()
{
    return g_Totals;
}

int32_t GetTargetFrameRate()
{
    return g_TargetFrameRate;
}

// The rate is stored as given, negative or zero included, and starts at -1. PlayerLoop does no
// waiting of its own; pacing is up to whoever reads the value.
void SetTargetFrameRate(int32_t rate)
{
    g_TargetFrameRate = rate;
}

void SetRenderedDisplayCount(int count)
{
    // Negative counts become 0. RenderDisplays then draws no display, yet still renders the
    // offscreen cameras and marks the frame as rendered.
    g_RenderedDisplayCount = count > 0 ? count : 0;
}

int GetRenderedDisplayCount()
{
    return g_RenderedDisplayCount;
}

void SleepTenMilliseconds()
{
    // Zero seconds plus 10,000,000 nanoseconds make 10 ms. The null remainder means a sleep cut
    // short by a signal is not resumed.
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
        // Returning here leaves g_FrameRendered as it was, so a lost device does not pass for a
        // newly drawn image.
        LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
        return;
    }
    RenderOffscreenCameras();
    // The offscreen cameras draw into render textures, so the back buffer is made the target again
    // before the displays are drawn.
    SetBackBufferActive();
    // A frame that is already open is carried on and not begun a second time.
    if (!device.IsInsideFrame())
        device.BeginFrame();

    ScreenManager* screen = GetScreenManager();
    for (int display = 0; display < g_RenderedDisplayCount; ++display)
    {
        // The screen manager and the device each keep their own current display, so both are
        // switched before anything is drawn for it.
        if (screen != nullptr)
            screen->SelectDisplay(display);
        device.SetActiveDisplay(display);
        RenderDisplayCameras(display);
        GetCanvasFrame().RenderOverlays(display);
        RenderDisplayOverlays(display);
        // In stereo the overlays are drawn once more into target 1. Target 0 is put back at once,
        // because the next display's cameras draw with whichever target is set.
        if (screen != nullptr && screen->IsStereoEnabled())
        {
            device.SetStereoTarget(1);
            RenderDisplayOverlays(display);
            device.SetStereoTarget(0);
        }
    }
    // Geometry jobs still under way are finished before the frame can be ended or presented.
    device.EndAllGeometryJobs();
    SetBackBufferActive();
    g_FrameRendered = true;
    // The direct path for callers that want the image shown at once. It clears the waiting image
    // like PresentFrame, but leaves the timing totals and g_PresentedOnce alone.
    if (presentAfterwards)
    {
        if (device.IsInsideFrame())
            device.EndFrame();
        device.SetInvertProjection(false);
        device.PresentFrame();
        g_FrameRendered = false;
    }
    // The loop leaves the last display selected; code after rendering finds display 0 again.
    if (screen != nullptr)
        screen->SelectDisplay(0);
}

void RenderDisplayOverlays(int displayIndex)
{
    GfxDevice* device = GfxDeviceExists() ? &GetGfxDevice() : nullptr;
    // The sRGB write setting is saved, switched off for the overlays and put back, so cameras
    // drawn afterwards are not affected. The splash comes after the GUI and therefore covers it.
    bool srgb = device != nullptr && device->GetSRGBWrite();
    if (device != nullptr)
        device->SetSRGBWrite(false);
    GetGUIFrame().RepaintDisplay(displayIndex);
    DrawPlayerSplash();
    if (device != nullptr)
        device->SetSRGBWrite(srgb);
}

void PresentFrame()
{
    if (GfxDeviceExists())
    {
        GfxDevice& device = GetGfxDevice();
        device.SetInvertProjection(false);
        device.PresentFrame();
    }
    // Both resets happen even without a device, so a run without graphics still starts its totals
    // afresh at each present.
    g_FrameRendered = false;
    g_Totals = FrameTimingTotals();
}

void PresentFrameIfNeeded(int deviceState)
{
    // State 1 presents each time. State 0 presents only until the flag below is set: with state 0
    // in two successive calls after a reset, the first presents and the second does not. Other
    // values present nothing.
    if (deviceState == 1 || (deviceState == 0 && !g_PresentedOnce))
        PresentFrame();
    // Set whether or not anything was presented, so the single allowance for state 0 is used up by
    // the first call of any kind.
    g_PresentedOnce = true;
}

void RunEndOfFrameCalls()
{
    RunDelayedCalls(kDelayedCallEndOfFrame);
}

bool IsFrameRendered()
{
    return g_FrameRendered;
}

bool WasPresentedOnce()
{
    return g_PresentedOnce;
}

// Puts the guard, the two image flags and the totals back to their starting values. The target
// frame rate and the display count are settings and keep theirs. Called from inside a step, it
// would lift the recursion guard for the rest of that frame.
void ResetPlayerLoopState()
{
    g_InsidePlayerLoop = false;
    g_FrameRendered = false;
    g_PresentedOnce = false;
    g_Totals = FrameTimingTotals();
}
