/*
 * Manages a 2-D texture from its pixels in memory to up to two device textures. InitTexture or
 * ReadDataHeader sets the sizes and the shared pixel record, and an upload then follows either
 * directly through UploadTexture or, for streamed data, through RequestAsyncUpload with OnLoaded
 * finishing it. When the device cannot take the stored size, resampled copies go up under m_TexID
 * and a second ID. Pixels may be shared with uploads still in flight, so code that writes them
 * calls UnshareTextureData first. Textures that are not readable drop their CPU pixels after
 * upload.
 */
#include "runtime/graphics/texture/Texture2D.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/texture/TextureUpload.h"
#include "runtime/persistence/files/FileUtilities.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/settings/QualitySettings.h"

IMPLEMENT_OBJECT_CLASS(Texture2D, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Texture2D)

namespace
{
bool IsPowerOfTwoSize(int value)
{
    // Zero and negative sizes are excluded first. 256 has a single bit set and passes; 100 is
    // 64+32+4 and fails.
    return value > 0 && std::has_single_bit(uint32_t(value));
}

// The label of a texture's pixel memory: the texture cache's for objects
// made under it, the texture label otherwise.
MemLabelId PixelLabelFor(const Object& object)
{
    // The record keeps this label and frees its pixels under it, so a later change of the object's
    // label does no harm.
    return object.GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
}

// The full mip count of the device size of a data size.
int DeviceMipCount(int width, int height, TextureFormat format)
{
    return CalculateMipMapCount(GetGLTextureSize(width, true, format), GetGLTextureSize(height, true, format),
                                1);
}
} // namespace

Texture2D::Texture2D(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode)
{
    GfxDevice* device = GetTextureDevice();
    // The second ID is reserved at once, although only textures whose device size differs from
    // their data size upload into it.
    m_UnscaledTexID = device != nullptr ? device->CreateTextureID() : NextTextureID();
}

Texture2D::~Texture2D()
{
    // After ReleaseOnMainThread both upload flags are clear, so only the reference to the pixels
    // is left to drop here.
    ReleaseImageData();
}

void Texture2D::ReleaseOnMainThread()
{
    // The device textures are deleted while both IDs are still valid; the base class frees m_TexID
    // and sets it to zero last.
    UnloadDeviceTextures();
    if (m_UnscaledTexID != 0)
    {
        TextureIDMap::Unregister(m_UnscaledTexID);
        if (GfxDevice* device = GetTextureDevice())
            device->FreeTextureID(m_UnscaledTexID);
        m_UnscaledTexID = 0;
    }
    Super::ReleaseOnMainThread();
}

void Texture2D::Reset()
{
    Super::Reset();
    // The base Reset covers only usage mode and colour space.
    m_TextureSettings.Reset();
}

TextureFormat Texture2D::GetTextureFormat() const
{
    if (m_TexData != nullptr)
        return m_TexData->GetFormat();
    // Without pixel data the format last recorded answers, with -1 standing for none recorded.
    // This keeps the format known after DropCPUData.
    return m_CreationFormat == -1 ? kTexFormatARGB32 : TextureFormat(m_CreationFormat);
}

void Texture2D::UnshareTextureData()
{
    // A count of one means that only this texture holds the pixels, so they can be written in
    // place.
    if (m_TexData == nullptr || m_TexData->GetRefCount() <= 1)
        return;
    SharedTextureData* copy = m_TexData->Clone();
    if (copy == nullptr)
    {
        // Out of memory: the shared bytes stay readable, writers find no data.
        ErrorStringObject("Out of memory while copying texture data", GetInstanceID());
        SharedTextureData::Release(m_TexData);
        m_TexData = nullptr;
        return;
    }
    // The old reference is dropped only after Clone has read from it.
    SharedTextureData::Release(m_TexData);
    m_TexData = copy;
}

bool Texture2D::GetWritableImageReference(ImageReference& image, int imageIndex, int mip)
{
    if (m_TexData == nullptr)
        return false;
    UnshareTextureData();
    // Tests the pointer again because UnshareTextureData clears it when the copy fails. Compressed
    // data also ends in false, through GetImageReference.
    return m_TexData != nullptr && m_TexData->GetImageReference(image, imageIndex, mip);
}

void Texture2D::ReleaseImageData()
{
    SharedTextureData::Release(m_TexData);
    m_TexData = nullptr;
    UnloadDeviceTextures();
}

// Leaves the device textures in place, unlike ReleaseImageData. Uploads that hold their own
// reference keep the pixels alive.
void Texture2D::DropCPUData()
{
    SharedTextureData::Release(m_TexData);
    m_TexData = nullptr;
}

void Texture2D::UnloadDeviceTextures()
{
    GfxDevice* device = GetTextureDevice();
    // Each flag stands for one device texture and is cleared even without a device, so the next
    // upload creates the texture anew.
    if (m_Uploaded)
    {
        if (device != nullptr)
            device->DeleteTexture(m_TexID);
        m_Uploaded = false;
    }
    if (m_UnscaledInUse)
    {
        if (device != nullptr)
            device->DeleteTexture(m_UnscaledTexID);
        m_UnscaledInUse = false;
    }
}

void Texture2D::UnloadFromGfxDevice(bool force)
{
    // With the CPU copy dropped, UploadToGfxDevice has nothing to restore from, so the device
    // texture stays unless the caller forces it out.
    if (m_CPUCopyDropped && !force)
        return;
    UnloadDeviceTextures();
}

void Texture2D::UploadToGfxDevice()
{
    if (m_CPUCopyDropped)
        return;
    // A readable texture takes this path even with no data, and UploadTexture then reports the
    // missing pixels.
    if (m_TexData != nullptr || m_IsReadable)
    {
        UploadTexture(true);
        return;
    }
    if (!IsPersistent())
        return;
    // Reloading reads the whole object again and would replace sampling settings changed at run
    // time, so they are put aside and applied again afterwards.
    GLTextureSettings saved = m_TextureSettings;
    GetPersistentManager().ReloadFromDisk(this);
    m_TextureSettings = saved;
    ApplySettings();
}

void Texture2D::ApplySettings()
{
    GfxDevice* device = GetTextureDevice();
    if (device == nullptr)
        return;
    int colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(*device, m_TexID, GetDimension(), HasMipMap(), colorSpace, false);
    // The second device texture gets the same settings, or the two would sample differently.
    if (m_UnscaledInUse)
        m_TextureSettings.Apply(*device, m_UnscaledTexID, GetDimension(), HasMipMap(), colorSpace, false);
}

bool Texture2D::IsNonPowerOfTwoUsable() const
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    // Support level 0 refuses every such size, 1 accepts only textures without mipmaps, and 2
    // accepts both. At level 1 a compressed format can be refused as well, if the device demands
    // powers of two for it.
    if (caps.npotSupport == 0)
        return false;
    if (caps.npotSupport == 1 && caps.npotCompressedNeedsPowerOfTwo &&
        IsCompressedTextureFormat(GetTextureFormat()))
        return false;
    return HasMipMap() ? caps.npotSupport == 2 : true;
}

bool Texture2D::ExtractImage(ImageReference& destination, BlitMode blitMode, bool chooseLevel,
                             int imageIndex) const
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("Texture is not accessible.", GetInstanceID());
        return false;
    }
    ExtractMipImage(*m_TexData, destination, blitMode, chooseLevel, imageIndex);
    return true;
}

bool Texture2D::InitTexture(int width, int height, TextureFormat format, uint32_t flags, int imageCount,
                            int mipCount, intptr_t nativeTexture)
{
    // Sizes above the limit and invalid formats are reported, while negative values further down
    // fail silently. Zero sizes pass; UploadTexture later returns early for them.
    if (width > kMaxTextureDimension || height > kMaxTextureDimension)
    {
        ErrorStringObject("Texture has out of range width / height", GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", GetInstanceID());
        return false;
    }
    if (width < 0 || height < 0 || imageCount < 0)
        return false;

    int64_t imageSize;
    const bool mipmaps = (flags & kTextureCreateMipMaps) != 0;
    if (mipCount != -1)
    {
        imageSize = mipmaps ? CalculateMipChainSize(width, height, format)
                            : CalculateImageSize(width, height, format);
    }
    else if (mipmaps)
    {
        // The computed count follows the device size, whereas the byte size follows the data size.
        mipCount = DeviceMipCount(width, height, format);
        imageSize = CalculateMipChainSize(width, height, format);
    }
    else
    {
        mipCount = 1;
        imageSize = CalculateImageSize(width, height, format);
    }

    // The total has to fit 32 bits together with the spare pixel that Create adds. A total of
    // 4294967290 passes the first test, but 16 more bytes wrap it round to 10, which is smaller,
    // so it is refused.
    const uint64_t total = uint64_t(imageSize) * uint64_t(imageCount);
    if (total > UINT32_MAX ||
        uint32_t(total) + uint32_t(GetUncompressedBytesPerPixel(format)) < uint32_t(total))
        return false;

    if (nativeTexture != 0)
    {
        if (GfxDevice* device = GetTextureDevice())
            device->RegisterNativeTexture(m_TexID, nativeTexture, kTexDim2D);
        // The pixels live in the native texture, so InitTextureInternal is told to make no record
        // for them.
        flags |= kTextureCreateNoCPUData;
    }
    InitTextureInternal(width, height, format, imageSize, flags, imageCount, mipCount);
    return true;
}

void Texture2D::InitTextureInternal(int width, int height, TextureFormat format, int64_t imageSize,
                                    uint32_t flags, int imageCount, int mipCount)
{
    // With the keep flag only the CPU pixels go, and the next upload can fill the existing device
    // textures instead of creating new ones.
    if ((flags & kTextureCreateKeepDeviceTextures) != 0)
        DropCPUData();
    else
        ReleaseImageData();

    const bool mipmaps = (flags & kTextureCreateMipMaps) != 0;
    m_CreationFlags = flags;
    m_TextureDimension = kTexDim2D;
    m_DataWidth = width;
    m_DataHeight = height;
    m_CreationFormat = format;
    m_GLWidth = GetGLTextureSize(width, mipmaps, format);
    m_GLHeight = GetGLTextureSize(height, mipmaps, format);
    const int deviceMips = CalculateMipMapCount(m_GLWidth, m_GLHeight, 1);
    // A requested count is kept only if the device size has that many levels. With nine possible,
    // a request for five stays five, but a request for twelve becomes one, not nine.
    m_MipCount = mipCount >= 1 && deviceMips >= mipCount ? mipCount : 1;

    if ((flags & kTextureCreateNoCPUData) == 0)
    {
        // The pixels are zeroed unless the caller asked for uninitialized memory and so has to
        // fill them itself.
        uint32_t allocation = kSharedTextureDataAllocate;
        if ((flags & kTextureCreateUninitialized) == 0)
            allocation |= kSharedTextureDataZeroFill;
        m_TexData = SharedTextureData::Create(PixelLabelFor(*this), width, height, format, imageSize,
                                              imageCount, m_MipCount, allocation);
        // The record stays after a failed allocation, so size and format can still be read;
        // UploadTexture stops at its HasBytes test.
        if (!m_TexData->HasBytes())
            ErrorStringObject("Out of memory while creating texture data", GetInstanceID());
    }
    // Texel sizes follow the device size, and a zero size gives 1 instead of a division by zero.
    m_TexelSizeX = m_GLWidth > 0 ? 1.0f / float(m_GLWidth) : 1.0f;
    m_TexelSizeY = m_GLHeight > 0 ? 1.0f / float(m_GLHeight) : 1.0f;
    UpdatePOTStatus();
}

void Texture2D::UpdatePOTStatus()
{
    m_PowerOfTwo = IsPowerOfTwoSize(m_DataWidth) && IsPowerOfTwoSize(m_DataHeight);
    // At support level 1 a texture of such a size without mipmaps is switched to clamping. This
    // overwrites the wrap mode in the settings, so it also shows when they are read back.
    if (!m_PowerOfTwo && !HasMipMap() && GetGraphicsCapabilities().npotSupport == 1)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
}

int Texture2D::CalculateMipMapCountForVersion1(int width, int height, TextureFormat format)
{
    // The smaller count wins, so the result exceeds neither the levels of the device size nor
    // those of the data size.
    return std::min(DeviceMipCount(width, height, format), CalculateMipMapCount(width, height, 1));
}

// Checks a stored header and builds the matching record. Returns true only if pixel bytes follow
// and there is memory to read them into; false also covers an empty texture and a valid header
// without bytes. The old data is released first, so a refused header leaves the texture with none.
bool Texture2D::ReadDataHeader(int width, int height, int64_t imageSize, TextureFormat format, int mipCount,
                               int imageCount, uint32_t byteCount, bool forceAllocate)
{
    ReleaseImageData();
    const bool empty = width == 0 && height == 0 && imageSize == 0 && imageCount == 0 && byteCount == 0;
    bool valid = empty;
    if (!empty)
    {
        // Each value has to agree with the others: the image size must be exactly that of the
        // given levels, and the byte count must be zero or cover all images. For example, two
        // images of 1000 bytes allow 0 or 2000, nothing else.
        valid = width >= 1 && width <= kMaxTextureDimension && height >= 1 &&
                height <= kMaxTextureDimension && IsValidTextureFormat(format) && mipCount >= 1 &&
                mipCount <= CalculateMipMapCount(width, height, 1) && imageCount == GetStoredImageCount() &&
                imageSize == CalculateMipMapsSize(width, height, format, mipCount) &&
                (byteCount == 0 || uint64_t(byteCount) == uint64_t(imageSize) * uint64_t(imageCount));
    }
    if (!valid)
    {
        ReportMessageFormat(
            kLogModeError, GetInstanceID(), __LINE__,
            "Texture '%s' is corrupted: %dx%d, format %d, %d mips, %d images of %lld bytes and "
            "%u bytes of image data do not describe a texture",
            GetName(), width, height, int(format), mipCount, imageCount, (long long)imageSize, byteCount);
        // Zero sizes and a single level leave a consistent empty texture behind after the refusal.
        m_DataWidth = m_DataHeight = m_GLWidth = m_GLHeight = 0;
        m_MipCount = 1;
        return false;
    }
    // The stored layout stays as it is; a level too short for the device's
    // whole blocks would be uploaded short (GL refuses it) and read past its bytes.
    if (const int level = empty ? -1 : FirstLevelShortOfWholeBlocks(width, height, format, mipCount);
        level >= 0)
    {
        ReportMessageFormat(
            kLogModeError, GetInstanceID(), __LINE__,
            "Texture '%s' is refused: it is %dx%d in format %d, whose level %d (%dx%d) does not "
            "hold whole 4x4 blocks; ETC and EAC levels need sides that are multiples of 4",
            GetName(), width, height, int(format), level, std::max(1, width >> level),
            std::max(1, height >> level));
        m_DataWidth = m_DataHeight = m_GLWidth = m_GLHeight = 0;
        m_MipCount = 1;
        return false;
    }

    m_DataWidth = width;
    m_DataHeight = height;
    // An empty texture records no format, so GetTextureFormat answers with its default.
    m_CreationFormat = empty ? -1 : format;
    m_GLWidth = GetGLTextureSize(width, mipCount > 1, format);
    m_GLHeight = GetGLTextureSize(height, mipCount > 1, format);
    m_MipCount = mipCount;
    m_TexelSizeX = m_GLWidth > 0 ? 1.0f / float(m_GLWidth) : 1.0f;
    m_TexelSizeY = m_GLHeight > 0 ? 1.0f / float(m_GLHeight) : 1.0f;
    UpdatePOTStatus();
    if (empty)
        return false;

    // With no bytes to read and no need for readable memory, only a header is made.
    // RequestAsyncUpload and FillAsyncUploadRequest still take the level count, image size and
    // image count from it.
    uint32_t allocation = 0;
    if (byteCount != 0 || m_IsReadable || forceAllocate)
        allocation = kSharedTextureDataAllocate | kSharedTextureDataZeroFill;
    m_TexData = SharedTextureData::Create(PixelLabelFor(*this), width, height, format, imageSize, imageCount,
                                          mipCount, allocation);
    if (allocation != 0 && !m_TexData->HasBytes())
    {
        ReportMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                            "Texture '%s': out of memory for %u bytes of image data", GetName(), byteCount);
        return false;
    }
    return byteCount != 0;
}

void Texture2D::SwapTextureDataBytes(TextureFormat format, uint8_t* bytes, int64_t count)
{
    // 16-bit formats swap pairs, so bytes 12 34 become 34 12; the float format reverses groups of
    // four. Other formats stay unchanged, as do leftover bytes at the end that fill no group.
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444)
    {
        for (int64_t i = 0; i + 1 < count; i += 2)
            std::swap(bytes[i], bytes[i + 1]);
    }
    else if (format == kTexFormatARGBFloat)
    {
        for (int64_t i = 0; i + 3 < count; i += 4)
        {
            std::swap(bytes[i], bytes[i + 3]);
            std::swap(bytes[i + 1], bytes[i + 2]);
        }
    }
}

void Texture2D::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    if ((awakeMode & 0x20) != 0)
        return;
    // Streamed textures were handed over in OnLoadedThreaded, so here they are only registered and
    // waited for, not uploaded again.
    if (!m_StreamData.path.empty())
    {
        TextureIDMap::Register(m_TexID, this);
        if ((m_DataWidth != m_GLWidth || m_DataHeight != m_GLHeight) && m_UsageMode != kTexUsagePadded)
            TextureIDMap::Register(GetTextureID(), this);
        GfxDevice* device = GetTextureDevice();
        // The wait comes before the handle is cleared, because the handle names the request to
        // wait for. The CPU record is dropped only after that.
        if (device != nullptr && m_AsyncUpload.IsPending())
        {
            device->WaitForAsyncUpload(m_AsyncUpload.request, int(m_AsyncUpload.seenCompletions),
                                       GetCurrentAsyncUploadBufferSize());
        }
        m_AsyncUpload = AsyncUploadHandle();
        DropCPUData();
        return;
    }
    if (m_TexData != nullptr)
        UploadTexture(false);
}

void Texture2D::OnLoadedThreaded()
{
    Super::OnLoadedThreaded();
    RequestAsyncUpload();
}

void Texture2D::RequestAsyncUpload()
{
    ITextureStreamUploads& uploads = GetTextureStreamUploads();
    // Without a stream path or a working upload service nothing is requested, and the handle stays
    // as it was.
    if (m_StreamData.path.empty() || !uploads.CanUpload())
        return;
    TextureStreamRequest request;
    request.path = PathToAbsolute(m_StreamData.path.c_str());
    request.offset = m_StreamData.offset;
    request.size = m_StreamData.size;
    request.name = GetName();
    request.width = m_DataWidth;
    request.height = m_DataHeight;
    request.format = GetTextureFormat();
    request.texture = this;
    request.texture1 = m_TexID;
    request.mipBias = m_TextureSettings.m_MipBias;
    // A texture already on the device is only refilled. This has to be read before m_Uploaded is
    // set further down, or the create flag would be lost.
    request.uploadFlags = m_Uploaded ? kUploadTextureData : kUploadTextureData | kUploadCreateTexture;
    if (GetClassID() == kClassID && (m_CreationFlags & kTextureCreateDeviceFlag) != 0)
        request.uploadFlags |= kUploadFromCreationFlag;

    const int colorSpace = GetActiveTextureColorSpace();
    // Packs the sampling state into one word, with the level count in the low eight bits. Each
    // value is masked to its field's width so that it cannot spill into the neighbouring field.
    uint32_t settings = uint32_t(CountMipmaps()) & 0xFF;
    settings |= (uint32_t(m_TextureSettings.GetEffectiveAniso()) & 0x3F) << kStreamAnisoShift;
    settings |= (uint32_t(GetDimension()) & 0xF) << kStreamDimensionShift;
    settings |= (uint32_t(m_UsageMode) & 0xF) << kStreamUsageModeShift;
    settings |= (uint32_t(m_TextureSettings.m_FilterMode) & 0x7) << kStreamFilterShift;
    settings |= (uint32_t(m_TextureSettings.m_WrapMode) & 0x3) << kStreamWrapShift;
    settings |= (uint32_t(colorSpace) & 0x3) << kStreamColorSpaceShift;
    if (m_TexData != nullptr && m_TexData->GetMipCount() > 1)
        settings |= kStreamHasMips;
    request.settings = settings;

    // Runs after the word is packed because it corrects several of its fields, and before Submit,
    // which takes the finished request.
    FillAsyncUploadRequest(request);
    m_Uploaded = true;
    AsyncUploadHandle handle;
    if (uploads.Submit(request, handle))
        m_AsyncUpload = handle;
}

void Texture2D::FillAsyncUploadRequest(TextureStreamRequest& request)
{
    const TextureFormat format = GetTextureFormat();
    if (m_TexData != nullptr)
    {
        request.imageSize = m_TexData->GetImageSize();
        request.imageCount = m_TexData->GetImageCount();
    }
    request.width = m_DataWidth;
    request.height = m_DataHeight;
    // The field is cleared before it is written; otherwise an old 1 combined with a new 2 would
    // read as 3.
    request.settings = (request.settings & ~(0x3u << kStreamWrapShift)) |
                       ((uint32_t(m_TextureSettings.m_WrapMode) & 0x3) << kStreamWrapShift);

    const int block = GetTextureFormatBlockSize(format);
    const bool aligned = m_DataWidth % block == 0 && m_DataHeight % block == 0;
    const bool hasMips = (request.settings & kStreamHasMips) != 0;
    // The stored pixels can go up unchanged only if both sides hold whole blocks and the device
    // accepts the size. A 6x8 texture with 4-pixel blocks fails, since 6 % 4 is 2.
    if (aligned && (m_PowerOfTwo || IsNonPowerOfTwoUsable()))
    {
        request.settings &= ~uint32_t(kStreamResample);
        m_TexelSizeX = m_DataWidth > 0 ? 1.0f / float(m_DataWidth) : 1.0f;
        m_TexelSizeY = m_DataHeight > 0 ? 1.0f / float(m_DataHeight) : 1.0f;
    }
    else
    {
        request.settings |= kStreamResample;
        // Describes two conversion targets: the texture's own format, and RGBA32 in its place if
        // that format is compressed. For uncompressed formats both entries are alike.
        const TextureFormat formats[2] = {format,
                                          IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format};
        for (int i = 0; i < 2; ++i)
        {
            TextureStreamImage& image = request.converted[i];
            image.format = formats[i];
            image.width = GetGLTextureSize(m_DataWidth, hasMips, formats[i]);
            image.height = GetGLTextureSize(m_DataHeight, hasMips, formats[i]);
            image.size = hasMips ? CalculateMipChainSize(image.width, image.height, formats[i])
                                 : CalculateImageSize(image.width, image.height, formats[i]);
            image.imageCount = request.imageCount;
        }
        if (m_UsageMode == kTexUsagePadded)
        {
            // Padded textures adopt the converted size as their device size, which the level count
            // and the size comparison below then use.
            m_GLWidth = request.converted[1].width;
            m_GLHeight = request.converted[1].height;
        }
    }

    const int mipCount = HasMipMap() ? CalculateMipMapCount(m_GLWidth, m_GLHeight, 1) : 1;
    request.mipCount = mipCount;
    // Replaces the provisional count in the low eight bits now that the device size is final.
    request.settings = (request.settings & ~0xFFu) | (uint32_t(mipCount) & 0xFF);
    request.glWidth = m_GLWidth;
    request.glHeight = m_GLHeight;

    // Equal sizes need one device texture. Otherwise a second one is requested, except in padded
    // mode, where the texel size is matched to the enlarged texture instead.
    if (m_DataWidth == m_GLWidth && m_DataHeight == m_GLHeight)
    {
        request.settings &= ~uint32_t(kStreamUnscaledCopy);
    }
    else if (m_UsageMode != kTexUsagePadded)
    {
        request.settings |= kStreamUnscaledCopy;
        m_UnscaledInUse = true;
        request.texture2 = GetTextureID();
    }
    else
    {
        m_TexelSizeX = m_GLWidth > 0 ? 1.0f / float(m_GLWidth) : 1.0f;
        m_TexelSizeY = m_GLHeight > 0 ? 1.0f / float(m_GLHeight) : 1.0f;
    }
}

SharedTextureData* Texture2D::CreateScaledData(TextureFormat format) const
{
    // Both copies take the device size of the texture's own format, so that
    // a compressed texture's RGBA32 copy matches its padded blocks.
    const bool mipmaps = HasMipMap();
    const int width = m_GLWidth;
    const int height = m_GLHeight;
    const int mipCount = mipmaps ? CalculateMipMapCount(width, height, 1) : 1;
    const int64_t imageSize =
        mipmaps ? CalculateMipChainSize(width, height, format) : CalculateImageSize(width, height, format);
    // The caller owns the returned reference. Zero fill gives a defined value to pixels that
    // resampling does not write.
    return SharedTextureData::Create(kMemTexture, width, height, format, imageSize,
                                     m_TexData->GetImageCount(), mipCount,
                                     kSharedTextureDataAllocate | kSharedTextureDataZeroFill);
}

// Yields the data for the main and the second device texture. On every path the caller receives
// two references to give up, even when both point to the same record. m_TexData must not be null.
void Texture2D::PrepareUploadData(SharedTextureData*& upload, SharedTextureData*& unscaled)
{
    if (m_TextureDimension == 1)
        m_TextureDimension = kTexDim2D;
    const TextureFormat format = m_TexData->GetFormat();
    const int block = GetTextureFormatBlockSize(format);
    if (m_DataWidth % block == 0 && m_DataHeight % block == 0 && (m_PowerOfTwo || IsNonPowerOfTwoUsable()))
    {
        // One reference for each output, on top of the texture's own, so that both can be released
        // independently.
        m_TexData->AddRef();
        m_TexData->AddRef();
        upload = unscaled = m_TexData;
        m_TexelSizeX = 1.0f / float(m_DataWidth);
        m_TexelSizeY = 1.0f / float(m_DataHeight);
        return;
    }

    const bool padded = m_UsageMode == kTexUsagePadded;
    // A compressed texture gets its main copy in RGBA32, while the second copy keeps the original
    // format. Padded mode needs only the second.
    upload =
        padded ? nullptr : CreateScaledData(IsCompressedTextureFormat(format) ? kTexFormatRGBA32 : format);
    unscaled = CreateScaledData(format);
    for (int image = 0; image < m_TexData->GetImageCount(); ++image)
    {
        // Both copies are made with the same size and mipmap setting, so one level count serves
        // for both.
        const int levels = unscaled->GetMipCount();
        for (int mip = 0; mip < levels; ++mip)
        {
            if (upload != nullptr)
                ResampleImageForUpload(*m_TexData, *upload, image, mip, false);
            ResampleImageForUpload(*m_TexData, *unscaled, image, mip, true);
        }
    }
    if (padded)
    {
        // In padded mode the padded copy becomes the main upload, and the original data fills the
        // other output with a reference of its own.
        upload = unscaled;
        m_TexData->AddRef();
        unscaled = m_TexData;
    }
}

// Sends the current pixels to the device, creating the textures where needed or where forceCreate
// is set. Missing pixels and failed preparation are reported; a zero size, no device or a record
// without bytes returns quietly.
void Texture2D::UploadTexture(bool forceCreate)
{
    if (m_TexData == nullptr)
    {
        ErrorStringObject("No texture data available to upload", GetInstanceID());
        return;
    }
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0)
        return;
    GfxDevice* device = GetTextureDevice();
    if (device == nullptr || !m_TexData->HasBytes())
        return;

    SharedTextureData* upload = nullptr;
    SharedTextureData* unscaled = nullptr;
    PrepareUploadData(upload, unscaled);
    if (!upload->HasBytes() || !unscaled->HasBytes())
    {
        ErrorStringObject("Out of memory while preparing a texture upload", GetInstanceID());
        // Both references are dropped here because the device has not taken over either of them
        // yet.
        SharedTextureData::Release(upload);
        SharedTextureData::Release(unscaled);
        return;
    }
    if (m_UsageMode == kTexUsagePadded)
    {
        // Takes the device size from what is really sent. If the stored data needed no resampling,
        // this is the data size itself. It has to come before the level count below, which is
        // computed from it.
        m_GLWidth = upload->GetWidth();
        m_GLHeight = upload->GetHeight();
        m_TexelSizeX = 1.0f / float(m_GLWidth);
        m_TexelSizeY = 1.0f / float(m_GLHeight);
    }
    const int mipCount = HasMipMap() ? CalculateMipMapCount(m_GLWidth, m_GLHeight, 1) : 1;
    const int colorSpace = GetActiveTextureColorSpace();

    uint32_t flags = kUploadTextureData;
    if (forceCreate || !m_Uploaded)
        flags |= kUploadCreateTexture;
    if ((m_CreationFlags & kTextureCreateDeviceFlag) != 0)
        flags |= kUploadFromCreationFlag;
    // The level count is capped by what the data holds: if the device size allows nine levels and
    // the data has four, four are sent.
    UploadTexture2DToDevice(m_TexID, upload->GetData(), upload->GetImageSize(), upload->GetWidth(),
                            upload->GetHeight(), std::min(mipCount, upload->GetMipCount()),
                            upload->GetFormat(), m_IsReadable ? flags | kUploadReadable : flags, m_UsageMode,
                            colorSpace, GetMasterTextureLimit(), *device);
    // Repeated uploads register again without effect, since an ID already in the map keeps its
    // entry.
    TextureIDMap::Register(m_TexID, this);
    // The last argument tells whether the uploaded size is not a power of two: false for 256x128,
    // true for 100x64.
    m_TextureSettings.Apply(*device, m_TexID, GetDimension(), upload->GetMipCount() > 1, colorSpace,
                            !(IsPowerOfTwoSize(upload->GetWidth()) && IsPowerOfTwoSize(upload->GetHeight())));
    m_Uploaded = true;
    // The reference passes to the device here instead of being released directly, so upload must
    // not be used after this line.
    device->ReleaseSharedObjectLabel19(upload);

    // One device texture is enough in padded mode or when data and device sizes agree, so the
    // second reference is simply dropped.
    if (m_UsageMode == kTexUsagePadded || (m_DataWidth == m_GLWidth && m_DataHeight == m_GLHeight))
    {
        SharedTextureData::Release(unscaled);
    }
    else
    {
        uint32_t unscaledFlags = kUploadTextureData;
        // m_UnscaledInUse does for the second texture what m_Uploaded does for the first, so it is
        // tested before it is set below.
        if (forceCreate || !m_UnscaledInUse)
            unscaledFlags |= kUploadCreateTexture;
        if ((m_CreationFlags & kTextureCreateDeviceFlag) != 0)
            unscaledFlags |= kUploadFromCreationFlag;
        m_UnscaledInUse = true;
        const TextureID id = GetTextureID();
        UploadTexture2DToDevice(id, unscaled->GetData(), unscaled->GetImageSize(), unscaled->GetWidth(),
                                unscaled->GetHeight(), unscaled->GetMipCount(), unscaled->GetFormat(),
                                unscaledFlags, m_UsageMode, colorSpace, GetMasterTextureLimit(), *device);
        TextureIDMap::Register(id, this);
        m_TextureSettings.Apply(
            *device, id, GetDimension(), unscaled->GetMipCount() > 1, colorSpace,
            !(IsPowerOfTwoSize(unscaled->GetWidth()) && IsPowerOfTwoSize(unscaled->GetHeight())));
        device->ReleaseSharedObjectLabel19(unscaled);
    }
    device->SetTextureName(m_TexID, GetName());
    // The texture gives up only its own reference. Afterwards UploadToGfxDevice can bring a
    // persistent texture back only by reloading it from disk.
    if (!m_IsReadable)
        DropCPUData();
}

void Texture2D::RebuildMipsAndUpload()
{
    // The levels are rebuilt first so that the upload sends the new ones. If rebuilding is
    // refused, as for compressed formats, the upload still goes ahead with the old levels.
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UploadKeepingMips()
{
    UploadTexture(false);
}

// Recomputes the lower levels of every image from its level 0, in place if the record holds the
// full chain and through a temporary buffer if not.
void Texture2D::RebuildMipMap()
{
    if (!HasMipMap() || m_TexData == nullptr)
        return;
    const TextureFormat format = m_TexData->GetFormat();
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // Uploads in flight may still read these pixels, so they are made private before anything is
    // written. Level pointers are fetched only afterwards, as the copy lies at another address.
    UnshareTextureData();
    if (m_TexData == nullptr || !m_TexData->HasBytes())
        return;
    const int width = m_TexData->GetWidth(), height = m_TexData->GetHeight();
    const int fullCount = CalculateMipMapCount(width, height, 1);
    const int storedCount = m_TexData->GetMipCount();
    for (int image = 0; image < m_TexData->GetImageCount(); ++image)
    {
        uint8_t* levels = m_TexData->GetLevel(image, 0);
        // CreateMipMap is given no level count, so it may write straight into the record only if
        // there is room for the full chain.
        if (storedCount >= fullCount &&
            m_TexData->GetImageSize() >= CalculateMipChainSize(width, height, format))
        {
            CreateMipMap(levels, width, height, 1, format);
            continue;
        }
        // A chain shorter than the full one: build the full chain aside and keep its top levels.
        const int64_t chain = CalculateMipChainSize(width, height, format);
        uint8_t* scratch = static_cast<uint8_t*>(TAVRO_MALLOC_NULL(kMemTempAlloc, uint64_t(chain)));
        // Stops at the first failed allocation: images already handled keep their new levels, and
        // the rest keep their old ones.
        if (scratch == nullptr)
            return;
        // Only level 0 is needed as input; the levels after it are generated in the buffer.
        std::memcpy(scratch, levels, size_t(CalculateImageSize(width, height, format)));
        CreateMipMap(scratch, width, height, 1, format);
        // Copies back just what the record stores. A 4x4 image at 4 bytes per pixel has levels of
        // 64, 16 and 4 bytes, so a record with two levels takes the first 80.
        std::memcpy(levels, scratch, size_t(m_TexData->GetImageSize()));
        TAVRO_FREE(kMemTempAlloc, scratch);
    }
}
