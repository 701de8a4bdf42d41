#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

class Component;
class RenderTexture;

// One script that post-processes a camera's image (24 bytes): the script
// component, the function that calls its image callback (stored untyped:
// the scripting bridge that made it casts it back), and the two markers the
// bridge reads from its method's attributes.
struct ImageFilterEntry
{
    using InvokeFunction = void (*)();

    Component* behaviour = nullptr;
    InvokeFunction invoke = nullptr;
    uint8_t transformsToLDR = 0;
    uint8_t opaque = 0;
};
static_assert(sizeof(ImageFilterEntry) == 24, "an image filter entry is 24 bytes");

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

    // Into the opaque list when the entry asks for it, else the final one,
    // in the order of the behaviours on their game object (an equal index
    // goes after the ones already there).
    void Add(const ImageFilterEntry& entry);
    // Every entry of the behaviour with the callback, from both lists.
    void Remove(const Component* behaviour, ImageFilterEntry::InvokeFunction invoke);
    // The texture the image-effect step of the loop renders into.
    RenderTexture* SelectTexture(uint32_t a, uint32_t b) const;
};

// The behaviour's position among its game object's components; -1 without
// a game object or when it is not among them.
int GetImageFilterComponentIndex(const Component* behaviour);
