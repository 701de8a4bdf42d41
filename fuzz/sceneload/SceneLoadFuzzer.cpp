// Feeds arbitrary bytes to the scene load as a scene file: the operation's
// loading-thread and main-thread steps run on this thread, the scene is
// loaded beside an empty one and unloaded again, and whatever the bytes left
// behind is deleted before the next input.

#include <cstdarg>
#include <cstdint>
#include <set>
#include <vector>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/MessageHandler.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/files/FileAccessor.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/loading/PreloadManager.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/scene/GameObject.h"
#include "runtime/scene/LoadSceneOperation.h"
#include "runtime/scene/RuntimeSceneManager.h"
#include "runtime/scene/SceneModule.h"

namespace
{
const char* const kScenePath = "mem:/fuzzed-scene";

int Quiet(int, const char*, va_list)
{
    return 0;
}
void QuietReport(const char*, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, void*) {}

std::set<int32_t>& Baseline()
{
    static std::set<int32_t> baseline;
    return baseline;
}

void StartEngine()
{
    SetConsoleOutputHook(&Quiet);
    SetLogMessageCallback(&QuietReport);
    RegisterAllowedTypeConversions();
    RegisterSceneClasses();
    RegisterAllClasses();
    GetObjectRegistry().BuildClassHierarchy();
    CreateMessageHandlerRegistry();
    InitializeGlobalManagerTable();
    GetObjectRegistry().InitializeAllClasses();
    BuildMessageHandlerTables();
    CreatePathNamePersistentManager();
    GetFileSystem().AcquireMemoryFileSystem();
    // The loaded scene is never the last one, so it can always be unloaded.
    GetRuntimeSceneManager().CreateAndActivateScene();
    for (const auto& entry : *GetInstanceIDMap())
        Baseline().insert(entry.first);
}

void DeleteWhatTheInputLeft()
{
    GetPersistentManager().IntegrateAllThreadedObjects();
    std::vector<Object*> left;
    for (const auto& entry : *GetInstanceIDMap())
        if (Baseline().count(entry.first) == 0)
            left.push_back(entry.second);
    for (Object* object : left)
        DeleteObjectLocked(object);
    GetPersistentManager().ForgetInstanceIDsOfPath(kScenePath);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = (StartEngine(), true);
    (void)started;

    {
        FileAccessor file;
        if (!file.Open(kScenePath, kFileOpenWrite))
            return 0;
        uint64_t written = 0;
        if (size != 0)
            file.Write(size, data, written);
        file.Close();
    }

    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    SceneRecord* scene = scenes.AddSceneRecord("Assets/Fuzzed.scene", "", -1);
    LoadSceneOperation* operation =
        scenes.CreateLoadSceneOperation(*scene, kScenePath, kLoadSceneAdditive, false);
    RunOperationOnCallingThread(*operation);
    operation->Release();
    scenes.UnloadScene(scene);
    DeleteWhatTheInputLeft();
    return 0;
}
