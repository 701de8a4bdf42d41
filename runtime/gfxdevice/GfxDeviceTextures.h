#pragma once

#include <cstdint>

// What the device asks of the textures and render textures above it. The
// texture library installs its implementation at start-up; until then the
// interface's own answers hold: there is nothing to reload or re-create, and
// no texture ID names a render texture.
class IGfxDeviceTextures
{
public:
    virtual ~IGfxDeviceTextures() = default;
    // Makes the back buffer the active target.
    virtual void SetBackBufferActive() {}
    // Removes every texture from the device (unload) and/or uploads it again (upload).
    virtual void ReloadAllTextures(bool, bool) {}
    // Makes the back buffer active, then re-creates every render texture.
    virtual void RecreateAllRenderTextures() {}
    // The colour format (a RenderTextureFormat) of the render texture
    // registered under a texture ID; -1 when the ID names none.
    virtual int RenderTextureFormatOfTexture(int32_t) { return -1; }
};

// The installed implementation (the interface's own when none is).
IGfxDeviceTextures& GetGfxDeviceTextures();
// Installs an implementation; null restores the interface's own. The caller
// keeps ownership.
void SetGfxDeviceTextures(IGfxDeviceTextures* textures);
