/*
 * Holds a block of 32-bit texels and moves it to and from a tagged binary stream. Load checks
 * tags, version and sizes in stream order, and only then lets Resize allocate the pixels that the
 * body is read into. Save writes a ten-word header in the same layout, then the pixels. The object
 * and its pixels both come from GeoAlloc, so a texture is ended with Release and not with delete.
 */
#include "platform/gikit/GeoRGBXTexture.h"

#include <cstring>
#include <new>

namespace Geo
{
namespace
{
constexpr int32_t kCurrentVersion = 1;
// The limit keeps the largest body, 4096 x 4096 x 4 = 67108864 bytes, well inside the 32-bit size
// fields.
constexpr int32_t kMaxSide = 4096;

// Tags are compared as raw memory, just as ReadU32 fills its value, so they match in stream byte
// order on any host.
uint32_t FourCC(const char* text)
{
    uint32_t value = 0;
    std::memcpy(&value, text, 4);
    return value;
}

bool ReadU32(IGeoStream& stream, uint32_t& value)
{
    return stream.Read(&value, 4, 1) == 1;
}
} // namespace

GeoRGBXTexture* GeoRGBXTexture::Create()
{
    void* memory = GeoAlloc(sizeof(GeoRGBXTexture), 16, "GeoRGBXTexture");
    return memory ? new (memory) GeoRGBXTexture() : nullptr;
}

void GeoRGBXTexture::Release()
{
    this->~GeoRGBXTexture();
    GeoFree(this);
}

GeoRGBXTexture::~GeoRGBXTexture()
{
    Clear();
}

void GeoRGBXTexture::Clear()
{
    GeoFree(m_Pixels);
    m_Pixels = nullptr;
    m_Width = m_Height = 0;
}

bool GeoRGBXTexture::Resize(int32_t width, int32_t height)
{
    Clear();
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide)
        return false;
    if (width == 0 || height == 0)
        return true;
    const size_t bytes = size_t(width) * size_t(height) * 4;
    m_Pixels = static_cast<uint32_t*>(GeoAlloc(bytes, 16, "GeoRGBXTexture pixels"));
    if (!m_Pixels)
        return false;
    std::memset(m_Pixels, 0, bytes);
    m_Width = width;
    m_Height = height;
    return true;
}

bool GeoRGBXTexture::Load(IGeoStream& stream, int32_t version)
{
    Clear();
    uint32_t form = 0, formSize = 0, kind = 0, head = 0, headSize = 0, body = 0, bodySize = 0;
    int32_t storedVersion = 0, width = 0, height = 0;
    if (!ReadU32(stream, form) || !ReadU32(stream, formSize) || !ReadU32(stream, kind) ||
        form != FourCC("FORM") || kind != FourCC("RGBX"))
        return false;
    if (!ReadU32(stream, head) || !ReadU32(stream, headSize) || head != FourCC("HEAD") || headSize != 12 ||
        stream.Read(&storedVersion, 4, 1) != 1 || stream.Read(&width, 4, 1) != 1 ||
        stream.Read(&height, 4, 1) != 1)
        return false;
    // Version -1 skips the comparison with the caller's number, but the stored version must still
    // be 1.
    if ((version != -1 && storedVersion != version) || storedVersion != kCurrentVersion)
        return false;
    if (!ReadU32(stream, body) || !ReadU32(stream, bodySize) || body != FourCC("BODY"))
        return false;
    // The body size must equal what the dimensions imply, and its bytes must be present, before
    // Resize allocates.
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide ||
        uint64_t(bodySize) != uint64_t(width) * uint64_t(height) * 4 || !StreamHasBytes(stream, bodySize))
        return false;
    if (!Resize(width, height))
        return false;
    if (bodySize &&
        stream.Read(m_Pixels, 4, size_t(width) * size_t(height)) != size_t(width) * size_t(height))
    {
        Clear();
        return false;
    }
    return stream.IsOk();
}

bool GeoRGBXTexture::Save(IGeoStream& stream) const
{
    const uint32_t bodySize = uint32_t(m_Width) * uint32_t(m_Height) * 4;
    // The FORM size counts what follows it: a 2 x 2 image has a 16-byte body, giving 4 + 8 + 12 +
    // 8 + 16 = 48.
    const uint32_t words[] = {FourCC("FORM"),
                              4 + 8 + 12 + 8 + bodySize,
                              FourCC("RGBX"),
                              FourCC("HEAD"),
                              12,
                              uint32_t(kCurrentVersion),
                              uint32_t(m_Width),
                              uint32_t(m_Height),
                              FourCC("BODY"),
                              bodySize};
    if (stream.Write(words, 4, 10) != 10)
        return false;
    return bodySize == 0 || stream.Write(m_Pixels, 4, size_t(m_Width) * size_t(m_Height)) ==
                                size_t(m_Width) * size_t(m_Height);
}
} // namespace Geo
