#pragma once

#include <cstdint>

struct EAGLContext;

// The layer of an OpenGL ES view: the drawable that a renderbuffer takes as
// its storage and that presenting shows. Here the storage is an ordinary
// RGBA8 renderbuffer of the layer's pixel size; presenting counts the frame
// and hands it to the layer's present callback (a window copies it out;
// headless nothing more happens). Standard and C types only.

struct EAGLLayer;

enum EAGLColorFormat : int32_t
{
    kEAGLColorFormatRGBA8 = 0,
    kEAGLColorFormatRGB565 = 1,
};

EAGLLayer* EAGLLayerCreate();
void EAGLLayerDestroy(EAGLLayer* layer);

// The size in pixels (the view's bounds times its content scale).
void EAGLLayerSetDrawableSize(EAGLLayer* layer, int32_t width, int32_t height);
void EAGLLayerGetDrawableSize(const EAGLLayer* layer, int32_t* width, int32_t* height);
void EAGLLayerSetOpaque(EAGLLayer* layer, bool opaque);
bool EAGLLayerIsOpaque(const EAGLLayer* layer);
void EAGLLayerSetDrawableProperties(EAGLLayer* layer, bool retainedBacking, int32_t colorFormat);
int32_t EAGLLayerGetColorFormat(const EAGLLayer* layer);

// Gives the renderbuffer bound to GL_RENDERBUFFER in the context (which must
// be current) the layer as storage; a null layer takes the storage away from
// whichever layer it had. False, reported, without a current context.
bool EAGLContextRenderbufferStorageFromDrawable(EAGLContext* context, EAGLLayer* layer);
// Shows the layer whose storage the bound renderbuffer is. False when the
// bound renderbuffer has no layer.
bool EAGLContextPresentRenderbuffer(EAGLContext* context);

uint64_t EAGLLayerGetPresentCount(const EAGLLayer* layer);
// The renderbuffer that is the layer's storage, 0 for none.
uint32_t EAGLLayerGetRenderbuffer(const EAGLLayer* layer);
// Reads the storage's pixels (RGBA8, bottom row first) in the current
// context, keeping its framebuffer binding. False without storage.
bool EAGLLayerReadPixels(const EAGLLayer* layer, uint8_t* rgba, int32_t width, int32_t height);

using EAGLPresentCallback = void (*)(void* user, EAGLLayer* layer);
void EAGLLayerSetPresentCallback(EAGLLayer* layer, EAGLPresentCallback callback, void* user);
