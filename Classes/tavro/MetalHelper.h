#pragma once

#include <cstdint>

struct MetalDevice;

// The Metal back end of the display surfaces, over the recording Metal
// stand-in: the view's Metal layer, the target, multisample, depth and
// stencil textures, the engine surfaces around them and each frame's
// drawable, presented through the command buffer.

// API selection: loads the framework bundle and creates the system's default
// device; null (the bundle unloaded again) when there is none.
MetalDevice* LoadMetalAndCreateDevice();
void ReleaseMetalDevice(MetalDevice* device);
MetalDevice* TavroGetMetalDevice();
// The main display surface's command queue (null without a Metal surface).
struct MetalCommandQueue;
MetalCommandQueue* TavroGetMetalCommandQueue();
// Multisampling is available with Metal.
void InitMetalSurfaceSupport();

// The layer class of a rendering view under Metal.
void* CreateMetalLayerForView();
void DestroyMetalLayerForView(void* layer);
void SetMetalLayerFramebufferOnly(void* layer, bool framebufferOnly);
void SetMetalLayerDrawableSize(void* layer, uint32_t width, uint32_t height);
