/*
 * Keeps a volume texture's pixels in one CPU block and mirrors them into a device texture.
 * InitTexture makes a new block from given sizes, while ReadDataHeader makes one from stored
 * fields during reading; both drop the old device texture. The pixels reach the device later,
 * through Apply, OnLoaded or a direct upload. The CPU block stays after an upload, so the texture
 * can be uploaded again at any time. m_Uploaded records whether a device texture exists and
 * decides both creation and deletion.
 */
#include "runtime/graphics/texture/Texture3D.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/memory/MemoryManager.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/texture/TextureUpload.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

IMPLEMENT_OBJECT_CLASS(Texture3D, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Texture3D)

namespace
{
constexpr int kMaxTexture3DDimension = 2048;
// InitTexture refuses this size and above, so an accepted size fits both the uint32_t of
// m_DataSize and the int passed to the device. One byte per pixel at 2048 x 1024 x 1024 is exactly
// 2^31 and is refused.
constexpr int64_t kMaxTexture3DSize = int64_t(1) << 31;

bool IsPowerOfTwo3D(int value)
{
    // The sign test comes first because the most negative int, cast to unsigned, has a single bit
    // set and would pass.
    return value > 0 && std::has_single_bit(uint32_t(value));
}
} // namespace

Texture3D::Texture3D(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

Texture3D::~Texture3D()
{
    // If ReleaseOnMainThread has already cleared m_Uploaded, the unload here does nothing.
    FreeData();
    UnloadDeviceTexture();
}

void Texture3D::ReleaseOnMainThread()
{
    UnloadDeviceTexture();
    Super::ReleaseOnMainThread();
}

void Texture3D::Reset()
{
    Super::Reset();
    m_TextureSettings.Reset();
}

void Texture3D::FreeData()
{
    if (m_Data != nullptr)
        TAVRO_FREE(kMemTexture, m_Data);
    m_Data = nullptr;
    m_DataSize = 0;
}

// For example, 4 x 4 x 2 at 4 bytes per pixel with 3 levels gives 128 + 16 + 4 = 148 bytes; a side
// that reaches 1 stays there.
int64_t Texture3D::CalculateTexture3DSize(int width, int height, int depth, TextureFormat format,
                                          int mipCount)
{
    const int64_t bytesPerPixel = GetBytesPerPixel(format);
    int64_t total = 0;
    for (int level = 0; level < mipCount; ++level)
    {
        // Shifting a 32-bit int by 32 or more is undefined, so the shift is capped whatever
        // mipCount is passed.
        const int shift = std::min(level, 31);
        // The product starts from the 64-bit bytesPerPixel, so no partial product is computed in
        // 32 bits.
        total += bytesPerPixel * std::max(width >> shift, 1) * int64_t(std::max(height >> shift, 1)) *
                 std::max(depth >> shift, 1);
    }
    return total;
}

uint8_t* Texture3D::AllocateTexture3DData(int64_t size, TextureFormat format, bool fill)
{
    const int64_t bytes = size + GetBytesPerPixel(format);
    void* memory = LabelledAlloc(kMemTexture, uint64_t(bytes), MemAlignment(32),
                                 kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__);
    // The fill gives new pixels a fixed value, spare pixel included. The reading path passes false
    // because the stored bytes are about to overwrite the block.
    if (memory != nullptr && fill)
        std::memset(memory, 0xCD, size_t(bytes));
    return static_cast<uint8_t*>(memory);
}

// Checks everything and allocates before touching the object, so a false return leaves the
// previous pixels and device texture as they were. Success does not upload.
bool Texture3D::InitTexture(int width, int height, int depth, TextureFormat format, bool mipmaps)
{
    if (!IsPowerOfTwo3D(width) || !IsPowerOfTwo3D(height) || !IsPowerOfTwo3D(depth))
    {
        ErrorStringObject("Texture3D has non-power of two size", GetInstanceID());
        return false;
    }
    if (format > kTexFormatTwoBytePixel || !IsValidTextureFormat(format))
    {
        ErrorStringObject("Invalid texture format for Texture3D", GetInstanceID());
        return false;
    }
    if (width > kMaxTexture3DDimension || height > kMaxTexture3DDimension || depth > kMaxTexture3DDimension)
    {
        ErrorStringObject("Texture3D has out of range width / height / depth", GetInstanceID());
        return false;
    }
    const int mipCount = mipmaps ? CalculateMipMapCount(width, height, depth) : 1;
    const int64_t size = CalculateTexture3DSize(width, height, depth, format, mipCount);
    if (size >= kMaxTexture3DSize)
    {
        ErrorStringObject("Texture3D is too large", GetInstanceID());
        return false;
    }
    uint8_t* data = AllocateTexture3DData(size, format, true);
    if (data == nullptr)
        return false;
    // The old block is released only now, so for a moment both blocks are in memory. Dropping the
    // device texture makes the next upload create one with the new sizes.
    FreeData();
    UnloadDeviceTexture();
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipCount;
    m_Data = data;
    m_DataSize = uint32_t(size);
    m_TexelSizeX = 1.0f / float(width);
    m_TexelSizeY = 1.0f / float(height);
    return true;
}

bool Texture3D::ReadDataHeader(uint32_t byteCount)
{
    // Unlike InitTexture, this discards the old data before checking, so a rejected header leaves
    // no pixels behind. Transfer then passes a null destination for the stored bytes.
    FreeData();
    UnloadDeviceTexture();
    const int width = m_StoredWidth, height = m_StoredHeight, depth = m_StoredDepth;
    const TextureFormat format = TextureFormat(m_StoredFormat);
    // A texture that was never initialized writes zero sizes and no bytes; that is accepted as
    // empty rather than reported as corrupted.
    const bool empty = width == 0 && height == 0 && depth == 0 && m_StoredDataSize == 0 && byteCount == 0;
    bool valid = empty;
    if (!empty)
    {
        const bool sizes = width >= 1 && width <= kMaxTexture3DDimension && height >= 1 &&
                           height <= kMaxTexture3DDimension && depth >= 1 && depth <= kMaxTexture3DDimension;
        const bool formatOk =
            format >= kTexFormatAlpha8 && format <= kTexFormatTwoBytePixel && IsValidTextureFormat(format);
        const bool mips =
            sizes && m_StoredMipCount >= 1 && m_StoredMipCount <= CalculateMipMapCount(width, height, depth);
        // The && order matters: the size is computed only from dimensions, format and mip count
        // that passed. A 4 x 4 x 4 volume at 4 bytes per pixel with one level must state exactly
        // 256 bytes, and the stream must announce the same number.
        valid = sizes && formatOk && mips &&
                int64_t(m_StoredDataSize) ==
                    CalculateTexture3DSize(width, height, depth, format, m_StoredMipCount) &&
                byteCount == m_StoredDataSize;
    }
    if (!valid)
    {
        ReportMessageFormat(
            kLogModeError, GetInstanceID(), __LINE__,
            "Texture3D '%s' is corrupted: %dx%dx%d, format %d, %d mips and %u of %u bytes of image "
            "data do not describe a volume",
            GetName(), width, height, depth, int(format), m_StoredMipCount, byteCount, m_StoredDataSize);
        m_Width = m_Height = m_Depth = 0;
        m_MipCount = 1;
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = empty ? kTexFormatARGB32 : format;
    m_MipCount = empty ? 1 : m_StoredMipCount;
    // An empty texture has zero sizes, so 1 stands in for the division.
    m_TexelSizeX = width > 0 ? 1.0f / float(width) : 1.0f;
    m_TexelSizeY = height > 0 ? 1.0f / float(height) : 1.0f;
    if (empty)
        return false;
    m_Data = AllocateTexture3DData(m_StoredDataSize, format, false);
    // The sizes are already set, but m_Data stays null and m_DataSize 0, which makes uploading,
    // mip rebuilding and image extraction return early.
    if (m_Data == nullptr)
    {
        ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                            "Texture3D '%s': out of memory for %u bytes of image data", GetName(), byteCount);
        return false;
    }
    m_DataSize = m_StoredDataSize;
    return true;
}

void Texture3D::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // No forced creation is needed after a read: ReadDataHeader cleared m_Uploaded, so the upload
    // creates the texture anyway.
    if (m_Data != nullptr || (awakeMode & ~0x04) != 0)
        UploadTexture(false);
}

void Texture3D::Apply(bool updateMipmaps)
{
    // The levels are rebuilt before the upload so that the device receives mips matching the
    // current level 0.
    if (updateMipmaps)
        RebuildMipMap();
    UploadTexture(false);
}

void Texture3D::UploadTexture(bool forceCreate)
{
    GfxDevice* device = GetTextureDevice();
    if (device == nullptr || !GetGraphicsCapabilities().has3DTextures || m_Data == nullptr)
        return;
    // The first upload, or a forced one, creates the device texture; later ones pass no flags and
    // reuse m_TexID.
    uint32_t flags = forceCreate || !m_Uploaded ? uint32_t(kUploadCreateTexture) : 0u;
    device->UploadTexture3D(m_TexID, m_Data, int(m_DataSize), m_Width, m_Height, m_Depth, m_Format,
                            CountMipmaps(), flags);
    TextureIDMap::Register(m_TexID, this);
    ApplySettings();
    device->SetTextureName(m_TexID, GetName());
    m_Uploaded = true;
}

void Texture3D::UnloadDeviceTexture()
{
    if (!m_Uploaded)
        return;
    if (GfxDevice* device = GetTextureDevice())
        device->DeleteTexture(m_TexID);
    // Cleared even when there was no device to delete from, so the next upload creates the texture
    // again.
    m_Uploaded = false;
}

void Texture3D::RebuildMipMap()
{
    if (m_MipCount == 1 || m_Data == nullptr)
        return;
    if (IsCompressedTextureFormat(m_Format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // The block holds m_MipCount levels; the full chain is built aside when that is fewer.
    if (m_MipCount >= CalculateMipMapCount(m_Width, m_Height, m_Depth))
    {
        CreateMipMap(m_Data, m_Width, m_Height, m_Depth, m_Format);
        return;
    }
    // With 8 x 8 x 8 at 4 bytes per pixel and 2 stored levels, the full chain takes 2048 + 256 +
    // 32 + 4 = 2340 bytes, while m_Data holds 2304.
    const int64_t full = CalculateTexture3DSize(m_Width, m_Height, m_Depth, m_Format,
                                                CalculateMipMapCount(m_Width, m_Height, m_Depth));
    uint8_t* scratch = static_cast<uint8_t*>(TAVRO_MALLOC_NULL(kMemTempAlloc, uint64_t(full)));
    // Without scratch memory the existing mips stay unchanged.
    if (scratch == nullptr)
        return;
    std::memcpy(scratch, m_Data, size_t(CalculateTexture3DSize(m_Width, m_Height, m_Depth, m_Format, 1)));
    CreateMipMap(scratch, m_Width, m_Height, m_Depth, m_Format);
    // m_DataSize covers just the stored levels, so the smaller ones built in scratch are dropped
    // instead of overrunning the block.
    std::memcpy(m_Data, scratch, m_DataSize);
    TAVRO_FREE(kMemTempAlloc, scratch);
}

bool Texture3D::ExtractImage(ImageReference& destination, BlitMode blitMode, bool, int) const
{
    if (m_Data == nullptr)
        return false;
    // Level 0 comes first in the block and its slices follow one another, so m_Data is also the
    // address of the first slice.
    ImageReference slice(m_Width, m_Height, GetRowBytesFromWidthAndFormat(m_Width, m_Format), m_Format,
                         m_Data);
    destination.BlitImage(slice, blitMode);
    return true;
}
