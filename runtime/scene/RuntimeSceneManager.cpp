/*
 * Tracks scenes as records and moves them through the states not loaded, loading and loaded.
 * RequestSceneLoad resolves a name or build index to file paths, then LoadSceneAsync adds a record
 * and queues an operation for it. A scene being integrated sits on a stack; popping it marks it
 * loaded and makes it active if no other scene is. The active scene's level managers are the ones
 * put into the global manager table, so activation, unloading and manager destruction must keep
 * their order.
 */
#include "runtime/scene/RuntimeSceneManager.h"

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/persistence/assetbundle/AssetBundleManager.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/persistentmanager/LoadedObjectQueue.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/LoadSceneOperation.h"
#include "runtime/scene/Transform.h"
#include "runtime/scene/UnloadUnusedAssetsOperation.h"
#include "runtime/scene/UnusedAssetCollector.h"
#include "runtime/settings/BuildSettings.h"

namespace
{
RuntimeSceneManager* g_SceneManager = nullptr;

void DestroySceneManagerCallback(void*)
{
    DestroyRuntimeSceneManager();
}

// Made on first use (start-up's first scene load at the latest); the static
// clean-up deletes it.
const StaticInitAndCleanupRegistration g_SceneManagerRegistration(nullptr, &DestroySceneManagerCallback);

// The reference dereference: 0 is null, a live object is returned, anything
// else is loaded by its instance ID.
Object* Dereference(int32_t instanceID)
{
    return instanceID != 0 ? InstanceIDToObject(instanceID) : nullptr;
}

// Callers read -1 as a slot that has no class and skip it.
int32_t LevelManagerClassID(int slot)
{
    return GetGlobalManagerTable().classIDs[slot];
}
} // namespace

// ---------------------------------------------------------------------------
// SceneRecord

SceneRecord::SceneRecord() : m_Handle(NextRuntimeInstanceID()) {}

// The root nodes belong to transforms that can outlive the record, so they are detached before the
// list goes away.
SceneRecord::~SceneRecord()
{
    UnlinkRoots();
}

// The name is the last path component without its extension, so "Levels/Intro.unity" gives
// "Intro". A null path counts as empty.
void SceneRecord::SetPath(const char* path)
{
    m_Path = path != nullptr ? path : "";
    m_Name = PathRemoveExtension(PathLastComponent(m_Path));
}

void SceneRecord::UnlinkRoots()
{
    while (SceneRootNode* node = m_Roots.First())
    {
        SceneRootList::Unlink(*node);
        // A transform that already points at another scene's list keeps that link; only a link to
        // this list is cleared.
        if (node->Owner()->GetScene() == &m_Roots)
            node->Owner()->SetSceneInternal(nullptr);
    }
}

// A slot outside the level manager range gives 0, the null ID. The array starts at
// kFirstLevelManagerSlot, so that slot is index 0.
int32_t SceneRecord::GetLevelManagerInstanceID(int slot) const
{
    if (slot < kFirstLevelManagerSlot || slot >= kManagerSlotCount)
        return 0;
    return m_LevelManagers[slot - kFirstLevelManagerSlot];
}

Object* SceneRecord::GetLevelManager(int slot) const
{
    return Dereference(GetLevelManagerInstanceID(slot));
}

// Fills the level manager slots in two passes: first from the loaded objects in queue 0 of the
// batch, then by creating a default object for each slot still empty. Previous IDs are dropped
// without destroying their objects.
void SceneRecord::AssignLevelManagers(LoadedObjectQueue& batch)
{
    for (int32_t& instanceID : m_LevelManagers)
        instanceID = 0;
    const dynamic_array<LoadedObjectQueue::Entry>& managers = batch.GetQueue(0);
    for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
    {
        int32_t classID = LevelManagerClassID(slot);
        int32_t& stored = m_LevelManagers[slot - kFirstLevelManagerSlot];
        for (const LoadedObjectQueue::Entry& entry : managers)
        {
            // The class must match exactly; a derived class does not fill the slot.
            if (entry.classID != classID || classID == -1)
                continue;
            // The first live manager of a class wins and a further one is reported. A stored ID
            // whose object is no longer live gives way to the later entry.
            if (stored != 0 && FindLiveObjectByInstanceID(stored) != nullptr)
            {
                ReportMessageFormat(kLogModeError, 0, __LINE__, "Multiple managers are loaded of type: %s",
                                    GetObjectRegistry().ClassNameOf(classID));
                continue;
            }
            // A class that is not a level manager leaves 0 here, so the second pass treats the
            // slot as empty.
            stored = IsDerivedFrom(entry.classID, LevelGameManager::kClassID) ? entry.instanceID : 0;
        }
    }
    for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
    {
        int32_t classID = LevelManagerClassID(slot);
        int32_t& stored = m_LevelManagers[slot - kFirstLevelManagerSlot];
        if (classID == -1 || stored != 0)
            continue;
        // A class registered without code has no factory: its slot stays empty.
        Object* manager = CreateObjectOfClass(classID, 0, kMemBaseObject, kCreateObjectDefault);
        if (manager == nullptr)
            continue;
        // A manager made here has no loaded data, so Reset gives it its defaults before OnLoaded
        // runs on them.
        manager->Reset();
        manager->OnLoaded(kAwakeFromLoadCreatedByCode);
        manager->SetName(GetObjectRegistry().ClassNameOf(classID));
        stored = manager->GetInstanceID();
    }
}

// A slot without a manager leaves the table's present entry alone instead of clearing it.
void SceneRecord::InstallLevelManagers()
{
    for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
        if (Object* manager = GetLevelManager(slot))
            SetManagerPtrInTable(slot, manager);
}

void SceneRecord::DestroyLevelManagers()
{
    for (int32_t& instanceID : m_LevelManagers)
    {
        Object* manager = Dereference(instanceID);
        // The slot is cleared before the destruction, so a lookup made during it finds no manager
        // here.
        instanceID = 0;
        DestroyObjectWithChecks(manager, false);
    }
}

void SceneRecord::DestroyRootGameObjects()
{
    // The IDs are gathered first because destroying a root changes the list being walked. Each ID
    // is looked up again later, since destroying one root may have taken another with it.
    dynamic_array<int32_t> roots(kMemTempAlloc);
    for (SceneRootNode* node = m_Roots.First(); node != nullptr; node = node->next)
        if (node->Owner()->GetGameObjectPtr() != nullptr)
            roots.push_back(node->Owner()->GetGameObjectPtr()->GetInstanceID());
    for (int32_t instanceID : roots)
        DestroyObjectWithChecks(FindLiveObjectByInstanceID(instanceID), false);
}

// ---------------------------------------------------------------------------
// Path resolution

bool ResolveScenePath(const char* nameOrPath, int32_t buildIndex, ResolvedScenePaths& out)
{
    out = ResolvedScenePaths();
    const char* name = nameOrPath != nullptr ? nameOrPath : "";
    // The build's scene list (none before the build settings are loaded).
    const BuildSettings* build = GetBuildSettingsPtr();
    int32_t sceneCount = build != nullptr ? int32_t(build->scenes.size()) : 0;
    int32_t index = buildIndex;
    // An index of -1 means the scene is asked for by name. A loaded asset bundle is tried before
    // the build's scene list, so a bundle scene wins over a build scene that answers to the same
    // name.
    if (buildIndex == -1)
    {
        EngineString bundlePath = GetAssetBundleManager().GetStreamedScenePath(name);
        if (!bundlePath.empty() && GetRuntimeSceneManager().IsSceneInLoadedAssetBundle(bundlePath.c_str()))
        {
            out.scenePath = bundlePath;
            out.levelFilePath = bundlePath;
            out.sharedAssetsPath = bundlePath + ".sharedAssets";
            return true;
        }
        index = build != nullptr ? build->FindSceneIndex(name) : -1;
    }
    else if (buildIndex < 0 || buildIndex >= sceneCount)
    {
        // An index out of range fails without a message; the error below is for a scene whose
        // paths both stay empty.
        return false;
    }
    if (index >= 0 && index < sceneCount)
    {
        out.scenePath = build->scenes[uint64_t(index)];
        out.levelFilePath = build->GetLevelFileName(index);
        out.buildIndex = index;
    }
    if (out.scenePath.empty() && out.levelFilePath.empty())
    {
        ReportMessageFormat(kLogModeError, 0, __LINE__,
                            "Scene '%s' (%d) couldn't be loaded because it has not been added to the build "
                            "settings or the AssetBundle has not been loaded.\nTo add a scene to the build "
                            "settings use the menu File->Build Settings...",
                            name, buildIndex);
        return false;
    }
    // Build scenes name their shared assets by index, so index 3 gives "sharedassets3.assets",
    // while a bundle scene appends a suffix to its own path.
    out.sharedAssetsPath = PrintfToString("sharedassets%d.assets", out.buildIndex);
    return true;
}

// ---------------------------------------------------------------------------
// RuntimeSceneManager

RuntimeSceneManager::RuntimeSceneManager()
{
    // The callback is static and finds the manager through g_SceneManager. The destructor takes it
    // out again before the records are deleted.
    GlobalCallbacks::Get().unusedAssetMarking.Register(&RuntimeSceneManager::MarkSceneLevelManagers);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    GlobalCallbacks::Get().unusedAssetMarking.Unregister(&RuntimeSceneManager::MarkSceneLevelManagers);
    for (SceneRecord* scene : m_Scenes)
        TavroDelete(scene, kMemSceneManager);
    m_Scenes.clear();
}

// The scene on top of the stack is the one being integrated now. Null means that no manager exists
// or no integration is running.
SceneRootList* GetIntegratingSceneRoots()
{
    if (g_SceneManager == nullptr || g_SceneManager->m_IntegratingScenes.empty())
        return nullptr;
    return &g_SceneManager->m_IntegratingScenes.back()->GetRoots();
}

SceneRootList* GetActiveSceneRoots()
{
    SceneRecord* scene = g_SceneManager != nullptr ? g_SceneManager->GetActiveScene() : nullptr;
    return scene != nullptr ? &scene->GetRoots() : nullptr;
}

// Marks the level managers of every recorded scene as roots, not just the active scene's, so that
// the collector does not count an inactive scene's managers as unused.
void RuntimeSceneManager::MarkSceneLevelManagers(UnusedAssetCollector& collector)
{
    if (g_SceneManager == nullptr)
        return;
    for (SceneRecord* scene : g_SceneManager->m_Scenes)
        for (int slot = kFirstLevelManagerSlot; slot < kManagerSlotCount; ++slot)
            collector.MarkRootInstanceID(scene->GetLevelManagerInstanceID(slot));
}

SceneRecord* RuntimeSceneManager::MakeRecord()
{
    SceneRecord* scene = TavroNew<SceneRecord>(kMemSceneManager);
    m_Scenes.push_back(scene);
    return scene;
}

bool RuntimeSceneManager::Contains(const SceneRecord* scene) const
{
    for (const SceneRecord* candidate : m_Scenes)
        if (candidate == scene)
            return true;
    return false;
}

// Clears the references to the record in the active pointer and the integration stack, then
// deletes it. It does not touch m_Scenes, so callers must take the record out of that list first.
void RuntimeSceneManager::DeleteRecord(SceneRecord* scene)
{
    if (m_ActiveScene == scene)
        m_ActiveScene = nullptr;
    for (uint64_t i = 0; i < m_IntegratingScenes.size();)
    {
        // After an erase the next entry has moved into position i, so the index stays.
        if (m_IntegratingScenes[i] == scene)
            m_IntegratingScenes.erase(m_IntegratingScenes.begin() + i);
        else
            ++i;
    }
    TavroDelete(scene, kMemSceneManager);
}

SceneRecord* RuntimeSceneManager::FindScene(int32_t handle)
{
    for (SceneRecord* scene : m_Scenes)
        if (scene->GetHandle() == handle)
            return scene;
    return nullptr;
}

// The record exists, and is handed out through sceneOut, before the operation is created. The
// caller receives a reference to the operation and has to release it, as LoadScene does.
LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const char* scenePath, const char* levelFilePath,
                                                        const char* sharedAssetsPath, int32_t buildIndex,
                                                        int32_t loadMode, bool mustCompleteNextFrame,
                                                        SceneRecord** sceneOut)
{
    SceneRecord* scene = AddSceneRecord(scenePath, sharedAssetsPath, buildIndex);
    if (sceneOut != nullptr)
        *sceneOut = scene;
    return StartLoadSceneOperation(*scene, levelFilePath, loadMode, mustCompleteNextFrame);
}

SceneRecord* RuntimeSceneManager::AddSceneRecord(const char* scenePath, const char* sharedAssetsPath,
                                                 int32_t buildIndex)
{
    SceneRecord* scene = MakeRecord();
    scene->SetPath(scenePath);
    scene->SetSharedAssetsPath(sharedAssetsPath);
    scene->SetBuildIndex(buildIndex);
    return scene;
}

LoadSceneOperation* RuntimeSceneManager::CreateLoadSceneOperation(SceneRecord& scene,
                                                                  const char* levelFilePath, int32_t loadMode,
                                                                  bool mustCompleteNextFrame)
{
    LoadSceneOperation* operation = CreateAsyncOperation<LoadSceneOperation>(
        kMemSceneManager, &scene, levelFilePath, loadMode, mustCompleteNextFrame);
    // While this state lasts, PrepareUnloadScene refuses the scene and UnloadAllScenes keeps its
    // record, which the operation still points to.
    scene.SetState(SceneRecord::kLoading);
    return operation;
}

LoadSceneOperation* RuntimeSceneManager::StartLoadSceneOperation(SceneRecord& scene,
                                                                 const char* levelFilePath, int32_t loadMode,
                                                                 bool mustCompleteNextFrame)
{
    LoadSceneOperation* operation =
        CreateLoadSceneOperation(scene, levelFilePath, loadMode, mustCompleteNextFrame);
    GetPreloadManager().AddToQueue(operation);
    // A single load replaces the previous level, whose assets may then be unused, so an operation
    // to unload them is created as well. Nobody waits for it here, so its reference is released at
    // once.
    if (loadMode == kLoadSceneSingle || loadMode == kLoadSceneSingleAlternate)
        CreateUnloadUnusedAssetsOperation(true)->Release();
    return operation;
}

// Blocks until the whole preload queue is finished, not just this load.
SceneRecord* RuntimeSceneManager::LoadScene(const char* scenePath, const char* levelFilePath,
                                            const char* sharedAssetsPath, int32_t buildIndex,
                                            int32_t loadMode)
{
    SceneRecord* scene = nullptr;
    LoadSceneOperation* operation =
        LoadSceneAsync(scenePath, levelFilePath, sharedAssetsPath, buildIndex, loadMode, true, &scene);
    GetPreloadManager().WaitForAllOperations();
    operation->Release();
    // Other operations in the queue may have removed the record meanwhile. Contains only compares
    // pointers, so the test does not read a deleted record; null tells the caller that the scene
    // is gone.
    return Contains(scene) ? scene : nullptr;
}

SceneRecord* RuntimeSceneManager::CreateScene()
{
    SceneRecord* scene = MakeRecord();
    // An empty batch makes AssignLevelManagers create default managers for the slots, and with no
    // file to read the scene counts as loaded at once.
    LoadedObjectQueue empty(kMemTempAlloc);
    scene->AssignLevelManagers(empty);
    scene->SetState(SceneRecord::kLoaded);
    return scene;
}

SceneRecord* RuntimeSceneManager::CreateAndActivateScene()
{
    SceneRecord* scene = CreateScene();
    SetActiveScene(scene);
    return scene;
}

// While no scene is active, the one being integrated stands in for it, so code that runs during
// the first load already gets a scene.
SceneRecord* RuntimeSceneManager::GetActiveScene() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back();
}

// False means that nothing changed: the scene is null, unknown, not loaded or already active.
bool RuntimeSceneManager::SetActiveScene(SceneRecord* scene)
{
    if (scene == nullptr || !Contains(scene) || scene->GetState() != SceneRecord::kLoaded ||
        scene == m_ActiveScene)
        return false;
    SceneRecord* previous = m_ActiveScene;
    m_ActiveScene = scene;
    // The managers are installed before the callback, so listeners already see those of the new
    // scene. They receive 0 as the previous handle when no scene was active.
    scene->InstallLevelManagers();
    GlobalCallbacks::Get().activeSceneChanged.Invoke(previous != nullptr ? previous->GetHandle() : 0,
                                                     scene->GetHandle());
    return true;
}

int RuntimeSceneManager::GetLoadedSceneCount() const
{
    int count = 0;
    for (const SceneRecord* scene : m_Scenes)
        if (scene->GetState() == SceneRecord::kLoaded)
            ++count;
    return count;
}

// Empties a scene but keeps its record, so that the caller can remove it. True means the scene is
// now not loaded, or already was; a loading scene and the last loaded one are refused.
bool RuntimeSceneManager::PrepareUnloadScene(SceneRecord* scene)
{
    if (scene == nullptr || !Contains(scene))
        return false;
    if (scene->GetState() == SceneRecord::kNotLoaded)
        return true;
    if (scene->GetState() == SceneRecord::kLoading)
        return false;
    // Scenes still loading do not count: with one scene loaded and another on its way, the loaded
    // one cannot be unloaded yet.
    if (GetLoadedSceneCount() == 1)
    {
        ReportMessageFormat(
            kLogModeWarningWithPosition, 0, __LINE__,
            "Unloading the last scene %s(build index: %d), is not supported. Please use "
            "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
            scene->GetPath().c_str(), scene->GetBuildIndex());
        return false;
    }
    // Another loaded scene takes over first, so the manager table points to its managers before
    // those of this scene are destroyed.
    if (scene == m_ActiveScene)
    {
        for (SceneRecord* other : m_Scenes)
        {
            if (other != scene && other->GetState() == SceneRecord::kLoaded)
            {
                SetActiveScene(other);
                break;
            }
        }
    }
    // Objects go before the managers they may rely on. The callback runs between the two, while
    // the record is still listed and FindScene can resolve its handle.
    scene->DestroyRootGameObjects();
    GlobalCallbacks::Get().sceneUnloaded.Invoke(scene->GetHandle());
    scene->DestroyLevelManagers();
    scene->SetState(SceneRecord::kNotLoaded);
    return true;
}

// On success the record is deleted, so the caller's pointer is no longer valid.
bool RuntimeSceneManager::UnloadScene(SceneRecord* scene)
{
    if (!PrepareUnloadScene(scene))
        return false;
    RemoveScene(scene);
    return true;
}

// Leaves the list before it deletes the record, as DeleteRecord requires. A scene that is not
// listed is ignored.
void RuntimeSceneManager::RemoveScene(SceneRecord* scene)
{
    for (uint64_t i = 0; i < m_Scenes.size(); ++i)
    {
        if (m_Scenes[i] == scene)
        {
            m_Scenes.erase(m_Scenes.begin() + i);
            DeleteRecord(scene);
            return;
        }
    }
}

// Drops every record except those still loading, so a list of one loaded and one loading scene
// ends with just the loading one. Root objects are not destroyed here; deleting a record merely
// detaches them.
void RuntimeSceneManager::UnloadAllScenes()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    // Listeners hear of all loaded scenes while every record is still in place, before the first
    // one is torn down.
    for (SceneRecord* scene : m_Scenes)
        if (scene->GetState() == SceneRecord::kLoaded)
            callbacks.sceneUnloaded.Invoke(scene->GetHandle());
    dynamic_array<SceneRecord*> kept(kMemDynamicArray);
    dynamic_array<SceneRecord*> scenes(kMemTempAlloc);
    scenes.swap(m_Scenes);
    // With no active scene left, the next scene to finish integration becomes active in
    // PopIntegratingScene.
    m_ActiveScene = nullptr;
    for (SceneRecord* scene : scenes)
    {
        if (scene->GetState() == SceneRecord::kLoading)
        {
            kept.push_back(scene);
            continue;
        }
        if (scene->GetState() == SceneRecord::kLoaded)
            scene->DestroyLevelManagers();
        DeleteRecord(scene);
    }
    m_Scenes.swap(kept);
}

void RuntimeSceneManager::PushIntegratingScene(SceneRecord* scene)
{
    m_IntegratingScenes.push_back(scene);
}

void RuntimeSceneManager::PopIntegratingScene()
{
    if (m_IntegratingScenes.empty())
        return;
    SceneRecord* scene = m_IntegratingScenes.back();
    m_IntegratingScenes.pop_back();
    // The scene may have been removed since it was pushed, so its record is not touched unless it
    // is still listed.
    if (scene == nullptr || !Contains(scene))
        return;
    // The state has to change first, because SetActiveScene refuses a scene that is not loaded.
    scene->SetState(SceneRecord::kLoaded);
    if (m_ActiveScene == nullptr)
        SetActiveScene(scene);
}

bool RuntimeSceneManager::MergeScenes(SceneRecord* source, SceneRecord* destination)
{
    if (source == nullptr || destination == nullptr || source == destination)
        return false;
    // The roots move out before the source is unloaded; otherwise the unload would destroy them
    // with it.
    destination->GetRoots().SpliceFront(source->GetRoots());
    return UnloadScene(source);
}

// Accepts a game object or one of its components, provided that it has no parent. One without a
// transform counts as a root too.
bool RuntimeSceneManager::DontDestroyOnLoad(Object* object)
{
    GameObject* gameObject = nullptr;
    if (object != nullptr && IsDerivedFrom(object->GetClassID(), Component::kClassID))
        gameObject = static_cast<Component*>(object)->GetGameObjectPtr();
    else if (object != nullptr && IsDerivedFrom(object->GetClassID(), GameObject::kClassID))
        gameObject = static_cast<GameObject*>(object);
    Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr;
    if (gameObject == nullptr || (transform != nullptr && transform->GetParent() != nullptr))
    {
        ReportMessage("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.",
                      0, "", __LINE__, kLogModeWarningWithPosition,
                      object != nullptr ? object->GetInstanceID() : 0);
        return false;
    }
    m_DontDestroy.push_back(gameObject->GetInstanceID());
    // Out of the scene's root list, the object is no longer reached by DestroyRootGameObjects when
    // that scene is unloaded.
    if (transform != nullptr)
        RemoveFromSceneRoots(*transform);
    return true;
}

// Gathers the IDs reached from the kept objects and, on the way, drops list entries that no longer
// lead to an object.
void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(InstanceIDSet& objects)
{
    objects.clear();
    for (uint64_t i = 0; i < m_DontDestroy.size();)
    {
        Object* object = Dereference(m_DontDestroy[i]);
        if (object == nullptr)
        {
            // The last entry fills the gap and i stays, so that entry is examined next: if 7 is
            // gone from 7, 8, 9, the list becomes 9, 8 and 9 is looked at. The order is not kept.
            m_DontDestroy[i] = m_DontDestroy.back();
            m_DontDestroy.pop_back();
            continue;
        }
        CollectReferencedObjectIDs(*object, objects);
        ++i;
    }
}

bool RuntimeSceneManager::IsSceneInLoadedAssetBundle(const char* path) const
{
    PersistentManager* manager = GetPersistentManagerPtr();
    return manager != nullptr && path != nullptr && path[0] != '\0' && manager->IsStreamPathRegistered(path);
}

// Creates the manager on first use, so code that must not bring it into being asks
// GetRuntimeSceneManagerPtr and checks for null.
RuntimeSceneManager& GetRuntimeSceneManager()
{
    if (g_SceneManager == nullptr)
        g_SceneManager = TavroNew<RuntimeSceneManager>(kMemSceneManager);
    return *g_SceneManager;
}

RuntimeSceneManager* GetRuntimeSceneManagerPtr()
{
    return g_SceneManager;
}

void DestroyRuntimeSceneManager()
{
    // The pointer stays set while the destructor runs and is cleared afterwards; a later
    // GetRuntimeSceneManager would make a new manager.
    TavroDelete(g_SceneManager, kMemSceneManager);
    g_SceneManager = nullptr;
}

// Returns null, with no record added, when the scene cannot be resolved. The name is set after
// LoadSceneAsync because SetPath has by then derived one from the path: a scene requested as
// "Levels/Intro" keeps that text instead of "Intro".
LoadSceneOperation* RequestSceneLoad(const char* nameOrPath, int32_t buildIndex, int32_t loadMode,
                                     bool mustCompleteNextFrame)
{
    ResolvedScenePaths paths;
    if (!ResolveScenePath(nameOrPath, buildIndex, paths))
        return nullptr;
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    SceneRecord* scene = nullptr;
    LoadSceneOperation* operation = scenes.LoadSceneAsync(
        paths.scenePath.c_str(), paths.levelFilePath.c_str(), paths.sharedAssetsPath.c_str(),
        paths.buildIndex, loadMode, mustCompleteNextFrame, &scene);
    // A scene asked for by name keeps the name it was asked by.
    if (buildIndex == -1 && nameOrPath != nullptr && scene != nullptr)
        scene->SetName(nameOrPath);
    return operation;
}
