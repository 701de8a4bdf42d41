// Feeds arbitrary bytes to the compiled program blob parser: it must return
// null or a complete parameter object, never read outside the bytes.
#include <cstddef>
#include <cstdint>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/persistence/blobs/ProgramBlob.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetConsoleOutputHook(Quiet);
    GetProgramBlobFormat(data, data + size);
    DestroyProgramParameters(ParseProgramBlob(data, data + size));
    return 0;
}
