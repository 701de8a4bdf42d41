/*
 * Runs a camera's image filters as a chain in which each filter reads what the one before it
 * wrote. PrepareTemporaries fills two slot textures from the pool, RenderImageFilters runs the
 * opaque or the final list, and the final run gives the slots back. Further textures needed
 * between filters belong to a helper object that lives as long as one chain. The global state
 * shows the current source, destination and whether a filter is running; each run saves it on
 * entry and restores it on exit, so a nested run does not disturb the outer one.
 */
#include "runtime/graphics/renderloop/ImageEffects.h"

#include "runtime/foundation/logging/Logging.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/renderloop/GraphicsBlit.h"
#include "runtime/graphics/renderloop/ImageFilters.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/graphics/texture/RenderTextureTempPool.h"
#include "runtime/scene/Component.h"

namespace
{
constexpr int kDepth24 = 2;
// The pool's request for the current camera's pixel size.
constexpr int kCameraSize = -1;

ImageEffectState g_State;
bool g_WarnedNoImageFilters = false;

void ReleaseToPool(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    // Without a pool there is nothing to return the texture to, and it is left alone.
    if (RenderTextureTempPool* pool = GetRenderTextureTempPool())
        pool->ReleaseTemporary(texture);
}

bool IsSlot(const ImageFilters& filters, const RenderTexture* texture)
{
    // The null test matters because an empty slot is null too; without it, null would count as a
    // slot texture.
    return texture != nullptr && (texture == filters.firstTexture || texture == filters.secondTexture);
}

// The temporaries one chain took beyond the two slots; each goes back to the
// pool once, however the chain passed it around.
class ChainTemporaries
{
public:
    // The filters are held by reference, so slot checks see textures that Replace swaps in during
    // the chain. The filters must therefore outlive this object.
    explicit ChainTemporaries(const ImageFilters& filters) : m_Filters(filters) {}
    ~ChainTemporaries()
    {
        for (RenderTexture* texture : m_Taken)
            ReleaseToPool(texture);
    }
    ChainTemporaries(const ChainTemporaries&) = delete;
    ChainTemporaries& operator=(const ChainTemporaries&) = delete;

    RenderTexture* Take(bool hdr)
    {
        RenderTexture* texture = GetImageEffectsTemporary(false, hdr, 1);
        // A failed request is passed on as null and not recorded, so the list holds only real
        // textures.
        if (texture != nullptr)
            m_Taken.push_back(texture);
        return texture;
    }
    // An LDR temporary in place of `texture`, which goes back to the pool; a
    // slot texture is replaced in its slot.
    RenderTexture* Replace(ImageFilters& filters, RenderTexture* texture)
    {
        // The LDR texture is requested before the old one goes back. In a slot it is not recorded
        // in the list, because ReleaseTemporaries returns the slots and a second record would
        // release it twice. A null `texture` matches no slot and simply yields a new recorded
        // temporary.
        RenderTexture* ldr = GetImageEffectsTemporary(false, false, 1);
        if (texture != nullptr && texture == filters.firstTexture)
            filters.firstTexture = ldr;
        else if (texture != nullptr && texture == filters.secondTexture)
            filters.secondTexture = ldr;
        else
        {
            Release(texture);
            if (ldr != nullptr)
                m_Taken.push_back(ldr);
            return ldr;
        }
        ReleaseToPool(texture);
        return ldr;
    }
    // Back to the pool now; the slots stay with the filters.
    void Release(RenderTexture* texture)
    {
        if (texture == nullptr || IsSlot(m_Filters, texture))
            return;
        for (size_t i = 0; i < m_Taken.size(); ++i)
            if (m_Taken[i] == texture)
            {
                // Taking the entry off the list keeps the destructor from releasing the texture
                // again. The loop must end here, as the erase shifts the later indices.
                m_Taken.erase(m_Taken.begin() + i);
                ReleaseToPool(texture);
                return;
            }
    }

private:
    const ImageFilters& m_Filters;
    dynamic_array<RenderTexture*> m_Taken = dynamic_array<RenderTexture*>(kMemTempAlloc);
};

// The surfaces a filter writes: the destination's, the back buffer's for
// null. False when the destination cannot be created.
bool ResolveDestination(RenderTexture* destination, RenderTexture* source, bool lastFilter,
                        RenderSurface*& color, RenderSurface*& depth)
{
    GfxDevice& device = GetGfxDevice();
    if (destination == nullptr)
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        return true;
    }
    // The surfaces are read only after creation has succeeded, so the caller gets no surfaces from
    // a target that could not be made.
    if (!destination->Create())
        return false;
    color = destination->GetColorSurface();
    depth = destination->GetDepthSurface();
    // The last filter keeps the scene's depth where the sizes allow it, so
    // drawing after the chain still tests against it.
    if (lastFilter && source != nullptr && source->GetDepthSurface() != nullptr &&
        source->GetWidth() == destination->GetWidth() && source->GetHeight() == destination->GetHeight())
        depth = source->GetDepthSurface();
    return true;
}

void DiscardDestination(RenderSurface* color, RenderSurface* depth, const RenderTexture* source)
{
    GfxDevice& device = GetGfxDevice();
    // The filter is about to overwrite its target, so the old pixels need not be kept. The back
    // buffer is left out because other drawing may already be in it.
    if (color != nullptr && color != device.GetBackBufferColorSurface())
        device.DiscardContents(color);
    const RenderSurface* sourceDepth = source != nullptr ? source->GetDepthSurface() : nullptr;
    // ResolveDestination may have lent the source's depth to the last filter; discarding it would
    // lose the very scene depth that was meant to survive.
    if (depth != nullptr && depth != sourceDepth && depth != device.GetBackBufferDepthSurface())
        device.DiscardContents(depth);
}

// Later drawing keeps the scene depth when the chain started from a texture
// whose depth matches the active one in size and samples.
void KeepSceneDepth(const RenderTexture* source)
{
    if (source == nullptr || source->GetDepthSurface() == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurface* active = device.GetActiveRenderDepthSurface();
    RenderSurface* sourceDepth = source->GetDepthSurface();
    // Color and depth bound together must agree in size and sample count, so a mismatch leaves the
    // binding as it is. So does a scene depth that is already active.
    if (active == nullptr || active == sourceDepth || active->width != sourceDepth->width ||
        active->height != sourceDepth->height || active->samples != sourceDepth->samples)
        return;
    // Only the depth changes: the active color surface and its texture are read back and bound
    // again as they were.
    RenderSurface* color = device.GetActiveRenderColorSurface(0);
    RenderTexture* textures[1] = {RenderTexture::GetActive()};
    RenderTexture::SetActiveSurfaces(1, &color, sourceDepth, textures, 0, -1, RenderTargetFlags::kNone);
}
} // namespace

const ImageEffectState& GetImageEffectState()
{
    return g_State;
}

bool CanRenderImageFilters()
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    // Camera sizes are rarely powers of two, so render-to-texture alone is not enough.
    return caps.hasRenderToTexture && caps.npotRenderTextureSupport > 0;
}

RenderTexture* GetImageEffectsTemporary(bool withDepth, bool hdr, int antiAliasing)
{
    RenderTextureTempPool* pool = GetRenderTextureTempPool();
    if (pool == nullptr || !GfxDeviceExists())
        return nullptr;
    const GfxDevice& device = GetGfxDevice();
    const int format =
        int(hdr ? device.GetDefaultHDRRenderTextureFormat() : device.GetDefaultRenderTextureFormat());
    RenderTexture* texture =
        pool->GetTemporary(kCameraSize, kCameraSize, withDepth ? kDepth24 : 0, format, 0, 0, antiAliasing);
    if (texture == nullptr)
        return nullptr;
    texture->SetName("ImageEffects Temp");
    // Name and texel orientation are set on every request, so they do not depend on what an
    // earlier user of a pooled texture left behind.
    texture->CorrectVerticalTexelSize(true);
    return texture;
}

void ImageFilters::ReleaseTemporaries()
{
    ReleaseToPool(firstTexture);
    ReleaseToPool(secondTexture);
    // This comparison needs the old slot pointers, so it comes before they are cleared. It keeps
    // resultTexture from naming a texture that is already back in the pool.
    if (resultTexture != nullptr && (resultTexture == firstTexture || resultTexture == secondTexture))
        resultTexture = nullptr;
    // With the slots null, a second call has nothing to release.
    firstTexture = nullptr;
    secondTexture = nullptr;
}

void ImageFilters::PrepareTemporaries(bool needsIntermediate, bool hdr, int antiAliasing)
{
    // A render whose final chain did not run (a disabled camera) left them.
    ReleaseTemporaries();
    // Both slots are null at this point, so a camera without filters or an intermediate target
    // holds no pooled texture.
    if (IsEmpty() && !needsIntermediate)
        return;
    if (!CanRenderImageFilters())
    {
        if (!g_WarnedNoImageFilters)
        {
            g_WarnedNoImageFilters = true;
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        }
        return;
    }
    // Only the first slot gets a depth buffer.
    firstTexture = GetImageEffectsTemporary(true, hdr, antiAliasing);
    // One converting filter in the opaque list is enough to make the second slot LDR: with hdr
    // true and such a filter present, the first slot is HDR and the second is not.
    bool secondHDR = hdr;
    for (const ImageFilterEntry& entry : opaqueList)
        if (entry.transformsToLDR != 0)
            secondHDR = false;
    secondTexture = GetImageEffectsTemporary(false, secondHDR, antiAliasing);
}

void RenderImageFilters(ImageFilters& filters, RenderTexture* target, bool needsIntermediate, bool opaqueOnly,
                        bool rendersDirectly, bool hdr)
{
    if (!CanRenderImageFilters() || !GfxDeviceExists())
        return;
    // Until a filter or the plain copy has produced something, the result is whatever was active
    // on entry.
    filters.resultTexture = RenderTexture::GetActive();

    const dynamic_array<ImageFilterEntry>& list = opaqueOnly ? filters.opaqueList : filters.finalList;
    RenderTexture* source;
    RenderTexture* destination = target;
    if (opaqueOnly)
    {
        source = filters.firstTexture;
        // The opaque chain stops in the second slot when an intermediate target is needed, or when
        // final filters follow and the camera does not render directly. Otherwise it writes
        // straight to the target.
        if (needsIntermediate || (!rendersDirectly && !filters.finalList.empty()))
            destination = filters.secondTexture;
    }
    else
        source = filters.SelectTexture(needsIntermediate ? 1 : 0, rendersDirectly ? 1 : 0);

    const ImageEffectState saved = g_State;
    g_State.inFilter = false;
    g_State.source = source;
    g_State.destination = destination;

    bool produced = false;
    {
        ChainTemporaries temporaries(filters);
        // The texture the next filter may write to. Without a format change, source and temporary
        // trade places after each step: with three filters, S goes to T, T back to S, and S to the
        // destination, so one extra texture serves a chain of any length.
        RenderTexture* temporary = nullptr;
        bool chainHDR = hdr;
        for (size_t i = 0; i < list.size(); ++i)
        {
            const ImageFilterEntry& entry = list[i];
            // The last filter writes to the destination itself, so a chain of one filter takes no
            // temporary.
            const bool last = i + 1 == list.size();
            RenderTexture* output = destination;
            if (!last)
            {
                if (entry.transformsToLDR != 0 && chainHDR)
                {
                    // The rest of the chain is LDR: the HDR temporary makes
                    // way for an LDR one, in the slot it held.
                    temporary = temporaries.Replace(filters, temporary);
                    chainHDR = false;
                }
                // Null on the first step and whenever the previous step left nothing reusable.
                if (temporary == nullptr)
                    temporary = temporaries.Take(chainHDR);
                output = temporary;
            }

            RenderSurface* color = nullptr;
            RenderSurface* depth = nullptr;
            g_State.inFilter = true;
            if (output == nullptr && !last)
            {
                // No temporary could be had: the filter cannot run.
                g_State.inFilter = false;
                continue;
            }
            if (!ResolveDestination(output, source, last, color, depth))
            {
                g_State.inFilter = false;
                // A skipped filter leaves source and temporary untouched, so the next one reads
                // the same input.
                continue;
            }
            // The discard has to precede the callback, or it would throw away what the filter has
            // just drawn.
            DiscardDestination(color, depth, source);
            if (entry.invoke != nullptr && entry.behaviour != nullptr)
                entry.invoke(*entry.behaviour, source, output);
            g_State.inFilter = false;
            produced = true;

            if (hdr && entry.transformsToLDR != 0 && !chainHDR)
            {
                // The HDR source is of no use to the LDR rest of the chain.
                temporaries.Release(source);
                if (source == temporary)
                    temporary = nullptr;
                // The slot itself still holds the texture; clearing the local pointer only keeps
                // an HDR image from becoming the next output.
                if (IsSlot(filters, source))
                    source = nullptr;
            }
            if (source != nullptr)
                source->CorrectVerticalTexelSize(true);
            RenderTexture* oldSource = source;
            source = output;
            temporary = oldSource;
        }

        // With no final filters, the image still sits in the intermediate texture and has to be
        // copied to the target.
        if (!opaqueOnly && needsIntermediate && list.empty())
        {
            GraphicsBlit(source, target);
            produced = true;
        }
        // The local source has moved along the chain by now, so the chain's starting texture is
        // taken from the global state.
        KeepSceneDepth(g_State.source);
    }

    if (produced)
        filters.resultTexture = target;
    // After an opaque run the slots stay filled, since the final chain still reads from them.
    if (!opaqueOnly)
        filters.ReleaseTemporaries();
    g_State = saved;
}
