#include "runtime/scene/LoadSceneOperation.h"
#include "runtime/foundation/object/ClassTable.h"

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/MessageIdentifier.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/assetbundle/AssetBundleManager.h"
#include "runtime/persistence/loading/LoadingProcedurals.h"
#include "runtime/persistence/persistentmanager/LoadProgress.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/persistentmanager/PreloadData.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/LevelChange.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/scene/SceneQueries.h"
#include "runtime/scene/Transform.h"
#include "runtime/settings/TimeManager.h"

namespace
{
constexpr float kLoadProgressWeight = 0.9f;
constexpr float kScenePerformedProgress = 0.9f;

// Assets of a scene file are integrated with the loaded objects; the rest are
// the scene's own objects, which wake with the scene.
bool IsSceneObjectClass(int32_t classID)
{
    return !IsDerivedFrom(classID, ClassID::kMaterial) && !IsDerivedFrom(classID, ClassID::kSprite) &&
           !IsDerivedFrom(classID, ClassID::kAnimationClip) && !IsDerivedFrom(classID, ClassID::kTexture) &&
           !IsDerivedFrom(classID, ClassID::kMesh);
}

// The shared assets' PreloadData (local identifier 1), read on this thread
// when it is not loaded yet; its assets and the bundles it names.
void CollectPreloadList(const EngineString& sharedAssetsPath, dynamic_array<int32_t>& preload)
{
    if (sharedAssetsPath.empty())
        return;
    PersistentManager& manager = GetPersistentManager();
    int32_t instanceID = manager.InstanceIDForPathAndLocalID(sharedAssetsPath.c_str(), 1);
    if (instanceID == 0)
        return;
    Object* object;
    {
        ObjectMapLock lock;
        object = FindLiveObjectByInstanceID(instanceID);
    }
    if (object == nullptr)
    {
        LoadProgress progress;
        manager.LoadObjectsThreaded(&instanceID, 1, progress);
        object = manager.FindThreadedObject(instanceID);
    }
    PreloadData* data = object != nullptr && object->GetClassID() == PreloadData::kClassID
                            ? static_cast<PreloadData*>(object)
                            : nullptr;
    if (data == nullptr)
        return;
    data->GetAssets(preload);
    GetAssetBundleManager().CollectPreloadData(nullptr, data->m_Dependencies, kCollectAllPreloadObjects,
                                               preload);
}

void SetKeepAcrossLevel(Object& object, bool keep)
{
    int flags = object.GetHideFlags();
    // The bit itself, not the game object's own setter, which would pass it on to its components.
    object.Object::SetHideFlags(keep ? flags | kKeepAcrossLevelHideFlag : flags & ~kKeepAcrossLevelHideFlag);
}
} // namespace

LoadSceneOperation::LoadSceneOperation(SceneRecord* scene, const char* levelFilePath, int32_t loadMode,
                                       bool mustCompleteNextFrame)
    : m_Scene(scene), m_Path(levelFilePath != nullptr ? levelFilePath : ""), m_LoadMode(loadMode),
      m_MustCompleteNextFrame(mustCompleteNextFrame)
{
}

LoadSceneOperation::~LoadSceneOperation()
{
    RuntimeSceneManager* scenes = GetRuntimeSceneManagerPtr();
    if (m_Scene != nullptr && scenes != nullptr && m_Scene->GetState() == SceneRecord::kLoading)
        scenes->RemoveScene(m_Scene);
}

void LoadSceneOperation::Perform()
{
    GetLoadingProcedurals().LoadStarted();
    PersistentManager& manager = GetPersistentManager();
    const EngineString sharedAssetsPath =
        m_Scene != nullptr ? m_Scene->GetSharedAssetsPath() : EngineString();

    dynamic_array<int32_t> preload(kMemTempAlloc);
    CollectPreloadList(sharedAssetsPath, preload);

    EngineString error = manager.GetLoadErrorMessage(m_Path.c_str());
    if (!error.empty())
        ReportMessage(error.c_str(), 0, "", __LINE__, kLogModeError, 0);

    dynamic_array<int64_t> sceneObjects(kMemTempAlloc);
    dynamic_array<uint64_t> scenePositions(kMemTempAlloc);
    {
        manager.Lock();
        dynamic_array<SerializedObjectIdentifier> identifiers(kMemTempAlloc);
        dynamic_array<int32_t> classIDs(kMemTempAlloc);
        manager.GetObjectsAndClassIDsOfPath(m_Path.c_str(), identifiers, classIDs);
        for (uint64_t i = 0; i < identifiers.size(); ++i)
        {
            if (IsDerivedFrom(classIDs[i], ClassID::kGlobalGameManager))
                continue;
            if (IsSceneObjectClass(classIDs[i]))
                scenePositions.push_back(sceneObjects.size());
            sceneObjects.push_back(identifiers[i].localIdentifierInFile);
        }
        manager.Unlock();
    }

    LoadProgress progress(GetProgressField(), kLoadProgressWeight,
                          float(sceneObjects.size() + preload.size()));
    progress.AddCallback(&LoadOperation::OnObjectLoaded, &GetIntegrationQueue());
    manager.LoadObjectsThreaded(preload.data(), int(preload.size()), progress);
    preload.clear_dealloc();
    if (!sharedAssetsPath.empty())
        manager.LoadFileCompletelyThreaded(sharedAssetsPath.c_str(), nullptr, nullptr, -1, 0, progress);
    manager.CollectThreadedInstanceIDs(GetIntegrationQueue());

    manager.Lock();
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    manager.LoadFileCompletelyThreaded(m_Path.c_str(), sceneObjects.data(), &instanceIDs,
                                       int(sceneObjects.size()), kLoadFilePreallocateAndNonPersistent,
                                       progress);
    dynamic_array<int32_t> sceneInstanceIDs(kMemTempAlloc);
    sceneInstanceIDs.reserve(scenePositions.size());
    for (uint64_t position : scenePositions)
        if (position < instanceIDs.size())
            sceneInstanceIDs.push_back(instanceIDs[position]);
    m_LoadedObjects.Reserve(sceneInstanceIDs.size());
    manager.IntegrateThreadedObjects(sceneInstanceIDs.data(), int(sceneInstanceIDs.size()), m_LoadedObjects);
    manager.CollectThreadedInstanceIDs(GetIntegrationQueue());
    if (!manager.IsStreamPathRegistered(m_Path.c_str()))
        manager.UnloadStream(m_Path.c_str(), false);
    if (!sharedAssetsPath.empty() && !manager.IsStreamPathRegistered(sharedAssetsPath.c_str()))
        manager.UnloadStream(sharedAssetsPath.c_str(), false);
    manager.Unlock();

    SetProgress(kScenePerformedProgress);
}

bool LoadSceneOperation::IntegrateTimeSliced(int32_t budgetMs)
{
    if (!LoadOperation::IntegrateTimeSliced(budgetMs))
        return false;
    if (m_DelayedOnce || GetState() != kPerformed)
        return true;
    // Integrated no earlier than the step after the one its objects became ready in.
    m_DelayedOnce = true;
    return false;
}

void LoadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.PushIntegratingScene(m_Scene);
    GetIntegrationQueue().Free();
    if (m_LoadMode == kLoadSceneAdditive)
    {
        m_LoadedObjects.RegisterAll();
        SetupLoadedScene();
    }
    else
    {
        ActivateSingle();
        if (m_LoadMode == kLoadSceneFirst)
            if (Object* physics = GetManagerFromTable(kManagerPhysicsManager))
                physics->OnLoaded(kAwakeFromLoadCreatedByCode);
    }
    scenes.PopIntegratingScene();
    m_Scene = nullptr;
    m_LoadedObjects.Clear();
    GetIntegrationQueue().Free();
    SetProgress(1.0f);
}

void LoadSceneOperation::ActivateSingle()
{
    InstanceIDSet kept;
    GetRuntimeSceneManager().CollectDontDestroyOnLoadObjects(kept);
    dynamic_array<int32_t> marked(kMemTempAlloc);
    for (int32_t instanceID : kept)
    {
        Object* object = FindLiveObjectByInstanceID(instanceID);
        if (object == nullptr || (object->GetHideFlags() & kKeepAcrossLevelHideFlag) != 0)
            continue;
        SetKeepAcrossLevel(*object, true);
        marked.push_back(instanceID);
    }

    GetLevelChange().BeforeLevelChange();
    UnloadCurrentScene();
    // What lives across levels by reference (the default sprite material) is
    // looked up again now that the old level's objects are gone.
    GlobalCallbacks::Get().afterSceneReplacement.Invoke();

    for (int32_t instanceID : marked)
        if (Object* object = FindLiveObjectByInstanceID(instanceID))
            SetKeepAcrossLevel(*object, false);

    m_LoadedObjects.RegisterAll();
    SetupLoadedScene();
    GetLevelChange().AfterLevelLoad();

    if (m_LoadMode != kLoadSceneFirst)
    {
        MessageData data;
        data.type = MessageIdentifier::kIntParameter;
        data.intValue = m_Scene != nullptr ? m_Scene->GetBuildIndex() : -1;
        SendMessageToEveryActiveGameObject(kOnLevelWasLoaded, data);
    }
    GlobalCallbacks::Get().levelLoaded.Invoke();
    if (TimeManager* time = GetTimeManagerPtr())
        time->DidFinishLoadingLevel();
}

void LoadSceneOperation::SetupLoadedScene()
{
    int32_t handle = m_Scene != nullptr ? m_Scene->GetHandle() : 0;
    if (m_Scene != nullptr)
    {
        m_Scene->AssignLevelManagers(m_LoadedObjects);
        if (m_LoadMode != kLoadSceneAdditive)
            m_Scene->InstallLevelManagers();
    }
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.sceneLoadedBeforeAwake.Invoke(uint32_t(handle), &m_LoadedObjects, m_LoadMode);
    // A damaged file can link the hierarchy inconsistently (a child whose
    // father does not list it, a loop of fathers, a component two game objects
    // list); the scene's objects are put right before anything walks them.
    // The transforms' links come first: putting a component back on its game
    // object wakes it, and a woken transform walks its children.
    for (int queue = 0; queue < LoadedObjectQueue::kQueueCount; ++queue)
        for (const LoadedObjectQueue::Entry& entry : m_LoadedObjects.GetQueue(queue))
            if (IsDerivedFrom(entry.classID, Transform::kClassID))
                if (Object* object = FindLiveObjectByInstanceID(entry.instanceID))
                    static_cast<Transform*>(object)->RepairHierarchyLinks();
    // Then the game objects' component lists, whose entries name each
    // component's class: a component's own check may walk its hierarchy, and
    // an entry that names the wrong class would hand it an object of another
    // class as its transform.
    for (const bool gameObjects : {true, false})
        for (int queue = 0; queue < LoadedObjectQueue::kQueueCount; ++queue)
            for (const LoadedObjectQueue::Entry& entry : m_LoadedObjects.GetQueue(queue))
                if ((entry.classID == GameObject::kClassID) == gameObjects)
                    if (Object* object = FindLiveObjectByInstanceID(entry.instanceID))
                        object->CheckConsistency();
    m_LoadedObjects.AwakeAll(kAwakeFromLoadFromFile);
    callbacks.sceneLoadedAfterAwake.Invoke(uint32_t(handle), &m_LoadedObjects, m_LoadMode);
}
