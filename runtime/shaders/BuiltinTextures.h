#pragma once

#include <cstdint>

#include "runtime/foundation/memory/MemoryLabels.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/shaders/ShaderTextureSlot.h"

class Cubemap;
class Texture2D;
class Texture3D;

// The small textures the engine makes in code once, at graphics start-up:
// plain colours, a flat normal map, ramps, a halo spot, the light attenuation
// curve, a specular lookup, random rotations, dither masks, a black cube map
// and a neutral default per texture dimension. They are the built-in texture
// properties' values ("white", "bump", ...) and the defaults of texture
// properties a material leaves empty. Found through the getters, never by
// name; created once and kept for the run.

// Makes everything (once: later calls return at once). The class post-
// initialisation of RenderSettings (class 104), so it runs after the device
// and its capabilities exist.
void InitializeBuiltinTextures();
// Whether InitializeBuiltinTextures has run.
bool BuiltinTexturesInitialized();

// Null (or 0) before creation.
Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
Texture2D* GetBuiltinAttenuationTexture();
Texture2D* GetBuiltinHaloTexture();
Cubemap* GetBuiltinBlackCube();
TextureID GetBuiltinBlackTextureID();
TextureID GetBuiltinBlackCubeTextureID();
// The default texture of a dimension (0 none, 1 1-D, 2 2-D, 3 3-D, 4 cube,
// 5 any), 0 for dimensions without one and outside 0..5.
TextureID GetDefaultTextureID(int32_t dimension);
// The default slot of a dimension (the 2-D one outside 0..5).
const ShaderTextureSlot& GetDefaultTexEnv(int32_t dimension);

// Run-time textures: allocated, given an instance ID, reset, then woken with
// the load mode (the built-ins pass 4).
Texture2D* NewTexture2D(int loadMode, MemLabelId label);
Cubemap* NewCubemap(int loadMode, MemLabelId label);
Texture3D* NewTexture3D(int loadMode, MemLabelId label);

// The fill of one texel: pointer, x, y, width, height (2-D; the 3-D fill adds
// z and depth; the cube fill passes the texel's direction).
using TexelFill2D = void (*)(uint8_t* texel, int x, int y, int width, int height);
using TexelFill3D = void (*)(uint8_t* texel, int x, int y, int z, int width, int height, int depth);
using TexelFillCube = void (*)(uint8_t* texel, float dirX, float dirY, float dirZ);

// The built-ins' generators, for tests and the lighting code.
namespace BuiltinTextureGenerators
{
// Byte of a [0, 1] value: 0 at or below 0, 255 above 1, else v * 255 + 0.5 cut.
uint8_t ByteFromUnit(float value);
// The light attenuation curve at d = 0 .. 1 (0 beyond).
float EvaluateLightAttenuation(float distance);
// The specular lookup at texel (x, y) of width x height, in [0, 1] (sRGB-encoded).
float NHxRoughness(int x, int y, int width, int height);
// The direction of a cube texel (texel corners, no half-texel offset).
void CubeTexelDirection(int face, int x, int y, int size, float direction[3]);
} // namespace BuiltinTextureGenerators

// Forgets the built-ins (their objects are destroyed) so that a test can make
// them again on another device.
void ResetBuiltinTexturesForTests();
