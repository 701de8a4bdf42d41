#pragma once

#include <cstdint>

class Material;
class Texture2D;

// The two materials the GUI draws through, each made on first use from its
// built-in shader; both sample the clip texture, which the first of them
// makes. Null while the shader is missing (looked for once).
Material* GetGUITextureMaterial();
Material* GetGUITextMaterial();
// "TavroGUIClip": 16 x 16 alpha, point-sampled, clamped, a transparent
// one-texel frame around an opaque interior; set as "_GUIClipTexture".
Texture2D* EnsureGUIClipTexture();
int32_t GetMainTexPropertyID();
// Forgets the materials and the clip texture (module shutdown).
void ReleaseGUIMaterials();
