#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/Object.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/scene/LoadSceneOperation.h"
#include "runtime/scene/RuntimeSceneManager.h"

// The fuzz targets that feed their input to the scene load: the input stored
// as a file of the memory file system, loaded beside the active scene with
// the operation's loading-thread and main-thread steps on this thread, and
// everything the input left behind deleted again afterwards.
class FuzzedScene
{
public:
    // Once the engine has started and the memory file system is acquired:
    // the objects that exist now are the baseline that outlives every input.
    FuzzedScene(const char* path, const char* sceneName) : m_Path(path), m_SceneName(sceneName)
    {
        for (const auto& entry : *GetInstanceIDMap())
            m_Baseline.insert(entry.first);
    }

    // Stores the input and loads it as a scene; false when it could not be stored.
    bool Load(const uint8_t* data, size_t size)
    {
        FileAccessor file;
        if (!file.Open(m_Path, kFileOpenWrite))
            return false;
        uint64_t written = 0;
        if (size != 0)
            file.Write(size, data, written);
        file.Close();
        RuntimeSceneManager& scenes = GetRuntimeSceneManager();
        m_Scene = scenes.AddSceneRecord(m_SceneName, "", -1);
        LoadSceneOperation* operation =
            scenes.CreateLoadSceneOperation(*m_Scene, m_Path, kLoadSceneAdditive, false);
        RunOperationOnCallingThread(*operation);
        operation->Release();
        return true;
    }

    // Unloads the scene and deletes whatever the input left.
    void Unload()
    {
        if (m_Scene != nullptr)
            GetRuntimeSceneManager().UnloadScene(m_Scene);
        m_Scene = nullptr;
        GetPersistentManager().IntegrateAllThreadedObjects();
        std::vector<Object*> left;
        for (const auto& entry : *GetInstanceIDMap())
            if (m_Baseline.count(entry.first) == 0)
                left.push_back(entry.second);
        // Every deletion step runs before anything is freed, as a destroy's
        // batch does: a step can walk to another leftover (a canvas's release
        // walks its children), which must still be there.
        {
            ObjectMapLock lock;
            for (Object* object : left)
                PrepareObjectForDeletion(object);
        }
        for (Object* object : left)
            DestructAndFreeObject(object);
        GetPersistentManager().ForgetInstanceIDsOfPath(m_Path);
    }

private:
    const char* m_Path;
    const char* m_SceneName;
    SceneRecord* m_Scene = nullptr;
    std::set<int32_t> m_Baseline;
};
