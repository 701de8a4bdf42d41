// The active render target: binding render textures or the back buffer, the
// resolve of multisampled textures that stop being rendered into, grabs into
// a texture and discards of its contents.
#include <algorithm>
#include <bit>
#include <cmath>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceResources.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/settings/ScreenManager.h"

namespace
{
constexpr uint8_t kLoadActionDontCare = 2;

// The caller's flags as the setup's flags word has them.
uint32_t SetupFlagsFor(RenderTargetFlags flags)
{
    // The two bit layouts differ, so each flag is translated by hand: kDontLoadColor (4) becomes 1
    // and kDontLoadDepth (8) becomes 2, while kForceRebind stays 16. A caller passing 4 | 16 = 20
    // thus gets 17. kKeepViewport has no bit here because ActivateRenderTargetSetup reads it from
    // the caller's flags itself.
    uint32_t result = 0;
    if (HasFlag(flags, RenderTargetFlags::kDontLoadColor))
        result |= 1;
    if (HasFlag(flags, RenderTargetFlags::kDontLoadDepth))
        result |= 2;
    if (HasFlag(flags, RenderTargetFlags::kSetupFlag8))
        result |= 8;
    if (HasFlag(flags, RenderTargetFlags::kForceRebind))
        result |= 16;
    return result;
}

RectInt RoundRect(const Rectf& rect)
{
    // Rounds the two edges and takes the size as their difference, so that rectangles sharing an
    // edge still share it in whole pixels. With x 10.4 and width 20.3 the edges are 10 and 31,
    // giving width 21, where rounding the width alone would give 20.
    RectInt result;
    result.x = int32_t(std::lround(rect.x));
    result.y = int32_t(std::lround(rect.y));
    result.width = int32_t(std::lround(rect.x + rect.width)) - result.x;
    result.height = int32_t(std::lround(rect.y + rect.height)) - result.y;
    return result;
}
} // namespace

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, int face, RenderTargetFlags flags)
{
    GfxDevice* device = GetTextureDevice();
    if (device == nullptr)
        return false;
    // A null texture and one whose creation fails both come back null here, and the null surfaces
    // then make SetActiveSurfaces bind the back buffer. A true result therefore doesn't prove that
    // the requested texture is the one bound.
    RenderTexture* created = EnsureCreated(texture);
    RenderSurface* color = nullptr;
    RenderSurface* depth = nullptr;
    if (created != nullptr)
    {
        color = created->m_ColorSurface;
        depth = created->m_DepthSurface;
        // Without mipmaps there is only level 0 to render into, so a requested level is dropped,
        // not refused.
        if (!created->HasMipMap())
            mipLevel = 0;
    }
    else
    {
        mipLevel = 0;
    }
    RenderTexture* textures[1] = {created};
    return SetActiveSurfaces(1, &color, depth, textures, mipLevel, face, flags);
}

bool RenderTexture::SetActiveSurfaces(int count, RenderSurface* const* colorSurfaces,
                                      RenderSurface* depthSurface, RenderTexture* const* textures,
                                      int mipLevel, int face, RenderTargetFlags flags)
{
    GfxDevice* device = GetTextureDevice();
    if (device == nullptr)
        return false;
    RenderTargetSetup setup;
    RenderTexture* bound[RenderTargetSetup::kMaxColorSurfaces] = {};
    count = std::clamp(count, 1, RenderTargetSetup::kMaxColorSurfaces);
    // On a device without render-to-texture the call still succeeds, but with a single colour
    // target: the surfaces and textures passed in are ignored and the back buffer takes their
    // place.
    const bool supported = GetGraphicsCapabilities().hasRenderToTexture;
    if (!supported)
        count = 1;
    setup.colorCount = count;
    for (int i = 0; i < count; ++i)
    {
        RenderSurface* surface = supported ? colorSurfaces[i] : nullptr;
        if (surface == nullptr)
            surface = device->GetBackBufferColorSurface();
        bound[i] = supported ? textures[i] : nullptr;
        setup.color[i] = surface;
        if (surface != nullptr)
        {
            // Load and store actions set on a surface apply to one binding. They are copied into
            // the setup and then zeroed on the surface, so the next bind starts from 0 unless
            // someone sets them again. kDontLoadColor overrides the load action only; the store
            // action is still the surface's own.
            setup.colorLoadAction[i] =
                HasFlag(flags, RenderTargetFlags::kDontLoadColor) ? kLoadActionDontCare : surface->loadAction;
            setup.colorStoreAction[i] = surface->storeAction;
            surface->loadAction = 0;
            surface->storeAction = 0;
        }
    }
    RenderSurface* depth = supported ? depthSurface : nullptr;
    if (depth == nullptr)
        depth = device->GetBackBufferDepthSurface();
    setup.depth = depth;
    if (depth != nullptr)
    {
        setup.depthLoadAction =
            HasFlag(flags, RenderTargetFlags::kDontLoadDepth) ? kLoadActionDontCare : depth->loadAction;
        setup.depthStoreAction = depth->storeAction;
        depth->loadAction = 0;
        depth->storeAction = 0;
    }
    int mipCount = 1;
    // The length of the full mip chain follows from the larger side: 256x64 gives bit_width(256) =
    // 9 levels, so the requested level is clamped to 0..8. The back buffer keeps a count of 1,
    // which forces level 0.
    if (setup.color[0] != nullptr && !setup.color[0]->backBuffer)
        mipCount =
            std::bit_width(uint32_t(std::max(std::max(setup.color[0]->width, setup.color[0]->height), 1)));
    setup.mipLevel = std::clamp(mipLevel, 0, mipCount - 1);
    setup.cubemapFace = face;
    setup.flags = SetupFlagsFor(flags);
    return ActivateRenderTargetSetup(setup, bound, flags);
}

bool RenderTexture::ActivateRenderTargetSetup(RenderTargetSetup& setup, RenderTexture* const* textures,
                                              RenderTargetFlags flags)
{
    GfxDevice* device = GetTextureDevice();
    if (device == nullptr)
        return false;
    RenderTexture* first = textures != nullptr ? textures[0] : nullptr;
    // Volume textures are refused before the device is touched, so the previous target stays
    // bound. The error is logged once per texture, since a caller may retry every frame. Only the
    // first texture is examined.
    if (first != nullptr && first->m_Dimension == kTexDim3D)
    {
        if (!first->m_Reported3DTarget)
        {
            first->m_Reported3DTarget = true;
            ErrorStringObject("3D RenderTexture cannot be set as active render target",
                              first->GetInstanceID());
        }
        return false;
    }

    // Multisampled textures resolve when they stop being rendered into (or on
    // request even when they stay bound).
    const int activeCount = device->GetActiveRenderTargetCount();
    // This has to run before SetRenderTargets, because the loop asks the device for the targets
    // that are still bound; afterwards it would see the new ones and the outgoing textures would
    // go unresolved. Surfaces without an owning render texture, and textures with fewer than 2
    // samples, are skipped.
    for (int i = 0; i < activeCount; ++i)
    {
        RenderSurface* active = device->GetActiveRenderColorSurface(i);
        RenderTexture* owner = FindRenderTextureForSurface(active);
        if (owner == nullptr || owner->m_AntiAliasing < 2)
            continue;
        bool staysBound = false;
        for (int j = 0; j < setup.colorCount; ++j)
            staysBound = staysBound || setup.color[j] == active;
        if (!staysBound || HasFlag(flags, RenderTargetFlags::kDontLoadDepth))
            owner->ResolveAntiAliasedSurface();
    }

    device->SetRenderTargets(setup);

    RenderSurface* color = setup.color[0];
    const bool backBuffer = color == nullptr || color->backBuffer;
    // Binding a target normally resets the viewport to cover it. The back buffer is the exception
    // while a camera is rendering: that camera's own rectangle is used, so a split-screen view
    // isn't widened to the whole screen. For a texture the size is halved per mip level, so
    // 256x256 at level 2 gives 64x64.
    if (!HasFlag(flags, RenderTargetFlags::kKeepViewport))
    {
        RectInt viewport;
        if (backBuffer)
        {
            IRenderTextureCameras::CurrentCamera camera;
            if (GetRenderTextureCameras().GetCurrentCamera(camera) && camera.rendering)
            {
                viewport = RoundRect(camera.pixelRect);
            }
            else
            {
                int32_t width = 0, height = 0;
                GetScreenSize(width, height);
                viewport = RectInt{0, 0, width, height};
            }
        }
        else
        {
            viewport = RectInt{0, 0, color->width >> setup.mipLevel, color->height >> setup.mipLevel};
        }
        device->SetViewport(viewport);
    }

    // Textures are rendered with an inverted projection on devices that flip render targets,
    // whereas the back buffer is inverted only if its colour surface carries the 0x800 flag. The
    // value is set on every successful activation, so nothing carries over from the previous
    // target.
    bool flip = false;
    if (!GetGraphicsCapabilities().noRenderTargetFlip)
        flip = backBuffer ? (color != nullptr && (color->flags & 0x800) != 0) : true;
    device->SetInvertProjection(flip);
    return true;
}

RenderTexture* RenderTexture::GetActive(int index)
{
    GfxDevice* device = GetTextureDevice();
    if (device == nullptr)
        return nullptr;
    // The depth surface identifies the texture only when no colour surface is bound at this index.
    // A bound colour surface decides the answer by itself, even if no render texture owns it.
    if (RenderSurface* color = device->GetActiveRenderColorSurface(index))
        return FindRenderTextureForSurface(color);
    return FindRenderTextureForSurface(device->GetActiveRenderDepthSurface());
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    GfxDevice* device = GetTextureDevice();
    // Textures without a separate resolve surface have nothing to copy, so the call does nothing
    // for them.
    if (device != nullptr && m_ResolveSurface != nullptr)
        device->ResolveColorSurface(m_ColorSurface, m_ResolveSurface);
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    GfxDevice* device = GetTextureDevice();
    if (device == nullptr || !Create())
        return;
    // A multisampled texture with a resolve surface receives the pixels there, directly in its
    // single-sample copy; otherwise they go to the colour surface.
    RenderSurface* target =
        m_AntiAliasing > 1 && m_ResolveSurface != nullptr ? m_ResolveSurface : m_ColorSurface;
    if (target == nullptr)
        return;
    // A negative origin is cut off and the size shrinks with it: x -10 with width 100 becomes x 0
    // with width 90. If nothing is left, as with x -100 and width 50, the size turns negative and
    // the check below ends the grab.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    if (width <= 0 || height <= 0)
        return;
    device->GrabIntoRenderTexture(target, m_DepthSurface, x, y, width, height);
}

void RenderTexture::DiscardSurfaceContents(RenderTexture* texture, bool discardColor, bool discardDepth)
{
    GfxDevice* device = GetTextureDevice();
    if (device == nullptr)
        return;
    // A null texture stands for the back buffer, as in SetActive. The early return in this branch
    // keeps a texture's discard from reaching the back buffer's surfaces.
    if (texture != nullptr)
    {
        if (discardColor)
        {
            if (texture->m_ColorSurface != nullptr)
                device->DiscardContents(texture->m_ColorSurface);
            if (texture->m_ResolveSurface != nullptr)
                device->DiscardContents(texture->m_ResolveSurface);
        }
        if (discardDepth && texture->m_DepthSurface != nullptr)
            device->DiscardContents(texture->m_DepthSurface);
        return;
    }
    RenderSurface* color = device->GetBackBufferColorSurface();
    RenderSurface* depth = device->GetBackBufferDepthSurface();
    if (discardColor && color != nullptr)
        device->DiscardContents(color);
    if (discardDepth && depth != nullptr)
        device->DiscardContents(depth);
}

void RenderTexture::DiscardSurfaceContentsIfCreated(bool discardColor, bool discardDepth)
{
    if (IsCreated())
        DiscardSurfaceContents(this, discardColor, discardDepth);
}

void RenderTexture::DiscardAllContents()
{
    DiscardSurfaceContentsIfCreated(true, true);
}

void RenderTexture::CorrectVerticalTexelSize(bool renderedInto)
{
    if (GetGraphicsCapabilities().noRenderTargetFlip)
        return;
    const bool negative = m_TexelSizeY < 0.0f;
    // The sign is wrong exactly when both values agree: rendered into but negative, or grabbed but
    // positive. Flipping only then makes repeated calls harmless.
    if (renderedInto == negative)
        m_TexelSizeY = -m_TexelSizeY;
}
