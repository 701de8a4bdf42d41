#pragma once

#include <cstdint>

#include "runtime/foundation/object/ClassTable.h"
#include "runtime/foundation/object/NamedObject.h"
#include "runtime/gfxdevice/GfxDeviceTypes.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/texture/TextureSettings.h"

class SharedTextureData;

// Usage mode whose 2-D uploads keep the data's pixel scale (padded, not scaled).
constexpr int kTexUsagePadded = 6;

// The abstract base of every texture kind: the sampling settings, the device
// texture ID the texture uploads into and is bound by, the usage mode and the
// stored colour space, texel size and mip count. It also holds the policies
// that act on all textures at once: the anisotropic mode with its limits, the
// master texture limit and the reload of every texture after the device
// reloaded its resources. Main thread.
class Texture : public NamedObject
{
    DECLARE_OBJECT_CLASS(Texture, NamedObject, 27)
public:
    Texture(MemLabelId label, ObjectCreationMode mode);
    ~Texture() override;

    void ReleaseOnMainThread() override;
    void CheckConsistency() override;
    void Reset() override;
    bool HasClassTrait() const override { return true; }

    // Texture's own operations, in their fixed order.
    virtual TextureDimension GetDimension() const = 0;
    virtual int GetShadowSamplingMode() const { return 2; }
    virtual TextureID GetTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual bool IsNonPowerOfTwoUsable() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int CountMipmaps() const { return m_MipCount; }
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool force) = 0;
    virtual void UploadToGfxDevice() = 0;
    // Copies an image into destination: level 0, or with chooseLevel the level
    // nearest the destination's size.
    virtual bool ExtractImage(ImageReference& destination, BlitMode blitMode, bool chooseLevel,
                              int imageIndex) const = 0;

    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    // Each stores the value and applies the settings when it changed.
    void SetFilterMode(int mode);
    void SetAnisoLevel(int level);
    void SetWrapMode(int mode);
    void SetMipMapBias(float bias);
    void SetUsageMode(int mode);
    void SetStoredColorSpace(int space);
    void SetStoredColorSpaceNoApply(int space) { m_ColorSpace = space; }

    int GetUsageMode() const { return m_UsageMode; }
    int GetStoredColorSpace() const { return m_ColorSpace; }
    // The stored colour space while the project renders linear, else 0.
    int GetActiveTextureColorSpace() const;
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    TextureID GetMainTextureID() const { return m_TexID; }

    // 0 off, 1 per texture, 2 forced on; every live texture applies again.
    static void SetAnisotropicFiltering(int mode, bool force = false);
    static int GetAnisotropicFiltering();
    // Top mip levels skipped on upload; with reloadTextures every texture is uploaded again.
    static void SetMasterTextureLimit(int limit, bool reloadTextures);
    static int GetMasterTextureLimit();
    // The device front-end's reload of its resources.
    static void ReloadAllTextures(bool unload, bool reload, bool unloadArgument);

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { Super::Transfer(transfer); }

    static void InitializeClass();
    static void CleanupClass();

protected:
    GLTextureSettings m_TextureSettings;
    TextureID m_TexID = 0;
    SharedTextureData* m_TexData = nullptr; // filled by Texture2D and Cubemap
    int32_t m_UsageMode = 0;
    int32_t m_ColorSpace = 0;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
};

// Finds the texture object that uploads into a device texture ID. One map for
// the process, created by Texture's class initializer.
class TextureIDMap
{
public:
    // An ID already present keeps its entry.
    static void Register(TextureID id, Texture* texture);
    // Whether the ID was there.
    static bool Unregister(TextureID id);
    static Texture* Find(TextureID id);

    static void Create();
    static void Destroy();
};

inline Texture* FindTextureByID(TextureID id)
{
    return TextureIDMap::Find(id);
}

// The current device, or null (textures are created where no device runs too).
class GfxDevice;
GfxDevice* GetTextureDevice();
