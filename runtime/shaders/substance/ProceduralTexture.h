#pragma once

#include <cstdint>

#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/foundation/object/PPtr.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/shaders/substance/SubstanceTypes.h"

class ProceduralMaterial;

// Size, mip count and format of a procedural texture's baked pixels.
struct TextureParameters
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = kTexFormatTotalCount;

    static const char* GetTypeString() { return "TextureParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

// One texture output of a procedural material. Its pixels are the baked ones
// of the asset, a 1 x 1 placeholder, or the last result the material's
// computation handed over; it never talks to the kit itself. Main thread.
class ProceduralTexture : public Texture
{
    DECLARE_OBJECT_CLASS(ProceduralTexture, Texture, 186)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Marks "nothing uploaded" in the uploaded and baked formats.
    static constexpr int32_t kNoFormat = kTexFormatTotalCount;

    ProceduralTexture(MemLabelId label, ObjectCreationMode mode);
    ~ProceduralTexture() override;

    void ReleaseOnMainThread() override;
    void OnLoaded(int awakeMode) override;
    void OnLoadedThreaded() override;
    bool HasClassTrait() const override { return false; }

    TextureDimension GetDimension() const override { return kTexDim2D; }
    int GetDataWidth() const override { return int(m_UploadedWidth); }
    int GetDataHeight() const override { return int(m_UploadedHeight); }
    bool HasMipMap() const override { return m_UploadedMipCount != 1; }
    int CountMipmaps() const override { return int(m_UploadedMipCount); }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference& destination, BlitMode blitMode, bool chooseLevel,
                      int imageIndex) const override;

    // A texture of its own for a cloned material, showing the placeholder
    // until the material's first result.
    static ProceduralTexture* CloneForMaterial(const ProceduralTexture& source, ProceduralMaterial* material);
    // The texture's record into info; with no texture the record is reset.
    static void CopyOutputInfo(SubstanceOutputInfo& info, const ProceduralTexture* texture);
    void SetOutputInfo(const SubstanceOutputInfo& info);
    const SubstanceOutputInfo& GetOutputInfo() const { return m_OutputInfo; }
    SubstanceOutputInfo& GetOutputInfo() { return m_OutputInfo; }
    void ForgetUploadedParameters();
    void SetMaterialIfUnset(ProceduralMaterial* material);
    ProceduralMaterial* GetMaterial() const { return m_Material; }
    int32_t GetMaterialInstanceID() const { return m_SubstanceMaterial.GetInstanceID(); }
    void UploadResult(SubstanceOutputResult& result);
    // The top level as RGBA32 into a baked-width x baked-height buffer.
    bool GetPixels32(uint8_t* buffer) const;
    void UpdateOutputFormat();

    const dynamic_array<uint8_t>& GetBakedData() const { return m_BakedData; }
    dynamic_array<uint8_t>& GetBakedData() { return m_BakedData; }
    TextureParameters& GetBakedParameters() { return m_BakedParameters; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    int32_t GetUploadState() const { return m_OutputInfo.uploadState; }
    uint32_t GetUploadedFormat() const { return m_UploadedFormat; }
    TextureID GetPreviousTextureID() const { return m_PreviousTextureID; }

private:
    void UploadBakedData();
    void UploadPlaceholder();
    void UpdateMaterialReferences();
    void ApplySettingsOnDevice(bool hasMipLevels, int colorSpace);
    // Baked bytes that do not hold what the parameters say are dropped.
    void DropMismatchedBakedData();

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Material = nullptr;
    uint32_t m_UploadedWidth = 0;
    uint32_t m_UploadedHeight = 0;
    uint32_t m_UploadedMipCount = 0;
    uint32_t m_UploadedFormat = kNoFormat;
    dynamic_array<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    TextureID m_PreviousTextureID = 0;
    SubstanceOutputInfo m_OutputInfo;
};
