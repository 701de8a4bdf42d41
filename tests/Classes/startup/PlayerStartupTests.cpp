#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/text/Font.h"

#include "Classes/TavroAppController.h"
#include "Classes/tavro/DisplayManager.h"
#include "platform-ios/DeviceInfo.h"
#include "platform-ios/TavroEngine.h"
#include "platform/eagl/EAGLLayer.h"
#include "platform/uikit/DeviceFacts.h"
#include "platform/uikit/UIKitApplication.h"
#include "platform/uikit/UIKitDeviceVersion.h"
#include "platform/uikit/UIKitInfoPlist.h"
#include "platform/uikit/UIKitRunLoop.h"
#include "platform/uikit/UIKitView.h"
#include "runtime/bindings/scripting/ApplicationPlatform.h"
#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderloop/DeferredShading.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/launch/PlayerStartup.h"
#include "runtime/persistence/persistentmanager/BuiltinResourceManager.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/PlayerPause.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/Shader.h"
#include "tests/Classes/support/ShellLaunch.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"

// The whole life of the application in one process, as the system drives it,
// on the data builder's sample and real OpenGL ES surfaces: launch without
// graphics, the first activation's deferred start, the display link's paced
// frames, resigning and regaining activity, and termination, which leaves no
// object alive. Time comes from a hand-stepped clock.
namespace
{
struct Pixel
{
    int r, g, b;
    bool operator==(const Pixel& other) const { return r == other.r && g == other.g && b == other.b; }
};

std::ostream& operator<<(std::ostream& out, const Pixel& pixel)
{
    return out << pixel.r << "," << pixel.g << "," << pixel.b;
}

// Clears the engine's colour buffer as a frame would, presents the main
// display and reads the layer's centre back.
Pixel ClearAndPresent(TavroAppController& controller)
{
    TavroDisplaySurfaceGLES* surface = controller.MainDisplay()->SurfaceGLES();
    ContextScope scope(surface);
    TavroStartFrame(surface->engineColorBuffer, surface->engineDepthBuffer);
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    GetGfxDevice().Clear(kGfxClearAll, color, 1.0f, 0);
    DisplayManager::Instance()->Present();
    std::vector<uint8_t> pixels(size_t(surface->systemWidth) * surface->systemHeight * 4);
    if (!EAGLLayerReadPixels(surface->layer, pixels.data(), int32_t(surface->systemWidth),
                             int32_t(surface->systemHeight)))
        return Pixel{-1, -1, -1};
    const size_t centre =
        (size_t(surface->systemHeight / 2) * surface->systemWidth + surface->systemWidth / 2) * 4;
    return Pixel{pixels[centre], pixels[centre + 1], pixels[centre + 2]};
}

std::vector<std::string> g_SceneEvents;

void Note(const char* phase, int32_t loadKind)
{
    bool cameraActive = FindGameObjectWithPath("Main Camera") != nullptr;
    g_SceneEvents.push_back(std::string(phase) + " " + std::to_string(loadKind) +
                            (cameraActive ? " camera awake" : " camera asleep"));
}

void BeforeAwake(uint32_t, LoadedObjectQueue*, int32_t loadKind)
{
    Note("before", loadKind);
}

void AfterAwake(uint32_t, LoadedObjectQueue*, int32_t loadKind)
{
    Note("after", loadKind);
}

// A volume mesh of the deferred paths as the render loop finds it: the
// player's built-in mesh, closed and convex around `inside` with every front
// face outwards, each face plane at least `nearestFace` from the point (the
// spheres hold the whole unit sphere), its bounds as given.
struct VolumeMesh
{
    const char* name;
    size_t triangles;
    Vector3f inside;
    float nearestFace;
    Vector3f boundsCenter, boundsExtentMin, boundsExtentMax;
};

void ExpectVolumeMesh(const VolumeMesh& expected)
{
    SCOPED_TRACE(expected.name);
    Mesh* mesh = FindDeferredMeshResource(expected.name);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh, GetBuiltinResourceManager().GetResource(Mesh::kClassID, expected.name));
    const AABB& bounds = mesh->GetBounds();
    for (int axis = 0; axis < 3; ++axis)
    {
        EXPECT_NEAR(bounds.m_Center[axis], expected.boundsCenter[axis], 1e-4f) << axis;
        EXPECT_GE(bounds.m_Extent[axis], expected.boundsExtentMin[axis] - 1e-4f) << axis;
        EXPECT_LE(bounds.m_Extent[axis], expected.boundsExtentMax[axis] + 1e-4f) << axis;
    }
    std::vector<Vector3f> positions(mesh->GetVertexCount());
    mesh->ExtractVertices(positions.data());
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    mesh->GetTriangles(triangles);
    ASSERT_EQ(triangles.size(), expected.triangles * 3);
    for (size_t i = 0; i < triangles.size(); i += 3)
    {
        const Vector3f& a = positions[triangles[i]];
        const Vector3f& b = positions[triangles[i + 1]];
        const Vector3f& c = positions[triangles[i + 2]];
        const Vector3f normal = Normalize(Cross(b - a, c - a));
        // Fronts wind clockwise seen from outside: the normal of the winding points out.
        EXPECT_GE(Dot(normal, a - expected.inside), expected.nearestFace) << "face " << i / 3;
        // Convex: no corner of the mesh lies outside the face's plane.
        for (const Vector3f& corner : positions)
            EXPECT_LE(Dot(normal, corner - a), 1e-4f) << "face " << i / 3;
    }
}
} // namespace

TEST(PlayerStartup, TheApplicationLaunchesRunsPacedFramesAndTerminatesInTheShellsOrder)
{
    // The builder program writes the data: in this process the engine starts only with the application.
    TemporaryFolder folder;
    ASSERT_TRUE(WriteSampleWithBuilder(TAVRO_DATA_BUILDER_PATH, folder));
    ManualShellClock clock;
    PrepareShellLaunch("player_startup_tests", folder);
    g_SceneEvents.clear();

    ReportCapture log;
    TavroAppController controller;
    UIKitSetApplicationDelegate(&controller);
    ASSERT_TRUE(controller.DidFinishLaunching(UIKitLaunchOptions()));
    // Launch: the engine runs without graphics; the six managers graphics
    // start-up needs are in their slots, the rest wait.
    for (int slot :
         {kManagerPlayerSettings, kManagerInputManager, kManagerBuildSettings, kManagerGraphicsSettings,
          kManagerQualitySettings, kManagerRuntimeInitializeOnLoadManager})
        EXPECT_NE(GetManagerFromTable(slot), nullptr) << slot;
    EXPECT_EQ(GetManagerFromTable(kManagerTimeManager), nullptr);
    EXPECT_EQ(TavroSelectedRenderingAPI(), kApiOpenGLES3);
    EXPECT_EQ(controller.MainDisplay()->Surface(), nullptr);
    // The device facts scripts read are the shell's, in place of the player's neutral ones.
    EXPECT_STREQ(GetApplicationPlatform().GetDeviceModel().c_str(), TavroGetDeviceModel());
    EXPECT_NE(GetApplicationPlatform().GetOperatingSystem(), "");

    // The first activation only schedules the second stage, once.
    UIKitApplicationBecomeActive();
    UIKitApplicationResignActive();
    UIKitApplicationBecomeActive();
    EXPECT_TRUE(TavroAppController::StartScheduled());
    EXPECT_FALSE(TavroAppController::EngineReady());
    GlobalCallbacks::Get().sceneLoadedBeforeAwake.Register(&BeforeAwake);
    GlobalCallbacks::Get().sceneLoadedAfterAwake.Register(&AfterAwake);
    EXPECT_TRUE(UIKitRunLoop::Main().RunOnce(clock.now));
    GlobalCallbacks::Get().sceneLoadedBeforeAwake.Unregister(&BeforeAwake);
    GlobalCallbacks::Get().sceneLoadedAfterAwake.Unregister(&AfterAwake);
    ASSERT_TRUE(TavroAppController::EngineReady()) << log.Console();
    // The built-in shaders come from the builder's default resources, named by their texts.
    for (const char* resource : {"Internal-ErrorShader.shader", "Internal-Clear.shader"})
    {
        auto* shader = dynamic_object_cast<Shader>(GetBuiltinResourceManager().GetResource(48, resource));
        ASSERT_NE(shader, nullptr) << resource;
        EXPECT_STREQ(shader->GetName(), std::string(resource) == "Internal-Clear.shader"
                                            ? "Hidden/Internal-Clear"
                                            : "Hidden/InternalErrorShader");
    }
    // Graphics start-up loaded the error shader through the built-in resources.
    EXPECT_EQ(Shader::GetErrorShader(),
              GetBuiltinResourceManager().GetResource(48, "Internal-ErrorShader.shader"));
    EXPECT_NE(Shader::GetErrorForm(), nullptr);
    ASSERT_NE(Shader::GetClearShader(), nullptr);
    EXPECT_TRUE(Shader::GetClearShader()->IsSupported());
    EXPECT_EQ(Shader::GetClearShader(), GetBuiltinResourceManager().GetResource(48, "Internal-Clear.shader"));
    // The GUI's clip shaders, one pass each.
    for (const char* resource : {"Internal-GUITextureClip.shader", "Internal-GUITextureClipText.shader"})
    {
        auto* shader = dynamic_object_cast<Shader>(GetBuiltinResourceManager().GetResource(48, resource));
        ASSERT_NE(shader, nullptr) << resource;
        EXPECT_EQ("Hidden/" + std::string(resource, std::strlen(resource) - 7), shader->GetName());
        EXPECT_TRUE(shader->IsSupported()) << resource;
    }
    // The built-in font is the embedded DejaVu Sans, answering to "Arial" too,
    // and draws its glyphs into its own atlas.
    auto* arial = dynamic_object_cast<TextRenderingPrivate::Font>(
        GetBuiltinResourceManager().GetResource(128, "Arial.ttf"));
    ASSERT_NE(arial, nullptr);
    EXPECT_TRUE(arial->IsDynamic());
    EXPECT_EQ(arial->m_FontNames, (FontFamilyNames{"DejaVu Sans", "Arial"}));
    EXPECT_GT(arial->m_Ascent, 0.0f);
    const uint16_t text[] = {'A', 'g'};
    EXPECT_TRUE(arial->RequestCharacters(text, 2, 0, 0, nullptr, 1.0f));
    EXPECT_GT(arial->GetCharacterAdvance('A', 0, 0), 0.0f);
    // The deferred paths' volumes: the probe box of edge 1, the point lights'
    // spheres and the spot lights' pyramid (apex at the light, base at z = 1).
    // Filling the default table opened every name, so the render loop's
    // lookups are not refused.
    EXPECT_TRUE(GetBuiltinResourceManager().GetAllowAll());
    const VolumeMesh volumes[] = {
        {"Cube.fbx", 12, Vector3f(0, 0, 0), 0.5f - 1e-4f, Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f),
         Vector3f(0.5f, 0.5f, 0.5f)},
        {"icosahedron.fbx", 20, Vector3f(0, 0, 0), 1.0f, Vector3f(0, 0, 0), Vector3f(1, 1, 1),
         Vector3f(1.3f, 1.3f, 1.3f)},
        {"icosphere.fbx", 320, Vector3f(0, 0, 0), 1.0f, Vector3f(0, 0, 0), Vector3f(1, 1, 1),
         Vector3f(1.05f, 1.05f, 1.05f)},
        {"pyramid.fbx", 6, Vector3f(0, 0, 0.5f), 0.2f, Vector3f(0, 0, 0.5f), Vector3f(1, 1, 0.5f),
         Vector3f(1, 1, 0.5f)},
    };
    for (const VolumeMesh& volume : volumes)
        ExpectVolumeMesh(volume);
    EXPECT_EQ(g_SceneEvents, (std::vector<std::string>{"before 2 camera asleep", "after 2 camera awake"}));
    EXPECT_EQ(log.Console().find("Initialize engine version: "),
              log.Console().rfind("Initialize engine version: "));

    // The game UI draws one frame that is not shown, then the first shown one.
    EXPECT_EQ(controller.FramesRun(), 2u);
    EXPECT_EQ(TavroAppController::PresentedFrames(), 1);
    EXPECT_EQ(GetTimeManager().GetFrameCount(), 2);
    TavroDisplaySurfaceBase* surface = controller.MainDisplay()->Surface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->systemWidth, 320u);
    EXPECT_EQ(surface->systemHeight, 480u);
    EXPECT_EQ(surface->targetWidth, 320u);
    EXPECT_EQ(surface->screenshotSource, 1);

    // No target frame rate set: 30 frames per second, every second refresh.
    ASSERT_NE(controller.DisplayLink(), nullptr);
    EXPECT_EQ(controller.DisplayLink()->GetFrameInterval(), 2);
    const double start = clock.now;
    for (int tick = 0; tick < 3; ++tick)
        UIKitRunLoop::Main().RunOnce(start + 10.0);
    EXPECT_EQ(controller.FramesRun(), 5u);
    EXPECT_DOUBLE_EQ(clock.now, start + 3 * 2.0 / 60.0);
    EXPECT_EQ(TavroAppController::PresentedFrames(), 4);
    // A rate the game sets re-times the display link at the end of the next
    // frame (its next tick was already due): every refresh at 60; a rate of 0
    // later paces as the unset rate does.
    SetTargetFrameRate(60);
    UIKitRunLoop::Main().RunOnce(clock.now + 10.0);
    EXPECT_EQ(controller.DisplayLink()->GetFrameInterval(), 1);
    EXPECT_EQ(TavroAcceptsInputEachFrame(), UIKitProcessorCount() > 1);
    UIKitRunLoop::Main().RunOnce(clock.now + 10.0);
    const double paced = clock.now;
    UIKitRunLoop::Main().RunOnce(clock.now + 10.0);
    EXPECT_DOUBLE_EQ(clock.now, paced + 1.0 / 60.0);
    SetTargetFrameRate(0);
    UIKitRunLoop::Main().RunOnce(clock.now + 10.0);
    EXPECT_EQ(controller.DisplayLink()->GetFrameInterval(), 2);
    EXPECT_FALSE(TavroAcceptsInputEachFrame());
    SetTargetFrameRate(-1);

    // What the engine draws reaches the layer: straight into the system
    // buffer at the screen's size, through the target texture when the game
    // renders at another size.
    EXPECT_EQ(ClearAndPresent(controller), (Pixel{64, 128, 191}));
    GetScreenManager()->RequestResolution(160, 240, true, 0);
    UIKitRunLoop::Main().RunOnce(clock.now + 10.0);
    surface = controller.MainDisplay()->Surface();
    EXPECT_EQ(surface->targetWidth, 160u);
    EXPECT_EQ(surface->systemWidth, 320u);
    EXPECT_NE(surface->systemColorBuffer, nullptr);
    EXPECT_EQ(ClearAndPresent(controller), (Pixel{64, 128, 191}));
    // The present drew through the screen's blit texture, sized after the
    // engine's colour buffer.
    auto* blit = static_cast<Texture*>(GetScreenManager()->GetLowerResBlitTexture());
    ASSERT_NE(blit, nullptr);
    EXPECT_EQ(blit->GetDataWidth(), 160);
    EXPECT_EQ(blit->GetDataHeight(), 240);
    EXPECT_FLOAT_EQ(blit->GetTexelSizeX(), 1.0f / 160.0f);
    // A plug-in that asks for the texture cache gets a target made by it,
    // and the frame still reaches the layer through it.
    struct CachingDelegate : RenderPluginDelegate
    {
        void OnBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams& params) override
        {
            params.useTextureCache = 1;
        }
    } caching;
    controller.SetRenderDelegate(&caching);
    GetScreenManager()->RequestResolution(200, 300, true, 0);
    UIKitRunLoop::Main().RunOnce(clock.now + 10.0);
    TavroDisplaySurfaceGLES* cached = controller.MainDisplay()->SurfaceGLES();
    ASSERT_NE(cached->textureCache, nullptr);
    ASSERT_NE(cached->textureCacheTexture, nullptr);
    ASSERT_NE(cached->pixelBuffer, nullptr);
    EXPECT_EQ(cached->targetColorTexture, GetGLTextureFromCVTextureCache(cached->textureCacheTexture));
    EXPECT_EQ(ClearAndPresent(controller), (Pixel{64, 128, 191}));
    controller.SetRenderDelegate(nullptr);
    GetScreenManager()->RequestResolution(160, 240, true, 0);
    UIKitRunLoop::Main().RunOnce(clock.now + 10.0);
    EXPECT_EQ(controller.MainDisplay()->SurfaceGLES()->textureCache, nullptr);

    const int framesBefore = int(controller.FramesRun());

    // A change of the allowed orientations has the shell evaluate the
    // interface rotation again.
    const int rotationsBefore = UIKitRotationAttemptCount();
    GetScreenManager()->SetAllowedOrientation(kAllowPortraitUpsideDown, true);
    EXPECT_EQ(UIKitRotationAttemptCount(), rotationsBefore + 1);

    // Resigning with the default background behaviour draws one last frame and
    // pauses; ticks then run nothing until the application is active again.
    UIKitApplicationResignActive();
    EXPECT_EQ(int(controller.FramesRun()), framesBefore + 1);
    EXPECT_EQ(GetPlayerPause(), PlayerPauseState::kPaused);
    UIKitRunLoop::Main().RunOnce(clock.now + 10.0);
    UIKitRunLoop::Main().RunOnce(clock.now + 10.0);
    EXPECT_EQ(int(controller.FramesRun()), framesBefore + 1);
    EXPECT_TRUE(controller.HasSnapshotView());
    UIKitApplicationBecomeActive();
    EXPECT_FALSE(controller.HasSnapshotView());
    EXPECT_EQ(GetPlayerPause(), PlayerPauseState::kRunning);
    UIKitRunLoop::Main().RunOnce(clock.now + 10.0);
    EXPECT_EQ(int(controller.FramesRun()), framesBefore + 2);

    // Termination shuts the engine down to the core runtime; a second
    // shutdown (the game's quit came first) does nothing.
    controller.WillTerminate();
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        EXPECT_EQ(GetManagerFromTable(slot), nullptr) << slot;
    EXPECT_FALSE(IsRuntimeInitialized());
    EXPECT_EQ(GetInstanceIDMap(), nullptr);
    TavroShutdownEngine();
    UIKitRunLoop::Main().Reset();
    TavroResetRenderingSelection();
}

namespace
{
// What one launch shows of its run: the shell's and the engine's frame
// counts, the first scene's camera and everything printed on the way.
struct LaunchRun
{
    uint64_t framesRun = 0;
    int presentedFrames = 0;
    int engineFrames = 0;
    uint32_t targetWidth = 0;
    bool cameraFound = false;
    std::string console;
};

// A whole launch, as the program's main and the system drive it: the launch
// steps, the two start-up stages, five frames, one more at a size the game
// asks for, termination and the controller's end.
void LaunchRunAndTerminate(const TemporaryFolder& folder, LaunchRun& run)
{
    ManualShellClock clock;
    PrepareShellLaunch("player_startup_tests", folder);
    ReportCapture log;
    {
        TavroAppController controller;
        ASSERT_TRUE(LaunchAndRunFrames(controller, clock, 5, log));
        run.framesRun = controller.FramesRun();
        run.presentedFrames = TavroAppController::PresentedFrames();
        run.engineFrames = GetTimeManager().GetFrameCount();
        run.cameraFound = FindGameObjectWithPath("Main Camera") != nullptr;
        run.targetWidth = controller.MainDisplay()->Surface()->targetWidth;
        // The game's own size for its last frame ends with it.
        GetScreenManager()->RequestResolution(160, 240, true, 0);
        UIKitRunLoop::Main().RunOnce(clock.now + 10.0);
        EndLaunchedApplication(controller);
        EXPECT_FALSE(IsRuntimeInitialized());
    }
    // Less what differs between any two runs: a time measured and the ids of
    // the threads started.
    std::istringstream lines(log.Console());
    for (std::string line; std::getline(lines, line);)
        if (line.find("UnloadTime: ") == std::string::npos &&
            line.find("Thread -> id: ") == std::string::npos)
            run.console += line + "\n";
}
} // namespace

TEST(PlayerStartup, ASecondLaunchInTheProcessRunsItsFramesAsTheFirstDid)
{
    TemporaryFolder folder;
    ASSERT_TRUE(WriteSampleWithBuilder(TAVRO_DATA_BUILDER_PATH, folder));
    LaunchRun first;
    ASSERT_NO_FATAL_FAILURE(LaunchRunAndTerminate(folder, first));
    EXPECT_EQ(first.framesRun, 5u);
    EXPECT_EQ(first.presentedFrames, 4);
    EXPECT_EQ(first.engineFrames, 5);
    EXPECT_EQ(first.targetWidth, 320u);
    EXPECT_TRUE(first.cameraFound);
    EXPECT_NE(first.console.find("Initialize engine version: "), std::string::npos) << first.console;

    LaunchRun second;
    ASSERT_NO_FATAL_FAILURE(LaunchRunAndTerminate(folder, second));
    EXPECT_EQ(second.framesRun, first.framesRun);
    EXPECT_EQ(second.presentedFrames, first.presentedFrames);
    EXPECT_EQ(second.engineFrames, first.engineFrames);
    EXPECT_EQ(second.targetWidth, first.targetWidth);
    EXPECT_EQ(second.cameraFound, first.cameraFound);
    EXPECT_EQ(second.console, first.console);
}
