/*
 * Fills surface records for display buffers made by the platform shell, storing the GL names it
 * hands over. Registration either wraps a texture or renderbuffer, or, when the flags carry
 * kSurfaceCreateFailed, makes a bare record that only describes the size. That flag then stays on
 * the record as the mark of a surface without GL objects.
 */
#include "runtime/gfxdevice/gles/SystemSurfacesGLES.h"

#include <algorithm>

#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"

bool SurfaceHasNoGLObjectsGLES(const RenderSurfaceGLES& surface)
{
    return (surface.flags & kSurfaceCreateFailed) != 0;
}

void EnsureSurfaceTextureRecordGLES(GfxDeviceGLES& device, RenderSurfaceGLES& surface)
{
    // A renderbuffer takes precedence: such a surface gets no texture record even if it has an
    // identifier.
    if (surface.textureID == 0 || surface.renderbuffer != 0)
        return;
    device.FindOrCreateTextureRecord(surface.textureID, surface.dim != 0 ? surface.dim : kTexDim2D, true);
}

RenderSurfaceGLES* CreateSystemSurfaceRecordGLES(GfxDeviceGLES& device, bool color,
                                                 const SurfaceDescGLES& desc, RenderSurfaceGLES* surface)
{
    if (surface == nullptr)
        surface = static_cast<RenderSurfaceGLES*>(device.AllocRenderSurface(color));
    surface->samples = 1;
    surface->dim = kTexDim2D;
    surface->colorSurface = color;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->depth = 1;
    surface->backBuffer = (desc.flags & 1) != 0;
    surface->flags = kSurfaceCreateFailed;
    return surface;
}

RenderSurfaceGLES* RegisterSystemColorSurfaceGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface,
                                                  bool color, int dimension, TextureID texture,
                                                  uint32_t renderbuffer, uint32_t internalFormat,
                                                  uint32_t flags, const SurfaceDescGLES& desc)
{
    // There is nothing to wrap here, so the texture, renderbuffer, format and sample arguments are
    // ignored.
    if ((flags & kSurfaceCreateFailed) != 0)
        return CreateSystemSurfaceRecordGLES(device, color, desc, surface);
    if (surface == nullptr)
        surface = static_cast<RenderSurfaceGLES*>(device.AllocRenderSurface(color));
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    surface->textureID = texture;
    surface->flags = int32_t(flags);
    surface->dim = dimension;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->depth = desc.depth;
    // Clamped between 1 and the device limit, itself taken as at least 1: with a limit of 4, a
    // request for 8 gives 4 and a request for 0 gives 1.
    surface->samples = std::min(std::max(desc.samples, 1), std::max(caps.gles.maxAntiAliasingSamples, 1));
    surface->colorSurface = color;
    surface->backBuffer = (desc.flags & 1) != 0;
    surface->renderbuffer = renderbuffer;
    surface->format = device.GetCallLayer().Tables().FormatFromInternalFormat(internalFormat);
    surface->stencilRenderbuffer = 0;
    // Must follow the assignments above, since it reads the textureID, renderbuffer and dim just
    // stored.
    EnsureSurfaceTextureRecordGLES(device, *surface);
    return surface;
}

TextureID RegisterNativeTextureIDGLES(GfxDeviceGLES& device, RenderSurfaceGLES* surface, uint32_t glTexture)
{
    // An identifier the surface already has is kept, even when glTexture is 0, which then clears
    // the name in its record. A new one is made only for a nonzero GL texture.
    TextureID texture = surface != nullptr ? surface->textureID : 0;
    if (texture == 0 && glTexture != 0)
        texture = device.CreateTextureID();
    if (texture == 0)
        return 0;
    TextureRecordGLES* record = device.FindOrCreateTextureRecord(texture, kTexDim2D, false);
    record->name = glTexture;
    if (surface != nullptr)
        surface->textureID = texture;
    return texture;
}
