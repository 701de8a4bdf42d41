#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/persistence/persistentmanager/IntegrationQueue.h"

class Object;

// What loading asks of the player (start-up, frame loop and settings). The
// player installs its implementation at start-up; until then, and whenever
// none is installed, the defaults answer: the wait step pauses 10 ms, no level
// is torn down or set up, and the build lists no scene.
class PlayerLoadingHooks
{
public:
    virtual ~PlayerLoadingHooks();

    // The pause between two rounds of waiting for every load to finish.
    virtual void PreloadWaitStep();
    // A single-scene load tears down what the previous level left.
    virtual void DestroyPreviousLevel();
    // After a single-scene load has woken the new level's objects.
    virtual void PostLevelLoad();
    // Tells game time that a level has finished loading.
    virtual void DidFinishLoadingLevel();
    // The audio module's visit of its objects before a level change.
    virtual void VisitAudioForLevel();
    // Hides the on-screen keyboard when one is shown.
    virtual void HideKeyboard();

    // The build's scene list: the scenes' paths (index = build index) and
    // their level files ("level0" and onwards).
    virtual int32_t FindSceneIndex(const char* nameOrPath);
    virtual int32_t GetBuildSceneCount();
    virtual EngineString GetBuildScenePath(int32_t index);
    virtual EngineString GetBuildLevelFile(int32_t index);
};

PlayerLoadingHooks& GetPlayerLoadingHooks();
// Installs hooks; null restores the defaults. The caller keeps ownership.
void SetPlayerLoadingHooks(PlayerLoadingHooks* hooks);

// What the loading thread and the load operations ask of the scripting
// bridge, the graphics device and the procedural-material system. Each
// installs its part; the defaults answer that none of them exists.
class LoadingSubsystemHooks
{
public:
    virtual ~LoadingSubsystemHooks();

    // Scripting: the runtime's domain, fetched on the main thread; the
    // loading thread attaches itself to it (the result names the attached
    // thread) and detaches before it ends.
    virtual void* GetScriptingDomain();
    virtual void* AttachCurrentThread(void* domain);
    virtual void DetachCurrentThread(void* thread);

    // Graphics: the current quality level's upload settings, and the upload
    // an object still has pending (second word 0 for none).
    virtual void ApplyAsyncUploadQualitySettings();
    virtual AsyncUploadHandle GetPendingUpload(Object& object);

    // Procedural materials.
    virtual bool HasProceduralMaterialSystem();
    virtual bool HasPendingProceduralWork();
    virtual void UpdateProceduralMaterials(bool stopping);
    virtual void BeginProceduralMaterialLoad();
};

LoadingSubsystemHooks& GetLoadingSubsystemHooks();
void SetLoadingSubsystemHooks(LoadingSubsystemHooks* hooks);
