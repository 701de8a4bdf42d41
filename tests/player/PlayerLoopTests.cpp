#include <atomic>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/jobs/BackgroundJobQueue.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/statics/MainThreadMessageQueue.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gi/TreeWind.h"
#include "runtime/graphics/camera/Camera.h"
#include "runtime/graphics/camera/CameraRegistry.h"
#include "runtime/graphics/camera/CullingGroup.h"
#include "runtime/graphics/renderers/BaseRenderer.h"
#include "runtime/graphics/renderers/IntermediateRenderer.h"
#include "runtime/graphics/renderers/RendererScene.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/player/FrameModules.h"
#include "runtime/player/FrameSteps.h"
#include "runtime/player/ModuleInterfaces.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DelayedCallManager.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/ProceduralMaterialModule.h"
#include "runtime/shaders/Shader.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace PlayerLoopTests
{
// The frame loop with a recorder in every module interface it calls (the
// canvases, the text module, the GUI, the shell, audio and procedural
// materials), and real objects that note when the frame reaches them
// (renderers, cameras, a network manager, a finished background object, a
// shader waiting for revalidation): each notes the name of the frame step
// that reached it, in one event log; the recording device keeps its own log,
// and a hand-moved clock gives game time.
namespace
{
std::vector<std::string> g_Events;
double g_Now = 0.0;
double TestClock()
{
    return g_Now;
}
class TestClockTime final : public ITimeManagerClock
{
public:
    double Now() override { return TestClock(); }
};
TestClockTime g_TestClockTime;

void Note(std::string event)
{
    g_Events.push_back(std::move(event));
}

int Count(const std::string& event)
{
    int count = 0;
    for (const std::string& seen : g_Events)
        count += seen == event ? 1 : 0;
    return count;
}

// What the recorders below may run at a step: set by a test.
void (*g_OnGUIEvents)() = nullptr;
void (*g_OnProceduralMaterials)() = nullptr;

class RecordingCanvases : public ICanvasFrame
{
public:
    void Update() override { Note("canvasUpdate"); }
    void UpdateCameraCanvases() override { Note("canvasUpdateCameraCanvases"); }
    void WillRender() override { Note("canvasWillRender"); }
    void PrepareWorldCanvases() override { Note("canvasPrepareWorldCanvases"); }
    void PrepareCameraCanvases() override { Note("canvasPrepareCameraCanvases"); }
    void RenderOverlays(int display) override { Note("canvasRenderOverlays/" + std::to_string(display)); }
};

class RecordingText : public ITextFrame
{
public:
    void PurgeStaleMeshes() override { Note("textCachePurge"); }
};

class RecordingGUI : public IGUIFrame
{
public:
    void ProcessEvents() override
    {
        Note("imguiProcessEvents");
        if (g_OnGUIEvents != nullptr)
            g_OnGUIEvents();
    }
    void RepaintDisplay(int display) override { Note("imguiRepaintDisplay/" + std::to_string(display)); }
};

class RecordingShell : public IPlayerShell
{
public:
    void DeliverDeferredEvents() override { Note("deferredEvents"); }
    void DispatchNativeMessages() override { Note("nativeMessages"); }
    void DeliverGameCenterCallback() override { Note("gameCenterCallback"); }
};

class RecordingProceduralMaterials : public IProceduralMaterialModule
{
public:
    void Update() override
    {
        Note("proceduralMaterials");
        if (g_OnProceduralMaterials != nullptr)
            g_OnProceduralMaterials();
    }
    void WaitForCompletion() override {}
};

class RecordingAudio : public IAudioModule
{
public:
    void FixedUpdate() override { Note("audioFixedUpdate"); }
    void Update() override { Note("audioUpdate"); }
    void BeforeRender() override { Note("audioBeforeRender"); }
    void SetPausedForPlayer(bool paused) override { Note(paused ? "audio paused" : "audio resumed"); }
    void OnApplicationQuit() override { Note("audio quit"); }
};

// The legacy network manager's slot.
class NotingNetworkManager : public GameManager
{
public:
    NotingNetworkManager() : GameManager(kMemBaseObject, kCreateObjectFromNonMainThread) { StampClassID(); }
    void NetworkUpdate() override { Note("legacyNetworking"); }
};

// Work finished on another thread, completed on the main thread.
class NotingBackgroundObject : public MainThreadMessage
{
public:
    void Execute() override { Note("backgroundCompletions"); }
};

// The shader the frame's end schedules for revalidation, with a stand-in
// runtime form: revalidating it notes the shaders' pending changes.
struct FakeShaderForm
{
};
Tintforge::ParsedShader* BuildFakeShaderForm(const char*, size_t, dynamic_array<PPtr<Shader>>&, bool, int,
                                             Shader&)
{
    return reinterpret_cast<Tintforge::ParsedShader*>(new FakeShaderForm);
}
void DestroyFakeShaderForm(Tintforge::ParsedShader* form)
{
    delete reinterpret_cast<FakeShaderForm*>(form);
}
int NoteShaderRevalidation(Tintforge::ParsedShader&)
{
    Note("shaderChanges");
    return 1;
}

// A renderer of the scene whose stale bounds the frame's renderer updates
// recompute, and which the frame's end releases when it is an intermediate one.
class NotingRenderer : public BaseRenderer
{
public:
    NotingRenderer() : BaseRenderer(kRendererUnknown) {}
    void Render(int, const VertexChannelBindings*) override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    MaterialReference GetMaterial(int) const override { return {}; }
    void UpdateTransformInfo() override
    {
        if (m_NoteUpdate)
            Note(m_Note);
        m_NoteUpdate = false;
    }
    // The next recomputation of its bounds is noted.
    void MakeStale(const char* note = "rendererUpdates")
    {
        m_BoundsDirty = 1;
        m_Note = note;
        m_NoteUpdate = true;
    }

private:
    bool m_NoteUpdate = false;
    const char* m_Note = "";
};

// An intermediate renderer whose destruction the frame's end notes.
class NotingIntermediate : public IntermediateRenderer
{
public:
    void Render(int, const VertexChannelBindings*) override {}
    void ReleaseDrawData() override {}
    void Destroy() override { Note("releaseIntermediateRenderers"); }
};

// A camera the registry culls, named by where the frame renders it: the
// off-screen ones, or the cameras of a display. It is then switched off, so
// that the device's log holds the loop's own calls.
void NoteCameraCulled(const int32_t*, int32_t, const int32_t*, int32_t)
{
    Camera* camera = PPtr<Camera>(GetCameraRegistry().GetCurrentCameraID()).Get();
    if (camera == nullptr)
        return;
    Note(camera->GetTargetTextureID() != 0 ? std::string("offscreen cameras")
                                           : "cameras/" + std::to_string(camera->GetTargetDisplay()));
    camera->SetEnabled(false);
}

// What the next frame's end runs (its delayed calls of mode 32), once.
std::vector<void (*)()> g_AtEndOfFrame;
void RunAtEndOfFrame(Object*, void*)
{
    std::vector<void (*)()> calls;
    calls.swap(g_AtEndOfFrame);
    for (void (*call)() : calls)
        call();
}
void AtEndOfFrame(void (*call)(), int32_t instanceID)
{
    if (g_AtEndOfFrame.empty())
        QueueDelayedCall(&RunAtEndOfFrame, instanceID, nullptr, nullptr, kDelayedCallEndOfFrame, 0.0f, 0.0f);
    g_AtEndOfFrame.push_back(call);
}

const FrameStep* FindStep(std::span<const FrameStep> steps, const std::string& name)
{
    for (const FrameStep& step : steps)
        if (name == step.name)
            return &step;
    return nullptr;
}

std::vector<std::string> Names(std::span<const FrameStep> steps)
{
    std::vector<std::string> names;
    for (const FrameStep& step : steps)
        names.push_back(step.name);
    return names;
}

class PlayerLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Events.clear();
        g_OnGUIEvents = nullptr;
        g_OnProceduralMaterials = nullptr;
        g_Now = 50.0;
        SetTimeManagerClock(&g_TestClockTime);
        m_Time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
        SetManagerPtrInTable(kManagerTimeManager, m_Time);
        m_Time->ResetTime(true);
        m_Delayed = static_cast<DelayedCallManager*>(CreateObjectOfClass(DelayedCallManager::kClassID));
        SetManagerPtrInTable(kManagerDelayedCallManager, m_Delayed);
        m_SavedCanvases = &GetCanvasFrame();
        m_SavedText = &GetTextFrame();
        m_SavedGUI = &GetGUIFrame();
        m_SavedShell = &GetPlayerShell();
        SetCanvasFrame(&m_Canvases);
        SetTextFrame(&m_Text);
        SetGUIFrame(&m_GUI);
        SetPlayerShell(&m_Shell);
        SetAudioModule(&m_Audio);
        SetProceduralMaterialModule(&m_ProceduralMaterials);
        SetManagerPtrInTable(kManagerNetworkManager, &m_Network);
        PostCompletedBackgroundObject(TavroNew<NotingBackgroundObject>(kMemMessageLoop));
        SetCurrentGfxDevice(&m_Device);
        ResetPlayerLoopState();
        AddRenderingObjects();
        AddRevalidatedShader();
    }
    void TearDown() override
    {
        RemoveRevalidatedShader();
        RemoveRenderingObjects();
        SetCurrentGfxDevice(nullptr);
        ProcessCompletedBackgroundObjects();
        SetManagerPtrInTable(kManagerNetworkManager, nullptr);
        SetProceduralMaterialModule(nullptr);
        SetAudioModule(nullptr);
        SetCanvasFrame(m_SavedCanvases);
        SetTextFrame(m_SavedText);
        SetGUIFrame(m_SavedGUI);
        SetPlayerShell(m_SavedShell);
        g_OnGUIEvents = nullptr;
        g_OnProceduralMaterials = nullptr;
        ResetPlayerLoopState();
        g_AtEndOfFrame.clear();
        SetManagerPtrInTable(kManagerDelayedCallManager, nullptr);
        DeleteObjectLocked(m_Delayed);
        SetManagerPtrInTable(kManagerTimeManager, nullptr);
        DeleteObjectLocked(m_Time);
        SetTimeManagerClock(nullptr);
    }

    // The steps of one frame the recorders can see, in the tables' order: the
    // whole frame's steps with one fixed step in the place of the fixed-step
    // row, as a first frame that renders runs them.
    static std::vector<std::string> ObservableStepsOfOneFrame(bool withObserver)
    {
        const std::set<std::string> observable = {"rendererUpdates",
                                                  "textCachePurge",
                                                  "canvasUpdate",
                                                  "deferredEvents",
                                                  "backgroundCompletions",
                                                  "audioFixedUpdate",
                                                  "imguiProcessEvents",
                                                  "legacyNetworking",
                                                  "canvasUpdateCameraCanvases",
                                                  "canvasWillRender",
                                                  "audioUpdate",
                                                  "proceduralMaterials",
                                                  "transformedRenderers",
                                                  "nativeMessages",
                                                  "audioBeforeRender",
                                                  "canvasPrepareWorldCanvases",
                                                  "canvasPrepareCameraCanvases",
                                                  "renderDisplays",
                                                  "endOfFrameCalls",
                                                  "releaseIntermediateRenderers",
                                                  "shaderChanges",
                                                  "gameCenterCallback"};
        std::vector<std::string> steps;
        for (const FrameStep& step : GetFrameSteps())
        {
            if (std::string(step.name) == "fixedSteps")
                for (const FrameStep& fixed : GetFixedStepSteps())
                    if (observable.count(fixed.name) != 0)
                        steps.push_back(fixed.name);
            if (observable.count(step.name) != 0 ||
                (withObserver && std::string(step.name) == "frameObserver"))
                steps.push_back(step.name);
        }
        return steps;
    }
    // The events, each a step's name: what a step's work noted, under the
    // name of the step that reached it.
    static std::vector<std::string> StepsSeen()
    {
        std::vector<std::string> steps;
        for (const std::string& event : g_Events)
        {
            std::string step = event.substr(0, event.find('/'));
            if (step == "offscreen cameras" || step == "cameras" || step == "canvasRenderOverlays" ||
                step == "imguiRepaintDisplay")
                step = "renderDisplays";
            if (step == "end of frame")
                step = "endOfFrameCalls";
            if (steps.empty() || steps.back() != step || step == "frameObserver" ||
                step == "releaseIntermediateRenderers")
                steps.push_back(step);
        }
        return steps;
    }
    std::vector<std::string> DeviceCalls(std::initializer_list<const char*> wanted) const
    {
        std::vector<std::string> calls;
        for (const RecordingGfxDevice::Call& call : m_Device.Calls())
            for (const char* name : wanted)
                if (call.name == name)
                    calls.push_back(call.name + (call.arguments.empty() ? "" : " " + call.arguments));
        return calls;
    }

    // A renderer with stale bounds in the scene, an intermediate one, and an
    // off-screen and an on-screen camera in the registry.
    void AddRenderingObjects()
    {
        RendererScene& scene = GetRendererScene();
        m_Handle = scene.AddRenderer(m_Renderer);
        m_Renderer.MakeStale();
        scene.MarkBoundsDirty(m_Handle);
        AddIntermediateRenderer();
        // The procedural materials' step moves the renderer: the renderers
        // whose transforms changed are updated after it.
        static NotingRenderer* moved = nullptr;
        static int32_t movedHandle = -1;
        moved = &m_Renderer;
        movedHandle = m_Handle;
        g_OnProceduralMaterials = []
        {
            moved->MakeStale("transformedRenderers");
            GetRendererScene().MarkBoundsDirty(movedHandle);
        };
        m_Texture = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
        m_Texture->SetWidth(16);
        m_Texture->SetHeight(16);
        for (bool offscreen : {true, false})
        {
            GameObject* holder = CreateGameObject(offscreen ? "offscreen" : "onscreen", "Transform", nullptr);
            EngineString error;
            auto* camera =
                static_cast<Camera*>(AddComponentOfClass(*holder, Camera::kClassID, nullptr, error));
            if (offscreen)
                camera->SetTargetTexture(m_Texture->GetInstanceID());
            m_Cameras.push_back(holder);
        }
        GlobalCallbacks::Get().cullingFinished.Register(&NoteCameraCulled);
    }
    // The frame's end schedules the shader's revalidation, which the shaders'
    // pending changes carry out after the cameras rendered.
    void AddRevalidatedShader()
    {
        m_SavedShaderForms = &GetShaderForms();
        SetShaderForms(&m_ShaderForms);
        s_RevalidatedShader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID));
        s_RevalidatedShader->SetScript(
            EngineString("Shader \"Tests/Revalidated\" { SubShader { Pass { } } }"));
        AtEndOfFrame(
            []
            {
                Note("end of frame");
                Shader::ScheduleSubShaderRevalidation(s_RevalidatedShader);
            },
            m_Time->GetInstanceID());
    }
    void RemoveRevalidatedShader()
    {
        DestroyObjectWithChecks(s_RevalidatedShader, true);
        s_RevalidatedShader = nullptr;
        Shader::ProcessPendingShaderChanges();
        SetShaderForms(m_SavedShaderForms);
    }
    void AddIntermediateRenderer() { GetRendererScene().AddIntermediateRenderer(m_Intermediate); }
    void RemoveRenderingObjects()
    {
        GlobalCallbacks::Get().cullingFinished.Unregister(&NoteCameraCulled);
        for (GameObject* holder : m_Cameras)
            DestroyGameObjectHierarchy(*holder);
        m_Cameras.clear();
        DestroyObjectWithChecks(m_Texture, true);
        RendererScene& scene = GetRendererScene();
        scene.ClearIntermediateRenderers(0);
        if (m_Handle >= 0 && uint64_t(m_Handle) < scene.GetNodeCount() &&
            scene.GetNodes()[m_Handle].renderer == &m_Renderer)
            scene.RemoveRenderer(m_Handle);
    }

    static inline Shader* s_RevalidatedShader = nullptr;
    NotingRenderer m_Renderer;
    NotingIntermediate m_Intermediate;
    int32_t m_Handle = -1;
    RenderTexture* m_Texture = nullptr;
    std::vector<GameObject*> m_Cameras;
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    RecordingGfxDevice m_Device;
    RecordingCanvases m_Canvases;
    RecordingText m_Text;
    RecordingGUI m_GUI;
    RecordingShell m_Shell;
    RecordingAudio m_Audio;
    RecordingProceduralMaterials m_ProceduralMaterials;
    NotingNetworkManager m_Network;
    // Stand-in forms that note the revalidation.
    class NotingShaderForms final : public IShaderForms
    {
    public:
        Tintforge::ParsedShader* ParseAndBuild(const char* text, size_t length,
                                               dynamic_array<PPtr<Shader>>& dependencies, bool baked,
                                               int rendererKind, Shader& shader) override
        {
            return BuildFakeShaderForm(text, length, dependencies, baked, rendererKind, shader);
        }
        void Destroy(Tintforge::ParsedShader* form) override { DestroyFakeShaderForm(form); }
        int RemoveUnsupportedSubShaders(Tintforge::ParsedShader& form) override
        {
            return NoteShaderRevalidation(form);
        }
    } m_ShaderForms;
    IShaderForms* m_SavedShaderForms = nullptr;
    ICanvasFrame* m_SavedCanvases = nullptr;
    ITextFrame* m_SavedText = nullptr;
    IGUIFrame* m_SavedGUI = nullptr;
    IPlayerShell* m_SavedShell = nullptr;
};
} // namespace

// The table lists the frame's steps in the order a frame runs them, from the
// recursion guard to the frame's end, and those of each fixed step.
TEST(PlayerLoopSteps, TheTablesListTheStepsOfAFrameInTheirOrder)
{
    EXPECT_EQ(Names(GetFrameSteps()), (std::vector<std::string>{"deviceFrameState",
                                                                "mainThreadMessages",
                                                                "mouseInsideScreen",
                                                                "presentWithoutDevice",
                                                                "streamedBundles",
                                                                "preloading",
                                                                "rendererUpdates",
                                                                "temporaryRenderTextures",
                                                                "textCachePurge",
                                                                "canvasUpdate",
                                                                "inputAxes",
                                                                "delayedCallsAtFrameStart",
                                                                "physicsOnZeroTimeScale",
                                                                "deferredEvents",
                                                                "backgroundCompletions",
                                                                "directorBeginFrame",
                                                                "fixedSteps",
                                                                "physicsInterpolate",
                                                                "physics2DInterpolate",
                                                                "rememberTextFieldInput",
                                                                "imguiProcessEvents",
                                                                "mouseEvents",
                                                                "windZonesUpdate",
                                                                "Update",
                                                                "directorAfterUpdate",
                                                                "delayedCallsAfterUpdate",
                                                                "directorStage3",
                                                                "directorStage4",
                                                                "legacyNetworking",
                                                                "particlesBeginUpdate",
                                                                "LateUpdate",
                                                                "directorAfterLateUpdate",
                                                                "delayedCallsAfterLateUpdate",
                                                                "canvasUpdate",
                                                                "canvasUpdateCameraCanvases",
                                                                "canvasWillRender",
                                                                "audioUpdate",
                                                                "legacyParticlesUpdate",
                                                                "physicsBeforeRender",
                                                                "particlesEndUpdate",
                                                                "proceduralMaterials",
                                                                "transformedRenderers",
                                                                "realtimeGIUpdate",
                                                                "frameObserver",
                                                                "skinning",
                                                                "nativeMessages",
                                                                "updateManager",
                                                                "frameObserver",
                                                                "audioBeforeRender",
                                                                "directorBeforeRender",
                                                                "canvasPrepareWorldCanvases",
                                                                "mainThreadJob",
                                                                "canvasPrepareCameraCanvases",
                                                                "renderDisplays",
                                                                "endOfFrameCalls",
                                                                "present",
                                                                "releaseIntermediateRenderers",
                                                                "resolutionChange",
                                                                "inputEndOfFrame",
                                                                "guiEventsEndOfFrame",
                                                                "shaderChanges",
                                                                "inputAfterTextField",
                                                                "memoryMaintenance",
                                                                "gameCenterCallback",
                                                                "dynamicVertexBuffer",
                                                                "deviceStatistics"}));
    EXPECT_EQ(Names(GetFixedStepSteps()),
              (std::vector<std::string>{"directorBeginFixedStep", "physicsFirstFixedStep", "audioFixedUpdate",
                                        "FixedUpdate", "directorAfterFixedUpdate", "physicsSimulate",
                                        "physics2DSimulate", "directorEndFixedStep",
                                        "delayedCallsAfterFixedStep"}));

    // Only a running player steps its input, animation, networking and
    // physics interpolation; only a device that can render gets the
    // pre-render work; the first fixed step alone writes the poses back.
    for (const char* name : {"inputAxes", "mouseEvents", "physicsInterpolate", "physics2DInterpolate",
                             "directorStage3", "directorStage4", "legacyNetworking"})
        EXPECT_EQ(FindStep(GetFrameSteps(), name)->when, FrameStepWhen::kPlaying) << name;
    for (const char* name : {"physicsBeforeRender", "skinning", "audioBeforeRender", "directorBeforeRender"})
        EXPECT_EQ(FindStep(GetFrameSteps(), name)->when, FrameStepWhen::kDeviceCanRender) << name;
    EXPECT_EQ(FindStep(GetFixedStepSteps(), "physicsFirstFixedStep")->when, FrameStepWhen::kFirstFixedStep);
}

// A running first frame takes one fixed step and the device renders: every
// step the recorders see runs at its row of the tables, the main display's
// cameras, overlays and GUI inside the display step.
TEST_F(PlayerLoopTest, AFirstFrameRunsEveryStepAtItsRowOfTheTables)
{
    BackgroundJobQueue::Get().QueueMainThreadCallback([](void*) { Note("main-thread callbacks"); }, nullptr);
    PlayerLoop(false, true, nullptr);

    // Work finished off the main thread is completed before the guard.
    ASSERT_FALSE(g_Events.empty());
    EXPECT_EQ(g_Events.front(), "main-thread callbacks");
    g_Events.erase(g_Events.begin());
    EXPECT_EQ(StepsSeen(), ObservableStepsOfOneFrame(false));
    std::vector<std::string> displays;
    for (const std::string& event : g_Events)
        if (event.find("cameras") != std::string::npos || event.find('/') != std::string::npos)
            displays.push_back(event);
    EXPECT_EQ(displays, (std::vector<std::string>{"offscreen cameras", "cameras/0", "canvasRenderOverlays/0",
                                                  "imguiRepaintDisplay/0"}));
    EXPECT_EQ(GetFrameTimingTotals().fixedStepCount, 0u); // zeroed by the present

    // The device: its frame state, the frame around the display, the overlays
    // without sRGB writes, one present, the statistics reset.
    EXPECT_EQ(DeviceCalls({"IsValidState", "BeginFrame", "SetActiveDisplay", "SetSRGBWrite", "EndFrame",
                           "SetInvertProjection", "PresentFrame"}),
              (std::vector<std::string>{"IsValidState 1", "SetInvertProjection 0", "BeginFrame",
                                        "SetActiveDisplay 0", "SetSRGBWrite 0", "SetSRGBWrite 0",
                                        "SetInvertProjection 0", "EndFrame", "SetInvertProjection 0",
                                        "PresentFrame"}));
    EXPECT_TRUE(WasPresentedOnce());
    EXPECT_FALSE(IsFrameRendered());
}

// A culling group that was finalised without being disposed is deleted by the
// next frame, not left in the group list.
TEST_F(PlayerLoopTest, TheNextFrameDeletesACullingGroupThatWasFinalisedWithoutDispose)
{
    const int32_t before = CullingGroupManager::GetGroupCount();
    std::atomic<CullingGroup*> leaked{CreateCullingGroup()};
    ReportCapture capture;
    FinalizeCullingGroup(leaked);
    EXPECT_EQ(CullingGroupManager::GetGroupCount(), before + 1);

    PlayerLoop(false, true, nullptr);
    EXPECT_EQ(CullingGroupManager::GetGroupCount(), before);
    EXPECT_TRUE(capture.Contains("Culling group was not disposed."));
}

// Inside a fixed step everything reads the fixed clock; the steps after the
// fixed steps see the frame clock again.
TEST_F(PlayerLoopTest, TheFixedStepsRunAsOftenAsTheFrameTimeAllows)
{
    PlayerLoop(false, true, nullptr); // first frame: one fixed step at time 0
    g_Now += 0.02;
    PlayerLoop(false, true, nullptr); // after a reset: +0.02 exactly, one step
    g_Now += 0.1;
    g_Events.clear();
    PlayerLoop(false, true, nullptr); // 0.1 s later: five steps
    EXPECT_EQ(Count("audioFixedUpdate"), 5);
    EXPECT_EQ(GetFrameTimingTotals().fixedStepCount, 0u);
    EXPECT_FALSE(m_Time->IsInsideFixedStep());
}

TEST_F(PlayerLoopTest, AStoppedClockStepsOnlyOnce)
{
    m_Time->SetTimeScale(0.0f);
    for (int frame = 0; frame < 4; ++frame)
    {
        g_Now += 0.05;
        PlayerLoop(false, true, nullptr);
    }
    EXPECT_EQ(Count("audioFixedUpdate"), 1);
    EXPECT_EQ(Count("textCachePurge"), 4);
}

// A frame started from inside a frame is refused with the error, once per
// nested call, and the outer frame goes on unchanged.
TEST_F(PlayerLoopTest, ANestedFrameIsRefusedAndTheOuterFrameCarriesOn)
{
    g_OnGUIEvents = [] { PlayerLoop(false, true, nullptr); };
    ReportCapture log;
    PlayerLoop(false, true, nullptr);
    EXPECT_EQ(log.CountContaining("the PlayerLoop internal function has been called recursively"), 1);
    EXPECT_EQ(m_Time->GetFrameCount(), 2); // the nested call advanced the time only
    EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 1);
    EXPECT_EQ(StepsSeen(), ObservableStepsOfOneFrame(false));
}

// A device that cannot render: the logic still runs, and after a
// resolution change (or at start) exactly one present happens.
TEST_F(PlayerLoopTest, ADeviceThatCannotRenderIsPresentedOnceAndThenNoMore)
{
    m_Device.SetValidState(false);
    m_Device.SetReadyToRender(false);
    m_Device.SetRecoversFromInvalidState(false);
    ReportCapture log;
    for (int frame = 0; frame < 3; ++frame)
        PlayerLoop(false, true, nullptr);
    EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 1);
    EXPECT_EQ(m_Device.CountCalls("BeginFrame"), 0);
    EXPECT_EQ(
        log.CountContaining("Skipped rendering frame because GfxDevice is in invalid state (device lost)"),
        3);
    EXPECT_EQ(Count("canvasWillRender"), 3);
    EXPECT_EQ(Count("audioBeforeRender"), 0);

    // Back again: every frame is rendered and presented.
    m_Device.SetRecoversFromInvalidState(true);
    m_Device.SetValidState(true);
    m_Device.ClearCalls();
    PlayerLoop(false, true, nullptr);
    PlayerLoop(false, true, nullptr);
    EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 2);
}

TEST_F(PlayerLoopTest, SkippingThePresentReleasesTheRenderersWithoutDrawing)
{
    // One more intermediate renderer arrives between the two releases.
    static NotingIntermediate* renderer = nullptr;
    renderer = &m_Intermediate;
    AtEndOfFrame([] { GetRendererScene().AddIntermediateRenderer(*renderer); }, m_Time->GetInstanceID());
    PlayerLoop(true, true, nullptr);
    EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 0);
    EXPECT_EQ(m_Device.CountCalls("BeginFrame"), 0);
    EXPECT_EQ(Count("releaseIntermediateRenderers"), 2);
    EXPECT_EQ(Count("cameras/0"), 0);
}

TEST_F(PlayerLoopTest, TheFrameObserverIsCalledTwicePerFrame)
{
    struct Observer : IPlayerFrameObserver
    {
        void OnFrameStep() override { Note("frameObserver"); }
    } observer;
    PlayerLoop(false, true, &observer);
    EXPECT_EQ(Count("frameObserver"), 2);
    EXPECT_EQ(StepsSeen(), ObservableStepsOfOneFrame(true));
}

// The shell reads the rate where it paces its frames: the raw value is kept.
TEST_F(PlayerLoopTest, TheTargetFrameRateIsStored)
{
    EXPECT_EQ(GetTargetFrameRate(), -1);
    SetTargetFrameRate(0);
    EXPECT_EQ(GetTargetFrameRate(), 0);
    SetTargetFrameRate(120);
    EXPECT_EQ(GetTargetFrameRate(), 120);
    SetTargetFrameRate(-1);
}

// Each display the shell told the loop of gets its cameras, canvases and GUI,
// from display 0 on; with none told nothing is drawn on a display, and until
// the shell tells, the one display 0 is.
TEST_F(PlayerLoopTest, TheFrameRendersTheDisplaysTheShellToldOf)
{
    EXPECT_EQ(GetRenderedDisplayCount(), 1);
    struct Row
    {
        int told;
        std::vector<std::string> drawn;
    };
    const Row rows[] = {
        {0, {}},
        {-1, {}},
        {1, {"cameras/0", "canvasRenderOverlays/0", "imguiRepaintDisplay/0", "SetActiveDisplay 0"}},
        {2,
         {"cameras/0", "canvasRenderOverlays/0", "imguiRepaintDisplay/0", "canvasRenderOverlays/1",
          "imguiRepaintDisplay/1", "SetActiveDisplay 0", "SetActiveDisplay 1"}},
    };
    for (const Row& row : rows)
    {
        SetRenderedDisplayCount(row.told);
        for (GameObject* holder : m_Cameras)
            static_cast<Camera*>(holder->FindComponentExact(Camera::kClassID))->SetEnabled(true);
        g_Events.clear();
        m_Device.ClearCalls();
        RenderDisplays(false);
        std::vector<std::string> drawn;
        for (const std::string& event : g_Events)
            if (event.find('/') != std::string::npos)
                drawn.push_back(event);
        for (const std::string& call : DeviceCalls({"SetActiveDisplay"}))
            drawn.push_back(call);
        EXPECT_EQ(drawn, row.drawn) << row.told;
        EXPECT_EQ(Count("offscreen cameras"), 1) << row.told;
    }
    SetRenderedDisplayCount(1);
}

TEST_F(PlayerLoopTest, TheWindStepAdvancesTheChangedTreesAtTheFrameTime)
{
    const FrameStep* step = FindStep(GetFrameSteps(), "windZonesUpdate");
    ASSERT_NE(step, nullptr);
    WindManager& wind = *GetWindManager();
    TreeWindState changed, unchanged;
    wind.GetStates().push_back(WindStateEntry{&changed, true});
    wind.GetStates().push_back(WindStateEntry{&unchanged, false});
    g_Now = 52.5;
    m_Time->Update();
    FrameState frame;
    step->run(frame);
    const double now = double(float(m_Time->GetCurTime()));
    EXPECT_EQ(changed.GetLastTime(), now);
    EXPECT_EQ(unchanged.GetLastTime(), now);
    EXPECT_FALSE(wind.GetStates()[0].changed);
    EXPECT_EQ(wind.GetLastUpdateTime(), float(now));
    wind.GetStates().clear();
}
} // namespace PlayerLoopTests
