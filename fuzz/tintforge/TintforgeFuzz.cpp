// Feeds arbitrary bytes to the Tintforge parse driver as a shader text: it
// must return a parse tree or null with an error entry, never read outside
// the bytes, never leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/shaders/tintforge/ParseDriver.h"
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
    Tintforge::ParserShader* shader =
        Tintforge::ParseShaderText(reinterpret_cast<const char*>(data), size, renderer, errors);
    if (shader == nullptr && !errors.HasErrors())
        std::abort();
    Tintforge::DestroyParserShader(shader);
    return 0;
}
