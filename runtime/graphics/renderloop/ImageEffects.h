#pragma once

struct ImageFilters;
class RenderTexture;

// The image-effect chain: a camera's filters of one list run one after the
// other on temporary render textures, each reading the previous one's
// output, the last one writing the chain's destination. Main thread.

// What a running chain shares with the code its filters call.
struct ImageEffectState
{
    bool inFilter = false;                // set while a filter's callback runs
    RenderTexture* source = nullptr;      // the chain's first source
    RenderTexture* destination = nullptr; // the chain's final destination (null: the back buffer)
};
const ImageEffectState& GetImageEffectState();

// Filters need render textures of any size; without them the chains are
// skipped (and reported once per run of the program).
bool CanRenderImageFilters();

// A temporary of the current camera's pixel size named "ImageEffects Temp":
// the device's default HDR or LDR format, a 24-bit depth buffer when asked.
// Null when the pool cannot lend one.
RenderTexture* GetImageEffectsTemporary(bool withDepth, bool hdr, int antiAliasing);

// Runs the opaque list (opaqueOnly) or the final one into target (null: the
// back buffer). rendersDirectly: the camera drew straight into the back
// buffer. After the final chain the slot textures go back to the pool.
void RenderImageFilters(ImageFilters& filters, RenderTexture* target, bool needsIntermediate, bool opaqueOnly,
                        bool rendersDirectly, bool hdr);
