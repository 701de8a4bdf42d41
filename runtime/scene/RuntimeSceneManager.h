#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/persistence/serialize/IDCollectorFunctor.h"
#include "runtime/scene/SceneRoots.h"

class LoadedObjectQueue;
class LoadSceneOperation;
class Object;
class UnusedAssetCollector;

// Load modes of a scene.
enum LoadSceneMode : int32_t
{
    kLoadSceneSingle = 0,   // replaces the loaded scenes
    kLoadSceneAdditive = 1, // joins them
    kLoadSceneFirst = 2,    // the first scene at start-up
    // A second single mode: also followed by the unused-asset collection,
    // integrated like a single load.
    kLoadSceneSingleAlternate = 3,
};

// One scene the player has loaded or is loading: its handle (scripts see
// scenes through it), where it comes from, its state, its level managers (the
// managers of slots 23 to 26) and its root transforms.
class SceneRecord
{
public:
    enum State : int32_t
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
    };
    static constexpr int kLevelManagerCount = kManagerSlotCount - kFirstLevelManagerSlot;

    SceneRecord();
    ~SceneRecord();
    SceneRecord(const SceneRecord&) = delete;
    SceneRecord& operator=(const SceneRecord&) = delete;

    int32_t GetHandle() const { return m_Handle; }
    const EngineString& GetPath() const { return m_Path; }
    const EngineString& GetName() const { return m_Name; }
    const EngineString& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    State GetState() const { return m_State; }
    void SetState(State state) { m_State = state; }
    void SetPath(const char* path);
    void SetName(const char* name) { m_Name = name; }
    void SetSharedAssetsPath(const char* path) { m_SharedAssetsPath = path; }
    void SetBuildIndex(int32_t index) { m_BuildIndex = index; }

    // Takes the level managers from the batch's managers (creating the missing
    // ones whose class has code); reports duplicates and keeps the first.
    void AssignLevelManagers(LoadedObjectQueue& batch);
    // Puts the existing level managers into their manager-table slots.
    void InstallLevelManagers();
    // The manager of a slot (23 to 26), or null.
    Object* GetLevelManager(int slot) const;
    int32_t GetLevelManagerInstanceID(int slot) const;
    void DestroyLevelManagers();
    // Destroys the game object of every root transform, through the destroy rules.
    void DestroyRootGameObjects();

    SceneRootList& GetRoots() { return m_Roots; }
    // Unlinks every root transform; the transforms forget this scene.
    void UnlinkRoots();

private:
    int32_t m_Handle;
    EngineString m_Path;
    EngineString m_Name;
    EngineString m_SharedAssetsPath;
    int32_t m_BuildIndex = -1;
    State m_State = kNotLoaded;
    int32_t m_LevelManagers[kLevelManagerCount] = {};
    SceneRootList m_Roots;
};

// Where a requested scene comes from.
struct ResolvedScenePaths
{
    EngineString scenePath;
    EngineString levelFilePath;
    EngineString sharedAssetsPath;
    int32_t buildIndex = -1;
};
// By name or path (build index -1) or by build index; false, with the message
// for a scene neither the build nor a loaded bundle has.
bool ResolveScenePath(const char* nameOrPath, int32_t buildIndex, ResolvedScenePaths& out);

// The scenes the player has loaded or is loading, the active one, the ones
// being integrated and the game objects that survive single-scene loads.
// Main thread only; load operations read their record's paths on the loading
// thread and change the manager only from their main-thread integration.
class RuntimeSceneManager
{
public:
    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    virtual SceneRecord* FindScene(int32_t handle);
    // The result of unloading the source after its roots moved to the destination.
    virtual bool MergeScenes(SceneRecord* source, SceneRecord* destination);

    // Creates the scene's record and queues its load. The caller owns one
    // reference of the operation.
    LoadSceneOperation* LoadSceneAsync(const char* scenePath, const char* levelFilePath,
                                       const char* sharedAssetsPath, int32_t buildIndex, int32_t loadMode,
                                       bool mustCompleteNextFrame, SceneRecord** scene);
    LoadSceneOperation* StartLoadSceneOperation(SceneRecord& scene, const char* levelFilePath,
                                                int32_t loadMode, bool mustCompleteNextFrame);
    // The two halves of a load for callers that run the operation's steps
    // themselves: a new record (state 0), and its operation, not queued (the
    // record is then loading).
    SceneRecord* AddSceneRecord(const char* scenePath, const char* sharedAssetsPath, int32_t buildIndex);
    LoadSceneOperation* CreateLoadSceneOperation(SceneRecord& scene, const char* levelFilePath,
                                                 int32_t loadMode, bool mustCompleteNextFrame);
    // Loads at once: returns when every queued load has been integrated.
    SceneRecord* LoadScene(const char* scenePath, const char* levelFilePath, const char* sharedAssetsPath,
                           int32_t buildIndex, int32_t loadMode);

    SceneRecord* CreateScene();
    SceneRecord* CreateAndActivateScene();
    // The active scene, else the scene being integrated, else null.
    SceneRecord* GetActiveScene() const;
    bool SetActiveScene(SceneRecord* scene);
    bool UnloadScene(SceneRecord* scene);
    bool PrepareUnloadScene(SceneRecord* scene);
    void UnloadAllScenes();
    // Removes and frees a record without unloading anything (a load that never ended).
    void RemoveScene(SceneRecord* scene);

    void PushIntegratingScene(SceneRecord* scene);
    void PopIntegratingScene();

    bool DontDestroyOnLoad(Object* object);
    void CollectDontDestroyOnLoadObjects(InstanceIDSet& objects);
    void ClearDontDestroyOnLoadList() { m_DontDestroy.clear(); }
    const dynamic_array<int32_t>& GetDontDestroyOnLoadList() const { return m_DontDestroy; }

    bool IsSceneInLoadedAssetBundle(const char* path) const;

    int GetSceneCount() const { return int(m_Scenes.size()); }
    SceneRecord* GetSceneAt(int index) const { return m_Scenes[uint64_t(index)]; }
    int GetLoadedSceneCount() const;

private:
    static void MarkSceneLevelManagers(UnusedAssetCollector& collector);
    SceneRecord* MakeRecord();
    bool Contains(const SceneRecord* scene) const;
    void DeleteRecord(SceneRecord* scene);

    dynamic_array<SceneRecord*> m_Scenes{kMemDynamicArray};
    SceneRecord* m_ActiveScene = nullptr;
    dynamic_array<SceneRecord*> m_IntegratingScenes{kMemSceneManager};
    dynamic_array<int32_t> m_DontDestroy = dynamic_array<int32_t>(kMemDynamicArray);
    friend SceneRootList* GetIntegratingSceneRoots();
};

// The one manager (made by the start-up callbacks, or on first use).
RuntimeSceneManager& GetRuntimeSceneManager();
// Null when there is none (before start-up, after shutdown).
RuntimeSceneManager* GetRuntimeSceneManagerPtr();
// Deletes it (shutdown callbacks); the next use makes a new one.
void DestroyRuntimeSceneManager();

// A script's scene request: resolves the name or build index and queues the
// load (mode 0 or 1). Null when the scene cannot be resolved.
LoadSceneOperation* RequestSceneLoad(const char* nameOrPath, int32_t buildIndex, int32_t loadMode,
                                     bool mustCompleteNextFrame);
