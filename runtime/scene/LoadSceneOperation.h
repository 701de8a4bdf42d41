#pragma once

#include <cstdint>

#include "runtime/foundation/containers/EngineString.h"
#include "runtime/persistence/loading/PreloadManagerOperation.h"
#include "runtime/persistence/persistentmanager/LoadedObjectQueue.h"

class SceneRecord;

// Loads one scene file: on the loading thread the shared assets' preload
// list, the shared assets and the scene's objects (never the global managers
// a scene file may hold); on the main thread, one step after the objects are
// ready and only while scene activation is allowed, the objects join the
// scene, a single load first tearing down the previous level.
class LoadSceneOperation : public LoadOperation
{
public:
    LoadSceneOperation(SceneRecord* scene, const char* levelFilePath, int32_t loadMode,
                       bool mustCompleteNextFrame);
    ~LoadSceneOperation() override;

    bool GetAllowSceneActivation() override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }

    void Perform() override;
    bool IntegrateTimeSliced(int32_t budgetMs) override;
    void IntegrateMainThread() override;

    SceneRecord* GetScene() const { return m_Scene; }
    const EngineString& GetPath() const { return m_Path; }
    int32_t GetLoadMode() const { return m_LoadMode; }

private:
    void ActivateSingle();
    void SetupLoadedScene();

    SceneRecord* m_Scene;
    EngineString m_Path;
    LoadedObjectQueue m_LoadedObjects{kMemSerialization};
    int32_t m_LoadMode;
    bool m_AllowSceneActivation = true;
    bool m_DelayedOnce = false;
    bool m_MustCompleteNextFrame;
};
