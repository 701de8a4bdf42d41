/*
 * Turns sets of render surfaces into cached GL framebuffer objects and delays binding them until
 * work needs the target. A requested setup becomes the pending one together with its framebuffer
 * name; applying it makes it current, binds it, sends changed viewport and scissor rectangles and
 * consumes the don't-care load marks. Discarding store marks are consumed earlier, when the next
 * setup is requested and the old framebuffer is still bound. Cache keys are built from the
 * surfaces' names, so destroying a surface has to drop the matching entries and repair the pending
 * and current setups before those names disappear.
 */
#include "runtime/gfxdevice/gles/FramebufferManagerGLES.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/gfxdevice/gles/CallLayerGLES.h"
#include "runtime/gfxdevice/gles/GfxDeviceGLES.h"

namespace
{
constexpr uint8_t kLoadDontCare = 2;
// A null surface counts as not failed, so callers that dereference the surface test for null
// themselves.
bool IsFailed(const RenderSurfaceBase* surface)
{
    return surface != nullptr && (surface->flags & kSurfaceCreateFailed) != 0;
}

// Zeroing leaves names, format and size at 0. A setup of two such records therefore gives a key
// with colorCount 1, hasDepth 1 and no names, under which the default framebuffer can be
// registered.
void InitBackBufferRecord(RenderSurfaceGLES& record, bool color)
{
    std::memset(static_cast<void*>(&record), 0, sizeof(record));
    record.samples = 1;
    record.depth = 1;
    record.dim = kTexDim2D;
    record.colorSurface = color;
    record.backBuffer = true;
}

// Removes a surface from a setup; true when it was there.
bool RemoveSurface(RenderTargetSetup& setup, const RenderSurfaceBase* surface)
{
    bool removed = false;
    int kept = 0;
    for (int i = 0; i < setup.colorCount && i < RenderTargetSetup::kMaxColorSurfaces; ++i)
    {
        if (setup.color[i] == surface)
        {
            removed = true;
            continue;
        }
        // Survivors move down to close the gap: removing B from {A, B, C} leaves {A, C} and a
        // count of 2, with the freed slots set to null below.
        setup.color[kept++] = setup.color[i];
    }
    for (int i = kept; i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        setup.color[i] = nullptr;
    setup.colorCount = kept;
    if (setup.depth == surface)
    {
        setup.depth = nullptr;
        removed = true;
    }
    return removed;
}
} // namespace

FramebufferKeyGLES FramebufferKeyGLES::FromSetup(const RenderTargetSetup& setup)
{
    FramebufferKeyGLES key;
    // Keys are compared as raw bytes, padding included, so every byte needs a defined value or
    // equal setups would miss each other in the map.
    std::memset(static_cast<void*>(&key), 0, sizeof(key));
    int count = std::clamp(setup.colorCount, 0, RenderTargetSetup::kMaxColorSurfaces);
    // A single failed colour surface gives the same key as a setup without colour. In a setup with
    // several colours a failed one keeps its slot.
    if (count == 1 && IsFailed(setup.color[0]))
        count = 0;
    key.colorCount = uint32_t(count);
    for (int i = 0; i < count; ++i)
    {
        const RenderSurfaceGLES* surface = static_cast<const RenderSurfaceGLES*>(setup.color[i]);
        // A null slot still counts and leaves zeros, so {A, null, B} and {A, B} get different
        // keys.
        if (surface == nullptr)
            continue;
        key.colorTextures[i] = surface->textureID;
        key.colorRenderbuffers[i] = surface->renderbuffer;
    }
    const RenderSurfaceGLES* depth = static_cast<const RenderSurfaceGLES*>(setup.depth);
    // A failed depth surface is left out as if none were set, which matches how the framebuffer
    // itself is built.
    if (depth != nullptr && !IsFailed(depth))
    {
        key.hasDepth = 1;
        key.depthTexture = depth->textureID;
        key.depthRenderbuffer = depth->renderbuffer;
        key.stencilRenderbuffer = depth->stencilRenderbuffer;
    }
    // Level and face choose which image gets attached, so the same texture at mip 0 and mip 1
    // needs two framebuffers.
    key.mipLevel = setup.mipLevel;
    key.cubemapFace = setup.cubemapFace;
    return key;
}

bool FramebufferKeyGLES::References(const RenderSurfaceGLES& surface) const
{
    for (uint32_t i = 0; i < colorCount && i < 8; ++i)
    {
        // Name 0 means the surface has no such object. Without the zero tests, a surface with only
        // a renderbuffer would match every key with an empty texture slot.
        if ((surface.textureID != 0 && colorTextures[i] == surface.textureID) ||
            (surface.renderbuffer != 0 && colorRenderbuffers[i] == surface.renderbuffer))
            return true;
    }
    if (hasDepth == 0)
        return false;
    return (surface.textureID != 0 && depthTexture == surface.textureID) ||
           (surface.renderbuffer != 0 && depthRenderbuffer == surface.renderbuffer) ||
           (surface.stencilRenderbuffer != 0 && stencilRenderbuffer == surface.stencilRenderbuffer);
}

// Byte order has no numeric meaning, but it is a consistent strict order that agrees with
// operator==, which is all the map requires.
bool FramebufferKeyGLES::operator<(const FramebufferKeyGLES& other) const
{
    return std::memcmp(this, &other, sizeof(*this)) < 0;
}

bool FramebufferKeyGLES::operator==(const FramebufferKeyGLES& other) const
{
    return std::memcmp(this, &other, sizeof(*this)) == 0;
}

// The default, pending and current setups all start on the back buffer and point at records inside
// this object, so they are valid only while it stays at its address.
FramebufferManagerGLES::FramebufferManagerGLES(GfxDeviceGLES& device, CallLayerGLES& layer)
    : m_Device(device), m_Layer(layer), m_PurgeTextureIDs(kMemDynamicArray),
      m_PurgeRenderbuffers(kMemDynamicArray)
{
    InitBackBufferRecord(m_BackBufferColor, true);
    InitBackBufferRecord(m_BackBufferDepth, false);
    ResetDefaultSetup();
    m_Pending = m_Default;
    m_Current = m_Default;
}

FramebufferManagerGLES::~FramebufferManagerGLES()
{
    DestroyBlitProgram();
}

void FramebufferManagerGLES::ResetDefaultSetup()
{
    m_Default = RenderTargetSetup();
    m_Default.color[0] = &m_BackBufferColor;
    m_Default.depth = &m_BackBufferDepth;
    m_Default.colorCount = 1;
    m_Default.mipLevel = 0;
    m_Default.cubemapFace = -1;
}

// The contents are copied into the manager's own records, so setups that already point at them see
// the new values. A null argument leaves that record's contents as they were.
void FramebufferManagerGLES::SetDefaultSurfaces(const RenderSurfaceGLES* color,
                                                const RenderSurfaceGLES* depth, uint32_t framebuffer)
{
    if (color != nullptr)
        std::memcpy(static_cast<void*>(&m_BackBufferColor), color, sizeof(m_BackBufferColor));
    if (depth != nullptr)
        std::memcpy(static_cast<void*>(&m_BackBufferDepth), depth, sizeof(m_BackBufferDepth));
    // The copy has just overwritten these marks, so they are set again. The key is built from the
    // records' names, which is why registration comes after the copying.
    m_BackBufferColor.backBuffer = true;
    m_BackBufferColor.colorSurface = true;
    m_BackBufferDepth.backBuffer = true;
    ResetDefaultSetup();
    RegisterFramebuffer(m_Default, framebuffer);
    m_DefaultFramebuffer = framebuffer;
}

// An existing entry under the same key is overwritten, and the name it held is not deleted.
void FramebufferManagerGLES::RegisterFramebuffer(const RenderTargetSetup& setup, uint32_t framebuffer)
{
    m_Framebuffers[FramebufferKeyGLES::FromSetup(setup)] = framebuffer;
}

// A cache hit makes no GL call. A miss builds the object from the setup's surfaces and stores it
// under the key, so later requests with the same names, level and face return it.
uint32_t FramebufferManagerGLES::GetOrCreateFramebuffer(const RenderTargetSetup& setup)
{
    FramebufferKeyGLES key = FramebufferKeyGLES::FromSetup(setup);
    FramebufferMap::const_iterator found = m_Framebuffers.find(key);
    if (found != m_Framebuffers.end())
        return found->second;

    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    const EntryPointsGLES& gl = m_Layer.GL();
    const GLenum target =
        caps.gles.framebufferAttachTarget != 0 ? caps.gles.framebufferAttachTarget : GL_FRAMEBUFFER;
    uint32_t framebuffer = m_Layer.CreateFramebuffer();
    // Attaching needs the new object bound; the earlier binding is put back at the end, so a
    // lookup never changes the framebuffer that the rest of the manager believes is bound.
    uint32_t previous = m_Layer.GetFramebufferBinding(0);
    m_Layer.BindFramebuffer(0, framebuffer);

    GLenum drawBuffers[8];
    int colorCount = std::clamp(setup.colorCount, 0, RenderTargetSetup::kMaxColorSurfaces);
    for (int i = 0; i < colorCount; ++i)
    {
        RenderSurfaceGLES* surface = AsGLES(setup.color[i]);
        GLenum attachment = GLenum(GL_COLOR_ATTACHMENT0 + i);
        // The draw buffer list stays aligned with the slots: with a failed middle surface, three
        // colours give attachment 0, GL_NONE, attachment 2, so shader output 2 still reaches the
        // third surface.
        drawBuffers[i] = surface == nullptr || IsFailed(surface) ? GL_NONE : attachment;
        if (surface == nullptr || IsFailed(surface))
            continue;
        const TextureRecordGLES* record = m_Device.FindTextureRecord(surface->textureID);
        // Without a usable texture record or format the renderbuffer is attached. Otherwise a cube
        // map takes one face, with the index clamped so that -1 selects the positive X face; a
        // surface of 2 or more samples uses the multisample call if it is supported, and the rest
        // attach as plain 2D.
        if (record == nullptr || record->name == 0 || surface->format == 0)
            gl.glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, surface->renderbuffer);
        else if (surface->dim == kTexDimCube)
            gl.glFramebufferTexture2D(
                target, attachment,
                GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::clamp(setup.cubemapFace, 0, 5)), record->name,
                setup.mipLevel);
        else if (surface->samples >= 2 && caps.hasMultiSampleAutoResolve &&
                 gl.glFramebufferTexture2DMultisampleEXT != nullptr)
            gl.glFramebufferTexture2DMultisampleEXT(target, attachment, GL_TEXTURE_2D, record->name,
                                                    setup.mipLevel, surface->samples);
        else
            gl.glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, record->name, setup.mipLevel);
    }

    RenderSurfaceGLES* depth = AsGLES(setup.depth);
    if (depth != nullptr && !IsFailed(depth))
    {
        bool stencil = IsDepthStencilFormatGLES(depth->format);
        const TextureRecordGLES* record = m_Device.FindTextureRecord(depth->textureID);
        // The texture is attached only if the surface has no depth renderbuffer; when both exist,
        // the renderbuffer wins.
        if (record != nullptr && record->name != 0 && depth->renderbuffer == 0)
        {
            gl.glFramebufferTexture2D(target, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, record->name,
                                      setup.mipLevel);
            if (stencil && caps.hasNativeDepthTextureCube)
            {
                // A separate stencil renderbuffer takes precedence; otherwise the depth texture
                // itself fills the stencil attachment too.
                if (depth->stencilRenderbuffer != 0)
                    gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                                 depth->stencilRenderbuffer);
                else
                    gl.glFramebufferTexture2D(target, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, record->name,
                                              setup.mipLevel);
            }
            else
                gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        else
        {
            gl.glFramebufferRenderbuffer(target, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth->renderbuffer);
            // A packed depth-stencil surface has a single renderbuffer, which then serves both
            // attachment points. For a format without stencil, 0 is attached, which leaves that
            // point empty.
            uint32_t stencilBuffer =
                depth->stencilRenderbuffer != 0 ? depth->stencilRenderbuffer : depth->renderbuffer;
            gl.glFramebufferRenderbuffer(target, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                         stencil ? stencilBuffer : 0);
        }
    }

    if (colorCount > 0 && caps.gles.hasDrawBuffers)
        m_Layer.SetDrawBuffers(colorCount, drawBuffers);
    else if (colorCount == 0 && caps.gles.needsDesktopShaderPath)
    {
        // Desktop GL starts a framebuffer with colour attachment 0 as its draw buffer, which a
        // depth-only framebuffer doesn't have; GL_NONE removes that dependency.
        uint32_t none = GL_NONE;
        m_Layer.SetDrawBuffers(1, &none);
    }

    if (caps.gles.hasDebugLabel)
        LabelFromAttachments(setup, framebuffer);

    m_Layer.BindFramebuffer(0, previous);
    m_Framebuffers.emplace(key, framebuffer);
    return framebuffer;
}

// Null and failed surfaces have no say. Two attachments both labelled Shadow name the framebuffer
// Shadow, while one Shadow and one unlabelled attachment leave it without a label.
void FramebufferManagerGLES::LabelFromAttachments(const RenderTargetSetup& setup, uint32_t framebuffer)
{
    // The framebuffer takes its attachments' label when they all share one.
    constexpr int kLabelSize = 128;
    char first[kLabelSize] = {};
    bool haveFirst = false;
    auto sameLabel = [&](RenderSurfaceBase* base)
    {
        RenderSurfaceGLES* surface = AsGLES(base);
        if (surface == nullptr || IsFailed(surface))
            return true;
        char label[kLabelSize] = {};
        int length = 0;
        const TextureRecordGLES* record = m_Device.FindTextureRecord(surface->textureID);
        if (record != nullptr && record->name != 0)
            m_Layer.GetObjectLabel(kLabelTexture, record->name, kLabelSize, &length, label);
        else if (surface->renderbuffer != 0)
            m_Layer.GetObjectLabel(kLabelRenderbuffer, surface->renderbuffer, kLabelSize, &length, label);
        // Forces a terminator whatever the query wrote, because the text is compared and measured
        // as a C string below.
        label[kLabelSize - 1] = '\0';
        // The first usable surface sets the reference, even with an empty label, and the others
        // are compared with it.
        if (!haveFirst)
        {
            std::memcpy(first, label, kLabelSize);
            haveFirst = true;
            return true;
        }
        return std::strcmp(first, label) == 0;
    };
    bool same = true;
    for (int i = 0; i < setup.colorCount && i < RenderTargetSetup::kMaxColorSurfaces; ++i)
        same = sameLabel(setup.color[i]) && same;
    same = sameLabel(setup.depth) && same;
    if (same && haveFirst && first[0] != '\0')
        m_Layer.SetObjectLabel(kLabelFramebuffer, framebuffer, int(std::strlen(first)), first);
}

uint32_t FramebufferManagerGLES::FramebufferForColorSurface(RenderSurfaceGLES* surface)
{
    RenderTargetSetup setup;
    setup.color[0] = surface;
    setup.colorCount = 1;
    return GetOrCreateFramebuffer(setup);
}

uint32_t FramebufferManagerGLES::FramebufferForDepthSurface(RenderSurfaceGLES* surface)
{
    RenderTargetSetup setup;
    setup.depth = surface;
    return GetOrCreateFramebuffer(setup);
}

// Works on whatever is bound to GL_FRAMEBUFFER while choosing names from m_CurrentFramebuffer, so
// the current framebuffer has to be the bound one when this is called.
void FramebufferManagerGLES::Invalidate(const bool colorMarks[8], bool depthMark)
{
    if (!GetGraphicsCapabilities().gles.hasInvalidateFramebuffer ||
        m_Layer.GL().glInvalidateFramebuffer == nullptr)
        return;
    // Room for eight colours plus depth and stencil.
    GLenum names[10];
    GLsizei count = 0;
    // GL names the buffers of framebuffer 0 GL_COLOR, GL_DEPTH and GL_STENCIL, and those of
    // framebuffer objects by attachment point. The test is against 0 and not m_DefaultFramebuffer,
    // since the default may itself be a framebuffer object.
    const bool defaultFramebuffer = m_CurrentFramebuffer == 0;
    for (int i = 0; i < 8; ++i)
    {
        if (colorMarks[i])
            names[count++] = defaultFramebuffer ? GLenum(GL_COLOR) : GLenum(GL_COLOR_ATTACHMENT0 + i);
    }
    if (depthMark)
    {
        const RenderSurfaceGLES* depth = AsGLES(m_Current.depth);
        // For framebuffer 0 the depth record's format tells whether there is a depth buffer to
        // name; a zeroed record has format 0 and is skipped.
        bool hasDepth = !defaultFramebuffer || (depth != nullptr && depth->format != 0);
        if (hasDepth)
        {
            names[count++] = defaultFramebuffer ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
            names[count++] = defaultFramebuffer ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        }
    }
    if (count > 0)
        m_Layer.GL().glInvalidateFramebuffer(GL_FRAMEBUFFER, count, names);
}

void FramebufferManagerGLES::ApplyStoreActions()
{
    bool colorMarks[8] = {};
    bool depthMark = false;
    bool any = false;
    for (int i = 0; i < m_Current.colorCount && i < 8; ++i)
    {
        if (m_Current.colorStoreAction[i] == kStoreDiscard)
        {
            colorMarks[i] = true;
            any = true;
        }
        // Marks are reset on the setup and on the surface, so each discard is served once and a
        // second call finds nothing to do.
        m_Current.colorStoreAction[i] = 0;
        if (m_Current.color[i] != nullptr)
            m_Current.color[i]->storeAction = 0;
    }
    if (m_Current.depthStoreAction == kStoreDiscard)
    {
        depthMark = true;
        any = true;
    }
    m_Current.depthStoreAction = 0;
    if (m_Current.depth != nullptr)
        m_Current.depth->storeAction = 0;
    if (any)
        Invalidate(colorMarks, depthMark);
}

// Records the request and looks up its framebuffer, but leaves the binding to ApplyPendingTargets.
// Store actions go first because they concern the outgoing target, which is still current.
void FramebufferManagerGLES::BindPendingSetup(const RenderTargetSetup& setup)
{
    ApplyStoreActions();
    m_Pending = setup;
    m_PendingValid = true;
    // A missing or zero-sized first colour is replaced by the back buffer, so the code below and
    // Clear can rely on slot 0 not being null.
    if (m_Pending.color[0] == nullptr || m_Pending.color[0]->width == 0 || m_Pending.color[0]->height == 0)
        m_Pending.color[0] = &m_BackBufferColor;
    if (m_Pending.colorCount == 0)
        m_Pending.colorCount = 1;
    if (m_Pending.depth != nullptr && (m_Pending.depth->width == 0 || m_Pending.depth->height == 0))
        m_Pending.depth = &m_BackBufferDepth;
    m_ApplyNeeded = true;
    // Each new setup resets both rectangles to the whole first colour surface, {0, 0, 1024, 512}
    // for a 1024 by 512 target. A custom viewport or scissor must therefore be set after this
    // call.
    m_RequestedViewport = RectInt{0, 0, m_Pending.color[0]->width, m_Pending.color[0]->height};
    m_RequestedScissor = m_RequestedViewport;
    // The lookup follows the substitutions above, so the key describes the surfaces that will
    // really be used.
    m_PendingFramebuffer = GetOrCreateFramebuffer(m_Pending);
}

// The applied rectangles mirror what was last sent to GL, and a request equal to the mirror makes
// no call. GL changes made elsewhere go unnoticed until ForgetAppliedState resets the mirror.
void FramebufferManagerGLES::ApplyViewportAndScissor()
{
    const EntryPointsGLES& gl = m_Layer.GL();
    if (!(m_AppliedViewport == m_RequestedViewport))
    {
        gl.glViewport(m_RequestedViewport.x, m_RequestedViewport.y, m_RequestedViewport.width,
                      m_RequestedViewport.height);
        m_AppliedViewport = m_RequestedViewport;
    }
    if (!(m_AppliedScissor == m_RequestedScissor))
    {
        gl.glScissor(m_RequestedScissor.x, m_RequestedScissor.y, m_RequestedScissor.width,
                     m_RequestedScissor.height);
        m_AppliedScissor = m_RequestedScissor;
    }
}

void FramebufferManagerGLES::ApplyPendingTargets()
{
    if (!m_ApplyNeeded)
        return;
    m_Current = m_Pending;
    m_CurrentFramebuffer = m_PendingFramebuffer;
    m_CurrentValid = true;
    m_Layer.BindFramebuffer(0, m_CurrentFramebuffer);
    ApplyViewportAndScissor();
    // Runs before the loop below queues this setup's own surfaces, so their mips wait for a later
    // call, after they have been drawn to.
    m_Device.GenerateQueuedMips();

    bool colorDontCare[8] = {};
    bool anyColor = false;
    for (int i = 0; i < m_Current.colorCount && i < 8; ++i)
    {
        RenderSurfaceBase* surface = m_Current.color[i];
        uint8_t load = surface != nullptr ? surface->loadAction : m_Current.colorLoadAction[i];
        // Either the surface or the setup can ask for don't care. Both marks are cleared here, in
        // the pending copy as well, so binding the same setup again doesn't drop what has been
        // drawn since.
        if (load == kLoadDontCare || m_Current.colorLoadAction[i] == kLoadDontCare)
        {
            colorDontCare[i] = true;
            anyColor = true;
        }
        m_Current.colorLoadAction[i] = 0;
        m_Pending.colorLoadAction[i] = 0;
        if (surface != nullptr)
        {
            surface->loadAction = 0;
            // Both flags must be set: a surface with mip levels but no automatic generation is not
            // queued.
            if ((surface->flags & (kSurfaceMipMaps | kSurfaceAutoMips)) ==
                (kSurfaceMipMaps | kSurfaceAutoMips))
                m_Device.QueueMipGeneration(AsGLES(surface));
        }
    }
    bool depthDontCare = false;
    if (m_Current.depth != nullptr)
    {
        depthDontCare =
            m_Current.depth->loadAction == kLoadDontCare || m_Current.depthLoadAction == kLoadDontCare;
        m_Current.depth->loadAction = 0;
    }
    m_Current.depthLoadAction = 0;
    m_Pending.depthLoadAction = 0;

    const GraphicsCapsGLES& gles = GetGraphicsCapabilities().gles;
    if (gles.invalidateOnRenderPassEnd && (anyColor || depthDontCare))
        Invalidate(colorDontCare, depthDontCare);
    // Let the apply finish before the clear below reaches it again.
    m_ApplyNeeded = false;
    // Only colour slot 0 and depth can trigger this clear; the depth mark covers stencil as well,
    // with depth set to 1 and stencil to 0.
    if (gles.clearOnRenderPassEnd && (colorDontCare[0] || depthDontCare))
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        bool color = colorDontCare[0] && !IsFailed(m_Current.color[0]);
        bool depth = depthDontCare && m_Current.depth != nullptr && !IsFailed(m_Current.depth);
        m_Device.ClearWithStates(color, depth, depth, black, 1.0f, 0);
    }
}

// Unlike BindPendingSetup, this binds at once and leaves load and store actions and m_ApplyNeeded
// alone.
void FramebufferManagerGLES::MakeCurrent(const RenderTargetSetup& setup, uint32_t framebuffer,
                                         const RectInt& viewport)
{
    m_Current = setup;
    m_CurrentFramebuffer = framebuffer;
    m_CurrentValid = true;
    m_Layer.BindFramebuffer(0, framebuffer);
    m_RequestedViewport = viewport;
    m_RequestedScissor = viewport;
    ApplyViewportAndScissor();
}

// Repairs whichever setup lost a surface. If only the current one survives, the default becomes
// pending; if only the pending one survives, it is bound immediately; if neither does, the default
// takes both places.
void FramebufferManagerGLES::RestoreUsableBinding()
{
    if (m_CurrentValid && m_PendingValid)
        return;
    if (m_CurrentValid)
    {
        BindPendingSetup(m_Default);
        return;
    }
    if (m_PendingValid)
    {
        MakeCurrent(m_Pending, m_PendingFramebuffer, m_RequestedViewport);
        return;
    }
    uint32_t framebuffer = GetOrCreateFramebuffer(m_Default);
    MakeCurrent(m_Default, framebuffer, RectInt{0, 0, m_BackBufferColor.width, m_BackBufferColor.height});
    BindPendingSetup(m_Default);
}

void FramebufferManagerGLES::BindSetupByIndex(int which, bool setDontCare)
{
    if (setDontCare)
    {
        m_Default.colorLoadAction[0] = kLoadDontCare;
        m_Default.depthLoadAction = kLoadDontCare;
        m_BackBufferColor.loadAction = kLoadDontCare;
        m_BackBufferDepth.loadAction = kLoadDontCare;
    }
    // Taken by value because BindPendingSetup resets store actions in m_Current before it reads
    // its argument, so a reference to m_Current would change underneath it.
    const RenderTargetSetup setup = which == 0 ? m_Default : which == 1 ? m_Pending : m_Current;
    BindPendingSetup(setup);
}

void FramebufferManagerGLES::SetViewport(const RectInt& rect)
{
    m_RequestedViewport = rect;
    // While an apply is outstanding the new target isn't bound yet, so the rectangle is only
    // stored and ApplyPendingTargets sends it.
    if (!m_ApplyNeeded)
        ApplyViewportAndScissor();
}

void FramebufferManagerGLES::SetScissor(const RectInt& rect)
{
    m_RequestedScissor = rect;
    if (!m_ApplyNeeded)
        ApplyViewportAndScissor();
}

void FramebufferManagerGLES::Clear(uint32_t flags, const float color[4], float depth, int stencil)
{
    const GraphicsCapsGLES& gles = GetGraphicsCapabilities().gles;
    RenderSurfaceBase* color0 = m_Pending.color[0];
    // Applies only if the viewport covers the whole first colour surface: {0, 0, 1280, 720} on a
    // 1280 by 720 target cancels the pass-start clear, while {0, 0, 640, 720} keeps it.
    if (gles.clearOnRenderPassEnd && m_ApplyNeeded && color0 != nullptr &&
        m_RequestedViewport == (RectInt{0, 0, color0->width, color0->height}))
    {
        // The full clear replaces the pass-start clear of don't-care loads.
        color0->loadAction = 0;
        m_Pending.colorLoadAction[0] = 0;
        if (m_Pending.depth != nullptr)
            m_Pending.depth->loadAction = 0;
        m_Pending.depthLoadAction = 0;
    }
    // Makes the pending setup current, so everything below must read m_Current only after this
    // call.
    ApplyPendingTargets();
    const RenderSurfaceGLES* depthSurface = AsGLES(m_Current.depth);
    bool depthUsable = depthSurface != nullptr && !IsFailed(depthSurface);
    bool clearColor = (flags & kGfxClearColor) != 0 && !IsFailed(m_Current.color[0]);
    bool clearDepth = (flags & kGfxClearDepth) != 0 && depthUsable;
    // The back buffer skips the format test because its record may be zeroed and carry no format.
    bool clearStencil = (flags & kGfxClearStencil) != 0 && depthUsable &&
                        (depthSurface->backBuffer || IsDepthStencilFormatGLES(depthSurface->format));
    m_Device.ClearWithStates(clearColor, clearDepth, clearStencil, color, depth, stencil);
}

// Marks the contents as disposable without a GL call. The store mark takes effect when the next
// setup is requested, the load mark when the surface is next applied as a target.
void FramebufferManagerGLES::DiscardContents(RenderSurfaceGLES* surface)
{
    if (surface == nullptr)
        return;
    bool inPending = m_Pending.depth == surface && !surface->colorSurface;
    for (int i = 0; i < m_Pending.colorCount && i < 8; ++i)
        inPending = inPending || m_Pending.color[i] == surface;
    if (inPending)
    {
        // Without framebuffer invalidation a discard can't be carried out, so the store mark is
        // reset to 0.
        uint8_t store = GetGraphicsCapabilities().gles.hasInvalidateFramebuffer ? kStoreDiscard : 0;
        surface->storeAction = store;
        for (int i = 0; i < m_Pending.colorCount && i < 8; ++i)
        {
            if (m_Pending.color[i] == surface)
                m_Pending.colorStoreAction[i] = store;
        }
        if (m_Pending.depth == surface)
            m_Pending.depthStoreAction = store;
        // ApplyStoreActions reads the current setup, so a surface that is already applied has to
        // be marked there as well as in the pending one.
        if (m_Current.depth == surface)
            m_Current.depthStoreAction = store;
        for (int i = 0; i < m_Current.colorCount && i < 8; ++i)
        {
            if (m_Current.color[i] == surface)
                m_Current.colorStoreAction[i] = store;
        }
    }
    surface->loadAction = kLoadDontCare;
}

void FramebufferManagerGLES::BeginFrame()
{
    BindSetupByIndex(0, true);
}

void FramebufferManagerGLES::EndFrame()
{
    if (!GetGraphicsCapabilities().gles.hasInvalidateFramebuffer ||
        m_CurrentFramebuffer != m_DefaultFramebuffer)
        return;
    // No colour is marked, because the colour buffer is about to be presented; only depth and
    // stencil are given up.
    const bool none[8] = {};
    Invalidate(none, true);
}

// The predicate is a plain function pointer and can't capture, so the value to compare is passed
// separately. Entries with name 0 stay, as that is no deletable object.
void FramebufferManagerGLES::DeleteFramebuffersWhere(bool (*match)(const FramebufferKeyGLES&, uint32_t),
                                                     uint32_t value)
{
    for (FramebufferMap::iterator it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (it->second == 0 || !match(it->first, value))
        {
            ++it;
            continue;
        }
        uint32_t framebuffer = it->second;
        m_Layer.DeleteFramebuffer(framebuffer, m_DefaultFramebuffer);
        it = m_Framebuffers.erase(it);
    }
}

// Needs this manager's context to be current, and the surface must still hold its names, since
// both the cache and the two setups are matched by them.
void FramebufferManagerGLES::DestroySurface(RenderSurfaceGLES* surface)
{
    const EntryPointsGLES& gl = m_Layer.GL();
    uint32_t before = m_Layer.GetFramebufferBinding(0);
    bool deletedBound = false;
    for (FramebufferMap::iterator it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (!it->first.References(*surface) || it->second == 0 || it->second == m_DefaultFramebuffer)
        {
            ++it;
            continue;
        }
        uint32_t framebuffer = it->second;
        deletedBound = deletedBound || framebuffer == before;
        m_Layer.BindFramebuffer(0, framebuffer);
        // Attaching renderbuffer 0 detaches whatever occupies the point, texture or renderbuffer,
        // so one call serves both kinds.
        for (uint32_t i = 0; i < it->first.colorCount; ++i)
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GLenum(GL_COLOR_ATTACHMENT0 + i), GL_RENDERBUFFER,
                                         0);
        if (it->first.hasDepth != 0)
        {
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
            gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        // Deleting the bound framebuffer leaves the default one bound.
        m_Layer.DeleteFramebuffer(framebuffer, m_DefaultFramebuffer);
        it = m_Framebuffers.erase(it);
    }
    // The earlier binding is restored only if it still exists; if it was deleted, the default
    // stays bound and is read back as current.
    if (!deletedBound)
        m_Layer.BindFramebuffer(0, before);
    m_CurrentFramebuffer = m_Layer.GetFramebufferBinding(0);

    // Both tests come before any removal, because a setup that has lost the surface no longer
    // yields a key with its names.
    bool pendingReferenced = FramebufferKeyGLES::FromSetup(m_Pending).References(*surface);
    bool currentReferenced = FramebufferKeyGLES::FromSetup(m_Current).References(*surface);
    m_PendingValid = !pendingReferenced;
    m_CurrentValid = !currentReferenced;
    if (pendingReferenced)
        ReportMessage("RenderTexture warning: Destroying active render texture. Switching to main context.",
                      0, "", __LINE__, kLogModeError, 0);
    if (pendingReferenced)
        RemoveSurface(m_Pending, surface);
    if (currentReferenced)
        RemoveSurface(m_Current, surface);
    RestoreUsableBinding();
}

// Framebuffer objects belong to their own context, which isn't current here, so no GL call is
// made. The names are queued by value for ActivateAfterContextSwitch, and the surface record isn't
// needed after this returns.
void FramebufferManagerGLES::ForgetSurfaceInOtherContext(RenderSurfaceGLES* surface)
{
    if (RemoveSurface(m_Pending, surface))
        m_PendingValid = false;
    if (RemoveSurface(m_Current, surface))
        m_CurrentValid = false;
    if (surface->textureID != 0)
        m_PurgeTextureIDs.push_back(surface->textureID);
    if (surface->renderbuffer != 0)
        m_PurgeRenderbuffers.push_back(surface->renderbuffer);
    if (surface->stencilRenderbuffer != 0)
        m_PurgeRenderbuffers.push_back(surface->stencilRenderbuffer);
}

void FramebufferManagerGLES::ActivateAfterContextSwitch(uint32_t defaultFramebuffer)
{
    InitBackBufferRecord(m_BackBufferColor, true);
    InitBackBufferRecord(m_BackBufferDepth, false);
    ResetDefaultSetup();
    m_DefaultFramebuffer = defaultFramebuffer;
    RegisterFramebuffer(m_Default, defaultFramebuffer);
    m_ApplyNeeded = true;
    m_CurrentFramebuffer = m_Layer.GetFramebufferBinding(0);
    // The mirrored rectangles may not match this context's state, so they are dropped before
    // RestoreUsableBinding can compare against them.
    m_AppliedViewport = RectInt();
    m_AppliedScissor = RectInt();
    RestoreUsableBinding();

    // Texture IDs are signed but travel through an unsigned parameter; the casts undo each other,
    // so -3 arrives as 4294967293 and is compared as -3 again.
    for (int32_t texture : m_PurgeTextureIDs)
        DeleteFramebuffersWhere(
            [](const FramebufferKeyGLES& key, uint32_t value)
            {
                for (uint32_t i = 0; i < key.colorCount; ++i)
                {
                    if (key.colorTextures[i] == int32_t(value))
                        return true;
                }
                return key.hasDepth != 0 && key.depthTexture == int32_t(value);
            },
            uint32_t(texture));
    // GL may hand a deleted renderbuffer's name to a new one. A stale entry would then match the
    // new surface's key and return a framebuffer built for the old one.
    for (uint32_t renderbuffer : m_PurgeRenderbuffers)
        DeleteFramebuffersWhere(
            [](const FramebufferKeyGLES& key, uint32_t value)
            {
                for (uint32_t i = 0; i < key.colorCount; ++i)
                {
                    if (key.colorRenderbuffers[i] == value)
                        return true;
                }
                // Depth and stencil names share one queue, so each value is checked against both
                // fields.
                return key.hasDepth != 0 &&
                       (key.depthRenderbuffer == value || key.stencilRenderbuffer == value);
            },
            renderbuffer);
    m_PurgeTextureIDs.clear();
    m_PurgeRenderbuffers.clear();
}

// The pending setup and requested rectangles are kept, so the next apply binds the same target
// again.
void FramebufferManagerGLES::ForgetAppliedState()
{
    m_ApplyNeeded = true;
    m_AppliedViewport = RectInt();
    m_AppliedScissor = RectInt();
}

// This also drops the default framebuffer's entry, which must be registered again before the
// default setup is next looked up, or the lookup creates a new object for it. m_PendingFramebuffer
// and m_CurrentFramebuffer keep their old numbers.
void FramebufferManagerGLES::ForgetFramebuffers()
{
    m_Framebuffers.clear();
}
