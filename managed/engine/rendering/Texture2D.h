#pragma once
// TavroEngine.Texture2D: textures made from script, their pixels, decoding
// of image files, reading the render target back and encoding to PNG or JPEG.
// Pixel data lives in the engine; the managed side adds the constructors'
// defaults, the whole-level SetPixels and the default arguments.
#include "managed/engine/math/Color32.h"
#include "managed/engine/math/Rect.h"
#include "managed/engine/rendering/Texture.h"

namespace TavroEngine
{

// The numbers cross unchanged; 5 is the format of a texture made with a size
// only (four 8-bit channels).
enum class TextureFormat : int32_t
{
    Alpha8 = 1,
    RGB24 = 3,
    RGBA32 = 4,
    ARGB32 = 5,
};
PRAVIK_ENUM(TextureFormat);

class Texture2D : public Texture
{
    PRAVIK_OBJECT(Texture2D, Texture)
public:
    // Format 5 with mip maps.
    void Ctor(int32_t width, int32_t height);
    void Ctor(int32_t width, int32_t height, TextureFormat format, bool mipmap);
    // Made with its first level's colours at once: as the constructor above
    // then SetPixels32(colors), without zeroing first what the colours cover.
    void Ctor(int32_t width, int32_t height, TextureFormat format, bool mipmap,
              pravik::Array<Color32>* colors);

    TextureFormat get_format();
    static Texture2D* get_whiteTexture();
    static Texture2D* get_blackTexture();
    Color GetPixelBilinear(float u, float v);

    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                   pravik::Array<Color>* colors, int32_t miplevel);
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                   pravik::Array<Color>* colors)
    {
        SetPixels(x, y, blockWidth, blockHeight, colors, 0);
    }
    // The whole of mip level `miplevel`: the size shifted right by its low
    // five bits, each side at least 1.
    void SetPixels(pravik::Array<Color>* colors, int32_t miplevel);
    void SetPixels(pravik::Array<Color>* colors) { SetPixels(colors, 0); }
    void SetPixels32(pravik::Array<Color32>* colors, int32_t miplevel);
    void SetPixels32(pravik::Array<Color32>* colors) { SetPixels32(colors, 0); }
    pravik::Array<Color32>* GetPixels32(int32_t miplevel);
    pravik::Array<Color32>* GetPixels32() { return GetPixels32(0); }

    bool LoadImage(pravik::Array<uint8_t>* data, bool markNonReadable);
    bool LoadImage(pravik::Array<uint8_t>* data) { return LoadImage(data, false); }
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void Apply() { Apply(true, false); }
    // Copies pixels of the active render target into the texture.
    void ReadPixels(Rect source, int32_t destX, int32_t destY);
    pravik::Array<uint8_t>* EncodeToPNG();
    pravik::Array<uint8_t>* EncodeToJPG(int32_t quality);
    pravik::Array<uint8_t>* EncodeToJPG() { return EncodeToJPG(kDefaultJpgQuality); }

    static void Internal_Create(Texture2D* self, int32_t width, int32_t height, TextureFormat format,
                                bool mipmap, bool linear, pravik::IntPtr nativeTexture);
    static void Internal_CreateWithPixels32(Texture2D* self, int32_t width, int32_t height,
                                            TextureFormat format, bool mipmap, bool linear,
                                            pravik::Array<Color32>* colors);
    static void INTERNAL_CALL_GetPixelBilinear(Texture2D* self, float u, float v, Color& result);
    static void INTERNAL_CALL_ReadPixels(Texture2D* self, Rect& source, int32_t destX, int32_t destY,
                                         bool recalculateMipMaps);

    static constexpr int32_t kDefaultJpgQuality = 75;
};

} // namespace TavroEngine
