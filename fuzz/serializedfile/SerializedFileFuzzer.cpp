// Feeds arbitrary bytes to the serialized-file reader: open, then read every
// object into the stored layout and into a changed one (the tolerant path), and
// into the scripting bridge's stored classes (the global managers' script
// manager and start-up methods, text assets, script assets and script
// behaviours) and a scene's render settings.

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/gi/RenderSettings.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/persistence/TextAsset.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/PravikBehaviour.h"
#include "runtime/scripting/PravikManager.h"
#include "runtime/scripting/PravikScript.h"
#include "runtime/scripting/RuntimeInitializeOnLoadManager.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tools/serializedfile/MemorySerializedFile.h"
#include "tools/serializedfile/SampleObjects.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = []
    {
        SetConsoleOutputHook(&Quiet);
        RegisterAllowedTypeConversions();
        static const EngineLibraryStartUp libraries[] = {PersistenceStartUp(), SceneStartUp(),
                                                         ScriptingStartUp()};
        EngineStartUpOptions options;
        options.libraries = libraries;
        return StartEngine(options);
    }();
    (void)initialized;
    // Made once and kept to the end: nothing of them runs at exit.
    static Object* const scripting[] = {
        TavroNew<PravikManager>(kMemBaseObject, kMemBaseObject, kCreateObjectFromNonMainThread),
        TavroNew<RuntimeInitializeOnLoadManager>(kMemBaseObject, kMemBaseObject,
                                                 kCreateObjectFromNonMainThread),
        TavroNew<TextAsset>(kMemBaseObject, kMemBaseObject, kCreateObjectFromNonMainThread),
        TavroNew<PravikScript>(kMemBaseObject, kMemBaseObject, kCreateObjectFromNonMainThread),
        TavroNew<PravikBehaviour>(kMemBaseObject, kMemBaseObject, kCreateObjectFromNonMainThread),
        TavroNew<RenderSettings>(kMemBaseObject, kMemBaseObject, kCreateObjectFromNonMainThread),
    };

    int32_t result = 0;
    SerializedFile* file = OpenSerializedFileFromMemory(data, size, 0, result, 256);
    if (file == nullptr)
        return 0;
    ReadEveryObjectAsSampleRecords(*file);
    ReadEveryObjectInto(*file, scripting, int(sizeof(scripting) / sizeof(scripting[0])));
    file->Release();
    return 0;
}
