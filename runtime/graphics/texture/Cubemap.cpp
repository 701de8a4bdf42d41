/*
 * Builds and uploads cube textures on top of the 2-D texture code. InitTexture checks the face
 * size and has the base class allocate six images; the upload, streaming and mipmap paths then
 * rely on that six-image layout and stop or report when it does not hold. Both the direct upload
 * and the streamed one force the clamp wrap mode.
 */
#include "runtime/graphics/texture/Cubemap.h"

#include <bit>

#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/graphics/texture/TextureUpload.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

IMPLEMENT_OBJECT_CLASS(Cubemap, nullptr, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Cubemap)

namespace
{
constexpr int kCubeFaces = 6;
}

Cubemap::Cubemap(MemLabelId label, ObjectCreationMode mode)
    : Texture2D(label, mode), m_SourceTextures(kMemTexture)
{
    m_SourceTextures.resize_initialized(kCubeFaces);
}

Cubemap::~Cubemap() = default;

bool Cubemap::InitTexture(int width, int height, TextureFormat format, uint32_t flags, int, int mipCount,
                          intptr_t nativeTexture)
{
    // The sign is tested before the cast to unsigned: INT_MIN would become 0x80000000, which has a
    // single bit set and would pass as a power of two.
    if (width <= 0 || height <= 0 || !std::has_single_bit(uint32_t(width)) ||
        !std::has_single_bit(uint32_t(height)))
    {
        ErrorStringObject("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    // Width is passed for both sides, as they are equal by now, and the fixed face count takes the
    // place of the caller's image count.
    return Texture2D::InitTexture(width, width, format, flags, kCubeFaces, mipCount, nativeTexture);
}

void Cubemap::UploadTexture(bool forceCreate)
{
    if (m_GLWidth != m_GLHeight || m_TexData == nullptr || m_TexData->GetImageCount() != kCubeFaces)
    {
        ErrorString("GetGLWidth() != GetGLHeight() || GetImageCount() != 6");
        return;
    }
    GfxDevice* device = GetTextureDevice();
    if (device == nullptr || !m_TexData->HasBytes())
        return;
    // Unsharing may change m_TexData, so the pointer is tested again before it is used.
    UnshareTextureData();
    if (m_TexData == nullptr)
        return;
    // This extra reference keeps the pixels alive for the upload. It is given back through the
    // device, and is separate from the texture's own reference, which DropCPUData may end below.
    m_TexData->AddRef();
    uint32_t flags = kUploadTextureData;
    if (forceCreate || !m_Uploaded)
        flags |= kUploadCreateTexture;
    // The smaller count keeps the upload within the levels that the pixel data holds.
    const int mipCount = std::min(CountMipmaps(), m_TexData->GetMipCount());
    UploadCubemapToDevice(m_TexID, m_TexData->GetData(), m_TexData->GetImageSize() * kCubeFaces,
                          m_TexData->GetImageSize(), m_GLWidth, mipCount, m_TexData->GetFormat(), flags,
                          GetActiveTextureColorSpace(), *device);
    device->ReleaseSharedObjectLabel19(m_TexData);
    TextureIDMap::Register(m_TexID, this);
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    Texture::ApplySettings();
    m_Uploaded = true;
    device->SetTextureName(m_TexID, GetName());
    // The CPU copy may go only after the upload has been given its pointer.
    if (!m_IsReadable)
        DropCPUData();
}

void Cubemap::FillAsyncUploadRequest(TextureStreamRequest& request)
{
    if (m_TexData != nullptr)
    {
        request.imageSize = m_TexData->GetImageSize();
        request.imageCount = m_TexData->GetImageCount();
    }
    request.uploadUnits = 1;
    request.width = m_GLWidth;
    request.height = m_GLHeight;
    request.glWidth = m_GLWidth;
    request.glHeight = m_GLHeight;
    request.mipCount = CountMipmaps();
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // Clears the two wrap bits before setting them, so the other settings in the word survive.
    request.settings =
        (request.settings & ~(0x3u << kStreamWrapShift)) | (uint32_t(kTexWrapClamp) << kStreamWrapShift);
    request.settings &= ~uint32_t(kStreamResample | kStreamUnscaledCopy);
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    if (IsCompressedTextureFormat(GetTextureFormat()))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // The base class does the filtering; the face count is checked first so that it works on a
    // full cube.
    if (m_TexData == nullptr || m_TexData->GetImageCount() != kCubeFaces)
    {
        ErrorStringObject("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    Texture2D::RebuildMipMap();
}
