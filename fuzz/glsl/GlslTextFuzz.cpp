// Feeds arbitrary bytes to the OpenGL ES device's GLSL text routines as a
// program text from an asset file: the stage split, the directive header and
// the driver fixes must stay inside the text and keep every byte of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/GlslSourceGLES.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the device level and vendor the fixes assume.
    GraphicsCapsGLES caps;
    caps.glesLevel = (data[0] & 1) != 0 ? 2 : 6;
    caps.isAdreno = (data[0] & 2) != 0;
    caps.hasFragmentHighPrecision = (data[0] & 4) != 0;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    GlslStageSourcesGLES sources = SplitGlslProgramText(text);
    for (const GlslText* source :
         {&sources.vertex, &sources.fragment, &sources.geometry, &sources.hull, &sources.domain})
    {
        GlslText fixed = FixFragmentSource(caps, *source);
        if (fixed.size() < source->size())
            std::abort();
    }
    DirectiveSplitGLES split = SplitDirectiveHeader(text);
    if (split.header.size() + split.body.size() != text.size())
        std::abort();
    StageBlocksGLES blocks = ExtractShaderStageBlocks("VERTEX", text);
    if (blocks.blocks.size() + blocks.rest.size() > text.size())
        std::abort();
    return 0;
}
