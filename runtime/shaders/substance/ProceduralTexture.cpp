/*
 * Keeps one output texture of a procedural material on the graphics device, moving it from a
 * placeholder or stored baked pixels to results from the kit. The upload state records the stage:
 * 0 for nothing, 1 for the placeholder, 3 for baked data and 4 for a generated result. Flag 2 says
 * that a device texture exists, and flag 4 that a clone has yet to replace its source in the
 * material's properties. Loading picks the first upload, and UploadResult then updates or
 * recreates the device texture. Pixel reads come from the baked bytes in memory, not from the
 * device.
 */
#include "runtime/shaders/substance/ProceduralTexture.h"

#include <algorithm>
#include <cstring>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/graphics/image/Image.h"
#include "runtime/graphics/texture/TextureUpload.h"
#include "runtime/persistence/persistentmanager/PersistentManager.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"
#include "runtime/shaders/substance/ProceduralMaterial.h"

IMPLEMENT_OBJECT_SERIALIZE(ProceduralTexture)

namespace
{
void ClampOutputFormat(int32_t& format)
{
    // The unsigned cast lets one comparison catch both ends: -1 becomes 4294967295 and falls back
    // to 0, as does 4, while 0 to 3 pass unchanged.
    if (uint32_t(format) > 3)
        format = 0;
}

bool IsKnownFormat(int32_t format)
{
    return format > 0 && format < kTexFormatTotalCount;
}
} // namespace

template <class TransferFunction> void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    // A reference remap needs only the material reference, so it leaves before the plain values
    // below.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        ClampOutputFormat(m_OutputInfo.Format);
        return;
    }
    transfer.Transfer(m_OutputInfo.m_SubstanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_OutputInfo.Type, "Type");
    transfer.Transfer(m_OutputInfo.AlphaSource, "AlphaSource");
    transfer.Transfer(m_OutputInfo.m_AlphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_OutputInfo.AlphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Transfer(m_OutputInfo.m_AlphaSourceIsInverted, "m_AlphaSourceIsInverted");
    transfer.Align();
    transfer.Transfer(m_OutputInfo.m_Mipmaps, "m_Mipmaps");
    transfer.Transfer(m_OutputInfo.Format, "Format");
    ClampOutputFormat(m_OutputInfo.Format);
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    // The stored name differs from the member's; changing the string would stop existing data from
    // matching this field.
    transfer.Transfer(m_UsageMode, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    // The check compares the bytes with the parameters, so it must wait until both have been read.
    if constexpr (TransferFunction::IsReading())
        DropMismatchedBakedData();
}

ProceduralTexture::ProceduralTexture(MemLabelId label, ObjectCreationMode mode)
    : Texture(label, mode), m_BakedData(kMemTexture)
{
}

ProceduralTexture::~ProceduralTexture() = default;

// Guards later code that trusts the baked parameters when it reads the bytes. The byte count must
// equal the whole mip chain: a 4 by 4 RGBA32 image with 3 levels needs 64 + 16 + 4 = 84 bytes, and
// any other size is dropped.
void ProceduralTexture::DropMismatchedBakedData()
{
    if (m_BakedData.empty())
        return;
    const TextureParameters& baked = m_BakedParameters;
    // The range and format tests come first, so the size calculation runs only on positive
    // dimensions and a known format.
    bool sound = baked.width > 0 && baked.height > 0 && baked.mipLevels > 0 &&
                 IsKnownFormat(baked.textureFormat) &&
                 CalculateMipMapsSize(baked.width, baked.height, TextureFormat(baked.textureFormat),
                                      baked.mipLevels) == int64_t(m_BakedData.size());
    if (sound)
        return;
    ReportMessageFormat(
        kLogModeError, GetInstanceID(), __LINE__,
        "ProceduralTexture %s: its baked data does not match its baked parameters and is dropped", GetName());
    // With the bytes gone, OnLoaded takes its placeholder branch instead of uploading.
    m_BakedData.clear_dealloc();
    m_BakedParameters = TextureParameters();
}

void ProceduralTexture::ReleaseOnMainThread()
{
    UnloadFromGfxDevice(false);
    Super::ReleaseOnMainThread();
}

void ProceduralTexture::UpdateOutputFormat()
{
    m_OutputInfo.outputTextureFormat = GetSubstanceOutputTextureFormat(m_OutputInfo.Format);
    // Mode 3 is rewritten in the member itself, so the record and the later uploads agree. A
    // second run changes nothing, which matters because both load callbacks call this.
    if (m_UsageMode == 3)
        m_UsageMode = 4;
    m_OutputInfo.usageMode = m_UsageMode;
}

void ProceduralTexture::OnLoadedThreaded()
{
    UpdateOutputFormat();
}

void ProceduralTexture::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // The record carries the texture's own ID, so a copy of it still identifies the texture it
    // describes.
    m_OutputInfo.textureInstanceID = GetInstanceID();
    // The result is discarded; the call is made only for the effect of resolving the reference.
    // Bit 2 of the mode skips it, while mode 4, used for clones, does not.
    if ((awakeMode & 2) == 0)
        m_SubstanceMaterial.Get();
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        // Baked pixels may replace nothing or the placeholder, but a second load must not
        // overwrite a texture in state 3 or 4.
        if (m_OutputInfo.uploadState == 0 || m_OutputInfo.uploadState == 1)
            UploadBakedData();
    }
    else if (m_OutputInfo.uploadState == 0)
        UploadPlaceholder();
    UpdateOutputFormat();
}

void ProceduralTexture::ApplySettingsOnDevice(bool hasMipLevels, int colorSpace)
{
    if (GfxDevice* device = GetTextureDevice())
        m_TextureSettings.Apply(*device, m_TexID, kTexDim2D, hasMipLevels, colorSpace, false);
}

void ProceduralTexture::UploadBakedData()
{
    UnloadFromGfxDevice(false);
    GfxDevice* device = GetTextureDevice();
    // Returning here leaves the baked bytes in memory, so UploadToGfxDevice can try again later.
    if (device == nullptr)
        return;
    const TextureParameters& baked = m_BakedParameters;
    m_TexelSizeX = 1.0f / float(baked.width);
    m_TexelSizeY = 1.0f / float(baked.height);
    int colorSpace = GetActiveTextureColorSpace();
    UploadTexture2DToDevice(m_TexID, m_BakedData.data(), int64_t(m_BakedData.size()), baked.width,
                            baked.height, baked.mipLevels, TextureFormat(baked.textureFormat), 2, m_UsageMode,
                            colorSpace, GetMasterTextureLimit(), *device);
    TextureIDMap::Register(m_TexID, this);
    // UnloadFromGfxDevice deletes the device texture only when this flag is set, so each
    // successful upload must set it.
    m_OutputInfo.flags |= 2;
    m_OutputInfo.uploadState = 3;
    ApplySettingsOnDevice(baked.mipLevels != 1, colorSpace);
    // UploadResult compares these four values with the next result to decide whether the device
    // texture can be updated in place.
    m_UploadedWidth = uint32_t(baked.width);
    m_UploadedHeight = uint32_t(baked.height);
    m_UploadedMipCount = uint32_t(baked.mipLevels);
    m_UploadedFormat = uint32_t(baked.textureFormat);
    // Emptied, not freed: a readable result refills it at the same size.
    m_BakedData.resize_uninitialized(0);
}

void ProceduralTexture::UploadPlaceholder()
{
    UnloadFromGfxDevice(false);
    GfxDevice* device = GetTextureDevice();
    if (device == nullptr)
        return;
    // Bytes follow the ARGB32 order: alpha 255, red 0, green 0, blue 255.
    static const uint8_t kOpaqueBlue[4] = {0xFF, 0x00, 0x00, 0xFF};
    device->UploadTexture2D(m_TexID, kTexDim2D, kOpaqueBlue, 4, 1, 1, kTexFormatARGB32, 1, 1, m_UsageMode,
                            ColorSpace(0));
    TextureIDMap::Register(m_TexID, this);
    m_OutputInfo.flags |= 2;
    // State 1 still lets OnLoaded replace the placeholder with baked data. The uploaded size is
    // not recorded, so the placeholder does not count as data in CopyOutputInfo.
    m_OutputInfo.uploadState = 1;
    ApplySettingsOnDevice(false, 0);
}

void ProceduralTexture::UploadResult(SubstanceOutputResult& result)
{
    // Zero stands for a full chain: a 256 by 256 result gets 9 levels, from 256 down to 1. The
    // count is written back into the caller's result.
    if (result.mipmaps == 0)
        result.mipmaps = uint8_t(CalculateMipMapCount(result.width, result.height, 1));
    TextureFormat format = kTexFormatRGBA32;
    if (!TextureFormatOfKitCode(result.format, format))
    {
        ReportMessageFormat(
            kLogModeError, GetInstanceID(), __LINE__,
            "Substance output format %d is not supposed to be generated by the Substance engine",
            int(result.format));
        format = kTexFormatRGBA32;
    }
    const uint32_t width = result.width, height = result.height, mips = result.mipmaps;
    uint32_t uploadFlags = 0;
    // A changed size, level count or format needs a new device texture: going from 512 by 512 with
    // 10 levels to 256 by 256 with 9 deletes the old one and passes flag 2. An identical layout
    // passes 0 and keeps the texture.
    if (width != m_UploadedWidth || height != m_UploadedHeight || mips != m_UploadedMipCount ||
        uint32_t(format) != m_UploadedFormat)
    {
        UnloadFromGfxDevice(false);
        uploadFlags = 2;
    }
    GfxDevice* device = GetTextureDevice();
    if (device == nullptr || width == 0 || height == 0)
        return;
    m_TexelSizeX = 1.0f / float(width);
    m_TexelSizeY = 1.0f / float(height);
    int colorSpace = GetActiveTextureColorSpace();
    UploadTexture2DToDevice(m_TexID, static_cast<const uint8_t*>(result.buffer),
                            CalculateMipMapsSize(int(width), int(height), format, int(mips)), int(width),
                            int(height), int(mips), format, uploadFlags, m_UsageMode, colorSpace,
                            GetMasterTextureLimit(), *device);
    TextureIDMap::Register(m_TexID, this);
    m_OutputInfo.flags |= 2;
    m_UploadedWidth = width;
    m_UploadedHeight = height;
    m_UploadedMipCount = mips;
    m_UploadedFormat = uint32_t(format);
    // Only readable materials pay for a copy in main memory, and only for RGBA32 results;
    // GetPixels32 reads from this copy.
    if (m_Material != nullptr && format == kTexFormatRGBA32 && m_Material->IsReadable())
    {
        m_BakedData.resize_uninitialized(size_t(width) * height * 4);
        std::memcpy(m_BakedData.data(), result.buffer, m_BakedData.size());
        m_BakedParameters = {int32_t(width), int32_t(height), int32_t(mips), int32_t(format)};
    }
    // A clone is put into its material here, not when it is created, so the material keeps showing
    // the source's texture until the clone has a real result.
    if ((m_OutputInfo.flags & 4) != 0)
        UpdateMaterialReferences();
    ApplySettingsOnDevice(mips != 1, colorSpace);
    // From here on, OnLoaded uploads neither baked data nor a placeholder over the result.
    m_OutputInfo.uploadState = 4;
}

void ProceduralTexture::UpdateMaterialReferences()
{
    // Cleared before the material test, so the replacement is attempted once and not on every
    // later result.
    m_OutputInfo.flags &= ~4u;
    if (m_Material == nullptr)
        return;
    // The clone's material still names the source texture in its saved
    // properties (and the sheet built from them).
    std::vector<int32_t> names;
    for (const auto& entry : m_Material->GetSavedProperties().m_TexEnvs)
    {
        Texture* named =
            dynamic_object_cast<Texture>(FindLiveObjectByInstanceID(entry.second.m_Texture.GetInstanceID()));
        // Properties are matched by device texture ID, against the one CloneForMaterial took from
        // the source; other textures in the material keep their slots.
        if (named != nullptr && named != this && named->GetTextureID() == m_PreviousTextureID)
            names.push_back(entry.first);
    }
    // Names are gathered first and set afterwards, because SetTexture may alter the map that the
    // loop above walks.
    for (int32_t name : names)
        m_Material->SetTexture(name, this);
}

void ProceduralTexture::UnloadFromGfxDevice(bool)
{
    if ((m_OutputInfo.flags & 2) == 0)
        return;
    if (GfxDevice* device = GetTextureDevice())
        device->DeleteTexture(m_TexID);
    // Flag and state are reset even without a device, so the next load can upload again. The
    // recorded upload size stays until ForgetUploadedParameters clears it.
    m_OutputInfo.flags &= ~2u;
    m_OutputInfo.uploadState = 0;
}

void ProceduralTexture::UploadToGfxDevice()
{
    // A width of zero means that there is no baked image to restore.
    if (m_BakedParameters.width == 0)
        return;
    if (!m_BakedData.empty())
    {
        UploadBakedData();
        return;
    }
    // UploadBakedData empties the bytes once they are on the device, so restoring the texture
    // afterwards means reading the object from disk again. An object that is not persistent has no
    // such source and is left alone.
    if (IsPersistent())
        GetPersistentManager().ReloadFromDisk(this);
}

void ProceduralTexture::ForgetUploadedParameters()
{
    // A width of zero matches no usable result, so the next one recreates the device texture; it
    // also makes CopyOutputInfo report no data.
    m_UploadedWidth = 0;
    m_UploadedHeight = 0;
    m_UploadedMipCount = 0;
    m_UploadedFormat = kNoFormat;
}

void ProceduralTexture::SetMaterialIfUnset(ProceduralMaterial* material)
{
    // The first material wins; later calls with another one have no effect.
    if (m_Material == nullptr)
        m_Material = material;
}

void ProceduralTexture::CopyOutputInfo(SubstanceOutputInfo& info, const ProceduralTexture* texture)
{
    if (texture == nullptr)
    {
        // The output format is the one value that survives the reset of a record without a
        // texture, so it is saved across the assignment.
        int32_t format = info.outputTextureFormat;
        info = SubstanceOutputInfo();
        info.outputTextureFormat = format;
        info.AlphaSourceIsGrayscale = true;
        info.hasData = false;
        return;
    }
    info = texture->m_OutputInfo;
    // A recorded upload width is what counts as holding data, whatever the source record said.
    info.hasData = texture->m_UploadedWidth != 0;
    info.usageMode = texture->m_UsageMode;
}

void ProceduralTexture::SetOutputInfo(const SubstanceOutputInfo& info)
{
    // Flags and upload state describe this texture's device side, and the incoming record may be a
    // copy taken before they last changed. They are kept, or an old copy could hide a live device
    // texture from UnloadFromGfxDevice.
    uint32_t flags = m_OutputInfo.flags;
    int32_t uploadState = m_OutputInfo.uploadState;
    m_OutputInfo = info;
    m_OutputInfo.flags = flags;
    m_OutputInfo.uploadState = uploadState;
    m_OutputInfo.hasData = m_UploadedWidth != 0;
}

// Makes a texture that has its own placeholder but describes the same output as the source. It
// returns null when the object cannot be created. The pixels are not copied; they arrive with the
// clone's first UploadResult.
ProceduralTexture* ProceduralTexture::CloneForMaterial(const ProceduralTexture& source,
                                                       ProceduralMaterial* material)
{
    ProceduralTexture* clone = dynamic_object_cast<ProceduralTexture>(
        CreateObjectOfClass(kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    if (clone == nullptr)
        return nullptr;
    clone->Reset();
    // Runs before the source's record is copied in, so that the upload state and flag saved below
    // are the clone's own.
    clone->OnLoaded(4);
    clone->m_SubstanceMaterial.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0);
    clone->m_Material = material;
    // The clone keeps what its own placeholder upload recorded, not the
    // source's device state.
    const uint32_t uploaded = clone->m_OutputInfo.flags & 2u;
    const int32_t uploadState = clone->m_OutputInfo.uploadState;
    CopyOutputInfo(clone->m_OutputInfo, &source);
    clone->m_OutputInfo.textureInstanceID = clone->GetInstanceID();
    clone->m_OutputInfo.uploadState = uploadState;
    clone->m_OutputInfo.hasData = false;
    // Bits 2, 4 and 8 from the source are dropped, then the pending replacement and the clone's
    // own upload bit are added. Source flags 10 with an uploaded placeholder give 0 | 4 | 2 = 6;
    // without a device the result is 4.
    clone->m_OutputInfo.flags = (clone->m_OutputInfo.flags & ~(2u | 4u | 8u)) | 4u | uploaded;
    clone->m_PreviousTextureID = source.GetTextureID();
    clone->SetName(source.GetName());
    clone->SetUsageMode(source.GetUsageMode());
    clone->SetStoredColorSpace(source.GetStoredColorSpace());
    return clone;
}

// The caller's buffer must hold baked width * height * 4 bytes, written as RGBA32 rows without
// padding: 64 by 32 needs 8192 bytes. On false, nothing has been written to it.
bool ProceduralTexture::GetPixels32(uint8_t* buffer) const
{
    const char* owner = m_Material != nullptr ? m_Material->GetName() : GetName();
    if (m_OutputInfo.Format != 1)
    {
        ReportMessageFormat(
            kLogModeWarningWithPosition, GetInstanceID(), __LINE__,
            "Substance %s should be set to RAW in order to use GetPixels32 on its texture outputs.", owner);
        return false;
    }
    if (m_Material != nullptr && !m_Material->IsReadable())
    {
        ReportMessageFormat(kLogModeWarningWithPosition, GetInstanceID(), __LINE__,
                            "The isReadable property of Substance %s should be set to true in order to use "
                            "GetPixels32 on its texture outputs.",
                            owner);
        return false;
    }
    const TextureParameters& baked = m_BakedParameters;
    if (m_BakedData.empty() ||
        (baked.textureFormat != kTexFormatRGBA32 && baked.textureFormat != kTexFormatARGB32))
        return false;
    // The const_cast only satisfies the image type; this side of the blit is read, not written. An
    // ARGB32 source has its channels reordered by the blit.
    ImageReference source(baked.width, baked.height, baked.width * 4, TextureFormat(baked.textureFormat),
                          const_cast<uint8_t*>(m_BakedData.data()));
    ImageReference destination(baked.width, baked.height, baked.width * 4, kTexFormatRGBA32, buffer);
    destination.BlitImage(source, kBlitCopy);
    return true;
}

bool ProceduralTexture::ExtractImage(ImageReference& destination, BlitMode blitMode, bool, int) const
{
    if (destination.GetImageData() == nullptr)
        return false;
    const TextureParameters& baked = m_BakedParameters;
    // Row bytes are part of the test because GetPixels32 writes tight rows: at width 100 the
    // destination must use exactly 400 bytes per row to be filled directly.
    const bool sameSize = destination.GetWidth() == baked.width && destination.GetHeight() == baked.height &&
                          destination.GetRowBytes() == baked.width * 4;
    bool read = false;
    if (destination.GetFormat() == kTexFormatRGBA32 && sameSize)
        read = GetPixels32(destination.GetImageData());
    else if (baked.width > 0 && baked.height > 0)
    {
        // Another size is scaled into the destination, never copied past it.
        Image temporary(baked.width, baked.height, kTexFormatRGBA32);
        read = GetPixels32(temporary.GetImageData());
        if (read)
        {
            // A plain copy cannot change the size, so it becomes a bilinear scale when the
            // dimensions differ. With equal dimensions, where only format or row size differs, the
            // caller's mode is kept.
            bool scales = destination.GetWidth() != baked.width || destination.GetHeight() != baked.height;
            destination.BlitImage(temporary, scales && blitMode == kBlitCopy ? kBlitBilinearScale : blitMode);
        }
    }
    if (!read)
        ErrorStringObject("Texture data not accessible.", GetInstanceID());
    return read;
}
