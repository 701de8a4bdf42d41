#pragma once

#include <cstdint>

struct PassApplyContext;
class RenderTexture;

// Grab passes copy what the current camera has rendered so far into a
// temporary render texture and publish it as a global texture property for
// the passes that follow. An unnamed grab ("_GrabTexture") copies every time;
// a named one copies once per camera and is reused until the render loop
// releases the grab textures after the camera. Main thread.
namespace Tintforge
{
// grabTextureName: the property name identifier, -1 for an unnamed pass.
// Nothing happens without a current camera or when the pool has no texture.
void ApplyGrabPass(int32_t grabTextureName, PassApplyContext& passContext);
// Returns every grab texture to the temporary pool and empties the registry.
void ReleaseGrabTextures();
// Empties the registry without returning the textures (engine shutdown).
void ForgetGrabTextures();
// The grab texture of a name (-1: the unnamed one), or null.
RenderTexture* GetGrabTexture(int32_t grabTextureName);
} // namespace Tintforge
