#pragma once

#include <cstdint>

#include "platform-ios/TavroEngine.h"

struct EAGLContext;
struct EAGLLayer;
struct MetalLayer;
struct MetalDevice;
struct MetalTexture;
struct MetalCommandQueue;
struct MetalDrawable;
struct RenderSurfaceBase;

// The rendering surface of a display: the common record shared by the OpenGL
// ES and the Metal back ends, each of which extends it. Zero-filled when
// made; owned by its display connection.
struct TavroDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorBuffer =
        nullptr; // what the engine draws into (target, multisample or system)
    RenderSurfaceBase* engineDepthBuffer = nullptr;
    RenderSurfaceBase* systemColorBuffer = nullptr; // only with a target
    RenderSurfaceBase* systemDepthBuffer = nullptr; // placeholder matching it; only with a target
    void* textureCache = nullptr;                   // with useTextureCache; null otherwise
    void* textureCacheTexture = nullptr;
    void* pixelBuffer = nullptr;
    uint32_t targetWidth = 0; // rendering size, pixels
    uint32_t targetHeight = 0;
    uint32_t systemWidth = 0; // the buffer the screen shows, pixels
    uint32_t systemHeight = 0;
    int32_t sampleCount = 0; // 0 or 1: none; 0 when multisampling is unsupported
    int32_t useTextureCache = 0;
    int32_t srgbEnabled = 0;
    int32_t noDepthAndStencil = 0;
    int32_t screenshotSource = 0; // captures read this surface
    int32_t api = 0;              // 2, 3 or 4
};

struct TavroDisplaySurfaceGLES : TavroDisplaySurfaceBase
{
    EAGLLayer* layer = nullptr;     // storage of the system colour renderbuffer
    EAGLContext* context = nullptr; // the surface's own, sharing the device's objects
    uint32_t systemFramebuffer = 0;
    uint32_t systemColorRenderbuffer = 0;
    uint32_t targetFramebuffer = 0; // 0 without a target
    uint32_t targetColorTexture = 0;
    uint32_t msaaFramebuffer = 0; // 0 without multisampling
    uint32_t msaaColorRenderbuffer = 0;
    RenderSurfaceBase* resolvedTargetBuffer = nullptr; // with both a target and multisampling
    uint32_t depthRenderbuffer = 0;                    // 0 with noDepthAndStencil
    uint32_t colorPixelFormat = 0;
    uint32_t depthPixelFormat = 0;
};

struct TavroDisplaySurfaceMTL : TavroDisplaySurfaceBase
{
    MetalLayer* layer = nullptr;
    MetalDevice* device = nullptr;
    MetalCommandQueue* commandQueue = nullptr;
    MetalDrawable* drawable = nullptr;          // the frame's; null between frames
    MetalTexture* systemColorTexture = nullptr; // the drawable's texture; null between frames
    MetalTexture* targetColorRT = nullptr;      // null without a target
    MetalTexture* targetAAColorRT = nullptr;    // null without multisampling
    MetalTexture* depthTexture = nullptr;
    MetalTexture* stencilTexture = nullptr;
    uint32_t colorPixelFormat = 0;
};

// What the engine is told of the surface's buffers: the target descriptor
// (target size, the surface's sample count) and the system descriptor
// (system size, one sample).
inline TavroSurfaceDesc TargetDescOf(const TavroDisplaySurfaceBase& s)
{
    TavroSurfaceDesc desc;
    desc.width = int32_t(s.targetWidth);
    desc.height = int32_t(s.targetHeight);
    desc.samples = s.sampleCount;
    return desc;
}

inline TavroSurfaceDesc SystemDescOf(const TavroDisplaySurfaceBase& s)
{
    TavroSurfaceDesc desc;
    desc.width = int32_t(s.systemWidth);
    desc.height = int32_t(s.systemHeight);
    desc.samples = 1;
    return desc;
}

// The parameters of a rebuild, in this order. A rendering size of 0 or less
// means the system size.
struct RenderingSurfaceParams
{
    int32_t sampleCount = 0;
    int32_t renderWidth = -1;
    int32_t renderHeight = -1;
    int32_t srgbEnabled = 0;
    int32_t noDepthAndStencil = 0;
    int32_t useTextureCache = 0;
};

// What each back end does to a surface; DisplayConnection decides when.
struct DisplaySurfaceBackend
{
    void (*createSystemBuffers)(TavroDisplaySurfaceBase* surface) = nullptr;
    void (*destroySystemBuffers)(TavroDisplaySurfaceBase* surface) = nullptr;
    void (*createTarget)(TavroDisplaySurfaceBase* surface) = nullptr;
    void (*destroyTarget)(TavroDisplaySurfaceBase* surface) = nullptr;
    void (*createDepth)(TavroDisplaySurfaceBase* surface) = nullptr;
    void (*destroyDepth)(TavroDisplaySurfaceBase* surface) = nullptr;
    void (*createEngineBuffers)(TavroDisplaySurfaceBase* surface) = nullptr;
    void (*destroyEngineBuffers)(TavroDisplaySurfaceBase* surface) = nullptr;
    void (*startFrame)(TavroDisplaySurfaceBase* surface) = nullptr;
    void (*endFrame)(TavroDisplaySurfaceBase* surface) = nullptr;
    void (*preparePresent)(TavroDisplaySurfaceBase* surface) = nullptr;
    void (*present)(TavroDisplaySurfaceBase* surface) = nullptr;
    // Whether the system buffer exists (a framebuffer name, a texture).
    bool (*hasSystemBuffer)(const TavroDisplaySurfaceBase* surface) = nullptr;
    // Makes the record (zero-filled) and sets up its API part from the view.
    TavroDisplaySurfaceBase* (*createSurface)(void* viewLayer) = nullptr;
    void (*releaseSurface)(TavroDisplaySurfaceBase* surface) = nullptr;
};

// The back end of the selected API (tests install a recording one).
const DisplaySurfaceBackend& GetDisplaySurfaceBackend();
void SetDisplaySurfaceBackendOverride(const DisplaySurfaceBackend* backend);
const DisplaySurfaceBackend& GetGLESDisplaySurfaceBackend();
const DisplaySurfaceBackend& GetMetalDisplaySurfaceBackend();

// Set by the back end's initialisation.
extern bool g_MsaaSupported;
