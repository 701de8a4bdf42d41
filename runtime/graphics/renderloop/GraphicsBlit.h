#pragma once

class Material;
class RenderTexture;
class Texture;

// Copies of a texture into a render target by drawing a full-target quad
// with a material: scripts, command buffers, the deferred paths and cube-map
// capture go through these. Main thread.

// The hidden material of "Hidden/BlitCopy", made on first use and kept; null
// (reported, and looked up again on the next call) while the shader is
// missing.
Material* GetBlitMaterial();

// With a source (or without a destination) draws the source through the blit
// material into the destination (null: the back buffer); without a source
// copies the active target into the destination: the current camera's pixel
// rectangle, or the destination's size without a current camera.
void GraphicsBlit(Texture* source, RenderTexture* destination);

// Draws pass `pass` of the material (-1: every pass in order) over the
// destination with "_MainTex" bound to the source at the scale and offset.
// The destination is bound when setTarget asks for it or the active target is
// multisampled; face -1 binds no cube face.
void GraphicsBlitWithMaterial(Texture* source, RenderTexture* destination, Material* material, int pass,
                              bool setTarget, int face, const float scale[2], const float offset[2]);

// Deletes the cached blit material; the next blit makes a new one.
void ClearBlitMaterial();
