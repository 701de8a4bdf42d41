/*
 * Creates, copies, addresses and frees the reference-counted record that holds a texture's pixels.
 * Create builds the header first and then takes the pixel block, so a failed allocation still
 * yields a record, only without bytes. Clone repeats both steps and copies the block whole. The
 * level accessors compute addresses from the header and allocate nothing.
 */
#include "runtime/graphics/texture/SharedTextureData.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/graphics/image/Image.h"

namespace
{
// Negative sizes and failed allocations both come back as null, which callers see later as
// HasBytes() being false.
uint8_t* AllocatePixels(MemLabelId label, int64_t bytes, bool zero)
{
    if (bytes < 0)
        return nullptr;
    void* memory = LabelledAlloc(label, uint64_t(bytes), kDefaultMemAlignment,
                                 kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    if (memory != nullptr && zero)
        std::memset(memory, 0, size_t(bytes));
    return static_cast<uint8_t*>(memory);
}
} // namespace

SharedTextureData::SharedTextureData(MemLabelId label, int width, int height, TextureFormat format,
                                     int64_t imageSize, int imageCount, int mipCount)
    : m_Label(label), m_Width(width), m_Height(height), m_Format(format), m_ImageSize(imageSize),
      m_ImageCount(imageCount), m_MipCount(mipCount)
{
}

SharedTextureData* SharedTextureData::Create(MemLabelId label, int width, int height, TextureFormat format,
                                             int64_t imageSize, int imageCount, int mipCount, uint32_t flags)
{
    SharedTextureData* data = TavroNew<SharedTextureData>(kMemTexture, label, width, height, format,
                                                          imageSize, imageCount, mipCount);
    // Without the allocate flag the record carries only its header, and the zero-fill flag has no
    // effect.
    if ((flags & kSharedTextureDataAllocate) != 0)
        data->m_Data = AllocatePixels(label, imageSize * imageCount + GetUncompressedBytesPerPixel(format),
                                      (flags & kSharedTextureDataZeroFill) != 0);
    return data;
}

SharedTextureData::~SharedTextureData()
{
    if (m_Data != nullptr)
        TAVRO_FREE(m_Label, m_Data);
}

SharedTextureData* SharedTextureData::Clone() const
{
    SharedTextureData* copy = TavroNew<SharedTextureData>(kMemTexture, m_Label, m_Width, m_Height, m_Format,
                                                          m_ImageSize, m_ImageCount, m_MipCount);
    if (m_Data != nullptr)
    {
        // Counts the spare pixel that Create adds, so the copy's block is as large as the
        // source's.
        int64_t bytes = GetDataSize() + GetUncompressedBytesPerPixel(m_Format);
        copy->m_Data = AllocatePixels(m_Label, bytes, false);
        if (copy->m_Data == nullptr)
        {
            Release(copy);
            return nullptr;
        }
        std::memcpy(copy->m_Data, m_Data, size_t(bytes));
    }
    return copy;
}

void SharedTextureData::Release(SharedTextureData* data)
{
    if (data != nullptr)
        ThreadSharedObject::Release(data, kMemTexture);
}

uint8_t* SharedTextureData::GetLevel(int image, int mip) const
{
    // With images of 1000 bytes, image 2 starts at byte 2000, and the size of the levels above mip
    // is added to that. Needs existing bytes; the indices are not checked.
    return m_Data + m_ImageSize * image + CalculateMipMapsSize(m_Width, m_Height, m_Format, mip);
}

bool SharedTextureData::GetImageReference(ImageReference& output, int image, int mip) const
{
    if (m_Data == nullptr || IsCompressedTextureFormat(m_Format))
        return false;
    // Keeps narrow levels at one pixel: a 256x64 image at mip 7 gives 2 and 0, and the 0 becomes
    // 1.
    int width = std::max(m_Width >> mip, 1);
    int height = std::max(m_Height >> mip, 1);
    output = ImageReference(width, height, GetRowBytesFromWidthAndFormat(width, m_Format), m_Format,
                            GetLevel(image, mip));
    return true;
}
