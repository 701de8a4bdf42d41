/*
 * Drives the runtime scene manager through resolving, creating, activating, merging and unloading
 * scenes, and checks which objects, level managers and callbacks result. The fixture puts a build
 * list of four scenes in the manager table, throws away the scene its base class made, and starts
 * each test on a new scene manager with no scene in it. Two callbacks write active-scene changes
 * and unloads into one shared list as text, so a test can compare their order, and a report
 * capture holds the messages logged. Teardown unregisters the callbacks first, which keeps its own
 * cleanup out of that list.
 */
#include "LifetimeStandIns.h"
#include "SceneTest.h"

#include <cstring>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/persistentmanager/LoadedObjectQueue.h"
#include "runtime/scene/AddComponent.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/settings/BuildSettings.h"
#include "tests/support/ReportCapture.h"

namespace
{
// Global because the callbacks are plain functions with no user data; SetUp empties it, so entries
// don't pass from one test to the next.
std::vector<std::string> g_SceneEvents;
void OnActiveChanged(int32_t previous, int32_t next)
{
    g_SceneEvents.push_back("active " + std::to_string(previous) + " -> " + std::to_string(next));
}
void OnUnloaded(int32_t handle)
{
    g_SceneEvents.push_back("unloaded " + std::to_string(handle));
}

class SceneManagerTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        g_SceneEvents.clear();
        // A build of four scenes.
        for (const char* path :
             {"Assets/Title.scene", "Assets/Board.scene", "Assets/Rooms/Shop.scene", "Assets/End.scene"})
            m_Build.scenes.push_back(path);
        m_Build.UpdateLevelFileNames();
        SetManagerPtrInTable(kManagerBuildSettings, &m_Build);
        // Every test starts on a manager of its own, without the test scene.
        ReleaseLevelManagers();
        // The table's level managers are gone by now; this takes those still held by scene records
        // and then the scene manager itself, so m_Scenes must be fetched afterwards.
        DropScenes();
        m_Scenes = &GetRuntimeSceneManager();
        // Registered after the old scenes are dropped, so their removal leaves no entry in the
        // event list.
        GlobalCallbacks::Get().activeSceneChanged.Register(&OnActiveChanged);
        GlobalCallbacks::Get().sceneUnloaded.Register(&OnUnloaded);
    }
    void TearDown() override
    {
        GlobalCallbacks::Get().activeSceneChanged.Unregister(&OnActiveChanged);
        GlobalCallbacks::Get().sceneUnloaded.Unregister(&OnUnloaded);
        ReleaseLevelManagers();
        DropScenes();
        // m_Build is a member of the fixture and dies with it, so the table must not keep pointing
        // at it.
        SetManagerPtrInTable(kManagerBuildSettings, nullptr);
        SceneTest::TearDown();
    }
    // A scene's level managers are engine objects that outlive its record;
    // left behind, a later test would find them among its own objects.
    static void DropScenes()
    {
        RuntimeSceneManager& scenes = GetRuntimeSceneManager();
        for (int i = 0; i < scenes.GetSceneCount(); ++i)
            scenes.GetSceneAt(i)->DestroyLevelManagers();
        DestroyRuntimeSceneManager();
    }
    static void ReleaseLevelManagers()
    {
        // Covers only the slots from the first level manager slot up; each is cleared after its
        // object is destroyed, so the table holds no dangling pointer.
        for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
        {
            DestroyObjectUnchecked(GetManagerFromTable(slot));
            SetManagerPtrInTable(slot, nullptr);
        }
    }
    static std::string Handle(const SceneRecord* scene) { return std::to_string(scene->GetHandle()); }
    static std::vector<Transform*> Roots(SceneRecord& scene)
    {
        std::vector<Transform*> roots;
        for (SceneRootNode* node = scene.GetRoots().First(); node != nullptr; node = node->next)
            roots.push_back(node->Owner());
        return roots;
    }

    BuildSettings m_Build{kMemBaseObject, kCreateObjectFromNonMainThread};
    RuntimeSceneManager* m_Scenes = nullptr;
    ReportCapture m_Log;
};
} // namespace

TEST_F(SceneManagerTest, RequestsResolveThroughTheBuildsSceneList)
{
    struct Row
    {
        const char* name;
        int32_t index;
        bool resolves;
        const char* scenePath;
        const char* levelFile;
        const char* sharedAssets;
        int32_t buildIndex;
        bool reports;
    };
    // A row looks up either by name, with index -1, or by index, with an empty name. Valid indices
    // are 0 to 3 for the four scenes, so 4 is the first past the end. A bad index fails silently,
    // while an unknown name is reported.
    const Row rows[] = {
        {"Board", -1, true, "Assets/Board.scene", "level1", "sharedassets1.assets", 1, false},
        // A path is known by what follows its first folder, without the extension.
        {"Rooms/Shop", -1, true, "Assets/Rooms/Shop.scene", "level2", "sharedassets2.assets", 2, false},
        {"Assets/Rooms/Shop.scene", -1, false, "", "", "", -1, true},
        {"", 3, true, "Assets/End.scene", "level3", "sharedassets3.assets", 3, false},
        {"", 4, false, "", "", "", -1, false},
        {"", -7, false, "", "", "", -1, false},
        {"Dragon", -1, false, "", "", "", -1, true},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.index));
        // Cleared for each row, so that after the loop the log holds only the last row's report.
        // The message check below relies on the Dragon row staying last.
        m_Log.Clear();
        ResolvedScenePaths paths;
        EXPECT_EQ(ResolveScenePath(row.name, row.index, paths), row.resolves);
        EXPECT_EQ(paths.scenePath, row.scenePath);
        EXPECT_EQ(paths.levelFilePath, row.levelFile);
        EXPECT_EQ(paths.sharedAssetsPath, row.sharedAssets);
        EXPECT_EQ(paths.buildIndex, row.buildIndex);
        EXPECT_EQ(m_Log.Count(), row.reports ? 1u : 0u);
    }
    EXPECT_EQ(
        m_Log.Reports()[0].message,
        "Scene 'Dragon' (-1) couldn't be loaded because it has not been added to the build settings or the "
        "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build "
        "Settings...");
    EXPECT_EQ(RequestSceneLoad("Dragon", -1, kLoadSceneSingle, false), nullptr);
}

TEST_F(SceneManagerTest, UnloadingTheActiveSceneActivatesTheNextAndTheLastOneStays)
{
    SceneRecord* a = m_Scenes->CreateAndActivateScene();
    GameObject& inA = MakeObject("InA");
    SceneRecord* b = m_Scenes->CreateScene();
    EXPECT_EQ(Roots(*a), std::vector<Transform*>{&TransformOf(inA)});
    EXPECT_LT(a->GetHandle(), 0);
    EXPECT_EQ(a->GetHandle() % 2, 0);

    // The ID and the handle text are copied now because the unload destroys both the object and
    // the scene.
    int32_t inAID = inA.GetInstanceID();
    std::string handleA = Handle(a);
    EXPECT_TRUE(m_Scenes->UnloadScene(a));
    EXPECT_EQ(m_Scenes->GetActiveScene(), b);
    EXPECT_EQ(FindLiveObjectByInstanceID(inAID), nullptr);
    // Handle 0 stands for no scene in the first entry. The switch to b is announced before a is
    // reported unloaded.
    EXPECT_EQ(g_SceneEvents,
              Strings({("active 0 -> " + handleA).c_str(), ("active " + handleA + " -> " + Handle(b)).c_str(),
                       ("unloaded " + handleA).c_str()}));

    EXPECT_FALSE(m_Scenes->UnloadScene(b));
    ASSERT_EQ(m_Log.Count(), 1u);
    EXPECT_EQ(m_Log.Reports()[0].message,
              "Unloading the last scene (build index: -1), is not supported. Please use "
              "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.");
    EXPECT_EQ(m_Log.Reports()[0].mode, uint32_t(kLogModeWarningWithPosition));
    EXPECT_EQ(m_Scenes->GetSceneCount(), 1);
}

TEST_F(SceneManagerTest, AScenesObjectsJoinItWhileItIsIntegrated)
{
    SceneRecord* loading = m_Scenes->CreateScene();
    loading->SetState(SceneRecord::kLoading);
    EXPECT_FALSE(m_Scenes->PrepareUnloadScene(loading)); // refused without a word
    // Between push and pop the scene counts as the active one, so new root objects join it even
    // though it is still loading.
    m_Scenes->PushIntegratingScene(loading);
    EXPECT_EQ(m_Scenes->GetActiveScene(), loading);
    GameObject& root = MakeObject("Root");
    EXPECT_EQ(Roots(*loading), std::vector<Transform*>{&TransformOf(root)});
    // Popping also finishes the load: the state becomes kLoaded, and the scene stays active
    // without a SetActiveScene call.
    m_Scenes->PopIntegratingScene();
    EXPECT_EQ(loading->GetState(), SceneRecord::kLoaded);
    EXPECT_EQ(m_Scenes->GetActiveScene(), loading);
    EXPECT_EQ(m_Log.Count(), 0u);
}

TEST_F(SceneManagerTest, OnlyRootGameObjectsSurviveLevelChangesAndDeadOnesAreDropped)
{
    m_Scenes->CreateAndActivateScene();
    GameObject& root = *CreateGameObject("Keeper", "Transform", "MeshFilter", nullptr);
    GameObject& child = MakeObject("Child");
    TransformOf(child).SetParent(&TransformOf(root));
    EXPECT_FALSE(m_Scenes->DontDestroyOnLoad(&child));
    EXPECT_EQ(m_Log.CountContaining(
                  "DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."),
              1);
    EXPECT_FALSE(m_Scenes->DontDestroyOnLoad(CreateObjectOfClass(TestTexture::kClassID)));

    // Passing a component keeps its whole game object, which also leaves the active scene's root
    // list.
    EXPECT_TRUE(m_Scenes->DontDestroyOnLoad(root.FindComponentExact(Recorder::kClassID)));
    EXPECT_TRUE(Roots(*m_Scenes->GetActiveScene()).empty());
    InstanceIDSet kept;
    m_Scenes->CollectDontDestroyOnLoadObjects(kept);
    // Five IDs: the root, its Transform and Recorder, the child and the child's Transform. The
    // child is kept through its root, although it was refused when passed by itself.
    std::set<int32_t> expected{root.GetInstanceID(), root.GetComponentAt(0)->GetInstanceID(),
                               root.GetComponentAt(1)->GetInstanceID(), child.GetInstanceID(),
                               child.GetComponentAt(0)->GetInstanceID()};
    EXPECT_EQ(std::set<int32_t>(kept.begin(), kept.end()), expected);

    // The root dies without being taken off the keep list; the next collection drops the dead
    // entry. It must also empty kept, which still holds the five IDs from before.
    DestroyHierarchy(root);
    m_Scenes->CollectDontDestroyOnLoadObjects(kept);
    EXPECT_TRUE(kept.empty());
    EXPECT_TRUE(m_Scenes->GetDontDestroyOnLoadList().empty());
}

TEST_F(SceneManagerTest, AnEmptySceneGetsTheLevelManagersThatHaveCode)
{
    SceneRecord* scene = m_Scenes->CreateScene();
    auto* render = dynamic_cast<RenderSettingsStandIn*>(scene->GetLevelManager(kManagerRenderSettings));
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->resetCount, 1);
    EXPECT_STREQ(render->GetName(), "RenderSettings");
    EXPECT_NE(scene->GetLevelManager(kManagerLightmapSettings), nullptr);
    EXPECT_EQ(scene->GetLevelManagerInstanceID(kManagerSceneSettings), 0);
    EXPECT_EQ(scene->GetLevelManagerInstanceID(kManagerNavMeshSettings), 0);
    // A scene's managers stay out of the global table until the scene is activated.
    EXPECT_EQ(GetManagerFromTable(kManagerRenderSettings), nullptr);
    EXPECT_TRUE(m_Scenes->SetActiveScene(scene));
    EXPECT_EQ(GetManagerFromTable(kManagerRenderSettings), render);
    EXPECT_FALSE(m_Scenes->SetActiveScene(scene)); // already active
}

TEST_F(SceneManagerTest, ASecondLevelManagerOfAKindIsReportedAndTheFirstStays)
{
    Object* first = CreateObjectOfClass(RenderSettingsStandIn::kClassID);
    Object* second = CreateObjectOfClass(RenderSettingsStandIn::kClassID);
    LoadedObjectQueue batch(kMemTempAlloc);
    batch.Add(*first);
    batch.Add(*second);
    SceneRecord* scene = m_Scenes->CreateScene();
    // Taken before the assignment, because first then replaces it in the scene record and the
    // pointer would be lost.
    Object* made = scene->GetLevelManager(kManagerRenderSettings);
    scene->AssignLevelManagers(batch);
    EXPECT_EQ(scene->GetLevelManager(kManagerRenderSettings), first);
    EXPECT_EQ(m_Log.CountContaining("Multiple managers are loaded of type: RenderSettings"), 1);
    // The replaced and the rejected managers belong to no scene any more, so the test destroys
    // them by hand along with those still assigned.
    for (Object* object : {first, second, made, scene->GetLevelManager(kManagerLightmapSettings)})
        DestroyObjectUnchecked(object);
}

TEST_F(SceneManagerTest, TearingTheWorldDownKeepsOnlyScenesStillLoading)
{
    SceneRecord* loaded = m_Scenes->CreateAndActivateScene();
    GameObject& root = MakeObject("Root");
    SceneRecord* loading = m_Scenes->CreateScene();
    loading->SetState(SceneRecord::kLoading);
    SceneRecord* unloaded = m_Scenes->CreateScene();
    unloaded->SetState(SceneRecord::kNotLoaded);
    int32_t loadedHandle = loaded->GetHandle();
    m_Scenes->UnloadAllScenes();
    EXPECT_EQ(m_Scenes->GetSceneCount(), 1);
    EXPECT_EQ(m_Scenes->GetSceneAt(0), loading);
    EXPECT_EQ(m_Scenes->FindScene(loadedHandle), nullptr);
    EXPECT_EQ(m_Scenes->GetActiveScene(), nullptr);
    // The root object itself outlives the teardown; it is only unlinked from the list of the scene
    // that is gone.
    EXPECT_EQ(TransformOf(root).GetScene(), nullptr);
    EXPECT_FALSE(TransformOf(root).GetSceneRootNode().IsLinked());
    EXPECT_EQ(g_SceneEvents.back(), "unloaded " + std::to_string(loadedHandle));
}

TEST_F(SceneManagerTest, MergingMovesTheRootsAndUnloadsTheSource)
{
    SceneRecord* source = m_Scenes->CreateAndActivateScene();
    GameObject& moved = MakeObject("Moved");
    SceneRecord* destination = m_Scenes->CreateScene();
    EXPECT_TRUE(m_Scenes->MergeScenes(source, destination));
    EXPECT_EQ(Roots(*destination), std::vector<Transform*>{&TransformOf(moved)});
    // GetScene gives the address of the scene's root list, so that is what is compared, not the
    // record.
    EXPECT_EQ(TransformOf(moved).GetScene(), &destination->GetRoots());
    EXPECT_EQ(m_Scenes->GetSceneCount(), 1);
    // Unlike UnloadScene, the merge leaves the source's objects alive, since they now belong to
    // the destination.
    EXPECT_NE(FindLiveObjectByInstanceID(moved.GetInstanceID()), nullptr);
}
