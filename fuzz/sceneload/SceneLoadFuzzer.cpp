// Feeds arbitrary bytes to the scene load as a scene file: the operation's
// loading-thread and main-thread steps run on this thread, the scene is
// loaded beside an empty one and unloaded again, and whatever the bytes left
// behind is deleted before the next input.

#include <cstdarg>
#include <cstdint>

#include "fuzz/support/FuzzedScene.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/ManagerTable.h"
#include "runtime/foundation/object/MessageHandler.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/persistence/files/FileSystem.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/scene/GameObject.h"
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
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static FuzzedScene* scene = (StartEngine(), new FuzzedScene(kScenePath, "Assets/Fuzzed.scene"));
    if (scene->Load(data, size))
        scene->Unload();
    return 0;
}
