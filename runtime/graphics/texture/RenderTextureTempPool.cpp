/*
 * Lends out render textures by description and takes them back for reuse. A request is first
 * normalised into a key, with default formats and camera-relative sizes replaced by real values,
 * and then matched against the free list; a new texture is made only when nothing matches. Lent
 * and free textures are tracked by instance ID, not pointer, so one destroyed elsewhere is simply
 * not found. Returned textures are stamped with the frame counter, which CollectUnused advances
 * and uses to age them out. The pool must be created before the getter returns anything but null.
 */
#include "runtime/graphics/texture/RenderTextureTempPool.h"

#include <bit>
#include <cmath>
#include <cstdio>

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/graphics/texture/RenderTexture.h"
#include "runtime/scene/DestroyObject.h"

namespace
{
RenderTextureTempPool* g_Pool = nullptr;
constexpr int kPoolHideFlags = 61;

void DestroyTexture(int32_t instanceID)
{
    if (Object* texture = FindLiveObjectByInstanceID(instanceID))
        DestroyObjectWithChecks(texture, false);
}

// The camera's rounded size replaces both sides; a side -n becomes its n-th part.
bool ResolveCameraSize(int& width, int& height)
{
    // With a 1920x1080 camera, -2 by -2 gives 960x540 and 0 by 0 gives the full size. A positive
    // side is replaced too when the other is below 1, so 512 by 0 also gives 1920x1080.
    IRenderTextureCameras::CurrentCamera camera;
    if (!GetRenderTextureCameras().GetCurrentCamera(camera))
        return false;
    const int cameraWidth = int(std::lround(camera.pixelRect.width));
    const int cameraHeight = int(std::lround(camera.pixelRect.height));
    width = width < 0 ? cameraWidth / -width : cameraWidth;
    height = height < 0 ? cameraHeight / -height : cameraHeight;
    return true;
}
} // namespace

RenderTexture* RenderTextureTempPool::GetTemporary(int width, int height, int depthFormat, int format,
                                                   uint32_t flags, int readWrite, int antiAliasing)
{
    GfxDevice* device = GetTextureDevice();
    const int defaultHDR =
        device != nullptr ? device->GetDefaultHDRRenderTextureFormat() : kRTFormatHalfColor;
    if (format == kRTFormatDefaultHDR)
        format = defaultHDR;
    else if (format == kRTFormatDefault)
        format = device != nullptr ? device->GetDefaultRenderTextureFormat() : kRTFormatColor;
    // sRGB conversion needs a linear colour space and is never used for the default HDR format.
    // The comparison relies on the default formats having been replaced above.
    const bool sRGB =
        readWrite != 1 && GetActiveColorSpace() == ActiveColorSpace::kLinear && format != defaultHDR;
    const bool cube = (flags & kCubemap) != 0;

    if (width < 1 || height < 1)
    {
        if (cube || !ResolveCameraSize(width, height))
            return nullptr;
    }
    if (antiAliasing != 1 && antiAliasing != 2 && antiAliasing != 4 && antiAliasing != 8)
        return nullptr;
    if (cube && (width != height || !std::has_single_bit(uint32_t(width))))
        return nullptr;

    RenderTextureCreationKey key;
    key.depthFormat = depthFormat;
    key.format = format;
    key.dimension = cube ? kTexDimCube : kTexDim2D;
    key.sRGB = sRGB;
    key.antiAliasing = antiAliasing;
    key.depthSurfaceHint = (flags & kDepthSurfaceHint) != 0;
    key.width = width;
    key.height = height;

    for (FreeList::iterator it = m_Free.begin(); it != m_Free.end(); ++it)
    {
        RenderTexture* texture =
            dynamic_object_cast<RenderTexture>(FindLiveObjectByInstanceID(it->textureInstanceID));
        // Entries whose texture has died are passed over here and left for CollectUnused to erase.
        if (texture == nullptr || !(it->key == key))
            continue;
        // The entry is copied to the lent map before the erase, which frees the node the iterator
        // points to. The sampler settings are then reset, since the last borrower may have changed
        // them and they aren't part of the key.
        m_LentOut[it->textureInstanceID] = it->key;
        m_Free.erase(it);
        texture->GetSettings().Reset();
        texture->GetSettings().m_WrapMode = kTexWrapClamp;
        texture->GetSettings().m_Aniso = 0;
        texture->ApplySettings();
        if (flags & kCreateOnFirstUse)
            texture->DiscardAllContents();
        return texture;
    }

    ++m_CreatedCount;
    RenderTexture* texture = static_cast<RenderTexture*>(CreateObjectOfClass(RenderTexture::kClassID));
    texture->Reset();
    texture->SetHideFlags(kPoolHideFlags);
    char name[64];
    std::snprintf(name, sizeof(name), "TempBuffer %d %ix%i", m_CreatedCount, width, height);
    texture->SetName(name);
    // The whole description must be set before Create, because the setters refuse changes once
    // surfaces exist. With kCreateOnFirstUse creation is left to a later call, such as SetActive.
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(format);
    texture->SetDepthFormat(depthFormat);
    texture->SetDimension(key.dimension);
    texture->SetSRGBReadWrite(sRGB);
    texture->SetAntiAliasing(antiAliasing);
    texture->SetDepthSurfaceHint(key.depthSurfaceHint != 0);
    texture->OnLoaded(4);
    if (!(flags & kCreateOnFirstUse))
        texture->Create();
    m_LentOut[texture->GetInstanceID()] = key;
    return texture;
}

void RenderTextureTempPool::ReleaseTemporary(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    LentMap::iterator found = m_LentOut.find(texture->GetInstanceID());
    if (found == m_LentOut.end())
    {
        ErrorStringObject("Attempting to release RenderTexture that were not gotten as a temp buffer",
                          texture->GetInstanceID());
        return;
    }
    // The ID and key are read through the iterator, so the entry must be stored before it is
    // erased.
    m_Free.push_back({m_FrameCounter, found->first, found->second});
    m_LentOut.erase(found);
}

void RenderTextureTempPool::CollectUnused(int32_t maxAge)
{
    // The counter wraps on purpose: ages are taken modulo 2^32, and an entry
    // whose age reads negative after a wrap is old enough to go.
    m_FrameCounter = int32_t(uint32_t(m_FrameCounter) + 1u);
    for (FreeList::iterator it = m_Free.begin(); it != m_Free.end();)
    {
        // With limit 15, a texture returned at frame 100 survives age 15 at frame 115 and goes at
        // 116. With limit 0 every free texture goes, as the counter has just advanced and ages
        // start at 1.
        const int32_t age = int32_t(uint32_t(m_FrameCounter) - uint32_t(it->frameReturned));
        if (age > maxAge || age < 0)
        {
            const int32_t texture = it->textureInstanceID;
            it = m_Free.erase(it);
            DestroyTexture(texture);
        }
        else
        {
            ++it;
        }
    }
}

void RenderTextureTempPool::DestroyAll()
{
    // Swapping into locals empties the members before any texture is destroyed, so code that
    // reaches the pool meanwhile finds no stale entries. Lent textures go as well, so borrowers
    // must not use their pointers afterwards.
    LentMap lent;
    lent.swap(m_LentOut);
    FreeList free;
    free.swap(m_Free);
    for (const auto& entry : lent)
        DestroyTexture(entry.first);
    for (const FreeEntry& entry : free)
        DestroyTexture(entry.textureInstanceID);
}

RenderTextureTempPool* CreateRenderTextureTempPool()
{
    if (g_Pool != nullptr)
        return g_Pool;
    g_Pool = TavroNew<RenderTextureTempPool>(kMemNewDelete);
    return g_Pool;
}

void DestroyRenderTextureTempPool()
{
    TavroDelete(g_Pool, kMemNewDelete);
    g_Pool = nullptr;
}

RenderTextureTempPool* GetRenderTextureTempPool()
{
    return g_Pool;
}
