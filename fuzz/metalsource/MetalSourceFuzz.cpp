// Feeds arbitrary bytes to the Metal stand-in's function finder and library
// compile as a shader source from an asset: every function found must be a
// name that occurs in the source, and the compile must answer a library or
// an error, never both and never neither.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/metal/MetalDevice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static MetalDevice* device = []
    {
        MetalSetSystemAvailability(true, true);
        MetalBundleLoad("/System/Library/Frameworks/Metal.framework");
        MetalSetLogging(false);
        return MetalCreateSystemDefaultDevice();
    }();
    const char* text = reinterpret_cast<const char*>(data);
    const std::string_view source(text, size);
    for (const MetalFunctionInfo& function : MetalFindFunctions(text, size))
        if (function.name.empty() || source.find(function.name) == std::string_view::npos)
            std::abort();
    MetalError error;
    MetalLibrary* library = MetalDeviceNewLibraryWithSource(device, text, size, &error);
    const bool failed = !error.localizedFailureReason.empty();
    if ((library != nullptr) == failed)
        std::abort();
    MetalRelease(library);
    return 0;
}
