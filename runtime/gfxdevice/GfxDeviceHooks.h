#pragma once

#include <cstddef>
#include <cstdint>

struct AsyncUploadRequest;

// What the device front-end asks of the layers above it. The shell and the
// texture and render-texture code install their functions at start-up; a
// missing function answers neutrally (0, null, nothing done).
struct GfxDeviceHooks
{
    // The shell: the rendering API chosen at launch (2 ES 2, 3 ES 3, 4 Metal).
    int (*selectedRenderingApi)() = nullptr;
    // The shell: the device's physical memory in megabytes, 0 when unknown.
    int (*physicalMemoryMB)() = nullptr;

    // Render textures: make the back buffer the active target.
    void (*setBackBufferActive)() = nullptr;
    // Textures: remove every texture from the device (unload) and/or upload
    // it again (upload).
    void (*reloadAllTextures)(bool unload, bool upload) = nullptr;
    // Render textures: make the back buffer active, then re-create each one.
    void (*recreateAllRenderTextures)() = nullptr;

    // Render textures: the colour format (a RenderTextureFormat) of the
    // render texture registered under a texture ID; -1 when the ID names none.
    int (*renderTextureFormatOfTexture)(int32_t texture) = nullptr;
};

// Installs the hooks (copied); every later call of the device sees them.
void SetGfxDeviceHooks(const GfxDeviceHooks& hooks);
const GfxDeviceHooks& GetGfxDeviceHooks();
