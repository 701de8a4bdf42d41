#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"

class Component;
class Object;
class RenderTexture;

// One script that post-processes a camera's image (24 bytes): the script
// component, the function that calls its image callback with the chain's
// source and destination (null: the back buffer), and the two markers the
// scripting bridge reads from its method's attributes.
struct ImageFilterEntry
{
    using InvokeFunction = void (*)(Component& behaviour, Object* source, Object* destination);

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
    // Slot 1 has a depth buffer, slot 2 none; both from the temporary pool.
    RenderTexture* firstTexture = nullptr;
    RenderTexture* secondTexture = nullptr;
    // The target holding the camera's image after the last chain that ran.
    RenderTexture* resultTexture = nullptr;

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
    // Takes the two slot textures for this render of the camera (nothing
    // without filters or an intermediate texture). Slots a previous render
    // left filled go back to the pool first.
    void PrepareTemporaries(bool needsIntermediate, bool hdr, int antiAliasing);
    // Returns both slots to the pool and empties them.
    void ReleaseTemporaries();
};

// The behaviour's position among its game object's components; -1 without
// a game object or when it is not among them.
int GetImageFilterComponentIndex(const Component* behaviour);
