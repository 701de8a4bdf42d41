// Feeds arbitrary bytes to the serialized-file reader: open, then read every
// object into the stored layout and into a changed one (the tolerant path).

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/persistence/serialize/ConverterRegistry.h"
#include "runtime/persistence/serializedfile/SerializedFile.h"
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
        return true;
    }();
    (void)initialized;

    int32_t result = 0;
    SerializedFile* file = OpenSerializedFileFromMemory(data, size, 0, result, 256);
    if (file == nullptr)
        return 0;
    ReadEveryObjectAsSampleRecords(*file);
    file->Release();
    return 0;
}
