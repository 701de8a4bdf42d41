// Reads arbitrary bytes as a photo: the segments, the EXIF directories and
// the thumbnail; what reads is saved to memory and read again. Damaged data
// may only fail with a managed exception (never a crash, never a read past
// a segment, never a loop).
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/plugins/photo_metadata/ExifDocument.h"
#include "platform/pravik/Exception.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/startup/EngineStartUp.h"
#include "runtime/persistence/PersistenceLibrary.h"
#include "runtime/scene/SceneModule.h"
#include "runtime/scripting/ScriptingClasses.h"
#include "tests/support/ManagedRuntimeStartUp.h"

// The collector's heap holds the only pointers to some native blocks.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}
void QuietReport(const char*, int32_t, const char*, int32_t, uint32_t, int32_t, int32_t, void*) {}

bool Start()
{
    SetConsoleOutputHook(&Quiet);
    SetLogMessageCallback(&QuietReport);
    static const EngineLibraryStartUp libraries[] = {PersistenceStartUp(), SceneStartUp(), ScriptingStartUp(),
                                                     ManagedRuntimeStartUp()};
    EngineStartUpOptions options;
    options.libraries = libraries;
    return StartEngine(options);
}

game::ExifDocument* ReadOf(pravik::Array<uint8_t>* bytes)
{
    return game::ExifDocument::Read(pravik::New<System::IO::MemoryStream>(bytes, false));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = Start();
    if (!started)
        std::abort();
    auto* bytes = pravik::Array<uint8_t>::New(static_cast<uint32_t>(size));
    if (size != 0)
        std::memcpy(bytes->Data(), data, size);
    try
    {
        game::ExifDocument* document = ReadOf(bytes);
        if (document == nullptr || document->properties->get_Count() == 0)
            return 0;
        document->BuildExifSegment(true);
        ReadOf(document->jpeg->ToBytes());
    }
    catch (const pravik::ManagedException&)
    {
    }
    return 0;
}
