/*
 * Takes the player from its data folder to a loaded first scene and tears it down again. The steps
 * build on each other: the one without graphics creates the persistent manager and loads the
 * global managers, the graphics one connects the built-in resources and loads the managers'
 * graphics part, and the last loads level0. PlayerCleanup lets scripts refuse, then destroys
 * objects, classes, graphics services and threads before the managed runtime and the persistent
 * manager. Two flags record whether engine graphics and the managed runtime are up, so that
 * cleanup skips what never started.
 */
#include "runtime/launch/PlayerStartup.h"

#include <pthread.h>

#include <initializer_list>
#include <vector>

#include "runtime/foundation/callbacks/GlobalCallbacks.h"
#include "runtime/foundation/jobs/JobQueue.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/GameManager.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/foundation/strings/StringUtilities.h"
#include "runtime/foundation/system/PathUtilities.h"
#include "runtime/foundation/threads/MainThread.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gi/RenderSettingsServices.h"
#include "runtime/graphics/mesh/Mesh.h"
#include "runtime/graphics/renderers/GraphicsSettings.h"
#include "runtime/graphics/renderloop/DeferredShading.h"
#include "runtime/graphics/renderloop/DrawBatcher.h"
#include "runtime/graphics/sprites/SpriteMaterialSource.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/persistence/files/AsyncReadManager.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/persistentmanager/BuiltinResourceManager.h"
#include "runtime/persistence/persistentmanager/GlobalManagerLoading.h"
#include "runtime/persistence/persistentmanager/PathNamePersistentManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/serializedfile/SerializedFileFormat.h"
#include "runtime/player/ModuleInterfaces.h"
#include "runtime/player/PlayerLoop.h"
#include "runtime/player/PlayerPause.h"
#include "runtime/player/PlayerPlatform.h"
#include "runtime/player/SceneUnload.h"
#include "runtime/player/Screenshot.h"
#include "runtime/scene/BatchDelete.h"
#include "runtime/scene/DestroyObject.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/LoadSceneOperation.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/scripting/ScriptingRuntime.h"
#include "runtime/settings/BuildSettings.h"
#include "runtime/settings/ScreenManager.h"
#include "runtime/settings/TimeManager.h"
#include "runtime/shaders/GrabPasses.h"
#include "runtime/shaders/Material.h"
#include "runtime/shaders/Shader.h"
#include "runtime/shaders/ShaderRuntime.h"

namespace
{
constexpr const char* kGlobalManagersFile = "globalgamemanagers";
constexpr const char* kGlobalManagersAssetsFile = "globalgamemanagers.assets";
constexpr const char* kDataArchiveFile = "data.tavro3d";
constexpr const char* kFirstLevelFile = "level0";
constexpr const char* kFirstSharedAssetsFile = "sharedassets0.assets";
// Hide flag 4: the object is kept across level changes.
constexpr uint32_t kHideFlagDontUnloadWithLevel = 4;
constexpr int kLastManagerSlot = kManagerSlotCount - 1;

bool g_EngineGraphicsInitialized = false;
bool g_ScriptingRuntimeStarted = false;

// The shader code's built-in shaders (error and clear) come from the built-in
// resource file.
class BuiltinResourceShaders final : public IBuiltinShaders
{
public:
    Shader* FindBuiltinShader(const char* name) override
    {
        // The cast is unchecked and relies on GetResource answering with an object of the class
        // asked for; a null answer stays null.
        return static_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, name));
    }
};

BuiltinResourceShaders g_BuiltinResourceShaders;

// The sprite renderer's default material is a built-in resource as well.
class BuiltinResourceSpriteMaterials final : public ISpriteMaterialSource
{
public:
    Material* FindBuiltinMaterial(const char* name) override
    {
        return static_cast<Material*>(GetBuiltinResourceManager().GetResource(Material::kClassID, name));
    }
};

BuiltinResourceSpriteMaterials g_BuiltinResourceSpriteMaterials;

// So is the render settings' default spot cookie ("Soft.psd").
class BuiltinResourceRenderSettingsTextures final : public IRenderSettingsTextures
{
public:
    Object* FindBuiltinTexture(const char* name) override
    {
        return GetBuiltinResourceManager().GetResource(ClassID::kTexture2D, name);
    }
};

BuiltinResourceRenderSettingsTextures g_BuiltinResourceRenderSettingsTextures;

// And the deferred paths' light and probe volumes.
class BuiltinResourceDeferredMeshes final : public IDeferredMeshes
{
public:
    Mesh* FindBuiltinMesh(const char* name) override
    {
        return dynamic_object_cast<Mesh>(GetBuiltinResourceManager().GetResource(Mesh::kClassID, name));
    }
};

BuiltinResourceDeferredMeshes g_BuiltinResourceDeferredMeshes;

// Takes a snapshot of the map, because DestroyAllObjects deletes while it walks and each deletion
// unregisters an object from the map. Entries without an object are left out.
std::vector<Object*> LiveObjects()
{
    std::vector<Object*> objects;
    for (const auto& entry : *GetInstanceIDMap())
        if (entry.second != nullptr)
            objects.push_back(entry.second);
    return objects;
}

// Gives IDs rather than pointers: destroying one game object can take others with it, so the
// caller looks each ID up again just before use and skips those already gone.
std::vector<int32_t> LiveGameObjectIDs()
{
    dynamic_array<int32_t> found(kMemTempAlloc);
    FindInstanceIDsOfType(GameObject::kClassID, found, false);
    return std::vector<int32_t>(found.begin(), found.end());
}

// Classes derived from GameManager count too, which keeps the managers out of the general sweeps
// of DestroyAllObjects until their own turn comes.
bool IsGameManager(Object& object)
{
    return IsDerivedFrom(object.GetClassID(), GameManager::kClassID);
}

// Unregisters, destructs and frees; the caller holds the object mutex.
void DeleteAtOnce(Object* object)
{
    DeleteObjectInternal(object);
}
} // namespace

bool StartPlayerScriptingRuntime(const char* managedFolder)
{
    const char* arguments[] = {""};
    // The result is kept so that PlayerCleanup shuts the managed runtime down only when it really
    // started.
    g_ScriptingRuntimeStarted = InitializeScriptingRuntime(managedFolder, managedFolder, 1, arguments);
    return g_ScriptingRuntimeStarted;
}

void RegisterBuiltinResourcePaths(const char* applicationFolder)
{
    // Needs the persistent manager, which is why PlayerInitEngineNoGraphics creates it just before
    // this call.
    PersistentManager& manager = GetPersistentManager();
    EngineString resources = PathAppend(applicationFolder, "Data/tavro default resources");
    manager.SetPathRemap("library/tavro default resources", resources.c_str());
    EngineString extra = "Resources/tavro_builtin_extra";
    // The key is the lower-case form and the target keeps its real spelling:
    // "resources/tavro_builtin_extra" leads to "Resources/tavro_builtin_extra", which matters
    // where file names are case-sensitive.
    manager.SetPathRemap(ToLowerCopy(extra.c_str()).c_str(), extra.c_str());
}

// What is made here is taken down in CleanupEngine, except the async read manager, which
// PlayerCleanup destroys later, after the persistent manager.
bool InitializeEngine()
{
    // The calling thread becomes the engine's main thread, so this must run on the thread that
    // will run the frames.
    SetMainThreadID(pthread_self());
    CreateBatchDeleteThread();
    CreateAsyncReadManager();
    CreateRenderTextureTempPool();
    CreateScreenManager();
    InstallPlayerSceneLoadHooks();
    return true;
}

bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* applicationFolder)
{
    // Comes first because the global managers are loaded below by bare file name, while the
    // existence checks build their paths from dataFolder.
    FileSystem::SetCurrentDirectory(dataFolder);
    CreatePathNamePersistentManager();
    RegisterBuiltinResourcePaths(applicationFolder);
    if (!InitializeEngine())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    EngineString archive = PathAppend(dataFolder, kDataArchiveFile);
    // The archive is optional. It is mounted before the global managers are looked for and loaded,
    // as they may lie inside it.
    if (FileExistsAtPath(archive.c_str()))
        GetFileSystem().MountPlayerDataArchive(dataFolder, archive.c_str());

    if (!FileExistsAtPath(PathAppend(dataFolder, kGlobalManagersFile).c_str()))
    {
        ConsolePrintf("No GlobalGameManagers file was found, quitting player!\n");
        return false;
    }
    std::string error = LoadGlobalManagersWithoutGraphics(kGlobalManagersFile);
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    // Reached only after the managers have loaded, since each failure above returns first;
    // listeners may rely on their settings.
    GlobalCallbacks::Get().initializedEngineNoGraphics.Invoke();
    return true;
}

bool InitializeEngineGraphics()
{
    // The work is done once until CleanupEngineGraphics clears the flag; after that a new call
    // runs all of it again.
    if (g_EngineGraphicsInitialized)
        return true;
    ConsolePrintf("Initialize engine version: %s\n", GetTavroVersionString());
    CreateJobQueue();
    Tintforge::ResetGlobalMaximumLOD();
    // The shader library's built-in textures are made here, now that the
    // device and its capabilities exist.
    GetObjectRegistry().PostInitializeAllClasses();
    InitializeBuiltinResources();
    // The four lookups are set only once the built-in resources are ready, and before
    // LoadErrorShader, because the error shader is itself found through them.
    SetBuiltinShaders(&g_BuiltinResourceShaders);
    SetSpriteMaterialSource(&g_BuiltinResourceSpriteMaterials);
    SetRenderSettingsTextures(&g_BuiltinResourceRenderSettingsTextures);
    SetDeferredMeshes(&g_BuiltinResourceDeferredMeshes);
    Shader::LoadErrorShader();
    // The graphics settings' always-included shaders come with the engine's
    // graphics; its preloaded variant collections are warmed up once.
    if (GraphicsSettings* settings = GraphicsSettingsExists())
    {
        // The loaded shaders are not collected here; loading them is the purpose, and it is done
        // before the variant collections are warmed up. Null references are passed over.
        for (const ShaderReference& shader : settings->GetAlwaysIncludedShaders())
            if (!shader.IsNull())
                LoadObjectByInstanceID(shader.instanceID);
        settings->WarmUpPreloadedShaders();
    }
    // Set before the callback, so that a listener asking IsEngineGraphicsInitialized already gets
    // true.
    g_EngineGraphicsInitialized = true;
    GlobalCallbacks::Get().initializedEngineGraphics.Invoke();
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        ConsolePrintf("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    // Having no device counts as the null renderer, so the check has a renderer to judge in either
    // case. It answers with the reason the GPU will not do, and this stops the start-up before the
    // managers' graphics part is loaded.
    GfxDeviceRenderer renderer = GfxDeviceExists() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    EngineString unsupported = CheckRequiredGraphicsApi(GetGraphicsCapabilities(), renderer);
    if (!unsupported.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    GetPlayerPlatform().StartHardwareStatistics();
    std::string error = LoadGlobalManagersWithGraphics(kGlobalManagersFile, kGlobalManagersAssetsFile, -1);
    if (!error.empty())
    {
        ConsolePrintf("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    SetShaderTimeValues(-1.0f);
    // Without build settings the batching switch keeps the value it already had.
    if (const BuildSettings* build = GetBuildSettingsPtr())
        SetBuildDynamicBatchingEnabled(build->enableDynamicBatching);
    return true;
}

bool PlayerStartFirstScene()
{
    GetRuntimeSceneManager().CreateAndActivateScene();
    // No stereo display module is ever registered here to claim the first scene.
    PlayerLoadFirstScene(false);
    // The load reported what it could not read; a first scene that did not
    // load leaves nothing to play.
    PersistentManager& manager = GetPersistentManager();
    // The synchronous load returns null both when it finished and when no operation could be made,
    // so success is read from the errors recorded for the two files. One message for either file
    // is enough to fail.
    for (const char* file : {kFirstLevelFile, kFirstSharedAssetsFile})
        if (!manager.GetLoadErrorMessage(file).empty())
            return false;
    return true;
}

AsyncOperation* PlayerLoadFirstScene(bool asynchronous)
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.ClearDontDestroyOnLoadList();
    if (TimeManager* time = GetTimeManagerPtr())
        time->ResetTime(true);
    BuildSettings* build = GetBuildSettingsPtr();
    // Without build settings, or with an empty scene list, the scene path is empty; the files
    // loaded are level0 and sharedassets0.assets in either case.
    EngineString scenePath = build != nullptr && !build->scenes.empty() ? build->scenes[0] : EngineString();
    LoadSceneOperation* operation = scenes.LoadSceneAsync(
        scenePath.c_str(), kFirstLevelFile, kFirstSharedAssetsFile, 0, kLoadSceneFirst, false, nullptr);
    if (asynchronous || operation == nullptr)
        return operation;
    // The reference is held until the wait is over and then given back, so the operation must not
    // be touched after Release.
    GetPreloadManager().WaitForAllOperations();
    operation->Release();
    return nullptr;
}

bool PlayerCleanup(bool force)
{
    // Set before the scripts are asked, so the player already counts as paused while the quit
    // handlers run.
    SetPlayerPauseStateDirect(PlayerPauseState::kPaused);
    if (!SendApplicationQuitMessage(force))
    {
        SetPlayerPauseStateDirect(PlayerPauseState::kRunning);
        return false;
    }
    // From here on the shutdown can no longer be refused.
    GlobalCallbacks::Get().playerQuit.Invoke();
    // Goes before CleanupEngine, so that no queued load brings in new objects while the existing
    // ones are being destroyed.
    DestroyPreloadManager();
    GetPlayerPlatform().SavePreferences();
    CleanupEngine();
    // Follows CleanupEngine, because objects with a managed side are still being destroyed there.
    // Clearing the flag keeps a later cleanup from shutting the runtime down twice.
    if (g_ScriptingRuntimeStarted)
    {
        CleanupScriptingRuntime();
        g_ScriptingRuntimeStarted = false;
    }
    GetPlayerPlatform().ShutdownTouchInput();
    // DestroyAllObjects still uses the persistent manager to detach the game managers from their
    // files, so it can go only now.
    DestroyPersistentManager();
    DestroyAsyncReadManager();
    GetPlayerPlatform().ShutdownHardwareStatistics();
    return true;
}

// Works in passes: game objects through the normal destroy path, then the other objects, then the
// managers by slot, and last whatever remains. Between locking and unlocking the object mutex,
// objects are freed directly, so nothing in that stretch may return without unlocking.
void DestroyAllObjects()
{
    GlobalCallbacks::Get().beforeDestroyAllObjects.Invoke();
    // This round spares game objects flagged to outlive a level, and the next one takes them too,
    // from a fresh list. Persistent ones are skipped in both and left to the sweeps under the
    // mutex.
    for (int32_t id : LiveGameObjectIDs())
    {
        Object* object = FindLiveObjectByInstanceID(id);
        if (object != nullptr && !object->IsPersistent() &&
            (object->GetHideFlags() & kHideFlagDontUnloadWithLevel) == 0)
            DestroyObjectWithChecks(object, false);
    }
    for (int32_t id : LiveGameObjectIDs())
    {
        Object* object = FindLiveObjectByInstanceID(id);
        if (object != nullptr && !object->IsPersistent())
            DestroyObjectWithChecks(object, false);
    }

    LockObjectMapMutex();
    // The text module and the texture pool give up what they hold before the sweeps delete every
    // object; later their pointers would lead to freed memory.
    if (ITextRenderingModule* text = GetTextRenderingModule())
        text->ReleaseResources();
    if (RenderTextureTempPool* pool = GetRenderTextureTempPool())
        pool->DestroyAll();
    for (Object* object : LiveObjects())
        if (!IsGameManager(*object) && (object->GetHideFlags() & kHideFlagDontUnloadWithLevel) == 0)
            DeleteAtOnce(object);
    // Runs with the object mutex still held, at the point where flagged objects and game managers
    // are the ones left.
    GlobalCallbacks::Get().afterSceneObjectsDestroyed.Invoke();
    for (Object* object : LiveObjects())
        if (!IsGameManager(*object))
            DeleteAtOnce(object);
    // Walks from the highest slot down to 1, so managers in low slots outlive those above them.
    // With 20 slots, for example, this would be 19 to 1. Slot 0 is left to the final sweep.
    for (int slot = kLastManagerSlot; slot >= 1; --slot)
    {
        Object* manager = GetManagerFromTable(slot);
        if (manager == nullptr)
            continue;
        // The tie to the file is cut and the slot emptied before the delete, so that no lookup by
        // slot can reach a freed manager.
        if (PersistentManager* persistent = GetPersistentManagerPtr())
            persistent->MakeObjectUnpersistent(manager->GetInstanceID(), 0);
        SetManagerPtrInTable(slot, nullptr);
        DeleteAtOnce(manager);
    }
    // What is left are managers from slot 0 or from no slot at all. Every slot is searched, so
    // each one that points at the object is emptied before it is freed.
    for (Object* object : LiveObjects())
    {
        for (int slot = 0; slot < kManagerSlotCount; ++slot)
            if (GetManagerFromTable(slot) == object)
                SetManagerPtrInTable(slot, nullptr);
        DeleteAtOnce(object);
    }
    UnlockObjectMapMutex();
    // A screenshot still being written holds its own image only.
    WaitForScreenshotWriter();
}

bool CleanupEngineGraphics()
{
    // Answers true when graphics never started, so CleanupEngine can call it without asking first.
    if (!g_EngineGraphicsInitialized)
        return true;
    // The shader system's part: the error form goes, and a later start sets
    // the maximum LOD again.
    Shader::UnloadErrorForm();
    GetBuiltinResourceManager().UnloadAllResources();
    // Every lookup the start-up pointed at the built-in table goes with it:
    // a level loaded or a render settings reset after the shutdown finds no
    // built-in resource, as before the first start-up, instead of asking the
    // emptied table and logging a failure.
    SetBuiltinShaders(nullptr);
    SetSpriteMaterialSource(nullptr);
    SetRenderSettingsTextures(nullptr);
    SetDeferredMeshes(nullptr);
    // Lets a later InitializeEngineGraphics run in full again.
    g_EngineGraphicsInitialized = false;
    return true;
}

void CleanupEngine()
{
    // Objects go before their classes are cleaned up, since deleting an object still depends on
    // its class.
    DestroyAllObjects();
    GetObjectRegistry().CleanupAllClasses();
    // The grab passes' copies went with the objects and the pool goes now:
    // nothing may hand them back to it.
    Tintforge::ForgetGrabTextures();
    DestroyRenderTextureTempPool();
    CleanupEngineGraphics();
    DestroyBatchDeleteThread();
    DestroyJobQueue();
    ReleaseScreenManager();
    UninstallPlayerSceneLoadHooks();
    ResetPlayerLoopState();
}

bool IsEngineGraphicsInitialized()
{
    return g_EngineGraphicsInitialized;
}
