// Feeds arbitrary bytes to the shader compiler as one compiled sub-program
// record, through the record reader into a runtime variant with its
// parameters: null or a complete variant, never a read outside the bytes,
// never a leak.
#include <cstddef>
#include <cstdint>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/shaders/tintforge/ParseTree.h"
#include "runtime/shaders/tintforge/Program.h"
#include "runtime/shaders/tintforge/ProgramBuilder.h"
#include "runtime/shaders/tintforge/ShaderPlatforms.h"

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
    Tintforge::ReadCompiledSubProgramType(data, data + size);
    Tintforge::ParserSubProgram* record = Tintforge::ReadCompiledSubProgram(data, data + size);
    if (record == nullptr)
        return 0;
    dynamic_array<int32_t> used(kMemShader);
    Tintforge::SubProgram* variant =
        Tintforge::CreateSubProgram(*record, Tintforge::kRendererOpenGLCore, &used, nullptr);
    Tintforge::DestroySubProgram(variant);
    Tintforge::DeleteShaderObject(record);
    return 0;
}
