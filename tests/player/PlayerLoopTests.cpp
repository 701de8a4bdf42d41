#include <atomic>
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
#include "runtime/player/ModuleInterfaces.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/PlayerLoopHooks.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/ProceduralMaterialModule.h"
#include "runtime/shaders/Shader.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/gfx/RecordingGfxDevice.h"

namespace PlayerLoopTests
{
// The frame loop with a recorder in every hook, every service and the audio
// and procedural-material modules, and real objects that note when the frame
// reaches them (renderers, cameras, a network manager, a finished background
// object, a shader waiting for revalidation): one event log for all of them,
// the recording device's own log for the device, and a hand-moved clock for
// game time.
namespace
{
std::vector<std::string> g_Events;
double g_Now = 0.0;
double TestClock()
{
    return g_Now;
}

void Note(std::string event)
{
    g_Events.push_back(std::move(event));
}

template <int N> void RecordHook()
{
    Note(std::to_string(N));
}
template <int N> void RecordDisplayHook(int display)
{
    Note(std::to_string(N) + "/" + std::to_string(display));
}

// Installs RecordHook<N> in entry N of the hook record for every N.
template <int... N> void InstallRecorders(std::integer_sequence<int, N...>)
{
    auto* entries = reinterpret_cast<PlayerLoopHooks::Hook*>(&GetPlayerLoopHooks());
    ((entries[N] = &RecordHook<N + 1>), ...);
    GetPlayerLoopHooks().canvasRenderOverlays = &RecordDisplayHook<14>;
    GetPlayerLoopHooks().imguiRepaintDisplay = &RecordDisplayHook<43>;
}

class RecordingProceduralMaterials : public IProceduralMaterialModule
{
public:
    void Update() override { Note("procedural materials"); }
    void WaitForCompletion() override {}
};

// The legacy network manager's slot.
class NotingNetworkManager : public GameManager
{
public:
    NotingNetworkManager() : GameManager(kMemBaseObject, kCreateObjectFromNonMainThread) { StampClassID(); }
    void NetworkUpdate() override { Note("networking"); }
};

// Work finished on another thread, completed on the main thread.
class NotingBackgroundObject : public MainThreadMessage
{
public:
    void Execute() override { Note("background completions"); }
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
    Note("shader changes");
    return 1;
}
Shader* g_RevalidatedShader = nullptr;
void EndOfFrameHook()
{
    RecordHook<42>();
    Shader::ScheduleSubShaderRevalidation(g_RevalidatedShader);
}

class RecordingAudio : public IAudioModule
{
public:
    void FixedUpdate() override { Note("audio fixed"); }
    void Update() override { Note("audio update"); }
    void BeforeRender() override { Note("audio before render"); }
    void SetPausedForPlayer(bool paused) override { Note(paused ? "audio paused" : "audio resumed"); }
    void OnApplicationQuit() override { Note("audio quit"); }
};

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
    void MakeStale(const char* note = "renderer updates")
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
    void Destroy() override { Note("release renderers"); }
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

PlayerLoopServices RecordingServices()
{
    PlayerLoopServices services;
    services.deliverDeferredEvents = [] { Note("deferred events"); };
    services.dispatchNativeMessages = [] { Note("native messages"); };
    services.deliverGameCenterCallback = [] { Note("game center"); };
    services.notifyFramerateChange = [](int rate) { Note("frame rate " + std::to_string(rate)); };
    services.presentNotification = [](int phase) { Note("present " + std::to_string(phase)); };
    services.updateStreamedBundles = [] { Note("streamed bundles"); };
    services.updateSkinning = [] { Note("skinning"); };
    services.drawSplashScreen = [] { Note("splash"); };
    return services;
}

bool IsHookNumber(const std::string& event)
{
    return !event.empty() && event[0] >= '0' && event[0] <= '9';
}

class PlayerLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Events.clear();
        g_Now = 50.0;
        SetTimeManagerClock(&TestClock);
        m_Time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
        SetManagerPtrInTable(kManagerTimeManager, m_Time);
        m_Time->ResetTime(true);
        m_SavedHooks = GetPlayerLoopHooks();
        m_SavedServices = GetPlayerLoopServices();
        InstallRecorders(std::make_integer_sequence<int, 44>());
        SetPlayerLoopServices(RecordingServices());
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
        SetPlayerLoopServices(m_SavedServices);
        GetPlayerLoopHooks() = m_SavedHooks;
        ResetPlayerLoopState();
        SetManagerPtrInTable(kManagerTimeManager, nullptr);
        DeleteObjectLocked(m_Time);
        SetTimeManagerClock(nullptr);
    }

    std::vector<std::string> Hooks() const
    {
        std::vector<std::string> hooks;
        for (const std::string& event : g_Events)
            if (IsHookNumber(event))
                hooks.push_back(event.substr(0, event.find('/')));
        return hooks;
    }
    static std::vector<std::string> Numbers(std::initializer_list<int> numbers)
    {
        std::vector<std::string> text;
        for (int number : numbers)
            text.push_back(std::to_string(number));
        return text;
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
        // The frame's particle end moves the renderer: the renderers whose
        // transforms changed are updated after it.
        static NotingRenderer* moved = nullptr;
        static int32_t movedHandle = -1;
        moved = &m_Renderer;
        movedHandle = m_Handle;
        GetPlayerLoopHooks().particlesEndUpdate = []
        {
            RecordHook<22>();
            moved->MakeStale("transformed renderers");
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
        m_SavedShaderHooks = GetShaderFormHooks();
        ShaderFormHooks hooks;
        hooks.parseAndBuild = &BuildFakeShaderForm;
        hooks.destroy = &DestroyFakeShaderForm;
        hooks.removeUnsupportedSubShaders = &NoteShaderRevalidation;
        SetShaderFormHooks(hooks);
        g_RevalidatedShader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID));
        g_RevalidatedShader->SetScript(
            EngineString("Shader \"Tests/Revalidated\" { SubShader { Pass { } } }"));
        GetPlayerLoopHooks().endOfFrameHook = &EndOfFrameHook;
    }
    void RemoveRevalidatedShader()
    {
        DestroyObjectWithChecks(g_RevalidatedShader, true);
        g_RevalidatedShader = nullptr;
        Shader::ProcessPendingShaderChanges();
        SetShaderFormHooks(m_SavedShaderHooks);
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

    NotingRenderer m_Renderer;
    NotingIntermediate m_Intermediate;
    int32_t m_Handle = -1;
    RenderTexture* m_Texture = nullptr;
    std::vector<GameObject*> m_Cameras;
    TimeManager* m_Time = nullptr;
    RecordingGfxDevice m_Device;
    RecordingAudio m_Audio;
    RecordingProceduralMaterials m_ProceduralMaterials;
    NotingNetworkManager m_Network;
    ShaderFormHooks m_SavedShaderHooks;
    PlayerLoopHooks m_SavedHooks;
    PlayerLoopServices m_SavedServices;
};
} // namespace

// A running first frame takes one fixed step and the device renders: every
// hook is called at its place.
TEST_F(PlayerLoopTest, AFirstFrameCallsEveryHookInItsPlace)
{
    PlayerLoop(false, true, nullptr);

    EXPECT_EQ(Hooks(), Numbers({19, 18, 40, 35, 36, 20, 15, 31, 32, 7,  26, 11, 38, 3,  9,
                                29, 4,  8,  44, 1,  33, 24, 2,  27, 11, 28, 37, 21, 39, 41,
                                25, 15, 16, 17, 23, 6,  22, 34, 30, 12, 13, 14, 43, 42}));
    EXPECT_EQ(GetFrameTimingTotals().fixedStepCount, 0u); // zeroed by the present
}

// The other calls of the frame, across the fakes, in their order (without
// build settings no mouse events are sent).
TEST_F(PlayerLoopTest, TheModulesAndServicesRunBetweenTheHooksInFrameOrder)
{
    BackgroundJobQueue::Get().QueueMainThreadCallback([](void*) { Note("main-thread callbacks"); }, nullptr);
    PlayerLoop(false, true, nullptr);

    std::vector<std::string> services;
    for (const std::string& event : g_Events)
        if (!IsHookNumber(event))
            services.push_back(event);
    EXPECT_EQ(services, (std::vector<std::string>{"main-thread callbacks",
                                                  "streamed bundles",
                                                  "renderer updates",
                                                  "deferred events",
                                                  "background completions",
                                                  "audio fixed",
                                                  "networking",
                                                  "audio update",
                                                  "procedural materials",
                                                  "transformed renderers",
                                                  "skinning",
                                                  "native messages",
                                                  "audio before render",
                                                  "offscreen cameras",
                                                  "cameras/0",
                                                  "splash",
                                                  "present 1",
                                                  "present 0",
                                                  "release renderers",
                                                  "shader changes",
                                                  "game center"}));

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

// Inside a fixed step everything reads the fixed clock; the hooks of the
// fixed step see it, those after it the frame clock again.
TEST_F(PlayerLoopTest, TheFixedStepsRunAsOftenAsTheFrameTimeAllows)
{
    PlayerLoop(false, true, nullptr); // first frame: one fixed step at time 0
    g_Now += 0.02;
    PlayerLoop(false, true, nullptr); // after a reset: +0.02 exactly, one step
    g_Now += 0.1;
    g_Events.clear();
    PlayerLoop(false, true, nullptr); // 0.1 s later: five steps
    int fixedSteps = 0;
    for (const std::string& event : g_Events)
        fixedSteps += event == "32" ? 1 : 0;
    EXPECT_EQ(fixedSteps, 5);
    int firstStepHooks = 0;
    for (const std::string& event : g_Events)
        firstStepHooks += event == "7" ? 1 : 0;
    EXPECT_EQ(firstStepHooks, 1);
    EXPECT_FALSE(m_Time->IsInsideFixedStep());
}

TEST_F(PlayerLoopTest, AStoppedClockCallsTheZeroScaleHookEveryFrameAndStepsOnlyOnce)
{
    m_Time->SetTimeScale(0.0f);
    int fixedSteps = 0, zeroScaleCalls = 0;
    for (int frame = 0; frame < 4; ++frame)
    {
        g_Now += 0.05;
        PlayerLoop(false, true, nullptr);
    }
    for (const std::string& event : g_Events)
    {
        fixedSteps += event == "32" ? 1 : 0;
        zeroScaleCalls += event == "5" ? 1 : 0;
    }
    EXPECT_EQ(fixedSteps, 1);
    EXPECT_EQ(zeroScaleCalls, 4);
}

// A frame started from inside a frame is refused with the error, once per
// nested call, and the outer frame goes on unchanged.
TEST_F(PlayerLoopTest, ANestedFrameIsRefusedAndTheOuterFrameCarriesOn)
{
    GetPlayerLoopHooks().windZonesUpdate = [] { PlayerLoop(false, true, nullptr); };
    ReportCapture log;
    PlayerLoop(false, true, nullptr);
    EXPECT_EQ(log.CountContaining("the PlayerLoop internal function has been called recursively"), 1);
    EXPECT_EQ(m_Time->GetFrameCount(), 2); // the nested call advanced the time only
    EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 1);
    EXPECT_EQ(Hooks().back(), "42");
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
    int updates = 0;
    for (const std::string& event : g_Events)
        updates += event == "24" ? 1 : 0;
    EXPECT_EQ(updates, 3);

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
    GetPlayerLoopHooks().endOfFrameHook = [] { GetRendererScene().AddIntermediateRenderer(*renderer); };
    PlayerLoop(true, true, nullptr);
    EXPECT_EQ(m_Device.CountCalls("PresentFrame"), 0);
    EXPECT_EQ(m_Device.CountCalls("BeginFrame"), 0);
    int releases = 0;
    for (const std::string& event : g_Events)
        releases += event == "release renderers" ? 1 : 0;
    EXPECT_EQ(releases, 2);
}

TEST_F(PlayerLoopTest, TheFrameObserverIsCalledTwicePerFrame)
{
    struct Observer : IPlayerFrameObserver
    {
        void OnFrameStep() override { Note("observer"); }
    } observer;
    PlayerLoop(false, true, &observer);
    std::vector<std::string> around;
    for (size_t i = 0; i < g_Events.size(); ++i)
        if (g_Events[i] == "observer")
            around.push_back(g_Events[i - 1]);
    EXPECT_EQ(around, (std::vector<std::string>{"34", "native messages"}));
}

TEST_F(PlayerLoopTest, TheTargetFrameRateIsStoredAndTheShellTold)
{
    EXPECT_EQ(GetTargetFrameRate(), -1);
    SetTargetFrameRate(0);
    EXPECT_EQ(GetTargetFrameRate(), 0);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"frame rate 0"}));
    SetTargetFrameRate(-1);
}

TEST_F(PlayerLoopTest, TheWindStepAdvancesTheChangedTreesAtTheFrameTime)
{
    ASSERT_NE(m_SavedHooks.windZonesUpdate, nullptr) << "the player installs the wind step";
    WindManager& wind = *GetWindManager();
    TreeWindState changed, unchanged;
    wind.GetStates().push_back(WindStateEntry{&changed, true});
    wind.GetStates().push_back(WindStateEntry{&unchanged, false});
    g_Now = 52.5;
    m_Time->Update();
    m_SavedHooks.windZonesUpdate();
    const double now = double(float(m_Time->GetCurTime()));
    EXPECT_EQ(changed.GetLastTime(), now);
    EXPECT_EQ(unchanged.GetLastTime(), now);
    EXPECT_FALSE(wind.GetStates()[0].changed);
    EXPECT_EQ(wind.GetLastUpdateTime(), float(now));
    wind.GetStates().clear();
}
} // namespace PlayerLoopTests
