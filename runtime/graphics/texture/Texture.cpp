/*
 * Holds what all texture kinds share: the device texture ID, the sampling settings and the
 * process-wide policies. A texture takes its ID when constructed and gives it back in
 * ReleaseOnMainThread, and the map leads from an ID back to its texture. The setters store a value
 * and pass it on through the virtual ApplySettings, so a derived kind can cover further device
 * textures. The global setters change their static value first and then walk the live textures,
 * which read that value while they apply or upload.
 */
#include "runtime/graphics/texture/Texture.h"

#include <functional>
#include <map>

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/memory/LabelAllocator.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/graphics/texture/TextureReloads.h"

IMPLEMENT_OBJECT_CLASS(Texture, &Texture::InitializeClass, nullptr, &Texture::CleanupClass)

namespace
{
using TextureMap = std::map<TextureID, Texture*, std::less<TextureID>,
                            LabelAllocator<std::pair<const TextureID, Texture*>, kMemTexture>>;
// Null before the first Create and after Destroy. Find and Unregister accept that state, and
// Register ends it by creating the map.
TextureMap* g_TextureIDMap = nullptr;

int g_MasterTextureLimit = 0;
int g_AnisotropicMode = 1;
constexpr int kForcedMinimumAniso = 9;
constexpr int kMaximumAniso = 16;

void CollectTextures(dynamic_array<Object*>& textures)
{
    // Texture is abstract, so the search has to take in derived classes to find anything.
    FindObjectsOfType(Texture::kClassID, textures, true);
}

void NotifyTexturesReloaded(bool unload, bool reload)
{
    GetProceduralTextures().TexturesReloaded(unload, reload);
    GetSpriteTextures().TexturesReloaded(unload, reload);
}
} // namespace

GfxDevice* GetTextureDevice()
{
    return CurrentGfxDevice();
}

void TextureIDMap::Create()
{
    if (g_TextureIDMap == nullptr)
        g_TextureIDMap = TavroNew<TextureMap>(kMemTexture);
}

void TextureIDMap::Destroy()
{
    TavroDelete(g_TextureIDMap, kMemTexture);
    // Clearing the pointer lets a later Register build a new map instead of using the deleted one.
    g_TextureIDMap = nullptr;
}

void TextureIDMap::Register(TextureID id, Texture* texture)
{
    Create();
    g_TextureIDMap->insert({id, texture});
}

bool TextureIDMap::Unregister(TextureID id)
{
    return g_TextureIDMap != nullptr && g_TextureIDMap->erase(id) != 0;
}

Texture* TextureIDMap::Find(TextureID id)
{
    if (g_TextureIDMap == nullptr)
        return nullptr;
    auto found = g_TextureIDMap->find(id);
    return found != g_TextureIDMap->end() ? found->second : nullptr;
}

void Texture::InitializeClass()
{
    TextureIDMap::Create();
}

void Texture::CleanupClass()
{
    TextureIDMap::Destroy();
}

Texture::Texture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    m_TextureSettings.Reset();
    GfxDevice* device = GetTextureDevice();
    // Without a device the ID comes from a separate source, so the texture still has one to be
    // registered and found by.
    m_TexID = device != nullptr ? device->CreateTextureID() : NextTextureID();
}

Texture::~Texture() = default;

void Texture::ReleaseOnMainThread()
{
    Super::ReleaseOnMainThread();
    // Zero marks an ID already given back, so a repeated call does not free it twice.
    if (m_TexID == 0)
        return;
    // The map entry goes before the ID does; otherwise an ID handed out again could still lead to
    // this texture.
    TextureIDMap::Unregister(m_TexID);
    if (GfxDevice* device = GetTextureDevice())
        device->FreeTextureID(m_TexID);
    m_TexID = 0;
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.ClampToValidRange();
}

// The sampling settings are left alone here; Texture2D::Reset restores its own.
void Texture::Reset()
{
    Super::Reset();
    m_UsageMode = 0;
    m_ColorSpace = 0;
}

int Texture::GetActiveTextureColorSpace() const
{
    return GetActiveColorSpace() == ActiveColorSpace::kLinear ? m_ColorSpace : 0;
}

// Without a device the stored settings simply wait: Texture2D applies them again as part of its
// upload.
void Texture::ApplySettings()
{
    GfxDevice* device = GetTextureDevice();
    if (device == nullptr)
        return;
    m_TextureSettings.Apply(*device, GetTextureID(), GetDimension(), HasMipMap(),
                            GetActiveTextureColorSpace(), false);
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    // The comparison is exact, so even a tiny change reaches the device.
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetUsageMode(int mode)
{
    if (m_UsageMode == mode)
        return;
    m_UsageMode = mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int space)
{
    if (m_ColorSpace == space)
        return;
    m_ColorSpace = space;
    ApplySettings();
}

void Texture::SetAnisotropicFiltering(int mode, bool force)
{
    if (mode == g_AnisotropicMode && !force)
        return;
    // The mode becomes a pair of limits: 0 gives 1 to 1, 2 gives 9 to 16, and other values give 1
    // to 16. They are set before the loop so that the textures apply under the new limits.
    g_AnisotropicMode = mode;
    if (mode == 0)
        SetGlobalAnisoLimits(1, 1);
    else if (mode == 2)
        SetGlobalAnisoLimits(kForcedMinimumAniso, kMaximumAniso);
    else
        SetGlobalAnisoLimits(1, kMaximumAniso);
    dynamic_array<Object*> textures(kMemTempAlloc);
    CollectTextures(textures);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

int Texture::GetAnisotropicFiltering()
{
    return g_AnisotropicMode;
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    // An unchanged limit returns here even when reloadTextures is set.
    if (limit == g_MasterTextureLimit)
        return;
    // Stored before the loop because Texture2D reads it through GetMasterTextureLimit while
    // uploading.
    g_MasterTextureLimit = limit;
    if (!reloadTextures)
        return;
    dynamic_array<Object*> textures(kMemTempAlloc);
    CollectTextures(textures);
    for (Object* object : textures)
    {
        // Procedural textures are skipped here and told through NotifyTexturesReloaded after the
        // loop.
        if (object->GetClassID() == ClassID::kProceduralTexture)
            continue;
        Texture* texture = static_cast<Texture*>(object);
        // Passing false lets a Texture2D that dropped its CPU copy keep its device texture, which
        // its UploadToGfxDevice would not restore.
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    NotifyTexturesReloaded(true, true);
}

int Texture::GetMasterTextureLimit()
{
    return g_MasterTextureLimit;
}

void Texture::ReloadAllTextures(bool unload, bool reload, bool unloadArgument)
{
    // Collects IDs rather than pointers and resolves each one just before use, so an object that
    // has gone by the time its turn comes is skipped.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindInstanceIDsOfType(Texture::kClassID, ids, true);
    for (int32_t id : ids)
    {
        Texture* texture = dynamic_object_cast<Texture>(InstanceIDToObject(id));
        if (texture == nullptr || texture->GetClassID() == ClassID::kProceduralTexture)
            continue;
        if (unload)
            texture->UnloadFromGfxDevice(unloadArgument);
        if (reload)
            texture->UploadToGfxDevice();
    }
    NotifyTexturesReloaded(unload, reload);
}
