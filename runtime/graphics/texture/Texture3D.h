#pragma once

#include <cstdint>

#include "runtime/graphics/texture/Texture.h"

// A volume texture of uncompressed pixels: one contiguous block holding every
// mip level (each level depth slices of height rows), uploaded through the
// device's 3-D upload where the device has volume textures.
class Texture3D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture3D, Texture, 117)
    DECLARE_OBJECT_SERIALIZE()
public:
    Texture3D(MemLabelId label, ObjectCreationMode mode);
    ~Texture3D() override;

    void ReleaseOnMainThread() override;
    void Reset() override;
    void OnLoaded(int awakeMode) override;
    int64_t GetAdditionalMemorySize() const override { return m_DataSize; }

    TextureDimension GetDimension() const override { return kTexDim3D; }
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    void UnloadFromGfxDevice(bool) override { UnloadDeviceTexture(); }
    void UploadToGfxDevice() override { UploadTexture(true); }
    // The first slice of level 0; the level and image arguments are ignored.
    bool ExtractImage(ImageReference& destination, BlitMode blitMode, bool chooseLevel,
                      int imageIndex) const override;

    bool InitTexture(int width, int height, int depth, TextureFormat format, bool mipmaps);
    void Apply(bool updateMipmaps);
    void UploadTexture(bool forceCreate);
    void UnloadDeviceTexture();
    void RebuildMipMap();

    int GetDepth() const { return m_Depth; }
    TextureFormat GetFormat() const { return m_Format; }
    uint8_t* GetData() const { return m_Data; }
    uint32_t GetDataSize() const { return m_DataSize; }
    bool IsUploaded() const { return m_Uploaded; }

    // Bytes of every level: the sum over the levels of bytes per pixel x the
    // level's width x height x depth (64-bit).
    static int64_t CalculateTexture3DSize(int width, int height, int depth, TextureFormat format,
                                          int mipCount);

private:
    // size + one spare pixel, 32-byte aligned, texture label; null when it cannot be had.
    static uint8_t* AllocateTexture3DData(int64_t size, TextureFormat format, bool fill);
    void FreeData();
    // Takes what a file stored: checks it, then replaces the data. True when
    // the stored bytes are to be read into the new block.
    bool ReadDataHeader(uint32_t byteCount);

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    TextureFormat m_Format = kTexFormatARGB32;
    uint8_t* m_Data = nullptr;
    uint32_t m_DataSize = 0;
    bool m_Uploaded = false;
    // What the reader is taking in until the header is checked.
    int32_t m_StoredWidth = 0;
    int32_t m_StoredHeight = 0;
    int32_t m_StoredDepth = 0;
    int32_t m_StoredFormat = 0;
    int32_t m_StoredMipCount = 1;
    uint32_t m_StoredDataSize = 0;
};

template <class TransferFunction> void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    constexpr bool kReading = TransferFunction::IsReading();
    m_StoredWidth = m_Width;
    m_StoredHeight = m_Height;
    m_StoredDepth = m_Depth;
    m_StoredFormat = m_Format;
    m_StoredMipCount = m_MipCount;
    m_StoredDataSize = m_DataSize;
    transfer.Transfer(m_StoredWidth, "m_Width", 0x10);
    transfer.Transfer(m_StoredHeight, "m_Height", 0x10);
    transfer.Transfer(m_StoredDepth, "m_Depth", 0x10);
    transfer.Transfer(m_StoredFormat, "m_Format");
    if constexpr (kReading)
    {
        if (transfer.FieldVersionAtMost(1))
        {
            bool mipMap = false;
            transfer.Transfer(mipMap, "m_MipMap", 0x10);
            m_StoredMipCount =
                mipMap ? CalculateMipMapCount(m_StoredWidth, m_StoredHeight, m_StoredDepth) : 1;
        }
        else
        {
            transfer.Transfer(m_StoredMipCount, "m_MipCount", 0x10);
        }
    }
    else
    {
        transfer.Transfer(m_StoredMipCount, "m_MipCount", 0x10);
    }
    transfer.Align();
    transfer.Transfer(m_StoredDataSize, "m_DataSize", 0x10);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");

    uint32_t byteCount = m_Data != nullptr ? m_DataSize : 0;
    transfer.TransferTypeless(&byteCount, "image data");
    if constexpr (kReading)
    {
        uint8_t* destination = ReadDataHeader(byteCount) ? m_Data : nullptr;
        transfer.TransferTypelessData(byteCount, destination);
    }
    else
    {
        transfer.TransferTypelessData(byteCount, m_Data);
    }
}
