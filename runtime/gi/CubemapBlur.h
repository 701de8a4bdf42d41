#pragma once

#include <cstdint>

#include "runtime/gfxdevice/VertexChannels.h"
#include "runtime/shaders/ShaderPropertySheet.h"

class GfxDevice;
class Material;
class RenderTexture;
class Texture;

// Face-by-face, mip-by-mip work on cube render textures for the reflection
// probes: blending two cube maps into a third (a copy is a blend of a map with
// itself at 1), and a blurred mip chain where each smaller level is a wider
// blur of the one above, optionally remapped for glossy reflections. Each
// draw is a screen-filling quad whose texture coordinates are the face's
// directions, with the "Hidden/CubeBlend", "Hidden/CubeCopy" and
// "Hidden/CubeBlur" shaders the script mapper finds. Main thread.

// What one call draws with: the current material (pass 0), the channels its
// pass set-up answered, and the per-draw values the next face draw hands the
// device and then forgets.
class CubemapPassState
{
public:
    explicit CubemapPassState(GfxDevice& device);

    // Runs pass 0's set-up of a material that is not already current.
    void Select(Material& material);

    GfxDevice& GetDevice() const { return m_Device; }
    Material* GetMaterial() const { return m_Material; }
    const VertexChannelsInfo* GetChannels() const { return m_Channels; }
    ShaderPropertySheet& GetProperties() { return m_Properties; }
    // How many times a pass set-up ran.
    int GetSelectCount() const { return m_SelectCount; }

private:
    GfxDevice& m_Device;
    Material* m_Material = nullptr;
    const VertexChannelsInfo* m_Channels = nullptr;
    ShaderPropertySheet m_Properties;
    int m_SelectCount = 0;
};

// The quad's corner directions of each cube face, in the device's face
// order (+X, -X, +Y, -Y, +Z, -Z); corner c's direction is (x, y, z).
extern const float kCubemapFaceCorners[6][4][3];

// The depth of a call's first draw (1 - 2^-16) and the step of each further
// one of the blur.
inline constexpr float kCubemapFirstDrawDepth = 1.0f - 1.0f / 65536.0f;
inline constexpr float kCubemapDrawDepthStep = 1.0f / 65536.0f;

// Bits of CubemapBlurMips' flags.
enum CubemapBlurFlags : uint32_t
{
    // The level below the first blurred one is not copied into the scratch
    // texture (its even successor then reads what the scratch already holds).
    kCubemapBlurNoSeedCopy = 1u << 0,
};

// One face draw: the target's mip level and face made active, cleared first
// where the device asks for covering draws to start from a clear target, a
// full-screen projection, the pass state's per-draw values handed to the
// device (and emptied), then the quad at the depth.
void DrawCubemapFace(GfxDevice& device, CubemapPassState& state, RenderTexture& target, int mipLevel,
                     int face, float depth);

// Blends a and b into every level and face of the target by the factor
// (clamped to [0, 1]); the back buffer is active afterwards. 0 when the blend
// shader is missing (not reported) or the target is null, not a cube map or
// cannot be created (reported); else 1.
int CubemapBlend(Texture* a, Texture* b, RenderTexture* target, float blendFactor);

// Builds the blurred mip chain of a (level 0 holds the image) with b as
// scratch of the same size; levels first..last are blurred, faces outside
// the mask are left alone. -1 when a or b is null, not a created cube map,
// the two differ in size (reported), or a shader is missing (not reported);
// else 1 when face 5 is in the mask and the chain reached the 1×1 level
// (then a is left with trilinear filtering), 0 otherwise.
int CubemapBlurMips(RenderTexture* a, RenderTexture* b, uint32_t flags, uint32_t faceMask, int firstBlurLevel,
                    int lastBlurLevel, bool remapForGloss);

// The mip level the gloss remap samples for level t of a chain whose level
// 0 is size pixels wide.
float CubemapGlossRemapLevel(int size, int t);
