#pragma once

#include <cstdint>

#include "runtime/gfxdevice/GfxDeviceResources.h"

// The device's record behind every render surface (44 bytes).
struct RenderSurfaceGLES : RenderSurfaceBase
{
    uint32_t renderbuffer;        // multisampled colour, depth or depth-stencil storage; 0 for a texture
    uint32_t format;              // FormatDescGLES index; 0 none
    uint32_t stencilRenderbuffer; // separate stencil storage when the depth format needs one
};
static_assert(sizeof(RenderSurfaceGLES) == 44, "the OpenGL ES surface record is 44 bytes");

// Every surface this device hands out is its own record.
inline RenderSurfaceGLES* AsGLES(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceGLES*>(surface);
}

// The store action that lets the contents go (RenderSurfaceBase::storeAction).
constexpr uint8_t kStoreDiscard = 1;

// Surface flag bits read by the OpenGL ES device.
enum RenderSurfaceFlagsGLES : int32_t
{
    kSurfaceMipMaps = 0x02,
    kSurfaceSRGB = 0x04,
    kSurfaceShadowMap = 0x08,
    kSurfaceAutoMips = 0x80,
    kSurfaceStereo = 0x400,
};

// The device's record of a texture identifier.
struct TextureRecordGLES
{
    uint32_t name = 0;            // 0 until a GL texture exists
    uint64_t writeGeneration = 0; // barrier counter after the last compute write
    uint32_t dimension = 2;
};
