#pragma once

#include <cstdint>

#include "runtime/foundation/color/ColorRGBA.h"
#include "runtime/foundation/color/ColorRGBAf.h"
#include "runtime/foundation/containers/dynamic_array.h"
#include "runtime/graphics/texture/SharedTextureData.h"
#include "runtime/graphics/texture/Texture.h"
#include "runtime/graphics/texture/TextureStreamUploads.h"
#include "runtime/persistence/serialize/StreamingInfo.h"

// Bits of Texture2D::InitTexture's flags.
enum TextureCreationFlags : uint32_t
{
    kTextureCreateMipMaps = 0x01,
    kTextureCreateDeviceFlag = 0x08, // handed to the device as upload flag 0x04
    kTextureCreateUninitialized = 0x10,
    kTextureCreateKeepDeviceTextures = 0x20,
    kTextureCreateNoCPUData = 0x40,
};

// Largest width or height of a 2-D texture.
constexpr int kMaxTextureDimension = 16384;

// The 2-D texture asset. Its pixels stay on the CPU as a reference-counted
// SharedTextureData of one or more images with their mip chains and are
// uploaded to the device. Where the device cannot use the data at its own
// size, the upload builds device-size copies: a scaled one under the main
// texture ID and a padded one at the data's pixel scale under the unscaled ID.
// Streamed textures carry only where their pixels are stored (m_StreamData);
// the asynchronous uploader brings them to the device. Main thread, except
// the upload request made on the loading thread.
class Texture2D : public Texture
{
    DECLARE_OBJECT_CLASS(Texture2D, Texture, 28)
    DECLARE_OBJECT_SERIALIZE()
public:
    Texture2D(MemLabelId label, ObjectCreationMode mode);
    ~Texture2D() override;

    void ReleaseOnMainThread() override;
    void Reset() override;
    void OnLoaded(int awakeMode) override;
    void OnLoadedThreaded() override;
    int64_t GetAdditionalMemorySize() const override { return 192; }

    TextureDimension GetDimension() const override { return TextureDimension(m_TextureDimension); }
    int GetShadowSamplingMode() const override { return 2; }
    TextureID GetTextureID() const override { return m_UnscaledInUse ? m_UnscaledTexID : m_TexID; }
    int GetDataWidth() const override { return m_DataWidth; }
    int GetDataHeight() const override { return m_DataHeight; }
    bool IsNonPowerOfTwoUsable() const override;
    int GetGLWidth() const override { return m_GLWidth; }
    int GetGLHeight() const override { return m_GLHeight; }
    void ApplySettings() override;
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override;
    bool ExtractImage(ImageReference& destination, BlitMode blitMode, bool chooseLevel,
                      int imageIndex) const override;

    // Texture2D's own operations, in their fixed order.
    virtual void UploadTexture(bool forceCreate);
    virtual void FillAsyncUploadRequest(TextureStreamRequest& request);
    virtual const AsyncUploadHandle& GetAsyncUploadHandle() const { return m_AsyncUpload; }
    virtual int GetCreationFormat() const { return m_CreationFormat; }
    // flags: TextureCreationFlags. mipCount -1 derives it; nativeTexture 0 = none.
    virtual bool InitTexture(int width, int height, TextureFormat format, uint32_t flags, int imageCount,
                             int mipCount, intptr_t nativeTexture);
    virtual void RebuildMipsAndUpload();
    virtual void UploadKeepingMips();
    virtual void RebuildMipMap();

    // The data's format, else the creation format, else ARGB32.
    TextureFormat GetTextureFormat() const;
    SharedTextureData* GetTextureData() const { return m_TexData; }
    int GetImageCount() const { return m_TexData != nullptr ? m_TexData->GetImageCount() : 0; }
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    bool IsReadAllowed() const { return m_ReadAllowed; }
    bool IsUploaded() const { return m_Uploaded; }
    bool IsUnscaledInUse() const { return m_UnscaledInUse; }
    bool IsCPUCopyDropped() const { return m_CPUCopyDropped; }
    TextureID GetUnscaledTextureID() const { return m_UnscaledTexID; }
    bool IsPowerOfTwo() const { return m_PowerOfTwo; }
    uint32_t GetCreationFlags() const { return m_CreationFlags; }
    const StreamingInfo& GetStreamData() const { return m_StreamData; }
    StreamingInfo& GetStreamData() { return m_StreamData; }

    // Replaces a data reference held elsewhere by a private copy; every writer calls it first.
    void UnshareTextureData();
    bool GetWritableImageReference(ImageReference& image, int imageIndex, int mip);
    void ReleaseImageData();
    void UnloadDeviceTextures();
    void UpdatePOTStatus();
    // The loading thread's request to the asynchronous uploader.
    void RequestAsyncUpload();

    // Pixel access (Texture2DPixels.cpp).
    bool CheckPixelAccess() const;
    ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
    bool GetPixels(int x, int y, int width, int height, int mip, ColorRGBA* colors, int image) const;
    void SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mip,
                   int image);
    bool GetPixels32(int mip, ColorRGBA* colors, int colorCount) const;
    bool SetPixels32(int mip, const ColorRGBA* colors, int colorCount);
    // InitTexture of one image, then SetPixels32 of its first level: the same
    // bytes, without zeroing first the level the colours cover at once.
    // False as InitTexture is; a count that is not the level's leaves it zero.
    bool InitTextureWithPixels32(int width, int height, TextureFormat format, uint32_t flags,
                                 const ColorRGBA* colors, int colorCount);
    // flags: bits 0-7 flip the written rectangle, bit 8 rebuild the mipmaps.
    void ReadPixels(int image, int x, int y, int width, int height, int destX, int destY, uint32_t flags);
    // kind 0 PNG, 1 JPG; bytes are appended.
    bool EncodeTo(dynamic_array<uint8_t>& output, int kind, int quality);
    bool EncodeToPNG(dynamic_array<uint8_t>& output) { return EncodeTo(output, 0, 0); }
    bool EncodeToJPG(dynamic_array<uint8_t>& output, int quality) { return EncodeTo(output, 1, quality); }
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    // The next upload releases the CPU data for good.
    void MakeNoLongerReadable();
    int CountDataMipmaps() const;

protected:
    void InitTextureInternal(int width, int height, TextureFormat format, int64_t imageSize, uint32_t flags,
                             int imageCount, int mipCount);
    // Takes a data header read from a file: checks that it holds together
    // (else reports it and leaves the texture without data) and makes the new
    // data. True when the stored pixel bytes are to be read into it.
    bool ReadDataHeader(int width, int height, int64_t imageSize, TextureFormat format, int mipCount,
                        int imageCount, uint32_t byteCount, bool forceAllocate);
    // Images a stored texture of this class holds.
    virtual int GetStoredImageCount() const { return 1; }
    void DropCPUData();
    // The level of an image as the pixel operations address it.
    uint8_t* LevelData(int image, int mip) const;

    // The two data objects an upload sends: the device-size copy for the main
    // ID and the unscaled copy (each one reference the caller releases).
    void PrepareUploadData(SharedTextureData*& upload, SharedTextureData*& unscaled);
    SharedTextureData* CreateScaledData(TextureFormat format) const;

    int32_t m_TextureDimension = 0;
    int32_t m_DataWidth = 0;
    int32_t m_DataHeight = 0;
    int32_t m_CreationFormat = -1;
    int32_t m_GLWidth = 0;
    int32_t m_GLHeight = 0;
    uint32_t m_CreationFlags = 0;
    bool m_PowerOfTwo = true;
    bool m_Uploaded = false;
    bool m_UnscaledInUse = false;
    bool m_IsReadable = true;
    bool m_ReadAllowed = true;
    bool m_CPUCopyDropped = false;
    TextureID m_UnscaledTexID = 0;
    StreamingInfo m_StreamData;
    AsyncUploadHandle m_AsyncUpload;

public:
    // The byte-swapped reader's swap of pixel words: 16-bit for formats 2, 7
    // and 13, 32-bit for format 6.
    static void SwapTextureDataBytes(TextureFormat format, uint8_t* bytes, int64_t count);
    // Version 1 stored only whether there are mipmaps: the full count of the
    // device size, kept within the data's own chain.
    static int CalculateMipMapCountForVersion1(int width, int height, TextureFormat format);
};

template <class TransferFunction> void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    constexpr bool kReading = TransferFunction::IsReading();
    if constexpr (kReading)
        UnshareTextureData();
    else if constexpr (TransferFunction::IsWriting())
        UnshareTextureData();

    SharedTextureData* data = m_TexData;
    int32_t width = data != nullptr ? data->GetWidth() : 0;
    int32_t height = data != nullptr ? data->GetHeight() : 0;
    int32_t imageSize = data != nullptr ? int32_t(data->GetImageSize()) : 0;
    int32_t format = data != nullptr ? int32_t(data->GetFormat()) : 0;
    int32_t mipCount = data != nullptr ? data->GetMipCount() : 1;
    int32_t imageCount = data != nullptr ? data->GetImageCount() : 0;

    transfer.Transfer(width, "m_Width", 0x10);
    transfer.Transfer(height, "m_Height", 0x10);
    transfer.Transfer(imageSize, "m_CompleteImageSize", 0x10);
    transfer.Transfer(format, "m_TextureFormat", 0x01);
    if constexpr (kReading)
    {
        if (transfer.FieldVersionAtMost(1))
        {
            bool mipMap = false;
            transfer.Transfer(mipMap, "m_MipMap", 0x10);
            mipCount = 1;
            if (mipMap)
                mipCount = CalculateMipMapCountForVersion1(width, height, TextureFormat(format));
        }
        else
        {
            transfer.Transfer(mipCount, "m_MipCount", 0x10);
        }
    }
    else
    {
        transfer.Transfer(mipCount, "m_MipCount", 0x10);
    }
    transfer.Transfer(m_IsReadable, "m_IsReadable");
    transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", 0x10);
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount", 0x10);
    transfer.Transfer(m_TextureDimension, "m_TextureDimension", 0x01);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");

    uint32_t byteCount = data != nullptr && data->HasBytes() ? uint32_t(data->GetDataSize()) : 0;
    transfer.TransferTypeless(&byteCount, "image data", 0x01);
    if constexpr (kReading)
    {
        uint8_t* destination = nullptr;
        if (ReadDataHeader(width, height, imageSize, TextureFormat(format), mipCount, imageCount, byteCount,
                           (transfer.GetFlags() & (1u << 24)) != 0))
            destination = m_TexData != nullptr ? m_TexData->GetData() : nullptr;
        transfer.TransferTypelessData(byteCount, destination);
        if (destination != nullptr && transfer.ConvertEndianess())
            SwapTextureDataBytes(TextureFormat(format), destination, byteCount);
    }
    else
    {
        transfer.TransferTypelessData(byteCount, data != nullptr ? data->GetData() : nullptr);
    }
    transfer.Transfer(m_StreamData, "m_StreamData");
}
