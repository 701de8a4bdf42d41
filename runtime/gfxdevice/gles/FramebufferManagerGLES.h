#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/gfxdevice/gles/BlitProgramGLES.h"
#include "runtime/gfxdevice/gles/RenderSurfaceGLES.h"

class CallLayerGLES;
class GfxDeviceGLES;
class ImageReference;

// The cache key of a framebuffer object: its attachments (92 bytes).
struct FramebufferKeyGLES
{
    uint32_t colorCount;
    int32_t colorTextures[8];
    uint32_t colorRenderbuffers[8];
    int32_t depthTexture;
    uint32_t depthRenderbuffer;
    uint32_t stencilRenderbuffer;
    int32_t mipLevel;
    int32_t cubemapFace;
    uint8_t hasDepth;
    uint8_t padding[3];

    static FramebufferKeyGLES FromSetup(const RenderTargetSetup& setup);
    bool References(const RenderSurfaceGLES& surface) const;
    bool operator<(const FramebufferKeyGLES& other) const;
    bool operator==(const FramebufferKeyGLES& other) const;
};
static_assert(sizeof(FramebufferKeyGLES) == 92, "the framebuffer key is 92 bytes");

// One per GL context: caches a framebuffer object per distinct attachment set,
// defers binding, viewport and scissor until something draws, clears or reads,
// serves don't-care loads and discarding stores, and keeps the back buffer.
class FramebufferManagerGLES
{
public:
    FramebufferManagerGLES(GfxDeviceGLES& device, CallLayerGLES& layer);
    ~FramebufferManagerGLES();
    FramebufferManagerGLES(const FramebufferManagerGLES&) = delete;
    FramebufferManagerGLES& operator=(const FramebufferManagerGLES&) = delete;

    void SetDefaultSurfaces(const RenderSurfaceGLES* color, const RenderSurfaceGLES* depth,
                            uint32_t framebuffer);
    void RegisterFramebuffer(const RenderTargetSetup& setup, uint32_t framebuffer);
    uint32_t GetOrCreateFramebuffer(const RenderTargetSetup& setup);
    uint32_t FramebufferForColorSurface(RenderSurfaceGLES* surface);
    uint32_t FramebufferForDepthSurface(RenderSurfaceGLES* surface);
    void BindPendingSetup(const RenderTargetSetup& setup);
    void ApplyPendingTargets();
    // 0 default, 1 pending, 2 current; with setDontCare the default setup's
    // loads become don't care first.
    void BindSetupByIndex(int which, bool setDontCare);

    void SetViewport(const RectInt& rect);
    void SetScissor(const RectInt& rect);
    void Clear(uint32_t flags, const float color[4], float depth, int stencil);
    void DiscardContents(RenderSurfaceGLES* surface);
    void BeginFrame();
    void EndFrame();

    // Surface destruction in this (current) context, and in another one.
    void DestroySurface(RenderSurfaceGLES* surface);
    void ForgetSurfaceInOtherContext(RenderSurfaceGLES* surface);
    // Context switch: the back-buffer records, the default framebuffer, a
    // usable binding and the purge of surfaces destroyed meanwhile.
    void ActivateAfterContextSwitch(uint32_t defaultFramebuffer);
    // InvalidateState: GL's binding, viewport and scissor are unknown.
    void ForgetAppliedState();
    // RecreateDeviceResources: forgets every framebuffer name (not deleted).
    void ForgetFramebuffers();

    // Copies out of the current target (FramebufferCopiesGLES.cpp); each runs
    // after ApplyPendingTargets and restores the framebuffer bindings it found.
    void GrabIntoRenderTexture(RenderSurfaceGLES* destination, int x, int y, int width, int height);
    void ResolveColor(RenderSurfaceGLES* destination, RenderSurfaceGLES* source);
    // A temporary single-sample copy of source in the format of formatSurface,
    // bound for reading; null when source needs no resolve.
    RenderSurfaceGLES* CreateResolvedCopy(RenderSurfaceGLES* source, RenderSurfaceGLES* formatSurface);
    void ReleaseResolvedCopy(uint32_t drawFramebuffer, RenderSurfaceGLES* temporary);
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY);
    void ResolveDepthIntoTexture(RenderSurfaceGLES* depth);
    // The manager's blit program, built (keeping alpha) on first use.
    BlitProgramGLES& GetBlitProgram();
    void DestroyBlitProgram();

    const RenderTargetSetup& GetPendingSetup() const { return m_Pending; }
    const RenderTargetSetup& GetCurrentSetup() const { return m_Current; }
    const RenderTargetSetup& GetDefaultSetup() const { return m_Default; }
    uint32_t GetPendingFramebuffer() const { return m_PendingFramebuffer; }
    uint32_t GetCurrentFramebuffer() const { return m_CurrentFramebuffer; }
    uint32_t GetDefaultFramebuffer() const { return m_DefaultFramebuffer; }
    bool IsApplyNeeded() const { return m_ApplyNeeded; }
    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }
    RenderSurfaceGLES* GetBackBufferColor() { return &m_BackBufferColor; }
    RenderSurfaceGLES* GetBackBufferDepth() { return &m_BackBufferDepth; }
    const RectInt& GetRequestedViewport() const { return m_RequestedViewport; }
    uint32_t GetContextField() const { return m_ContextField; }

private:
    using FramebufferMap =
        std::map<FramebufferKeyGLES, uint32_t, std::less<FramebufferKeyGLES>,
                 LabelAllocator<std::pair<const FramebufferKeyGLES, uint32_t>, kMemGfxDevice>>;

    void ResetDefaultSetup();
    // Invalidates the current setup's attachments whose store action is
    // discard and resets those actions to store.
    void ApplyStoreActions();
    void LabelFromAttachments(const RenderTargetSetup& setup, uint32_t framebuffer);
    void Invalidate(const bool colorMarks[8], bool depthMark);
    void MakeCurrent(const RenderTargetSetup& setup, uint32_t framebuffer, const RectInt& viewport);
    void RestoreUsableBinding();
    void ApplyViewportAndScissor();
    void DeleteFramebuffersWhere(bool (*match)(const FramebufferKeyGLES&, uint32_t), uint32_t value);

    GfxDeviceGLES& m_Device;
    CallLayerGLES& m_Layer;
    FramebufferMap m_Framebuffers;
    RenderTargetSetup m_Default;
    RenderTargetSetup m_Current;
    RenderTargetSetup m_Pending;
    uint32_t m_CurrentFramebuffer = 0;
    uint32_t m_PendingFramebuffer = 0;
    uint32_t m_DefaultFramebuffer = 0;
    bool m_CurrentValid = true;
    bool m_PendingValid = true;
    bool m_ApplyNeeded = true;
    RectInt m_RequestedViewport;
    RectInt m_RequestedScissor;
    RectInt m_AppliedViewport;
    RectInt m_AppliedScissor;
    RenderSurfaceGLES m_BackBufferColor;
    RenderSurfaceGLES m_BackBufferDepth;
    uint32_t m_ContextField = 0;
    dynamic_array<int32_t> m_PurgeTextureIDs;
    dynamic_array<uint32_t> m_PurgeRenderbuffers;
    BlitProgramGLES m_BlitProgram;
};

// A GL context the device has been made current on: its framebuffer manager
// and its default vertex array (neither is shared between contexts).
struct ContextRecordGLES
{
    ContextRecordGLES(GfxDeviceGLES& device, CallLayerGLES& layer) : framebuffers(device, layer) {}

    FramebufferManagerGLES framebuffers;
    uint32_t vertexArray = 0;
};

// The device's context records by key (the display surface given to
// SetBackBufferSize, or 1 for the first context).
struct ContextSetGLES
{
    using Map = std::map<intptr_t, ContextRecordGLES*, std::less<intptr_t>,
                         LabelAllocator<std::pair<const intptr_t, ContextRecordGLES*>, kMemGfxDevice>>;

    Map records;
    intptr_t currentKey = 0;
    ContextRecordGLES* current = nullptr;
    intptr_t mainKey = 0;
    ContextRecordGLES* main = nullptr;
};
