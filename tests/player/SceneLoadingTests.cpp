/*
 * Loads the sample levels into a running scene manager and checks what lives, what is gone and in
 * which order the hooks and messages came. Loads take two routes: LoadScene returns with the scene
 * finished, while RequestSceneLoad hands back an operation that moves on as the test calls
 * UpdatePreloading, once per pretended frame. The second route lets tests stop between loading on
 * the other thread and integration on this one. An operation obtained that way is released by the
 * test. The fixture adds a time manager and a deletion thread whose freed objects are counted.
 */
#include <algorithm>
#include <atomic>
#include <set>

#include "tests/player/SceneLoadingSupport.h"

#include "runtime/audio/AudioModuleInterface.h"
#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/threads/Thread.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/player/PlayerPlatform.h"
#include "runtime/player/SceneUnload.h"
#include "runtime/scene/BatchDelete.h"
#include "runtime/scene/LoadSceneOperation.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/QualitySettings.h"
#include "runtime/settings/TimeManager.h"
#include "tests/player/ManagersTestSupport.h"

namespace
{
// Atomic because the batches are counted on the deletion thread while the test reads the sum on
// its own.
std::atomic<uint32_t> g_FreedInBatches{0};
void CountBatch(uint32_t, uint32_t objects)
{
    g_FreedInBatches.fetch_add(objects);
}

class SceneLoadingTest : public SceneLoadingFixture
{
protected:
    // The base comes first because its baseline must not contain the time manager; that way the
    // base's teardown deletes it. The counter and observer are ready before the deletion thread
    // starts, so no batch is missed.
    void SetUp() override
    {
        SceneLoadingFixture::SetUp();
        m_Time = static_cast<TimeManager*>(CreateObjectOfClass(TimeManager::kClassID));
        SetManagerPtrInTable(kManagerTimeManager, m_Time);
        g_FreedInBatches.store(0);
        SetDeleteBatchObserver(&CountBatch);
        CreateBatchDeleteThread();
    }
    // The deletion thread ends before its observer is removed, and both are gone before the base
    // deletes what is left.
    void TearDown() override
    {
        DestroyPreloadManager();
        DestroyBatchDeleteThread();
        SetDeleteBatchObserver(nullptr);
        SceneLoadingFixture::TearDown();
    }

    SceneRecord* LoadFirstLevel()
    {
        return GetRuntimeSceneManager().LoadScene("Assets/Level0.scene", "level0", "sharedassets0.assets", 0,
                                                  kLoadSceneFirst);
    }
    // The live game object of that name, or null.
    static GameObject* Find(const char* name)
    {
        // Searches by name over all live game objects and takes the first match, so it is only
        // clear-cut while names are unique.
        dynamic_array<Object*> objects(kMemTempAlloc);
        FindObjectsOfType(GameObject::kClassID, objects, true);
        for (Object* object : objects)
            if (std::string(object->GetName()) == name)
                return static_cast<GameObject*>(object);
        return nullptr;
    }
    // Null when either the object or its probe is missing. Tests that use the result directly have
    // checked the object before.
    static LevelProbe* ProbeOf(const char* name)
    {
        GameObject* gameObject = Find(name);
        return gameObject != nullptr
                   ? static_cast<LevelProbe*>(gameObject->FindComponentExact(LevelProbe::kClassID))
                   : nullptr;
    }
    int32_t SharedAsset(const char* file, int64_t local)
    {
        // An ID does not mean the object is loaded, so callers look it up afterwards and a null
        // result shows that it is not live.
        return GetPersistentManager().InstanceIDForPathAndLocalID(file, local);
    }
    // Frames until the operation is done.
    static void RunFramesUntilDone(AsyncOperation& operation)
    {
        // There is no time limit, so activation must be allowed before calling this or the loop
        // never ends. The sleep gives the loading thread a chance to run between frames.
        while (!operation.IsDone())
        {
            GetPreloadManager().UpdatePreloading();
            Thread::Sleep(0);
        }
    }

    TimeManager* m_Time = nullptr;
};
} // namespace

TEST_F(SceneLoadingTest, TheFirstLevelLoadsWithItsSharedAssetsAndLevelManagers)
{
    SceneRecord* scene = LoadFirstLevel();
    ASSERT_NE(scene, nullptr);
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    EXPECT_EQ(scene->GetState(), SceneRecord::kLoaded);
    EXPECT_EQ(scenes.GetActiveScene(), scene);
    EXPECT_EQ(scene->GetName(), "Level0");
    EXPECT_EQ(scene->GetSharedAssetsPath(), "sharedassets0.assets");

    GameObject* camera = Find("Main Camera");
    GameObject* board = Find("Board");
    GameObject* cell = Find("Cell");
    ASSERT_NE(camera, nullptr);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(camera->IsPersistent());
    EXPECT_EQ(camera->GetTag(), 5);
    EXPECT_TRUE(camera->IsActive());
    EXPECT_EQ(cell->FindTransform()->GetParent(), board->FindTransform());
    std::set<Transform*> roots;
    for (SceneRootNode* node = scene->GetRoots().First(); node != nullptr; node = node->next)
        roots.insert(node->Owner());
    // Cell is missing from the set because only parentless transforms are roots.
    EXPECT_EQ(roots, (std::set<Transform*>{camera->FindTransform(), board->FindTransform()}));

    // References across files and within the scene.
    Object* preloaded = FindLiveObjectByInstanceID(SharedAsset("sharedassets0.assets", 2));
    // The preload list names texture 2 only, so texture 3 can be live just because Cell's probe
    // refers to it.
    Object* other = FindLiveObjectByInstanceID(SharedAsset("sharedassets0.assets", 3));
    ASSERT_NE(preloaded, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(preloaded->IsPersistent());
    // The stored pair of file 1 and object 2 has become the instance ID the persistent manager
    // gives that texture.
    EXPECT_EQ(ProbeOf("Board")->m_Asset.GetInstanceID(), preloaded->GetInstanceID());
    EXPECT_EQ(ProbeOf("Cell")->m_Asset.GetInstanceID(), other->GetInstanceID());
    EXPECT_EQ(ProbeOf("Cell")->m_Partner.GetInstanceID(), ProbeOf("Board")->GetInstanceID());

    // The scene's level manager is installed; its global manager never loads with it.
    auto* render = dynamic_cast<LevelRenderSettings*>(GetManagerFromTable(kManagerRenderSettings));
    ASSERT_NE(render, nullptr);
    EXPECT_EQ(render->m_Fog, 0.5f);
    EXPECT_EQ(scene->GetLevelManager(kManagerRenderSettings), render);
    // The level file does store a tag manager, as object 11, so an empty result means it was
    // skipped on loading.
    dynamic_array<Object*> tagManagers(kMemTempAlloc);
    FindObjectsOfType(78, tagManagers, false);
    EXPECT_TRUE(tagManagers.empty());

    // The first level is no level change.
    for (const std::string& event : LevelEvents())
        EXPECT_EQ(event.find(": level"), std::string::npos) << event;
    // The hooks' own steps enclose the teardown, and the level-loaded callback comes last. The
    // teardown step is noted even though no level was there before.
    EXPECT_EQ(m_Hooks.calls, (std::vector<std::string>{"hide keyboard", "audio", "destroy previous level",
                                                       "post level load", "level loaded"}));
    EXPECT_TRUE(m_Log.ConsoleContains("UnloadTime: "));
    EXPECT_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
    // The message is put together only when the check fails, and then there is a first report to
    // read.
    EXPECT_EQ(m_Log.Count(), 0u) << m_Log.Reports()[0].message;
}

TEST_F(SceneLoadingTest, ASingleLoadHeldAtNinetyPercentReplacesTheLevelButItsKeptRoot)
{
    ASSERT_NE(LoadFirstLevel(), nullptr);
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    GameObject* camera = Find("Main Camera");
    // Marked before the load is requested, so the camera already counts as kept when the old level
    // is torn down.
    ASSERT_TRUE(scenes.DontDestroyOnLoad(camera));
    // IDs are remembered instead of pointers, since a pointer to a deleted object could not be
    // tested afterwards.
    int32_t cameraID = camera->GetInstanceID();
    int32_t boardID = Find("Board")->GetInstanceID();
    int32_t cellProbeID = ProbeOf("Cell")->GetInstanceID();
    LevelEvents().clear();
    m_Log.Clear();

    LoadSceneOperation* operation = RequestSceneLoad("Level1", -1, kLoadSceneSingle, false);
    ASSERT_NE(operation, nullptr);
    // Must come before the first frame, or the scene could be activated before the hold takes
    // effect.
    operation->SetAllowSceneActivation(false);
    // At kPerformed the loading work is done but the scene is not yet integrated; the old level is
    // still in place.
    while (operation->GetState() != PreloadManagerOperation::kPerformed)
    {
        GetPreloadManager().UpdatePreloading();
        Thread::Sleep(0);
    }
    // Five more frames show that the load waits for permission and not just for time.
    for (int frame = 0; frame < 5; ++frame)
        GetPreloadManager().UpdatePreloading();
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_FALSE(operation->IsDone());
    EXPECT_NE(FindLiveObjectByInstanceID(boardID), nullptr);
    EXPECT_EQ(Find("Arena"), nullptr);

    operation->SetAllowSceneActivation(true);
    RunFramesUntilDone(*operation);
    EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
    // The operation is done before the queue is empty: the collection after a single load still
    // has to run, and the checks below need its result.
    while (GetPreloadManager().IsLoadingOrQueued())
        GetPreloadManager().UpdatePreloading();

    // The old level went, but not what it kept.
    EXPECT_EQ(FindLiveObjectByInstanceID(boardID), nullptr);
    EXPECT_EQ(FindLiveObjectByInstanceID(cellProbeID), nullptr);
    ASSERT_EQ(FindLiveObjectByInstanceID(cameraID), camera);
    EXPECT_EQ(camera->GetHideFlags(), 0);
    // Component 0 is the transform, so 1 is the camera's probe. Neither it nor the root may be
    // left with hide flags from being kept.
    EXPECT_EQ(camera->GetComponentAt(1)->GetHideFlags(), 0);
    ASSERT_NE(Find("Arena"), nullptr);
    EXPECT_EQ(scenes.GetSceneCount(), 1);
    EXPECT_EQ(scenes.GetActiveScene()->GetName(), "Level1");
    EXPECT_EQ(scenes.GetActiveScene()->GetBuildIndex(), 1);
    // The new level wakes as it is integrated, before the level message; that
    // message goes to every active game object in the instance-ID map's order,
    // which the objects earlier tests of this process made decide.
    ASSERT_EQ(LevelEvents().size(), 3u);
    EXPECT_EQ(LevelEvents()[0], "Arena: awake 3");
    EXPECT_EQ(std::multiset<std::string>(LevelEvents().begin() + 1, LevelEvents().end()),
              (std::multiset<std::string>{"Arena: level 1", "Main Camera: level 1"}));

    // The collection that follows a single load ran, and the old level's
    // objects were freed on the deletion thread.
    EXPECT_TRUE(m_Log.ConsoleContains("Unloading ")) << m_Log.Console();
    EXPECT_TRUE(m_Log.ConsoleContains("unused Assets to reduce memory usage. Loaded Objects now: "));
    // Board's probe was what used this texture; with Board deleted the collection takes it.
    EXPECT_EQ(FindLiveObjectByInstanceID(SharedAsset("sharedassets0.assets", 2)), nullptr);
    // Ending the thread before reading the counter makes sure no batch is still being counted.
    DestroyBatchDeleteThread();
    // Board and Cell each have a game object, a transform and a probe, which makes 2 times 3, or
    // 6. Other freed objects may add to that, hence at least.
    EXPECT_GE(g_FreedInBatches.load(), 6u);
    operation->Release();
}

TEST_F(SceneLoadingTest, AReplacingLoadCallsItsListenersAfterTheOldLevelWentAndAnAdditiveOneDoesNot)
{
    static TestPlayerHooks* hooks = nullptr;
    // The callback cannot capture anything, so it finds the hooks through a static pointer, set
    // anew on every run.
    hooks = &m_Hooks;
    auto replaced = [] { hooks->calls.push_back("after replacement"); };
    GlobalCallbacks::Get().afterSceneReplacement.Register(replaced);
    ASSERT_NE(LoadFirstLevel(), nullptr);
    const std::vector<std::string>& calls = m_Hooks.calls;
    // Gives the position of the first entry with that name, so comparing two positions compares
    // the order of the steps.
    const auto at = [&](const char* name)
    { return std::find(calls.begin(), calls.end(), name) - calls.begin(); };
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "after replacement"), 1);
    EXPECT_LT(at("after replacement"), at("post level load"));

    // Clears the first load's notes; calls refers to this same list and so shows only the additive
    // load from here on.
    m_Hooks.calls.clear();
    ASSERT_NE(GetRuntimeSceneManager().LoadScene("Assets/Level1.scene", "level1", "sharedassets1.assets", 1,
                                                 kLoadSceneAdditive),
              nullptr);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "after replacement"), 0);
    GlobalCallbacks::Get().afterSceneReplacement.Unregister(replaced);
}

TEST_F(SceneLoadingTest, ASceneIsIntegratedNoEarlierThanTheStepAfterItBecameReady)
{
    ASSERT_NE(LoadFirstLevel(), nullptr);
    // The loading thread waits at its wake-up until the first step has run, so
    // that step cannot already see the objects ready.
    static std::atomic<bool> released{false};
    // The flag is static so that the callback can use it without a capture, and it must be lowered
    // again in case the test is repeated in one process.
    released.store(false);
    auto hold = []
    {
        while (!released.load())
            Thread::Sleep(0);
    };
    // Registered before the step that starts the loading thread, so its wake-up cannot slip past
    // the hold.
    GlobalCallbacks::Get().loadingThreadWakeUp.Register(hold);
    LoadSceneOperation* operation = RequestSceneLoad("", 1, kLoadSceneAdditive, false);
    ASSERT_NE(operation, nullptr);
    GetPreloadManager().UpdatePreloading(); // starts the thread
    EXPECT_FALSE(operation->IsDone());
    released.store(true);
    // Waits without stepping the preload manager, so the next step is certain to be the first that
    // finds the objects ready.
    while (operation->GetState() != PreloadManagerOperation::kPerformed)
        Thread::Sleep(0);
    GlobalCallbacks::Get().loadingThreadWakeUp.Unregister(hold);
    // The step that first sees them ready only notes it.
    GetPreloadManager().UpdatePreloading();
    EXPECT_FALSE(operation->IsDone());
    // Later steps may integrate the scene; how many they need is left open.
    RunFramesUntilDone(*operation);
    operation->Release();
}

TEST_F(SceneLoadingTest, AnAdditiveLoadKeepsTheActiveLevelAndRunsNoCollection)
{
    SceneRecord* first = LoadFirstLevel();
    ASSERT_NE(first, nullptr);
    // Level1 stores no render settings, and the additive load must leave the first level's in the
    // slot.
    Object* render = GetManagerFromTable(kManagerRenderSettings);
    m_Log.Clear();
    LevelEvents().clear();
    SceneRecord* second = GetRuntimeSceneManager().LoadScene("Assets/Level1.scene", "level1",
                                                             "sharedassets1.assets", 1, kLoadSceneAdditive);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetRuntimeSceneManager().GetActiveScene(), first);
    EXPECT_EQ(GetManagerFromTable(kManagerRenderSettings), render);
    EXPECT_NE(Find("Board"), nullptr);
    EXPECT_NE(Find("Arena"), nullptr);
    EXPECT_FALSE(m_Log.ConsoleContains("unused Assets"));
    // The first level's events were cleared, so this is the whole effect of the load: Arena wakes,
    // and no probe gets a level message.
    EXPECT_EQ(LevelEvents(), (std::vector<std::string>{"Arena: awake 3"}));

    // Unloading it again takes its objects along and leaves the first level.
    EXPECT_TRUE(GetRuntimeSceneManager().UnloadScene(second));
    EXPECT_EQ(Find("Arena"), nullptr);
    EXPECT_NE(Find("Board"), nullptr);
}

TEST_F(SceneLoadingTest, ADamagedSceneFileIsReportedAndTheLoadedLevelStays)
{
    ASSERT_NE(LoadFirstLevel(), nullptr);
    int32_t boardID = Find("Board")->GetInstanceID();
    dynamic_array<uint8_t> bytes = m_Levels.Level0Bytes();
    // Keeps the first third of a good file, so the data breaks off partway.
    bytes.resize_uninitialized(bytes.size() / 3);
    WriteTestFile(m_Levels.Path("broken"),
                  std::string(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.size())));
    // Remap covers only the four files of the sample build, so this one needs a mapping of its
    // own.
    GetPersistentManager().SetPathRemap("broken", m_Levels.Path("broken").c_str());
    m_Log.Clear();
    SceneRecord* scene =
        GetRuntimeSceneManager().LoadScene("Assets/Broken.scene", "broken", "", -1, kLoadSceneAdditive);
    ASSERT_NE(scene, nullptr);
    // The scene counts as loaded in spite of the damage; the report naming the file is what tells
    // of it, and the scene can be unloaded like another.
    EXPECT_EQ(scene->GetState(), SceneRecord::kLoaded);
    EXPECT_TRUE(m_Log.Contains("broken")) << m_Log.Console();
    EXPECT_NE(FindLiveObjectByInstanceID(boardID), nullptr);
    EXPECT_TRUE(GetRuntimeSceneManager().UnloadScene(scene));
}

TEST_F(SceneLoadingTest, ThePlayersOwnHooksTearDownAndTellGameTime)
{
    // Before the old level goes, the shell's keyboard closes and audio visits
    // its objects.
    static std::vector<std::string> steps;
    // Methods of the local structs cannot use the test's ordinary locals, so the list is static
    // and has to be emptied for each run.
    steps.clear();
    struct Platform : IPlayerPlatform
    {
        void HideKeyboard() override { steps.push_back("hide keyboard"); }
    } platform;
    struct Audio : IAudioModule
    {
        void SetPausedForPlayer(bool) override {}
        void FixedUpdate() override {}
        void Update() override {}
        void OnApplicationQuit() override {}
        void BeforeRender() override {}
        void OnSceneLoad() override { steps.push_back("audio"); }
    } audio;
    IPlayerPlatform& savedPlatform = GetPlayerPlatform();
    IAudioModule* savedAudio = GetAudioModule();
    SetPlayerPlatform(&platform);
    SetAudioModule(&audio);
    InstallPlayerSceneLoadHooks();
    // Lets game time run before the load, so that a zero since the level load afterwards shows a
    // restart.
    for (int frame = 0; frame < 3; ++frame)
        m_Time->Update();
    SceneRecord* scene = LoadFirstLevel();
    // Everything is put back before the first ASSERT, which would leave the test at once and keep
    // the engine pointing at locals that no longer exist.
    UninstallPlayerSceneLoadHooks();
    SetAudioModule(savedAudio);
    SetPlayerPlatform(&savedPlatform);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(steps, (std::vector<std::string>{"hide keyboard", "audio"}));
    EXPECT_EQ(m_Hooks.asked, 0); // the test's hooks were not asked
    EXPECT_TRUE(m_Log.ConsoleContains("UnloadTime: "));
    EXPECT_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
    EXPECT_NE(Find("Board"), nullptr);
}

TEST_F(SceneLoadingTest, ThePlayersOwnHooksFindScenesInTheBuildSettingsAndReapplyTheQualityAfterALevel)
{
    auto* build = static_cast<BuildSettings*>(CreateObjectOfClass(BuildSettings::kClassID));
    build->scenes.push_back("Assets/Level0.scene");
    build->scenes.push_back("Assets/Level1.scene");
    build->UpdateLevelFileNames();
    // Takes the slot from the hooks' own build settings, so the scene lookups below go through
    // this list. Being made after the baseline, both managers are deleted by the fixture.
    SetManagerPtrInTable(kManagerBuildSettings, build);
    auto* quality = static_cast<QualitySettings*>(CreateObjectOfClass(QualitySettings::kClassID));
    quality->Reset();
    quality->CheckConsistency();
    SetManagerPtrInTable(kManagerQualitySettings, quality);
    RecordingGraphicsModules graphics;
    InstallPlayerSceneLoadHooks();

    ASSERT_NE(LoadFirstLevel(), nullptr);
    // The level's post-load step handed the current level's values on once more.
    EXPECT_EQ(graphics.calls.size(), 4u);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    EXPECT_EQ(graphics.calls[0].rfind("anisotropic ", 0), 0u);

    // By name and by index through the build's list; its level files are the build's own.
    LoadSceneOperation* byName = RequestSceneLoad("level1", -1, kLoadSceneAdditive, true);
    ASSERT_NE(byName, nullptr);
    // Unlike the loads requested with false, this one must be complete after a single step.
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(byName->IsDone());
    byName->Release();
    // Level0 is the scene at position 0, so the added one is at 1.
    SceneRecord* loaded = GetRuntimeSceneManager().GetSceneAt(1);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetPath(), "Assets/Level1.scene");
    EXPECT_EQ(loaded->GetBuildIndex(), 1);
    // The request named no shared assets; the file name follows from the scene's place in the
    // build.
    EXPECT_EQ(loaded->GetSharedAssetsPath(), "sharedassets1.assets");
    EXPECT_NE(Find("Arena"), nullptr);

    m_Log.Clear();
    // The list has indices 0 and 1, so 2 is out of range. Without a name the request returns null
    // and reports nothing, whereas the unknown name below is reported.
    EXPECT_EQ(RequestSceneLoad(nullptr, 2, kLoadSceneAdditive, true), nullptr);
    EXPECT_EQ(m_Log.Count(), 0u);
    EXPECT_EQ(RequestSceneLoad("Level7", -1, kLoadSceneAdditive, true), nullptr);
    EXPECT_TRUE(m_Log.Contains("Scene 'Level7' (-1) couldn't be loaded")) << m_Log.Console();
    UninstallPlayerSceneLoadHooks();
    EXPECT_EQ(m_Hooks.asked, 0);
}
