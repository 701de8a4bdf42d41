/*
 * Generates the small textures the renderer relies on having: constant colours, lookup tables,
 * dither patterns and per-dimension defaults. InitializeBuiltinTextures builds them once, each
 * through a create function that sets up the object, runs a per-texel fill callback and uploads
 * the result. Their instance IDs are kept in g_IDs, from which the default table, the device's
 * built-in texture slots and the getters look up the objects. Creation comes before the tables
 * because those copy texture IDs. ResetBuiltinTexturesForTests undoes the shared state so that a
 * later initialization starts afresh.
 */
#include "runtime/shaders/BuiltinTextures.h"

#include <cmath>
#include <cstring>

#include "runtime/foundation/object/InstanceIDMap.h"
#include "runtime/foundation/object/ObjectRegistry.h"
#include "runtime/foundation/statics/StaticInitialization.h"
#include "runtime/gfxdevice/FastPropertyName.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GpuProgramParameters.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/graphics/image/TextureFormat.h"
#include "runtime/graphics/texture/Cubemap.h"
#include "runtime/graphics/texture/SharedTextureData.h"
#include "runtime/graphics/texture/Texture2D.h"
#include "runtime/graphics/texture/Texture3D.h"
#include "runtime/shaders/ColorSpaceConversion.h"

namespace
{
constexpr int kBuiltinHideFlags = 61;
constexpr int kLoadModeBuiltin = 4;
// Size of both default tables, which are indexed by texture dimension; valid indices are 0 to 5.
constexpr int kDimensionSlots = 6;

bool g_Initialized = false;

// Instance IDs of the built-ins (0 until made).
struct BuiltinIDs
{
    int32_t normalMap, white, black, randomRotation, red, grey, grayscaleRamp, halo, attenuation, blackCube,
        default2D, default3D, defaultCube, ditherMask2D, ditherMask3D, nhxRoughness;
};
// An ID of 0 also covers a texture that was skipped, such as the 3D ones on a device without
// volume textures.
BuiltinIDs g_IDs = {};

// Copies taken by BuildDefaultTextureTable; they do not follow a texture whose ID changes
// afterwards.
TextureID g_DefaultTextureIDs[kDimensionSlots] = {};
ShaderTextureSlot g_DefaultSlots[kDimensionSlots];

// The random-rotation generator: xorshift-128 seeded once for the run.
struct Xorshift128
{
    // An xorshift state must not be all zero, or it would yield zeros forever.
    uint32_t x = 0, y = 1, z = 1812433254u, w = 1900727103u;
    uint32_t Next()
    {
        // The words move down one place and the new one enters at w. With the seed above x is 0,
        // so the first t is 0 and the first result is w ^ (w >> 19).
        uint32_t t = x ^ (x << 11);
        t ^= t >> 8;
        x = y;
        y = z;
        z = w;
        w = t ^ w ^ (w >> 19);
        return w;
    }
};
Xorshift128 g_Random;

// Programs bind the default texture of a parameter's dimension where no
// texture is found.
class BuiltinDefaultTextures final : public IDefaultTextures
{
public:
    TextureID GetDefaultTexture(int32_t dimension) override { return GetDefaultTextureID(dimension); }
};
BuiltinDefaultTextures g_BuiltinDefaultTextures;
void InstallDefaultTextures(void*)
{
    SetDefaultTextures(&g_BuiltinDefaultTextures);
}
void UninstallDefaultTextures(void*)
{
    SetDefaultTextures(nullptr);
}
// Ties the provider to static initialization and cleanup, not to texture creation. Until the table
// is built, the provider answers with texture ID 0.
StaticInitAndCleanupRegistration g_DefaultTextureRegistration(InstallDefaultTextures,
                                                              UninstallDefaultTextures, 0);

// Looks the object up afresh on each call and checks its class; ID 0 gives null without a lookup.
template <class T> T* Resolve(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_object_cast<T>(InstanceIDToObject(instanceID)) : nullptr;
}

TextureID TextureIDOf(int32_t instanceID)
{
    Texture* texture = Resolve<Texture>(instanceID);
    return texture != nullptr ? texture->GetTextureID() : 0;
}

// Pairs with TextureIDOf: a missing texture yields ID 0 there and kTexDimNone here, so a slot
// filled from both is consistently empty.
int32_t DimensionOf(int32_t instanceID)
{
    Texture* texture = Resolve<Texture>(instanceID);
    return texture != nullptr ? texture->GetDimension() : kTexDimNone;
}

template <class T> T* NewTexture(int loadMode, MemLabelId label)
{
    Object* object = CreateObjectOfClass(T::kClassID, 0, label, kCreateObjectDefault);
    T* texture = dynamic_object_cast<T>(object);
    if (texture == nullptr)
        return nullptr;
    // Reset gives the object its default state before OnLoaded runs on it. The texture has no
    // storage yet; callers follow with InitTexture.
    texture->Reset();
    texture->OnLoaded(loadMode);
    return texture;
}

// Texel fills ----------------------------------------------------------------

void Fill2D(Texture2D& texture, TexelFill2D fill, bool sixteenBit)
{
    // Level 0 of image 0 starts the data; rows are packed. Not every format
    // has an image view (16-bit single channel has none), so the bytes are
    // walked directly.
    texture.UnshareTextureData();
    // Fetched after the unshare call, so the writes go to this texture's own data. Without a CPU
    // copy the fill is skipped.
    SharedTextureData* data = texture.GetTextureData();
    if (data == nullptr || data->GetData() == nullptr)
        return;
    int step = GetBytesPerPixel(texture.GetTextureFormat());
    // Sixteen-bit fills write two bytes per texel, so the step is kept even.
    if (sixteenBit)
        step &= ~1;
    uint8_t* texel = data->GetData();
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, texel += step)
            fill(texel, x, y, width, height);
}

// Takes a separate image view for each face, since a face's start is not derived from the previous
// one. Within a face the pointer runs on from row to row, so rows must be packed. Only level 0 is
// written.
void FillCube(Cubemap& cube, TexelFillCube fill)
{
    cube.UnshareTextureData();
    const int step = GetBytesPerPixel(cube.GetTextureFormat());
    for (int face = 0; face < 6; ++face)
    {
        ImageReference image;
        if (!cube.GetWritableImageReference(image, face, 0))
            return;
        uint8_t* texel = image.GetImageData();
        for (int y = 0; y < image.GetHeight(); ++y)
            for (int x = 0; x < image.GetWidth(); ++x, texel += step)
            {
                float direction[3];
                BuiltinTextureGenerators::CubeTexelDirection(face, x, y, image.GetWidth(), direction);
                fill(texel, direction[0], direction[1], direction[2]);
            }
    }
}

void Fill3D(Texture3D& texture, TexelFill3D fill)
{
    uint8_t* texel = texture.GetData();
    if (texel == nullptr)
        return;
    const int step = GetBytesPerPixel(texture.GetFormat());
    const int width = texture.GetDataWidth();
    const int height = texture.GetDataHeight();
    const int depth = texture.GetDepth();
    // The pointer moves with x fastest, then y, then z, which is the packed order of a volume;
    // changing the loop nesting would scramble the texels.
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x, texel += step)
                fill(texel, x, y, z, width, height, depth);
}

void SetRGBA(uint8_t* texel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    texel[0] = r;
    texel[1] = g;
    texel[2] = b;
    texel[3] = a;
}

void Store16(uint8_t* texel, float value, float scale)
{
    // Adding 0.5 rounds to nearest: 0.5 at scale 65535 gives 32768. Callers keep value within 0 to
    // 1 so that the result fits 16 bits. The memcpy avoids any demand on the alignment of texel.
    uint16_t word = uint16_t(int(value * scale + 0.5f));
    std::memcpy(texel, &word, sizeof(word));
}

// The colour is a template argument because a fill is a plain function pointer with no room for
// extra data; each colour becomes a function of its own.
template <uint8_t R, uint8_t G, uint8_t B, uint8_t A> void FillConstant(uint8_t* texel, int, int, int, int)
{
    SetRGBA(texel, R, G, B, A);
}
template <uint8_t R, uint8_t G, uint8_t B, uint8_t A>
void FillConstantCube(uint8_t* texel, float, float, float)
{
    SetRGBA(texel, R, G, B, A);
}
template <uint8_t R, uint8_t G, uint8_t B, uint8_t A>
void FillConstant3D(uint8_t* texel, int, int, int, int, int, int)
{
    SetRGBA(texel, R, G, B, A);
}

void FillRandomRotation(uint8_t* texel, int, int, int, int)
{
    const uint32_t w = g_Random.Next();
    // The low 23 bits scaled by about 2^-23 give a fraction from 0 up to 1, and then an angle over
    // the full circle.
    const float angle = float(w & 0x7FFFFFu) * 1.192093e-7f * 6.2831855f;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    using BuiltinTextureGenerators::ByteFromUnit;
    const uint8_t red = ByteFromUnit(c * 0.5f + 0.5f);
    // The channels hold cos, -sin, sin and cos, the four entries of a 2x2 rotation, mapped from
    // -1..1 to 0..1. An angle of 0 is stored as 255, 128, 128, 255.
    SetRGBA(texel, red, ByteFromUnit(0.5f - s * 0.5f), ByteFromUnit(s * 0.5f + 0.5f), red);
}

void FillGrayscaleRamp(uint8_t* texel, int x, int, int, int)
{
    // Fits a byte only because the ramp is 256 texels wide; a wider one would wrap round.
    const uint8_t value = uint8_t(x);
    SetRGBA(texel, value, value, value, value);
}

void FillHalo(uint8_t* texel, int x, int y, int width, int height)
{
    const int hx = width >> 1;
    const int hy = height >> 1;
    // Half a texel is added to measure from texel centres, which keeps the disc symmetric. At
    // width 64, x = 31 and x = 32 give -1/64 and +1/64. Brightness falls with the squared distance
    // and is zero outside the unit circle, as in the corners.
    const float dx = (float(x - hx) + 0.5f) / float(hx);
    const float dy = (float(y - hy) + 0.5f) / float(hy);
    const float r2 = dx * dx + dy * dy;
    *texel = r2 <= 1.0f ? uint8_t(int((1.0f - r2) * 255.0f + 0.5f)) : 0;
}

void FillAttenuation16(uint8_t* texel, int x, int, int, int)
{
    // The divisor equals the width of the attenuation texture and must change with it; the last
    // texel samples 1023/1024.
    Store16(texel, BuiltinTextureGenerators::EvaluateLightAttenuation(float(x) / 1024.0f), 65535.0f);
}
void FillAttenuation8(uint8_t* texel, int x, int, int, int)
{
    *texel =
        uint8_t(int(BuiltinTextureGenerators::EvaluateLightAttenuation(float(x) / 1024.0f) * 255.0f + 0.5f));
}

void FillNHxRoughness16(uint8_t* texel, int x, int y, int width, int height)
{
    Store16(texel, BuiltinTextureGenerators::NHxRoughness(x, y, width, height), 65535.0f);
}
void FillNHxRoughness8(uint8_t* texel, int x, int y, int width, int height)
{
    *texel = uint8_t(int(BuiltinTextureGenerators::NHxRoughness(x, y, width, height) * 255.0f + 0.5f));
}

// Creation -------------------------------------------------------------------

struct Texture2DDesc
{
    const char* name;
    int width, height;
    TextureFormat format;
    int colorSpace;
    bool mips;
    bool clamp;
    TexelFill2D fill;
    // Must agree with both format and fill: true when the fill stores two bytes per texel.
    bool sixteenBit;
};

int32_t CreateBuiltinTexture2D(const Texture2DDesc& desc)
{
    Texture2D* texture = NewTexture2D(kLoadModeBuiltin, kMemTexture);
    if (texture == nullptr)
        return 0;
    texture->SetHideFlags(kBuiltinHideFlags);
    // A failed setup still returns the ID, so the object stays recorded in g_IDs and can be
    // deleted on reset. A return of 0 means that no object was made.
    if (!texture->InitTexture(desc.width, desc.height, desc.format, desc.mips ? kTextureCreateMipMaps : 0u, 1,
                              -1, 0))
        return texture->GetInstanceID();
    texture->SetStoredColorSpaceNoApply(desc.colorSpace);
    texture->SetName(desc.name);
    texture->GetSettings().m_Aniso = 0;
    // The fill writes level 0 only, so it has to come before the upload, and before the smaller
    // levels are built from it.
    Fill2D(*texture, desc.fill, desc.sixteenBit);
    if (desc.mips)
        texture->RebuildMipsAndUpload();
    else
        texture->UploadKeepingMips();
    // Clamping keeps filtering at one edge of a lookup table from blending in the opposite edge,
    // for instance 255 into the dark end of the grey ramp.
    if (desc.clamp)
    {
        texture->GetSettings().m_WrapMode = kTexWrapClamp;
        texture->ApplySettings();
    }
    return texture->GetInstanceID();
}

// Follows the 2D path, but with one level per face and clamping throughout.
int32_t CreateBuiltinCubemap(const char* name, int size, TextureFormat format, TexelFillCube fill,
                             int colorSpace)
{
    Cubemap* cube = NewCubemap(kLoadModeBuiltin, kMemTexture);
    if (cube == nullptr)
        return 0;
    cube->SetHideFlags(kBuiltinHideFlags);
    if (!cube->InitTexture(size, size, format, 0, 6, -1, 0))
        return cube->GetInstanceID();
    cube->SetStoredColorSpaceNoApply(colorSpace);
    cube->SetName(name);
    FillCube(*cube, fill);
    cube->UploadKeepingMips();
    cube->GetSettings().m_WrapMode = kTexWrapClamp;
    cube->ApplySettings();
    return cube->GetInstanceID();
}

int32_t CreateBuiltinTexture3D(const char* name, int width, int height, int depth, TextureFormat format,
                               TexelFill3D fill, int colorSpace)
{
    Texture3D* texture = NewTexture3D(kLoadModeBuiltin, kMemTexture);
    if (texture == nullptr)
        return 0;
    texture->SetHideFlags(kBuiltinHideFlags);
    // The last argument asks for no mip levels, so the fill covers the entire volume before Apply
    // uploads it.
    if (!texture->InitTexture(width, height, depth, format, false))
        return texture->GetInstanceID();
    texture->SetStoredColorSpaceNoApply(colorSpace);
    texture->SetName(name);
    Fill3D(*texture, fill);
    texture->Apply(false);
    return texture->GetInstanceID();
}

// The 16 dither levels of 4x4 texels, level L in bytes 16 L .. 16 L + 15.
void BuildDitherBytes(uint8_t bytes[256])
{
    // The nines form a checkerboard of eight texels that stays dark through level 7; the other
    // eight hold their lighting order, 0 to 7.
    static const int kOrder[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int level = 0; level < 16; ++level)
        for (int j = 0; j < 16; ++j)
        {
            // The lower half lights texels in order, so level 3 lights the three numbered 0 to 2.
            // The upper half counts down from the top: level 8 lights the nines and the 7, nine
            // texels, and level 15 lights all sixteen. Level 0 lights none.
            bool lit = level < 8 ? kOrder[j] < level : kOrder[j] >= 15 - level;
            bytes[level * 16 + j] = lit ? 255 : 0;
        }
}

void CreateDitherMaskTextures(bool volumeTextures)
{
    uint8_t bytes[256];
    BuildDitherBytes(bytes);

    Texture2D* mask2D = NewTexture2D(kLoadModeBuiltin, kMemTexture);
    if (mask2D == nullptr)
        return;
    mask2D->SetHideFlags(kBuiltinHideFlags);
    // Recorded before InitTexture, so a failure there still leaves the object reachable for the
    // reset.
    g_IDs.ditherMask2D = mask2D->GetInstanceID();
    if (!mask2D->InitTexture(4, 64, kTexFormatAlpha8, 0, 1, -1, 0))
        return;
    mask2D->SetName("TavroDitherMask2D");
    mask2D->GetSettings().m_Aniso = 0;
    // Nearest filtering returns the stored 0 or 255; blending would produce in-between values and
    // mix neighbouring levels.
    mask2D->GetSettings().m_FilterMode = kTexFilterNearest;
    mask2D->ApplySettings();
    mask2D->UnshareTextureData();
    ImageReference image;
    // The levels are stacked down the texture: 4 by 64 one-byte texels are exactly the 256 bytes,
    // and level L begins at row 4 L.
    if (mask2D->GetWritableImageReference(image, 0, 0))
        std::memcpy(image.GetImageData(), bytes, sizeof(bytes));

    if (volumeTextures)
    {
        Texture3D* mask3D = NewTexture3D(kLoadModeBuiltin, kMemTexture);
        if (mask3D != nullptr)
        {
            mask3D->SetHideFlags(kBuiltinHideFlags);
            g_IDs.ditherMask3D = mask3D->GetInstanceID();
            if (mask3D->InitTexture(4, 4, 16, kTexFormatAlpha8, false))
            {
                mask3D->SetName("TavroDitherMask3D");
                mask3D->GetSettings().m_Aniso = 0;
                mask3D->GetSettings().m_FilterMode = kTexFilterNearest;
                mask3D->ApplySettings();
                // The same bytes as a volume, with one 4 by 4 slice for each level, so z selects
                // the level.
                std::memcpy(mask3D->GetData(), bytes, sizeof(bytes));
                mask3D->Apply(false);
            }
        }
    }
    mask2D->RebuildMipsAndUpload();
}

// Must run after the default textures are made, since it copies their texture IDs; one that does
// not exist leaves a 0 entry.
void BuildDefaultTextureTable()
{
    int32_t slotsName = -1;
    FastPropertyName::Init(slotsName, "default TexEnvs");
    g_DefaultTextureIDs[kTexDimNone] = 0;
    g_DefaultTextureIDs[1] = 0;
    g_DefaultTextureIDs[kTexDim2D] = TextureIDOf(g_IDs.default2D);
    g_DefaultTextureIDs[kTexDim3D] = TextureIDOf(g_IDs.default3D);
    g_DefaultTextureIDs[kTexDimCube] = TextureIDOf(g_IDs.defaultCube);
    // A parameter that accepts any dimension gets the 2D default.
    g_DefaultTextureIDs[kTexDimAny] = g_DefaultTextureIDs[kTexDim2D];
    // Stops before kTexDimAny; InitializeBuiltinTextures copies the 2D slot into that place
    // afterwards.
    for (int dimension = 0; dimension < kTexDimAny; ++dimension)
    {
        TextureID id = g_DefaultTextureIDs[dimension];
        ShaderTextureSlot::Assign(g_DefaultSlots[dimension], id, id != 0 ? dimension : kTexDimNone,
                                  slotsName);
    }
}

// The defaults of the built-in texture properties, by position in the
// built-in texture name list.
struct BuiltinTextureDefault
{
    int position;
    // A pointer to member lets the table be constant while the ID itself is read from g_IDs only
    // when the slots are written.
    int32_t BuiltinIDs::*texture;
};
// Several positions may share a texture, as 3 and 4 do with grey. Position 15 ends up empty where
// volume textures are unsupported.
constexpr BuiltinTextureDefault kBuiltinTextureDefaults[] = {
    {0, &BuiltinIDs::white},         {1, &BuiltinIDs::black},         {2, &BuiltinIDs::red},
    {3, &BuiltinIDs::grey},          {4, &BuiltinIDs::grey},          {5, &BuiltinIDs::grayscaleRamp},
    {6, &BuiltinIDs::grayscaleRamp}, {7, &BuiltinIDs::normalMap},     {8, &BuiltinIDs::blackCube},
    {9, &BuiltinIDs::black},         {10, &BuiltinIDs::black},        {11, &BuiltinIDs::black},
    {12, &BuiltinIDs::black},        {13, &BuiltinIDs::black},        {14, &BuiltinIDs::black},
    {15, &BuiltinIDs::ditherMask3D}, {16, &BuiltinIDs::ditherMask2D}, {17, &BuiltinIDs::randomRotation},
    {18, &BuiltinIDs::nhxRoughness}, {19, &BuiltinIDs::blackCube},
};

void WriteBuiltinTextureProperties()
{
    GfxDevice* device = CurrentGfxDevice();
    if (device == nullptr)
        return;
    for (const BuiltinTextureDefault& entry : kBuiltinTextureDefaults)
    {
        ShaderTextureSlot& slot = DeviceBuiltinTextureSlot(*device, entry.position);
        const int32_t instanceID = g_IDs.*entry.texture;
        // The property name is the built-in mask combined with the position, so the normal map's
        // entry carries the mask with 7 in it.
        int32_t property = int32_t(FastPropertyName::kBuiltinTextureMask | uint32_t(entry.position));
        ShaderTextureSlot::Assign(slot, TextureIDOf(instanceID), DimensionOf(instanceID), property);
    }
}
} // namespace

// Generators ------------------------------------------------------------------

namespace BuiltinTextureGenerators
{
uint8_t ByteFromUnit(float value)
{
    // Out-of-range input saturates before the conversion, so the cast cannot wrap. Rounding is to
    // nearest: 0.5 becomes 128.
    if (value <= 0.0f)
        return 0;
    if (value > 1.0f)
        return 255;
    return uint8_t(int(value * 255.0f + 0.5f));
}

float EvaluateLightAttenuation(float d)
{
    const float start = 0.64000005f;
    if (d < start)
        return 1.0f / (1.0f + 25.0f * d);
    // From 0.64 to 1 the curve is also multiplied by a linear fade, so the light reaches exactly
    // zero at its range and does not end in a visible step. At d = 0.82 the fade is 0.5 and the
    // result about 0.023, half of 1 / 21.5.
    if (d <= 1.0f)
        return 1.0f / (1.0f + 25.0f * d) * (1.0f + (d - start) / -0.35999995f);
    return 0.0f;
}

float NHxRoughness(int x, int y, int width, int height)
{
    // The column holds the fourth power of the cosine, which spends more texels near 1, where
    // highlights change fastest: column 128 of 256 stands for about 0.84. The width must exceed 1.
    const float n = std::pow(float(x) / float(width - 1), 0.25f);
    // The half keeps r below 1 in the last row: 63 / 63.5 is about 0.992.
    const float r = float(y) / (float(height) - 0.5f);
    // The logarithm's argument stays between 0.03 and 0.998, so it is never zero and the division
    // is defined. The root is negative, but only its square is used.
    const float root = 10.0f / std::log2((1.0f - r) * 0.968f + 0.03f);
    const float p = root * root * 0.25f;
    // A normalized power-law highlight, (p + 2) / 2 pi times n^p, scaled down to fit the texture.
    // Sharp highlights still exceed 1, hence the clamp before the gamma conversion.
    float s = (p + 2.0f) / 6.2831855f * std::pow(n, p) / 445.72195f;
    s = s < 0.0f ? 0.0f : (s > 1.0f ? 1.0f : s);
    s = LinearToGammaSpace(s);
    // Fades the last column out towards row 0: with 64 rows, row 0 becomes 0, row 3 keeps about 94
    // percent and row 4 is untouched.
    if (x >= width - 1 && r <= 0.05f)
        s *= r / 0.05f;
    return s;
}

void CubeTexelDirection(int face, int x, int y, int size, float direction[3])
{
    // Coordinates are taken at the texel's corner, not its centre: at size 4, x = 0 gives -1 and x
    // = 2 gives 0. The resulting vector has a major axis of 1 or -1 and is not normalized.
    const float u = 2.0f * float(x) / float(size) - 1.0f;
    const float v = 2.0f * float(y) / float(size) - 1.0f;
    const float table[6][3] = {
        {1.0f, -v, -u}, {-1.0f, -v, u}, {u, 1.0f, v}, {u, -1.0f, -v}, {u, -v, 1.0f}, {-u, -v, -1.0f},
    };
    // An invalid face number is treated as face 0, keeping the table access in range.
    const int f = face < 0 || face > 5 ? 0 : face;
    direction[0] = table[f][0];
    direction[1] = table[f][1];
    direction[2] = table[f][2];
}
} // namespace BuiltinTextureGenerators

// Interface -------------------------------------------------------------------

Texture2D* NewTexture2D(int loadMode, MemLabelId label)
{
    return NewTexture<Texture2D>(loadMode, label);
}

Cubemap* NewCubemap(int loadMode, MemLabelId label)
{
    return NewTexture<Cubemap>(loadMode, label);
}

Texture3D* NewTexture3D(int loadMode, MemLabelId label)
{
    return NewTexture<Texture3D>(loadMode, label);
}

void InitializeBuiltinTextures()
{
    if (g_Initialized)
        return;
    // Set before any texture is made, so later calls return at once, whatever the outcome of the
    // creation.
    g_Initialized = true;

    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    const bool volumeTextures = caps.has3DTextures;
    const bool sixteenBit = caps.supportsTextureFormat[kTexFormatTwoBytePixel] != 0;
    // Lookup tables use 16 bits where the device can and fall back to 8-bit alpha; the fill
    // functions chosen below must follow the same choice.
    const TextureFormat singleChannel = sixteenBit ? kTexFormatTwoBytePixel : kTexFormatAlpha8;

    // Decoded as 2 v - 1, this is nearly (0, 0, 1), a flat surface. Alpha holds the same near-zero
    // value as red.
    g_IDs.normalMap = CreateBuiltinTexture2D({"TavroNormalMap", 4, 4, kTexFormatRGBA32, 0, false, false,
                                              &FillConstant<127, 127, 255, 127>, false});
    g_IDs.white = CreateBuiltinTexture2D(
        {"TavroWhite", 4, 4, kTexFormatRGBA32, 1, false, false, &FillConstant<255, 255, 255, 255>, false});
    g_IDs.black = CreateBuiltinTexture2D(
        {"TavroBlack", 4, 4, kTexFormatRGBA32, 1, false, false, &FillConstant<0, 0, 0, 0>, false});
    g_IDs.randomRotation = CreateBuiltinTexture2D(
        {"TavroRandomRotation", 16, 16, kTexFormatRGBA32, 0, false, false, &FillRandomRotation, false});
    g_IDs.red = CreateBuiltinTexture2D(
        {"TavroRed", 4, 4, kTexFormatRGBA32, 1, true, false, &FillConstant<255, 0, 0, 0>, false});
    g_IDs.grey = CreateBuiltinTexture2D(
        {"TavroGrey", 4, 4, kTexFormatRGBA32, 1, false, false, &FillConstant<127, 127, 127, 127>, false});
    g_IDs.grayscaleRamp = CreateBuiltinTexture2D(
        {"TavroGrayscaleRamp", 256, 2, kTexFormatRGBA32, 0, false, true, &FillGrayscaleRamp, false});
    g_IDs.halo =
        CreateBuiltinTexture2D({"TavroHalo", 64, 64, kTexFormatAlpha8, 0, false, true, &FillHalo, false});
    g_IDs.attenuation =
        CreateBuiltinTexture2D({"TavroAttenuation", 1024, 1, singleChannel, 0, false, true,
                                sixteenBit ? &FillAttenuation16 : &FillAttenuation8, sixteenBit});
    g_IDs.blackCube =
        CreateBuiltinCubemap("TavroBlackCube", 1, kTexFormatRGBA32, &FillConstantCube<0, 0, 0, 0>, 1);
    g_IDs.default2D = CreateBuiltinTexture2D({"TavroDefault2D", 16, 16, kTexFormatRGBA32, 1, false, false,
                                              &FillConstant<128, 128, 128, 128>, false});
    // Without volume support the ID stays 0, and the table then answers 0 for 3D.
    if (volumeTextures)
        g_IDs.default3D = CreateBuiltinTexture3D("TavroDefault3D", 1, 1, 1, kTexFormatRGBA32,
                                                 &FillConstant3D<128, 128, 128, 128>, 1);
    g_IDs.defaultCube = CreateBuiltinCubemap("TavroDefaultCube", 1, kTexFormatRGBA32,
                                             &FillConstantCube<128, 128, 128, 128>, 1);
    BuildDefaultTextureTable();
    CreateDitherMaskTextures(volumeTextures);
    g_IDs.nhxRoughness =
        CreateBuiltinTexture2D({"TavroNHxRoughness", 256, 64, singleChannel, 0, false, true,
                                sixteenBit ? &FillNHxRoughness16 : &FillNHxRoughness8, sixteenBit});
    g_DefaultSlots[kTexDimAny] = g_DefaultSlots[kTexDim2D];
    // Comes last because it reads the IDs of the dither and roughness textures, which are made
    // after the default table.
    WriteBuiltinTextureProperties();
}

bool BuiltinTexturesInitialized()
{
    return g_Initialized;
}

Texture2D* GetBuiltinWhiteTexture()
{
    // Null before initialization or when the texture could not be made; the other object getters
    // behave alike.
    return Resolve<Texture2D>(g_IDs.white);
}

Texture2D* GetBuiltinBlackTexture()
{
    return Resolve<Texture2D>(g_IDs.black);
}

Texture2D* GetBuiltinAttenuationTexture()
{
    return Resolve<Texture2D>(g_IDs.attenuation);
}

Texture2D* GetBuiltinHaloTexture()
{
    return Resolve<Texture2D>(g_IDs.halo);
}

Cubemap* GetBuiltinBlackCube()
{
    return Resolve<Cubemap>(g_IDs.blackCube);
}

TextureID GetBuiltinBlackTextureID()
{
    return TextureIDOf(g_IDs.black);
}

TextureID GetBuiltinBlackCubeTextureID()
{
    return TextureIDOf(g_IDs.blackCube);
}

TextureID GetDefaultTextureID(int32_t dimension)
{
    if (dimension < 0 || dimension >= kDimensionSlots)
        return 0;
    return g_DefaultTextureIDs[dimension];
}

const ShaderTextureSlot& GetDefaultTexEnv(int32_t dimension)
{
    // An unknown dimension gets the 2D slot because a reference has to be returned, whereas
    // GetDefaultTextureID can answer 0.
    if (dimension < 0 || dimension >= kDimensionSlots)
        return g_DefaultSlots[kTexDim2D];
    return g_DefaultSlots[dimension];
}

void ResetBuiltinTexturesForTests()
{
    // A texture added to BuiltinIDs must be listed here too, or it would outlive the reset while
    // its ID is forgotten.
    const int32_t BuiltinIDs::*all[] = {
        &BuiltinIDs::normalMap,      &BuiltinIDs::white,        &BuiltinIDs::black,
        &BuiltinIDs::randomRotation, &BuiltinIDs::red,          &BuiltinIDs::grey,
        &BuiltinIDs::grayscaleRamp,  &BuiltinIDs::halo,         &BuiltinIDs::attenuation,
        &BuiltinIDs::blackCube,      &BuiltinIDs::default2D,    &BuiltinIDs::default3D,
        &BuiltinIDs::defaultCube,    &BuiltinIDs::ditherMask2D, &BuiltinIDs::ditherMask3D,
        &BuiltinIDs::nhxRoughness,
    };
    for (const int32_t BuiltinIDs::*member : all)
        if (Object* object = InstanceIDToObject(g_IDs.*member))
            DeleteObjectLocked(object);
    // Cleared only after the deletions, which need the IDs to find the objects.
    g_IDs = BuiltinIDs{};
    for (TextureID& id : g_DefaultTextureIDs)
        id = 0;
    for (ShaderTextureSlot& slot : g_DefaultSlots)
        slot = ShaderTextureSlot();
    // Restarting the generator gives the next random-rotation texture the same texels as the
    // first.
    g_Random = Xorshift128();
    g_Initialized = false;
}
