// The Metal layer of a view and its drawables.
#include "platform/metal/MetalInternal.h"

using namespace metal_standin;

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

// The drawable holds one reference to its texture; whoever retained the
// texture keeps it past the drawable.
struct MetalDrawable
{
    MetalLayer* layer;
    MetalTexture* texture;
};

namespace
{
constexpr int kDrawablePool = 3;
}

MetalLayer* MetalLayerCreate()
{
    CountLive(1);
    return new MetalLayer;
}

void MetalLayerDestroy(MetalLayer* layer)
{
    if (layer == nullptr)
        return;
    CountLive(-1);
    delete layer;
}

void MetalLayerSetDevice(MetalLayer* layer, MetalDevice* device)
{
    layer->device = device;
}

void MetalLayerSetPixelFormat(MetalLayer* layer, uint32_t format)
{
    layer->pixelFormat = format;
    METAL_LOG("layer pixel format %u", format);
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
    layer->background[0] = r;
    layer->background[1] = g;
    layer->background[2] = b;
    layer->background[3] = a;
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
        METAL_LOG("next drawable: none");
        return nullptr;
    }
    MetalTextureDescriptor descriptor;
    descriptor.pixelFormat = layer->pixelFormat;
    descriptor.width = layer->width;
    descriptor.height = layer->height;
    MetalTexture* texture = MetalDeviceNewTexture(layer->device, descriptor);
    if (texture == nullptr)
        return nullptr;
    texture->ownedByDrawable = true;
    ++layer->drawablesHeld;
    CountLive(1);
    METAL_LOG("next drawable %ux%u", layer->width, layer->height);
    return new MetalDrawable{layer, texture};
}

MetalTexture* MetalDrawableGetTexture(MetalDrawable* drawable)
{
    return drawable != nullptr ? drawable->texture : nullptr;
}

void MetalDrawableRelease(MetalDrawable* drawable)
{
    if (drawable == nullptr)
        return;
    --drawable->layer->drawablesHeld;
    MetalRelease(drawable->texture);
    CountLive(-1);
    delete drawable;
}
