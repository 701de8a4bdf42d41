#include "platform/metal/MetalDevice.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

struct MetalDevice
{
    int queues = 0;
};

struct MetalCommandQueue
{
    MetalDevice* device;
};

struct MetalCommandBuffer
{
    MetalCommandQueue* queue;
    int presents = 0;
};

struct MetalTexture
{
    MetalTextureDescriptor descriptor;
    std::string label;
    bool ownedByDrawable = false;
};

struct MetalLayer
{
    MetalDevice* device = nullptr;
    uint32_t pixelFormat = kMTLPixelFormatBGRA8Unorm;
    bool framebufferOnly = true;
    bool presentsWithTransaction = false;
    bool drawsAsynchronously = false;
    float background[4] = {};
    uint32_t width = 0;
    uint32_t height = 0;
    int drawablesHeld = 0;
};

struct MetalDrawable
{
    MetalLayer* layer;
    MetalTexture texture;
};

namespace
{
constexpr int kDrawablePool = 3;
const char* const kFrameworkPath = "/System/Library/Frameworks/Metal.framework";

bool g_FrameworkPresent = false;
bool g_DevicePresent = false;
bool g_BundleLoaded = false;
int g_Live = 0;
std::vector<std::string> g_Log;

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...)
{
    char text[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    g_Log.push_back(text);
}

bool Valid(const MetalTextureDescriptor& d)
{
    if (d.width == 0 || d.height == 0 || d.depth != 1 || d.arrayLength != 1)
        return false;
    if (d.textureType == kMTLTextureType2D)
        return d.sampleCount == 1;
    if (d.textureType == kMTLTextureType2DMultisample)
        return d.sampleCount > 1 && d.mipmapLevelCount == 1;
    return false;
}
} // namespace

void MetalSetSystemAvailability(bool framework, bool device)
{
    g_FrameworkPresent = framework;
    g_DevicePresent = device;
    if (!framework)
        g_BundleLoaded = false;
}

bool MetalBundleLoad(const char* path)
{
    g_BundleLoaded = g_FrameworkPresent && path != nullptr && std::strcmp(path, kFrameworkPath) == 0;
    Log("bundle load %s: %s", path != nullptr ? path : "(null)", g_BundleLoaded ? "loaded" : "absent");
    return g_BundleLoaded;
}

void MetalBundleUnload()
{
    Log("bundle unload");
    g_BundleLoaded = false;
}

bool MetalBundleIsLoaded()
{
    return g_BundleLoaded;
}

MetalDevice* MetalCreateSystemDefaultDevice()
{
    if (!g_BundleLoaded || !g_DevicePresent)
    {
        Log("default device: none");
        return nullptr;
    }
    Log("default device");
    ++g_Live;
    return new MetalDevice;
}

void MetalDeviceRelease(MetalDevice* device)
{
    if (device == nullptr)
        return;
    --g_Live;
    delete device;
}

MetalCommandQueue* MetalDeviceNewCommandQueue(MetalDevice* device)
{
    if (device == nullptr)
        return nullptr;
    Log("new command queue");
    ++g_Live;
    ++device->queues;
    return new MetalCommandQueue{device};
}

void MetalCommandQueueRelease(MetalCommandQueue* queue)
{
    if (queue == nullptr)
        return;
    --g_Live;
    delete queue;
}

MetalCommandBuffer* MetalCommandQueueCommandBuffer(MetalCommandQueue* queue)
{
    if (queue == nullptr)
        return nullptr;
    ++g_Live;
    return new MetalCommandBuffer{queue};
}

void MetalCommandBufferPresentDrawable(MetalCommandBuffer* buffer, MetalDrawable* drawable)
{
    if (buffer == nullptr || drawable == nullptr)
        return;
    ++buffer->presents;
    Log("present drawable %ux%u", drawable->texture.descriptor.width, drawable->texture.descriptor.height);
}

void MetalCommandBufferCommit(MetalCommandBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    Log("commit (%d presents)", buffer->presents);
    --g_Live;
    delete buffer;
}

MetalTexture* MetalDeviceNewTexture(MetalDevice* device, const MetalTextureDescriptor& d)
{
    if (device == nullptr || !Valid(d))
    {
        Log("new texture refused: type %u format %u %ux%u samples %u", d.textureType, d.pixelFormat, d.width,
            d.height, d.sampleCount);
        return nullptr;
    }
    Log("new texture: type %u format %u %ux%u samples %u", d.textureType, d.pixelFormat, d.width, d.height,
        d.sampleCount);
    ++g_Live;
    MetalTexture* texture = new MetalTexture;
    texture->descriptor = d;
    return texture;
}

void MetalTextureSetLabel(MetalTexture* texture, const char* label)
{
    if (texture != nullptr)
        texture->label = label != nullptr ? label : "";
}

const std::string& MetalTextureGetLabel(const MetalTexture* texture)
{
    return texture->label;
}

const MetalTextureDescriptor& MetalTextureGetDescriptor(const MetalTexture* texture)
{
    return texture->descriptor;
}

void MetalTextureRelease(MetalTexture* texture)
{
    if (texture == nullptr || texture->ownedByDrawable)
        return;
    --g_Live;
    delete texture;
}

MetalLayer* MetalLayerCreate()
{
    ++g_Live;
    return new MetalLayer;
}

void MetalLayerDestroy(MetalLayer* layer)
{
    if (layer == nullptr)
        return;
    --g_Live;
    delete layer;
}

void MetalLayerSetDevice(MetalLayer* layer, MetalDevice* device)
{
    layer->device = device;
}

void MetalLayerSetPixelFormat(MetalLayer* layer, uint32_t format)
{
    layer->pixelFormat = format;
    Log("layer pixel format %u", format);
}

uint32_t MetalLayerGetPixelFormat(const MetalLayer* layer)
{
    return layer->pixelFormat;
}

void MetalLayerSetFramebufferOnly(MetalLayer* layer, bool framebufferOnly)
{
    layer->framebufferOnly = framebufferOnly;
}

bool MetalLayerGetFramebufferOnly(const MetalLayer* layer)
{
    return layer->framebufferOnly;
}

void MetalLayerSetPresentsWithTransaction(MetalLayer* layer, bool presents)
{
    layer->presentsWithTransaction = presents;
}

void MetalLayerSetDrawsAsynchronously(MetalLayer* layer, bool asynchronously)
{
    layer->drawsAsynchronously = asynchronously;
}

void MetalLayerSetBackgroundColor(MetalLayer* layer, float r, float g, float b, float a)
{
    const float color[4] = {r, g, b, a};
    std::memcpy(layer->background, color, sizeof(color));
}

void MetalLayerSetDrawableSize(MetalLayer* layer, uint32_t width, uint32_t height)
{
    layer->width = width;
    layer->height = height;
}

void MetalLayerGetDrawableSize(const MetalLayer* layer, uint32_t* width, uint32_t* height)
{
    *width = layer->width;
    *height = layer->height;
}

MetalDrawable* MetalLayerNextDrawable(MetalLayer* layer)
{
    if (layer == nullptr || layer->device == nullptr || layer->width == 0 || layer->height == 0 ||
        layer->drawablesHeld >= kDrawablePool)
    {
        Log("next drawable: none");
        return nullptr;
    }
    ++layer->drawablesHeld;
    ++g_Live;
    MetalDrawable* drawable = new MetalDrawable{layer, MetalTexture()};
    drawable->texture.descriptor.pixelFormat = layer->pixelFormat;
    drawable->texture.descriptor.width = layer->width;
    drawable->texture.descriptor.height = layer->height;
    drawable->texture.ownedByDrawable = true;
    Log("next drawable %ux%u", layer->width, layer->height);
    return drawable;
}

MetalTexture* MetalDrawableGetTexture(MetalDrawable* drawable)
{
    return drawable != nullptr ? &drawable->texture : nullptr;
}

void MetalDrawableRelease(MetalDrawable* drawable)
{
    if (drawable == nullptr)
        return;
    --drawable->layer->drawablesHeld;
    --g_Live;
    delete drawable;
}

const std::vector<std::string>& MetalGetCallLog()
{
    return g_Log;
}

void MetalClearCallLog()
{
    g_Log.clear();
}

int MetalLiveObjectCount()
{
    return g_Live;
}
