// The player's answers to the application natives: the quit flag, the
// resources by path and the neutral answers without
// a screen manager or device.
#include <gtest/gtest.h>

#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/player/PlayerApplicationPlatform.h"
#include "runtime/player/ResourceManager.h"
#include "runtime/settings/InputManager.h"
#include "runtime/shaders/ProceduralMaterialModule.h"

namespace
{
// The table gets a plain pointer, so the caller has to clear the slot before deleting the manager,
// or the table would be left with a dangling one.
template <class T> T* MakeManager(ManagerSlot slot)
{
    T* manager = static_cast<T*>(CreateObjectOfClass(T::kClassID));
    SetManagerPtrInTable(slot, manager);
    return manager;
}

TEST(PlayerApplicationPlatform, QuitSetsTheInputManagersFlag)
{
    PlayerApplicationPlatform hooks;
    hooks.RequestQuit(); // no input manager yet: nothing to set
    // The manager is published after the hooks were made and used once, so the next request passes
    // only if the hooks look it up at the time of the call.
    InputManager* input = MakeManager<InputManager>(kManagerInputManager);
    hooks.RequestQuit();
    EXPECT_TRUE(input->GetQuitRequested());
    SetManagerPtrInTable(kManagerInputManager, nullptr);
    DeleteObjectLocked(input);
}

TEST(PlayerApplicationPlatform, ResourcesAreTheManagersEntriesUnderTheLowerCasePath)
{
    PlayerApplicationPlatform hooks;
    dynamic_array<int32_t> found(kMemTempAlloc);
    hooks.FindResources("prefabs/player", found); // no resource manager: nothing
    EXPECT_TRUE(found.empty());

    ResourceManager* resources = MakeManager<ResourceManager>(kManagerResourceManager);
    resources->m_Container.insert({"prefabs/player", PPtr<Object>(7)});
    resources->m_Container.insert({"prefabs/players", PPtr<Object>(8)});
    resources->m_Container.insert({"prefabs/player", PPtr<Object>(3)});
    // The path is lowered to "prefabs/player" and matched whole, so 8 under "prefabs/players"
    // stays out. The two entries under the same key come back in the order they were inserted, 7
    // then 3, not sorted by ID.
    hooks.FindResources("Prefabs/Player", found);
    EXPECT_EQ(std::vector<int32_t>(found.begin(), found.end()), (std::vector<int32_t>{7, 3}));
    // No result is checked: the call only has to return when the ID has no dependency record.
    hooks.PreloadResourceDependencies(7); // no dependencies recorded
    SetManagerPtrInTable(kManagerResourceManager, nullptr);
    DeleteObjectLocked(resources);
}

class CountingProceduralMaterials : public IProceduralMaterialModule
{
public:
    void Update() override { ++updates; }
    void WaitForCompletion() override { ++waits; }
    int updates = 0;
    int waits = 0;
};

TEST(PlayerApplicationPlatform, ResourceLoadsFinishThePublishedProceduralMaterials)
{
    PlayerApplicationPlatform hooks;
    hooks.FinishProceduralMaterials(); // no module: nothing to wait for
    CountingProceduralMaterials procedural;
    // The published module is a local, so it is withdrawn again before it goes out of scope.
    SetProceduralMaterialModule(&procedural);
    hooks.FinishProceduralMaterials();
    SetProceduralMaterialModule(nullptr);
    EXPECT_EQ(procedural.waits, 1);
    // Finishing waits for the module once and does not run its per-frame update.
    EXPECT_EQ(procedural.updates, 0);
}

TEST(PlayerApplicationPlatform, WithoutScreenOrDeviceTheAnswersAreNeutral)
{
    PlayerApplicationPlatform hooks;
    dynamic_array<ScreenResolutionRecord> modes(kMemTempAlloc);
    hooks.GetResolutions(modes);
    EXPECT_TRUE(modes.empty());
    // With no screen manager these two requests have nothing to act on and only need to return.
    hooks.RequestResolution(640, 480, true, 60);
    hooks.SetSleepTimeout(-1);
    EXPECT_EQ(hooks.GetScreenWidth(), 0);
    EXPECT_EQ(hooks.GetScreenOrientation(), 0);
    EXPECT_FALSE(hooks.SupportsRenderTextures());
    EXPECT_FALSE(hooks.SupportsRenderTextureFormat(0));
    EXPECT_EQ(hooks.GetGraphicsDeviceType(), 0);
}

} // namespace
