/*
 * Ties GL renderbuffers to layer records so that a present call can find which layer to show.
 * Giving a layer storage records the current context and the bound renderbuffer name in it.
 * Presenting and detaching search the shared layer list for that same pair, so both depend on what
 * is bound at the time of the call. A layer therefore needs its size first, then storage, and only
 * then can it be presented or read back.
 */
#include "platform/eagl/EAGLLayer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

#include "platform/eagl/EAGLContext.h"

struct EAGLLayer
{
    int32_t width = 0;
    int32_t height = 0;
    bool opaque = false;
    bool retainedBacking = false;
    int32_t colorFormat = kEAGLColorFormatRGBA8;
    EAGLContext* context = nullptr;
    uint32_t renderbuffer = 0;
    uint64_t presents = 0;
    EAGLPresentCallback callback = nullptr;
    void* user = nullptr;
};

namespace
{
// Holds each layer from its creation to its destruction. No lock guards the list, so threads that
// create, destroy or present layers must be kept apart by the caller.
std::vector<EAGLLayer*> g_Layers;

GLuint BoundRenderbuffer()
{
    GLint name = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &name);
    return GLuint(name);
}

// A renderbuffer name means something only together with its context, so both must match. Name 0
// is refused because layers without storage hold 0 themselves.
EAGLLayer* LayerOf(EAGLContext* context, GLuint renderbuffer)
{
    for (EAGLLayer* layer : g_Layers)
    {
        if (layer->context == context && layer->renderbuffer == renderbuffer && renderbuffer != 0)
            return layer;
    }
    return nullptr;
}
} // namespace

EAGLLayer* EAGLLayerCreate()
{
    EAGLLayer* layer = new EAGLLayer;
    g_Layers.push_back(layer);
    return layer;
}

void EAGLLayerDestroy(EAGLLayer* layer)
{
    if (layer == nullptr)
        return;
    g_Layers.erase(std::remove(g_Layers.begin(), g_Layers.end(), layer), g_Layers.end());
    delete layer;
}

void EAGLLayerSetDrawableSize(EAGLLayer* layer, int32_t width, int32_t height)
{
    layer->width = std::max(width, 0);
    layer->height = std::max(height, 0);
}

void EAGLLayerGetDrawableSize(const EAGLLayer* layer, int32_t* width, int32_t* height)
{
    if (width != nullptr)
        *width = layer != nullptr ? layer->width : 0;
    if (height != nullptr)
        *height = layer != nullptr ? layer->height : 0;
}

void EAGLLayerSetOpaque(EAGLLayer* layer, bool opaque)
{
    layer->opaque = opaque;
}

bool EAGLLayerIsOpaque(const EAGLLayer* layer)
{
    return layer->opaque;
}

void EAGLLayerSetDrawableProperties(EAGLLayer* layer, bool retainedBacking, int32_t colorFormat)
{
    layer->retainedBacking = retainedBacking;
    layer->colorFormat = colorFormat;
}

int32_t EAGLLayerGetColorFormat(const EAGLLayer* layer)
{
    return layer->colorFormat;
}

bool EAGLContextRenderbufferStorageFromDrawable(EAGLContext* context, EAGLLayer* layer)
{
    if (context == nullptr || EAGLGetCurrentContext() != context)
        return false;
    GLuint renderbuffer = BoundRenderbuffer();
    if (renderbuffer == 0)
        return false;
    if (layer == nullptr)
    {
        // Detaching only makes the layer forget the renderbuffer. The GL storage stays allocated,
        // and a renderbuffer that no layer owns still gives true.
        if (EAGLLayer* owner = LayerOf(context, renderbuffer))
        {
            owner->renderbuffer = 0;
            owner->context = nullptr;
        }
        return true;
    }
    if (layer->width <= 0 || layer->height <= 0)
        return false;
    // The size and format are taken at this moment. Changing them on the layer later has no effect
    // on the storage until this function runs again.
    GLenum format = layer->colorFormat == kEAGLColorFormatRGB565 ? GL_RGB565 : GL_RGBA8;
    glRenderbufferStorage(GL_RENDERBUFFER, format, layer->width, layer->height);
    layer->context = context;
    layer->renderbuffer = renderbuffer;
    return glGetError() == GL_NO_ERROR;
}

bool EAGLContextPresentRenderbuffer(EAGLContext* context)
{
    if (context == nullptr || EAGLGetCurrentContext() != context)
        return false;
    EAGLLayer* layer = LayerOf(context, BoundRenderbuffer());
    if (layer == nullptr)
        return false;
    // The count rises before the callback runs, so a callback that asks for it during the first
    // present reads 1.
    ++layer->presents;
    if (layer->callback != nullptr)
        layer->callback(layer->user, layer);
    return true;
}

uint64_t EAGLLayerGetPresentCount(const EAGLLayer* layer)
{
    return layer != nullptr ? layer->presents : 0;
}

uint32_t EAGLLayerGetRenderbuffer(const EAGLLayer* layer)
{
    return layer != nullptr ? layer->renderbuffer : 0;
}

bool EAGLLayerReadPixels(const EAGLLayer* layer, uint8_t* rgba, int32_t width, int32_t height)
{
    if (layer == nullptr || layer->renderbuffer == 0 || EAGLGetCurrentContext() != layer->context)
        return false;
    // ES 2 has one framebuffer binding for drawing and reading.
    const bool separateRead = EAGLContextGetAPI(layer->context) >= kEAGLRenderingAPIOpenGLES3;
    // The desktop core value, 17, also passes the >= 3 test, so there too only the read binding
    // changes and the draw framebuffer stays bound.
    const GLenum target = separateRead ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
    GLint previous = 0;
    glGetIntegerv(separateRead ? GL_READ_FRAMEBUFFER_BINDING : GL_FRAMEBUFFER_BINDING, &previous);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(target, framebuffer);
    glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, layer->renderbuffer);
    // Asking for more than the layer has is cut down: 10 x 10 from a 4 x 4 layer writes 4 x 4
    // pixels. With default pack settings rows follow each other at the reduced width, 16 bytes
    // each here, not at the width asked for.
    glReadPixels(0, 0, std::min(width, layer->width), std::min(height, layer->height), GL_RGBA,
                 GL_UNSIGNED_BYTE, rgba);
    bool ok = glGetError() == GL_NO_ERROR;
    glBindFramebuffer(target, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    return ok;
}

void EAGLLayerSetPresentCallback(EAGLLayer* layer, EAGLPresentCallback callback, void* user)
{
    layer->callback = callback;
    layer->user = user;
}
