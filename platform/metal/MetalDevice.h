#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A recording stand-in for the Metal framework: the framework bundle, the
// system's default device, command queues and buffers, textures and the
// Metal layer with its drawables. Every call is checked and appended to the
// call log; nothing is drawn. There is no Metal on this machine unless a test
// says so (MetalSetSystemAvailability). Standard and C types only; main
// thread only.

struct MetalDevice;
struct MetalCommandQueue;
struct MetalCommandBuffer;
struct MetalTexture;
struct MetalLayer;
struct MetalDrawable;

enum MetalPixelFormat : uint32_t
{
    kMTLPixelFormatBGRA8Unorm = 80,
    kMTLPixelFormatBGRA8Unorm_sRGB = 81,
    kMTLPixelFormatDepth32Float = 252,
    kMTLPixelFormatStencil8 = 253,
};

enum MetalTextureType : uint32_t
{
    kMTLTextureType2D = 2,
    kMTLTextureType2DMultisample = 4,
};

struct MetalTextureDescriptor
{
    uint32_t textureType = kMTLTextureType2D;
    uint32_t pixelFormat = kMTLPixelFormatBGRA8Unorm;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t arrayLength = 1;
    uint32_t mipmapLevelCount = 1;
    uint32_t sampleCount = 1;
};

// Whether the framework bundle exists and whether it has a device.
void MetalSetSystemAvailability(bool framework, bool device);
// Loads the bundle at the path: false unless the framework exists there.
bool MetalBundleLoad(const char* path);
void MetalBundleUnload();
bool MetalBundleIsLoaded();
// Null unless the bundle is loaded and a device exists.
MetalDevice* MetalCreateSystemDefaultDevice();
void MetalDeviceRelease(MetalDevice* device);

MetalCommandQueue* MetalDeviceNewCommandQueue(MetalDevice* device);
void MetalCommandQueueRelease(MetalCommandQueue* queue);
MetalCommandBuffer* MetalCommandQueueCommandBuffer(MetalCommandQueue* queue);
void MetalCommandBufferPresentDrawable(MetalCommandBuffer* buffer, MetalDrawable* drawable);
// Commits and frees the buffer.
void MetalCommandBufferCommit(MetalCommandBuffer* buffer);

// Null, logged as refused, for a descriptor the device cannot make: no size,
// a sample count above 1 on a plain 2-D texture, a multisample texture with
// mip levels or with one sample.
MetalTexture* MetalDeviceNewTexture(MetalDevice* device, const MetalTextureDescriptor& descriptor);
void MetalTextureSetLabel(MetalTexture* texture, const char* label);
const std::string& MetalTextureGetLabel(const MetalTexture* texture);
const MetalTextureDescriptor& MetalTextureGetDescriptor(const MetalTexture* texture);
void MetalTextureRelease(MetalTexture* texture);

MetalLayer* MetalLayerCreate();
void MetalLayerDestroy(MetalLayer* layer);
void MetalLayerSetDevice(MetalLayer* layer, MetalDevice* device);
void MetalLayerSetPixelFormat(MetalLayer* layer, uint32_t format);
uint32_t MetalLayerGetPixelFormat(const MetalLayer* layer);
void MetalLayerSetFramebufferOnly(MetalLayer* layer, bool framebufferOnly);
bool MetalLayerGetFramebufferOnly(const MetalLayer* layer);
void MetalLayerSetPresentsWithTransaction(MetalLayer* layer, bool presents);
void MetalLayerSetDrawsAsynchronously(MetalLayer* layer, bool asynchronously);
void MetalLayerSetBackgroundColor(MetalLayer* layer, float r, float g, float b, float a);
void MetalLayerSetDrawableSize(MetalLayer* layer, uint32_t width, uint32_t height);
void MetalLayerGetDrawableSize(const MetalLayer* layer, uint32_t* width, uint32_t* height);
// The next drawable: null without a device or a size, or while the layer's
// three drawables are all held.
MetalDrawable* MetalLayerNextDrawable(MetalLayer* layer);
MetalTexture* MetalDrawableGetTexture(MetalDrawable* drawable);
void MetalDrawableRelease(MetalDrawable* drawable);

// What was called, one line per call, and how many objects are alive.
const std::vector<std::string>& MetalGetCallLog();
void MetalClearCallLog();
int MetalLiveObjectCount();
