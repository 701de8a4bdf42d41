#pragma once

#include <cstdint>

#include "runtime/gfxdevice/GfxDeviceTypes.h"

class GfxDeviceGLES;
struct RenderSurfaceGLES;

// What the platform shell says of a display surface it made.
struct SurfaceDescGLES
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t depth = 1;
    int32_t samples = 1;
    uint32_t flags = 0; // 1: the surface is the display's back buffer
};

// Surface records for the shell's own GL objects (display framebuffers and
// their render buffers or textures).

// Bit 6 (0x40): the surface has no GL objects of its own.
bool SurfaceHasNoGLObjectsGLES(const RenderSurfaceGLES& surface);
// Finds or creates the texture record of a texture-backed surface and gives it
// a GL name of the surface's dimension when it has none.
void EnsureSurfaceTextureRecordGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface);
// A record for a display surface without GL objects of the device's making;
// allocated when surface is null.
RenderSurfaceGLES* CreateSystemSurfaceRecordGLES(GfxDeviceGLES& device, bool color,
                                                 const SurfaceDescGLES& desc, RenderSurfaceGLES* surface);
// Wraps the shell's texture or render buffer in a surface record.
RenderSurfaceGLES* RegisterSystemColorSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface,
                                                  bool color, int dimension, TextureID texture,
                                                  uint32_t renderbuffer, uint32_t internalFormat,
                                                  uint32_t flags, const SurfaceDescGLES& desc);
// The surface's texture identifier (a new one for a GL texture without one),
// with the GL texture stored as its record's name; 0 when there is none.
TextureID RegisterNativeTextureIDGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface, uint32_t glTexture);
