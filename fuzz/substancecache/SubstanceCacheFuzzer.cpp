// Any bytes as a procedural material's cache file: a read either fails or
// yields exactly the pixel bytes its header's image takes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/graphics/image/Image.h"
#include "runtime/shaders/substance/ProceduralMaterialState.h"
#include "runtime/shaders/substance/SubstanceSystem.h"

// Stores each input in one file under a folder made on the first call, then has a
// ProceduralMaterialState read it back through ReadCachedOutput. A successful read must leave a
// buffer and a format code that maps to a TextureFormat, or the run aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = []
    {
        char pattern[] = "/tmp/substancecache-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    SubstanceOutputInfo info;
    info.textureInstanceID = 1;
    // The 5 in the upper 32 bits is the number in the file name below, and the instance ID 1 is
    // the index used on results.
    info.m_SubstanceTextureUID = uint64_t(5) << 32;
    std::string path = folder + "/5.cache";
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    ProceduralMaterialState state;
    SubstanceOutputResults results;
    EngineString read;
    if (state.ReadCachedOutput(read, results, EngineString(folder.c_str()), info))
    {
        const SubstanceOutputResult& result = results[1];
        TextureFormat format;
        if (result.buffer == nullptr || !TextureFormatOfKitCode(result.format, format))
            std::abort();
        SubstanceSystem::OnFree(result.buffer);
    }
    return 0;
}
