#pragma once

#include <cstdint>

#include "runtime/foundation/math/Vector3f.h"
#include "runtime/foundation/math/Vector4f.h"

class MeshRenderer;
class Texture;
struct ColorRGBAf;

// Drawing for inspecting realtime GI on screen: a GI texture in a panel at
// viewport (5, 5), a renderer's lightmap UVs as a wireframe over it, and its
// bounds in the scene. Each restores the device state it changes.

// The texture material's settings for a GI texture type.
struct GIDebugTextureParams
{
    float decodeHDR = -1.0f; // _Decode_HDR x
    float convertToLinearSpace = 0.0f;
    float staticUV1 = 0.0f;
};
GIDebugTextureParams GetGIDebugTextureParams(int32_t type, bool gammaColorSpace);

// The panel's size for a texture of width x height on a screen: its own size
// for scale <= 0, else fitted into the screen less a 5-pixel margin, keeping
// its aspect.
void FitGITexturePanel(int32_t textureWidth, int32_t textureHeight, int32_t screenWidth, int32_t screenHeight,
                       float scale, int32_t& width, int32_t& height);

void SetLightmapSTBuiltins(const Vector4f& scaleOffset);
// Each applies pass 0 of its cached material and answers false when the
// material's shader is missing.
bool GetGIDebugTextureMaterial(Texture* texture, int32_t type, const Vector4f& scaleOffset);
bool GetUnlitColorMaterial(const ColorRGBAf& colour);
// kind 0 static lightmap UVs, 1 realtime; -1 draws nothing.
bool GetUV1sAsPositionsMaterial(const ColorRGBAf& colour, const Vector4f& scaleOffset, int32_t kind);

void DrawGIBoundsBox(const Vector3f& centre, const Vector3f& extents);
void DrawGITextureOverlay(Texture* texture, int32_t lightmapKind, MeshRenderer* renderer, int32_t type,
                          float scale);
void DrawRendererLightmapUVs(int32_t lightmapKind, MeshRenderer& renderer);
