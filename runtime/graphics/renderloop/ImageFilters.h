#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

class RenderTexture;

// One script that post-processes a camera's image (24 bytes): the script
// instance, the function that calls its image callback, and the two markers
// the scripting bridge reads from its method's attributes.
struct ImageFilterEntry
{
    using InvokeFunction = void (*)(void* behaviour, RenderTexture* source, RenderTexture* destination);

    void* behaviour = nullptr;
    InvokeFunction invoke = nullptr;
    uint8_t transformsToLDR = 0;
    uint8_t opaque = 0;
};

// A camera's post-processing scripts, in the two lists the render loop runs
// (after the opaque geometry, after everything), and the two textures the
// chain passes between them. Main thread.
struct ImageFilters
{
    dynamic_array<ImageFilterEntry> opaqueList = dynamic_array<ImageFilterEntry>(kMemRenderer);
    dynamic_array<ImageFilterEntry> finalList = dynamic_array<ImageFilterEntry>(kMemRenderer);
    RenderTexture* firstTexture = nullptr;
    RenderTexture* secondTexture = nullptr;

    bool IsEmpty() const { return opaqueList.empty() && finalList.empty(); }
    RenderTexture* GetFirstTexture() const { return firstTexture; }
};
