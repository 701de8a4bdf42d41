#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Classes/HeadlessDisplay.h"
#include "platform-ios/ShellServices.h"
#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/player/BuildSettings.h"
#include "runtime/player/BuiltinResourceManager.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/PlayerPause.h"
#include "runtime/player/PlayerStartup.h"
#include "runtime/player/TimeManager.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/Transform.h"
#include "runtime/shaders/Shader.h"
#include "tests/support/ReportCapture.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/databuilder/SampleDataBuilder.h"

// The whole life of the player in one process, in the shell's order, on the
// data builder's sample: what each stage leaves behind, the first scene's
// awakening between the scene-load hooks, and a shutdown that leaves no
// object alive.
namespace
{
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
} // namespace

TEST(PlayerStartup, TheSampleStartsRunsAndShutsDownInTheShellsOrder)
{
    TemporaryFolder folder;
    std::string data = folder / "Data";
    char program[] = "player_startup_tests";
    char* argv[] = {program, nullptr};

    RegisterShellServices();
    ASSERT_TRUE(RuntimeInitialize(1, argv));
    {
        std::string error;
        ASSERT_TRUE(BuildSampleData(data, error)) << error;
    }
    ASSERT_TRUE(StartPlayerScriptingRuntime((data + "/Managed").c_str()));

    ReportCapture log;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(data.c_str(), folder.Path().c_str())) << log.Console();
    // The six managers graphics start-up needs are in their slots; the rest wait.
    for (int slot :
         {kManagerPlayerSettings, kManagerInputManager, kManagerBuildSettings, kManagerGraphicsSettings,
          kManagerQualitySettings, kManagerRuntimeInitializeOnLoadManager})
        EXPECT_NE(GetManagerFromTable(slot), nullptr) << slot;
    EXPECT_EQ(GetManagerFromTable(kManagerTimeManager), nullptr);

    const int apis[] = {3, 2};
    GfxDevice* device = CreateHeadlessDisplayDevice(apis, 2);
    ASSERT_NE(device, nullptr) << log.Console();
    ASSERT_TRUE(PlayerInitEngineGraphics()) << log.Console();
    ASSERT_TRUE(InitializeEngineGraphics()); // a second time prints nothing
    // The built-in shaders come from the builder's default resources, named by their texts.
    for (const char* resource : {"Internal-ErrorShader.shader", "Internal-Clear.shader"})
    {
        auto* shader = dynamic_object_cast<Shader>(GetBuiltinResourceManager().GetResource(48, resource));
        ASSERT_NE(shader, nullptr) << resource;
        EXPECT_STREQ(shader->GetName(), std::string(resource) == "Internal-Clear.shader"
                                            ? "Hidden/Internal-Clear"
                                            : "Hidden/InternalErrorShader");
    }
    EXPECT_EQ(log.Console().find("Initialize engine version: "),
              log.Console().rfind("Initialize engine version: "));
    ASSERT_NE(GetTimeManagerPtr(), nullptr);
    for (int slot : {kManagerTagManager, kManagerDelayedCallManager, kManagerResourceManager})
        EXPECT_NE(GetManagerFromTable(slot), nullptr) << slot;
    EXPECT_EQ(GetBuildSettings().m_GraphicsAPIs.size(), 2u);

    // level0 in the first-scene mode: the start-up methods' hooks run before
    // and after its objects wake, and ours after theirs.
    GlobalCallbacks::Get().sceneLoadedBeforeAwake.Register(&BeforeAwake);
    GlobalCallbacks::Get().sceneLoadedAfterAwake.Register(&AfterAwake);
    ASSERT_TRUE(PlayerStartFirstScene()) << log.Console();
    GlobalCallbacks::Get().sceneLoadedBeforeAwake.Unregister(&BeforeAwake);
    GlobalCallbacks::Get().sceneLoadedAfterAwake.Unregister(&AfterAwake);
    EXPECT_EQ(g_SceneEvents, (std::vector<std::string>{"before 2 camera asleep", "after 2 camera awake"}));
    Transform* camera = FindGameObjectWithPath("Main Camera");
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetGameObject().GetTag(), 5u);

    for (int frame = 0; frame < 3; ++frame)
        PlayerLoop(false, true, nullptr);
    EXPECT_EQ(GetTimeManager().GetFrameCount(), 3);
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);

    // Shutdown: a game object kept across levels (hide flag 4) goes with the
    // rest, managers last; nothing stays alive.
    CreateGameObjectWithHideFlags("Kept", true, 4, "Transform", nullptr);
    EXPECT_TRUE(PlayerCleanup(true));
    size_t alive = 0;
    for (const auto& entry : *GetInstanceIDMap())
        alive += entry.second != nullptr ? 1 : 0;
    EXPECT_EQ(alive, 0u);
    for (int slot = 0; slot < kManagerSlotCount; ++slot)
        EXPECT_EQ(GetManagerFromTable(slot), nullptr) << slot;
    DestroyHeadlessDisplayDevice();
    RuntimeCleanup();
    EXPECT_FALSE(IsRuntimeInitialized());
}
