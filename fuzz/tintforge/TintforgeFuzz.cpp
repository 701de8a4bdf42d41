// Feeds arbitrary bytes to the Tintforge parse driver as a shader text, and
// converts what parses into the runtime shader: a parse tree or null with an
// error entry, a runtime shader or null, never a read outside the bytes, never
// a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/shaders/tintforge/ParseDriver.h"
#include "runtime/shaders/tintforge/ParsedShader.h"
#include "runtime/shaders/tintforge/ShaderConversion.h"
#include "runtime/shaders/tintforge/ShaderErrors.h"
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
    static bool initialized = false;
    if (!initialized)
    {
        SetConsoleOutputHook(Quiet);
        Tintforge::RegisterShaderPlatformName("glcore ");
        initialized = true;
    }
    // The first byte picks the device the text is filtered for.
    static const int kRenderers[] = {Tintforge::kRendererOpenGLCore, Tintforge::kRendererOpenGLES2,
                                     Tintforge::kRendererMetal, Tintforge::kRendererD3D11};
    int renderer = size > 0 ? kRenderers[data[0] % 4] : Tintforge::kRendererOpenGLCore;
    ShaderErrors errors;
    Tintforge::ParserShader* tree = nullptr;
    Tintforge::ParsedShader* shader = Tintforge::ParseAndBuildShader(
        reinterpret_cast<const char*>(data), size, nullptr, false, tree, errors, renderer, nullptr);
    if (tree == nullptr && !errors.HasErrors())
        std::abort();
    if (shader != nullptr)
        shader->SelectSubShaders();
    TavroDelete(shader, kMemShader);
    Tintforge::DestroyParserShader(tree);
    return 0;
}
