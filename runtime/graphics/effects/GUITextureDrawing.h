#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/math/Rectf.h"

class Material;
class Texture;

// A texture drawn into a screen rectangle in pixels (the caller has set a
// pixel projection with y growing downward, and the target): one quad, or a
// nine-slice grid when a border is set, whose borders keep their size in
// texels and pixels alike. One vertex colour; the default GUI material
// ("Internal-GUITexture.shader") unless a material is given; the geometry is
// drawn once per pass of the material. Main thread.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int left, int right,
                    int top, int bottom, ColorRGBA color, Material* material);
void DrawGUITextureFull(const Rectf& screenRect, Texture* texture, ColorRGBA color, Material* material);
void DrawGUITextureBordered(const Rectf& screenRect, Texture* texture, int left, int right, int top,
                            int bottom, ColorRGBA color, Material* material);

// The default GUI material: made on first use from the engine's built-in
// shader resource, kept; null while that resource is missing.
Material* GetDefaultGUITextureMaterial();
