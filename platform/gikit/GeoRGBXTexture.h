#pragma once

#include <cstdint>

#include "platform/gikit/GeoBase.h"

namespace Geo
{
// A CPU image of 32-bit RGBX texels, the precomputed image of a GI system.
// Serialised as a small IFF container: "FORM" size "RGBX", then a "HEAD" chunk
// (width, height) and a "BODY" chunk (width x height x 4 bytes).
class GeoRGBXTexture
{
public:
    static GeoRGBXTexture* Create();
    void Release();

    // Allocates width x height zeroed texels (none for an empty size).
    bool Resize(int32_t width, int32_t height);
    // version -1 reads whatever version the data has. On failure the texture
    // is left empty.
    bool Load(IGeoStream& stream, int32_t version);
    bool Save(IGeoStream& stream) const;

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    uint32_t* GetPixels() { return m_Pixels; }
    const uint32_t* GetPixels() const { return m_Pixels; }

private:
    GeoRGBXTexture() = default;
    ~GeoRGBXTexture();
    void Clear();

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    uint32_t* m_Pixels = nullptr;
};
} // namespace Geo
