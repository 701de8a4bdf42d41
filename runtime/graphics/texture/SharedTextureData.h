#pragma once

#include <cstdint>

#include "runtime/foundation/memory/MemoryLabels.h"
#include "runtime/foundation/utility/ThreadSharedObject.h"
#include "runtime/graphics/image/TextureFormat.h"

class ImageReference;

// Bits of SharedTextureData's allocation flags.
enum SharedTextureDataFlags : uint32_t
{
    kSharedTextureDataZeroFill = 0x01,
    kSharedTextureDataAllocate = 0x100,
};

// The CPU pixels of a 2-D texture or cube map: imageCount images one after
// the other, each mipCount levels, largest first. Shared by reference count
// between the texture and the uploads in flight on the render thread, so
// writers make a private copy first (Texture2D::UnshareTextureData). The
// record lives under the texture label (kMemTexture); the pixels under its
// own label. Pixel memory is taken with the fail-softly option: a block that
// cannot be had leaves the data without bytes (HasBytes() false).
class SharedTextureData : public ThreadSharedObject
{
public:
    // With kSharedTextureDataAllocate: imageSize x imageCount bytes plus one
    // spare pixel (GetUncompressedBytesPerPixel), zeroed with
    // kSharedTextureDataZeroFill.
    static SharedTextureData* Create(MemLabelId label, int width, int height, TextureFormat format,
                                     int64_t imageSize, int imageCount, int mipCount, uint32_t flags);
    // A private copy (same label, header and bytes); null when the bytes
    // cannot be had.
    SharedTextureData* Clone() const;
    // Drops one reference; the last frees the record and its pixels.
    static void Release(SharedTextureData* data);
    ~SharedTextureData() override;

    MemLabelId GetLabel() const { return m_Label; }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    TextureFormat GetFormat() const { return m_Format; }
    int64_t GetImageSize() const { return m_ImageSize; }
    int GetImageCount() const { return m_ImageCount; }
    int GetMipCount() const { return m_MipCount; }
    uint8_t* GetData() const { return m_Data; }
    bool HasBytes() const { return m_Data != nullptr; }
    int64_t GetDataSize() const { return m_ImageSize * m_ImageCount; }
    // First byte of a level of an image.
    uint8_t* GetLevel(int image, int mip) const;

    // The view of a level of an image; false without bytes or for compressed formats.
    bool GetImageReference(ImageReference& output, int image, int mip) const;

    // Use Create.
    SharedTextureData(MemLabelId label, int width, int height, TextureFormat format, int64_t imageSize,
                      int imageCount, int mipCount);

private:
    MemLabelId m_Label;
    int32_t m_Width;
    int32_t m_Height;
    TextureFormat m_Format;
    int64_t m_ImageSize;
    int32_t m_ImageCount;
    int32_t m_MipCount;
    uint8_t* m_Data = nullptr;
};
