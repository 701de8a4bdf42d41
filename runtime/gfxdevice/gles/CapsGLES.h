#pragma once

struct GraphicsCapabilities;
class CallLayerGLES;

// Capability detection of the OpenGL ES device, run once by the call layer's
// Init on the thread that owns the GL context. The requested level comes in,
// the clamped level goes out and is stored in caps.gles.glesLevel.
void DetectCapsGLES(CallLayerGLES& layer, GraphicsCapabilities& caps, int& level);
// The second pass, once the translation tables exist: which render-texture
// formats can be rendered into, found by trying each.
void DetectRenderTextureFormatsGLES(CallLayerGLES& layer, GraphicsCapabilities& caps);

bool HasRGTextures(const CallLayerGLES& layer, int level, bool forceClamped);
bool HasMSAARenderToTexture(const CallLayerGLES& layer, bool forceClamped);
bool HasS3TC(const CallLayerGLES& layer, bool forceClamped);
bool HasTextureStorage(const CallLayerGLES& layer, int level, bool forceClamped, int glesVersionFromString);
bool HasDrawBuffers(const CallLayerGLES& layer, int level);
bool TestRenderTextureFormat(CallLayerGLES& layer, int renderTextureFormat);
