/*
 * Manages textures that the device can draw into. The setters and loaded data form a description,
 * which Create checks against the device's capabilities, adjusts where it can, and turns into
 * colour, depth and sometimes resolve surfaces. While those surfaces exist most setters refuse
 * changes; Release destroys them and keeps the description, so the texture can be created again.
 * Loaded textures are also kept in a linked list, which ReleaseAll walks. A replaceable hook
 * object is told when surfaces and textures go away.
 */
#include "runtime/graphics/texture/RenderTexture.h"

#include <algorithm>
#include <bit>

#include "runtime/foundation/color/ColorSpace.h"
#include "runtime/foundation/logging/Logging.h"
#include "runtime/foundation/object/ClassTable.h"
#include "runtime/gfxdevice/GfxDevice.h"
#include "runtime/gfxdevice/GfxDeviceSetup.h"
#include "runtime/gfxdevice/GraphicsCaps.h"
#include "runtime/persistence/serialize/BinaryReadTransfer.h"
#include "runtime/persistence/serialize/BinaryWriteTransfer.h"
#include "runtime/persistence/serialize/ReferenceRemapTransfer.h"
#include "runtime/persistence/serialize/SwappedReadTransfer.h"
#include "runtime/persistence/serialize/TolerantReadTransfer.h"
#include "runtime/persistence/serialize/TypeTreeBuildTransfer.h"

IMPLEMENT_OBJECT_CLASS(RenderTexture, &RenderTexture::InitializeClass, nullptr, &RenderTexture::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(RenderTexture)

namespace
{
// The default hook object stands in when no other is set, so callers need no null test. Constant
// initialization makes both ready before any dynamic initializer runs.
constinit IRenderTextureCameras g_NoRenderTextureCameras;
constinit IRenderTextureCameras* g_RenderTextureCameras = &g_NoRenderTextureCameras;
RenderTexture* g_First = nullptr;

// Bytes per pixel of each render-texture format, for the memory figures.
constexpr int kColorBytes[kRTFormatCount] = {4,  4, 8, 4, 2, 2, 2,  4, 4, 8, 8,
                                             16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4};
// Indexed by the depth format, whose valid range is 0 to 2.
constexpr int kDepthBytes[3] = {0, 2, 4};

bool IsPowerOfTwo(int value)
{
    return value > 0 && std::has_single_bit(uint32_t(value));
}

bool IsDepthFormat(int format)
{
    return format == kRTFormatDepth || format == kRTFormatShadowMap;
}

bool IsHalfFormat(int format)
{
    return format == kRTFormatHalfColor || format == 13 || format == 15;
}

bool IsFloatFormat(int format)
{
    return format == 11 || format == 12 || format == 14;
}

// Counts the levels down to 1 x 1 from the longer side: 256 x 64 gives bit_width(256) = 9, for
// 256, 128, 64, 32, 16, 8, 4, 2 and 1.
int MipCountFor(int width, int height)
{
    const int side = std::max(std::max(width, height), 1);
    return std::bit_width(uint32_t(side));
}

bool IsOpenGLFamily(GfxDeviceRenderer renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

void NotifySurfaceDestroyed(RenderSurface* surface, RenderTexture* texture)
{
    g_RenderTextureCameras->SurfaceDestroyed(surface, texture);
}
} // namespace

IRenderTextureCameras& GetRenderTextureCameras()
{
    return *g_RenderTextureCameras;
}

// Null puts the default object back, so the pointer is never null.
void SetRenderTextureCameras(IRenderTextureCameras* cameras)
{
    g_RenderTextureCameras = cameras != nullptr ? cameras : &g_NoRenderTextureCameras;
}

// A second texture ID is reserved for the depth buffer from the start, though Create uses it only
// when depth can be sampled beside the colour. Without a device the ID comes from NextTextureID.
RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode)
{
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (GfxDevice* device = GetTextureDevice())
        m_DepthTextureID = device->CreateTextureID();
    else
        m_DepthTextureID = NextTextureID();
}

RenderTexture::~RenderTexture()
{
    // Calls DestroySurfaces and not Release, so the check for the active texture is not made here.
    // Unlink does nothing if the texture has already left the list.
    DestroySurfaces();
    Unlink();
    if (GfxDevice* device = GetTextureDevice())
        device->FreeTextureID(m_DepthTextureID);
}

void RenderTexture::InitializeClass() {}

void RenderTexture::CleanupClass()
{
    g_First = nullptr;
}

RenderTexture* RenderTexture::GetFirst()
{
    return g_First;
}

// Puts the texture at the head of the list. Unlinking first means that a second OnLoaded moves the
// texture to the front and does not enter it twice.
void RenderTexture::Link()
{
    Unlink();
    m_Next = g_First;
    if (g_First != nullptr)
        g_First->m_Previous = this;
    g_First = this;
    m_Linked = true;
}

void RenderTexture::Unlink()
{
    // The flag is needed because a texture alone in the list has two null neighbours, just like
    // one outside it. Without this test, unlinking a texture that was never linked would set
    // g_First to null and lose the whole list.
    if (!m_Linked)
        return;
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    else
        g_First = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Previous = m_Next = nullptr;
    m_Linked = false;
}

void RenderTexture::ReleaseOnMainThread()
{
    // The surfaces go first, while the hook object and the list still know the texture; the base
    // class cleans up last.
    Release();
    g_RenderTextureCameras->TextureReleased(this);
    Unlink();
    TextureIDMap::Unregister(m_DepthTextureID);
    Super::ReleaseOnMainThread();
}

void RenderTexture::OnLoaded(int awakeMode)
{
    Super::OnLoaded(awakeMode);
    // Stored descriptions outside the known formats are repaired the way the
    // setters refuse them.
    if (m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount)
    {
        ErrorStringObject("Invalid RenderTextureFormat!", GetInstanceID());
        m_ColorFormat = kRTFormatColor;
    }
    if (m_DepthFormat < 0 || m_DepthFormat > 2)
    {
        ErrorStringObject("Invalid DepthBufferFormat!", GetInstanceID());
        m_DepthFormat = kDepthFormat24;
    }
    // Sizes of at least 1 keep the texel size finite.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthFormat(m_ColorFormat))
        m_MipMap = false;
    // Cube faces are square, so the height follows the width: a stored 256 x 128 becomes 256 x
    // 256.
    if (m_Dimension == kTexDimCube)
        m_Height = m_Width;
    // Repeat wrapping is kept only for power-of-two sizes, and never for depth formats.
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == kTexWrapRepeat)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (IsDepthFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    Link();
    UpdateTexelSizeAndMipCount(m_MipMap);
}

// Estimates the bytes for one sample per pixel. A 256 x 256 2-D texture with 4-byte colour, 4-byte
// depth and supported mipmaps gives 262144 for colour, 87381 for the lower levels and 262144 for
// depth, 611669 in all.
int64_t RenderTexture::CalculateRenderTextureMemorySize(int width, int height, int volumeDepth,
                                                        int colorFormat, int depthFormat, int dimension,
                                                        bool mipMap)
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    int64_t bytes = colorFormat >= 0 && colorFormat < kRTFormatCount ? kColorBytes[colorFormat] : 4;
    // With native support the depth buffer is itself the texture, so the colour part costs
    // nothing.
    if ((colorFormat == kRTFormatDepth && caps.hasNativeDepthTexture) ||
        (colorFormat == kRTFormatShadowMap && caps.hasNativeShadowMaps))
        bytes = 0;
    // The product starts from a 64-bit value, so large sizes do not overflow int.
    int64_t color = bytes * width * height;
    if (dimension == kTexDimCube)
        color *= 6;
    else if (dimension == kTexDim3D)
        color *= volumeDepth;
    // Each level has a quarter of the pixels of the one above, and 1/4 + 1/16 + ... approaches
    // 1/3.
    if (mipMap && caps.supportsMipmappedRenderTextures)
        color += color / 3;
    const int64_t depth = depthFormat >= 0 && depthFormat <= 2 ? kDepthBytes[depthFormat] : 0;
    return color + depth * width * height;
}

int64_t RenderTexture::GetAdditionalMemorySize() const
{
    // Colour and depth are both charged once per sample, so 4 samples cost four times the single
    // figure.
    return m_AntiAliasing * CalculateRenderTextureMemorySize(m_Width, m_Height, m_VolumeDepth, m_ColorFormat,
                                                             m_DepthFormat, m_Dimension, m_MipMap);
}

bool RenderTexture::GetEffectiveMipMap(bool mipMap) const
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    if (!mipMap || !caps.supportsMipmappedRenderTextures)
        return false;
    return m_Dimension != kTexDim3D || !caps.noMipmappedVolumeRenderTextures;
}

void RenderTexture::UpdateTexelSizeAndMipCount(bool useMips)
{
    // The count falls back to 1 whenever mipmaps are off. A zero width or height leaves the texel
    // sizes as they were and avoids a division by zero.
    m_MipCount = 1;
    if (m_Width != 0 && m_Height != 0)
    {
        m_TexelSizeX = 1.0f / float(m_Width);
        m_TexelSizeY = 1.0f / float(m_Height);
        if (useMips)
            m_MipCount = MipCountFor(m_Width, m_Height);
    }
}

void RenderTexture::ApplySettings()
{
    GfxDevice* device = GetTextureDevice();
    if (device == nullptr)
        return;
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    // On OpenGL devices a format that cannot be filtered drops to nearest sampling. This
    // overwrites the stored filter mode, so the earlier choice does not come back by itself.
    if (IsOpenGLFamily(device->GetRenderer()))
    {
        const bool halfOrDepth = IsHalfFormat(m_ColorFormat) || IsDepthFormat(m_ColorFormat);
        if ((halfOrDepth && !caps.canFilterHalfRenderTextures) ||
            (IsFloatFormat(m_ColorFormat) && !caps.canFilterFloatRenderTextures) ||
            (m_ColorFormat == kRTFormatDepth && !caps.canFilterDepthTextures))
            m_TextureSettings.m_FilterMode = kTexFilterNearest;
    }
    if (IsDepthFormat(m_ColorFormat) || m_DepthSurfaceHasTexture)
        m_TextureSettings.m_Aniso = 0;
    const bool nonPowerOfTwo = !IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height);
    m_TextureSettings.Apply(*device, GetTextureID(), GetDimension(), HasMipMap(),
                            GetActiveTextureColorSpace(), nonPowerOfTwo);
    // The depth buffer has its own texture ID here and needs the same sampler settings.
    if (m_DepthSurfaceHasTexture)
        m_TextureSettings.Apply(*device, m_DepthTextureID, GetDimension(), HasMipMap(),
                                GetActiveTextureColorSpace(), nonPowerOfTwo);
}

// Returns true after logging when surfaces exist, which tells the setter to leave its field alone.
// Release the texture first to change its description.
bool RenderTexture::RefuseWhenCreated(const char* message) const
{
    if (!IsCreated())
        return false;
    ErrorStringObject(message, GetInstanceID());
    return true;
}

void RenderTexture::SetWidth(int width)
{
    if (RefuseWhenCreated("Setting width of already created render texture is not supported!"))
        return;
    m_Width = width;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetHeight(int height)
{
    if (RefuseWhenCreated("Setting height of already created render texture is not supported!"))
        return;
    m_Height = height;
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (RefuseWhenCreated("Setting anti-aliasing of already created render texture is not supported!"))
        return;
    m_AntiAliasing = samples;
}

void RenderTexture::SetDepthFormat(int format)
{
    if (format < 0 || format > 2)
    {
        ErrorString("Invalid DepthBufferFormat!");
        return;
    }
    if (RefuseWhenCreated("Setting depth format of already created render texture is not supported!"))
        return;
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int format)
{
    // The default is resolved before the range check, so the field receives the device's actual
    // format and not the placeholder.
    if (format == kRTFormatDefault)
    {
        GfxDevice* device = GetTextureDevice();
        format = device != nullptr ? device->GetDefaultRenderTextureFormat() : kRTFormatColor;
    }
    if (format < 0 || format >= kRTFormatCount)
    {
        ErrorString("Invalid RenderTextureFormat!");
        return;
    }
    if (RefuseWhenCreated("Setting color format of already created render texture is not supported!"))
        return;
    m_ColorFormat = format;
    if (IsDepthFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDimension(int dimension)
{
    if (RefuseWhenCreated("Setting dimension of already created render texture is not supported!"))
        return;
    m_Dimension = dimension;
}

void RenderTexture::SetMipMap(bool mipMap)
{
    if (RefuseWhenCreated("Setting mipmap mode of already created render texture is not supported!"))
        return;
    // Stores what the device can do, not what was asked. The answer depends on m_Dimension, so the
    // dimension should be set first.
    m_MipMap = GetEffectiveMipMap(mipMap);
    UpdateTexelSizeAndMipCount(m_MipMap);
}

void RenderTexture::SetAutoGenerateMips(bool generate)
{
    // Manual mipmaps and a depth buffer do not go together, so generation is switched back on with
    // a warning. The test reads the current mipmap and depth settings, and later changes to them
    // do not repeat it.
    if (m_MipMap && m_DepthFormat != kDepthFormatNone && !generate)
    {
        WarningStringObject("Mipmapped RenderTextures with manual mip generation can't have depth buffer",
                            GetInstanceID());
        generate = true;
    }
    if (RefuseWhenCreated("Setting mipmap generation of already created render texture is not supported!"))
        return;
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    if (RefuseWhenCreated("Setting sRGB mode of already created render texture is not supported!"))
        return;
    GfxDevice* device = GetTextureDevice();
    const int defaultHDR =
        device != nullptr ? device->GetDefaultHDRRenderTextureFormat() : kRTFormatHalfColor;
    // The request holds only in linear colour space and for formats other than the default HDR
    // one. The colour format is read now, so it should be set before this.
    m_SRGB = sRGB && GetActiveColorSpace() == ActiveColorSpace::kLinear && m_ColorFormat != defaultHDR;
}

void RenderTexture::SetShadowSamplingMode(int mode)
{
    // Other formats ignore the call. Unlike the setters above, this one also works on a created
    // texture and applies the settings at once.
    if (mode == m_ShadowSamplingMode || m_ColorFormat != kRTFormatShadowMap)
        return;
    m_ShadowSamplingMode = mode;
    ApplySettings();
}

RenderTexture* RenderTexture::EnsureCreated(RenderTexture* texture)
{
    if (texture == nullptr || !GetGraphicsCapabilities().hasRenderToTexture)
        return nullptr;
    texture->Create();
    return texture->IsCreated() ? texture : nullptr;
}

void RenderTexture::ReleaseAll()
{
    // Clearing the active target first spares Release its error for that texture. Release leaves
    // the texture in the list, so m_Next stays valid during the walk.
    SetActive(nullptr, 0, -1, RenderTargetFlags::kNone);
    for (RenderTexture* texture = g_First; texture != nullptr; texture = texture->m_Next)
        texture->Release();
}

void RenderTexture::Release()
{
    // The active target is reset before its surfaces are destroyed, so the device does not go on
    // drawing into a dead surface.
    if (IsCreated() && GetActive(0) == this)
    {
        ErrorStringObject("Releasing render texture that is set to be RenderTexture.active!",
                          GetInstanceID());
        SetActive(nullptr, 0, -1, RenderTargetFlags::kNone);
    }
    DestroySurfaces();
}

void RenderTexture::DestroySurfaces()
{
    GfxDevice* device = GetTextureDevice();
    // Undoes the registration and the memory count made at the end of Create. The recorded size is
    // subtracted, not a fresh estimate, so exactly what was added is taken back.
    if (IsCreated())
    {
        UnregisterRenderSurface(m_ColorSurface);
        UnregisterRenderSurface(m_DepthSurface);
        if (device != nullptr)
            device->GetFrameStats().AddRenderTextureBytes(-int64_t(m_RegisteredMemorySize));
        m_RegisteredMemorySize = 0;
    }
    // The slots are taken by address so that each can be set to null after its surface is gone,
    // which makes a second call harmless. The resolve slot is often empty.
    RenderSurface** surfaces[3] = {&m_ColorSurface, &m_ResolveSurface, &m_DepthSurface};
    for (RenderSurface** surface : surfaces)
    {
        if (*surface == nullptr)
            continue;
        // The hook object hears of the surface while the pointer is still valid.
        NotifySurfaceDestroyed(*surface, this);
        if (device != nullptr)
            device->DestroyRenderSurface(*surface);
        *surface = nullptr;
    }
}

// Checks the description, settles size, format, samples and mipmaps, and then creates the surfaces
// and registers them. An already created texture returns true at once. Failures return false and
// nearly all log a reason, but adjustments made on the way, such as a halved size or an added
// depth format, stay in the description.
bool RenderTexture::Create()
{
    const GraphicsCapabilities& caps = GetGraphicsCapabilities();
    GfxDevice* device = GetTextureDevice();
    if (!caps.hasRenderToTexture || device == nullptr)
        return false;
    if (IsCreated())
        return true;
    DestroySurfaces();

    const int32_t instanceID = GetInstanceID();
    auto fail = [instanceID](const char* message)
    {
        ErrorStringObject(message, instanceID);
        return false;
    };
    if (m_Width < 1 || m_Height < 1)
        return fail("RenderTexture.Create failed: width & height must be larger than 0");
    if (m_Dimension == kTexDimCube &&
        (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height) || m_Width != m_Height))
        return fail(
            "RenderTexture.Create failed: cube maps must be power of two and width must match height");
    // Too large a size is halved on both sides until the device takes it. If it accepts up to
    // 2048, 8192 x 4096 becomes 4096 x 2048 and then 2048 x 1024. Other than power-of-two sizes
    // are refused, not scaled.
    while (!device->IsRenderTargetSizeSupported(m_Width, m_Height))
    {
        if (!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height))
            return fail("RenderTexture.Create failed: requested size is too large.");
        // The halving never goes below 4, so with a limit of 3 or less the loop could not end.
        if (caps.maxRenderTextureSize <= 3)
            return fail("RenderTexture.Create failed: maxRenderTextureSize is too small");
        m_Width = std::max(m_Width / 2, 4);
        m_Height = std::max(m_Height / 2, 4);
    }
    // The range is tested first because the format indexes the capability table.
    if (m_ColorFormat < 0 || m_ColorFormat >= kRTFormatCount ||
        !caps.supportsRenderTextureFormat[m_ColorFormat])
        return fail("RenderTexture.Create failed: format unsupported.");
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && caps.npotRenderTextureSupport == 0)
        return fail("RenderTexture.Create failed: non-power-of-two sizes not supported.");
    if (m_Dimension == kTexDimCube && (!caps.hasRenderToCubemap || IsDepthFormat(m_ColorFormat)))
        return fail("RenderTexture.Create failed: cubemap not supported.");
    if (m_Dimension == kTexDim3D && (!caps.has3DTextures || !caps.hasRenderTo3DTexture))
        return fail("RenderTexture.Create failed: volume texture not supported.");

    // In these two cases the depth surface is what shaders sample, and the colour surface has no
    // texture behind it.
    const bool depthAsTexture = (m_ColorFormat == kRTFormatDepth && caps.hasNativeDepthTexture) ||
                                (m_ColorFormat == kRTFormatShadowMap && caps.hasNativeShadowMaps);
    // Without depth bits there would be nothing to sample.
    if (depthAsTexture && m_DepthFormat == kDepthFormatNone)
    {
        WarningStringObject(
            "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
            "Changing to a 16 bit depth buffer.",
            instanceID);
        m_DepthFormat = kDepthFormat16;
    }
    // A local choice for this creation: m_MipMap keeps the request even when the size rules
    // mipmaps out.
    bool useMips = GetEffectiveMipMap(m_MipMap) && IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);

    int format = m_ColorFormat;
    if (format == kRTFormatDefaultHDR)
        format = device->GetDefaultHDRRenderTextureFormat();
    else if (format == kRTFormatDefault)
        format = device->GetDefaultRenderTextureFormat();

    int samples = std::clamp(m_AntiAliasing, 1, 8);
    if (caps.hasMultiSample && samples >= 2)
    {
        // The table holds the colour formats, then their sRGB forms, then the depth formats. Bit n
        // of an entry means that n samples are supported.
        const int colorMask = caps.renderTextureFormatInfo[(m_SRGB ? kRTFormatCount : 0) + format];
        const int depthMask = caps.renderTextureFormatInfo[2 * kRTFormatCount + m_DepthFormat];
        // Halves until colour and depth both support the count. With a request for 8, a colour
        // mask of 0x14 and a depth mask of 0x04, bit 8 is missing from both, bit 4 is missing from
        // depth, and bit 2 is in both, so 2 samples are used.
        while (samples > 1 && (!(colorMask & (1 << samples)) || !(depthMask & (1 << samples))))
            samples /= 2;
    }
    else
    {
        samples = 1;
    }
    // Cube and volume textures are always single-sampled.
    if (m_Dimension != kTexDim2D)
        samples = 1;
    // Multisampled surfaces are made without mipmaps, whatever was asked.
    if (samples >= 2)
        useMips = false;

    // When the device does not resolve by itself, drawing goes to a multisampled surface without a
    // texture ID, and the resolve surface receives m_TexID. Otherwise the colour surface carries
    // m_TexID directly.
    const bool separateResolve = samples >= 2 && !caps.hasMultiSampleAutoResolve;
    const TextureID colorID = depthAsTexture || separateResolve ? 0 : m_TexID;
    const TextureID resolveID = depthAsTexture ? 0 : m_TexID;
    TextureID depthID = 0;
    m_DepthSurfaceHasTexture = false;
    if (depthAsTexture)
    {
        // With native depth, the depth surface takes the main texture ID, but only when it is
        // single-sampled.
        depthID = samples == 1 ? m_TexID : 0;
    }
    else if (m_Dimension == kTexDim2D && samples == 1 && m_DepthFormat != kDepthFormatNone &&
             caps.canSampleRenderTextureDepth)
    {
        // Here depth can be sampled next to the colour, through the ID reserved in the
        // constructor. ApplySettings and the registration below follow the flag.
        depthID = m_DepthTextureID;
        m_DepthSurfaceHasTexture = true;
    }

    uint32_t colorFlags = 0;
    if (useMips)
        colorFlags |= 0x02;
    if (m_GenerateMips)
        colorFlags |= 0x80;
    if (m_SRGB)
        colorFlags |= 0x04;
    // A multisampled surface that waits for a separate resolve has ID 0 as well; the sample test
    // keeps this flag off it.
    if ((colorID == 0 && samples < 2) || depthAsTexture)
        colorFlags |= 0x40;
    m_ColorSurface = device->CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth,
                                                      TextureDimension(m_Dimension),
                                                      RenderTextureFormat(format), colorFlags);
    // Same size and format as the colour surface, but with one sample, since it receives the
    // resolved picture.
    if (separateResolve)
        m_ResolveSurface = device->CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth,
                                                            TextureDimension(m_Dimension),
                                                            RenderTextureFormat(format), colorFlags | 0x200);

    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
    {
        depthFlags |= 0x08;
        // A new shadow map starts from mode 0, so a mode chosen earlier has to be set again after
        // Create.
        m_ShadowSamplingMode = 0;
    }
    if (m_DepthSurfaceHint)
        depthFlags |= 0x20;
    // A depth surface is requested even without a depth format; it is then marked by this flag,
    // and a null result still counts as failure below.
    if (depthID == 0 && m_DepthFormat == kDepthFormatNone)
        depthFlags |= 0x40;
    m_DepthSurface =
        device->CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, TextureDimension(m_Dimension),
                                         DepthBufferFormat(m_DepthFormat), depthFlags);

    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr)
    {
        ErrorStringObject("RenderTexture.Create failed", instanceID);
        // Frees whichever surface did get made, so a failed call leaves none behind.
        DestroySurfaces();
        return false;
    }

    // Kept in the object so that DestroySurfaces can take the same amount off the statistics.
    m_RegisteredMemorySize = int32_t(GetAdditionalMemorySize());
    device->GetFrameStats().AddRenderTextureBytes(m_RegisteredMemorySize);
    TextureIDMap::Register(m_TexID, this);
    // The depth ID is entered only when a texture stands behind it.
    if (m_DepthSurfaceHasTexture)
        TextureIDMap::Register(m_DepthTextureID, this);
    device->SetRenderSurfaceName(m_ColorSurface, GetName());
    device->SetRenderSurfaceName(m_DepthSurface, GetName());
    RegisterRenderSurface(m_ColorSurface, this);
    RegisterRenderSurface(m_DepthSurface, this);
    SetStoredColorSpaceNoApply(m_SRGB ? 1 : 0);
    // Uses the mipmap choice actually made: a multisampled texture reports one level even if
    // m_MipMap is set. The size may have been halved above, so the texel sizes are refreshed as
    // well.
    UpdateTexelSizeAndMipCount(useMips);
    // Comes last because it needs the existing textures, the final size and the depth texture
    // flag.
    ApplySettings();
    return true;
}
