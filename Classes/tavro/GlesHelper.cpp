/*
 * Implements the display surface backend for OpenGL ES 2 and 3 as a table of functions over
 * TavroDisplaySurfaceGLES. The engine draws into a multisample framebuffer, an offscreen target or
 * the system framebuffer, whichever of them exists first in that order. Before presenting, the
 * image is resolved, offered to the screenshot and the render delegate, and drawn from the target
 * into the system buffer if there is a target. InitRenderingGLES must run first, because its
 * capability flags decide which buffers are made. Creation then goes from system buffers to
 * target, depth and engine buffers, as each step reads names or formats left by the one before.
 */
#include "Classes/tavro/GlesHelper.h"

#include <GLES3/gl3.h>

#include <cstdio>

#include "Classes/TavroAppController.h"
#include "Classes/tavro/DisplayManager.h"
#include "platform-ios/TavroEngine.h"
#include "platform/eagl/EAGLContext.h"
#include "platform/eagl/EAGLLayer.h"
#include "platform/uikit/UIKitAssert.h"
#include "runtime/foundation/memory/MemoryManager.h"

// Both flags stay false until InitRenderingGLES has looked at the selected API.
bool g_DiscardSupported = false;
bool g_PackedDepthStencilSupported = false;

namespace
{
constexpr uint32_t kColorFormatRGBA8 = 0x8058;     // GL_RGBA8_OES
constexpr uint32_t kDepthFormatPacked = 0x88F0;    // GL_DEPTH24_STENCIL8_OES
constexpr uint32_t kDepthFormatDepthOnly = 0x81A6; // GL_DEPTH_COMPONENT24_OES

using DiscardFunction = void (*)(GLenum target, GLsizei count, const GLenum* attachments);
using MultisampleStorageFunction = void (*)(GLenum target, GLsizei samples, GLenum format, GLsizei width,
                                            GLsizei height);
using ResolveFunction = void (*)();

// The result can be null when the driver does not offer the function, so callers test it before
// the call.
template <class Function> Function Lookup(const char* name)
{
    return reinterpret_cast<Function>(EAGLGetProcAddress(name));
}

TavroDisplaySurfaceGLES& AsGLES(TavroDisplaySurfaceBase* surface)
{
    return *static_cast<TavroDisplaySurfaceGLES*>(surface);
}

int ContextAPI(const TavroDisplaySurfaceGLES& surface)
{
    return EAGLContextGetAPI(surface.context);
}

// A sample count of 1 means plain rendering. Color and depth storage both ask this function, so
// the two attachments of a framebuffer agree on multisampling.
bool Multisampled(const TavroDisplaySurfaceGLES& s)
{
    return g_MsaaSupported && s.sampleCount > 1;
}

// Multisample storage for the bound renderbuffer: the core call above ES 2;
// with ES 2 the extension's, and only when discards exist as well (without
// them the extension's buffers cannot be resolved and discarded properly).
void MultisampleStorage(const TavroDisplaySurfaceGLES& s, uint32_t format)
{
    if (ContextAPI(s) > 2)
        GLES_CHK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, s.sampleCount, format,
                                                  GLsizei(s.targetWidth), GLsizei(s.targetHeight)));
    else if (g_DiscardSupported)
    {
        if (auto storage = Lookup<MultisampleStorageFunction>("glRenderbufferStorageMultisampleAPPLE"))
            GLES_CHK(storage(GL_RENDERBUFFER, s.sampleCount, format, GLsizei(s.targetWidth),
                             GLsizei(s.targetHeight)));
    }
}

// Tells the driver that the contents of these attachments are no longer needed, which spares it
// storing them. It acts on the framebuffer bound to target, so the caller binds first. With
// neither function available it does nothing, and the picture is the same.
void Discard(const TavroDisplaySurfaceGLES& s, GLenum target, const GLenum* attachments, int count)
{
    if (ContextAPI(s) > 2)
        GLES_CHK(glInvalidateFramebuffer(target, count, attachments));
    else if (g_DiscardSupported)
    {
        if (auto discard = Lookup<DiscardFunction>("glDiscardFramebufferEXT"))
            GLES_CHK(discard(target, count, attachments));
    }
}

void DestroySystemBuffers(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceGLES& s = AsGLES(surface);
    ContextScope scope(s.context);
    // Nothing may stay bound while its name is deleted, so both bindings are dropped first.
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
    TavroBindFramebufferGLES(0, 0);
    if (s.systemColorRenderbuffer != 0)
    {
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, s.systemColorRenderbuffer));
        // A null drawable detaches the renderbuffer from the layer. The call acts on the bound
        // renderbuffer of the current context, hence the binding just before it and the scope
        // above.
        EAGLContextRenderbufferStorageFromDrawable(s.context, nullptr);
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
        GLES_CHK(glDeleteRenderbuffers(1, &s.systemColorRenderbuffer));
        s.systemColorRenderbuffer = 0;
    }
    // Without a target or multisample framebuffer the depth hangs on the system one.
    if (s.targetFramebuffer == 0 && s.msaaFramebuffer == 0 && s.depthRenderbuffer != 0)
    {
        GLES_CHK(glDeleteRenderbuffers(1, &s.depthRenderbuffer));
        // Zeroed so that DestroyDepth does not delete the same name again.
        s.depthRenderbuffer = 0;
    }
    if (s.systemFramebuffer != 0)
    {
        GLES_CHK(glDeleteFramebuffers(1, &s.systemFramebuffer));
        s.systemFramebuffer = 0;
    }
}

void CreateSystemBuffers(TavroDisplaySurfaceBase* surface)
{
    // Old buffers go first, so the function can be called again on a live surface, for example
    // after a change of size.
    DestroySystemBuffers(surface);
    TavroDisplaySurfaceGLES& s = AsGLES(surface);
    ContextScope scope(s.context);
    EAGLLayerSetOpaque(s.layer, true);
    // The drawable format has to be set before the storage is taken from the layer below, since
    // the allocation uses it.
    EAGLLayerSetDrawableProperties(s.layer, false, kEAGLColorFormatRGBA8);
    // Kept on the surface because CreateTarget and CreateEngineBuffers read it later for their own
    // color buffers.
    s.colorPixelFormat = kColorFormatRGBA8;
    GLES_CHK(glGenRenderbuffers(1, &s.systemColorRenderbuffer));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, s.systemColorRenderbuffer));
    EAGLContextRenderbufferStorageFromDrawable(s.context, s.layer);
    GLES_CHK(glGenFramebuffers(1, &s.systemFramebuffer));
    TavroBindFramebufferGLES(0, s.systemFramebuffer);
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                       s.systemColorRenderbuffer));
}

void DestroyTarget(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceGLES& s = AsGLES(surface);
    ContextScope scope(s.context);
    // A texture that came from the texture cache belongs to the cache's texture object and goes
    // with it; only a name made by glGenTextures is deleted here.
    if (s.targetColorTexture != 0 && s.textureCacheTexture == nullptr)
        GLES_CHK(glDeleteTextures(1, &s.targetColorTexture));
    s.targetColorTexture = 0;
    TavroBindFramebufferGLES(0, 0);
    TavroBindFramebufferGLES(1, 0);
    // Cleared here, so that a later destruction never releases them twice.
    ReleaseCacheRenderTarget(s.textureCacheTexture);
    // The order runs from the dependent object to its source: the cache texture first, then the
    // pixel buffer behind it, then the cache itself.
    ReleaseCachePixelBuffer(s.pixelBuffer);
    ReleaseTextureCache(s.textureCache);
    s.textureCacheTexture = nullptr;
    s.pixelBuffer = nullptr;
    s.textureCache = nullptr;
    if (s.targetFramebuffer != 0)
        GLES_CHK(glDeleteFramebuffers(1, &s.targetFramebuffer));
    if (s.msaaColorRenderbuffer != 0)
        GLES_CHK(glDeleteRenderbuffers(1, &s.msaaColorRenderbuffer));
    if (s.msaaFramebuffer != 0)
        GLES_CHK(glDeleteFramebuffers(1, &s.msaaFramebuffer));
    // Zero means "does not exist" for DrawFramebuffer, CreateEngineBuffers and PreparePresentGLES,
    // so stale names here would send drawing to deleted framebuffers.
    s.targetFramebuffer = s.msaaColorRenderbuffer = s.msaaFramebuffer = 0;
}

void CreateTarget(TavroDisplaySurfaceBase* surface)
{
    DestroyTarget(surface);
    TavroDisplaySurfaceGLES& s = AsGLES(surface);
    ContextScope scope(s.context);
    // A separate target is needed when the rendering size differs from the screen's, or when the
    // image must live in a cache texture. A 1024x768 target on a 2048x1536 system buffer gets one;
    // with equal sizes and no cache the engine draws straight into the system or multisample
    // framebuffer.
    if (s.targetWidth != s.systemWidth || s.targetHeight != s.systemHeight || s.useTextureCache != 0)
    {
        if (s.useTextureCache != 0)
            s.textureCache = MakeTextureCache();
        if (s.textureCache != nullptr)
            s.textureCacheTexture = MakeCacheRenderTarget(s.textureCache, int(s.targetWidth),
                                                          int(s.targetHeight), &s.pixelBuffer);
        // If the cache or its texture could not be made, an ordinary texture takes its place, and
        // rendering goes on without the shared pixel buffer.
        if (s.textureCacheTexture != nullptr)
            s.targetColorTexture = GetGLTextureFromCVTextureCache(s.textureCacheTexture);
        else
            GLES_CHK(glGenTextures(1, &s.targetColorTexture));
        // The caller's texture binding is saved and put back at the end of this block, so that
        // state tracked elsewhere still matches the context.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, s.targetColorTexture));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        // The size need not be a power of two, and ES 2 samples such textures only with clamped
        // edges and a filter without mipmaps.
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        // The cache's texture has its storage already.
        if (s.textureCacheTexture == nullptr)
            GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(s.targetWidth), GLsizei(s.targetHeight),
                                  0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
        GLES_CHK(glGenFramebuffers(1, &s.targetFramebuffer));
        TavroBindFramebufferGLES(0, s.targetFramebuffer);
        GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                        s.targetColorTexture, 0));
        GLES_CHK(glBindTexture(GL_TEXTURE_2D, GLuint(previous)));
    }
    // Independent of the target above: without a target, the multisample image is later resolved
    // directly into the system framebuffer.
    if (Multisampled(s))
    {
        GLES_CHK(glGenRenderbuffers(1, &s.msaaColorRenderbuffer));
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, s.msaaColorRenderbuffer));
        GLES_CHK(glGenFramebuffers(1, &s.msaaFramebuffer));
        TavroBindFramebufferGLES(0, s.msaaFramebuffer);
        // Allocates for the renderbuffer bound a few lines above, which must therefore still be
        // bound here.
        MultisampleStorage(s, s.colorPixelFormat);
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                           s.msaaColorRenderbuffer));
    }
}

void DestroyDepth(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceGLES& s = AsGLES(surface);
    ContextScope scope(s.context);
    if (s.depthRenderbuffer != 0)
        GLES_CHK(glDeleteRenderbuffers(1, &s.depthRenderbuffer));
    s.depthRenderbuffer = 0;
}

// Picks the framebuffer that the engine draws into. CreateEngineBuffers follows the same priority,
// and the two must stay in step, or depth would be attached to a framebuffer that is not drawn to.
uint32_t DrawFramebuffer(const TavroDisplaySurfaceGLES& s)
{
    return s.msaaFramebuffer != 0     ? s.msaaFramebuffer
           : s.targetFramebuffer != 0 ? s.targetFramebuffer
                                      : s.systemFramebuffer;
}

void CreateDepth(TavroDisplaySurfaceBase* surface)
{
    // Runs before the check below, so switching depth off on an existing surface also frees its
    // old buffer.
    DestroyDepth(surface);
    TavroDisplaySurfaceGLES& s = AsGLES(surface);
    if (s.noDepthAndStencil != 0)
        return;
    ContextScope scope(s.context);
    s.depthPixelFormat = g_PackedDepthStencilSupported ? kDepthFormatPacked : kDepthFormatDepthOnly;
    GLES_CHK(glGenRenderbuffers(1, &s.depthRenderbuffer));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, s.depthRenderbuffer));
    // The attachments of one framebuffer need equal sample counts to be complete, so depth is
    // multisampled exactly when the color buffer is.
    if (!Multisampled(s))
        GLES_CHK(glRenderbufferStorage(GL_RENDERBUFFER, s.depthPixelFormat, GLsizei(s.targetWidth),
                                       GLsizei(s.targetHeight)));
    else
        MultisampleStorage(s, s.depthPixelFormat);
    // The target and multisample framebuffers must exist by now, because the depth buffer is
    // attached to the one chosen here.
    TavroBindFramebufferGLES(0, DrawFramebuffer(s));
    GLES_CHK(
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depthRenderbuffer));
    // The packed format holds depth and stencil in one renderbuffer, which is therefore attached
    // at both points. The depth-only format has no stencil to attach.
    if (g_PackedDepthStencilSupported)
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                           s.depthRenderbuffer));
}

void DestroyEngineBuffers(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceGLES& s = AsGLES(surface);
    // Goes through the addresses of the fields, so that each pointer is also set to null on the
    // surface itself and not only in a copy.
    for (RenderSurfaceBase** buffer : {&s.engineColorBuffer, &s.systemColorBuffer, &s.engineDepthBuffer,
                                       &s.systemDepthBuffer, &s.resolvedTargetBuffer})
    {
        TavroDestroySurfaceRenderBuffers(*buffer);
        *buffer = nullptr;
    }
}

void CreateEngineBuffers(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceGLES& s = AsGLES(surface);
    ContextScope scope(s.context);
    // Starts from drawing directly to the system framebuffer; the branches below replace these
    // values. Color is given either as a texture or as a renderbuffer, with the other one left at
    // zero.
    uint32_t framebuffer = s.systemFramebuffer, texture = 0, renderbuffer = s.systemColorRenderbuffer;
    if (s.msaaFramebuffer != 0)
    {
        framebuffer = s.msaaFramebuffer;
        renderbuffer = s.msaaColorRenderbuffer;
    }
    else if (s.targetFramebuffer != 0)
    {
        framebuffer = s.targetFramebuffer;
        texture = s.targetColorTexture;
        renderbuffer = 0;
    }
    const TavroSurfaceDesc target = TargetDescOf(s);
    // The previous engine buffers are handed in as the first argument, unlike the system and
    // resolved buffers further down, which are destroyed and made anew from null.
    s.engineColorBuffer = TavroCreateSurfaceFramebufferGLES(s.engineColorBuffer, true, texture, renderbuffer,
                                                            s.colorPixelFormat, target);
    if (s.depthRenderbuffer != 0)
        s.engineDepthBuffer = TavroCreateSurfaceFramebufferGLES(
            s.engineDepthBuffer, false, 0, s.depthRenderbuffer, s.depthPixelFormat, target);
    else
        s.engineDepthBuffer = TavroCreateSurfaceRenderBuffers(s.engineDepthBuffer, false, target);
    TavroRecreateSurfaceRenderBuffersGLES(s.engineColorBuffer, s.engineDepthBuffer, framebuffer);

    TavroDestroySurfaceRenderBuffers(s.systemColorBuffer);
    TavroDestroySurfaceRenderBuffers(s.systemDepthBuffer);
    s.systemColorBuffer = s.systemDepthBuffer = nullptr;
    // When the engine draws elsewhere, the system framebuffer needs a color and depth pair of its
    // own, which PreparePresentGLES passes on as the destination. When it draws there directly,
    // the engine pair already covers it.
    if (s.msaaFramebuffer != 0 || s.targetFramebuffer != 0)
    {
        const TavroSurfaceDesc system = SystemDescOf(s);
        s.systemColorBuffer = TavroCreateSurfaceFramebufferGLES(nullptr, true, 0, s.systemColorRenderbuffer,
                                                                s.colorPixelFormat, system);
        s.systemDepthBuffer = TavroCreateSurfaceRenderBuffers(nullptr, false, system);
        TavroRecreateSurfaceRenderBuffersGLES(s.systemColorBuffer, s.systemDepthBuffer, s.systemFramebuffer);
    }
    TavroDestroySurfaceRenderBuffers(s.resolvedTargetBuffer);
    s.resolvedTargetBuffer = nullptr;
    // With both framebuffers the engine's color buffer stands for the multisample renderbuffer,
    // which cannot be sampled as a texture. This extra buffer stands for the target texture that
    // holds the resolved image.
    if (s.msaaFramebuffer != 0 && s.targetFramebuffer != 0)
        s.resolvedTargetBuffer = TavroCreateSurfaceFramebufferGLES(nullptr, true, s.targetColorTexture, 0,
                                                                   s.colorPixelFormat, target);
}

// Brings the finished frame into the system color buffer. The order matters: resolve first, then
// the screenshot and the delegate, which need the resolved image, then the copy from the target,
// and the discards last, when nothing reads those contents any more.
void PreparePresentGLES(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceGLES& s = AsGLES(surface);
    ContextScope scope(s.context);
    const bool separateRead = ContextAPI(s) > 2;
    if (Multisampled(s) && s.msaaFramebuffer != 0)
    {
        const uint32_t destination = s.targetFramebuffer != 0 ? s.targetFramebuffer : s.systemFramebuffer;
        // Slot 1 takes the source of the resolve and slot 0 its destination.
        TavroBindFramebufferGLES(1, s.msaaFramebuffer);
        TavroBindFramebufferGLES(0, destination);
        // Only color is resolved, so the multisample depth and stencil have no further use at this
        // point.
        const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        Discard(s, separateRead ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER, depthStencil, 2);
        // ES 3 resolves a multisample source only between equal rectangles, which is why both are
        // the target size. They also fit the system framebuffer, since without a target the two
        // sizes were equal at creation.
        if (separateRead)
            GLES_CHK(glBlitFramebuffer(0, 0, GLint(s.targetWidth), GLint(s.targetHeight), 0, 0,
                                       GLint(s.targetWidth), GLint(s.targetHeight), GL_COLOR_BUFFER_BIT,
                                       GL_NEAREST));
        else if (auto resolve = Lookup<ResolveFunction>("glResolveMultisampleFramebufferAPPLE"))
            GLES_CHK(resolve());
    }
    if (s.screenshotSource != 0 && TavroCaptureScreenshotBeforePresent())
    {
        // Pixels cannot be read back from a multisample framebuffer, so the capture reads from the
        // one that received the resolve.
        TavroBindFramebufferGLES(1, s.targetFramebuffer != 0 ? s.targetFramebuffer : s.systemFramebuffer);
        TavroFinishScreenshotCapture();
    }
    TavroAppController* controller = GetAppController();
    if (controller != nullptr && controller->GetRenderDelegate() != nullptr)
        controller->GetRenderDelegate()->OnFrameResolved();
    // Without a target texture the image is already in the system framebuffer and this step is
    // skipped.
    if (s.targetColorTexture != 0)
    {
        ContextScope main(TavroGetMainDisplayContextGLES());
        // Both exist once CreateEngineBuffers has run with a target. Leaving here also skips the
        // discards below.
        if (s.systemColorBuffer == nullptr || s.systemDepthBuffer == nullptr)
        {
            UIKitAssertionFailure("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
            return;
        }
        // The resolved buffer exists only with multisampling and a target together; with a target
        // alone the engine's color buffer already is the target texture.
        TavroPreparePresent(s.resolvedTargetBuffer != nullptr ? s.resolvedTargetBuffer : s.engineColorBuffer,
                            s.systemColorBuffer, s.systemDepthBuffer);
    }
    if (g_DiscardSupported)
    {
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (s.msaaFramebuffer != 0)
            Discard(s, separateRead ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER, all, 3);
        if (s.targetFramebuffer != 0)
        {
            TavroBindFramebufferGLES(0, s.targetFramebuffer);
            Discard(s, GL_FRAMEBUFFER, all, 3);
        }
        TavroBindFramebufferGLES(0, s.systemFramebuffer);
        // all + 1 skips the color entry, so only depth and stencil are dropped. The system color
        // buffer holds the picture that PresentGLES is about to show.
        Discard(s, GL_FRAMEBUFFER, all + 1, 2);
    }
}

void PresentGLES(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceGLES& s = AsGLES(surface);
    // A surface without a context or system buffer has nothing to show, for example after
    // DestroySystemBuffers.
    if (s.context == nullptr || s.systemColorRenderbuffer == 0)
        return;
    ContextScope scope(s.context);
    // The present call shows whichever renderbuffer is bound, and the work before it may have left
    // another one there.
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, s.systemColorRenderbuffer));
    EAGLContextPresentRenderbuffer(s.context);
}

bool HasSystemBufferGLES(const TavroDisplaySurfaceBase* surface)
{
    return static_cast<const TavroDisplaySurfaceGLES*>(surface)->systemFramebuffer != 0;
}

TavroDisplaySurfaceBase* CreateSurfaceGLES(void* viewLayer)
{
    TavroDisplaySurfaceGLES* surface = TavroNew<TavroDisplaySurfaceGLES>(kMemGfxDevice);
    // The view's layer must be an EAGLLayer, as the cast cannot check it. The surface only keeps
    // the pointer, and ReleaseSurfaceGLES does not free the layer.
    surface->layer = static_cast<EAGLLayer*>(viewLayer);
    EAGLContext* device = TavroGetRenderingDeviceHandle();
    EAGLContextDesc desc;
    // The surface's context takes the same API version as the rendering device, so the version
    // tests in this backend choose the calls that fit both.
    desc.api = EAGLContextGetAPI(device);
    surface->context = EAGLContextCreate(desc, device);
    return surface;
}

// Frees the context and the surface object alone. The GL buffers have their own destroy functions,
// which need the context and so must run before this.
void ReleaseSurfaceGLES(TavroDisplaySurfaceBase* surface)
{
    TavroDisplaySurfaceGLES* s = static_cast<TavroDisplaySurfaceGLES*>(surface);
    EAGLContextDestroy(s->context);
    TavroDelete(s, kMemGfxDevice);
}

DisplaySurfaceBackend MakeBackend()
{
    DisplaySurfaceBackend backend;
    backend.createSystemBuffers = &CreateSystemBuffers;
    backend.destroySystemBuffers = &DestroySystemBuffers;
    backend.createTarget = &CreateTarget;
    backend.destroyTarget = &DestroyTarget;
    backend.createDepth = &CreateDepth;
    backend.destroyDepth = &DestroyDepth;
    backend.createEngineBuffers = &CreateEngineBuffers;
    backend.destroyEngineBuffers = &DestroyEngineBuffers;
    backend.preparePresent = &PreparePresentGLES;
    backend.present = &PresentGLES;
    backend.hasSystemBuffer = &HasSystemBufferGLES;
    backend.createSurface = &CreateSurfaceGLES;
    backend.releaseSurface = &ReleaseSurfaceGLES;
    return backend;
}
} // namespace

void CheckGLESError(const char* file, int line)
{
    // glGetError also clears the error it returns, so a reported error is not blamed on a later
    // call. The error is only printed, as in "OpenGLES error 0x0502", and execution goes on.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        std::printf("OpenGLES error 0x%04X in %s:%i\n", unsigned(error), file, line);
}

void InitRenderingGLES()
{
    // Other APIs are refused before any flag is changed.
    const int api = TavroSelectedRenderingAPI();
    if (api != kApiOpenGLES2 && api != kApiOpenGLES3)
    {
        UIKitAssertionFailure("api == apiOpenGLES2 || api == apiOpenGLES3");
        return;
    }
    if (api == kApiOpenGLES2)
    {
        // ES 2 has these features only as extensions, so each is asked for by name; in ES 3 they
        // are part of the core.
        g_DiscardSupported = TavroHasGLExtension("GL_EXT_discard_framebuffer");
        g_MsaaSupported = TavroHasGLExtension("GL_APPLE_framebuffer_multisample");
        g_PackedDepthStencilSupported = TavroHasGLExtension("GL_OES_packed_depth_stencil");
    }
    else
        g_DiscardSupported = g_MsaaSupported = g_PackedDepthStencilSupported = true;
    // Multisampling with ES 2 needs the discard extension as well: without it
    // the multisample buffers would get no storage.
    if (api == kApiOpenGLES2 && !g_DiscardSupported)
        g_MsaaSupported = false;
}

const DisplaySurfaceBackend& GetGLESDisplaySurfaceBackend()
{
    // Built on the first call and then kept, so callers may hold on to the reference.
    static const DisplaySurfaceBackend backend = MakeBackend();
    return backend;
}
